/*
 * Gives the registration wizards their price reading, handed on to moedaDigitada, and the load of
 * one category row.
 */
#include "registers/assistentes/funcaoAssistentesItens.h"

#include "core/text/formato/funcaoMoeda.h"

#include <QSqlError>
#include <QSqlQuery>

std::optional<double> lerPrecoAssistente(const QString& texto) { return moedaDigitada(texto); }

bool lerCategoriaAssistente(const QSqlDatabase& db, const QString& categoriaId, CategoriaAssistente* c, QString* erro)
{
    *c = CategoriaAssistente();
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT \"id\", \"nome\", \"meiominimo\", \"meiomaximo\", \"minimo\", \"maximo\", \"diversos\" "
                             "FROM \"categorias\" WHERE \"id\" = ?"));
    q.addBindValue(categoriaId);
    if (!q.exec()) {
        if (erro) *erro = q.lastError().text();
        return false;
    }
    // No row leaves c as reset above; callers tell a missing category by its empty id, not by the
    // return value.
    if (!q.next()) return true;
    c->id = q.value(0).toString();
    c->nome = q.value(1).toString();
    // Indices follow the SELECT's column order, and a NULL limit reads as 0.
    c->meiominimo = q.value(2).toInt();
    c->meiomaximo = q.value(3).toInt();
    c->minimo = q.value(4).toInt();
    c->maximo = q.value(5).toInt();
    c->diversos = q.value(6).toInt();
    return true;
}
