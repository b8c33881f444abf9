#include "core/access/funcaoPermissoes.h"
#include "core/ganchos.h"
#include "registers/itens/ganchosItens.h"
#include "core/records/modeloConsulta.h"
#include "support/tabelasDeTeste.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/windows/relatorios/imprimirRelatorio.h"
#include "core/windows/base/uGradeConsulta.h"
#include "core/windows/relatorios/uRelatorioGenerico.h"
#include "registers/itens/windows/uFiscalProdutos.h"
#include "registers/itens/windows/uItensFerramentas.h"
#include "registers/itens/windows/uItensPesquisa.h"
#include "support/esperarAte.h"
#include "support/fixtures.h"
#include "support/janelasTeste.h"
#include "support/mensagensRoteirizadas.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <stdexcept>
#include <tuple>

using Tipo = MensagensRoteirizadas::Tipo;

namespace {
class ItensPesquisaJanelas : public BancoEmbutidoFixture
{
protected:
    void SetUp() override
    {
        BancoEmbutidoFixture::SetUp();
        criarTabelasTeste(banco(), {"categorias", "permissoes", "empresas", "itensprecos", "itens", "estoques", "imoveis",
                                    "locais", "pessoas"});
        SessaoGlobal.firebaseLocalUID = SessaoGlobal.usuarioId = "dono";
        SessaoGlobal.empresaId = "E1";
        SessaoGlobal.empresaNome = "LOJA";
        SessaoGlobal.imovelId = "M1";
        item("ipao", "E1", "PÃO FRANCÊS", 0);
        item("icoca", "E1", "COCA-COLA LATA", 0);
        item("ibolo", "E1", "BOLO DE FUBÁ", 0);
        item("iborda", "E1", "BORDA RECHEADA", 1);
        item("ioutra", "E2", "PÃO DA OUTRA LOJA", 0);
        preco("pcoca", "icoca", 2, 5);
    }
    void TearDown() override
    {
        liberarFormItensPesquisa();
        limparGanchos();
        BancoEmbutidoFixture::TearDown();
    }
    void item(const QString& id, const QString& empresa, const QString& nome, int tipo)
    {
        QSqlQuery q(banco());
        q.prepare("INSERT INTO \"itens\" (\"id\", \"empresaid\", \"nome\", \"tipo\", \"status\", \"controlarestoque\") "
                  "VALUES (?, ?, ?, ?, 1, 1)");
        for (const QVariant& v : QVariantList{id, empresa, nome, tipo}) q.addBindValue(v);
        ASSERT_TRUE(q.exec());
    }
    void preco(const QString& id, const QString& item, double compra, double venda)
    {
        QSqlQuery q(banco());
        q.prepare("INSERT INTO \"itensprecos\" (\"id\", \"itemid\", \"nome\", \"compra\", \"venda\", \"status\") "
                  "VALUES (?, ?, 'UNICO', ?, ?, 1)");
        for (const QVariant& v : QVariantList{id, item, compra, venda}) q.addBindValue(v);
        ASSERT_TRUE(q.exec());
    }
    int valor(const QString& sql)
    {
        QSqlQuery q(banco());
        return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
    }
    static QStringList nomes(TformItensPesquisa* p)
    {
        QStringList r;
        for (const QString& id : p->idsListados()) r << id;
        return r;
    }
};
}

