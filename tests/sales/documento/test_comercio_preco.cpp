#include "core/ganchos.h"
#include "sales/ganchosVendas.h"
#include "sales/comercioDeTeste.h"
#include "sales/documento/funcaoComercioDivisao.h"
#include "sales/documento/funcaoComercioPreco.h"
#include "sales/documento/funcaoComercioTotais.h"
#include "sales/documento/funcaoComplementosEscolha.h"
#include "sales/impressao/funcaoCupomTexto.h"
#include "sales/impressao/funcaoImpressaoAutomaticaPedido.h"
#include "core/text/formato/funcaoMoeda.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QThread>

#include <algorithm>

namespace {
// A pizza shop: flavours of one category sold whole or in fractions, each with a recipe of
// cheese (kept in stock) and oregano (not kept); a crust group with a mandatory choice whose
// option has its own recipe.
class Pizzaria : public ComercioFixture
{
protected:
    void SetUp() override
    {
        ComercioFixture::SetUp();
        criarTabelasTeste(banco(), {"itensinsumos", "complementos"});
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        executar("INSERT INTO \"categorias\" (\"id\", \"nome\", \"tipo\", \"status\", \"meionome\", \"meiominimo\") "
                 "VALUES ('PIZ', 'PIZZAS', 'produtos', 1, 'Pizza', 2)");
        sabor("cal", "PIZZA CALABRESA", 50);
        sabor("mar", "PIZZA MARGUERITA", 40);
        sabor("fra", "PIZZA FRANGO", 50);
        sabor("por", "PIZZA PORTUGUESA", 50);
        produto("que"); // cheese
        produto("ore", "E1", 1, 0); // oregano, not in stock
        produto("cre"); // cream cheese
        for (const char* s : {"cal", "mar", "fra", "por"}) {
            insumo(QString("r1") + s, QString("p") + s, "pore", 0.01);
            insumo(QString("r2") + s, QString("p") + s, "pque", 0.2);
        }
        // Crusts: one of them, mandatory, offered to the calabresa.
        executar("INSERT INTO \"categorias\" (\"id\", \"nome\", \"tipo\", \"status\", \"minimo\", \"maximo\", \"ordem\") "
                 "VALUES ('BOR', 'BORDAS', 'complementos', 1, 1, 1, 1)");
        produto("cat", "E1", 1, 1, "BOR", 0, 1);
        executar("UPDATE \"itens\" SET \"nome\" = 'BORDA CATUPIRY', \"controlarentrega\" = 1 WHERE \"id\" = 'icat'");
        executar("UPDATE \"itensprecos\" SET \"venda\" = 8, \"compra\" = 3 WHERE \"id\" = 'pcat'");
        insumo("rcat", "pcat", "pcre", 0.1);
        vinculo("k1", "BOR", "pcat", {});
        vinculo("k2", "BOR", {}, "pcal");
        documento("c1", kTipoComercioVenda);
        ASSERT_TRUE(d.abrir());
    }
    void TearDown() override
    {
        limparGanchos();
        QLocale::setDefault(QLocale::c());
        ComercioFixture::TearDown();
    }
    void sabor(const QString& x, const QString& nome, double venda)
    {
        produto(x, "E1", 1, 1, "PIZ");
        executar("UPDATE \"itens\" SET \"nome\" = ?, \"controlarentrega\" = 1, \"comissao\" = 10 WHERE \"id\" = ?",
                 {nome, "i" + x});
        executar("UPDATE \"itensprecos\" SET \"venda\" = ?, \"compra\" = ?, \"nome\" = 'GRANDE' WHERE \"id\" = ?",
                 {venda, venda / 2, "p" + x});
    }
    void insumo(const QString& id, const QString& preco, const QString& insumo, double qtd)
    {
        executar("INSERT INTO \"itensinsumos\" (\"id\", \"precoid\", \"insumoid\", \"quantidade\", \"status\") "
                 "VALUES (?, ?, ?, ?, 1)",
                 {id, preco, insumo, qtd});
    }
    void vinculo(const QString& id, const QString& grupo, const QVariant& preco, const QVariant& produtoPreco,
                 double precoNovo = 0, double quantidade = 1)
    {
        executar("INSERT INTO \"complementos\" (\"id\", \"categoriaid\", \"precoid\", \"produtoprecoid\", \"preconovo\", "
                 "\"quantidade\", \"status\") VALUES (?, ?, ?, ?, ?, ?, 1)",
                 {id, grupo, preco.isNull() ? QVariant(QMetaType(QMetaType::QString)) : preco,
                  produtoPreco.isNull() ? QVariant(QMetaType(QMetaType::QString)) : produtoPreco, precoNovo, quantidade});
    }
    QList<FracaoDivisao> fracoes(const QStringList& itens, bool maior)
    {
        EXPECT_GT(d.carregarCandidatos("PIZ", false), 0);
        for (const QString& item : itens)
            for (const CandidatoDivisao& c : d.candidatosVisiveis("GRANDE", false))
                if (c.itemid == item) EXPECT_EQ(d.incluir(c.id, maior), DivisaoItens::Inclusao::Incluida);
        return d.fracoes();
    }
    // The crust the chooser gives for a line of quantidade units.
    QList<ComplementoLinha> borda(double quantidade)
    {
        QList<GrupoComplemento> grupos;
        EXPECT_TRUE(carregarGruposComplementos(banco(), "pcal", &grupos));
        return complementosEscolhidos(grupos, {{1}}, quantidade);
    }
    LinhaPrecoComercio linha(const QString& id, const QString& item, double qtd = 1)
    {
        LinhaPrecoComercio l;
        l.id = id;
        l.comercioId = "c1";
        l.itemId = "i" + item;
        l.precoId = "p" + item;
        l.quantidade = qtd;
        return l;
    }
    ResultadoLinha gravar(const LinhaPrecoComercio& l, QString* erro = nullptr)
    {
        QString e;
        const ResultadoLinha r = comercioGravarLinhaPreco(l, &e);
        if (erro) *erro = e;
        return r;
    }
    // The document's active lines, "<tipo> <descricao> <quantidade> <vendatotal> <agrupamento>/<linhaorigemid>",
    // ingredient lines last.
    QStringList linhasDoc(const QString& doc = "c1")
    {
        QSqlQuery q(banco());
        q.prepare("SELECT \"tipo\", \"descricao\", \"quantidade\", \"vendatotal\", \"agrupamento\", \"linhaorigemid\", "
                  "\"precoid\" FROM \"comerciositens\" WHERE \"comercioid\" = ? AND \"status\" = 1 "
                  "ORDER BY CASE WHEN \"tipo\" = 3 THEN 1 ELSE 0 END, CASE WHEN \"tipo\" = 3 THEN \"precoid\" ELSE '' END, "
                  "\"datainclusao\"");
        q.addBindValue(doc);
        EXPECT_TRUE(q.exec());
        QStringList r;
        while (q.next())
            r << QStringList{q.value(0).toString(), q.value(0).toInt() == 3 ? q.value(6).toString() : q.value(1).toString(),
                             QString::number(q.value(2).toDouble()), QString::number(q.value(3).toDouble()),
                             q.value(4).toString() + "/" + q.value(5).toString()}
                     .join(' ');
        return r;
    }
    QString idDe(const QString& where)
    {
        return valor("SELECT \"id\" FROM \"comerciositens\" WHERE " + where).toString();
    }
    DivisaoItens d;
};
}

