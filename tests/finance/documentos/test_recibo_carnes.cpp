/*
 * Checks the documents printed from financial entries: booklet slips, promissory notes and the
 * receipt. SetUp() writes a customer and a series of instalments. The tests load rows with
 * carregarLinhasDocumento() and hand them to montarDocumento(), which fills a RelatorioPronto
 * whose body is searched; the receipt takes its own path, from a filled DadosRecibo to plain text
 * of a given width.
 */
#include "finance/documentos/funcaoCarnes.h"
#include "finance/documentos/funcaoRecibo.h"
#include "finance/ganchosFinanceiro.h"
#include "finance/lancamentosDeTeste.h"

#include <algorithm>

namespace {
class Documentos : public LancamentosFixture
{
protected:
    void SetUp() override
    {
        LancamentosFixture::SetUp();
        pessoa("P1", "JOÃO DA SILVA", "(11) 98888-7777", "123.456.789-09");
        executar("INSERT INTO \"enderecos\" (\"id\", \"origemid\", \"origemtabela\", \"nome\", \"logradouro\", "
                 "\"numero\", \"bairro\", \"municipio\", \"uf\", \"status\") VALUES ('EP1', 'P1', 'pessoas', "
                 "'PRINCIPAL', 'AV. BRASIL', '55', 'JARDIM', 'CAMPINAS', 'SP', 1)");
        // A series of three instalments, the second cancelled, and one entry outside it.
        const QDate d(2025, 1, 10);
        // The shared "origemid" G is what makes these three a series; "outro" has H and must stay
        // out of it. The due dates run monthly from 10/01/2025 to 10/03/2025.
        entrada("s1", {{"operacao", kOperacaoReceber}, {"valor", 1000.0}, {"parcela", "1/3"}, {"origemid", "G"},
                       {"vencimento", d}, {"pessoaid", "P1"}});
        entrada("s3", {{"operacao", kOperacaoReceber}, {"valor", 2.5}, {"parcela", "3/3"}, {"origemid", "G"},
                       {"vencimento", d.addMonths(2)}, {"pessoaid", "P1"}});
        entrada("s2", {{"operacao", kOperacaoReceber}, {"valor", 1001.0}, {"parcela", "2/3"}, {"origemid", "G"},
                       {"vencimento", d.addMonths(1)}, {"pessoaid", "P1"}, {"status", kStatusLancamentoRemovido}});
        entrada("outro", {{"operacao", kOperacaoReceber}, {"valor", 7.0}, {"origemid", "H"}});
    }
};
}

TEST_F(Documentos, SerieSemCanceladosCadaUmComSeuExtenso)
{
    QList<QVariantMap> linhas;
    QString erro;
    ASSERT_TRUE(carregarLinhasDocumento(consultaDocumentoSerie("G"), &linhas, &erro)) << erro.toStdString();
    // Three rows have origin G, and the cancelled s2 is left out. Each row also carries the words
    // for its amount and the data of its customer and company.
    ASSERT_EQ(linhas.size(), 2);
    EXPECT_EQ(linhas[0].value("id").toString(), "s1");
    EXPECT_EQ(linhas[1].value("id").toString(), "s3");
    EXPECT_EQ(linhas[0].value("valorporextenso").toString(), "mil reais");
    EXPECT_EQ(linhas[1].value("valorporextenso").toString(), "dois reais e cinquenta centavos");
    EXPECT_EQ(linhas[0].value("pessoa_nome").toString(), "JOÃO DA SILVA");
    EXPECT_EQ(linhas[0].value("pessoa_logradouro").toString(), "AV. BRASIL");
    EXPECT_EQ(linhas[0].value("pessoa_numero").toString(), "55");
    EXPECT_EQ(linhas[0].value("empresa_nome").toString().toStdString(), "PADARIA PÃO QUENTE");
    EXPECT_EQ(linhas[0].value("empresa_municipio").toString(), "SÃO PAULO");

    // A caller's list that still holds a cancelled entry prints without it.
    ASSERT_TRUE(carregarLinhasDocumento({"SELECT * FROM \"lancamentos\" WHERE \"origemid\" = ?", {"G"}}, &linhas));
    EXPECT_EQ(linhas.size(), 2);
    // A cancelled entry asked for by itself is no error: the call succeeds with an empty list.
    ASSERT_TRUE(carregarLinhasDocumento(consultaDocumentoLancamento("s2"), &linhas));
    EXPECT_TRUE(linhas.isEmpty());

    // Several notes printed together: each carries the words of its own amount.
    ASSERT_TRUE(carregarLinhasDocumento(consultaDocumentoSerie("G"), &linhas));
    RelatorioPronto r;
    ASSERT_TRUE(montarDocumento(ModeloDocumento::Promissoria, linhas, &r, &erro)) << erro.toStdString();
    EXPECT_TRUE(r.corpo.contains("mil reais")) << r.corpo.toStdString();
    EXPECT_TRUE(r.corpo.contains("dois reais e cinquenta centavos"));
    EXPECT_TRUE(r.corpo.contains("R$ 1.000,00"));
    EXPECT_TRUE(r.corpo.contains("10/01/2025"));
    EXPECT_EQ(r.corpo.count("pagarei por esta única via"), 2);

    // Row 1 is s3, the second that was loaded. The source gives texts ready to print, so 2.5
    // becomes "R$ 2,50" and the date is written day first.
    const FonteDocumentos fonte(linhas);
    EXPECT_EQ(fonte.texto(1, "valor"), "R$ 2,50");
    EXPECT_EQ(fonte.texto(1, "vencimento"), "10/03/2025");
    EXPECT_EQ(nomesModelosDocumentos(),
              (QStringList{"Carne01", "Carne02", "Carne03", "CarnePix", "Promissoria", "Duplicata"}));
}

