/*
 * Polls a scale over a serial port and turns its framed answers into leitura signals. ativar
 * configures and opens the port and starts the timer; at each tick perguntar sends the request
 * byte, and receber collects whatever arrives until a full frame can be cut out and passed to
 * interpretar. m_aguardando links the two sides: perguntar sets it, a complete frame clears it,
 * and finding it still set at the next tick means that the scale did not answer in time. The port
 * settings come from an INI section, where several are stored as list positions that the small
 * functions below translate.
 */
#include "registers/leitorBalanca.h"

#include "core/settings/funcaoConfigINI.h"

#include <QRegularExpression>

namespace {
constexpr char kENQ = 0x05;
constexpr char kSTX = 0x02;
constexpr char kETX = 0x03;
const QString kArquivoBalancas = QStringLiteral("balancas.ini");

QSerialPort::Parity paridade(int i)
{
    switch (i) {
    case 1: return QSerialPort::OddParity;
    case 2: return QSerialPort::EvenParity;
    case 3: return QSerialPort::MarkParity;
    case 4: return QSerialPort::SpaceParity;
    default: return QSerialPort::NoParity;
    }
}

QSerialPort::StopBits bitsParada(int i)
{
    switch (i) {
    case 1: return QSerialPort::OneAndHalfStop;
    case 2: return QSerialPort::TwoStop;
    default: return QSerialPort::OneStop;
    }
}

QSerialPort::FlowControl controleFluxo(int i)
{
    switch (i) {
    case 1: return QSerialPort::SoftwareControl;
    case 2: return QSerialPort::HardwareControl;
    default: return QSerialPort::NoFlowControl; // DTR/DSR has no equivalent: the lines stay as they are
    }
}

// Blanks around the body are dropped, then exactly five digits are needed for a weight: "01250"
// gives 1250 / 1000.0 = 1.25 kg, while "1250" has four digits and falls through to Instavel.
LeituraBalanca interpretar(const QByteArray& corpo)
{
    LeituraBalanca l;
    static const QRegularExpression digitos(QStringLiteral("^[0-9]{5}$"));
    const QString t = QString::fromLatin1(corpo).trimmed();
    if (digitos.match(t).hasMatch()) {
        l.tipo = LeituraBalanca::Tipo::Peso;
        l.peso = t.toInt() / 1000.0;
    } else if (t == QLatin1String("NNNNN")) {
        l.tipo = LeituraBalanca::Tipo::Negativo;
    } else if (t == QLatin1String("SSSSS")) {
        l.tipo = LeituraBalanca::Tipo::Sobrecarga;
    } else {
        l.tipo = LeituraBalanca::Tipo::Instavel; // "IIIII" or an answer that does not read
    }
    return l;
}
}

ConfiguracaoBalanca lerConfiguracaoBalanca(const QString& secao)
{
    const ArquivoINI ini(kArquivoBalancas);
    ConfiguracaoBalanca c;
    c.modelo = ini.lerInteger(secao, "cmbBalanca", 0);
    c.controleFluxo = ini.lerInteger(secao, "cmbHandShaking", 2);
    c.paridade = ini.lerInteger(secao, "cmbParity", 0);
    c.bitsParada = ini.lerInteger(secao, "cmbStopBits", 0);
    c.bitsDados = ini.lerInteger(secao, "cmbDataBits", 0);
    c.baud = ini.lerInteger(secao, "cmbBaudRate", 0);
    c.porta = ini.lerString(secao, "cmbPortaSerial", QStringLiteral("COM1"));
    c.pesoManual = ini.lerBoolean(secao, "balancaPesoManual", false);
    return c;
}

QString dispositivoPortaSerial(const QString& porta)
{
    // The number may not start with zero, so "COM0" is not translated and is returned as typed.
    // Letter case is ignored: "com3" gives /dev/ttyS2, one less because the devices count from 0.
    static const QRegularExpression com(QStringLiteral("^COM([1-9][0-9]*)$"), QRegularExpression::CaseInsensitiveOption);
    const QString p = porta.trimmed();
    const auto m = com.match(p);
    if (m.hasMatch()) return QStringLiteral("/dev/ttyS%1").arg(m.captured(1).toInt() - 1);
    return p;
}

