#include "core/access/funcaoPermissoes.h"
#include <QApplication>
#include "core/data/funcaoCarimbo.h"
#include "core/text/codigos/funcaoUUID.h"
#include "core/ganchos.h"
#include "registers/categorias/ganchosCategorias.h"
#include "support/tabelasDeTeste.h"
#include "core/session/uVariaveisGlobais.h"
#include "registers/categorias/windows/uCategoriasFormulario.h"
#include "core/windows/base/uGradeConsulta.h"
#include "registers/categorias/windows/uComplementosFormulario.h"
#include "registers/categorias/windows/uComplementosPesquisa.h"
#include "registers/categorias/windows/uComplementosVinculo.h"
#include "registers/itens/windows/uItensFormularioInsumo.h"
#include "registers/itens/windows/uPrecosEscolha.h"
#include "registers/itens/windows/uItensFormulario.h"
#include "registers/itens/windows/uItensFormularioPreco.h"
#include "core/windows/relatorios/uRelatorioGenerico.h"
#include "support/bancoTeste.h"
#include "support/caixasComEnter.h"
#include "support/fixtures.h"
#include "support/janelasTeste.h"
#include "support/mensagensRoteirizadas.h"

#include <QCheckBox>
#include <QDialog>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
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
    // A product I1 with one price P1, and an ingredient I2 sold by the kilo (Q1) and the gram (Q2).
    void itensComInsumo()
    {
        const QSqlDatabase db = formBanco().Banco();
        inserirLinha(db, "itens", {{"id", "I1"}, {"nome", "PIZZA"}, {"tipo", 0}, {"status", 1}, {"empresaid", "E1"}});
        inserirLinha(db, "itensprecos", {{"id", "P1"}, {"itemid", "I1"}, {"nome", " "}, {"status", 1}, {"compra", 1}});
        inserirLinha(db, "itens", {{"id", "I2"}, {"nome", "QUEIJO"}, {"tipo", 3}, {"status", 1}, {"empresaid", "E1"}});
        inserirLinha(db, "itensprecos", {{"id", "Q1"}, {"itemid", "I2"}, {"nome", "KG"}, {"status", 1}, {"compra", 40}});
        inserirLinha(db, "itensprecos", {{"id", "Q2"}, {"itemid", "I2"}, {"nome", "G"}, {"status", 1}, {"compra", 0.04}});
    }
    int contar(const QString& sql)
    {
        QSqlQuery q(banco());
        return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
    }
};
}

// Saving an item without a category asks first; Enter in that box goes on with the save the
// user asked for.
TEST_F(ItensJanelas, SemCategoriaEnterSalva)
{
    TformItensFormulario f;
    f.id = novoId();
    ativarJanela(&f);
    f.edNome->setText("CAPACITOR");
    emit f.edNome->editingFinished();
    f.edPrecoVenda->setText("12");
    {
        CaixasComEnter caixas;
        teclaJanela(&f, Qt::Key_F4);
        ASSERT_EQ(caixas.vistas.size(), 1);
        EXPECT_TRUE(caixas.vistas[0].endsWith("Deseja salvar sem categoria?")) << caixas.vistas[0].toStdString();
    }
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"itens\" WHERE \"nome\" = 'CAPACITOR'"), 1);
    EXPECT_EQ(f.btnSalvar->text(), "Salvo [F4]");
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
    // Without a category it would be on no phone and in no picker: asked once, "Não" stays.
    msgs->esperar(MensagensRoteirizadas::Tipo::Confirmar, "Este item está sem categoria", false);
    teclaJanela(&f, Qt::Key_F4);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"itens\" WHERE \"nome\" = 'PAO FRANCES'"), 0);
    msgs->esperar(MensagensRoteirizadas::Tipo::Confirmar, "Este item está sem categoria", true);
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

