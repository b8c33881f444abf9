// Payment of a tab from the waiters' pages: the page, the entry it books, the closing of the
// paid sale, and what is refused without writing anything.
#include "velmoraFixture.h"
#include "support/casosPagamento.h"
#include "core/text/formato/funcaoMoeda.h"

#include "support/bancoTeste.h"
#include "support/fusoEstacao.h"
#include "core/text/codigos/funcaoUUID.h"

#include "servers/velmora/pagamentoMovel.h"

#include <QSqlError>
#include <QSqlQuery>

#include <thread>

class PagamentoVelmora : public VelmoraFixture
{
protected:
    void SetUp() override
    {
        VelmoraFixture::SetUp();
        if (HasFatalFailure()) return;
        garcomId = pessoa("JOAO GARCOM", "garcom@loja.com", "mesa123");
        for (const char* d : {"Enviar Pedido do Móvel", "Receber Valores A Vista do Móvel"}) ASSERT_TRUE(gravarPermissao(garcomId, d, true));
        caixa = caixaAberto("CAIXA 1");
        vincular(garcomId, caixa);
        const QString c = categoria("LANCHES");
        // Sold from stock, so the closing writes its movement.
        const QString itemId = linha("itens", {{"empresaid", kEmpresa}, {"categoriaid", c}, {"nome", "RODIZIO"}, {"tipo", 0}, {"status", 1},
                                               {"controlarestoque", 1}});
        rodizio = preco(itemId, "", 50);
        t = telefone();
        ASSERT_TRUE(t->entrar("garcom@loja.com", "mesa123"));
    }
    QString caixaAberto(const QString& nome, int status = 0, const QString& empresa = kEmpresa)
    {
        const QString id = linha("caixas", {{"empresaid", empresa}, {"nome", nome}, {"tipo", "1"}, {"status", status}});
        if (status == 0)
            linha("lancamentos", {{"empresaid", empresa}, {"caixaid", id}, {"operacao", 3}, {"valor", 0}, {"status", 1},
                                  {"categoria", "ABERTURA DE CAIXA"}, {"emissao", QDateTime::currentDateTime().addSecs(-3600)}});
        return id;
    }
    void vincular(const QString& pessoaId, const QString& caixaId)
    {
        linha("pessoasvinculos", {{"tabela", "caixas"}, {"pessoaid", pessoaId}, {"tabelaid", caixaId}, {"status", 1}, {"empresaid", kEmpresa}});
    }
    // An open tab sale of 50.00: one line, so its totals come from its lines.
    QString vendaDe50(int comanda = 5, const QString& empresa = kEmpresa, int status = 0) { return vendaDe(50, comanda, empresa, status); }
    QString vendaDe(double total, int comanda = 5, const QString& empresa = kEmpresa, int status = 0)
    {
        const QString v = linha("comercios", {{"empresaid", empresa}, {"tipo", 0}, {"status", status}, {"comanda", comanda}, {"identificacao", "MESA 2"},
                                              {"subtotal", total}, {"total", total}, {"desconto", 0}, {"acrescimo", 0}, {"servico", 0}, {"frete", 0}});
        linha("comerciositens", {{"id", novoId()}, {"empresaid", empresa}, {"comercioid", v}, {"tipo", 0}, {"precoid", rodizio}, {"descricao", "RODIZIO"},
                                 {"quantidade", 1}, {"vendaunitario", total}, {"vendatotal", total}, {"status", 1}, {"entrega", "SOLICITADO"},
                                 {"datainclusao", QDateTime::currentDateTime()}});
        return v;
    }
    // The payment as the page's form sends it, with the token of the page just read.
    std::string pagar(const QString& venda, const std::string& valor, const std::string& forma = "DINHEIRO", std::optional<QString> caixaId = {},
                      std::string lid = {}, std::string token = {})
    {
        const std::string pagina = t->corpo("/pagamento?id=" + venda.toStdString());
        if (token.empty()) token = tokenDaPagina(pagina);
        if (token.empty()) token = tokenDeOutraVenda();
        httplib::Params p{{"token", token}, {"caixaid", caixaId.value_or(caixa).toStdString()}, {"id", venda.toStdString()}, {"f", forma}, {"v", valor}};
        if (!lid.empty()) p.emplace("lid", lid);
        auto r = t->post("/pagamentoconfirmar", p);
        return r ? r->body : std::string();
    }
    // The session's token read from an open sale's page, for posts about a sale that has none.
    std::string tokenDeOutraVenda()
    {
        if (outra.isEmpty()) outra = vendaDe50(90);
        return tokenDaPagina(t->corpo("/pagamento?id=" + outra.toStdString()));
    }
    QVariantMap um(const QString& sql, const QVariantList& valores = {}) { return primeiraLinha(banco(), sql, valores); }
    // The stock movements of the sale's lines (each under its line's id) and their newest stamp.
    QVariantMap estoqueDaVenda(const QString& venda)
    {
        return um("SELECT COUNT(*) AS n, MAX(e.\"dataupdate\") AS d FROM \"estoques\" e JOIN \"comerciositens\" l ON l.\"id\" = e.\"id\" "
                  "WHERE l.\"comercioid\" = ?",
                  {venda});
    }
    int lancamentos(const QString& venda) { return um("SELECT COUNT(*) AS n FROM \"lancamentos\" WHERE \"comercioid\" = ?", {venda}).value("N").toInt(); }
    int statusVenda(const QString& venda) { return um("SELECT \"status\" FROM \"comercios\" WHERE \"id\" = ?", {venda}).first().toInt(); }