// The picker of a purchase: kind preset and locked, purchase price shown and sale price hidden,
// no menu; typing narrows the kept rows; Enter picks and the list stands on the picked row.
// Reopened, the kept window shows the rows it holds (an item added meanwhile appears after F5).
TEST_F(ItensPesquisaJanelas, SeletorDeUmaCompra)
{
    TformItensPesquisa* p = formItensPesquisa();
    EXPECT_EQ(formItensPesquisa(), p); // one kept window
    EXPECT_EQ(p->comerciotipo, -1);
    p->limparFiltros();
    p->modoPesquisa = 1;
    p->comerciotipo = 1;
    p->CheckProdutos->setChecked(true);
    p->CheckProdutos->setEnabled(false);
    bool verificado = false;
    quandoAbrirModal<TformItensPesquisa>([&](TformItensPesquisa* w) {
        ASSERT_TRUE(esperarAte([&] { return !w->abrindo() && !w->filtrando(); }));
        const int compra = w->modelo()->colunaDoCampo("compra"), venda = w->modelo()->colunaDoCampo("venda");
        EXPECT_FALSE(w->grade()->isColumnHidden(compra));
        EXPECT_TRUE(w->grade()->isColumnHidden(venda));
        EXPECT_FALSE(w->menu->isVisible());
        EXPECT_TRUE(w->findChild<QPushButton*>("btnSelecionar")->isVisible());
        EXPECT_FALSE(w->edEmpresa->isVisible());
        // Products of the company only: no complement, no other company's item.
        EXPECT_EQ(w->totalListado(), 3);
        EXPECT_EQ(w->lbllbtotal->text(), "Total: 3");
        QTest::keyClicks(w->edPesquisa, "coca");
        EXPECT_EQ(w->edPesquisa->text(), "COCA"); // upper case as typed
        EXPECT_EQ(w->idsListados(), QStringList({"icoca"}));
        QTest::keyClick(w->edPesquisa, Qt::Key_Return);
        verificado = true;
    });
    p->exec();
    ASSERT_TRUE(verificado);
    EXPECT_EQ(p->itemSelecionado, "icoca");
    EXPECT_EQ(p->valorSelecionado("nome").toString(), "COCA-COLA LATA");

    // Reopened: nothing read again, Esc leaves no pick.
    item("inovo", "E1", "PÃO NOVO", 0);
    p->limparFiltros();
    p->modoPesquisa = 1;
    quandoAbrirModal<TformItensPesquisa>([&](TformItensPesquisa* w) {
        EXPECT_FALSE(w->idsListados().contains("inovo"));
        QTest::keyClicks(w->edPesquisa, "PAO");
        EXPECT_EQ(w->idsListados(), QStringList({"ipao"}));
        // Deleting the text keeps the list; Enter widens it (the picker's Enter picks, so F5 here).
        w->edPesquisa->clear();
        EXPECT_EQ(w->totalListado(), 1);
        teclaJanela(w, Qt::Key_F5);
        EXPECT_TRUE(w->idsListados().contains("inovo"));
        QTest::keyClick(w, Qt::Key_Escape);
    });
    p->exec();
    EXPECT_TRUE(p->itemSelecionado.isEmpty());
}

