/*
 * Checks how receipt and thermal printer settings are read back from the INI files, and how order
 * lines expand into vouchers. The settings tests share one fixture: each writes raw keys or calls
 * the saving functions, then reads the result through the configuration readers, so a stored value
 * is judged by what the program makes of it. Values stay stored for the rest of a test, which
 * makes the order of its steps matter. The voucher test needs no files and works on in-memory
 * rows.
 */
#include "core/settings/funcaoConfigINI.h"
#include "sales/impressao/funcaoImpressoraCupom.h"
#include "sales/impressao/funcaoValeFicha.h"
#include "support/fixtures.h"

#include <QFile>

class ImpressoraCupomTeste : public PastaTesteFixture
{
protected:
    // Writes under origin X's section, in the receipt file unless another is given. A failed write
    // marks the test failed, but the assertion returns only from this helper, so the caller goes
    // on.
    void guardar(const QString& chave, const QString& valor, const QString& arquivo = kArquivoImpressoraCupom)
    {
        ASSERT_TRUE(gravarINIString("ImpressoraTermicaPadraoX", chave, valor, arquivo));
    }
};

// The printer by name first: a reordered list still finds it; the position is the fallback.
TEST_F(ImpressoraCupomTeste, ImpressoraPorNomeAntesDaPosicao)
{
    const QStringList lista = {"cozinha", "bar", "caixa"};
    struct Caso
    {
        QString indice, nome;
        int esperado;
    };
    // The name is matched ignoring case and outer spaces, so " COZINHA " gives 0 despite the
    // stored 2. An unlisted name falls back to position 1. A stored -1 means no printer even
    // though "bar" is listed.
    for (const Caso& c : QList<Caso>{{"2", " COZINHA ", 0},
                                      {"1", "sumiu", 1},
                                      {"7", "", -1},
                                      {"-1", "bar", -1},
                                      {"abc", "", -1}}) {
        guardar("PrinterIndex", c.indice);
        guardar("PrinterNome", c.nome);
        EXPECT_EQ(lerConfigImpressoraCupom("X", lista).indice, c.esperado) << c.indice.toStdString();
    }
    // The thermal prints start on the first printer and treat an unknown position alike.
    EXPECT_EQ(lerConfigImpressoraTermica("Y", lista).indice, 0);
    // No name is stored in the thermal file yet, so position 9 in a list of three falls to the
    // first printer, where a receipt would get -1.
    guardar("PrinterIndex", "9", kArquivoImpressoraTermica);
    EXPECT_EQ(lerConfigImpressoraTermica("X", lista).indice, 0);
    guardar("PrinterNome", "caixa", kArquivoImpressoraTermica);
    EXPECT_EQ(lerConfigImpressoraTermica("X", lista).nome, "caixa");
}

// Whether any origin has a printer stored, as each origin's own reading says it: another
// section of the file, an empty or unknown position, or the thermal prints' file count for none.
TEST_F(ImpressoraCupomTeste, AlgumaImpressoraGuardadaComoCadaOrigemLe)
{
    EXPECT_FALSE(algumaImpressoraCupomGuardada());
    // Both entries hold a usable position 0, yet neither counts: one is in a font section, the
    // other in the thermal file.
    ASSERT_TRUE(gravarINIString("ImpressoraTermicaFonteCOZINHA", "PrinterIndex", "0", kArquivoImpressoraCupom));
    ASSERT_TRUE(gravarINIString("ImpressoraTermicaPadraoBAR", "PrinterIndex", "0", kArquivoImpressoraTermica));
    for (const QString& indice : {"-1", "", "abc"}) {
        guardar("PrinterIndex", indice);
        EXPECT_FALSE(algumaImpressoraCupomGuardada()) << indice.toStdString();
        EXPECT_FALSE(lerConfigImpressoraCupom("X", {}).guardada);
    }
    // Section X still holds "abc", so the answer can only come from BAR, whose section is found
    // despite its lower-case prefix.
    ASSERT_TRUE(gravarINIString("impressoratermicapadraoBAR", "PrinterIndex", "3", kArquivoImpressoraCupom));
    EXPECT_TRUE(algumaImpressoraCupomGuardada());
    EXPECT_TRUE(lerConfigImpressoraCupom("BAR", {}).guardada);
}

