/*
 * Turns tagged receipt text into the byte stream of a POS printer and delivers it by network,
 * print queue, serial port or file. imprimirPos() joins the two halves: gerarEscPos() splits the
 * text into runs and tags for Escritor, which accumulates the bytes, and enviarImpressoraPos()
 * picks the transport from the form of the port string. Escritor carries the print mode, code page
 * and QR width from one tag to the next, so tags act in text order. paginaCodigoEfetivaPos()
 * settles the code page for a job, and both the encoding and the printer's table follow from it.
 */
#include "devices/impressoraPos.h"

#include "platform/impressao/filaImpressao.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSerialPort>
#include <QSerialPortInfo>
#include <QStringEncoder>
#include <QTcpSocket>

namespace {
constexpr char ESC = 0x1B;
constexpr char GS = 0x1D;
constexpr char LF = 0x0A;

// ESC ! bits.
constexpr int kFonteB = 0x01;
constexpr int kNegrito = 0x08;
constexpr int kLarguraDupla = 0x20;
constexpr int kSublinhado = 0x80;

constexpr char FS = 0x1C;

// Null for a page without an encoding makes codificar() fold the text to ASCII. Each one-byte page
// named here needs its matching entry in tabelaEscPos(), or the printer would show other
// characters.
const char* nomeCodificacao(int pagina)
{
    switch (pagina) {
    case kPaginaCodigo437: return "IBM437";
    case kPaginaCodigo850: return "IBM850";
    case kPaginaCodigo852: return "IBM852";
    case kPaginaCodigo860: return "IBM860";
    case kPaginaCodigoUTF8: return "UTF-8";
    case kPaginaCodigo1252: return "windows-1252";
    default: return nullptr;
    }
}

// ESC t: the printer's table for the code page; -1 when none is chosen.
int tabelaEscPos(int pagina)
{
    // These are the printer's own table numbers, not page numbers: page 850 is table 2. UTF-8
    // falls to -1 because zerar() selects it with another command.
    switch (pagina) {
    case kPaginaCodigo437: return 0;
    case kPaginaCodigo850: return 2;
    case kPaginaCodigo852: return 18;
    case kPaginaCodigo860: return 3;
    case kPaginaCodigo1252: return 16;
    default: return -1;
    }
}

// A letter without its accent (compatibility forms too: ª becomes a); anything left outside
// ASCII becomes "?".
QString semAcentos(const QString& s)
{
    QString r;
    for (const QChar ch : s.normalized(QString::NormalizationForm_KD))
        if (ch.unicode() < 128) r += ch;
        else if (ch.category() != QChar::Mark_NonSpacing) r += QLatin1Char('?');
    return r;
}

// The text in the code page: every character the page has as it is, only the missing ones
// folded to their plain letter.
QByteArray codificar(const QString& s, const char* nome)
{
    // ASCII folding is also the way out when the Qt build does not know the encoding.
    if (!nome) return semAcentos(s).toLatin1();
    QStringEncoder e(nome, QStringConverter::Flag::ConvertInvalidToNull);
    if (!e.isValid()) return semAcentos(s).toLatin1();
    const QByteArray tudo = e.encode(s);
    // hasError() is only meaningful after encode(). UTF-8 leaves here in any case, since the
    // repair below relies on one byte per character.
    if (!e.hasError() || QByteArray(nome) == "UTF-8") return tudo;
    // These pages take one byte a character, and a missing one came out as NUL.
    QStringList letras;
    for (qsizetype i = 0; i < s.size();) {
        // A surrogate pair is one character and must count as one letter to line up with the
        // encoded bytes.
        const qsizetype n = s.at(i).isHighSurrogate() && i + 1 < s.size() ? 2 : 1;
        letras << s.mid(i, n);
        i += n;
    }
    // With unequal counts, byte i can no longer be matched to letter i, so the whole text is
    // folded instead.
    if (letras.size() != tudo.size()) return semAcentos(s).toLatin1();
    QByteArray r;
    // A NUL marks a missing character unless the source letter was itself NUL. In page 850, "é™"
    // encodes to 0x82 and NUL: the first byte is kept and the second becomes "TM".
    for (qsizetype i = 0; i < letras.size(); ++i)
        if (tudo.at(i) == '\0' && letras[i] != QStringView(u"\0", 1)) r += semAcentos(letras[i]).toLatin1();
        else r += tudo.at(i);
    return r;
}

// Accumulates the bytes of one job. It keeps a reference to the configuration, which must outlive
// it. For the plain text model the commands are dropped, while text and line feeds still go out.
class Escritor
{
public:
    explicit Escritor(const ConfigImpressoraPos& c)
        : m_c(c)
        , m_escPos(c.modelo != kModeloPosTexto)
        , m_pagina(paginaCodigoEfetivaPos(c))
    {
    }

