/*
 * Gathers the boxes of a guest's registration form in one map, box name to text, and turns them
 * into the variables of the printed form. The readers of company, stay and person add their boxes
 * to the caller's map and can run in any order, since no two of them write the same box.
 * variaveisFNRH comes last, over the boxes as they then stand. A reader that returns false may
 * already have set some boxes, so the map cannot be taken as complete.
 */
#include "modules/hospedagem/funcaoOcupacoesFNRH.h"

#include "core/data/conexao/funcaoExecutarSQL.h"
#include "core/settings/funcaoConfigINI.h"
#include "fiscal/emissor/arquivosEmissor.h"
#include "core/text/funcaoCNPJCPF.h"

#include <QDateTime>
#include <QSqlQuery>

#include <cmath>

namespace {
struct Endereco
{
    // False when there is no address row. The line cannot tell this, as its separators stand even
    // with every part empty.
    bool achou = false;
    QString linha, municipio, uf, cep, pais;
};

QString linhaEndereco(const QString& logradouro, const QString& numero, const QString& complemento,
                      const QString& bairro)
{
    // Street "Rua A", number 10, no complement and district "Centro" give "Rua A N°10  - Bairro:
    // Centro", the empty complement leaving two spaces.
    return logradouro + QStringLiteral(" N°") + numero + QStringLiteral(" ") + complemento + QStringLiteral(" - Bairro: ") +
           bairro;
}

// The address line of a company or person: street, number, complement and district.
bool lerEndereco(const QSqlDatabase& db, const QString& origemId, Endereco* e, QString* erro)
{
    QSqlQuery q(db);
    // Only the first row is used: the highest status, then the lowest id, so the choice does not
    // vary between reads. Finding no row is not an error; the parts come back empty.
    if (!executarSQL(q,
                     QStringLiteral("SELECT \"logradouro\", \"numero\", \"complemento\", \"bairro\", \"municipio\", "
                                    "\"uf\", \"cep\", \"pais\" FROM \"enderecos\" WHERE \"origemid\" = ? "
                                    "ORDER BY \"status\" DESC, \"id\""),
                     {origemId}, erro))
        return false;
    const bool achou = q.next();
    e->achou = achou;
    const auto v = [&q, achou](int i) { return achou ? q.value(i).toString() : QString(); };
    e->linha = linhaEndereco(v(0), v(1), v(2), v(3));
    e->municipio = v(4);
    e->uf = v(5);
    e->cep = v(6);
    e->pais = v(7);
    return true;
}

// In Qt's formats MM is the month and mm the minutes, and hh without an AM/PM mark counts 24
// hours, so 3 in the afternoon is 15:00. A NULL moment gives an empty box.
QString data(const QVariant& v) { return v.toDateTime().isValid() ? v.toDateTime().toString(QStringLiteral("dd/MM/yyyy")) : QString(); }
QString hora(const QVariant& v) { return v.toDateTime().isValid() ? v.toDateTime().toString(QStringLiteral("hh:mm")) : QString(); }
}

bool lerEmpresaFNRH(const QSqlDatabase& db, const QString& empresaId, CamposFNRH* campos, QString* erro)
{
    QSqlQuery q(db);
    if (!executarSQL(q, QStringLiteral("SELECT \"nome\", \"fone1\" FROM \"empresas\" WHERE \"id\" = ?"), {empresaId}, erro))
        return false;
    QString telefone;
    if (q.next()) {
        campos->insert(QStringLiteral("nomeempresa"), q.value(0).toString());
        telefone = q.value(1).toString().trimmed();
    }
    Endereco e;
    if (!lerEndereco(db, empresaId, &e, erro)) return false;
    // A company registered without its address and phone (the setup wizard asks for neither)
    // takes them from the issuer register, where a shop fills them for its invoices.
    const ArquivoINI emitente{QLatin1String(kArquivoEmitente)};
    const auto doEmitente = [&emitente](const char* chave) {
        return emitente.lerString(QStringLiteral("Emitente"), QLatin1String(chave), {}).trimmed();
    };
    if (telefone.isEmpty()) telefone = doEmitente("Fone");
    // Phone and address fall back separately. The issuer's address counts only with a street and
    // replaces only a missing row; a stored row with blank parts is kept.
    if (!e.achou && !doEmitente("xLgr").isEmpty()) {
        e.linha = linhaEndereco(doEmitente("xLgr"), doEmitente("nro"), doEmitente("xCpl"), doEmitente("xBairro"));
        e.municipio = doEmitente("xMun");
        e.uf = doEmitente("UF");
    }
    campos->insert(QStringLiteral("telefoneempresa"), telefone);
    campos->insert(QStringLiteral("enderecoempresa"), e.linha);
    campos->insert(QStringLiteral("cidadeuf"), e.municipio + QStringLiteral("/") + e.uf);
    return true;
}

