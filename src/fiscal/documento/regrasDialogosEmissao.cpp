/*
 * Holds the fixed list of card brands, the matching of a payment's free text to one of its rows,
 * and the joining of a memo into a single line. Rows are handled by index, and their code and name
 * are cut out by position, so every row must keep the "NN - Name" shape.
 */
#include "fiscal/documento/regrasDialogosEmissao.h"

const QStringList& bandeirasCartao()
{
    static const QStringList b{
        "01 - Visa",      "02 - Mastercard", "03 - American Express", "04 - Sorocred",  "05 - Diners Club",
        "06 - Elo",       "07 - Hipercard",  "08 - Aura",             "09 - Cabal",     "10 - Alelo",
        "11 - Banes Card", "12 - CalCard",   "13 - Credz",            "14 - Discover",  "15 - GoodCard",
        "16 - GreenCard", "17 - Hiper",      "18 - JcB",              "19 - Mais",      "20 - MaxVan",
        "21 - Policard",  "22 - RedeCompras", "23 - Sodexo",          "24 - ValeCard",  "25 - Verocheque",
        "26 - VR",        "27 - Ticket",     "99 - Outros"};
    return b;
}

QString codigoBandeira(const QString& linha) { return linha.left(2); }

// In "01 - Visa" position 4 is the space after the dash; trimming it leaves "Visa".
QString nomeBandeira(const QString& linha) { return linha.mid(4).trimmed(); }

int reconhecerBandeira(const QString& detalhe, bool* encontrada)
{
    const QStringList& b = bandeirasCartao();
    QString chave = detalhe.toLower().trimmed();
    // The trim before this protects a name that begins with d, such as "Diners Club".
    chave.remove(QStringLiteral(" d"));
    chave = chave.trimmed();
    *encontrada = true;
    // Every text contains the empty one, so an empty detail would match the first row.
    if (!chave.isEmpty())
        for (int i = 0; i < b.size(); ++i)
            if (b.at(i).toLower().contains(chave)) return i;
    // A detail that begins with a brand's name and says more ("MASTERCARD BLACK") is that
    // brand; the longest name wins ("HIPERCARD X" is Hipercard, not Hiper).
    int melhor = -1;
    qsizetype maior = 0;
    for (int i = 0; i < b.size(); ++i) {
        const QString nome = nomeBandeira(b.at(i)).toLower();
        // The character after the name must end the word: "elogio" is not Elo.
        if (nome.size() > maior && chave.startsWith(nome) &&
            (chave.size() == nome.size() || !chave.at(nome.size()).isLetterOrNumber())) {
            melhor = i;
            maior = nome.size();
        }
    }
    // A longer text starting with "Outros" names no brand and goes on to the fallback.
    if (melhor >= 0 && !b.at(melhor).startsWith(QLatin1String("99"))) return melhor;
    bool numero = false;
    const int n = detalhe.trimmed().toInt(&numero);
    if (numero) {
        // 7 and 007 both become "07".
        const QString codigo = QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
        for (int i = 0; i < b.size(); ++i)
            if (b.at(i).left(2) == codigo) return i;
    }
    *encontrada = false;
    for (int i = 0; i < b.size(); ++i)
        if (b.at(i).startsWith(QLatin1String("99"))) return i;
    return b.size() - 1;
}

QString juntarLinhasDadosAdicionais(const QString& texto)
{
    // "A\r\nB\nC\rD" becomes "A; B; CD".
    QString t = texto;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("; "));
    t.replace(QLatin1Char('\n'), QStringLiteral("; "));
    t.remove(QLatin1Char('\r'));
    return t;
}
