#include "core/access/funcaoPermissoes.h"
#include "core/data/statusComercio.h"
#include "core/ganchos.h"
#include "sales/ganchosVendas.h"
#include "core/records/registroBuffer.h"
#include "core/settings/funcaoConfigINI.h"
#include "core/erros.h"
#include "core/text/formato/funcaoMoeda.h"
#include "registers/estoque/funcaoMovimentarEstoque.h"
#include "sales/comercioDeTeste.h"
#include "sales/documento/entrada/funcaoBalancaEtiqueta.h"
#include "sales/documento/entrada/funcaoBuscarItemCodigo.h"
#include "sales/documento/funcaoComercioDivisao.h"
#include "sales/documento/funcaoComercioItens.h"
#include "sales/documento/funcaoComercioPreco.h"
#include "sales/documento/funcaoComercioStatus.h"
#include "sales/documento/funcaoDocumentoVenda.h"
#include "sales/balcao/funcaoVendaRapida.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QLocale>

#include <functional>
#include <limits>

namespace {
using Tipo = MensagensRoteirizadas::Tipo;

// A pizza shop: a product with a recipe of flour (kept in stock) and salt (not kept), items of
// this company, of none and of another one.
class Itens : public ComercioFixture
{
protected:
    void SetUp() override
    {
        ComercioFixture::SetUp();
        criarTabelasTeste(banco(), {"itensinsumos"});
        etiquetaBalanca() = EtiquetaBalanca{};
        produto("pz");
        produto("far");
        produto("sal", "E1", 1, 0);
        insumo("r1", "ppz", "pfar", 0.15);
        insumo("r2", "ppz", "psal", 0.01);
        SessaoGlobal.usuarioNome = "MARIA";
        documento("c1", kTipoComercioVenda);
    }
    void TearDown() override
    {
        limparGanchos();
        ComercioFixture::TearDown();
    }
    void insumo(const QString& id, const QString& preco, const QString& insumo, double qtd, int status = 1)
    {
        executar("INSERT INTO \"itensinsumos\" (\"id\", \"precoid\", \"insumoid\", \"quantidade\", \"status\") "
                 "VALUES (?, ?, ?, ?, ?)",
                 {id, preco, insumo, qtd, status});
    }
    void barras(const QString& tabela, const QString& id, const QString& codigo)
    {
        executar("UPDATE \"" + tabela + "\" SET \"barras\" = ? WHERE \"id\" = ?", {codigo, id});
    }
    ResultadoLinha incluir(const QString& linha, const QString& item, double qtd, const QString& doc = "c1",
                           const QString& codigo = {})
    {
        LinhaProdutoComercio l;
        l.id = linha;
        l.comercioId = doc;
        l.itemId = item;
        l.barras = codigo;
        l.quantidade = qtd;
        QString erro;
        const ResultadoLinha r = comercioIncluirLinha(l, &erro);
        EXPECT_TRUE(r != ResultadoLinha::Falhou) << erro.toStdString();
        return r;
    }
    // The active ingredient lines of a document, "<price> <quantity>".
    QStringList insumosAtivos(const QString& doc = "c1")
    {
        QSqlQuery q(banco());
        q.prepare("SELECT \"precoid\", \"quantidade\" FROM \"comerciositens\" WHERE \"comercioid\" = ? AND \"tipo\" = 3 "
                  "AND \"status\" = 1 ORDER BY \"precoid\", \"quantidade\"");
        q.addBindValue(doc);
        EXPECT_TRUE(q.exec());
        QStringList r;
        while (q.next()) r << q.value(0).toString() + " " + QString::number(q.value(1).toDouble());
        return r;
    }
};
}

// The label layout with the default and other rules; the check digit is not verified, and a
// value field that is not five digits is an error.
TEST_F(Itens, EtiquetaDaBalanca)
{
    const struct Caso
    {
        const char* codigo;
        const char* prefixo;
        int digitos;
        int tipo;
        bool lida;
        const char* produto;
        double preco;
        double quantidade;
    } casos[] = {
        {"2000123010000", "2", 6, kEtiquetaPreco, true, "000123", 10.00, 0},
        {"2000123010009", "2", 6, kEtiquetaPreco, true, "000123", 10.00, 0}, // wrong check digit
        {"2000123005007", "2", 6, kEtiquetaPeso, true, "000123", 0, 0.5},
        {"2000123999990", "2", 6, kEtiquetaPeso, true, "000123", 0, 99.999},
        {"2112345012345", "21", 5, kEtiquetaPreco, true, "12345", 12.34, 0},
        {"2001230010000", "2", 4, kEtiquetaPreco, true, "0012", 10.00, 0}, // position 7 ignored
        {"3000123010000", "2", 6, kEtiquetaPreco, false, "", 0, 0},  // another prefix
        {"200012301000", "2", 6, kEtiquetaPreco, false, "", 0, 0},   // 12 characters
        {"20001230100001", "2", 6, kEtiquetaPreco, false, "", 0, 0}, // 14 characters
        {"", "2", 6, kEtiquetaPreco, false, "", 0, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.codigo);
        EtiquetaBalanca& e = etiquetaBalanca();
        e = EtiquetaBalanca{};
        e.etiquetaPrefixo = c.prefixo;
        e.etiquetaDigitos = c.digitos;
        e.etiquetaTipo = c.tipo;
        e.etiquetaPreco = 7;
        e.etiquetaQuantidade = 7;
        balancaEtiquetaInterpretar(c.codigo);
        EXPECT_EQ(e.etiquetaLida, c.lida);
        EXPECT_EQ(e.etiquetaCodigo, c.produto);
        // A label sets only its own value; the other keeps what it held.
        if (c.lida && c.tipo == kEtiquetaPreco) {
            EXPECT_DOUBLE_EQ(e.etiquetaPreco, c.preco);
            EXPECT_DOUBLE_EQ(e.etiquetaQuantidade, 7);
        } else if (c.lida) {
            EXPECT_DOUBLE_EQ(e.etiquetaQuantidade, c.quantidade);
            EXPECT_DOUBLE_EQ(e.etiquetaPreco, 7);
        } else {
            EXPECT_DOUBLE_EQ(e.etiquetaPreco, 0);
            EXPECT_DOUBLE_EQ(e.etiquetaQuantidade, 0);
        }
    }
    etiquetaBalanca() = EtiquetaBalanca{};
    for (const char* ruim : {"2000123A10000", "2000123 10000", "2000123-10000"})
        EXPECT_THROW(balancaEtiquetaInterpretar(ruim), ErroConversao) << ruim;
}

