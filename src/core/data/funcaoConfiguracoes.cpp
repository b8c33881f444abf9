/*
 * Reads and writes one text setting per key and company, and lists category names. The reads share
 * lerTextos, a one-column select on the connection of formBanco(); the write goes through
 * gravarLinha under the id that idConfiguracao derives. Both setting calls first resolve the
 * company argument, so a value written with "*" is found again while the same company stays
 * selected. They report a failure to the user themselves, while the list calls hand the reason
 * back in erro.
 */
#include "core/data/funcaoConfiguracoes.h"

#include "core/data/funcaoCarimbo.h"
#include "core/text/codigos/funcaoMD5.h"
#include "core/mensagens.h"
#include "core/data/conexao/uBanco.h"
#include "core/session/uVariaveisGlobais.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {
QString empresaEfetiva(const QString& empresa)
{
    return empresa == QLatin1String("*") ? lerSessao(&TSessaoGlobal::empresaId) : empresa;
}

// Prepares and runs a one-column select; the texts of its rows in order.
bool lerTextos(const QString& sql, const QVariantList& valores, QStringList& saida, QString* erro)
{
    QSqlQuery q(formBanco().Banco());
    q.setForwardOnly(true);
    bool ok = q.prepare(sql);
    if (ok) {
        for (const QVariant& v : valores) q.addBindValue(v);
        ok = q.exec();
    }
    // Either step can have failed here: a refused prepare skips the binding and the run, and
    // lastError() then describes the prepare.
    if (!ok) {
        if (erro) *erro = q.lastError().text();
        return false;
    }
    // Cleared only after the statement ran, so a failed read leaves the caller's list as it was.
    saida.clear();
    while (q.next()) saida << q.value(0).toString();
    return true;
}
}

// "*" is not resolved here: pass the effective company, as gravarConfiguracao does, or the id will
// not match the row it stores.
QString idConfiguracao(const QString& chave, const QString& empresa) { return gerarMD5(chave + empresa, 1); }

QString lerConfiguracao(const QString& chave, const QString& empresa, const QString& padrao)
{
    const QString emp = empresaEfetiva(empresa);
    QStringList valores;
    QString erro;
    // Without a company several companies may hold the key; the row written with no company
    // answers first.
    const bool ok = emp.isEmpty()
                        ? lerTextos(QStringLiteral("SELECT \"valor\" FROM \"configuracoes\" WHERE \"chave\" = ? "
                                                   "ORDER BY CASE WHEN COALESCE(\"empresaid\", '') = '' THEN 0 ELSE 1 END"),
                                    {chave}, valores, &erro)
                        : lerTextos(QStringLiteral("SELECT \"valor\" FROM \"configuracoes\" "
                                                   "WHERE \"chave\" = ? AND \"empresaid\" = ?"),
                                    {chave, emp}, valores, &erro);
    if (!ok) {
        mensagens().erro(comDetalheTecnico("Não foi possível ler a configuração \"" + chave + "\".", erro));
        return padrao;
    }
    // An existing row with an empty or NULL value answers empty text; padrao stands in only when
    // no row matched.
    return valores.isEmpty() ? padrao : valores.first();
}

bool gravarConfiguracao(const QString& chave, const QString& valor, const QString& empresa)
{
    // The resolved company goes into both the column and the id, because lerConfiguracao searches
    // by the column and gravarLinha by the id.
    const QString emp = empresaEfetiva(empresa);
    const QVariantMap campos{{QStringLiteral("empresaid"), emp},
                             {QStringLiteral("chave"), chave},
                             {QStringLiteral("valor"), valor}};
    QString erro;
    if (gravarLinha(formBanco().Banco(), QStringLiteral("configuracoes"), idConfiguracao(chave, emp), campos, &erro))
        return true;
    mensagens().erro(comDetalheTecnico("Não foi possível gravar a configuração \"" + chave + "\".", erro));
    return false;
}

bool listarCategorias(const QString& tipo, QStringList& nomes, QString* erro)
{
    return lerTextos(QStringLiteral("SELECT \"nome\" FROM \"categorias\" WHERE \"status\" = 1 AND \"tipo\" = ? "
                                    "ORDER BY \"nome\""),
                     {tipo}, nomes, erro);
}

bool listarCategoriasLancamentos(QStringList& categorias, QString* erro)
{
    return lerTextos(QStringLiteral("SELECT \"categoria\" FROM \"lancamentos\" WHERE \"status\" = 1 AND \"empresaid\" = ? "
                                    "GROUP BY \"categoria\" ORDER BY \"categoria\""),
                     {lerSessao(&TSessaoGlobal::empresaId)}, categorias, erro);
}
