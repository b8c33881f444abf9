#pragma once
#include "core/settings/funcaoConfigINI.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The fiscal emitter is an outside program reached only through files in its folder: the
// command file ENT.TXT, the answer SAI.TXT, its LOG.TXT, the produced XML files in Logs and the
// archive of authorised documents. It reads and writes them in the workstation's ANSI code page
// (Windows-1252), and it may write a name in any letter case, so every name is matched without
// regard to case, as Windows does.

inline constexpr const char* kArquivoComando = "ENT.TXT";
inline constexpr const char* kArquivoResposta = "SAI.TXT";
inline constexpr const char* kArquivoLogEmissor = "LOG.TXT";
inline constexpr const char* kPastaLogsEmissor = "Logs";
inline constexpr const char* kArquivoConfigEmissor = "ACBrMonitor.ini";
// The emitter's executable; on Linux without the extension only Windows understands.
inline constexpr const char* kExecutavelEmissor = "ACBrMonitor";

// Where the program finds the emitter and keeps its own fiscal files. The Windows folders of
// the emitter have no meaning here, so each is a setting of the issuer's file (section
// "EmissorFiscal") whose default lies beside the program:
//   "Pasta"         the emitter's folder (default <program folder>/ACBrMonitorPLUS/);
//   "PastaTrabalho" where the document INI files (nfini/) and nfdados.db go (default the
//                   program's folder);
//   "PastaArquivos" the emitter's archive of authorised documents (default <emitter>/Arqs/).
// A relative value is taken inside the program's folder. Every folder ends with '/'.
inline constexpr const char* kSecaoEmissor = "EmissorFiscal";
struct PastasEmissor
{
    QString emissor;
    QString trabalho;
    QString arquivos;

    QString arquivoEmissor(const QString& nome) const { return emissor + nome; }
    QString logs() const { return emissor + QLatin1String(kPastaLogsEmissor) + QLatin1Char('/'); }
};
PastasEmissor pastasEmissor();
// The same from the issuer's file already read (a document reads it once for all it needs).
PastasEmissor pastasEmissor(const ArquivoINI& emitente);

// Windows-1252, the emitter's code page. A character it cannot hold becomes '?'.
QByteArray paraWindows1252(const QString& texto);
// The byte of one UTF-16 unit in that code page ('?' when it has none).
char byteWindows1252(char16_t u);
QString deWindows1252(const QByteArray& bytes);

// The existing file of the folder whose name equals nome ignoring letter case (the exact name
// first); empty when there is none. nome may hold one sub-folder ("Logs/1-rec.xml"), matched
// the same way.
QString procurarArquivo(const QString& pasta, const QString& nome);
// Removes every file of the folder whose name equals nome ignoring case. False with the reason
// in erro when one exists and could not be removed.
bool apagarArquivo(const QString& pasta, const QString& nome, QString* erro = nullptr);
// Writes the file whole: aside first, then renamed over it, so a reader never sees half of it.
bool gravarArquivoInteiro(const QString& caminho, const QByteArray& dados, QString* erro = nullptr);
// The whole file as text from Windows-1252; false when it cannot be read.
bool lerTextoEmissor(const QString& caminho, QString* texto);
