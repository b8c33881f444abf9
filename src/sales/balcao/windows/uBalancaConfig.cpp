/*
 * Lets an operator set up a scale's serial link, try it live and keep the settings. Showing the
 * dialog fills the fields from the section of the INI file named by balancaid. Activating turns
 * the fields into a ConfiguracaoBalanca and hands it to m_balanca, whose readings come back
 * through the leitura signal rather than as return values. The settings panel is locked while the
 * scale is active, so the fields on screen match the open link. Activation works from the screen
 * and not from the file, so settings can be tested before saving. Closing the dialog stops the
 * scale.
 */
#include "sales/balcao/windows/uBalancaConfig.h"

#include "core/access/funcaoPermissoes.h"
#include "core/access/tabelaPermissoes.h"
#include "core/mensagens.h"
#include "core/settings/funcaoConfigINI.h"
#include "core/text/formato/formatoRegional.h"
#include "devices/funcaoBalancaPesar.h"
#include "sales/balcao/funcaoRoboPDV.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QUrl>
#include <QVBoxLayout>

namespace {
// Reading in showEvent and writing in btnSalvarClick must use the same file name, or saved
// settings would not come back.
const QString kArquivo = QStringLiteral("balancas.ini");
// Serves both as the text the TimeOut field starts with and as the fallback when that field holds
// no usable number.
constexpr int kTempoPadraoMs = 2000;

// The order of itens matters to callers: several of these lists are saved and passed on by index,
// not by text. The parent pai owns the combo.
QComboBox* lista(const QStringList& itens, QWidget* pai)
{
    auto* c = new QComboBox(pai);
    c->addItems(itens);
    return c;
}
}

// The position in this list is the model number: it goes into ConfiguracaoBalanca::modelo and into
// the INI file as cmbBalanca. Inserting, removing or reordering a name would make saved files
// point to another model; balToledo, for example, is 2.
QStringList TformBalancaConfig::nomesModelos()
{
    return {QStringLiteral("balNenhum"), QStringLiteral("balFilizola"), QStringLiteral("balToledo"),
            QStringLiteral("balToledo2090"), QStringLiteral("balToledo2180"), QStringLiteral("balUrano"),
            QStringLiteral("balLucasTec"), QStringLiteral("balMagna"), QStringLiteral("balDigitron"),
            QStringLiteral("balMagellan"), QStringLiteral("balUranoPOP"), QStringLiteral("balLider"),
            QStringLiteral("balRinnert"), QStringLiteral("balMuller"), QStringLiteral("balSaturno"),
            QStringLiteral("balAFTS"), QStringLiteral("balGenerica"), QStringLiteral("balLibratek"),
            QStringLiteral("balMicheletti"), QStringLiteral("balAlfa"), QStringLiteral("balToledo9091_8530_8540"),
            QStringLiteral("balWeightechWT1000"), QStringLiteral("balMarelCG62XL"),
            QStringLiteral("balWeightechWT3000_ABS"), QStringLiteral("balToledo2090N"),
            QStringLiteral("balToledoBCS21"), QStringLiteral("balPrecision"), QStringLiteral("balDigitron_UL"),
            QStringLiteral("balLibratekWT3000IR"), QStringLiteral("balToledoTi420"),
            QStringLiteral("balWeightechWT27R_ETH"), QStringLiteral("balCapital"), QStringLiteral("balMarte"),
            QStringLiteral("balLenkeLK2500"), QStringLiteral("balWeighTRUTest"), QStringLiteral("balUranoUDC"),
            QStringLiteral("balSiciliano"), QStringLiteral("balTrentin"), QStringLiteral("balWeightechWT3000IR_ABS"),
            QStringLiteral("balRamuza")};
}

