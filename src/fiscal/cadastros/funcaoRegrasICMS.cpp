/*
 * Keeps the ICMS rate rules in shape for editing and answers which rate applies to an item. For
 * the answer, carregarRegrasAliquotaICMS reads the active rows into lookup tables by price, NCM
 * and state, and the overload that takes those tables searches them in that order without touching
 * the database. The tables are a snapshot: a rule changed later counts only after a new load.
 * State rows have ids derived from the abbreviation, which lets inicializarRegrasICMSEstados find
 * the missing ones.
 */
#include "fiscal/cadastros/funcaoRegrasICMS.h"

#include "core/data/funcaoCarimbo.h"
#include "core/data/conexao/uBanco.h"
#include "core/text/codigos/funcaoMD5.h"
#include "core/text/funcaoSoNumeros.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

const QStringList& ufsICMS()
{
    static const QStringList l{"AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO", "MA", "MT", "MS", "MG", "PA",
                               "PB", "PR", "PE", "PI", "RJ", "RN", "RS", "RO", "RR", "SC", "SP", "SE", "TO"};
    return l;
}

// Each caption's position and leading number must equal the kICMS constant of its kind, since the
// kind is stored as that number.
QStringList tiposRegraICMS()
{
    return {QStringLiteral("0 - Padrão da UF"), QStringLiteral("1 - Exceção por NCM"), QStringLiteral("2 - Exceção por Produto")};
}

// Trimming and upper case come before the hash, so " sp" and "SP" give the same id. Any change
// here would make the existing state rows look missing and add a second set.
QString idRegraICMSEstado(const QString& uf) { return gerarMD5(uf.trimmed().toUpper(), 1).toLower(); }

QVariantMap valoresNovaRegraICMS()
{
    return {{"tipo", kICMSPadraoUF},   {"uf", QStringLiteral("")},          {"ncm", QStringLiteral("")},        {"precoid", QStringLiteral("")},
            {"motivodesoneracao", QStringLiteral("")}, {"cst", QStringLiteral("")}, {"cbenef", QStringLiteral("")},     {"descricao", QStringLiteral("")},
            {"aliquotainterna", 0},    {"fcp", 0},                 {"reducaobase", 0},        {"mva", 0},
            {"status", 1}};
}

void prepararRegraICMSParaGravar(QVariantMap& campos, int tipo)
{
    campos.insert("status", 1);
    campos.insert("tipo", tipo);
    // An NCM exception keeps ncm and loses precoid, a product exception the reverse, and a state
    // row loses both. This way no value from a kind chosen earlier stays in the row.
    if (tipo != kICMSExcecaoNCM) campos.insert("ncm", QStringLiteral(""));
    if (tipo != kICMSExcecaoProduto) campos.insert("precoid", QStringLiteral(""));
}

ConsultaSQL consultaRegrasICMS()
{
    return FiltroSQL().igual("status", 1).montar(QStringLiteral("SELECT * FROM \"fiscalicms\""),
                                                 QStringLiteral(" ORDER BY \"tipo\", \"uf\", \"ncm\""));
}

// There is no filter on status, so a state row that is not active is listed too.
ConsultaSQL consultaRegrasICMSEstados()
{
    return FiltroSQL().igual("tipo", kICMSPadraoUF)
        .montar(QStringLiteral("SELECT \"id\", \"uf\", \"aliquotainterna\", \"fcp\", \"cst\", \"tipo\", \"status\", "
                               "\"sincronizado\", \"dataupdate\" FROM \"fiscalicms\""),
                QStringLiteral(" ORDER BY \"uf\""));
}

bool inicializarRegrasICMSEstados(const QSqlDatabase& db, QString* erro)
{
    QSqlQuery q(db);
    // Prepared once and run for each state; after an exec, addBindValue starts again at the first
    // placeholder.
    q.prepare(QStringLiteral("SELECT 1 FROM \"fiscalicms\" WHERE \"id\" = ?"));
    for (const QString& uf : ufsICMS()) {
        const QString id = idRegraICMSEstado(uf);
        q.addBindValue(id);
        if (!q.exec()) {
            if (erro) *erro = q.lastError().text();
            return false;
        }
        const bool existe = q.next();
        // Ends the open read before the insert below uses the same connection.
        q.finish();
        // The id alone decides, whatever the row's status, so an inactive state row is neither
        // doubled nor reactivated.
        if (existe) continue;
        QVariantMap campos = valoresNovaRegraICMS();
        campos.insert("id", id);
        campos.insert("uf", uf);
        if (inserirLinha(db, QStringLiteral("fiscalicms"), campos, erro).isEmpty()) return false;
    }
    return true;
}

