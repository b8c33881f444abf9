/*
 * Checks that window placements and grid column layouts written under the program folder read back
 * as saved, and that bad stored text, missing files or an unwritable folder give an absent value
 * or false. The rules that turn stored text into usable numbers, and the required-field lookup,
 * are tested without the fixture because they work on their arguments alone. The fixture tests
 * write first and then read back, so the order of their steps matters.
 */
#include "core/settings/funcaoConfigINI.h"
#include "core/settings/funcaoPosicoes.h"
#include "core/startup/funcaoVersaoExe.h"
#include "support/fixtures.h"

#include <QDir>
#include <QFile>

class Posicoes : public PastaTesteFixture {};

TEST(PosicaoAplicavel, LimitesEValoresRuins)
{
    struct Caso
    {
        PosicaoGravada g;
        bool limite;
        std::optional<int> largura, altura, esquerda, topo;
    };
    // With limite true, exactly 800 x 600 yields no size while 801 x 601 is applied; with it
    // false, even 300 x 200 passes. Negative positions are raised to 0, so -8 and -3 both give 0,
    // and an empty position gives no value.
    const Caso casos[] = {
        {{"800", "600", "10", "20", ""}, true, {}, {}, 10, 20},
        {{"801", "601", "10", "20", ""}, true, 801, 601, 10, 20},
        {{"300", "200", "", "", ""}, false, 300, 200, {}, {}},
        {{"900", "700", "-8", "-3", ""}, true, 900, 700, 0, 0},
        // the first text that is not a number stops the reading; what came before stays
        {{"900", "abc", "10", "20", ""}, true, 900, {}, {}, {}},
        {{"x", "700", "10", "20", ""}, true, {}, {}, {}, {}},
    };
    for (const Caso& c : casos) {
        const PosicaoAplicavel a = posicaoAplicavel(c.g, c.limite);
        EXPECT_EQ(a.largura, c.largura) << c.g.largura.toStdString();
        EXPECT_EQ(a.altura, c.altura) << c.g.altura.toStdString();
        EXPECT_EQ(a.esquerda, c.esquerda);
        EXPECT_EQ(a.topo, c.topo);
    }
    EXPECT_EQ(posicaoAplicavel({"", "", "", "", "wsMaximized"}, true).maximizada, true);
    EXPECT_EQ(posicaoAplicavel({"", "", "", "", "wsNormal"}, true).maximizada, false);
    // maximizada has three outcomes: true, false, or no value when the stored state is neither
    // maximised nor normal.
    EXPECT_FALSE(posicaoAplicavel({"", "", "", "", "wsMinimized"}, true).maximizada.has_value());
}

// A second instance of a window (formX_2) shares the first one's section.
TEST_F(Posicoes, SegundaInstanciaCompartilhaSecao)
{
    EXPECT_EQ(nomeSemDigitos("formItens_2"), "formItens");
    ASSERT_TRUE(gravarPosicao("formItens_2", 1000, 700, 5, 6, "wsNormal"));
    EXPECT_EQ(lerPosicaoGravada("formItens").largura, "1000");
    // Reading the key directly pins the section, key and file names on disk; 6 is the last of the
    // four numbers passed above.
    EXPECT_EQ(lerINIString("formItens", "Top", "configs/0config-forms.ini", ""), "6");
    // A minimised window writes no state: the stored one stays.
    ASSERT_TRUE(gravarPosicao("formItens", 1100, 700, 5, 6, ""));
    EXPECT_EQ(lerPosicaoGravada("formItens").estado, "wsNormal");
}

// One layout file per program version; a missing or foreign file reads as "no layout".
TEST_F(Posicoes, LayoutDeColunasPorVersao)
{
    // The underscore and the digit are dropped from the grid's name too: Exibe_Dados2 becomes
    // ExibeDados.
    EXPECT_EQ(arquivoLayoutColunas("formItensPesquisa", "Exibe_Dados2"),
              "configs/" + obterVersaoExe() + "1formItensPesquisaExibeDadosColumns.rpc");
    EXPECT_FALSE(lerLayoutColunas("formA", "grade").has_value());
    const QList<LayoutColuna> colunas{{"nome", "Nome & Cia", 120, true}, {"valor", "Valor", 80, false}};
    ASSERT_TRUE(gravarLayoutColunas("formA", "grade", colunas));
    const auto lido = lerLayoutColunas("formA", "grade");
    ASSERT_TRUE(lido.has_value());
    ASSERT_EQ(lido->size(), 2);
    EXPECT_EQ((*lido)[0].titulo, "Nome & Cia");
    EXPECT_EQ((*lido)[1].largura, 80);
    EXPECT_FALSE((*lido)[1].visivel);

    // The first content is not JSON; the second is valid JSON, but its only column is an empty
    // object, and that rejects the whole layout. WriteOnly truncates, so nothing of the good
    // layout saved above remains.
    for (const QByteArray& lixo : {QByteArray("TPF0\x0eTDBGridColumns"), QByteArray("{\"formato\":1,\"colunas\":[{}]}")}) {
        QFile f(caminho(arquivoLayoutColunas("formA", "grade")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(lixo);
        f.close();
        EXPECT_FALSE(lerLayoutColunas("formA", "grade").has_value());
    }
}

// "configs" taken by a plain file cannot be written by anyone (the tests may run as root).
TEST_F(Posicoes, PastaImpossivelDeGravarNaoEhFatal)
{
    QFile bloqueio(caminho("configs"));
    ASSERT_TRUE(bloqueio.open(QIODevice::WriteOnly));
    bloqueio.close();
    EXPECT_FALSE(gravarLayoutColunas("formA", "grade", {{"nome", "Nome", 100, true}}));
    EXPECT_FALSE(gravarPosicao("formA", 900, 700, 0, 0, "wsNormal"));
    EXPECT_FALSE(gravarColunaVisivel("pai", "grade", 0, false));
    EXPECT_FALSE(lerLayoutColunas("formA", "grade").has_value());
    EXPECT_TRUE(lerPosicaoGravada("formA").largura.isEmpty());
}

TEST(CampoObrigatorio, SubtextoSemCaixa)
{
    EXPECT_TRUE(campoObrigatorio("valor", "valor, valorquitado"));
    EXPECT_TRUE(campoObrigatorio("valorquitado", "valor, valorquitado"));
    EXPECT_TRUE(campoObrigatorio("VALOR", "emissao, valor"));
    EXPECT_TRUE(campoObrigatorio("val", "valor")); // a plain substring test
    EXPECT_FALSE(campoObrigatorio("nome", "emissao, valor"));
    // An empty text is contained in every text, so an empty name has to be refused separately.
    EXPECT_FALSE(campoObrigatorio("", "emissao"));
}
