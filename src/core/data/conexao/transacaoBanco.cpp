#include "core/data/conexao/transacaoBanco.h"
#include "core/data/conexao/bancoConcorrente.h"
#include "core/data/conexao/bancoInterno.h"
#include "core/data/conexao/driverFirebird.h"
#include "core/data/conexao/funcaoExecutarSQL.h"
#include "core/data/funcaoCarimbo.h"

#include <QHash>
#include <QSqlDriver>
#include <QSqlError>
#include <QThread>

#include <algorithm>

using namespace bancoInterno;

bool erroConflitoConcorrente(const QString& erro)
{
    return erro.contains(QLatin1String("update conflicts with concurrent update"), Qt::CaseInsensitive) ||
           erro.contains(QLatin1String("deadlock"), Qt::CaseInsensitive) ||
           erro.contains(QLatin1String("lock conflict"), Qt::CaseInsensitive);
}

namespace {
// The steps of a transaction just begun on db, its statements kept prepared while they run
// and dropped before the commit or rollback.
bool passosGuardando(QSqlDatabase& db, const std::function<bool(QSqlDatabase&, QString*)>& passos, QString* motivo)
{
    DeclaracoesDaTransacao guardadas(db);
    return passos(db, motivo);
}

// Runs tentar (one whole transaction, undone when it fails) again while it fails because another
// station changed or holds a row it needs, up to tentativas times; *definitivo stops it at once.
bool repetirEmConflito(int tentativas, const std::function<bool(QString*, bool*)>& tentar, QString* erro)
{
    QString motivo;
    for (int i = 0; i < std::max(1, tentativas); ++i) {
        bool definitivo = false;
        if (tentar(&motivo, &definitivo)) return true;
        if (definitivo || !erroConflitoConcorrente(motivo)) break;
        // The other station's transaction has just ended: going again at once takes the row
        // before that station's next transaction does; after a few meetings a short pause
        // keeps the two from meeting again and again.
        if (i >= 2) QThread::msleep(static_cast<unsigned long>(1 + (i % 8)));
    }
    if (erro) *erro = motivo;
    return false;
}
}

namespace {
// Steps asked for a transaction of their own inside the data layer's write transaction on the
// same connection are part of it, as they are of a Qt transaction of the caller's.
bool passosNaNativa(QSqlDatabase& db, const std::function<bool(QSqlDatabase&, QString*)>& passos, QString* erro)
{
    QString motivo;
    if (passos(db, &motivo)) return true;
    if (erro) *erro = motivo;
    return false;
}
}

namespace {
// The driver's own transaction on db, run again after a conflict; a transaction of the
// caller's open on the connection takes the steps once.
bool transacaoDoDriver(QSqlDatabase db, const PassosTransacao& passos, QString* erro, int tentativas)
{
    if (emTransacaoNativa(db)) return passosNaNativa(db, passos, erro);
    return repetirEmConflito(
        tentativas,
        [&](QString* motivo, bool* definitivo) {
            if (!db.transaction()) {
                *definitivo = true;
                if (!db.isOpen()) {
                    *motivo = mensagemServidorInacessivel();
                    return false;
                }
                // The server refused to begin one (the attachment gone, a disk that refuses).
                const QSqlError e = db.lastError();
                if (e.driverText().contains(QLatin1String("Could not start transaction")) &&
                    tipoFalhaBanco(e) != FalhaBanco::Outra) {
                    *motivo = textoErroBanco(db, e);
                    return false;
                }
                // A transaction of the caller's is open on the connection: the steps are part
                // of it, run once; its commit or rollback decides.
                return passos(db, motivo);
            }
            if (passosGuardando(db, passos, motivo)) {
                if (db.commit()) return true;
                *motivo = textoErroBanco(db, db.lastError());
            }
            db.rollback();
            return false;
        },
        erro);
}
}

