// The waiters' pages in headless Chromium at a phone's size, against the real server and
// database.
#include "../navegadorTeste.h"
#include "velmoraFixture.h"

#include <QJsonArray>
#include <QProcess>
#include <QStandardPaths>

class NavegadorVelmora : public VelmoraFixture
{
protected:
    // Runs the script of tests/servers/navegador against this server and answers the JSON
    // line it prints; empty (with what is missing in skip) when chromium, node or
    // puppeteer-core are not installed.
    QJsonObject rodar(const QString& script, QString* skip)
    {
        const FerramentasNavegador f = ferramentasNavegador();
        if (!f.ausente.isEmpty()) {
            *skip = f.ausente;
            return {};
        }
        capturas = QStringLiteral(QV_PASTA_BINARIOS) + "/../capturas-velmora";
        const QJsonObject r = rodarScriptNavegador(f, script, velmora->porta(), capturas);
        // Nothing loaded from outside the server; no script error.
        EXPECT_EQ(r.value("externos").toArray(), QJsonArray()) << QJsonDocument(r.value("externos").toArray()).toJson().toStdString();
        EXPECT_EQ(r.value("erros").toArray(), QJsonArray()) << QJsonDocument(r.value("erros").toArray()).toJson().toStdString();
        return r;
    }
    QString capturas;
};

