/*
 * Holds the rules and queries of support tickets, apart from any window. validarChamado() checks a
 * ticket's fields and valoresNovoChamado() supplies the starting ones, without touching the
 * database. Notes are written by registrarNotaChamado(), read back with names by lerNotasChamado()
 * and turned into text by textoHistoricoChamado(). The consulta functions only build a
 * ConsultaSQL, which the caller has to run.
 */
#include "modules/servicos/atendimentos/funcaoChamados.h"

#include "core/data/funcaoCarimbo.h"
#include "modules/servicos/os/funcaoOs.h"

#include <QSqlError>
#include <QSqlQuery>

// Any negative status reads "CANCELADO", so kChamadoExcluido (-2) does as well as
// kChamadoCancelado (-1). Whatever is neither closed nor negative reads "ABERTO".
QString rotuloStatusChamado(int status)
{
    if (status == kChamadoEncerrado) return QStringLiteral("ENCERRADO");
    if (status < 0) return QStringLiteral("CANCELADO");
    return QStringLiteral("ABERTO");
}

QVariantMap valoresNovoChamado(const QString& empresaId, const QString& usuarioId, const QDateTime& agora)
{
    return {{QStringLiteral("empresaid"), empresaId},
            {QStringLiteral("solicitanteid"), usuarioId},
            {QStringLiteral("abertura"), agora},
            {QStringLiteral("status"), kChamadoAberto}};
}

RecusaChamado validarChamado(const QVariant& abertura, const QString& solicitanteid, const QString& responsavelid,
                             const QString& departamentoid)
{
    // The opening arrives as a variant, so both a null value and a text of nothing but spaces
    // count as missing.
    if (abertura.isNull() || abertura.toString().trimmed().isEmpty())
        return {QStringLiteral("Informe a data de abertura do chamado."), CampoChamado::Abertura};
    if (solicitanteid.isEmpty()) return {QStringLiteral("Informe o Solicitante."), CampoChamado::Solicitante};
    // One of the two is enough: a department without a person passes. When both are missing, the
    // refusal points to the person's picker.
    if (responsavelid.isEmpty() && departamentoid.isEmpty())
        return {QStringLiteral("Você deve informar a Pessoa Responsável ou Departamento Responsável para Registrar um "
                               "Chamado!"),
                CampoChamado::Responsavel};
    // The default campo is Nenhum, so recusada() answers false and the save may go on.
    return {};
}

bool registrarNotaChamado(const QSqlDatabase& db, const QString& chamadoId, const PartesChamado& partes,
                          const QString& texto, const QString& funcionarioId, const QDateTime& quando, QString* erro)
{
    const QString nota = texto.trimmed();
    if (nota.isEmpty()) {
        if (erro) *erro = QStringLiteral("Nota vazia.");
        return false;
    }
    // These columns are written on every note, whereas the three parties below are added only when
    // filled.
    QVariantMap linha{{QStringLiteral("chamadoid"), chamadoId},
                      {QStringLiteral("empresaid"), partes.empresaid},
                      {QStringLiteral("data"), valorDataHora(db, quando)},
                      {QStringLiteral("descricao"), nota},
                      {QStringLiteral("funcionarioid"), funcionarioId}};
    // The snapshot of the moment: an empty part stays NULL, as on the ticket.
    const std::pair<const char*, const QString*> partesNota[] = {{"solicitanteid", &partes.solicitanteid},
                                                                 {"responsavelid", &partes.responsavelid},
                                                                 {"departamentoid", &partes.departamentoid}};
    for (const auto& [coluna, valor] : partesNota)
        if (!valor->isEmpty()) linha.insert(QString::fromLatin1(coluna), *valor);
    // An empty result from inserirLinha means the note wasn't stored; the caller then decides what
    // becomes of its transaction.
    return !inserirLinha(db, QStringLiteral("chamadoshistoricos"), linha, erro).isEmpty();
}

