/*
 * Runs statements with bound values and, while a DeclaracoesDaTransacao lives, keeps the prepared
 * ones by their SQL text for reuse. ConsultaPreparada::executar looks in the map behind the
 * thread's pointer and falls back to a query of its own when there is no map, the connection
 * differs or the kept statement is busy. These scopes nest, and must end in reverse order, since
 * each destructor puts back the pointer its constructor found.
 */
#include "core/data/funcaoExecutarSQL.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QStringList>

#include <map>

struct DeclaracoesDaTransacao::Guardadas
{
    QSqlDatabase db;
    // A statement is free while only this map holds it.
    std::map<QString, std::shared_ptr<QSqlQuery>> consultas;
};

namespace {
// The innermost transaction of this thread that keeps statements; a Qt SQL connection belongs
// to one thread, so its statements do too.
thread_local DeclaracoesDaTransacao::Guardadas* guardadasDaThread = nullptr;

bool falhou(const QSqlQuery& q, QString* erro)
{
    if (erro) {
        *erro = q.lastError().text();
        if (erro->trimmed().isEmpty()) *erro = QStringLiteral("Erro desconhecido no banco de dados.");
    }
    return false;
}
}

// The list for an IN clause or VALUES: 3 gives "?, ?, ?", and 0 gives an empty text.
QString marcasLista(qsizetype n) { return QStringList(n, QStringLiteral("?")).join(QStringLiteral(", ")); }

bool executarSQL(QSqlQuery& q, const QString& sql, const QVariantList& valores, QString* erro)
{
    q.setForwardOnly(true);
    if (!q.prepare(sql)) return falhou(q, erro);
    return executarSQL(q, valores, erro);
}

bool executarSQL(QSqlQuery& q, const QVariantList& valores, QString* erro)
{
    for (const QVariant& v : valores) q.addBindValue(v);
    return q.exec() || falhou(q, erro);
}

DeclaracoesDaTransacao::DeclaracoesDaTransacao(const QSqlDatabase& db) : m_anteriores(guardadasDaThread)
{
    guardadasDaThread = new Guardadas{db, {}};
}

DeclaracoesDaTransacao::~DeclaracoesDaTransacao()
{
    delete guardadasDaThread;
    guardadasDaThread = m_anteriores;
}

ConsultaPreparada::ConsultaPreparada(const QSqlDatabase& db) : m_db(db), m_q(std::make_shared<QSqlQuery>(db)) {}

ConsultaPreparada::~ConsultaPreparada()
{
    if (m_guardada) m_q->finish();
}

void ConsultaPreparada::finish()
{
    m_q->finish();
    // Letting go of a kept statement leaves the map as its only holder, which marks it free; the
    // new query keeps m_q usable.
    if (!m_guardada) return;
    m_guardada = false;
    m_q = std::make_shared<QSqlQuery>(m_db);
}

bool ConsultaPreparada::executar(const QString& sql, const QVariantList& valores, QString* erro)
{
    finish();
    DeclaracoesDaTransacao::Guardadas* g = guardadasDaThread;
    if (g && m_db.driver() && m_db.driver() == g->db.driver()) {
        std::shared_ptr<QSqlQuery>& guardada = g->consultas[sql];
        if (!guardada) {
            auto nova = std::make_shared<QSqlQuery>(g->db);
            nova->setForwardOnly(true);
            if (!nova->prepare(sql)) {
                // The lookup above already created an empty entry, removed here; m_q takes the
                // failed query so its error stays readable.
                g->consultas.erase(sql);
                m_q = nova;
                return falhou(*m_q, erro);
            }
            guardada = nova;
        }
        // A count of 2 or more means another ConsultaPreparada is still using this statement, for
        // example an outer loop running the same SQL; running it again would drop the rows that
        // loop has yet to read.
        if (guardada.use_count() == 1) {
            m_q = guardada;
            m_guardada = true;
            return executarSQL(*m_q, valores, erro);
        }
    }
    return executarSQL(*m_q, sql, valores, erro);
}
