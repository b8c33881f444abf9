#include "core/text/codigos/funcaoUUID.h"
#include "core/records/modeloConsulta.h"
#include "support/tabelasDeTeste.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/windows/base/uGradeConsulta.h"
#include "registers/categorias/windows/uCategoriasFormulario.h"
#include "registers/categorias/windows/uCategoriasPesquisa.h"
#include "registers/pessoas/windows/uEmpresasPesquisa.h"
#include "support/fixtures.h"
#include "support/janelasTeste.h"
#include "support/bancoTeste.h"
#include "platform/areaTransferencia.h"

#include <QApplication>
#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTimer>
#include <QtTest/QTest>

namespace {
class CategoriasJanelas : public BancoEmbutidoFixture
{
protected:
    void SetUp() override
    {
        BancoEmbutidoFixture::SetUp();
        criarTabelasTeste(banco(), {"categorias", "permissoes", "empresas", "complementos", "itensprecos", "itens"});
        // The account owner holds every right.
        SessaoGlobal.firebaseLocalUID = SessaoGlobal.usuarioId = "dono";
        SessaoGlobal.empresaId = "E1";
        SessaoGlobal.empresaNome = "LOJA";
        QSqlQuery q(banco());
        ASSERT_TRUE(q.exec("INSERT INTO \"empresas\" (\"id\", \"nome\") VALUES ('E1', 'LOJA')"));
        categoria("a", "PIZZAS", 1);
        categoria("b", "BEBIDAS", 1);
        categoria("c", "ANTIGAS", 0);
    }
    void categoria(const QString& id, const QString& nome, int status, const QString& tipo = "produtos")
    {
        QSqlQuery q(banco());
        q.prepare("INSERT INTO \"categorias\" (\"id\", \"empresaid\", \"tipo\", \"nome\", \"status\", \"ordem\") "
                  "VALUES (?, 'E1', ?, ?, ?, 0)");
        q.addBindValue(id);
        q.addBindValue(tipo);
        q.addBindValue(nome);
        q.addBindValue(status);
        ASSERT_TRUE(q.exec());
    }
    QVariant coluna(const QString& id, const QString& col)
    {
        return valorSQL(banco(), "SELECT \"" + col + "\" FROM \"categorias\" WHERE \"id\" = ?", {id});
    }
    void prepararPesquisa(TformCategoriasPesquisa& p)
    {
        p.tipodecategoria = "produtos";
        p.titulo = "Categorias de Produtos";
    }
};
}

// The picker lists active rows only and hands back the chosen row's id; cancelled, nothing.
TEST_F(CategoriasJanelas, SeletorDevolveOIdEscolhido)
{
    TformCategoriasPesquisa p;
    prepararPesquisa(p);
    p.modoPesquisa = 1;
    ativarJanela(&p);
    EXPECT_FALSE(p.grupoStatus->isVisible());
    EXPECT_TRUE(p.findChild<QPushButton*>("btnSelecionar")->isVisible());
    EXPECT_EQ(p.windowTitle(), ".:: LOJA: Categorias de Produtos - Pesquisa ::.");
    ASSERT_EQ(p.modelo()->linhas(), 2); // BEBIDAS, PIZZAS
    p.moverLinha(1);
    teclaJanela(&p, Qt::Key_F3);
    EXPECT_FALSE(p.isVisible());
    EXPECT_EQ(p.itemSelecionado, "a");
    EXPECT_EQ(p.valorSelecionado("nome").toString(), "PIZZAS");

    TformCategoriasPesquisa c;
    prepararPesquisa(c);
    c.modoPesquisa = 1;
    QTimer::singleShot(0, &c, &QDialog::reject);
    c.exec();
    EXPECT_TRUE(c.itemSelecionado.isEmpty());
}