TEST_F(NavegadorVelmora, LoginTabsACartAndTheOrderAtPhoneSize)
{
    const QString garcomId = pessoa("JOAO GARCOM", "garcom@loja.com", "mesa123");
    ASSERT_TRUE(gravarPermissao(garcomId, "Enviar Pedido do Móvel", true));
    const QString pizzas = categoria("PIZZAS", 2, "sem cebola, bem passada", 1);
    const QString bebidas = categoria("BEBIDAS", 0, {}, 2);
    const QString calabresa = preco(item(pizzas, "CALABRESA"), "GRANDE", 42);
    const QString mussarela = preco(item(pizzas, "MUSSARELA"), "GRANDE", 45);
    const QString lata = preco(item(bebidas, "REFRIGERANTE"), "LATA", 6.5);
    const QString borda = preco(item(pizzas, "BORDA CATUPIRY", 1), "", 9);
    linha("complementos", {{"categoriaid", pizzas}, {"precoid", borda}, {"status", 1}});
    linha("comandas", {{"empresaid", kEmpresa}, {"numero", 12}, {"status", 1}});
    linha("comandas", {{"empresaid", kEmpresa}, {"numero", 13}, {"status", 1}});
    linha("comercios", {{"empresaid", kEmpresa}, {"tipo", 0}, {"status", 0}, {"comanda", 12}, {"identificacao", "MESA 4"}});
    velmora->reconstruirCatalogo();

    QString skip;
    const QJsonObject r = rodar(QStringLiteral("velmora.cjs"), &skip);
    EXIGIR_NAVEGADOR(skip);
    ASSERT_FALSE(r.isEmpty());

    const QJsonArray cartoes = r.value("cartoes").toArray();
    ASSERT_EQ(cartoes.size(), 2);
    EXPECT_TRUE(cartoes[0].toObject().value("classe").toString().contains("text-bg-danger"));
    EXPECT_TRUE(cartoes[0].toObject().value("texto").toString().contains("MESA 4"));
    EXPECT_TRUE(cartoes[1].toObject().value("classe").toString().contains("text-bg-success"));
    EXPECT_EQ(r.value("comanda").toString(), "#13");

    // The form posts the four header fields, then six fields per cart line, in that order.
    const QJsonArray campos = r.value("campos").toArray();
    auto nome = [&](int i) { return campos[i].toArray()[0].toString(); };
    auto valor = [&](int i) { return campos[i].toArray()[1].toString(); };
    // The order's fields in their order, then the session's form token and the cart's order token.
    ASSERT_EQ(campos.size(), 4 + 5 * 6 + 2) << QJsonDocument(campos).toJson().toStdString();
    EXPECT_EQ(nome(campos.size() - 2), "token");
    EXPECT_EQ(nome(campos.size() - 1), "pedidotoken");
    EXPECT_EQ(valor(campos.size() - 1).size(), 32);
    EXPECT_EQ(nome(0), "idfuncionario");
    EXPECT_EQ(nome(1), "comandanumero");
    EXPECT_EQ(valor(1), "13");
    EXPECT_EQ(nome(2), "identificacao");
    EXPECT_EQ(nome(3), "xxxx");
    const char* nomesLinha[] = {"produtoid[]", "precoid[]", "descricao[]", "quantidade[]", "agrupamento[]", "linhaid[]"};
    struct Linha
    {
        QString preco, descricao, quantidade, grupo, id;
    };
    QList<Linha> linhas;
    for (int i = 4; i + 5 < campos.size() - 2; i += 6) {
        for (int k = 0; k < 6; ++k) EXPECT_EQ(nome(i + k), nomesLinha[k]) << i + k;
        linhas.append({valor(i + 1), valor(i + 2), valor(i + 3), valor(i + 4), valor(i + 5)});
    }
    ASSERT_EQ(linhas.size(), 5);
    EXPECT_EQ(linhas[0].preco, calabresa);
    EXPECT_EQ(linhas[0].descricao, "CALABRESA GRANDE (sem cebola)");
    EXPECT_EQ(linhas[0].quantidade, "1");
    EXPECT_EQ(linhas[1].preco, borda); // the complement, in its line's group
    EXPECT_EQ(linhas[1].grupo, linhas[0].grupo);
    EXPECT_EQ(linhas[2].preco, mussarela);
    EXPECT_EQ(linhas[2].descricao, "1/2 MUSSARELA GRANDE");
    EXPECT_EQ(linhas[2].quantidade, "0.500");
    EXPECT_EQ(linhas[3].preco, calabresa);
    EXPECT_EQ(linhas[3].descricao, "1/2 CALABRESA GRANDE");
    EXPECT_EQ(linhas[3].grupo, linhas[2].grupo);
    EXPECT_NE(linhas[2].grupo, linhas[0].grupo);
    EXPECT_EQ(linhas[4].preco, lata);
    EXPECT_EQ(linhas[4].quantidade, "2");
    // Each cart line has an id of its own, shared by the form lines it posts (its complement,
    // a half-and-half's flavours).
    EXPECT_FALSE(linhas[0].id.isEmpty());
    EXPECT_EQ(linhas[1].id, linhas[0].id);
    EXPECT_EQ(linhas[3].id, linhas[2].id);
    EXPECT_NE(linhas[2].id, linhas[0].id);
    EXPECT_NE(linhas[4].id, linhas[2].id);
    const QJsonArray visiveis = r.value("visiveis").toArray();
    ASSERT_EQ(visiveis.size(), 3);
    EXPECT_TRUE(visiveis[1].toString().contains("1/2 MUSSARELA GRANDE + 1/2 CALABRESA GRANDE")) << visiveis[1].toString().toStdString();
    // Each complement shows its price, each line its total, and the cart its sum: the
    // pepperoni with its crust, the half-and-half by the flavours' shares, two cans.
    EXPECT_TRUE(visiveis[0].toString().contains("BORDA") && visiveis[0].toString().contains("R$ 9,00")) << visiveis[0].toString().toStdString();
    EXPECT_TRUE(visiveis[0].toString().contains("R$ 51,00")) << visiveis[0].toString().toStdString();
    EXPECT_EQ(r.value("totalCarrinho").toString(), "Total do carrinho: R$ 107,50");
    EXPECT_GE(r.value("menorAltura").toDouble(), 44.0);

    // Off the air, the server is said not to answer; the order is not said to have arrived, and
    // the cart cannot change until the server says whether it did.
    EXPECT_EQ(r.value("avisoForaDoAr").toString(),
              "O servidor não responde: o pedido não foi confirmado. Verifique a rede ou se o Velmora está aberto. O carrinho foi "
              "mantido e só pode mudar depois que o servidor disser se o pedido chegou; envie de novo, o mesmo pedido não é gravado "
              "duas vezes.");
    EXPECT_TRUE(r.value("removerTravado").toBool());
    // Back on the air the page asks first: it never arrived, so that send can no longer be
    // written, and the cart (kept across the reload) can change again under a new order token.
    EXPECT_EQ(r.value("avisoNaoChegou").toString(),
              "A conexão com o servidor caiu antes da resposta e o pedido não chegou. O carrinho foi mantido; confira e envie de novo.");
    EXPECT_TRUE(r.value("removerLiberado").toBool());
    EXPECT_EQ(r.value("depoisDeRecarregar").toInt(), 3);
    QJsonArray depois = r.value("camposDepois").toArray();
    ASSERT_FALSE(depois.isEmpty());
    ASSERT_FALSE(campos.isEmpty());
    EXPECT_EQ(depois.last().toArray().first().toString(), "pedidotoken");
    EXPECT_NE(depois.last().toArray().last().toString(), campos.last().toArray().last().toString());
    depois.removeLast();
    QJsonArray antes = campos;
    antes.removeLast();
    EXPECT_EQ(depois, antes) << QJsonDocument(depois).toJson(QJsonDocument::Compact).toStdString() << "\n"
                             << QJsonDocument(antes).toJson(QJsonDocument::Compact).toStdString();
    // The answer of the next send was cut: told first that it is still being written, the page
    // keeps the cart locked and asks again; then it learns that the order arrived and shows the
    // tab as it is, its lines there.
    EXPECT_EQ(r.value("avisoGravando").toString(),
              "O pedido chegou ao servidor e ainda está sendo gravado: o carrinho fica como está até a gravação terminar.");
    EXPECT_TRUE(r.value("travadoGravando").toBool());
    EXPECT_GE(r.value("perguntas").toInt(), 2);
    EXPECT_EQ(r.value("avisoPerdido").toString(),
              "A conexão com o servidor caiu antes da resposta, mas o pedido chegou: a comanda 13 está abaixo como ficou.");
    EXPECT_EQ(r.value("paginaDepoisDaQueda").toString(), "/pagamento");
    EXPECT_TRUE(r.value("comandaDepoisDaQueda").toString().contains("CALABRESA GRANDE (sem cebola)"))
        << r.value("comandaDepoisDaQueda").toString().toStdString();
    EXPECT_EQ(r.value("carrinhoDepoisDoEnvio").toInt(), 0);
    // Saved once into tab 13's new sale, each half at its own price.
    QSqlQuery q(banco());
    ASSERT_TRUE(q.exec("SELECT \"total\", (SELECT COUNT(*) FROM \"comerciositens\" l WHERE l.\"comercioid\" = c.\"id\") FROM \"comercios\" c "
                       "WHERE c.\"comanda\" = 13 AND c.\"status\" = 0"));
    ASSERT_TRUE(q.next());
    EXPECT_DOUBLE_EQ(q.value(0).toDouble(), 42 + 9 + 45 / 2.0 + 42 / 2.0 + 2 * 6.5);
    EXPECT_EQ(q.value(1).toInt(), 5);
    q.finish();

    for (const char* c : {"01-login", "02-comandas", "03-catalogo", "04-produto", "05-meio-a-meio", "06-carrinho", "07-resposta-perdida", "08-pedido"})
        EXPECT_TRUE(QFile::exists(capturas + "/" + c + ".png")) << c;
}

