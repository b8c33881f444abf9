#include "sync/funcaoSyncEnvia.h"

#include "core/cloud/httpCliente.h"
#include "core/data/conexao/uBanco.h"
#include "core/data/funcaoCarimbo.h"
#include "core/text/formato/funcaoDatas.h"
#include "schema/tabelas/dialetoSchema.h"
#include "schema/tabelas/tabelasSchema.h"
#include "sync/estadoSync.h"
#include "sync/funcaoSyncFormato.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QUrl>

#include <atomic>
#include <cstdlib>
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
    QDateTime recebida; // when the store took it (its datanuvem), once it did
    QDateTime enviada;  // this installation's clock when it was sent
};

HttpCliente clienteEnvio(const ContextoSync& c)
{
    HttpCliente h;
    h.definirTempoLimite(c.tempoConexaoMs, c.tempoLeituraMs);
    h.definirPrazoTotal(c.tempoConexaoMs + 2 * c.tempoLeituraMs);
    h.definirCancelamento(c.cancelado);
    return h;
}

QString urlCommit(const ContextoSync& c)
{
    return c.urlDocumentos + "v1/projects/" + QString::fromLatin1(QUrl::toPercentEncoding(c.projeto))
        + "/databases/(default)/documents:commit";
}

// The whole document replaced (no mask), with this installation's clock at the send and the
// store's own time of the write in one field each.
QJsonObject escrita(const ContextoSync& c, const QString& tabela, const LinhaPendente& l, const QDateTime& envio)
{
    QJsonObject campos = l.campos;
    campos.insert(kCampoDataEnvio, QJsonObject{{"timestampValue", dataParaTextoISO(envio)}});
    return QJsonObject{
        {"update", QJsonObject{{"name", caminhoDocumento(c, tabela, l.id)}, {"fields", campos}}},
        {"updateTransforms", QJsonArray{QJsonObject{{"fieldPath", kCampoDataNuvem}, {"setToServerValue", "REQUEST_TIME"}}}},
    };
}

CabecalhosHttp cabecalhos(const QString& token) { return {{"Authorization", "Bearer " + token.toUtf8()}}; }

// The outcome of one commit: stored whole, refused for its content (a row the store will not
// take), or not done (no answer, a time-out, the login refused, the store failing).
struct RespostaLote
{
    bool ok = false;
    bool recusado = false;
    QString motivo;
    QList<QDateTime> recebidas; // per row, in order: the store's time of its write
    QDateTime enviada;          // this installation's clock at the send
};

// One commit of these rows; ok when the store stored every one of them.
RespostaLote enviarLote(const ContextoSync& c, const QString& tabela, const QList<LinhaPendente>& linhas, const QString& token)
{
    QJsonArray escritas;
    const QDateTime envio = agoraSync(c);
    for (const LinhaPendente& l : linhas) escritas.append(escrita(c, tabela, l, envio));
    const RespostaHttp r = clienteEnvio(c).post(urlCommit(c), QJsonDocument(QJsonObject{{"writes", escritas}}).toJson(QJsonDocument::Compact),
                                                "application/json", cabecalhos(token));
    RespostaLote res;
    res.enviada = envio;
    res.recusado = r.respondeu() && r.status >= 400 && r.status < 500 && r.status != 401 && r.status != 403
        && r.status != 408 && r.status != 429;
    if (!r.sucesso()) {
        res.motivo = motivoFalhaNuvem(r);
        logSync(res.motivo, tabela, "enviar_erros");
        return res;
    }
    const QJsonObject o = QJsonDocument::fromJson(r.corpo).object();
    const QJsonArray resultados = o.value("writeResults").toArray();
    res.ok = resultados.size() == linhas.size();
    if (!res.ok) res.motivo = QStringLiteral("resposta da nuvem sem a confirmação das linhas");
    for (const QJsonValue& w : resultados)
        res.recebidas << instanteNuvem(w.toObject().value("transformResults").toArray().first().toObject().value("timestampValue").toString());
    return res;
}

