#pragma once
#include <QString>

// A new row id: a random GUID as 32 lower-case hexadecimal digits, no braces or hyphens.
QString novoId();
