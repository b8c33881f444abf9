#pragma once
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <optional>

// What the two registration wizards share: the price texts typed or pasted into their lists.

// A price as typed: "R$" and "$" anywhere, a decimal comma or point, and thousands points
// before a decimal comma ("1.234,50"); an empty text is 0. Empty when it is no price.
std::optional<double> lerPrecoAssistente(const QString& texto);

// The category row a wizard works for; empty id when there is none.
struct CategoriaAssistente
{
    QString id;
    QString nome;
    int meiominimo = 0;
    int meiomaximo = 0;
    int minimo = 0;
    int maximo = 0;
    int diversos = 0;
};
// False with erro on a database error; a missing category answers true with an empty id.
bool lerCategoriaAssistente(const QSqlDatabase& db, const QString& categoriaId, CategoriaAssistente* c,
                            QString* erro = nullptr);
