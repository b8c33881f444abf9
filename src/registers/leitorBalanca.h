#pragma once
#include <QObject>
#include <QSerialPort>
#include <QString>
#include <QTimer>

// A checkout scale on a serial port, polled: every interval the scale is asked for its weight
// (one ENQ byte) and answers STX, five digits of the weight in grams, ETX; instead of the
// digits "IIIII" means an unstable weight, "NNNNN" a negative one and "SSSSS" overweight. An
// interval without an answer is a time-out. Each outcome is one leitura signal.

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

struct LeituraBalanca
{
    enum class Tipo { Peso, Instavel, Negativo, Sobrecarga, SemResposta };
    Tipo tipo = Tipo::SemResposta;
    double peso = 0; // kg, for Peso
};

class LeitorBalanca : public QObject
{
    Q_OBJECT
public:
    explicit LeitorBalanca(QObject* pai = nullptr);
    ~LeitorBalanca() override;

    // Opens the port and starts polling. False with the reason when the section names no scale
    // or the port does not open.
    bool ativar(const ConfiguracaoBalanca& c, QString* erro = nullptr, int intervaloMs = 1000);
    void desativar();
    bool ativo() const { return m_porta.isOpen(); }
    bool configurada() const { return m_modelo > 0; }
    // The last weight read (kg); 0 before the first.
    double ultimoPeso() const { return m_ultimoPeso; }

signals:
    void leitura(const LeituraBalanca& l);

private:
    void perguntar();
    void receber();

    QSerialPort m_porta;
    QTimer m_temporizador;
    QByteArray m_recebido;
    bool m_aguardando = false;
    int m_modelo = 0;
    double m_ultimoPeso = 0;
};
