#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

// The receipt printer of the TEF receipts and its test page: a text with layout tags turned
// into ESC/POS (or plain text for the text-only model) and sent as one job to a port:
//   "TCP:<host>:<port>"              a network printer's raw port (usually 9100)
//   "RAW:<queue>" or "\\<host>\<queue>"  a print queue of this machine, raw
//   "COM<n>" or "/dev/tty..."        a serial device, with the serial parameters
//   anything else                    a file or device written as is (appended)
//
// Tags (letter case ignored): </zera> reset, </linha_dupla> </linha_simples> rules across
// the width, <e>…</e> expanded, <c>…</c> condensed, <n>…</n> bold, <s>…</s> underlined,
// <in>…</in> inverted, <i>…</i> italic (no ESC/POS code: printed plain), </ce> </ae> </ad>
// centre / left / right, </lf> a line feed, </pular_linhas> the lines between receipts,
// </corte_total> </corte_parcial> feed and cut, <qrcode_largura>n</qrcode_largura> and
// <qrcode>data</qrcode>. Unknown tags are printed as they are.

// The model list as the settings store its index; 0 is the text-only printer, every other
// model speaks the common ESC/POS set.
QStringList modelosImpressoraPos();
// The code page list as stored: pcNone, pc437, pc850, pc852, pc860, pcUTF8, pc1252.
QStringList paginasCodigoPos();
inline constexpr int kModeloPosTexto = 0;
inline constexpr int kModeloPosEpson = 1;
inline constexpr int kModeloPosEpsonP2 = 6;
inline constexpr int kPaginaCodigoNenhuma = 0;
inline constexpr int kPaginaCodigo437 = 1;
inline constexpr int kPaginaCodigo850 = 2;
inline constexpr int kPaginaCodigo852 = 3;
inline constexpr int kPaginaCodigo860 = 4;
inline constexpr int kPaginaCodigoUTF8 = 5;
inline constexpr int kPaginaCodigo1252 = 6;
// The table a printer uses when nothing else is chosen or the choice cannot be honoured.
inline constexpr int kPaginaCodigoPadrao = kPaginaCodigo850;

struct ConfigImpressoraPos
{
    int modelo = 1;
    QString porta;
    int paginaCodigo = 2;
    // Serial devices: "BAUD=9600 DATA=8 PARITY=N STOP=1 HANDSHAKE=0" (handshake 0 none,
    // 1 XON/XOFF, 2 RTS/CTS, 3 DTR/DSR); missing keys keep those values.
    QString parametrosSerial;
    int colunas = 40;
    int espacoLinhas = 0;
    int linhasEntreCupons = 21;
};

// Whether the model has a UTF-8 mode (selected with FS ( C); the text-only model writes the
// bytes as they are, so UTF-8 reaches it unchanged.
bool modeloTemUTF8(int modelo);
// The code page the job is written in: the chosen one, except pcUTF8 on a model without a
// UTF-8 mode, which falls back to the default table.
int paginaCodigoEfetivaPos(const ConfigImpressoraPos& c);
// The warning the settings show for that fallback; empty when the choice is honoured.
QString avisoPaginaCodigoPos(const ConfigImpressoraPos& c);

int colunasExpandidas(const ConfigImpressoraPos& c);
int colunasCondensadas(const ConfigImpressoraPos& c);

// The job's bytes for the text.
QByteArray gerarEscPos(const QString& texto, const ConfigImpressoraPos& c);
// A plain text (a receipt, a ticket) as one job: reset and code page, the text exactly as
// given (no tag is read in it, lines end in LF), then the lines between receipts and a cut.
QByteArray gerarEscPosTexto(const QString& texto, const ConfigImpressoraPos& c);
// Sends a ready job; false with the reason in erro ("Porta não definida" without a port).
bool enviarImpressoraPos(const QByteArray& dados, const ConfigImpressoraPos& c, QString* erro = nullptr);
// gerarEscPos then enviarImpressoraPos.
bool imprimirPos(const QString& texto, const ConfigImpressoraPos& c, QString* erro = nullptr);

// What the port box offers: the serial ports found, the USB printer devices and the given
// print queues (as RAW:<queue>), then three examples.
QStringList portasImpressoraPos(const QStringList& filas);

// The printer test page for the widths of c, in the layout tags above.
QString textoTesteImpressoraPos(const ConfigImpressoraPos& c);
