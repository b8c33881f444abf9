#pragma once
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <QList>
#include <QVector>

#include <memory>

// One statement, once: prepared on q (forward only: its rows are read once, in order), its
// values bound in order, run. False with the database's reason in erro, which is left alone
// on success; q keeps its error too. Refused on the connection of the data layer's own write
// transaction while it runs (a Transacao propria): it would run and commit outside it.
bool executarSQL(QSqlQuery& q, const QString& sql, const QVariantList& valores = {}, QString* erro = nullptr);
// The same for a statement already prepared on q: its values bound in order, run.
bool executarSQL(QSqlQuery& q, const QVariantList& valores, QString* erro = nullptr);

// The marks of an IN list of n bound values ("?, ?, ?"). The server takes at most 1,500 values
// in one list: longer lists are read in parts of kValoresPorLista.
QString marcasLista(qsizetype n);
inline constexpr qsizetype kValoresPorLista = 500;

// A statement that runs again and again in one transaction (every line of an order): inside a
// transaction the data layer opened on db (a Transacao) the statement of
// each text is prepared once and kept until the transaction ends, and each later run only binds
// its values and runs, saving the server a compile and a round trip. Outside such a
// transaction, or while another ConsultaPreparada holds the kept one (a nested read of the
// same text), it is prepared anew, as executarSQL does. Inside the data layer's own write
// transaction (a Transacao propria) it runs there, its statement kept prepared across
// transactions, and its rows are read whole before executar returns. Values are always bound.
class ConsultaPreparada
{
public:
    explicit ConsultaPreparada(const QSqlDatabase& db);
    ~ConsultaPreparada();
    ConsultaPreparada(const ConsultaPreparada&) = delete;
    ConsultaPreparada& operator=(const ConsultaPreparada&) = delete;

    // As executarSQL: false with the database's reason in erro, left alone on success.
    bool executar(const QString& sql, const QVariantList& valores = {}, QString* erro = nullptr);

    // The Qt query of the run; in the data layer's own write transaction a query without a
    // connection, which runs nothing (a Qt statement would escape the transaction).
    QSqlQuery& q() { return *m_q; }
    bool next();
    QVariant value(int coluna) const;
    int numRowsAffected() const;
    // Done with the rows: a kept statement goes back for the next run of its text.
    void finish();

private:
    QSqlDatabase m_db;
    std::shared_ptr<QSqlQuery> m_q;
    bool m_guardada = false;
    // A run in the data layer's own write transaction: its text, rows and number.
    bool m_nativa = false;
    QString m_sql;
    QList<QVector<QVariant>> m_linhas;
    qsizetype m_linha = -1;
    quint64 m_execucao = 0;
};

// Keeps the statements of ConsultaPreparada on db's connection while it lives; they are dropped
// when it ends, which the data layer's transactions do before they commit or roll back (a kept
// statement would otherwise outlive the transaction it runs in).
class DeclaracoesDaTransacao
{
public:
    explicit DeclaracoesDaTransacao(const QSqlDatabase& db);
    ~DeclaracoesDaTransacao();
    DeclaracoesDaTransacao(const DeclaracoesDaTransacao&) = delete;
    DeclaracoesDaTransacao& operator=(const DeclaracoesDaTransacao&) = delete;

    struct Guardadas; // the kept statements of one connection (internal)
    // Whether this thread runs the steps of such a transaction on db's connection now.
    static bool abertaEm(const QSqlDatabase& db);

private:
    Guardadas* m_anteriores;
};