namespace {
// The write transaction of the data layer's own open on this thread while its steps run: the
// connection it belongs to (by its driver) and the attachment it was started on.
struct TransacaoNativa
{
    const QSqlDriver* driver = nullptr;
    isc_db_handle anexo = 0;
    isc_tr_handle tr = 0;
};
thread_local TransacaoNativa* nativaDaThread = nullptr;

// Reads and writes with the isolation and the waits of the Qt driver's own transactions
// (concurrency, waiting for a row another transaction holds), so that conflicts, and what is
// done again after them, go the same way.
bool iniciarEscrita(ISC_STATUS* st, isc_db_handle* anexo, isc_tr_handle* tr)
{
    static const char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_concurrency, isc_tpb_wait};
    isc_start_transaction(st, tr, 1, anexo, static_cast<unsigned short>(sizeof(tpb)), tpb);
    return !falhou(st);
}

// The server's failure as the user reads it: the unreachable server's message when the
// connection went, else the server's text.
QString textoFalhaNativa(const ISC_STATUS* st)
{
    const QString texto = textoStatus(st);
    const QSqlError erro(QString(), texto);
    if (const QString disco = mensagemFalhaDiscoBanco(tipoFalhaBanco(erro), texto); !disco.isEmpty()) return disco;
    if (erroConexaoPerdida(erro)) return mensagemServidorInacessivel();
    return texto.trimmed().isEmpty() ? QStringLiteral("Erro desconhecido no banco de dados.") : texto;
}

// Rows of a run, as the Qt driver counts them for the statement's kind.
int contarLinhasAfetadas(DeclaracaoPreparada* d)
{
    char item = 0;
    switch (d->tipo) {
    case isc_info_sql_stmt_update: item = isc_info_req_update_count; break;
    case isc_info_sql_stmt_delete: item = isc_info_req_delete_count; break;
    case isc_info_sql_stmt_insert: item = isc_info_req_insert_count; break;
    default: return -1;
    }
    const char pedido[] = {isc_info_sql_records};
    char resposta[64] = {};
    ISC_STATUS_ARRAY st{};
    isc_dsql_sql_info(st, &d->stmt, sizeof(pedido), pedido, sizeof(resposta), resposta);
    if (falhou(st) || resposta[0] != isc_info_sql_records) return -1;
    const char* p = resposta + 3;
    const char* fim = resposta + sizeof(resposta);
    while (p < fim && *p != isc_info_end) {
        const char codigo = *p;
        const short tamanho = static_cast<short>(isc_vax_integer(p + 1, 2));
        if (p + 3 + tamanho > fim) break;
        if (codigo == item) return static_cast<int>(isc_vax_integer(p + 3, tamanho));
        p += 3 + tamanho;
    }
    return 0;
}
}

// The connection's driver, or the Qt driver inside it that its Qt statements answer.
bool emTransacaoNativa(const QSqlDriver* driver)
{
    return nativaDaThread && driver && (nativaDaThread->driver == driver || driverDoQt(nativaDaThread->driver) == driver);
}
bool emTransacaoNativa(const QSqlDatabase& db) { return emTransacaoNativa(db.driver()); }

namespace {
// The data layer's own write transaction on db's Firebird attachment (the driver's elsewhere).
bool transacaoPropria(QSqlDatabase db, const PassosTransacao& passos, QString* erro, int tentativas)
{
    if (emTransacaoNativa(db)) return passosNaNativa(db, passos, erro);
    // Another database (SQLite), a closed connection or a Qt transaction of the caller's open
    // on it: the driver's own transaction, whose behaviour for those cases is the known one.
    // Only where a Qt statement on the connection is refused while it runs (driverFirebird.h).
    isc_db_handle anexo = ehFirebird(db) && ehDriverFirebirdGuardado(db.driver()) ? anexoDe(db) : 0;
    if (!anexo || DeclaracoesDaTransacao::abertaEm(db)) return transacaoDoDriver(db, passos, erro, tentativas);
    return repetirEmConflito(
        tentativas,
        [&](QString* motivo, bool*) {
            ISC_STATUS_ARRAY st{};
            TransacaoNativa n{db.driver(), anexo, 0};
            if (!iniciarEscrita(st, &n.anexo, &n.tr)) {
                *motivo = textoFalhaNativa(st);
                return false;
            }
            // Whatever leaves the steps (an exception included), the transaction ends undone.
            struct Fim
            {
                TransacaoNativa& n;
                ~Fim()
                {
                    nativaDaThread = nullptr;
                    ISC_STATUS_ARRAY r{};
                    if (n.tr) isc_rollback_transaction(r, &n.tr);
                }
            } fim{n};
            nativaDaThread = &n;
            if (!passos(db, motivo)) return false;
            nativaDaThread = nullptr;
            isc_commit_transaction(st, &n.tr);
            if (!falhou(st)) return true;
            *motivo = textoFalhaNativa(st);
            return false;
        },
        erro);
}
}