    void texto(const QString& s)
    {
        if (!s.isEmpty()) m_saida += codificar(s, nomeCodificacao(m_pagina));
    }
    // Each value must fit in one byte, since it is narrowed to char; computed values are clamped
    // or split by the callers.
    void bruto(std::initializer_list<int> bytes)
    {
        if (!m_escPos) return;
        for (int b : bytes) m_saida += char(b);
    }
    // ESC ! sets all style bits at once, so the active ones are remembered and sent together.
    // "<n>" sends 0x08, a following "<e>" sends 0x28, and "</n>" then sends 0x20, leaving double
    // width on.
    void modo(int bit, bool ligado)
    {
        m_modo = ligado ? (m_modo | bit) : (m_modo & ~bit);
        bruto({ESC, '!', m_modo});
    }
    // ESC @ returns the printer to its defaults, so the remembered mode is cleared with it, and
    // the code page and line spacing must be sent again after it.
    void zerar()
    {
        m_modo = 0;
        bruto({ESC, '@'});
        // FS ( C fn 48: the character encoding, 2 = UTF-8, 1 = the one-byte tables.
        if (m_pagina == kPaginaCodigoUTF8) bruto({FS, '(', 'C', 2, 0, 48, 2});
        const int tabela = tabelaEscPos(m_pagina);
        if (tabela >= 0) bruto({ESC, 't', tabela});
        // Zero or less keeps the printer's default spacing; larger values are capped at 255 to fit
        // the byte.
        if (m_c.espacoLinhas > 0) bruto({ESC, '3', qBound(0, m_c.espacoLinhas, 255)});
    }
    void linhas(int n)
    {
        for (int i = 0; i < n; ++i) m_saida += LF;
    }
    // The feed comes first so that the last printed lines have moved past the cutter.
    void corte(bool parcial)
    {
        linhas(qBound(0, m_c.linhasEntreCupons, 255));
        bruto({GS, 'V', parcial ? 1 : 0});
    }
    void qrcode(const QByteArray& dados)
    {
        // Without commands there is no symbol to draw, so the content is printed as a line of
        // text.
        if (!m_escPos) {
            m_saida += dados + LF;
            return;
        }
        // The length sent with the data also counts the three bytes before it (49, 80, 48). For
        // 300 bytes n is 303, sent low byte first as 47 and 1.
        const int n = int(dados.size()) + 3;
        bruto({GS, '(', 'k', 4, 0, 49, 65, 50, 0});
        // Text that is not a number reaches here as 0 and is raised to 1. These settings precede
        // the data, and the last command prints what was stored.
        bruto({GS, '(', 'k', 3, 0, 49, 67, qBound(1, m_larguraQR, 16)});
        bruto({GS, '(', 'k', 3, 0, 49, 69, 48});
        bruto({GS, '(', 'k', n % 256, n / 256, 49, 80, 48});
        m_saida += dados;
        bruto({GS, '(', 'k', 3, 0, 49, 81, 48});
    }