// A pizza in halves with its crust: the header line without value, the fractions and the
// crust tied to it, the ingredients of the pizza's own price for the line and those of the
// crust for the crust; the document total is what the fractions and the crust cost.
TEST_F(Pizzaria, PizzaEmMetadesComBordaEInsumos)
{
    LinhaPrecoComercio l = linha("h1", "cal");
    l.observacao = " *SEM CEBOLA";
    l.fracoes = fracoes({"ical", "imar"}, false);
    l.complementos = borda(1);
    ASSERT_EQ(gravar(l), ResultadoLinha::Gravada);
    const QString borda = idDe("\"precoid\" = 'pcat'");
    EXPECT_EQ(linhasDoc(), QStringList({
                               "4 Pizza GRANDE *SEM CEBOLA 0 0 h1/",
                               "1 BORDA CATUPIRY 1 8 h1/h1",
                               "1 CALABRESA 0.5 25 h1/h1",
                               "1 MARGUERITA 0.5 20 h1/h1",
                               "3 pcre 0.1 0.5 pcat/" + borda,
                               "3 pque 0.2 1 pcal/h1",
                           }));
    const QVariantMap cabecalho = linhaSQL(banco(), "comerciositens", "h1");
    EXPECT_EQ(cabecalho["entrega"].toString(), "SOLICITADO");
    EXPECT_DOUBLE_EQ(cabecalho["comissao"].toDouble(), 0);
    // Each fraction's commission is its share of the item's 10 %.
    EXPECT_DOUBLE_EQ(valor("SELECT SUM(\"comissao\") FROM \"comerciositens\" WHERE \"agrupamento\" = 'h1' "
                           "AND \"tipo\" = 1 AND \"precoid\" <> 'pcat'")
                         .toDouble(),
                     4.5);
    double total = 0;
    EXPECT_TRUE(gravarTotaisComercio(banco(), "c1", {}, nullptr, &total));
    EXPECT_DOUBLE_EQ(arredondarDinheiro(total), 53);
    EXPECT_DOUBLE_EQ(doc("c1")["subtotal"].toDouble(), 53);
}

