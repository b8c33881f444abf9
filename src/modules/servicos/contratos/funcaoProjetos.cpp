/*
 * Holds the rules for projects, the queries that list them with their contracts and members, and
 * the membership rows in pessoasgrupos. The query builders only return a ConsultaSQL, while the
 * functions that check, add or remove a member act at once on the given connection and report
 * failures through erro. Adding first looks for an active row of the same person, project and
 * company; removing changes only the status, so the person can be added again later.
 */
#include "modules/servicos/contratos/funcaoProjetos.h"

#include "core/data/funcaoCarimbo.h"

#include <QSqlError>
#include <QSqlQuery>

// The same names are spelled out in the CASE of consultaProjetos, so a new status has to be added
// in both places.
QString rotuloStatusProjeto(int status)
{
    switch (status) {
    case kProjetoAtivo: return QStringLiteral("Ativo");
    case kProjetoEncerrado: return QStringLiteral("Encerrado");
    case kProjetoCancelado: return QStringLiteral("Cancelado");
    default: return QStringLiteral("Desconhecido");
    }
}

QVariantMap valoresNovoProjeto(const QString& empresaId, const QDate& hoje)
{
    return {{QStringLiteral("empresaid"), empresaId},
            {QStringLiteral("datainicial"), hoje},
            {QStringLiteral("status"), kProjetoAtivo}};
}

RecusaProjeto validarProjeto(const QString& categoria, const QString& nome, const QVariant& datainicial)
{
    if (categoria.trimmed().isEmpty())
        return {QStringLiteral("Informe a categoria do projeto antes de continuar..."), CampoProjeto::Categoria};
    if (nome.trimmed().isEmpty())
        return {QStringLiteral("Informe o nome do projeto antes de continuar..."), CampoProjeto::Nome};
    // This refusal carries no message, so the caller must recognise it by campo and not by a
    // non-empty text.
    if (datainicial.isNull() || !datainicial.toDate().isValid()) return {QString(), CampoProjeto::DataInicial};
    return {};
}

ConsultaSQL consultaContratosProjeto(const QString& projetoId)
{
    // No status condition is set, so the project's cancelled and removed contracts come too. The
    // people table is joined twice, as d for the provider and e for the client.
    return FiltroSQL()
        .igual(QStringLiteral("c.projetoid"), projetoId)
        .montar(QStringLiteral("SELECT c.*, d.\"nome\" AS \"contratadonome\", e.\"nome\" AS \"contratantenome\" "
                               "FROM \"contratos\" c LEFT JOIN \"pessoas\" d ON d.\"id\" = c.\"contratadoid\" "
                               "LEFT JOIN \"pessoas\" e ON e.\"id\" = c.\"contratanteid\""),
                QStringLiteral(" ORDER BY c.\"datainicial\" DESC"));
}

ConsultaSQL consultaMembrosProjeto(const QString& projetoId, const QString& empresaId)
{
    // The project's id is stored in grupoid. The LEFT JOINs keep members who have no property,
    // room or role, with those names null.
    return FiltroSQL()
        .igual(QStringLiteral("g.status"), kMembroAtivo)
        .igual(QStringLiteral("g.empresaid"), empresaId)
        .igual(QStringLiteral("g.grupoid"), projetoId)
        .montar(QStringLiteral("SELECT g.*, p.\"nome\" AS \"pessoanome\", i.\"nome\" AS \"imovelnome\", "
                               "l.\"nome\" AS \"comodonome\", f.\"nome\" AS \"funcaonome\" FROM \"pessoasgrupos\" g "
                               "LEFT JOIN \"pessoas\" p ON p.\"id\" = g.\"pessoaid\" "
                               "LEFT JOIN \"imoveis\" i ON i.\"id\" = g.\"imovelid\" "
                               "LEFT JOIN \"locais\" l ON l.\"id\" = g.\"localid\" "
                               "LEFT JOIN \"categorias\" f ON f.\"id\" = g.\"funcaoid\""),
                QStringLiteral(" ORDER BY p.\"nome\""));
}