// Builds the widgets once, with no saved values yet; those are loaded in showEvent. The serial
// fields go inside painelConfig so that estadoAtivo can lock them together, while the buttons, the
// timeout and the monitor box stay outside it.
TformBalancaConfig::TformBalancaConfig(QWidget* pai)
    : TformDialogoBase(QStringLiteral("formBalancaConfig"), pai)
{
    auto* raiz = new QVBoxLayout(this);
    painelConfig = new QWidget(this);
    auto* form = new QFormLayout(painelConfig);
    cmbBalanca = lista(nomesModelos(), painelConfig);
    cmbHandShaking = lista({QStringLiteral("Nenhum"), QStringLiteral("XON/XOFF"), QStringLiteral("RTS/CTS"),
                            QStringLiteral("DTR/DSR")},
                           painelConfig);
    cmbParity = lista({QStringLiteral("none"), QStringLiteral("odd"), QStringLiteral("even"), QStringLiteral("mark"),
                       QStringLiteral("space")},
                      painelConfig);
    // Stop bits travel by index, so "s1,5" is 1 and "s2" is 2. The blank last entry is a
    // selectable choice too and is passed on as 3.
    cmbStopBits = lista({QStringLiteral("s1"), QStringLiteral("s1,5"), QStringLiteral("s2"), QString()}, painelConfig);
    cmbDataBits = lista({QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8")}, painelConfig);
    cmbBaudRate = lista({QStringLiteral("110"), QStringLiteral("300"), QStringLiteral("600"), QStringLiteral("1200"),
                         QStringLiteral("2400"), QStringLiteral("4800"), QStringLiteral("9600"), QStringLiteral("14400"),
                         QStringLiteral("19200"), QStringLiteral("38400"), QStringLiteral("56000"), QStringLiteral("57600")},
                        painelConfig);
    QStringList portas;
    for (int i = 1; i <= 8; ++i) portas << QStringLiteral("COM%1").arg(i);
    cmbPortaSerial = lista(portas, painelConfig);
    // Editable so that a port beyond COM8 can be typed. NoInsert keeps typed names out of the
    // list, so the saved indexes keep their meaning.
    cmbPortaSerial->setEditable(true);
    cmbPortaSerial->setInsertPolicy(QComboBox::NoInsert);
    checkPesoManual = new QCheckBox(QStringLiteral("Peso Manual"), painelConfig);
    edArqLog = new QLineEdit(QStringLiteral("BalLog.txt"), painelConfig);
    btnAbrirLog = new QPushButton(QStringLiteral("..."), painelConfig);
    auto* linhaLog = new QHBoxLayout;
    linhaLog->addWidget(edArqLog);
    linhaLog->addWidget(btnAbrirLog);
    form->addRow(QStringLiteral("Balança:"), cmbBalanca);
    form->addRow(QStringLiteral("Porta Serial:"), cmbPortaSerial);
    form->addRow(QStringLiteral("Baud Rate:"), cmbBaudRate);
    form->addRow(QStringLiteral("Data Bits:"), cmbDataBits);
    form->addRow(QStringLiteral("Parity:"), cmbParity);
    form->addRow(QStringLiteral("Stop Bits:"), cmbStopBits);
    form->addRow(QStringLiteral("HandShaking:"), cmbHandShaking);
    form->addRow(QStringLiteral("Arq.Log:"), linhaLog);
    form->addRow(checkPesoManual);
    raiz->addWidget(painelConfig);

    auto* botoes = new QHBoxLayout;
    btnAtivar = new QPushButton(QStringLiteral("Ativar"), this);
    btnDesativar = new QPushButton(QStringLiteral("Desativar"), this);
    btnLerPeso = new QPushButton(QStringLiteral("Ler Peso"), this);
    checkMonitorar = new QCheckBox(QStringLiteral("Monitorar a Balança"), this);
    edTimeOut = new QLineEdit(QString::number(kTempoPadraoMs), this);
    // Accepts digits only, but an empty field still passes; btnLerPesoClick deals with that.
    edTimeOut->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edTimeOut));
    for (QWidget* w : std::initializer_list<QWidget*>{btnAtivar, btnDesativar, btnLerPeso, checkMonitorar}) botoes->addWidget(w);
    botoes->addWidget(new QLabel(QStringLiteral("TimeOut"), this));
    botoes->addWidget(edTimeOut);
    raiz->addLayout(botoes);
    lbUltimoPeso = new QLabel(QStringLiteral("Ultimo Peso Lido:"), this);
    lbUltimaResposta = new QLabel(QStringLiteral("Ultima Resposta"), this);
    memoMensagem = new QPlainTextEdit(this);
    memoMensagem->setReadOnly(true);
    raiz->addWidget(lbUltimoPeso);
    raiz->addWidget(lbUltimaResposta);
    raiz->addWidget(new QLabel(QStringLiteral("Mensagem"), this));
    raiz->addWidget(memoMensagem);
    btnSalvar = new QPushButton(QStringLiteral("Salvar [F4]"), this);
    raiz->addWidget(btnSalvar);

    connect(btnAtivar, &QPushButton::clicked, this, [this] { btnAtivarClick(); });
    connect(btnDesativar, &QPushButton::clicked, this, &TformBalancaConfig::btnDesativarClick);
    connect(btnLerPeso, &QPushButton::clicked, this, &TformBalancaConfig::btnLerPesoClick);
    connect(checkMonitorar, &QCheckBox::clicked, this, &TformBalancaConfig::checkMonitorarClick);
    connect(btnSalvar, &QPushButton::clicked, this, [this] { btnSalvarClick(); });
    connect(btnAbrirLog, &QPushButton::clicked, this, [this] { btnAbrirLogClick(); });
    // Both a requested reading and a monitored one are shown by this one slot.
    connect(&m_balanca, &LeitorBalanca::leitura, this, &TformBalancaConfig::receberLeitura);
    atalho(Qt::Key_Escape, [this] { reject(); });
    atalho(Qt::Key_F4, [this] { btnSalvarClick(); });
    estadoAtivo(false);
}

