#include "sync/funcaoSyncEnvia.h"

#include "core/cloud/httpCliente.h"
#include "core/data/uBanco.h"
#include "core/data/funcaoCarimbo.h"
#include "schema/dialetoSchema.h"
#include "schema/tabelasSchema.h"
#include "sync/funcaoSyncFormato.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <deque>
#include <future>
#include <utility>
#include <vector>

namespace {
std::atomic<qint64> g_contador{0};

QString aspas(const QString& n) { return '"' + n + '"'; }

QString caminhoDocumento(const ContextoSync& c, const QString& tabela, const QString& id)
{
    return "projects/" + c.projeto + "/databases/(default)/documents/dados/" + c.localId + '/' + tabela + '/' + id;
}

struct LinhaPendente
{
    QString id;
    QVariant dataupdate;
    QJsonObject campos;
};

HttpCliente clienteEnvio()
{
    HttpCliente h;
    h.definirTempoLimite(15000, 60000);
    h.definirPrazoTotal(120000);
    return h;
}

CabecalhosHttp cabecalhos(const QString& token) { return {{"Authorization", "Bearer " + token.toUtf8()}}; }

// One batch write; true when the store stored every row of it.
bool enviarLote(const ContextoSync& c, const QString& tabela, const QList<LinhaPendente>& linhas, const QString& token,
                bool* recusado)
{
    QJsonArray escritas;
    for (const LinhaPendente& l : linhas)
        escritas.append(QJsonObject{
            {"update", QJsonObject{{"name", caminhoDocumento(c, tabela, l.id)}, {"fields", l.campos}}}});
    const QString url = c.urlDocumentos + "v1/projects/" + QString::fromLatin1(QUrl::toPercentEncoding(c.projeto))
        + "/databases/(default)/documents:commit";
    const RespostaHttp r = clienteEnvio().post(url, QJsonDocument(QJsonObject{{"writes", escritas}}).toJson(QJsonDocument::Compact),
                                               "application/json", cabecalhos(token));
    *recusado = r.respondeu() && r.status >= 400 && r.status < 500 && r.status != 401 && r.status != 403;
    if (!r.sucesso()) {
        logSync(r.respondeu() ? QStringLiteral("HTTP %1: %2").arg(r.status).arg(trechoCorpoHttp(r.corpo)) : r.erro,
                tabela, "enviar_erros");
        return false;
    }
    const QJsonObject o = QJsonDocument::fromJson(r.corpo).object();
    return o.value("writeResults").toArray().size() == linhas.size();
}

// One row on its own (PATCH of the whole document); true when the store answered it stored.
bool enviarLinha(const ContextoSync& c, const QString& tabela, const LinhaPendente& l, const QString& token)
{
    const QString url = c.urlDocumentos + "v1/projects/" + QString::fromLatin1(QUrl::toPercentEncoding(c.projeto))
        + "/databases/(default)/documents/dados/" + QString::fromLatin1(QUrl::toPercentEncoding(c.localId)) + '/'
        + tabela + '/' + QString::fromLatin1(QUrl::toPercentEncoding(l.id));
    RequisicaoHttp req;
    req.metodo = "PATCH";
    req.url = url;
    req.cabecalhos = cabecalhos(token);
    req.tipoConteudo = "application/json";
    req.corpo = QJsonDocument(QJsonObject{{"fields", l.campos}}).toJson(QJsonDocument::Compact);
    const RespostaHttp r = clienteEnvio().enviar(req);
    const QJsonObject o = QJsonDocument::fromJson(r.corpo).object();
    const bool ok = !o.value("name").toString().isEmpty() && !o.value("updateTime").toString().isEmpty();
    if (!ok) logSync(QStringLiteral("Erro Grave ao Enviar, Retornou False!"), tabela, "enviar_erros");
    return ok;
}

// Marks the confirmed rows, each only while it still has the dataupdate that went up. Many
// rows a statement: a round trip per row would cost more than the upload itself.
int marcarEnviadas(const ContextoSync& c, const QString& tabela, const QList<LinhaPendente>& linhas)
{
    constexpr int kPorComando = 100;
    int marcadas = 0;
    QString erro;
    const bool ok = Transacao{.tentativas = 1}.executar(c.db, [&](QSqlDatabase& db, QString* e) {
        marcadas = 0;
        for (qsizetype i = 0; i < linhas.size(); i += kPorComando) {
            QStringList condicoes;
            QVariantList valores;
            for (const LinhaPendente& l : linhas.mid(i, kPorComando)) {
                if (l.dataupdate.isNull()) {
                    condicoes << "(\"id\" = ? AND \"dataupdate\" IS NULL)";
                    valores << l.id;
                } else {
                    condicoes << "(\"id\" = ? AND \"dataupdate\" = ?)";
                    valores << l.id << l.dataupdate;
                }
            }
            QSqlQuery q(db);
            if (!q.prepare("UPDATE " + aspas(tabela) + " SET \"sincronizado\" = 1 WHERE " + condicoes.join(" OR "))) {
                *e = q.lastError().text();
                return false;
            }
            for (int k = 0; k < valores.size(); ++k) q.bindValue(k, valores[k]);
            if (!q.exec()) {
                *e = q.lastError().text();
                return false;
            }
            marcadas += qMax(0, q.numRowsAffected());
        }
        return true;
    }, &erro);
    if (!ok) {
        logSync("ERRO ENVIO 122 ==> " + erro, "erro_sync_envia", "\\");
        return 0;
    }
    return marcadas;
}
}

