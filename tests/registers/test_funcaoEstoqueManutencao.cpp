#include "core/records/modeloConsulta.h"
#include "registers/estoqueDeTeste.h"
#include "registers/estoque/funcaoEstoqueManutencao.h"
#include "registers/estoque/funcaoEstoqueMovimentoManual.h"
#include "registers/estoque/funcaoEstoquePosicao.h"
#include "registers/estoque/funcaoMovimentarEstoque.h"

namespace {
using Tipo = MensagensRoteirizadas::Tipo;

class Manutencao : public EstoqueFixture
{
protected:
    // The account's owner: the counts written here ask "Alterar Estoque".
    void SetUp() override
    {
        EstoqueFixture::SetUp();
        criarTabelasTeste(banco(), {"permissoes", "pessoas"});
        SessaoGlobal.firebaseLocalUID = SessaoGlobal.usuarioId;
    }
    void imovel(const QString& id, const QString& empresa)
    {
        executar("INSERT INTO \"imoveis\" (\"id\", \"empresaid\", \"nome\", \"status\") VALUES (?, ?, ?, 1)",
                 {id, empresa, "IMOVEL " + id});
    }
    // The position list of the property: precoid -> totalestoque.
    QMap<QString, double> posicao(const QString& imovel = "M1", TipoItemEstoque tipo = TipoItemEstoque::Todos)
    {
        ModeloConsulta m;
        QString erro;
        EXPECT_TRUE(m.abrir(banco(), consultaPosicaoEstoque(imovel, tipo, SessaoGlobal.empresaId), &erro))
            << erro.toStdString();
        m.buscarTodas();
        QMap<QString, double> r;
        for (int i = 0; i < m.linhas(); ++i) r.insert(m.valor(i, "precoid").toString(), m.valor(i, "totalestoque").toDouble());
        return r;
    }
};
}

// One initial count per price, property and company, whatever is asked twice; a text that is
// not a number counts 0; missing arguments write nothing.
TEST_F(Manutencao, ContagemInicial)
{
    produto("a");
    preco("pa2", "ia", 3.5);
    ASSERT_TRUE(estoqueSaldoInicial("12,5", "pa", "M1", 2));
    ASSERT_TRUE(estoqueSaldoInicial("99", "pa", "M1", 2));
    EXPECT_EQ(linhas(), 1);
    const QString id = idContagemInicial("pa", "M1", "E1");
    EXPECT_EQ(id.size(), 32);
    EXPECT_DOUBLE_EQ(valor("SELECT \"quantidade\" FROM \"estoques\" WHERE \"id\" = ?", {id}).toDouble(), 12.5);
    EXPECT_EQ(valor("SELECT \"descricao\" FROM \"estoques\" WHERE \"id\" = ?", {id}).toString(), "Contagem Inicial de Estoque.");
    EXPECT_EQ(valor("SELECT \"sincronizado\" FROM \"estoques\" WHERE \"id\" = ?", {id}).toInt(), 0);
    EXPECT_FALSE(valor("SELECT \"dataupdate\" FROM \"estoques\" WHERE \"id\" = ?", {id}).isNull());

    ASSERT_TRUE(estoqueSaldoInicial("abc", "pa", "M2", 0));
    EXPECT_DOUBLE_EQ(valor("SELECT \"quantidade\" FROM \"estoques\" WHERE \"id\" = ?", {idContagemInicial("pa", "M2", "E1")})
                         .toDouble(), 0);
    ASSERT_TRUE(estoqueSaldoInicial("", "pa", "M3", 0));
    ASSERT_TRUE(estoqueSaldoInicial("1", "", "M3", 0));
    ASSERT_TRUE(estoqueSaldoInicial("1", "pa", "", 0));
    SessaoGlobal.empresaId.clear();
    ASSERT_TRUE(estoqueSaldoInicial("1", "pa", "M3", 0));
    EXPECT_EQ(linhas(), 2);

    // Every price of the item, valued at its purchase price, all at once.
    SessaoGlobal.empresaId = "E1";
    ASSERT_TRUE(estoqueSaldoInicialItem("3", "ia", "M4"));
    EXPECT_EQ(linhas("\"imovelid\" = 'M4'"), 2);
    EXPECT_DOUBLE_EQ(valor("SELECT \"valor\" FROM \"estoques\" WHERE \"id\" = ?", {idContagemInicial("pa2", "M4", "E1")})
                         .toDouble(), 3.5);
    // The id taken by a row that is not an active count is an error for the caller.
    executar("UPDATE \"estoques\" SET \"status\" = -1 WHERE \"imovelid\" = 'M4'");
    QString erro;
    EXPECT_FALSE(estoqueSaldoInicialItem("3", "ia", "M4", &erro));
    EXPECT_FALSE(erro.isEmpty());
    // A quantity's point is its decimal one: "1.500" kg is 1,5.
    ASSERT_TRUE(estoqueSaldoInicial("1.500", "pa", "M5", 0));
    EXPECT_DOUBLE_EQ(valor("SELECT \"quantidade\" FROM \"estoques\" WHERE \"id\" = ?", {idContagemInicial("pa", "M5", "E1")})
                         .toDouble(), 1.5);
}

