#pragma once
#include "devices/protocolosBalanca.h"

#include <QObject>
#include <QByteArray>
#include <QSerialPort>
#include <QString>
#include <QTimer>

// A checkout scale on a serial port, polled: every interval the scale is asked for its weight
// in the wire format of its model's family (protocolosBalanca.h) and answers a weight, an
// unstable, negative or overweight state. An interval without an answer is a time-out. Each
// outcome is one leitura signal.

// The settings of one scale section of balancas.ini ("PDVBalanca1", "PDVBalanca2").
struct ConfiguracaoBalanca
{
    int modelo = 0; // 0: no scale
    QString porta = QStringLiteral("COM1");
    int baud = 0;      // 0: 9600
    int bitsDados = 0; // 0: 8
    int paridade = 0;  // none, odd, even, mark, space
    int bitsParada = 0; // 1, 1.5, 2
    int controleFluxo = 2; // none, XON/XOFF, RTS/CTS, DTR/DSR
    bool pesoManual = false;
};
ConfiguracaoBalanca lerConfiguracaoBalanca(const QString& secao);

// The device of a port name: "COM1" is the first serial port (ttyS0), "COM2" the second and so
// on; any other name (a path or a device such as ttyUSB0) is used as it is.
QString dispositivoPortaSerial(const QString& porta);

// A raw answer for people: printable characters each followed by a blank; control characters,
// quotes, the grave accent and codes above 126 as "#" + decimal code + blank ("P1\r" reads
// "P 1 #13 ").
QString respostaLegivel(const QByteArray& resposta);

// A reading as one number, the way the scale windows show and compare it: the weight (kg) of a
// good reading, else a code: 0 no answer, -1 unstable, -2 negative, -10 overweight.
inline constexpr double kCodigoSemResposta = 0;
inline constexpr double kCodigoInstavel = -1;
inline constexpr double kCodigoNegativo = -2;
inline constexpr double kCodigoSobrecarga = -10;
double valorLeituraBalanca(const LeituraBalanca& l);

class LeitorBalanca : public QObject
{
    Q_OBJECT
public:
    explicit LeitorBalanca(QObject* pai = nullptr);
    ~LeitorBalanca() override;

    // Opens the port and starts polling. False with the reason when the section names no scale
    // or the port does not open.
    // intervaloMs 0 opens the port without polling: weights are then taken by lerPeso.
    bool ativar(const ConfiguracaoBalanca& c, QString* erro = nullptr, int intervaloMs = 1000);
    void desativar();
    // Takes the settings without opening the port (a scale read on demand).
    void configurar(const ConfiguracaoBalanca& c);
    // Opens the port again with the settings of the last ativar or configurar, without polling.
    bool reabrir(QString* erro = nullptr) { return ativar(m_config, erro, 0); }
    bool ativo() const { return m_porta.isOpen(); }
    bool configurada() const { return m_modelo > 0; }
    // The last weight read (kg); 0 before the first.
    double ultimoPeso() const { return m_ultimoPeso; }
    // The last reading of any kind, as valorLeituraBalanca (0 before the first).
    double ultimoValor() const { return m_ultimoValor; }
    // The scale's last raw answer: its whole frame.
    QByteArray ultimaResposta() const { return m_ultimaResposta; }
    int modelo() const { return m_modelo; }
    FamiliaBalanca familia() const { return m_protocolo->familia(); }

    // Asks once and waits at most tempoMs for the answer (the events of the thread keep
    // running meanwhile); the port must be open. The reading is also signalled.
    LeituraBalanca lerPeso(int tempoMs);
    // Continuous polling on or off while the port is open.
    void monitorar(bool ligado, int intervaloMs = 1000);
    bool monitorando() const { return m_temporizador.isActive(); }
    // A file that gets one line per answer (time and the readable answer); empty: none.
    void definirArquivoLog(const QString& caminho) { m_arquivoLog = caminho; }

signals:
    void leitura(const LeituraBalanca& l);

private:
    void perguntar();
    void receber();

    QSerialPort m_porta;
    QTimer m_temporizador;
    QByteArray m_recebido;
    void registrar(const LeituraBalanca& l, const QByteArray& bruta);
    void usarModelo(int modelo);

    bool m_aguardando = false;
    int m_modelo = 0;
    std::unique_ptr<ProtocoloBalanca> m_protocolo;
    ConfiguracaoBalanca m_config;
    double m_ultimoPeso = 0;
    double m_ultimoValor = 0;
    QByteArray m_ultimaResposta;
    QString m_arquivoLog;
};
