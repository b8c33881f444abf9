/*
 * Lists, checks and applies entry templates, which share the "lancamentos" table with real entries
 * and differ from them by a shifted operation code. The query adds kDeslocamentoModelo to the
 * entry's code, predefinicoesDoModelo takes it off again, and the validation accepts only codes
 * already shifted, so all three must keep using the same shift.
 */
#include "finance/lancamentos/funcaoLancamentosModelos.h"

#include "finance/lancamentos/funcaoLancamentos.h"

ConsultaSQL consultaModelosLancamentos(const QString& empresaId, std::optional<int> operacao, const QString& observacoes)
{
    FiltroSQL w;
    // Every status above the removed one is listed, not just the active one.
    w.maior("l.status", kStatusLancamentoRemovido);
    if (!empresaId.isEmpty()) w.igualOuVazio("l.empresaid", empresaId);
    QList<FiltroSQL> operacoes;
    if (operacao) {
        operacoes << FiltroSQL().igual("l.operacao", *operacao + kDeslocamentoModelo);
    } else {
        // Without a chosen operation the query still names each shifted code, which keeps ordinary
        // entries out of the list.
        for (int op : operacoesDoFormulario()) operacoes << FiltroSQL().igual("l.operacao", op + kDeslocamentoModelo);
    }
    w.algum(operacoes);
    w.contem({QStringLiteral("l.descricao")}, observacoes.trimmed());
    return w.montar(QStringLiteral("SELECT p.\"nome\" AS \"pessoanome\", l.* FROM \"lancamentos\" l "
                                   "LEFT JOIN \"pessoas\" p ON p.\"id\" = l.\"pessoaid\""),
                    QStringLiteral(" ORDER BY l.\"emissao\" DESC"));
}

FalhaModelo validarModeloLancamento(const QVariantMap& campos)
{
    const QVariant op = campos.value("operacao");
    // Null is tested on its own because toInt would turn it into 0, an operation code like any
    // other.
    if (op.isNull() || !ehModeloLancamento(op.toInt()))
        return {QStringLiteral("Você deve informar o tipo Operaçao!"), QStringLiteral("operacao")};
    if (campos.value("categoria").toString().trimmed().isEmpty())
        return {QStringLiteral("Você deve informar a Categoria!"), QStringLiteral("categoria")};
    if (campos.value("formadepagamento").toString().trimmed().isEmpty())
        return {QStringLiteral("Você deve informar a Forma de Pagamento!"), QStringLiteral("formadepagamento")};
    if (campos.value("descricao").toString().trimmed().isEmpty())
        return {QStringLiteral("Você deve informar a descrição!"), QStringLiteral("descricao")};
    return {};
}

QVariantMap predefinicoesDoModelo(const QVariantMap& modelo)
{
    QVariantMap r;
    // A template with code 12 opens the form as 2, a receivable.
    r.insert("operacao", modelo.value("operacao").toInt() - kDeslocamentoModelo);
    // A column absent from modelo still gets its key, with an empty text. Id, dates, status and
    // company are not carried over, so the new entry does not inherit them.
    for (const char* c : {"categoria", "parcela", "documento", "descricao", "formadepagamento", "caixaid", "projetoid",
                          "contratoid", "comercioid", "pessoaid", "funcionarioid", "animalid"})
        r.insert(QString::fromLatin1(c), modelo.value(QString::fromLatin1(c)).toString());
    r.insert("valor", modelo.value("valor").toDouble());
    r.insert("comissao", modelo.value("comissao").toDouble());
    return r;
}
