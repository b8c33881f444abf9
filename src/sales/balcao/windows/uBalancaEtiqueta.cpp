/*
 * Lets the user view, try out and store the rules by which scale labels are read. showEvent fills
 * the boxes from the shared object that etiquetaBalanca() returns, and aplicarCampos writes the
 * boxes back to it. Testing and saving both start with aplicarCampos, because the functions that
 * interpret a label and store the rules take nothing from the widgets. Rules put in place by a
 * test therefore stay in memory even if the dialog is then cancelled.
 */
#include "sales/balcao/windows/uBalancaEtiqueta.h"

#include "core/access/funcaoPermissoes.h"
#include "core/access/tabelaPermissoes.h"
#include "core/mensagens.h"
#include "core/text/formato/formatoRegional.h"
#include "sales/documento/entrada/funcaoBalancaEtiqueta.h"
#include "sales/documento/entrada/funcaoBuscarItemCodigo.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {
// Product 0123 at R$ 20,00 the kilo: R$ 10,00 or 0,500 kg (00500 grams) in positions 8 to 12.
const QStringList kExemplo{
    QStringLiteral("Exemplo: Cod. do Produto  0123 | Preço KG: R$ 20,00 | Cod. Etiqueta: 2012300010000"),
    QString(),
    QStringLiteral("Código Impresso na Etiqueta com preço 04 dígitos:  2012300010000 (recomendado)"),
    QStringLiteral("Código Impresso na Etiqueta com preço 05 dígitos:  2001230010000 (recomendado)"),
    QStringLiteral("Código Impresso na Etiqueta com preço 06 dígitos:  2000123010000 (recomendado)"),
    QStringLiteral("Código Impresso na Etiqueta com peso 04 dígitos:  2012300005000 (não recomendado)"),
    QString(),
    QStringLiteral("Cod. Barras no Cadastro do Produto com 04 dígitos: 0123"),
    QStringLiteral("Cod. Barras no Cadastro do Produto com 05 dígitos: 00123"),
    QStringLiteral("Cod. Barras no Cadastro do Produto com 06 dígitos: 000123"),
};
}