// Thirds of pizzas priced alike add up to the price, and with the highest price to that
// price, to the cent; a quantity typed on a divided unit still makes one unit of fractions.
TEST_F(Pizzaria, TercosSomamOPreco)
{
    const struct
    {
        QStringList itens;
        bool maior;
        double total;
    } casos[] = {
        {{"ical", "ifra", "ipor"}, false, 50},
        {{"ical", "ifra", "ipor"}, true, 50},
        {{"ical", "imar", "ifra"}, true, 50},
        {{"ical", "imar", "ifra"}, false, 46.67},
    };
    int n = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.itens.join(',').toStdString() + (c.maior ? " maior" : ""));
        const QString id = "t" + QString::number(++n);
        LinhaPrecoComercio l = linha(id, "cal", 2);
        l.fracoes = fracoes(c.itens, c.maior);
        ASSERT_EQ(l.fracoes.size(), 3);
        ASSERT_EQ(gravar(l), ResultadoLinha::Gravada);
        EXPECT_TRUE(dinheiroIgual(
            valor("SELECT SUM(\"vendatotal\") FROM \"comerciositens\" WHERE \"agrupamento\" = ?", {id}).toDouble(), c.total));
        EXPECT_TRUE(quantidadeIgual(
            valor("SELECT SUM(\"quantidade\") FROM \"comerciositens\" WHERE \"agrupamento\" = ? AND \"tipo\" = 1", {id})
                .toDouble(),
            1));
        d.limparFracoes();
    }
}

// An ordinary line: its price typed, its commission, the crust for two pizzas, and the
// ingredients for the two; a purchase line sets the price's purchase price and has no
// commission.
TEST_F(Pizzaria, LinhaComumECompra)
{
    LinhaPrecoComercio l = linha("l1", "cal", 2);
    l.valorUnitario = 45;
    l.complementos = borda(2);
    l.animalId = "A1";
    ASSERT_EQ(gravar(l), ResultadoLinha::Gravada);
    const QString borda = idDe("\"precoid\" = 'pcat'");
    EXPECT_EQ(linhasDoc(), QStringList({"0 PIZZA CALABRESA 2 90 /", "1 BORDA CATUPIRY 2 16 l1/l1",
                                        "3 pcre 0.2 1 pcat/" + borda, "3 pque 0.4 2 pcal/l1"}));
    EXPECT_DOUBLE_EQ(linhaSQL(banco(), "comerciositens", "l1")["comissao"].toDouble(), 9);
    EXPECT_EQ(linhaSQL(banco(), "comerciositens", borda)["entrega"].toString(), "SOLICITADO");
    EXPECT_EQ(linhaSQL(banco(), "comerciositens", "l1")["animalid"].toString(), "A1");

    documento("c2", kTipoComercioCompra);
    LinhaPrecoComercio compra = linha("l2", "que", 3);
    compra.comercioId = "c2";
    compra.valorUnitario = 12.5;
    ASSERT_EQ(gravar(compra), ResultadoLinha::Gravada);
    const QVariantMap lc = linhaSQL(banco(), "comerciositens", "l2");
    EXPECT_DOUBLE_EQ(lc["compraunitario"].toDouble(), 12.5);
    EXPECT_TRUE(lc["comissao"].isNull());
    EXPECT_DOUBLE_EQ(linhaSQL(banco(), "itensprecos", "pque")["compra"].toDouble(), 12.5);
    EXPECT_EQ(linhaSQL(banco(), "itensprecos", "pque")["sincronizado"].toInt(), 0);
}