// The rules come from balancas.ini beside the program, and go back there.
TEST_F(Itens, RegrasDaEtiquetaNoArquivo)
{
    balancaEtiquetaCarregar();
    EXPECT_EQ(etiquetaBalanca().etiquetaPrefixo, "2");
    EXPECT_EQ(etiquetaBalanca().etiquetaDigitos, 6);
    EXPECT_EQ(etiquetaBalanca().etiquetaTipo, kEtiquetaPreco);
    etiquetaBalanca().etiquetaPrefixo = "29";
    etiquetaBalanca().etiquetaDigitos = 5;
    etiquetaBalanca().etiquetaTipo = kEtiquetaPeso;
    ASSERT_TRUE(balancaEtiquetaSalvar());
    EXPECT_EQ(lerINIString("Etiqueta", "Prefixo", caminho("balancas.ini"), ""), "29");
    etiquetaBalanca() = EtiquetaBalanca{};
    balancaEtiquetaCarregar();
    EXPECT_EQ(etiquetaBalanca().etiquetaPrefixo, "29");
    EXPECT_EQ(etiquetaBalanca().etiquetaDigitos, 5);
    EXPECT_EQ(etiquetaBalanca().etiquetaTipo, kEtiquetaPeso);
}

TEST_F(Itens, QuantidadeAntesDoAsterisco)
{
    const struct
    {
        const char* texto;
        const char* quantidade;
        const char* codigo;
    } casos[] = {
        {"3*789100", "3", "789100"},   {"*789100", "1", "789100"},       {"789100", "1", "789100"},
        {"0,5*789100", "0,5", "789100"}, {"2*3*789100", "1", "2*3*789100"}, {"3*", "3", ""},
    };
    for (const auto& c : casos) {
        const QuantidadeECodigo r = separarQuantidadeCodigo(c.texto);
        EXPECT_EQ(r.quantidade, c.quantidade) << c.texto;
        EXPECT_EQ(r.codigo, c.codigo) << c.texto;
    }
}

// What a code finds: item and price barcodes, shared rows with an empty or a NULL company,
// never another company's or an inactive one; labels through the product code, with the
// quantity from the label's price.
TEST_F(Itens, CodigoEncontraItem)
{
    barras("itens", "ipz", "7891000");
    barras("itensprecos", "pfar", "FAR-1");
    produto("vazio", "");
    barras("itens", "ivazio", "555");
    produto("nulo", QVariant(QMetaType(QMetaType::QString)));
    barras("itensprecos", "pnulo", "666");
    produto("outra", "E2");
    barras("itens", "ioutra", "777");
    produto("inativo", "E1", 0);
    barras("itens", "iinativo", "888");
    produto("kg");
    executar("UPDATE \"itens\" SET \"unidade\" = 'KG', \"barras\" = '000123' WHERE \"id\" = 'ikg'");
    executar("UPDATE \"itensprecos\" SET \"venda\" = 20 WHERE \"id\" = 'pkg'");
    barras("itensprecos", "psal", ""); // as the wizards once wrote "no barcode"
    const struct Caso
    {
        const char* texto;
        bool automatico;
        const char* item; // "" not found
        const char* preco; // the price that matched
        const char* quantidade;
        bool sozinho;
    } casos[] = {
        {"7891000", true, "ipz", "", "1", true},
        {"3*7891000", true, "ipz", "", "3", true},
        {"7891000", false, "ipz", "", "1", false},
        {"FAR-1", true, "ifar", "pfar", "1", true},
        {"far-1", true, "", "", "1", false},
        {"555", true, "ivazio", "", "1", true},
        {"666", true, "inulo", "pnulo", "1", true},
        {"777", true, "", "", "1", false},
        {"888", true, "", "", "1", false},
        {"2*3*7891000", true, "", "", "1", false},
        {"000123", true, "ikg", "", "1", false},            // weighed, typed: waits for the weight
        {"2000123010000", true, "ikg", "pkg", "1", true},  // its label: confirmed by itself
        {"2999999010000", true, "", "", "1", false},       // label of an unknown product
        {"3000123010000", true, "", "", "1", false},       // not a label, no such barcode
        {"3*", true, "", "", "3", false},                  // a quantity and nothing scanned
        {"*", true, "", "", "1", false},
        {" ", true, "", "", "1", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        const EntradaCodigo e = interpretarEntradaCodigo(c.texto, c.automatico);
        EXPECT_TRUE(e.erro.isEmpty()) << e.erro.toStdString();
        EXPECT_EQ(e.item.itemId, c.item);
        EXPECT_EQ(e.item.precoId, c.preco);
        EXPECT_EQ(e.quantidade, c.quantidade);
        EXPECT_EQ(e.confirmarSozinho, c.sozinho);
    }
    // Nor does the lookup itself take an empty code for the empty barcode.
    EXPECT_FALSE(itemPorCodigo(QString()).encontrado());
    // The price label of 10.00 on an item sold at 20.00 is half a unit.
    interpretarEntradaCodigo("2000123010000", true);
    EXPECT_DOUBLE_EQ(etiquetaBalanca().etiquetaPreco, 10.0);
    EXPECT_DOUBLE_EQ(etiquetaBalanca().etiquetaQuantidade, 0.5);
    // A label whose value field is not a number is reported, nothing is found.
    const EntradaCodigo ruim = interpretarEntradaCodigo("2000123X10000", true);
    EXPECT_FALSE(ruim.erro.isEmpty());
    EXPECT_FALSE(ruim.item.encontrado());
}

// A product line brings its ingredient lines, linked to it, in the same write; the price is
// the one whose barcode starts with the code, the description names it when there are two.
TEST_F(Itens, IncluirLinhaComInsumos)
{
    preco("ppz2", "ipz", 3, 9);
    barras("itensprecos", "ppz2", "GRANDE-01");
    executar("UPDATE \"itens\" SET \"comissao\" = 10, \"controlarentrega\" = 1 WHERE \"id\" = 'ipz'");
    insumo("r3", "ppz2", "pfar", 0.333);
    ASSERT_EQ(incluir("l1", "ipz", 2), ResultadoLinha::Gravada);
    ASSERT_EQ(incluir("l2", "ipz", 1.5, "c1", "grande"), ResultadoLinha::Gravada);
    const QVariantMap l1 = linhaSQL(banco(), "comerciositens", "l1");
    EXPECT_EQ(l1["precoid"].toString(), "ppz");
    EXPECT_EQ(l1["descricao"].toString(), "ITEM PZ PRECO PPZ");
    EXPECT_DOUBLE_EQ(l1["vendatotal"].toDouble(), 10);
    EXPECT_DOUBLE_EQ(l1["compratotal"].toDouble(), 4);
    EXPECT_DOUBLE_EQ(l1["comissao"].toDouble(), 1);
    EXPECT_EQ(l1["entrega"].toString(), "SOLICITADO");
    EXPECT_EQ(l1["status"].toInt(), 1);
    EXPECT_EQ(l1["origem"].toString(), "DESKTOP");
    EXPECT_EQ(l1["sincronizado"].toInt(), 0);
    EXPECT_EQ(linhaSQL(banco(), "comerciositens", "l2")["precoid"].toString(), "ppz2");
    // Flour is kept in stock, salt is not; 1.5 × 0.333 = 0.4995, stored 0.5.
    EXPECT_EQ(insumosAtivos(), QStringList({"pfar 0.3", "pfar 0.5"}));
    EXPECT_EQ(valor("SELECT COUNT(*) FROM \"comerciositens\" WHERE \"linhaorigemid\" = 'l1' AND \"agrupamento\" = 'ppz' "
                    "AND \"entrega\" = 'USADO' AND \"tipo\" = 3")
                  .toInt(),
              1);
    // A closed document takes no line.
    documento("c2", kTipoComercioVenda, kStatusComercioFinalizado);
    EXPECT_EQ(incluir("l3", "ipz", 1, "c2"), ResultadoLinha::ComercioFechado);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM \"comerciositens\" WHERE \"comercioid\" = 'c2'").toInt(), 0);
}

