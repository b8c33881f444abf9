#include "core/access/funcaoPermissoes.h"
#include "core/ganchos.h"
#include "core/records/modeloConsulta.h"
#include "core/windows/base/uGradeConsulta.h"
#include "core/data/conexao/uBanco.h"
#include "registers/assistentes/funcaoPizzasAssistente.h"
#include "registers/assistentes/windows/uComplementosAssistente.h"
#include "registers/estoque/funcaoEstoqueManutencao.h"
#include "registers/estoque/funcaoEstoquePosicao.h"
#include "registers/estoque/windows/uEstoquesPesquisa.h"
#include "registers/itens/funcaoItens.h"
#include "registers/itens/windows/uItensFormulario.h"
#include "sales/comercioDeTeste.h"
#include "sales/documento/funcaoComercioPreco.h"
#include "sales/documento/funcaoComercioStatus.h"
#include "sales/balcao/windows/uComercioSemCadastro.h"
#include "sales/balcao/windows/uComerciosRapido.h"
#include "support/janelasTeste.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTimer>

#include <functional>

namespace {
using Tipo = MensagensRoteirizadas::Tipo;

// An employee at the counter (not the account owner), a product at 5,00 on a line of an open
// sale, a quote and an open register.
class DireitosBalcao : public ComercioFixture
{
protected:
    void SetUp() override
    {
        ComercioFixture::SetUp();
        criarTabelasTeste(banco(), {"caixas", "itensinsumos", "configuracoes", "empresas", "complementos", "locais"});
        executar("INSERT INTO \"imoveis\" (\"id\", \"empresaid\", \"nome\", \"status\") VALUES ('M1', 'E1', 'LOJA', 1)");
        executar("INSERT INTO \"caixas\" (\"id\", \"empresaid\", \"tipo\", \"nome\", \"status\") VALUES ('C1', 'E1', '1', "
                 "'CAIXA 1', 0)");
        categoria("CAT");
        produto("1");
        documento("c1", kTipoComercioVenda);
        executar("INSERT INTO \"comerciositens\" (\"id\", \"comercioid\", \"precoid\", \"quantidade\", \"status\", "
                 "\"tipo\", \"descricao\", \"vendaunitario\", \"vendatotal\") VALUES ('l1', 'c1', 'p1', 1, 1, 0, "
                 "'ITEM 1', 5, 5)");
        documento("o1", kTipoComercioOrcamento);
        linhaDoc("lo", "o1", "p1", 1, 5);
        SessaoGlobal.usuarioId = "FUNC";
        SessaoGlobal.caixaId = "C1";
        ASSERT_TRUE(gravarPermissao("FUNC", "Efetuar Venda Rápida", true));
        // The item record itself opens for whoever registers items; editing from a line is the right on trial.
        ASSERT_TRUE(gravarPermissao("FUNC", "Cadastrar Itens", true));
    }
    void TearDown() override
    {
        limparGanchos();
        ComercioFixture::TearDown();
    }
};

// Counts the item record windows that open while it lives, closing each at once.
class VigiaFichaItem
{
public:
    VigiaFichaItem()
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (auto* w = qobject_cast<TformItensFormulario*>(QApplication::activeModalWidget())) {
                ++abertas;
                w->reject();
            }
        });
        m_timer.start();
    }
    int abertas = 0;

private:
    QTimer m_timer;
};
}

