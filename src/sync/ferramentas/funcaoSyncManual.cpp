/*
 * Fetches the cloud documents of a chosen period again and writes them to the local database. A
 * run takes the sync lock and goes through the tables one at a time: it asks for a page, saves it,
 * and uses the cursor returned by the save to ask for the next. The cursor belongs to one table,
 * so the next table starts again at the beginning of the period. Log and progress go out through
 * callbacks that may be empty, called on the thread that runs the work.
 */
#include "sync/ferramentas/funcaoSyncManual.h"

#include "core/text/formato/funcaoDatas.h"
#include "core/text/formato/formatoRegional.h"
#include "schema/tabelas/dialetoSchema.h"
#include "schema/tabelas/tabelasSchema.h"
#include "sync/funcaoSyncFormato.h"
#include "sync/funcaoSyncRecebe.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QSqlDatabase>
#include <QTime>

#include <cmath>

namespace {
// The period is given in local time and compared in UTC: midnight of 2024-03-10 at UTC-3 becomes
// "2024-03-10T03:00:00.000Z". T and Z are quoted so that they are not read as format letters.
QString textoNuvemLocal(const QDateTime& local) { return local.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'hh:mm:ss.zzz'Z'")); }

// One limit on dataupdate. It is sent as a timestamp because the store's range filters match
// values of the same type only; a plain text would find nothing.
QJsonObject filtro(const QString& op, const QString& valor)
{
    return QJsonObject{{"fieldFilter", QJsonObject{{"field", QJsonObject{{"fieldPath", "dataupdate"}}},
                                                   {"op", op},
                                                   {"value", QJsonObject{{"timestampValue", valor}}}}}};
}
}

QStringList syncManualListarTabelas(const QSqlDatabase& db)
{
    QStringList tabelas;
    if (!lerTabelasUsuario(db, &tabelas)) return {};
    QStringList conhecidas;
    // The name is trimmed before the lookup, since a catalogue may pad names with spaces and a
    // padded name would not match the schema.
    for (const QString& t : tabelas)
        if (ehTabelaSchema(t.trimmed())) conhecidas << t.trimmed();
    return conhecidas;
}

QString syncManualMontarConsulta(const QString& tabela, const QString& inicio, const QString& fim, const QString& cursorData,
                                 const QString& cursorNome, int tamanho)
{
    // Both limits go out unchanged with each page; what moves between pages is the cursor.
    const QJsonObject periodo{
        {"compositeFilter", QJsonObject{{"op", "AND"},
                                        {"filters", QJsonArray{filtro("GREATER_THAN_OR_EQUAL", inicio), filtro("LESS_THAN_OR_EQUAL", fim)}}}}};
    return syncConsultaPaginada(tabela, periodo, tamanho, cursorData, cursorNome);
}

// Each document is written on its own, so one failure does not stop the rest. The cursor follows
// saved documents only: if the last of 100 fails, it stays on number 99 and the next page brings
// number 100 again, while a failure before a saved document is passed over.
LoteSyncManual syncManualGravarLote(const ContextoSync& c, const QString& tabela, const QJsonArray& resposta)
{
    LoteSyncManual lote;
    int indice = -1;
    for (const QJsonValue& v : resposta) {
        ++indice;
        const QJsonObject documento = v.toObject().value("document").toObject();
        const QJsonValue campos = documento.value("fields");
        // An answer may hold elements without a document; they count neither as documents nor as
        // failures.
        if (documento.isEmpty() || !campos.isObject()) continue;
        ++lote.documentos;
        try {
            QString data = campos.toObject().value("dataupdate").toObject().value("timestampValue").toString();
            if (data.isEmpty()) data = dataParaTextoISO(agoraUTC());
            if (FirebaseToDb(c.db, tabela, campos.toObject(), 1)) {
                ++lote.salvos;
                lote.cursorData = data;
                lote.cursorNome = documento.value("name").toString();
            } else {
                ++lote.falhas;
                logSync("Aviso Sync Manual: Falha ao salvar. Tabela: " + tabela, tabela, "manual_falha_salvar");
            }
        } catch (const std::exception& e) {
            ++lote.falhas;
            logSync("Erro Sync Manual: " + QString::fromStdString(e.what()) + " Tabela: " + tabela + " DocIndex: "
                        + QString::number(indice),
                    tabela, "manual_erro");
        }
    }
    return lote;
}

// With 4 tables, index 0 gives 25 and index 3 gives 100. In the default rounding mode halves go to
// the even number, so the first of 8 tables (12.5) gives 12. A total of 0 gives 0 instead of a
// division by zero.
int posicaoProgressoSyncManual(int indice, int total)
{
    if (total <= 0) return 0;
    return static_cast<int>(std::nearbyint((indice + 1) * 100.0 / total));
}

ResultadoSyncManual syncManualExecutar(const ContextoSync& c, const LogSyncManual& log, const ProgressoSyncManual& progresso,
                                       const std::atomic_bool& abortar, const QDateTime& inicio, const QDateTime& fim)
{
    ResultadoSyncManual res;
    // The texts passed in start with a space, which parts them from the time.
    auto escrever = [&](const QString& texto) {
        if (log) log(QTime::currentTime().toString(QStringLiteral("hh:mm:ss")) + texto);
    };
    auto informar = [&](int i, int n, int pagina, const QString& t) {
        if (progresso) progresso(i, n, pagina, t);
    };
    // Refused before the lock and without a log line, so the caller has to look at recusado.
    if (!ehServidorBanco(c.db)) {
        res.recusado = true;
        return res;
    }
    // Waits for a push or pull in hand (its own or another program's).
    TravaSync trava(c);

    const QString de = textoNuvemLocal(inicio);
    const QString ate = textoNuvemLocal(fim);
    escrever(" Iniciando sincronização manual. Período: " + localeBR().toString(inicio.date(), QLocale::ShortFormat) + " a "
             + localeBR().toString(fim.date(), QLocale::ShortFormat));
    const QStringList tabelas = syncManualListarTabelas(c.db);
    if (tabelas.isEmpty()) {
        escrever(QStringLiteral(" Nenhuma tabela encontrada."));
        return res;
    }
    const int n = static_cast<int>(tabelas.size());
    for (int i = 0; i < n; ++i) {
        const QString& tabela = tabelas[i];
        if (abortar) {
            res.abortado = true;
            escrever(QStringLiteral(" Sincronização abortada pelo usuário."));
            break;
        }
        escrever(" Tabela: " + tabela + " (" + QString::number(i + 1) + "/" + QString::number(n) + ")");
        informar(i, n, 0, tabela);
        QString cursorData, cursorNome;
        int pagina = 0;
        qint64 totalTabela = 0;
        while (!abortar) {
            ++pagina;
            const auto resposta = syncExecutarConsulta(c, tabela, syncManualMontarConsulta(tabela, de, ate, cursorData, cursorNome));
            if (!resposta || resposta->isEmpty()) break;
            // An answer can have elements and still no document, so the documents are counted
            // before the page is taken as data.
            int comDocumento = 0;
            for (const QJsonValue& v : *resposta)
                if (v.toObject().value("document").isObject()) ++comDocumento;
            if (comDocumento == 0) break;
            escrever("   Lote " + QString::number(pagina) + ": processando " + QString::number(resposta->size()) + " registros de "
                     + tabela + "...");
            const LoteSyncManual lote = syncManualGravarLote(c, tabela, *resposta);
            totalTabela += lote.salvos;
            res.total += lote.salvos;
            informar(i, n, pagina, tabela);
            if (lote.falhas > 0)
                escrever("   Lote " + QString::number(pagina) + ": " + QString::number(lote.falhas)
                         + " registros não puderam ser gravados em " + tabela + ".");
            // A short page is the last one: 250 documents come as 100, 100 and 50, and no fourth
            // request is made.
            if (resposta->size() < kPaginaSyncManual) break;
            // Nothing of a full page was saved: asking again would bring the same page back.
            if (lote.salvos == 0) {
                res.interrompidas << tabela;
                escrever(" Tabela " + tabela + " interrompida: nenhum registro do lote " + QString::number(pagina)
                         + " pôde ser gravado.");
                break;
            }
            // Reached only when something was saved, so the cursor is not emptied by a failed
            // page, which would start the table over.
            cursorData = lote.cursorData;
            cursorNome = lote.cursorNome;
        }
        escrever(" Tabela " + tabela + " concluída. Total: " + QString::number(totalTabela) + " registros");
    }
    // Catches an abort raised during the last table, when the check at the top of the loop no
    // longer runs. The second condition keeps the line from being logged twice.
    if (abortar && !res.abortado) {
        res.abortado = true;
        escrever(QStringLiteral(" Sincronização abortada pelo usuário."));
    }
    if (!res.abortado)
        escrever(" Sincronização manual finalizada. Total geral: " + QString::number(res.total) + " registros.");
    return res;
}
