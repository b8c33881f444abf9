/*
 * Builds the text of an EXECUTE BLOCK with one INSERT per row, from lists of names, declarations
 * and values that must keep the same column order.
 */
#include "core/data/blocoInsercao.h"

namespace {
QString aspas(const QString& nome) { return '"' + nome + '"'; }

QString tipoDeclarado(const QString& tabela, const QString& coluna, int caracteres)
{
    return caracteres > 0 ? QStringLiteral("VARCHAR(%1)").arg(caracteres)
                          : "TYPE OF COLUMN " + aspas(tabela) + '.' + aspas(coluna);
}
}

QString textoBlocoInsercao(const QString& tabela, const QStringList& colunas, const QList<int>& declarados, qsizetype n,
                           const QStringList& comuns)
{
    QStringList tipos, nomes;
    for (qsizetype c = 0; c < colunas.size(); ++c) {
        nomes << aspas(colunas[c]);
        // value(c) gives 0 past the end of declarados, so a short or empty list falls back to the
        // column's own type.
        tipos << tipoDeclarado(tabela, colunas[c], declarados.value(c));
    }
    QStringList declaracoes, valoresComuns;
    for (qsizetype c = 0; c < comuns.size(); ++c) {
        nomes << aspas(comuns[c]);
        declaracoes << 'c' + QString::number(c) + ' ' + tipoDeclarado(tabela, comuns[c], 0) + " = ?";
        valoresComuns << ": c" + QString::number(c);
    }
    const QString insercao = "INSERT INTO " + aspas(tabela) + " (" + nomes.join(", ") + ") VALUES (";
    QString corpo;
    // k runs on across rows, which keeps each parameter name unique: with 3 columns, row 1 starts
    // at a3.
    for (qsizetype r = 0, k = 0; r < n; ++r) {
        QStringList valores;
        for (qsizetype c = 0; c < colunas.size(); ++c, ++k) {
            const QString nome = 'a' + QString::number(k);
            declaracoes << nome + ' ' + tipos[c] + " = ?";
            valores << ": " + nome;
        }
        // The shared values go last, matching their place in nomes.
        corpo += insercao + (valores + valoresComuns).join(", ") + QStringLiteral("); ");
    }
    return "EXECUTE BLOCK (" + declaracoes.join(", ") + ") AS BEGIN " + corpo + "END";
}

// A text of 20 characters counts as 4 * 20 + 8 = 88 bytes.
int bytesParametroBloco(int caracteres) { return caracteres > 0 ? 4 * caracteres + 8 : 16; }