// The "Qtd. Atual" typed for a new stock item is its first count, stored with the item at the
// selected property; on a new installation with no property selected yet the property is chosen
// first (the only one is taken at once), and a save whose property is not chosen stores nothing.
TEST_F(ItensJanelas, QuantidadeDigitadaEhAPrimeiraContagem)
{
    const struct
    {
        const char* imovelSelecionado;
        int imoveis;
        bool salvo;
    } casos[] = {{"M1", 1, true}, {"", 1, true}, {"", 2, false}};
    for (const auto& c : casos) {
        SCOPED_TRACE(std::to_string(c.imoveis) + c.imovelSelecionado);
        for (const char* t : {"itens", "itensprecos", "estoques", "imoveis"}) executarSQL(banco(), QString("DELETE FROM \"%1\"").arg(t));
        for (int n = 1; n <= c.imoveis; ++n)
            executarSQL(banco(), "INSERT INTO \"imoveis\" (\"id\", \"empresaid\", \"nome\", \"status\") VALUES (?, 'E1', ?, 1)",
                        {QString("M%1").arg(n), QString("LOJA %1").arg(n)});
        SessaoGlobal.imovelId = c.imovelSelecionado;
        TformItensFormulario f;
        f.id = novoId();
        ativarJanela(&f);
        f.edNome->setText("CAPACITOR");
        f.edPrecoVenda->setText("12");
        f.edQuantidadeInicial->setText("20");
        if (c.imoveis > 1) {
            quandoAbrirModal<QDialog>([](QDialog* p) { p->reject(); });
            msgs->esperar(MensagensRoteirizadas::Tipo::Avisar, "Escolha o imóvel do estoque");
        }
        msgs->esperar(MensagensRoteirizadas::Tipo::Confirmar, "Este item está sem categoria", true);
        teclaJanela(&f, Qt::Key_F4);
        msgs->verificarConsumidas();
        EXPECT_EQ(contar("SELECT COUNT(*) FROM \"itens\""), c.salvo ? 1 : 0);
        EXPECT_EQ(contar("SELECT COUNT(*) FROM \"estoques\" WHERE \"quantidade\" = 20 AND \"imovelid\" = 'M1' AND "
                         "\"operacao\" = 0 AND \"status\" = 1"),
                  c.salvo ? 1 : 0);
        f.reject();
    }
}

// A price that is no amount is told by the box's name and stops the save: nothing of the item
// is stored, and the same box then takes a good price.
TEST_F(ItensJanelas, PrecoQueNaoEhValorNaoSalvaNada)
{
    TformItensFormulario f;
    f.id = novoId();
    ativarJanela(&f);
    f.edNome->setText("CERVEJA");
    for (const char* lixo : {"abc", "1e20", "100000000000000000000", "-0"}) {
        f.edPrecoVenda->setText(QString::fromLatin1(lixo));
        msgs->esperar(MensagensRoteirizadas::Tipo::Avisar, "O valor de \"Preço de Venda\" não é um número válido.");
        teclaJanela(&f, Qt::Key_F4);
        msgs->verificarConsumidas();
        EXPECT_EQ(contar("SELECT COUNT(*) FROM \"itens\""), 0) << lixo;
        EXPECT_EQ(QApplication::focusWidget(), f.edPrecoVenda) << lixo;
    }
    f.edPrecoVenda->setText("2.500");
    msgs->esperar(MensagensRoteirizadas::Tipo::Confirmar, "Este item está sem categoria", true);
    teclaJanela(&f, Qt::Key_F4);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"itensprecos\" WHERE \"venda\" = 2500"), 1);
}

// A category missing from the list is registered from the item form, of the item's kind, and
// becomes the item's: the save then asks nothing about a missing category.
TEST_F(ItensJanelas, CategoriaIncluidaPeloFormularioEhEscolhida)
{
    TformItensFormulario f;
    f.id = novoId();
    ativarJanela(&f);
    QString tipo;
    quandoAbrirModal<TformCategoriasFormulario>([&tipo](TformCategoriasFormulario* c) {
        tipo = c->tipodecategoria;
        c->edNome->insert("bebidas");
        teclaJanela(c, Qt::Key_F4);
    });
    f.findChild<QPushButton*>("btnIncluirCategoria")->click();
    EXPECT_FALSE(tipo.isEmpty());
    EXPECT_EQ(f.findChild<QComboBox*>("cbCategoria")->currentText(), "BEBIDAS");
    f.edNome->setText("CERVEJA");
    teclaJanela(&f, Qt::Key_F4);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"itens\" i JOIN \"categorias\" c ON c.\"id\" = i.\"categoriaid\" "
                     "WHERE i.\"nome\" = 'CERVEJA' AND c.\"nome\" = 'BEBIDAS'"),
              1);
}

