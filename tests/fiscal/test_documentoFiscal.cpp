#include "core/access/funcaoPermissoes.h"
#include "core/session/uVariaveisGlobais.h"
#include "fiscal/documento/documentoFiscal.h"
#include "fiscal/documento/prerequisitosEmissao.h"
#include "fiscal/documento/funcaoChaveNFe.h"
#include "fiscal/emissor/arquivosEmissor.h"
#include "support/bancoTeste.h"
#include "support/fixtures.h"
#include "core/text/formato/funcaoMoeda.h"
#include "fiscal/cenarioFiscal.h"
#include "fiscal/notasCalculadas.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <clocale>
#include <functional>
#include <iomanip>

namespace {
using Tipo = MensagensRoteirizadas::Tipo;

TEST(FormatoDocumentoFiscal, ArredondamentoPelaRegraDaNBR5891)
{
    const struct
    {
        double valor, esperado;
    } casos[] = {
        {2.345, 2.34},  {2.355, 2.36}, {2.3451, 2.35}, {-2.355, -2.36}, {-2.345, -2.34}, {0.019, 0.02},
        {0.031, 0.03},  {0.279, 0.28}, {0.549945, 0.55}, {1.005, 1.0}, {1.015, 1.02},
        {12.0, 12.0},   {0.0, 0.0},    {99.995, 100.0}, {0.03333, 0.03},
        // A 5 followed by any digit but 0 is past the half, however small the rest.
        {2.34500002, 2.35}, {2.345000000001, 2.35}, {-2.34500002, -2.35},
        // Exact halves from R$ 10.000 up: the last kept digit decides, as below.
        {444350.555, 444350.56}, {-67627.135, -67627.14}, {10000.005, 10000.0}, {10000.015, 10000.02},
        {99999.995, 100000.0}, {1234567.125, 1234567.12}, {98765432.105, 98765432.1}, {98765432.115, 98765432.12},
        // Values computed rather than typed: the noise of the product is not a digit.
        {17.9982, 18.0}, {0.1 + 0.2, 0.3}, {200.0 / 3, 66.67},
    };
    for (const auto& c : casos) EXPECT_DOUBLE_EQ(arredondarValor(c.valor), c.esperado) << std::setprecision(17) << c.valor;
    // Every half cent at several magnitudes rounds to the even cent; a trace past it rounds up.
    for (const qint64 reais : {0LL, 10000LL, 444350LL, 9999999LL}) {
        for (qint64 centavo = 0; centavo < 100; ++centavo) {
            const double metade = double(reais * 1000 + centavo * 10 + 5) / 1000;
            const qint64 par = reais * 100 + centavo + (centavo % 2);
            EXPECT_DOUBLE_EQ(arredondarValor(metade), double(par) / 100) << std::setprecision(17) << metade;
            const double alem = double(reais * 100000 + centavo * 1000 + 501) / 100000;
            EXPECT_DOUBLE_EQ(arredondarValor(alem), double(reais * 100 + centavo + 1) / 100) << std::setprecision(17) << alem;
        }
    }
    // Ten places, as the unit price of a line takes them.
    EXPECT_DOUBLE_EQ(arredondarValor(45.67 / 0.228, 10), 200.3070175439);
}

TEST(FormatoDocumentoFiscal, DecimaisComVirgulaSemExpoenteEmQuinzeDigitos)
{
    const struct
    {
        double valor;
        const char* texto;
    } casos[] = {
        {100, "100"},  {7.5, "7,5"}, {0.549945, "0,549945"}, {200.0 / 3, "66,6666666666667"}, {-2.5, "-2,5"},
        {0.1 + 0.2, "0,3"}, {1e-6, "0,000001"}, {123456789012.5, "123456789012,5"}, {0, "0"},
        // Powers of two, whose neighbours are nearer on one side; an exact half at the 15th
        // digit, rounded up; 15 nines rounding up to the next power of ten; both ends of the
        // usual magnitudes.
        {0.125, "0,125"}, {-1.52587890625e-05, "-0,0000152587890625"}, {1099511627776.0, "1099511627776"},
        {2.384185791015625e-07, "0,000000238418579101563"}, {9.9999999999999982, "10"},
        {999999999999999.88, "1000000000000000"}, {562949953421312.125, "562949953421312"},
        {1e-9, "0,000000001"}, {9.99e-10, "0,000000000999"}, {1e15, "1000000000000000"},
        {1.65 * 10 / 100, "0,165"}, {12.0 * 0.18, "2,16"},
    };
    for (const auto& c : casos) EXPECT_EQ(textoDecimalFiscal(c.valor), QString::fromLatin1(c.texto)) << c.valor;
    EXPECT_THROW(textoDecimalFiscal(std::nan("")), ErroDocumentoFiscal);
    EXPECT_THROW(textoDecimalFiscal(1.0 / 0.0), ErroDocumentoFiscal);
    EXPECT_EQ(numeroSecaoFiscal(1), "001");
    EXPECT_EQ(numeroSecaoFiscal(1000), "1000");
}

TEST(FormatoDocumentoFiscal, DocumentoINIGuardaAOrdemSubstituiNoLugarEGravaEmWindows1252)
{
    DocumentoINI ini;
    ini.gravar("A", "x", "1");
    ini.gravar("B", "y", QString::fromUtf8("Ação € \u65e5"));
    ini.gravar("A", "z", "linha\r\nquebrada\n");
    ini.gravar("A", "x", "2");
    // A section past the keys a scan covers: values replaced before and after it grows.
    for (int i = 0; i < 70; ++i) ini.gravar("C", QStringLiteral("k%1").arg(i), QString::number(i));
    ini.gravar("C", "k3", "tres");
    ini.gravar("C", "k68", "sessenta e oito");
    ini.gravar("C", "k70", "novo");
    EXPECT_EQ(ini.secoes(), QStringList({"A", "B", "C"}));
    EXPECT_EQ(ini.ler("A", "x"), "2");
    EXPECT_EQ(ini.ler("C", "k68"), QString("sessenta e oito"));
    EXPECT_EQ(ini.ler("C", "k69"), "69");
    EXPECT_TRUE(ini.temChave("C", "k0"));
    EXPECT_FALSE(ini.temChave("C", "K0"));
    EXPECT_FALSE(ini.temChave("D", "k0"));
    EXPECT_EQ(ini.ler("D", "k0"), QString());
    QByteArray c = "[C]\r\n";
    for (int i = 0; i < 70; ++i)
        c += "k" + QByteArray::number(i) + "=" + (i == 3 ? "tres" : i == 68 ? "sessenta e oito" : QByteArray::number(i)) + "\r\n";
    c += "k70=novo\r\n\r\n";
    EXPECT_EQ(ini.bytes(), QByteArray("[A]\r\nx=2\r\nz=linha  quebrada \r\n\r\n[B]\r\ny=A\xE7\xE3o \x80 ?\r\n\r\n") + c);
}

TEST(FormatoDocumentoFiscal, CodigoDoProdutoUnicoPorPreco)
{
    EXPECT_EQ(fiscalFuncaoIdToNumero("a3f9", 8), "11031609");
    EXPECT_EQ(fiscalFuncaoIdToNumero("#$%", 8), "0");
    // Two prices whose ids share their first four characters keep apart.
    EXPECT_NE(fiscalFuncaoIdToNumero("a3f90000000000000000000000000001", 60),
              fiscalFuncaoIdToNumero("a3f90000000000000000000000000101", 60));
    EXPECT_EQ(fiscalFuncaoIdToNumero("a3f90000000000000000000000000001", 60).size(), 60);
}

// The shop's price stays where quantity x price comes within a cent of the line's value; only a
// line it misses goes out at value / quantity.
TEST(FormatoDocumentoFiscal, PrecoUnitarioRecalculadoSoQuandoNaoFechaOValor)
{
    const struct
    {
        double quantidade, total, unitario, esperado;
    } casos[] = {
        {0.347, 6.91, 19.9, 19.9},  {0.347, 6.9, 19.9, 19.9},        {0.228, 45.67, 199.9, 200.3070175439},
        {3, 10, 3.33, 3.3333333333}, {2, 19, 9.5, 9.5},              {0, 10, 5, 5},
    };
    for (const auto& c : casos)
        EXPECT_DOUBLE_EQ(valorUnitarioFiscal(c.quantidade, c.total, c.unitario), c.esperado) << c.quantidade << " " << c.total;
}

TEST(FormatoDocumentoFiscal, CodigoDePagamento)
{
    const struct
    {
        const char *nome, *cnpj, *codigo;
    } casos[] = {
        {"CARTÃO DE CRÉDITO", "", "03"}, {"Cartão de Crédito", "", "99"}, {" DINHEIRO ", "", "01"},
        {"PIX", "", "20"},               {"PIX", "12345678000195", "17"}, {"BOLETO", "", "15"},
        {"A PRAZO", "", "91"},           {"VALE REFEIÇÃO", "", "11"},      {"FIADO", "", "99"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(codigoPagamentoFiscal(QString::fromUtf8(c.nome), QString::fromLatin1(c.cnpj)), QString::fromLatin1(c.codigo))
            << c.nome;
}

class DocumentoFiscalTeste : public BancoModeloFixture
{
protected:
    void SetUp() override
    {
        BancoModeloFixture::SetUp();
        c.db = banco();
    }
    // The document as text; the check code drawn for its attempt stands as "<sorteado>".
    QString doc(const DocumentoFiscal& d)
    {
        QString t = deWindows1252(d.ini.bytes()).replace("\r\n", "\n");
        return t.replace("\ncNF=" + QString::number(d.numero.codigo) + "\n", "\ncNF=<sorteado>\n");
    }
    QString golden(const QString& nome)
    {
        QFile f(QStringLiteral(QV_DADOS_TESTES_FISCAL) + "/" + nome);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << nome.toStdString();
        return QString::fromUtf8(f.readAll());
    }
    bool montar(const QString& id, int modelo, DocumentoFiscal* d, QString* erro = nullptr,
                const DialogosDocumentoFiscal& dialogos = {})
    {
        PedidoDocumentoFiscal p;
        p.comercioid = id;
        p.modelo = modelo;
        p.emissao = QDateTime(QDate(2026, 3, 15), QTime(10, 20, 30));
        p.dialogos = dialogos;
        return montarDocumentoFiscal(banco(), p, d, erro);
    }

    // The counter sale of the NFC-e golden file (Simples Nacional, issuer in SP):
    //   lines  PAO FRANCES      0.5 KG x 20   = 10  CSOSN 102, CFOP 5102
    //          REFRIGERANTE 2L  2 x 9.5       = 19  CSOSN 500 (ST already withheld), CFOP 5405
    //          BOLO DE CENOURA  1 x 31        = 31  CSOSN 102, imported origin 2, own PIS CST 04
    //   subtotal 60, discount 6, service fee 3, total 57; paid 50 cash + 10 debit card, change 3.
    void cenarioNFCe()
    {
        gravarEmitenteTeste("1");
        gravarINIValores("Impostos", {{"PISCST", "99"}, {"COFINSCST", "99"}}, QLatin1String(kArquivoEmitente));
        c.operacao("op65", {{"nome", "VENDA AO CONSUMIDOR"}, {"tipo", 1}, {"nfce", 1}, {"iddest", 1}, {"tributada", 1},
                            {"icmsaliquota", 18}, {"icmsstaliquota", 18}, {"icmsmodbc", "0"}});
        c.regra("op65", 1, "102", "", "5102");
        c.regra("op65", 1, "500", "", "5405");
        c.preco("a3f90000000000000000000000000001", "7891234567895", "KG",
                {{"ncm", "1905.90.90"}, {"icmsorigem", "0"}, {"icmscsosn", "102"}, {"icmscst", "00"},
                 {"infcpl", QString::fromUtf8("Contém glúten")}});
        c.preco("b0000000000000000000000000000002", "789100", "UNIDADE",
                {{"ncm", "22021000"}, {"cest", "0300700"}, {"icmsorigem", "0"}, {"icmscsosn", "500"}, {"icmscst", "60"}});
        c.preco("c0000000000000000000000000000003", "", "",
                {{"ncm", "19052090"}, {"icmsorigem", "2"}, {"icmscsosn", "102"}, {"icmscst", "00"}, {"piscst", "04"}});
        c.venda("v65", "op65", {{"subtotal", 60}, {"desconto", 6}, {"servico", 3}, {"acrescimo", 0}, {"frete", 0}, {"total", 57}});
        c.linha("v65", "a3f90000000000000000000000000001", "PAO FRANCES", 0.5, 20, 10);
        c.linha("v65", "b0000000000000000000000000000002", "REFRIGERANTE 2L", 2, 9.5, 19);
        c.linha("v65", "c0000000000000000000000000000003", "BOLO DE CENOURA", 1, 31, 31);
        // Not in the document: a cancelled line and an ingredient consumption.
        c.linha("v65", "c0000000000000000000000000000003", "CANCELADO", 1, 31, 31, 0, -1);
        c.linha("v65", "c0000000000000000000000000000003", "INSUMO", 1, 0, 0, 3);
        c.lancamento("v65", 1, "DINHEIRO", 50);
        c.lancamento("v65", 1, QString::fromUtf8("CARTÃO DE DÉBITO"), 10, {{"detalhepagamento", "visa"}});
        c.lancamento("v65", -1, "DINHEIRO", 3);
    }
    // The interstate NF-e of the golden file (below).
    void cenarioNFeInterestadual()
    {
        gravarEmitenteTeste("3");
        gravarINIValores("Impostos", {{"PISCST", "01"}, {"COFINSCST", "01"}}, QLatin1String(kArquivoEmitente));
        c.operacao("op55", {{"nome", "VENDA FORA DO ESTADO"}, {"tipo", 1}, {"nfe", 1}, {"iddest", 2}, {"tributada", 1},
                            {"icmsaliquota", 18}, {"icmsaliquotaexterno", 12}, {"icmsstaliquota", 20}, {"pisaliquota", 1.65},
                            {"cofinsaliquota", 7.6}, {"icmsmodbc", "3"}, {"icmsmodbcst", "4"}, {"indpag", "0"}, {"indpres", "1"},
                            {"indfinal", "1"}, {"finnfe", "1"}, {"modfrete", "9"}, {"infcpl", "Tributos aprox.: [tributototal]"},
                            {"tributofederalnacional", 10}, {"tributoestadual", 5}});
        c.regra("op55", 0, "", "00", "6102");
        c.regra("op55", 0, "", "10", "6403");
        c.regra("op55", 1, "", "00", "5102"); // the other side of the border is not asked
        c.inserir("fiscalicms", {{"id", "rj"}, {"tipo", 0}, {"uf", "RJ"}, {"aliquotainterna", 20}, {"status", 1}});
        c.preco("d0000000000000000000000000000001", "7891234567895", "UN",
                {{"ncm", "48201000"}, {"icmsorigem", "0"}, {"icmscsosn", "102"}, {"icmscst", "00"}, {"icmsexterno", 12}});
        c.preco("e0000000000000000000000000000002", "", "LT",
                {{"ncm", "32091010"}, {"icmsorigem", "0"}, {"icmscsosn", "102"}, {"icmscst", "10"}, {"icmsexterno", 12},
                 {"icmspmvast", 50}});
        c.inserir("pessoas", {{"id", "maria"}, {"nome", "MARIA SILVA"}, {"docfin", "12345678909"}, {"indiedest", 9},
                              {"email", "maria@example.com"}, {"fone1", "21999990000"}, {"status", 1}});
        c.inserir("enderecos", {{"id", "end1"}, {"origemid", "maria"}, {"logradouro", "RUA A"}, {"numero", "10"}, {"bairro", "CENTRO"},
                                {"municipio", "Rio de Janeiro"}, {"uf", "RJ"}, {"cep", "20000000"}, {"status", 1}});
        c.venda("v55", "op55", {{"pessoaid", "maria"}, {"subtotal", 300}, {"frete", 30}, {"desconto", 0}, {"acrescimo", 0},
                                {"servico", 0}, {"total", 330}});
        c.linha("v55", "d0000000000000000000000000000001", "CADERNO", 2, 50, 100);
        c.linha("v55", "e0000000000000000000000000000002", "TINTA", 1, 200, 200);
        c.lancamento("v55", 2, "BOLETO", 369.6);
    }
    CenarioFiscal c;
};

// Worked out by hand in the golden file, section by section:
//   Identificacao: the last NFC-e number 41 gives nNF 42; cNF is drawn for the attempt.
//   Produto: the discount 6 and the fee 3 are spread by each line's share of the subtotal 60
//     (10/60, 19/60, 31/60): discount 1, 1.9, 3.1; other costs 0.5, 0.95, 1.55. Barcode of
//     6 characters and none: "SEM GTIN"; unit "UNIDADE" cut to six, empty unit "UNID"; the
//     code is each id character as two digits, 60 digits.
//   ICMS: Simples Nacional with CSOSN 102 and 500 carries no own ICMS; CSOSN 500 writes the ST
//     withheld before on what the line is sold for, 19 + 0.95 - 1.9 = 18.05: 18.05 x 18% =
//     3.249 -> 3.25, and the line's infAdProd.
//   PIS/COFINS: no rate on the operation, only the CSTs (default 99, the third line's own 04).
//   IBS and CBS on the lines' values with their shares: 9.5, 18.05, 29.45 (57 in all). IBS
//     0.1%: 0.0095 -> 0.01, 0.01805 -> 0.02, 0.02945 -> 0.03; sum 0.06; the municipal part at
//     0%. CBS 0.9%: 0.0855 -> 0.09, 0.16245 -> 0.16, 0.26505 -> 0.27; sum 0.52.
//   Total: the sale as stored; other costs 0 + 3; no PIS/COFINS totals in Simples Nacional.
//   pag: cash 01 of 50 with the change 3; the debit card 04 of 10 with the brand its detail
//     names (Visa, 01).
TEST_F(DocumentoFiscalTeste, NFCeDeTresLinhasComDescontoTaxaEDoisPagamentosComTroco)
{
    cenarioNFCe();
    DocumentoFiscal d;
    QString erro;
    ASSERT_TRUE(montar("v65", 65, &d, &erro)) << erro.toStdString();
    EXPECT_EQ(doc(d), golden("nfce_tres_linhas.ini"));
    EXPECT_EQ(d.numero.chave.left(35), QStringLiteral("35260311222333000181650010000000421")) << d.numero.chave.toStdString();
    EXPECT_EQ(d.numero.chave.mid(35, 8), QStringLiteral("%1").arg(d.numero.codigo, 8, 10, QLatin1Char('0')));
    EXPECT_EQ(d.ini.ler("Identificacao", "cNF"), QString::number(d.numero.codigo));
    EXPECT_TRUE(funcaoValidarDVChaveNFe(d.numero.chave));

    // The file as the emitter reads it: Windows-1252 and CR LF.
    QFile f(d.caminho);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.contains("infCpl=Cont\xe9m gl\xfaten\r\n"));
    EXPECT_FALSE(bytes.contains("\n\n"));
}

TEST_F(DocumentoFiscalTeste, MesmosBytesEmQualquerLocaleDaMaquina)
{
    cenarioNFCe();
    QByteArray bytes[2];
    const char* locais[2] = {"C", "pt_BR.UTF-8"};
    for (int i = 0; i < 2; ++i) {
        std::setlocale(LC_ALL, locais[i]);
        QLocale::setDefault(QLocale(QString::fromLatin1(locais[i]).section('.', 0, 0)));
        DocumentoFiscal d;
        PedidoDocumentoFiscal p;
        p.comercioid = "v65";
        p.emissao = QDateTime(QDate(2026, 3, 15), QTime(10, 20, 30));
        ASSERT_TRUE(montarDocumentoFiscalSemNumero(banco(), p, &d));
        bytes[i] = d.ini.bytes();
    }
    std::setlocale(LC_ALL, "C");
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(bytes[0], bytes[1]);
    EXPECT_TRUE(bytes[0].contains("ValorUnitario=9,5\r\n"));
    EXPECT_TRUE(bytes[0].contains("dEmi=15/03/2026 10:20:30\r\n"));
}

// The interstate NF-e of the golden file (regime normal, SP to a consumer in RJ who pays no ICMS):
//   Freight 30 spread 10 / 20, part of each line's base.
//   CADERNO 2 x 50 = 100 + 10, CST 00, interstate rate 12: ICMS 13.2; DIFAL (20 - 12)% of 110
//     = 8.8.
//   TINTA   1 x 200 = 200 + 20, CST 10, rate 12: ICMS 26.4; ST base (50% + 1) x 220 = 330,
//     ST 330 x 20% - 26.4 = 39.6; DIFAL 8% of 220 = 17.6.
//   PIS 1.65% and COFINS 7.6% on each line's value less its own ICMS: 96.80 and 193.60, PIS
//   1.5972 -> 1.60 and 3.1944 -> 3.19 (4.79), COFINS 7.3568 -> 7.36 and 14.7136 -> 14.71
//   (22.07). IBS/CBS on 110 - 13.20 - 8.80 - 1.60 - 7.36 = 79.04 and 220 - 26.40 - 17.60 -
//   3.19 - 14.71 = 158.10: IBS 0.08 + 0.16, CBS 0.71136 -> 0.71 and 1.4229 -> 1.42 (2.13). Total: vBC 330, vICMS 39.6, vBCST 330,
//   vST 39.6, vNF 330 + 39.6 = 369.6, DIFAL 26.4. One receivable by bank slip, code 15, paid after
//   the emission (indPag 1; without a due date it makes no bill). The
//   operation's complementary text gets the approximate taxes: 10% federal + 5% state of 300 =
//   R$ 45,00.
// The program prepares the assembly's reads at start-up (the first sale's invoice would pay
// their preparation); the warm-up reads nothing of a shop's sales and the reads go by index.
TEST_F(DocumentoFiscalTeste, LeiturasPreparadasNoInicioEPorIndice)
{
    cenarioNFCe();
    QString erro;
    ASSERT_TRUE(prepararMontagemDocumentoFiscal(banco(), &erro)) << erro.toStdString();
    const QStringList planos = planosMontagemDocumentoFiscal(&erro);
    ASSERT_EQ(planos.size(), 4) << erro.toStdString();
    for (const QString& p : planos) EXPECT_FALSE(p.contains("NATURAL")) << p.toStdString();
    EXPECT_TRUE(planos[1].contains("IDX_FISCALREGRAS_OPER_INTERNO", Qt::CaseInsensitive)) << planos[1].toStdString();
    DocumentoFiscal d;
    ASSERT_TRUE(montar("v65", 65, &d, &erro)) << erro.toStdString();
    EXPECT_EQ(doc(d), golden("nfce_tres_linhas.ini"));
}

TEST_F(DocumentoFiscalTeste, NFeParaOutroEstadoComSTEDIFAL)
{
    cenarioNFeInterestadual();
    DocumentoFiscal d;
    QString erro;
    ASSERT_TRUE(montar("v55", 55, &d, &erro)) << erro.toStdString();
    EXPECT_EQ(doc(d), golden("nfe_interestadual_st_difal.ini"));
    EXPECT_EQ(d.numero.chave.mid(20, 2), "55");
}

// Documents worked out by hand, the values the tax authority checks written here: every line's
// quantity x unit price is its value (rule 629), every line's tax values are rounded before
// they are written and summed, and the totals are those sums (531 to 534, 610).
class DocumentoCalculadoAMao : public DocumentoFiscalTeste, public ::testing::WithParamInterface<int>
{
protected:
    struct Esperado
    {
        const char *secao, *chave, *valor;
    };
    struct Documento
    {
        const char* caso;
        std::function<void()> cenario;
        const char* venda;
        int modelo;
        QList<Esperado> valores;
    };
    QList<Documento> documentos()
    {
        return {
            // Discount 6 and service fee 3 spread 10/60, 19/60, 31/60; cash 50 and a debit card
            // of 10 pay 57 with 3 of change; the bread weighs 0.5 kg at 20,00 the kilo. The soft
            // drink's ST withheld before is reckoned on what it is sold for: 19 + 0,95 - 1,9 =
            // 18,05, at 18 % 3,249 -> 3,25.
            {"NFC-e com desconto, taxa de serviço, dinheiro e troco", [this] { cenarioNFCe(); }, "v65", 65,
             {{"Produto001", "Quantidade", "0,5"}, {"Produto001", "ValorUnitario", "20"}, {"Produto001", "ValorTotal", "10"},
              {"Produto001", "ValorDesconto", "1"}, {"Produto001", "vOutro", "0,5"},
              {"Produto002", "ValorDesconto", "1,9"}, {"Produto002", "vOutro", "0,95"},
              {"Produto003", "ValorDesconto", "3,1"}, {"Produto003", "vOutro", "1,55"},
              {"ICMS002", "ValorBaseST", "18,05"}, {"ICMS002", "ValorST", "3,25"},
              {"Total", "BaseICMS", "0"}, {"Total", "ValorICMS", "0"}, {"Total", "ValorProduto", "60"},
              {"Total", "ValorDesconto", "6"}, {"Total", "ValorOutrasDespesas", "3"}, {"Total", "ValorNota", "57"},
              {"pag001", "tPag", "01"}, {"pag001", "vPag", "50"}, {"pag001", "vTroco", "3"},
              {"pag002", "tPag", "04"}, {"pag002", "vPag", "10"}, {"pag002", "tBand", "01"}}},
            // The freight 30 spread 10 / 20 is part of each line's base. CST 00 at 12 %: 13,20 of
            // 110; CST 10: own 26,40 of 220, ST base 220 x 1,5 = 330, ST 330 x 20 % - 26,40 =
            // 39,60; DIFAL (20 - 12) % of 110 and 220: 8,80 and 17,60; vNF 330 + 39,60. PIS and
            // COFINS on 110 and 220 less their own ICMS: 96,80 and 193,60; PIS 1,5972 -> 1,60 and
            // 3,1944 -> 3,19; COFINS 7,3568 -> 7,36 and 14,7136 -> 14,71. IBS/CBS on 110 - 13,20 -
            // 8,80 - 1,60 - 7,36 = 79,04 and 220 - 26,40 - 17,60 - 3,19 - 14,71 = 158,10.
            {"NF-e com CST 10 e ST", [this] { cenarioNFeInterestadual(); }, "v55", 55,
             {{"Produto001", "qCom", "2"}, {"Produto001", "vUnCom", "50"}, {"Produto001", "vProd", "100"},
              {"Produto001", "vFrete", "10"}, {"ICMS001", "vBC", "110"}, {"ICMS001", "vICMS", "13,2"},
              {"ICMS002", "vBC", "220"}, {"ICMS002", "vICMS", "26,4"}, {"ICMS002", "vBCST", "330"},
              {"ICMS002", "vICMSST", "39,6"}, {"ICMSUFDEST001", "vBCUFDest", "110"}, {"ICMSUFDEST001", "pICMSInter", "12"},
              {"ICMSUFDEST001", "vICMSUFDest", "8,8"}, {"ICMSUFDEST002", "vICMSUFDest", "17,6"},
              {"PIS001", "vBC", "96,8"}, {"PIS001", "vPIS", "1,6"}, {"PIS002", "vPIS", "3,19"}, {"COFINS001", "vCOFINS", "7,36"},
              {"COFINS002", "vCOFINS", "14,71"}, {"gIBSCBS001", "vBC", "79,04"}, {"gIBSCBS002", "vBC", "158,1"},
              {"Total", "vBC", "330"}, {"Total", "vICMS", "39,6"}, {"Total", "vBCST", "330"}, {"Total", "vST", "39,6"},
              {"Total", "vProd", "300"}, {"Total", "vFrete", "30"}, {"Total", "vNF", "369,6"},
              {"Total", "vICMSUFDest", "26,4"}, {"Total", "vPIS", "4,79"}, {"Total", "vCOFINS", "22,07"},
              {"IBSCBSTot", "vBCIBSCBS", "237,14"}}},
            // Seven lines of 1,15 at 18 %: 0,207 each, written 0,21, 1,47 together, not 1,449
            // rounded to 1,45. The label of 45,67 for 0,228 kg of a 199,90 item goes out at
            // 45,67 / 0,228 the kilo; its ICMS 8,2206 -> 8,22. PIS 1,65 % on each line less its
            // ICMS: 0,94 x 1,65 % = 0,01551 -> 0,02 seven times and 37,45 x 1,65 % = 0,617925 ->
            // 0,62, 0,76 in all.
            {"sete linhas pequenas e uma etiqueta de balança",
             [this] {
                 gravarEmitenteTeste("3");
                 c.operacao("op7", {{"nome", "VENDA"}, {"tipo", 1}, {"nfe", 1}, {"iddest", 1}, {"tributada", 1},
                                    {"icmsaliquota", 18}, {"pisaliquota", 1.65}, {"icmsmodbc", "3"}});
                 c.regra("op7", 1, "", "00", "5102");
                 c.preco("f0000000000000000000000000000001", "", "UN", {{"ncm", "19059090"}, {"icmsorigem", "0"},
                                                                        {"icmscsosn", "102"}, {"icmscst", "00"}});
                 c.venda("v7", "op7", {{"subtotal", 53.72}, {"desconto", 0}, {"acrescimo", 0}, {"servico", 0}, {"frete", 0},
                                       {"total", 53.72}});
                 for (int i = 0; i < 7; ++i) c.linha("v7", "f0000000000000000000000000000001", "BALA", 1, 1.15, 1.15);
                 c.linha("v7", "f0000000000000000000000000000001", "QUEIJO", 0.228, 199.9, 45.67);
                 c.lancamento("v7", 1, "DINHEIRO", 53.72);
             },
             "v7", 55,
             {{"ICMS001", "vBC", "1,15"}, {"ICMS001", "vICMS", "0,21"}, {"ICMS007", "vICMS", "0,21"},
              {"PIS001", "vBC", "0,94"}, {"PIS001", "vPIS", "0,02"}, {"PIS008", "vPIS", "0,62"}, {"Produto008", "qCom", "0,228"}, {"Produto008", "vUnCom", "200,3070175439"},
              {"Produto008", "vProd", "45,67"}, {"ICMS008", "vICMS", "8,22"},
              {"Total", "vBC", "53,72"}, {"Total", "vICMS", "9,69"}, {"Total", "vPIS", "0,76"}, {"Total", "vNF", "53,72"}}},
            // Two lines of 100 at 18 %, a sale discount of 20 and freight of 10: each line is sold
            // for 100 + 5 - 10 = 95, ICMS 17,10; the document 190, its ICMS 34,20. IBS and CBS
            // start from the same 95 less the ICMS: 77,90, 155,80 in all.
            {"desconto e frete na base do ICMS",
             [this] {
                 gravarEmitenteTeste("3");
                 c.operacao("opd", {{"nome", "VENDA"}, {"tipo", 1}, {"nfe", 1}, {"iddest", 1}, {"tributada", 1},
                                    {"icmsaliquota", 18}, {"icmsmodbc", "3"}});
                 c.regra("opd", 1, "", "00", "5102");
                 c.preco("f0000000000000000000000000000002", "", "UN", {{"ncm", "19059090"}, {"icmsorigem", "0"},
                                                                        {"icmscsosn", "102"}, {"icmscst", "00"}});
                 c.venda("vd", "opd", {{"subtotal", 200}, {"desconto", 20}, {"frete", 10}, {"acrescimo", 0}, {"servico", 0},
                                       {"total", 190}});
                 for (int i = 0; i < 2; ++i) c.linha("vd", "f0000000000000000000000000000002", "CAIXA", 1, 100, 100);
                 c.lancamento("vd", 1, "DINHEIRO", 190);
             },
             "vd", 55,
             {{"Produto001", "vDesc", "10"}, {"Produto001", "vFrete", "5"}, {"ICMS001", "vBC", "95"}, {"ICMS001", "vICMS", "17,1"},
              {"ICMS002", "vBC", "95"}, {"ICMS002", "vICMS", "17,1"}, {"gIBSCBS001", "vBC", "77,9"},
              {"Total", "vBC", "190"}, {"Total", "vICMS", "34,2"}, {"Total", "vNF", "190"}, {"IBSCBSTot", "vBCIBSCBS", "155,8"}}},
            // To a consumer in RJ (20 %) on an operation whose rate outside the state is 12 %. A
            // line without a rate of its own goes out at 12 % and its DIFAL is reckoned from 12 %:
            // 8,00 of 100. A CST 20 line whose effective rate (12) is not below its own (7)
            // reduces nothing: pRedBC 0, base 100, ICMS 7, DIFAL (20 - 7) % = 13.
            {"DIFAL pela alíquota interestadual da linha e redução que não reduz",
             [this] {
                 gravarEmitenteTeste("3");
                 c.operacao("opi", {{"nome", "VENDA FORA"}, {"tipo", 1}, {"nfe", 1}, {"iddest", 2}, {"tributada", 1},
                                    {"icmsaliquota", 18}, {"icmsaliquotaexterno", 12}, {"icmsmodbc", "3"}});
                 c.regra("opi", 0, "", "00", "6102");
                 c.regra("opi", 0, "", "20", "6102");
                 c.inserir("fiscalicms", {{"id", "rj"}, {"tipo", 0}, {"uf", "RJ"}, {"aliquotainterna", 20}, {"status", 1}});
                 c.preco("g0000000000000000000000000000001", "", "UN", {{"ncm", "48201000"}, {"icmsorigem", "0"},
                                                                        {"icmscsosn", "102"}, {"icmscst", "00"}});
                 c.preco("g0000000000000000000000000000002", "", "UN",
                         {{"ncm", "48201000"}, {"icmsorigem", "0"}, {"icmscsosn", "102"}, {"icmscst", "20"},
                          {"icmsexterno", 7}, {"icmsreducao", 12}, {"cbenef", "RJ000001"}});
                 c.inserir("pessoas", {{"id", "ana"}, {"nome", "ANA"}, {"docfin", "12345678909"}, {"indiedest", 9}, {"status", 1}});
                 c.inserir("enderecos", {{"id", "enda"}, {"origemid", "ana"}, {"logradouro", "RUA B"}, {"numero", "5"},
                                         {"bairro", "CENTRO"}, {"municipio", "Rio de Janeiro"}, {"uf", "RJ"}, {"status", 1}});
                 c.venda("vi", "opi", {{"pessoaid", "ana"}, {"subtotal", 200}, {"total", 200}});
                 c.linha("vi", "g0000000000000000000000000000001", "CADERNO", 1, 100, 100);
                 c.linha("vi", "g0000000000000000000000000000002", "LIVRO", 1, 100, 100);
                 c.lancamento("vi", 1, "DINHEIRO", 200);
             },
             "vi", 55,
             {{"ICMS001", "pICMS", "12"}, {"ICMS001", "vICMS", "12"}, {"ICMSUFDEST001", "pICMSInter", "12"},
              {"ICMSUFDEST001", "pICMSUFDest", "20"}, {"ICMSUFDEST001", "vICMSUFDest", "8"},
              {"ICMS002", "pRedBC", "0"}, {"ICMS002", "vBC", "100"}, {"ICMS002", "pICMS", "7"}, {"ICMS002", "vICMS", "7"},
              {"ICMSUFDEST002", "vBCUFDest", "100"}, {"ICMSUFDEST002", "pICMSInter", "7"}, {"ICMSUFDEST002", "vICMSUFDest", "13"},
              {"Total", "vBC", "200"}, {"Total", "vICMS", "19"}, {"Total", "vICMSUFDest", "21"}}},
            // Simples Nacional at 18 %, ST at 18 % with an MVA of 40 %, credit 2,5 %, four lines of
            // 100. CSOSN 201 and 202 carry no ICMS of their own: 18,00 is only deducted from the ST
            // of 140 x 18 % = 25,20, leaving 7,20; 201 carries the credit, 202 does not. CSOSN 101
            // carries only the credit; CSOSN 900 its own 18,00 and the credit. Totals: the 900
            // line's base and ICMS, the two ST lines' ST; vNF 400 + 14,40.
            {"Simples Nacional CSOSN 101, 201, 202 e 900",
             [this] {
                 gravarEmitenteTeste("1");
                 c.operacao("ops", {{"nome", "VENDA"}, {"tipo", 1}, {"nfe", 1}, {"iddest", 1}, {"tributada", 1},
                                    {"icmsaliquota", 18}, {"icmsstaliquota", 18}, {"icmspcredsn", 2.5}, {"icmsmodbc", "3"},
                                    {"icmsmodbcst", "4"}});
                 const char* codigos[] = {"201", "202", "101", "900"};
                 for (const char* k : codigos) {
                     c.regra("ops", 1, k, "", "5102");
                     c.preco(QStringLiteral("h%1").arg(k).leftJustified(32, '0'), "", "UN",
                             {{"ncm", "22021000"}, {"icmsorigem", "0"}, {"icmscsosn", k}, {"icmscst", "00"}, {"icmspmvast", 40}});
                 }
                 c.venda("vs", "ops", {{"subtotal", 400}, {"total", 400}});
                 for (const char* k : codigos)
                     c.linha("vs", QStringLiteral("h%1").arg(k).leftJustified(32, '0'), QStringLiteral("CSOSN %1").arg(k), 1,
                             100, 100);
                 c.lancamento("vs", 1, "DINHEIRO", 414.4);
             },
             "vs", 55,
             {{"ICMS001", "vBC", ""}, {"ICMS001", "vICMS", ""}, {"ICMS001", "pCredSN", "2,5"}, {"ICMS001", "vCredICMSSN", "2,5"},
              {"ICMS001", "vBCST", "140"}, {"ICMS001", "vICMSST", "7,2"},
              {"ICMS002", "vBC", ""}, {"ICMS002", "vICMS", ""}, {"ICMS002", "vCredICMSSN", ""}, {"ICMS002", "vBCST", "140"},
              {"ICMS002", "vICMSST", "7,2"},
              {"ICMS003", "vBC", ""}, {"ICMS003", "vCredICMSSN", "2,5"}, {"ICMS003", "vBCST", ""},
              {"ICMS004", "vBC", "100"}, {"ICMS004", "vICMS", "18"}, {"ICMS004", "vCredICMSSN", "2,5"},
              {"Total", "vBC", "100"}, {"Total", "vICMS", "18"}, {"Total", "vBCST", "280"}, {"Total", "vST", "14,4"},
              {"Total", "vNF", "414,4"}}},
            // Regime normal, 18 %, ST at 18 % with an MVA of 40 %. CST 70 of 100 with an effective
            // rate of 12: base 66,666... (66,67 written), ICMS 12,00; the ST base is built on the
            // base as it is, 93,333... -> 93,33 (not 66,67 x 1,4 = 93,338 -> 93,34), ST 16,80 - 12
            // = 4,80. CST 30 has no ICMS of its own: ST base 140, ST 25,20.
            {"CST 70 e CST 30",
             [this] {
                 gravarEmitenteTeste("3");
                 c.operacao("op7", {{"nome", "VENDA"}, {"tipo", 1}, {"nfe", 1}, {"iddest", 1}, {"tributada", 1},
                                    {"icmsaliquota", 18}, {"icmsstaliquota", 18}, {"icmsmodbc", "3"}, {"icmsmodbcst", "4"}});
                 c.regra("op7", 1, "", "70", "5405");
                 c.regra("op7", 1, "", "30", "5405");
                 c.preco("k0000000000000000000000000000070", "", "UN",
                         {{"ncm", "22021000"}, {"icmsorigem", "0"}, {"icmscsosn", "102"}, {"icmscst", "70"}, {"icmsreducao", 12},
                          {"icmspmvast", 40}, {"cbenef", "SP000001"}});
                 c.preco("k0000000000000000000000000000030", "", "UN",
                         {{"ncm", "22021000"}, {"icmsorigem", "0"}, {"icmscsosn", "102"}, {"icmscst", "30"}, {"icmspmvast", 40},
                          {"cbenef", "SP000002"}});
                 c.venda("v7", "op7", {{"subtotal", 200}, {"total", 200}});
                 c.linha("v7", "k0000000000000000000000000000070", "REFRIGERANTE", 1, 100, 100);
                 c.linha("v7", "k0000000000000000000000000000030", "AGUA", 1, 100, 100);
                 c.lancamento("v7", 1, "DINHEIRO", 230);
             },
             "v7", 55,
             {{"ICMS001", "pRedBC", "33,3333333333333"}, {"ICMS001", "vBC", "66,67"}, {"ICMS001", "vICMS", "12"},
              {"ICMS001", "vBCST", "93,33"}, {"ICMS001", "vICMSST", "4,8"},
              {"ICMS002", "vBC", ""}, {"ICMS002", "vICMS", ""}, {"ICMS002", "vBCST", "140"}, {"ICMS002", "vICMSST", "25,2"},
              {"Total", "vBC", "66,67"}, {"Total", "vICMS", "12"}, {"Total", "vBCST", "233,33"}, {"Total", "vST", "30"},
              {"Total", "vNF", "230"}}},
            // An NFC-e of 17,76 with a discount of 0,50: 0,347 kg of cheese at 19,90 the kilo for
            // 6,91 (6,9053, within the cent) keeps its price; 10,85 of bread. Discount 0,19 and
            // 0,31 (the cent left over to the larger remainder). IBS and CBS on 6,72 and 10,54:
            // 17,26 in all, the document's value; the municipal IBS group at 0 %.
            {"NFC-e com preço por quilo e IBS/CBS sobre o valor com desconto",
             [this] {
                 gravarEmitenteTeste("1");
                 c.operacao("opq", {{"nome", "VENDA AO CONSUMIDOR"}, {"tipo", 1}, {"nfce", 1}, {"iddest", 1}, {"tributada", 1}});
                 c.regra("opq", 1, "102", "", "5102");
                 c.preco("m0000000000000000000000000000001", "", "KG", {{"ncm", "04069000"}, {"icmsorigem", "0"},
                                                                        {"icmscsosn", "102"}, {"icmscst", "00"}});
                 c.venda("vq", "opq", {{"subtotal", 17.76}, {"desconto", 0.5}, {"total", 17.26}});
                 c.linha("vq", "m0000000000000000000000000000001", "QUEIJO", 0.347, 19.9, 6.91);
                 c.linha("vq", "m0000000000000000000000000000001", "PAO", 1, 10.85, 10.85);
                 c.lancamento("vq", 1, "DINHEIRO", 17.26);
             },
             "vq", 65,
             {{"Produto001", "Quantidade", "0,347"}, {"Produto001", "ValorUnitario", "19,9"}, {"Produto001", "ValorTotal", "6,91"},
              {"Produto001", "ValorDesconto", "0,19"}, {"Produto002", "ValorDesconto", "0,31"},
              {"gIBSCBS001", "vBC", "6,72"}, {"gIBSCBS001", "vIBS", "0,01"}, {"gIBSUF001", "vIBSUF", "0,01"},
              {"gIBSMun001", "pIBSMun", "0"}, {"gIBSMun001", "vIBSMun", "0"}, {"gCBS001", "vCBS", "0,06"},
              {"gIBSCBS002", "vBC", "10,54"}, {"gCBS002", "vCBS", "0,09"}, {"gIBS", "vIBS", "0,02"},
              {"gIBSMunTot", "vIBSMun", "0"}, {"gCBSTot", "vCBS", "0,15"}, {"IBSCBSTot", "vBCIBSCBS", "17,26"},
              {"Total", "ValorProduto", "17,76"}, {"Total", "ValorNota", "17,26"}}},
            // CST 10 of 200 at 18 %: ICMS 36,00; ST base 200 x 1,4 = 280, ST 280 x 18 % - 36 =
            // 14,40, charged to the buyer: vNF 214,40, paid in full. IBS/CBS on 200 - 36 = 164.
            {"NF-e com ST paga pelo total da nota", [this] { vendaNFeComST(c, 214.4); }, "vst", 55,
             {{"ICMS001", "vBC", "200"}, {"ICMS001", "vICMS", "36"}, {"ICMS001", "vBCST", "280"}, {"ICMS001", "vICMSST", "14,4"},
              {"gIBSCBS001", "vBC", "164"}, {"gIBSCBS001", "vIBS", "0,16"}, {"gCBS001", "vCBS", "1,48"},
              {"Total", "vST", "14,4"}, {"Total", "vNF", "214,4"}, {"pag001", "vPag", "214,4"}}},
            // CSOSN 201 and 202 of 200: ST base 232, ST 232 x 18 % - 36 = 5,76 each; 101 none.
            // The sale 500, the document 511,52. No own ICMS: IBS/CBS on the lines' values.
            {"Simples Nacional com ST paga pelo total da nota", [this] { vendaSimplesComST(c, 511.52); }, "vsn", 55,
             {{"ICMS001", "vBCST", "232"}, {"ICMS001", "vICMSST", "5,76"}, {"ICMS001", "vCredICMSSN", "5"},
              {"ICMS002", "vBCST", "232"}, {"ICMS002", "vICMSST", "5,76"}, {"ICMS003", "vBCST", ""},
              {"ICMS003", "vCredICMSSN", "2,5"}, {"Total", "vBCST", "464"}, {"Total", "vST", "11,52"},
              {"Total", "vNF", "511,52"}, {"IBSCBSTot", "vBCIBSCBS", "500"}, {"pag001", "vPag", "511,52"}}},
            // To a consumer in GO (19 %, poverty fund 2 %) at 7 %: ICMS 7,00, DIFAL (19 - 7) % of 100
            // = 12,00, its fund 2 % of 100 = 2,00. IBS/CBS on 100 - 7 - 12 - 2 = 79: 0,079 -> 0,08
            // and 0,711 -> 0,71.
            {"DIFAL com o fundo de pobreza do destino",
             [this] { vendaConsumidorOutroEstado(c, "vgo", "GOIANIA", "GO", 19, 2, 100, 0, 0); }, "vgo", 55,
             {{"ICMS001", "vICMS", "7"}, {"ICMSUFDEST001", "vBCFCPUFDest", "100"}, {"ICMSUFDEST001", "pFCPUFDest", "2"},
              {"ICMSUFDEST001", "vFCPUFDest", "2"}, {"ICMSUFDEST001", "vICMSUFDest", "12"},
              {"Total", "vFCPUFDest", "2"}, {"Total", "vICMSUFDest", "12"}, {"gIBSCBS001", "vBC", "79"},
              {"gIBSCBS001", "vIBS", "0,08"}, {"gCBS001", "vCBS", "0,71"}, {"Total", "vNF", "100"}}},
            // To a consumer in BA (20,5 %, no fund) at 7 %: one line of 200, ICMS 14,00, PIS and
            // COFINS on 200 - 14 = 186: 3,069 -> 3,07 and 14,136 -> 14,14, DIFAL 13,5 % of 200 =
            // 27,00. IBS/CBS base 200 - 14 - 3,07 - 14,14 - 27 = 141,79: IBS 0,14179 -> 0,14,
            // CBS 1,27611 -> 1,28.
            {"base do IBS/CBS sem os tributos da linha",
             [this] { vendaConsumidorOutroEstado(c, "vba", "SALVADOR", "BA", 20.5, 0, 200, 1.65, 7.6); }, "vba", 55,
             {{"ICMS001", "vICMS", "14"}, {"PIS001", "vBC", "186"}, {"PIS001", "vPIS", "3,07"}, {"COFINS001", "vCOFINS", "14,14"},
              {"ICMSUFDEST001", "vICMSUFDest", "27"}, {"ICMSUFDEST001", "pFCPUFDest", "0"}, {"ICMSUFDEST001", "vFCPUFDest", "0"},
              {"gIBSCBS001", "vBC", "141,79"}, {"gIBSCBS001", "vIBS", "0,14"}, {"gIBSUF001", "vIBSUF", "0,14"},
              {"gCBS001", "vCBS", "1,28"}, {"IBSCBSTot", "vBCIBSCBS", "141,79"}, {"gIBS", "vIBS", "0,14"},
              {"gCBSTot", "vCBS", "1,28"}}},
            // Discount 10 spread 6,00 / 3,00 / 1,00 and freight 7,50 spread 4,50 / 2,25 / 0,75: the
            // lines are sold for 98,49, 49,25 and 16,43, the base of the ICMS. ICMS 12 %: 11,82,
            // 5,91, 1,97. PIS and COFINS on each line less its own ICMS: 86,67, 43,34, 14,46; PIS
            // 1,430055 -> 1,43, 0,71511 -> 0,72, 0,23859 -> 0,24: 2,39; COFINS 6,58692 -> 6,59,
            // 3,29384 -> 3,29, 1,09896 -> 1,10: 10,98. IBS/CBS: 98,49 - 11,82 - 1,43 - 6,59 =
            // 78,65; 49,25 - 5,91 - 0,72 - 3,29 = 39,33; 16,43 - 1,97 - 0,24 - 1,10 = 13,12;
            // 131,10 in all.
            {"PIS e COFINS sem o desconto, com o frete, sem o ICMS", [this] { vendaDescontoEFrete(c); }, "vpc", 55,
             {{"Produto001", "vDesc", "6"}, {"Produto002", "vDesc", "3"}, {"Produto003", "vDesc", "1"},
              {"Produto001", "vFrete", "4,5"}, {"Produto002", "vFrete", "2,25"}, {"Produto003", "vFrete", "0,75"},
              {"ICMS001", "vBC", "98,49"}, {"PIS001", "vBC", "86,67"}, {"PIS001", "vPIS", "1,43"},
              {"PIS002", "vBC", "43,34"}, {"PIS002", "vPIS", "0,72"}, {"PIS003", "vBC", "14,46"}, {"PIS003", "vPIS", "0,24"},
              {"COFINS001", "vBC", "86,67"}, {"COFINS001", "vCOFINS", "6,59"}, {"COFINS002", "vCOFINS", "3,29"},
              {"COFINS003", "vCOFINS", "1,1"},
              {"ICMS001", "vICMS", "11,82"}, {"ICMS002", "vICMS", "5,91"}, {"ICMS003", "vICMS", "1,97"},
              {"gIBSCBS001", "vBC", "78,65"}, {"gIBSCBS002", "vBC", "39,33"}, {"gIBSCBS003", "vBC", "13,12"},
              {"Total", "vPIS", "2,39"}, {"Total", "vCOFINS", "10,98"}, {"Total", "vICMS", "19,7"},
              {"IBSCBSTot", "vBCIBSCBS", "131,1"}, {"Total", "vNF", "164,17"}}},
            // The same sale at 18 %: ICMS 17,7282 -> 17,73, 8,865 (8,86 or 8,87, the base 40,39
            // or 40,38 gives the same PIS and COFINS), 2,9574 -> 2,96. PIS and COFINS on 80,76,
            // 40,39 and 13,47: PIS 1,33254 -> 1,33, 0,666435 -> 0,67, 0,222255 -> 0,22: 2,22;
            // COFINS 6,13776 -> 6,14, 3,06964 -> 3,07, 1,02372 -> 1,02: 10,23, where the base
            // with its ICMS gave 2,71 and 12,48.
            {"PIS e COFINS sem o ICMS a 18 %", [this] { vendaDescontoEFrete(c, 18); }, "vpc", 55,
             {{"ICMS001", "vICMS", "17,73"}, {"ICMS003", "vICMS", "2,96"}, {"PIS001", "vBC", "80,76"},
              {"PIS003", "vBC", "13,47"}, {"Total", "vPIS", "2,22"}, {"Total", "vCOFINS", "10,23"}, {"Total", "vNF", "164,17"}}},
        };
    }
};

TEST_P(DocumentoCalculadoAMao, ValoresQueASefazConfere)
{
    const auto d = documentos().at(GetParam());
    SCOPED_TRACE(d.caso);
    d.cenario();
    DocumentoFiscal doc;
    QString erro;
    ASSERT_TRUE(montar(d.venda, d.modelo, &doc, &erro)) << erro.toStdString();
    for (const Esperado& v : d.valores)
        EXPECT_EQ(doc.ini.ler(v.secao, v.chave), QString::fromLatin1(v.valor)) << v.secao << "/" << v.chave;
}
INSTANTIATE_TEST_SUITE_P(Documentos, DocumentoCalculadoAMao, ::testing::Range(0, 14));

// What the invoice charges, worked out before a number is taken: an NF-e adds the ST the buyer
// pays to the sale's total (the cases above); an NFC-e of the same sale charges its total.
TEST_F(DocumentoFiscalTeste, TotalDaNotaAntesDoNumero)
{
    vendaNFeComST(c, 214.4);
    vendaSimplesComST(c, 511.52);
    const struct
    {
        const char* venda;
        int modelo;
        double total;
    } casos[] = {{"vst", 55, 214.4}, {"vst", 65, 200}, {"vsn", 55, 511.52}};
    for (const auto& k : casos) {
        SCOPED_TRACE(k.venda + std::to_string(k.modelo));
        if (QLatin1String(k.venda) == "vsn") gravarEmitenteTeste("1");
        else gravarEmitenteTeste("3");
        double total = 0;
        QString erro;
        ASSERT_TRUE(totalNotaFiscal(banco(), k.venda, k.modelo, &total, &erro)) << erro.toStdString();
        EXPECT_TRUE(dinheiroIgual(total, k.total)) << total;
    }
    EXPECT_EQ(valorSQL(banco(), "SELECT COUNT(*) FROM \"fiscaltentativas\"").toInt(), 0);
    double total = 0;
    QString erro;
    EXPECT_FALSE(totalNotaFiscal(banco(), "nenhuma", 55, &total, &erro));
    EXPECT_TRUE(erro.contains("Negociação não localizada")) << erro.toStdString();
}

// Taxes that cannot be negative: a destination rate below the interstate one leaves no DIFAL
// (7 % against 12 %, not 5 %), and an operation without an ST rate no ST to pay.
TEST_F(DocumentoFiscalTeste, DIFALESTNuncaNegativos)
{
    cenarioNFeInterestadual();
    executarSQL(banco(), "UPDATE \"fiscalicms\" SET \"aliquotainterna\" = 7 WHERE \"id\" = 'rj'");
    executarSQL(banco(), "UPDATE \"fiscaloperacoes\" SET \"icmsstaliquota\" = 0 WHERE \"id\" = 'op55'");
    executarSQL(banco(), "UPDATE \"lancamentos\" SET \"valor\" = 330 WHERE \"comercioid\" = 'v55'"); // no ST to pay
    DocumentoFiscal d;
    QString erro;
    ASSERT_TRUE(montar("v55", 55, &d, &erro)) << erro.toStdString();
    EXPECT_EQ(d.ini.ler("ICMSUFDEST001", "vICMSUFDest"), "0");
    EXPECT_EQ(d.ini.ler("Total", "vICMSUFDest"), "0");
    EXPECT_EQ(d.ini.ler("ICMS002", "vICMSST"), "0");
    EXPECT_EQ(d.ini.ler("Total", "vST"), "0");
    EXPECT_EQ(d.ini.ler("Total", "vNF"), "330");
}

// Documents the tax authority would refuse are refused here, before a number is taken: nothing
// numbered, no attempt, no file, and the message says what to mend.
class DocumentoRecusado : public DocumentoFiscalTeste, public ::testing::WithParamInterface<int>
{
protected:
    struct Caso
    {
        const char* caso;
        std::function<void()> cenario;
        const char* venda;
        int modelo;
        QStringList mudancas, trechos;
    };
    QList<Caso> casos()
    {
        return {
            // An old or mended sale whose stored products total is not the sum of its lines.
            {"total dos produtos diferente da soma dos itens", [this] { cenarioNFCe(); }, "v65", 65,
             {"UPDATE \"comerciositens\" SET \"status\" = -1 WHERE \"descricao\" <> 'REFRIGERANTE 2L'"},
             {"O total dos produtos gravado na negociação (R$ 60,00) difere da soma dos seus itens (R$ 19,00)"}},
            // A sale to a consumer in another state with no interstate rate anywhere: the layout
            // takes 4, 7 or 12 %.
            {"sem alíquota interestadual", [this] { cenarioNFeInterestadual(); }, "v55", 55,
             {"UPDATE \"itensprecos\" SET \"icmsexterno\" = 0 WHERE \"icmscst\" = '10'",
              "UPDATE \"fiscaloperacoes\" SET \"icmsaliquotaexterno\" = 0 WHERE \"id\" = 'op55'"},
             {"A alíquota interestadual de ICMS do item TINTA é 0%", "4%, 7% ou 12%"}},
            // The sale's total paid, not the ST the NF-e charges the buyer on top (865).
            {"NF-e com ST paga pelo total da venda", [this] { vendaNFeComST(c, 200); }, "vst", 55, {},
             {"Os pagamentos da venda (R$ 200,00) não alcançam o total da nota fiscal (R$ 214,40, dos quais R$ 14,40 de "
              "ICMS-ST cobrado do comprador)", "Lance o valor que falta (R$ 14,40)"}},
            {"Simples Nacional com ST paga pelo total da venda", [this] { vendaSimplesComST(c, 500); }, "vsn", 55, {},
             {"(R$ 500,00) não alcançam o total da nota fiscal (R$ 511,52, dos quais R$ 11,52 de ICMS-ST"}},
            // More than the document without change (866), and change that is not the difference (869).
            {"pago a mais sem troco", [this] { vendaNFeComST(c, 250); }, "vst", 55, {}, {"sem troco lançado", "(866)"}},
            {"troco errado", [this] {
                 vendaNFeComST(c, 250);
                 c.lancamento("vst", -1, "DINHEIRO", 30);
             }, "vst", 55, {}, {"O troco lançado (R$ 30,00)", "(869)"}},
            // A municipality the list does not know: the address would go out without its code.
            {"município do cliente fora da lista", [this] { vendaNFeComST(c, 214.4); }, "vst", 55,
             {"UPDATE \"enderecos\" SET \"municipio\" = 'Sao Paulu' WHERE \"id\" = 'end-mvst'"},
             {"Cliente CLIENTE MVST: O município \"Sao Paulu\" (UF \"SP\") do endereço do cliente não está na tabela",
              "(cMun)", "Corrija o campo Município"}},
            // An NFC-e whose goods go to the address must carry it valid.
            {"NFC-e entregue a cliente com município fora da lista", [this] {
                 cenarioNFCe();
                 clienteTeste(c, "ana", 9, "Sao Paulu", "SP");
                 executarSQL(banco(), "UPDATE \"comercios\" SET \"pessoaid\" = 'ana', \"entregastatus\" = 1, "
                                      "\"entregatipo\" = 0 WHERE \"id\" = 'v65'");
             }, "v65", 65, {}, {"O município \"Sao Paulu\"", "(cMun)"}},
            // An NF-e to a company with no address (the window's check refused it; the shared
            // emission numbered it).
            {"NF-e a empresa sem endereço", [this] {
                 vendaNFeComST(c, 214.4);
                 executarSQL(banco(), "DELETE FROM \"enderecos\" WHERE \"id\" = 'end-mvst'");
             }, "vst", 55, {}, {"endereço completo do cliente"}},
        };
    }
};

TEST_P(DocumentoRecusado, AntesDoNumeroComOMotivo)
{
    const Caso k = casos().at(GetParam());
    SCOPED_TRACE(k.caso);
    k.cenario();
    for (const QString& m : k.mudancas) executarSQL(banco(), m);
    DocumentoFiscal d;
    QString erro;
    EXPECT_FALSE(montar(k.venda, k.modelo, &d, &erro));
    for (const QString& t : k.trechos) EXPECT_TRUE(erro.contains(t)) << erro.toStdString();
    EXPECT_FALSE(QFile::exists(caminhoDocumentoFiscal(k.venda)));
    EXPECT_EQ(valorSQL(banco(), "SELECT COUNT(*) FROM \"fiscaltentativas\"").toInt(), 0);
}
INSTANTIATE_TEST_SUITE_P(Documentos, DocumentoRecusado, ::testing::Range(0, 9));

// One decision of the recipient for the window's check and the assembly: an NF-e refused by
// one is refused by the other, for the same gap; an NFC-e to a consumer identified by CPF,
// without a delivery, carries the CPF and leaves out an address it could not send valid.
TEST_F(DocumentoFiscalTeste, DestinatarioDecididoIgualPelaJanelaEPelaMontagem)
{
    const struct
    {
        const char* caso;
        int modelo;
        const char* mudanca; // on the case's address, %1 its id
        const char* recusa;  // empty: accepted by both
        const char* cidade;  // the NFC-e's municipality as it goes out
    } casos[] = {
        {"NF-e com endereço completo", 55, "", "", ""},
        {"NF-e a empresa sem endereço", 55, "DELETE FROM \"enderecos\" WHERE \"id\" = '%1'", "endereço completo", ""},
        {"NF-e sem bairro", 55, "UPDATE \"enderecos\" SET \"bairro\" = '' WHERE \"id\" = '%1'", "Bairro", ""},
        {"NF-e com município fora da lista", 55, "UPDATE \"enderecos\" SET \"municipio\" = 'Sao Paulu' WHERE \"id\" = '%1'",
         "(cMun)", ""},
        {"NFC-e com CPF e município fora da lista", 65,
         "UPDATE \"enderecos\" SET \"municipio\" = 'Sao Paulu' WHERE \"id\" = '%1'", "", ""},
        {"NFC-e com CPF e endereço válido", 65, "", "", "SAO PAULO"},
    };
    int n = 0;
    for (const auto& k : casos) {
        SCOPED_TRACE(k.caso);
        const QString venda = QStringLiteral("vd%1").arg(++n), pessoa = "m" + venda;
        vendaNFeComST(c, k.modelo == 55 ? 214.4 : 200, venda);
        executarSQL(banco(), "UPDATE \"pessoas\" SET \"docfin\" = '12345678909', \"indiedest\" = 9, \"docid\" = '' "
                             "WHERE \"id\" = ?", {pessoa});
        if (*k.mudanca) executarSQL(banco(), QString::fromUtf8(k.mudanca).arg("end-" + pessoa));
        const FalhaPrerequisito janela = funcaoValidarDestinatario(banco(), pessoa);
        DocumentoFiscal d;
        QString erro;
        const bool montada = montar(venda, k.modelo, &d, &erro);
        EXPECT_EQ(montada, !*k.recusa) << erro.toStdString();
        if (k.modelo == 55) {
            EXPECT_EQ(janela.ok(), montada) << janela.mensagem.toStdString();
            if (*k.recusa) {
                EXPECT_TRUE(janela.mensagem.contains(QString::fromUtf8(k.recusa))) << janela.mensagem.toStdString();
                EXPECT_TRUE(erro.contains(QString::fromUtf8(k.recusa))) << erro.toStdString();
            }
            continue;
        }
        EXPECT_EQ(d.ini.ler("Destinatario", "CNPJ"), "12345678909");
        EXPECT_EQ(d.ini.ler("Destinatario", "Cidade"), QString::fromUtf8(k.cidade));
        EXPECT_EQ(d.ini.ler("Destinatario", "Logradouro").isEmpty(), !*k.cidade);
        EXPECT_EQ(d.ini.ler("Destinatario", "CidadeCod").isEmpty(), !*k.cidade);
    }
}

// An NF-e needs the municipality of its taxable event: without it nothing is numbered.
TEST_F(DocumentoFiscalTeste, NFeSemCMunFGRecusada)
{
    cenarioNFeInterestadual();
    gravarINIString("Emitente", "cMunFG", "", QLatin1String(kArquivoEmitente));
    DocumentoFiscal d;
    QString erro;
    EXPECT_FALSE(montar("v55", 55, &d, &erro));
    EXPECT_TRUE(erro.contains("cMunFG")) << erro.toStdString();
    EXPECT_EQ(valorSQL(banco(), "SELECT COUNT(*) FROM \"fiscaltentativas\"").toInt(), 0);
}

// What the writers refuse or mend, each on the counter sale of the NFC-e.
TEST_F(DocumentoFiscalTeste, LinhaSemRegraDeCFOPRecusaODocumentoSemNumeroNemArquivo)
{
    cenarioNFCe();
    executarSQL(banco(), "UPDATE \"fiscalregrascfops\" SET \"status\" = -1 WHERE \"csosn\" = '500'");
    QFile antigo(caminhoDocumentoFiscal("v65"));
    QDir().mkpath(QFileInfo(antigo).absolutePath());
    ASSERT_TRUE(antigo.open(QIODevice::WriteOnly));
    antigo.write("[velho]\r\n");
    antigo.close();
    DocumentoFiscal d;
    QString erro;
    EXPECT_FALSE(montar("v65", 65, &d, &erro));
    EXPECT_TRUE(erro.contains("Não existe regra de CFOP")) << erro.toStdString();
    EXPECT_TRUE(erro.contains("REFRIGERANTE 2L")) << erro.toStdString();
    EXPECT_FALSE(erro.contains("9999"));
    EXPECT_FALSE(QFile::exists(caminhoDocumentoFiscal("v65")));
    EXPECT_EQ(valorSQL(banco(), "SELECT COUNT(*) FROM \"fiscaltentativas\"").toInt(), 0);
}

TEST_F(DocumentoFiscalTeste, LinhasNaOrdemEmQueEntraramSemHoraPrimeiro)
{
    cenarioNFCe();
    // Apart by a tenth of a millisecond, and one without a time; the ids say the opposite.
    executarSQL(banco(), "UPDATE \"comerciositens\" SET \"datainclusao\" = '2026-03-15 10:00:10.0003' WHERE \"id\" = 'v65-0001'");
    executarSQL(banco(), "UPDATE \"comerciositens\" SET \"datainclusao\" = NULL WHERE \"id\" = 'v65-0002'");
    executarSQL(banco(), "UPDATE \"comerciositens\" SET \"datainclusao\" = '2026-03-15 10:00:10.0001' WHERE \"id\" = 'v65-0003'");
    DocumentoFiscal d;
    ASSERT_TRUE(montar("v65", 65, &d));
    EXPECT_EQ(d.ini.ler("Produto001", "Descricao"), "REFRIGERANTE 2L");
    EXPECT_EQ(d.ini.ler("Produto002", "Descricao"), "BOLO DE CENOURA");
    EXPECT_EQ(d.ini.ler("Produto003", "Descricao"), "PAO FRANCES");
    EXPECT_FALSE(d.ini.temSecao("Produto004"));
}

TEST_F(DocumentoFiscalTeste, TrocoSemPagamentoNaoFazGrupoDePagamento)
{
    cenarioNFCe();
    executarSQL(banco(), "UPDATE \"lancamentos\" SET \"status\" = -1 WHERE \"operacao\" = 1");
    DocumentoFiscal d;
    ASSERT_TRUE(montar("v65", 65, &d));
    EXPECT_FALSE(d.ini.temSecao("pag001"));
}

// An NF-e must carry a payment group: one of a sale that received nothing says "no payment".
TEST_F(DocumentoFiscalTeste, NFeSemLancamentoDePagamentoDizSemPagamento)
{
    cenarioNFeInterestadual();
    executarSQL(banco(), "DELETE FROM \"lancamentos\" WHERE \"comercioid\" = 'v55'");
    DocumentoFiscal d;
    QString erro;
    ASSERT_TRUE(montar("v55", 55, &d, &erro)) << erro.toStdString();
    EXPECT_EQ(d.ini.ler("pag001", "tPag"), "90");
    EXPECT_EQ(d.ini.ler("pag001", "vPag"), "0");
    EXPECT_FALSE(d.ini.temSecao("pag002"));
}

TEST_F(DocumentoFiscalTeste, ReducaoComAliquotaZeroNaoDivide)
{
    cenarioNFCe();
    gravarINIString("Emitente", "CRT", "3", QLatin1String(kArquivoEmitente));
    executarSQL(banco(), "UPDATE \"fiscaloperacoes\" SET \"icmsaliquota\" = 0");
    executarSQL(banco(), "UPDATE \"itensprecos\" SET \"icmsreducao\" = 12");
    executarSQL(banco(), "UPDATE \"fiscalregrascfops\" SET \"cst\" = '00' WHERE \"csosn\" = '102'");
    executarSQL(banco(), "UPDATE \"fiscalregrascfops\" SET \"cst\" = '60' WHERE \"csosn\" = '500'");
    DocumentoFiscal d;
    QString erro;
    ASSERT_TRUE(montar("v65", 65, &d, &erro)) << erro.toStdString();
    EXPECT_FALSE(d.ini.temChave("ICMS001", "pRedBC"));
    EXPECT_EQ(d.ini.ler("ICMS001", "ValorBase"), "9,5"); // 10 + 0,50 of the fee - 1 of the discount
    EXPECT_EQ(d.ini.ler("ICMS001", "Valor"), "0");
}

// The side of the border is decided once, the states compared trimmed and in upper case, and
// every lookup of the document uses the rules of that side; abroad is outside the state.
TEST_F(DocumentoFiscalTeste, LadoDaFronteiraDecididoUmaVezParaCFOPECodigos)
{
    gravarEmitenteTeste("1", " SP ");
    c.operacao("op", {{"nome", "VENDA"}, {"tipo", 1}, {"nfe", 1}, {"iddest", 0}});
    c.regra("op", 1, "102", "", "5102");
    c.regra("op", 0, "102", "", "6102", "900");
    c.preco("p1", "", "UN", {{"ncm", "19059090"}, {"icmsorigem", "0"}, {"icmscsosn", "102"}, {"icmscst", "00"}});
    c.inserir("pessoas", {{"id", "cli"}, {"nome", "CLIENTE"}, {"docfin", "12345678909"}, {"fone1", "11999990000"},
                          {"indiedest", 9}, {"status", 1}});
    c.inserir("enderecos", {{"id", "e1"}, {"origemid", "cli"}, {"logradouro", "RUA A"}, {"numero", "10"}, {"bairro", "CENTRO"},
                            {"uf", "sp"}, {"status", 1}});
    c.venda("v", "op", {{"pessoaid", "cli"}, {"subtotal", 10}, {"total", 10}});
    c.linha("v", "p1", "PAO", 1, 10, 10);
    const struct
    {
        int iddest;
        const char *uf, *cfop, *csosn, *idDest, *municipio;
    } casos[] = {
        {0, "sp", "5102", "102", "", "SAO PAULO"},   {0, "RJ", "6102", "900", "2", "RIO DE JANEIRO"},
        {1, "RJ", "5102", "102", "1", "RIO DE JANEIRO"},    {2, "SP", "6102", "900", "2", "SAO PAULO"},
        {3, "", "6102", "900", "3", "EXTERIOR"},
    };
    for (const auto& k : casos) {
        executarSQL(banco(), "UPDATE \"fiscaloperacoes\" SET \"iddest\" = ?", {k.iddest});
        executarSQL(banco(), "UPDATE \"enderecos\" SET \"uf\" = ?, \"municipio\" = ?",
                    {QString::fromLatin1(k.uf), QString::fromLatin1(k.municipio)});
        if (k.iddest == 3) msgs->esperar(Tipo::Avisar, "fora do País");
        DocumentoFiscal d;
        QString erro;
        PedidoDocumentoFiscal p;
        p.comercioid = "v";
        p.modelo = 55;
        ASSERT_TRUE(montarDocumentoFiscalSemNumero(banco(), p, &d, &erro)) << erro.toStdString();
        EXPECT_EQ(d.ini.ler("Produto001", "CFOP"), k.cfop) << k.iddest << k.uf;
        EXPECT_EQ(d.ini.ler("ICMS001", "CSOSN"), k.csosn) << k.iddest << k.uf;
        EXPECT_EQ(d.ini.ler("Identificacao", "idDest"), k.idDest) << k.iddest << k.uf;
    }
    // Automatic without the recipient's state: refused, never guessed to be inside the state;
    // the check before the emission says the same.
    executarSQL(banco(), "UPDATE \"fiscaloperacoes\" SET \"iddest\" = 0", {});
    executarSQL(banco(), "UPDATE \"enderecos\" SET \"uf\" = ''", {});
    DocumentoFiscal d;
    QString erro;
    PedidoDocumentoFiscal p;
    p.comercioid = "v";
    p.modelo = 55;
    EXPECT_FALSE(montarDocumentoFiscalSemNumero(banco(), p, &d, &erro));
    EXPECT_TRUE(erro.contains(mensagemDestinoSemUF())) << erro.toStdString();
    const FalhaPrerequisito f = funcaoValidarDestinoAutomatico(banco(), "op", "", "cli");
    EXPECT_EQ(f.mensagem, mensagemDestinoSemUF());
    EXPECT_EQ(f.correcao, FalhaPrerequisito::Correcao::Pessoa);
    EXPECT_TRUE(funcaoValidarDestinoAutomatico(banco(), "op", "RJ", "cli").ok());
    executarSQL(banco(), "UPDATE \"fiscaloperacoes\" SET \"iddest\" = 1", {});
    EXPECT_TRUE(funcaoValidarDestinoAutomatico(banco(), "op", "", "cli").ok());
}

// A return of goods as NF-e (the golden file): the operation's name makes it one, so finNFe is
// 4; every payment is "90" without a brand question, pag001 ends with an empty amount and
// payment name; the key typed with blanks is the referenced invoice. Simples Nacional with
// CSOSN 102: no own ICMS, no PIS/COFINS totals; IBS 0.01 (the municipal part 0) and CBS 0.09 on 10.
TEST_F(DocumentoFiscalTeste, DevolucaoComNotaReferenciada)
{
    gravarEmitenteTeste("1");
    c.operacao("dev", {{"nome", QString::fromUtf8("Devolução de Mercadoria para Fornecedor")}, {"tipo", 1}, {"nfe", 1},
                       {"iddest", 1}, {"finnfe", "1"}});
    c.regra("dev", 1, "102", "", "5202");
    c.preco("p1", "", "UN", {{"ncm", "19059090"}, {"icmsorigem", "0"}, {"icmscsosn", "102"}, {"icmscst", "00"}});
    c.venda("v", "dev", {{"subtotal", 10}, {"total", 10}});
    c.linha("v", "p1", "PAO", 1, 10, 10);
    c.lancamento("v", 1, QString::fromUtf8("CARTÃO DE CRÉDITO"), 10);
    msgs->esperar(Tipo::Informar, "nota de devolução");
    DialogosDocumentoFiscal dialogos;
    dialogos.escolherBandeira = [](double, const QString&, const QString&) -> QString {
        ADD_FAILURE() << "no brand is asked on a return";
        return {};
    };
    dialogos.chaveReferencia = [] { return QStringLiteral("3526 0311 2223 3300 0181 5500 1000 0000 4210 0010 0426"); };
    DocumentoFiscal d;
    QString erro;
    ASSERT_TRUE(montar("v", 55, &d, &erro, dialogos)) << erro.toStdString();
    EXPECT_EQ(doc(d), golden("nfe_devolucao.ini"));
}
}

#include "fiscal/documento/funcaoValidarProdutos.h"

namespace {
// The empty CST of stored prices is mended only by whoever may edit items: an employee who
// emits without "Editar Itens" leaves every price as it is.
TEST_F(DocumentoFiscalTeste, CSTVazioCorrigidoComCarimbo)
{
    c.preco("vazio", "", "UN", {{"icmscst", ""}});
    c.preco("nulo", "", "UN", {{"icmscst", QVariant()}});
    c.preco("cheio", "", "UN", {{"icmscst", "40"}});
    executarSQL(banco(), "UPDATE \"itensprecos\" SET \"sincronizado\" = 1, \"dataupdate\" = TIMESTAMP '2020-01-01 00:00:00'");
    SessaoGlobal.firebaseLocalUID = "dono";
    SessaoGlobal.usuarioId = "FUNC";
    ASSERT_TRUE(gravarPermissao("FUNC", "Finalizar Venda", true));
    QString erro;
    EXPECT_EQ(corrigirCSTVazioProdutos(banco(), &erro), 0) << erro.toStdString();
    EXPECT_EQ(valorSQL(banco(), "SELECT COUNT(*) FROM \"itensprecos\" WHERE \"sincronizado\" = 0").toInt(), 0);
    ASSERT_TRUE(gravarPermissao("FUNC", "Editar Itens", true));
    EXPECT_EQ(corrigirCSTVazioProdutos(banco(), &erro), 2) << erro.toStdString();
    for (const char* id : {"vazio", "nulo"}) {
        const QVariantMap l = linhaSQL(banco(), "itensprecos", id);
        EXPECT_EQ(l.value("icmscst").toString(), "00") << id;
        EXPECT_EQ(l.value("sincronizado").toInt(), 0) << id;
        EXPECT_GT(l.value("dataupdate").toDateTime().date().year(), 2020) << id;
    }
    const QVariantMap cheio = linhaSQL(banco(), "itensprecos", "cheio");
    EXPECT_EQ(cheio.value("icmscst").toString(), "40");
    EXPECT_EQ(cheio.value("sincronizado").toInt(), 1);
}
}

namespace {
// The brand question carries the card entry, so that the brand chosen is written into it and
// the next try does not ask again.
TEST_F(DocumentoFiscalTeste, BandeiraPerguntadaComOLancamentoDoCartao)
{
    cenarioNFCe();
    QStringList perguntas;
    DialogosDocumentoFiscal dialogos;
    dialogos.escolherBandeira = [&](double valor, const QString& detalhe, const QString& lancamentoId) {
        perguntas << QStringLiteral("%1|%2|%3").arg(valor).arg(detalhe, lancamentoId);
        return QStringLiteral("02");
    };
    DocumentoFiscal d;
    QString erro;
    ASSERT_TRUE(montar("v65", 65, &d, &erro, dialogos)) << erro.toStdString();
    EXPECT_EQ(perguntas, QStringList{"10|visa|v65-lanc0002"});
    EXPECT_EQ(d.ini.ler("pag002", "tBand"), "02");
}
}