    std::unique_ptr<Telefone> t;
    QString garcomId, caixa, rodizio, outra;
};

TEST_F(PagamentoVelmora, TwoPaymentsCloseTheSaleAndThePageShowsWhatCameIn)
{
    const QString venda = vendaDe50();
    std::string pagina = t->corpo("/pagamento?id=" + venda.toStdString());
    EXPECT_TRUE(contem(pagina, "#5 - Pedido: #" + venda.left(5).toUpper().toStdString())) << pagina;
    EXPECT_TRUE(contem(pagina, "1 x RODIZIO"));
    EXPECT_TRUE(contem(pagina, "(+) Valor Restante: R$ 50,00"));
    EXPECT_TRUE(contem(pagina, "value = '50.00'"));
    // The only open register is chosen already; the line's check is a form, not a link.
    EXPECT_TRUE(contem(pagina, "<option value=\"" + caixa.toStdString() + "\" selected>CAIXA 1</option>")) << pagina;
    EXPECT_TRUE(contem(pagina, "action=\"/status\""));
    EXPECT_FALSE(contem(pagina, "status?pid="));
    EXPECT_FALSE(contem(pagina, "<option value=\"PRAZO\">")); // not without its right

    EXPECT_TRUE(contem(pagar(venda, "30.00"), "Confirmado o recebimento de <strong>R$ 30,00</strong>!"));
    EXPECT_EQ(statusVenda(venda), 0);
    pagina = t->corpo("/pagamento?id=" + venda.toStdString());
    EXPECT_TRUE(contem(pagina, "Total já Recebido: </strong></td><td><strong>R$ 30,00")) << pagina;
    EXPECT_TRUE(contem(pagina, "(+) Valor Restante: R$ 20,00"));

    // The browser's number field sends a point as the decimal separator: "2.500" is 2,50, never
    // 2.500,00 on a tab of 50,00.
    EXPECT_TRUE(contem(pagar(venda, "2.500"), "Confirmado o recebimento de <strong>R$ 2,50</strong>!"));
    EXPECT_EQ(statusVenda(venda), 0);
    EXPECT_TRUE(contem(t->corpo("/pagamento?id=" + venda.toStdString()), "(+) Valor Restante: R$ 17,50"));
    EXPECT_TRUE(contem(pagar(venda, "17,50"), "Confirmado o recebimento"));
    const QVariantMap v = um("SELECT \"status\", \"fechamento\", \"total\" FROM \"comercios\" WHERE \"id\" = ?", {venda});
    EXPECT_EQ(v.value("status").toInt(), 1);
    EXPECT_FALSE(v.value("fechamento").isNull());
    EXPECT_EQ(estoqueDaVenda(venda).value("N").toInt(), 1);
    const QVariantMap e = um("SELECT \"categoria\", \"operacao\", \"documento\", \"descricao\", \"caixaid\", \"funcionarioid\", \"parcela\", \"empresaid\" "
                             "FROM \"lancamentos\" WHERE \"comercioid\" = ? AND \"valor\" = 17.5",
                             {venda});
    const QString codigo = venda.left(5).toUpper();
    EXPECT_EQ(e.value("categoria").toString(), "VENDAS DINHEIRO");
    EXPECT_EQ(e.value("operacao").toInt(), 1);
    EXPECT_EQ(e.value("documento").toString(), codigo);
    EXPECT_EQ(e.value("descricao").toString(), "Recebimento de valores no pedido #" + codigo + ".");
    EXPECT_EQ(e.value("caixaid").toString(), caixa);
    EXPECT_EQ(e.value("funcionarioid").toString(), garcomId);
    EXPECT_EQ(e.value("parcela").toString(), "1/1");
    EXPECT_EQ(e.value("empresaid").toString(), kEmpresa);
    EXPECT_TRUE(contem(t->corpo("/pagamento?id=" + venda.toStdString()), "<h1>Esta negociação já foi finalizada!</h1>"));
}