// Covers a dialog destroyed without going through done().
TformBalancaConfig::~TformBalancaConfig() { m_balanca.desativar(); }

// Keeps the panel and the buttons in step with the link: settings and Ativar are usable only while
// it is off, Desativar and Ler Peso only while it is on. Call it after a change of state, since it
// does not touch m_balanca itself.
void TformBalancaConfig::estadoAtivo(bool ativo)
{
    painelConfig->setEnabled(!ativo);
    btnAtivar->setEnabled(!ativo);
    btnDesativar->setEnabled(ativo);
    btnLerPeso->setEnabled(ativo);
}

// Reloads on each show, so edits left unsaved in an earlier showing are replaced by the file's
// values.
void TformBalancaConfig::showEvent(QShowEvent* e)
{
    TformDialogoBase::showEvent(e);
    const ArquivoINI ini(kArquivo);
    cmbBalanca->setCurrentIndex(ini.lerInteger(balancaid, QStringLiteral("cmbBalanca"), 0));
    cmbHandShaking->setCurrentIndex(ini.lerInteger(balancaid, QStringLiteral("cmbHandShaking"), 0));
    cmbParity->setCurrentIndex(ini.lerInteger(balancaid, QStringLiteral("cmbParity"), 0));
    cmbStopBits->setCurrentIndex(ini.lerInteger(balancaid, QStringLiteral("cmbStopBits"), 0));
    // The defaults are list positions, not values: 3 selects "8" data bits, and 6 on the next line
    // selects "9600" baud.
    cmbDataBits->setCurrentIndex(ini.lerInteger(balancaid, QStringLiteral("cmbDataBitsItemIndex"), 3));
    cmbBaudRate->setCurrentIndex(ini.lerInteger(balancaid, QStringLiteral("cmbBaudRateItemIndex"), 6));
    cmbPortaSerial->setCurrentIndex(ini.lerInteger(balancaid, QStringLiteral("cmbPortaSerialItemIndex"), 0));
    checkPesoManual->setChecked(ini.lerBoolean(balancaid, QStringLiteral("balancaPesoManual"), false));
    // Must come after setCurrentIndex, which rewrites the edit text. A typed port such as COM12 is
    // saved with index -1, which clears the field, and only this text brings it back.
    cmbPortaSerial->setEditText(ini.lerString(balancaid, QStringLiteral("cmbPortaSerial"), QStringLiteral("COM1")));
    setWindowTitle(QStringLiteral(".:: Configurações da Balança : ") + balancaid + QStringLiteral(" :."));
    estadoAtivo(m_balanca.ativo());
    exigirPermissao(Permissao::ConfigurarBalanca, true, this);
}

// Returns true only when the scale was activated. The old link is dropped first, so the new
// settings never compete with it for the port. Each failure leaves before estadoAtivo(true), with
// the reason in a message or in the memo.
bool TformBalancaConfig::btnAtivarClick()
{
    m_balanca.desativar();
    ConfiguracaoBalanca c;
    c.modelo = cmbBalanca->currentIndex();
    c.controleFluxo = cmbHandShaking->currentIndex();
    c.paridade = cmbParity->currentIndex();
    c.bitsParada = cmbStopBits->currentIndex();
    bool okDados = false, okBaud = false;
    // Data bits and baud are taken from the text, unlike the index-based fields above: choosing
    // "8" passes 8, not its position 3.
    c.bitsDados = cmbDataBits->currentText().trimmed().toInt(&okDados);
    c.baud = cmbBaudRate->currentText().trimmed().toInt(&okBaud);
    if (!okDados || !okBaud) {
        // If both conversions failed, the data bits are the ones reported.
        mensagens().avisar(QStringLiteral("\"%1\" não é um número válido.")
                               .arg(!okDados ? cmbDataBits->currentText() : cmbBaudRate->currentText()));
        return false;
    }
    c.porta = cmbPortaSerial->currentText().trimmed();
    QString erro;
    // A blank log name falls back to BalLog.txt here. An empty result means the name was refused,
    // with the reason in erro.
    const QString log = caminhoLogBalanca(edArqLog->text().trimmed().isEmpty() ? QStringLiteral("BalLog.txt") : edArqLog->text(), &erro);
    if (log.isEmpty()) {
        mensagens().avisar(erro);
        return false;
    }
    m_balanca.definirArquivoLog(log);
    // The last argument is 1000 when monitoring is ticked and 0 when it is not, so a box ticked
    // before activation takes effect here.
    if (!m_balanca.ativar(c, &erro, checkMonitorar->isChecked() ? 1000 : 0)) {
        memoMensagem->setPlainText(erro);
        return false;
    }
    estadoAtivo(true);
    return true;
}

