#include "schema/derivados/funcaoBuscaTexto.h"

#include "core/data/conexao/uBanco.h"
#include "core/text/funcaoRemoverAcentos.h"
#include "schema/tabelas/dialetoSchema.h"
#include "schema/derivados/gatilhosSchema.h"
#include "schema/tabelas/tabelasSchema.h"

#include <QCryptographicHash>
#include <QSqlQuery>

#include <algorithm>

namespace {
// The mark of the sets (at most 40 characters): built by this rule. Changing what the routine
// writes changes it, so that each database builds its sets again, once, with the new routine. A
// routine that only writes the same rows faster keeps it: its own mark (marcaRotina) tells the
// databases to take the new text, without a rebuild.
const QString kMarca = QStringLiteral("trigramas construidos v2");

struct TabelaBusca
{
    const char* tabela;
    QStringList colunas;
    // Columns the search compares only with the digits of what was typed (documents, phones):
    // of their texts only the runs of three digits can narrow a search.
    QStringList numeros;
};

const QList<TabelaBusca>& tabelasBusca()
{
    static const QList<TabelaBusca> t = {
        {"categorias", {"nome", "descricao"}, {}},
        {"pessoas", {"id", "nome", "apelido", "docid", "email"}, {"docfin", "fone1", "fone2", "fone3"}},
    };
    return t;
}

// The accented letters the search ignores, and their plain forms: the same pairs as
// removerAcentos, so that both sides fold alike.
const QString kAcentuadas = QStringLiteral("áàâäãéèêëíìîïóòôöõúùûüñçÁÀÂÄÃÉÈÊËÍÌÎÏÓÒÔÖÕÚÙÛÜÑÇ");

// The rarest trigrams are looked for among the last ones typed (the most telling), and each is
// counted only up to a bound: enough to tell a rare one from a common one at little cost.
constexpr int kTrigramasContados = 4;
constexpr int kLimiteContagem = 32;
// Longer texts are left to the search's own condition (its pattern grows with every letter).
constexpr int kTamanhoMaximoTexto = 300;

QString tabelaTrigramas(const QString& tabela) { return tabela + QStringLiteral("trigramas"); }
QString nomeGatilho(const QString& tabela) { return "BUSCATEXTO_" + tabela.toUpper(); }
QString nomeRotina(const QString& tabela) { return "BUSCATEXTO_" + tabela.toUpper() + "_TRIGRAMAS"; }

// The joined texts of a row: the searched columns with a line break between them. A trigram
// holding a line break is never written: it spans two columns (or a break inside one), and
// the search never narrows a text that holds one (see trigramasDaBusca), so such rows would
// only cost their writes, a fifth of a person's trigrams.
int tamanhoTexto(const TabelaBusca& t, const QStringList& colunas)
{
    int n = 0;
    for (const QString& c : colunas) n += std::max(1, tamanhoColunaSchema(t.tabela, c)) + 1;
    return std::max(n, 1);
}

QString textoDaLinha(const TabelaBusca& t, const QStringList& colunas, const QString& registro)
{
    QStringList partes;
    for (const QString& c : colunas)
        partes << QStringLiteral("SUBSTRING(COALESCE(%1.\"%2\", '') FROM 1 FOR %3)")
                      .arg(registro, c)
                      .arg(std::max(1, tamanhoColunaSchema(t.tabela, c)));
    return partes.isEmpty() ? QStringLiteral("''") : partes.join(QStringLiteral(" || ASCII_CHAR(10) || "));
}

// The routine's arguments for the row: the joined texts, then the joined numbers.
QString argumentosDaLinha(const TabelaBusca& t, const QString& registro)
{
    return textoDaLinha(t, t.colunas, registro) + ", " + textoDaLinha(t, t.numeros, registro);
}

// The distinct trigrams of a row, one per row of the answer: those of the folded texts T without
// a line break, then the runs of three digits of the numbers D that T does not hold.
//
// On UTF8 text SUBSTRING and POSITION count characters from the start, so each step of a walk
// costs the length of the text. A text of plain ASCII (one byte a character) is walked as bytes
// instead (b, e: CHARACTER SET NONE), with the same trigrams; only a text holding other letters
// takes the walk by characters. The accents are folded only when T holds a byte past ASCII (all
// the accented letters do). A run of ASCII digits is sought in the folded text's bytes: no byte
// of a character past ASCII is below 128, so it occurs there exactly where it occurs in f.
QString rotina(const TabelaBusca& t)
{
    const QString simples = removerAcentos(kAcentuadas);
    QString dobrado = QStringLiteral("T");
    for (int i = 0; i < kAcentuadas.size(); ++i)
        dobrado = QStringLiteral("REPLACE(%1, '%2', '%3')").arg(dobrado, kAcentuadas[i], simples[i]);
    const int texto = tamanhoTexto(t, t.colunas);
    const int numeros = tamanhoTexto(t, t.numeros);
    return QStringLiteral("CREATE OR ALTER PROCEDURE %1 (T VARCHAR(%2), D VARCHAR(%4)) RETURNS (G VARCHAR(3)) AS "
                          "DECLARE VARIABLE f VARCHAR(%2); "
                          "DECLARE VARIABLE b VARCHAR(%5) CHARACTER SET NONE; "
                          "DECLARE VARIABLE e VARCHAR(%4) CHARACTER SET NONE; "
                          "DECLARE VARIABLE c VARCHAR(3) CHARACTER SET NONE; "
                          "DECLARE VARIABLE i INTEGER = 1; "
                          "DECLARE VARIABLE n INTEGER; "
                          "DECLARE VARIABLE r INTEGER = 0; "
                          "BEGIN "
                          "  IF (OCTET_LENGTH(T) = CHAR_LENGTH(T)) THEN f = UPPER(T); ELSE f = UPPER(%3); "
                          "  b = f; "
                          "  n = CHAR_LENGTH(f) - 2; "
                          "  IF (OCTET_LENGTH(b) = n + 2) THEN "
                          "    WHILE (i <= n) DO BEGIN "
                          "      c = SUBSTRING(b FROM i FOR 3); "
                          "      IF (POSITION(ASCII_CHAR(10), c) = 0 AND POSITION(c, b) = i) THEN BEGIN G = c; SUSPEND; END "
                          "      i = i + 1; "
                          "    END "
                          "  ELSE "
                          "    WHILE (i <= n) DO BEGIN "
                          "      G = SUBSTRING(f FROM i FOR 3); "
                          "      IF (POSITION(ASCII_CHAR(10), G) = 0 AND POSITION(G, f) = i) THEN SUSPEND; "
                          "      i = i + 1; "
                          "    END "
                          // r: the digits in a row up to the i-th character of D.
                          "  i = 1; "
                          "  n = CHAR_LENGTH(D); "
                          "  IF (OCTET_LENGTH(D) = n) THEN BEGIN "
                          "    e = D; "
                          "    WHILE (i <= n) DO BEGIN "
                          "      IF (ASCII_VAL(SUBSTRING(e FROM i FOR 1)) BETWEEN 48 AND 57) THEN r = r + 1; ELSE r = 0; "
                          "      IF (r >= 3) THEN BEGIN "
                          "        c = SUBSTRING(e FROM i - 2 FOR 3); "
                          "        IF (POSITION(c, b) = 0 AND POSITION(c, e) = i - 2) THEN BEGIN G = c; SUSPEND; END "
                          "      END "
                          "      i = i + 1; "
                          "    END "
                          "  END ELSE "
                          "    WHILE (i <= n) DO BEGIN "
                          "      IF (POSITION(SUBSTRING(D FROM i FOR 1), '0123456789') > 0) THEN r = r + 1; ELSE r = 0; "
                          "      IF (r >= 3) THEN BEGIN "
                          "        G = SUBSTRING(D FROM i - 2 FOR 3); "
                          "        IF (POSITION(G, f) = 0 AND POSITION(G, D) = i - 2) THEN SUSPEND; "
                          "      END "
                          "      i = i + 1; "
                          "    END "
                          "END")
        .arg(nomeRotina(t.tabela))
        .arg(texto)
        .arg(dobrado)
        .arg(numeros)
        .arg(4 * texto);
}

// A change that touches no searched column (the sync mark, a status) returns at once.
QString gatilho(const TabelaBusca& t)
{
    const QString tabela = QString::fromLatin1(t.tabela);
    const QString trigramas = tabelaTrigramas(tabela);
    QStringList iguais{QStringLiteral("old.\"id\" = new.\"id\"")};
    for (const QString& c : t.colunas + t.numeros)
        if (c != QLatin1String("id")) iguais << QStringLiteral("old.\"%1\" IS NOT DISTINCT FROM new.\"%1\"").arg(c);
    return "CREATE OR ALTER TRIGGER " + nomeGatilho(tabela) + " FOR \"" + tabela +
           "\" ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 110 AS "
           "DECLARE VARIABLE g VARCHAR(3); "
           "BEGIN "
           "  IF (UPDATING) THEN IF (" + iguais.join(QStringLiteral(" AND ")) + ") THEN EXIT; "
           "  IF (NOT INSERTING) THEN "
           "    FOR SELECT G FROM " + nomeRotina(tabela) + "(" + argumentosDaLinha(t, QStringLiteral("old")) + ") INTO :g DO "
           "      DELETE FROM \"" + trigramas + "\" WHERE \"trigrama\" = :g AND \"linhaid\" = old.\"id\"; "
           "  IF (NOT DELETING) THEN "
           "    INSERT INTO \"" + trigramas + "\" (\"trigrama\", \"linhaid\") SELECT G, new.\"id\" FROM " +
           nomeRotina(tabela) + "(" + argumentosDaLinha(t, QStringLiteral("new")) + "); "
           "END";
}

// The mark of the routine's and the trigger's texts, kept in the routine's comment.
QString marcaRotina(const TabelaBusca& t)
{
    const QByteArray texto = (rotina(t) + QLatin1Char('\n') + gatilho(t)).toUtf8();
    return "rotina " + QString::fromLatin1(QCryptographicHash::hash(texto, QCryptographicHash::Sha1).toHex().left(16));
}

// The routine and the trigger of the table as this build writes them, the routine marked so.
QStringList comandosRotina(const TabelaBusca& t)
{
    return {rotina(t), gatilho(t), "COMMENT ON PROCEDURE " + nomeRotina(t.tabela) + " IS '" + marcaRotina(t) + "'"};
}

QStringList comandosReconstruir(const TabelaBusca& t)
{
    const QString tabela = QString::fromLatin1(t.tabela);
    const QString trigramas = tabelaTrigramas(tabela);
    return {
        "DELETE FROM \"" + trigramas + "\"",
        QStringLiteral("EXECUTE BLOCK AS DECLARE VARIABLE id VARCHAR(32); DECLARE VARIABLE t VARCHAR(%1); "
                       "DECLARE VARIABLE d VARCHAR(%6); BEGIN "
                       "FOR SELECT r.\"id\", %2 FROM \"%3\" r INTO :id, :t, :d DO "
                       "INSERT INTO \"%4\" (\"trigrama\", \"linhaid\") SELECT G, :id FROM %5(:t, :d); END")
            .arg(tamanhoTexto(t, t.colunas))
            .arg(argumentosDaLinha(t, QStringLiteral("r")), tabela, trigramas, nomeRotina(tabela))
            .arg(tamanhoTexto(t, t.numeros)),
        "COMMENT ON TRIGGER " + nomeGatilho(tabela) + " IS '" + kMarca + "'",
    };
}

const TabelaBusca* tabelaBusca(const QString& tabela)
{
    for (const TabelaBusca& t : tabelasBusca())
        if (tabela == QLatin1String(t.tabela)) return &t;
    return nullptr;
}

// The distinct trigrams of a folded text in the order they come.
QStringList trigramas(const QString& dobrado)
{
    QStringList r;
    for (int i = 0; i + 3 <= dobrado.size(); ++i) {
        const QString g = dobrado.mid(i, 3);
        if (!r.contains(g)) r << g;
    }
    return r;
}

// A letter the trigrams fold as the search's own condition does: a plain Latin one after the
// accents are removed.
bool letraComum(QChar c) { return !c.isLetter() || c.unicode() < 0x80; }
}

