/*
 * Builds the queries that list tasks, their people and their entries, and writes history rows and
 * people links. The queries are returned for the caller to run; the writes use the connection
 * passed in, start no transaction and report failures through erro. Saving an action takes three
 * steps: validarTarefa() checks the task, entradaHistoricoTarefa() makes the text, and
 * registrarHistoricoTarefa() stores it and answers the obs the caller has to write to the task
 * row. The history is thus held twice: complete in its rows, cut to size in obs.
 */
#include "modules/servicos/tarefas/funcaoTarefas.h"

#include "core/data/funcaoCarimbo.h"
#include "core/text/codigos/funcaoUUID.h"
#include "finance/lancamentos/funcaoLancamentosPesquisa.h"
#include "schema/tabelas/tabelasSchema.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {
const QString kTipoPessoas = QStringLiteral("pessoas");

// Always answers false, so a failing caller can return it directly. It has to run before q is used
// again, as lastError() belongs to the last statement.
bool falhou(const QSqlQuery& q, QString* erro)
{
    if (erro) *erro = q.lastError().text();
    return false;
}
}

// coluna is pasted into the SQL as it stands, so it has to be a column name written in code,
// quotes included. A removed task (-2) has no case of its own and reads 'Desconhecido'.
QString expressaoStatusTarefa(const QString& coluna)
{
    // TRIM: the server answers a CASE of literals as blank-padded CHAR.
    return QStringLiteral("TRIM(CASE %1 WHEN 0 THEN 'Pendente' WHEN 1 THEN 'Concluída' WHEN -1 THEN 'Cancelada' "
                          "ELSE 'Desconhecido' END)")
        .arg(coluna);
}

QVariantMap valoresNovaTarefa(const QString& id, const PredefinicoesTarefa& p, const QString& empresaId,
                              const QDateTime& agora)
{
    // The id serves only as the fallback for osid and is not among the returned values. A task
    // that is its own osid still appears in consultaTarefas(), whose left join to os then gives it
    // no client.
    QVariantMap v{{QStringLiteral("empresaid"), empresaId},
                  {QStringLiteral("osid"), p.osid.isEmpty() ? id : p.osid},
                  {QStringLiteral("inicio"), agora},
                  {QStringLiteral("status"), kTarefaPendente}};
    const std::pair<const char*, const QString*> presets[] = {
        {"descricao", &p.descricao},   {"responsavelid", &p.responsavelid}, {"equipamentoid", &p.equipamentoid},
        {"contratoid", &p.contratoid}, {"projetoid", &p.projetoid},         {"comercioid", &p.comercioid},
        {"servicoid", &p.servicoid},   {"localid", &p.localid},             {"imovelid", &p.imovelid},
        {"chamadoid", &p.chamadoid}};
    // Empty presets are left out of the map, so their columns stay unset instead of receiving an
    // empty string.
    for (const auto& [coluna, valor] : presets)
        if (!valor->isEmpty()) v.insert(QString::fromLatin1(coluna), *valor);
    return v;
}

// The first failed check wins, so the user gets one message at a time, and campo tells the form
// where to put the focus. The start is tested both as null and as blank text because it arrives as
// a QVariant.
RecusaTarefa validarTarefa(const QVariant& inicio, const QString& descricao)
{
    if (inicio.isNull() || inicio.toString().trimmed().isEmpty())
        return {QStringLiteral("Informe a data de Início."), CampoTarefa::Inicio};
    if (descricao.trimmed().isEmpty()) return {QStringLiteral("Informe a descrição."), CampoTarefa::Descricao};
    return {};
}

// Entries are later joined with nothing between them, so the closing "--" line and its carriage
// return are what separates one from the next.
QString entradaHistoricoTarefa(const QDateTime& quando, const QString& usuarioNome, const QString& acao)
{
    const QChar cr(u'\r');
    return quando.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")) + QStringLiteral(" | ") + usuarioNome + cr +
           acao.trimmed() + cr + QStringLiteral("--") + cr;
}

namespace {
// The task's kept entries, newest first, and the highest sequence (-1 when none).
bool lerHistorico(const QSqlDatabase& db, const QString& tarefaId, QString* texto, int* ultima, QString* erro)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // The descending order does two jobs: the first row carries the highest sequence, and
    // appending the rows in turn gives the text newest first.
    q.prepare(QStringLiteral("SELECT \"sequencia\", \"descricao\" FROM \"tarefashistoricos\" WHERE \"tarefaid\" = ? "
                             "AND \"status\" = 1 ORDER BY \"sequencia\" DESC"));
    q.addBindValue(tarefaId);
    // On failure *texto and *ultima keep the values the caller gave them.
    if (!q.exec()) return falhou(q, erro);
    texto->clear();
    *ultima = -1;
    while (q.next()) {
        // Sequences start at 0, so once the first row is read *ultima is no longer negative and
        // the later, lower ones are passed over.
        if (*ultima < 0) *ultima = q.value(0).toInt();
        *texto += q.value(1).toString();
    }
    return true;
}
}

