// The production, consumption and delivery monitors of the waiters' pages: what they show,
// and the changes they make only through forms with the session's token.
#include "velmoraFixture.h"

#include "core/text/codigos/funcaoUUID.h"

#include "servers/velmora/monitoresMovel.h"

#include <QSqlError>
#include <QSqlQuery>

// Checks the waiters' monitor pages by fetching them as a logged-in waiter and searching the HTML,
// then reading the database to see what a post stored. SetUp prepares one waiter, one session, one
// kitchen and one product; each test then adds the sales and lines it needs, mixing rows that must
// show with rows that must stay out. Posts go through postar, which takes the form token from a
// page fetched before, so a test opens a page first and posts afterwards. Rights are granted in
// the middle of a test, so the same request is seen refused and then accepted.
class MonitoresVelmora : public VelmoraFixture
{
protected:
    void SetUp() override
    {
        VelmoraFixture::SetUp();
        // An ASSERT that fails in the base SetUp returns only from that method, so without this
        // check the rows below would be written on a fixture that is not ready.
        if (HasFatalFailure()) return;
        garcomId = funcionario("JOAO GARCOM", "garcom@loja.com", "mesa123");
        t = telefone();
        ASSERT_TRUE(t->entrar("garcom@loja.com", "mesa123"));
        cozinha = linha("locais", {{"empresaid", kEmpresa}, {"nome", "COZINHA"}, {"entrega", 1}, {"status", 1}});
        const QString c = categoria("LANCHES");
        // The item's localid ties the product to the kitchen. Its price id is what linhaVenda
        // stores in precoid, and that is how a sale line reaches the kitchen's monitor.
        xsalada = preco(linha("itens", {{"empresaid", kEmpresa}, {"categoriaid", c}, {"nome", "X-SALADA"}, {"status", 1}, {"localid", cozinha}}), "", 20);
    }
    // The session of SetUp is already logged in when this runs, so the tests also show that a new
    // right counts from the next request, without another login. A failed ASSERT leaves only this
    // method; the test goes on, already marked as failed.
    void direitos(std::initializer_list<const char*> lista)
    {
        for (const char* d : lista) ASSERT_TRUE(gravarPermissao(garcomId, d, true)) << d;
    }
    QString venda(int comanda, const QString& identificacao, const QString& empresa = kEmpresa, int status = 0, QVariantMap extra = {})
    {
        // QMap::insert of a whole map replaces the keys present in both, so the values here win
        // over those in extra. Extra can only add columns, such as entregastatus or entregadorid;
        // the company and the status have to come by their own parameters.
        extra.insert({{"empresaid", empresa}, {"tipo", 0}, {"status", status}, {"comanda", comanda}, {"identificacao", identificacao},
                      {"abertura", QDateTime::currentDateTime()}});
        return linha("comercios", extra);
    }
    // The line carries kEmpresa whatever the company of its sale. A line put in a sale of
    // kOutraEmpresa can therefore be kept out only by looking at the sale's company, which is what
    // the tests with the other company rely on.
    QString linhaVenda(const QString& vendaId, const QString& descricao, const QString& entrega = "SOLICITADO", int status = 1,
                       const QDateTime& inclusao = QDateTime::currentDateTime(), int tipo = 0)
    {
        return linha("comerciositens", {{"id", novoId()}, {"empresaid", kEmpresa}, {"comercioid", vendaId}, {"tipo", tipo}, {"precoid", xsalada},
                                        {"descricao", descricao}, {"quantidade", 1}, {"vendaunitario", 20}, {"vendatotal", 20}, {"status", status},
                                        {"entrega", entrega}, {"funcionarioid", garcomId}, {"datainclusao", inclusao}});
    }
    // Table and column are joined into the text because SQL identifiers cannot be bound; only the
    // id is. A NULL column reads as an empty text, which is how the tests recognise a delivery
    // without a courier.
    QString valor(const QString& tabela, const QString& coluna, const QString& id)
    {
        QSqlQuery q(banco());
        q.prepare("SELECT \"" + coluna + "\" FROM \"" + tabela + "\" WHERE \"id\" = ?");
        q.addBindValue(id);
        EXPECT_TRUE(q.exec() && q.next()) << q.lastError().text().toStdString();
        return q.value(0).toString();
    }
    // The fields come by value because the token is added to this copy, so the same Params can be
    // posted again. A request without an answer gives an empty text, and a check for a message
    // then fails.
    std::string postar(const std::string& caminho, httplib::Params campos, const std::string& pagina)
    {
        campos.emplace("token", tokenDaPagina(pagina));
        auto r = t->post(caminho, campos);
        return r ? r->body : std::string();
    }
    static int vezes(const std::string& texto, const std::string& parte)
    {
        int n = 0;
        // The search resumes one character after each match, so overlapping matches would count
        // too; the markup searched for here cannot overlap itself.
        for (size_t i = texto.find(parte); i != std::string::npos; i = texto.find(parte, i + 1)) ++n;
        return n;
    }

