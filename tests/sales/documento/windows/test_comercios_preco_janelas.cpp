#include "core/data/conexao/uBanco.h"
#include "core/ganchos.h"
#include "sales/ganchosVendas.h"
#include "core/settings/funcaoConfigINI.h"
#include "sales/comercioDeTeste.h"
#include "sales/documento/entrada/funcaoBalancaEtiqueta.h"
#include "sales/documento/entrada/funcaoBuscarItemCodigo.h"
#include "sales/documento/entrada/windows/entradaItensComercio.h"
#include "sales/documento/windows/uComerciosDivisao.h"
#include "sales/documento/windows/uComerciosPreco.h"
#include "sales/documento/windows/uComerciosPrecoComplementos.h"
#include "sales/windows/janelasVendas.h"
#include "core/records/modeloConsulta.h"
#include "platform/pastaPrograma.h"
#include "support/esperarAte.h"
#include "support/janelasTeste.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QPushButton>
#include <QTabWidget>
#include <QSqlQuery>
#include <QTableWidget>
#include <QThreadPool>
#include <QToolButton>

#include <thread>

namespace {
using Tipo = MensagensRoteirizadas::Tipo;

class PrecoJanela : public ComercioFixture
{
protected:
    void SetUp() override
    {
        ComercioFixture::SetUp();
        criarTabelasTeste(banco(), {"itensinsumos", "complementos"});
        etiquetaBalanca() = EtiquetaBalanca{};
        produto("pz");
        executar("UPDATE \"itensprecos\" SET \"venda\" = 30 WHERE \"id\" = 'ppz'");
        documento("c1", kTipoComercioVenda);
        dialogo = formComerciosPreco();
    }
    void TearDown() override
    {
        // The kept dialog holds the work file of this test's folder.
        delete dialogo;
        limparGanchos();
        ComercioFixture::TearDown();
    }
    PedidoLinhaComercio pedido(const QString& id, const QString& doc = "c1", int tipo = kTipoComercioVenda)
    {
        PedidoLinhaComercio p;
        p.id = id;
        p.comercioid = doc;
        p.comerciotipo = tipo;
        p.itemid = "ipz";
        return p;
    }
    // Opens the kept dialog for the line and runs acao on it while it is shown.
    void comDialogo(const PedidoLinhaComercio& p, std::function<void(TformComerciosPreco*)> acao)
    {
        dialogo->prepararLinha(p);
        quandoAbrirModal<TformComerciosPreco>(std::move(acao));
        dialogo->exec();
    }
    int linhas(const QString& where)
    {
        return valor("SELECT COUNT(*) FROM \"comerciositens\" WHERE " + where).toInt();
    }
    TformComerciosPreco* dialogo = nullptr;
};
}

// The kept dialog starts every line afresh: the animal and equipment of a production line do
// not pass on to the next one.
TEST_F(PrecoJanela, CadaLinhaComecaLimpa)
{
    documento("p1", kTipoComercioProducao);
    ganchosVendas().escolherAnimal = [](QWidget*, QString* texto) {
        *texto = "MIMOSA #7";
        return QString("A1");
    };
    comDialogo(pedido("l1", "p1", kTipoComercioProducao), [](TformComerciosPreco* w) {
        EXPECT_TRUE(w->abas->isTabVisible(w->abas->indexOf(w->TabOrigem)));
        w->edAnimalDblClick();
        EXPECT_EQ(w->edAnimal->text(), "MIMOSA #7");
        w->equipamentoid = "EQ1";
        w->btnSalvarClick();
    });
    comDialogo(pedido("l2", "p1", kTipoComercioProducao), [](TformComerciosPreco* w) {
        EXPECT_TRUE(w->animalid.isEmpty());
        EXPECT_TRUE(w->equipamentoid.isEmpty());
        EXPECT_TRUE(w->edAnimal->text().isEmpty());
        w->btnSalvarClick();
    });
    const QVariantMap l1 = linhaSQL(banco(), "comerciositens", "l1");
    EXPECT_EQ(l1["animalid"].toString(), "A1");
    EXPECT_EQ(l1["equipamentoid"].toString(), "EQ1");
    const QVariantMap l2 = linhaSQL(banco(), "comerciositens", "l2");
    ASSERT_FALSE(l2.isEmpty());
    EXPECT_TRUE(l2["animalid"].toString().isEmpty());
    EXPECT_TRUE(l2["equipamentoid"].toString().isEmpty());
    // A sale shows no origin tab.
    comDialogo(pedido("l3"), [](TformComerciosPreco* w) {
        EXPECT_FALSE(w->abas->isTabVisible(w->abas->indexOf(w->TabOrigem)));
    });
}