bool lerNotasChamado(const QSqlDatabase& db, const QString& chamadoId, QList<NotaChamado>* notas, QString* erro)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // The LEFT JOINs keep a note whose requester, responsible or department is NULL; its name just
    // comes out empty. dataupdate settles the order of notes with the same date.
    q.prepare(QStringLiteral("SELECT h.\"data\", s.\"nome\", r.\"nome\", d.\"nome\", h.\"descricao\" "
                             "FROM \"chamadoshistoricos\" h "
                             "LEFT JOIN \"pessoas\" s ON s.\"id\" = h.\"solicitanteid\" "
                             "LEFT JOIN \"pessoas\" r ON r.\"id\" = h.\"responsavelid\" "
                             "LEFT JOIN \"grupos\" d ON d.\"id\" = h.\"departamentoid\" "
                             "WHERE h.\"chamadoid\" = ? ORDER BY h.\"data\" DESC, h.\"dataupdate\" DESC"));
    q.addBindValue(chamadoId);
    if (!q.exec()) {
        if (erro) *erro = q.lastError().text();
        return false;
    }
    // Cleared only once the query has run, so a failure leaves the caller's list as it was.
    notas->clear();
    // The positions 0 to 4 follow the SELECT's column order and NotaChamado's field order; change
    // all three together.
    while (q.next())
        notas->append({q.value(0).toDateTime(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                       q.value(4).toString()});
    return true;
}

QString textoHistoricoChamado(const QList<NotaChamado>& notas)
{
    if (notas.isEmpty()) return QStringLiteral("- Sem históricos anteriores!");
    QStringList linhas;
    for (const NotaChamado& n : notas) {
        // Without an AM/PM mark, hh counts 24 hours, so two in the afternoon shows as 14. A
        // missing name leaves its label with nothing after it.
        linhas << n.data.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")) + QStringLiteral(" | Solicitante: ") +
                      n.solicitante + QStringLiteral(" | Responsável: ") + n.responsavel +
                      QStringLiteral(" | Departamento: ") + n.departamento;
        linhas << n.descricao;
    }
    // Each note gives two entries, so two notes make four lines with no line break at the end.
    return linhas.join(QChar(u'\n'));
}

ConsultaSQL consultaOsChamado(const QString& chamadoId)
{
    return FiltroSQL()
        .igual(QStringLiteral("o.chamadoid"), chamadoId)
        .montar(QStringLiteral("SELECT p.\"nome\" AS \"pessoanome\", o.* FROM \"os\" o "
                               "LEFT JOIN \"pessoas\" p ON p.\"id\" = o.\"pessoaid\""),
                QStringLiteral(" ORDER BY o.\"abertura\" DESC"));
}

ConsultaSQL consultaTarefasChamado(const QString& chamadoId)
{
    // The task columns and joins come from consultaTarefasPor; only the linking column is chosen
    // here.
    return consultaTarefasPor(QStringLiteral("chamadoid"), chamadoId);
}

ConsultaSQL consultaChamados(const FiltroChamados& f)
{
    FiltroSQL w;
    // Both ends cover whole days: with inicio equal to fim, the period runs from 00:00 to
    // 23:59:59.999 of that day. The status condition is added every time, so 0 means open tickets
    // and not "any status".
    w.maiorOuIgual(QStringLiteral("c.abertura"), QDateTime(f.inicio, QTime(0, 0)))
        .menorOuIgual(QStringLiteral("c.abertura"), QDateTime(f.fim, QTime(23, 59, 59, 999)))
        .igual(QStringLiteral("c.status"), f.status);
    if (!f.empresaId.isEmpty()) w.igualOuVazio(QStringLiteral("c.empresaid"), f.empresaId);
    const std::pair<const char*, const QString*> filtros[] = {{"c.responsavelid", &f.responsavelid},
                                                              {"c.solicitanteid", &f.solicitanteid},
                                                              {"c.departamentoid", &f.departamentoid}};
    // Only filled ids narrow the list, and together: a responsible and a department must both
    // match. The column names are fixed texts from the table above.
    for (const auto& [coluna, valor] : filtros)
        if (!valor->isEmpty()) w.igual(QString::fromLatin1(coluna), *valor);
    // pessoas is joined twice, as r and s, because a ticket names two people. The LEFT JOINs keep
    // tickets that lack a company, person or department.
    return w.montar(QStringLiteral("SELECT c.*, e.\"nome\" AS \"empresanome\", r.\"nome\" AS \"responsavelnome\", "
                                   "s.\"nome\" AS \"solicitantenome\", d.\"nome\" AS \"departamentonome\" "
                                   "FROM \"chamados\" c "
                                   "LEFT JOIN \"empresas\" e ON e.\"id\" = c.\"empresaid\" "
                                   "LEFT JOIN \"pessoas\" r ON r.\"id\" = c.\"responsavelid\" "
                                   "LEFT JOIN \"pessoas\" s ON s.\"id\" = c.\"solicitanteid\" "
                                   "LEFT JOIN \"grupos\" d ON d.\"id\" = c.\"departamentoid\""),
                    QStringLiteral(" ORDER BY c.\"abertura\" DESC"));
}
