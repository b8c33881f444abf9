#include "core/data/conexao/bancoInterno.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdlib>

using namespace bancoInterno;

namespace {
constexpr qint64 kLeituraOciosaMs = 1000;
// Statements kept prepared on one thread's attachment at most.
constexpr size_t kDeclaracoesMantidas = 256;
}

namespace bancoInterno {
// Reading only, each statement seeing what was committed when it runs; such a transaction
// keeps no old record versions alive either.
bool iniciarLeitura(ISC_STATUS* st, isc_db_handle* anexo, isc_tr_handle* tr)
{
    static const char tpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version,
                               isc_tpb_nowait};
    isc_start_transaction(st, tr, 1, anexo, static_cast<unsigned short>(sizeof(tpb)), tpb);
    return !falhou(st);
}

// Reading only, every statement seeing the database as it was when the transaction began: the
// rows of a long list are one consistent picture, as a Qt query's default transaction gives.
bool iniciarLeituraInstantanea(ISC_STATUS* st, isc_db_handle* anexo, isc_tr_handle* tr)
{
    static const char tpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_concurrency, isc_tpb_nowait};
    isc_start_transaction(st, tr, 1, anexo, static_cast<unsigned short>(sizeof(tpb)), tpb);
    return !falhou(st);
}

void encerrarLeitura(isc_tr_handle* tr)
{
    ISC_STATUS_ARRAY st{};
    if (*tr) isc_commit_transaction(st, tr);
    if (*tr) isc_rollback_transaction(st, tr);
}

std::unique_ptr<DeclaracaoPreparada> prepararDeclaracao(isc_db_handle* anexo, const QString& sql, QString* erro,
                                                        isc_tr_handle* naTransacao, bool* semLeitura)
{
    auto d = std::make_unique<DeclaracaoPreparada>();
    ISC_STATUS_ARRAY st{};
    // A statement is not bound to the transaction it is prepared in: one already open serves,
    // else a short read of its own.
    isc_tr_handle propria = 0;
    isc_tr_handle* tr = naTransacao ? naTransacao : &propria;
    auto falha = [&]() -> std::unique_ptr<DeclaracaoPreparada> {
        if (erro) *erro = textoStatus(st);
        encerrarLeitura(&propria);
        return nullptr;
    };
    if (!naTransacao && !iniciarLeitura(st, anexo, &propria)) return falha();
    isc_dsql_allocate_statement(st, anexo, &d->stmt);
    if (falhou(st)) return falha();
    d->saida = novaDescricao(1);
    const QByteArray texto = sql.toUtf8();
    isc_dsql_prepare(st, tr, &d->stmt, 0, texto.constData(), SQL_DIALECT_V6, d->saida);
    if (falhou(st)) return falha();
    if (d->saida->sqld > d->saida->sqln) {
        const short n = d->saida->sqld;
        std::free(d->saida);
        d->saida = novaDescricao(n);
        isc_dsql_describe(st, &d->stmt, SQL_DIALECT_V6, d->saida);
        if (falhou(st)) return falha();
    }
    d->entrada = novaDescricao(1);
    isc_dsql_describe_bind(st, &d->stmt, SQL_DIALECT_V6, d->entrada);
    if (falhou(st)) return falha();
    if (d->entrada->sqld > d->entrada->sqln) {
        const short n = d->entrada->sqld;
        std::free(d->entrada);
        d->entrada = novaDescricao(n);
        isc_dsql_describe_bind(st, &d->stmt, SQL_DIALECT_V6, d->entrada);
        if (falhou(st)) return falha();
    }
    const char pedido[] = {isc_info_sql_stmt_type};
    char resposta[16] = {};
    isc_dsql_sql_info(st, &d->stmt, sizeof(pedido), pedido, sizeof(resposta), resposta);
    if (falhou(st)) return falha();
    if (resposta[0] == isc_info_sql_stmt_type)
        d->tipo = static_cast<int>(isc_vax_integer(resposta + 3, static_cast<short>(isc_vax_integer(resposta + 1, 2))));
    encerrarLeitura(&propria);
    if (!prepararSaidas(d.get(), erro, semLeitura)) return nullptr;
    return d;
}