// A failure writing an ingredient line leaves no product line either.
TEST_F(Itens, IncluirLinhaInteiraOuNada)
{
    executar("ALTER TABLE \"comerciositens\" ADD CONSTRAINT ck_teste CHECK (\"tipo\" <> 3)");
    LinhaProdutoComercio l{"l1", "c1", "ipz", {}, {}, 1, {}};
    QString erro;
    EXPECT_EQ(comercioIncluirLinha(l, &erro), ResultadoLinha::Falhou);
    EXPECT_FALSE(erro.isEmpty());
    EXPECT_EQ(valor("SELECT COUNT(*) FROM \"comerciositens\"").toInt(), 0);
}

// Both line routines refuse a quantity the counter does not sell, whoever calls them: nothing
// of the line, its ingredients or its stock is written; the largest quantity still goes.
TEST_F(Itens, LinhaRecusaQuantidadeForaDoLimite)
{
    const std::function<ResultadoLinha(const QString&, double)> rotinas[] = {
        [](const QString& id, double qtd) {
            LinhaProdutoComercio l{id, "c1", "ipz", {}, {}, qtd, {}};
            return comercioIncluirLinha(l);
        },
        [](const QString& id, double qtd) {
            LinhaPrecoComercio l;
            l.id = id;
            l.comercioId = "c1";
            l.itemId = "ipz";
            l.precoId = "ppz";
            l.quantidade = qtd;
            return comercioGravarLinhaPreco(l);
        },
    };
    const double recusadas[] = {0, -3, -0.0004, 1000000, std::numeric_limits<double>::quiet_NaN(),
                                std::numeric_limits<double>::infinity()};
    int n = 0;
    for (const auto& gravar : rotinas) {
        for (const double q : recusadas) {
            SCOPED_TRACE(q);
            EXPECT_EQ(gravar(QString("r%1").arg(++n), q), ResultadoLinha::QuantidadeInvalida);
        }
        EXPECT_EQ(valor("SELECT COUNT(*) FROM \"comerciositens\" WHERE \"id\" LIKE 'r%'").toInt(), 0);
        EXPECT_EQ(gravar(QString("ok%1").arg(++n), 999999), ResultadoLinha::Gravada);
    }
    EXPECT_EQ(valor("SELECT COUNT(*) FROM \"comerciositens\" WHERE \"tipo\" = 0").toInt(), 2);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM \"estoques\"").toInt(), 0);
}

// A price label of a cheese at 199,90 the kilo, 2000123045672, costs 45,67: its weight, 0,228
// kg to the gram, goes to the line (and the stock), and the line sells for the label's price
// on every path that reads it, not for 0,228 × 199,90 = 45,58. The label serves one line.
TEST_F(Itens, EtiquetaDePrecoCobraOPrecoDaEtiqueta)
{
    executar("INSERT INTO \"itens\" (\"id\", \"empresaid\", \"nome\", \"status\", \"controlarestoque\", \"tipo\", "
             "\"unidade\", \"barras\") VALUES ('iqj', 'E1', 'QUEIJO', 1, 1, 0, 'KG', '000123')");
    preco("pqj", "iqj", 120, 199.90);
    const QString kEtiqueta = "2000123045672";
    const struct Caminho
    {
        const char* nome;
        std::function<QString()> gravar; // answers the sale written
    } caminhos[] = {
        {"linha direta",
         [&] {
             const EntradaCodigo e = interpretarEntradaCodigo(kEtiqueta, true);
             EXPECT_TRUE(e.item.encontrado() && e.confirmarSozinho);
             const std::optional<LinhaEtiqueta> lida = balancaEtiquetaConsumir();
             EXPECT_TRUE(lida && !balancaEtiquetaConsumir());
             LinhaProdutoComercio l{"l1", "c1", "iqj", e.item.precoId, kEtiqueta, lida ? lida->quantidade : 0,
                                    lida ? lida->total : std::nullopt};
             EXPECT_EQ(comercioIncluirLinha(l), ResultadoLinha::Gravada);
             return QString("c1");
         }},
        {"diálogo da linha",
         [&] {
             documento("c2", kTipoComercioVenda);
             interpretarEntradaCodigo(kEtiqueta, false);
             const std::optional<LinhaEtiqueta> lida = balancaEtiquetaConsumir();
             LinhaPrecoComercio l;
             l.id = "l2";
             l.comercioId = "c2";
             l.itemId = "iqj";
             l.precoId = "pqj";
             l.quantidade = lida ? lida->quantidade : 0;
             l.totalEtiqueta = lida ? lida->total : std::nullopt;
             EXPECT_EQ(comercioGravarLinhaPreco(l), ResultadoLinha::Gravada);
             return QString("c2");
         }},
        {"venda rápida",
         [&] {
             double qtd = 0;
             std::optional<double> total;
             EXPECT_EQ(precoPorCodigoVendaRapida(kEtiqueta, &qtd, nullptr, nullptr, &total), "pqj");
             CarrinhoVendaRapida carrinho;
             EXPECT_TRUE(carrinho.recriar());
             EXPECT_TRUE(carrinho.adicionar("pqj", qtd, nullptr, total));
             // Another cheese by its own code is a line of its own, priced by the kilo.
             EXPECT_TRUE(carrinho.adicionar("pqj", 1));
             EXPECT_DOUBLE_EQ(carrinho.total(), 45.67 + 199.90);
             // Its payment goes into an open register.
             criarTabelasTeste(banco(), {"caixas"});
             executar("INSERT INTO \"caixas\" (\"id\", \"empresaid\", \"tipo\", \"nome\", \"status\") "
                      "VALUES ('CX', 'E1', '1', 'CAIXA 1', 0)");
             const VendaRapida v{.comercioId = "vr", .abertura = QDateTime::currentDateTime(), .pessoaId = {},
                                 .formaPagamento = "PIX", .recebido = 245.57, .caixaId = "CX"};
             QString erro;
             EXPECT_TRUE(gravarVendaRapida(v, carrinho.linhas(), &erro)) << erro.toStdString();
             return QString("vr");
         }},
    };
    for (const Caminho& c : caminhos) {
        SCOPED_TRACE(c.nome);
        etiquetaBalanca() = EtiquetaBalanca{};
        const QString venda = c.gravar();
        gravarTotaisComercio(banco(), venda);
        QSqlQuery q(banco());
        q.prepare("SELECT \"quantidade\", \"vendatotal\", \"vendaunitario\" FROM \"comerciositens\" WHERE "
                  "\"comercioid\" = ? AND \"tipo\" = 0 ORDER BY \"quantidade\"");
        q.addBindValue(venda);
        ASSERT_TRUE(q.exec() && q.next());
        EXPECT_DOUBLE_EQ(q.value(0).toDouble(), 0.228);
        EXPECT_DOUBLE_EQ(q.value(1).toDouble(), 45.67);
        EXPECT_DOUBLE_EQ(q.value(2).toDouble(), 199.90);
        double total = 45.67;
        if (q.next()) total += q.value(1).toDouble();
        EXPECT_DOUBLE_EQ(doc(venda)["total"].toDouble(), total);
    }
    // A weight label keeps the kilo price: 0,228 kg of it is 45,58.
    etiquetaBalanca() = EtiquetaBalanca{};
    etiquetaBalanca().etiquetaTipo = kEtiquetaPeso;
    balancaEtiquetaInterpretar("2000123002280");
    const std::optional<LinhaEtiqueta> peso = balancaEtiquetaConsumir();
    ASSERT_TRUE(peso);
    EXPECT_DOUBLE_EQ(peso->quantidade, 0.228);
    EXPECT_FALSE(peso->total);
    EXPECT_DOUBLE_EQ(calcularTotaisLinha(peso->quantidade, 0, 199.90, peso->total).vendatotal, 45.58);
}

