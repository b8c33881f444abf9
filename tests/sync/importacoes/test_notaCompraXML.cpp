/*
 * Checks a purchase's way from an NF-e file to the work file. lerNotaCompraXML turns XML bytes
 * into a NotaCompraXML or refuses them with a message, linhasDaNota turns that invoice into priced
 * LinhaCompra rows, and StagingCompras stores the rows and reads them back. The tests start from
 * sample invoices, whole or with one piece of text swapped, so each failure points at one rule.
 * The later tests depend on the sample's figures: products of 30 and 70, freight of 10, and taxes
 * on the first line only.
 */
#include "sync/importacoes/funcaoComprasItens.h"
#include "sync/importacoes/funcaoNotaCompraXML.h"
#include "sync/importacoes/notaDeTeste.h"
#include "support/fixtures.h"

#include <QDir>
#include <QRegularExpression>

namespace {
// Works on its own copy of the XML and swaps all occurrences of the text, so a tag that appears in
// several places changes in each of them. Pass enough surrounding text to hit just the one wanted.
QByteArray trocar(QByteArray xml, const QByteArray& de, const QByteArray& para)
{
    // Without this check, a change in the sample would turn the swap into a no-op and the test
    // would run on the unaltered invoice. The check is not fatal: the test is marked failed but
    // goes on.
    EXPECT_TRUE(xml.contains(de)) << de.toStdString();
    return xml.replace(de, para);
}
}

// Every field the import uses, from the layout's groups: identification, issuer with its
// address, product lines with their taxes, totals, additional text and protocol.
TEST(NotaCompraXML, LeCamposDoLeiaute)
{
    NotaCompraXML n;
    QString erro;
    ASSERT_TRUE(lerNotaCompraXML(notaDeTeste(), &n, &erro)) << erro.toStdString();
    EXPECT_EQ(n.id, "NFe35261212345678000195550010000123451123456782");
    // The key is the Id without its "NFe" prefix. Both forms are kept, and the work file is read
    // by the prefixed one.
    EXPECT_EQ(n.chave, "35261212345678000195550010000123451123456782");
    EXPECT_EQ(n.nNF, "12345");
    EXPECT_EQ(n.emitente.cnpjCpf, "12345678000195");
    EXPECT_EQ(n.emitente.xFant, "Aurora Distribuidora");
    EXPECT_EQ(n.emitente.IE, "110042490114");
    EXPECT_EQ(n.emitente.endereco.CEP, "01310100");
    EXPECT_EQ(n.emitente.endereco.fone, "(11) 3333-4444");
    EXPECT_EQ(n.destinatario.cnpjCpf, "98765432000198");
    EXPECT_EQ(n.destinatario.endereco.xMun, "Campinas");
    // Fatal on purpose: the at(0) and at(1) below need both lines to exist.
    ASSERT_EQ(n.itens.size(), 2);
    const ProdutoNota& a = n.itens.at(0);
    EXPECT_EQ(a.nItem, 1);
    EXPECT_EQ(a.xProd, "Café torrado d'ouro 500g");
    EXPECT_EQ(a.cEAN, "7891234567895");
    EXPECT_EQ(a.NCM, "09012100");
    EXPECT_EQ(a.CFOP, "5405");
    EXPECT_EQ(a.uCom, "CX");
    EXPECT_DOUBLE_EQ(a.qCom, 2);
    EXPECT_DOUBLE_EQ(a.vUnCom, 15);
    EXPECT_DOUBLE_EQ(a.vProd, 30);
    // The three taxes of this line add up to 2.16 + 0.84 + 1.50 = 4.50, the amount the staging
    // test expects in compravimpostos.
    EXPECT_DOUBLE_EQ(a.vICMSST, 2.16);
    EXPECT_DOUBLE_EQ(a.vFCPST, 0.84);
    EXPECT_DOUBLE_EQ(a.vIPI, 1.5);
    // The line's own vBC and vICMS are not the totals'.
    EXPECT_DOUBLE_EQ(n.itens.at(1).vICMSST, 0);
    EXPECT_EQ(n.itens.at(1).cEAN, "SEM GTIN");
    EXPECT_DOUBLE_EQ(n.totais.vProd, 100);
    EXPECT_DOUBLE_EQ(n.totais.vFrete, 10);
    EXPECT_DOUBLE_EQ(n.totais.vBC, 100);
    // The total agrees with the parts above: products 100 + freight 10 + the first line's taxes
    // 4.50 = 114.50.
    EXPECT_DOUBLE_EQ(n.totais.vNF, 114.5);
    EXPECT_EQ(n.infCpl, "Pedido 778 - entrega pela manha");
    EXPECT_EQ(n.nProt, "135260000123456");
}

