/*
 * Builds the window for the Stone Connect settings and moves them between its controls and a
 * ConfiguracoesStone record. exibirConfiguracoes fills the controls from lerConfiguracoesStone,
 * and gravarConfiguracoes takes the opposite path: it checks the instalment limit, settles which
 * key applies, has the core API accept it and then hands the record to gravarConfiguracoesStone.
 * The stored key is not copied into its box, so a blank box stands for "keep it" in both
 * directions. Two buttons open the terminal list and the order list as modal dialogs over this
 * one.
 */
#include "finance/pagamentos/stone/windows/uStoneConfig.h"

#include "core/mensagens.h"
#include "finance/pagamentos/stone/funcaoStone.h"
#include "finance/pagamentos/stone/windows/uStoneMaquininha.h"
#include "finance/pagamentos/stone/windows/uStonePedidos.h"
#include "core/windows/base/acoesControle.h"
#include "core/windows/base/controlesJanela.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

TformStoneConfig::TformStoneConfig(QWidget* pai) : TformConfigMaquininha(QStringLiteral("formStoneConfig"), pai)
{
    setWindowTitle(QStringLiteral(".:: Configurações de Integração com a Stone ::."));
    // Runs before the webhook boxes are filled, because the webhook password is built from the
    // PrefixoWebhook value this call loads into the state.
    stoneCarregarEnderecos();
    // Makes a read-only box: the operator can still select and copy its text, but not change it.
    auto leitura = [this](const QString& nome, const QString& texto) {
        auto* e = new QLineEdit(texto, this);
        e->setObjectName(nome);
        e->setReadOnly(true);
        return e;
    };
    edWebhookUsuario = leitura(QStringLiteral("edWebhookUsuario"), stoneWebhookUsuario());
    edWebhookSenha = leitura(QStringLiteral("edWebhookSenha"), stoneWebhookSenha());
    edWebhookUrl = leitura(QStringLiteral("edWebhookUrl"), stoneWebhookUrl());

    lbSecretKey = new QLabel(QStringLiteral("Chave Secreta (SecretKey)"), this);
    aoDuploClique(lbSecretKey, [this] { alternarMascara(); return false; });
    edSecretKey = new QLineEdit(this);
    edSecretKey->setObjectName(QStringLiteral("edSecretKey"));
    edSecretKey->setEchoMode(QLineEdit::Password);
    chkParcelamentoPermitir = new QCheckBox(QStringLiteral("Pemitir Parcelamento"), this);
    edQtdMaxParcelas = new QLineEdit(this);
    edQtdMaxParcelas->setObjectName(QStringLiteral("edQtdMaxParcelas"));
    // Limits typing to two digits but still lets through an empty box, "0" and "00", which
    // gravarConfiguracoes refuses.
    edQtdMaxParcelas->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,2}")), edQtdMaxParcelas));
    auto* grupoTipo = new QGroupBox(QStringLiteral("Tipo de Parcelamento"), this);
    // Both radio buttons have the group box as parent, which makes them mutually exclusive;
    // checking one clears the other.
    rbLojista = new QRadioButton(QStringLiteral("Lojista"), grupoTipo);
    rbEmissor = new QRadioButton(QStringLiteral("Emissor"), grupoTipo);
    auto* lt = new QHBoxLayout(grupoTipo);
    lt->addWidget(rbLojista);
    lt->addWidget(rbEmissor);
    chkParcelamentoEditar = new QCheckBox(QStringLiteral("Editável"), this);
    cbTipoPedidos = new QComboBox(this);
    // The item order matters: the index is stored as pedidosListado, 0 for "Direto" and 1 for
    // "Listado".
    cbTipoPedidos->addItems({QStringLiteral("Direto"), QStringLiteral("Listado")});

    btnSalvar = botaoJanela(this, QString(), QStringLiteral("Salvar [F4]"));
    btnVincular = botaoJanela(this, QString(), QStringLiteral("Vincular Maquininha"));
    btnPedidos = botaoJanela(this, QString(), QStringLiteral("Consultar Pedidos"));
    btnCancelar = botaoJanela(this, QString(), QStringLiteral("Cancelar [ESC]"));
    connect(btnVincular, &QPushButton::clicked, this, [this] {
        TformStoneMaquininha lista(this);
        // Set before exec(), since the dialog reads the mode when it is shown; 0 opens it for
        // editing the terminals rather than for picking one.
        lista.modoPesquisa = 0;
        lista.exec();
    });
    connect(btnPedidos, &QPushButton::clicked, this, [this] {
        TformStonePedidos pedidos(this);
        pedidos.exec();
    });

    auto* f = new QFormLayout;
    f->addRow(QStringLiteral("Usuário do Webhook:"), edWebhookUsuario);
    f->addRow(QStringLiteral("Senha do Webhook:"), edWebhookSenha);
    f->addRow(QStringLiteral("URL do Webhook:"), edWebhookUrl);
    f->addRow(lbSecretKey, edSecretKey);
    f->addRow(chkParcelamentoPermitir);
    f->addRow(QStringLiteral("Qtd. Máxima de Parcelas:"), edQtdMaxParcelas);
    f->addRow(grupoTipo);
    f->addRow(chkParcelamentoEditar);
    f->addRow(QStringLiteral("Tipo de Pedidos:"), cbTipoPedidos);
    montarJanela(f, {btnVincular, btnPedidos}, btnCancelar, btnSalvar);
    resize(620, 420);
}