// "Cadastrar" opens a new row with the window's kind and the selected company; a blank name is
// refused; the saved row is stamped and found again by the search and by the record window.
TEST_F(CategoriasJanelas, RegistroSalvoEEncontradoDeNovo)
{
    TformCategoriasPesquisa p;
    prepararPesquisa(p);
    ativarJanela(&p);
    QString id;
    quandoAbrirModal<TformCategoriasFormulario>([&](TformCategoriasFormulario* f) {
        id = f->id;
        EXPECT_EQ(valorMarcado(f->status).toInt(), 1);
        EXPECT_EQ(valorMarcado(f->online).toInt(), 1);
        EXPECT_TRUE(f->abas->isTabVisible(1));
        EXPECT_TRUE(f->abas->isTabVisible(2));
        f->edNome->insert("   ");
        msgs->esperar(MensagensRoteirizadas::Tipo::Avisar, "Informe a descrição da categoria");
        teclaJanela(f, Qt::Key_F4);
        EXPECT_TRUE(f->isVisible());
        EXPECT_FALSE(coluna(id, "id").isValid());
        f->edNome->clear();
        f->edNome->insert("calabresas");
        EXPECT_EQ(f->edNome->text(), "CALABRESAS");
        f->edDescricao->setPlainText("Linha 1\nLinha 2");
        teclaJanela(f, Qt::Key_F4);
        EXPECT_FALSE(f->isVisible());
    });
    teclaJanela(&p, Qt::Key_F2);
    ASSERT_FALSE(id.isEmpty());
    EXPECT_EQ(coluna(id, "nome").toString(), "CALABRESAS");
    EXPECT_EQ(coluna(id, "tipo").toString(), "produtos");
    EXPECT_EQ(coluna(id, "empresaid").toString(), "E1");
    EXPECT_EQ(coluna(id, "ordem").toInt(), 0);
    EXPECT_EQ(coluna(id, "online").toInt(), 1);
    EXPECT_EQ(coluna(id, "status").toInt(), 1);
    EXPECT_EQ(coluna(id, "sincronizado").toInt(), 0);
    EXPECT_FALSE(coluna(id, "dataupdate").isNull());
    // The list was refreshed onto the new row.
    EXPECT_EQ(p.idAtual(), id);

    p.edPesquisa->setText("CALA");
    p.filtrar();
    ASSERT_EQ(p.modelo()->linhas(), 1);
    EXPECT_EQ(p.idAtual(), id);

    TformCategoriasFormulario f;
    f.id = id;
    f.tipodecategoria = "produtos";
    f.titulo = "Categorias de Produtos";
    ativarJanela(&f);
    EXPECT_EQ(f.edNome->text(), "CALABRESAS");
    EXPECT_EQ(f.edDescricao->toPlainText(), "Linha 1\nLinha 2");
    EXPECT_EQ(f.edEmpresa->text(), "LOJA");
    // The half-and-half tab offers the id to be copied, not read.
    auto* lbId = f.findChild<QLabel*>("lbId");
    ASSERT_TRUE(lbId);
    EXPECT_EQ(lbId->text(), "Copiar ID");
    QTest::mouseClick(lbId, Qt::LeftButton);
    EXPECT_EQ(lerTextoAreaTransferencia(), id);
    // Esc drops an edit.
    f.edNome->insert("X");
    f.reject();
    EXPECT_EQ(coluna(id, "nome").toString(), "CALABRESAS");
}

// "Excluir" on the active list makes the row inactive; on the inactive list it sets -2, after
// which the row is in neither list.
TEST_F(CategoriasJanelas, ExcluirAtivoEInativo)
{
    TformCategoriasPesquisa p;
    prepararPesquisa(p);
    ativarJanela(&p);
    p.moverLinha(1); // PIZZAS
    ASSERT_EQ(p.idAtual(), "a");
    msgs->esperar(MensagensRoteirizadas::Tipo::Confirmar, "Tem certeza que deseja excluir Registro?", true);
    p.findChild<QPushButton*>("btnExcluir")->click();
    EXPECT_EQ(coluna("a", "status").toInt(), 0);
    EXPECT_EQ(coluna("a", "sincronizado").toInt(), 0);
    EXPECT_EQ(p.modelo()->linhas(), 1);

    p.rbInativo->setChecked(true); // filters again
    ASSERT_EQ(p.modelo()->linhas(), 2);
    ASSERT_EQ(p.idAtual(), "c");
    msgs->esperar(MensagensRoteirizadas::Tipo::Confirmar, "Tem certeza", true);
    p.findChild<QPushButton*>("btnExcluir")->click();
    EXPECT_EQ(coluna("c", "status").toInt(), -2);
    EXPECT_EQ(p.modelo()->linhas(), 1);
    p.rbAtivo->setChecked(true);
    EXPECT_EQ(p.modelo()->linhas(), 1);
}