// A typed unit price counts as typed: 8 at 1,125 are 9,00 (not 8 × 1,13). A purchase whose
// price refuses the new purchase price still gets its line, and the price keeps its own.
TEST_F(Pizzaria, PrecoDigitadoEPrecoDeCompraRecusado)
{
    LinhaPrecoComercio l = linha("l1", "cal", 8);
    l.valorUnitario = 1.125;
    ASSERT_EQ(gravar(l), ResultadoLinha::Gravada);
    EXPECT_DOUBLE_EQ(linhaSQL(banco(), "comerciositens", "l1")["vendatotal"].toDouble(), 9);

    executar("ALTER TABLE \"itensprecos\" ADD CONSTRAINT ck_teste CHECK (\"compra\" < 100)");
    documento("c2", kTipoComercioCompra);
    LinhaPrecoComercio compra = linha("l2", "que", 2);
    compra.comercioId = "c2";
    compra.valorUnitario = 150;
    QString erro;
    ASSERT_EQ(gravar(compra, &erro), ResultadoLinha::Gravada) << erro.toStdString();
    const QVariantMap lc = linhaSQL(banco(), "comerciositens", "l2");
    EXPECT_DOUBLE_EQ(lc["compraunitario"].toDouble(), 150);
    EXPECT_DOUBLE_EQ(lc["compratotal"].toDouble(), 300);
    EXPECT_DOUBLE_EQ(linhaSQL(banco(), "itensprecos", "pque")["compra"].toDouble(), 2);
}

// The set is written whole or not at all: a failure after the product line (here on the
// fractions), a second confirmation of the same line and a closed document leave no line.
TEST_F(Pizzaria, ConjuntoInteiroOuNada)
{
    executar("ALTER TABLE \"comerciositens\" ADD CONSTRAINT ck_teste CHECK (\"tipo\" <> 1 OR \"precoid\" <> 'pmar')");
    LinhaPrecoComercio l = linha("h1", "cal");
    l.fracoes = fracoes({"ical", "imar"}, false);
    l.complementos = borda(1);
    QString erro;
    EXPECT_EQ(gravar(l, &erro), ResultadoLinha::Falhou);
    EXPECT_FALSE(erro.isEmpty());
    EXPECT_EQ(valor("SELECT COUNT(*) FROM \"comerciositens\"").toInt(), 0);

    ASSERT_EQ(gravar(linha("l1", "cal")), ResultadoLinha::Gravada);
    const int antes = valor("SELECT COUNT(*) FROM \"comerciositens\"").toInt();
    LinhaPrecoComercio repetida = linha("l1", "cal");
    repetida.complementos = borda(1);
    EXPECT_EQ(gravar(repetida), ResultadoLinha::Falhou);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM \"comerciositens\"").toInt(), antes);

    documento("c3", kTipoComercioVenda, kStatusComercioFinalizado);
    LinhaPrecoComercio fechado = linha("l3", "cal");
    fechado.comercioId = "c3";
    EXPECT_EQ(gravar(fechado), ResultadoLinha::ComercioFechado);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM \"comerciositens\" WHERE \"comercioid\" = 'c3'").toInt(), 0);
}