// Five cents may be let off, and are booked as the sale's rounding; a change entry lowers what
// the page shows as received but not what closes the sale.
TEST_F(PagamentoVelmora, TheFiveCentToleranceAndChange)
{
    struct Caso
    {
        const char* pago;
        int status;
        double desconto;
    };
    for (const Caso& c : {Caso{"49.96", 1, 0.04}, Caso{"49.95", 1, 0.05}, Caso{"49.94", 0, 0}, Caso{"50.40", 1, 0}}) {
        const QString venda = vendaDe50();
        pagar(venda, c.pago);
        EXPECT_EQ(statusVenda(venda), c.status) << c.pago;
        EXPECT_DOUBLE_EQ(um("SELECT \"desconto\" FROM \"comercios\" WHERE \"id\" = ?", {venda}).first().toDouble(), c.desconto) << c.pago;
    }

    const QString venda = vendaDe50();
    linha("lancamentos", {{"empresaid", kEmpresa}, {"comercioid", venda}, {"operacao", 1}, {"valor", 60}, {"status", 1}, {"formadepagamento", "DINHEIRO"},
                          {"categoria", "VENDAS DINHEIRO"}, {"caixaid", caixa}});
    linha("lancamentos", {{"empresaid", kEmpresa}, {"comercioid", venda}, {"operacao", -1}, {"valor", 20}, {"status", 1}, {"formadepagamento", "DINHEIRO"},
                          {"categoria", "TROCO"}, {"caixaid", caixa}});
    const std::string pagina = t->corpo("/pagamento?id=" + venda.toStdString());
    EXPECT_TRUE(contem(pagina, "TROCO: - R$ 20,00")) << pagina;
    EXPECT_TRUE(contem(pagina, "Total já Recebido: </strong></td><td><strong>R$ 40,00"));
    EXPECT_TRUE(contem(pagina, "(+) Valor Restante: R$ 10,00"));
}