    // One tag; false when it is not one of ours (then printed as text).
    bool tag(const QString& t, const QString& resto, int* consumido)
    {
        const QString k = t.toLower();
        // Handles a style tag in both forms: "n" sets the bit and "/n" clears it. The comma
        // operator returns true after modo() has run, so the caller's branch has an empty body.
        const auto liga = [&](const char* abre, int bit) {
            if (k == QLatin1String(abre)) return modo(bit, true), true;
            if (k == QLatin1Char('/') + QLatin1String(abre)) return modo(bit, false), true;
            return false;
        };
        // Names are compared in lower case, so "</N>" closes "<n>". The ruled lines fill the
        // configured columns and then feed one line. The italic tags are accepted but produce no
        // bytes, which keeps them from being printed as text.
        if (k == QLatin1String("/zera")) zerar();
        else if (k == QLatin1String("/linha_dupla")) texto(QString(m_c.colunas, QLatin1Char('='))), linhas(1);
        else if (k == QLatin1String("/linha_simples")) texto(QString(m_c.colunas, QLatin1Char('-'))), linhas(1);
        else if (liga("e", kLarguraDupla) || liga("c", kFonteB) || liga("n", kNegrito) || liga("s", kSublinhado)) {
        } else if (k == QLatin1String("in")) bruto({GS, 'B', 1});
        else if (k == QLatin1String("/in")) bruto({GS, 'B', 0});
        else if (k == QLatin1String("i") || k == QLatin1String("/i")) {
        } else if (k == QLatin1String("/ce")) bruto({ESC, 'a', 1});
        else if (k == QLatin1String("/ae")) bruto({ESC, 'a', 0});
        else if (k == QLatin1String("/ad")) bruto({ESC, 'a', 2});
        else if (k == QLatin1String("/lf")) linhas(1);
        else if (k == QLatin1String("/pular_linhas")) linhas(qBound(0, m_c.linhasEntreCupons, 255));
        else if (k == QLatin1String("/corte_total")) corte(false);
        else if (k == QLatin1String("/corte_parcial")) corte(true);
        else if (k == QLatin1String("qrcode_largura") || k == QLatin1String("qrcode")) {
            // The content runs to the closing tag, in any case, and is taken raw. Without a
            // closing tag the result is false and the opening tag is printed as text. The consumed
            // length adds 3 for "</" and ">": "qrcode" has 6 letters, so 9 characters follow the
            // content.
            const int fim = resto.indexOf(QLatin1String("</") + t + QLatin1Char('>'), 0, Qt::CaseInsensitive);
            if (fim < 0) return false;
            const QString conteudo = resto.left(fim);
            if (k == QLatin1String("qrcode")) qrcode(conteudo.toUtf8());
            else m_larguraQR = conteudo.trimmed().toInt();
            *consumido = fim + int(t.size()) + 3;
        } else return false;
        return true;
    }

