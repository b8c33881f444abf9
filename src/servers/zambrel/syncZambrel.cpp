/*
 * Keeps the local database and the cloud in step from a background thread and recovers single
 * orders. Each cycle pushes local changes, pulls the order tables one by one, queues unprinted
 * orders and, every tenth time, compares the open sales. Printing and that comparison both fetch
 * an order through funcaoSincronizarPedido when part of it is not here. The status text, the set
 * of orders already fetched and the thread's state each have their own mutex. A stop is signalled
 * twice: parando ends the pause, cancelado cuts the cycle in hand.
 */
#include "servers/zambrel/syncZambrel.h"

#include "core/data/conexao/funcaoExecutarSQL.h"
#include "core/data/funcaoCarimbo.h"
#include "core/data/conexao/uBanco.h"
#include "core/data/statusComercio.h"
#include "core/settings/funcaoConfigINI.h"
#include "core/session/uVariaveisGlobais.h"
#include "servers/comum/logServidor.h"
#include "servers/zambrel/pedidos/impressaoZambrel.h"
#include "sync/estadoSync.h"
#include "sync/funcaoSyncEnvia.h"
#include "sync/funcaoSyncRecebe.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlError>
#include <QSqlQuery>
#include <QTime>

#include <QSet>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {
// A short form for log lines: "a3f9c21b" gives "A3F9C". Two sales can share it, so it must not be
// used to look one up.
QString codigo(const QString& id) { return id.left(5).toUpper(); }

// The value comes already wrapped in its Firestore type, such as {"stringValue":"abc"}, because
// the service compares type and value together.
QJsonObject filtroIgual(const char* campo, const QJsonObject& valor)
{
    return QJsonObject{{"fieldFilter", QJsonObject{{"field", QJsonObject{{"fieldPath", campo}}}, {"op", "EQUAL"}, {"value", valor}}}};
}

QString consultaIgual(const QString& colecao, const char* campo, const QString& valor)
{
    // Built as JSON objects instead of joined text, so quotes in the value are escaped. No limit
    // is set: every matching document is asked for.
    const QJsonObject q{{"from", QJsonArray{QJsonObject{{"collectionId", colecao}}}},
                        {"where", filtroIgual(campo, QJsonObject{{"stringValue", valor}})}};
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"structuredQuery", q}}).toJson(QJsonDocument::Compact));
}

QJsonObject camposDe(const QJsonValue& elemento)
{
    // Qt gives an empty object for a missing key, so an element without a document ends as an
    // empty result. Firestore sends such an element when a query matches nothing, and callers must
    // test for it.
    return elemento.toObject().value("document").toObject().value("fields").toObject();
}

bool existe(const QSqlDatabase& db, const QString& sql, const QString& id)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(sql);
    q.addBindValue(id);
    // A failed query throws instead of answering false, so the caller can tell a database error
    // from a row that is not there.
    if (!q.exec()) throw std::runtime_error(q.lastError().text().toStdString());
    return q.next();
}
}

const QStringList& tabelasSyncZambrel()
{
    // Lines and entries also come before comercios, so a sale is pulled after the rows that belong
    // to it.
    static const QStringList t{"enderecos", "comerciositens", "lancamentos", "comercios", "caixas", "pessoas", "estoques"};
    return t;
}

int gravarDocumentosNuvem(const ContextoSync& c, const QString& tabela, const QJsonArray& resposta)
{
    int n = 0;
    for (const QJsonValue& v : resposta) {
        const QJsonObject campos = camposDe(v);
        // Elements without fields are skipped and documents FirebaseToDb answers false for are not
        // counted, so the result can be lower than the size of the answer.
        if (!campos.isEmpty() && FirebaseToDb(c.db, tabela, campos, 1)) ++n;
    }
    return n;
}