// Enter confirms from the quantity box and from the observations memo; a repeated Enter after
// the confirmation writes nothing more. Wrong quantities write nothing.
TEST_F(PrecoJanela, EnterConfirmaUmaVez)
{
    executar("UPDATE \"itens\" SET \"categoriaid\" = 'OBS' WHERE \"id\" = 'ipz'");
    executar("INSERT INTO \"categorias\" (\"id\", \"nome\", \"tipo\", \"status\", \"obs\") "
             "VALUES ('OBS', 'PRATOS', 'produtos', 1, 'sem sal, bem passado')");
    comDialogo(pedido("l1"), [](TformComerciosPreco* w) {
        ASSERT_EQ(w->checksObs.size(), 2);
        w->checksObs[1]->setChecked(true);
        w->checksObs[0]->setChecked(true);
        EXPECT_EQ(w->memoobs->toPlainText(), " *BEM PASSADO *SEM SAL");
        w->edQuantidade->setText("3");
        EXPECT_EQ(w->edValorTotal->text(), "R$ 90,00");
        teclaEnter(w->memoobs);
        teclaEnter(w->edQuantidade);
        teclaEnter(w->edQuantidade);
    });
    EXPECT_EQ(linhas("\"tipo\" = 0"), 1);
    EXPECT_EQ(linhaSQL(banco(), "comerciositens", "l1")["descricao"].toString(), "ITEM PZ *BEM PASSADO *SEM SAL");
    EXPECT_DOUBLE_EQ(linhaSQL(banco(), "comerciositens", "l1")["vendatotal"].toDouble(), 90);
    EXPECT_EQ(dialogo->edQuantidade->text(), "0");

    // A text that is no number is told, not dropped without a word.
    msgs->esperar(Tipo::Avisar, "O valor de \"Quantidade\" não é um número válido.");
    msgs->esperar(Tipo::Avisar, "quantidade máxima é 999999");
    msgs->esperar(Tipo::Avisar, "O valor de \"Quantidade\" não é um número válido.");
    for (int i = 0; i < 3; ++i) msgs->esperar(Tipo::Avisar, "não é um número válido.");
    comDialogo(pedido("l2"), [](TformComerciosPreco* w) {
        for (const char* q : {"0", "-2", "1,2,", "1000000"}) {
            w->edQuantidade->setText(q);
            w->btnSalvarClick();
            EXPECT_TRUE(w->isVisible()) << q;
        }
        // The box keeps every key typed (a dropped one would make another number unseen); the
        // confirmation tells what is no number.
        w->edQuantidade->setText("1,5");
        w->edQuantidade->setCursorPosition(3);
        digitarTexto(w->edQuantidade, ".,7");
        EXPECT_EQ(w->edQuantidade->text(), "1,5.,7");
        w->btnSalvarClick();
        EXPECT_TRUE(w->isVisible());
        // A unit price typed as junk or past what a line holds is refused, never a wrapped total.
        w->edQuantidade->setText("1");
        for (const char* preco : {"1e20", "100000000000000000000", "-0"}) {
            w->edVrUnitario->setText(preco);
            w->btnSalvarClick();
            EXPECT_TRUE(w->isVisible()) << preco;
        }
    });
    msgs->verificarConsumidas();
    EXPECT_EQ(linhas("\"id\" = 'l2'"), 0);
}

