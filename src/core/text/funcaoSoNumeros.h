#pragma once
#include <QString>

// The ASCII digits 0-9 of the text, in order; every other character (other digit scripts
// too) is dropped.
QString soNumeros(const QString& texto);
