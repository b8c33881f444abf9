#pragma once
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Waiting for the emitter's answers. Each wait watches the folders of the files it expects
// (file-system notifications) and ends the moment one of them is there; the emitter's known
// schedule of checks only bounds the wait and sets the log lines the operator reads meanwhile
// ("Verificação N° 01" ...), so an answer written after 50 ms is read after 50 ms. The waits
// block the calling thread (a task of the pool, or a test) with an event loop of their own.

using RegistroEspera = std::function<void(const QString& linha)>;

// The time that starts each log line, in the shop's format.
QString horaLogEmissor();

// Waits up to prazoMs for one of the files (names relative to pasta, letter case ignored).
// Answers the full path of the first one found, empty when none came in time.
QString esperarArquivo(const QString& pasta, const QStringList& nomes, int prazoMs);
// The same for an answer of the emitter of pastaEmissor (names relative to it): it also ends at
// once when the emitter's process stopped without the file, *parou (when given) getting the
// message that says so.
QString esperarRespostaEmissor(const QString& pastaEmissor, const QStringList& nomes, int prazoMs, QString* parou = nullptr);
// Waits up to prazoMs for the file to change (or appear); false when it did not.
bool esperarMudanca(const QString& caminho, int prazoMs);

// The emitter's schedules: the first wait, then one delay per logged step (the generation's
// 8 delays, the send's 11). Tests pass shorter ones.
QList<int> atrasosGeracao();
QList<int> atrasosEnvio();

// After NFe.CriarNFe: waits for SAI.TXT along the delays 100, 500, 1000, 1500, 2000, 2000, 3000
// and 5000 ms, logging "<time> - Verificação N° 01" before the second delay and so on, and
// "... N° 08" when the answer came during the last one. True when SAI.TXT came (the
// generation itself succeeded only when Logs/<chave>-nfe.xml exists).
//
// With parou given, each wait also looks at the emitter's process (a few times a second): when
// it stopped without answering, the wait ends at once, the message that says so is logged and
// put in *parou, and the answer is none.
bool esperarGeracao(const QString& pastaEmissor, const RegistroEspera& registrar,
                    const QList<int>& atrasos = atrasosGeracao(), QString* parou = nullptr);

// After NFE.ENVIARNFE: waits for Logs/1-pro-lot.xml (synchronous) or Logs/1-rec.xml
// (asynchronous), logging "<time> - Aguardando comunicação com a Sefaz... NN" before each
// later delay; a receipt 1-rec.xml also ends a synchronous wait from step 05 on. After the last
// step without an answer to a command the emitter never took it logs "Arquivo XML não foi
// enviado. Verifique sua conexão de Internet e o motivo do erro..." (one it took waits on the
// authority, which the caller tells). In every case the text of SAI.TXT, when there, is
// appended. Answers the full path of the answer found, empty when none. parou: as above.
QString esperarEnvio(const QString& pastaEmissor, bool sincrono, const RegistroEspera& registrar,
                     const QList<int>& atrasos = atrasosEnvio(), QString* parou = nullptr);

// The protocol of an asynchronous send: Logs/<nRec>-pro-rec.xml, or Logs/1-pro-lot.xml without
// a receipt number; waits up to 21 s, logging "<time> - Aguardando arquivo: <path>" when it is
// not there at once. Empty when it never came.
// parou: as above.
QString esperarProtocolo(const QString& pastaEmissor, const QString& nRec, const RegistroEspera& registrar,
                         int primeiraMs = 1000, int restoMs = 20000, QString* parou = nullptr);

// One element's text found by walking from the root element (its name first) through the
// named children. The file is read again while it is incomplete (an answer still being
// written) for up to prazoCompletoMs. False with the reason in erro when the file cannot be
// read as XML or an element is missing.
bool lerValorXML(const QString& caminho, const QStringList& caminhoElementos, QString* valor, QString* erro = nullptr,
                 int prazoCompletoMs = 3000);

// cStat and xMotivo of a document's answer: retEnviNFe/protNFe/infProt (1-pro-lot.xml),
// retConsReciNFe/protNFe/infProt (<nRec>-pro-rec.xml) or nfeProc/protNFe/infProt (the
// authorised document); the root decides.
struct RespostaProtocolo
{
    QString cStat;
    QString xMotivo;
};
bool lerProtocolo(const QString& caminho, RespostaProtocolo* r, QString* erro = nullptr);

// A key of SAI.TXT read as an INI file ("Status"/"CStat"); empty when absent.
QString lerRespostaINI(const QString& pastaEmissor, const QString& secao, const QString& chave);
// The same of an answer's text already read.
QString valorRespostaINI(const QString& texto, const QString& secao, const QString& chave);

// The emitter's answer to a print command, once written (within prazoMs): its text when the
// emitter says it failed ("ERRO: ..."), empty when it printed or did not answer in time.
// The emitter's print client waits up to 15 s for the print system.
inline constexpr int kPrazoRespostaImpressaoMs = 20000;
QString falhaImpressaoEmissor(const QString& pastaEmissor, int prazoMs = kPrazoRespostaImpressaoMs);

// What the emission acts on, by status code.
inline constexpr const char* kCStatAutorizado = "100";
// Only 539 (the number belongs to another document) moves the sale to the next number; a 204
// (this very key is already authorised) is settled by consulting the key.
bool cStatRecuperarNumero(const QString& cStat);
inline constexpr const char* kCStatDuplicidade = "204";