// Every group has its panel, however many; a mandatory group past the twentieth can be
// satisfied, and the maximum of a group of check boxes is kept.
TEST_F(PrecoJanela, GruposAlemDoVigesimo)
{
    for (int g = 1; g <= 22; ++g) {
        const QString n = QString::number(g);
        const QString grupo = "G" + n.rightJustified(2, '0');
        executar("INSERT INTO \"categorias\" (\"id\", \"nome\", \"tipo\", \"status\", \"ordem\", \"minimo\", \"maximo\") "
                 "VALUES (?, ?, 'complementos', 1, ?, ?, ?)",
                 {grupo, "GRUPO " + n, g, g == 22 ? 1 : 0, g == 22 || g == 1 ? 1 : 0});
        for (const QString& x : {"a" + n, "b" + n}) {
            produto(x, "E1", 1, 1, grupo, 0, 1);
            executar("INSERT INTO \"complementos\" (\"id\", \"categoriaid\", \"precoid\", \"status\", \"quantidade\") "
                     "VALUES (?, ?, ?, 1, 1)",
                     {"k" + x, grupo, "p" + x});
        }
        executar("INSERT INTO \"complementos\" (\"id\", \"categoriaid\", \"produtoprecoid\", \"status\") "
                 "VALUES (?, ?, 'ppz', 1)",
                 {"o" + n, grupo});
    }
    msgs->esperar(Tipo::Avisar, "no máximo 1 opções");
    msgs->esperar(Tipo::Avisar, "*** GRUPO 22 *** \rMínimo: #1");
    quandoAbrirModal<TformComerciosPrecoComplementos>([](TformComerciosPrecoComplementos* c) {
        ASSERT_EQ(c->paineis().size(), 22);
        for (const auto& p : c->paineis()) EXPECT_FALSE(p.painel->isHidden());
        // Group 1 takes one check at most.
        auto* primeira = qobject_cast<QCheckBox*>(c->paineis()[0].controles[0]);
        auto* segunda = qobject_cast<QCheckBox*>(c->paineis()[0].controles[1]);
        ASSERT_TRUE(primeira && segunda);
        primeira->setChecked(true);
        segunda->setChecked(true);
        EXPECT_FALSE(segunda->isChecked());
        c->btnSalvarClick();
        EXPECT_TRUE(c->isVisible());
        EXPECT_FALSE(c->paineis()[21].opcoes->isHidden());
        auto* radio = qobject_cast<QRadioButton*>(c->paineis()[21].controles[1]);
        ASSERT_TRUE(radio);
        radio->setChecked(true);
        c->btnSalvarClick();
    });
    comDialogo(pedido("l1"), [](TformComerciosPreco* w) { w->btnSalvarClick(); });
    msgs->verificarConsumidas();
    EXPECT_EQ(linhas("\"id\" = 'l1'"), 1);
    EXPECT_EQ(linhas("\"linhaorigemid\" = 'l1' AND \"tipo\" = 1"), 2);
    EXPECT_EQ(linhas("\"linhaorigemid\" = 'l1' AND \"tipo\" = 1 AND \"precoid\" IN ('pa1', 'pb22')"), 2);
}

// The dialog and its chooser read in the counter's kept read transaction: opened again right
// after another station raised the price and linked a mandatory group to it, the dialog shows
// the new price and the complements tab, and the chooser offers the group.
TEST_F(PrecoJanela, VeOQueOutraEstacaoGravouAntes)
{
    executar("INSERT INTO \"categorias\" (\"id\", \"nome\", \"tipo\", \"status\", \"minimo\", \"maximo\") "
             "VALUES ('BOR', 'BORDAS', 'complementos', 1, 1, 1)");
    produto("cat", "E1", 1, 1, "BOR", 0, 1);
    executar("INSERT INTO \"complementos\" (\"id\", \"categoriaid\", \"precoid\", \"status\") VALUES ('k1', 'BOR', 'pcat', 1)");
    comDialogo(pedido("l0"), [](TformComerciosPreco* w) {
        EXPECT_EQ(w->edVrUnitario->text(), "30");
        EXPECT_FALSE(w->abas->isTabVisible(w->abas->indexOf(w->TabComplementos)));
    });
    std::thread([] {
        QSqlQuery q(formBanco().Banco());
        EXPECT_TRUE(q.exec("UPDATE \"itensprecos\" SET \"venda\" = 32.5 WHERE \"id\" = 'ppz'"));
        EXPECT_TRUE(q.exec("INSERT INTO \"complementos\" (\"id\", \"categoriaid\", \"produtoprecoid\", \"status\") "
                           "VALUES ('k2', 'BOR', 'ppz', 1)"));
    }).join();
    quandoAbrirModal<TformComerciosPrecoComplementos>([](TformComerciosPrecoComplementos* c) {
        ASSERT_EQ(c->paineis().size(), 1);
        auto* radio = qobject_cast<QRadioButton*>(c->paineis()[0].controles.value(0));
        ASSERT_TRUE(radio);
        radio->setChecked(true);
        c->btnSalvarClick();
    });
    comDialogo(pedido("l1"), [](TformComerciosPreco* w) {
        EXPECT_EQ(w->edVrUnitario->text(), "32,5");
        EXPECT_TRUE(w->abas->isTabVisible(w->abas->indexOf(w->TabComplementos)));
        w->btnSalvarClick();
    });
    EXPECT_DOUBLE_EQ(linhaSQL(banco(), "comerciositens", "l1")["vendatotal"].toDouble(), 32.5);
    EXPECT_EQ(linhas("\"linhaorigemid\" = 'l1' AND \"tipo\" = 1 AND \"precoid\" = 'pcat'"), 1);
}

