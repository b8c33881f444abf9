#pragma once
// What the units of the data module share among themselves, never included outside it: the
// client library's statement and status, this thread's connections, and the steps each unit
// lends the others. Callers use uBanco.h and the role headers.
#include "core/data/conexao/uBanco.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <QVector>

#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include <ibase.h>

namespace bancoInterno {
// A statement prepared on a connection's attachment with the client library itself, its
// parameters passed as texts (the server converts them to the types it described) and its
// numbers read as doubles.
struct DeclaracaoPreparada
{
    isc_stmt_handle stmt = 0;
    XSQLDA* entrada = nullptr;
    XSQLDA* saida = nullptr;
    std::vector<std::unique_ptr<char[]>> dados; // one buffer per output column
    std::vector<short> nulos;                  // the output columns' NULL flags
    int tipo = 0;                              // isc_info_sql_stmt_select, _insert, _update...
    quint64 execucao = 0;                      // the thread's number of its last run

    DeclaracaoPreparada() = default;
    DeclaracaoPreparada(const DeclaracaoPreparada&) = delete;
    DeclaracaoPreparada& operator=(const DeclaracaoPreparada&) = delete;
    ~DeclaracaoPreparada()
    {
        // On an attachment already gone the client answers an error, nothing more.
        ISC_STATUS_ARRAY st{};
        if (stmt) isc_dsql_free_statement(st, &stmt, DSQL_drop);
        std::free(entrada);
        std::free(saida);
    }
};

// The client library's basics (clienteFirebird.cpp).
bool falhou(const ISC_STATUS* st);
XSQLDA* novaDescricao(short colunas);
// The status's text as the data layer's own statements report it (its lines joined by spaces),
// and as the Qt driver reports it (joined by " - "); each kept with the server's codes it carries
// (falhaDoServidor).
QString textoStatus(const ISC_STATUS* st);
QString textoStatusDoDriverQt(const ISC_STATUS* st);
// The attachment of a Qt connection, as the client library knows it; 0 when it is not open.
isc_db_handle anexoDe(const QSqlDatabase& db);

// Column values in and out of a statement (tiposColuna.cpp).
// The output columns as the program reads them; a column of another type (a blob) fails,
// *semLeitura then true.
bool prepararSaidas(DeclaracaoPreparada* d, QString* erro, bool* semLeitura);
// The values bound to the statement's parameters in order, as texts kept in textos and nulos
// while it runs. False when their number is not the statement's.
bool vincularValores(DeclaracaoPreparada* d, const QVariantList& valores, std::vector<QByteArray>* textos,
                     std::vector<short>* nulos, QString* erro);
// The row a fetch left in the statement's output columns.
QVector<QVariant> linhaDaSaida(const DeclaracaoPreparada* d);

// Statements prepared and kept (declaracoesPreparadas.cpp).
bool iniciarLeitura(ISC_STATUS* st, isc_db_handle* anexo, isc_tr_handle* tr);
void encerrarLeitura(isc_tr_handle* tr);
std::unique_ptr<DeclaracaoPreparada> prepararDeclaracao(isc_db_handle* anexo, const QString& sql, QString* erro,
                                                        isc_tr_handle* naTransacao = nullptr, bool* semLeitura = nullptr);
// The statement of the text kept on the attachment, prepared now (in tr when given) when there
// is none, which *recente then says; nullptr with the reason when it does not prepare.
DeclaracaoPreparada* declaracaoMantida(std::map<QString, std::unique_ptr<DeclaracaoPreparada>>& preparadas,
                                       isc_db_handle* anexo, const QString& sql, isc_tr_handle* tr, bool* recente,
                                       QString* erro, bool* semLeitura = nullptr);

// The connection's checks and its reopening (reconexaoBanco.cpp).
// A monotonic clock in milliseconds, never 0.
qint64 relogioMonotonicoMs();
// This thread's main connection db checked at most once in a while and, closed or dropped by
// the server, opened again unless the wait after the last failed attempt still runs.
void manterConexaoAberta(TformBanco::PorThread& t, QSqlDatabase& db);

// The server's clock (relogioServidor.cpp): its difference from the station's, measured on
// this thread's main connection just opened.
void medirDesvio(const QSqlDatabase& db);
}

struct TformBanco::PorThread
{
    // Statements kept prepared on the main connection, by their text, and the attachment they
    // belong to. They go before the connection closes.
    isc_db_handle anexoPreparadas = 0;
    std::map<QString, std::unique_ptr<bancoInterno::DeclaracaoPreparada>> preparadas;
    quint64 execucoes = 0; // runs in the data layer's own write transactions, numbered
    // Texts of queries this module does not read itself (a blob column): the Qt driver's.
    std::set<QString> semLeituraPropria;
    void largarPreparadas()
    {
        encerrarLeituraMantida();
        preparadas.clear();
        semLeituraPropria.clear();
        anexoPreparadas = 0;
    }
    // Room for the statement of sql: texts built from values that vary (IN lists of every
    // length) could pile up without end.
    void limitarPreparadas(const QString& sql);

    // On each thread the kept statements share one read transaction, started at the first read
    // and ended once reads stop for kLeituraOciosaMs (on the main thread by a timer, on the
    // others at their next read): a scan at the counter or a phone's order then costs the
    // server its statements alone, not a start and an end of a transaction each, which wait
    // behind the other stations' commits on a busy server. Read-committed, every statement
    // still sees what was committed when it runs.
    isc_tr_handle leituraMantida = 0;
    qint64 ultimaLeituraMantida = 0;
    bool fimLeituraAgendado = false;
    void encerrarLeituraMantida()
    {
        ISC_STATUS_ARRAY st{};
        if (leituraMantida) isc_commit_transaction(st, &leituraMantida);
        if (leituraMantida) isc_rollback_transaction(st, &leituraMantida);
        leituraMantida = 0; // on an attachment already gone, the handle went with it
    }

    QString nomeBanco;
    quint64 geracao = 0;
    // The attachment is checked at most once in kIntervaloVerificacaoMs; a connection that
    // could not open waits proximaTentativa before trying again, longer after each failure.
    qint64 ultimaVerificacao = 0;
    qint64 proximaTentativa = 0;
    int falhasSeguidas = 0;
    QString nomeNF;
    QString arquivoNFAberto;
    QString erro;

    static void remover(QString& nome)
    {
        if (nome.isEmpty()) return;
        {
            QSqlDatabase db = QSqlDatabase::database(nome, false);
            if (db.isValid()) db.close();
        }
        QSqlDatabase::removeDatabase(nome);
        nome.clear();
    }
    ~PorThread()
    {
        largarPreparadas();
        remover(nomeBanco);
        remover(nomeNF);
    }
};
