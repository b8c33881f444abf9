/*
 * Edits one line of a document through the row buffer m_linha. The opener sets id and comercioid
 * before showing the dialog; showEvent opens the row and copies it into the boxes. Typing
 * refreshes only the shown totals, and confirming reads the boxes again and hands them with the
 * buffer to gravarLinhaSemCadastro. While the buffer is in the state Fechado, calculating and
 * confirming do nothing.
 */
#include "sales/balcao/windows/uComercioSemCadastro.h"

#include "core/access/funcaoPermissoes.h"
#include "core/data/conexao/uBanco.h"
#include "core/mensagens.h"
#include "core/records/funcaoObterNomeID.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/text/formato/funcaoMoeda.h"
#include "core/windows/base/acoesControle.h"
#include "core/windows/base/controlesJanela.h"
#include "core/windows/base/campos/camposPadrao.h"
#include "core/windows/base/campos/camposFormulario.h"
#include "core/windows/base/campos/camposValor.h"
#include "platform/areaTransferencia.h"
#include "registers/itens/windows/uItensFormulario.h"
#include "registers/pessoas/windows/uPessoasPesquisa.h"
#include "sales/documento/funcaoComercioItens.h"
#include "sales/windows/escolherFuncionario.h"

#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

TformComercioSemCadastro::TformComercioSemCadastro(QWidget* pai)
    : TformDialogoBase(QStringLiteral("formComercioSemCadastro"), pai)
    , m_linha(QStringLiteral("comerciositens"))
{
    setWindowTitle(QStringLiteral(".:: Adicionar Item Sem Cadastro ::."));
    auto* raiz = new QVBoxLayout(this);
    auto* campos = new QFormLayout;
    // Common setup of a box: object name, read-only state and form row. It returns the box so that
    // creation and assignment fit in one statement.
    const auto caixa = [&](QLineEdit* e, const char* nome, const QString& rotulo, bool somenteLeitura = false) {
        e->setObjectName(QString::fromLatin1(nome));
        e->setReadOnly(somenteLeitura);
        campos->addRow(rotulo, e);
        return e;
    };
    // Returns its own pointer and not the result of caixa, which is a plain QLineEdit, so the
    // members keep the CampoMoeda type.
    const auto moeda = [&](const char* nome, const QString& rotulo, bool somenteLeitura = false) {
        auto* e = new CampoMoeda(this);
        e->definirComSimbolo(true);
        caixa(e, nome, rotulo, somenteLeitura);
        return e;
    };
    edDescricao = caixa(new QLineEdit(this), "edDescricao", QStringLiteral("Descrição do Item [F1]"));
    edDescricao->setMaxLength(1500);
    edQuantidade = new CampoQuantidade(this);
    caixa(edQuantidade, "edQuantidade", QStringLiteral("Quantidade [F2]"));
    edCompraUnitario = moeda("edCompraUnitario", QStringLiteral("Preço de Compra [F3]"));
    edCompraTotal = moeda("edCompraTotal", QStringLiteral("Total Compra"), true);
    edVendaUnitario = moeda("edVendaUnitario", QStringLiteral("Preço de Venda [F4]"));
    edVendaTotal = moeda("edVendaTotal", QStringLiteral("Total Venda"), true);
    edComissao = moeda("edComissao", QStringLiteral("Comissão [F10]"));
    raiz->addLayout(campos);
    lbPrecoId = new QLabel(this);
    lbPrecoId->setToolTip(QStringLiteral("Clique para copiar; clique duplo abre o cadastro do item"));
    lbDataInclusao = new QLabel(this);
    lbFuncionario = new QLabel(this);
    raiz->addWidget(lbPrecoId);
    raiz->addWidget(lbDataInclusao);
    raiz->addWidget(lbFuncionario);
    btnCancelar = new QPushButton(QStringLiteral("Cancelar [ESC]"), this);
    btnConfirmar = new QPushButton(QStringLiteral("Confirmar [F5]"), this);
    raiz->addLayout(linhaBotoesDireita({btnCancelar, btnConfirmar}));

    // textEdited fires for user input but not for setText, so replacing the text here does not
    // call the handler again. setText moves the cursor to the end, hence the saved position:
    // typing a letter in the middle of a word must not throw the user out of it. Text already in
    // upper case is left alone.
    connect(edDescricao, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (t == t.toUpper()) return;
        const int cursor = edDescricao->cursorPosition();
        edDescricao->setText(t.toUpper());
        edDescricao->setCursorPosition(cursor);
    });
    // The commission is left out because it plays no part in the line totals.
    for (CampoNumero* e : std::initializer_list<CampoNumero*>{edQuantidade, edCompraUnitario, edVendaUnitario}) {
        connect(e, &QLineEdit::textEdited, this, [this] { calcularTotais(); });
        connect(e, &QLineEdit::editingFinished, this, [this] { calcularTotais(); });
    }
    connect(btnConfirmar, &QPushButton::clicked, this, [this] { btnConfirmarClick(); });
    connect(btnCancelar, &QPushButton::clicked, this, [this] {
        m_linha.cancelar();
        reject();
    });
    aoClicar(lbPrecoId, [this] { copiarTextoAreaTransferencia(lbPrecoId->text()); }, Qt::AllButtons);
    aoDuploClique(lbPrecoId, [this] {
        // The item record edits its prices: the right to edit items, not this line's.
        if (!verificarPermissao(Permissao::EditarItens, true)) return true;
        // The label holds a price id, so the item is found through itensprecos. When no item is
        // found, nothing opens.
        const QString item = obterNomeID("itensprecos", "itemid", lbPrecoId->text(), QString());
        if (!item.isEmpty()) {
            TformItensFormulario itens(this);
            itens.id = item;
            itens.exec();
        }
        return true;
    });
    aoClicar(lbFuncionario, [this] { lbFuncionarioClick(); }, Qt::AllButtons);
    atalho(Qt::Key_Escape, [this] { reject(); });
    atalho(Qt::Key_F1, [this] { edDescricao->setFocus(); });
    atalho(Qt::Key_F2, [this] { edQuantidade->setFocus(); });
    atalho(Qt::Key_F3, [this] { edCompraUnitario->setFocus(); });
    atalho(Qt::Key_F4, [this] { edVendaUnitario->setFocus(); });
    atalho(Qt::Key_F10, [this] { edComissao->setFocus(); });
    atalho(Qt::Key_F5, [this] { btnConfirmarClick(); });
}