// A list longer than the first screen: the window shows that screen and takes keys while the
// rest is read. A text typed meanwhile finds an item beyond it once the list is in, Enter waits
// for the whole list before it picks, and a window freed during a read is left alone by it.
TEST_F(ItensPesquisaJanelas, ListaLongaChegaDepoisDaPrimeiraTela)
{
    banco().transaction();
    for (int i = 0; i < 320; ++i) item(QString("i%1").arg(i, 3, 10, QChar('0')), "E1", QString("ITEM %1").arg(i, 3, 10, QChar('0')), 0);
    item("izebra", "E1", "ZEBRA DE PELÚCIA", 0);
    QSqlQuery b(banco());
    ASSERT_TRUE(b.exec("UPDATE \"itens\" SET \"barras\" = '7890001' WHERE \"id\" = 'izebra'"));
    banco().commit();

    TformItensPesquisa* p = formItensPesquisa();
    ASSERT_TRUE(p->carregandoLista());
    ASSERT_TRUE(esperarAte([&] { return p->modelo()->linhas() > 0; }));
    ASSERT_TRUE(p->carregandoLista());
    EXPECT_EQ(p->modelo()->linhas(), 300);
    EXPECT_TRUE(p->lbllbtotal->text().endsWith("(carregando...)")) << p->lbllbtotal->text().toStdString();
    p->limparFiltros();
    p->modoPesquisa = 1;
    p->CheckProdutos->setChecked(true);
    p->show();
    QTest::keyClicks(p->edPesquisa, "zebra");
    QElapsedTimer t;
    t.start();
    while (p->carregandoLista() && t.elapsed() < 30000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_FALSE(p->carregandoLista());
    EXPECT_EQ(p->modelo()->linhas(), 326);
    EXPECT_EQ(p->totalListado(), 1);
    EXPECT_EQ(p->lbllbtotal->text(), "Total: 1");
    EXPECT_EQ(p->idsListados(), QStringList({"izebra"}));

    // Read again (F5): the barcode and Enter before the rest has come pick the item beyond the screen.
    p->edPesquisa->clear();
    teclaJanela(p, Qt::Key_F5);
    ASSERT_TRUE(p->carregandoLista());
    QTest::keyClicks(p->edPesquisa, "7890001");
    QTest::keyClick(p->edPesquisa, Qt::Key_Return);
    EXPECT_FALSE(p->carregandoLista());
    EXPECT_EQ(p->itemSelecionado, "izebra");

    // The register's report prints every listed item, never the first screen alone.
    p->modoPesquisa = 0;
    p->edPesquisa->clear();
    teclaJanela(p, Qt::Key_F5);
    ASSERT_TRUE(p->carregandoLista());
    int impressas = -1;
    quandoAbrirModal<TformRelatorioGenerico>([&](TformRelatorioGenerico* r) { impressas = r->dbgridRecebida->model()->rowCount(); });
    p->findChild<QPushButton*>("btnImprimir")->click();
    EXPECT_FALSE(p->carregandoLista());
    EXPECT_GT(impressas, 300);
    EXPECT_EQ(impressas, p->totalListado());

    teclaJanela(p, Qt::Key_F5);
    ASSERT_TRUE(p->carregandoLista());
    liberarFormItensPesquisa();
    poolConsultas()->waitForDone();
    QCoreApplication::processEvents();
    p = formItensPesquisa();
    ASSERT_TRUE(esperarAte([&] { return p->modelo()->linhas() > 0; }));
    EXPECT_EQ(p->modelo()->linhas(), 300);
}

// Making and showing the window read nothing on the GUI thread: keys typed before the rows come
// are applied to them, Enter before them picks once they are there, and a window closed or
// freed while its reads run is left alone by them.
TEST_F(ItensPesquisaJanelas, TeclasAntesDasPrimeirasLinhas)
{
    auto abrirSeletor = [] {
        TformItensPesquisa* p = formItensPesquisa();
        EXPECT_TRUE(p->abrindo());
        EXPECT_EQ(p->modelo()->linhas(), 0);
        p->limparFiltros();
        p->modoPesquisa = 1;
        p->CheckProdutos->setChecked(true);
        p->show();
        return p;
    };
    TformItensPesquisa* p = abrirSeletor();
    QTest::keyClicks(p->edPesquisa, "cafe");
    p->edPesquisa->clear();
    QTest::keyClicks(p->edPesquisa, "bo"); // the newest text is the one applied
    EXPECT_TRUE(p->abrindo());
    ASSERT_TRUE(esperarAte([&] { return !p->abrindo() && !p->filtrando(); }));
    EXPECT_EQ(p->modelo()->linhas(), 5);
    EXPECT_EQ(p->idsListados(), QStringList({"ibolo"}));
    EXPECT_EQ(p->lbllbtotal->text(), "Total: 1");
    p->reject();

    liberarFormItensPesquisa();
    p = abrirSeletor();
    QTest::keyClicks(p->edPesquisa, "coca");
    QTest::keyClick(p->edPesquisa, Qt::Key_Return);
    EXPECT_FALSE(p->isVisible());
    EXPECT_EQ(p->itemSelecionado, "icoca");
    EXPECT_EQ(p->valorSelecionado("nome").toString(), "COCA-COLA LATA");

    // Closed at once, then freed while its reads run.
    liberarFormItensPesquisa();
    p = abrirSeletor();
    p->reject();
    ASSERT_TRUE(esperarAte([&] { return !p->abrindo(); }));
    EXPECT_EQ(p->modelo()->linhas(), 5);
    liberarFormItensPesquisa();
    p = abrirSeletor();
    liberarFormItensPesquisa();
    poolConsultas()->waitForDone();
    QCoreApplication::processEvents();
    msgs->verificarConsumidas();
}

// The register: its menus; a batch update writes the listed items only and says so; with an
// empty list it says there is nothing; the tools window works on the same list.
TEST_F(ItensPesquisaJanelas, AcoesEmLoteDoCadastro)
{
    TformItensPesquisa* p = formItensPesquisa();
    p->limparFiltros();
    p->modoPesquisa = 0;
    ativarJanela(p);
    ASSERT_TRUE(esperarAte([&] { return !p->abrindo(); }));
    EXPECT_TRUE(p->menu->isVisible());
    EXPECT_FALSE(p->MenuAtualizarDados->isEnabled()); // no sync module: nothing to refresh from
    p->edPesquisa->setText("PÃO");
    EXPECT_EQ(p->idsListados(), QStringList({"ipao"}));

    msgs->esperar(Tipo::Informar, "Todos os itens pesquisados foram alterados para NÃO controlar estoque.");
    p->MenuMarcarNaoControlarEstoque->trigger();
    EXPECT_EQ(valor("SELECT \"controlarestoque\" FROM \"itens\" WHERE \"id\" = 'ipao'"), 0);
    EXPECT_EQ(valor("SELECT \"controlarestoque\" FROM \"itens\" WHERE \"id\" = 'ibolo'"), 1);
    EXPECT_EQ(valor("SELECT \"controlarestoque\" FROM \"itens\" WHERE \"id\" = 'ioutra'"), 1);

    // The place picker closed without a pick: nothing changes, nothing is said.
    p->escolherLocal = [](QWidget*) { return QString(); };
    p->MenuEscolherLocal->trigger();
    EXPECT_EQ(valor("SELECT COUNT(*) FROM \"itens\" WHERE \"controlarentrega\" = 1"), 0);

    p->edPesquisa->setText("NADA ASSIM");
    msgs->esperar(Tipo::Informar, "Não há itens filtrados...");
    p->MenuRemoverAcentos->trigger();

    // The tools window: tool 1 on the listed items, after the question.
    p->edPesquisa->setText("COCA");
    TformItensFerramentas f(p, p);
    f.icmscsosn->setText("500");
    msgs->esperar(Tipo::Confirmar, "Isso vai afetar 1 registros...", true);
    f.alterarFiltrados();
    EXPECT_EQ(valor("SELECT \"icmscsosn\" FROM \"itensprecos\" WHERE \"id\" = 'pcoca'"), 500);
    EXPECT_TRUE(f.log->toPlainText().contains("Preço #pcoca atualizado com sucesso!"));
    msgs->esperar(Tipo::Confirmar, "Isso vai afetar 1 registros...", false);
    f.removerFabricante();
    msgs->verificarConsumidas();
    p->reject();
}

// Leaving a code's box in the batch tools keeps its digits only; a code of the wrong size, or
// an origin past 8, is told and keeps the focus; a good one lets it go.
TEST_F(ItensPesquisaJanelas, FerramentasConferemOsCodigosAoSair)
{
    TformItensFerramentas f(formItensPesquisa(), nullptr);
    ativarJanela(&f);
    const struct
    {
        QLineEdit* caixa;
        QString digitado, fica, aviso;
    } casos[] = {
        {f.ncm, "1234.56.78", "12345678", ""},
        {f.cest, "12.345", "12345", "CEST Inválido!"},
        {f.aplicarCSOSN, "1-02", "102", ""},
        {f.forCSOSN, "1o2", "12", "CSOSN Inválido!"},
        {f.icmsorigem, "9", "9", "A origem precisa ser um número de 0 até 8..."},
    };
    for (const auto& c : casos) {
        c.caixa->setFocus();
        c.caixa->setText(c.digitado);
        if (!c.aviso.isEmpty()) msgs->esperar(Tipo::Avisar, c.aviso);
        f.btnFechar->setFocus();
        EXPECT_EQ(c.caixa->text(), c.fica) << c.digitado.toStdString();
        EXPECT_EQ(QApplication::focusWidget(), c.aviso.isEmpty() ? static_cast<QWidget*>(f.btnFechar) : c.caixa)
            << c.digitado.toStdString();
        c.caixa->clear(); // an empty box is let go
        f.btnFechar->setFocus();
    }
    msgs->verificarConsumidas();
    f.reject();
}

// A failed cloud refresh is told and leaves the entry usable; a good one stamps its caption.
TEST_F(ItensPesquisaJanelas, AtualizacaoOnlineQueFalha)
{
    bool falhar = true;
    ganchosItens().atualizarDaNuvem = [&] {
        if (falhar) throw std::runtime_error("sem rede");
    };
    TformItensPesquisa* p = formItensPesquisa();
    ativarJanela(p);
    ASSERT_TRUE(esperarAte([&] { return !p->abrindo(); }));
    ASSERT_TRUE(p->MenuAtualizarDados->isEnabled());
    msgs->esperar(Tipo::Informar, "Este procedimento vai baixar todos os dados atualizados da Nuvem");
    msgs->esperar(Tipo::Erro, "Não foi possível atualizar os dados online.");
    p->MenuAtualizarDados->trigger();
    EXPECT_FALSE(p->MenuAtualizarDados->isEnabled());
    QElapsedTimer t;
    t.start();
    while (!p->MenuAtualizarDados->isEnabled() && t.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(p->MenuAtualizarDados->isEnabled());
    EXPECT_FALSE(p->MenuAtualizarDados->text().startsWith("Atualizado: "));

    falhar = false;
    msgs->esperar(Tipo::Informar, "Este procedimento vai baixar");
    p->MenuAtualizarDados->trigger();
    t.restart();
    while (!p->MenuAtualizarDados->text().startsWith("Atualizado: ") && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(p->MenuAtualizarDados->text().startsWith("Atualizado: "));
    EXPECT_TRUE(p->MenuAtualizarDados->isEnabled());
    msgs->verificarConsumidas();
    p->reject();
}

// The fiscal report prints through the report renderer; its PDF holds the title and the rows.
TEST_F(ItensPesquisaJanelas, RelatorioFiscalEmPDF)
{
    TformFiscalProdutos f;
    ativarJanela(&f);
    ASSERT_EQ(f.DBGrid->modelo()->linhas(), 1);
    TformRelatorioGenerico r(&f);
    r.titulorelatorio = f.tituloRelatorio();
    r.queryRecebida = f.DBGrid->modelo();
    r.dbgridRecebida = f.DBGrid;
    r.carregarColunas();
    // The columns the accountant checks, kept narrow enough to read.
    QList<ColunaRelatorio> colunas;
    for (ColunaRelatorio c : r.colunas())
        if (QStringList({"nome", "id_1", "icmscsosn", "ncm"}).contains(c.campo)) colunas << c;
    r.definirColunas(colunas);
    RelatorioPronto pronto;
    QString erro;
    ASSERT_TRUE(r.prepararRelatorio(&pronto, &erro)) << erro.toStdString();
    const QString pdf = caminho("fiscal.pdf");
    ASSERT_TRUE(salvarRelatorioPDF(pronto, pdf, &erro)) << erro.toStdString();
    QProcess t;
    t.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(t.waitForFinished(30000));
    const QString texto = QString::fromUtf8(t.readAllStandardOutput());
    EXPECT_TRUE(texto.contains("LOJA - RELATÓRIO FISCAL DE ITENS")) << texto.toStdString();
    EXPECT_TRUE(texto.contains("COCA-COLA"));
    EXPECT_TRUE(texto.contains("pcoca"));
    EXPECT_TRUE(texto.contains("102"));

    // The spreadsheet export of the same window.
    EXPECT_TRUE(f.exportarExcelEm(caminho("fiscal.xlsx")));
    EXPECT_EQ(f.btnExportarExcel->text(), "Exportar Excel");
    msgs->esperar(Tipo::Informar, "Arquivo salvo com sucesso em:");
    EXPECT_TRUE(f.salvarTextoEm(caminho("fiscal.txt")));
}

// The price columns follow the rules after the layout saved on the PC: an employee without
// "Editar Itens" never sees "Compra", also where the owner left it shown, and cannot show it
// from the column chooser; the sale price stays.
TEST_F(ItensPesquisaJanelas, CompraSegueAsRegrasDepoisDoLayoutSalvo)
{
    {
        // The owner shows "Compra" in the register and closes it: the layout keeps it shown.
        TformItensPesquisa dono;
        dono.show();
        ASSERT_TRUE(esperarAte([&] { return !dono.abrindo(); }));
        ASSERT_FALSE(dono.grade()->isColumnHidden(dono.modelo()->colunaDoCampo("compra")));
        dono.reject();
    }
    SessaoGlobal.usuarioId = "func";
    ASSERT_TRUE(gravarPermissao("func", "Pesquisar Itens", true));
    for (const int comerciotipo : {-1, 0, 1}) {
        SCOPED_TRACE(comerciotipo);
        TformItensPesquisa p;
        p.comerciotipo = comerciotipo;
        p.modoPesquisa = comerciotipo < 0 ? 0 : 1;
        p.show();
        // Hidden from the start, not only once the rights are in.
        EXPECT_TRUE(p.grade()->isColumnHidden(p.modelo()->colunaDoCampo("compra")));
        ASSERT_TRUE(esperarAte([&] { return !p.abrindo(); }));
        const int compra = p.modelo()->colunaDoCampo("compra"), venda = p.modelo()->colunaDoCampo("venda");
        EXPECT_TRUE(p.grade()->isColumnHidden(compra));
        EXPECT_EQ(p.grade()->isColumnHidden(venda), comerciotipo == 1);
        auto* titulos = p.grade()->findChild<QMenu*>();
        ASSERT_TRUE(titulos);
        for (QAction* a : titulos->actions())
            if (a->text() == "Compra") {
                EXPECT_FALSE(a->isEnabled());
                EXPECT_FALSE(a->isChecked());
            }
        p.reject();
    }
}

// The category box lists the categories of the kinds checked: those a caller presets while the
// window is hidden when it shows, and those of a kind the user checks afterwards.
TEST_F(ItensPesquisaJanelas, CategoriasDosTiposMarcados)
{
    QSqlQuery q(banco());
    for (const auto& [id, nome, tipo] : {std::tuple{"c1", "BEBIDAS", "produtos"}, std::tuple{"c2", "MONTAGEM", "servicos"},
                                         std::tuple{"c3", "OUTRA LOJA", "servicos"}}) {
        q.prepare("INSERT INTO \"categorias\" (\"id\", \"empresaid\", \"nome\", \"tipo\", \"status\", \"ordem\") "
                  "VALUES (?, ?, ?, ?, 1, 0)");
        for (const QVariant& v : QVariantList{id, QString(id) == "c3" ? "E2" : "E1", nome, tipo}) q.addBindValue(v);
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }
    auto nomes = [](QComboBox* c) {
        QStringList r;
        for (int i = 0; i < c->count(); ++i) r << c->itemText(i);
        return r;
    };
    TformItensPesquisa* p = formItensPesquisa();
    p->limparFiltros();
    p->modoPesquisa = 1;
    p->CheckServicos->setChecked(true);
    p->show();
    ASSERT_TRUE(esperarAte([&] { return !p->abrindo(); }));
    EXPECT_EQ(nomes(p->edCategoria), QStringList({"MONTAGEM"}));
    p->CheckProdutos->setChecked(true);
    EXPECT_EQ(nomes(p->edCategoria), QStringList({"BEBIDAS", "MONTAGEM"}));
    p->hide();
    p->limparFiltros();
    p->CheckProdutos->setChecked(true);
    p->show();
    ASSERT_TRUE(esperarAte([&] { return !p->abrindo(); }));
    EXPECT_EQ(nomes(p->edCategoria), QStringList({"BEBIDAS"}));
    p->reject();
}
