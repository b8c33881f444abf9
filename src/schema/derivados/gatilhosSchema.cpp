/*
 * Reads from Firebird's catalogue whether named triggers are active and carry a mark in their
 * comment, and runs a list of statements as one transaction. The readers that take a connection
 * end in the longest lerGatilhosSchema; the prepared one sends the same SQL through formBanco()
 * instead. Both must bind their values in the order in which sqlGatilhos places the markers.
 */
#include "schema/derivados/gatilhosSchema.h"

#include "core/data/conexao/funcaoExecutarSQL.h"
#include "core/data/conexao/uBanco.h"
#include "schema/tabelas/dialetoSchema.h"

#include <QSqlQuery>

namespace {
// The count of the named triggers that are active, and of those that carry the mark: the
// values to bind are the mark, then each name. With routines, a third column counts those that
// carry their own mark, whose names and marks are bound between the mark and the names.
QString sqlGatilhos(qsizetype nomes, qsizetype rotinas = 0)
{
    QStringList condicoes;
    for (qsizetype i = 0; i < rotinas; ++i)
        condicoes << QStringLiteral("(RDB$PROCEDURE_NAME = ? AND CAST(RDB$DESCRIPTION AS VARCHAR(40)) = ?)");
    const QString colunaRotinas =
        rotinas > 0 ? ", (SELECT COUNT(*) FROM RDB$PROCEDURES WHERE " + condicoes.join(QStringLiteral(" OR ")) + ")"
                    : QString();
    // The WHERE drops inactive triggers, so a mark on one of them is not counted. With no match at
    // all the query still gives one row, its SUM NULL, which toInt reads as 0.
    return "SELECT COUNT(*), SUM(IIF(CAST(RDB$DESCRIPTION AS VARCHAR(40)) = ?, 1, 0))" + colunaRotinas +
           " FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME IN (" + marcasLista(nomes) +
           ") AND COALESCE(RDB$TRIGGER_INACTIVE, 0) = 0";
}
}

bool lerGatilhosSchema(const QSqlDatabase& db, const QStringList& nomes, const QString& marca, int* ativos,
                       int* marcados, const QList<QPair<QString, QString>>& rotinas, int* rotinasMarcadas)
{
    if (nomes.isEmpty()) return false;
    // Bound by position: one routine and two triggers make five values, the mark, the routine's
    // name and mark, then the two trigger names.
    QVariantList valores{marca};
    for (const auto& [nome, marcaRotina] : rotinas) valores << nome << marcaRotina;
    for (const QString& n : nomes) valores << n;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!executarSchema(q, sqlGatilhos(nomes.size(), rotinas.size()), valores) || !q.next()) return false;
    *ativos = q.value(0).toInt();
    *marcados = q.value(1).toInt();
    // The third column is in the text only when routines were asked for.
    if (rotinasMarcadas) *rotinasMarcadas = rotinas.isEmpty() ? 0 : q.value(2).toInt();
    return true;
}

bool lerGatilhosSchema(const QSqlDatabase& db, const QStringList& nomes, const QString& marca, int* ativos,
                       int* marcados)
{
    return lerGatilhosSchema(db, nomes, marca, ativos, marcados, {}, nullptr);
}

bool executarEmTransacaoSchema(const QSqlDatabase& db, const QStringList& comandos, QString* erro)
{
    return Transacao{.tentativas = 1}.executar(
        db,
        [&](QSqlDatabase& t, QString* motivo) {
            // The first statement that fails ends the work, so later ones never run on top of a
            // missing step.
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
    // Two columns, since no routines are asked for here.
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
