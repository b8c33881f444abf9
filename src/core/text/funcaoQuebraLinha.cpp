/*
 * Lays text out in fixed-width lines by hard cutting, word wrapping, padding and centring. The
 * cutting and wrapping functions join their lines with the shared quebra, and centralizarLinhas
 * splits on exactly that, so it can take their output. semQuebra marks blanks that
 * quebrarLinhaPalavras must not break at, and that function turns them back into ordinary ones.
 */
#include "core/text/funcaoQuebraLinha.h"

#include <QRegularExpression>

namespace {
const QString quebra = QStringLiteral("\r\n");
}

QString quebrarLinha(int largura, const QString& texto, int modo)
{
    if (largura < 1) largura = 1;
    // Rounds up: 10 characters at width 4 give (10 + 3) / 4 = 3 lines. An empty text gives 0, so
    // the loop below does not run.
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

QString quebrarLinhaPalavras(int largura, const QString& texto)
{
    if (largura < 1) largura = 1;
    // CR LF stands first so that the pair counts as one line end, not two.
    static const QRegularExpression fim(QStringLiteral("\r\n|\n|\r"));
    QStringList linhas;
    for (QString resto : texto.split(fim)) {
        while (resto.size() > largura) {
            // The search starts at index largura, one past the line, so a word that fills the line
            // exactly stays whole: "abcd ef" at width 4 breaks at index 4.
            qsizetype corte = resto.lastIndexOf(u' ', largura);
            // Only a blank after some text breaks; a line of blanks and one long word is cut hard.
            if (corte > 0 && resto.left(corte).trimmed().isEmpty()) corte = -1;
            if (corte <= 0) {
                linhas << resto.left(largura);
                resto = resto.mid(largura);
            } else {
                qsizetype fimTexto = corte;
                while (fimTexto > 0 && resto.at(fimTexto - 1) == u' ') --fimTexto;
                linhas << resto.left(fimTexto);
                qsizetype inicio = corte;
                while (inicio < resto.size() && resto.at(inicio) == u' ') ++inicio;
                resto = resto.mid(inicio);
            }
        }
        linhas << resto;
    }
    // No-break spaces turn into blanks only after all the wrapping; sooner, they would become
    // places to break.
    return linhas.join(quebra).replace(QChar(0x00A0), u' ');
}

QString semQuebra(const QString& texto)
{
    QString r = texto;
    return r.replace(u' ', QChar(0x00A0));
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
    // This counts copies, so the result keeps within largura only with a filler of one character.
    const QString lado = preenchimento.repeated((largura - texto.size()) / 2);
    return lado + texto + lado;
}

QString centralizarLinhas(int largura, const QString& texto)
{
    QStringList linhas = texto.split(quebra);
    for (QString& l : linhas) l = centralizarTexto(largura, l, QStringLiteral(" "));
    return linhas.join(quebra);
}

QString repetirTexto(int quantidade, const QString& texto)
{
    return quantidade <= 0 ? QString() : texto.repeated(quantidade);
}
