#include "core/data/funcaoCarimbo.h"
#include "core/text/funcaoRemoverAcentos.h"
#include "core/data/conexao/uBanco.h"
#include "registers/categorias/funcaoCategorias.h"
#include "registers/pessoas/funcaoPessoas.h"
#include "schema/derivados/funcaoBuscaTexto.h"
#include "support/bancoTeste.h"
#include "support/fixtures.h"
#include "support/tabelasDeTeste.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {
class BuscaTexto : public BancoEmbutidoFixture
{
protected:
    void SetUp() override
    {
        BancoEmbutidoFixture::SetUp();
        criarTabelasTeste(banco(), {"pessoas", "permissoes", "categorias"});
        verificarBuscaTexto(banco());
        ASSERT_TRUE(buscaTextoDisponivel(banco(), "pessoas"));
        ASSERT_TRUE(buscaTextoDisponivel(banco(), "categorias"));
    }
    void linha(const QString& tabela, const QString& id, QVariantMap campos)
    {
        campos.insert("id", id);
        if (!campos.contains("status")) campos.insert("status", 1);
        QString erro;
        ASSERT_FALSE(inserirLinha(banco(), tabela, campos, &erro).isEmpty()) << erro.toStdString();
    }
    QStringList ids(const ConsultaSQL& c)
    {
        QStringList r = idsDaConsulta(banco(), c);
        r.sort();
        return r;
    }
    QStringList pessoas(const QString& texto)
    {
        FiltroPessoas f;
        f.texto = texto;
        return ids(consultaPessoas(f));
    }
    QStringList categorias(const QString& texto)
    {
        FiltroCategorias f;
        f.texto = texto;
        return ids(consultaCategorias(f));
    }
    // The set as a rebuild from the rows leaves it, against what the writes left.
    QStringList conjunto(const QString& tabela)
    {
        QSqlQuery q(banco());
        EXPECT_TRUE(q.exec("SELECT \"trigrama\" || '/' || \"linhaid\" FROM \"" + tabela + "trigramas\" ORDER BY 1"));
        QStringList r;
        while (q.next()) r << q.value(0).toString();
        return r;
    }
    // The trigrams the table's routine writes for the texts T and the numbers D, in its order.
    QStringList daRotina(const QString& rotina, const QVariant& t, const QVariant& d)
    {
        QSqlQuery q(banco());
        EXPECT_TRUE(q.prepare("SELECT G FROM " + rotina + "(?, ?)")) << q.lastError().text().toStdString();
        q.addBindValue(t);
        q.addBindValue(d);
        EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
        QStringList r;
        while (q.next()) r << q.value(0).toString();
        return r;
    }
    QString fonteRotina(const QString& rotina)
    {
        return valorSQL(banco(), "SELECT RDB$PROCEDURE_SOURCE FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = ?", {rotina})
            .toString();
    }
    // The declared length of a parameter of the routine.
    int tamanhoParametro(const QString& rotina, const QString& parametro)
    {
        return valorSQL(banco(),
                        "SELECT f.RDB$CHARACTER_LENGTH FROM RDB$PROCEDURE_PARAMETERS p JOIN RDB$FIELDS f "
                        "ON f.RDB$FIELD_NAME = p.RDB$FIELD_SOURCE WHERE p.RDB$PROCEDURE_NAME = ? AND p.RDB$PARAMETER_NAME = ?",
                        {rotina, parametro})
            .toInt();
    }
    // The rule the trigrams follow, written plainly: every text walked character by character,
    // its accents folded always. Created as nome with the parameters of the table's routine.
    void criarRegraPorCaracteres(const QString& nome, const QString& rotina)
    {
        const QString acentuadas = QStringLiteral("áàâäãéèêëíìîïóòôöõúùûüñçÁÀÂÄÃÉÈÊËÍÌÎÏÓÒÔÖÕÚÙÛÜÑÇ");
        const QString simples = removerAcentos(acentuadas);
        QString dobrado = QStringLiteral("T");
        for (int i = 0; i < acentuadas.size(); ++i)
            dobrado = QStringLiteral("REPLACE(%1, '%2', '%3')").arg(dobrado, acentuadas[i], simples[i]);
        executarSQL(banco(),
                    QStringLiteral("CREATE OR ALTER PROCEDURE %1 (T VARCHAR(%2), D VARCHAR(%3)) RETURNS (G VARCHAR(3)) AS "
                                   "DECLARE VARIABLE f VARCHAR(%2); DECLARE VARIABLE i INTEGER = 1; "
                                   "DECLARE VARIABLE n INTEGER; DECLARE VARIABLE r INTEGER = 0; "
                                   "BEGIN "
                                   "  f = UPPER(%4); n = CHAR_LENGTH(f) - 2; "
                                   "  WHILE (i <= n) DO BEGIN "
                                   "    G = SUBSTRING(f FROM i FOR 3); "
                                   "    IF (POSITION(ASCII_CHAR(10), G) = 0 AND POSITION(G, f) = i) THEN SUSPEND; "
                                   "    i = i + 1; "
                                   "  END "
                                   "  i = 1; n = CHAR_LENGTH(D); "
                                   "  WHILE (i <= n) DO BEGIN "
                                   "    IF (POSITION(SUBSTRING(D FROM i FOR 1), '0123456789') > 0) THEN r = r + 1; ELSE r = 0; "
                                   "    IF (r >= 3) THEN BEGIN "
                                   "      G = SUBSTRING(D FROM i - 2 FOR 3); "
                                   "      IF (POSITION(G, f) = 0 AND POSITION(G, D) = i - 2) THEN SUSPEND; "
                                   "    END "
                                   "    i = i + 1; "
                                   "  END "
                                   "END")
                        .arg(nome)
                        .arg(tamanhoParametro(rotina, "T"))
                        .arg(tamanhoParametro(rotina, "D"))
                        .arg(dobrado));
    }
    void desligarTrigramas()
    {
        executarSQL(banco(), "ALTER TRIGGER BUSCATEXTO_PESSOAS INACTIVE");
        executarSQL(banco(), "ALTER TRIGGER BUSCATEXTO_CATEGORIAS INACTIVE");
        ASSERT_FALSE(buscaTextoDisponivel(banco(), "pessoas"));
    }
};
}