    QByteArray saida() const { return m_saida; }

private:
    const ConfigImpressoraPos& m_c;
    bool m_escPos;
    int m_pagina;
    int m_modo = 0;
    // Used until a qrcode_largura tag changes it; zerar() does not restore it.
    int m_larguraQR = 4;
    QByteArray m_saida;
};

bool falhar(QString* erro, const QString& m)
{
    if (erro) *erro = m;
    return false;
}

// Blocks the caller: up to 5 seconds to connect, 10 for each wait on writing and 5 to disconnect.
bool enviarTCP(const QByteArray& dados, const QString& host, quint16 porta, QString* erro)
{
    QTcpSocket s;
    s.connectToHost(host, porta);
    if (!s.waitForConnected(5000))
        return falhar(erro, QStringLiteral("Não foi possível conectar à impressora em ") + host + QLatin1Char(':') +
                                QString::number(porta) + QStringLiteral(": ") + s.errorString());
    qint64 escritos = 0;
    // write() may accept only part of the data, so the loop advances by what was taken.
    while (escritos < dados.size()) {
        const qint64 n = s.write(dados.constData() + escritos, dados.size() - escritos);
        if (n < 0) return falhar(erro, QStringLiteral("Falha ao enviar à impressora: ") + s.errorString());
        escritos += n;
        // The wait can also return false when nothing is left to send; it is a failure only while
        // bytes remain.
        if (!s.waitForBytesWritten(10000) && s.bytesToWrite() > 0)
            return falhar(erro, QStringLiteral("Falha ao enviar à impressora: ") + s.errorString());
    }
    s.disconnectFromHost();
    // Waits only when the socket is not already closed. A timeout here does not fail the job, as
    // the data has been written by then.
    if (s.state() != QAbstractSocket::UnconnectedState) s.waitForDisconnected(5000);
    return true;
}

bool enviarFila(const QByteArray& dados, const QString& fila, QString* erro)
{
    return imprimirDadosImpressora(fila, dados, QStringLiteral("Comprovante TEF"), erro);
}

// Reads pairs such as "BAUD=19200 PARITY=E STOP=1.5", which give 19200 baud, even parity, one and
// a half stop bits and the default 8 data bits. Pairs are split at spaces, so none may surround
// the "=". Unknown keys are ignored.
bool configurarSerial(QSerialPort& s, const QString& parametros)
{
    int baud = 9600, dados = 8, controle = 0;
    QString paridade = QStringLiteral("N"), parada = QStringLiteral("1");
    for (const QString& par : parametros.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString chave = par.section(QLatin1Char('='), 0, 0).trimmed().toUpper();
        const QString v = par.section(QLatin1Char('='), 1).trimmed().toUpper();
        if (chave == QLatin1String("BAUD")) baud = v.toInt();
        else if (chave == QLatin1String("DATA")) dados = v.toInt();
        else if (chave == QLatin1String("PARITY")) paridade = v.left(1);
        else if (chave == QLatin1String("STOP")) parada = v;
        else if (chave == QLatin1String("HANDSHAKE")) controle = v.toInt();
    }
    // toInt() gives 0 for text that is not a number, which falls back to 9600 here and to 8 bits
    // below.
    s.setBaudRate(baud > 0 ? baud : 9600);
    s.setDataBits(dados >= 5 && dados <= 8 ? QSerialPort::DataBits(dados) : QSerialPort::Data8);
    s.setParity(paridade == QLatin1String("O")   ? QSerialPort::OddParity
                : paridade == QLatin1String("E") ? QSerialPort::EvenParity
                : paridade == QLatin1String("M") ? QSerialPort::MarkParity
                : paridade == QLatin1String("S") ? QSerialPort::SpaceParity
                                                 : QSerialPort::NoParity);
    s.setStopBits(parada == QLatin1String("2") ? QSerialPort::TwoStop
                  : parada.startsWith(QLatin1String("1,")) || parada.startsWith(QLatin1String("1."))
                      ? QSerialPort::OneAndHalfStop
                      : QSerialPort::OneStop);
    s.setFlowControl(controle == 1 ? QSerialPort::SoftwareControl
                     : controle == 2 ? QSerialPort::HardwareControl
                                     : QSerialPort::NoFlowControl);
    // DTR/DSR has no flow-control mode of its own here: DTR is raised and the data sent.
    if (controle == 3) s.setDataTerminalReady(true);
    return true;
}

bool enviarSerial(const QByteArray& dados, const QString& porta, const QString& parametros, QString* erro)
{
    QSerialPort s(porta);
    if (!s.open(QIODevice::WriteOnly))
        return falhar(erro, QStringLiteral("Não foi possível abrir a porta ") + porta + QStringLiteral(": ") + s.errorString());
    // Comes after open() because raising DTR requires an open port.
    configurarSerial(s, parametros);
    if (s.write(dados) != dados.size() || (!s.waitForBytesWritten(10000) && s.bytesToWrite() > 0))
        return falhar(erro, QStringLiteral("Falha ao enviar à impressora na porta ") + porta + QStringLiteral(": ") +
                                s.errorString());
    s.close();
    return true;
}

// Appending keeps earlier receipts when the target is an ordinary file. flush() brings out a write
// error while it can still be reported.
bool enviarArquivo(const QByteArray& dados, const QString& caminho, QString* erro)
{
    QFile f(caminho);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append) || f.write(dados) != dados.size() || !f.flush())
        return falhar(erro, QStringLiteral("Não foi possível gravar em ") + caminho + QStringLiteral(": ") + f.errorString());
    return true;
}
}

// The position is the model number: avisoPaginaCodigoPos() looks names up by c.modelo, so
// reordering the list would name the wrong model.
QStringList modelosImpressoraPos()
{
    return {"ppTexto",       "ppEscPosEpson", "ppEscBematech", "ppEscDaruma", "ppEscVox",   "ppEscDiebold", "ppEscEpsonP2",
            "ppCustomPos",   "ppEscPosStar",  "ppEscZJiang",   "ppEscGPrinter", "ppEscDatecs", "ppEscSunmi", "ppExterno"};
}