// Reads all active rules at each call; for several items, load them once and use the other
// overload.
double aliquotaInternaICMS(const QSqlDatabase& db, const QString& precoId, const QString& ncm, const QString& ufDestino)
{
    return aliquotaInternaICMS(carregarRegrasAliquotaICMS(db), precoId, ncm, ufDestino);
}

RegrasAliquotaICMS carregarRegrasAliquotaICMS(const QSqlDatabase& db, bool* ok, QString* erro)
{
    RegrasAliquotaICMS r;
    // The order by id makes "the first row" below the same one at every load when rules are
    // duplicated.
    const QString sql = QStringLiteral("SELECT \"tipo\", \"precoid\", \"ncm\", \"uf\", \"aliquotainterna\", \"fcp\" FROM "
                                       "\"fiscalicms\" WHERE \"status\" = 1 ORDER BY \"id\"");
    QList<QVector<QVariant>> linhas;
    bool lido;
    // On the thread's main connection the statement stays prepared between documents.
    if (db.connectionName() == formBanco().Banco().connectionName()) {
        lido = formBanco().linhasPreparadas(sql, {}, nullptr, &linhas, erro);
    } else {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        lido = q.exec(sql);
        if (!lido && erro) *erro = q.lastError().text();
        while (lido && q.next()) linhas.append({q.value(0), q.value(1), q.value(2), q.value(3), q.value(4), q.value(5)});
    }
    // Rates fall back to 0 when no rule is found, so ok is what tells a failed read from a table
    // without rules.
    if (ok) *ok = lido;
    // The first row of each price or state counts, as a query per item would find it.
    for (const QVector<QVariant>& l : linhas) {
        const int tipo = l.value(0).toInt();
        const double aliquota = l.value(4).toDouble();
        if (tipo == kICMSExcecaoProduto) {
            const QString preco = l.value(1).toString();
            if (!preco.isEmpty() && !r.porPreco.contains(preco)) r.porPreco.insert(preco, aliquota);
        } else if (tipo == kICMSExcecaoNCM) {
            const QString n = soNumeros(l.value(2).toString());
            // Shorter codes are dropped, in line with the lookup, which needs at least four digits
            // from the item. Punctuation does not matter: "8471.30" is kept as 847130.
            if (n.size() >= 4) r.porNCM.append({n, aliquota});
        } else if (tipo == kICMSPadraoUF) {
            const QString uf = l.value(3).toString().trimmed().toUpper();
            // The rate and the fund's rate are taken together, so both come from the same row.
            if (!r.porUF.contains(uf)) {
                r.porUF.insert(uf, aliquota);
                r.fcpPorUF.insert(uf, l.value(5).toDouble());
            }
        }
    }
    return r;
}

double aliquotaInternaICMS(const RegrasAliquotaICMS& regras, const QString& precoId, const QString& ncm,
                           const QString& ufDestino)
{
    if (!precoId.isEmpty()) {
        const auto it = regras.porPreco.constFind(precoId);
        if (it != regras.porPreco.constEnd()) return *it;
    }
    const QString ncmItem = soNumeros(ncm);
    if (ncmItem.size() > 3) {
        // The longest NCM that the item's begins with is the most specific: a full NCM matches
        // that NCM only, four digits match their group.
        QString melhor;
        double aliquota = 0;
        for (const auto& [n, a] : regras.porNCM) {
            if (!ncmItem.startsWith(n)) continue;
            // For the item 84713012, rules for 8471 and 847130 both match and the six digits win.
            // Of two rows with the same NCM the one read first stays.
            if (n.size() > melhor.size() || (n.size() == melhor.size() && n > melhor)) {
                melhor = n;
                aliquota = a;
            }
        }
        // Tests the NCM found and not the rate, so an exception with rate 0 counts and does not
        // fall through to the state's default.
        if (!melhor.isEmpty()) return aliquota;
    }
    return regras.porUF.value(ufDestino.trimmed().toUpper(), 0.0);
}

// Only state rows feed this rate: an exception by price or NCM does not change it. A negative
// stored value counts as 0.
double fcpDestinoICMS(const RegrasAliquotaICMS& regras, const QString& ufDestino)
{
    return std::max(0.0, regras.fcpPorUF.value(ufDestino.trimmed().toUpper(), 0.0));
}