// A quantity past its column or not finite writes nothing and says why (the counter's own
// limit is the first to refuse it).
TEST_F(Itens, IncluirLinhaComQuantidadeForaDaColuna)
{
    for (const double qtd : {1e16, 1e12, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(qtd);
        LinhaProdutoComercio l{"l1", "c1", "ipz", {}, {}, qtd};
        QString erro;
        EXPECT_NE(comercioIncluirLinha(l, &erro), ResultadoLinha::Gravada);
        EXPECT_FALSE(erro.isEmpty());
    }
    EXPECT_EQ(valor("SELECT COUNT(*) FROM \"comerciositens\"").toInt(), 0);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM \"estoques\"").toInt(), 0);
}

// Removing a line cancels the ingredient lines written for it, whatever their quantity now,
// and only those; lines of an older program are matched by quantity.
TEST_F(Itens, RemoverLinhaCancelaSeusInsumos)
{
    ASSERT_EQ(incluir("l1", "ipz", 2), ResultadoLinha::Gravada);
    ASSERT_EQ(incluir("l2", "ipz", 2), ResultadoLinha::Gravada);
    documento("c2", kTipoComercioVenda);
    ASSERT_EQ(incluir("l9", "ipz", 2, "c2"), ResultadoLinha::Gravada);
    // The flour of l1 changed by hand still belongs to l1.
    executar("UPDATE \"comerciositens\" SET \"quantidade\" = 0.5 WHERE \"linhaorigemid\" = 'l1'");
    QString erro;
    ASSERT_EQ(removerLinhaComercio("c1", "l1", &erro), ResultadoLinha::Gravada) << erro.toStdString();
    EXPECT_EQ(insumosAtivos(), QStringList({"pfar 0.3"}));
    EXPECT_EQ(insumosAtivos("c2"), QStringList({"pfar 0.3"}));
    const QVariantMap l1 = linhaSQL(banco(), "comerciositens", "l1");
    EXPECT_EQ(l1["status"].toInt(), -1);
    EXPECT_TRUE(l1["descricao"].toString().startsWith("ITEM PZ | Excluído por MARIA às "));
    EXPECT_TRUE(l1["descricao"].toString().endsWith(" no Desktop"));
    EXPECT_EQ(linhaSQL(banco(), "comerciositens", "l2")["status"].toInt(), 1);
    EXPECT_EQ(removerLinhaComercio("c1", "l1", &erro), ResultadoLinha::NaoEncontrado);

    // Unlinked lines: one per ingredient, of the quantity the line consumed.
    linhaDoc("v1", "c1", "ppz", 2, 10);
    for (const char* id : {"x1", "x2"})
        executar("INSERT INTO \"comerciositens\" (\"id\", \"comercioid\", \"precoid\", \"quantidade\", \"status\", "
                 "\"tipo\") VALUES (?, 'c1', 'pfar', 0.3, 1, 3)",
                 {id});
    ASSERT_EQ(removerLinhaComercio("c1", "v1", &erro), ResultadoLinha::Gravada);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM \"comerciositens\" WHERE \"id\" IN ('x1', 'x2') AND \"status\" = 1").toInt(), 1);
    EXPECT_EQ(insumosAtivos().size(), 2); // l2's and one old line
}

// A closed document's lines stay; a reopened one's stock follows its lines.
TEST_F(Itens, RemoverLinhaDeDocumentoFechadoOuReaberto)
{
    ASSERT_EQ(incluir("l1", "ipz", 2), ResultadoLinha::Gravada);
    ASSERT_EQ(incluir("l2", "ipz", 1), ResultadoLinha::Gravada);
    ASSERT_TRUE(processarEstoque("c1", kStatusMovimentoAtivo));
    executar("UPDATE \"comercios\" SET \"status\" = 1 WHERE \"id\" = 'c1'");
    QString erro;
    EXPECT_EQ(removerLinhaComercio("c1", "l1", &erro), ResultadoLinha::ComercioFechado);
    EXPECT_EQ(linhaSQL(banco(), "comerciositens", "l1")["status"].toInt(), 1);
    EXPECT_EQ(insumosAtivos().size(), 2);

    executar("UPDATE \"comercios\" SET \"status\" = 0 WHERE \"id\" = 'c1'"); // reopened
    ASSERT_EQ(removerLinhaComercio("c1", "l1", &erro), ResultadoLinha::Gravada) << erro.toStdString();
    const auto movimento = [this](const QString& linha) {
        return valor("SELECT e.\"status\" FROM \"estoques\" e WHERE e.\"id\" = ?", {linha}).toInt();
    };
    EXPECT_EQ(movimento("l1"), -1);
    EXPECT_EQ(movimento("l2"), 1);
    EXPECT_EQ(movimento(valor("SELECT \"id\" FROM \"comerciositens\" WHERE \"linhaorigemid\" = 'l1'").toString()), -1);
    EXPECT_EQ(movimento(valor("SELECT \"id\" FROM \"comerciositens\" WHERE \"linhaorigemid\" = 'l2'").toString()), 1);
    // A document that never moved stock gets no movement from a change of its lines.
    documento("c3", kTipoComercioVenda);
    ASSERT_EQ(incluir("l5", "ipz", 1, "c3"), ResultadoLinha::Gravada);
    ASSERT_EQ(removerLinhaComercio("c3", "l5", &erro), ResultadoLinha::Gravada);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM \"estoques\" WHERE \"id\" = 'l5'").toInt(), 0);
}