// Through the trigrams the search finds exactly the rows it finds reading every row: accents
// and case on either side, parts of words, texts across words, digits in documents and
// phones however punctuated, the id, and rows changed or removed after they were written.
TEST_F(BuscaTexto, MesmasLinhasQueLendoTodas)
{
    linha("pessoas", "0a1b2c3d4e5f60718293a4b5c6d7e8f9",
          {{"nome", "MARIA SILVA 240"}, {"apelido", "CLIENTE 240"}, {"docfin", "52998224725"}, {"fone1", "11900002400"},
           {"email", "maria240@loja.com"}});
    linha("pessoas", "p2", {{"nome", "JOÃO CONCEIÇÃO"}, {"apelido", "joãozinho"}, {"docid", "MG-12.345"}, {"fone2", "2133334444"}});
    linha("pessoas", "p3", {{"nome", "Ângela Simões"}, {"email", "ANGELA@SIMOES.COM.BR"}, {"fone3", "11987654321"}});
    linha("pessoas", "p4", {{"nome", "ANTÔNIO CARLOS"}, {"docfin", "11144477735"}});
    linha("pessoas", "p5", {{"nome", "JOSÉ NOVO"}});
    linha("pessoas", "p6", {{"nome", "FABIANA 100%"}, {"apelido", "a_b"}});
    linha("pessoas", "p7", {{"nome", "REMOVIDA DA SILVA"}});
    // As a copy from elsewhere may hold them: a break inside a name, punctuation in a phone.
    linha("pessoas", "p8", {{"nome", "LUCAS\nPEREIRA"}, {"fone1", "(31) 95555-0101"}});
    // Written, then changed and removed: the set follows.
    ASSERT_TRUE(atualizarLinha(banco(), "pessoas", "p5", {{"nome", "JOSÉ RENOMEADO"}, {"fone1", "5511240"}}));
    executarSQL(banco(), "DELETE FROM \"pessoas\" WHERE \"id\" = 'p7'");
    linha("categorias", "c1", {{"nome", "BEBIDAS"}, {"descricao", "Refrigerantes e sucos de maçã"}});
    linha("categorias", "c2", {{"nome", "PÃES"}, {"descricao", "Pão de queijo, pão francês"}});
    linha("categorias", "c3", {{"nome", "CATEGORIA 1234"}, {"descricao", "Descrição da categoria número 1234"}});

    const struct
    {
        const char* texto;
        QStringList pessoas;
    } casosPessoas[] = {
        {"maria silva 240", {"0a1b2c3d4e5f60718293a4b5c6d7e8f9", "p5"}}, // "240" also in p5's phone
        {"ria sil", {"0a1b2c3d4e5f60718293a4b5c6d7e8f9"}},
        {"joao", {"p2"}},
        {"CONCEICAO", {"p2"}},
        {"ãozin", {"p2"}},
        {"angela sim", {"p3"}},
        {"simoes.com", {"p3"}},
        {"mg-12", {"p2", "p5"}}, // its digits "12" in p5's phone
        {"antonio", {"p4"}},
        {"111.444.777", {"p4"}},
        {"(21) 3333-4444", {"p2"}},
        {"98765", {"p3"}},
        {"3d4e5f", {"0a1b2c3d4e5f60718293a4b5c6d7e8f9"}}, // the id
        {"3D4E5F", {}}, // the id is compared as typed
        {"renomeado", {"p5"}},
        {"jose novo", {}},
        {"da silva", {}},
        {"100%", {"p6"}},
        {"a_b", {"p6"}},
        {"xyz", {}},
        {"an", {"p3", "p4", "p6"}},     // too short for trigrams
        {"s\npe", {"p8"}},              // a text holding a line break: read whole
        {"lucas", {"p8"}},
        {"pereira", {"p8"}},
        {"95555", {"p8"}},
        {"5555-0101", {}},               // the digits 55550101, not a run of the phone as stored
        {"maria silva 24", {"0a1b2c3d4e5f60718293a4b5c6d7e8f9", "p5"}}, // digits "24" too short
    };
    const struct
    {
        const char* texto;
        QStringList categorias;
    } casosCategorias[] = {
        {"maca", {"c1"}}, {"PAO DE", {"c2"}}, {"paes", {"c2"}}, {"goria 12", {"c3"}}, {"numero 1234", {"c3"}}, {"sucos x", {}},
    };
    for (bool trigramas : {true, false}) {
        if (!trigramas) desligarTrigramas();
        for (const auto& c : casosPessoas)
            EXPECT_EQ(pessoas(QString::fromUtf8(c.texto)), c.pessoas) << c.texto << (trigramas ? " (trigramas)" : "");
        for (const auto& c : casosCategorias)
            EXPECT_EQ(categorias(QString::fromUtf8(c.texto)), c.categorias) << c.texto << (trigramas ? " (trigramas)" : "");
    }
}