TEST_F(Documentos, TextoDoRecibo)
{
    const std::optional<ReciboLancamento> l = carregarReciboLancamento("s1");
    ASSERT_TRUE(l);
    EXPECT_EQ(l->nome, "JOÃO DA SILVA");
    EXPECT_EQ(l->docfin, "123.456.789-09");
    EXPECT_DOUBLE_EQ(l->valor, 1000);
    EXPECT_EQ(l->referente, "Lançamento s1");
    // An id with no entry gives an empty optional.
    EXPECT_FALSE(carregarReciboLancamento("nenhum"));

    DadosRecibo d;
    d.empresa = dadosEmpresaDocumento("E1");
    d.cliente = "JOÃO DA SILVA";
    d.linhaCPF = "CPF: 123.456.789-09";
    d.formaPagamento = "PIX";
    d.valorPago = "R$ 1.500,00";
    d.valorExtenso = "mil e quinhentos reais";
    d.referente = "Parcela 1/3 do carnê de janeiro";
    d.atendente = "ANA";
    d.site = "www.quorvel.com.br";
    d.versao = "1.2.3.4";
    d.impressoEm = QDateTime(QDate(2025, 1, 10), QTime(14, 5, 9));
    // Each centred line gets half of the free width, rounded down, on its left and again on its
    // right. The 18 letters of the shop's name leave 14 of 32, so 7 and 7; the 21 of the street
    // line leave 11, so 5 and 5, and that line is 31 long.
    const QString esperado =
        "       PADARIA PÃO QUENTE       \r\n"
        "    CNPJ: 12.345.678/0001-90    \r\n"
        "     RUA DAS FLORES, N°120     \r\n"
        "Bairro: CENTRO - CEP: 01001-000\r\n"
        "          SÃO PAULO/SP          \r\n"
        "      Fone: (11) 3333-4444      \r\n"
        "IMPRESSO EM 10/01/2025 14:05:09\r\n"
        "      RECIBO DE PAGAMENTO      \r\n"
        "--------------------------------\r\n"
        "Cliente: JOÃO DA SILVA\r\n"
        "CPF: 123.456.789-09\r\n"
        "Forma: PIX\r\n"
        "Valor Pago: R$ 1.500,00\r\n"
        "mil e quinhentos reais\r\n"
        "--------------------------------\r\n"
        "Parcela 1/3 do carnê de janeiro\r\n"
        "--------------------------------\r\n"
        "Atendente: ANA\r\n"
        "--------------------------------\r\n"
        " * Obrigado pela Preferência! * \r\n"
        "         Volte Sempre!         \r\n"
        "--------------------------------\r\n"
        "       www.quorvel.com.br       \r\n"
        "            v1.2.3.4            \r\n";
    EXPECT_EQ(gerarTextoRecibo(32, d).toStdString(), esperado.toStdString());

    // The remaining total prints only when given; long lines wrap to the width.
    d.totalRestante = "R$ 10,00";
    // Forty letters without a blank cannot wrap between words, so they are cut at the width: 32 on
    // one line and 8 on the next.
    d.referente = QString(40, 'x');
    const QString t = gerarTextoRecibo(32, d);
    EXPECT_TRUE(t.contains("Total Restante: R$ 10,00\r\n\r\nAtendente: ANA"));
    EXPECT_TRUE(t.contains(QString(32, 'x') + "\r\n" + QString(8, 'x') + "\r\n"));

    // On a narrow paper the words wrap at blanks: an amount and the postal code stand whole on
    // a line of their own, never cut nor glued to the text before them.
    d.valorPago = "R$ 11.500,00";
    // "Valor Pago: R$ 11.500,00" has 24 characters and cannot fit in 16. "Valor Pago: R$" would,
    // so the blank inside the amount must not be taken as a place to break. The forty letters are
    // still in d and again have to be cut to pass the width check.
    const QStringList estreito = gerarTextoRecibo(16, d).split("\r\n");
    for (const QString& linha : estreito) EXPECT_LE(linha.size(), 16) << linha.toStdString();
    for (const char* inteiro : {"R$ 11.500,00", "01001-000", "R$ 10,00"})
        EXPECT_TRUE(std::any_of(estreito.begin(), estreito.end(),
                                [&](const QString& l) { return l.contains(QString::fromUtf8(inteiro)); }))
            << inteiro;
}

