/*
 * Holds the rules of item rentals apart from any window: the starting values of a new one, the
 * checks before saving, the list's query and the status that deleting gives. Nothing here reads
 * the session or the clock or runs SQL; callers pass in the ids, the moment and the date, and get
 * back values, a refusal or a query.
 */
#include "modules/locacoes/funcaoLocacoes.h"

#include <QTime>

namespace {
// An empty id becomes a null of string type, so the column gets NULL and not an empty text.
QVariant textoOuNulo(const QString& s) { return s.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(s); }
// A column absent from the map also counts as empty, since value() then returns an invalid
// variant. Text of spaces is empty too; a number 0 is not.
bool vazio(const QVariant& v) { return v.isNull() || v.toString().trimmed().isEmpty(); }
}

QVariantMap valoresNovaLocacao(const QString& empresaId, const QString& usuarioId, const QString& pessoaId,
                               const QString& itemId, const QDateTime& agora)
{
    return {{QStringLiteral("empresaid"), textoOuNulo(empresaId)},
            {QStringLiteral("pessoaid"), textoOuNulo(pessoaId)},
            {QStringLiteral("itemid"), textoOuNulo(itemId)},
            {QStringLiteral("funcionarioid"), textoOuNulo(usuarioId)},
            {QStringLiteral("status"), kLocacaoPendente},
            {QStringLiteral("datalocacao"), agora}};
}

// The first failed check wins, so the user gets one message and the field it concerns. Ids left
// null by valoresNovaLocacao() are caught here.
RecusaLocacao validarLocacao(const QVariantMap& c)
{
    if (vazio(c.value(QStringLiteral("pessoaid")))) return {QStringLiteral("Informe a Pessoa."), CampoLocacao::Pessoa};
    if (vazio(c.value(QStringLiteral("itemid")))) return {QStringLiteral("Informe a Item Locado."), CampoLocacao::Item};
    if (vazio(c.value(QStringLiteral("funcionarioid"))))
        return {QStringLiteral("Informe o Funcionário."), CampoLocacao::Funcionario};
    if (vazio(c.value(QStringLiteral("datalocacao"))))
        return {QStringLiteral("Informe a Data de Locação"), CampoLocacao::DataLocacao};
    // With status 1 and no return date the save is refused; with status 0 the date may stay empty.
    if (c.value(QStringLiteral("status")).toInt() == kLocacaoDevolvida && !c.value(QStringLiteral("status")).isNull() &&
        vazio(c.value(QStringLiteral("datadevolucao"))))
        return {QStringLiteral("É necessário informar a data de devolução quando o Status for Devolvido."),
                CampoLocacao::DataDevolucao};
    // The default refusal has campo Nenhum, which recusada() reads as accepted.
    return {};
}

ConsultaSQL consultaLocacoes(const FiltroLocacoes& f)
{
    FiltroSQL w;
    // Both ends are included, so the same day as inicio and fim covers that day from 00:00:00 to
    // 23:59:59.
    w.maiorOuIgual(QStringLiteral("l.datalocacao"), QDateTime(f.inicio, QTime(0, 0, 0)))
        .menorOuIgual(QStringLiteral("l.datalocacao"), QDateTime(f.fim, QTime(23, 59, 59)));
    if (!f.empresaId.isEmpty()) w.igualOuVazio(QStringLiteral("l.empresaid"), f.empresaId);
    if (!f.pessoaId.isEmpty()) w.igual(QStringLiteral("l.pessoaid"), f.pessoaId);
    if (!f.itemId.isEmpty()) w.igual(QStringLiteral("l.itemid"), f.itemId);
    // Applied on every call: a list shows one status at a time, pending by default.
    w.igual(QStringLiteral("l.status"), f.status);
    const QDateTime inicioHoje(f.hoje, QTime(0, 0, 0));
    if (f.prazo == PrazoLocacao::Atrasados) w.menor(QStringLiteral("l.dataprevisao"), inicioHoje);
    if (f.prazo == PrazoLocacao::NoPrazo) w.maior(QStringLiteral("l.dataprevisao"), inicioHoje);
    QString pagamento;
    // Amounts never typed count as nothing agreed and nothing received.
    if (f.pagamento == PagamentoLocacao::EmDebito)
        pagamento = QStringLiteral(" AND COALESCE(l.\"valorrecebido\", 0) < COALESCE(l.\"valorlocado\", 0)");
    // The exact opposite of the debt condition. With 100 agreed, 60 received is in debt and 100 is
    // paid; with both amounts empty, 0 >= 0 makes it paid.
    if (f.pagamento == PagamentoLocacao::Pagos)
        pagamento = QStringLiteral(" AND COALESCE(l.\"valorrecebido\", 0) >= COALESCE(l.\"valorlocado\", 0)");
    // Left joins keep a rental whose person, employee or item is not found. The people table is
    // joined twice, once per role.
    ConsultaSQL c = w.montar(QStringLiteral("SELECT p.\"nome\" AS \"pessoanome\", f.\"nome\" AS \"funcionarionome\", "
                                            "i.\"nome\" AS \"itemnome\", l.* FROM \"locacoes\" l "
                                            "LEFT JOIN \"pessoas\" p ON p.\"id\" = l.\"pessoaid\" "
                                            "LEFT JOIN \"pessoas\" f ON f.\"id\" = l.\"funcionarioid\" "
                                            "LEFT JOIN \"itens\" i ON i.\"id\" = l.\"itemid\""));
    // The filter always has conditions (the period), so the comparison of two columns joins them.
    c.texto += pagamento + QStringLiteral(" ORDER BY l.\"datalocacao\" DESC");
    return c;
}

// Deleting takes two steps and keeps the row: 0 or 1 becomes -1, and deleting again from the
// cancelled list turns -1 into -2.
int statusExclusaoLocacao(int statusListado)
{
    return statusListado == kLocacaoCancelada ? kLocacaoRemovida : kLocacaoCancelada;
}