// Every active price without a count at the selected property gets a zero count dated
// 2000-01-01 in the property's company; a second run finds nothing, and no property selected
// changes nothing.
TEST_F(Manutencao, CorrigirContagem)
{
    imovel("M1", "E7");
    categoria("CAT");
    produto("a");
    produto("b");
    produto("c");
    executar("UPDATE \"itensprecos\" SET \"status\" = 0 WHERE \"id\" = 'pc'");
    movimento("ja", "pb", 0, 4, as(8));
    movimento("antes", "pa", 1, 6, QDateTime(QDate(2010, 5, 1), QTime(0, 0)));
    movimento("antigo", "pa", 1, 1, QDateTime(QDate(1999, 5, 1), QTime(0, 0)));
    SessaoGlobal.imovelId.clear();
    ASSERT_TRUE(estoqueCorrigirContagem());
    EXPECT_EQ(linhas("\"operacao\" = 0"), 1);

    SessaoGlobal.imovelId = "M1";
    // Never counted: listed from zero, its movements before the item record's start not summed.
    EXPECT_DOUBLE_EQ(posicao().value("pa", -1), 0);
    ASSERT_TRUE(estoqueCorrigirContagem());
    EXPECT_EQ(linhas("\"operacao\" = 0"), 2);
    const QString id = idContagemInicial("pa", "M1", "E7");
    EXPECT_EQ(valor("SELECT \"empresaid\" FROM \"estoques\" WHERE \"id\" = ?", {id}).toString(), "E7");
    EXPECT_EQ(valor("SELECT \"datahora\" FROM \"estoques\" WHERE \"id\" = ?", {id}).toDateTime(),
              QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
    EXPECT_DOUBLE_EQ(posicao().value("pa", -1), 6);
    ASSERT_TRUE(estoqueCorrigirContagem());
    EXPECT_EQ(linhas("\"operacao\" = 0"), 2);
}

// Each company's items without a category go to that company's general category; another
// company's items are left alone; items of no company go to the shared one.
TEST_F(Manutencao, CategoriaGeralDaEmpresa)
{
    produto("a", "E1", 1, 1, QVariant());
    produto("b", "E2", 1, 1, "");
    produto("c", "", 1, 1, QVariant());
    produto("d", "E1", 1, 1, "CAT");
    executar("UPDATE \"itens\" SET \"sincronizado\" = 1");
    ASSERT_TRUE(estoqueCategoriaGeral());
    ASSERT_TRUE(estoqueCategoriaGeral());
    const QString g1 = idCategoriaGeral("E1");
    EXPECT_EQ(valor("SELECT \"categoriaid\" FROM \"itens\" WHERE \"id\" = 'ia'").toString(), g1);
    EXPECT_EQ(valor("SELECT \"categoriaid\" FROM \"itens\" WHERE \"id\" = 'ib'").toString(), "");
    EXPECT_EQ(valor("SELECT \"categoriaid\" FROM \"itens\" WHERE \"id\" = 'ic'").toString(), idCategoriaGeral(""));
    EXPECT_EQ(valor("SELECT \"categoriaid\" FROM \"itens\" WHERE \"id\" = 'id'").toString(), "CAT");
    EXPECT_EQ(valor("SELECT \"sincronizado\" FROM \"itens\" WHERE \"id\" = 'ia'").toInt(), 0);
    EXPECT_EQ(valor("SELECT \"sincronizado\" FROM \"itens\" WHERE \"id\" = 'id'").toInt(), 1);
    EXPECT_EQ(valor("SELECT \"nome\" || '/' || \"tipo\" || '/' || \"empresaid\" FROM \"categorias\" WHERE \"id\" = ?", {g1})
                  .toString(), "SEM CATEGORIA/produtosoculto/E1");

    SessaoGlobal.empresaId = "E2";
    ASSERT_TRUE(estoqueCategoriaGeral());
    EXPECT_EQ(valor("SELECT \"categoriaid\" FROM \"itens\" WHERE \"id\" = 'ib'").toString(), idCategoriaGeral("E2"));
    EXPECT_EQ(valor("SELECT COUNT(*) FROM \"categorias\"").toInt(), 3);
}

// The list of a property: counted prices of active items in active categories, their balance
// at the property with the same count rule as the routine.
TEST_F(Manutencao, PosicaoDaPropriedade)
{
    categoria("CAT");
    categoria("OFF", 0);
    produto("a");
    produto("b");
    produto("semcat", "E1", 1, 1, QVariant());
    produto("catoff", "E1", 1, 1, "OFF");
    produto("outra", "E2");
    produto("ins", "", 1, 1, "CAT", 0, 3);
    produto("nunca");
    for (const char* x : {"a", "b", "semcat", "catoff", "outra", "ins"})
        movimento(QString("c") + x, QString("p") + x, 0, 10, as(8));
    movimento("a1", "pa", -1, 2, as(9));
    movimento("a2", "pa", 1, 1, as(7));                  // before the count
    movimento("a3", "pa", 1, 4, as(9), "E2");            // any company at the property
    movimento("a4", "pa", 1, 100, as(9), "E1", "M2");    // another property
    movimento("a5", "pa", 0, 50, as(6), "E1", "M2");
    movimento("b1", "pb", 0, 3, as(8), "E1", "M1");      // a second count at the same instant
    movimento("nunca1", "pnunca", 1, 5, as(9));          // bought, never counted: from zero
    movimento("nunca2", "pnunca", -1, 1, as(10));
    produto("parado");                                   // never moved here: not listed
    movimento("parado1", "pparado", 1, 3, as(9), "E1", "M1", -1);
    movimento("parado2", "pparado", 1, 3, as(9), "E1", "M2");
    const auto p = posicao();
    EXPECT_EQ(p.keys(), (QList<QString>{"pa", "pb", "pins", "pnunca"}));
    EXPECT_DOUBLE_EQ(p.value("pnunca"), 4);
    EXPECT_DOUBLE_EQ(*obterSaldoEstoque("pnunca"), 4); // as the item record shows it
    EXPECT_DOUBLE_EQ(p.value("pa"), 12);
    // "pb" and "b1" share the instant: the greater id wins, here and in the routine.
    EXPECT_DOUBLE_EQ(p.value("pb"), 10);
    EXPECT_DOUBLE_EQ(*obterSaldoEstoque("pb"), 10);
    EXPECT_EQ(posicao("M1", TipoItemEstoque::Insumos).keys(), QList<QString>{"pins"});
    EXPECT_EQ(posicao("M1", TipoItemEstoque::Produtos).keys(), (QList<QString>{"pa", "pb", "pnunca"}));
    EXPECT_DOUBLE_EQ(posicao("M2").value("pa"), 150);
    SessaoGlobal.empresaId = "E2";
    EXPECT_EQ(posicao().keys(), (QList<QString>{"pins", "poutra"}));

    // The same list after the general category: the item without one is listed.
    SessaoGlobal.empresaId = "E1";
    estoqueCategoriaGeral();
    EXPECT_TRUE(posicao().contains("psemcat"));

    // Optimising writes counts equal to the balances: the balances stay, and later lists sum
    // only what follows them.
    ASSERT_TRUE(otimizarSaldos({{"pa", 12}, {"pb", 10}}, "M1"));
    EXPECT_EQ(linhas("\"descricao\" = 'Contagem de 12 na Otimização do Estoque' AND \"imovelid\" = 'M1'"), 1);
    EXPECT_DOUBLE_EQ(posicao().value("pa"), 12);
    EXPECT_DOUBLE_EQ(posicao().value("pb"), 10);
}

TEST(PosicaoEstoque, SituacaoEFiltros)
{
    const auto linha = [](QVariant controlar, double total, double minimo) {
        LinhaPosicaoEstoque l;
        l.controlarestoque = controlar;
        l.totalestoque = total;
        l.minestoque = minimo;
        l.itemnome = "Refrigerante Lata";
        l.categorianome = "BEBIDAS";
        l.preconome = "350ML";
        l.itembarras = "789";
        l.precobarras = "790";
        return l;
    };
    using S = FiltroSituacaoEstoque;
    const struct
    {
        LinhaPosicaoEstoque l;
        const char* texto;
        bool todos, baixo, zerado, normal;
    } casos[] = {
        {linha(1, 5, 2), "NORMAL", true, false, false, true},
        {linha(1, 2, 2), "NORMAL", true, true, false, false}, // at the minimum: "low" only for the filter
        {linha(1, 1, 2), "BAIXO", true, true, false, false},
        {linha(1, 0, 0), "ZERADO", true, false, true, false},
        {linha(1, -3, 2), "ZERADO", true, false, true, false},
        {linha(0, 5, 2), "SEM CONTROLE", true, false, false, false},
        {linha(QVariant(), 0, 0), "SEM CONTROLE", true, false, false, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(textoSituacaoEstoque(situacaoEstoque(c.l.controlarestoque, c.l.totalestoque, c.l.minestoque)), c.texto);
        FiltroPosicaoEstoque f;
        EXPECT_EQ(passaFiltroPosicao(c.l, f), c.todos);
        f.situacao = S::Baixo;
        EXPECT_EQ(passaFiltroPosicao(c.l, f), c.baixo);
        f.situacao = S::Zerado;
        EXPECT_EQ(passaFiltroPosicao(c.l, f), c.zerado);
        f.situacao = S::Normal;
        EXPECT_EQ(passaFiltroPosicao(c.l, f), c.normal);
    }
    const LinhaPosicaoEstoque l = linha(1, 5, 0);
    const struct
    {
        FiltroPosicaoEstoque f;
        bool passa;
    } filtros[] = {
        {{S::Todos, "790", "", "", "", {}, {}}, true},
        {{S::Todos, "789", "", "", "", {}, {}}, true},
        {{S::Todos, "78", "", "", "", {}, {}}, false},
        {{S::Todos, "", "lata", "beb", "350", {}, {}}, true},
        {{S::Todos, "", "garrafa", "", "", {}, {}}, false},
        {{S::Todos, "", "", "", "", 5.0, 5.0}, true},
        {{S::Todos, "", "", "", "", 5.001, {}}, false},
        {{S::Todos, "", "", "", "", {}, 4.999}, false},
    };
    for (const auto& c : filtros) EXPECT_EQ(passaFiltroPosicao(l, c.f), c.passa) << c.f.barras.toStdString();
}

// A number box never turns its text into a filter expression: a text that is not a number is
// refused with a message naming the box.
TEST(PosicaoEstoque, NumeroDoFiltro)
{
    std::optional<double> limite = 1.0;
    QString erro;
    EXPECT_TRUE(lerLimiteQuantidade("  ", "Qtd. Mín.", &limite, &erro));
    EXPECT_FALSE(limite.has_value());
    for (const char* t : {"2,5", "2.500", "2.5"}) {
        EXPECT_TRUE(lerLimiteQuantidade(t, "Qtd. Mín.", &limite, &erro)) << t;
        EXPECT_DOUBLE_EQ(*limite, 2.5) << t;
    }
    for (const char* t : {"abc", "1 or 1=1", "5) OR (totalestoque > 0"}) {
        erro.clear();
        EXPECT_FALSE(lerLimiteQuantidade(t, "Qtd. Máxima", &limite, &erro)) << t;
        EXPECT_FALSE(limite.has_value());
        EXPECT_TRUE(erro.contains("Qtd. Máxima")) << erro.toStdString();
    }
}

TEST(MovimentoManual, RegrasEDescricao)
{
    using F = FalhaMovimentoManual;
    const struct
    {
        int operacao;
        double quantidade;
        const char* imovel;
        F falha;
    } casos[] = {
        {kSemOperacao, 1, "M1", F::SemOperacao},
        {kOperacaoEntrada, 0, "M1", F::QuantidadeInvalida},
        {kOperacaoSaida, -1, "M1", F::QuantidadeInvalida},
        {kOperacaoSaida, 0.0004, "M1", F::QuantidadeInvalida},
        {kOperacaoContagem, 0, "M1", F::Nenhuma},
        {kOperacaoContagem, -2, "M1", F::Nenhuma},
        {kOperacaoEntrada, 1, " ", F::SemImovel},
        {kOperacaoSaida, 0.5, "M1", F::Nenhuma},
    };
    for (const auto& c : casos)
        EXPECT_EQ(validarMovimentoManual(c.operacao, c.quantidade, c.imovel), c.falha) << c.operacao << " " << c.quantidade;
    EXPECT_EQ(mensagemFalhaMovimentoManual(F::SemOperacao), "Informa a Operação");

    EXPECT_EQ(descricaoMovimentoManual(kOperacaoEntrada, 10, "UNID", 0), "Entrada Manual de 10 UNID.");
    EXPECT_EQ(descricaoMovimentoManual(kOperacaoSaida, 2.5, "KG", 12.5).toStdString(), "Saída Manual de 2,5 KG. no valor de 12,5.");
    EXPECT_EQ(descricaoMovimentoManual(kOperacaoContagem, 1234.5, "UNID", 0.001), "Contagem de 1234,5 UNID.");

    EXPECT_FALSE(pesoSubstituiQuantidade(0.025));
    EXPECT_FALSE(pesoSubstituiQuantidade(0));
    EXPECT_TRUE(pesoSubstituiQuantidade(0.026));
}