void TformComercioSemCadastro::showEvent(QShowEvent* e)
{
    TformDialogoBase::showEvent(e);
    QString erro;
    // A fresh buffer on each show, so nothing of a previously opened row carries over.
    m_linha = RegistroBuffer(QStringLiteral("comerciositens"));
    // The values from novaLinhaSemCadastro go along for a line that does not exist yet, tying it
    // to the document in comercioid. On failure the boxes are not filled.
    if (!m_linha.abrirParaEdicao(formBanco().Banco(), id, novaLinhaSemCadastro(comercioid), &erro)) {
        mensagens().erro(comDetalheTecnico(QStringLiteral("Não foi possível abrir o item."), erro));
        return;
    }
    edDescricao->setText(m_linha.valor("descricao").toString());
    // A line without a quantity shows an empty box (and keeps none when saved so).
    if (m_linha.valor("quantidade").isNull()) edQuantidade->clear();
    else edQuantidade->definirValor(m_linha.valor("quantidade").toDouble());
    edCompraUnitario->definirValor(m_linha.valor("compraunitario").toDouble());
    edCompraTotal->definirValor(m_linha.valor("compratotal").toDouble());
    edVendaUnitario->definirValor(m_linha.valor("vendaunitario").toDouble());
    edVendaTotal->definirValor(m_linha.valor("vendatotal").toDouble());
    edComissao->definirValor(m_linha.valor("comissao").toDouble());
    lbPrecoId->setText(m_linha.valor("precoid").toString());
    lbDataInclusao->setText(m_linha.valor("datainclusao").toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
    exibirFuncionario();
    // A line without a description starts there; for a line that has one, the sale price is the
    // first box to change.
    if (m_linha.valor("descricao").toString().trimmed().isEmpty())
        edDescricao->setFocus();
    else
        edVendaUnitario->setFocus();
}

void TformComercioSemCadastro::exibirFuncionario()
{
    lbFuncionario->setText(QStringLiteral("Funcionário: ") +
                           obterNomeID("pessoas", "nome", m_linha.valor("funcionarioid").toString(), QString()));
}

void TformComercioSemCadastro::calcularTotais()
{
    if (m_linha.estado() == RegistroBuffer::Estado::Fechado) return;
    // While a box holds a text that is not a number the totals stay as they were.
    const std::optional<double> quantidade = edQuantidade->valor(), compra = edCompraUnitario->valor(),
                                venda = edVendaUnitario->valor();
    if (!quantidade || !compra || !venda) return;
    // The results go to the read-only boxes only; the row buffer is not touched before the line is
    // confirmed.
    const TotaisLinha t = calcularTotaisLinha(*quantidade, *compra, *venda);
    edCompraTotal->definirValor(t.compratotal);
    edVendaTotal->definirValor(t.vendatotal);
}

// Checks everything before the row is touched: first the description, then the numbers. Each
// refusal puts the focus on the box to correct and keeps the dialog open.
bool TformComercioSemCadastro::btnConfirmarClick()
{
    if (m_linha.estado() == RegistroBuffer::Estado::Fechado) return false;
    // Brings the shown totals up to date. They are not passed to the write below, which receives
    // the quantity and the unit prices.
    calcularTotais();
    const QString descricao = edDescricao->text().trimmed();
    if (descricao.isEmpty()) {
        mensagens().avisar(QStringLiteral("Informe a descrição do item que você está adicionando!"));
        edDescricao->setFocus();
        return false;
    }
    double quantidade = 0, compra = 0, venda = 0, comissao = 0;
    // Pairs each box with the variable that receives its value. The loop stops at the first
    // unreadable box, so the values are used only when all four were read.
    for (auto [caixa, valor] : std::initializer_list<std::pair<CampoNumero*, double*>>{
             {edQuantidade, &quantidade}, {edCompraUnitario, &compra}, {edVendaUnitario, &venda}, {edComissao, &comissao}}) {
        const std::optional<double> lido = caixa->valor();
        if (!lido) {
            mensagens().avisar(QStringLiteral("Valor inválido: ") + caixa->text());
            caixa->setFocus();
            return false;
        }
        *valor = *lido;
    }
    QString erro;
    // An empty quantity box is passed as no value and not as 0, so a line without a quantity can
    // be stored as such.
    const ResultadoLinha r = gravarLinhaSemCadastro(
        m_linha, descricao, edQuantidade->vazio() ? std::nullopt : std::optional(quantidade), compra, venda, comissao, &erro);
    if (r != ResultadoLinha::Gravada) {
        // The row as stored again; the boxes keep what was typed, so confirming retries it.
        const QString funcionario = m_linha.valor("funcionarioid").toString();
        // The buffer is opened anew after a failed write, so the next attempt starts from the
        // stored row and not from the values of the failed one.
        m_linha = RegistroBuffer(QStringLiteral("comerciositens"));
        m_linha.abrirParaEdicao(formBanco().Banco(), id, novaLinhaSemCadastro(comercioid));
        m_linha.definir("funcionarioid", funcionario);
        // A closed document and a missing right are refusals, shown as a warning with the reason
        // as it comes; other failures are shown as errors with the technical detail.
        if (r == ResultadoLinha::ComercioFechado || r == ResultadoLinha::SemDireito) mensagens().avisar(erro);
        else mensagens().erro(comDetalheTecnico(QStringLiteral("Não foi possível gravar o item."), erro));
        return false;
    }
    accept();
    return true;
}

void TformComercioSemCadastro::lbFuncionarioClick()
{
    const QString usuario = lerSessao(&TSessaoGlobal::usuarioId);
    // The empty test matters because two empty ids would compare equal and let a session without a
    // user through.
    if (usuario.isEmpty() || usuario != lerSessao(&TSessaoGlobal::firebaseLocalUID)) return;
    const QString escolhido =
        escolherFuncionario(this, QStringLiteral(".:: Funcionários - Pesquisa ::."));
    // Closing the search without a choice keeps the present employee.
    if (escolhido.isEmpty()) return;
    // The choice goes into the buffer only and is stored when the line is confirmed.
    m_linha.definir("funcionarioid", escolhido);
    exibirFuncionario();
}
