// The web app in headless Chromium at a phone's size, against the real server and database.
#include "platform/pastaPrograma.h"
#include "support/pastasTeste.h"
#include "zambrelFixture.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>

namespace {
QString pastaFerramentas()
{
    const QString env = qEnvironmentVariable("QV_PASTA_FERRAMENTAS");
    return env.isEmpty() ? QStringLiteral(QV_PASTA_FERRAMENTAS) : env;
}
}

class NavegadorZambrel : public ZambrelFixture
{
protected:
    QString preco(const QString& itemId, const QString& nome, double venda)
    {
        return linha("itensprecos", {{"itemid", itemId}, {"nome", nome}, {"venda", venda}, {"compra", venda / 3}, {"status", 1}});
    }
    QString item(const QString& categoriaId, const QString& nome, int tipo = 0)
    {
        return linha("itens", {{"empresaid", kEmpresa}, {"categoriaid", categoriaId}, {"nome", nome}, {"tipo", tipo}, {"status", 1}});
    }
};

TEST_F(NavegadorZambrel, LoginOrderAndTheTabAtPhoneSize)
{
    const QString chromium = QStandardPaths::findExecutable("chromium");
    const QString node = QStandardPaths::findExecutable("node");
    if (chromium.isEmpty() || node.isEmpty() || !QFile::exists(pastaFerramentas() + "/node_modules/puppeteer-core/package.json"))
        GTEST_SKIP() << "chromium, node ou puppeteer-core ausente (scripts/setup instala)";
    ASSERT_TRUE(copiarPastaDoBuild(QStringLiteral(QV_PASTA_BINARIOS) + "/comandas", caminho("comandas/")));

    const QString garcom = pessoa("JOAO GARCOM", "garcom@loja.com", "mesa123");
    ASSERT_TRUE(gravarPermissao(garcom, "Enviar Pedido do Móvel", true));
    const QString pizzas = linha("categorias", {{"empresaid", kEmpresa}, {"tipo", "produtos"}, {"nome", "PIZZAS"}, {"status", 1},
                                                {"meiominimo", 2}, {"meiomaximo", 2}, {"ordem", 1}});
    const QString bebidas = linha("categorias", {{"empresaid", kEmpresa}, {"tipo", "produtos"}, {"nome", "BEBIDAS"}, {"status", 1}, {"ordem", 2}});
    preco(item(pizzas, "CALABRESA"), "GRANDE", 42);
    preco(item(pizzas, "MUSSARELA"), "GRANDE", 45);
    const QString refri = preco(item(bebidas, "REFRIGERANTE"), "LATA", 6.5);
    const QString borda = preco(item(pizzas, "BORDA CATUPIRY", 1), "", 9);
    linha("complementos", {{"categoriaid", pizzas}, {"precoid", borda}, {"preconovo", 7}, {"status", 1}});
    linha("comandas", {{"empresaid", kEmpresa}, {"numero", 12}, {"status", 1}});
    linha("comandas", {{"empresaid", kEmpresa}, {"numero", 13}, {"status", 1}});
    const QString venda = linha("comercios", {{"empresaid", kEmpresa}, {"tipo", 0}, {"status", 0}, {"comanda", 12}});
    linha("comerciositens", {{"comercioid", venda}, {"status", 1}, {"tipo", 0}, {"precoid", refri}, {"descricao", "AGUA"},
                             {"quantidade", 2}, {"vendaunitario", 4}, {"vendatotal", 8}});

    const QString capturas = QStringLiteral(QV_PASTA_BINARIOS) + "/../capturas-comandas";
    QDir().mkpath(capturas);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("NODE_PATH", pastaFerramentas() + "/node_modules");
    p.setProcessEnvironment(env);
    p.start(node, {QStringLiteral(QV_PASTA_TESTES_SERVIDORES) + "/navegador/comandas.cjs", "--url",
                   "http://127.0.0.1:" + QString::number(servidor->porta()), "--capturas", capturas, "--chromium", chromium});
    ASSERT_TRUE(p.waitForStarted());
    ASSERT_TRUE(p.waitForFinished(240000)) << "o navegador não terminou";
    const QByteArray saida = p.readAllStandardOutput();
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString() << saida.toStdString();
    const QJsonObject r = QJsonDocument::fromJson(saida.trimmed().split('\n').last()).object();
    ASSERT_FALSE(r.isEmpty()) << saida.toStdString();

    // Half-and-half at the mean of its flavours (43.50, the desktop's rule here) with the
    // complement at its own price (7), and two cans: the cart shows what the tab will hold.
    EXPECT_EQ(r.value("total").toString(), "R$ 63,50");
    const QJsonObject comercio = r.value("pedido").toObject().value("comercio").toObject();
    EXPECT_EQ(comercio.value("comanda").toObject().value("integerValue").toInt(), 12);
    EXPECT_EQ(comercio.value("id").toObject().value("stringValue").toString(), venda);
    const QJsonArray linhas = r.value("pedido").toObject().value("comerciositens").toArray();
    ASSERT_EQ(linhas.size(), 3);
    auto campo = [&](int i, const char* nome) { return linhas[i].toObject().value("document").toObject().value("fields").toObject().value(nome).toObject(); };
    EXPECT_EQ(campo(0, "descricao").value("stringValue").toString(), "1/2 CALABRESA + 1/2 MUSSARELA");
    EXPECT_EQ(campo(0, "vendaunitario").value("doubleValue").toDouble(), 43.5);
    EXPECT_EQ(campo(1, "precoid").value("stringValue").toString(), borda);
    EXPECT_EQ(campo(1, "agrupamento").value("stringValue").toString(), campo(0, "id").value("stringValue").toString());
    EXPECT_EQ(campo(2, "quantidade").value("doubleValue").toDouble(), 2.0);
    EXPECT_EQ(campo(2, "comercioid").value("stringValue").toString(), venda);
    EXPECT_EQ(campo(0, "sabores").value("arrayValue").toObject().value("values").toArray().size(), 2);

    // The order joined the tab's open sale, priced by the server: the tab shows the lines the
    // database holds (the water already there and the three posted), with their total.
    EXPECT_EQ(r.value("statusPedido").toInt(), 200);
    EXPECT_EQ(r.value("aviso").toString(), "Pedido enviado!");
    QStringList mostradas;
    for (const QJsonValue& v : r.value("linhas").toArray()) mostradas << v.toString();
    EXPECT_EQ(mostradas.size(), 4) << mostradas.join(" | ").toStdString();
    EXPECT_TRUE(mostradas.filter("AGUA").size() == 1 && mostradas.filter("1/2 CALABRESA + 1/2 MUSSARELA").size() == 1)
        << mostradas.join(" | ").toStdString();
    EXPECT_EQ(r.value("totalComanda").toString(), "R$ 71,50");
    // Nothing loaded from outside the server; no script error.
    EXPECT_EQ(r.value("externos").toArray(), QJsonArray()) << QJsonDocument(r.value("externos").toArray()).toJson().toStdString();
    EXPECT_EQ(r.value("erros").toArray(), QJsonArray());
    for (const char* c : {"01-login", "02-comandas", "03-item", "04-carrinho", "05-envio", "06-comanda"})
        EXPECT_TRUE(QFile::exists(capturas + "/" + c + ".png")) << c;
}