// A tab from order to payment, and a delivery from taken to done, through the monitors.
TEST_F(NavegadorVelmora, AnOrderThroughTheKitchenToPaymentAndADelivery)
{
    const QString garcomId = pessoa("JOAO GARCOM", "garcom@loja.com", "mesa123");
    for (const char* d : {"Enviar Pedido do Móvel", "Receber Valores A Vista do Móvel", "Alterar Status para PRODUZIDO", "Alterar Status para ENTREGUE",
                          "Assumir Entrega", "Alterar Status da Entrega"})
        ASSERT_TRUE(gravarPermissao(garcomId, d, true)) << d;
    const QString caixa = linha("caixas", {{"empresaid", kEmpresa}, {"nome", "CAIXA 1"}, {"tipo", "1"}, {"status", 0}});
    linha("lancamentos", {{"empresaid", kEmpresa}, {"caixaid", caixa}, {"operacao", 3}, {"valor", 0}, {"status", 1}, {"categoria", "ABERTURA DE CAIXA"},
                          {"emissao", QDateTime::currentDateTime().addSecs(-3600)}});
    linha("pessoasvinculos", {{"tabela", "caixas"}, {"pessoaid", garcomId}, {"tabelaid", caixa}, {"status", 1}, {"empresaid", kEmpresa}});
    const QString cozinha = linha("locais", {{"empresaid", kEmpresa}, {"nome", "COZINHA"}, {"entrega", 1}, {"status", 1}});
    const QString lanches = categoria("LANCHES");
    preco(linha("itens", {{"empresaid", kEmpresa}, {"categoriaid", lanches}, {"nome", "BAURU"}, {"tipo", 0}, {"status", 1}, {"localid", cozinha}}), "", 20);
    linha("comandas", {{"empresaid", kEmpresa}, {"numero", 21}, {"status", 1}});
    const QString entrega = linha("comercios", {{"empresaid", kEmpresa}, {"tipo", 0}, {"status", 0}, {"comanda", 0}, {"identificacao", "DELIVERY"},
                                                 {"entregastatus", 1}, {"abertura", QDateTime::currentDateTime()}});
    linha("enderecos", {{"origemid", entrega}, {"origemtabela", "comercios"}, {"logradouro", "RUA DAS FLORES"}, {"numero", "12"}, {"status", 1}});
    velmora->reconstruirCatalogo();

    QString skip;
    const QJsonObject r = rodar(QStringLiteral("velmoraPagamento.cjs"), &skip);
    EXIGIR_NAVEGADOR(skip);
    ASSERT_FALSE(r.isEmpty());
    auto valor = [&](const char* chave) { return r.value(chave).toString().toStdString(); };

    EXPECT_EQ(valor("salvo"), "Pedido Recebido com Sucesso!");
    EXPECT_TRUE(contem(valor("monitor"), "#21 - Pedido #")) << valor("monitor");
    EXPECT_TRUE(contem(valor("monitor"), "1 x BAURU"));
    EXPECT_EQ(valor("produzido"), "Status alterado para PRODUZIDO com sucesso!");
    EXPECT_FALSE(r.value("temBotaoProduzido").toBool());
    EXPECT_EQ(valor("entregue"), "Status alterado para ENTREGUE com sucesso!");
    EXPECT_EQ(valor("monitorVazio"), "Nenhum item pendente no momento para este local!");
    EXPECT_EQ(valor("corDaLinha"), "rgb(51, 204, 0)"); // delivered
    EXPECT_EQ(valor("valor"), "20.00");
    // A note of 50 handed over for the 20,00: the calculator showed 30,00, the confirmation books
    // the note with its change and shows it.
    EXPECT_EQ(valor("trocoCalculado"), "30,00");
    EXPECT_EQ(valor("recebido"), "Confirmado o recebimento de R$ 50,00!");
    EXPECT_EQ(valor("troco"), "Troco: R$ 30,00");
    EXPECT_TRUE(contem(valor("livreDepois"), "text-bg-success")) << valor("livreDepois");
    EXPECT_EQ(valor("assumida"), "Entrega atualizada com sucesso!");
    EXPECT_EQ(valor("concluida"), "Entrega atualizada com sucesso!");
    EXPECT_EQ(valor("cabecalho"), "Concluída");

    QSqlQuery q(banco());
    ASSERT_TRUE(q.exec("SELECT c.\"status\", c.\"total\", (SELECT SUM(l.\"valor\") FROM \"lancamentos\" l WHERE l.\"comercioid\" = c.\"id\"), "
                       "(SELECT MIN(i.\"entrega\") FROM \"comerciositens\" i WHERE i.\"comercioid\" = c.\"id\" AND i.\"tipo\" <> 3) "
                       "FROM \"comercios\" c WHERE c.\"comanda\" = 21"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 1);
    EXPECT_DOUBLE_EQ(q.value(1).toDouble(), 20);
    EXPECT_DOUBLE_EQ(q.value(2).toDouble(), 80); // the note's 50,00 and its change of 30,00, each a row
    EXPECT_EQ(q.value(3).toString(), "ENTREGUE");
    q.finish();
    ASSERT_TRUE(q.exec("SELECT \"entregadorid\", \"entregastatus\" FROM \"comercios\" WHERE \"id\" = '" + entrega + "'"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), garcomId);
    EXPECT_EQ(q.value(1).toInt(), 3);
    q.finish();
    for (const char* c : {"11-monitor", "12-pagamento", "13-entregas", "14-entrega-concluida"}) EXPECT_TRUE(QFile::exists(capturas + "/" + c + ".png")) << c;
}