// The values given to the rule boxes here are placeholders that showEvent replaces with the loaded
// rules. Only the test code keeps its initial text.
TformBalancaEtiqueta::TformBalancaEtiqueta(QWidget* pai)
    : TformDialogoBase(QStringLiteral("formBalancaEtiqueta"), pai)
{
    setWindowTitle(QStringLiteral(".:: Configurações do Sistema p/ Leitura de Etiquetas da Balança ::."));
    auto* raiz = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    edPrefixo = new QLineEdit(QStringLiteral("2"), this);
    edPrefixo->setMaxLength(2);
    // The pattern also accepts an empty text, so the user can clear the box; aplicarCampos deals
    // with that case. With the length limit the prefix is at most two digits.
    edPrefixo->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edPrefixo));
    cmbDigitos = new QComboBox(this);
    cmbDigitos->addItems({QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6")});
    cmbDigitos->setCurrentIndex(2);
    cmbTipo = new QComboBox(this);
    cmbTipo->addItems({QStringLiteral("Preço"), QStringLiteral("Peso")});
    // This sample fits prefix 2 with six product digits: 2, then 000123, then 01000 in positions 8
    // to 12 (R$ 10,00), then a last digit.
    edCodigo = new QLineEdit(QStringLiteral("2000123010000"), this);
    form->addRow(QStringLiteral("Prefixo"), edPrefixo);
    form->addRow(QStringLiteral("Dígitos Cod. Produto"), cmbDigitos);
    form->addRow(QStringLiteral("por"), cmbTipo);
    form->addRow(QStringLiteral("Código de Teste"), edCodigo);
    raiz->addLayout(form);
    lbDica = new QLabel(this);
    raiz->addWidget(lbDica);
    memoResultado = new QPlainTextEdit(kExemplo.join(QLatin1Char('\n')), this);
    memoResultado->setReadOnly(true);
    raiz->addWidget(memoResultado);
    auto* botoes = new QHBoxLayout;
    btnTestar = new QPushButton(QStringLiteral("Testar"), this);
    btnSalvar = new QPushButton(QStringLiteral("Salvar [F4]"), this);
    btnCancelar = new QPushButton(QStringLiteral("Cancelar [ESC]"), this);
    botoes->addWidget(btnTestar);
    botoes->addWidget(btnSalvar);
    botoes->addWidget(btnCancelar);
    raiz->addLayout(botoes);

    // Connected after the list and its first index are set, so building the dialog does not write
    // the hint; showEvent does that.
    connect(cmbDigitos, &QComboBox::currentIndexChanged, this, &TformBalancaEtiqueta::atualizarDica);
    connect(btnTestar, &QPushButton::clicked, this, &TformBalancaEtiqueta::btnTestarClick);
    connect(btnSalvar, &QPushButton::clicked, this, [this] { btnSalvarClick(); });
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    atalho(Qt::Key_Escape, [this] { reject(); });
    atalho(Qt::Key_F4, [this] { btnSalvarClick(); });
    atalho(Qt::Key_F5, [this] { btnSalvarClick(); });
}

void TformBalancaEtiqueta::atualizarDica()
{
    lbDica->setText(QStringLiteral("O Campo Código de Barras do Seus Produtos Devem Ser Numéricos e Possuir ") +
                    cmbDigitos->currentText() + QStringLiteral(" Dígitos"));
}

// Runs on each show, so the boxes start again from the loaded rules and not from what an earlier
// opening left in them.
void TformBalancaEtiqueta::showEvent(QShowEvent* e)
{
    TformDialogoBase::showEvent(e);
    // Must come before the boxes are filled, since they take their values from the object this
    // call loads.
    balancaEtiquetaCarregar();
    const EtiquetaBalanca& regras = etiquetaBalanca();
    edPrefixo->setText(regras.etiquetaPrefixo);
    const QString digitos = QString::number(regras.etiquetaDigitos);
    // A count the list does not offer (set by hand in the file) is shown, so saving keeps it.
    if (cmbDigitos->findText(digitos) < 0) cmbDigitos->addItem(digitos);
    // The count is in the list by now, so findText gives a valid index: a stored 5 selects index
    // 1, and a stored 7 has just been appended at index 3.
    cmbDigitos->setCurrentIndex(cmbDigitos->findText(digitos));
    // A stored type other than weight is shown as price.
    cmbTipo->setCurrentIndex(regras.etiquetaTipo == kEtiquetaPeso ? 1 : 0);
    // Called directly because currentIndexChanged fires only on a change: with a stored count of 6
    // the index stays at 2 and the hint would remain blank.
    atualizarDica();
    exigirPermissao(Permissao::ConfigurarBalanca, true, this);
}

void TformBalancaEtiqueta::btnTestarClick()
{
    memoResultado->clear();
    aplicarCampos();
    // A reference to the shared rules, so the fields read below are those the interpretation
    // leaves there.
    EtiquetaBalanca& e = etiquetaBalanca();
    QStringList linhas;
    bool lida = false;
    try {
        balancaEtiquetaInterpretar(edCodigo->text().trimmed());
        lida = e.etiquetaLida;
    } catch (...) {
        // A code that makes the interpretation throw is reported like one that is not a label.
        lida = false;
    }
    if (lida) {
        linhas << QStringLiteral("OK: O Código lido é uma etiqueta de balança.")
               << QStringLiteral("O Código do Produto Lido: ") + e.etiquetaCodigo;
        if (e.etiquetaTipo == kEtiquetaPeso)
            linhas << QStringLiteral("Peso Lido: ") + localeBR().toString(e.etiquetaQuantidade, 'f', 3);
        else
            linhas << QStringLiteral("Preço Lido: ") + localeBR().toString(e.etiquetaPreco, 'f', 2);
        linhas << QString() << QStringLiteral("Buscando produto no seu cadastro...");
        // An empty answer from the lookup means the product is not registered. The quantity is
        // read only after the lookup has run; keep that order.
        if (!balancaEtiquetaBuscarPreco(e.etiquetaCodigo).isEmpty())
            linhas << QStringLiteral("Produto encontrado...")
                   << QStringLiteral("Quantidade Pesada:  ") + localeBR().toString(e.etiquetaQuantidade, 'f', 3) +
                          QStringLiteral("...");
        else
            linhas << QStringLiteral("Produto NÃO encontrado no seu cadastro...");
    } else {
        linhas << QStringLiteral("Inválido: O Código lido não é válido. Verifique o tamanho do código e o prefixo "
                                 "configurado.");
    }
    memoResultado->setPlainText(linhas.join(QLatin1Char('\n')));
    // The code stays selected so that the next scan or typed code replaces it.
    edCodigo->selectAll();
    edCodigo->setFocus();
}

void TformBalancaEtiqueta::aplicarCampos()
{
    // The default is written into the box as well, so the user sees the prefix that is in use.
    if (edPrefixo->text().trimmed().isEmpty()) edPrefixo->setText(QStringLiteral("2"));
    EtiquetaBalanca& e = etiquetaBalanca();
    e.etiquetaPrefixo = edPrefixo->text().trimmed();
    e.etiquetaDigitos = cmbDigitos->currentText().toInt();
    e.etiquetaTipo = cmbTipo->currentIndex() == 1 ? kEtiquetaPeso : kEtiquetaPreco;
}

// Applies the boxes first, because balancaEtiquetaSalvar takes no arguments and works from the
// shared rules. If the write fails the dialog stays open for another try, with the new rules
// already in memory.
bool TformBalancaEtiqueta::btnSalvarClick()
{
    aplicarCampos();
    if (!balancaEtiquetaSalvar()) {
        mensagens().erro(QStringLiteral("Não foi possível gravar as configurações de etiqueta."));
        return false;
    }
    mensagens().informar(QStringLiteral("Configurações Salvas Com Sucesso!"));
    accept();
    return true;
}
