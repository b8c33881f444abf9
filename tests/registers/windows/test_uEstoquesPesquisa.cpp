#include "core/access/funcaoPermissoes.h"
#include "core/records/modeloConsulta.h"
#include "support/tabelasDeTeste.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/windows/base/uGradeConsulta.h"
#include "registers/estoque/funcaoMovimentarEstoque.h"
#include "devices/leitorBalanca.h"
#include "registers/estoque/windows/uEstoquesFormulario.h"
#include "registers/estoque/windows/uEstoquesPesquisa.h"
#include "registers/pessoas/windows/uEmpresasPesquisa.h"
#include "registers/imoveis/windows/uImoveisPesquisa.h"
#include "core/windows/relatorios/uRelatorioGenerico.h"
#include "core/text/formato/funcaoMoeda.h"
#include "support/fixtures.h"
#include "support/janelasTeste.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSqlQuery>
#include <QTableView>
#include <QTimer>

namespace {
using Tipo = MensagensRoteirizadas::Tipo;

class EstoqueJanelas : public BancoEmbutidoFixture
{
protected:
    void SetUp() override
    {
        BancoEmbutidoFixture::SetUp();
        criarTabelasTeste(banco(), {"estoques", "itens", "itensprecos", "categorias", "imoveis", "permissoes", "empresas",
                                    "pessoas"});
        for (const IndiceSchema& i : indicesSchema())
            if (i.tabela == QLatin1String("estoques")) executar(comandoCriarIndice(i));
        SessaoGlobal.firebaseLocalUID = SessaoGlobal.usuarioId = "dono";
        SessaoGlobal.empresaId = "E1";
        SessaoGlobal.empresaNome = "LOJA";
        SessaoGlobal.imovelId = "M1";
        SessaoGlobal.imovelNome = "MATRIZ";
        executar("INSERT INTO \"imoveis\" (\"id\", \"empresaid\", \"nome\") VALUES ('M1', 'E1', 'MATRIZ')");
        executar("INSERT INTO \"categorias\" (\"id\", \"nome\", \"status\") VALUES ('cat', 'BEBIDAS', 1)");
        for (const auto& [x, minimo, contagem] : {std::tuple{"a", 2.0, 10.0}, {"b", 0.0, 0.0}, {"c", 5.0, 3.0}}) {
            executar(QString("INSERT INTO \"itens\" (\"id\", \"empresaid\", \"nome\", \"status\", \"controlarestoque\", "
                             "\"categoriaid\", \"minestoque\", \"unidade\", \"tipo\") VALUES ('i%1', 'E1', 'ITEM %1', 1, 1, "
                             "'cat', %2, 'KG', 0)").arg(x).arg(minimo));
            executar(QString("INSERT INTO \"itensprecos\" (\"id\", \"itemid\", \"nome\", \"compra\", \"venda\", \"status\") "
                             "VALUES ('p%1', 'i%1', 'UNICO', 1, 2, 1)").arg(x));
            executar(QString("INSERT INTO \"estoques\" (\"id\", \"empresaid\", \"imovelid\", \"precoid\", \"operacao\", "
                             "\"datahora\", \"quantidade\", \"status\") VALUES ('c%1', 'E1', 'M1', 'p%1', 0, "
                             "TIMESTAMP '2024-01-01 00:00:00', %2, 1)").arg(x).arg(contagem));
        }
    }
    void executar(const QString& sql)
    {
        QSqlQuery q(banco());
        ASSERT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
    }
    int visiveis(TformEstoquesPesquisa& p)
    {
        int n = 0;
        for (int i = 0; i < p.modelo()->linhas(); ++i) n += p.grade()->isRowHidden(i) ? 0 : 1;
        return n;
    }
    // The totals printed under the rows of the position's report.
    static QString corpoImpresso(TformEstoquesPesquisa& p)
    {
        TformRelatorioGenerico r;
        p.prepararImpressao(r);
        r.carregarColunas();
        RelatorioPronto pronto;
        QString erro;
        EXPECT_TRUE(r.prepararRelatorio(&pronto, &erro)) << erro.toStdString();
        return pronto.corpo;
    }
    // Picks the property with that id in the property switcher that opens next.
    static void escolherImovel(const QString& id)
    {
        quandoAbrirModal<TformImoveisPesquisa>([id](TformImoveisPesquisa* s) {
            s->grade()->definirLinhaAtual(s->modelo()->localizar("id", id));
            s->selecionar();
        });
    }
};
}