// One row on its own (a batch was refused for one bad row); ok when the store stored it.
RespostaLote enviarLinha(const ContextoSync& c, const QString& tabela, const LinhaPendente& l, const QString& token)
{
    RespostaLote r = enviarLote(c, tabela, {l}, token);
    if (!r.ok) logSync(QStringLiteral("Erro Grave ao Enviar, Retornou False!"), tabela, "enviar_erros");
    return r;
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
        // A row stamped later than the store took it keeps the store's time (on this
        // installation's clock, which runs desvio behind the store's), as every other
        // installation reads it: its next edit elsewhere is then later. A row stamped on a clock
        // that runs ahead keeps its stamp: the others read it on the store's clock. The statement
        // is prepared once, when the first such row turns up.
        QSqlQuery q(db);
        bool preparado = false;
        for (const LinhaPendente& l : linhas) {
            if (!l.recebida.isValid() || l.dataupdate.isNull()) continue;
            const qint64 desvio = l.enviada.isValid() ? l.enviada.msecsTo(l.recebida) : 0;
            const QDateTime recebidaAqui = l.recebida.addMSecs(std::abs(desvio) > kToleranciaRelogioMs ? -desvio : 0);
            if (dataUTC(l.dataupdate.toDateTime()) <= recebidaAqui) continue;
            if (!preparado) {
                if (!q.prepare("UPDATE " + aspas(tabela) + " SET \"dataupdate\" = ? WHERE \"id\" = ? AND \"dataupdate\" = ? AND \"sincronizado\" = 1")) {
                    *e = q.lastError().text();
                    return false;
                }
                preparado = true;
            }
            q.bindValue(0, valorDataHora(db, recebidaAqui));
            q.bindValue(1, l.id);
            q.bindValue(2, l.dataupdate);
            if (!q.exec()) {
                *e = q.lastError().text();
                return false;
            }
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
    if (token.isEmpty() || c.localId.isEmpty()) {
        registrarEstadoSync(c, tabela, true, QStringLiteral("sem login na nuvem"));
        return -1;
    }
    TravaSync execucao(c);
    if (!execucao.ok()) {
        registrarEstadoSync(c, tabela, true, kMotivoSyncOcupado);
        return -1;
    }

    QList<LinhaPendente> pendentes;
    {
        QSqlQuery q(c.db);
        q.setForwardOnly(true);
        if (!q.exec("SELECT * FROM " + aspas(tabela) + " WHERE \"sincronizado\" <> 1 OR \"sincronizado\" IS NULL")) {
            logSync("ERRO ENVIO 122 ==> " + q.lastError().text(), "erro_sync_envia", "\\");
            registrarEstadoSync(c, tabela, true, "banco local: " + q.lastError().text());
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
        registrarEstadoSync(c, tabela, true);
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
        std::future<RespostaLote> resposta;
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
                return enviarLote(c, tabela, parte, token);
            });
            janela.push_back(std::move(v));
        }
    };
    QString motivo; // of the first failure of this push
    // The rows of one batch the store kept, or none when it did not answer.
    const auto resultado = [&](EmVoo& v, bool* semResposta) {
        const RespostaLote r = v.resposta.get();
        QList<LinhaPendente> guardadas;
        *semResposta = !r.ok && !r.recusado;
        if (*semResposta && motivo.isEmpty()) motivo = r.motivo;
        if (r.ok) {
            guardadas = std::move(v.parte);
            for (qsizetype i = 0; i < guardadas.size() && i < r.recebidas.size(); ++i) {
                guardadas[i].recebida = r.recebidas[i];
                guardadas[i].enviada = r.enviada;
            }
        } else if (r.recusado) {
            // The store refuses a batch whole for one bad row: each row on its own.
            int recusadas = 0;
            QString motivoLinha;
            for (const LinhaPendente& l : v.parte) {
                const RespostaLote rl = enviarLinha(c, tabela, l, token);
                if (rl.ok) {
                    guardadas.append(l);
                    if (!rl.recebidas.isEmpty()) guardadas.last().recebida = rl.recebidas.first();
                    guardadas.last().enviada = rl.enviada;
                } else {
                    ++recusadas;
                    if (motivoLinha.isEmpty()) motivoLinha = rl.motivo;
                }
            }
            if (recusadas > 0 && motivo.isEmpty())
                motivo = QStringLiteral("%1 linha(s) recusada(s): %2").arg(recusadas).arg(motivoLinha);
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
    registrarEstadoSync(c, tabela, true, motivo);
    // A push that did not send everything it had says so (the rows stay pending).
    return motivo.isEmpty() ? confirmadas : -1;
}

int SyncEnvia(const ContextoSync& c)
{
    if (!ehServidorBanco(c.db)) return 0;
    TravaSync execucao(c);
    if (!execucao.ok()) {
        logSync("Erro 172 SyncEnvia" + kMotivoSyncOcupado, "erros", "\\");
        return -1;
    }
    QStringList tabelas;
    QString erro;
    if (!lerTabelasUsuario(c.db, &tabelas, &erro)) {
        logSync("Erro 172 SyncEnvia" + erro, "erros", "\\");
        return -1;
    }
    LoteEstadoSync lote(c);
    int total = 0;
    bool falhou = false;
    for (const QString& t : tabelas) {
        try {
            const int n = syncEnviarTabela(c, t);
            if (n < 0) {
                falhou = true;
                // The cloud out of reach: the other tables would only wait for the same time-out.
                if (falhaDeConexaoSync(ultimoMotivoSync())) break;
            } else {
                total += n;
            }
        } catch (const std::exception& e) {
            logSync("Erro 192 SyncEnvia" + QString::fromStdString(e.what()), "ERRO_SYNC_ENVIA", "\\");
            falhou = true;
        }
    }
    return falhou ? -1 : total;
}

void SyncEnvia() { SyncEnvia(contextoSyncSessao()); }