// The counter shows a set before its write: the rows it is shown with are the ones stored
// (ingredient lines aside), reading nothing but the register and writing nothing. A sale whose
// header is still queued is taken as an open sale; the refusals are the write's.
TEST_F(Pizzaria, PrevisaoMostraOQueSeGrava)
{
    const auto texto = [](const QVariantMap& m) {
        return QStringList{QString::number(m.value("tipo").toInt()), m.value("descricao").toString(),
                           QString::number(m.value("quantidade").toDouble()),
                           QString::number(m.value("vendatotal").toDouble()),
                           m.value("agrupamento").toString() + "/" + m.value("linhaorigemid").toString()}
            .join(' ');
    };
    documento("c3", kTipoComercioVenda, kStatusComercioFinalizado);
    LinhaPrecoComercio comum = linha("l1", "cal", 2);
    comum.valorUnitario = 45;
    comum.complementos = borda(2);
    LinhaPrecoComercio metades = linha("h1", "cal");
    metades.observacao = " *SEM CEBOLA";
    metades.fracoes = fracoes({"ical", "imar"}, false);
    metades.complementos = borda(1);
    LinhaPrecoComercio semCabecalho = linha("n1", "mar");
    semCabecalho.comercioId = "ainda-na-fila";
    LinhaPrecoComercio fechado = linha("f1", "cal");
    fechado.comercioId = "c3";
    LinhaPrecoComercio semPreco = linha("s1", "cal");
    semPreco.precoId = "pmar";
    LinhaPrecoComercio zero = linha("z1", "cal", 0);
    const struct
    {
        const char* nome;
        LinhaPrecoComercio linha;
        ResultadoLinha previsao;
        QStringList linhas;
    } casos[] = {
        {"comum", comum, ResultadoLinha::Gravada, {"0 PIZZA CALABRESA 2 90 /", "1 BORDA CATUPIRY 2 16 l1/l1"}},
        {"metades", metades, ResultadoLinha::Gravada,
         {"4 Pizza GRANDE *SEM CEBOLA 0 0 h1/", "1 BORDA CATUPIRY 1 8 h1/h1", "1 CALABRESA 0.5 25 h1/h1",
          "1 MARGUERITA 0.5 20 h1/h1"}},
        {"cabeçalho na fila", semCabecalho, ResultadoLinha::Gravada, {"0 PIZZA MARGUERITA 1 40 /"}},
        {"fechado", fechado, ResultadoLinha::ComercioFechado, {}},
        {"preço de outro item", semPreco, ResultadoLinha::NaoEncontrado, {}},
        {"quantidade zero", zero, ResultadoLinha::QuantidadeInvalida, {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        QList<QVariantMap> previstas;
        QString erro;
        ASSERT_EQ(previsaoLinhaPreco(c.linha, kTipoComercioVenda, &previstas, &erro), c.previsao) << erro.toStdString();
        EXPECT_EQ(valor("SELECT COUNT(*) FROM \"comerciositens\"").toInt(), 0);
        if (c.previsao != ResultadoLinha::Gravada) {
            EXPECT_FALSE(erro.isEmpty());
            EXPECT_EQ(gravar(c.linha), c.previsao);
            continue;
        }
        QStringList mostradas;
        for (const QVariantMap& m : previstas) mostradas << texto(m);
        EXPECT_EQ(mostradas, c.linhas);
        EXPECT_EQ(previstas.first().value("id").toString(), c.linha.id);
        if (c.linha.comercioId != "c1") continue;
        ASSERT_EQ(gravar(c.linha), ResultadoLinha::Gravada);
        QStringList gravadas = linhasDoc();
        gravadas.erase(std::remove_if(gravadas.begin(), gravadas.end(), [](const QString& l) { return l.startsWith("3 "); }),
                       gravadas.end());
        EXPECT_EQ(gravadas, c.linhas);
        executar("DELETE FROM \"comerciositens\"");
    }
}

// Two pizzas added in the same second: on the receipt and the tickets each crust follows its
// own pizza, and the fractions their header.
TEST_F(Pizzaria, LinhasDoMesmoSegundoNaoSeMisturam)
{
    criarTabelasTeste(banco(), {"empresas"});
    LinhaPrecoComercio a = linha("a1", "cal");
    a.complementos = borda(1);
    LinhaPrecoComercio b = linha("b1", "cal");
    b.fracoes = fracoes({"ifra", "ipor"}, false);
    b.complementos = borda(1);
    ASSERT_EQ(gravar(b), ResultadoLinha::Gravada);
    ASSERT_EQ(gravar(a), ResultadoLinha::Gravada);
    // The two product lines in the same instant; what they brought keeps its own times.
    executar("UPDATE \"comerciositens\" SET \"datainclusao\" = '2024-01-10 12:00:00' WHERE \"linhaorigemid\" IS NULL");
    DadosCupom dados;
    QString erro;
    ASSERT_TRUE(carregarDadosCupom(banco(), "c1", false, VarianteCupom::Desktop, &dados, &erro)) << erro.toStdString();
    QStringList ordem;
    for (const QVariantMap& i : dados.itens)
        ordem << i.value("descricao").toString() + "@" + i.value("linhaorigemid").toString();
    EXPECT_EQ(ordem, QStringList({"PIZZA CALABRESA@", "BORDA CATUPIRY@a1", "Pizza GRANDE@", "BORDA CATUPIRY@b1",
                                  "FRANGO@b1", "PORTUGUESA@b1"}));
}

// Ingredient lines follow each ingredient's own register and the document type, not the
// order the recipe is read in; the operator's removals in the ingredients tab are kept.
TEST_F(Pizzaria, InsumosPorIngredienteETipo)
{
    // Oregano (not in stock) read before the cheese, then after it: the same line.
    for (const QString& id : {"la", "lb"}) {
        ASSERT_EQ(gravar(linha(id, "cal")), ResultadoLinha::Gravada);
        EXPECT_EQ(valor("SELECT COUNT(*) FROM \"comerciositens\" WHERE \"linhaorigemid\" = ?", {id}).toInt(), 1);
        EXPECT_EQ(valor("SELECT MAX(\"precoid\") FROM \"comerciositens\" WHERE \"linhaorigemid\" = ?", {id}).toString(),
                  "pque");
        executar("DELETE FROM \"itensinsumos\" WHERE \"id\" = 'r1cal'");
        insumo("r1cal", "pcal", "pore", 0.01);
    }
    // A price without a recipe writes nothing; outside production the diagnostic log says so.
    logAtivo = 1;
    ASSERT_EQ(gravar(linha("lq", "que")), ResultadoLinha::Gravada);
    logAtivo = 0;
    EXPECT_EQ(valor("SELECT COUNT(*) FROM \"comerciositens\" WHERE \"linhaorigemid\" = 'lq'").toInt(), 0);
    QString diagnostico;
    for (const QFileInfo& f : QDir(caminho("logs")).entryInfoList({"loginsumo_idLog_*.txt"}, QDir::Files)) {
        QFile arquivo(f.filePath());
        if (arquivo.open(QIODevice::ReadOnly)) diagnostico += QString::fromUtf8(arquivo.readAll());
    }
    EXPECT_TRUE(diagnostico.contains("Nenhum insumo encontrado para o preco #pque")) << diagnostico.toStdString();

    LinhaPrecoComercio semQueijo = linha("l9", "cal");
    semQueijo.insumosMantidos = QStringList{"pore"};
    ASSERT_EQ(gravar(semQueijo), ResultadoLinha::Gravada);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM \"comerciositens\" WHERE \"linhaorigemid\" = 'l9'").toInt(), 0);

    // insumobaixa 1 consumes on productions only; 0 on sales and purchases.
    const struct
    {
        int baixa, tipo;
        bool consome;
    } casos[] = {{1, kTipoComercioVenda, false}, {1, kTipoComercioProducao, true}, {0, kTipoComercioVenda, true},
                 {0, kTipoComercioCompra, true}, {0, kTipoComercioOrcamento, false}, {0, kTipoComercioProducao, false}};
    for (const auto& c : casos) EXPECT_EQ(consomeInsumos(c.baixa, c.tipo), c.consome) << c.baixa << " " << c.tipo;
    executar("UPDATE \"itens\" SET \"insumobaixa\" = 1 WHERE \"id\" = 'ical'");
    ASSERT_EQ(gravar(linha("l10", "cal")), ResultadoLinha::Gravada);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM \"comerciositens\" WHERE \"linhaorigemid\" = 'l10'").toInt(), 0);
}

