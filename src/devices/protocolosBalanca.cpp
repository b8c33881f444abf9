#include "devices/protocolosBalanca.h"

#include <QRegularExpression>
#include <QString>

#include <array>
#include <cmath>

namespace {
constexpr char kENQ = 0x05;
constexpr char kSTX = 0x02;
constexpr char kETX = 0x03;
constexpr char kCR = 0x0D;
constexpr char kLF = 0x0A;

using Tipo = LeituraBalanca::Tipo;

LeituraBalanca estado(Tipo t) { return LeituraBalanca{t, 0}; }
LeituraBalanca peso(double kg) { return LeituraBalanca{Tipo::Peso, kg}; }

// Drops what came before the next STX; false (all dropped) when none has come.
bool irParaInicio(QByteArray& recebido)
{
    const qsizetype inicio = recebido.indexOf(kSTX);
    if (inicio < 0) {
        recebido.clear();
        return false;
    }
    recebido.remove(0, inicio);
    return true;
}

// The retail scales: five characters between STX and ETX. Some send the weight with its
// decimal point ("01.250") instead of grams; both read.
class ProtocoloQuadroCurto final : public ProtocoloBalanca
{
public:
    FamiliaBalanca familia() const override { return FamiliaBalanca::QuadroCurto; }
    QByteArray pedido() const override { return QByteArray(1, kENQ); }

    std::optional<QuadroBalanca> extrair(QByteArray& recebido) const override
    {
        for (;;) {
            if (!irParaInicio(recebido)) return std::nullopt;
            const qsizetype fim = recebido.indexOf(kETX, 1);
            const qsizetype outro = recebido.indexOf(kSTX, 1);
            // A frame cut short: a new one began before it ended.
            if (outro > 0 && (fim < 0 || outro < fim)) {
                recebido.remove(0, outro);
                continue;
            }
            if (fim < 0) return std::nullopt;
            QuadroBalanca q;
            q.bruta = recebido.left(fim + 1);
            q.leitura = interpretar(recebido.mid(1, fim - 1));
            recebido.remove(0, fim + 1);
            return q;
        }
    }

private:
    static LeituraBalanca interpretar(const QByteArray& corpo)
    {
        static const QRegularExpression gramas(QStringLiteral("^[0-9]{5,6}$"));
        static const QRegularExpression quilos(QStringLiteral("^[0-9]{1,3}[.,][0-9]{1,3}$"));
        const QString t = QString::fromLatin1(corpo).trimmed();
        if (gramas.match(t).hasMatch()) return peso(t.toInt() / 1000.0);
        if (quilos.match(t).hasMatch()) return peso(QString(t).replace(QLatin1Char(','), QLatin1Char('.')).toDouble());
        if (t == QLatin1String("NNNNN")) return estado(Tipo::Negativo);
        if (t == QLatin1String("SSSSS")) return estado(Tipo::Sobrecarga);
        return estado(Tipo::Instavel); // "IIIII", or a frame that does not read as a weight
    }
};

// The industrial indicators' frame of status words: STX, SWA, SWB, SWC, six digits of the
// displayed weight, six of the tare, CR, and a checksum that makes the seven-bit sum of the
// whole frame zero. SWA's three low bits place the decimal point; SWB says negative (bit 1),
// out of range (bit 2) and in motion (bit 3).
class ProtocoloPalavrasEstado final : public ProtocoloBalanca
{
public:
    static constexpr qsizetype kTamanho = 18;

    FamiliaBalanca familia() const override { return FamiliaBalanca::PalavrasEstado; }
    QByteArray pedido() const override { return QByteArray(1, kENQ); }

