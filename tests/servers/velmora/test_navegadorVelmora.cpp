// The waiters' pages in headless Chromium at a phone's size, against the real server and
// database.
#include "velmoraFixture.h"

#include <QJsonArray>
#include <QProcess>
#include <QStandardPaths>

namespace {
QString pastaFerramentas()
{
    const QString env = qEnvironmentVariable("QV_PASTA_FERRAMENTAS");
    return env.isEmpty() ? QStringLiteral(QV_PASTA_FERRAMENTAS) : env;
}
}

using NavegadorVelmora = VelmoraFixture;

TEST_F(NavegadorVelmora, LoginTabsACartAndTheOrderAtPhoneSize)
{
    const QString chromium = QStandardPaths::findExecutable("chromium");
    const QString node = QStandardPaths::findExecutable("node");
    if (chromium.isEmpty() || node.isEmpty() || !QFile::exists(pastaFerramentas() + "/node_modules/puppeteer-core/package.json"))
        GTEST_SKIP() << "chromium, node ou puppeteer-core ausente (scripts/setup instala)";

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

    const QString capturas = QStringLiteral(QV_PASTA_BINARIOS) + "/../capturas-velmora";
    QDir().mkpath(capturas);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("NODE_PATH", pastaFerramentas() + "/node_modules");
    p.setProcessEnvironment(env);
    p.start(node, {QStringLiteral(QV_PASTA_TESTES_SERVIDORES) + "/navegador/velmora.cjs", "--url",
                   "http://127.0.0.1:" + QString::number(velmora->porta()), "--capturas", capturas, "--chromium", chromium});
    ASSERT_TRUE(p.waitForStarted());
    ASSERT_TRUE(p.waitForFinished(240000)) << "o navegador não terminou";
    const QByteArray saida = p.readAllStandardOutput();
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString() << saida.toStdString();
    const QJsonObject r = QJsonDocument::fromJson(saida.trimmed().split('\n').last()).object();
    ASSERT_FALSE(r.isEmpty()) << saida.toStdString();

    const QJsonArray cartoes = r.value("cartoes").toArray();
    ASSERT_EQ(cartoes.size(), 2);
    EXPECT_TRUE(cartoes[0].toObject().value("classe").toString().contains("text-bg-danger"));
    EXPECT_TRUE(cartoes[0].toObject().value("texto").toString().contains("MESA 4"));
    EXPECT_TRUE(cartoes[1].toObject().value("classe").toString().contains("text-bg-success"));
    EXPECT_EQ(r.value("comanda").toString(), "#13");

    // The form posts the four header fields, then five fields per cart line, in that order.
    const QJsonArray campos = r.value("campos").toArray();
    auto nome = [&](int i) { return campos[i].toArray()[0].toString(); };
    auto valor = [&](int i) { return campos[i].toArray()[1].toString(); };
    ASSERT_EQ(campos.size(), 4 + 5 * 5) << QJsonDocument(campos).toJson().toStdString();
    EXPECT_EQ(nome(0), "idfuncionario");
    EXPECT_EQ(nome(1), "comandanumero");
    EXPECT_EQ(valor(1), "13");
    EXPECT_EQ(nome(2), "identificacao");
    EXPECT_EQ(nome(3), "xxxx");
    const char* nomesLinha[] = {"produtoid[]", "precoid[]", "descricao[]", "quantidade[]", "agrupamento[]"};
    struct Linha
    {
        QString preco, descricao, quantidade, grupo;
    };
    QList<Linha> linhas;
    for (int i = 4; i + 4 < campos.size(); i += 5) {
        for (int k = 0; k < 5; ++k) EXPECT_EQ(nome(i + k), nomesLinha[k]) << i + k;
        linhas.append({valor(i + 1), valor(i + 2), valor(i + 3), valor(i + 4)});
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
    const QJsonArray visiveis = r.value("visiveis").toArray();
    ASSERT_EQ(visiveis.size(), 3);
    EXPECT_TRUE(visiveis[1].toString().contains("1/2 MUSSARELA GRANDE + 1/2 CALABRESA GRANDE")) << visiveis[1].toString().toStdString();

    // Saved into tab 13's new sale, each half at its own price.
    EXPECT_EQ(r.value("salvo").toString(), "Pedido Recebido com Sucesso!");
    QSqlQuery q(banco());
    ASSERT_TRUE(q.exec("SELECT \"total\", (SELECT COUNT(*) FROM \"comerciositens\" l WHERE l.\"comercioid\" = c.\"id\") FROM \"comercios\" c "
                       "WHERE c.\"comanda\" = 13 AND c.\"status\" = 0"));
    ASSERT_TRUE(q.next());
    EXPECT_DOUBLE_EQ(q.value(0).toDouble(), 42 + 9 + 45 / 2.0 + 42 / 2.0 + 2 * 6.5);
    EXPECT_EQ(q.value(1).toInt(), 5);
    q.finish();

    // Nothing loaded from outside the server; no script error.
    EXPECT_EQ(r.value("externos").toArray(), QJsonArray()) << QJsonDocument(r.value("externos").toArray()).toJson().toStdString();
    EXPECT_EQ(r.value("erros").toArray(), QJsonArray()) << QJsonDocument(r.value("erros").toArray()).toJson().toStdString();
    for (const char* c : {"01-login", "02-comandas", "03-catalogo", "04-produto", "05-meio-a-meio", "06-carrinho", "07-pedido"})
        EXPECT_TRUE(QFile::exists(capturas + "/" + c + ".png")) << c;
}