TEST_F(ImpressoraCupomTeste, LarguraMargemEOpcoesGuardadas)
{
    struct Caso
    {
        QString guardado;
        int cupom, termica;
    };
    // A width out of range returns to 32 instead of being clamped: 150 does not become 119.
    // Receipts accept up to 119 columns and thermal prints up to 99, so 100 splits them. Leading
    // digits are enough, as in "40abc".
    for (const Caso& c : QList<Caso>{{"150", 32, 32}, {"40abc", 40, 40}, {"119", 119, 32}, {"99", 99, 99},
                                      {"100", 100, 32}, {"19", 32, 32}, {"", 32, 32}, {"colunas", 32, 32}}) {
        guardar("TamanhoColuna", c.guardado);
        guardar("TamanhoColuna", c.guardado, kArquivoImpressoraTermica);
        EXPECT_EQ(lerConfigImpressoraCupom("X", {}).colunas, c.cupom) << c.guardado.toStdString();
        EXPECT_EQ(lerConfigImpressoraTermica("X", {}).colunas, c.termica) << c.guardado.toStdString();
    }
    guardar("Margens", "2");
    EXPECT_EQ(lerConfigImpressoraCupom("X", {}).margem, 2);
    // An unsupported margin reads as -1, not as the previously stored 2.
    guardar("Margens", "9");
    EXPECT_EQ(lerConfigImpressoraCupom("X", {}).margem, -1);

    ConfigImpressoraCupom c = lerConfigImpressoraCupom("X", {});
    EXPECT_TRUE(c.mostrarValorUnitario && c.mostrarTempo && c.mostrarFuncionario && c.mostrarDataAbertura &&
                c.mostrarDataImpressao);
    EXPECT_FALSE(c.agruparItens);
    ASSERT_TRUE(gravarOpcaoImpressora("X", "MenuMostrarTempo", false));
    ASSERT_TRUE(gravarOpcaoImpressora("X", "MostrarDataAbertura", false));
    ASSERT_TRUE(gravarAgruparItens("X", true));
    // The configuration is a snapshot, so it must be read again to see the options just saved.
    c = lerConfigImpressoraCupom("X", {});
    EXPECT_FALSE(c.mostrarTempo);
    EXPECT_FALSE(c.mostrarDataAbertura);
    EXPECT_TRUE(c.mostrarFuncionario);
    EXPECT_TRUE(c.agruparItens);
    // Options live in section ImpressoraX, apart from the printer's own section; the empty default
    // tells a stored "0" from a missing key.
    EXPECT_EQ(lerINIString("ImpressoraX", "MostrarDataAbertura", kArquivoImpressoraCupom, ""), "0");
}

TEST_F(ImpressoraCupomTeste, FonteETextoPersonalizado)
{
    const FonteINI f{"DejaVu Sans Mono", 0, 255, 12, 1 | 4};
    ASSERT_TRUE(salvarFonteINI(kArquivoImpressoraCupom, secaoImpressoraFonte("X"), f));
    const FonteINI lida = carregarFonteINI(kArquivoImpressoraCupom, secaoImpressoraFonte("X"), FonteINI{});
    EXPECT_EQ(lida.nome, f.nome);
    EXPECT_EQ(lida.cor, 255);
    EXPECT_EQ(lida.tamanho, 12);
    EXPECT_EQ(lida.estilo, 5);
    // Nothing was saved for Z, so the caller's default font comes back.
    EXPECT_EQ(carregarFonteINI(kArquivoImpressoraCupom, secaoImpressoraFonte("Z"), f).nome, f.nome);

    ASSERT_TRUE(gravarTextoPersonalizado(arquivoCabecalhoCupom(0), "MEU CABEÇALHO  \r\n\r\n"));
    EXPECT_EQ(lerTextoPersonalizado(arquivoCabecalhoCupom(0)), "MEU CABEÇALHO");
    // Saving an empty text removes the file, and a missing file reads as empty text.
    ASSERT_TRUE(gravarTextoPersonalizado(arquivoCabecalhoCupom(0), ""));
    EXPECT_FALSE(QFile::exists(caminho("cupom-cabecalho0.txt")));
    EXPECT_EQ(lerTextoPersonalizado(arquivoCabecalhoCupom(0)), "");
}

// One voucher per whole unit; a fraction or a weight is one voucher of its own quantity.
TEST(ValeFichaTeste, UmValePorUnidadeInteira)
{
    struct Caso
    {
        QVariantMap linha;
        int vales;
        QVariant quantidade; // of each voucher
    };
    // Tiny rounding noise still counts as whole: 3.0000001 gives three vouchers of exactly 1,
    // while 3.01 stays one voucher. The quantity keeps its type, so text "2" yields text "1", and
    // null or unreadable quantities pass through unchanged on one voucher.
    const QList<Caso> casos = {
        {{{"quantidade", 3.0}}, 3, 1.0},
        {{{"quantidade", 3.0000001}}, 3, 1.0},
        {{{"quantidade", 3.01}}, 1, 3.01},
        {{{"quantidade", 2.5}}, 1, 2.5},
        {{{"quantidade", 0.5}}, 1, 0.5},
        {{{"qtde", QStringLiteral("2")}}, 2, QStringLiteral("1")},
        {{{"QTD", 4}}, 4, 1},
        {{{"quantidade", QVariant(QMetaType(QMetaType::Double))}}, 1, QVariant(QMetaType(QMetaType::Double))},
        {{{"descricao", "sem quantidade"}}, 1, QVariant()},
        {{{"quantidade", QStringLiteral("dois")}}, 1, QStringLiteral("dois")},
    };
    for (const Caso& c : casos) {
        QVariantMap linha = c.linha;
        linha["descricao"] = linha.value("descricao", "ITEM");
        const QList<QVariantMap> vales = expandirValesPorQuantidade({linha});
        ASSERT_EQ(vales.size(), c.vales) << QVariant(c.linha).toString().toStdString();
        const QString campo = acharCampoQuantidade(linha);
        for (const QVariantMap& v : vales) {
            EXPECT_EQ(v.value("descricao"), linha["descricao"]);
            if (campo.isEmpty()) continue;
            EXPECT_EQ(v.value(campo), c.quantidade);
            // A null double compares equal to 0.0, so nullness needs its own check.
            EXPECT_EQ(v.value(campo).isNull(), c.quantidade.isNull());
        }
    }
    EXPECT_EQ(expandirValesPorQuantidade({{{"quantidade", 2}}, {{"quantidade", 1}}}).size(), 3);
}
