/*
 * Deletes the records of chosen tables for good, from the cloud and from the local database.
 * limparTabela and limparTudo take the sync lock and pass each table to limparUma, which reads the
 * ids and then, one record at a time, deletes the cloud document before the local row. That order
 * matters: a row whose document could not be deleted stays here, so a later run finds its id
 * again. An abort or a failure stops the work without restoring what is already deleted, and
 * ResultadoLimpeza tells how far it got.
 */
#include "sync/ferramentas/funcaoLimparDados.h"

#include "core/cloud/httpCliente.h"
#include "core/data/conexao/uBanco.h"
#include "core/settings/funcaoConfigINI.h"
#include "schema/tabelas/dialetoSchema.h"
#include "schema/tabelas/tabelasSchema.h"
#include "sync/ferramentas/dataHoraRelatorio.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QSqlQuery>
#include <QUrl>

namespace {
QString agora() { return dataHoraRelatorio(); }

// Encodes the slash as well, so an id such as "a/b" becomes "a%2Fb" and stays one segment of the
// document's path.
QString codificado(const QString& parte) { return QString::fromLatin1(QUrl::toPercentEncoding(parte)); }
}

QStringList listarTabelasLimpeza(const QSqlDatabase& db, QString* erro)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    QStringList tabelas;
    if (ehFirebird(db)) {
        if (!executarSchema(q,
                            "SELECT a.RDB$RELATION_NAME FROM RDB$RELATIONS a WHERE COALESCE(a.RDB$SYSTEM_FLAG, 0) = 0 AND "
                            "a.RDB$RELATION_TYPE = 0",
                            {}, erro))
            return {};
        // Firebird pads the names in its system tables with blanks, so they are trimmed before
        // being compared and returned.
        while (q.next())
            if (ehTabelaSchema(q.value(0).toString().trimmed())) tabelas << q.value(0).toString().trimmed();
        return tabelas;
    }
    QStringList todas;
    // An empty list can mean a failed read or no known table; erro tells them apart.
    if (!lerTabelasUsuario(db, &todas, erro)) return {};
    for (const QString& t : todas)
        if (ehTabelaSchema(t)) tabelas << t;
    return tabelas;
}

bool excluirDocumentoNuvem(const ContextoSync& c, const QString& tabela, const QString& id, QString* erro)
{
    // Asked for again with every document, so a long deletion can go on after a token has been
    // renewed.
    const QString token = c.token ? c.token() : QString();
    if (token.isEmpty()) {
        if (erro) *erro = QStringLiteral("sem acesso à nuvem (token não definido)");
        return false;
    }
    RequisicaoHttp r;
    r.metodo = "DELETE";
    r.url = c.urlDocumentos + "v1/projects/" + codificado(c.projeto) + "/databases/(default)/documents/dados/"
        + codificado(c.localId) + '/' + codificado(tabela) + '/' + codificado(id);
    r.cabecalhos = {{"Authorization", "Bearer " + token.toUtf8()}};
    HttpCliente h;
    h.definirTempoLimite(15000, 30000);
    h.definirPrazoTotal(60000);
    const RespostaHttp resposta = h.enviar(r);
    if (!resposta.respondeu()) {
        if (erro) *erro = resposta.erro;
        return false;
    }
    // The store answers a deletion with an empty object, "{}" or "{\n}" as the emulator prints it.
    const QJsonDocument d = QJsonDocument::fromJson(resposta.corpo);
    // The status alone is not enough: a web page returned with a success status by something in
    // between is not an empty object, and the local row must not be deleted on the strength of it.
    if (resposta.sucesso() && d.isObject() && d.object().isEmpty()) return true;
    if (erro) *erro = QStringLiteral("HTTP %1: %2").arg(resposta.status).arg(trechoCorpoHttp(resposta.corpo, 200));
    return false;
}

