// The tab grid, the opening of a tab and the catalogue page of the waiters' phones.
#include "platform/pastaPrograma.h"
#include "servers/comum/logServidor.h"
#include "velmoraFixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>

#include <zlib.h>

using PaginasVelmora = VelmoraFixture;

TEST_F(PaginasVelmora, TheGridShowsFreeAndBusyTabs)
{
    auto t = garcom();
    EXPECT_TRUE(contem(t->corpo("/"), "Nenhum comanda cadastrada ainda..."));

    linha("comandas", {{"empresaid", kEmpresa}, {"numero", 7}, {"status", 1}});
    linha("comandas", {{"empresaid", kEmpresa}, {"numero", 12}, {"status", 1}});
    linha("comandas", {{"empresaid", kEmpresa}, {"numero", 13}, {"status", 0}});
    linha("comandas", {{"empresaid", kOutraEmpresa}, {"numero", 14}, {"status", 1}});
    const QString cliente = pessoa("CARLA CLIENTE", "carla@x.com", "x");
    const QString venda = linha("comercios", {{"empresaid", kEmpresa}, {"tipo", 0}, {"status", 0}, {"comanda", 12}, {"pessoaid", cliente},
                                               {"identificacao", "MESA 3"}, {"total", 1294}});
    // A closed sale and another company's open sale leave their tabs free.
    linha("comercios", {{"empresaid", kEmpresa}, {"tipo", 0}, {"status", 1}, {"comanda", 7}});
    linha("comercios", {{"empresaid", kOutraEmpresa}, {"tipo", 0}, {"status", 0}, {"comanda", 7}});

    const std::string grade = t->corpo("/");
    EXPECT_FALSE(contem(grade, "Nenhum comanda cadastrada"));
    const size_t livre = grade.find("#007");
    const size_t ocupada = grade.find("#012");
    ASSERT_NE(livre, std::string::npos) << grade;
    ASSERT_NE(ocupada, std::string::npos);
    EXPECT_LT(livre, ocupada);
    EXPECT_FALSE(contem(grade, "#013"));
    EXPECT_FALSE(contem(grade, "#014"));
    const std::string cartaoLivre = grade.substr(grade.rfind("<div class=\"col-4\">", livre), 400);
    EXPECT_TRUE(contem(cartaoLivre, "text-bg-success")) << cartaoLivre;
    EXPECT_TRUE(contem(cartaoLivre, "person-plus-fill"));
    EXPECT_TRUE(contem(cartaoLivre, "produtos?c=7\\u0026t=")) << cartaoLivre;
    const std::string cartaoOcupado = grade.substr(grade.rfind("<div class=\"col-4\">", ocupada), 500);
    EXPECT_TRUE(contem(cartaoOcupado, "text-bg-danger"));
    EXPECT_TRUE(contem(cartaoOcupado, "pagamento?id=" + venda.toStdString()));
    // The caption, then the busy tab's total in the shop's money format.
    EXPECT_TRUE(contem(cartaoOcupado, "</h2><div class=\"legenda\">CARLA CLIENTE<br>MESA 3</div><div class=\"total\">R$ 1.294,00</div>"))
        << cartaoOcupado;
    EXPECT_TRUE(contem(grade, "LOJA TESTE <br> JOAO GARCOM <a class=\"sair\" href=\"efetuarlogoff\">Sair</a>"));

    // Opening by number: a free tab goes to the catalogue, a busy one to its payment.
    const std::string livre12 = t->corpo("/comandaabrir?c=7");
    EXPECT_TRUE(contem(livre12, "url=produtos?c=7&amp;t=")) << livre12;
    EXPECT_TRUE(contem(livre12, "Trocando a Comanda..."));
    EXPECT_TRUE(contem(t->corpo("/comandaabrir?c=12"), "url=pagamento?id=" + venda.toStdString()));
    for (const char* ruim : {"/comandaabrir", "/comandaabrir?c=abc", "/comandaabrir?c=-1"})
        EXPECT_TRUE(contem(t->corpo(ruim), "Informe o número da comanda.")) << ruim;
}