bool Transacao::executar(QSqlDatabase db, const PassosTransacao& passos, QString* erro) const
{
    // Inside the data layer's transaction on this connection, of either kind: part of it.
    if (emTransacaoNativa(db) || DeclaracoesDaTransacao::abertaEm(db)) return passosNaNativa(db, passos, erro);
    return propria ? transacaoPropria(db, passos, erro, tentativas) : transacaoDoDriver(db, passos, erro, tentativas);
}

bool TformBanco::executarNaTransacaoNativa(const QString& sql, const QVariantList& valores, QList<QVector<QVariant>>* linhas,
                                           quint64* execucao, QString* erro)
{
    linhas->clear();
    *execucao = 0;
    TransacaoNativa* n = nativaDaThread;
    if (!n) {
        if (erro) *erro = QStringLiteral("Nenhuma transação aberta para a instrução.");
        return false;
    }
    PorThread& t = local();
    // Statements of another attachment (the connection was opened again) are gone with it.
    if (t.anexoPreparadas != n->anexo) t.largarPreparadas();
    t.anexoPreparadas = n->anexo;
    t.limitarPreparadas(sql);

    for (int tentativa = 0;; ++tentativa) {
        bool recente = false;
        DeclaracaoPreparada* d = declaracaoMantida(t.preparadas, &n->anexo, sql, &n->tr, &recente, erro);
        if (!d) return false;
        std::vector<QByteArray> textos;
        std::vector<short> nulos;
        if (!vincularValores(d, valores, &textos, &nulos, erro)) return false;
        ISC_STATUS_ARRAY st{};
        const bool cursor = d->tipo == isc_info_sql_stmt_select || d->tipo == isc_info_sql_stmt_select_for_upd;
        // A statement that answers one row without a cursor (RETURNING, a procedure) answers it
        // in the same call.
        const bool umaLinha = !cursor && d->saida->sqld > 0;
        const ISC_STATUS r = umaLinha ? isc_dsql_execute2(st, &n->tr, &d->stmt, SQL_DIALECT_V6, d->entrada, d->saida)
                                      : isc_dsql_execute(st, &n->tr, &d->stmt, SQL_DIALECT_V6, d->entrada);
        bool ok = !falhou(st);
        const auto lerLinha = [&] { linhas->append(linhaDaSaida(d)); };
        if (ok && umaLinha && r != 100) lerLinha();
        if (ok && cursor) {
            ISC_STATUS f = 0;
            while ((f = isc_dsql_fetch(st, &d->stmt, SQLDA_VERSION1, d->saida)) == 0) lerLinha();
            ok = f == 100 && !falhou(st);
            ISC_STATUS_ARRAY fechar{};
            isc_dsql_free_statement(fechar, &d->stmt, DSQL_close);
        }
        if (!ok) {
            linhas->clear();
            const QString texto = textoFalhaNativa(st);
            // The failed statement undid only itself. One kept from before may have gone stale
            // (its request released by the server): prepared again once. A conflict with
            // another transaction stays what it is, for the transaction to be run again.
            if (!recente && tentativa == 0 && !erroConflitoConcorrente(texto) && texto != mensagemServidorInacessivel()) {
                t.preparadas.erase(sql);
                continue;
            }
            if (erro) *erro = texto;
            return false;
        }
        d->execucao = *execucao = ++t.execucoes;
        return true;
    }
}

