/*
 * Holds the gatehouse rules apart from the windows: starting values of a passage, the checks
 * before a save, the search SQL and the handling of a code reading. The form uses the first two,
 * and a reading builds its row from the same starting values before inserting it directly. Nothing
 * is kept between calls; session data and the current time come in as parameters.
 */
#include "modules/portaria/funcaoPortarias.h"

#include "core/data/funcaoCarimbo.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTime>

namespace {
// Turns an empty id into a null of string type, so an unset link is not stored as empty text.
QVariant textoOuNulo(const QString& s) { return s.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(s); }
// Text made only of spaces counts as empty too, so an observation of three blanks does not satisfy
// the checks below.
bool vazio(const QVariant& v) { return v.isNull() || v.toString().trimmed().isEmpty(); }
}

// Room, person and observation are left out, so these values alone do not pass validarPortaria: a
// person or an observation still has to be added.
QVariantMap valoresNovaPortaria(const QString& empresaId, const QString& imovelId, const QString& usuarioId, int tipo,
                                const QDateTime& agora)
{
    return {{QStringLiteral("empresaid"), textoOuNulo(empresaId)},
            {QStringLiteral("imovelid"), textoOuNulo(imovelId)},
            {QStringLiteral("funcionarioid"), textoOuNulo(usuarioId)},
            {QStringLiteral("tipo"), tipo},
            {QStringLiteral("data"), agora},
            {QStringLiteral("status"), kPortariaValida}};
}

RecusaPortaria validarPortaria(const QVariantMap& c)
{
    // The first failed check wins and the later ones are not looked at. The type is tested for
    // null only, since 0 is a valid value, the entry; a column missing from the map counts as
    // null.
    if (c.value(QStringLiteral("tipo")).isNull())
        return {QStringLiteral("Informe o tipo de acesso que está registrando (Entrada ou Saída)."), CampoPortaria::Tipo};
    // Either a property or a room is enough; the refusal points at the property in both cases.
    if (vazio(c.value(QStringLiteral("imovelid"))) && vazio(c.value(QStringLiteral("localid"))))
        return {QStringLiteral("Você deve informar um imóvel ou cômodo relacionado à este Acesso."),
                CampoPortaria::Imovel};
    if (vazio(c.value(QStringLiteral("pessoaid"))) && vazio(c.value(QStringLiteral("obs"))))
        return {QStringLiteral("Você deve informar a pessoa ou escrever uma observação."), CampoPortaria::Pessoa};
    if (vazio(c.value(QStringLiteral("funcionarioid"))))
        return {QStringLiteral("O funcionário responsável por registrar este acesso deve ser informado."),
                CampoPortaria::Funcionario};
    return {};
}