QStringList colunasBuscaTexto(const QString& tabela)
{
    const TabelaBusca* t = tabelaBusca(tabela);
    return t ? t->colunas + t->numeros : QStringList();
}

QString dobrarBuscaTexto(const QString& texto)
{
    QString r = removerAcentos(texto);
    for (QChar& c : r) c = c.toUpper();
    return r;
}

void verificarBuscaTexto(QSqlDatabase db)
{
    if (dialetoSchema(db) != DialetoSchema::Firebird) return;
    QStringList gatilhos;
    QList<QPair<QString, QString>> rotinas;
    for (const TabelaBusca& t : tabelasBusca()) {
        gatilhos << nomeGatilho(t.tabela);
        rotinas << QPair<QString, QString>(nomeRotina(t.tabela), marcaRotina(t));
    }
    int ativos = 0, marcados = 0, atuais = 0;
    if (!lerGatilhosSchema(db, gatilhos, kMarca, &ativos, &marcados, rotinas, &atuais)) return;
    if (marcados == gatilhos.size() && atuais == rotinas.size()) return;
    QStringList tabelas;
    if (!lerTabelasUsuario(db, &tabelas)) return;
    for (const TabelaBusca& t : tabelasBusca()) {
        const QString tabela = QString::fromLatin1(t.tabela);
        int ativo = 0, construido = 0, atual = 0;
        if (!tabelas.contains(tabela) ||
            !lerGatilhosSchema(db, {nomeGatilho(tabela)}, kMarca, &ativo, &construido, {{nomeRotina(tabela), marcaRotina(t)}},
                               &atual))
            continue;
        if (ativo == 1 && construido == 1) {
            // A set built by this rule under an older text of the routine: the new text writes
            // the same rows, so the set stays as it is.
            if (atual == 0) executarEmTransacaoSchema(db, comandosRotina(t), nullptr);
            continue;
        }
        const QString trigramas = tabelaTrigramas(tabela);
        if (!tabelas.contains(trigramas))
            executarDefinicoes(db, {"CREATE TABLE \"" + trigramas + "\" (\"trigrama\" varchar(3) NOT NULL, "
                                    "\"linhaid\" varchar(32) NOT NULL)",
                                    // Named for the table alone: with the column the name would pass
                                    // the 31 characters Firebird allows.
                                    "CREATE INDEX idx_" + trigramas + " ON \"" + trigramas +
                                        "\" (\"trigrama\", \"linhaid\")"});
        // The routine and the trigger go in first and on their own (a set built by an older
        // routine is built again with this one): from their commit on, every write keeps its
        // rows. The rebuild then replaces whatever the set held with what the table says.
        if (!executarEmTransacaoSchema(db, comandosRotina(t), nullptr)) continue;
        repararBuscaTexto(db, tabela);
    }
}