// Also indexed by code, and its size is the upper limit in paginaCodigoEfetivaPos().
QStringList paginasCodigoPos() { return {"pcNone", "pc437", "pc850", "pc852", "pc860", "pcUTF8", "pc1252"}; }

bool modeloTemUTF8(int modelo)
{
    return modelo == kModeloPosTexto || modelo == kModeloPosEpson || modelo == kModeloPosEpsonP2;
}

// Never returns UTF-8 for a model without it. The list has seven names, so codes 0 to 6 pass and 7
// or a negative one becomes the default.
int paginaCodigoEfetivaPos(const ConfigImpressoraPos& c)
{
    if (c.paginaCodigo == kPaginaCodigoUTF8 && !modeloTemUTF8(c.modelo)) return kPaginaCodigoPadrao;
    return c.paginaCodigo < 0 || c.paginaCodigo >= paginasCodigoPos().size() ? kPaginaCodigoPadrao : c.paginaCodigo;
}

// Empty when the chosen page will be used as it is.
QString avisoPaginaCodigoPos(const ConfigImpressoraPos& c)
{
    if (paginaCodigoEfetivaPos(c) == c.paginaCodigo) return {};
    return QStringLiteral("O modelo ") + modelosImpressoraPos().value(c.modelo) +
           QStringLiteral(" não tem modo UTF-8: a impressão usará a página ") +
           paginasCodigoPos().value(kPaginaCodigoPadrao) + QStringLiteral(".");
}

// Double width letters take two columns each: 48 columns hold 24.
int colunasExpandidas(const ConfigImpressoraPos& c) { return c.colunas / 2; }
// Multiplied before dividing to keep the precision: 48 gives 64, and 40 gives 53.
int colunasCondensadas(const ConfigImpressoraPos& c) { return c.colunas * 4 / 3; }

// Adds no reset or cut of its own; the text must carry those tags. "A<n>B</n>" becomes A, mode
// 0x08, B, mode 0.
QByteArray gerarEscPos(const QString& texto, const ConfigImpressoraPos& c)
{
    Escritor e(c);
    // Only letters and underscores count as a name, so "<3" or "<b2>" stays ordinary text.
    static const QRegularExpression abre(QStringLiteral("<(/?[A-Za-z_]+)>"));
    QString normal = texto;
    // CRLF is replaced first; the other order would turn each one into two line feeds.
    normal.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    qsizetype pos = 0;
    while (pos < normal.size()) {
        const QRegularExpressionMatch m = abre.match(normal, pos);
        if (!m.hasMatch()) {
            e.texto(normal.mid(pos));
            break;
        }
        e.texto(normal.mid(pos, m.capturedStart() - pos));
        // tag() sets this only for the QR tags, so it must start at 0 for each tag.
        int consumido = 0;
        const qsizetype depois = m.capturedEnd();
        if (e.tag(m.captured(1), normal.mid(depois), &consumido)) pos = depois + consumido;
        else {
            e.texto(m.captured(0));
            pos = depois;
        }
    }
    return e.saida();
}

// For text without markup: "<n>" is printed literally. The reset, the final line feed and the full
// cut are added here; the feed pushes out a last line that does not end in one.
QByteArray gerarEscPosTexto(const QString& texto, const ConfigImpressoraPos& c)
{
    Escritor e(c);
    e.zerar();
    QString normal = texto;
    normal.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    e.texto(normal);
    if (!normal.endsWith(QLatin1Char('\n'))) e.linhas(1);
    e.corte(false);
    return e.saida();
}