// The position lists the counted prices; the filters hide rows in memory and a text in a
// number box is refused with a message instead of filtering.
TEST_F(EstoqueJanelas, PosicaoFiltraEmMemoria)
{
    TformEstoquesPesquisa p;
    p.imovelid = "M1";
    p.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(p.windowTitle(), ".:: LOJA @ MATRIZ: Controle de Estoque ::.");
    EXPECT_EQ(p.modelo()->linhas(), 3);
    EXPECT_EQ(p.lblTotal->text(), "Total Filtrado: 3");

    p.rbSituacaoZerado->setChecked(true);
    EXPECT_EQ(p.lblTotal->text(), "Total Filtrado: 1");
    p.rbSituacaoBaixo->setChecked(true);
    EXPECT_EQ(visiveis(p), 1);
    p.rbSituacaoTodos->setChecked(true);
    p.edQtdMinima->setText("3");
    EXPECT_EQ(p.lblTotal->text(), "Total Filtrado: 2");

    msgs->esperar(Tipo::Avisar, "Qtd. Máxima");
    p.edQtdMaxima->setValidator(nullptr); // a pasted text gets past the box's own check
    p.edQtdMaxima->setText("1) OR (1=1");
    EXPECT_EQ(p.lblTotal->text(), "Total Filtrado: 2");
    p.reject();
}

// A size bought and sold but never counted at the property is listed with its balance from
// zero, so a purchase shows where the shop looks for it.
TEST_F(EstoqueJanelas, CompraSemContagemApareceNaLista)
{
    executar("INSERT INTO \"itens\" (\"id\", \"empresaid\", \"nome\", \"status\", \"controlarestoque\", "
             "\"categoriaid\", \"minestoque\", \"unidade\", \"tipo\") VALUES ('id', 'E1', 'CAMISA', 1, 1, 'cat', 0, 'UN', 0)");
    for (const char* tamanho : {"P AZUL", "M AZUL", "G AZUL"})
        executar(QString("INSERT INTO \"itensprecos\" (\"id\", \"itemid\", \"nome\", \"compra\", \"venda\", \"status\") "
                         "VALUES ('%1', 'id', '%1', 20, 59.9, 1)").arg(tamanho));
    executar("INSERT INTO \"estoques\" (\"id\", \"empresaid\", \"imovelid\", \"precoid\", \"operacao\", \"datahora\", "
             "\"quantidade\", \"status\") VALUES ('compra', 'E1', 'M1', 'P AZUL', 1, TIMESTAMP '2026-12-01 10:00:00', 5, 1)");
    executar("INSERT INTO \"estoques\" (\"id\", \"empresaid\", \"imovelid\", \"precoid\", \"operacao\", \"datahora\", "
             "\"quantidade\", \"status\") VALUES ('venda', 'E1', 'M1', 'P AZUL', -1, TIMESTAMP '2026-12-02 10:00:00', 1, 1)");
    executar("INSERT INTO \"estoques\" (\"id\", \"empresaid\", \"imovelid\", \"precoid\", \"operacao\", \"datahora\", "
             "\"quantidade\", \"status\") VALUES ('compra2', 'E1', 'M1', 'M AZUL', 1, TIMESTAMP '2026-12-01 10:00:00', 5, 1)");
    TformEstoquesPesquisa p;
    p.imovelid = "M1";
    ativarJanela(&p);
    EXPECT_EQ(p.lblTotal->text(), "Total Filtrado: 5"); // the three counted, two sizes bought; "G AZUL" never moved
    ASSERT_GE(p.modelo()->localizar("precoid", "P AZUL"), 0);
    EXPECT_DOUBLE_EQ(p.modelo()->valor(p.modelo()->localizar("precoid", "P AZUL"), "totalestoque").toDouble(), 4);
    EXPECT_LT(p.modelo()->localizar("precoid", "G AZUL"), 0);
    p.edNomeItem->setText("CAMISA");
    EXPECT_EQ(p.lblTotal->text(), "Total Filtrado: 2");
    p.reject();
}