void funcaoSincronizarPedido(const ContextoSync& c, const QString& comercioId)
{
    // An empty id would turn the filters below into a search for documents whose field is empty.
    if (comercioId.isEmpty()) return;
    // Fetches and stores one collection. It catches its own errors, so a failed address does not
    // keep the lines and entries from being tried.
    const auto puxar = [&](const QString& colecao, const char* campo, const QString& valor) -> std::optional<QJsonArray> {
        try {
            const auto r = syncExecutarConsulta(c, colecao, consultaIgual(colecao, campo, valor));
            if (r) gravarDocumentosNuvem(c, colecao, *r);
            return r;
        } catch (const std::exception& e) {
            registrarLogServidor("Pedido #" + codigo(comercioId) + ": " + QString::fromUtf8(e.what()));
            return std::nullopt;
        }
    };
    // An address points to its sale through origemid, the lines and entries through comercioid.
    puxar("enderecos", "origemid", comercioId);
    puxar("comerciositens", "comercioid", comercioId);
    puxar("lancamentos", "comercioid", comercioId);
    try {
        // Fetched without puxar, which would store the sale at once: its pessoaid is needed first.
        // If the cloud has no such sale, the rows stored above stay.
        const auto venda = syncExecutarConsulta(c, "comercios", consultaIgual("comercios", "id", comercioId));
        if (!venda || venda->isEmpty() || camposDe(venda->first()).isEmpty()) return;
        // The customer before the sale, so the sale never names a person not here yet.
        const QString pessoa = camposDe(venda->first()).value("pessoaid").toObject().value("stringValue").toString();
        if (!pessoa.isEmpty()) puxar("pessoas", "id", pessoa);
        gravarDocumentosNuvem(c, "comercios", *venda);
    } catch (const std::exception& e) {
        registrarLogServidor("Pedido #" + codigo(comercioId) + ": " + QString::fromUtf8(e.what()));
    }
}

namespace {
// The sales whose order was pulled from the cloud: one still without its address is not asked
// for again, neither every cycle nor after a restart of the program (it restarts itself every
// 50 minutes), since each pull is four or five queries. One id a line in the settings folder,
// read at the first use after a start.
struct PedidosConsultados
{
    // Held from the lookup to the file write, so two callers cannot both be told that the same
    // sale is new.
    std::mutex trava;
    QString arquivo; // the file the set was read from; empty: not read since the start
    QSet<QString> ids;
};
PedidosConsultados& consultados()
{
    static PedidosConsultados c;
    return c;
}
// True the first time for a sale; it is then remembered, also in the file.
bool primeiraConsulta(const QString& comercioId)
{
    PedidosConsultados& c = consultados();
    std::lock_guard l(c.trava);
    const QString arquivo = caminhoArquivoINI(QStringLiteral("pedidos-consultados-zambrel.txt"));
    // True at the first use, after esquecerPedidosConsultados and when the settings path changes.
    // A file that cannot be opened leaves the set empty and is not tried again on the next call.
    if (c.arquivo != arquivo) {
        c.arquivo = arquivo;
        c.ids.clear();
        QFile f(arquivo);
        if (f.open(QIODevice::ReadOnly | QIODevice::Text))
            for (const QByteArray& linha : f.readAll().split('\n'))
                if (!linha.trimmed().isEmpty()) c.ids.insert(QString::fromLatin1(linha.trimmed()));
    }
    if (c.ids.contains(comercioId)) return false;
    // Sales stay open for days at most; a set this large is mostly closed ones.
    const bool recomecar = c.ids.size() >= 20000;
    if (recomecar) c.ids.clear();
    c.ids.insert(comercioId);
    QFile f(arquivo);
    // Normally one line is appended. At 20000 ids the set and the file start over with just this
    // sale, so an older one still open may be pulled once more.
    const QIODevice::OpenMode modo = recomecar ? QIODevice::WriteOnly | QIODevice::Truncate : QIODevice::Append;
    if (f.open(modo | QIODevice::Text)) {
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        f.write(comercioId.toLatin1() + '\n');
    } else registrarLogServidor("Não foi possível gravar " + arquivo + ": " + f.errorString());
    // Also true when the file could not be written: the sale is then remembered only until the
    // program ends.
    return true;
}
}

void esquecerPedidosConsultados()
{
    PedidosConsultados& c = consultados();
    std::lock_guard l(c.trava);
    // The empty path is the mark that makes the next check read the file again; the file itself is
    // left alone.
    c.arquivo.clear();
    c.ids.clear();
}