ConsultaSQL consultaPortarias(const FiltroPortarias& f)
{
    FiltroSQL w;
    // Both days count in full: 1 to 3 May runs from 1 May 00:00:00 to 3 May 23:59:59.
    w.maiorOuIgual(QStringLiteral("r.data"), QDateTime(f.inicio, QTime(0, 0, 0)))
        .menorOuIgual(QStringLiteral("r.data"), QDateTime(f.fim, QTime(23, 59, 59)));
    // Removed passages stay in the table with another status, and this condition keeps them out of
    // the list.
    w.igual(QStringLiteral("r.status"), kPortariaValida);
    const std::pair<const char*, const QString*> filtros[] = {{"r.imovelid", &f.imovelId},
                                                             {"r.localid", &f.localId},
                                                             {"r.pessoaid", &f.pessoaId},
                                                             {"r.funcionarioid", &f.funcionarioId}};
    // An empty id adds no condition, so that link is not filtered.
    for (const auto& [coluna, valor] : filtros)
        if (!valor->isEmpty()) w.igual(QString::fromLatin1(coluna), *valor);
    // The default of -1 matches neither kind and leaves both in the list.
    if (f.tipo == kPortariaEntrada || f.tipo == kPortariaSaida) w.igual(QStringLiteral("r.tipo"), f.tipo);
    if (!f.obs.trimmed().isEmpty()) w.contem({QStringLiteral("r.obs")}, f.obs.trimmed());
    if (!f.empresaId.isEmpty()) w.igualOuVazio(QStringLiteral("r.empresaid"), f.empresaId);
    // The left joins keep passages that lack a room or a person. pessoas is joined twice, as p for
    // who passed and as u for the employee. TRIM removes the padding a database may add when the
    // CASE texts differ in length.
    return w.montar(QStringLiteral("SELECT r.*, e.\"nome\" AS \"empresanome\", i.\"nome\" AS \"imovelnome\", "
                                   "l.\"nome\" AS \"comodonome\", p.\"nome\" AS \"pessoanome\", "
                                   "u.\"nome\" AS \"funcionarionome\", TRIM(CASE r.\"tipo\" WHEN 0 THEN 'Entrada' "
                                   "WHEN 1 THEN 'Saída' ELSE '' END) AS \"tiponome\" FROM \"portarias\" r "
                                   "LEFT JOIN \"empresas\" e ON e.\"id\" = r.\"empresaid\" "
                                   "LEFT JOIN \"imoveis\" i ON i.\"id\" = r.\"imovelid\" "
                                   "LEFT JOIN \"locais\" l ON l.\"id\" = r.\"localid\" "
                                   "LEFT JOIN \"pessoas\" p ON p.\"id\" = r.\"pessoaid\" "
                                   "LEFT JOIN \"pessoas\" u ON u.\"id\" = r.\"funcionarioid\""),
                    QStringLiteral(" ORDER BY r.\"data\" DESC"));
}

// Each step returns early with its own label, and a row is written only after a person was found.
// erro receives text from database failures, not from a missing property, a missing code or an
// unknown code.
ResultadoLeitura registrarLeituraCodigo(const QSqlDatabase& db, const PedidoLeitura& p, QString* erro)
{
    if (p.imovelId.isEmpty()) return {LeituraCodigo::SemImovel, QStringLiteral("*** INFORME O IMÓVEL ***")};
    const QString codigo = p.codigo.trimmed();
    if (codigo.isEmpty()) return {LeituraCodigo::SemCodigo, QStringLiteral("*** USE O LEITOR ***")};
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // FIRST 1 without an order means that, if several active people share a code, one of them is
    // taken with no rule as to which.
    q.prepare(QStringLiteral("SELECT FIRST 1 \"id\", \"nome\" FROM \"pessoas\" WHERE \"status\" = 1 AND \"codigo\" = ?"));
    q.addBindValue(codigo);
    if (!q.exec()) {
        if (erro) *erro = q.lastError().text();
        return {LeituraCodigo::Falhou, QStringLiteral("*** ERRO AO LER O CÓDIGO ***")};
    }
    // The search used the trimmed code, but the label shows it as it was read.
    if (!q.next())
        return {LeituraCodigo::NaoCadastrado, "*** CÓDIGO #" + p.codigo + " NÃO CADASTRADO ***"};
    const QString pessoa = q.value(0).toString();
    const QString nome = q.value(1).toString();
    // A reading is recorded as an entry; the room and the person are added to the shared starting
    // values.
    QVariantMap campos = valoresNovaPortaria(p.empresaId, p.imovelId, p.usuarioId, kPortariaEntrada, p.agora);
    campos.insert(QStringLiteral("localid"), textoOuNulo(p.localId));
    campos.insert(QStringLiteral("pessoaid"), pessoa);
    // An empty result from the insert is treated as failure.
    if (inserirLinha(db, QStringLiteral("portarias"), campos, erro).isEmpty())
        return {LeituraCodigo::Falhou, QStringLiteral("*** ERRO AO REGISTRAR ***")};
    return {LeituraCodigo::Registrada, "*** " + nome + " REGISTRADO ***", true};
}
