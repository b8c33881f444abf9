#pragma once
#include <QByteArray>

#include <memory>
#include <optional>

// The wire formats of checkout scales. Each family is one plain serial exchange: the reader
// sends the family's request, the scale answers one frame holding the weight or a state
// (unstable, negative, overweight). Frames may arrive in pieces and after noise or the tail of
// an earlier answer; a family finds its whole frames in what has arrived and drops the rest.

struct LeituraBalanca
{
    enum class Tipo { Peso, Instavel, Negativo, Sobrecarga, SemResposta };
    Tipo tipo = Tipo::SemResposta;
    double peso = 0; // kg, for Peso
};

struct QuadroBalanca
{
    LeituraBalanca leitura;
    QByteArray bruta; // the frame as it came, for the log and the settings window
};

enum class FamiliaBalanca {
    // ENQ; STX, five digits of grams, ETX; "IIIII" unstable, "NNNNN" negative, "SSSSS" overweight.
    QuadroCurto,
    // ENQ; STX, three status bytes, six digits of weight, six of tare, CR and a checksum byte.
    PalavrasEstado,
    // ENQ; a text line "ST,GS,+0001.250kg" CR LF, "US" unstable, "OL" overweight.
    LinhaTexto,
    // "S11" CR; "S11" and five digits of grams, or "S14" and a state digit, then CR.
    ScannerBalanca,
};

// The family a model of the settings list speaks (0, no scale, reads as QuadroCurto).
FamiliaBalanca familiaModeloBalanca(int modelo);

class ProtocoloBalanca
{
public:
    virtual ~ProtocoloBalanca() = default;
    virtual FamiliaBalanca familia() const = 0;
    // What asks the scale for one weight.
    virtual QByteArray pedido() const = 0;
    // Takes the first whole, valid frame out of recebido, together with whatever came before
    // it; nothing while no whole frame has arrived (the start of one is kept for the next
    // bytes). A frame that fails its checksum, or is cut short by the start of another, is
    // dropped.
    virtual std::optional<QuadroBalanca> extrair(QByteArray& recebido) const = 0;
};

std::unique_ptr<ProtocoloBalanca> criarProtocoloBalanca(FamiliaBalanca familia);
inline std::unique_ptr<ProtocoloBalanca> protocoloModeloBalanca(int modelo)
{
    return criarProtocoloBalanca(familiaModeloBalanca(modelo));
}