bool funcaoVerificarEndereco(const ContextoSync& c, const QString& comercioId)
{
    try {
        QSqlQuery q(c.db);
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("SELECT \"entregatipo\" FROM \"comercios\" WHERE \"id\" = ?"));
        q.addBindValue(comercioId);
        if (!q.exec()) return false;
        // Any entregatipo but 0 needs no address. NULL reads as 0, so such a sale is treated as a
        // delivery.
        if (q.next() && q.value(0).toInt() != 0) return true;
        if (existe(c.db, QStringLiteral("SELECT 1 FROM \"enderecos\" WHERE \"id\" = ?"), comercioId)) return true;
    } catch (const std::exception&) {
        // A database error is no sign of a missing address, so it does not set off a pull.
        return false;
    }
    // The sale is marked before the pull runs, so a pull that fails is not repeated from here. The
    // answer is false even if this pull brought the address.
    if (primeiraConsulta(comercioId)) funcaoSincronizarPedido(c, comercioId);
    return false;
}

int funcaoImpressaoAutomatica(const ContextoSync& c)
{
    const OpcoesImpressaoZambrel opcoes = lerOpcoesImpressaoZambrel();
    if (!opcoes.imprimirNovosPedidos) return 0;
    QSqlQuery q(c.db);
    q.setForwardOnly(true);
    // DISTINCT because a sale with three unprinted lines would otherwise come three times.
    // COALESCE because NULL <> 3 is not true in SQL, and a line without a tipo would be lost.
    q.prepare(QStringLiteral("SELECT DISTINCT i.\"comercioid\" FROM \"comerciositens\" i JOIN \"comercios\" c ON c.\"id\" = i.\"comercioid\" "
                             "WHERE i.\"impresso\" = 0 AND i.\"status\" = 1 AND COALESCE(i.\"tipo\", 0) <> 3 AND i.\"entrega\" = 'SOLICITADO' "
                             "AND i.\"origem\" <> 'DESKTOP' AND c.\"status\" = ? AND c.\"empresaid\" = ?"));
    q.addBindValue(kStatusComercioAberto);
    q.addBindValue(lerSessao(&TSessaoGlobal::empresaId));
    if (!q.exec()) throw std::runtime_error(q.lastError().text().toStdString());
    QStringList ids;
    while (q.next()) ids << q.value(0).toString();
    // The ids are collected and the read is closed before the loop, which runs other statements
    // and may write on this same connection.
    q.finish();
    if (ids.isEmpty()) registrarLogServidor(QStringLiteral("Sem pedidos pendentes para impressão..."));
    int n = 0;
    for (const QString& id : ids) {
        // Sales not reached keep impresso 0, so the query finds them again in a later cycle.
        if (syncCancelado(c)) break;
        registrarLogServidor("Acionando a impressão do pedido #" + codigo(id));
        // A missing address is only logged; the ticket is queued all the same.
        if (!funcaoVerificarEndereco(c, id)) registrarLogServidor("Endereço do pedido #" + codigo(id) + " ausente.");
        FilaImpressaoZambrel::instancia().pedir(TipoImpressaoZambrel::Producao, id, opcoes.imprimirCupomEntregas);
        ++n;
    }
    return n;
}

void funcaoResetarDataSincronizacao(const ContextoSync& c, const QString& tabela, const QString& data)
{
    recuarUltimoSync(c, tabela, data);
}

