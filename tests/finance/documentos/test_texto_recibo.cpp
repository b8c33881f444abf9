/*
 * Checks the text of a payment receipt, 32 columns wide, against a full expected listing. The
 * fixture writes one company with its address into the embedded database and sets the session's
 * company, user and site. The test then combines these with the payment's own data. The session
 * must be set before the text is generated, because the header and footer depend on it.
 */
#include "core/session/uVariaveisGlobais.h"
#include "core/startup/funcaoVersaoExe.h"
#include "core/text/funcaoQuebraLinha.h"
#include "finance/documentos/funcaoTextoRecibo.h"
#include "support/bancoTeste.h"
#include "support/fixtures.h"
#include "support/tabelasDeTeste.h"

class TextoReciboTeste : public BancoEmbutidoFixture
{
protected:
    void SetUp() override
    {
        BancoEmbutidoFixture::SetUp();
        criarTabelasTeste(banco(), {"empresas", "enderecos"});
        // The row leaves out docfin, which the test relies on to get a receipt without a CNPJ line
        // first.
        executarSQL(banco(), "INSERT INTO \"empresas\" (\"id\", \"nome\", \"fone1\") VALUES ('E1', 'PADARIA PÃO QUENTE', '(11) 2222-1111')");
        executarSQL(banco(), "INSERT INTO \"enderecos\" (\"id\", \"origemid\", \"origemtabela\", \"logradouro\", \"numero\", "
                             "\"bairro\", \"cep\", \"municipio\", \"uf\") VALUES ('d1', 'E1', 'empresas', 'Rua Um', '10', "
                             "'Centro', '13000-000', 'Campinas', 'SP')");
        SessaoGlobal.empresaId = "E1";
        SessaoGlobal.usuarioNome = "BEATRIZ";
        SessaoGlobal.sistemaSite = "www.quorvel.com.br";
    }
};

TEST_F(TextoReciboTeste, ReciboDePagamento)
{
    DadosReciboPagamento r;
    r.reciboCliente = "JOSÉ DAS COUVES";
    r.reciboDocumento = "CPF: 123.456.789-09";
    r.reciboForma = "DINHEIRO";
    r.reciboValorPago = "R$ 150,00";
    r.reciboReferente = "  Parcela 2/3 do pedido #ABCDE  ";
    // Wraps at 32 columns: "cento e cinquenta reais, pagos" has 30 characters, and " em" would
    // make 33.
    r.reciboValorExtenso = "cento e cinquenta reais, pagos em dinheiro vivo";
    // A fixed print time keeps the "IMPRESSO EM" line comparable.
    const QString t = gerarTextoRecibo(banco(), r, 32, QDateTime(QDate(2024, 5, 6), QTime(14, 3, 9)));
    // Pads both sides equally: 7 + 18 + 7 = 32 for the company name.
    const auto lados = [](int n, const QString& t) { return QString(n, ' ') + t + QString(n, ' '); };
    const QString tracos(32, '-');
    const QStringList esperado = {
        "",
        lados(7, "PADARIA PÃO QUENTE"),
        lados(10, "Rua Um, N°10"),
        "Bairro: Centro - CEP: 13000-000",
        lados(10, "Campinas/SP"),
        lados(6, "Fone: (11) 2222-1111"),
        "IMPRESSO EM 06/05/2024 14:03:09",
        lados(6, "RECIBO DE PAGAMENTO"),
        tracos,
        "Cliente: JOSÉ DAS COUVES",
        "CPF: 123.456.789-09",
        "Forma: DINHEIRO",
        "Valor Pago: R$ 150,00",
        "cento e cinquenta reais, pagos",
        "em dinheiro vivo",
        tracos,
        "Parcela 2/3 do pedido #ABCDE",
        tracos,
        "Atendente: BEATRIZ",
        tracos,
        "* Obrigado pela Preferência! *",
        lados(9, "Volte Sempre!"),
        tracos,
        lados(7, "www.quorvel.com.br"),
        centralizarTexto(32, "v" + obterVersaoExe(), " "),
        "",
    };
    EXPECT_EQ(t.split("\r\n").join("\n").toStdString(), esperado.join("\n").toStdString());
    EXPECT_FALSE(t.contains("CNPJ"));

    executarSQL(banco(), "UPDATE \"empresas\" SET \"docfin\" = '12.345.678/0001-90'");
    // Looks for one whole line, since the print time is not fixed here: 4 + 24 + 4 = 32.
    EXPECT_TRUE(gerarTextoRecibo(banco(), r, 32).split("\r\n").contains("    CNPJ: 12.345.678/0001-90    "));
}