// The line dialog's ingredients tab: each load holds the recipe of its price alone, whatever
// the operator took out of the one before; a load of a price without a recipe over an empty
// table writes nothing to the work file.
TEST_F(Pizzaria, InsumosDoDialogoRecarregadosPorPreco)
{
    const QSqlDatabase trabalho = d.banco();
    // The file's change counter (its header's bytes 24 to 27), which every commit that writes
    // advances.
    const auto alteracoes = [&] {
        QFile f(d.caminho());
        if (!f.open(QIODevice::ReadOnly)) return QByteArray();
        return f.read(28).mid(24);
    };
    ASSERT_TRUE(carregarInsumosTemp(trabalho, "pcal"));
    QList<InsumoTemp> l = lerInsumosTemp(trabalho);
    ASSERT_EQ(l.size(), 2);
    ASSERT_TRUE(removerInsumoTemp(trabalho, l[0].id));
    EXPECT_EQ(lerInsumosTemp(trabalho).size(), 1);
    ASSERT_TRUE(carregarInsumosTemp(trabalho, "pque"));
    EXPECT_TRUE(lerInsumosTemp(trabalho).isEmpty());
    const QByteArray antes = alteracoes();
    ASSERT_EQ(antes.size(), 4);
    ASSERT_TRUE(carregarInsumosTemp(trabalho, "pque"));
    EXPECT_EQ(alteracoes(), antes);
    ASSERT_TRUE(carregarInsumosTemp(trabalho, "pcat"));
    l = lerInsumosTemp(trabalho);
    ASSERT_EQ(l.size(), 1);
    EXPECT_EQ(l[0].insumoid, "pcre");
    EXPECT_DOUBLE_EQ(l[0].quantidade, 0.1);
    ASSERT_TRUE(carregarInsumosTemp(trabalho, "pcal"));
    EXPECT_EQ(lerInsumosTemp(trabalho).size(), 2);
}