// The set kept by the writes is the one a rebuild makes from the rows.
TEST_F(BuscaTexto, GravacoesMantemOConjuntoDaReconstrucao)
{
    linha("pessoas", "p1", {{"nome", "Ação Ágil"}, {"email", "acao@x.com"}, {"fone1", "1133334444"}});
    linha("pessoas", "p2", {{"nome", "BETO"}});
    ASSERT_TRUE(atualizarLinha(banco(), "pessoas", "p1", {{"nome", "AÇÃO NOVA"}, {"fone1", QVariant()}}));
    ASSERT_TRUE(atualizarLinha(banco(), "pessoas", "p2", {{"status", 0}}));
    linha("categorias", "c1", {{"nome", "Lanches"}, {"descricao", QVariant()}});
    executarSQL(banco(), "DELETE FROM \"categorias\" WHERE \"id\" = 'c1'");
    linha("categorias", "c2", {{"nome", "Doces"}, {"descricao", "Bolos e tortas"}});
    for (const char* tabela : {"pessoas", "categorias"}) {
        const QStringList mantido = conjunto(tabela);
        QString erro;
        ASSERT_TRUE(repararBuscaTexto(banco(), tabela, &erro)) << erro.toStdString();
        EXPECT_EQ(conjunto(tabela), mantido) << tabela;
        EXPECT_FALSE(mantido.isEmpty()) << tabela;
    }
    EXPECT_TRUE(conjunto("pessoas").contains("ACA/p1"));
    EXPECT_FALSE(conjunto("pessoas").contains("GIL/p1"));
}

// Only trigrams a search can use are written: none across two columns (or a break), and of the
// documents and phones, which the search compares with the typed digits, only runs of digits.
TEST_F(BuscaTexto, SoTrigramasQueABuscaUsa)
{
    linha("pessoas", "p1", {{"nome", "ANA"}, {"apelido", "BIA"}, {"docfin", "123"}, {"fone1", "(11) 4567"}});
    QStringList esperado{"ANA/p1", "BIA/p1", "123/p1", "456/p1", "567/p1"};
    esperado.sort();
    EXPECT_EQ(conjunto("pessoas"), esperado);
    // A set an older routine built (its trigger carrying the older mark) is built again at the
    // next start, and what that routine wrote is gone.
    executarSQL(banco(), "INSERT INTO \"pessoastrigramas\" (\"trigrama\", \"linhaid\") VALUES ('(11', 'p1')");
    executarSQL(banco(), "COMMENT ON TRIGGER BUSCATEXTO_PESSOAS IS 'trigramas construidos'");
    ASSERT_FALSE(buscaTextoDisponivel(banco(), "pessoas"));
    verificarBuscaTexto(banco());
    EXPECT_TRUE(buscaTextoDisponivel(banco(), "pessoas"));
    EXPECT_EQ(conjunto("pessoas"), esperado);
}

