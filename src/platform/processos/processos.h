#pragma once
#include <QString>
#include <QStringList>

// Starts a program that outlives this process. Answers false when it could not start.
bool iniciarProcessoDesanexado(const QString& programa, const QStringList& argumentos = {},
                               const QString& pastaTrabalho = {}, qint64* pid = nullptr);

// The copies of a program that run from one program folder: processes of this user whose
// executable is one of nomesImagem directly inside pasta (a copy whose file was replaced by
// an update still counts). Other folders' copies of the same program are never touched.
QList<qint64> processosDaPasta(const QString& pasta, const QStringList& nomesImagem);

// Ends those copies (the Linux form of "taskkill /IM <name> /F", kept to one folder). The
// calling process is spared unless incluirEste is true. Answers how many were signalled.
int encerrarProcessosDaPasta(const QString& pasta, const QStringList& nomesImagem, bool incluirEste = false);

// Ids of the running processes whose executable name is nomeImagem, in any folder.
QList<qint64> processosPorNome(const QString& nomeImagem);

// Single-quoted shell word: safe for any path or text in a script we write.
QString aspasShell(const QString& texto);

// Shell lines that end the copies of processosDaPasta and wait, up to about five seconds,
// until they are gone. Every path is quoted.
QString linhasEncerrarCopias(const QString& pasta, const QStringList& nomesImagem);

// Writes "comando.sh" into pasta (the restart batch): end the copies of the given image names
// that run from the folder of caminhoExecutavel, wait until they are gone, then start
// caminhoExecutavel again. Answers the script's path, empty when it could not be written.
QString escreverScriptReinicio(const QString& pasta, const QStringList& nomesImagem,
                               const QString& caminhoExecutavel);

// Runs a shell script detached, with no window and no wait.
bool executarScriptDesanexado(const QString& caminhoScript);