// Cancelling the chooser of a mandatory group writes nothing and keeps the dialog open.
TEST_F(PrecoJanela, EscolhaCanceladaNaoGrava)
{
    executar("INSERT INTO \"categorias\" (\"id\", \"nome\", \"tipo\", \"status\", \"minimo\", \"maximo\") "
             "VALUES ('BOR', 'BORDAS', 'complementos', 1, 1, 1)");
    produto("cat", "E1", 1, 1, "BOR", 0, 1);
    executar("INSERT INTO \"complementos\" (\"id\", \"categoriaid\", \"precoid\", \"status\") VALUES ('k1', 'BOR', 'pcat', 1)");
    executar("INSERT INTO \"complementos\" (\"id\", \"categoriaid\", \"produtoprecoid\", \"status\") "
             "VALUES ('k2', 'BOR', 'ppz', 1)");
    quandoAbrirModal<TformComerciosPrecoComplementos>([](TformComerciosPrecoComplementos* c) { c->btnCancelarClick(); });
    comDialogo(pedido("l1"), [](TformComerciosPreco* w) {
        w->btnSalvarClick();
        EXPECT_TRUE(w->isVisible());
    });
    EXPECT_EQ(linhas("\"comercioid\" = 'c1'"), 0);
}

// A reading of the scale fills the quantity from 25 g on; a lighter one changes nothing.
TEST_F(PrecoJanela, PesoDaBalanca)
{
    ASSERT_TRUE(gravarINIValores("PDVBalanca1", {{"cmbBalanca", "1"}, {"cmbPortaSerial", caminho("sem-porta")}},
                                 "balancas.ini"));
    comDialogo(pedido("l1"), [](TformComerciosPreco* w) {
        w->edQuantidade->setText("1");
        w->receberLeitura({LeituraBalanca::Tipo::Peso, 0.020});
        EXPECT_EQ(w->edQuantidade->text(), "1");
        w->receberLeitura({LeituraBalanca::Tipo::Peso, 0.5});
        EXPECT_EQ(w->edQuantidade->text(), "0,500");
        EXPECT_EQ(w->lbQuantidade->text(), "Qtd.: [F7 atualiza]");
        w->receberLeitura({LeituraBalanca::Tipo::Instavel, 0});
        EXPECT_EQ(w->edQuantidade->text(), "0,500");
    });
}