    std::unique_ptr<Telefone> t;
    QString garcomId, cozinha, xsalada;
};

TEST_F(MonitoresVelmora, ThePlacesAndTheirLinesOfTheCompanysOpenSalesOnly)
{
    linha("locais", {{"empresaid", kOutraEmpresa}, {"nome", "COZINHA DA OUTRA"}, {"entrega", 1}, {"status", 1}});
    // With entrega 0 the place belongs to the right company and is active, yet must not be offered
    // as a monitor.
    linha("locais", {{"empresaid", kEmpresa}, {"nome", "DEPOSITO"}, {"entrega", 0}, {"status", 1}});
    const std::string locais = t->corpo("/locais");
    // The address is looked for as it stands in the HTML, where the & between parameters is
    // written &amp;.
    EXPECT_TRUE(contem(locais, "pedidos?localid=" + cozinha.toStdString() + "&amp;agruparporpedido=1\" class=\"btn btn-primary btn-lg\">Monitorar COZINHA por Pedidos"))
        << locais;
    EXPECT_TRUE(contem(locais, "Monitorar COZINHA por Itens"));
    EXPECT_FALSE(contem(locais, "DA OUTRA"));
    EXPECT_FALSE(contem(locais, "DEPOSITO"));

    const QString mesa = venda(4, "MESA 4");
    linhaVenda(mesa, "X-SALADA A");
    // Produced but not yet delivered, so it still belongs on the monitor, unlike the delivered and
    // the cancelled lines that follow.
    const QString produzido = linhaVenda(mesa, "X-SALADA B", "PRODUZIDO");
    linhaVenda(mesa, "X-SALADA ENTREGUE", "ENTREGUE");
    linhaVenda(mesa, "X-SALADA CANCELADO", "SOLICITADO", -1);
    linhaVenda(venda(5, "FECHADA", kEmpresa, 1), "X-SALADA DE VENDA FECHADA");
    linhaVenda(venda(6, "OUTRA", kOutraEmpresa), "X-SALADA DA OUTRA EMPRESA");
    linhaVenda(venda(7, "MESA 7"), "X-SALADA C");

    const std::string porPedido = t->corpo("/pedidos?localid=" + cozinha.toStdString() + "&agruparporpedido=1");
    // The delivered line is searched for as ENTREGUE</p> because the bare word also appears on the
    // buttons of the pending lines.
    for (const char* fora : {"ENTREGUE</p>", "CANCELADO", "VENDA FECHADA", "OUTRA EMPRESA"}) EXPECT_FALSE(contem(porPedido, fora)) << fora;
    // One card for each sale with pending lines: tab 4, holding A and B, and tab 7, holding C.
    EXPECT_EQ(vezes(porPedido, "class=\"card border-info\""), 2) << porPedido;
    EXPECT_EQ(vezes(porPedido, "<hr>"), 3 + 2); // one after each line, one before "Voltar", one in the footer
    EXPECT_TRUE(contem(porPedido, "#4 - Pedido #" + mesa.left(5).toUpper().toStdString() + "<br>MESA 4"));
    EXPECT_TRUE(contem(porPedido, "<span class=\"badge bg-danger\">Solicitado</span>"));
    // A produced line is only handed over; the buttons are forms with the token, never links.
    const size_t b = porPedido.find("X-SALADA B");
    // Cuts the page from B's description to the first </p> after its ENTREGUE button, so that a
    // PRODUZIDO button of another line is not taken for B's.
    const std::string cartaoB = porPedido.substr(b, porPedido.find("</p>", porPedido.find("ENTREGUE</button>", b)) - b);
    EXPECT_FALSE(contem(cartaoB, ">PRODUZIDO</button>")) << cartaoB;
    EXPECT_TRUE(contem(cartaoB, "value=\"" + produzido.toStdString() + "\""));
    EXPECT_FALSE(contem(porPedido, "status?pid="));
    EXPECT_FALSE(tokenDaPagina(porPedido).empty());
    // The return address travels in a form field with * where the query has &. It also names
    // entrega=SOLICITADO, which the request did not send.
    EXPECT_TRUE(contem(porPedido, "name=\"url\" value=\"pedidos?localid=" + cozinha.toStdString() + "*entrega=SOLICITADO*agruparporpedido=1\""));

    const std::string porItem = t->corpo("/pedidos?localid=" + cozinha.toStdString() + "&agruparporpedido=0");
    // By item each pending line has a card of its own, so A, B and C give three; the rule after
    // each line is gone and only the two fixed ones remain.
    EXPECT_EQ(vezes(porItem, "class=\"card border-info\""), 3);
    EXPECT_EQ(vezes(porItem, "<hr>"), 2);
    // Without a localid the page gives the empty message, although the kitchen has three pending
    // lines.
    EXPECT_TRUE(contem(t->corpo("/pedidos"), "Nenhum item pendente no momento para este local!"));
}