// Without a kind the search lists every kind, and "Editar" opens a row with its own kind's
// tabs: a people category has only the basic tab and no "Online".
TEST_F(CategoriasJanelas, EditarUsaOTipoDaLinha)
{
    categoria("p", "CLIENTES VIP", 1, "pessoascategorias");
    TformCategoriasPesquisa p;
    p.titulo = "Categorias";
    msgs->esperar(MensagensRoteirizadas::Tipo::Avisar, "Alerta: Tipo não informado");
    ativarJanela(&p);
    ASSERT_EQ(p.modelo()->linhas(), 3);
    p.moverLinha(1); // CLIENTES VIP, between BEBIDAS and PIZZAS
    ASSERT_EQ(p.idAtual(), "p");
    bool visto = false;
    quandoAbrirModal<TformCategoriasFormulario>([&](TformCategoriasFormulario* f) {
        visto = true;
        EXPECT_EQ(f->tipodecategoria, "pessoascategorias");
        EXPECT_FALSE(f->abas->isTabVisible(1));
        EXPECT_FALSE(f->abas->isTabVisible(2));
        EXPECT_FALSE(f->grupoOnline->isVisible());
    });
    teclaJanela(&p, Qt::Key_F3);
    EXPECT_TRUE(visto);
}

// The company of a category is a lookup field: a double click opens the company picker and the
// picked company is stored and named; a picker closed without a pick keeps it; Delete leaves the
// category visible in every company.
TEST_F(CategoriasJanelas, EmpresaPeloCampoDePesquisa)
{
    QSqlQuery q(banco());
    ASSERT_TRUE(q.exec("INSERT INTO \"empresas\" (\"id\", \"nome\", \"status\") VALUES ('E2', 'FILIAL', 1)"));
    ASSERT_TRUE(q.exec("UPDATE \"empresas\" SET \"status\" = 1"));
    TformCategoriasFormulario f;
    f.id = "a";
    f.tipodecategoria = "produtos";
    f.titulo = "Categorias de Produtos";
    ativarJanela(&f);
    ASSERT_EQ(f.edEmpresa->text(), "LOJA");
    quandoAbrirModal<TformEmpresasPesquisa>([](TformEmpresasPesquisa* p) {
        p->grade()->definirLinhaAtual(p->modelo()->localizar("id", "E2"));
        p->selecionar();
    });
    f.edEmpresa->escolher();
    EXPECT_EQ(f.edEmpresa->text(), "FILIAL");
    EXPECT_EQ(lerSessao(&TSessaoGlobal::empresaId), "E1"); // only a pick, no switch
    quandoAbrirModal<TformEmpresasPesquisa>([](TformEmpresasPesquisa*) {});
    QTest::mouseDClick(f.edEmpresa, Qt::LeftButton);
    EXPECT_EQ(f.edEmpresa->text(), "FILIAL");
    teclaJanela(&f, Qt::Key_F4);
    EXPECT_EQ(coluna("a", "empresaid").toString(), "E2");

    TformCategoriasFormulario g;
    g.id = "a";
    g.tipodecategoria = "produtos";
    g.titulo = "Categorias de Produtos";
    ativarJanela(&g);
    g.edEmpresa->setFocus();
    QTest::keyClick(g.edEmpresa, Qt::Key_Delete);
    EXPECT_EQ(g.edEmpresa->text(), "* TODAS *");
    teclaJanela(&g, Qt::Key_F4);
    EXPECT_EQ(coluna("a", "empresaid").toString(), "");
}