// A price label read at the counter: the dialog shows and stores the label's price as the
// total with the weight to the gram; a quantity typed over it sells by the kilo again, and a
// typed unit price counts as typed.
TEST_F(PrecoJanela, EtiquetaDePrecoEPrecoDigitado)
{
    executar("UPDATE \"itens\" SET \"barras\" = '000123', \"unidade\" = 'KG' WHERE \"id\" = 'ipz'");
    executar("UPDATE \"itensprecos\" SET \"venda\" = 199.90 WHERE \"id\" = 'ppz'");
    const struct Caso
    {
        const char* nome;
        const char* quantidade; // typed over the label's; empty: kept
        const char* unitario;   // typed; empty: kept
        const char* caixaTotal;
        double total;
    } casos[] = {
        {"etiqueta", "", "", "R$ 45,67", 45.67},
        {"outra quantidade", "0,5", "", "R$ 99,95", 99.95},
        {"preço digitado", "8", "1,125", "R$ 9,00", 9},
    };
    int n = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const QString id = QString("l%1").arg(++n);
        balancaEtiquetaInterpretar("2000123045672");
        ASSERT_FALSE(balancaEtiquetaBuscarPreco(etiquetaBalanca().etiquetaCodigo).isEmpty());
        comDialogo(pedido(id), [&](TformComerciosPreco* w) {
            EXPECT_EQ(w->edQuantidade->text(), "0,228");
            EXPECT_EQ(w->edValorTotal->text(), "R$ 45,67");
            if (*c.quantidade) w->edQuantidade->setText(c.quantidade);
            if (*c.unitario) w->edVrUnitario->setText(c.unitario);
            EXPECT_EQ(w->edValorTotal->text(), c.caixaTotal);
            w->btnSalvarClick();
        });
        EXPECT_DOUBLE_EQ(linhaSQL(banco(), "comerciositens", id)["vendatotal"].toDouble(), c.total);
    }
}

// A unit price typed wrong is told and keeps the dialog open; it never falls back silently to
// the register's price.
TEST_F(PrecoJanela, PrecoDigitadoInvalidoRecusado)
{
    msgs->esperar(Tipo::Avisar, "O valor de \"Valor Unitário\" não é um número válido.");
    comDialogo(pedido("l1"), [](TformComerciosPreco* w) {
        ativarJanela(w);
        w->edQuantidade->setText("2");
        w->edVrUnitario->setText("12r50");
        EXPECT_EQ(w->edValorTotal->text(), "R$ -0,00");
        w->btnSalvarClick();
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), w->edVrUnitario);
    });
    msgs->verificarConsumidas();
    EXPECT_EQ(linhas("\"comercioid\" = 'c1'"), 0);
}

// Readied ahead of its first line (the counter readies it when it is shown), the dialog has its
// work file made whole: the first line's load writes nothing to it, and the line shows and is
// written as ever. A line that comes while the dialog is still readying itself lists the
// price's ingredients and is written too.
TEST_F(PrecoJanela, PreparadoAntesDaPrimeiraLinha)
{
    const QString arquivo = caminhoPrograma("temp_cprecos.db");
    // The file's change counter (its header's bytes 24 to 27), which every commit that writes
    // advances.
    const auto alteracoes = [&] {
        QFile f(arquivo);
        if (!f.open(QIODevice::ReadOnly)) return QByteArray();
        return f.read(28).mid(24);
    };
    const auto tabelas = [&] {
        QStringList nomes;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "conferir-trabalho");
            db.setDatabaseName(arquivo);
            QSqlQuery q(db);
            if (QFile::exists(arquivo) && db.open() &&
                q.exec("SELECT \"name\" FROM \"sqlite_master\" WHERE \"type\" = 'table' ORDER BY 1"))
                while (q.next()) nomes << q.value(0).toString();
        }
        QSqlDatabase::removeDatabase("conferir-trabalho");
        return nomes.join(' ');
    };
    dialogo->preparar();
    ASSERT_TRUE(esperarAte([&] { return !tabelas().isEmpty(); }));
    const QString todas = "insumostemp itensdivisao itensdivisaodisponiveis";
    EXPECT_TRUE(esperarAte([&] { return tabelas() == todas; })) << qPrintable(tabelas());
    const QByteArray antes = alteracoes();
    ASSERT_EQ(antes.size(), 4);
    comDialogo(pedido("l1"), [&](TformComerciosPreco* w) {
        EXPECT_EQ(alteracoes(), antes);
        EXPECT_EQ(w->edVrUnitario->text(), "30");
        w->btnSalvarClick();
    });
    EXPECT_DOUBLE_EQ(linhaSQL(banco(), "comerciositens", "l1")["vendatotal"].toDouble(), 30);

    produto("cal");
    executar("INSERT INTO \"itensinsumos\" (\"id\", \"precoid\", \"insumoid\", \"quantidade\", \"status\") "
             "VALUES ('r1', 'ppz', 'pcal', 0.2, 1)");
    delete dialogo;
    QFile::remove(arquivo);
    dialogo = formComerciosPreco();
    dialogo->preparar();
    comDialogo(pedido("l2"), [](TformComerciosPreco* w) {
        ASSERT_EQ(w->GridInsumos->rowCount(), 1);
        EXPECT_EQ(w->GridInsumos->item(0, 1)->text(), "ITEM CAL");
        w->btnSalvarClick();
    });
    EXPECT_DOUBLE_EQ(linhaSQL(banco(), "comerciositens", "l2")["vendatotal"].toDouble(), 30);
    // The work file's task may still run: it ends before the test's folder goes.
    poolConsultas()->waitForDone();
}