// The statement of the text kept on the attachment, prepared now (in tr when given) when there
// is none, which *recente then says; nullptr with the reason when it does not prepare.
DeclaracaoPreparada* declaracaoMantida(std::map<QString, std::unique_ptr<DeclaracaoPreparada>>& preparadas,
                                       isc_db_handle* anexo, const QString& sql, isc_tr_handle* tr, bool* recente,
                                       QString* erro, bool* semLeitura)
{
    std::unique_ptr<DeclaracaoPreparada>& d = preparadas[sql];
    *recente = !d;
    if (!d && !(d = prepararDeclaracao(anexo, sql, erro, tr, semLeitura))) {
        preparadas.erase(sql);
        return nullptr;
    }
    return d.get();
}
}

namespace {
// This thread's Firebird attachment, its kept statements dropped when they are not of it; 0 with
// the reason when the connection is not open.
isc_db_handle anexoDasPreparadas(TformBanco& banco, TformBanco::PorThread& t, QString* erro)
{
    const QSqlDatabase db = banco.Banco();
    const isc_db_handle anexo = anexoDe(db);
    if (!anexo) {
        if (erro) *erro = db.isOpen() ? QStringLiteral("Conexão sem anexo do Firebird.") : t.erro;
        return 0;
    }
    // The connection was closed and opened again outside this module: its statements went with it.
    if (t.anexoPreparadas != anexo) t.largarPreparadas();
    t.anexoPreparadas = anexo;
    return anexo;
}
}

bool TformBanco::linhaPreparada(const QString& sql, const QVariantList& valores, QVariantList* linha, QString* erro)
{
    linha->clear();
    QList<QVector<QVariant>> linhas;
    if (!executarPreparada(sql, valores, false, nullptr, &linhas, erro)) return false;
    if (!linhas.isEmpty()) *linha = QVariantList(linhas.first().cbegin(), linhas.first().cend());
    return true;
}

bool TformBanco::linhasPreparadas(const QString& sql, const QVariantList& valores, QStringList* campos,
                                  QList<QVector<QVariant>>* linhas, QString* erro)
{
    return executarPreparada(sql, valores, true, campos, linhas, erro);
}