int verificarConflitosVendasAbertas(const ContextoSync& c)
{
    registrarLogServidor(QStringLiteral("Buscando informações em Nuvem..."));
    // Firestore's JSON form carries integers as text, hence "0" inside integerValue. A stringValue
    // of "0" would not match a numeric field.
    const auto inteiro = [](const char* campo, const char* valor) {
        return QJsonObject{{"fieldFilter", QJsonObject{{"field", QJsonObject{{"fieldPath", campo}}},
                                                       {"op", "EQUAL"},
                                                       {"value", QJsonObject{{"integerValue", valor}}}}}};
    };
    const QJsonObject q{{"from", QJsonArray{QJsonObject{{"collectionId", "comercios"}}}},
                        {"where", QJsonObject{{"compositeFilter", QJsonObject{{"op", "AND"},
                                                                              {"filters", QJsonArray{inteiro("status", "0"), inteiro("tipo", "0")}}}}}},
                        {"limit", 100}};
    const auto resposta = syncExecutarConsulta(c, "comercios", QString::fromUtf8(QJsonDocument(QJsonObject{{"structuredQuery", q}}).toJson(QJsonDocument::Compact)));
    if (!resposta) {
        if (SessaoGlobal.modoProducao.load() == 0) registrarLogServidor(QStringLiteral("Erro 52: Array do Firebase vazio."));
        return -1;
    }
    // Elements without fields are left out before counting, or an answer that matched nothing
    // would pass for one open sale.
    QList<QJsonObject> vendas;
    for (const QJsonValue& v : *resposta)
        if (!camposDe(v).isEmpty()) vendas << camposDe(v);
    if (vendas.isEmpty()) return 0;
    registrarLogServidor(QStringLiteral("Existem %1 negociações abertas...").arg(vendas.size()));
    int n = 0;
    for (const QJsonObject& f : vendas) {
        if (syncCancelado(c)) break;
        const QString id = f.value("id").toObject().value("stringValue").toString();
        const QString abertura = f.value("abertura").toObject().value("stringValue").toString();
        // Empty ids and ids over 32 characters are skipped before the count, so they are not part
        // of the result.
        if (id.isEmpty() || id.size() > 32) continue;
        // Each sale has its own try: an error is logged and the next sale is still checked. The
        // count goes up first, so a sale that failed counts too.
        try {
            ++n;
            QSqlQuery l(c.db);
            l.setForwardOnly(true);
            l.prepare(QStringLiteral("SELECT \"status\" FROM \"comercios\" WHERE \"id\" = ?"));
            l.addBindValue(id);
            if (!l.exec()) throw std::runtime_error(l.lastError().text().toStdString());
            if (!l.next()) {
                // This order is fetched at once; moving the watermarks back then lets the regular
                // pull go over everything else since that day.
                funcaoSincronizarPedido(c, id);
                // Without an opening date there is no day to go back to: the watermarks stay.
                if (abertura.size() < 10) continue;
                // Relies on abertura beginning with yyyy-MM-dd. Cutting at ten characters drops
                // the time, so the whole opening day is covered, not just what followed this sale.
                const QString data = abertura.left(10) + "T00:00:00.000Z";
                registrarLogServidor("Pedido #" + codigo(id) + " não encontrado localmente, resetando sincronização para " + data + "...");
                for (const char* t : {"comercios", "comerciositens", "enderecos", "lancamentos"}) funcaoResetarDataSincronizacao(c, t, data);
                continue;
            }
            if (l.value(0).toInt() != 0) {
                // The read is closed before the transaction below writes to the same table on the
                // same connection.
                l.finish();
                // The local state goes up again and wins: the cloud still shows the sale open.
                // Stamped as every write is, so the sale's rows are newer than the cloud's too.
                const bool ok = Transacao{}.executar(c.db, [&](QSqlDatabase& db, QString* e) {
                    // The empty set of changes alters no column of its own; the call is made for
                    // the stamp that every write gets.
                    if (!atualizarLinha(db, QStringLiteral("comercios"), id, {}, e)) return false;
                    QVariantMap carimbo;
                    // One stamp serves both tables, so the sale's lines and entries carry the same
                    // dataupdate.
                    carimbarLinha(carimbo, db);
                    for (const char* tabela : {"comerciositens", "lancamentos"}) {
                        QSqlQuery u(db);
                        // A table name cannot be bound as a parameter, so it is put into the text;
                        // it comes from the literal list above, while the values are bound.
                        if (!executarSQL(u, QStringLiteral("UPDATE \"%1\" SET \"dataupdate\" = ?, \"sincronizado\" = ? WHERE \"comercioid\" = ?")
                                                .arg(QLatin1String(tabela)),
                                         {carimbo.value("dataupdate"), carimbo.value("sincronizado"), id}, e))
                            return false;
                    }
                    return true;
                });
                // Thrown so that the catch below logs it and the loop goes on with the next sale.
                if (!ok) throw std::runtime_error("não foi possível marcar o pedido para envio");
                registrarLogServidor("Correção aplicada ao pedido: #" + codigo(id));
            } else {
                registrarLogServidor("OK! Pedido #" + codigo(id) + " está aberto...");
            }
        } catch (const std::exception& e) {
            registrarLogServidor("Erro 84: " + QString::fromUtf8(e.what()));
        }
    }
    return n;
}