std::optional<bool> membroAtivoProjeto(const QSqlDatabase& db, const QString& projetoId, const QString& empresaId,
                                       const QString& pessoaId, QString* erro)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM \"pessoasgrupos\" WHERE \"empresaid\" = ? AND \"pessoaid\" = ? "
                             "AND \"grupoid\" = ? AND \"status\" = ?"));
    // The values bind by position and must follow the order of the question marks: company,
    // person, project, status. Wrapping each in QVariant gives the list a single type.
    for (const QVariant& v : {QVariant(empresaId), QVariant(pessoaId), QVariant(projetoId), QVariant(kMembroAtivo)})
        q.addBindValue(v);
    // A COUNT always answers one row, so a missing row is treated as a failure like a failed exec.
    // The empty optional keeps "could not tell" apart from "not a member".
    if (!q.exec() || !q.next()) {
        if (erro) *erro = q.lastError().text();
        return std::nullopt;
    }
    return q.value(0).toInt() > 0;
}

ResultadoMembro adicionarMembroProjeto(const QSqlDatabase& db, const QString& projetoId, const QString& empresaId,
                                       const MembroProjeto& m, QString* erro)
{
    const std::optional<bool> ja = membroAtivoProjeto(db, projetoId, empresaId, m.pessoaid, erro);
    // This tests whether there is an answer at all, the next line what the answer is; a failed
    // check must stop here, or a duplicate could be inserted. erro was already filled by the
    // check.
    if (!ja) return ResultadoMembro::Falhou;
    if (*ja) return ResultadoMembro::JaAdicionado;
    // An empty id becomes a typed null, so an optional role, property or room is stored as NULL
    // and not as an empty text.
    const auto valor = [](const QString& s) { return s.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(s); };
    const QString id = inserirLinha(db, QStringLiteral("pessoasgrupos"),
                                    {{QStringLiteral("empresaid"), empresaId},
                                     {QStringLiteral("pessoaid"), m.pessoaid},
                                     {QStringLiteral("grupoid"), projetoId},
                                     {QStringLiteral("funcaoid"), valor(m.funcaoid)},
                                     {QStringLiteral("imovelid"), valor(m.imovelid)},
                                     {QStringLiteral("localid"), valor(m.localid)},
                                     {QStringLiteral("status"), kMembroAtivo}},
                                    erro);
    // inserirLinha returns the new row's id, and an empty one is taken as failure.
    return id.isEmpty() ? ResultadoMembro::Falhou : ResultadoMembro::Adicionado;
}

bool removerMembroProjeto(const QSqlDatabase& db, const QString& membroId, QString* erro)
{
    // membroId is the id of the membership row, not of the person. The row stays, but
    // membroAtivoProjeto counts only active ones, so adding the person again inserts a new row.
    return atualizarLinha(db, QStringLiteral("pessoasgrupos"), membroId, {{QStringLiteral("status"), kMembroRemovido}},
                          erro);
}

ConsultaSQL consultaProjetos(const FiltroProjetos& f)
{
    FiltroSQL w;
    // Only the start date is compared, with both ends included: a project begun on the last day of
    // the period is listed, whenever it finishes. The period and status are set unconditionally,
    // the filters below only when filled.
    w.maiorOuIgual(QStringLiteral("p.datainicial"), f.inicio).menorOuIgual(QStringLiteral("p.datainicial"), f.fim);
    w.igual(QStringLiteral("p.status"), f.status);
    // Text made only of blanks counts as no filter, but other text is passed on untrimmed.
    if (!f.categoria.trimmed().isEmpty()) w.contem({QStringLiteral("p.categoria")}, f.categoria);
    if (!f.texto.trimmed().isEmpty()) w.contem({QStringLiteral("p.descricao"), QStringLiteral("p.nome")}, f.texto);
    if (!f.empresaId.isEmpty()) w.igualOuVazio(QStringLiteral("p.empresaid"), f.empresaId);
    // TRIM removes the padding a CASE of literals can bring: 'Ativo' would otherwise be filled up
    // to the 12 characters of 'Desconhecido' and fail a plain comparison in code.
    return w.montar(QStringLiteral("SELECT p.*, TRIM(CASE p.\"status\" WHEN -1 THEN 'Cancelado' WHEN 0 THEN 'Ativo' "
                                   "WHEN 1 THEN 'Encerrado' ELSE 'Desconhecido' END) AS \"statusnome\", "
                                   "e.\"nome\" AS \"empresanome\" FROM \"projetos\" p "
                                   "LEFT JOIN \"empresas\" e ON e.\"id\" = p.\"empresaid\""),
                    QStringLiteral(" ORDER BY p.\"datainicial\" DESC, p.\"nome\""));
}
