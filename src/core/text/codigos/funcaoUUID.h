#pragma once
#include <QString>

// A new row id: a random GUID as 32 lower-case hexadecimal digits, no braces or hyphens.
QString novoId();

// Whether texto has the form novoId gives (a client that names its own rows sends ids so made).
bool formaDeId(const QString& texto);