TEST_F(MonitoresVelmora, ALinesStateChangesOnlyByAFormWithTheTokenAndTheRight)
{
    const QString mesa = venda(4, "MESA 4");
    const QString l = linhaVenda(mesa, "X-SALADA");
    const QString daOutra = linhaVenda(venda(6, "OUTRA", kOutraEmpresa), "X-SALADA DA OUTRA");
    // The token of this one page serves all the valid posts below, so a post does not use it up.
    const std::string pagina = t->corpo("/pedidos?localid=" + cozinha.toStdString() + "&agruparporpedido=1");
    const std::string retorno = "pedidos?localid=" + cozinha.toStdString() + "*entrega=SOLICITADO*agruparporpedido=1";
    const httplib::Params produzir{{"pid", l.toStdString()}, {"status", "PRODUZIDO"}, {"url", retorno}};

    // The token is valid and the line exists, so this refusal comes from the missing right alone.
    // It has to run before direitos.
    EXPECT_TRUE(contem(postar("/status", produzir, pagina), "Você não possui permissão no sistema para alterar o Status para <strong>PRODUZIDO</strong>."));
    direitos({"Alterar Status para PRODUZIDO", "Alterar Status para ENTREGUE"});
    // A link (GET), a post without the token or with another one, an unknown state: nothing changes.
    EXPECT_TRUE(contem(t->corpo("/status?pid=" + l.toStdString() + "&status=PRODUZIDO&url=/"), "Use os botões do monitor"));
    auto semToken = t->post("/status", produzir);
    ASSERT_TRUE(semToken);
    EXPECT_TRUE(contem(semToken->body, "A página expirou."));
    // The last argument is a made-up piece of page from which postar reads a token that is not
    // this session's.
    EXPECT_TRUE(contem(postar("/status", produzir, "name=\"token\" value=\"0123456789abcdef0123456789abcdef\""), "A página expirou."));
    EXPECT_TRUE(contem(postar("/status", {{"pid", l.toStdString()}, {"status", "QUEIMADO"}, {"url", retorno}}, pagina), "Status de produção inválido."));
    // The right and the token are in order here; the line is refused because its sale is the other
    // company's, with the same answer as for a line that does not exist.
    EXPECT_TRUE(contem(postar("/status", {{"pid", daOutra.toStdString()}, {"status", "PRODUZIDO"}, {"url", retorno}}, pagina),
                       "Erro: Item não mais encontrado no Sistema."));
    // Read once after all the refusals, so a change made by any of them would show here.
    EXPECT_EQ(valor("comerciositens", "entrega", l), "SOLICITADO");
    EXPECT_EQ(valor("comerciositens", "entrega", daOutra), "SOLICITADO");

    const std::string feito = postar("/status", produzir, pagina);
    EXPECT_TRUE(contem(feito, "Status alterado para <strong>PRODUZIDO</strong> com sucesso!")) << feito;
    // The way back has become a local link: a slash in front, each * turned into &, and that &
    // escaped for the HTML.
    EXPECT_TRUE(contem(feito, "href=\"/pedidos?localid=" + cozinha.toStdString() + "&amp;entrega=SOLICITADO&amp;agruparporpedido=1\""));
    EXPECT_EQ(valor("comerciositens", "entrega", l), "PRODUZIDO");
    // From the payment page the way back is that page.
    const std::string pago = postar("/status", {{"pid", l.toStdString()}, {"status", "ENTREGUE"}, {"url", "/pagamento?id=" + mesa.toStdString()}}, pagina);
    EXPECT_TRUE(contem(pago, "href=\"/pagamento?id=" + mesa.toStdString() + "\""));
    EXPECT_EQ(valor("comerciositens", "entrega", l), "ENTREGUE");
    // An outside address is never where "Voltar" leads.
    const std::string fora = postar("/status", {{"pid", l.toStdString()}, {"status", "ENTREGUE"}, {"url", "https://golpe.example/x"}}, pagina);
    // Only the link falls back to the start page; the given address must not appear anywhere else
    // in the answer either.
    EXPECT_TRUE(contem(fora, "href=\"/\" class=\"btn btn-secondary btn-lg\">Voltar")) << fora;
    EXPECT_FALSE(contem(fora, "golpe"));
}