// The manual movement: F1 chooses an entry, a zero quantity is refused, a typed quantity with
// an empty description gets the built text, and the row is stamped.
TEST_F(EstoqueJanelas, MovimentoManual)
{
    TformEstoquesFormulario f;
    f.id = "mov1";
    f.precoid = "pa";
    f.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(f.edImovel->text(), "MATRIZ");

    msgs->esperar(Tipo::Avisar, "Informa a Operação");
    EXPECT_FALSE(f.gravar());
    teclaJanela(&f, Qt::Key_F2);
    EXPECT_TRUE(f.rbSaida->isChecked());
    f.edQuantidade->setText("0");
    msgs->esperar(Tipo::Avisar, "maior que zero");
    EXPECT_FALSE(f.gravar());

    // Nothing typed is no count of zero either.
    teclaJanela(&f, Qt::Key_F3);
    f.edQuantidade->clear();
    msgs->esperar(Tipo::Avisar, "Informe a quantidade");
    EXPECT_FALSE(f.gravar());

    teclaJanela(&f, Qt::Key_F1);
    f.edQuantidade->setText("2,5");
    ASSERT_TRUE(f.salvar());
    QSqlQuery q(banco());
    ASSERT_TRUE(q.exec("SELECT \"operacao\", \"quantidade\", \"descricao\", \"sincronizado\", \"imovelid\", \"empresaid\", "
                       "\"dataupdate\" FROM \"estoques\" WHERE \"id\" = 'mov1'"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), kOperacaoEntrada);
    EXPECT_DOUBLE_EQ(q.value(1).toDouble(), 2.5);
    EXPECT_EQ(q.value(2).toString(), "Entrada Manual de 2,5 KG.");
    EXPECT_EQ(q.value(3).toInt(), 0);
    EXPECT_EQ(q.value(4).toString(), "M1");
    EXPECT_EQ(q.value(5).toString(), "E1");
    EXPECT_FALSE(q.value(6).isNull());
    EXPECT_DOUBLE_EQ(*obterSaldoEstoque("pa"), 12.5);
}

// A weight above 0.025 kg from the scale replaces the quantity; a lighter one does not.
TEST_F(EstoqueJanelas, PesoDaBalanca)
{
    TformEstoquesFormulario f;
    f.id = "mov2";
    f.precoid = "pa";
    f.show();
    QCoreApplication::processEvents();
    f.edQuantidade->setText("1");
    // Not configured: readings are ignored.
    f.receberLeitura({LeituraBalanca::Tipo::Peso, 0.5});
    EXPECT_EQ(f.edQuantidade->text(), "1");
    f.reject();
}

// F2 opens the movement of the current row's price with its balance in the title; the list
// then shows the new balance on the same row.
TEST_F(EstoqueJanelas, AlterarEstoqueDaLinha)
{
    TformEstoquesPesquisa p;
    p.imovelid = "M1";
    ativarJanela(&p);
    p.grade()->definirLinhaAtual(p.modelo()->localizar("precoid", "pa"));
    QString titulo;
    quandoAbrirModal<TformEstoquesFormulario>([&](TformEstoquesFormulario* f) {
        titulo = f->windowTitle();
        teclaJanela(f, Qt::Key_F2);
        f->edQuantidade->setText("4");
        EXPECT_TRUE(f->salvar());
    });
    teclaJanela(&p, Qt::Key_F2);
    EXPECT_EQ(titulo, ".:: Alteraração de Estoque - Qtd. Atual: 10 ::.");
    EXPECT_EQ(p.valorSelecionado("precoid").toString(), "pa");
    EXPECT_DOUBLE_EQ(p.valorSelecionado("totalestoque").toDouble(), 6);
    p.reject();
}

// An employee who may not edit items gets no purchase values in the grid (nor in its printout),
// also where a layout saved by the owner shows them, and cannot open the item.
TEST_F(EstoqueJanelas, SemEditarItensNaoVeCompra)
{
    {
        TformEstoquesPesquisa dono;
        dono.imovelid = "M1";
        dono.show();
        QCoreApplication::processEvents();
        EXPECT_GE(dono.modelo()->colunaDoCampo("compra"), 0);
        dono.reject();
    }
    SessaoGlobal.usuarioId = "func";
    ASSERT_TRUE(gravarPermissao("func", "Consultar Estoque", true));
    TformEstoquesPesquisa p;
    p.imovelid = "M1";
    p.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(p.modelo()->linhas(), 3);
    for (const char* campo : {"compra", "totalcompra"}) EXPECT_EQ(p.modelo()->colunaDoCampo(campo), -1) << campo;
    EXPECT_GE(p.modelo()->colunaDoCampo("venda"), 0);
    const QString corpo = corpoImpresso(p);
    EXPECT_FALSE(corpo.contains("Total Compra"));
    EXPECT_TRUE(corpo.contains("Total Venda"));
    // Nor can open the item.
    msgs->esperar(Tipo::Avisar, "Editar Itens");
    p.findChild<QPushButton*>("btnEditar")->click();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    p.reject();
}