bool TformBanco::percorrerPreparada(const QString& sql, const QVariantList& valores,
                                    const std::function<void(const QStringList&)>& aoAbrir,
                                    const std::function<bool(QVector<QVariant>&)>& aoLer, QString* erro,
                                    bool* semLeitura)
{
    if (semLeitura) *semLeitura = false;
    PorThread& t = local();
    isc_db_handle anexo = anexoDasPreparadas(*this, t, erro);
    if (!anexo) return false;
    if (t.semLeituraPropria.count(sql)) {
        if (semLeitura) *semLeitura = true;
        if (erro) *erro = QStringLiteral("Consulta com colunas sem leitura própria.");
        return false;
    }
    t.limitarPreparadas(sql);

    for (int tentativa = 0;; ++tentativa) {
        ISC_STATUS_ARRAY st{};
        isc_tr_handle tr = 0;
        if (!iniciarLeituraInstantanea(st, &anexo, &tr)) {
            if (erro) *erro = textoStatus(st);
            return false;
        }
        // A new statement is prepared in the reading's own transaction.
        bool recente = false, semColunas = false;
        DeclaracaoPreparada* d = declaracaoMantida(t.preparadas, &anexo, sql, &tr, &recente, erro, &semColunas);
        // What opens no cursor (a procedure's single row) is the driver's to run.
        if (d && d->tipo != isc_info_sql_stmt_select && d->tipo != isc_info_sql_stmt_select_for_upd) {
            t.preparadas.erase(sql);
            d = nullptr;
            semColunas = true;
            if (erro) *erro = QStringLiteral("Instrução sem cursor.");
        }
        std::vector<QByteArray> textos;
        std::vector<short> nulos;
        if (!d || !vincularValores(d, valores, &textos, &nulos, erro)) {
            encerrarLeitura(&tr);
            if (semColunas) t.semLeituraPropria.insert(sql);
            if (semLeitura) *semLeitura = semColunas;
            return false;
        }
        isc_dsql_execute(st, &tr, &d->stmt, SQL_DIALECT_V6, d->entrada);
        if (falhou(st)) {
            const QString texto = textoStatus(st);
            encerrarLeitura(&tr);
            // A statement kept from before may have lost its attachment: prepared again once.
            if (!recente && tentativa == 0) {
                t.preparadas.erase(sql);
                continue;
            }
            if (erro) *erro = texto;
            return false;
        }
        QStringList campos;
        for (short i = 0; i < d->saida->sqld; ++i) {
            const XSQLVAR& v = d->saida->sqlvar[i];
            campos << QString::fromUtf8(v.aliasname, v.aliasname_length).simplified();
        }
        aoAbrir(campos);
        ISC_STATUS f = 0;
        bool parou = false;
        while (!parou && (f = isc_dsql_fetch(st, &d->stmt, SQLDA_VERSION1, d->saida)) == 0) {
            QVector<QVariant> linha = linhaDaSaida(d);
            parou = !aoLer(linha);
        }
        const bool leu = parou || (f == 100 && !falhou(st));
        const QString texto = leu ? QString() : textoStatus(st);
        ISC_STATUS_ARRAY fechar{};
        isc_dsql_free_statement(fechar, &d->stmt, DSQL_close);
        encerrarLeitura(&tr);
        if (!leu && erro) *erro = texto;
        return leu;
    }
}

bool TformBanco::naThreadPrincipal()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void TformBanco::agendarFimLeitura(PorThread& t)
{
    t.ultimaLeituraMantida = relogioMonotonicoMs();
    if (t.fimLeituraAgendado) return;
    t.fimLeituraAgendado = true;
    QTimer::singleShot(kLeituraOciosaMs, QCoreApplication::instance(), [this] { conferirFimLeitura(); });
}

void TformBanco::conferirFimLeitura()
{
    PorThread& t = local();
    const qint64 ociosa = relogioMonotonicoMs() - t.ultimaLeituraMantida;
    if (t.leituraMantida && ociosa < kLeituraOciosaMs) {
        QTimer::singleShot(kLeituraOciosaMs - ociosa, QCoreApplication::instance(), [this] { conferirFimLeitura(); });
        return;
    }
    t.fimLeituraAgendado = false;
    t.encerrarLeituraMantida();
}

