/*
 * Builds and checks service orders: starting values, input checks, list queries, the marking of
 * tasks and the test before closing. The query builders only return a ConsultaSQL for the caller
 * to run, while marcarTarefaOs and bloqueioEncerramentoOs run statements on the connection they
 * receive. The table in documentosOs ties a document to its id column, comercios type and message,
 * and the closing test walks it. Problems go back as result values and text for the caller to
 * show.
 */
#include "modules/servicos/os/funcaoOs.h"

#include "core/data/funcaoCarimbo.h"
#include "core/data/statusComercio.h"
#include "core/text/codigos/funcaoUUID.h"
#include "modules/servicos/tarefas/funcaoTarefas.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

QString rotuloStatusOs(int status)
{
    switch (status) {
    case kOsAberta: return QStringLiteral("ABERTA");
    case kOsFechada: return QStringLiteral("FECHADA");
    case kOsCancelada: return QStringLiteral("CANCELADA");
    case kOsExcluida: return QStringLiteral("EXCLUÍDA");
    default: return {};
    }
}

// Built once, on the first call. The closing test reports the first open document in this order,
// so with a sale and a purchase both open the user hears of the sale.
const QList<DefinicaoDocumentoOs>& documentosOs()
{
    static const QString fim = QStringLiteral(" para esta Ordem de Serviço. \r\rFinalize ou Cancele para conseguir "
                                              "Finalizar também a Ordem de Serviço!");
    static const QList<DefinicaoDocumentoOs> docs = {
        {DocumentoOs::Venda, QStringLiteral("vendaid"), 0, QStringLiteral("Existe 1 Venda aberta") + fim},
        {DocumentoOs::Compra, QStringLiteral("compraid"), 1, QStringLiteral("Existe 1 Compra aberta") + fim},
        {DocumentoOs::Producao, QStringLiteral("producaoid"), 5,
         QStringLiteral("Existe 1 Registro de Produção em aberto") + fim},
        {DocumentoOs::Saida, QStringLiteral("consumoid"), 4,
         QStringLiteral("Existe 1 Registro de Saída de Itens em aberto") + fim},
    };
    return docs;
}

// A value missing from the table falls back to the first entry, so a new DocumentoOs value without
// its own row would be handled as a sale.
const DefinicaoDocumentoOs& documentoOs(DocumentoOs d)
{
    for (const DefinicaoDocumentoOs& def : documentosOs())
        if (def.documento == d) return def;
    return documentosOs().first();
}

QVariantMap valoresNovaOs(const PredefinicoesOs& p, const QString& empresaId, const QString& usuarioId,
                          const QDateTime& agora)
{
    QVariantMap v{{QStringLiteral("empresaid"), empresaId},   {QStringLiteral("abertura"), agora},
                  {QStringLiteral("status"), kOsAberta},       {QStringLiteral("funcionarioid"), usuarioId}};
    // Reserved now, the documents come into being when the sale window stores them.
    for (const char* coluna : {"compraid", "vendaid", "producaoid", "consumoid"})
        v.insert(QString::fromLatin1(coluna), novoId());
    // An empty preset adds no key at all: with only pessoaid given, the map holds the eight fixed
    // columns plus that one.
    const std::pair<const char*, const QString*> presets[] = {{"descricao", &p.descricao},
                                                              {"pessoaid", &p.pessoaid},
                                                              {"contratoid", &p.contratoid},
                                                              {"projetoid", &p.projetoid},
                                                              {"chamadoid", &p.chamadoid}};
    for (const auto& [coluna, valor] : presets)
        if (!valor->isEmpty()) v.insert(QString::fromLatin1(coluna), *valor);
    return v;
}

// Stops at the first refusal, opening before description, and names the field so that the window
// can focus it. Blank text counts as missing: a description of three spaces is refused.
RecusaOs validarOs(const QVariant& abertura, const QString& descricao)
{
    if (abertura.isNull() || abertura.toString().trimmed().isEmpty())
        return {QStringLiteral("Informe a data de abertura."), CampoOs::Abertura};
    if (descricao.trimmed().isEmpty()) return {QStringLiteral("Informe a descrição."), CampoOs::Descricao};
    return {};
}

ConsultaSQL consultaTarefasOs(const QString& osId) { return consultaTarefasPor(QStringLiteral("osid"), osId); }

// colunaVinculo is joined to the alias t, so osid becomes t.osid; it must name a column of
// tarefas. The left joins keep tasks that have no responsible person, property, place or service,
// with those names null.
ConsultaSQL consultaTarefasPor(const QString& colunaVinculo, const QString& id)
{
    return FiltroSQL()
        .igual(QStringLiteral("t.") + colunaVinculo, id)
        .montar(QStringLiteral("SELECT t.*, ") + expressaoStatusTarefa(QStringLiteral("t.\"status\"")) +
                    QStringLiteral(" AS \"statusnome\", r.\"nome\" AS \"responsavelnome\", im.\"nome\" AS \"imovelnome\", "
                                   "lo.\"nome\" AS \"comodonome\", i.\"nome\" AS \"serviconome\" FROM \"tarefas\" t "
                                   "LEFT JOIN \"pessoas\" r ON r.\"id\" = t.\"responsavelid\" "
                                   "LEFT JOIN \"imoveis\" im ON im.\"id\" = t.\"imovelid\" "
                                   "LEFT JOIN \"locais\" lo ON lo.\"id\" = t.\"localid\" "
                                   "LEFT JOIN \"itens\" i ON i.\"id\" = t.\"servicoid\""),
                QStringLiteral(" ORDER BY t.\"inicio\""));
}

