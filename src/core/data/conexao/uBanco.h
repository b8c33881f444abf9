#pragma once
#include "core/data/conexao/transacaoBanco.h"

#include <QObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <QVector>

#include <atomic>
#include <functional>

// Parameters of the main database connection. An empty host opens the file embedded
// (no server), which the tests and the build's model database use.
struct ParametrosBanco
{
    QString host;
    int porta = 3053;
    QString arquivo;
    QString usuario = QStringLiteral("SYSDBA");
    QString senha;
};

// The data module: the main Firebird connection Banco and the SQLite connection ConexaNF.
//
// A Qt SQL connection belongs to one thread, so every thread that asks for Banco() or
// ConexaNF() gets a connection of its own with the same parameters; the GUI thread, the pool
// tasks and the servers' worker threads never share one.
//
// Its units, one role each: the connections per thread (uBanco.cpp), their reopening after the
// server dropped them (reconexaoBanco.h), the server's clock (relogioServidor.h), the statements
// kept prepared with the client library (declaracoesPreparadas.cpp, the methods below), the data
// layer's transaction (transacaoBanco.h), the column values in and out (tiposColuna.h); beside
// them the database file itself (arquivoBanco.h) and the text search condition (condicaoTexto.h).
class TformBanco : public QObject
{
    Q_OBJECT
public:
    static TformBanco& instancia();

    // Sets the main connection's parameters. Every thread's connection is closed and reopens
    // with the new parameters at its next use.
    void configurar(const ParametrosBanco& p);
    ParametrosBanco parametros() const;
    bool configurado() const;

    // This thread's main connection, opened when needed. Check isOpen() for the result;
    // ultimoErro() tells why it failed.
    QSqlDatabase Banco();
    // Opens this thread's main connection now. False with the reason in erro.
    bool conectar(QString* erro = nullptr);
    // Closes every thread's main connection (they reopen on next use) and forgets the file.
    void desconectar();
    bool conectado();

    // This thread's SQLite connection to the fiscal work file ("nfdados.db" beside the program).
    QSqlDatabase ConexaNF();
    void definirArquivoNF(const QString& caminho);
    QString arquivoNF() const;

    QString ultimoErro() const;

    // The one row of a query that runs very often (the balance at the counter), its statement
    // kept prepared on this thread's main connection: prepared at the first call, dropped with
    // the connection (closed, or reopened with other parameters). Each call runs in a read-only,
    // read-committed transaction (on the main thread one kept for the calls that follow each
    // other, ended a second after the last), so it sees every committed change, and none
    // pending in a transaction open on the connection. (A QSqlQuery kept prepared would go on
    // reading the snapshot it was prepared in.) The values are bound in order: texts, numbers,
    // dates and times, NULL. The query answers at most one row; *linha is empty without one.
    // False with the reason in erro.
    bool linhaPreparada(const QString& sql, const QVariantList& valores, QVariantList* linha, QString* erro = nullptr);
    // The same for a query of several rows (a sale's lines at the counter, after every scan):
    // every row read before the call returns, and the columns' names (as the query names
    // them) in campos.
    bool linhasPreparadas(const QString& sql, const QVariantList& valores, QStringList* campos,
                          QList<QVector<QVariant>>* linhas, QString* erro = nullptr);
    // A query of many rows read as they come (a search list of thousands), its statement kept
    // prepared on this thread's main connection as linhaPreparada's, in a read-only snapshot
    // transaction of its own: the rows are one consistent picture however long the reading
    // takes, as in a Qt query's transaction. aoAbrir gets the columns' names (as the query names
    // them) once the query runs, aoLer each row in turn; false from it stops the reading. False
    // with the reason in erro; *semLeitura true when the query has a column this reading does
    // not convert (a blob), which the Qt driver then reads.
    bool percorrerPreparada(const QString& sql, const QVariantList& valores,
                            const std::function<void(const QStringList&)>& aoAbrir,
                            const std::function<bool(QVector<QVariant>&)>& aoLer, QString* erro = nullptr,
                            bool* semLeitura = nullptr);
    // One statement in this thread's write transaction of a Transacao propria (false with
    // a reason outside one), the statement of each text kept prepared on the attachment from one
    // transaction to the next: every row read before the call returns; *execucao numbers the
    // run for linhasAfetadasNativa. A statement kept from before that fails is prepared again
    // and run once more (a failed statement undoes only itself), but for a conflict with
    // another transaction, which the caller's retry takes. Values are bound as linhaPreparada
    // binds them.
    bool executarNaTransacaoNativa(const QString& sql, const QVariantList& valores, QList<QVector<QVariant>>* linhas,
                                   quint64* execucao, QString* erro = nullptr);
    // The rows that run changed (an insert, update or delete), -1 when the statement ran again
    // since or is not a write.
    int linhasAfetadasNativa(const QString& sql, quint64 execucao);

    // The server's plan of that statement ("PLAN (E INDEX (...))"); empty with erro on failure.
    QString planoPreparada(const QString& sql, QString* erro = nullptr);

    // A query on this thread's main connection (the shared scratch dataset "query").
    QSqlQuery query();
    // A query on this thread's SQLite connection ("querynf").
    QSqlQuery querynf();

    struct PorThread; // this thread's connections (internal)

private:
    TformBanco() = default;
    bool executarPreparada(const QString& sql, const QVariantList& valores, bool varias, QStringList* campos,
                           QList<QVector<QVariant>>* linhas, QString* erro);
    static bool naThreadPrincipal();
    void agendarFimLeitura(PorThread& t);
    void conferirFimLeitura();
    PorThread& local();
};

// The process-wide data module.
TformBanco& formBanco();

// Driver names of the two dialects.
inline const char* const kDriverFirebird = "QIBASE";
inline const char* const kDriverSQLite = "QSQLITE";
bool ehFirebird(const QSqlDatabase& db);