// Links added to a category that is closed without saving are taken away with it; a saved
// category keeps the ones added before its save.
TEST_F(ItensJanelas, VinculosDeCategoriaCancelada)
{
    ganchosCategorias().escolherComplemento = [](QWidget*) { return QStringLiteral("pc"); };
    ganchosCategorias().abrirVinculoComplemento = [](QWidget*, const QString& v, const QString& c, const QString& p) {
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

// A new ingredient starts with the price picker; the dialog refuses no price and a quantity
// of 0, keeps three places, and the row waits for the item's save. Editing it changes the
// variant and the quantity of the same row; cancelling the picker adds nothing.
TEST_F(ItensJanelas, InsumoNovoEEditado)
{
    itensComInsumo();
    TformItensFormulario f;
    f.id = "I1";
    ativarJanela(&f);

    quandoAbrirModal<TformComplementosPesquisa>([](TformComplementosPesquisa* p) { p->reject(); });
    f.novoInsumo();
    EXPECT_EQ(f.gridInsumos->rowCount(), 0);

    quandoAbrirModal<TformComplementosPesquisa>([this](TformComplementosPesquisa* p) {
        EXPECT_FALSE(p->CheckComplementos->isChecked());
        EXPECT_TRUE(p->CheckInsumos->isChecked());
        p->grade()->definirLinhaAtual(p->modelo()->localizar("precoid", "Q1"));
        quandoAbrirModal<TformItensFormularioInsumo>([this](TformItensFormularioInsumo* d) {
            EXPECT_EQ(d->edDescricao->text(), "QUEIJO");
            EXPECT_EQ(d->cbPrecos->count(), 2);
            EXPECT_EQ(d->cbPrecos->currentData().toString(), "Q1");
            msgs->esperar(MensagensRoteirizadas::Tipo::Avisar, "Informe um valor maior que zero.");
            d->edQuantidade->setText("0");
            teclaJanela(d, Qt::Key_F4);
            EXPECT_TRUE(d->isVisible());
            d->edQuantidade->setText("0,125");
            teclaEnter(d->edQuantidade);
            EXPECT_FALSE(d->isVisible());
        });
        p->selecionar();
    });
    f.novoInsumo();
    ASSERT_EQ(f.gridInsumos->rowCount(), 1);
    EXPECT_EQ(f.gridInsumos->item(0, 0)->text(), "0,125");
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"itensinsumos\""), 0);
    msgs->esperar(MensagensRoteirizadas::Tipo::Confirmar, "Este item está sem categoria", true);
    teclaJanela(&f, Qt::Key_F4);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"itensinsumos\" WHERE \"insumoid\" = 'Q1' AND \"quantidade\" = 0.125 "
                     "AND \"precoid\" = 'P1' AND \"sincronizado\" = 0"), 1);

    quandoAbrirModal<TformItensFormularioInsumo>([this](TformItensFormularioInsumo* d) {
        EXPECT_EQ(d->edQuantidade->text(), "0,125");
        EXPECT_EQ(d->cbPrecos->currentData().toString(), "Q1");
        d->cbPrecos->setCurrentIndex(d->cbPrecos->findData("Q2"));
        d->edQuantidade->setText("250");
        teclaJanela(d, Qt::Key_F4);
    });
    f.gridInsumos->setCurrentCell(0, 0);
    f.editarInsumo();
    teclaJanela(&f, Qt::Key_F4);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"itensinsumos\""), 1);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"itensinsumos\" WHERE \"insumoid\" = 'Q2' AND \"quantidade\" = 250"), 1);
    // 250 g at 0,04 is the variant's purchase price.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"itensprecos\" WHERE \"id\" = 'P1' AND \"compra\" = 10"), 1);

    // "Imprimir" lists the variant's ingredients through the generic report, the cost summed.
    QString titulo;
    RelatorioPronto r;
    quandoAbrirModal<TformRelatorioGenerico>([&](TformRelatorioGenerico* g) {
        titulo = g->titulorelatorio;
        QString erro;
        EXPECT_TRUE(g->prepararRelatorio(&r, &erro)) << erro.toStdString();
    });
    f.findChild<QPushButton*>("btnImprimirInsumos")->click();
    EXPECT_TRUE(titulo.startsWith(QString::fromUtf8("LOJA - RELATÓRIO DE INSUMOS DO ITEM PIZZA"))) << titulo.toStdString();
    for (const char* t : {"QUEIJO", "250", "R$ 10,00", "100,0%", "Total: R$ 10,00"})
        EXPECT_TRUE(r.corpo.contains(QString::fromUtf8(t))) << t;
}