// The sale screens reach the dialog through the hook; a scanned code with automatic inclusion
// confirms by itself.
TEST_F(PrecoJanela, PeloGancho)
{
    registrarJanelasVendas();
    PedidoLinhaComercio p = pedido("l1");
    p.quantidade = "2";
    p.quantidadeSomenteLeitura = true;
    p.confirmarSozinho = true;
    EXPECT_TRUE(abrirDialogoLinhaComercio(nullptr, p));
    EXPECT_DOUBLE_EQ(linhaSQL(banco(), "comerciositens", "l1")["quantidade"].toDouble(), 2);
}

// Half-and-half is offered on sales of a category that allows it; F5 chooses the fractions and
// the confirmation writes the header and its fractions.
TEST_F(PrecoJanela, MeioAMeio)
{
    executar("INSERT INTO \"categorias\" (\"id\", \"nome\", \"tipo\", \"status\", \"meiominimo\") "
             "VALUES ('PIZ', 'PIZZAS', 'produtos', 1, 2)");
    for (const char* x : {"ca", "mu"}) produto(x, "E1", 1, 1, "PIZ");
    executar("UPDATE \"itens\" SET \"categoriaid\" = 'PIZ' WHERE \"id\" = 'ipz'");
    executar("UPDATE \"itensprecos\" SET \"nome\" = 'GRANDE'");
    documento("o1", kTipoComercioOrcamento);
    documento("k1", kTipoComercioCompra);
    const struct
    {
        int meiominimo;
        const char* doc;
        int tipo;
        bool oferecido;
    } casos[] = {{2, "c1", kTipoComercioVenda, true},     {2, "o1", kTipoComercioOrcamento, false},
                 {2, "k1", kTipoComercioCompra, false},   {1, "c1", kTipoComercioVenda, false},
                 {0, "c1", kTipoComercioVenda, false}};
    for (const auto& c : casos) {
        executar("UPDATE \"categorias\" SET \"meiominimo\" = ? WHERE \"id\" = 'PIZ'", {c.meiominimo});
        comDialogo(pedido("x", c.doc, c.tipo), [&](TformComerciosPreco* w) {
            EXPECT_EQ(w->bntDivisao->isVisible(), c.oferecido) << c.meiominimo << " " << c.tipo;
        });
    }
    executar("UPDATE \"categorias\" SET \"meiominimo\" = 2 WHERE \"id\" = 'PIZ'");
    quandoAbrirModal<TformComerciosDivisao>([](TformComerciosDivisao* d) {
        for (int i = 0; i < 2; ++i) {
            d->GridDisponiveis->selectRow(0);
            d->btnIncluirClick();
        }
        d->btnConfirmarClick();
    });
    comDialogo(pedido("h1"), [](TformComerciosPreco* w) {
        teclaJanela(w, Qt::Key_F5);
        EXPECT_TRUE(w->abas->isTabVisible(w->abas->indexOf(w->TabDivididos)));
        EXPECT_EQ(w->GridDivisao->rowCount(), 2);
        w->btnSalvarClick();
    });
    EXPECT_EQ(linhaSQL(banco(), "comerciositens", "h1")["tipo"].toInt(), 4);
    EXPECT_EQ(linhas("\"agrupamento\" = 'h1' AND \"tipo\" = 1 AND \"quantidade\" = 0.5"), 2);
}