bool lerOcupacaoFNRH(const QSqlDatabase& db, const QString& ocupacaoId, CamposFNRH* campos, QString* erro)
{
    QSqlQuery q(db);
    // The LEFT JOIN keeps a stay that has no room; its unnlocal is then empty.
    if (!executarSQL(q,
                     QStringLiteral("SELECT l.\"codigo\", o.\"entradaefetiva\", o.\"saidaefetiva\", "
                                    "(SELECT COUNT(*) FROM \"ocupacoespessoas\" h WHERE h.\"ocupacaoid\" = o.\"id\" "
                                    "AND h.\"status\" > -1) FROM \"ocupacoes\" o "
                                    "LEFT JOIN \"locais\" l ON l.\"id\" = o.\"localid\" WHERE o.\"id\" = ?"),
                     {ocupacaoId}, erro))
        return false;
    // An unknown stay is not an error: the result is true and its boxes are left as they were.
    if (!q.next()) return true;
    campos->insert(QStringLiteral("unnlocal"), q.value(0).toString());
    // The first guest is the one the form is for; the others come with them.
    campos->insert(QStringLiteral("nacompanhantes"), QString::number(std::max(q.value(3).toInt() - 1, 0)));
    campos->insert(QStringLiteral("datadeentrada"), data(q.value(1)));
    campos->insert(QStringLiteral("horadeentrada"), hora(q.value(1)));
    campos->insert(QStringLiteral("datasaida"), data(q.value(2)));
    campos->insert(QStringLiteral("horasaida"), hora(q.value(2)));
    return true;
}

QString idadeFNRH(const QDate& nascimento, const QDate& hoje)
{
    if (!nascimento.isValid()) return {};
    // Eighteen such years are 6574.5 days, so 6574 days give 17 and 6575 give 18.
    const double anos = std::floor(static_cast<double>(nascimento.daysTo(hoje)) / 365.25);
    return QString::number(static_cast<int>(anos)) + QStringLiteral(" anos");
}

bool lerPessoaFNRH(const QSqlDatabase& db, const QString& pessoaId, const QDate& hoje, CamposFNRH* campos, QString* erro)
{
    QSqlQuery q(db);
    if (!executarSQL(q,
                     QStringLiteral("SELECT \"nome\", \"nascimento\", \"profissao\", \"nacionalidade\", \"sexo\", "
                                    "\"docfin\", \"docid\", \"fone1\", \"email\" FROM \"pessoas\" WHERE \"id\" = ?"),
                     {pessoaId}, erro))
        return false;
    if (!q.next()) {
        // The empty text is how the caller tells a missing person from a failed read, so whatever
        // erro held before must go.
        if (erro) erro->clear();
        return false;
    }
    const QDate nascimento = q.value(1).toDate();
    campos->insert(QStringLiteral("nomecompleto"), q.value(0).toString());
    campos->insert(QStringLiteral("nascimento"), nascimento.isValid() ? nascimento.toString(QStringLiteral("dd/MM/yyyy")) : QString());
    campos->insert(QStringLiteral("idade"), idadeFNRH(nascimento, hoje));
    campos->insert(QStringLiteral("profissao"), q.value(2).toString());
    campos->insert(QStringLiteral("nacionalidade"), q.value(3).toString());
    campos->insert(QStringLiteral("sexo"), q.value(4).toString());
    const QString doc = q.value(5).toString();
    const QString mascarado = formatarCNPJCPF(doc);
    campos->insert(QStringLiteral("cpf"), mascarado.isEmpty() ? doc : mascarado);
    campos->insert(QStringLiteral("idnumero"), q.value(6).toString());
    // Neither the type nor the issuing body is read from the person. Inserting the blank boxes too
    // replaces what an earlier guest left in the same map.
    campos->insert(QStringLiteral("idtipo"), QStringLiteral("Identidade"));
    campos->insert(QStringLiteral("idorgao"), QString());
    campos->insert(QStringLiteral("telefonehospede"), q.value(7).toString());
    campos->insert(QStringLiteral("emailhospede"), q.value(8).toString());
    campos->insert(QStringLiteral("ultimodestino"), QString());
    campos->insert(QStringLiteral("proximodestino"), QString());
    q.finish();
    Endereco e;
    if (!lerEndereco(db, pessoaId, &e, erro)) return false;
    campos->insert(QStringLiteral("enderecohospede"), e.linha);
    campos->insert(QStringLiteral("cephospede"), e.cep);
    campos->insert(QStringLiteral("cidadehospede"), e.municipio);
    campos->insert(QStringLiteral("estadohospede"), e.uf);
    campos->insert(QStringLiteral("paishospede"), e.pais);
    return true;
}

const QStringList& marcasFNRH()
{
    // Built at the first call and kept until the program ends, so the returned reference stays
    // valid. variaveisFNRH accepts only these names: a tick box missing here never gets its X.
    static const QStringList m = {"checkferias",   "checknegocios", "checkcongresso", "checkestudos",
                                  "checksaude",    "checkoutroviagem", "checkautomovel", "checkaviao",
                                  "checknavio",    "checkonibus",   "checktrem",      "checkoutrotransporte"};
    return m;
}

QMap<QString, QString> variaveisFNRH(const CamposFNRH& caixas, const QStringList& marcadas, const QString& site)
{
    // The steps work on a copy and their order decides: a tick replaces a box of the same name,
    // and sistema_site, set last, replaces either.
    QMap<QString, QString> v = caixas;
    for (const QString& m : marcadas)
        if (marcasFNRH().contains(m)) v.insert(m, QStringLiteral("X"));
    v.insert(QStringLiteral("sistema_site"), site.trimmed());
    return v;
}
