#pragma once
#include "sync/contextoSync.h"

#include <QDateTime>
#include <QJsonArray>
#include <QStringList>

#include <atomic>
#include <functional>

// Manual recovery by period: every cloud document whose dataupdate lies in [inicio, fim]
// (both inclusive) comes down again, table by table, in pages of 100, and is written by the
// conflict rule with sincronizado 1. The watermarks of sync.ini are neither read nor written.
//
// The page cursor is the last saved document's dataupdate and name, as in the pull, so
// documents sharing a dataupdate at a page boundary all arrive. A full page of which no
// document could be saved ends that table with a report line instead of asking for the same
// page forever; documents that failed inside a page are counted in its line.
//
// Runs only on the PC that hosts the database; shares the pull's lock, so it never overlaps a
// pull of the same database.

inline constexpr int kPaginaSyncManual = 100;

using LogSyncManual = std::function<void(const QString& linha)>;
// (table index from 0, table count, page number, table name)
using ProgressoSyncManual = std::function<void(int indice, int total, int pagina, const QString& tabela)>;

// The user tables of the catalogue that the schema knows, trimmed; empty on error.
QStringList syncManualListarTabelas(const QSqlDatabase& db);

// The structured query of one page; inicio and fim in the cloud form. The cursor, when given,
// is the last saved document's dataupdate and its full name.
QString syncManualMontarConsulta(const QString& tabela, const QString& inicio, const QString& fim,
                                 const QString& cursorData = {}, const QString& cursorNome = {},
                                 int tamanho = kPaginaSyncManual);

struct LoteSyncManual
{
    int documentos = 0; // elements that carried a document
    int salvos = 0;
    int falhas = 0;
    QString cursorData; // of the last saved document; empty when none was saved
    QString cursorNome;
};
LoteSyncManual syncManualGravarLote(const ContextoSync& c, const QString& tabela, const QJsonArray& resposta);

struct ResultadoSyncManual
{
    qint64 total = 0;
    bool abortado = false;
    bool recusado = false;       // not the database's PC
    QStringList interrompidas;   // tables ended by a page that could not be saved
};

// The worker. Every log line starts with the local time "hh:mm:ss". abortar is read before each
// table and each page; the running page is finished first.
ResultadoSyncManual syncManualExecutar(const ContextoSync& c, const LogSyncManual& log, const ProgressoSyncManual& progresso,
                                       const std::atomic_bool& abortar, const QDateTime& inicio, const QDateTime& fim);

// Bar position for the progress callback: the table's share as soon as it starts.
int posicaoProgressoSyncManual(int indice, int total);