bool repararBuscaTexto(QSqlDatabase db, const QString& tabela, QString* erro)
{
    const TabelaBusca* t = tabelaBusca(tabela);
    if (!t) {
        if (erro) *erro = "Tabela sem busca por trigramas: " + tabela;
        return false;
    }
    return executarEmTransacaoSchema(db, comandosReconstruir(*t), erro);
}

bool buscaTextoDisponivel(QSqlDatabase db, const QString& tabela)
{
    if (!tabelaBusca(tabela) || dialetoSchema(db) != DialetoSchema::Firebird) return false;
    bool ativo = false, construido = false;
    // Asked before every typed search: on the main connection its statement stays prepared.
    const bool lido = db.connectionName() == formBanco().Banco().connectionName()
                          ? lerGatilhoSchemaPreparado(nomeGatilho(tabela), kMarca, &ativo, &construido)
                          : lerGatilhoSchema(db, nomeGatilho(tabela), kMarca, &ativo, &construido);
    return lido && ativo && construido;
}

namespace {
// For each text the trigrams do not already cover through another, the subquery that picks the
// trigram whose rows the search reads (the rarest of its last ones typed), its values appended
// to valores; false when the trigrams cannot narrow the rows (see candidatosBuscaTexto).
bool trigramasDaBusca(const QString& tabela, const QStringList& textos, QStringList* escolhas, QVariantList* valores)
{
    if (!tabelaBusca(tabela) || textos.isEmpty()) return false;
    for (const QString& texto : textos) {
        if (texto.size() < 3 || texto.size() > kTamanhoMaximoTexto || texto.contains(QLatin1Char('\n'))) return false;
        if (!std::all_of(texto.cbegin(), texto.cend(), [](QChar c) { return letraComum(removerAcentos(QString(c))[0]); }))
            return false;
    }
    QStringList dobrados;
    for (const QString& texto : textos) dobrados << dobrarBuscaTexto(texto);
    QList<QStringList> porTexto;
    for (int i = 0; i < dobrados.size(); ++i) {
        // A row holding a text that contains another holds the other too: the other's rows
        // serve both ("maria 240" and its digits "240" are read once, under a trigram of "240").
        bool coberto = false;
        for (int j = 0; j < dobrados.size() && !coberto; ++j)
            coberto = j != i && dobrados[i].contains(dobrados[j]) && (dobrados[i] != dobrados[j] || j < i);
        if (coberto) continue;
        QStringList g = trigramas(dobrados[i]);
        // The last ones typed first: among trigrams equally common, the one that came last.
        std::reverse(g.begin(), g.end());
        porTexto << g.mid(0, kTrigramasContados);
    }
    const QString trigramasTabela = "\"" + tabelaTrigramas(tabela) + "\"";
    for (const QStringList& g : porTexto) {
        // Each trigram with its count up to the bound, and its place; the first after sorting
        // drives the read through the index. The count walks the index in its order, which
        // stops at the bound; an equality alone would first mark every row of the trigram.
        QStringList contagens;
        for (int i = 0; i < g.size(); ++i) {
            contagens << QStringLiteral("SELECT (SELECT COUNT(*) FROM (SELECT FIRST %1 1 AS u FROM %2 x WHERE x.\"trigrama\" = "
                                        "CAST(? AS VARCHAR(3)) ORDER BY x.\"trigrama\")) AS n, %3 AS o, CAST(? AS VARCHAR(3)) AS g FROM RDB$DATABASE")
                             .arg(kLimiteContagem)
                             .arg(trigramasTabela)
                             .arg(i);
            *valores << g[i] << g[i];
        }
        *escolhas << "SELECT FIRST 1 k.g FROM (" + contagens.join(QStringLiteral(" UNION ALL ")) + ") k ORDER BY k.n, k.o";
    }
    return true;
}
}