TEST_F(MonitoresVelmora, ReturnAddressesStayOnThisServer)
{
    // Only the first two are kept: a name starting with a letter gains a slash and has * turned
    // into &, and a path with a single slash stays as it is. Browsers read // as the start of
    // another host and treat a backslash like a slash, so those forms would leave the server. A
    // scheme is refused in any case of letters and even without slashes, and a line break could
    // start a new header.
    const std::pair<const char*, const char*> casos[] = {
        {"pedidos?localid=ab*entrega=SOLICITADO*agruparporpedido=1", "/pedidos?localid=ab&entrega=SOLICITADO&agruparporpedido=1"},
        {"/pagamento?id=abc", "/pagamento?id=abc"},
        {"", "/"},
        {"https://golpe.example/", "/"},
        {"//golpe.example/", "/"},
        {"/\\golpe.example", "/"},
        {"\\\\golpe.example", "/"},
        {"javascript:alert(1)", "/"},
        {"JaVaScRiPt:alert(1)", "/"},
        {"http:golpe.example", "/"},
        {"/pedidos\r\nSet-Cookie: x=1", "/"},
        {"1pedidos", "/"},
    };
    // Converting the result to std::string makes EXPECT_EQ compare the texts; the expected value
    // is a plain char pointer.
    for (const auto& [entrada, esperado] : casos) EXPECT_EQ(enderecoRetornoLocal(QString::fromUtf8(entrada)).toStdString(), esperado) << entrada;
}

TEST_F(MonitoresVelmora, ConsumptionColoursByTheMinutesSinceTheLastLine)
{
    // Both sides of each limit: success up to 10 minutes, primary from 11 to 15, warning from 16
    // to 25, danger from 26 to 60, dark from 61 on.
    const std::pair<qint64, const char*> cores[] = {{0, "success"}, {10, "success"}, {11, "primary"}, {12, "primary"}, {15, "primary"}, {16, "warning"},
                                                    {25, "warning"}, {26, "danger"}, {60, "danger"}, {61, "dark"}, {600, "dark"}};
    for (const auto& [minutos, cor] : cores) EXPECT_EQ(corMonitorConsumo(minutos).toStdString(), cor) << minutos;

    // Has to come before the first sale is inserted, while there is no open tab to list.
    EXPECT_TRUE(contem(t->corpo("/monitorconsumo"), "Nenhuma venda por Comanda em andamento no momento..."));
    const QDateTime agora = QDateTime::currentDateTime();
    const QString doze = venda(3, "MESA 3");
    linhaVenda(doze, "SUCO", "SOLICITADO", 1, agora.addSecs(-40 * 60));
    // The five extra seconds put the line just past twelve full minutes, away from the edge with
    // eleven. It is newer than the SUCO of forty minutes ago, so it sets the tab's time.
    linhaVenda(doze, "X-SALADA", "SOLICITADO", 1, agora.addSecs(-12 * 60 - 5));
    // Newer than the X-SALADA but cancelled; if it counted, the tab would show about one minute
    // instead of twelve.
    linhaVenda(doze, "CANCELADO DEPOIS", "SOLICITADO", -1, agora.addSecs(-60));
    // A line of tipo 3, newer still, that must neither set the time nor be named as the last item.
    linhaVenda(doze, "INSUMO", "USADO", 1, agora.addSecs(-30), 3);
    linhaVenda(venda(8, "MESA 8"), "AGUA", "SOLICITADO", 1, agora.addSecs(-30 * 60));
    // Number 0 means a sale without a tab, which this monitor leaves out even when it has a recent
    // line.
    linhaVenda(venda(0, "BALCAO"), "SEM COMANDA");
    linhaVenda(venda(9, "OUTRA", kOutraEmpresa), "DA OUTRA");
    venda(11, "SEM ITENS");

    const std::string p = t->corpo("/monitorconsumo");
    for (const char* fora : {"BALCAO", "DA OUTRA", "CANCELADO DEPOIS", "INSUMO"}) EXPECT_FALSE(contem(p, fora)) << fora;
    const size_t semItens = p.find("SEM ITENS"), trinta = p.find("MESA 8"), doze12 = p.find("MESA 3");
    // Only this position needs the check. A missing text gives npos, the largest size_t, so if one
    // of the other two were absent the comparisons below would fail by themselves.
    ASSERT_NE(doze12, std::string::npos) << p;
    // The longest waiting first: a tab without lines, then thirty minutes, then twelve.
    EXPECT_LT(semItens, trinta);
    EXPECT_LT(trinta, doze12);
    EXPECT_TRUE(contem(p, "text-bg-primary\"><h3>12 minutos</h3>")) << p;
    EXPECT_TRUE(contem(p, "text-bg-danger\"><h3>30 minutos</h3>"));
    // The last item is the newest one that counts, not the first ordered nor the cancelled one.
    EXPECT_TRUE(contem(p, "<strong>Último Item:</strong>X-SALADA"));
    EXPECT_FALSE(contem(p, "Atender"));
    direitos({"Enviar Pedido do Móvel"});
    // The right brings a link to the products with the tab's number and name, the name encoded for
    // the address: the space of MESA 3 becomes %20.
    EXPECT_TRUE(contem(t->corpo("/monitorconsumo"), "produtos?c=3&amp;i=MESA%203&amp;t="));
}

