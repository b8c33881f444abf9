#pragma once
#include "fiscal/emissor/comandosEmissor.h"

#include <QString>

// The correction letter (event 110110) of an authorised NF-e: its checks, its event INI file
// for the emitter and the reading of the emitter's answers.
//
// The event file is named after the key's 44 digits only (nfini/cce-<digits>.ini in the
// working folder): what the operator typed around them (blanks, points, anything else) never
// becomes part of a path.

inline constexpr const char* kTipoEventoCartaCorrecao = "110110";
inline constexpr const char* kCStatEventoRegistrado = "135";
inline constexpr int kMinimoCorrecao = 15;
inline constexpr int kMaximoCorrecao = 1000;

struct DadosCartaCorrecao
{
    QString idLote = QStringLiteral("1");
    QString cOrgao;
    QString cnpj;
    QString chNFe; // as typed
    QString dhEvento;
    QString tpEvento = QLatin1String(kTipoEventoCartaCorrecao);
    QString nSeqEvento = QStringLiteral("1");
    QString versaoEvento = QStringLiteral("1.00");
    QString xCorrecao;
};

enum class CampoCartaCorrecao { Nenhum, Chave, Correcao, Lote };
struct ProblemaCartaCorrecao
{
    CampoCartaCorrecao campo = CampoCartaCorrecao::Nenhum;
    QString mensagem; // empty: the letter may be sent
};

// The checks in the window's order: key, its 44 digits, its model (NFC-e refused), the text,
// its length (trimmed, 15 to 1000), and a lot that is a whole number.
ProblemaCartaCorrecao verificarCartaCorrecao(const DadosCartaCorrecao& d);

// <working folder>/nfini/cce-<44 digits>.ini; empty when the key has not 44 digits.
QString caminhoEventoCartaCorrecao(const QString& chaveDigitada);

// Writes the event file (Windows-1252, CR LF, as the emitter reads it). The correction goes on
// one line. False with the reason.
bool gravarEventoCartaCorrecao(const DadosCartaCorrecao& d, QString* caminho, QString* erro = nullptr);

struct RespostaEventoEmissor
{
    bool chegou = false;
    QString texto;
    QString cStat;
    QString xMotivo;
};
// SAI.TXT of the event, section Evento001.
RespostaEventoEmissor lerRespostaEvento();

// The path of the answer's first line holding "Arquivo criado em:": the rest of that line,
// trimmed. Empty when there is no such line.
QString caminhoPDFdaResposta(const QString& resposta);

// The emitter's request file of the last event, whose PDF it prints.
QString arquivoPedidoEvento();

// The national NF-e portal's consultation page (the portal's address is a setting of the
// issuer's file, EmissorFiscal PortalNFe).
QString enderecoConsultaPortalNFe();
