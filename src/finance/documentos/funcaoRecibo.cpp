/*
 * Supplies the letterhead and entry data for finance documents and lays out the payment receipt as
 * plain text. dadosEmpresaDocumento and carregarReciboLancamento read from the database of
 * formBanco(). gerarTextoRecibo runs no query: it works from a DadosRecibo whose fields the caller
 * has already fetched and formatted, and collects the lines in print order.
 */
#include "finance/documentos/funcaoRecibo.h"
#include "finance/ganchosFinanceiro.h"

#include "core/data/conexao/uBanco.h"
#include "core/text/formato/formatoRegional.h"
#include "core/text/funcaoQuebraLinha.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

namespace {
void definirErro(QString* erro, const QString& t)
{
    if (erro) *erro = t;
}

// A missing field gives an empty text, the same as a blank one.
QString texto(const QVariantMap& m, const char* campo) { return m.value(QString::fromLatin1(campo)).toString().trimmed(); }
}

namespace {
// What the company's register leaves empty is the shop as its issuer register has it: a shop
// that keeps its name and address only there still prints them on its documents.
QVariantMap comEmitente(QVariantMap r)
{
    const auto emitente = ganchosFinanceiro().dadosEmitente.funcao();
    // The hook is optional; when it is not set the company's data stays as it was read.
    if (!emitente) return r;
    const QVariantMap e = emitente();
    // Decided field by field, so a company with a name but no phone keeps its name and takes only
    // the phone from the issuer. Keys the company's map lacks are added as well.
    for (auto i = e.cbegin(); i != e.cend(); ++i)
        if (r.value(i.key()).toString().trimmed().isEmpty()) r.insert(i.key(), i.value());
    return r;
}
}

QVariantMap dadosEmpresaDocumento(const QString& empresaId)
{
    QVariantMap r;
    // Each way out passes through comEmitente, so an empty id, an unknown company or a failed
    // query still gets the issuer's data.
    if (empresaId.isEmpty()) return comEmitente(r);
    QSqlQuery q(formBanco().Banco());
    // The status is only in the ORDER BY and not in the join: an active address is preferred, but
    // another one serves when none is active.
    q.prepare("SELECT FIRST 1 e.\"nome\", e.\"apelido\", e.\"slogan\", e.\"docfin\", e.\"fone1\", e.\"email\", "
              "d.\"logradouro\", d.\"numero\", d.\"complemento\", d.\"bairro\", d.\"cep\", d.\"municipio\", d.\"uf\" "
              "FROM \"empresas\" e LEFT JOIN \"enderecos\" d ON d.\"origemid\" = e.\"id\" "
              "AND d.\"origemtabela\" = 'empresas' WHERE e.\"id\" = ? "
              "ORDER BY CASE WHEN d.\"status\" = 1 THEN 0 ELSE 1 END");
    q.addBindValue(empresaId);
    if (!q.exec() || !q.next()) return comEmitente(r);
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i) r.insert(rec.fieldName(i).toLower(), q.value(i).isNull() ? QString() : q.value(i));
    return comEmitente(r);
}

std::optional<ReciboLancamento> carregarReciboLancamento(const QString& id, QString* erro)
{
    QSqlQuery q(formBanco().Banco());
    // The person is read by subselects, so an entry without one is still found, with name and
    // document empty. The values are fetched by position below, so the column order must match.
    q.prepare("SELECT l.\"formadepagamento\", l.\"valor\", l.\"emissao\", l.\"descricao\", "
              "(SELECT p.\"nome\" FROM \"pessoas\" p WHERE p.\"id\" = l.\"pessoaid\"), "
              "(SELECT p.\"docfin\" FROM \"pessoas\" p WHERE p.\"id\" = l.\"pessoaid\") "
              "FROM \"lancamentos\" l WHERE l.\"id\" = ?");
    q.addBindValue(id);
    if (!q.exec()) {
        definirErro(erro, q.lastError().text());
        return std::nullopt;
    }
    // erro is left alone here, which lets the caller tell a missing entry from a failed query.
    if (!q.next()) return std::nullopt;
    ReciboLancamento r;
    r.formaPagamento = q.value(0).toString();
    r.valor = q.value(1).toDouble();
    r.data = q.value(2).toDateTime().date();
    r.referente = q.value(3).toString();
    r.nome = q.value(4).toString();
    r.docfin = q.value(5).toString();
    return r;
}

QString gerarTextoRecibo(int colunas, const DadosRecibo& d)
{
    // Keeps a zero, negative or very small width from reaching the wrapping and centring.
    colunas = std::max(colunas, 10);
    QStringList linhas;
    // Wrapped at blanks; a centred text has each of its lines centred.
    auto centro = [&](const QString& t) { linhas << centralizarLinhas(colunas, quebrarLinhaPalavras(colunas, t)); };
    auto corrido = [&](const QString& t) { linhas << quebrarLinhaPalavras(colunas, t); };
    const QString traco = repetirTexto(colunas, QStringLiteral("-"));
    const QVariantMap& e = d.empresa;
    centro(texto(e, "nome"));
    if (!texto(e, "docfin").isEmpty()) centro(QStringLiteral("CNPJ: ") + texto(e, "docfin"));
    centro(texto(e, "logradouro") + QStringLiteral(", N°") + texto(e, "numero"));
    centro(QStringLiteral("Bairro: ") + texto(e, "bairro") + QStringLiteral(" - CEP: ") + texto(e, "cep"));
    centro(texto(e, "municipio") + QStringLiteral("/") + texto(e, "uf"));
    centro(QStringLiteral("Fone: ") + texto(e, "fone1"));
    corrido(QStringLiteral("IMPRESSO EM ") + localeBR().toString(d.impressoEm, QStringLiteral("dd/MM/yyyy HH:mm:ss")));
    centro(QStringLiteral("RECIBO DE PAGAMENTO"));
    linhas << traco;
    corrido(QStringLiteral("Cliente: ") + d.cliente);
    corrido(d.linhaCPF);
    corrido(QStringLiteral("Forma: ") + d.formaPagamento);
    // corrido breaks lines at blanks and an amount such as "R$ 1.500,00" contains one, so it
    // passes through semQuebra first.
    corrido(QStringLiteral("Valor Pago: ") + semQuebra(d.valorPago.trimmed()));
    corrido(d.valorExtenso);
    linhas << traco;
    // Each line of the reference is wrapped on its own, which keeps its line breaks; trimming also
    // removes a CR left before the LF.
    for (const QString& l : d.referente.split(QLatin1Char('\n'))) corrido(l.trimmed());
    linhas << traco;
    if (!d.totalRestante.isEmpty()) {
        corrido(QStringLiteral("Total Restante: ") + semQuebra(d.totalRestante.trimmed()));
        linhas << QString();
    }
    corrido(QStringLiteral("Atendente: ") + d.atendente);
    linhas << traco;
    centro(QStringLiteral("* Obrigado pela Preferência! *"));
    centro(QStringLiteral("Volte Sempre!"));
    linhas << traco;
    centro(d.site);
    centro(QStringLiteral("v") + d.versao);
    // join puts CR LF only between the entries, so the last one gets its own here.
    return linhas.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}