qint64 contadorSyncEnvio() { return g_contador.load(); }
void zerarContadorSyncEnvio() { g_contador = 0; }

int syncEnviarTabela(const ContextoSync& c, const QString& tabela)
{
    if (!ehServidorBanco(c.db) || !ehTabelaSchema(tabela)) return 0;
    const QString token = c.token ? c.token() : QString();
    if (token.isEmpty() || c.localId.isEmpty()) return 0;

    QList<LinhaPendente> pendentes;
    {
        QSqlQuery q(c.db);
        q.setForwardOnly(true);
        if (!q.exec("SELECT * FROM " + aspas(tabela) + " WHERE \"sincronizado\" <> 1 OR \"sincronizado\" IS NULL")) {
            logSync("ERRO ENVIO 122 ==> " + q.lastError().text(), "erro_sync_envia", "\\");
            return -1;
        }
        // The record once: asking it per row costs catalogue queries on Firebird.
        QSqlRecord registro = q.record();
        const int iId = registro.indexOf("id"), iData = registro.indexOf("dataupdate");
        if (iId < 0 || iData < 0) return -1;
        while (q.next()) {
            for (int i = 0; i < registro.count(); ++i) registro.setValue(i, q.value(i));
            LinhaPendente l;
            l.id = registro.value(iId).toString();
            // A row without an id can never be addressed in the store: it stays pending.
            if (l.id.isEmpty()) continue;
            l.dataupdate = registro.value(iData);
            l.campos = SyncCamposDocumento(registro);
            pendentes.append(l);
        }
    }
    if (pendentes.isEmpty()) {
        logSync("Tabela: " + tabela + " não tem itens pendentes de serem enviados...", tabela, "envia_vazio");
        return 0;
    }

    int confirmadas = 0;
    const int lote = qBound(1, c.loteEnvio, 500);
    // A window of batches in flight hides the link's and the store's latency: as soon as the
    // oldest answers it is marked (on this thread: the database connection is its own) while the
    // others are still on their way, and the next batch takes its place.
    constexpr int kEmVoo = 8;
    struct EmVoo
    {
        QList<LinhaPendente> parte;
        std::future<std::pair<bool, bool>> resposta;
    };
    std::deque<EmVoo> janela;
    qsizetype proxima = 0;
    bool parar = false;
    auto lancar = [&] {
        while (!parar && janela.size() < size_t(kEmVoo) && proxima < pendentes.size()) {
            EmVoo v;
            v.parte = pendentes.mid(proxima, lote);
            proxima += lote;
            v.resposta = std::async(std::launch::async, [&c, &tabela, parte = v.parte, token] {
                bool recusado = false;
                const bool ok = enviarLote(c, tabela, parte, token, &recusado);
                return std::make_pair(ok, recusado);
            });
            janela.push_back(std::move(v));
        }
    };
    // The rows of one batch the store kept, or none when it did not answer.
    const auto resultado = [&](EmVoo& v, bool* semResposta) {
        const auto [ok, recusado] = v.resposta.get();
        QList<LinhaPendente> guardadas;
        *semResposta = !ok && !recusado;
        if (ok) {
            guardadas = std::move(v.parte);
        } else if (recusado) {
            // The store refuses a batch whole for one bad row: each row on its own.
            for (const LinhaPendente& l : v.parte)
                if (enviarLinha(c, tabela, l, token)) guardadas.append(l);
        }
        if (!guardadas.isEmpty()) {
            g_contador += guardadas.size();
            if (c.aoConfirmarLote) c.aoConfirmarLote(tabela, int(guardadas.size()));
            logSync(QStringLiteral("%1 linha(s) enviada(s)").arg(guardadas.size()), tabela + " enviado com sucesso", "envia_linhas");
        }
        return guardadas;
    };
    lancar();
    while (!janela.empty()) {
        EmVoo v = std::move(janela.front());
        janela.pop_front();
        bool semResposta = false;
        QList<LinhaPendente> guardadas = resultado(v, &semResposta);
        // No answer, or the token refused: the rest waits for the next push; the batches
        // already on their way are still marked by their own outcome.
        if (semResposta) parar = true;
        // The batches that answered meanwhile are marked with this one: one commit for them all.
        while (!janela.empty() && janela.front().resposta.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
            EmVoo pronto = std::move(janela.front());
            janela.pop_front();
            guardadas += resultado(pronto, &semResposta);
            if (semResposta) parar = true;
        }
        lancar();
        if (!guardadas.isEmpty()) confirmadas += marcarEnviadas(c, tabela, guardadas);
    }
    return confirmadas;
}

int SyncEnvia(const ContextoSync& c)
{
    if (!ehServidorBanco(c.db)) return 0;
    QMutexLocker trava(&travaSync(c.db, true));
    QStringList tabelas;
    QString erro;
    if (!lerTabelasUsuario(c.db, &tabelas, &erro)) {
        logSync("Erro 172 SyncEnvia" + erro, "erros", "\\");
        return 0;
    }
    int total = 0;
    for (const QString& t : tabelas) {
        try {
            total += qMax(0, syncEnviarTabela(c, t));
        } catch (const std::exception& e) {
            logSync("Erro 192 SyncEnvia" + QString::fromStdString(e.what()), "ERRO_SYNC_ENVIA", "\\");
        }
    }
    return total;
}

void SyncEnvia() { SyncEnvia(contextoSyncSessao()); }