TEST_F(MonitoresVelmora, DeliveriesTakenOnlyWithConfirmationFromAnotherCourier)
{
    const QString outro = pessoa("PEDRO MOTOBOY", "pedro@loja.com", "x");
    // Here entregastatus 1 is a delivery still waiting, 2 one in transit and 3 one concluded; 0
    // marks a sale that is no delivery.
    const QString livre = venda(0, "LIVRE", kEmpresa, 0, {{"entregastatus", 1}});
    linha("enderecos", {{"origemid", livre}, {"origemtabela", "comercios"}, {"logradouro", "RUA A"}, {"numero", "10"}, {"bairro", "CENTRO"},
                        {"municipio", "CAMPINAS"}, {"uf", "SP"}, {"cep", "13000000"}, {"status", 1}});
    const QString dele = venda(0, "DO PEDRO", kEmpresa, 0, {{"entregastatus", 2}, {"entregadorid", outro}});
    // This sale and the next two each differ from a listed delivery in one point: closed, of the
    // other company, or with no delivery.
    venda(0, "FECHADA", kEmpresa, 1, {{"entregastatus", 1}});
    venda(0, "DA OUTRA", kOutraEmpresa, 0, {{"entregastatus", 1}});
    venda(0, "SEM ENTREGA", kEmpresa, 0, {{"entregastatus", 0}});

    std::string p = t->corpo("/monitorentregas");
    EXPECT_TRUE(contem(p, "text-bg-danger\">Sem Entregador")) << p;
    EXPECT_TRUE(contem(p, "RUA A N° 10"));
    EXPECT_TRUE(contem(p, " Bairro: CENTRO CAMPINAS/SP CEP: 13000000"));
    // Before the rights are granted, another courier's delivery and the buttons are hidden along
    // with the three sales that never belong here.
    for (const char* fora : {"DO PEDRO", "FECHADA", "DA OUTRA", "SEM ENTREGA", "Assumir Entrega</button>", "Em Trânsito</button>"})
        EXPECT_FALSE(contem(p, fora)) << fora;
    direitos({"Consultar Todas Entregas", "Assumir Entrega", "Alterar Status da Entrega"});
    // Fetched again because the rights change what is shown; the posts below also take their token
    // from this page.
    p = t->corpo("/monitorentregas");
    EXPECT_TRUE(contem(p, "DO PEDRO"));
    EXPECT_TRUE(contem(p, "text-bg-primary\">Em Trânsito"));
    EXPECT_TRUE(contem(p, "Entregador: <br><span class=\"badge bg-primary\">PEDRO MOTOBOY</span>"));
    EXPECT_EQ(vezes(p, "Assumir Entrega</button>"), 1); // only the one without a courier
    EXPECT_FALSE(contem(p, "assumirentrega?cid="));

    EXPECT_TRUE(contem(t->corpo("/assumirentrega?cid=" + livre.toStdString()), "Use os botões do monitor"));
    EXPECT_EQ(valor("comercios", "entregadorid", livre), "");
    // Nobody has this delivery yet, so the first post takes it without a question.
    EXPECT_TRUE(contem(postar("/assumirentrega", {{"cid", livre.toStdString()}}, p), "Entrega atualizada com sucesso!"));
    EXPECT_EQ(valor("comercios", "entregadorid", livre), garcomId);

    // Another courier's delivery: asked first, and nothing changes until confirmed.
    const std::string pergunta = postar("/assumirentrega", {{"cid", dele.toStdString()}}, p);
    EXPECT_TRUE(contem(pergunta, "Esta entrega já foi assumida por <strong>PEDRO MOTOBOY</strong>")) << pergunta;
    EXPECT_EQ(valor("comercios", "entregadorid", dele), outro);
    // Confirmed for a courier who is no longer the one there: asked again.
    EXPECT_TRUE(contem(postar("/assumirentrega", {{"cid", dele.toStdString()}, {"confirmar", "1"}, {"anterior", garcomId.toStdString()}}, p), "já foi assumida"));
    EXPECT_EQ(valor("comercios", "entregadorid", dele), outro);
    // The confirmation holds only while anterior names the courier still stored; now it does, and
    // the delivery changes hands.
    EXPECT_TRUE(contem(postar("/assumirentrega", {{"cid", dele.toStdString()}, {"confirmar", "1"}, {"anterior", outro.toStdString()}}, p),
                       "Entrega atualizada com sucesso!"));
    EXPECT_EQ(valor("comercios", "entregadorid", dele), garcomId);

    // Only the delivery states are stored.
    for (const char* ruim : {"7", "0", "-1", "dois", ""})
        EXPECT_TRUE(contem(postar("/entregastatus", {{"status", ruim}, {"cid", livre.toStdString()}}, p), "Status de entrega inválido.")) << ruim;
    // Still 1 although the delivery was taken above: taking it stores the courier and leaves the
    // state alone.
    EXPECT_EQ(valor("comercios", "entregastatus", livre), "1");
    EXPECT_TRUE(contem(postar("/entregastatus", {{"status", "3"}, {"cid", livre.toStdString()}}, p), "Entrega atualizada com sucesso!"));
    EXPECT_EQ(valor("comercios", "entregastatus", livre), "3");
    EXPECT_TRUE(contem(t->corpo("/monitorentregas"), "text-bg-success\">Concluída"));
}