    std::optional<QuadroBalanca> extrair(QByteArray& recebido) const override
    {
        for (;;) {
            if (!irParaInicio(recebido)) return std::nullopt;
            if (recebido.size() < kTamanho) return std::nullopt;
            const QByteArray quadro = recebido.left(kTamanho);
            if (!valido(quadro)) {
                // Not a frame that starts here (a torn one, or a damaged byte): look for the
                // next start.
                recebido.remove(0, 1);
                continue;
            }
            recebido.remove(0, kTamanho);
            return QuadroBalanca{interpretar(quadro), quadro};
        }
    }

private:
    static bool valido(const QByteArray& q)
    {
        if (q.at(16) != kCR) return false;
        for (int i = 4; i < 16; ++i)
            if (q.at(i) != ' ' && (q.at(i) < '0' || q.at(i) > '9')) return false;
        unsigned soma = 0;
        for (const char c : q) soma += static_cast<unsigned char>(c);
        return (soma & 0x7F) == 0;
    }

    static LeituraBalanca interpretar(const QByteArray& q)
    {
        const int swa = static_cast<unsigned char>(q.at(1));
        const int swb = static_cast<unsigned char>(q.at(2));
        const bool negativo = swb & 0x02;
        if (swb & 0x04) return estado(negativo ? Tipo::Negativo : Tipo::Sobrecarga);
        if (swb & 0x08) return estado(Tipo::Instavel);
        if (negativo) return estado(Tipo::Negativo);
        // Codes 0 to 2 are displays with dummy zeros (x100, x10, x1); 3 and up, one to five
        // decimals.
        const int casas = (swa & 0x07) - 2;
        const double bruto = QString::fromLatin1(q.mid(4, 6)).trimmed().toDouble();
        return peso(bruto / std::pow(10.0, casas));
    }
};

// The indicators' text line: stability header, gross or net, signed weight with its decimal
// point and unit.
class ProtocoloLinhaTexto final : public ProtocoloBalanca
{
public:
    FamiliaBalanca familia() const override { return FamiliaBalanca::LinhaTexto; }
    QByteArray pedido() const override { return QByteArray(1, kENQ); }

    std::optional<QuadroBalanca> extrair(QByteArray& recebido) const override
    {
        // The last record that ends the line: a torn line left before it is not read.
        static const QRegularExpression registro(
            QStringLiteral("(ST|US|OL),(GS|NT),([+-]?) *([0-9]+(?:\\.[0-9]+)?) *(kg|g|lb)?\\s*$"));
        for (;;) {
            const qsizetype fim = recebido.indexOf(kLF);
            if (fim < 0) {
                // A line never grows past a few dozen bytes; anything longer is noise.
                if (recebido.size() > 256) recebido.clear();
                return std::nullopt;
            }
            const QByteArray linha = recebido.left(fim + 1);
            recebido.remove(0, fim + 1);
            const auto m = registro.match(QString::fromLatin1(linha));
            if (!m.hasMatch()) continue;
            QuadroBalanca q;
            q.bruta = linha.mid(m.capturedStart(0));
            const QString cabecalho = m.captured(1);
            if (cabecalho == QLatin1String("OL"))
                q.leitura = estado(Tipo::Sobrecarga);
            else if (cabecalho == QLatin1String("US"))
                q.leitura = estado(Tipo::Instavel);
            else if (m.captured(3) == QLatin1String("-") && m.captured(4).toDouble() > 0)
                q.leitura = estado(Tipo::Negativo);
            else {
                double v = m.captured(4).toDouble();
                if (m.captured(5) == QLatin1String("g")) v /= 1000.0;
                if (m.captured(5) == QLatin1String("lb")) v *= 0.45359237;
                q.leitura = peso(v);
            }
            return q;
        }
    }
};

// The scanner-scales of the checkout counter: weight request "S11", answered by "S11" and
// five digits of grams, or by "S14" and a state: 0 not ready, 1 in motion, 2 over capacity,
// 3 under zero, 4 zero.
class ProtocoloScannerBalanca final : public ProtocoloBalanca
{
public:
    FamiliaBalanca familia() const override { return FamiliaBalanca::ScannerBalanca; }
    QByteArray pedido() const override { return QByteArrayLiteral("S11\r"); }

