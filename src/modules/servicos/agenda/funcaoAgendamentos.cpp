/*
 * Holds the rules and SQL of appointments apart from their windows: starting values, the checks
 * before a save, the search query, and the service order and task that go with a confirmed
 * appointment. The functions keep no state and take the database, the logged user and the time
 * from the caller. The writing function opens no transaction itself, so its caller must supply one
 * for the two inserts to stand or fall together.
 */
#include "modules/servicos/agenda/funcaoAgendamentos.h"

#include "core/data/funcaoCarimbo.h"
#include "modules/servicos/os/funcaoOs.h"
#include "modules/servicos/tarefas/funcaoTarefas.h"

#include <QSqlError>
#include <QSqlQuery>

// The column goes into the text as given, so the caller does the quoting, as
// consultaAgendamentos() does with a."status". The numbers repeat the kAgendamento constants and
// must change with them. A null status, or -2 for removed, falls to 'Desconhecido'.
QString expressaoStatusAgendamento(const QString& coluna)
{
    // TRIM: the server answers a CASE of literals as blank-padded CHAR.
    return QStringLiteral("TRIM(CASE %1 WHEN 0 THEN 'Pendente' WHEN 1 THEN 'Confirmado' WHEN 2 THEN 'Executado' "
                          "WHEN -1 THEN 'Cancelado' ELSE 'Desconhecido' END)")
        .arg(coluna);
}

QVariantMap valoresNovoAgendamento(const QString& responsavelid, const QString& usuarioId, const QString& empresaId)
{
    return {{QStringLiteral("status"), kAgendamentoPendente},
            {QStringLiteral("responsavelid"), responsavelid.isEmpty() ? usuarioId : responsavelid},
            {QStringLiteral("empresaid"), empresaId}};
}

// Stops at the first empty field and names it, so the caller can move the focus there. An empty
// RecusaAgendamento means the appointment passes.
RecusaAgendamento validarAgendamento(const QString& descricao, const QVariant& datainicial, const QVariant& datafinal,
                                     const QVariant& status)
{
    // Blank text counts as empty, and so does an invalid date, whose text is empty. Status 0
    // (pending) passes, because its text is "0".
    const auto vazio = [](const QVariant& v) { return v.isNull() || v.toString().trimmed().isEmpty(); };
    if (descricao.trimmed().isEmpty())
        return {QStringLiteral("Informe a descrição deste agendamento."), CampoAgendamento::Descricao};
    if (vazio(datainicial))
        return {QStringLiteral("Informe a Data Inicial deste agendamento."), CampoAgendamento::DataInicial};
    if (vazio(datafinal)) return {QStringLiteral("Informe a Data Final deste agendamento."), CampoAgendamento::DataFinal};
    if (vazio(status)) return {QStringLiteral("Informe o status deste agendamento."), CampoAgendamento::Status};
    return {};
}

namespace {
// The return value tells whether the query ran; the answer itself goes to achou, which stays
// untouched on failure. A table name cannot be bound as a parameter, so it is put into the text.
bool existe(const QSqlDatabase& db, const QString& tabela, const QString& id, bool* achou, QString* erro)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE \"id\" = ?").arg(tabela));
    q.addBindValue(id);
    // COUNT(*) gives one row even when nothing matches, so a result without a row counts as a
    // failure.
    if (!q.exec() || !q.next()) {
        if (erro) *erro = q.lastError().text();
        return false;
    }
    *achou = q.value(0).toInt() > 0;
    return true;
}

// Dates as the dialect stores them.
QVariantMap paraGravar(const QSqlDatabase& db, QVariantMap v)
{
    // Works on a copy of the map, so the caller's values keep their QDateTime. Other types pass
    // unchanged.
    for (auto it = v.begin(); it != v.end(); ++it)
        if (it->metaType().id() == QMetaType::QDateTime) *it = valorDataHora(db, it->toDateTime());
    return v;
}
}