// Whichever write of a line's removal fails (here every one in turn, as a station dying at that
// point would leave it), the sale's stored subtotal and total are the sum of its active lines:
// the line, its ingredients, the stock of a reopened sale and the totals go together or not at
// all. Lines added at the counter store the totals with them as well.
TEST_F(Itens, RemocaoInterrompidaEmCadaPassoDeixaOTotalNasLinhas)
{
    ASSERT_EQ(incluir("l1", "ipz", 2), ResultadoLinha::Gravada);
    ASSERT_EQ(incluir("l2", "ipz", 1), ResultadoLinha::Gravada);
    ASSERT_TRUE(processarEstoque("c1", kStatusMovimentoAtivo)); // a reopened sale: its stock moves too
    const auto somaLinhas = [this] {
        return valor("SELECT COALESCE(SUM(\"vendatotal\"), 0) FROM \"comerciositens\" WHERE \"comercioid\" = 'c1' "
                     "AND \"status\" = 1 AND \"tipo\" <> 3").toDouble();
    };
    EXPECT_DOUBLE_EQ(doc("c1")["subtotal"].toDouble(), 15);
    executar("CREATE SEQUENCE g_escritas_teste");
    executar("CREATE TABLE \"parada_teste\" (\"n\" INTEGER)");
    executar("INSERT INTO \"parada_teste\" VALUES (0)");
    executar("CREATE EXCEPTION e_parada_teste 'parada'");
    for (const char* tabela : {"comercios", "comerciositens", "estoques"})
        executar(QStringLiteral("CREATE TRIGGER t_parar_%1 FOR \"%1\" BEFORE INSERT OR UPDATE AS BEGIN "
                                "IF (NEXT VALUE FOR g_escritas_teste = (SELECT \"n\" FROM \"parada_teste\")) "
                                "THEN EXCEPTION e_parada_teste; END")
                     .arg(tabela));
    ResultadoLinha r = ResultadoLinha::Falhou;
    int passos = 0;
    for (int n = 1; r != ResultadoLinha::Gravada && n < 100; ++n) {
        SCOPED_TRACE(n);
        executar("ALTER SEQUENCE g_escritas_teste RESTART WITH 0");
        executar("UPDATE \"parada_teste\" SET \"n\" = ?", {n});
        QString erro;
        r = removerLinhaComercio("c1", "l1", &erro);
        const QVariantMap c = doc("c1");
        EXPECT_DOUBLE_EQ(c["subtotal"].toDouble(), somaLinhas());
        EXPECT_DOUBLE_EQ(c["total"].toDouble(), somaLinhas());
        const int ativa = linhaSQL(banco(), "comerciositens", "l1")["status"].toInt();
        EXPECT_EQ(ativa, r == ResultadoLinha::Gravada ? -1 : 1);
        EXPECT_EQ(linhas("\"id\" = 'l1' AND \"status\" = 1"), r == ResultadoLinha::Gravada ? 0 : 1);
        passos = n;
    }
    EXPECT_EQ(r, ResultadoLinha::Gravada);
    EXPECT_GT(passos, 3); // it was stopped at each of its writes before it went through
    EXPECT_DOUBLE_EQ(doc("c1")["subtotal"].toDouble(), 5);
}

