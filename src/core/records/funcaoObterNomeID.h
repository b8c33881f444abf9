#pragma once
#include <QString>

// One column of the row of tabela with that id, as text (NULL gives an empty text; numbers
// with a point), e.g. the name of a linked company or person. padrao when the id is empty,
// no row has it, or the table or column does not exist; nothing is shown to the user.
// Table and column must be lower-case names of letters, digits and '_'.
QString obterNomeID(const QString& tabela, const QString& coluna, const QString& id, const QString& padrao);