ConsultaSQL consultaItensDocumentoOs(const QString& comercioId)
{
    return FiltroSQL()
        .igual(QStringLiteral("comercioid"), comercioId)
        .montar(QStringLiteral("SELECT * FROM \"comerciositens\""), QStringLiteral(" ORDER BY \"datainclusao\""));
}

ConsultaSQL consultaExtratoOs(const QString& osId, const QStringList& documentos)
{
    // Starts with the order itself, then adds one owner per filled document id, so two filled ids
    // give three alternatives. Empty ids are left out so that they never become a condition on an
    // empty comercioid.
    QList<FiltroSQL> donos{FiltroSQL().igual(QStringLiteral("l.osid"), osId)};
    for (const QString& d : documentos)
        if (!d.isEmpty()) donos << FiltroSQL().igual(QStringLiteral("l.comercioid"), d);
    FiltroSQL f;
    // Status 0 and above pass; negative ones are left out.
    f.maior(QStringLiteral("l.status"), -1).algum(donos);
    return consultaLancamentosVinculados(f);
}

ResultadoTarefaOs marcarTarefaOs(const QSqlDatabase& db, const QString& tarefaId, bool concluida,
                                 const QDateTime& agora, QString* erro)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT \"conclusaoefetiva\" FROM \"tarefas\" WHERE \"id\" = ?"));
    q.addBindValue(tarefaId);
    if (!q.exec()) {
        if (erro) *erro = q.lastError().text();
        return ResultadoTarefaOs::Falhou;
    }
    if (!q.next()) return ResultadoTarefaOs::NaoLocalizada;
    QVariantMap campos{{QStringLiteral("status"), concluida ? kTarefaConcluida : kTarefaPendente}};
    // The end time is written only when the task is marked done and has none, so marking it twice
    // keeps the first end. Setting it back to pending changes the status alone.
    if (concluida && (q.value(0).isNull() || q.value(0).toString().isEmpty()))
        campos.insert(QStringLiteral("conclusaoefetiva"), valorDataHora(db, agora));
    // Releases the read before the update runs on the same connection; the column value was needed
    // up to here.
    q.finish();
    return atualizarLinha(db, QStringLiteral("tarefas"), tarefaId, campos, erro) ? ResultadoTarefaOs::Gravada
                                                                                   : ResultadoTarefaOs::Falhou;
}

// Tasks are tested before documents, and the first obstacle ends the test. A failed query returns
// Falhou and not Nenhum, so an order that could not be checked is not taken as free to close.
BloqueioEncerramento bloqueioEncerramentoOs(const QSqlDatabase& db, const QString& osId,
                                            const QHash<DocumentoOs, QString>& ids)
{
    BloqueioEncerramento b;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM \"tarefas\" WHERE \"osid\" = ? AND \"status\" = ?"));
    q.addBindValue(osId);
    q.addBindValue(kTarefaPendente);
    if (!q.exec() || !q.next()) {
        b.motivo = BloqueioEncerramento::Motivo::Falhou;
        b.mensagem = q.lastError().text();
        return b;
    }
    if (q.value(0).toInt() > 0) {
        b.motivo = BloqueioEncerramento::Motivo::TarefaPendente;
        b.mensagem = QStringLiteral("Para finalizar a Ordem de Serviços não pode existir tarefas pendentes!\r\r"
                                    "Marque como CONCLUÍDA ou CANCELE as tarefas");
        return b;
    }
    for (const DefinicaoDocumentoOs& d : documentosOs()) {
        // A missing key and an empty id both give an empty string and are skipped. An id that is
        // reserved but has no comercios row yet counts 0 and blocks nothing either.
        const QString id = ids.value(d.documento);
        if (id.isEmpty()) continue;
        q.prepare(QStringLiteral("SELECT COUNT(*) FROM \"comercios\" WHERE \"id\" = ? AND \"status\" = ?"));
        q.addBindValue(id);
        q.addBindValue(kStatusComercioAberto);
        if (!q.exec() || !q.next()) {
            b.motivo = BloqueioEncerramento::Motivo::Falhou;
            b.mensagem = q.lastError().text();
            return b;
        }
        if (q.value(0).toInt() > 0) {
            b.motivo = BloqueioEncerramento::Motivo::DocumentoAberto;
            b.documento = d.documento;
            b.mensagem = d.mensagemAberta;
            return b;
        }
    }
    return b;
}

ConsultaSQL consultaOs(const FiltroOs& f)
{
    FiltroSQL w;
    // Both ends are included, from 00:00:00.000 to 23:59:59.999, so equal dates list that one
    // whole day.
    w.maiorOuIgual(QStringLiteral("o.abertura"), QDateTime(f.inicio, QTime(0, 0)))
        .menorOuIgual(QStringLiteral("o.abertura"), QDateTime(f.fim, QTime(23, 59, 59, 999)));
    if (!f.empresaId.isEmpty()) w.igualOuVazio(QStringLiteral("o.empresaid"), f.empresaId);
    // Tests whether a status was given, not its value: kOsAberta is 0 and must still filter.
    if (f.status) w.igual(QStringLiteral("o.status"), *f.status);
    if (!f.pessoaid.isEmpty()) w.igual(QStringLiteral("o.pessoaid"), f.pessoaid);
    if (!f.funcionarioid.isEmpty()) w.igual(QStringLiteral("o.funcionarioid"), f.funcionarioid);
    w.contem({QStringLiteral("o.descricao")}, f.texto.trimmed());
    return w.montar(QStringLiteral("SELECT p.\"nome\" AS \"pessoanome\", o.* FROM \"os\" o "
                                   "LEFT JOIN \"pessoas\" p ON p.\"id\" = o.\"pessoaid\""),
                    QStringLiteral(" ORDER BY o.\"abertura\" DESC"));
}
