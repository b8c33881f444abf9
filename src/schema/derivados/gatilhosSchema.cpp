#include "schema/derivados/gatilhosSchema.h"

#include "core/data/conexao/funcaoExecutarSQL.h"
#include "core/data/conexao/uBanco.h"
#include "schema/tabelas/dialetoSchema.h"

#include <QSqlQuery>

namespace {
// The count of the named triggers that are active, and of those that carry the mark: the
// values to bind are the mark, then each name.
QString sqlGatilhos(qsizetype nomes)
{
    return "SELECT COUNT(*), SUM(IIF(CAST(RDB$DESCRIPTION AS VARCHAR(40)) = ?, 1, 0)) FROM RDB$TRIGGERS "
           "WHERE RDB$TRIGGER_NAME IN (" + marcasLista(nomes) + ") AND COALESCE(RDB$TRIGGER_INACTIVE, 0) = 0";
}
}

bool lerGatilhosSchema(const QSqlDatabase& db, const QStringList& nomes, const QString& marca, int* ativos,
                       int* marcados)
{
    if (nomes.isEmpty()) return false;
    QVariantList valores{marca};
    for (const QString& n : nomes) valores << n;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!executarSchema(q, sqlGatilhos(nomes.size()), valores) || !q.next()) return false;
    *ativos = q.value(0).toInt();
    *marcados = q.value(1).toInt();
    return true;
}

bool executarEmTransacaoSchema(const QSqlDatabase& db, const QStringList& comandos, QString* erro)
{
    return Transacao{.tentativas = 1}.executar(
        db,
        [&](QSqlDatabase& t, QString* motivo) {
            for (const QString& c : comandos) {
                QSqlQuery q(t);
                if (!executarSchema(q, c, {}, motivo)) return false;
            }
            return true;
        },
        erro);
}

bool lerGatilhoSchemaPreparado(const QString& nome, const QString& marca, bool* ativo, bool* construido)
{
    QVariantList linha;
    if (!formBanco().linhaPreparada(sqlGatilhos(1), {marca, nome}, &linha) || linha.size() != 2) return false;
    *ativo = linha[0].toInt() == 1;
    *construido = linha[1].toInt() == 1;
    return true;
}

bool lerGatilhoSchema(const QSqlDatabase& db, const QString& nome, const QString& marca, bool* ativo,
                      bool* construido)
{
    int ativos = 0, marcados = 0;
    if (!lerGatilhosSchema(db, {nome}, marca, &ativos, &marcados)) return false;
    *ativo = ativos == 1;
    *construido = marcados == 1;
    return true;
}