// With no rows yet and an obs of "A", this writes row 0 with "A" and row 1 with the entry, and
// *obs becomes the entry followed by "A". With rows up to 4 it writes only row 5. A failure can
// come after row 0 was inserted, which is why the caller's transaction has to roll back; *obs is
// not touched then.
bool registrarHistoricoTarefa(QSqlDatabase& db, const QString& tarefaId, const QString& empresaId,
                              const QString& usuarioId, const QDateTime& quando, const QString& entrada,
                              const QString& obsAnterior, QString* obs, QString* erro)
{
    QString anterior;
    int ultima = -1;
    if (!lerHistorico(db, tarefaId, &anterior, &ultima, erro)) return false;
    const auto inserir = [&](int sequencia, const QVariant& data, const QString& texto) {
        QVariantMap linha{{QStringLiteral("tarefaid"), tarefaId},
                          {QStringLiteral("empresaid"), empresaId},
                          {QStringLiteral("sequencia"), sequencia},
                          {QStringLiteral("usuarioid"), usuarioId},
                          {QStringLiteral("descricao"), texto},
                          {QStringLiteral("status"), 1}};
        // The imported old text has no known time, so its data column is left out of the insert.
        if (data.isValid()) linha.insert(QStringLiteral("data"), data);
        return !inserirLinha(db, QStringLiteral("tarefashistoricos"), linha, erro).isEmpty();
    };
    // What the task held before its history was kept here stays as its oldest entry.
    if (ultima < 0) {
        // Sequence 0 stays reserved for the old text even when there was none: the first entry is
        // 1 either way.
        ultima = 0;
        if (!obsAnterior.isEmpty()) {
            if (!inserir(0, QVariant(), obsAnterior)) return false;
            anterior = obsAnterior;
        }
    }
    if (!inserir(ultima + 1, valorDataHora(db, quando), entrada)) return false;
    // left() cuts at the end, so the oldest text is what drops out of obs; the rows still hold it.
    // With room for 2500, an entry of 300 characters keeps 2200 of the earlier history. The 2500
    // is also used when the schema gives no positive size.
    const int cabe = tamanhoColunaSchema(QStringLiteral("tarefas"), QStringLiteral("obs"));
    *obs = (entrada + anterior).left(cabe > 0 ? cabe : 2500);
    return true;
}

// A failed read falls back to obs, so the caller still has the newest part to show; passing erro
// is the way to tell this from a task without rows.
QString historicoTarefa(const QSqlDatabase& db, const QString& tarefaId, const QString& obs, QString* erro)
{
    QString texto;
    int ultima = -1;
    if (!lerHistorico(db, tarefaId, &texto, &ultima, erro)) return obs;
    return ultima < 0 ? obs : texto;
}

ConsultaSQL consultaPessoasTarefa(const QString& tarefaId, const QVariant& status)
{
    FiltroSQL f;
    f.igual(QStringLiteral("v.tipo"), kTipoPessoas)
        .igual(QStringLiteral("v.tarefaid"), tarefaId)
        .diferente(QStringLiteral("v.status"), kVinculoRemovido);
    // An invalid or null status means no filter, while 0 is a real value and keeps only the
    // waiting links.
    if (status.isValid() && !status.isNull()) f.igual(QStringLiteral("v.status"), status.toInt());
    return f.montar(QStringLiteral("SELECT v.*, p.\"nome\" AS \"pessoanome\", TRIM(CASE v.\"status\" "
                                   "WHEN 0 THEN 'AGUARDANDO' WHEN 1 THEN 'CONCLUÍDA' WHEN -1 THEN 'CANCELADA' "
                                   "ELSE '' END) AS \"statusnome\" FROM \"tarefasvinculos\" v "
                                   "LEFT JOIN \"pessoas\" p ON p.\"id\" = v.\"origemid\""),
                    QStringLiteral(" ORDER BY p.\"nome\""));
}