namespace {
std::mutex& travaSituacao()
{
    static std::mutex m;
    return m;
}
// Hands out a reference, so the caller must hold travaSituacao for as long as it reads or writes
// the text.
QString& situacao()
{
    static QString s = QStringLiteral("Sincronização: não iniciada.");
    return s;
}

// The first table of the cycle whose push or pull failed, with its reason; empty when none.
QString falhaDoCiclo(const ContextoSync& c, bool envioFalhou, const QStringList& recebimentosFalhos)
{
    const QMap<QString, EstadoTabelaSync> estados = lerEstadoSync(c);
    // The stored reasons are read only when this cycle's push failed, so one left from earlier is
    // not reported as new. QMap walks its keys in order: of several failed tables the
    // alphabetically first is named.
    if (envioFalhou)
        for (auto it = estados.cbegin(); it != estados.cend(); ++it)
            if (!it->falhaEnvio.isEmpty()) return "envio de " + it.key() + " falhou em " + it->falhaEnvio;
    for (const QString& t : recebimentosFalhos)
        if (!estados.value(t).falhaRecebimento.isEmpty()) return "recebimento de " + t + " falhou em " + estados.value(t).falhaRecebimento;
    // A failure without a stored reason still gets a general text, because an empty result means
    // that nothing failed.
    return envioFalhou || !recebimentosFalhos.isEmpty() ? QStringLiteral("a nuvem não respondeu como esperado") : QString();
}
}

QString situacaoSincronizacaoZambrel()
{
    std::lock_guard l(travaSituacao());
    return situacao();
}

void definirSituacaoSincronizacaoZambrel(const QString& texto)
{
    std::lock_guard l(travaSituacao());
    situacao() = texto;
}

// trava guards parando, terminou and ciclos. segundos is set before the thread starts and not
// changed afterwards, so it is read without the lock.
struct TSincronizacaoThread::Estado
{
    int segundos = 60;
    std::mutex trava;
    std::condition_variable sinal;
    bool parando = false;
    bool terminou = false;
    int ciclos = 0;
    std::thread fio;
    // Atomic and shared because it is handed to the sync context: a running step can see the stop
    // without taking trava, which the cycle does not hold.
    const std::shared_ptr<std::atomic<bool>> cancelado = std::make_shared<std::atomic<bool>>(false);

    void ciclo(int numero)
    {
        const QString hora = QTime::currentTime().toString(QStringLiteral("hh:mm:ss"));
        // Tested in each cycle, so a login made later is picked up by the next one without
        // restarting the thread.
        if (lerSessao(&TSessaoGlobal::firebaseIdToken).isEmpty()) {
            registrarLogServidor(QStringLiteral("Erro 68: Login de Administrador não definido."));
            definirSituacaoSincronizacaoZambrel(QStringLiteral("Sincronização parada: login de administrador não definido."));
            return;
        }
        try {
            // The context is made inside the thread because a Qt database connection may only be
            // used by the thread that opened it.
            ContextoSync c = contextoSyncSessao();
            c.cancelado = cancelado;
            if (!c.db.isOpen()) throw std::runtime_error(formBanco().ultimoErro().toStdString());
            registrarLogServidor(QStringLiteral("Enviando dados..."));
            const bool envioFalhou = SyncEnvia(c) < 0;
            // The cloud out of reach: every pull would only wait for the same time-out.
            const bool semNuvem = envioFalhou && falhaDeConexaoSync(ultimoMotivoSync());
            registrarLogServidor(QStringLiteral("Dados Enviados..."));
            registrarLogServidor(QStringLiteral("Recebendo dados..."));
            QStringList recebimentosFalhos;
            for (const QString& t : tabelasSyncZambrel()) {
                if (semNuvem || syncCancelado(c)) break;
                // A table that fails for another reason is noted and the next one is tried; only a
                // lost connection ends the pulls.
                if (SyncRecebe(c, t) < 0) {
                    recebimentosFalhos << t;
                    if (falhaDeConexaoSync(ultimoMotivoSync())) break;
                }
            }
            registrarLogServidor(QStringLiteral("Dados Recebidos..."));
            const QString falha = falhaDoCiclo(c, envioFalhou, recebimentosFalhos);
            if (!falha.isEmpty()) registrarLogServidor("Sincronização com falha: " + falha);
            definirSituacaoSincronizacaoZambrel(falha.isEmpty() ? "Sincronização ativa: último ciclo às " + hora + "."
                                                                : "Sincronização com falha às " + hora + ": " + falha);
            // Printing runs even after a failed push or pull, since orders already stored here do
            // not need the cloud.
            if (!syncCancelado(c)) funcaoImpressaoAutomatica(c);
            // Cycles count from 0, so the check runs in the first one and then in 10, 20 and so
            // on.
            if (numero % 10 == 0 && !syncCancelado(c)) verificarConflitosVendasAbertas(c);
        } catch (const std::exception& e) {
            // An exception that left the thread's function would end the whole program; caught
            // here, it costs only the rest of this cycle.
            registrarLogServidor("AVISO 66: " + QString::fromUtf8(e.what()));
            definirSituacaoSincronizacaoZambrel("Sincronização com falha às " + hora + ": " + QString::fromUtf8(e.what()));
        }
    }