// A booklet's slips name the shop: what its company register leaves empty (a shop that keeps
// its name and address only in the issuer register, an entry with no company) comes from the
// issuer register, with its CNPJ; the customer's address carries its complement.
TEST_F(Documentos, CarneComOEmitenteQuandoAEmpresaNaoTemOsDados)
{
    // The hook stands for the issuer register. It stays set for the whole test, including the last
    // load, where the company's own data must win over it.
    ganchosFinanceiro().dadosEmitente = [] {
        return QVariantMap{{"nome", "LOJA DA ANA LTDA"}, {"docfin", "11222333000181"}, {"fone1", "1133334444"},
                           {"logradouro", "RUA DAS FLORES"}, {"numero", "12"}, {"bairro", "CENTRO"},
                           {"municipio", "SOROCABA"}, {"uf", "SP"}};
    };
    executar("UPDATE \"enderecos\" SET \"complemento\" = 'APTO 3' WHERE \"id\" = 'EP1'");
    // With no company s1 has nowhere to take the shop's data from but the issuer register.
    executar("UPDATE \"lancamentos\" SET \"empresaid\" = NULL WHERE \"id\" = 's1'");
    QList<QVariantMap> linhas;
    QString erro;
    ASSERT_TRUE(carregarLinhasDocumento(consultaDocumentoLancamento("s1"), &linhas, &erro)) << erro.toStdString();
    RelatorioPronto r;
    ASSERT_TRUE(montarDocumento(ModeloDocumento::Carne01, linhas, &r, &erro)) << erro.toStdString();
    EXPECT_TRUE(r.corpo.contains("LOJA DA ANA LTDA")) << r.corpo.toStdString();
    // The phone and the CNPJ are printed as the hook gives them, digits only.
    EXPECT_TRUE(r.corpo.contains("RUA DAS FLORES, 12 - CENTRO - SOROCABA/SP - Fone: 1133334444 - CNPJ: 11222333000181"))
        << r.corpo.toStdString();
    EXPECT_TRUE(r.corpo.contains("AV. BRASIL, 55 APTO 3 - JARDIM")) << r.corpo.toStdString();
    // The company's own register, where it has the data, comes first.
    ASSERT_TRUE(carregarLinhasDocumento(consultaDocumentoLancamento("s3"), &linhas, &erro));
    // s3 kept its company, so its name comes from there although the hook still offers another.
    EXPECT_EQ(linhas[0].value("empresa_nome").toString().toStdString(), "PADARIA PÃO QUENTE");
    // The hooks are global; left in place, this issuer would show up in the tests that run
    // afterwards.
    ganchosFinanceiro().limpar();
}