TEST_F(PaginasVelmora, CatalogueBlocks)
{
    const QString pizzas = categoria("PIZZAS", 2, "sem cebola, bem passada", 1);
    const QString bebidas = categoria("BEBIDAS", 0, "gelada", 2);
    const QString vazia = categoria("SOBREMESAS", 1, {}, 3);
    linha("categorias", {{"empresaid", kEmpresa}, {"tipo", "produtos"}, {"nome", "OFFLINE"}, {"status", 1}, {"online", 0}});
    const QString calabresa = item(pizzas, "CALABRESA");
    preco(calabresa, "GRANDE", 42);
    preco(calabresa, "MEDIA", 35);
    preco(calabresa, "BROTO", 20);
    preco(item(pizzas, "MUSSARELA"), "GRANDE", 45);
    const QString refri = item(bebidas, "REFRIGERANTE");
    preco(refri, "LATA", 6.5);
    velmora->reconstruirCatalogo();

    auto t = garcom();
    const std::string p = t->corpo("/produtos?c=5");
    EXPECT_TRUE(contem(p, "<h3>PIZZAS</h3>"));
    EXPECT_FALSE(contem(p, "OFFLINE"));
    EXPECT_LT(p.find("<h3>PIZZAS</h3>"), p.find("<h3>BEBIDAS</h3>"));
    // Two notes give two boxes; one note gives none.
    EXPECT_TRUE(contem(p, "<div id=\"obs" + pizzas.toStdString() + "\"><p>"));
    EXPECT_TRUE(contem(p, ">sem cebola</label>"));
    EXPECT_TRUE(contem(p, ">bem passada</label>"));
    EXPECT_TRUE(contem(p, "<div id=\"obs" + bebidas.toStdString() + "\"></div>"));
    // The half-and-half category: a chooser per price name, the link on its cards, one area.
    for (const char* nome : {"GRANDE", "MEDIA", "BROTO"})
        EXPECT_TRUE(contem(p, "id=\"divisaocategoria" + pizzas.toStdString() + nome + "\"")) << nome;
    EXPECT_FALSE(contem(p, "id=\"divisaocategoria" + bebidas.toStdString()));
    size_t links = 0;
    for (size_t i = p.find("Personalizar Meio a Meio"); i != std::string::npos; i = p.find("Personalizar Meio a Meio", i + 1)) ++links;
    EXPECT_EQ(links, 4u);
    size_t areas = 0;
    for (size_t i = p.find("id=\"itensdivisao\""); i != std::string::npos; i = p.find("id=\"itensdivisao\"", i + 1)) ++areas;
    EXPECT_EQ(areas, 1u);
    // One form per item, one card with its templates per price.
    EXPECT_TRUE(contem(p, "<div id=\"" + calabresa.toStdString() + "\" style=\"display:none\">"));
    for (const char* nome : {"CALABRESA GRANDE", "CALABRESA MEDIA", "CALABRESA BROTO"})
        EXPECT_TRUE(contem(p, std::string("<h5 class=\"card-title\">") + nome + " <span class=\"badge bg-success\">")) << nome;
    EXPECT_TRUE(contem(p, "R$ 6,50"));
    EXPECT_TRUE(contem(p, "AVISO: Nenhum produto cadastrado nessa categoria!"));
    EXPECT_FALSE(contem(p, "id=\"divisaocategoria" + vazia.toStdString()));
    // No complement: no block and no script.
    EXPECT_FALSE(contem(p, "obterComplemento"));
    // This waiter may send orders; the cart posts to the order route.
    EXPECT_TRUE(contem(p, "<strong>Enviar Pedido</strong>"));
    EXPECT_TRUE(contem(p, "action=\"/salvarpedido\""));

    // A complement reaches the pages without a rebuild (within the second a read is reused).
    linha("complementos", {{"categoriaid", pizzas}, {"precoid", preco(item(pizzas, "BORDA", 1), "", 9)}, {"status", 1}});
    QElapsedTimer espera;
    espera.start();
    bool chegou = false;
    while (!chegou && espera.elapsed() < 10000) chegou = contem(t->corpo("/produtos"), "function obterComplemento");
    EXPECT_TRUE(chegou);

    // The last page assembled is kept beside the program, with a byte-order mark.
    velmora->catalogo().aguardarArquivo();
    QFile f(caminhoPrograma("qvvendas.html"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray salvo = f.readAll();
    EXPECT_TRUE(salvo.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(salvo.contains("function obterComplemento"));
}

TEST_F(PaginasVelmora, ChangedItemsReachThePhonesAfterARebuild)
{
    const QString c = categoria("LANCHES");
    const QString x = item(c, "X-SALADA");
    preco(x, "", 20);
    preco(item(categoria("PORÇÕES"), "PORÇÃO DE CALABRESA"), "ÚNICO", 40);
    velmora->reconstruirCatalogo();
    auto t = garcom();
    // Names as the register holds them, accents and hyphens too (the tickets print what the
    // page posts).
    EXPECT_TRUE(contem(t->corpo("/produtos"), "X-SALADA"));
    EXPECT_TRUE(contem(t->corpo("/produtos"), "PORÇÃO DE CALABRESA ÚNICO"));
    EXPECT_TRUE(contem(t->corpo("/produtos"), "PORÇÕES"));
    EXPECT_FALSE(velmora->verificarMudancas());

    QString erro;
    ASSERT_TRUE(atualizarLinha(banco(), "itens", x, {{"nome", "X-BURGUER"}}, &erro)) << erro.toStdString();
    EXPECT_TRUE(contem(t->corpo("/produtos"), "X-SALADA")); // cached until the change is seen
    EXPECT_TRUE(velmora->verificarMudancas());
    const std::string p = t->corpo("/produtos");
    EXPECT_TRUE(contem(p, "X-BURGUER"));
    EXPECT_FALSE(contem(p, "X-SALADA"));
}

TEST_F(PaginasVelmora, AUserWithoutTheRightSeesTheWarningInsteadOfTheButton)
{
    auto comDireito = garcom();
    const QString id = funcionario("SEM DIREITO", "sem@loja.com", "abc123");
    auto t = telefone();
    ASSERT_TRUE(t->entrar("sem@loja.com", "abc123"));
    const std::string p = t->corpo("/produtos");
    EXPECT_TRUE(contem(p, "AVISO: Seu login " + id.toStdString() + "!=" + kContaUid.toStdString() + " não permite Enviar Pedidos."));
    EXPECT_FALSE(contem(p, "<strong>Enviar Pedido</strong>"));
    EXPECT_TRUE(contem(comDireito->corpo("/produtos"), "<strong>Enviar Pedido</strong>"));
}

// Names holding markup and quotes, wherever they are written.
TEST_F(PaginasVelmora, ValuesFromTheDatabaseAndTheRequestAreEscapedInEveryPage)
{
    const QString perigo = QStringLiteral("<img src=x onerror=alert(1)>'\"</script><b>");
    const QString c = linha("categorias", {{"empresaid", kEmpresa}, {"tipo", "produtos"}, {"nome", perigo}, {"status", 1}, {"meiominimo", 2},
                                           {"meiomaximo", 2}, {"obs", perigo + ", " + perigo}});
    const QString i = item(c, perigo);
    preco(i, perigo, 10);
    linha("complementos", {{"categoriaid", c}, {"precoid", preco(item(c, perigo, 1), perigo, 2)}, {"status", 1}});
    linha("comandas", {{"empresaid", kEmpresa}, {"numero", 3}, {"status", 1}});
    const QString cliente = pessoa(perigo, "cliente@x.com", "x");
    linha("comercios", {{"empresaid", kEmpresa}, {"tipo", 0}, {"status", 0}, {"comanda", 3}, {"pessoaid", cliente}, {"identificacao", perigo}});
    SessaoGlobal.empresaNome = perigo;
    velmora->reconstruirCatalogo();

    auto t = telefone();
    const std::string recusado = t->post("/efetuarlogin", {{"login", perigo.toStdString()}, {"senha", "x"}})->body;
    funcionario(perigo, "perigo@loja.com", "senha9");
    auto g = telefone();
    ASSERT_TRUE(g->entrar("perigo@loja.com", "senha9"));
    const std::string paginas[] = {recusado, g->corpo("/"), g->corpo("/produtos"), g->corpo("/comandaabrir?c=3")};
    for (const std::string& p : paginas) {
        EXPECT_FALSE(contem(p, "<img src=x")) << p.substr(0, 2000);
        EXPECT_FALSE(contem(p, "</script><b>"));
        EXPECT_FALSE(contem(p, "onerror=alert(1)>'"));
    }
    EXPECT_TRUE(contem(paginas[0], "&lt;img src=x onerror=alert(1)&gt;&#39;&quot;&lt;/script&gt;&lt;b&gt;"));
    EXPECT_TRUE(contem(paginas[1], "&lt;img src=x onerror=alert(1)&gt;")); // the customer and the identification
    // In script text and in onclick the price name is a closed JavaScript string.
    EXPECT_TRUE(contem(paginas[2], "\\u003cimg src=x onerror=alert(1)\\u003e\\u0027\\u0022\\u003c/script\\u003e"));
}

TEST_F(PaginasVelmora, ADatabaseErrorReachesThePageOnlyAsALogNumber)
{
    auto t = garcom();
    QSqlQuery q(banco());
    ASSERT_TRUE(q.exec("DROP TABLE \"comandas\"")) << q.lastError().text().toStdString();
    QStringList log;
    definirSaidaLogServidor([&log](const QString& l) { log << l; });
    const std::string p = t->corpo("/");
    definirSaidaLogServidor({});
    EXPECT_TRUE(contem(p, "Não foi possível ler as comandas agora. Informe ao suporte o código ")) << p;
    for (const char* detalhe : {"SELECT", "Table unknown", "SQL error", "COMANDAS"}) EXPECT_FALSE(contem(p, detalhe)) << detalhe;
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].contains("Comandas: ")) << log[0].toStdString();
}

// The compressed catalogue is the same page as the plain one (link stamps aside).
TEST_F(PaginasVelmora, APhoneThatAcceptsGzipGetsTheSamePageCompressed)
{
    const QString c = categoria("LANCHES", 0, "sem sal, sem gelo");
    preco(item(c, "X-SALADA"), "", 20);
    linha("complementos", {{"categoriaid", c}, {"precoid", preco(item(c, "BACON", 1), "", 3)}, {"status", 1}});
    velmora->reconstruirCatalogo();
    auto t = garcom();
    UsuarioMovel u{"x", "y"};
    const QByteArray direto = velmora->catalogo().montar(&u, "z", true);
    EXPECT_EQ(direto.left(2).toHex(), "1f8b");
    httplib::Client cliente("127.0.0.1", velmora->porta());
    cliente.set_decompress(false);
    auto r = cliente.Get("/produtos", {{"Cookie", t->cookie}, {"Accept-Encoding", "gzip, deflate, br"}});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->get_header_value("Content-Encoding"), "gzip");
    ASSERT_GT(r->body.size(), 2u);
    EXPECT_EQ(QByteArray::fromStdString(r->body.substr(0, 2)).toHex(), "1f8b") << r->body.substr(0, 300);
    std::string plano(r->body.size() * 40 + 1024, '\0');
    z_stream z{};
    ASSERT_EQ(inflateInit2(&z, 16 + 15), Z_OK);
    z.next_in = reinterpret_cast<Bytef*>(r->body.data());
    z.avail_in = uInt(r->body.size());
    z.next_out = reinterpret_cast<Bytef*>(plano.data());
    z.avail_out = uInt(plano.size());
    EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END) << (z.msg ? z.msg : "") << " em " << z.total_out; // the trailer's CRC and length are checked here
    plano.resize(z.total_out);
    inflateEnd(&z);
    // The link stamps, the price ids and the cart's one-time order token differ on every load.
    const QRegularExpression carimbo(QStringLiteral("[0-9A-F]{32}|id-preco[0-9a-f]{32}|pedidotoken\" value=\"[0-9a-f]{32}"));
    const QString comprimida = QString::fromStdString(plano).replace(carimbo, "*");
    const QString normal = QString::fromStdString(t->corpo("/produtos")).replace(carimbo, "*");
    EXPECT_EQ(comprimida, normal);
    EXPECT_TRUE(normal.contains("function obterComplemento"));
}

// A category of one flavour at least and two at most offers the half-and-half, as the order-tab
// web app does; one of one flavour at most does not.
TEST_F(PaginasVelmora, HalfAndHalfFromALeastOfOneFlavour)
{
    const QString esfirras = linha("categorias", {{"empresaid", kEmpresa}, {"tipo", "produtos"}, {"nome", "ESFIRRAS"}, {"status", 1},
                                                  {"meiominimo", 1}, {"meiomaximo", 2}});
    const QString unica = categoria("TORTAS", 1);
    for (const QString& c : {esfirras, unica}) {
        preco(item(c, "CARNE " + c.left(4)), "GRANDE", 12);
        preco(item(c, "QUEIJO " + c.left(4)), "GRANDE", 11);
    }
    velmora->reconstruirCatalogo();
    const std::string p = garcom()->corpo("/produtos?c=2");
    EXPECT_TRUE(contem(p, "id=\"divisaocategoria" + esfirras.toStdString() + "GRANDE\""));
    EXPECT_FALSE(contem(p, "id=\"divisaocategoria" + unica.toStdString()));
}
