/*
 * Splits one unit among several products: one grid offers the candidates, the other shows the
 * fractions chosen so far. Changes go through the DivisaoItens that trabalho() returns, and both
 * grids are then rebuilt from it, so m_candidatos and m_fracoes match the rows on screen by
 * position. Showing the window or clicking one of the two filter options reads the candidates
 * again. The texts and ids the opener passes must be set before the window is shown, because
 * showEvent reads them.
 */
#include "sales/documento/windows/uComerciosDivisao.h"
#include "sales/documento/windows/gradesLinhas.h"

#include "core/erros.h"
#include "core/mensagens.h"
#include "core/text/formato/funcaoMoeda.h"
#include "core/windows/base/controlesJanela.h"
#include "core/windows/base/posicoes/configINIJanelas.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TformComerciosDivisao::TformComerciosDivisao(QWidget* pai)
    : TformDialogoBase(QStringLiteral("formComerciosDivisao"), pai)
{
    setWindowTitle(QStringLiteral(".:: Personalizar Itens Meio a Meio ::."));
    resize(760, 480);
    auto* raiz = new QVBoxLayout(this);
    lbvariacao = new QLabel(this);
    raiz->addWidget(lbvariacao);
    auto* opcoes = new QHBoxLayout;
    const auto opcao = [this, opcoes](const char* nome, const QString& legenda) {
        QCheckBox* c = caixaSelecao(this, QString::fromLatin1(nome), legenda);
        opcoes->addWidget(c);
        return c;
    };
    checkMeioAMeioMaiorValor = opcao("checkMeioAMeioMaiorValor", QStringLiteral("Considerar Maior Valor"));
    checkMeioAMeioOutrasCategorias =
        opcao("checkMeioAMeioOutrasCategorias", QStringLiteral("Incluir Itens de Outras Categorias"));
    checkVariacoesDiferentes = opcao("checkVariacoesDiferentes", QStringLiteral("Variações Diferentes"));
    opcoes->addStretch(1);
    raiz->addLayout(opcoes);
    auto* listas = new QHBoxLayout;
    GridDisponiveis = gradeSomenteLeitura(QStringLiteral("GridDisponiveis"),
                            {QStringLiteral("Variação"), QStringLiteral("Nome"), QStringLiteral("Valor")}, this);
    GridDivisao = gradeSomenteLeitura(QStringLiteral("GridDivisao"),
                        {QStringLiteral("Qtd."), QStringLiteral("Descrição"), QStringLiteral("Valor")}, this);
    listas->addWidget(GridDisponiveis, 3);
    listas->addWidget(GridDivisao, 2);
    raiz->addLayout(listas, 1);
    auto* botoes = new QHBoxLayout;
    btnIncluir = new QPushButton(QStringLiteral("Incluir [F2]"), this);
    btnRemover = new QPushButton(QStringLiteral("Remover"), this);
    btnCancelar = new QPushButton(QStringLiteral("Cancelar [ESC]"), this);
    btnConfirmar = new QPushButton(QStringLiteral("Confirmar [F4]"), this);
    botoes->addWidget(btnIncluir);
    botoes->addWidget(btnRemover);
    botoes->addStretch(1);
    botoes->addWidget(btnCancelar);
    botoes->addWidget(btnConfirmar);
    raiz->addLayout(botoes);

    connect(btnIncluir, &QPushButton::clicked, this, &TformComerciosDivisao::btnIncluirClick);
    // The signal's row and column are dropped: the first press of the double click has already
    // made that row the current one, which is what btnIncluirClick reads.
    connect(GridDisponiveis, &QTableWidget::cellDoubleClicked, this, [this] { btnIncluirClick(); });
    connect(btnRemover, &QPushButton::clicked, this, &TformComerciosDivisao::btnRemoverClick);
    connect(btnConfirmar, &QPushButton::clicked, this, &TformComerciosDivisao::btnConfirmarClick);
    connect(btnCancelar, &QPushButton::clicked, this, [this] { reject(); });
    // The option takes effect at the next inclusion; a click only remembers it.
    connect(checkMeioAMeioMaiorValor, &QCheckBox::clicked, this, [this] { salvarCheckBox(checkMeioAMeioMaiorValor); });
    connect(checkMeioAMeioOutrasCategorias, &QCheckBox::clicked, this, [this] {
        salvarCheckBox(checkMeioAMeioOutrasCategorias);
        carregarCandidatos();
    });
    connect(checkVariacoesDiferentes, &QCheckBox::clicked, this, [this] { carregarCandidatos(); });
    atalho(Qt::Key_F2, [this] { btnIncluirClick(); });
    atalho(Qt::Key_Delete, [this] { btnRemoverClick(); });
    atalho(Qt::Key_F4, [this] { btnConfirmarClick(); });
    atalho(Qt::Key_F5, [this] { btnConfirmarClick(); });
    atalho(Qt::Key_Escape, [this] { reject(); });
}

TformComerciosDivisao::~TformComerciosDivisao() = default;

// The opener's work tables come first; the window's own are built at the first need and then kept
// as long as the window. A failed opening is reported, yet the object is still returned, so
// callers get a valid reference and report their own errors. The window does not own divisao,
// which has to outlive its use here.
DivisaoItens& TformComerciosDivisao::trabalho()
{
    if (divisao) return *divisao;
    if (!m_propria) {
        m_propria = std::make_unique<DivisaoItens>();
        QString erro;
        if (!m_propria->abrir(&erro))
            mensagens().erro(comDetalheTecnico(QStringLiteral("Não foi possível abrir o arquivo de trabalho."), erro));
    }
    return *m_propria;
}