// The chooser answers the only variant without asking, tells an item without one, and lets
// the user pick among several (inactive ones are not offered).
TEST_F(ItensJanelas, EscolhaDePreco)
{
    itensComInsumo();
    inserirLinha(formBanco().Banco(), "itensprecos", {{"id", "Q3"}, {"itemid", "I2"}, {"nome", "OFF"}, {"status", 0}});
    struct Caso
    {
        QString item;
        QString aviso;
        QString escolhido;
    } casos[] = {
        {"I1", {}, "P1"},
        {"SEM", "O item escolhido ainda não tem preço cadastrado.", {}},
        {{}, "AVISO: Item ID não informado...", {}},
    };
    for (const Caso& c : casos) {
        TformPrecosEscolha e;
        e.itemid = c.item;
        if (!c.aviso.isEmpty()) msgs->esperar(MensagensRoteirizadas::Tipo::Avisar, c.aviso);
        e.exec();
        EXPECT_EQ(e.itemSelecionado, c.escolhido) << c.item.toStdString();
    }
    TformPrecosEscolha e;
    e.itemid = "I2";
    e.lbitem->setText("QUEIJO");
    quandoAbrirModal<TformPrecosEscolha>([](TformPrecosEscolha* w) {
        EXPECT_EQ(w->grade->modelo()->linhas(), 2);
        w->grade->definirLinhaAtual(w->grade->modelo()->localizar("id", "Q1"));
        teclaJanela(w, Qt::Key_F3);
    });
    e.exec();
    EXPECT_EQ(e.itemSelecionado, "Q1");
}

