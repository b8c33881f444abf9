#pragma once
#include "sync/contextoSync.h"

#include <QStringList>

#include <atomic>
#include <functional>

// The data wipe: every row of a table (or of every table) is deleted in the cloud first and in
// the local database only once the store confirmed the deletion. Cloud documents without a
// local row are left alone.
//
// A failed cloud deletion is tried again up to kTentativasLimpeza times, a report line each
// time; a row that still fails stays on both sides and ends the run with a report, since the
// next rows would meet the same fault. The abort flag is read before each row.
// Pushes and pulls of the database wait while a wipe runs.

inline constexpr int kTentativasLimpeza = 3;

using LogLimpeza = std::function<void(const QString& linha)>;

// The user tables (not views) of the catalogue that the schema knows.
QStringList listarTabelasLimpeza(const QSqlDatabase& db, QString* erro = nullptr);

// DELETE of one document; true when the store answered with an empty JSON object.
bool excluirDocumentoNuvem(const ContextoSync& c, const QString& tabela, const QString& id, QString* erro = nullptr);

struct ResultadoLimpeza
{
    int apagados = 0;
    bool abortado = false;
    bool interrompido = false; // a row failed for good, or the local database refused
};

// One table (tentativas: attempts per row). The log lines carry a date-time of the shop's
// format in front where the report has one.
ResultadoLimpeza limparTabela(const ContextoSync& c, const QString& tabela, const LogLimpeza& log,
                              const std::atomic_bool& abortar, int tentativas = kTentativasLimpeza);

// Every table of the list, in order; when all of them were wiped, the chosen company and
// property of config-local.ini are cleared and "<date-time> - Operação Finalizada!" ends the log.
ResultadoLimpeza limparTudo(const ContextoSync& c, const QStringList& tabelas, const LogLimpeza& log,
                            const std::atomic_bool& abortar, int tentativas = kTentativasLimpeza);