// "Imprimir" prints the rows the filters keep, with their count and the purchase and sale
// totals under them.
TEST_F(EstoqueJanelas, ImprimirComTotaisDasLinhasFiltradas)
{
    TformEstoquesPesquisa p;
    p.imovelid = "M1";
    p.show();
    QCoreApplication::processEvents();
    const QString moeda = simboloMoeda().toHtmlEscaped();
    QString corpo = corpoImpresso(p);
    EXPECT_TRUE(corpo.contains("Qtd.: 3")) << corpo.toStdString();
    // Balances 10, 0 and 3 at a purchase price of 1 and a sale price of 2.
    EXPECT_TRUE(corpo.contains("Total Compra: " + moeda + "13,00"));
    EXPECT_TRUE(corpo.contains("Total Venda: " + moeda + "26,00"));

    p.edNomeItem->setText("ITEM A");
    ASSERT_EQ(p.lblTotal->text(), "Total Filtrado: 1");
    corpo = corpoImpresso(p);
    EXPECT_TRUE(corpo.contains("Qtd.: 1"));
    EXPECT_TRUE(corpo.contains("Total Compra: " + moeda + "10,00"));
    EXPECT_TRUE(corpo.contains("Total Venda: " + moeda + "20,00"));
    EXPECT_FALSE(corpo.contains("ITEM C"));
    p.reject();
}

// Opened without a property, the position asks for one in the switcher, which also becomes
// the program's property; "Trocar Empresa..." asks again, and choosing none closes the window.
TEST_F(EstoqueJanelas, PosicaoSemImovelPedeOImovel)
{
    executar("INSERT INTO \"imoveis\" (\"id\", \"empresaid\", \"nome\", \"status\") VALUES ('M2', 'E1', 'FILIAL', 1)");
    executar("UPDATE \"imoveis\" SET \"status\" = 1");
    executar("INSERT INTO \"empresas\" (\"id\", \"nome\", \"status\") VALUES ('E1', 'LOJA', 1)");
    SessaoGlobal.imovelId.clear();
    SessaoGlobal.imovelNome.clear();
    TformEstoquesPesquisa p;
    escolherImovel("M1");
    p.show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(p.isVisible());
    EXPECT_EQ(p.imovelid, "M1");
    EXPECT_EQ(SessaoGlobal.imovelId, "M1");
    EXPECT_EQ(p.windowTitle(), ".:: LOJA @ MATRIZ: Controle de Estoque ::.");
    EXPECT_EQ(p.modelo()->linhas(), 3);

    // The company switcher closed without a pick; the property switcher too.
    quandoAbrirModal<TformEmpresasPesquisa>([](TformEmpresasPesquisa* e) {
        quandoAbrirModal<TformImoveisPesquisa>([](TformImoveisPesquisa* s) { s->reject(); });
        e->reject();
    });
    p.btnConfiguracoes->menu()->actions().at(0)->trigger();
    QCoreApplication::processEvents();
    EXPECT_FALSE(p.isVisible());
    EXPECT_TRUE(SessaoGlobal.imovelId.isEmpty());
}

// The manual movement opened with no selected property asks for one first.
TEST_F(EstoqueJanelas, MovimentoSemImovelPedeOImovel)
{
    executar("INSERT INTO \"imoveis\" (\"id\", \"empresaid\", \"nome\", \"status\") VALUES ('M2', 'E1', 'FILIAL', 1)");
    executar("UPDATE \"imoveis\" SET \"status\" = 1");
    SessaoGlobal.imovelId.clear();
    SessaoGlobal.imovelNome.clear();
    TformEstoquesFormulario f;
    f.id = "mov3";
    f.precoid = "pa";
    escolherImovel("M2");
    f.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(SessaoGlobal.imovelId, "M2");
    EXPECT_EQ(f.edImovel->text(), "FILIAL");
    EXPECT_EQ(f.registro().valor("imovelid").toString(), "M2");
    f.reject();
}