// The fiscal pages edit the current variant; the item's save stores and stamps them, and the
// window shows them again when the item is reopened.
TEST_F(ItensJanelas, DadosFiscaisGravadosERelidos)
{
    itensComInsumo();
    QSqlQuery u(banco());
    ASSERT_TRUE(u.exec("UPDATE \"itensprecos\" SET \"sincronizado\" = 1 WHERE \"id\" = 'P1'"));
    struct Campo
    {
        const char* controle;
        const char* coluna;
        QString texto;
        QVariant gravado;
    };
    const Campo campos[] = {
        {"edCBenef", "cbenef", "SP123", "SP123"},       {"edPMVAST", "icmspmvast", "35,5", 35.5},
        {"edCofins", "cofinsp", "7,6", 7.6},            {"edCofinsCST", "cofinscst", "01", "01"},
        {"edPIS", "pisp", "1,65", 1.65},                {"edPISCST", "piscst", "01", "01"},
        {"edIPI", "ipip", "5", 5.0},                    {"edIPICST", "ipicst", "50", "50"},
        {"edIBSCBSCST", "ibscbscst", "000", "000"},     {"edCClassTrib", "cclasstrib", "000001", "000001"},
        {"edIBS", "ibsp", "0,1", 0.1},                  {"edIBSReducao", "ibsreducao", "10", 10.0},
        {"edCBS", "cbsp", "0,9", 0.9},                  {"edCBSReducao", "cbsreducao", "20", 20.0},
        {"edISCST", "iscst", "000", "000"},             {"edIS", "isp", "2", 2.0},
    };
    {
        TformItensFormulario f;
        f.id = "I1";
        ativarJanela(&f);
        for (const Campo& c : campos) {
            auto* e = f.TabFiscal->findChild<QLineEdit*>(c.controle);
            ASSERT_TRUE(e) << c.controle;
            e->setText(c.texto);
        }
        f.TabFiscal->findChild<QPlainTextEdit*>("memoInfAdFisco")->setPlainText("FISCO");
        f.TabFiscal->findChild<QPlainTextEdit*>("memoInfCpl")->setPlainText("CONTRIBUINTE");
        msgs->esperar(MensagensRoteirizadas::Tipo::Confirmar, "Este item está sem categoria", true);
        teclaJanela(&f, Qt::Key_F4);
    }
    QSqlQuery q(banco());
    ASSERT_TRUE(q.exec("SELECT * FROM \"itensprecos\" WHERE \"id\" = 'P1'") && q.next());
    for (const Campo& c : campos) {
        const QVariant v = q.value(c.coluna);
        if (c.gravado.typeId() == QMetaType::Double)
            EXPECT_NEAR(v.toDouble(), c.gravado.toDouble(), 1e-9) << c.coluna;
        else
            EXPECT_EQ(v.toString(), c.gravado.toString()) << c.coluna;
    }
    EXPECT_EQ(q.value("infadfisco").toString(), "FISCO");
    EXPECT_EQ(q.value("infcpl").toString(), "CONTRIBUINTE");
    EXPECT_EQ(q.value("sincronizado").toInt(), 0);
    EXPECT_FALSE(q.value("dataupdate").isNull());

    TformItensFormulario f;
    f.id = "I1";
    ativarJanela(&f);
    for (const Campo& c : campos) {
        const QString t = f.TabFiscal->findChild<QLineEdit*>(c.controle)->text();
        if (c.gravado.typeId() == QMetaType::Double)
            EXPECT_NEAR(QString(t).replace(',', '.').toDouble(), c.gravado.toDouble(), 1e-9) << c.controle;
        else
            EXPECT_EQ(t, c.texto) << c.controle;
    }
    EXPECT_EQ(f.TabFiscal->findChild<QPlainTextEdit*>("memoInfCpl")->toPlainText(), "CONTRIBUINTE");
    EXPECT_EQ(f.lbDescricaoIBSCBS->text(), "Tributação integral");
}

// The reform codes are checked when their boxes are left; a classification without a CST is
// cleared.
TEST_F(ItensJanelas, ConferenciaIBSCBS)
{
    itensComInsumo();
    TformItensFormulario f;
    f.id = "I1";
    ativarJanela(&f);
    f.abas->setCurrentWidget(f.TabFiscal);
    qobject_cast<QTabWidget*>(f.paginaIBSCBS->parentWidget()->parentWidget())->setCurrentWidget(f.paginaIBSCBS);
    struct Caso
    {
        QString cst, classe, aviso, classeDepois;
    } casos[] = {
        {"000", "000001", {}, "000001"},
        {"000", "010001", "deve começar com *000* por ter classificado como: \"Tributação integral\"", "010001"},
        {"000", "00001", "É necesário ter 6 dígitos.", "00001"},
        {"", "000001", "Preencha o CST do IBS/CBS", ""},
    };
    for (const Caso& c : casos) {
        f.edCSTIBSCBS->setText(c.cst);
        f.edCClassTrib->setText(c.classe);
        if (!c.aviso.isEmpty()) msgs->esperar(MensagensRoteirizadas::Tipo::Avisar, c.aviso);
        emit f.edCClassTrib->editingFinished();
        EXPECT_EQ(f.edCClassTrib->text(), c.classeDepois) << c.classe.toStdString();
        msgs->verificarConsumidas();
    }
    f.edCSTIBSCBS->setText("999");
    msgs->esperar(MensagensRoteirizadas::Tipo::Avisar, "O CST \"999\" não é válido para a Reforma Tributária (IBS/CBS).");
    emit f.edCSTIBSCBS->editingFinished();
    EXPECT_EQ(f.lbDescricaoIBSCBS->text(), "* CST IBS/CBS Não Definido *");
    EXPECT_TRUE(f.edCSTIBSCBS->hasFocus());
    // Corrected, the box is left without a message.
    f.edCSTIBSCBS->setText("410");
    emit f.edCSTIBSCBS->editingFinished();
    EXPECT_EQ(f.lbDescricaoIBSCBS->text(), "Imunidade e não incidência");
    msgs->verificarConsumidas();
}