// Every refusal books nothing: the sale stays as it was, and a closed sale's stock is never
// written again.
TEST_F(PagamentoVelmora, WhatIsRefusedWritesNothing)
{
    const QString venda = vendaDe50();
    const QString fechado = caixaAberto("CAIXA FECHADO", 1);
    vincular(garcomId, fechado);
    const QString alheio = caixaAberto("CAIXA DE OUTRO"); // open, but not linked to the waiter
    const QString outraEmpresa = caixaAberto("CAIXA OUTRA EMPRESA", 0, kOutraEmpresa);
    vincular(garcomId, outraEmpresa);
    struct Caso
    {
        const char* porque;
        std::string valor, forma;
        std::optional<QString> caixa;
        std::string token;
        const char* mensagem;
    };
    const Caso casos[] = {
        {"sem token", "10", "DINHEIRO", caixa, "x", "A página de pagamento expirou"},
        {"valor zero", "0", "DINHEIRO", caixa, {}, "Informe um valor maior que zero."},
        {"valor negativo", "-5", "DINHEIRO", caixa, {}, "Informe um valor maior que zero."},
        {"valor que não é número", "dez", "DINHEIRO", caixa, {}, "não é um número"},
        {"forma desconhecida", "10", "CHEQUE", caixa, {}, "Escolha a forma de pagamento."},
        {"prazo sem o direito", "10", "PRAZO", caixa, {}, "não permite receber valores a prazo"},
        {"sem caixa", "10", "DINHEIRO", QString(), {}, "Escolha um caixa aberto"},
        {"caixa fechado", "10", "DINHEIRO", fechado, {}, "Este caixa está fechado"},
        {"caixa sem vínculo", "10", "DINHEIRO", alheio, {}, "não pode receber o pagamento"},
        {"caixa de outra empresa", "10", "DINHEIRO", outraEmpresa, {}, "não pode receber o pagamento"},
        // Cash above what is owed is change; a card is never entered above it.
        {"cartão acima do restante", "50.10", "CARTÃO DE CRÉDITO", caixa, {}, "O valor restante"},
    };
    for (const Caso& c : casos) {
        const std::string r = pagar(venda, c.valor, c.forma, c.caixa, {}, c.token);
        EXPECT_TRUE(contem(r, c.mensagem)) << c.porque << "\n" << r;
        EXPECT_FALSE(contem(r, "Confirmado o recebimento")) << c.porque;
    }
    EXPECT_EQ(lancamentos(venda), 0);
    EXPECT_EQ(statusVenda(venda), 0);

    // Sales that are not open, or another company's, take no payment.
    const QString deOutra = vendaDe50(6, kOutraEmpresa);
    const QString cancelada = vendaDe50(7, kEmpresa, -1);
    for (const QString& v : {deOutra, cancelada}) {
        EXPECT_TRUE(contem(pagar(v, "50"), "Esta negociação já foi finalizada!"));
        EXPECT_EQ(lancamentos(v), 0);
        EXPECT_EQ(statusVenda(v), v == cancelada ? -1 : 0);
    }
    // Paid and closed: a later payment neither books nor rewrites its stock.
    pagar(venda, "50");
    ASSERT_EQ(statusVenda(venda), 1);
    const QVariantMap estoque = estoqueDaVenda(venda);
    ASSERT_EQ(estoque.value("N").toInt(), 1);
    EXPECT_TRUE(contem(pagar(venda, "5"), "Esta negociação já foi finalizada!"));
    EXPECT_EQ(lancamentos(venda), 1);
    EXPECT_EQ(estoqueDaVenda(venda), estoque);
}

