/*
 * Builds the serial settings dialog and turns its fields into a parameter string and back.
 * definirParametros puts the combo boxes on their defaults, then lays each KEY=value pair of the
 * string over them; parametros writes the same fields in a form definirParametros can read again.
 * The port name travels apart, through definirPorta and porta. The handshaking list and the two
 * flow boxes show one choice, which alinharControle keeps in step, so loading a string needs to
 * set only the list.
 */
#include "devices/windows/uConfiguraSerial.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QSpinBox>

namespace {
// Both constants share one order: the index in the list picks the letter kept in the string, so
// Even, at index 2, is stored as E. A new parity must go into both at the same place.
const QStringList kParidades{"None", "Odd", "Even", "Mark", "Space"};
const QString kLetrasParidade = QStringLiteral("NOEMS");
}

TfrConfiguraSerial::TfrConfiguraSerial(QWidget* pai)
    : QDialog(pai)
{
    setObjectName(QStringLiteral("frConfiguraSerial"));
    setWindowTitle(QStringLiteral("Porta Serial"));
    cmbPortaSerial = new QComboBox(this);
    cmbPortaSerial->setEditable(true);
    for (int i = 1; i <= 9; ++i) cmbPortaSerial->addItem(QStringLiteral("COM%1").arg(i));
    cmbBaudRate = new QComboBox(this);
    for (int b : {110, 300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 38400, 56000, 57600, 115200})
        cmbBaudRate->addItem(QString::number(b));
    cmbDataBits = new QComboBox(this);
    cmbDataBits->addItems({"5", "6", "7", "8"});
    cmbParity = new QComboBox(this);
    cmbParity->addItems(kParidades);
    cmbStopBits = new QComboBox(this);
    cmbStopBits->addItems({"1", "1,5", "2"});
    cmbHandShaking = new QComboBox(this);
    cmbHandShaking->addItems({"Nenhum", "XON/XOFF", "RTS/CTS", "DTR/DSR"});
    chHardFlow = new QCheckBox(QStringLiteral("HardFlow"), this);
    chSoftFlow = new QCheckBox(QStringLiteral("SoftFlow"), this);
    seSendBytesCount = new QSpinBox(this);
    seSendBytesCount->setRange(0, 65535);
    seSendBytesInterval = new QSpinBox(this);
    seSendBytesInterval->setRange(0, 65535);
    // The number tells alinharControle which control changed and so which one the others must
    // follow: 0 the list, 1 HardFlow, 2 SoftFlow.
    connect(cmbHandShaking, &QComboBox::currentIndexChanged, this, [this] { alinharControle(0); });
    connect(chHardFlow, &QCheckBox::toggled, this, [this] { alinharControle(1); });
    connect(chSoftFlow, &QCheckBox::toggled, this, [this] { alinharControle(2); });

    auto* botoes = new QDialogButtonBox(this);
    botoes->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    botoes->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    connect(botoes, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* f = new QFormLayout(this);
    f->addRow(QStringLiteral("Porta Serial"), cmbPortaSerial);
    f->addRow(QStringLiteral("Baud rate (Bits por Segundo)"), cmbBaudRate);
    f->addRow(QStringLiteral("Data Bits (Bits de Dados)"), cmbDataBits);
    f->addRow(QStringLiteral("Parity (Paridade)"), cmbParity);
    f->addRow(QStringLiteral("Stop Bits (Bits de Parada)"), cmbStopBits);
    f->addRow(QStringLiteral("Handshaking (Controle de Fluxo)"), cmbHandShaking);
    f->addRow(chHardFlow, chSoftFlow);
    f->addRow(QStringLiteral("Envio de Dados - Buffer de Envio:"), seSendBytesCount);
    f->addRow(QStringLiteral("Espera Buffer:"), seSendBytesInterval);
    f->addRow(botoes);
    definirParametros(QString());
}

void TfrConfiguraSerial::alinharControle(int origem)
{
    // The setters below fire signals that lead back here before they return. Without the flag,
    // choosing RTS/CTS while SoftFlow is ticked would untick SoftFlow, and that nested call would
    // put the list back to 0 before HardFlow could be ticked.
    if (m_alinhando) return;
    m_alinhando = true;
    if (origem == 0) {
        // DTR/DSR, index 3, has no box of its own and leaves both unticked.
        chSoftFlow->setChecked(cmbHandShaking->currentIndex() == 1);
        chHardFlow->setChecked(cmbHandShaking->currentIndex() == 2);
    } else {
        // Hardware and software flow control exclude each other.
        QCheckBox* marcada = origem == 1 ? chHardFlow : chSoftFlow;
        QCheckBox* outra = origem == 1 ? chSoftFlow : chHardFlow;
        if (marcada->isChecked()) outra->setChecked(false);
        // Unticking the last ticked box gives 0; ticking one replaces whatever the list held,
        // DTR/DSR included.
        cmbHandShaking->setCurrentIndex(chHardFlow->isChecked() ? 2 : chSoftFlow->isChecked() ? 1 : 0);
    }
    m_alinhando = false;
}

// The port list is editable, so a name outside COM1 to COM9, such as COM12, is shown as given.
void TfrConfiguraSerial::definirPorta(const QString& porta) { cmbPortaSerial->setCurrentText(porta); }
QString TfrConfiguraSerial::porta() const { return cmbPortaSerial->currentText().trimmed(); }

void TfrConfiguraSerial::definirParametros(const QString& parametros)
{
    // The baud and data lists are not editable, so a text they lack changes nothing: BAUD=12345
    // keeps 9600.
    cmbBaudRate->setCurrentText(QStringLiteral("9600"));
    cmbDataBits->setCurrentText(QStringLiteral("8"));
    cmbParity->setCurrentIndex(0);
    cmbStopBits->setCurrentIndex(0);
    cmbHandShaking->setCurrentIndex(0);
    for (const QString& par : parametros.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // Keys match in either case and unknown ones are skipped. PARITY=even is cut to E and
        // gives index 2, while an unknown letter gives 0; STOP=1.5 is longer than one character
        // and gives 1; HANDSHAKE=7 is held to 3.
        const QString chave = par.section(QLatin1Char('='), 0, 0).toUpper();
        const QString v = par.section(QLatin1Char('='), 1);
        if (chave == QLatin1String("BAUD")) cmbBaudRate->setCurrentText(v);
        else if (chave == QLatin1String("DATA")) cmbDataBits->setCurrentText(v);
        else if (chave == QLatin1String("PARITY")) cmbParity->setCurrentIndex(qMax(0, int(kLetrasParidade.indexOf(v.left(1).toUpper()))));
        else if (chave == QLatin1String("STOP")) cmbStopBits->setCurrentIndex(v == QLatin1String("2") ? 2 : v.size() > 1 ? 1 : 0);
        else if (chave == QLatin1String("HANDSHAKE")) cmbHandShaking->setCurrentIndex(qBound(0, v.toInt(), 3));
        else if (chave == QLatin1String("SENDBYTESCOUNT")) seSendBytesCount->setValue(v.toInt());
        else if (chave == QLatin1String("SENDBYTESINTERVAL")) seSendBytesInterval->setValue(v.toInt());
    }
}

QString TfrConfiguraSerial::parametros() const
{
    // Stop bits are written as their text but handshaking as its list index, so RTS/CTS becomes
    // HANDSHAKE=2. Reordering that list would change the meaning of stored strings.
    QString r = QStringLiteral("BAUD=%1 DATA=%2 PARITY=%3 STOP=%4 HANDSHAKE=%5")
                    .arg(cmbBaudRate->currentText(), cmbDataBits->currentText())
                    .arg(kLetrasParidade.at(qMax(0, cmbParity->currentIndex())))
                    .arg(cmbStopBits->currentIndex() == 2 ? QStringLiteral("2")
                         : cmbStopBits->currentIndex() == 1 ? QStringLiteral("1,5")
                                                            : QStringLiteral("1"))
                    .arg(cmbHandShaking->currentIndex());
    // A zero is expressed by leaving the pair out.
    if (seSendBytesCount->value() > 0) r += QStringLiteral(" SENDBYTESCOUNT=%1").arg(seSendBytesCount->value());
    if (seSendBytesInterval->value() > 0) r += QStringLiteral(" SENDBYTESINTERVAL=%1").arg(seSendBytesInterval->value());
    return r;
}