// A complement created from the picker is its answer.
TEST_F(ItensJanelas, ComplementoCriadoNoSeletorEhEscolhido)
{
    TformComplementosPesquisa p;
    p.modoPesquisa = kModoPesquisaSelecao;
    quandoAbrirModal<TformComplementosPesquisa>([](TformComplementosPesquisa* w) {
        quandoAbrirModal<TformComplementosFormulario>([](TformComplementosFormulario* c) {
            c->controle<QLineEdit>("nome")->setText("BACON");
            teclaJanela(c, Qt::Key_F4);
        });
        w->findChild<QPushButton*>("btnCadastrar")->click();
    });
    p.exec();
    ASSERT_FALSE(p.itemSelecionado.isEmpty());
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"itensprecos\" p JOIN \"itens\" i ON i.\"id\" = p.\"itemid\" "
                     "WHERE i.\"nome\" = 'BACON' AND p.\"id\" = '" + p.itemSelecionado + "' AND i.\"id\" = '" +
                     p.itemItemID + "'"),
              1);
}

// "Salvar" of the CSOSN page stores the code with the item and then reads "Salvo...";
// "Fechar Janela [ESC]" of a tab saves and closes.
TEST_F(ItensJanelas, SalvarCSOSNEFecharJanela)
{
    itensComInsumo();
    TformItensFormulario f;
    f.id = "I1";
    ativarJanela(&f);
    f.cbSituacao->setCurrentIndex(f.cbSituacao->findText("IMUNE"));
    emit f.cbSituacao->activated(f.cbSituacao->currentIndex());
    EXPECT_TRUE(f.btnSalvarCSOSN->isEnabled());
    msgs->esperar(MensagensRoteirizadas::Tipo::Confirmar, "Este item está sem categoria", true);
    f.btnSalvarCSOSN->click();
    EXPECT_FALSE(f.btnSalvarCSOSN->isEnabled());
    EXPECT_EQ(f.btnSalvarCSOSN->text(), "Salvo...");
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"itensprecos\" WHERE \"id\" = 'P1' AND \"icmscsosn\" = '300'"), 1);
    f.edNome->setText("PIZZA GRANDE");
    f.findChild<QPushButton*>("btnFecharTabEstoque")->click();
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"itens\" WHERE \"nome\" = 'PIZZA GRANDE'"), 1);
}

// The item's "Financeiro" tab deletes an entry only with the right the permission editor grants
// ("Excluir Lançamentos Financeiros"); without it nothing changes.
TEST_F(ItensJanelas, ExcluirLancamentoDoItemPedeODireitoQueOEditorConcede)
{
    itensComInsumo();
    inserirLinha(banco(), "lancamentos", {{"id", "L1"}, {"itemid", "I1"}, {"status", 1}, {"operacao", 1}, {"valor", 10}});
    SessaoGlobal.usuarioId = "func";
    // A stored item opens for whoever may edit it.
    ASSERT_TRUE(gravarPermissao("func", Permissao::EditarItens, true));
    for (const bool comDireito : {false, true}) {
        ASSERT_TRUE(gravarPermissao("func", "Excluir Lançamentos Financeiros", comDireito));
        TformItensFormulario f;
        f.id = "I1";
        ativarJanela(&f);
        ASSERT_TRUE(f.gridFinanceiro->temLinhas());
        if (comDireito)
            msgs->esperar(MensagensRoteirizadas::Tipo::Confirmar, "Tem certeza", true);
        else
            msgs->esperar(MensagensRoteirizadas::Tipo::Avisar, "Você não tem permissão");
        f.findChild<QPushButton*>("btnExcluirLancamento")->click();
        EXPECT_EQ(contar("SELECT \"status\" FROM \"lancamentos\" WHERE \"id\" = 'L1'"), comDireito ? -1 : 1)
            << comDireito;
        f.reject();
    }
}