LeitorBalanca::LeitorBalanca(QObject* pai)
    : QObject(pai)
{
    connect(&m_temporizador, &QTimer::timeout, this, &LeitorBalanca::perguntar);
    connect(&m_porta, &QSerialPort::readyRead, this, &LeitorBalanca::receber);
}

LeitorBalanca::~LeitorBalanca() { desativar(); }

bool LeitorBalanca::ativar(const ConfiguracaoBalanca& c, QString* erro, int intervaloMs)
{
    // Closing first lets a second call change the settings and start afresh, with no old timer
    // still running on the port.
    desativar();
    // Stored before the checks, so configurada() still answers true when a scale is set up but its
    // port fails to open.
    m_modelo = c.modelo;
    if (c.modelo <= 0) {
        if (erro) *erro = QStringLiteral("Nenhuma balança configurada.");
        return false;
    }
    m_porta.setPortName(dispositivoPortaSerial(c.porta));
    m_porta.setBaudRate(c.baud > 0 ? c.baud : 9600);
    // The values of QSerialPort::DataBits equal the number of bits, so 5 to 8 convert directly;
    // anything else, such as the 0 of an absent setting, becomes 8.
    m_porta.setDataBits(c.bitsDados >= 5 && c.bitsDados <= 8 ? QSerialPort::DataBits(c.bitsDados) : QSerialPort::Data8);
    m_porta.setParity(paridade(c.paridade));
    m_porta.setStopBits(bitsParada(c.bitsParada));
    m_porta.setFlowControl(controleFluxo(c.controleFluxo));
    if (!m_porta.open(QIODevice::ReadWrite)) {
        if (erro) *erro = QStringLiteral("Não foi possível abrir a porta da balança %1: %2").arg(c.porta, m_porta.errorString());
        return false;
    }
    m_recebido.clear();
    // No question is open yet; a leftover true would make the first tick report a time-out.
    m_aguardando = false;
    m_temporizador.start(intervaloMs);
    return true;
}

void LeitorBalanca::desativar()
{
    // The timer stops before the port closes, so no tick writes to a closed port. The model and
    // the last weight are kept.
    m_temporizador.stop();
    if (m_porta.isOpen()) m_porta.close();
    m_aguardando = false;
}

void LeitorBalanca::perguntar()
{
    if (m_aguardando) {
        // Half an answer left from the previous question is thrown away, so it cannot be joined to
        // the next one. A default LeituraBalanca carries SemResposta, which is how the time-out is
        // reported, and the scale is then asked again.
        m_recebido.clear();
        emit leitura(LeituraBalanca{});
    }
    m_aguardando = true;
    m_porta.write(&kENQ, 1);
}

void LeitorBalanca::receber()
{
    // Serial data comes in arbitrary pieces: one call may bring part of a frame or several frames,
    // so bytes accumulate and the loop takes out each complete one.
    m_recebido += m_porta.readAll();
    for (;;) {
        const qsizetype inicio = m_recebido.indexOf(kSTX);
        if (inicio < 0) {
            m_recebido.clear();
            return;
        }
        const qsizetype fim = m_recebido.indexOf(kETX, inicio + 1);
        if (fim < 0) {
            // The frame has begun but not ended: bytes before its STX are dropped and the rest
            // waits for the next call.
            m_recebido.remove(0, inicio);
            return;
        }
        // Only the bytes between the two marks are read: with STX at 0 and ETX at 6, five bytes
        // from position 1.
        const LeituraBalanca l = interpretar(m_recebido.mid(inicio + 1, fim - inicio - 1));
        m_recebido.remove(0, fim + 1);
        m_aguardando = false;
        // Other outcomes leave the last weight as it was. It is updated before the signal, so a
        // directly connected slot already sees it in ultimoPeso().
        if (l.tipo == LeituraBalanca::Tipo::Peso) m_ultimoPeso = l.peso;
        emit leitura(l);
    }
}
