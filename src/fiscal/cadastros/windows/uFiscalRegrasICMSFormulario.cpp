/*
 * Edits one ICMS rate rule whose kind decides which of its key fields can be filled. The record
 * holds the truth: the combo writes "tipo" into it, tipoAtual reads it back, and aplicarTipo sets
 * the controls from that value. Loading normalises the state, applies the kind and looks up the
 * product's name. On saving, validar lets prepararRegraICMSParaGravar adjust the fields for the
 * kind and copies its result into the record.
 */
#include "fiscal/cadastros/windows/uFiscalRegrasICMSFormulario.h"

#include "core/access/tabelaPermissoes.h"
#include "core/data/conexao/uBanco.h"
#include "core/mensagens.h"
#include "fiscal/cadastros/funcaoRegrasICMS.h"
#include "fiscal/cadastros/windows/uProdutosPesquisa.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QVBoxLayout>

TformFiscalRegrasICMSFormulario::TformFiscalRegrasICMSFormulario(QWidget* pai)
    : TformFormularioBase(QStringLiteral("formFiscalRegrasICMSFormulario"), QStringLiteral("fiscalicms"), pai)
{
    setWindowTitle(QStringLiteral(".:: Cadastro de Regras ICMS ::."));
    btnSalvar->setText(QStringLiteral("Salvar"));
    abas = new QTabWidget(this);
    auto* principal = new QWidget(abas);
    new QVBoxLayout(principal);
    cbTipo = new QComboBox(principal);
    cbTipo->setObjectName(QStringLiteral("cbTipo"));
    // The position in this list is used as the stored kind, both when the user picks one and in
    // aplicarTipo. The order of tiposRegraICMS must therefore match the kICMS constants.
    cbTipo->addItems(tiposRegraICMS());
    QFormLayout* f = montarCampos(principal, {
        {.rotulo = "UF", .coluna = "uf", .nome = "cbUF", .opcoes = opcoesDeTextos(ufsICMS())},
        {.rotulo = "Pré-Fixo NCM", .coluna = "ncm", .nome = "edNCM"},
    });
    // The combo is not built by montarCampos, so its row is inserted at 0 to stand above UF.
    f->insertRow(0, QStringLiteral("Tipo"), cbTipo);
    auto* linhaProduto = new QHBoxLayout;
    // Built on its own and not through montarCampos, because it shares one row with the search
    // button and the name. The cast gives null if criarCampo returns anything but a QLineEdit, and
    // the pointer is used right below.
    edProduto = qobject_cast<QLineEdit*>(criarCampo(principal, {.coluna = "precoid", .nome = "edProduto"}));
    btnProduto = new QPushButton(QStringLiteral("..."), principal);
    btnProduto->setObjectName(QStringLiteral("btnProduto"));
    edNomeProduto = new QLineEdit(principal);
    edNomeProduto->setObjectName(QStringLiteral("edNomeProduto"));
    edNomeProduto->setReadOnly(true);
    edNomeProduto->setPlaceholderText(QStringLiteral("Nome do produto aparecerá aqui"));
    linhaProduto->addWidget(edProduto);
    linhaProduto->addWidget(btnProduto);
    linhaProduto->addWidget(edNomeProduto, 1);
    f->addRow(QStringLiteral("Produto"), linhaProduto);
    QFormLayout* valores = montarCampos(principal, {
        {.rotulo = "Alíquota Interna", .coluna = "aliquotainterna", .formato = FormatoEdicao::Quantidade, .nome = "edAliquota"},
        {.rotulo = "FCP", .coluna = "fcp", .formato = FormatoEdicao::Moeda, .nome = "edFCP"},
        {.rotulo = "Redução de Base", .coluna = "reducaobase", .formato = FormatoEdicao::Quantidade, .nome = "edReducao"},
        {.rotulo = "Descrição", .coluna = "descricao", .nome = "edDescricao"},
    });
    auto* edId = new QLineEdit(principal);
    edId->setObjectName(QStringLiteral("edId"));
    edId->setEnabled(false);
    valores->addRow(QStringLiteral("ID da Regra"), edId);
    abas->addTab(principal, QStringLiteral("Principal"));
    auto* avancado = new QWidget(abas);
    montarCampos(avancado, {
        {.rotulo = "Motivo Desoneração", .coluna = "motivodesoneracao", .nome = "edMotivo"},
        {.rotulo = "MVA", .coluna = "mva", .formato = FormatoEdicao::Quantidade, .nome = "edMVA"},
        {.rotulo = "CST", .coluna = "cst", .nome = "edCST"},
        {.rotulo = "cBenef", .coluna = "cbenef", .nome = "edCBenef"},
    });
    abas->addTab(avancado, QStringLiteral("Avançado"));
    // montarCampos made these two controls, so they are fetched by their column. This has to come
    // after the page is built.
    cbUF = controle<QComboBox>(QStringLiteral("uf"));
    edNCM = controle<QLineEdit>(QStringLiteral("ncm"));
    // activated fires for the user's choice only, not for setCurrentIndex. So aplicarTipo can set
    // the combo without coming back here and writing the record again.
    connect(cbTipo, qOverload<int>(&QComboBox::activated), this, [this](int t) {
        registro().definir(QStringLiteral("tipo"), t);
        aplicarTipo();
    });
    connect(btnProduto, &QPushButton::clicked, this, &TformFiscalRegrasICMSFormulario::escolherProduto);
    connect(edProduto, &QLineEdit::textChanged, this, [this] { mostrarNomeProduto(); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(abas, 1);
    layout->addWidget(barraBotoes());
    m_edId = edId;
}

QVariantMap TformFiscalRegrasICMSFormulario::valoresNovo() const { return valoresNovaRegraICMS(); }

QString TformFiscalRegrasICMSFormulario::permissao() const { return textoPermissao(Permissao::CadastrarOperacoesFiscais); }

// Anything but the two exception kinds counts as the state default. An empty "tipo", or a number
// that is not in use, still gives a valid position for the combo.
int TformFiscalRegrasICMSFormulario::tipoAtual()
{
    const int t = registro().valor(QStringLiteral("tipo")).toInt();
    return t == kICMSExcecaoNCM || t == kICMSExcecaoProduto ? t : kICMSPadraoUF;
}

void TformFiscalRegrasICMSFormulario::aoCarregar()
{
    m_edId->setText(id);
    // An older row may hold the state in lower case.
    const QString uf = registro().valor(QStringLiteral("uf")).toString().trimmed().toUpper();
    // A state that is not in the list gives -1, which leaves the combo with nothing selected.
    cbUF->setCurrentIndex(cbUF->findText(uf));
    // The record is touched only if the text really differs: "sp" is rewritten as "SP", while "SP"
    // or an empty state is left alone.
    if (!uf.isEmpty() && uf != registro().valor(QStringLiteral("uf")).toString()) registro().definir(QStringLiteral("uf"), uf);
    aplicarTipo();
    mostrarNomeProduto();
}

// Only enables, disables and hides; it clears nothing. Text typed for one kind is still there if
// the user switches away and back before saving.
void TformFiscalRegrasICMSFormulario::aplicarTipo()
{
    const int t = tipoAtual();
    cbTipo->setCurrentIndex(t);
    edNCM->setEnabled(t == kICMSExcecaoNCM);
    edProduto->setEnabled(t == kICMSExcecaoProduto);
    btnProduto->setEnabled(t == kICMSExcecaoProduto);
    edNomeProduto->setVisible(t == kICMSExcecaoProduto);
}

void TformFiscalRegrasICMSFormulario::mostrarNomeProduto()
{
    // Cleared first, so that no earlier product's name remains when the record has no product or
    // the query finds none.
    edNomeProduto->clear();
    const QString preco = registro().valor(QStringLiteral("precoid")).toString();
    if (preco.isEmpty()) return;
    QSqlQuery q(formBanco().Banco());
    // "precoid" points to a price row and not to the product itself, so the name is reached
    // through that row's "itemid".
    q.prepare(QStringLiteral("SELECT i.\"nome\" FROM \"itensprecos\" p JOIN \"itens\" i ON i.\"id\" = p.\"itemid\" WHERE "
                             "p.\"id\" = ?"));
    q.addBindValue(preco);
    if (q.exec() && q.next()) edNomeProduto->setText(q.value(0).toString());
}

void TformFiscalRegrasICMSFormulario::escolherProduto()
{
    const QString preco = escolherNaPesquisa<TformProdutosPesquisa>(this);
    // An empty id means nothing was chosen, and the product already in the rule is kept.
    if (preco.isEmpty()) return;
    registro().definir(QStringLiteral("precoid"), preco);
    exibirRegistro();
    // Called directly as well, because textChanged is not emitted when the same product is chosen
    // again and the text stays equal.
    mostrarNomeProduto();
}

// Refuses nothing: it always returns true and serves as the last step that changes the record
// before it is written.
bool TformFiscalRegrasICMSFormulario::validar()
{
    QVariantMap campos;
    prepararRegraICMSParaGravar(campos, tipoAtual());
    for (auto it = campos.cbegin(); it != campos.cend(); ++it) registro().definir(it.key(), it.value());
    return true;
}

bool TformFiscalRegrasICMSFormulario::aposGravar()
{
    mensagens().informar(QStringLiteral("Regra ICMS salva com sucesso"));
    return true;
}
