#pragma once
#include "core/data/conexao/uBanco.h"

#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

// Migration of a database of the older product into the account's database.
//
// Every legacy row gets a stable id in a column "ID" added to its table (the MD5 of the upper-case
// table name followed by the row's code), the references between legacy tables are resolved into
// association columns ("<reference>ID"), and each ticked table is copied row by row into the
// target. A target row that already exists is never written again, so a second run over the same
// legacy database changes nothing and a later run only adds what is new.
//
// The legacy database is read and extended with the credentials the user gives; before anything
// is added to it, a copy is made with the backup tool.

// The legacy tables the user can tick, in the window's order ("ORDENS_SERVICO" without the
// caption's trailing blank).
const QStringList& tabelasMigracao();

// Where the legacy database lives: a folder setting (default "Bravacor" beside the program) with
// the file "BRAVACOR_DADOS.FDB" (any letter case), and the port of that folder's own
// config-local.ini ([Banco_Dados] Port, default 3053). Host 127.0.0.1: the migration runs on the
// PC that serves the database.
QString pastaOrigemMigracao();
void definirPastaOrigemMigracao(const QString& pasta);
ParametrosBanco parametrosOrigemMigracao(const QString& usuario, const QString& senha);

// The legacy row's id: MD5 (UTF-8, lower-case hex) of the upper-cased table name followed by the
// text of the row's code column (the first column other than ID whose name is CODIGO or holds
// _CODIGO); a new random id when there is no code column or the code is null.
QString gerarIdLegado(const QSqlRecord& linha, const QString& tabela);

// True when the connection's database has a relation of exactly that name.
bool tabelaFirebirdExiste(const QSqlDatabase& db, const QString& tabela, QString* erro = nullptr);

struct OpcoesMigracao
{
    ParametrosBanco origem;  // the legacy database, with the user's credentials
    ParametrosBanco destino; // the account's database
    QString pastaBackup;     // where the copy of the legacy database goes
    QString usuarioId;       // the employee running the migration
    // Asked when a step or an association pair is reached: is the table's box ticked?
    std::function<bool(const QString& tabela)> marcada;
    // The "Nunca Migrado..." option, asked when the enrolment and fee steps select their rows.
    std::function<bool()> nuncaMigrado;
    std::function<void(const QString&)> log;
    std::function<void(const QString&)> erro;
    // Before each step: its name, how many steps are done and how many there are.
    std::function<void(const QString& passo, int feitos, int total)> progresso;
    // Asked between steps: stop the run there.
    const std::atomic<bool>* parar = nullptr;
};

enum class ResultadoMigracao { Concluida, Interrompida, Falhou };

// The whole run, on the calling thread with two connections of its own. Every line goes to the
// two lists through the callbacks; a failure that ends the run is also in *erro.
ResultadoMigracao executarMigracao(const OpcoesMigracao& opcoes, QString* erro = nullptr);

// True while a run is going on in this process (the settling tool refuses to run under it).
bool migracaoEmAndamento();