int TformBanco::linhasAfetadasNativa(const QString& sql, quint64 execucao)
{
    PorThread& t = local();
    const auto d = t.preparadas.find(sql);
    if (execucao == 0 || d == t.preparadas.end() || d->second->execucao != execucao) return -1;
    return contarLinhasAfetadas(d->second.get());
}

bool linhaLivreEm(const QSqlDatabase& db, const QString& tabela, const QString& id, int limiteMs, bool* ocupada,
                  QString* erro)
{
    *ocupada = false;
    isc_db_handle anexo = ehFirebird(db) ? anexoDe(db) : 0;
    if (!anexo || !identificadorValido(tabela)) return true;
    // A row the caller's own transaction took already is its own: asked again (a second entry
    // of the same document on the register), it is free, and the probe below would wait for it.
    thread_local QHash<QString, qint64> tomadas;
    qint64 transacao = 0;
    {
        // A row this transaction wrote already is its own too, whoever asked first: the probe
        // would wait for the caller itself.
        ConsultaPreparada q(db);
        if (!q.executar(QStringLiteral("SELECT CURRENT_TRANSACTION, (SELECT RDB$RECORD_VERSION FROM \"%1\" WHERE \"id\" = ?) "
                                       "FROM RDB$DATABASE").arg(tabela),
                        {id}, erro) ||
            !q.next())
            return false;
        transacao = q.value(0).toLongLong();
        if (!q.value(1).isNull() && q.value(1).toLongLong() == transacao) return true;
    }
    const QString chave = db.connectionName() + QLatin1Char('|') + tabela + QLatin1Char('|') + id;
    if (tomadas.value(chave, -1) == transacao) return true;
    if (tomadas.size() > 64) tomadas.clear();
    // A read-only transaction of its own on the same attachment, ended at once: reading the row
    // without taking the last committed version waits while another transaction holds a version
    // of it not yet committed (an update, or a row taken WITH LOCK), at most the limit. It
    // writes nothing, so the probe costs the caller no record version, page write or backout.
    const int segundos = std::max(1, (limiteMs + 999) / 1000);
    const char tpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_no_rec_version, isc_tpb_wait,
                        isc_tpb_lock_timeout, 1, static_cast<char>(std::min(segundos, 127))};
    ISC_STATUS_ARRAY st{};
    isc_tr_handle tr = 0;
    isc_start_transaction(st, &tr, 1, &anexo, static_cast<unsigned short>(sizeof(tpb)), tpb);
    if (falhou(st)) {
        if (erro) *erro = textoFalhaNativa(st);
        return false;
    }
    const QString sql = QStringLiteral("SELECT \"id\" FROM \"%1\" WHERE \"id\" = ?").arg(tabela);
    std::unique_ptr<DeclaracaoPreparada> d = prepararDeclaracao(&anexo, sql, erro, &tr);
    bool ok = false;
    if (d) {
        std::vector<QByteArray> textos;
        std::vector<short> nulos;
        if (vincularValores(d.get(), {id}, &textos, &nulos, erro)) {
            ISC_STATUS_ARRAY ex{};
            // The row is read as it is fetched: that is where another station's hold is met.
            isc_dsql_execute(ex, &tr, &d->stmt, SQL_DIALECT_V6, d->entrada);
            ISC_STATUS f = falhou(ex) ? 1 : 0;
            while (f == 0) f = isc_dsql_fetch(ex, &d->stmt, SQLDA_VERSION1, d->saida);
            const QString t = falhou(ex) ? textoStatus(ex) : QString();
            if (f == 100 && !falhou(ex)) {
                ok = true;
            } else if (erroConflitoConcorrente(t) || t.contains(QLatin1String("time-out"), Qt::CaseInsensitive)) {
                *ocupada = true;
                ok = true;
            } else if (erro) {
                *erro = textoFalhaNativa(ex);
            }
            ISC_STATUS_ARRAY fechar{};
            isc_dsql_free_statement(fechar, &d->stmt, DSQL_close);
        }
        d.reset();
    }
    ISC_STATUS_ARRAY fim{};
    isc_rollback_transaction(fim, &tr);
    if (ok && !*ocupada) tomadas.insert(chave, transacao); // the caller takes it next
    return ok;
}