// A payment on the customer's account, refused on a tab without a customer (the debt would be
// nobody's), and the same form sent twice.
TEST_F(PagamentoVelmora, TermPaymentsAndAFormSentTwice)
{
    ASSERT_TRUE(gravarPermissao(garcomId, "Receber Valores A Prazo do Móvel", true));
    const QString venda = vendaDe50();
    EXPECT_TRUE(contem(t->corpo("/pagamento?id=" + venda.toStdString()), "<option value=\"PRAZO\">PRAZO</option>"));
    EXPECT_TRUE(contem(pagar(venda, "50", "PRAZO"), "Informe o cliente do pagamento a prazo."));
    EXPECT_EQ(lancamentos(venda), 0);
    EXPECT_EQ(statusVenda(venda), 0);
    const QString cliente = pessoa("MARIA CLIENTE", "maria@x.com", "m1");
    executarSQL(banco(), QStringLiteral("UPDATE \"comercios\" SET \"pessoaid\" = ? WHERE \"id\" = ?"), {cliente, venda});
    const std::string lid = novoId().toStdString();
    EXPECT_TRUE(contem(pagar(venda, "20", "PRAZO", {}, lid), "Confirmado o recebimento"));
    EXPECT_TRUE(contem(pagar(venda, "20", "PRAZO", {}, lid), "já tinha sido registrado"));
    EXPECT_EQ(lancamentos(venda), 1);
    const QVariantMap e = um("SELECT \"operacao\", \"categoria\", \"id\", \"pessoaid\" FROM \"lancamentos\" WHERE \"comercioid\" = ?", {venda});
    EXPECT_EQ(e.value("pessoaid").toString(), cliente);
    EXPECT_EQ(e.value("operacao").toInt(), 2);
    EXPECT_EQ(e.value("categoria").toString(), "VENDAS PRAZO");
    EXPECT_EQ(e.value("id").toString().toStdString(), lid);
}

// The register choice: nothing linked is told; only open registers are offered, the only one
// chosen already; the page shows no form to a user without the right to receive.
TEST_F(PagamentoVelmora, TheRegisterChoiceAndTheRightToReceive)
{
    const QString semCaixa = pessoa("ANA", "ana@loja.com", "x");
    EXPECT_TRUE(contem(movelGerarHTMLCaixaSelect({semCaixa, "ANA", {}}).toStdString(), "Nenhum caixa associado à esse funcionário!"));
    const QString segundo = caixaAberto("CAIXA 2");
    vincular(garcomId, segundo);
    vincular(garcomId, caixaAberto("CAIXA 3", 1));
    const std::string escolha = movelGerarHTMLCaixaSelect({garcomId, "JOAO", {}}).toStdString();
    EXPECT_TRUE(contem(escolha, "<option value=\"\" selected>Escolha um Caixa Aberto</option><option value=\"" + segundo.toStdString()
                                    + "\">CAIXA 2</option><option value=\"" + caixa.toStdString() + "\">CAIXA 1</option></select>"))
        << escolha;
    EXPECT_FALSE(contem(escolha, "CAIXA 3"));
    // The administrator may use every open register of the company, linked or not.
    const QString avulso = caixaAberto("CAIXA AVULSO");
    caixaAberto("CAIXA DA OUTRA", 0, kOutraEmpresa);
    const std::string doAdministrador = movelGerarHTMLCaixaSelect({kContaUid, "ADMINISTRADOR", {}}).toStdString();
    for (const QString& c : {caixa, segundo, avulso}) EXPECT_TRUE(contem(doAdministrador, "value=\"" + c.toStdString() + "\"")) << doAdministrador;
    EXPECT_FALSE(contem(doAdministrador, "CAIXA DA OUTRA"));
    EXPECT_FALSE(contem(doAdministrador, "CAIXA 3"));

    ASSERT_TRUE(gravarPermissao(garcomId, "Receber Valores A Vista do Móvel", false));
    const QString venda = vendaDe50();
    const std::string pagina = t->corpo("/pagamento?id=" + venda.toStdString());
    EXPECT_TRUE(contem(pagina, "1 x RODIZIO"));
    EXPECT_FALSE(contem(pagina, "pagamentoconfirmar"));
    EXPECT_TRUE(contem(pagina, "Adicionar"));
    EXPECT_TRUE(contem(t->corpo("/pagamento"), "<h1>Esta negociação já foi finalizada!</h1>"));
}

