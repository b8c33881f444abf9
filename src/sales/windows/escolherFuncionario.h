#pragma once
#include <QString>

class QWidget;

// The person picker over the employees only (people holding some right), titled for what the
// caller picks them for (the register's own title would replace it). The picked id; empty
// when the picker was closed without a pick.
QString escolherFuncionario(QWidget* pai, const QString& titulo);
