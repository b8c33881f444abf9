#pragma once
#include <QStringView>

// Whether texto holds trecho as it stands, code unit by code unit (an empty trecho: always):
// the same answer as QStringView::contains with Qt::CaseSensitive, for the texts an in-memory
// filter compares at every keystroke, many short ones against one trecho.
bool contemTexto(QStringView texto, QStringView trecho);