// A supplier whose CNPJ is alphanumeric: the key keeps its letters.
TEST(NotaCompraXML, ChaveComCNPJAlfanumerico)
{
    // The new key needs a valid check digit, since a wrong one is refused. Counting each letter as
    // its ASCII code less 48 (A is 17), the sum weighted 2 to 9 from the right is 714; 714 mod 11
    // is 10, and 11 - 10 gives the final 1.
    QByteArray xml = trocar(notaDeTeste(), "Id=\"NFe35261212345678000195550010000123451123456782\"",
                            "Id=\"NFe35261212ABC34501DE35650010000000431000100431\"");
    // The issuer changes along with the key, which carries the same CNPJ in its 7th to 20th
    // characters.
    xml = trocar(xml, "<CNPJ>12345678000195</CNPJ>", "<CNPJ>12ABC34501DE35</CNPJ>");
    NotaCompraXML n;
    QString erro;
    ASSERT_TRUE(lerNotaCompraXML(xml, &n, &erro)) << erro.toStdString();
    EXPECT_EQ(n.chave, "35261212ABC34501DE35650010000000431000100431");
    EXPECT_EQ(n.emitente.cnpjCpf, "12ABC34501DE35");
}

// The namespace decides, not the prefix: the same invoice with its elements prefixed loads.
TEST(NotaCompraXML, PrefixoDoEspacoDeNomes)
{
    QString texto = QString::fromUtf8(notaDeTeste());
    const qsizetype assinatura = texto.indexOf(QStringLiteral("<Signature"));
    // The signature goes first because it declares a default namespace of its own, which the
    // replacements below would bind to the same nfe prefix. The 12 is the length of
    // "</Signature>", so the closing tag is removed too.
    texto.remove(assinatura, texto.indexOf(QStringLiteral("</Signature>")) + 12 - assinatura);
    // Prefixes opening and closing tags alike. The XML declaration is left alone, as "<?" is not
    // followed by a letter.
    texto.replace(QRegularExpression(QStringLiteral("<(/?)([A-Za-z])")), QStringLiteral("<\\1nfe:\\2"));
    // Has to accompany the step above: the prefix must be declared, or the document is no longer
    // well formed for a namespace-aware reader.
    texto.replace(QStringLiteral("xmlns="), QStringLiteral("xmlns:nfe="));
    NotaCompraXML n;
    QString erro;
    ASSERT_TRUE(lerNotaCompraXML(texto.toUtf8(), &n, &erro)) << erro.toStdString() << texto.left(400).toStdString();
    EXPECT_EQ(n.itens.size(), 2);
    EXPECT_EQ(n.emitente.xNome, "Distribuidora Aurora de Alimentos Ltda");
}

