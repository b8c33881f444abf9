#pragma once
#include <QString>

class QWidget;

// The asset picker: the kept item search with its filters cleared, only assets offered and its
// new, edit and delete buttons hidden for this pick. Answers the picked item's id (empty: none)
// and, when asked, its name.
QString escolherItemPatrimonial(QWidget* pai, QString* nome = nullptr);