void TformBalancaConfig::btnDesativarClick()
{
    m_balanca.desativar();
    estadoAtivo(false);
}

// Passes the box's new state on at once, so monitoring can change without reactivating the scale.
void TformBalancaConfig::checkMonitorarClick() { m_balanca.monitorar(checkMonitorar->isChecked()); }

// Only asks for the weight; the result arrives in receberLeitura. An empty field, a 0 or a number
// too large for int gives 2000 ms.
void TformBalancaConfig::btnLerPesoClick()
{
    bool ok = false;
    int tempo = edTimeOut->text().toInt(&ok);
    if (!ok || tempo <= 0) tempo = kTempoPadraoMs;
    m_balanca.lerPeso(tempo);
}

// The weight and the raw answer are refreshed on each reading, but the memo changes only when
// there is a message for the value, so the previous text stays otherwise.
void TformBalancaConfig::receberLeitura(const LeituraBalanca& l)
{
    const double valor = valorLeituraBalanca(l);
    lbUltimoPeso->setText(QStringLiteral("Ultimo Peso Lido: ") + localeBR().toString(valor, 'f', 3));
    lbUltimaResposta->setText(QStringLiteral("Ultima Resposta: ") + respostaLegivel(m_balanca.ultimaResposta()));
    const QString texto = mensagemLeituraBalanca(valor);
    if (!texto.isEmpty()) memoMensagem->setPlainText(texto);
}

bool TformBalancaConfig::btnSalvarClick()
{
    // Data bits, baud and port are stored as both text and index; showEvent restores the first two
    // by index and the port finally by its text. A listed port such as COM3 gets index 2, a typed
    // one -1. The log name, the timeout and the monitor box are not among the saved values.
    const bool ok = gravarINIValores(
        balancaid,
        {{QStringLiteral("cmbBalanca"), QString::number(cmbBalanca->currentIndex())},
         {QStringLiteral("cmbHandShaking"), QString::number(cmbHandShaking->currentIndex())},
         {QStringLiteral("cmbParity"), QString::number(cmbParity->currentIndex())},
         {QStringLiteral("cmbStopBits"), QString::number(cmbStopBits->currentIndex())},
         {QStringLiteral("cmbDataBits"), cmbDataBits->currentText()},
         {QStringLiteral("cmbBaudRate"), cmbBaudRate->currentText()},
         {QStringLiteral("cmbPortaSerial"), cmbPortaSerial->currentText().trimmed()},
         {QStringLiteral("cmbDataBitsItemIndex"), QString::number(cmbDataBits->currentIndex())},
         {QStringLiteral("cmbBaudRateItemIndex"), QString::number(cmbBaudRate->currentIndex())},
         {QStringLiteral("cmbPortaSerialItemIndex"), QString::number(cmbPortaSerial->findText(cmbPortaSerial->currentText().trimmed()))},
         {QStringLiteral("balancaPesoManual"), checkPesoManual->isChecked() ? QStringLiteral("1") : QStringLiteral("0")}},
        kArquivo);
    // A failed write keeps the dialog open with the fields as typed, so saving can be tried again.
    if (!ok) {
        mensagens().erro(QStringLiteral("Não foi possível gravar as configurações da balança."));
        return false;
    }
    mensagens().informar(QStringLiteral("Configurações Salvas Com Sucesso!"));
    // Goes through done(), so saving also stops an active scale.
    accept();
    return true;
}

// Unlike activation, a blank log name is passed on as it is. Returns true only if the system
// accepted the request to open the file.
bool TformBalancaConfig::btnAbrirLogClick()
{
    QString erro;
    const QString caminho = caminhoLogBalanca(edArqLog->text(), &erro);
    if (caminho.isEmpty()) {
        mensagens().avisar(erro);
        return false;
    }
    if (!QFileInfo::exists(caminho)) {
        mensagens().avisar(QStringLiteral("O arquivo de log ainda não existe."));
        return false;
    }
    return QDesktopServices::openUrl(QUrl::fromLocalFile(caminho));
}

// accept() and reject() both end here, so saving and Escape alike stop the scale before the dialog
// closes.
void TformBalancaConfig::done(int r)
{
    m_balanca.desativar();
    TformDialogoBase::done(r);
}