// Each file the import must refuse, with a message for the user.
TEST(NotaCompraXML, ArquivosRecusados)
{
    const QByteArray base = notaDeTeste();
    const qsizetype protInicio = base.indexOf("<protNFe");
    // The 10 is the length of "</protNFe>", so the cut below takes the whole element and leaves
    // the rest of the XML well formed.
    const qsizetype protFim = base.indexOf("</protNFe>") + 10;
    QByteArray semProtocolo = base;
    semProtocolo.remove(protInicio, protFim - protInicio);
    // Gives the sample another protocol status and reason, leaving the protocol number in place. A
    // refusal therefore comes from the status, not from a missing protocol.
    auto situacao = [&](const char* cStat, const char* xMotivo) {
        return trocar(trocar(base, "<cStat>100</cStat>", QByteArray("<cStat>") + cStat + "</cStat>"),
                      "<xMotivo>Autorizado o uso da NF-e</xMotivo>", QByteArray("<xMotivo>") + xMotivo + "</xMotivo>");
    };
    struct Caso
    {
        const char* nome;
        QByteArray xml;
        // A fragment of the expected message, enough to tell which rule refused the file. For 301
        // and 302 it holds wording absent from the file's own reason, so that text must come from
        // the code; for 539 the file's reason is repeated as it stands.
        const char* trecho;
    } casos[] = {
        {"sem protocolo", semProtocolo, "protocolo de autorização"},
        {"outro espaço de nomes", trocar(base, "xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao",
                                         "xmlns=\"http://exemplo.com/nfe\" versao"),
         "espaço de nomes"},
        {"sem espaço de nomes",
         trocar(trocar(base, " xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">", " versao=\"4.00\">"),
                "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\">", "<NFe>"),
         "espaço de nomes"},
        {"tag quebrada", trocar(base, "<xNome>Mercearia", "<xNome Mercearia"), "danificado"},
        {"tag não fechada", trocar(base, "</vProd>\n          <cEANTrib>SEM", "\n          <cEANTrib>SEM"), "danificado"},
        {"cortado no meio", base.left(base.size() / 2), "danificado"},
        {"valor que não é número", trocar(base, "<qCom>7.0000</qCom>", "<qCom>7,0000</qCom>"), "item 2"},
        {"991 linhas", notaComLinhas(991), "990"},
        {"nenhuma linha", notaComLinhas(0), "nenhum item"},
        {"outro documento", QByteArray("<?xml version=\"1.0\"?><cte xmlns=\"http://www.portalfiscal.inf.br/nfe\"/>"),
         "não contém uma NF-e"},
        {"vazio", QByteArray(), "danificado"},
        {"dígito da chave errado", trocar(base, "Id=\"NFe35261212345678000195550010000123451123456782\"",
                                          "Id=\"NFe35261212345678000195550010000123451123456784\""),
         "dígito verificador"},
        // A denial carries a protocol with its number as well.
        {"uso denegado", situacao("110", "Uso Denegado"), "situação 110 (Uso Denegado)"},
        {"emitente irregular", situacao("301", "Uso Denegado"), "situação 301 (Uso Denegado: Irregularidade fiscal do emitente)"},
        {"destinatário irregular", situacao("302", "Rejeicao"), "situação 302 (Uso Denegado: Irregularidade fiscal do destinatário)"},
        {"outra resposta", situacao("539", "Rejeicao: Duplicidade de NF-e"), "situação 539 (Rejeicao: Duplicidade de NF-e)"},
        {"situação vazia", situacao("", ""), "situação vazia"},
    };
    // The checks are not fatal, so one failing case does not hide the others, and the case's name
    // is printed to tell them apart. The invoice and the message are new for each case, so nothing
    // carries over.
    for (const Caso& c : casos) {
        NotaCompraXML n;
        QString erro;
        EXPECT_FALSE(lerNotaCompraXML(c.xml, &n, &erro)) << c.nome;
        EXPECT_TRUE(erro.contains(QString::fromUtf8(c.trecho))) << c.nome << ": " << erro.toStdString();
    }
    // Authorised late (150) is authorised.
    NotaCompraXML n;
    QString erro;
    EXPECT_TRUE(lerNotaCompraXML(situacao("150", "Autorizado o uso da NF-e, autorizacao fora de prazo"), &n, &erro))
        << erro.toStdString();
}

// The layout's largest invoice loads whole.
TEST(NotaCompraXML, NoventaENoveCentasLinhas)
{
    NotaCompraXML n;
    QString erro;
    // With the refusal of 991 lines above, this fixes the limit from both sides: 990 is the last
    // size accepted.
    ASSERT_TRUE(lerNotaCompraXML(notaComLinhas(990), &n, &erro)) << erro.toStdString();
    EXPECT_EQ(n.itens.size(), 990);
    EXPECT_EQ(n.itens.last().nItem, 990);
}

// Adds a parsed sample invoice to the folder fixture, whose caminho gives the work file its path.
class StagingTeste : public PastaTesteFixture
{
protected:
    // Parses again on each call, so a test may alter its invoice without touching another's. The
    // check inside is an EXPECT because the fatal ASSERT macros return without a value and do not
    // compile in a function that returns one.
    NotaCompraXML nota()
    {
        NotaCompraXML n;
        QString erro;
        EXPECT_TRUE(lerNotaCompraXML(notaDeTeste(), &n, &erro)) << erro.toStdString();
        return n;
    }
};