namespace {
ResultadoLimpeza limparUma(const ContextoSync& c, const QString& tabela, const LogLimpeza& log, const std::atomic_bool& abortar,
                           int tentativas)
{
    auto escrever = [&](const QString& l) {
        if (log) log(l);
    };
    ResultadoLimpeza res;
    // Table names cannot be bound as SQL parameters and are joined into the statements below, so
    // only names known to the schema may pass.
    if (!ehTabelaSchema(tabela)) {
        escrever("Erro: tabela desconhecida: " + tabela);
        res.interrompido = true;
        return res;
    }
    QSqlQuery q(c.db);
    q.setForwardOnly(true);
    QString falha;
    if (!executarSchema(q, "SELECT \"id\" FROM \"" + tabela + "\" WHERE \"id\" IS NOT NULL AND \"id\" <> ?", {QString()}, &falha)) {
        escrever("Erro ao ler a coleção " + tabela + ": " + falha);
        res.interrompido = true;
        return res;
    }
    QStringList ids;
    while (q.next()) ids << q.value(0).toString();
    // The ids are all in memory and the query is closed before the first deletion, so no cursor
    // stays open on the table while its rows go. Rows added later are not touched.
    q.finish();
    escrever("Excluindo #" + tabela + "...");
    if (ids.isEmpty()) {
        escrever("Coleção #" + tabela + " não tem registros a ser excluídos...");
        return res;
    }
    for (const QString& id : ids) {
        if (abortar) {
            res.abortado = true;
            escrever(agora() + " - Operação abortada pelo usuário.");
            return res;
        }
        bool apagado = false;
        // With tentativas 3, up to three requests follow one another without a pause. With 0 none
        // is made, and the record counts as not deleted.
        for (int t = 1; t <= tentativas && !apagado; ++t) {
            QString erro;
            apagado = excluirDocumentoNuvem(c, tabela, id, &erro);
            if (!apagado) escrever(agora() + " - Falha ao apagar Registro #" + id + " (tentativa " + QString::number(t) + "/"
                                   + QString::number(tentativas) + ": " + erro + ")");
            // An abort during the retries ends as interrompido, not abortado, because this
            // record's deletion has failed.
            if (!apagado && abortar) break;
        }
        if (!apagado) {
            res.interrompido = true;
            escrever(agora() + " - O registro " + tabela + "#" + id
                     + " não foi apagado da nuvem e continua nesta máquina. A exclusão foi interrompida.");
            return res;
        }
        QSqlQuery d(c.db);
        // If this fails the document is already gone while the row remains. A new run can repeat
        // both steps, since Firestore also accepts the deletion of a document that does not exist.
        if (!executarSchema(d, "DELETE FROM \"" + tabela + "\" WHERE \"id\" = ?", {id}, &falha)) {
            res.interrompido = true;
            escrever(agora() + " - Erro ao apagar o registro " + tabela + "#" + id + " desta máquina: " + falha
                     + ". A exclusão foi interrompida.");
            return res;
        }
        ++res.apagados;
        escrever(agora() + " - Registro " + tabela + "#" + id + " apagado para sempre...");
    }
    return res;
}
}

ResultadoLimpeza limparTabela(const ContextoSync& c, const QString& tabela, const LogLimpeza& log, const std::atomic_bool& abortar,
                              int tentativas)
{
    // A push or pull running meanwhile would bring back or re-upload what is being deleted.
    TravaSync trava(c);
    if (!trava.ok()) {
        ResultadoLimpeza r;
        r.interrompido = true;
        return r;
    }
    return limparUma(c, tabela, log, abortar, tentativas);
}

ResultadoLimpeza limparTudo(const ContextoSync& c, const QStringList& tabelas, const LogLimpeza& log, const std::atomic_bool& abortar,
                            int tentativas)
{
    // One lock spans all the tables, so no push or pull can slip in between two of them.
    TravaSync trava(c);
    ResultadoLimpeza total;
    if (!trava.ok()) {
        total.interrompido = true;
        return total;
    }
    for (const QString& t : tabelas) {
        const ResultadoLimpeza r = limparUma(c, t, log, abortar, tentativas);
        total.apagados += r.apagados;
        // The first table that stops ends the whole run, after its own deletions were added: 40
        // from one table and 12 before a failure in the next give 52.
        if (r.abortado || r.interrompido) {
            total.abortado = r.abortado;
            total.interrompido = r.interrompido;
            return total;
        }
    }
    // Reached only when every table went through. The saved selections could point at rows that
    // are now gone; after an abort or a failure they are kept.
    gravarINIValores("Quorvel",
                     {{"empresaselecionadaid", QString()},
                      {"empresaselecionadanome", QString()},
                      {"imovel_selecionado_id", QString()},
                      {"imovel_selecionado_nome", QString()}},
                     kArquivoConfigLocal);
    if (log) log(agora() + " - Operação Finalizada!");
    return total;
}