// The groups of several prices read at once are each price's own read alone, in the same
// order, a group two prices share with its options for both.
TEST_F(Pizzaria, GruposDeVariosPrecosDeUmaVez)
{
    produto("ceb", "E1", 1, 1, "PIZ", 0, 1);
    vinculo("k3", "PIZ", "pceb", {});
    vinculo("k5", "BOR", {}, "pmar");
    const auto texto = [](const QList<GrupoComplemento>& grupos) {
        QStringList t;
        for (const GrupoComplemento& g : grupos) {
            QStringList opcoes;
            for (const OpcaoComplemento& o : g.opcoes) opcoes << o.precoid + " " + o.texto();
            t << g.id + ": " + opcoes.join(", ");
        }
        return t.join(" | ");
    };
    const QStringList precos{"pcal", "pmar", "pque"};
    QHash<QString, QList<GrupoComplemento>> juntos;
    ASSERT_TRUE(carregarGruposComplementosPrecos(banco(), precos, &juntos));
    ASSERT_EQ(juntos.size(), 3);
    for (const QString& p : precos) {
        QList<GrupoComplemento> sozinho;
        ASSERT_TRUE(carregarGruposComplementos(banco(), p, &sozinho));
        EXPECT_EQ(texto(juntos.value(p)), texto(sozinho)) << qPrintable(p);
    }
    EXPECT_EQ(juntos.value("pcal").size(), 2);
    EXPECT_EQ(juntos.value("pmar").size(), 2);
}