QString candidatosBuscaTexto(const QString& tabela, const QStringList& textos, const QString& alias,
                             QVariantList* valores)
{
    QStringList escolhas;
    QVariantList v;
    if (!trigramasDaBusca(tabela, textos, &escolhas, &v)) return QString();
    const QString trigramasTabela = "\"" + tabelaTrigramas(tabela) + "\"";
    QStringList partes;
    for (const QString& escolha : escolhas)
        partes << "SELECT x.\"linhaid\" FROM " + trigramasTabela + " x WHERE x.\"trigrama\" = (" + escolha + ")";
    *valores << v;
    return "(" + partes.join(QStringLiteral(" UNION ")) + ") " + alias;
}

QString contagemCandidatosBuscaTexto(const QString& tabela, const QStringList& textos, int limite, QVariantList* valores)
{
    QStringList escolhas;
    QVariantList v;
    if (limite < 0 || !trigramasDaBusca(tabela, textos, &escolhas, &v)) return QString();
    const QString trigramasTabela = "\"" + tabelaTrigramas(tabela) + "\"";
    QStringList contagens;
    // Walked through the index in its order, each count stops one row past the bound.
    for (const QString& escolha : escolhas)
        contagens << QStringLiteral("(SELECT COUNT(*) FROM (SELECT FIRST %1 1 AS u FROM %2 x WHERE x.\"trigrama\" = (%3) "
                                    "ORDER BY x.\"trigrama\"))")
                         .arg(limite + 1)
                         .arg(trigramasTabela, escolha);
    *valores << v;
    return "SELECT " + contagens.join(QStringLiteral(" + ")) + " FROM RDB$DATABASE";
}