// Freight 10 and extras 5 spread by the lines' share of the products (30 and 70); the line's
// taxes on top; no discount leaves the discount columns empty; descriptions cleaned.
TEST_F(StagingTeste, LinhasComRateioECusto)
{
    OpcoesCarga o;
    o.despesasExtras = "5";
    o.tipo = 3;
    o.categoriaId = "CAT";
    QList<LinhaCompra> l = linhasDaNota(nota(), o);
    ASSERT_EQ(l.size(), 2);
    // The amount to spread is 10 + 5 = 15: 30/100 of it is 4.50 and 70/100 is 10.50. The "p"
    // columns hold that share as a fraction, 0.3 and not 30.
    EXPECT_DOUBLE_EQ(l[0].numero("compravacrescimos"), 4.5);
    EXPECT_DOUBLE_EQ(l[1].numero("compravacrescimos"), 10.5);
    EXPECT_DOUBLE_EQ(l[0].numero("comprapacrescimos"), 0.3);
    EXPECT_DOUBLE_EQ(l[1].numero("comprapacrescimos"), 0.7);
    EXPECT_TRUE(l[0].vazio("compravdescontos"));
    EXPECT_TRUE(l[0].vazio("comprapdescontos"));
    EXPECT_DOUBLE_EQ(l[0].numero("compravimpostos"), 4.5);
    // 30 of products + 4.50 of spread expenses + 4.50 of taxes = 39, and 39 / 2 units = 19.50. The
    // two amounts of 4.50 are equal by coincidence.
    EXPECT_DOUBLE_EQ(l[0].numero("compractotal"), 39);
    EXPECT_DOUBLE_EQ(l[0].numero("compracunitario"), 19.5);
    // The apostrophe is dropped and the accented letter keeps its case, while the double quotes of
    // the other line stay.
    EXPECT_EQ(l[0].texto("descricao"), "CAFé TORRADO DOURO 500G");
    EXPECT_EQ(l[1].texto("descricao"), "CAIXA C/ 12 \"GARRAFAS\"");
    EXPECT_EQ(l[0].texto("itemnome"), kItemSemVinculo);
    EXPECT_EQ(l[0].valor("tipo").toInt(), 3);
    EXPECT_EQ(l[0].texto("categoriaid"), "CAT");
    EXPECT_TRUE(l[0].vazio("cadastrar"));
    EXPECT_NE(l[0].texto("id"), l[1].texto("id"));

    // Extras that are not a number count 0; a discount is spread like the extras.
    o.despesasExtras = "abc";
    NotaCompraXML n = nota();
    n.totais.vDesc = 20;
    o.cadastrarTodos = true;
    l = linhasDaNota(n, o);
    EXPECT_DOUBLE_EQ(l[0].numero("compravacrescimos"), 3);
    EXPECT_DOUBLE_EQ(l[1].numero("compravdescontos"), 14);
    EXPECT_DOUBLE_EQ(l[1].numero("comprapdescontos"), 0.7);
    EXPECT_DOUBLE_EQ(l[1].numero("compractotal"), 70 + 7 - 14);
    EXPECT_EQ(l[1].valor("cadastrar").toInt(), 1);
}