void TformComerciosDivisao::showEvent(QShowEvent* e)
{
    TformDialogoBase::showEvent(e);
    if (primeiroprecoid.isEmpty()) mensagens().informar(QStringLiteral("ComercioID nao informado"));
    if (comercioid.isEmpty()) mensagens().informar(QStringLiteral("ComercioID nao informado"));
    // The limits go back to the defaults at each show, over anything stored in them before.
    quantidademinima = kDivisaoMinimo;
    quantidademaxima = kDivisaoMaximo;
    // setChecked does not emit clicked, so the handler wired in the constructor stays quiet here.
    checkVariacoesDiferentes->setChecked(false);
    carregarCheckBox(checkMeioAMeioMaiorValor, false);
    // Signals are blocked so that restoring the option cannot start a reload of its own; the
    // single reload comes below, once all three options are in place.
    checkMeioAMeioOutrasCategorias->blockSignals(true);
    carregarCheckBox(checkMeioAMeioOutrasCategorias, false);
    checkMeioAMeioOutrasCategorias->blockSignals(false);
    carregarCandidatos();
    lbvariacao->setText(primeiropreconome);
}

void TformComerciosDivisao::carregarCandidatos()
{
    QString erro;
    // A negative answer is a failed read and zero means no candidate. Both grids are redrawn in
    // every case, so no rows of an earlier state stay on screen.
    const int n = trabalho().carregarCandidatos(categoriaid, checkMeioAMeioOutrasCategorias->isChecked(), &erro);
    if (n < 0)
        mensagens().erro(comDetalheTecnico(QStringLiteral("Não foi possível ler os itens para a divisão."), erro));
    else if (n == 0)
        mensagens().informar(QStringLiteral("Nenhum outro produto da mesma categoria e preço encontrado"));
    exibirCandidatos();
    exibirFracoes();
}

void TformComerciosDivisao::exibirCandidatos()
{
    // btnIncluirClick uses the grid's row number as an index into this list, so the list and the
    // grid must be filled together and in the same order.
    m_candidatos = trabalho().candidatosVisiveis(primeiropreconome, checkVariacoesDiferentes->isChecked());
    GridDisponiveis->setRowCount(m_candidatos.size());
    for (int i = 0; i < m_candidatos.size(); ++i)
        preencherLinhaGrade(GridDisponiveis, i, {m_candidatos[i].preconome, m_candidatos[i].itemnome, moedaOuVazio(m_candidatos[i].venda)});
    // With the first row current, F2 can include at once; without a current row btnIncluirClick
    // does nothing.
    if (!m_candidatos.isEmpty()) GridDisponiveis->selectRow(0);
}

void TformComerciosDivisao::exibirFracoes()
{
    m_fracoes = trabalho().fracoes();
    GridDivisao->setRowCount(m_fracoes.size());
    for (int i = 0; i < m_fracoes.size(); ++i)
        preencherLinhaGrade(GridDivisao, i, {m_fracoes[i].ordem, m_fracoes[i].descricao, moedaOuVazio(m_fracoes[i].vendatotal)});
    // The last row becomes the current one, the one btnRemoverClick would take back.
    if (!m_fracoes.isEmpty()) GridDivisao->selectRow(m_fracoes.size() - 1);
}

void TformComerciosDivisao::btnIncluirClick()
{
    const int linha = GridDisponiveis->currentRow();
    if (linha < 0 || linha >= m_candidatos.size()) return;
    // The count is asked of the work tables, not of the grid. If the maximum were 4, a fourth
    // fraction would pass (3 >= 4 is false) and a fifth would be refused.
    const int fracoes = trabalho().quantidadeFracoes();
    if (fracoes >= quantidademaxima) {
        mensagens().avisar(QStringLiteral("Você só pode incluir ") + QString::number(quantidademaxima) +
                           QStringLiteral(" itens!\r\rJá existem ") + QString::number(fracoes) +
                           QStringLiteral(" itens adicionados!"));
        return;
    }
    QString erro;
    // Only Falhou is reported; after the other outcomes the redrawn grids are the answer.
    if (trabalho().incluir(m_candidatos[linha].id, checkMeioAMeioMaiorValor->isChecked(), quantidademaxima, &erro) ==
        DivisaoItens::Inclusao::Falhou)
        mensagens().erro(comDetalheTecnico(QStringLiteral("Não foi possível incluir o item."), erro));
    exibirCandidatos();
    exibirFracoes();
}

void TformComerciosDivisao::btnRemoverClick()
{
    const int linha = GridDivisao->currentRow();
    // currentRow() is -1 when no row is current, as in an empty grid.
    if (linha < 0 || linha >= m_fracoes.size()) return;
    QString erro;
    if (!trabalho().remover(m_fracoes[linha].id, &erro))
        mensagens().erro(comDetalheTecnico(QStringLiteral("Não foi possível remover o item."), erro));
    exibirCandidatos();
    exibirFracoes();
}

void TformComerciosDivisao::btnConfirmarClick()
{
    // Nothing is written here: accept() closes the window and the fractions stay in the work
    // tables for the opener to read. If the minimum were 2, a single fraction (1 < 2) would keep
    // the window open.
    if (trabalho().quantidadeFracoes() < quantidademinima) {
        mensagens().avisar(QStringLiteral("Você deve escolher pelo menos ") + QString::number(quantidademinima) +
                           QStringLiteral(" itens!"));
        return;
    }
    accept();
}
