#include "fiscal/cadastros/funcaoRegrasICMS.h"

#include "core/data/funcaoCarimbo.h"
#include "core/text/funcaoMD5.h"
#include "core/text/funcaoSoNumeros.h"

#include <QSqlError>
#include <QSqlQuery>

const QStringList& ufsICMS()
{
    static const QStringList l{"AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO", "MA", "MT", "MS", "MG", "PA",
                               "PB", "PR", "PE", "PI", "RJ", "RN", "RS", "RO", "RR", "SC", "SP", "SE", "TO"};
    return l;
}

QStringList tiposRegraICMS()
{
    return {QStringLiteral("0 - Padrão da UF"), QStringLiteral("1 - Exceção por NCM"), QStringLiteral("2 - Exceção por Produto")};
}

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
    if (tipo != kICMSExcecaoNCM) campos.insert("ncm", QStringLiteral(""));
    if (tipo != kICMSExcecaoProduto) campos.insert("precoid", QStringLiteral(""));
}

ConsultaSQL consultaRegrasICMS()
{
    return FiltroSQL().igual("status", 1).montar(QStringLiteral("SELECT * FROM \"fiscalicms\""),
                                                 QStringLiteral(" ORDER BY \"tipo\", \"uf\", \"ncm\""));
}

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
    q.prepare(QStringLiteral("SELECT 1 FROM \"fiscalicms\" WHERE \"id\" = ?"));
    for (const QString& uf : ufsICMS()) {
        const QString id = idRegraICMSEstado(uf);
        q.addBindValue(id);
        if (!q.exec()) {
            if (erro) *erro = q.lastError().text();
            return false;
        }
        const bool existe = q.next();
        q.finish();
        if (existe) continue;
        QVariantMap campos = valoresNovaRegraICMS();
        campos.insert("id", id);
        campos.insert("uf", uf);
        if (inserirLinha(db, QStringLiteral("fiscalicms"), campos, erro).isEmpty()) return false;
    }
    return true;
}

double aliquotaInternaICMS(const QSqlDatabase& db, const QString& precoId, const QString& ncm, const QString& ufDestino)
{
    QSqlQuery q(db);
    if (!precoId.isEmpty()) {
        q.prepare(QStringLiteral("SELECT \"aliquotainterna\" FROM \"fiscalicms\" WHERE \"status\" = 1 AND \"tipo\" = ? "
                                 "AND \"precoid\" = ?"));
        q.addBindValue(kICMSExcecaoProduto);
        q.addBindValue(precoId);
        if (q.exec() && q.next()) return q.value(0).toDouble();
    }
    const QString ncmItem = soNumeros(ncm);
    if (ncmItem.size() > 3) {
        // Only the rules of the item's four-digit group can match; the longest NCM that the
        // item's begins with is the most specific.
        q.prepare(QStringLiteral("SELECT \"ncm\", \"aliquotainterna\" FROM \"fiscalicms\" WHERE \"status\" = 1 AND "
                                 "\"tipo\" = ? AND \"ncm\" LIKE ?"));
        q.addBindValue(kICMSExcecaoNCM);
        q.addBindValue(ncmItem.left(4) + QLatin1Char('%'));
        if (q.exec()) {
            QString melhor;
            double aliquota = 0;
            while (q.next()) {
                const QString n = soNumeros(q.value(0).toString());
                if (n.size() < 4 || !ncmItem.startsWith(n)) continue;
                if (n.size() > melhor.size() || (n.size() == melhor.size() && n > melhor)) {
                    melhor = n;
                    aliquota = q.value(1).toDouble();
                }
            }
            if (!melhor.isEmpty()) return aliquota;
        }
    }
    q.prepare(QStringLiteral("SELECT \"aliquotainterna\" FROM \"fiscalicms\" WHERE \"status\" = 1 AND \"tipo\" = ? AND "
                             "\"uf\" = ?"));
    q.addBindValue(kICMSPadraoUF);
    q.addBindValue(ufDestino.trimmed().toUpper());
    if (q.exec() && q.next()) return q.value(0).toDouble();
    return 0;
}
