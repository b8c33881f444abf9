#pragma once
#include <QString>
#include <QStringList>

// Starts a program that outlives this process. Answers false when it could not start.
bool iniciarProcessoDesanexado(const QString& programa, const QStringList& argumentos = {},
                               const QString& pastaTrabalho = {}, qint64* pid = nullptr);

// Ends every running process whose executable name is nomeImagem (the Linux form of
// "taskkill /IM <name> /F"). The calling process is spared unless incluirEste is true.
// Answers how many processes were signalled.
int encerrarProcessosPorNome(const QString& nomeImagem, bool incluirEste = false);

// Ids of the running processes whose executable name is nomeImagem.
QList<qint64> processosPorNome(const QString& nomeImagem);

// Single-quoted shell word: safe for any path or text in a script we write.
QString aspasShell(const QString& texto);

// Writes "comando.sh" into pasta (the restart batch): end every running process of the given
// image names, wait until they are gone, then start caminhoExecutavel again. Every path is
// quoted. Answers the script's path, empty when it could not be written.
QString escreverScriptReinicio(const QString& pasta, const QStringList& nomesImagem,
                               const QString& caminhoExecutavel);

// Runs a shell script detached, with no window and no wait.
bool executarScriptDesanexado(const QString& caminhoScript);