// The tests go from the most specific form to the least, and whatever matches none of them is
// taken as a file path.
bool enviarImpressoraPos(const QByteArray& dados, const ConfigImpressoraPos& c, QString* erro)
{
    const QString porta = c.porta.trimmed();
    if (porta.isEmpty()) return falhar(erro, QStringLiteral("Porta não definida"));
    if (porta.startsWith(QLatin1String("TCP:"), Qt::CaseInsensitive)) {
        const QString resto = porta.mid(4);
        // "TCP:caixa:9101" gives host caixa and port 9101, while "TCP:caixa" gets 9100. A port
        // that is not a number from 1 to 65535 is refused before connecting.
        const qsizetype i = resto.lastIndexOf(QLatin1Char(':'));
        const QString host = i > 0 ? resto.left(i) : resto;
        bool ok = true;
        const int numero = i > 0 ? resto.mid(i + 1).toInt(&ok) : 9100;
        if (host.isEmpty() || !ok || numero <= 0 || numero > 65535)
            return falhar(erro, QStringLiteral("Porta da impressora inválida: ") + porta);
        return enviarTCP(dados, host, quint16(numero), erro);
    }
    if (porta.startsWith(QLatin1String("RAW:"), Qt::CaseInsensitive)) return enviarFila(dados, porta.mid(4), erro);
    // Only the last part of a share name is the queue: \\localhost\Epson prints to Epson.
    if (porta.startsWith(QLatin1String("\\\\"))) return enviarFila(dados, porta.section(QLatin1Char('\\'), -1), erro);
    static const QRegularExpression com(QStringLiteral("^COM(\\d+)$"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = com.match(porta);
    // COM names count from 1 and the Linux devices from 0, so COM1 opens /dev/ttyS0.
    if (m.hasMatch()) return enviarSerial(dados, QStringLiteral("/dev/ttyS") + QString::number(m.captured(1).toInt() - 1),
                                          c.parametrosSerial, erro);
    if (porta.startsWith(QLatin1String("/dev/tty"))) return enviarSerial(dados, porta, c.parametrosSerial, erro);
    return enviarArquivo(dados, porta, erro);
}

bool imprimirPos(const QString& texto, const ConfigImpressoraPos& c, QString* erro)
{
    // Checked before the text is rendered, so a missing port costs no work.
    if (c.porta.trimmed().isEmpty()) return falhar(erro, QStringLiteral("Porta não definida"));
    return enviarImpressoraPos(gerarEscPos(texto, c), c, erro);
}

QStringList portasImpressoraPos(const QStringList& filas)
{
    QStringList r;
    for (const QSerialPortInfo& p : QSerialPortInfo::availablePorts()) {
        // Caps the serial ports at 64 entries; the sources below are added on top of that.
        if (r.size() >= 64) break;
        r << p.systemLocation();
    }
    // Printer devices are not regular files, so the listing needs the System filter to find them.
    for (const QString& n : QDir(QStringLiteral("/dev/usb")).entryList({QStringLiteral("lp*")}, QDir::System))
        r << QStringLiteral("/dev/usb/") + n;
    for (const QString& fila : filas) r << QStringLiteral("RAW:") + fila;
    // Fixed entries, not detected ones; each has a form that enviarImpressoraPos() understands.
    r << QStringLiteral("TCP:192.168.0.31:9100") << QStringLiteral("\\\\localhost\\Epson")
      << QDir::tempPath() + QStringLiteral("/ecf.txt");
    return r;
}

// Builds tagged text for gerarEscPos(). Each ruler is cut to the width its font should hold, so it
// should fill one line exactly: for 48 columns, 48 normal, 24 expanded and 64 condensed. The ruler
// has 80 characters, so wider settings show only 80. The "<e>" and "<c>" tags stay open across the
// line break so that the ruler prints in the same font as its title.
QString textoTesteImpressoraPos(const ConfigImpressoraPos& c)
{
    const QString regua = QStringLiteral("....+....1....+....2....+....3....+....4....+....5....+....6....+....7....+....8");
    const int n = c.colunas, e = colunasExpandidas(c), cc = colunasCondensadas(c);
    QStringList l;
    l << "</zera>" << "</linha_dupla>" << QStringLiteral("FONTE NORMAL: %1 Colunas").arg(n) << regua.left(n)
      << QStringLiteral("<e>EXPANDIDO: %1 Colunas").arg(e) << regua.left(e)
      << QStringLiteral("</e><c>CONDENSADO: %1 Colunas").arg(cc) << regua.left(cc) << "</c><n>FONTE NEGRITO</N>"
      << "<in>FONTE INVERTIDA</in>" << "<S>FONTE SUBLINHADA</s>" << "<i>FONTE ITALICO</i>" << "FONTE NORMAL" << ""
      << QStringLiteral("TESTE DE ACENTOS. ÁÉÍÓÚáéíóú") << "" << "</corte_total>";
    return l.join(QLatin1Char('\n'));
}
