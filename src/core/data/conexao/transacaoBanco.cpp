#include "core/data/conexao/transacaoBanco.h"
#include "core/data/conexao/bancoConcorrente.h"
#include "core/data/conexao/bancoInterno.h"
#include "core/data/conexao/driverFirebird.h"
#include "core/data/conexao/funcaoExecutarSQL.h"
#include "core/data/funcaoCarimbo.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <cstdarg>
#include <vector>

#include <dlfcn.h>

using namespace bancoInterno;

namespace {
// Every write transaction of the programs, the data layer's own and the Qt driver's alike:
// concurrency, waiting for a row another transaction holds at most kEsperaLinhaOcupadaMs (the
// server counts whole seconds), then failing with a lock time-out instead of waiting for good
// behind a station that stopped in the middle of a write.
constexpr char kSegundosEspera = static_cast<char>((kEsperaLinhaOcupadaMs + 999) / 1000);
// The server counts its wait in whole seconds: a conflict this close to the wait is the wait.
constexpr int kFolgaEsperaMs = 1500;
constexpr char kTpbEscrita[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_concurrency, isc_tpb_wait,
                                isc_tpb_lock_timeout, 1, kSegundosEspera};
}

// The Qt driver starts its transactions (its own begin and the one each statement outside it
// runs in) with the client library's default parameters, which wait without a limit. The
// programs' definition of the call comes before the client library's: a start without
// parameters gets the bounded wait above, any other goes to the client library as asked.
extern "C" ISC_STATUS ISC_EXPORT_VARARG isc_start_transaction(ISC_STATUS* st, isc_tr_handle* tr, short quantos, ...)
{
    // The client library's block of one attachment's start (its length is a 32-bit count).
    struct Bloco
    {
        isc_db_handle* anexo;
        ISC_LONG tamanho;
        const char* tpb;
    };
    std::vector<Bloco> blocos;
    va_list args;
    va_start(args, quantos);
    for (short i = 0; i < quantos; ++i) {
        Bloco b{};
        b.anexo = va_arg(args, isc_db_handle*);
        b.tamanho = va_arg(args, int);
        b.tpb = va_arg(args, const char*);
        if (b.tamanho == 0 || !b.tpb) {
            b.tpb = kTpbEscrita;
            b.tamanho = sizeof(kTpbEscrita);
        }
        blocos.push_back(b);
    }
    va_end(args);
    return isc_start_multiple(st, tr, quantos, blocos.data());
}

// The Qt driver hands on a failure's text alone (and its SQL code, which the server gives a
// conflict and many other errors alike), reading the status vector here first: the programs'
// definition of the call keeps the failure's codes with the text the driver reports it in
// (falhaDoServidor), then answers what the client library answers.
extern "C" ISC_LONG ISC_EXPORT isc_sqlcode(const ISC_STATUS* st)
{
    textoStatusDoDriverQt(st);
    using Funcao = ISC_LONG (*)(const ISC_STATUS*);
    static const Funcao daBiblioteca = reinterpret_cast<Funcao>(dlsym(RTLD_NEXT, "isc_sqlcode"));
    return daBiblioteca ? daBiblioteca(st) : -999;
}

namespace {
// Whether a statement of this thread met another station's row since the mark was last taken
// (a run of a Transacao): the statement layer sets it whatever the message then says.
thread_local bool conflitoNaThread = false;
bool textoDeConflito(const QString& erro) { return falhaDoServidor(erro).concorrencia(); }
}

bool erroConflitoConcorrente(const QString& erro) { return erro == mensagemRegistroOcupado() || textoDeConflito(erro); }

QString textoConflitoParaUsuario(const QString& erro)
{
    if (!textoDeConflito(erro)) return erro;
    conflitoNaThread = true;
    return mensagemRegistroOcupado();
}

QString mensagemRegistroOcupado()
{
    return QStringLiteral("O registro está sendo alterado por outra estação; nada foi gravado. Tente de novo em instantes.");
}