// Each write of a document's lines asks its right itself, so whichever window, counter or later
// door calls it meets it: an employee without the right is refused with its text and nothing
// is written; with it the same write goes through. A set at the register's own name and price
// is no edit of its details and needs no right.
TEST_F(Itens, DireitosDasLinhasNasRotinasQueGravam)
{
    ASSERT_EQ(incluir("l1", "ipz", 1), ResultadoLinha::Gravada);
    pessoa("F1");
    SessaoGlobal.usuarioId = "F1";
    const auto semCadastro = [this](const QString& id, const QString& descricao, QString* erro) {
        RegistroBuffer linha(QStringLiteral("comerciositens"));
        EXPECT_TRUE(linha.abrirParaEdicao(banco(), id, novaLinhaSemCadastro("c1")));
        return gravarLinhaSemCadastro(linha, descricao, 1, 0, 7, 0, erro);
    };
    const auto conjunto = [](const QString& id, const QString& nome, std::optional<double> unitario, QString* erro) {
        LinhaPrecoComercio l;
        l.id = id;
        l.comercioId = "c1";
        l.itemId = "ipz";
        l.precoId = "ppz";
        l.nomeItem = nome;
        l.valorUnitario = unitario;
        return comercioGravarLinhaPreco(l, erro);
    };
    const struct
    {
        const char* caso;
        Permissao direito;
        std::function<ResultadoLinha(QString*)> gravar;
        const char* linha;         // the row the write changes
        const char* colunaGravada; // and the column that shows it went through
        QVariant valorGravado;
    } casos[] = {
        {"linha removida", Permissao::RemoverItemAdicionado,
         [](QString* e) { return removerLinhaComercio("c1", "l1", e); }, "l1", "status", -1},
        {"linha sem cadastro nova", Permissao::AdicionarItemSemCadastro,
         [&](QString* e) { return semCadastro("s1", "TAXA", e); }, "s1", "descricao", "TAXA"},
        {"linha sem cadastro alterada", Permissao::EditarDetalhesItens,
         [&](QString* e) { return semCadastro("s1", "TAXA ALTERADA", e); }, "s1", "descricao", "TAXA ALTERADA"},
        {"preço digitado", Permissao::EditarDetalhesItens,
         [&](QString* e) { return conjunto("l2", QString(), 0.5, e); }, "l2", "vendaunitario", 0.5},
        {"nome digitado", Permissao::EditarDetalhesItens,
         [&](QString* e) { return conjunto("l3", "PIZZA DA CASA", std::nullopt, e); }, "l3", "descricao", "PIZZA DA CASA"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const auto gravado = [&] {
            const QVariant v = linhaSQL(banco(), "comerciositens", c.linha).value(c.colunaGravada);
            return c.valorGravado.typeId() == QMetaType::QString ? v.toString() == c.valorGravado.toString()
                                                                 : v.isValid() && v.toDouble() == c.valorGravado.toDouble();
        };
        QString erro;
        EXPECT_EQ(c.gravar(&erro), ResultadoLinha::SemDireito);
        EXPECT_EQ(erro, mensagemSemPermissao(textoPermissao(c.direito)));
        EXPECT_FALSE(gravado());
        SessaoGlobal.usuarioId = "U1"; // the administrator grants it
        ASSERT_TRUE(gravarPermissao("F1", c.direito, true));
        SessaoGlobal.usuarioId = "F1";
        ASSERT_EQ(c.gravar(&erro), ResultadoLinha::Gravada) << erro.toStdString();
        EXPECT_TRUE(gravado());
        SessaoGlobal.usuarioId = "U1";
        ASSERT_TRUE(gravarPermissao("F1", c.direito, false));
        SessaoGlobal.usuarioId = "F1";
    }
    // The register's own name and price, as the line dialog posts them with its boxes read-only.
    QString erro;
    EXPECT_EQ(conjunto("l4", "ITEM PZ", 5, &erro), ResultadoLinha::Gravada) << erro.toStdString();
    EXPECT_EQ(conjunto("l5", QString(), std::nullopt, &erro), ResultadoLinha::Gravada) << erro.toStdString();
}

TEST_F(Itens, TotaisDaLinhaSemCadastro)
{
    const TotaisLinha t = calcularTotaisLinha(1.23456, 2, 10);
    EXPECT_DOUBLE_EQ(t.compratotal, 2.47);
    EXPECT_DOUBLE_EQ(t.vendatotal, 12.35);
    const QVariantMap n = novaLinhaSemCadastro("c1");
    EXPECT_EQ(n["entrega"].toString(), "ENTREGUE");
    EXPECT_EQ(n["tipo"].toInt(), 0);
    EXPECT_EQ(n["empresaid"].toString(), "E1");
    EXPECT_EQ(n["funcionarioid"].toString(), "U1");
}

// The line without register gets its values from the one line builder and, on a reopened
// document, the stock pass in the same write; no quantity typed stores none.
TEST_F(Itens, LinhaSemCadastroGravadaComOEstoqueDoDocumentoReaberto)
{
    ASSERT_EQ(incluir("l1", "ipz", 1), ResultadoLinha::Gravada);
    ASSERT_TRUE(processarEstoque("c1", kStatusMovimentoAtivo));
    RegistroBuffer linha(QStringLiteral("comerciositens"));
    ASSERT_TRUE(linha.abrirParaEdicao(banco(), "s1", novaLinhaSemCadastro("c1")));
    QString erro;
    ASSERT_EQ(gravarLinhaSemCadastro(linha, "TAXA DE ENTREGA", 1.23456, 2, 10, 0.555, &erro), ResultadoLinha::Gravada)
        << erro.toStdString();
    const QVariantMap l = linhaSQL(banco(), "comerciositens", "s1");
    EXPECT_EQ(l["descricao"].toString(), "TAXA DE ENTREGA");
    EXPECT_DOUBLE_EQ(l["quantidade"].toDouble(), 1.235);
    EXPECT_DOUBLE_EQ(l["compratotal"].toDouble(), 2.47);
    EXPECT_DOUBLE_EQ(l["vendatotal"].toDouble(), 12.35);
    EXPECT_DOUBLE_EQ(l["comissao"].toDouble(), 0.56);
    EXPECT_EQ(l["entrega"].toString(), "ENTREGUE");
    EXPECT_EQ(l["status"].toInt(), 1);
    // The document's movements were written again with it and keep the line that moved stock.
    EXPECT_EQ(valor("SELECT \"status\" FROM \"estoques\" WHERE \"id\" = 'l1'").toInt(), 1);

    RegistroBuffer semQuantidade(QStringLiteral("comerciositens"));
    ASSERT_TRUE(semQuantidade.abrirParaEdicao(banco(), "s2", novaLinhaSemCadastro("c1")));
    ASSERT_EQ(gravarLinhaSemCadastro(semQuantidade, "BRINDE", std::nullopt, 0, 0, 0, &erro), ResultadoLinha::Gravada)
        << erro.toStdString();
    EXPECT_TRUE(linhaSQL(banco(), "comerciositens", "s2")["quantidade"].isNull());
}

// Without the fiscal documents the user is told and nothing changes; with them a finalised
// sale stays finalised while the emission runs (a failed one must not leave a paid sale
// open), and its answer is the answer. A sale that holds its key goes to the emission alone.
TEST_F(Itens, NFCeComercio)
{
    documento("c9", kTipoComercioVenda, kStatusComercioFinalizado);
    linhaDoc("l9", "c9", "ppz", 1, 0);
    msgs->esperar(Tipo::Avisar, "Os documentos fiscais não estão disponíveis nesta instalação.");
    EXPECT_EQ(finalizarComNotaFiscal(nullptr, "c9", {}), ResultadoNotaFiscal::Parada);
    EXPECT_EQ(doc("c9")["status"].toInt(), kStatusComercioFinalizado);
    EXPECT_EQ(doc("c9")["sincronizado"].toInt(), 1);
    int verificacoes = 0;
    ganchosVendas().prepararNotaFiscal = [&](QWidget*, const QString&, int) { return ++verificacoes > 0; };
    for (bool emitida : {false, true}) {
        int statusDurante = -9, modelo = 0;
        ganchosVendas().emitirNotaFiscal = [&](QWidget*, const QString& id, int m) {
            statusDurante = doc(id)["status"].toInt();
            modelo = m;
            return emitida;
        };
        EXPECT_EQ(finalizarComNotaFiscal(nullptr, "c9", {}),
                  emitida ? ResultadoNotaFiscal::Emitida : ResultadoNotaFiscal::NaoEmitida);
        EXPECT_EQ(statusDurante, kStatusComercioFinalizado);
        EXPECT_EQ(doc("c9")["status"].toInt(), kStatusComercioFinalizado);
        EXPECT_EQ(modelo, 65);
        EXPECT_EQ(doc("c9")["sincronizado"].toInt(), 0);
    }
    EXPECT_EQ(verificacoes, 2);
    executar("UPDATE \"comercios\" SET \"chavenfe\" = '35260100000000000000650010000000011000000010' WHERE \"id\" = 'c9'");
    EXPECT_EQ(finalizarComNotaFiscal(nullptr, "c9", {}), ResultadoNotaFiscal::Emitida);
    EXPECT_EQ(verificacoes, 2);
    msgs->esperar(Tipo::Erro, "não localizada");
    EXPECT_EQ(finalizarComNotaFiscal(nullptr, "c0", {}), ResultadoNotaFiscal::Parada);

    // The sale's own checks, on the stored sale, before the fiscal ones and the finish, for the
    // sale window and the counter alike.
    const struct
    {
        const char* id;
        int linhas;
        double pago;
        RecusaNotaFiscal recusa;
        const char* mensagem;
    } casos[] = {
        {"s1", 0, 0, RecusaNotaFiscal::SemItens, "Não existem itens adicionados..."},
        {"s2", 1, 9.89, RecusaNotaFiscal::PagamentoIncompleto, "Você ainda não fez todos os lançamentos financeiros."},
        {"s3", 1, 10.11, RecusaNotaFiscal::PagamentoExcedente, "O somatório dos pagamentos não podem ser maiores que o total."},
        // To the cent, as the assembly holds them: within the counter's ten cents is not enough.
        {"s4", 1, 9.95, RecusaNotaFiscal::PagamentoIncompleto, "Você ainda não fez todos os lançamentos financeiros."},
        {"s5", 1, 10.01, RecusaNotaFiscal::PagamentoExcedente, "O somatório dos pagamentos não podem ser maiores que o total."},
    };
    for (const auto& c : casos) {
        documento(c.id, kTipoComercioVenda);
        if (c.linhas > 0) linhaDoc(QString(c.id) + "l", c.id, "ppz", 1, 10);
        gravarTotaisComercio(banco(), c.id);
        if (c.pago > 0) lancamento(QString(c.id) + "p", c.id, kOperacaoCredito, c.pago);
        RecusaNotaFiscal recusada = RecusaNotaFiscal::Nenhuma;
        FinalizacaoComNota f;
        f.finalizar = [](int) {
            ADD_FAILURE() << "finished";
            return false;
        };
        f.recusada = [&](RecusaNotaFiscal r) { recusada = r; };
        msgs->esperar(Tipo::Avisar, c.mensagem);
        EXPECT_EQ(finalizarComNotaFiscal(nullptr, c.id, f), ResultadoNotaFiscal::Parada) << c.id;
        EXPECT_EQ(recusada, c.recusa) << c.id;
        EXPECT_EQ(doc(c.id)["status"].toInt(), kStatusComercioAberto);
    }
    EXPECT_EQ(verificacoes, 2);
}

// An NF-e charges the ST on top of the sale: its payments are compared with the invoice's
// total once the fiscal checks stored the operation it is worked out with, and a payment of that
// total is not taken for one above the sale's before then.
TEST_F(Itens, NFeComSTPagaPeloTotalDaNota)
{
    QSet<QString> comOperacao;
    ganchosVendas().prepararNotaFiscal = [&](QWidget*, const QString& id, int) {
        comOperacao.insert(id);
        return true;
    };
    int emitidas = 0;
    ganchosVendas().emitirNotaFiscal = [&](QWidget*, const QString&, int) { return ++emitidas > 0; };
    const struct
    {
        const char* id;
        double pago;
        double notaAntes; // the invoice's total before the checks (0: no operation yet)
        ResultadoNotaFiscal resultado;
        RecusaNotaFiscal recusa;
        const char* mensagem;
    } casos[] = {
        {"n1", 10, 0, ResultadoNotaFiscal::Parada, RecusaNotaFiscal::PagamentoIncompleto,
         "Você ainda não fez todos os lançamentos financeiros.\r\rO total da nota fiscal é R$ 10,72: o total da venda (R$ 10,00) "
         "e R$ 0,72 de ICMS-ST, cobrado do comprador. Lance os pagamentos por esse total (faltam R$ 0,72)."},
        {"n2", 10.72, 0, ResultadoNotaFiscal::Emitida, RecusaNotaFiscal::Nenhuma, ""},
        {"n3", 10.72, 10.72, ResultadoNotaFiscal::Emitida, RecusaNotaFiscal::Nenhuma, ""},
        {"n4", 11, 0, ResultadoNotaFiscal::Parada, RecusaNotaFiscal::PagamentoExcedente,
         "O somatório dos pagamentos não podem ser maiores que o total."},
        // Five cents short of the invoice's total, inside the counter's ten: the assembly would
        // refuse it after the finish (865).
        {"n6", 10.67, 0, ResultadoNotaFiscal::Parada, RecusaNotaFiscal::PagamentoIncompleto,
         "Você ainda não fez todos os lançamentos financeiros.\r\rO total da nota fiscal é R$ 10,72: o total da venda (R$ 10,00) "
         "e R$ 0,72 de ICMS-ST, cobrado do comprador. Lance os pagamentos por esse total (faltam R$ 0,05)."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.id);
        ganchosVendas().totalNotaFiscal = [&](const QString& id, int modelo) {
            EXPECT_EQ(modelo, kModeloNFe);
            return comOperacao.contains(id) ? 10.72 : c.notaAntes;
        };
        documento(c.id, kTipoComercioVenda);
        linhaDoc(QString(c.id) + "l", c.id, "ppz", 1, 10);
        ASSERT_TRUE(gravarTotaisComercio(banco(), c.id));
        lancamento(QString(c.id) + "p", c.id, kOperacaoCredito, c.pago);
        RecusaNotaFiscal recusada = RecusaNotaFiscal::Nenhuma;
        FinalizacaoComNota f;
        f.modelo = kModeloNFe;
        f.recusada = [&](RecusaNotaFiscal r) { recusada = r; };
        if (*c.mensagem) msgs->esperar(Tipo::Avisar, c.mensagem);
        EXPECT_EQ(finalizarComNotaFiscal(nullptr, c.id, f), c.resultado);
        EXPECT_EQ(recusada, c.recusa);
        msgs->verificarConsumidas();
    }
    EXPECT_EQ(emitidas, 2);
    // An NFC-e charges the sale's total: the hook is not asked.
    ganchosVendas().totalNotaFiscal = [](const QString&, int) {
        ADD_FAILURE() << "NFC-e";
        return 0.0;
    };
    documento("n5", kTipoComercioVenda);
    linhaDoc("n5l", "n5", "ppz", 1, 10);
    ASSERT_TRUE(gravarTotaisComercio(banco(), "n5"));
    lancamento("n5p", "n5", kOperacaoCredito, 10);
    EXPECT_EQ(finalizarComNotaFiscal(nullptr, "n5", {}), ResultadoNotaFiscal::Emitida);
}

namespace {
class Divisao : public Itens
{
protected:
    void SetUp() override
    {
        Itens::SetUp();
        categoria("PIZ");
        const struct
        {
            const char* x;
            double venda;
            const char* variacao;
            QVariant empresa;
        } sabores[] = {{"a", 40, "GRANDE", "E1"}, {"b", 50, "GRANDE", "E1"}, {"c", 60, "GRANDE", ""},
                       {"d", 60, "GRANDE", QVariant(QMetaType(QMetaType::QString))},
                       {"e", 70, "MEDIA", "E1"},  {"f", 99, "GRANDE", "E2"}};
        for (const auto& s : sabores) {
            produto(s.x, s.empresa, 1, 1, "PIZ");
            executar("UPDATE \"itensprecos\" SET \"venda\" = ?, \"compra\" = ?, \"nome\" = ? WHERE \"id\" = ?",
                     {s.venda, s.venda / 2, s.variacao, QString("p") + s.x});
        }
        ASSERT_TRUE(d.abrir());
    }
    QString candidato(const QString& item)
    {
        for (const CandidatoDivisao& c : d.candidatosVisiveis("GRANDE", true))
            if (c.itemid == item) return c.id;
        return {};
    }
    DivisaoItens d;
};
}

// The work tables live in a file in the program's folder; the candidates are the company's
// and the shared ones, of the variant unless told otherwise.
TEST_F(Divisao, Candidatos)
{
    EXPECT_EQ(d.caminho(), caminho("temp_cprecos.db"));
    EXPECT_TRUE(QFileInfo::exists(caminho("temp_cprecos.db")));
    EXPECT_EQ(d.carregarCandidatos("PIZ", false), 5);
    QStringList nomes;
    for (const CandidatoDivisao& c : d.candidatosVisiveis("GRANDE", false)) nomes << c.itemnome;
    EXPECT_EQ(nomes, QStringList({"ITEM A", "ITEM B", "ITEM C", "ITEM D"}));
    EXPECT_EQ(d.candidatosVisiveis("GRANDE", true).size(), 5);
    EXPECT_EQ(d.candidatosVisiveis("GRANDE' OR '1'='1", false).size(), 0);
    EXPECT_GT(d.carregarCandidatos("PIZ", true), 5); // every category
    // Loading again drops the fractions chosen so far.
    ASSERT_EQ(d.incluir(candidato("ia"), false), DivisaoItens::Inclusao::Incluida);
    d.carregarCandidatos("PIZ", false);
    EXPECT_EQ(d.quantidadeFracoes(), 0);
}

// Two, three and four fractions, with and without the highest price: the shares make one unit
// and the totals the whole line, to the cent.
TEST_F(Divisao, FracoesSomamOInteiro)
{
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    const struct Caso
    {
        QStringList itens;
        bool maior;
        QList<double> quantidades; // by description
        QList<double> totais;
        double inteiro;
    } casos[] = {
        {{"ia", "ib"}, false, {0.5, 0.5}, {20, 25}, 45},
        {{"ia", "ib"}, true, {0.5, 0.5}, {25, 25}, 50},
        {{"ib", "ic", "id"}, false, {0.333, 0.333, 0.334}, {16.65, 19.98, 20.04}, 56.67},
        {{"ia", "ic", "id"}, true, {0.333, 0.333, 0.334}, {19.98, 19.98, 20.04}, 60},
        {{"ia", "ib", "ic", "id"}, false, {0.25, 0.25, 0.25, 0.25}, {10, 12.5, 15, 15}, 52.5},
        {{"ia", "ib", "ic", "id"}, true, {0.25, 0.25, 0.25, 0.25}, {15, 15, 15, 15}, 60},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.itens.join(",").toStdString() + (c.maior ? " maior" : ""));
        ASSERT_GT(d.carregarCandidatos("PIZ", false), 0);
        for (const QString& item : c.itens) d.incluir(candidato(item), c.maior);
        const QList<FracaoDivisao> f = d.fracoes();
        ASSERT_EQ(f.size(), c.quantidades.size());
        double soma = 0, quantidade = 0;
        for (int i = 0; i < f.size(); ++i) {
            EXPECT_EQ(f[i].ordem, "1/" + QString::number(f.size()));
            EXPECT_DOUBLE_EQ(f[i].quantidade, c.quantidades[i]) << i;
            EXPECT_DOUBLE_EQ(f[i].vendatotal, c.totais[i]) << i;
            soma += f[i].vendatotal;
            quantidade += f[i].quantidade;
        }
        EXPECT_TRUE(quantidadeIgual(quantidade, 1));
        EXPECT_TRUE(dinheiroIgual(soma, c.inteiro)) << soma;
    }
    QLocale::setDefault(QLocale::c());
}

