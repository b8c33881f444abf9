#pragma once
#include <QDate>
#include <QString>

// Exit backup: a hidden script beside the program ends the copies of the program that run
// from its folder, then backs the account's database up with the Firebird backup tool into
// backups/<yyyy>/<yyyy-mm>/backup_<yyyy_mm_dd>_<account key>.qvfbak. The program does not
// wait for it. Every error is swallowed: a failed backup never blocks leaving.
void backupAoSair();

// The parts, for tests and for callers that run the backup themselves.
QString pastaBackup(const QDate& dia);                           // ends with '/'
QString arquivoBackup(const QDate& dia, const QString& uidConta); // full path
// Writes the script ("comando.sh") and answers its path, empty on failure.
QString escreverScriptBackup(const QDate& dia, const QString& host, int porta, const QString& banco,
                             const QString& uidConta, bool apagarSeAoFinal,
                             const QStringList& nomesImagem = {QStringLiteral("quorvel")});
