#pragma once
#include <QString>

// Replaces the precomposed accented letters á à â ä ã é è ê ë í ì î ï ó ò ô ö õ ú ù û ü ñ ç
// (and their capitals) by the plain letter, keeping case. Every other character stays,
// including ý, ÿ, å, ß, º, ª and separate combining accents.
QString removerAcentos(const QString& texto);