// Two phones paying halves of one tab at the same moment: both entries, one closing, one
// stock movement per line.
TEST_F(PagamentoVelmora, TwoPhonesPayingAtOnceCloseTheSaleOnce)
{
    const QString venda = vendaDe50();
    const std::string token = tokenDaPagina(t->corpo("/pagamento?id=" + venda.toStdString()));
    ASSERT_FALSE(token.empty());
    std::vector<std::string> respostas(2);
    std::vector<std::thread> fios;
    for (int i = 0; i < 2; ++i)
        fios.emplace_back([&, i] {
            Telefone outro(velmora->porta());
            outro.cookie = t->cookie;
            auto r = outro.post("/pagamentoconfirmar", {{"token", token}, {"caixaid", caixa.toStdString()}, {"id", venda.toStdString()}, {"f", "PIX"},
                                                       {"v", "25"}, {"lid", novoId().toStdString()}});
            respostas[size_t(i)] = r ? r->body : std::string();
        });
    for (auto& f : fios) f.join();
    for (const std::string& r : respostas) EXPECT_TRUE(contem(r, "Confirmado o recebimento de <strong>R$ 25,00</strong>!")) << r;
    EXPECT_EQ(lancamentos(venda), 2);
    EXPECT_EQ(statusVenda(venda), 1);
    EXPECT_EQ(estoqueDaVenda(venda).value("N").toInt(), 1);
}

// Velmora on a PC whose clock reads hours behind the database server's: the tab paid from the
// page is closed, and its payment dated, by the server's clock.
class PagamentoVelmoraRelogio : public EstacaoAtrasadaFixture<PagamentoVelmora> {};

TEST_F(PagamentoVelmoraRelogio, PaidTabClosesByTheServersClock)
{
    const QString venda = vendaDe50();
    verificarFechadaPelaHoraDoServidor(venda, [&] { EXPECT_TRUE(contem(pagar(venda, "50.00"), "Confirmado o recebimento")); });
}

// A session lives as long as its person's access: set inactive, or left without any of the
// phones' rights, the waiter's old cookie pays nothing and opens no page (the consumption
// monitor included), and the session is gone for good; after the server switches company a
// session of the old one opens nothing either.
TEST_F(PagamentoVelmora, ASessionEndsWithItsPersonsAccessAndItsCompany)
{
    const QString venda = vendaDe50();
    const auto situacao = [&](int status) { executarSQL(banco(), "UPDATE \"pessoas\" SET \"status\" = ? WHERE \"id\" = ?", {status, garcomId}); };
    const auto fora = [&](const std::string& pagina) { return contem(pagina, "<h1>Comandas Móvel</h1>") && contem(pagina, "acesso"); };
    ASSERT_TRUE(contem(t->corpo("/monitorconsumo"), "JOAO GARCOM"));

    // The payment form read before, posted after.
    const std::string token = tokenDaPagina(t->corpo("/pagamento?id=" + venda.toStdString()));
    ASSERT_FALSE(token.empty());
    situacao(0);
    auto r = t->post("/pagamentoconfirmar", {{"token", token}, {"caixaid", caixa.toStdString()}, {"id", venda.toStdString()}, {"f", "DINHEIRO"}, {"v", "50.00"}});
    ASSERT_TRUE(r);
    EXPECT_TRUE(fora(r->body)) << r->body;
    EXPECT_EQ(lancamentos(venda), 0);
    EXPECT_EQ(statusVenda(venda), 0);
    situacao(1);
    EXPECT_TRUE(contem(t->corpo("/"), "<h1>Comandas Móvel</h1>"));

    // Every phone right taken away: a customer's standing, and no page.
    ASSERT_TRUE(t->entrar("garcom@loja.com", "mesa123"));
    for (const char* d : {"Enviar Pedido do Móvel", "Receber Valores A Vista do Móvel"}) ASSERT_TRUE(gravarPermissao(garcomId, d, false));
    EXPECT_TRUE(fora(t->corpo("/monitorconsumo")));
    for (const char* d : {"Enviar Pedido do Móvel", "Receber Valores A Vista do Móvel"}) ASSERT_TRUE(gravarPermissao(garcomId, d, true));

    ASSERT_TRUE(t->entrar("garcom@loja.com", "mesa123"));
    SessaoGlobal.empresaId = kOutraEmpresa;
    EXPECT_TRUE(fora(t->corpo("/")));
    SessaoGlobal.empresaId = kEmpresa;
    EXPECT_TRUE(contem(t->corpo("/"), "<h1>Comandas Móvel</h1>"));
    ASSERT_TRUE(t->entrar("garcom@loja.com", "mesa123"));
    EXPECT_TRUE(contem(pagar(venda, "50.00"), "Confirmado o recebimento"));
}