// Loads the stored settings into the controls, discarding whatever was typed there before.
void TformStoneConfig::exibirConfiguracoes()
{
    const ConfiguracoesStone c = lerConfiguracoesStone();
    // The stored key is kept unless another one is typed.
    edSecretKey->clear();
    // The placeholder is the only sign that a key is stored; with none stored the box stays
    // entirely blank.
    edSecretKey->setPlaceholderText(c.secretKey.isEmpty() ? QString() : QString::fromUtf8(kTextoChaveGuardada));
    chkParcelamentoPermitir->setChecked(c.parcelamentoPermitir);
    edQtdMaxParcelas->setText(QString::number(c.qtdMaxParcelas));
    (c.parcelamentoTipo == 1 ? rbEmissor : rbLojista)->setChecked(true);
    chkParcelamentoEditar->setChecked(c.parcelamentoEditar);
    // Any stored value other than 1 falls back to "Direto", so the combo always has a valid row.
    cbTipoPedidos->setCurrentIndex(c.pedidosListado == 1 ? 1 : 0);
}

void TformStoneConfig::alternarMascara()
{
    edSecretKey->setEchoMode(edSecretKey->echoMode() == QLineEdit::Password ? QLineEdit::Normal : QLineEdit::Password);
}

// Returns the success message to show, or an empty string when nothing was saved. The checks made
// here warn the user themselves and move the focus to the box at fault; a failure while writing
// leaves its reason in erro.
QString TformStoneConfig::gravarConfiguracoes(QString* erro)
{
    // toInt() gives 0 for text that is not a number, so the range test below refuses it as well.
    const int maximo = edQtdMaxParcelas->text().trimmed().toInt();
    if (edQtdMaxParcelas->text().trimmed().isEmpty() || maximo < 1 || maximo > 99) {
        mensagens().avisar(QStringLiteral("Informe o número máximo de parcelas, de 1 a 99"));
        edQtdMaxParcelas->setFocus();
        return {};
    }
    // Trimmed first, so a box holding only spaces counts as blank and a pasted key loses stray
    // spaces at its ends.
    edSecretKey->setText(edSecretKey->text().trimmed());
    const QString chave = edSecretKey->text().isEmpty() ? lerConfiguracoesStone().secretKey : edSecretKey->text();
    if (chave.isEmpty()) {
        mensagens().avisar(QStringLiteral("Você deve informar sua Chave Secreta.\r\r"
                                          "No painel da Stone Pagar.Me, no menu Configurações -> Chaves\r\r"
                                          "Você pode criar sua Chave Secreta (SecretKey)"));
        edSecretKey->setFocus();
        return {};
    }
    // The stored key is checked again too, even when only the instalment rules changed, so saving
    // needs the core API to be reachable.
    if (!validarChaveSecretaStone(chave)) {
        mensagens().avisar(QStringLiteral("A chave informada não é uma chave de acesso válida.\r\n"
                                          "Verifique as informações no painel da Stone Pagar.me e tente novamente."));
        edSecretKey->setFocus();
        return {};
    }
    ConfiguracoesStone c;
    c.secretKey = chave;
    c.parcelamentoPermitir = chkParcelamentoPermitir->isChecked();
    c.qtdMaxParcelas = maximo;
    // Mirrors exibirConfiguracoes: 1 for "Emissor", 0 for "Lojista".
    c.parcelamentoTipo = rbEmissor->isChecked() ? 1 : 0;
    c.parcelamentoEditar = chkParcelamentoEditar->isChecked();
    c.pedidosListado = cbTipoPedidos->currentIndex();
    return gravarConfiguracoesStone(c, erro) ? QStringLiteral("Configurações salvas com sucesso!") : QString();
}