TEST_F(MonitoresVelmora, ACourierWithoutTheRightsSeesFreeAndOwnDeliveriesOnly)
{
    const QString outro = pessoa("PEDRO MOTOBOY", "pedro@loja.com", "x");
    venda(0, "LIVRE", kEmpresa, 0, {{"entregastatus", 1}});
    venda(0, "MINHA", kEmpresa, 0, {{"entregastatus", 2}, {"entregadorid", garcomId}});
    venda(0, "DO PEDRO", kEmpresa, 0, {{"entregastatus", 2}, {"entregadorid", outro}});
    const std::string p = t->corpo("/monitorentregas");
    EXPECT_TRUE(contem(p, "LIVRE"));
    EXPECT_TRUE(contem(p, "MINHA"));
    EXPECT_FALSE(contem(p, "DO PEDRO"));
    // Without the rights a post changes nothing.
    const QString livre = venda(0, "LIVRE 2", kEmpresa, 0, {{"entregastatus", 1}});
    // Gives the kitchen's monitor a pending line, and with it a form to read a token from; without
    // the rights the deliveries page has no such buttons.
    linhaVenda(venda(4, "MESA 4"), "X-SALADA");
    const std::string comToken = t->corpo("/pedidos?localid=" + cozinha.toStdString() + "&agruparporpedido=1");
    // The token is valid for this session, so what stops the post is the missing right.
    EXPECT_TRUE(contem(postar("/assumirentrega", {{"cid", livre.toStdString()}}, comToken), "não permite assumir entregas"));
    EXPECT_EQ(valor("comercios", "entregadorid", livre), "");
}
