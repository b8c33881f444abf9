#include "core/data/funcaoTamanhoColunas.h"

namespace {
FonteTamanhoColunas& fonte()
{
    static FonteTamanhoColunas f;
    return f;
}
}

void definirFonteTamanhoColunas(FonteTamanhoColunas f) { fonte() = std::move(f); }

int tamanhoColuna(const QString& tabela, const QString& coluna)
{
    const FonteTamanhoColunas& f = fonte();
    return f ? std::max(0, f(tabela, coluna)) : 0;
}