// At most four fractions; removing the dearest after the highest price leaves the others at it.
TEST_F(Divisao, MaximoERemocao)
{
    d.carregarCandidatos("PIZ", true);
    ASSERT_EQ(d.incluir(candidato("ib"), false), DivisaoItens::Inclusao::Incluida);
    ASSERT_EQ(d.incluir(candidato("ie"), true), DivisaoItens::Inclusao::Incluida);
    ASSERT_EQ(d.incluir(candidato("ia"), false), DivisaoItens::Inclusao::Incluida);
    ASSERT_EQ(d.incluir(candidato("ic"), false), DivisaoItens::Inclusao::Incluida);
    EXPECT_EQ(d.incluir(candidato("id"), false), DivisaoItens::Inclusao::Maximo);
    EXPECT_EQ(d.quantidadeFracoes(), 4);
    QString caro;
    for (const FracaoDivisao& f : d.fracoes())
        if (f.descricao == "ITEM E") caro = f.id;
    ASSERT_TRUE(d.remover(caro));
    for (const FracaoDivisao& f : d.fracoes()) {
        SCOPED_TRACE(f.descricao.toStdString());
        EXPECT_EQ(f.ordem, "1/3");
        const double esperado = f.descricao == "ITEM A" ? 40 : f.descricao == "ITEM C" ? 60 : 70;
        EXPECT_DOUBLE_EQ(f.venda, esperado);
    }
    EXPECT_FALSE(candidato("ie").isEmpty()); // back among the candidates
    ASSERT_TRUE(d.limparFracoes());
    EXPECT_EQ(d.quantidadeFracoes(), 0);
    // Cleared again, as after every line the dialog confirms: the empty table is left alone and
    // the file's change counter (its header's bytes 24 to 27) stays where it was.
    const auto alteracoes = [&] {
        QFile f(d.caminho());
        return f.open(QIODevice::ReadOnly) ? f.read(28).mid(24) : QByteArray();
    };
    const QByteArray antes = alteracoes();
    ASSERT_EQ(antes.size(), 4);
    ASSERT_TRUE(d.limparFracoes());
    EXPECT_EQ(alteracoes(), antes);
}