// Only a removed link lets the person be added again, as a new row; a cancelled or attended one
// still counts as present. On JaAdicionado erro is not filled, since nothing failed.
ResultadoVinculo adicionarPessoaTarefa(const QSqlDatabase& db, const QString& tarefaId, const QString& pessoaId,
                                       const QDateTime& agora, QString* erro)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM \"tarefasvinculos\" WHERE \"tarefaid\" = ? AND \"tipo\" = ? "
                             "AND \"origemid\" = ? AND \"status\" <> ?"));
    for (const QVariant& v : {QVariant(tarefaId), QVariant(kTipoPessoas), QVariant(pessoaId), QVariant(kVinculoRemovido)})
        q.addBindValue(v);
    if (!q.exec() || !q.next()) {
        falhou(q, erro);
        return ResultadoVinculo::Falhou;
    }
    if (q.value(0).toInt() > 0) return ResultadoVinculo::JaAdicionado;
    // Stamped like every write, so the link reaches the cloud and the other PCs.
    const QString id = inserirLinha(db, QStringLiteral("tarefasvinculos"),
                                    {{QStringLiteral("tarefaid"), tarefaId},
                                     {QStringLiteral("tipo"), kTipoPessoas},
                                     {QStringLiteral("origemid"), pessoaId},
                                     {QStringLiteral("data"), valorDataHora(db, agora)},
                                     {QStringLiteral("status"), kVinculoAguardando}},
                                    erro);
    return id.isEmpty() ? ResultadoVinculo::Falhou : ResultadoVinculo::Adicionado;
}

// The filter's columns have to be written with the alias l. The settled amount is a subquery, so
// several settlements do not repeat the entry: two active ones of 30 and 20 give one row with 50.
// An entry with none gets 0 instead of null.
ConsultaSQL consultaLancamentosVinculados(const FiltroSQL& filtro)
{
    return filtro.montar(
        QStringLiteral("SELECT l.*, ") + expressaoOperacaoNome() +
            QStringLiteral(" AS \"operacaonome\", p.\"nome\" AS \"pessoanome\", "
                           "COALESCE((SELECT SUM(q.\"valor\") FROM \"lancamentos\" q WHERE q.\"quitacaoid\" = l.\"id\" "
                           "AND q.\"status\" = 1), 0) AS \"valorquitado\" FROM \"lancamentos\" l "
                           "LEFT JOIN \"pessoas\" p ON p.\"id\" = l.\"pessoaid\""),
        QStringLiteral(" ORDER BY l.\"vencimento\", l.\"parcela\""));
}

ConsultaSQL consultaFinanceiroTarefa(const QString& tarefaId)
{
    return consultaLancamentosVinculados(FiltroSQL().igual(QStringLiteral("l.comercioid"), tarefaId));
}

ConsultaSQL consultaTarefas(const FiltroTarefas& f)
{
    FiltroSQL w;
    // The end is the last millisecond of the day, so a task starting at 23:59:30 on the final day
    // is still listed. The status is filtered in every case; this search has no "all statuses".
    w.maiorOuIgual(QStringLiteral("t.inicio"), QDateTime(f.inicio, QTime(0, 0)))
        .menorOuIgual(QStringLiteral("t.inicio"), QDateTime(f.fim, QTime(23, 59, 59, 999)))
        .igual(QStringLiteral("t.status"), f.status);
    if (!f.empresaId.isEmpty()) w.igualOuVazio(QStringLiteral("t.empresaid"), f.empresaId);
    // The client is compared on the service order (o.pessoaid), not on the task, so a client
    // filter leaves out tasks that have no order. The other columns belong to the task itself.
    const std::pair<const char*, const QString*> vinculos[] = {
        {"t.responsavelid", &f.responsavelid}, {"o.pessoaid", &f.pessoaid}, {"t.equipamentoid", &f.equipamentoid},
        {"t.servicoid", &f.servicoid},         {"t.localid", &f.localid},   {"t.imovelid", &f.imovelid},
        {"t.contratoid", &f.contratoid}};
    for (const auto& [coluna, valor] : vinculos)
        if (!valor->isEmpty()) w.igual(QString::fromLatin1(coluna), *valor);
    // Left joins keep a task listed when a link is empty or its record is gone. The people table
    // is joined twice, as r for the responsible and as c for the order's client.
    return w.montar(QStringLiteral("SELECT t.*, r.\"nome\" AS \"responsavelnome\", c.\"nome\" AS \"clientenome\", "
                                   "i.\"nome\" AS \"itemnome\", lo.\"nome\" AS \"comodonome\", "
                                   "im.\"nome\" AS \"imovelnome\", ") +
                        expressaoStatusTarefa(QStringLiteral("t.\"status\"")) +
                        QStringLiteral(" AS \"statusnome\" FROM \"tarefas\" t "
                                       "LEFT JOIN \"os\" o ON o.\"id\" = t.\"osid\" "
                                       "LEFT JOIN \"pessoas\" r ON r.\"id\" = t.\"responsavelid\" "
                                       "LEFT JOIN \"pessoas\" c ON c.\"id\" = o.\"pessoaid\" "
                                       "LEFT JOIN \"itens\" i ON i.\"id\" = t.\"servicoid\" "
                                       "LEFT JOIN \"locais\" lo ON lo.\"id\" = t.\"localid\" "
                                       "LEFT JOIN \"imoveis\" im ON im.\"id\" = t.\"imovelid\""),
                    QStringLiteral(" ORDER BY t.\"inicio\" DESC"));
}