// The routine writes, for every text, the trigrams of the plain rule (each text walked by its
// characters): plain ASCII, which it walks by bytes, and everything else.
TEST_F(BuscaTexto, RotinaEscreveOsTrigramasDaRegra)
{
    const QString rotina = QStringLiteral("BUSCATEXTO_PESSOAS_TRIGRAMAS");
    criarRegraPorCaracteres(QStringLiteral("REGRA_TRIGRAMAS"), rotina);
    const int tamanhoT = tamanhoParametro(rotina, "T"), tamanhoD = tamanhoParametro(rotina, "D");
    ASSERT_GT(tamanhoT, 100);
    ASSERT_GT(tamanhoD, 20);
    auto cheio = [](const QString& parte, int tamanho) { return parte.repeated(tamanho).left(tamanho); };
    const struct
    {
        QVariant t, d;
    } casos[] = {
        {"", ""},
        {"a", "1"},
        {"ab", "12"},
        {"abc", "123"},
        {"Maria da Silva 240", "(11) 98765-4321"},
        {"aaaaaa abcabcabc", "111111 123123"},         // repeated trigrams, once each
        {"ab\ncd\n\nxyz\n", "12\n345\n678"},       // breaks: never inside a trigram
        {"ab  ", "  123  "},                             // spaces kept as they are
        {"ação ÁGIL áàâäãéèêëíìîïóòôöõúùûüñç", "1á234"},
        {"ÁÀÂÄÃÉÈÊËÍÌÎÏÓÒÔÖÕÚÙÛÜÑÇ", ""},
        {"αβγδ Ωμέγα", "123"},                           // outside Latin-1
        {"漢字仮名交じり文 abc", "12漢345"},
        {"😀😀x😀 ab😀c", "😀123😀"},                       // four bytes a character
        {"ſıx ﬁm", "456"},                               // letters whose upper case may be plain
        {"cliente 123 da silva", "0001234 1239"},        // runs of D that T holds or not
        {"ABC 900", "12:345/678;9000"},                  // a character just past the digits
        {"x", "１２３ ١٢٣ 0123456789"},                   // digits outside ASCII
        {cheio("Ab1 ", tamanhoT), cheio("12-", tamanhoD)}, // texts at the size of the columns
        {cheio("é", tamanhoT), cheio("9", tamanhoD)},
        {cheio("😀a", tamanhoT), cheio("1😀23", tamanhoD)},
        {QVariant(), "123"},
        {"abc", QVariant()},
    };
    for (const auto& c : casos) {
        const QStringList esperado = daRotina("REGRA_TRIGRAMAS", c.t, c.d);
        EXPECT_EQ(daRotina(rotina, c.t, c.d), esperado) << c.t.toString().left(40).toStdString() << " / "
                                                      << c.d.toString().left(40).toStdString();
    }
    EXPECT_EQ(daRotina(rotina, "ab\ncd", "1234"), QStringList({"123", "234"})); // the rule itself reads as it should
}

// A database whose sets this rule built but whose routine is an older text takes the new text
// at its start, its sets left as they are; one whose sets an older rule built is built again.
TEST_F(BuscaTexto, InicioTrocaARotinaSemReconstruirOConjunto)
{
    const QString rotina = QStringLiteral("BUSCATEXTO_PESSOAS_TRIGRAMAS");
    const QString atual = fonteRotina(rotina);
    linha("pessoas", "p1", {{"nome", "ANA"}});
    const QString marcaSets = valorSQL(banco(), "SELECT CAST(RDB$DESCRIPTION AS VARCHAR(40)) FROM RDB$TRIGGERS "
                                                "WHERE RDB$TRIGGER_NAME = 'BUSCATEXTO_PESSOAS'")
                                  .toString();
    for (bool marcaAtual : {true, false}) {
        SCOPED_TRACE(marcaAtual ? "sets of this rule" : "sets of an older rule");
        const QStringList construido = conjunto("pessoas");
        // As a database of an older build holds it: the routine walking by characters, without
        // a mark of its own, and a row the rebuild would not write.
        criarRegraPorCaracteres(rotina, rotina);
        executarSQL(banco(), "COMMENT ON PROCEDURE " + rotina + " IS NULL");
        executarSQL(banco(), "INSERT INTO \"pessoastrigramas\" (\"trigrama\", \"linhaid\") VALUES ('ZZZ', 'p1')");
        if (!marcaAtual) executarSQL(banco(), "COMMENT ON TRIGGER BUSCATEXTO_PESSOAS IS 'trigramas construidos'");
        ASSERT_NE(fonteRotina(rotina), atual);
        verificarBuscaTexto(banco());
        EXPECT_EQ(fonteRotina(rotina), atual);
        EXPECT_TRUE(buscaTextoDisponivel(banco(), "pessoas"));
        QStringList esperado = construido;
        if (marcaAtual) esperado << "ZZZ/p1";
        esperado.sort();
        EXPECT_EQ(conjunto("pessoas"), esperado);
        executarSQL(banco(), "DELETE FROM \"pessoastrigramas\" WHERE \"trigrama\" = 'ZZZ'");
        // The routine taken is the one every write goes through from then on.
        linha("pessoas", marcaAtual ? "p2" : "p3", {{"nome", "BETO"}});
        EXPECT_TRUE(conjunto("pessoas").contains(marcaAtual ? "BET/p2" : "BET/p3"));
    }
    EXPECT_EQ(valorSQL(banco(), "SELECT CAST(RDB$DESCRIPTION AS VARCHAR(40)) FROM RDB$TRIGGERS "
                                "WHERE RDB$TRIGGER_NAME = 'BUSCATEXTO_PESSOAS'")
                  .toString(),
              marcaSets);
}

