#include "core/data/funcaoCarimbo.h"
#include "core/text/funcaoUUID.h"
#include "core/ganchos.h"
#include "support/tabelasDeTeste.h"
#include "core/session/uVariaveisGlobais.h"
#include "registers/windows/uCategoriasFormulario.h"
#include "registers/windows/uComplementosVinculo.h"
#include "registers/windows/uItensFormulario.h"
#include "registers/windows/uItensFormularioPreco.h"
#include "support/fixtures.h"
#include "support/janelasTeste.h"
#include "support/mensagensRoteirizadas.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>

namespace {
class ItensJanelas : public BancoEmbutidoFixture
{
protected:
    void SetUp() override
    {
        BancoEmbutidoFixture::SetUp();
        criarTabelasTeste(banco(), {"categorias", "permissoes", "empresas", "complementos", "itensprecos", "itens",
                                    "itensinsumos", "estoques", "imoveis", "locais", "lancamentos", "pessoas"});
        SessaoGlobal.firebaseLocalUID = SessaoGlobal.usuarioId = "dono";
        SessaoGlobal.empresaId = "E1";
        SessaoGlobal.empresaNome = "LOJA";
        SessaoGlobal.imovelId = "M1";
    }
    void TearDown() override
    {
        limparGanchos();
        BancoEmbutidoFixture::TearDown();
    }
    int contar(const QString& sql)
    {
        QSqlQuery q(banco());
        return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
    }
};
}

// A new product: only "Principal" until the first save, which stores it with its first price
// and count and keeps the window open on "Preços"; a second price waits for the next save.
TEST_F(ItensJanelas, NovoItemSalvoComSeusPrecos)
{
    TformItensFormulario f;
    f.id = novoId();
    ativarJanela(&f);
    EXPECT_FALSE(f.abas->isTabVisible(f.abas->indexOf(f.TabPrecos)));
    f.edNome->setText(QString::fromUtf8("\"pão\" francês"));
    emit f.edNome->editingFinished();
    EXPECT_EQ(f.edNome->text(), "PAO FRANCES");
    f.edPrecoVenda->setText("4,5");
    f.edQuantidadeInicial->setText("7");
    teclaJanela(&f, Qt::Key_F4);
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.btnSalvar->text(), "Salvo [F4]");
    EXPECT_EQ(f.abas->currentWidget(), f.TabPrecos);
    EXPECT_TRUE(f.abas->isTabVisible(f.abas->indexOf(f.TabComplementos)));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"itensprecos\" WHERE \"venda\" = 4.5"), 1);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"estoques\" WHERE \"quantidade\" = 7"), 1);

    quandoAbrirModal<TformItensFormularioPreco>([this](TformItensFormularioPreco* d) {
        msgs->esperar(MensagensRoteirizadas::Tipo::Avisar, "Informe a descrição da variação de Preço.");
        teclaJanela(d, Qt::Key_F4);
        EXPECT_TRUE(d->isVisible());
        d->edNome->setText("GRANDE");
        d->edVenda->setText("-1");
        msgs->esperar(MensagensRoteirizadas::Tipo::Avisar, "O preço de venda não pode ser um valor negativo!");
        teclaJanela(d, Qt::Key_F4);
        d->edVenda->setText("9,9");
        teclaJanela(d, Qt::Key_F4);
        EXPECT_FALSE(d->isVisible());
    });
    f.novoPreco();
    EXPECT_EQ(f.gridPrecos->rowCount(), 2);
    EXPECT_FALSE(f.grupoPrecos->isVisibleTo(f.TabDados));
    EXPECT_EQ(f.edQuantidadeInicial->text(), "VARIADOS");
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"itensprecos\""), 1);
    teclaJanela(&f, Qt::Key_F4);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"itensprecos\""), 2);
    // Esc closes without a question.
    f.reject();
    EXPECT_FALSE(f.isVisible());
}

// Links added to a category that is closed without saving are taken away with it; a saved
// category keeps the ones added before its save.
TEST_F(ItensJanelas, VinculosDeCategoriaCancelada)
{
    ganchos().categorias.escolherComplemento = [](QWidget*) { return QStringLiteral("pc"); };
    ganchos().categorias.abrirVinculoComplemento = [](QWidget*, const QString& v, const QString& c, const QString& p) {
        inserirLinha(formBanco().Banco(), QStringLiteral("complementos"),
                     {{"id", v}, {"categoriaid", c}, {"precoid", p}, {"status", 1}});
    };
    for (const bool salvar : {false, true}) {
        TformCategoriasFormulario f;
        f.id = novoId();
        f.tipodecategoria = "gruposdecomplementos";
        f.titulo = "Grupo de Complementos";
        ativarJanela(&f);
        f.incluirComplemento();
        EXPECT_EQ(contar("SELECT COUNT(*) FROM \"complementos\" WHERE \"categoriaid\" = '" + f.id + "'"), 1);
        if (salvar) {
            f.edNome->setText("MOLHOS");
            teclaJanela(&f, Qt::Key_F4);
        } else {
            f.cancelar();
        }
        EXPECT_EQ(contar("SELECT COUNT(*) FROM \"complementos\" WHERE \"categoriaid\" = '" + f.id + "'"), salvar ? 1 : 0);
    }
}

// "Gratuito?" writes -1 and hides the value; unticked it writes 0, the complement's own price.
TEST_F(ItensJanelas, VinculoGratuito)
{
    TformComplementosVinculo v;
    v.id = "L1";
    v.categoriaid = "G1";
    v.precoid = "pc";
    ativarJanela(&v);
    v.ckGratuito->click();
    EXPECT_FALSE(v.edPrecoNovo->isVisibleTo(&v));
    teclaJanela(&v, Qt::Key_F4);
    QSqlQuery q(banco());
    ASSERT_TRUE(q.exec("SELECT \"preconovo\", \"quantidade\", \"status\" FROM \"complementos\" WHERE \"id\" = 'L1'") && q.next());
    EXPECT_EQ(q.value(0).toDouble(), -1);
    EXPECT_EQ(q.value(1).toDouble(), 1);
    EXPECT_EQ(q.value(2).toInt(), 1);
}