// The one payment rule at the waiters' page: cash above the tab is booked as the tab plus its
// change, and the confirmation shows the change to hand back; any other form above what is
// owed is refused with what is still owed, nothing written.
TEST_F(PagamentoVelmora, EveryFormAboveWhatIsOwedFollowsTheOneRule)
{
    for (const CasoPagamento& c : kCasosPagamento) {
        SCOPED_TRACE(c.nome);
        const QString venda = vendaDe(c.devido);
        const QString forma = QString::fromUtf8(c.forma);
        const std::string r = pagar(venda, QString::number(c.pago, 'f', 2).toStdString(), c.forma);
        const QVariantMap entrada = um("SELECT COUNT(*) AS n, SUM(\"valor\") AS v FROM \"lancamentos\" WHERE \"comercioid\" = ? "
                                       "AND \"categoria\" <> 'TROCO' AND \"operacao\" = 1", {venda});
        const QVariantMap troco = um("SELECT COUNT(*) AS n, SUM(\"valor\") AS v FROM \"lancamentos\" WHERE \"comercioid\" = ? "
                                     "AND \"categoria\" = 'TROCO' AND \"operacao\" = -1 AND \"formadepagamento\" = 'DINHEIRO'", {venda});
        if (!c.aceito) {
            EXPECT_TRUE(contem(r, "O valor restante é R$ 50,00")) << r;
            EXPECT_TRUE(contem(r, "Nenhum valor foi lançado.")) << r;
            EXPECT_EQ(lancamentos(venda), 0);
            continue;
        }
        EXPECT_TRUE(contem(r, "Confirmado o recebimento de <strong>" + floatParaMoeda(c.entrada).toStdString() + "</strong>!")) << r;
        EXPECT_DOUBLE_EQ(entrada.value("V").toDouble(), c.entrada);
        EXPECT_EQ(troco.value("N").toInt(), c.troco > 0 ? 1 : 0);
        EXPECT_DOUBLE_EQ(troco.value("V").toDouble(), c.troco);
        EXPECT_EQ(contem(r, ("Troco: " + floatParaMoeda(c.troco)).toStdString()), c.troco > 0) << r;
        EXPECT_EQ(statusVenda(venda), c.parcial ? 0 : 1);
    }
}

// The change calculator's notes go with the form: the amount owed with the notes handed over
// books the notes and their change, as the counter's calculator does.
TEST_F(PagamentoVelmora, TheNotesOfTheChangeCalculatorAreBookedWithTheirChange)
{
    const QString venda = vendaDe(111.98);
    const std::string pagina = t->corpo("/pagamento?id=" + venda.toStdString());
    httplib::Params p{{"token", tokenDaPagina(pagina)}, {"caixaid", caixa.toStdString()}, {"id", venda.toStdString()}, {"f", "DINHEIRO"},
                      {"v", "111.98"}, {"n", "120,00"}};
    auto r = t->post("/pagamentoconfirmar", p);
    ASSERT_TRUE(r);
    EXPECT_TRUE(contem(r->body, "Troco: R$ 8,02")) << r->body;
    EXPECT_DOUBLE_EQ(um("SELECT SUM(\"valor\") FROM \"lancamentos\" WHERE \"comercioid\" = ? AND \"operacao\" = 1", {venda}).first().toDouble(), 120);
    EXPECT_DOUBLE_EQ(um("SELECT SUM(\"valor\") FROM \"lancamentos\" WHERE \"comercioid\" = ? AND \"categoria\" = 'TROCO'", {venda}).first().toDouble(), 8.02);
    EXPECT_EQ(statusVenda(venda), 1);
}