// The groups of a price, their ways of choosing, captions, prices, minimums and maximums.
TEST_F(Pizzaria, RegrasDoEscolhedor)
{
    // A group of the product's own category, with a free option and a priced one counted twice.
    produto("ceb", "E1", 1, 1, "PIZ", 0, 1);
    produto("bac", "E1", 1, 1, "PIZ", 0, 1);
    vinculo("k3", "PIZ", "pceb", {}, -1);
    vinculo("k4", "PIZ", "pbac", {}, 4.5, 2);
    QList<GrupoComplemento> grupos;
    ASSERT_TRUE(carregarGruposComplementos(banco(), "pcal", &grupos));
    ASSERT_EQ(grupos.size(), 2);
    EXPECT_EQ(grupos[0].titulo("PIZ"), "BORDAS");
    EXPECT_EQ(grupos[1].titulo("PIZ"), "Complementos");
    ASSERT_EQ(grupos[1].opcoes.size(), 2);
    EXPECT_EQ(grupos[1].opcoes[0].texto(), "2x ITEM BAC (R$ 9,00)");
    EXPECT_EQ(grupos[1].opcoes[1].texto(), "ITEM CEB");
    EXPECT_TRUE(complementosObrigatorios(grupos));
    // A flavour without a crust link still gets its category's group, and nothing mandatory.
    ASSERT_TRUE(carregarGruposComplementos(banco(), "pmar", &grupos));
    ASSERT_EQ(grupos.size(), 1);
    EXPECT_FALSE(complementosObrigatorios(grupos));

    const struct
    {
        int minimo, maximo, diversos;
        ModoGrupoComplemento modo;
        QList<int> escolhas;
        bool acimaDoMaximo;
        bool abaixoDoMinimo;
    } casos[] = {
        {1, 1, 0, ModoGrupoComplemento::Radio, {0, 1, 0}, false, false},
        {1, 1, 1, ModoGrupoComplemento::Radio, {0, 0, 0}, false, true},
        {0, 0, 1, ModoGrupoComplemento::Quantidade, {5, 0, 3}, false, false},
        {2, 0, 0, ModoGrupoComplemento::Marcar, {1, 0, 0}, false, true},
        {2, 3, 0, ModoGrupoComplemento::Marcar, {1, 1, 0}, false, false},
        {0, 3, 0, ModoGrupoComplemento::Marcar, {1, 1, 1, 1}, true, false},
        {0, 3, 1, ModoGrupoComplemento::Quantidade, {2, 2}, true, false},
        {0, 0, 0, ModoGrupoComplemento::Marcar, {}, false, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(testing::Message() << c.minimo << "/" << c.maximo << "/" << c.diversos);
        GrupoComplemento g;
        g.nome = "G";
        g.minimo = c.minimo;
        g.maximo = c.maximo;
        g.diversos = c.diversos;
        g.opcoes.resize(4);
        EXPECT_EQ(g.modo(), c.modo);
        const EscolhasComplementos e{c.escolhas};
        EXPECT_EQ(excedeMaximo(g, totalEscolhidoGrupo(e, 0)), c.acimaDoMaximo);
        EXPECT_EQ(grupoAbaixoDoMinimo({g}, e), c.abaixoDoMinimo ? 0 : -1);
        if (c.abaixoDoMinimo) EXPECT_TRUE(mensagemMinimo(g, {}).endsWith("Mínimo: #" + QString::number(c.minimo)));
    }
    GrupoComplemento tres;
    tres.maximo = 3;
    EXPECT_EQ(mensagemMaximo(tres), "Você pode escolher no máximo 3 opções...");

    // 3 of an option counted twice, for 2 pizzas: 12 units at 4.50; the free one at 0.
    ASSERT_TRUE(carregarGruposComplementos(banco(), "pcal", &grupos));
    const QList<ComplementoLinha> l = complementosEscolhidos(grupos, {{0}, {3, 1}}, 2);
    ASSERT_EQ(l.size(), 2);
    EXPECT_DOUBLE_EQ(l[0].quantidade, 12);
    EXPECT_DOUBLE_EQ(l[0].vendaunitario, 4.5);
    EXPECT_DOUBLE_EQ(l[1].quantidade, 2);
    EXPECT_DOUBLE_EQ(l[1].vendaunitario, 0);
}

// The order print runs once per call, on the GUI thread, also when a server's request thread
// asks; without the printing module nothing happens.
TEST_F(Pizzaria, ImpressaoAutomaticaUmaVezNaThreadPrincipal)
{
    impressaoAutomaticaPedido("c1"); // empty hook
    QList<QThread*> threads;
    QStringList pedidos;
    ganchosVendas().imprimirProducaoAutomatica = [&](const QString& id, QString* erro) {
        threads << QThread::currentThread();
        pedidos << id;
        *erro = "sem impressora";
        return false;
    };
    impressaoAutomaticaPedido("c1");
    std::unique_ptr<QThread> servidor(QThread::create([] { impressaoAutomaticaPedido("c2"); }));
    servidor->start();
    while (!servidor->isFinished()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    servidor->wait();
    impressaoAutomaticaPedido("");
    EXPECT_EQ(pedidos, QStringList({"c1", "c2"}));
    for (QThread* t : threads) EXPECT_EQ(t, QCoreApplication::instance()->thread());
}

// The observation list and the fraction names.
TEST(ComercioPrecoTextos, ObservacoesEFracoes)
{
    EXPECT_EQ(quebraAsterisco("A**B* "), QStringList({"A", "", "B", " "}));
    EXPECT_EQ(opcoesObservacao("sem cebola, sem sal#bem passada.|\r\nborda\rcrocante\nx"),
              QStringList({"sem cebola", "sem sal", "bem passada", "borda", "crocante", "x"}));
    EXPECT_TRUE(opcoesObservacao("  ,  ").isEmpty());
    EXPECT_EQ(descricaoFracao("  PIZZA CALABRESA ", "pizza"), "CALABRESA");
    EXPECT_EQ(descricaoFracao("PIZZA CALABRESA", ""), "PIZZA CALABRESA");
}

// A paid extra goes where its line goes: a pizza waiting for the kitchen takes its crust to the
// ticket even when the crust's own item is handed over at once; a line handed over at once
// hands its extra over too, unless the extra's item waits for production or the channel (an
// order server) sends its extras requested.
TEST_F(Pizzaria, ComplementoSegueAProducaoDaLinha)
{
    const struct
    {
        int produtoControla, bordaControla;
        bool solicitados;
        const char* produto;
        const char* borda;
    } casos[] = {
        {1, 0, false, "SOLICITADO", "SOLICITADO"}, {0, 0, false, "ENTREGUE", "ENTREGUE"},
        {0, 1, false, "ENTREGUE", "SOLICITADO"},   {0, 0, true, "ENTREGUE", "SOLICITADO"},
        {1, 1, false, "SOLICITADO", "SOLICITADO"},
    };
    int n = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(n);
        executar("UPDATE \"itens\" SET \"controlarentrega\" = ? WHERE \"id\" = 'ical'", {c.produtoControla});
        executar("UPDATE \"itens\" SET \"controlarentrega\" = ? WHERE \"id\" = 'icat'", {c.bordaControla});
        const QString id = "e" + QString::number(++n);
        LinhaPrecoComercio l = linha(id, "cal");
        l.complementos = borda(1);
        l.complementosSolicitados = c.solicitados;
        ASSERT_EQ(gravar(l), ResultadoLinha::Gravada);
        EXPECT_EQ(valor("SELECT \"entrega\" FROM \"comerciositens\" WHERE \"id\" = ?", {id}).toString(), c.produto);
        EXPECT_EQ(valor("SELECT \"entrega\" FROM \"comerciositens\" WHERE \"linhaorigemid\" = ? AND \"tipo\" = 1", {id}).toString(),
                  c.borda);
    }
}