bool TformBanco::executarPreparada(const QString& sql, const QVariantList& valores, bool varias, QStringList* campos,
                                   QList<QVector<QVariant>>* linhas, QString* erro)
{
    linhas->clear();
    if (campos) campos->clear();
    PorThread& t = local();
    isc_db_handle anexo = anexoDasPreparadas(*this, t, erro);
    if (!anexo) return false;
    // The main thread's kept read ends on a timer once reads stop; another thread's (a server's
    // request, the print queue) has no event loop to run one: it ends at the thread's next read
    // after as long a pause, or with the thread's connection. Read-only and read-committed, a
    // kept read holds back no record versions however long it stays open.
    const bool principal = naThreadPrincipal();
    if (!principal && t.leituraMantida && relogioMonotonicoMs() - t.ultimaLeituraMantida >= kLeituraOciosaMs)
        t.encerrarLeituraMantida();

    for (int tentativa = 0;; ++tentativa) {
        bool recente = false;
        DeclaracaoPreparada* d = declaracaoMantida(t.preparadas, &anexo, sql, nullptr, &recente, erro);
        if (!d) return false;
        std::vector<QByteArray> textos;
        std::vector<short> nulos;
        if (!vincularValores(d, valores, &textos, &nulos, erro)) return false;
        ISC_STATUS_ARRAY st{};
        isc_tr_handle& tr = t.leituraMantida;
        if (!tr && !iniciarLeitura(st, &anexo, &tr)) {
            if (erro) *erro = textoStatus(st);
            return false;
        }
        // A kept transaction that saw a failure is not trusted with the next read.
        const auto fecharLeitura = [&](bool falha) {
            if (falha) t.encerrarLeituraMantida();
            else if (principal) agendarFimLeitura(t);
            else t.ultimaLeituraMantida = relogioMonotonicoMs();
        };
        // One row: a singleton read in the same call; several: a cursor read to its end.
        const ISC_STATUS r = varias ? isc_dsql_execute(st, &tr, &d->stmt, SQL_DIALECT_V6, d->entrada)
                                    : isc_dsql_execute2(st, &tr, &d->stmt, SQL_DIALECT_V6, d->entrada, d->saida);
        // A singleton read of no row answers 100 with "fetch past the last record" in the
        // status: that is the empty answer, not an error.
        if (!varias && (r == 100 || (st[0] == 1 && st[1] == isc_stream_eof))) {
            fecharLeitura(false);
            return true;
        }
        if (falhou(st)) {
            const QString texto = textoStatus(st);
            fecharLeitura(true);
            // A statement kept from before may have lost its attachment: prepared again once.
            if (!recente && tentativa == 0) {
                t.preparadas.erase(sql);
                continue;
            }
            if (erro) *erro = texto;
            return false;
        }
        const auto lerLinha = [&] { linhas->append(linhaDaSaida(d)); };
        if (!varias) {
            if (r != 100) lerLinha();
            fecharLeitura(false);
            return true;
        }
        if (campos)
            for (short i = 0; i < d->saida->sqld; ++i) {
                const XSQLVAR& v = d->saida->sqlvar[i];
                *campos << QString::fromUtf8(v.aliasname, v.aliasname_length);
            }
        ISC_STATUS f = 0;
        while ((f = isc_dsql_fetch(st, &d->stmt, SQLDA_VERSION1, d->saida)) == 0) lerLinha();
        const bool leu = f == 100 && !falhou(st);
        const QString texto = leu ? QString() : textoStatus(st);
        ISC_STATUS_ARRAY fechar{};
        isc_dsql_free_statement(fechar, &d->stmt, DSQL_close);
        fecharLeitura(!leu);
        if (!leu) {
            linhas->clear();
            if (erro) *erro = texto;
            return false;
        }
        return true;
    }
}

QString TformBanco::planoPreparada(const QString& sql, QString* erro)
{
    isc_db_handle anexo = anexoDe(Banco());
    if (!anexo) {
        if (erro) *erro = local().erro;
        return {};
    }
    std::unique_ptr<DeclaracaoPreparada> d = prepararDeclaracao(&anexo, sql, erro);
    if (!d) return {};
    const char pedido[] = {isc_info_sql_get_plan};
    std::vector<char> resposta(16384);
    ISC_STATUS_ARRAY st{};
    isc_dsql_sql_info(st, &d->stmt, sizeof(pedido), pedido, static_cast<short>(resposta.size()), resposta.data());
    if (falhou(st) || resposta[0] != isc_info_sql_get_plan) {
        if (erro) *erro = textoStatus(st);
        return {};
    }
    const int tamanho = isc_vax_integer(resposta.data() + 1, 2);
    return QString::fromUtf8(resposta.data() + 3, tamanho).trimmed();
}

void TformBanco::PorThread::limitarPreparadas(const QString& sql)
{
    if (preparadas.size() >= kDeclaracoesMantidas && !preparadas.count(sql)) preparadas.clear();
    if (semLeituraPropria.size() >= kDeclaracoesMantidas) semLeituraPropria.clear();
}