// The two user ids differ: a.usuarioid is the person the appointment is for, while usuarioId is
// passed by the caller as the one doing the work. Each row is looked for before it is inserted, so
// a second confirmation adds nothing. The first failure returns false and leaves the rollback to
// the caller.
bool criarOsETarefaDoAgendamento(const QSqlDatabase& db, const AgendamentoConfirmado& a, const QString& usuarioId,
                                 const QDateTime& agora, QString* erro)
{
    bool achou = false;
    if (!existe(db, QStringLiteral("os"), a.id, &achou, erro)) return false;
    if (!achou) {
        PredefinicoesOs p;
        p.pessoaid = a.usuarioid;
        p.descricao = a.descricao;
        QVariantMap os = valoresNovaOs(p, a.empresaid, usuarioId, agora);
        // The appointment's id replaces any id among the starting values; this is what makes the
        // order reachable from the appointment.
        os.insert(QStringLiteral("id"), a.id);
        if (inserirLinha(db, QStringLiteral("os"), paraGravar(db, os), erro).isEmpty()) return false;
    }
    // The order comes first because the task points to it through osid.
    if (!existe(db, QStringLiteral("tarefas"), a.id, &achou, erro)) return false;
    if (!achou) {
        PredefinicoesTarefa p;
        p.osid = a.id;
        p.descricao = a.descricao;
        p.responsavelid = a.responsavelid;
        QVariantMap tarefa = valoresNovaTarefa(a.id, p, a.empresaid, agora);
        tarefa.insert(QStringLiteral("id"), a.id);
        if (inserirLinha(db, QStringLiteral("tarefas"), paraGravar(db, tarefa), erro).isEmpty()) return false;
    }
    return true;
}

ConsultaSQL consultaAgendamentos(const FiltroAgendamentos& f)
{
    FiltroSQL w;
    // The limits run from 00:00:00.000 of the first day to 23:59:59.999 of the last, so equal
    // dates cover one whole day. Just the start is compared: an appointment begun the day before
    // and still running is not listed.
    w.maiorOuIgual(QStringLiteral("a.datainicial"), QDateTime(f.inicio, QTime(0, 0)))
        .menorOuIgual(QStringLiteral("a.datainicial"), QDateTime(f.fim, QTime(23, 59, 59, 999)))
        .igual(QStringLiteral("a.empresaid"), f.empresaId);
    // With no status chosen, "greater than -2" keeps cancelled (-1) up to executed (2) and drops
    // the removed ones.
    if (f.status) w.igual(QStringLiteral("a.status"), *f.status);
    else w.maior(QStringLiteral("a.status"), kAgendamentoExcluido);
    // Pairs each link column with its filter by pointer, so one loop adds the conditions and an
    // empty id adds none.
    const std::pair<const char*, const QString*> vinculos[] = {
        {"a.servicoid", &f.servicoid},         {"a.equipamentoid", &f.equipamentoid}, {"a.imovelid", &f.imovelid},
        {"a.responsavelid", &f.responsavelid}, {"a.animalid", &f.animalid},           {"a.localid", &f.localid},
        {"a.usuarioid", &f.usuarioid},         {"a.contratoid", &f.contratoid}};
    for (const auto& [coluna, valor] : vinculos)
        if (!valor->isEmpty()) w.igual(QString::fromLatin1(coluna), *valor);
    w.contem({QStringLiteral("a.descricao")}, f.texto.trimmed());
    // The people table is joined twice, once for the professional and once for the user. LEFT JOIN
    // keeps appointments without either of them, with a null name.
    return w.montar(QStringLiteral("SELECT a.*, ") + expressaoStatusAgendamento(QStringLiteral("a.\"status\"")) +
                        QStringLiteral(" AS \"statusnome\", r.\"nome\" AS \"responsavelnome\", "
                                       "c.\"nome\" AS \"clientenome\" FROM \"agendamentos\" a "
                                       "LEFT JOIN \"pessoas\" r ON r.\"id\" = a.\"responsavelid\" "
                                       "LEFT JOIN \"pessoas\" c ON c.\"id\" = a.\"usuarioid\""),
                    QStringLiteral(" ORDER BY a.\"datainicial\" DESC"));
}