// Each counter action that needs a right of its own: without it the standard refusal is told
// and nothing is written (nor the item record opened); granted, the same action goes through.
TEST_F(DireitosBalcao, SemODireitoNadaEGravado)
{
    struct Caso
    {
        const char* direito;
        std::function<void()> agir;
        std::function<bool()> gravou;
        std::function<void()> esperarComDireito; // the questions the action asks once allowed
    };
    int fichasAbertas = 0;
    const Caso casos[] = {
        {"Editar Itens",
         [&fichasAbertas] {
             // A double click on the line's price id opens the item, with its prices.
             TformComercioSemCadastro d;
             d.id = "l1";
             d.comercioid = "c1";
             ativarJanela(&d);
             VigiaFichaItem vigia;
             QMouseEvent duplo(QEvent::MouseButtonDblClick, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton,
                               Qt::LeftButton, Qt::NoModifier);
             QApplication::sendEvent(d.lbPrecoId, &duplo);
             fichasAbertas += vigia.abertas;
         },
         [&fichasAbertas] { return fichasAbertas > 0; },
         [] {}},
        {"Finalizar Venda",
         [] {
             TformComerciosRapido janela;
             ativarJanela(&janela);
             janela.gridProdutos->definirLinhaAtual(0);
             teclaEnter(janela.gridProdutos);
             janela.edValorRecebido->setText("5");
             janela.confirmarVenda();
         },
         [this] { return valor("SELECT COUNT(*) FROM \"comercios\" WHERE \"identificacao\" = 'VENDA-RAPIDA'").toInt() > 0; },
         [] {}},
        {"Iniciar Venda", [] { converterComercio("o1"); },
         [this] { return doc("o1")["tipo"].toInt() != kTipoComercioOrcamento; },
         [this] { msgs->esperar(Tipo::Confirmar, "transformar este Orçamento em uma Venda", true); }},
        {"Alterar Estoque",
         [] {
             // A new item saved with a first count of 7.
             static int n = 0;
             CadastroItem c;
             ASSERT_TRUE(c.abrir(formBanco().Banco(), QString("novo%1").arg(++n), kTipoItemProduto, "CAT", "E1"));
             c.item().definir("nome", "QUEIJO");
             ASSERT_TRUE(c.gravar(formBanco().Banco(), "1", "2", "7", "M1", false).ok);
         },
         [this] { return valor("SELECT COUNT(*) FROM \"estoques\" WHERE \"operacao\" = 0").toInt() > 0; },
         [] {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.direito);
        msgs->esperar(Tipo::Avisar, QString("\"") + c.direito + "\"");
        c.agir();
        msgs->verificarConsumidas();
        EXPECT_FALSE(c.gravou());

        ASSERT_TRUE(gravarPermissao("FUNC", c.direito, true));
        c.esperarComDireito();
        c.agir();
        msgs->verificarConsumidas();
        EXPECT_TRUE(c.gravou());
    }
}

// Each guarded write of an item or its stock through each desktop door: the employee registers
// items ("Cadastrar Itens") but lacks the right on trial; the standard refusal is told and
// nothing is written; granted, the same keys write it. A purchase line is written either way:
// only the price's purchase cost waits for the right, untold.
TEST_F(DireitosBalcao, CadaPortaDoItemPedeODireitoDaEscrita)
{
    struct Caso
    {
        const char* porta;
        const char* direito;
        QStringList outros;                       // rights the door itself needs
        std::function<void(bool)> esperar;         // messages before the refusal or the write
        std::function<void()> agir;
        std::function<bool()> gravou;
        bool semAviso = false; // the door goes on without the guarded write, untold
    };
    // The record's typed count is written as an optimisation's is: the window's own are those
    // after it.
    const auto contagensOtimizadas = [this] {
        return valor("SELECT COUNT(*) FROM \"estoques\" WHERE \"descricao\" LIKE '%Otimização%'").toInt();
    };
    int otimizadas = 0;
    const auto vendaP1 = [this] { return valor("SELECT \"venda\" FROM \"itensprecos\" WHERE \"id\" = 'p1'").toDouble(); };
    // The item record on a stored product, as the fiscal prerequisite and the item search open it.
    const auto abrirFicha = [](TformItensFormulario& f) {
        f.id = "i1";
        ativarJanela(&f);
        QCoreApplication::processEvents();
        return f.isVisible();
    };
    const Caso casos[] = {
        {"the item record's save", "Editar Itens", {}, {},
         [&] {
             TformItensFormulario f;
             if (!abrirFicha(f)) return;
             f.edPrecoVenda->setText("0,50");
             teclaJanela(&f, Qt::Key_F4);
         },
         [&] { return vendaP1() == 0.5; }},
        {"the item's write itself", "Editar Itens", {}, {},
         [] {
             CadastroItem c;
             ASSERT_TRUE(c.abrir(formBanco().Banco(), "i1", kTipoItemProduto, "CAT", "E1"));
             const CadastroItem::Resultado r = c.gravar(formBanco().Banco(), "2", "0,50", "", "M1", false);
             if (!r.ok) mensagens().avisar(r.mensagem);
         },
         [&] { return vendaP1() == 0.5; }},
        {"the record's \"Qtd. Atual\"", "Alterar Estoque", {"Editar Itens"}, {},
         [&] {
             TformItensFormulario f;
             ASSERT_TRUE(abrirFicha(f));
             f.edQuantidadeInicial->setText("999");
             emit f.edQuantidadeInicial->editingFinished();
             f.cancelar();
         },
         [this] { return valor("SELECT COUNT(*) FROM \"estoques\" WHERE \"quantidade\" = 999").toInt() > 0; }},
        {"the complements wizard", "Editar Itens", {},
         [this](bool comDireito) {
             msgs->esperar(Tipo::Informar, "DICA").esperar(Tipo::Confirmar, "CONFIRMAR", true);
             if (comDireito) msgs->esperar(Tipo::Informar, "Parabéns");
         },
         [] {
             TformComplementosAssistente a;
             a.categoriaid = "CAT";
             ativarJanela(&a);
             a.ListaProdutos->setPlainText("ITEM 1;0,50");
             a.btnSalvarClick();
         },
         [&] { return vendaP1() == 0.5; }},
        {"the pizza wizard", "Editar Itens", {}, {},
         [] {
             // The flavour's product is the stored ITEM 1 of the category.
             EntradaPizzas e;
             e.categoriaId = "CAT";
             e.empresaId = "E1";
             e.tamanhos = {TamanhoPizza{"GRANDE", ListaPizza{{"ITEM 1"}, {"0,50"}}, {}, {}}};
             const ResultadoPizzas r = gerarPizzas(formBanco().Banco(), e);
             if (!r.recusa.isEmpty()) mensagens().avisar(r.recusa);
         },
         [this] { return valor("SELECT \"nome\" FROM \"itens\" WHERE \"id\" = 'i1'").toString() == "PIZZA DE ITEM 1"; }},
        // The cost typed is an edit of the line's details, which this employee holds.
        {"a purchase line's cost", "Editar Itens", {"Editar Detalhes dos Itens"}, {},
         [this] {
             static int n = 0;
             const QString compra = QString("cp%1").arg(++n);
             documento(compra, kTipoComercioCompra);
             LinhaPrecoComercio l;
             l.id = compra + "l";
             l.comercioId = compra;
             l.itemId = "i1";
             l.precoId = "p1";
             l.valorUnitario = 0.5;
             QString erro;
             ASSERT_EQ(comercioGravarLinhaPreco(l, &erro), ResultadoLinha::Gravada) << erro.toStdString();
             EXPECT_DOUBLE_EQ(valor("SELECT \"compraunitario\" FROM \"comerciositens\" WHERE \"id\" = ?", {l.id}).toDouble(), 0.5);
         },
         [this] { return valor("SELECT \"compra\" FROM \"itensprecos\" WHERE \"id\" = 'p1'").toDouble() == 0.5; }, true},
        {"the count of prices never counted", "Alterar Estoque", {}, {},
         [this] {
             executar("UPDATE OR INSERT INTO \"itensprecos\" (\"id\", \"itemid\", \"nome\", \"compra\", \"venda\", \"status\") "
                      "VALUES ('p9', 'i1', 'PRECO P9', 2, 5, 1) MATCHING (\"id\")");
             QString erro;
             bool recusada = false;
             if (!estoqueCorrigirContagem(&erro, "M1", &recusada)) {
                 EXPECT_TRUE(recusada) << erro.toStdString();
                 mensagens().avisar(erro);
             }
         },
         [this] { return valor("SELECT COUNT(*) FROM \"estoques\" WHERE \"precoid\" = 'p9'").toInt() > 0; }},
        {"\"Otimizar Estoque...\"", "Alterar Estoque", {"Consultar Estoque"},
         [&, this](bool comDireito) {
             otimizadas = contagensOtimizadas();
             if (comDireito) msgs->esperar(Tipo::Informar, "Otimização de Estoque realizada");
         },
         [] {
             TformEstoquesPesquisa p;
             p.imovelid = "M1";
             ativarJanela(&p);
             p.otimizarEstoque();
             p.reject();
         },
         [&] { return contagensOtimizadas() > otimizadas; }},
        {"the optimisation itself", "Alterar Estoque", {}, {},
         [] {
             QString erro;
             bool recusada = false;
             if (!otimizarSaldos({{"p1", 4321}}, "M1", &erro, &recusada)) {
                 EXPECT_TRUE(recusada) << erro.toStdString();
                 mensagens().avisar(erro);
             }
         },
         [this] { return valor("SELECT COUNT(*) FROM \"estoques\" WHERE \"quantidade\" = 4321").toInt() > 0; }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.porta);
        for (const QString& d : c.outros) ASSERT_TRUE(gravarPermissao("FUNC", d, true));
        if (c.esperar) c.esperar(false);
        if (!c.semAviso) msgs->esperar(Tipo::Avisar, QString("\"") + c.direito + "\"");
        c.agir();
        msgs->verificarConsumidas();
        EXPECT_FALSE(c.gravou());

        ASSERT_TRUE(gravarPermissao("FUNC", c.direito, true));
        if (c.esperar) c.esperar(true);
        c.agir();
        msgs->verificarConsumidas();
        EXPECT_TRUE(c.gravou());
        for (const QString& d : c.outros + QStringList{c.direito}) ASSERT_TRUE(gravarPermissao("FUNC", d, false));
        executar("UPDATE \"itensprecos\" SET \"venda\" = 5, \"compra\" = 2 WHERE \"id\" = 'p1'");
    }
}

// A finished sale's lines change only after it is reopened: the line dialog ("Vendas Detalhadas
// por Cliente..." opens it with "Editar Detalhes dos Itens") refuses to rewrite a line or add
// one, whatever the rights, and the paid total stays the lines' total.
TEST_F(DireitosBalcao, LinhaDeVendaFinalizadaSoMudaDepoisDeReaberta)
{
    documento("v9", kTipoComercioVenda, kStatusComercioFinalizado);
    linhaDoc("lv", "v9", "p1", 1, 50);
    ASSERT_TRUE(gravarPermissao("FUNC", "Editar Detalhes dos Itens", true));
    ASSERT_TRUE(gravarPermissao("FUNC", "Adicionar Item Sem Cadastro", true));
    for (const QString linha : {"lv", "nova"}) {
        SCOPED_TRACE(linha.toStdString());
        TformComercioSemCadastro d;
        d.id = linha;
        d.comercioid = "v9";
        ativarJanela(&d);
        d.edDescricao->setText("AJUSTE");
        d.edQuantidade->setText("10");
        d.edVendaUnitario->setText("1");
        msgs->esperar(Tipo::Avisar, "Você só pode alterar os itens de uma negociação que esteja aberta");
        EXPECT_FALSE(d.btnConfirmarClick());
        msgs->verificarConsumidas();
        d.reject();
    }
    EXPECT_EQ(valor("SELECT COUNT(*) FROM \"comerciositens\" WHERE \"comercioid\" = 'v9'").toInt(), 1);
    EXPECT_DOUBLE_EQ(valor("SELECT \"vendatotal\" FROM \"comerciositens\" WHERE \"id\" = 'lv'").toDouble(), 50);
    EXPECT_DOUBLE_EQ(valor("SELECT \"quantidade\" FROM \"comerciositens\" WHERE \"id\" = 'lv'").toDouble(), 1);
}
