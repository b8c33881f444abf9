#include "core/data/conexao/funcaoExecutarSQL.h"
#include "core/data/conexao/bancoConcorrente.h"
#include "core/data/conexao/driverFirebird.h"
#include "core/data/conexao/uBanco.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QStringList>

#include <map>

struct DeclaracoesDaTransacao::Guardadas
{
    QSqlDatabase db;
    // A statement is free while only this map holds it.
    std::map<QString, std::shared_ptr<QSqlQuery>> consultas;
    Guardadas* anteriores = nullptr; // of the transactions around this one
};

namespace {
// The innermost transaction of this thread that keeps statements; a Qt SQL connection belongs
// to one thread, so its statements do too.
thread_local DeclaracoesDaTransacao::Guardadas* guardadasDaThread = nullptr;

// A statement that failed because the server went away says so, not "unknown error": the
// closed connection leaves the driver's text empty.
bool falhou(const QSqlQuery& q, QString* erro)
{
    if (erro) {
        const QSqlError e = q.lastError();
        if (const QString disco = mensagemFalhaDiscoBanco(tipoFalhaBanco(e), e.text()); !disco.isEmpty())
            *erro = disco;
        else if (!q.driver() || !q.driver()->isOpen() || erroConexaoPerdida(e))
            *erro = mensagemServidorInacessivel();
        else if (erroConflitoConcorrente(e.text()))
            *erro = textoConflitoParaUsuario(e.text());
        else
            *erro = e.text().trimmed().isEmpty() ? QStringLiteral("Erro desconhecido no banco de dados.") : e.text();
    }
    return false;
}

// A Qt statement on the connection whose data-layer write transaction is running.
bool nativaNaConexao(const QSqlQuery& q) { return q.driver() && emTransacaoNativa(q.driver()); }

// The query a run in the data layer's own write transaction leaves on ConsultaPreparada: a Qt
// statement on the connection would run outside the transaction, and this one, without a
// connection, runs nothing.
const std::shared_ptr<QSqlQuery>& semConexao()
{
    thread_local const auto q = std::make_shared<QSqlQuery>(QSqlDatabase());
    return q;
}

bool recusadaNaNativa(const QSqlQuery& q, QString* erro)
{
    if (!nativaNaConexao(q)) return false;
    if (erro) *erro = mensagemInstrucaoForaDaTransacao();
    return true;
}
}

QString marcasLista(qsizetype n) { return QStringList(n, QStringLiteral("?")).join(QStringLiteral(", ")); }

bool executarSQL(QSqlQuery& q, const QString& sql, const QVariantList& valores, QString* erro)
{
    if (recusadaNaNativa(q, erro)) return false;
    q.setForwardOnly(true);
    if (!q.prepare(sql)) return falhou(q, erro);
    return executarSQL(q, valores, erro);
}

bool executarSQL(QSqlQuery& q, const QVariantList& valores, QString* erro)
{
    if (recusadaNaNativa(q, erro)) return false;
    for (const QVariant& v : valores) q.addBindValue(v);
    return q.exec() || falhou(q, erro);
}

DeclaracoesDaTransacao::DeclaracoesDaTransacao(const QSqlDatabase& db) : m_anteriores(guardadasDaThread)
{
    guardadasDaThread = new Guardadas{db, {}, m_anteriores};
}

DeclaracoesDaTransacao::~DeclaracoesDaTransacao()
{
    delete guardadasDaThread;
    guardadasDaThread = m_anteriores;
}

bool DeclaracoesDaTransacao::abertaEm(const QSqlDatabase& db)
{
    for (const Guardadas* g = guardadasDaThread; g; g = g->anteriores)
        if (db.driver() && g->db.driver() == db.driver()) return true;
    return false;
}

ConsultaPreparada::ConsultaPreparada(const QSqlDatabase& db) : m_db(db), m_q(std::make_shared<QSqlQuery>(db)) {}

ConsultaPreparada::~ConsultaPreparada()
{
    if (m_guardada) m_q->finish();
}

bool ConsultaPreparada::next()
{
    if (!m_nativa) return m_q->next();
    if (m_linha < m_linhas.size()) ++m_linha;
    return m_linha < m_linhas.size();
}

QVariant ConsultaPreparada::value(int coluna) const
{
    if (!m_nativa) return m_q->value(coluna);
    if (m_linha < 0 || m_linha >= m_linhas.size()) return {};
    return m_linhas[m_linha].value(coluna);
}

int ConsultaPreparada::numRowsAffected() const
{
    if (!m_nativa) return m_q->numRowsAffected();
    return formBanco().linhasAfetadasNativa(m_sql, m_execucao);
}

void ConsultaPreparada::finish()
{
    if (m_nativa) {
        m_nativa = false;
        m_linhas.clear();
        m_linha = -1;
        m_execucao = 0;
        return;
    }
    m_q->finish();
    if (!m_guardada) return;
    m_guardada = false;
    m_q = std::make_shared<QSqlQuery>(m_db);
}

bool ConsultaPreparada::executar(const QString& sql, const QVariantList& valores, QString* erro)
{
    finish();
    if (emTransacaoNativa(m_db)) {
        m_nativa = true;
        m_sql = sql;
        m_q = semConexao();
        return formBanco().executarNaTransacaoNativa(sql, valores, &m_linhas, &m_execucao, erro);
    }
    if (m_q == semConexao()) m_q = std::make_shared<QSqlQuery>(m_db);
    DeclaracoesDaTransacao::Guardadas* g = guardadasDaThread;
    if (g && m_db.driver() && m_db.driver() == g->db.driver()) {
        std::shared_ptr<QSqlQuery>& guardada = g->consultas[sql];
        if (!guardada) {
            auto nova = std::make_shared<QSqlQuery>(g->db);
            nova->setForwardOnly(true);
            if (!nova->prepare(sql)) {
                g->consultas.erase(sql);
                m_q = nova;
                return falhou(*m_q, erro);
            }
            guardada = nova;
        }
        if (guardada.use_count() == 1) {
            m_q = guardada;
            m_guardada = true;
            return executarSQL(*m_q, valores, erro);
        }
    }
    return executarSQL(*m_q, sql, valores, erro);
}