// A text the trigrams can narrow reads the rows through their index, never the whole table.
TEST_F(BuscaTexto, TextoLidoPeloIndice)
{
    FiltroPessoas p;
    p.texto = QStringLiteral("maria silva 240");
    FiltroCategorias c;
    c.texto = QStringLiteral("categoria 1234");
    const struct
    {
        QString sql, indice;
    } casos[] = {
        {consultaPessoas(p).texto, "IDX_PESSOASTRIGRAMAS"},
        {consultaCategorias(c).texto, "IDX_CATEGORIASTRIGRAMAS"},
        {custoConsultaPessoas(p, 2000).texto, "IDX_PESSOASTRIGRAMAS"},
        {custoConsultaCategorias(c, 2000).texto, "IDX_CATEGORIASTRIGRAMAS"},
    };
    for (const auto& caso : casos) {
        QString erro;
        const QString plano = formBanco().planoPreparada(caso.sql, &erro);
        EXPECT_TRUE(plano.contains(caso.indice)) << plano.toStdString() << erro.toStdString();
        EXPECT_FALSE(plano.contains("X NATURAL")) << plano.toStdString(); // every trigram read by its index
    }
}

// The cost of a search is the number of rows its candidates hold, counted up to one past the
// bound; a search whose rows the trigrams do not narrow has none.
TEST_F(BuscaTexto, CustoContaAsLinhasCandidatas)
{
    for (int i = 0; i < 6; ++i) linha("pessoas", QString("k%1").arg(i), {{"nome", QString("KAPPA %1").arg(i)}});
    linha("pessoas", "m1", {{"nome", "MG"}, {"docid", "MG-12.345"}});
    auto numero = [&](const ConsultaSQL& c) {
        QVariantList r;
        QString erro;
        EXPECT_TRUE(formBanco().linhaPreparada(c.texto, c.valores, &r, &erro)) << erro.toStdString();
        return r.isEmpty() ? -1 : r.first().toInt();
    };
    auto candidatas = [&](const QStringList& textos) {
        ConsultaSQL c;
        c.texto = "SELECT COUNT(*) FROM " + candidatosBuscaTexto("pessoas", textos, "c", &c.valores);
        return numero(c);
    };
    auto custo = [&](const char* texto, int limite) {
        FiltroPessoas f;
        f.texto = QString::fromUtf8(texto);
        return custoConsultaPessoas(f, limite);
    };
    EXPECT_EQ(numero(custo("kappa", 100)), 6);
    EXPECT_EQ(numero(custo("kappa", 100)), candidatas({"kappa"}));
    EXPECT_EQ(numero(custo("kappa", 3)), 4); // stops one past the bound
    EXPECT_EQ(numero(custo("mg-12.345", 100)), candidatas({"mg-12.345", "12345"})); // the text and its digits
    FiltroCategorias c;
    c.texto = "kappa";
    EXPECT_EQ(numero(custoConsultaCategorias(c, 100)), 0);
    for (const char* semCusto : {"", "ka", "kappa 1"}) // no text, too short, digits too short: a walk
        EXPECT_TRUE(custo(semCusto, 100).texto.isEmpty()) << semCusto;
    desligarTrigramas();
    EXPECT_TRUE(custo("kappa", 100).texto.isEmpty());
}