    void laco()
    {
        for (int n = 0;; ++n) {
            // Runs without the lock, so ciclos() and the destructor can take it while a cycle is
            // at work.
            ciclo(n);
            std::unique_lock l(trava);
            ++ciclos;
            sinal.notify_all();
            // Ends the loop only when parando is set, at once if that happened during the cycle.
            // The pause starts after the work: with 60 seconds and a cycle of 5, cycles begin 65
            // seconds apart.
            if (sinal.wait_for(l, std::chrono::seconds(segundos), [this] { return parando; })) break;
        }
        std::lock_guard l(trava);
        terminou = true;
        sinal.notify_all();
    }
};

TSincronizacaoThread::TSincronizacaoThread(int tempoSegundos) : d(std::make_shared<Estado>())
{
    // Zero or a negative interval becomes 1 second; without that the loop would run with no pause.
    d->segundos = std::max(1, tempoSegundos);
    // The thread holds the state too: a stop that gives up waiting leaves it valid.
    d->fio = std::thread([d = d] { d->laco(); });
}

TSincronizacaoThread::~TSincronizacaoThread()
{
    std::unique_lock l(d->trava);
    // Set under the lock, so the thread cannot miss the signal between testing parando and going
    // to sleep.
    d->parando = true;
    *d->cancelado = true;
    d->sinal.notify_all();
    // A request in flight ends at once; a step that cannot be cut (another program's sync
    // holding the database's lock) is not waited for longer than this.
    const bool terminou = d->sinal.wait_for(l, std::chrono::seconds(kEsperaParadaSegundos), [this] { return d->terminou; });
    l.unlock();
    if (terminou) {
        d->fio.join();
    } else {
        registrarLogServidor(QStringLiteral("A sincronização não parou a tempo; o servidor segue sem esperá-la."));
        // Destroying a std::thread that is neither joined nor detached ends the program. The
        // detached thread goes on with its own hold on the state.
        d->fio.detach();
    }
}

int TSincronizacaoThread::ciclos() const
{
    std::lock_guard l(d->trava);
    return d->ciclos;
}

namespace {
// The one instance of the process. Start, stop and query share this pointer without a lock, so
// they belong on the same thread.
std::unique_ptr<TSincronizacaoThread>& fioSincronizacao()
{
    static std::unique_ptr<TSincronizacaoThread> fio;
    return fio;
}
}

TSincronizacaoThread* iniciarSincronizacao(int tempoSegundos)
{
    // Once per process, until it is stopped for a restart.
    std::unique_ptr<TSincronizacaoThread>& fio = fioSincronizacao();
    // While a thread exists its interval stays as it was: a second call with another value gets
    // the running one. The pointer is still owned here and is no longer valid after
    // pararSincronizacao.
    if (!fio) fio = std::make_unique<TSincronizacaoThread>(tempoSegundos);
    return fio.get();
}

// Runs the destructor, so the caller may be held for up to kEsperaParadaSegundos. Afterwards the
// pointer is empty and a new start is possible.
void pararSincronizacao() { fioSincronizacao().reset(); }

// Tells that the thread was created, not that a cycle has succeeded.
bool sincronizacaoIniciada() { return fioSincronizacao() != nullptr; }
