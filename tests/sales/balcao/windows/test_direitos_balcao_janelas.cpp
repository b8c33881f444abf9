#include "core/access/funcaoPermissoes.h"
#include "core/ganchos.h"
#include "core/records/modeloConsulta.h"
#include "core/windows/base/uGradeConsulta.h"
#include "registers/itens/funcaoItens.h"
#include "registers/itens/windows/uItensFormulario.h"
#include "sales/comercioDeTeste.h"
#include "sales/documento/funcaoComercioStatus.h"
#include "sales/balcao/windows/uComercioSemCadastro.h"
#include "sales/balcao/windows/uComerciosRapido.h"
#include "support/janelasTeste.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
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
