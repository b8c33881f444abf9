/*
 * Polls a weighing scale over a serial port and turns its answers into readings. A request goes
 * out from the timer or from lerPeso; the bytes that come back gather in m_recebido until the
 * model's protocol can cut a frame out of them. Good frames and time-outs alike pass through
 * registrar, which stores the outcome, logs it and emits leitura. The port must be opened with
 * ativar first, and m_aguardando links request and answer, so a request still open at the next
 * tick counts as unanswered.
 */
#include "devices/leitorBalanca.h"

#include "core/settings/funcaoConfigINI.h"

#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <optional>

namespace {
const QString kArquivoBalancas = QStringLiteral("balancas.ini");

// The settings hold list positions, not Qt's enumerator values (position 1 is odd, while
// QSerialPort::OddParity is 3), so a cast would not do. Position 0 and unknown numbers give no
// parity.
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
}

// An empty scale and a missing answer both come out as 0; a caller that must tell them apart has
// to look at tipo.
double valorLeituraBalanca(const LeituraBalanca& l)
{
    switch (l.tipo) {
    case LeituraBalanca::Tipo::Peso: return l.peso;
    case LeituraBalanca::Tipo::Instavel: return kCodigoInstavel;
    case LeituraBalanca::Tipo::Negativo: return kCodigoNegativo;
    case LeituraBalanca::Tipo::Sobrecarga: return kCodigoSobrecarga;
    case LeituraBalanca::Tipo::SemResposta: break;
    }
    return kCodigoSemResposta;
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

QString respostaLegivel(const QByteArray& resposta)
{
    QString r;
    for (const char ch : resposta) {
        // Through unsigned char, so that a byte above 127 is not negative where char is signed:
        // 0xE7 reads "#231 ".
        const int c = static_cast<unsigned char>(ch);
        const bool copiado = c == 32 || c == 33 || (c >= 35 && c <= 38) || (c >= 40 && c <= 95) || (c >= 97 && c <= 126);
        r += copiado ? QString(QLatin1Char(char(c))) + QLatin1Char(' ') : QStringLiteral("#%1 ").arg(c);
    }
    return r;
}

QString dispositivoPortaSerial(const QString& porta)
{
    // No leading zero is accepted, so "COM3" becomes /dev/ttyS2 while "COM0" passes through
    // unchanged.
    static const QRegularExpression com(QStringLiteral("^COM([1-9][0-9]*)$"), QRegularExpression::CaseInsensitiveOption);
    const QString p = porta.trimmed();
    const auto m = com.match(p);
    if (m.hasMatch()) return QStringLiteral("/dev/ttyS%1").arg(m.captured(1).toInt() - 1);
    return p;
}

LeitorBalanca::LeitorBalanca(QObject* pai)
    : QObject(pai)
    , m_protocolo(protocoloModeloBalanca(0))
{
    connect(&m_temporizador, &QTimer::timeout, this, &LeitorBalanca::perguntar);
    connect(&m_porta, &QSerialPort::readyRead, this, &LeitorBalanca::receber);
}

LeitorBalanca::~LeitorBalanca() { desativar(); }

void LeitorBalanca::usarModelo(int modelo)
{
    m_modelo = modelo;
    // Models of one family share the protocol object; it is replaced only when the family changes.
    if (!m_protocolo || m_protocolo->familia() != familiaModeloBalanca(modelo)) m_protocolo = protocoloModeloBalanca(modelo);
}

void LeitorBalanca::configurar(const ConfiguracaoBalanca& c)
{
    desativar();
    m_config = c;
    usarModelo(c.modelo);
}

bool LeitorBalanca::ativar(const ConfiguracaoBalanca& c, QString* erro, int intervaloMs)
{
    desativar();
    // Kept before anything can fail, so that reabrir can try again with the same settings.
    m_config = c;
    usarModelo(c.modelo);
    if (c.modelo <= 0) {
        if (erro) *erro = QStringLiteral("Nenhuma balança configurada.");
        return false;
    }
    m_porta.setPortName(dispositivoPortaSerial(c.porta));
    m_porta.setBaudRate(c.baud > 0 ? c.baud : 9600);
    m_porta.setDataBits(c.bitsDados >= 5 && c.bitsDados <= 8 ? QSerialPort::DataBits(c.bitsDados) : QSerialPort::Data8);
    m_porta.setParity(paridade(c.paridade));
    m_porta.setStopBits(bitsParada(c.bitsParada));
    m_porta.setFlowControl(controleFluxo(c.controleFluxo));
    if (!m_porta.open(QIODevice::ReadWrite)) {
        if (erro) *erro = QStringLiteral("Não foi possível abrir a porta da balança %1: %2").arg(c.porta, m_porta.errorString());
        return false;
    }
    // Bytes left from an earlier session must not run into the first new frame.
    m_recebido.clear();
    m_aguardando = false;
    if (intervaloMs > 0) m_temporizador.start(intervaloMs);
    return true;
}

void LeitorBalanca::desativar()
{
    m_temporizador.stop();
    if (m_porta.isOpen()) m_porta.close();
    m_aguardando = false;
}

void LeitorBalanca::monitorar(bool ligado, int intervaloMs)
{
    if (!ligado) {
        m_temporizador.stop();
        return;
    }
    if (m_porta.isOpen()) m_temporizador.start(intervaloMs);
}

LeituraBalanca LeitorBalanca::lerPeso(int tempoMs)
{
    if (!m_porta.isOpen()) {
        registrar(LeituraBalanca{}, {});
        return {};
    }
    // Polling pauses so that its tick does not send a second request or report a time-out during
    // this wait.
    const bool monitorava = m_temporizador.isActive();
    m_temporizador.stop();
    m_recebido.clear();
    std::optional<LeituraBalanca> lida;
    QEventLoop laco;
    const auto c = connect(this, &LeitorBalanca::leitura, &laco, [&](const LeituraBalanca& l) {
        // If one batch of bytes holds several frames, the last one is returned.
        lida = l;
        laco.quit();
    });
    QTimer limite;
    limite.setSingleShot(true);
    connect(&limite, &QTimer::timeout, &laco, &QEventLoop::quit);
    m_aguardando = true;
    m_porta.write(m_protocolo->pedido());
    limite.start(qMax(1, tempoMs));
    laco.exec();
    // Ahead of the time-out's registrar, whose own leitura would otherwise run the lambda again.
    disconnect(c);
    if (!lida) {
        m_aguardando = false;
        registrar(LeituraBalanca{}, {});
        lida = LeituraBalanca{};
    }
    // A slot may have closed the port during the wait. Without an argument, start keeps the
    // earlier interval.
    if (monitorava && m_porta.isOpen()) m_temporizador.start();
    return *lida;
}

void LeitorBalanca::registrar(const LeituraBalanca& l, const QByteArray& bruta)
{
    m_ultimoValor = valorLeituraBalanca(l);
    m_ultimaResposta = bruta;
    // Other outcomes leave the last good weight standing.
    if (l.tipo == LeituraBalanca::Tipo::Peso) m_ultimoPeso = l.peso;
    if (!m_arquivoLog.isEmpty()) {
        QFile f(m_arquivoLog);
        QDir().mkpath(QFileInfo(f).absolutePath());
        if (f.open(QIODevice::Append | QIODevice::Text))
            f.write((QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss.zzz")) +
                     QStringLiteral(" RX: ") + (bruta.isEmpty() ? QStringLiteral("(sem resposta)") : respostaLegivel(bruta)) +
                     QLatin1Char('\n'))
                        .toUtf8());
    }
    // Emitted last, so slots already see the new ultimoValor and ultimaResposta.
    emit leitura(l);
}

void LeitorBalanca::perguntar()
{
    if (m_aguardando) {
        // A partial answer is dropped, or it would be joined to the next one.
        m_recebido.clear();
        registrar(LeituraBalanca{}, {});
    }
    m_aguardando = true;
    m_porta.write(m_protocolo->pedido());
}

void LeitorBalanca::receber()
{
    m_recebido += m_porta.readAll();
    // Bytes arrive in arbitrary pieces: STX "012" yields nothing and stays buffered, then "50" ETX
    // completes 1.25 kg. The loop also takes further frames that are already complete.
    while (const auto q = m_protocolo->extrair(m_recebido)) {
        m_aguardando = false;
        registrar(q->leitura, q->bruta);
    }
}