// A line's own discount, freight, insurance and other expenses are its own; only what the
// document has beyond them (and the extras typed) is spread by share. An item of R$ 100 with
// its own discount of 30 and IPI of 10 costs 100 - 30 + 10 = 80, 8,00 a unit.
TEST_F(StagingTeste, DescontoEDespesasDoProprioItem)
{
    NotaCompraXML n;
    QString erro;
    ASSERT_TRUE(lerNotaCompraXML(trocar(notaDeTeste(), "<vProd>70.00</vProd>",
                                        "<vProd>70.00</vProd><vFrete>3.00</vFrete><vSeg>1.00</vSeg><vDesc>2.00</vDesc>"
                                        "<vOutro>4.00</vOutro>"),
                                 &n, &erro))
        << erro.toStdString();
    EXPECT_DOUBLE_EQ(n.itens[1].vFrete, 3);
    EXPECT_DOUBLE_EQ(n.itens[1].vSeg, 1);
    EXPECT_DOUBLE_EQ(n.itens[1].vDesc, 2);
    EXPECT_DOUBLE_EQ(n.itens[1].vOutro, 4);

    // The reading is checked; from here the lines and totals are built by hand, to get round
    // shares.
    n.itens = {};
    ProdutoNota a;
    a.nItem = 1;
    a.qCom = 10;
    a.vUnCom = 10;
    a.vProd = 100;
    a.vDesc = 30;
    a.vIPI = 10;
    ProdutoNota b;
    b.nItem = 2;
    b.qCom = 1;
    b.vUnCom = 50;
    b.vProd = 50;
    b.vFrete = 5;
    n.itens = {a, b};
    n.totais = {};
    // The totals equal the sums of the lines' own values, so nothing remains to be spread and each
    // line keeps just what it carries.
    n.totais.vProd = 150;
    n.totais.vDesc = 30;
    n.totais.vFrete = 5;
    QList<LinhaCompra> l = linhasDaNota(n, {});
    ASSERT_EQ(l.size(), 2);
    EXPECT_DOUBLE_EQ(l[0].numero("compravdescontos"), 30);
    EXPECT_DOUBLE_EQ(l[0].numero("compravacrescimos"), 0);
    EXPECT_DOUBLE_EQ(l[0].numero("compractotal"), 80);
    EXPECT_DOUBLE_EQ(l[0].numero("compracunitario"), 8);
    EXPECT_DOUBLE_EQ(l[1].numero("compravdescontos"), 0);
    EXPECT_DOUBLE_EQ(l[1].numero("compravacrescimos"), 5);
    EXPECT_DOUBLE_EQ(l[1].numero("compractotal"), 55);

    // What only the document carries (a discount of 15 beyond the lines' 30, extras of 15
    // typed) goes by share: two thirds and one third.
    n.totais.vDesc = 45;
    OpcoesCarga o;
    o.despesasExtras = "15";
    l = linhasDaNota(n, o);
    EXPECT_DOUBLE_EQ(l[0].numero("compravdescontos"), 40);
    EXPECT_DOUBLE_EQ(l[0].numero("compravacrescimos"), 10);
    EXPECT_DOUBLE_EQ(l[0].numero("compractotal"), 100 - 40 + 10 + 10);
    EXPECT_DOUBLE_EQ(l[1].numero("compravdescontos"), 5);
    EXPECT_DOUBLE_EQ(l[1].numero("compravacrescimos"), 10);
    EXPECT_DOUBLE_EQ(l[1].numero("compractotal"), 50 - 5 + 10);
}

// The work file keeps the lines of the last load only, read back as written (empty columns
// stay empty), by the invoice's key.
TEST_F(StagingTeste, ArquivoDeTrabalho)
{
    StagingCompras s(caminho(kArquivoStagingCompras));
    QString erro;
    ASSERT_TRUE(s.recriar(&erro)) << erro.toStdString();
    const QList<LinhaCompra> primeira = linhasDaNota(nota(), {});
    ASSERT_TRUE(s.inserir(primeira, &erro)) << erro.toStdString();
    // The second load has the same invoice id as the first, so reading by id would return three
    // lines instead of one if this call left the old ones behind.
    ASSERT_TRUE(s.recriar(&erro));
    NotaCompraXML outra = nota();
    outra.itens.removeLast();
    QList<LinhaCompra> segunda = linhasDaNota(outra, {});
    ASSERT_TRUE(s.inserir(segunda, &erro));
    QList<LinhaCompra> lidas;
    ASSERT_TRUE(s.ler(outra.id, &lidas, &erro)) << erro.toStdString();
    ASSERT_EQ(lidas.size(), 1);
    EXPECT_EQ(lidas[0].texto("id"), segunda[0].texto("id"));
    EXPECT_DOUBLE_EQ(lidas[0].numero("compracunitario"), segunda[0].numero("compracunitario"));
    // No discount must come back as an empty column, not as a stored 0.
    EXPECT_TRUE(lidas[0].vazio("compravdescontos"));
    EXPECT_TRUE(lidas[0].vazio("conversaofator"));
    // A column that was empty at loading can be filled later: the line is saved and read again
    // from the file to show that the value was stored.
    lidas[0].definir("conversaofator", 12.0);
    ASSERT_TRUE(s.gravar(lidas[0], &erro));
    ASSERT_TRUE(s.ler(outra.id, &lidas, &erro));
    EXPECT_DOUBLE_EQ(lidas[0].numero("conversaofator"), 12);
    EXPECT_TRUE(QFile::exists(caminho(kArquivoStagingCompras)));
}
