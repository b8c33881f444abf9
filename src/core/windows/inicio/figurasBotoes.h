#pragma once
#include <QIcon>
#include <QString>

// The picture of a main button from the picture number its command carries (commands that do
// alike share a number): the name of a full-colour icon kept in the program's resources.
QString nomeFiguraBotao(int figura);
QIcon figuraBotao(int figura);