    std::optional<QuadroBalanca> extrair(QByteArray& recebido) const override
    {
        static const QRegularExpression registro(QStringLiteral("S1(1([0-9]{4,5})|4([0-4]))$"));
        for (;;) {
            const qsizetype fim = recebido.indexOf(kCR);
            if (fim < 0) {
                if (recebido.size() > 256) recebido.clear();
                return std::nullopt;
            }
            const QByteArray linha = recebido.left(fim);
            recebido.remove(0, fim + 1);
            const auto m = registro.match(QString::fromLatin1(linha));
            if (!m.hasMatch()) continue;
            QuadroBalanca q;
            q.bruta = linha.mid(m.capturedStart(0)) + kCR;
            if (!m.captured(2).isEmpty()) {
                q.leitura = peso(m.captured(2).toInt() / 1000.0);
            } else {
                switch (m.captured(3).toInt()) {
                case 1: q.leitura = estado(Tipo::Instavel); break;
                case 2: q.leitura = estado(Tipo::Sobrecarga); break;
                case 3: q.leitura = estado(Tipo::Negativo); break;
                case 4: q.leitura = peso(0); break;
                default: q.leitura = estado(Tipo::SemResposta); break; // not ready: no weight yet
                }
            }
            return q;
        }
    }
};
}

FamiliaBalanca familiaModeloBalanca(int modelo)
{
    using F = FamiliaBalanca;
    // In the order of the settings list.
    static constexpr std::array<F, 40> kFamilias{
        F::QuadroCurto,          // nenhum
        F::QuadroCurto,          // Filizola
        F::QuadroCurto,          // Toledo
        F::PalavrasEstado, // Toledo 2090
        F::PalavrasEstado, // Toledo 2180
        F::QuadroCurto,          // Urano
        F::QuadroCurto,          // LucasTec
        F::QuadroCurto,          // Magna
        F::QuadroCurto,          // Digitron
        F::ScannerBalanca, // Magellan
        F::QuadroCurto,          // Urano POP
        F::QuadroCurto,          // Lider
        F::QuadroCurto,          // Rinnert
        F::QuadroCurto,          // Muller
        F::QuadroCurto,          // Saturno
        F::QuadroCurto,          // AFTS
        F::QuadroCurto,          // genérica
        F::LinhaTexto,     // Libratek
        F::QuadroCurto,          // Micheletti
        F::QuadroCurto,          // Alfa
        F::PalavrasEstado, // Toledo 9091, 8530, 8540
        F::LinhaTexto,     // Weightech WT1000
        F::LinhaTexto,     // Marel CG62XL
        F::LinhaTexto,     // Weightech WT3000 ABS
        F::PalavrasEstado, // Toledo 2090N
        F::QuadroCurto,          // Toledo BCS21
        F::QuadroCurto,          // Precision
        F::QuadroCurto,          // Digitron UL
        F::LinhaTexto,     // Libratek WT3000 IR
        F::PalavrasEstado, // Toledo Ti420
        F::LinhaTexto,     // Weightech WT27R ETH
        F::QuadroCurto,          // Capital
        F::QuadroCurto,          // Marte
        F::LinhaTexto,     // Lenke LK2500
        F::LinhaTexto,     // WeighTRU Test
        F::QuadroCurto,          // Urano UDC
        F::QuadroCurto,          // Siciliano
        F::QuadroCurto,          // Trentin
        F::LinhaTexto,     // Weightech WT3000 IR ABS
        F::QuadroCurto,          // Ramuza
    };
    return modelo >= 0 && modelo < int(kFamilias.size()) ? kFamilias[size_t(modelo)] : F::QuadroCurto;
}

std::unique_ptr<ProtocoloBalanca> criarProtocoloBalanca(FamiliaBalanca familia)
{
    switch (familia) {
    case FamiliaBalanca::PalavrasEstado: return std::make_unique<ProtocoloPalavrasEstado>();
    case FamiliaBalanca::LinhaTexto: return std::make_unique<ProtocoloLinhaTexto>();
    case FamiliaBalanca::ScannerBalanca: return std::make_unique<ProtocoloScannerBalanca>();
    case FamiliaBalanca::QuadroCurto: break;
    }
    return std::make_unique<ProtocoloQuadroCurto>();
}
