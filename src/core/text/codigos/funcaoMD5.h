#pragma once
#include <QString>

// MD5 digest of the text as 32 hexadecimal digits, upper case; lower case when minusculo is 1.
// The text becomes one byte per UTF-16 code unit: up to U+007F its own value, any other
// code unit the byte of '?'. Keys hashed this way are plain ASCII, so stored digests
// computed by every program agree.
QString gerarMD5(const QString& texto, int minusculo = 0);
