#pragma once
#include "schema/tabelas/tabelasSchema.h"
#include "sync/contextoSync.h"

#include <QHash>
#include <QSqlDatabase>
#include <QStringList>

// The account transfer: the rows of another cloud account whose database is on this PC
// (<program folder>/<its UID>.fdb) are copied into this account's database, stamped for
// upload; only the copied rows then move to the company the user chose, and this account's
// watermarks are forgotten so that the next pull fetches the account again.

enum class EscolhaTransferencia { Nenhuma, Tudo, Pessoas, Itens, Lancamentos };

// Proving the other account is the user's: sign-in at the identity service.
struct AutorizacaoTransferencia
{
    bool ok = false;
    QString localId;  // of the other account
    QString uid;      // its database's name
    QString mensagem; // for the user when not ok
    bool focoEmail = false;
};
// Only the administrator copies another account's data: this and executarTransferencia refuse
// anybody else themselves, with this message, whoever calls them.
QString mensagemSomenteAdministrador();
AutorizacaoTransferencia autorizarContaOrigem(const QString& email, const QString& senha);

// A connection of this thread (named conexao) to the other account's database file
// (arquivoBancoConta), on the main connection's server
// with its account. False with the reason.
bool abrirBancoOrigem(const QString& uid, const QString& conexao, QSqlDatabase* db, QString* erro = nullptr);

// The tables a choice copies, in order; for Tudo every user table of the destination but the
// two that belong to an account (empresas, permissoes), which go to *ignoradas.
QStringList tabelasTransferencia(EscolhaTransferencia escolha, const QSqlDatabase& destino, QStringList* ignoradas = nullptr);

struct CopiaTabela
{
    bool lida = false; // the source table could be read
    int origem = 0;
    int destino = 0;
    QStringList copiados; // ids inserted
    int erros = 0;
};
// Copies the rows with an id of one table; a row whose id exists in the destination is left
// as it is ("Erro 163"); columns the destination lacks are listed once ("Erro 116"). One
// transaction per table.
CopiaTabela copiarTabelaConta(const QSqlDatabase& origem, const QSqlDatabase& destino, const QString& tabela,
                              const EscritorLog& info, const EscritorLog& erros);

// Moves the copied rows (table -> ids) of the tables with a company column to empresaId and
// marks them for upload, in one transaction. False with "Empresa não localizado ou informada!"
// when empresaId is empty.
bool moverCopiadosParaEmpresa(const QSqlDatabase& destino, const QString& empresaId, const QHash<QString, QStringList>& copiados,
                              const EscritorLog& info, const EscritorLog& erros);

struct ResultadoTransferencia
{
    QStringList copiadas;
    QStringList puladas; // not copied: not in the source, or account tables
    int linhas = 0;
    bool movidas = false;
};
// The whole run of one choice: copies, the company move, and this account's sync.ini section.
ResultadoTransferencia executarTransferencia(EscolhaTransferencia escolha, const QSqlDatabase& origem, const ContextoSync& destino,
                                             const QString& empresaId, const EscritorLog& info, const EscritorLog& erros);