bool tomarLinha(const QSqlDatabase& db, const QString& tabela, const QString& id, QString* erro)
{
    if (!ehFirebird(db) || !identificadorValido(tabela)) return true;
    ConsultaPreparada q(db);
    if (!q.executar(QStringLiteral("SELECT \"id\" FROM \"%1\" WHERE \"id\" = ? WITH LOCK").arg(tabela), {id}, erro)) return false;
    // Through the Qt driver the row is taken as it is fetched: that is where another station's
    // hold is met, and the fetch's failure is the answer.
    while (q.next()) {
    }
    if (const QSqlError e = q.q().lastError(); !emTransacaoNativa(db) && e.isValid()) {
        if (erro) *erro = textoErroBanco(db, e);
        return false;
    }
    return true;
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
// The server answers a row still held when the wait ran out as it answers one changed by a
// transaction that ended meanwhile: a conflict met once the unit of work has spent the wait is
// the row held, told at once instead of waited for again.
bool repetirEmConflito(int tentativas, const std::function<bool(QString*, bool*)>& tentar, const QString& ocupada,
                       QString* erro)
{
    QString motivo;
    QElapsedTimer desde;
    desde.start();
    bool conflito = false;
    for (int i = 0; i < std::max(1, tentativas); ++i) {
        bool definitivo = false;
        conflitoNaThread = false;
        motivo.clear();
        if (tentar(&motivo, &definitivo)) {
            conflitoNaThread = false;
            return true;
        }
        conflito = conflitoNaThread || erroConflitoConcorrente(motivo);
        conflitoNaThread = false;
        if (definitivo || !conflito) break;
        if (i + 1 >= std::max(1, tentativas) || desde.elapsed() >= kEsperaLinhaOcupadaMs - kFolgaEsperaMs) break;
        // The other station's transaction has just ended: going again at once takes the row
        // before that station's next transaction does; after a few meetings a short pause
        // keeps the two from meeting again and again.
        if (i >= 2) QThread::msleep(static_cast<unsigned long>(1 + (i % 8)));
    }
    // The record's own message when a step said it (the sale's, the register's), else the
    // transaction's, in the user's words instead of the server's.
    if (conflito && (motivo.isEmpty() || erroConflitoConcorrente(motivo)))
        motivo = ocupada.isEmpty() ? mensagemRegistroOcupado() : ocupada;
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
bool transacaoDoDriver(QSqlDatabase db, const PassosTransacao& passos, QString* erro, int tentativas, const QString& ocupada)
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
        ocupada, erro);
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

// Reads and writes with the isolation and the bounded wait of the Qt driver's transactions
// (kTpbEscrita), so that conflicts, and what is done again after them, go the same way.
bool iniciarEscrita(ISC_STATUS* st, isc_db_handle* anexo, isc_tr_handle* tr)
{
    isc_start_transaction(st, tr, 1, anexo, static_cast<unsigned short>(sizeof(kTpbEscrita)), kTpbEscrita);
    return !falhou(st);
}

// The server's failure as the user reads it: the unreachable server's message when the
// connection went, else the server's text.
QString textoFalhaNativa(const ISC_STATUS* st)
{
    const QString texto = textoStatus(st);
    if (erroConflitoConcorrente(texto)) return textoConflitoParaUsuario(texto);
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
bool transacaoPropria(QSqlDatabase db, const PassosTransacao& passos, QString* erro, int tentativas, const QString& ocupada)
{
    if (emTransacaoNativa(db)) return passosNaNativa(db, passos, erro);
    // Another database (SQLite), a closed connection or a Qt transaction of the caller's open
    // on it: the driver's own transaction, whose behaviour for those cases is the known one.
    // Only where a Qt statement on the connection is refused while it runs (driverFirebird.h).
    isc_db_handle anexo = ehFirebird(db) && ehDriverFirebirdGuardado(db.driver()) ? anexoDe(db) : 0;
    if (!anexo || DeclaracoesDaTransacao::abertaEm(db)) return transacaoDoDriver(db, passos, erro, tentativas, ocupada);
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
        ocupada, erro);
}
}

bool Transacao::executar(QSqlDatabase db, const PassosTransacao& passos, QString* erro) const
{
    // Inside the data layer's transaction on this connection, of either kind: part of it.
    if (emTransacaoNativa(db) || DeclaracoesDaTransacao::abertaEm(db)) return passosNaNativa(db, passos, erro);
    return propria ? transacaoPropria(db, passos, erro, tentativas, ocupada) : transacaoDoDriver(db, passos, erro, tentativas, ocupada);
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
