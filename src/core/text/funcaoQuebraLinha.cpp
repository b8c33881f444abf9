#include "core/text/funcaoQuebraLinha.h"

namespace {
const QString quebra = QStringLiteral("\r\n");
}

QString quebrarLinha(int largura, const QString& texto, int modo)
{
    if (largura < 1) largura = 1;
    const qsizetype linhas = (texto.size() + largura - 1) / largura;
    QString r = modo == 1 ? QString() : texto.left(largura);
    if (modo != 2) {
        for (qsizetype c = 1; c < linhas; ++c) {
            r += quebra;
            r += texto.mid(c * largura, largura);
        }
    }
    return r;
}

QString quebrarLinhasLista(int largura, const QStringList& linhas)
{
    QString r;
    for (const QString& linha : linhas) {
        r += quebrarLinha(largura, linha, 0);
        r += quebra;
    }
    return r;
}

QString completarEspacos(int largura, const QString& texto, bool direita)
{
    if (texto.size() >= largura) return texto;
    const QString espacos(largura - texto.size(), u' ');
    return direita ? texto + espacos : espacos + texto;
}

QString centralizarTexto(int largura, const QString& texto, const QString& preenchimento)
{
    if (texto.size() >= largura) return texto;
    const QString lado = preenchimento.repeated((largura - texto.size()) / 2);
    return lado + texto + lado;
}

QString repetirTexto(int quantidade, const QString& texto)
{
    return quantidade <= 0 ? QString() : texto.repeated(quantidade);
}