// A shirt in sizes: the first price edited keeps its name and barcode (also after the item's
// save and when opened again), a price added turns the button back to "Salvar [F4]", and
// "Cancelar [ESC]" or Esc asks before an unsaved price is thrown away.
TEST_F(ItensJanelas, TamanhosGuardamOQueFoiDigitadoOuAJanelaPergunta)
{
    TformItensFormulario f;
    f.id = novoId();
    ativarJanela(&f);
    f.edNome->setText("CAMISA");
    f.edPrecoVenda->setText("59,90");
    msgs->esperar(MensagensRoteirizadas::Tipo::Confirmar, "Este item está sem categoria", true);
    teclaJanela(&f, Qt::Key_F4);
    ASSERT_EQ(f.btnSalvar->text(), "Salvo [F4]");
    auto* editar = f.findChild<QPushButton*>("btnEditarPreco");
    auto* novo = f.findChild<QPushButton*>("btnNovoPreco");
    const auto preencher = [](const QString& nome, const QString& barras) {
        quandoAbrirModal<TformItensFormularioPreco>([nome, barras](TformItensFormularioPreco* d) {
            d->edNome->setText(nome);
            d->edBarras->setText(barras);
            d->edVenda->setText("59,90");
            teclaJanela(d, Qt::Key_F4);
        });
    };

    f.gridPrecos->setCurrentCell(0, 0);
    preencher("P AZUL", "1001");
    editar->click();
    ASSERT_EQ(f.gridPrecos->rowCount(), 1);
    EXPECT_EQ(f.gridPrecos->item(0, 2)->text(), "P AZUL");
    EXPECT_EQ(f.gridPrecos->item(0, 3)->text(), "1001");
    EXPECT_EQ(f.btnSalvar->text(), "Salvar [F4]");
    teclaJanela(&f, Qt::Key_F4);
    EXPECT_EQ(f.btnSalvar->text(), "Salvo [F4]");
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"itensprecos\" WHERE \"nome\" = 'P AZUL' AND \"barras\" = '1001'"), 1);
    QString nomeVisto, barrasVisto;
    quandoAbrirModal<TformItensFormularioPreco>([&](TformItensFormularioPreco* d) {
        nomeVisto = d->edNome->text();
        barrasVisto = d->edBarras->text();
        d->reject();
    });
    f.gridPrecos->setCurrentCell(0, 0);
    editar->click();
    EXPECT_EQ(nomeVisto, "P AZUL");
    EXPECT_EQ(barrasVisto, "1001");

    // A new size is kept only by a save: the button says so, and closing asks. "Sim" saves it.
    preencher("M AZUL", "1002");
    novo->click();
    EXPECT_EQ(f.gridPrecos->rowCount(), 2);
    EXPECT_EQ(f.btnSalvar->text(), "Salvar [F4]");
    msgs->esperar(MensagensRoteirizadas::Tipo::Confirmar, "ainda não foram salvas", true);
    f.btnCancelar->click();
    msgs->verificarConsumidas();
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"itensprecos\" WHERE \"nome\" = 'M AZUL' AND \"barras\" = '1002'"), 1);

    // Opened again: Esc with a new size asks too, and "Não" throws it away.
    TformItensFormulario g;
    g.id = f.id;
    ativarJanela(&g);
    preencher("G AZUL", "1003");
    g.findChild<QPushButton*>("btnNovoPreco")->click();
    msgs->esperar(MensagensRoteirizadas::Tipo::Confirmar, "ainda não foram salvas", false);
    teclaEvento(&g, Qt::Key_Escape);
    msgs->verificarConsumidas();
    EXPECT_FALSE(g.isVisible());
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"itensprecos\""), 2);
    // Nothing changed: closing asks nothing.
    TformItensFormulario h;
    h.id = f.id;
    ativarJanela(&h);
    h.btnCancelar->click();
    EXPECT_FALSE(h.isVisible());
}
