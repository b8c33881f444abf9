/*
 * Edits the name, barcode, two prices and status of one variant. The constructor copies the given
 * record into preco and fills the fields from that copy; salvar writes the fields back into it,
 * has CadastroItem::validarPreco check the whole and accepts. The record passed in is not changed,
 * so the result has to be taken from preco once the dialog is accepted.
 */
#include "registers/itens/windows/uItensFormularioPreco.h"

#include "core/text/formato/formatoEdicao.h"
#include "core/text/formato/funcaoMoeda.h"
#include "core/mensagens.h"
#include "core/windows/base/campos/camposFormulario.h"
#include "registers/itens/funcaoItens.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
// A null price gives a blank field instead of a formatted number.
QString textoMoeda(const QVariant& v) { return v.isNull() ? QString() : textoDoValor(FormatoEdicao::Moeda, Mascara::Nenhuma, v); }
}

TformItensFormularioPreco::TformItensFormularioPreco(const RegistroBuffer& p, QWidget* pai)
    : TformDialogoBase(QStringLiteral("formItensFormularioPreco"), pai)
    , preco(p)
{
    setWindowTitle(QStringLiteral(".:: Editar Preço do Item ::."));
    auto* l = new QVBoxLayout(this);
    auto* id = new RotuloCopiar([this] { return preco.id(); }, this);
    id->setObjectName(QStringLiteral("lbId"));
    id->setText(preco.id());
    l->addWidget(id, 0, Qt::AlignRight);
    auto* f = new QFormLayout;
    edNome = new QLineEdit(preco.valor("nome").toString(), this);
    edNome->setObjectName(QStringLiteral("edNome"));
    edNome->setMaxLength(100);
    // textEdited comes only from the user's editing, so the setText inside does not trigger it
    // again: a typed "p" becomes "P" in one pass.
    connect(edNome, &QLineEdit::textEdited, edNome, [this](const QString& t) {
        if (t != t.toUpper()) edNome->setText(t.toUpper());
    });
    edBarras = new QLineEdit(preco.valor("barras").toString(), this);
    edBarras->setObjectName(QStringLiteral("edBarras"));
    edBarras->setMaxLength(100);
    const auto moeda = [this](const char* nome, const QString& rotulo, const QVariant& v) {
        auto* e = new CampoMoeda(this);
        e->setText(textoMoeda(v));
        e->setObjectName(QString::fromLatin1(nome));
        e->definirRotulo(rotulo);
        return e;
    };
    edCompra = moeda("edCompra", QStringLiteral("Valor de Compra"), preco.valor("compra"));
    edVenda = moeda("edVenda", QStringLiteral("Valor de Venda"), preco.valor("venda"));
    f->addRow(QStringLiteral("Nome da Variação de Preço"), edNome);
    f->addRow(QStringLiteral("Cód. Barras [F3]"), edBarras);
    f->addRow(QStringLiteral("Valor de Compra"), edCompra);
    f->addRow(QStringLiteral("Valor de Venda"), edVenda);
    auto* caixa = new QWidget(this);
    auto* lc = new QHBoxLayout(caixa);
    status = new QButtonGroup(caixa);
    // The button ids are the status values themselves, so salvar can store checkedId() as it is:
    // "Inativo" gives 0.
    for (const auto& [texto, valor] : {std::pair{"Ativo", 1}, std::pair{"Inativo", 0}}) {
        auto* b = new QRadioButton(QString::fromLatin1(texto), caixa);
        status->addButton(b, valor);
        lc->addWidget(b);
    }
    // A record without a status starts as active. button() returns null for a value other than 1
    // or 0, hence the test before setChecked.
    if (QAbstractButton* b = status->button(preco.valor("status").isNull() ? 1 : preco.valor("status").toInt())) b->setChecked(true);
    f->addRow(QStringLiteral("Status"), caixa);
    l->addLayout(f);
    auto* ajuda = new QLabel(QStringLiteral(
        "Você pode cadastrar diversas variações de preços. Dependendo da sua necessidade. Você pode colocar tamanhos ou "
        "sabores diferentes dos seus produtos. Por exemplo: P, M, G. N° 38,N°40,N°42. LATA, GARRAFA."), this);
    ajuda->setWordWrap(true);
    l->addWidget(ajuda);
    auto* salvarB = new QPushButton(QStringLiteral("Salvar [F4]"), this);
    salvarB->setObjectName(QStringLiteral("btnSalvar"));
    auto* cancelarB = new QPushButton(QStringLiteral("Cancelar [ESC]"), this);
    connect(salvarB, &QPushButton::clicked, this, &TformItensFormularioPreco::salvar);
    connect(cancelarB, &QPushButton::clicked, this, &QDialog::reject);
    auto* b = new QHBoxLayout;
    b->addStretch(1);
    b->addWidget(salvarB);
    b->addWidget(cancelarB);
    l->addLayout(b);
    atalho(QKeySequence(Qt::Key_F3), [this] { edBarras->setFocus(); });
    for (const int t : {Qt::Key_F4, Qt::Key_F5}) atalho(QKeySequence(t), [this] { salvar(); });
    edCompra->setFocus();
}

// The fields go into preco before the check, because validarPreco works on the record. After a
// refusal preco already holds what was typed, and the next attempt writes the fields again.
bool TformItensFormularioPreco::salvar()
{
    preco.definir("nome", edNome->text());
    preco.definir("barras", edBarras->text());
    preco.definir("status", status->checkedId());
    for (const auto& [campo, caixa] : {std::pair{"compra", edCompra}, std::pair{"venda", edVenda}}) {
        const std::optional<double> v = caixa->lerValor();
        // An unreadable price stops the save with the dialog open. When it is the sale price, the
        // purchase price is already in preco.
        if (!v) return false;
        preco.definir(campo, *v);
    }
    // precoDescricaoBranco is read only here, so the caller can set it after constructing the
    // dialog.
    const QString falha = CadastroItem::validarPreco(preco, precoDescricaoBranco);
    if (!falha.isEmpty()) {
        mensagens().avisar(falha);
        // The focus depends on the wording of the message: if validarPreco stops using "descrição"
        // in its text, the name field no longer gets the focus.
        if (falha.contains(QStringLiteral("descrição"))) edNome->setFocus();
        return false;
    }
    accept();
    return true;
}
