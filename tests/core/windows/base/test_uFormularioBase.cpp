#include "schema/tabelas/tabelasSchema.h"
#include "core/access/funcaoPermissoes.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/settings/funcaoConfigINI.h"
#include "core/settings/funcaoPosicoes.h"
#include "core/records/conjuntoFilhos.h"
#include "core/records/modeloConsulta.h"
#include "core/windows/base/campos/camposPadrao.h"
#include "core/windows/base/posicoes/posicoesDBGrid.h"
#include "core/data/funcaoTamanhoColunas.h"
#include "core/windows/base/posicoes/posicoesFormulario.h"
#include "core/windows/base/uDialogoBase.h"
#include "core/windows/base/uFormularioBase.h"
#include "core/windows/base/uGradeConsulta.h"
#include "core/windows/base/uPesquisaBase.h"
#include "platform/areaTransferencia.h"
#include "support/caixasComEnter.h"
#include "support/fixtures.h"
#include "support/janelasTeste.h"
#include "support/mensagensRoteirizadas.h"
#include "support/tabelasDeTeste.h"

#include <QAction>
#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLayout>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSqlQuery>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest/QTest>

namespace {
// A search window over a small table, as concrete windows configure the base.
class TformTestePesquisa : public TformPesquisaBase
{
public:
    explicit TformTestePesquisa(const QString& nome = QStringLiteral("formTestePesquisa"))
        : TformPesquisaBase(nome, nullptr)
    {
        modelo()->definirColunas({{"nome", "Nome", 150}, {"valor", "Valor", 90, FormatoCampo::MoedaRegional}, {"obs", "Obs", 70}});
    }
    int cadastros = 0;

protected:
    ConsultaSQL consulta() override { return FiltroSQL().montar("SELECT * FROM \"nomes\"", " ORDER BY \"nome\""); }
    void cadastrar() override { ++cadastros; }
};

// The same with the rights of a register, asking three of them on show.
class TformTesteDireitos : public TformTestePesquisa
{
public:
    TformTesteDireitos()
        : TformTestePesquisa(QStringLiteral("formTesteDireitos"))
    {
        direitos.pesquisar = QStringLiteral("Pesquisar Nomes");
        direitos.cadastrar = QStringLiteral("Cadastrar Nomes");
        direitosAoMostrar = {QStringLiteral("Editar Nomes")};
    }
    QMap<QString, bool> vistos;

protected:
    bool aoMostrar() override
    {
        for (const QString& d : {QStringLiteral("Cadastrar Nomes"), QStringLiteral("Editar Nomes"), QStringLiteral("Excluir Nomes")})
            vistos[d] = temDireito(d);
        return true;
    }
};

// A record window over the same table.
class TformTesteFormulario : public TformFormularioBase
{
public:
    TformTesteFormulario()
        : TformFormularioBase(QStringLiteral("formTesteFormulario"), QStringLiteral("nomes"), nullptr)
    {
        edNome = new QLineEdit(this);
        marcado = new QCheckBox(QStringLiteral("Marcado"), this);
        auto* l = new QVBoxLayout(this);
        l->addWidget(edNome);
        l->addWidget(marcado);
        l->addWidget(barraBotoes());
        vincular(edNome, "nome", FormatoEdicao::Maiusculas);
        vincular(marcado, "valor");
    }
    QLineEdit* edNome;
    QCheckBox* marcado;

protected:
    QVariantMap valoresNovo() const override { return {{"obs", "novo"}}; }
    bool validar() override { return !edNome->text().trimmed().isEmpty(); }
};

// A record window with a set of lines in a grid, that keeps its layout to itself and takes
// over F4 from the base.
class TformTesteLinhas : public TformFormularioBase
{
public:
    TformTesteLinhas()
        : TformFormularioBase(QStringLiteral("formTesteLinhas"), QStringLiteral("nomes"), nullptr)
        , linhas(QStringLiteral("linhas"), QStringLiteral("nomeid"), {{QStringLiteral("status"), 1}})
    {
        edNome = new QLineEdit(this);
        grade = new TGradeConsulta(QStringLiteral("GridLinhas"), this);
        grade->guardarLayout = false;
        grade->definirColunas({{"texto", "Texto", 100}});
        auto* l = new QVBoxLayout(this);
        l->addWidget(edNome);
        l->addWidget(grade);
        vincular(edNome, "nome");
        incluirConjunto(grade, linhas, {.ordem = QStringLiteral("f.\"texto\"")});
        atalho(QKeySequence(Qt::Key_F4), [this] { ++f4; });
    }
    void recarregarLinhas() { recarregarConjunto(grade); }
    QStringList textos() const
    {
        QStringList t;
        for (int i = 0; i < grade->modelo()->linhas(); ++i) t << grade->modelo()->valor(i, "texto").toString();
        return t;
    }
    ConjuntoFilhos linhas;
    QLineEdit* edNome;
    TGradeConsulta* grade;
    int f4 = 0;
};

// A plain dialog on the dialog base: an edit, a check box and a button that would be the
// dialog's default.
class TformTesteDialogo : public TformDialogoBase
{
public:
    explicit TformTesteDialogo(bool guardarPosicao)
        : TformDialogoBase(QStringLiteral("formTesteDialogo"), nullptr, Opcoes{.guardarPosicao = guardarPosicao})
    {
        edTexto = new QLineEdit(this);
        marcado = new QCheckBox(QStringLiteral("Marcado"), this);
        auto* botao = new QPushButton(QStringLiteral("OK"), this);
        botao->setDefault(true);
        connect(botao, &QPushButton::clicked, this, [this] { ++cliques; });
        auto* l = new QVBoxLayout(this);
        l->addWidget(edTexto);
        l->addWidget(marcado);
        l->addWidget(botao);
        atalho(QKeySequence(Qt::Key_F6), [this] { ++atalhos; });
    }
    QLineEdit* edTexto;
    QCheckBox* marcado;
    int cliques = 0;
    int atalhos = 0;
};

// A dialog whose first show runs a step that answers aceitar.
class TformTestePrimeiraExibicao : public TformDialogoBase
{
public:
    explicit TformTestePrimeiraExibicao(bool aceitarPasso)
        : TformDialogoBase(QStringLiteral("formTestePrimeiraExibicao"), nullptr, Opcoes{.guardarPosicao = false})
        , aceitar(aceitarPasso)
    {
    }
    bool aceitar;
    int passos = 0;
    bool exibidaNoPasso = false;

protected:
    bool aoPrimeiraExibicao() override
    {
        ++passos;
        exibidaNoPasso = exibida();
        return aceitar;
    }
};

// A record window made of the field kit alone.
class TformTesteKit : public TformFormularioBase
{
public:
    TformTesteKit()
        : TformFormularioBase(QStringLiteral("formTesteKit"), QStringLiteral("fichas"), nullptr)
    {
        const PesquisaCampo dono{[this](QWidget*) { return escolhido; }, "fichas", "nome", "* NINGUÉM *"};
        auto* l = new QVBoxLayout(this);
        montarCampos(this, {
            {.rotulo = "Nome", .coluna = "nome", .formato = FormatoEdicao::Maiusculas, .obrigatorio = true,
             .nome = "edNome", .mensagem = "Informe o nome."},
            {.rotulo = "CEP", .coluna = "cep", .mascara = Mascara::CEP, .nome = "edCep"},
            {.rotulo = "Valor", .coluna = "valor", .formato = FormatoEdicao::Moeda, .nome = "edValor"},
            {.rotulo = "Nascimento", .coluna = "nascimento", .formato = FormatoEdicao::Data, .nome = "edNascimento"},
            {.rotulo = "UF", .coluna = "uf", .nome = "cbUf", .opcoes = opcoesDeTextos({"SP", "RJ"})},
            {.rotulo = "Dono", .coluna = "donoid", .nome = "edDono", .pesquisa = dono},
            {.rotulo = "Chefe", .coluna = "chefeid", .nome = "cbChefe",
             .opcoesConsulta = {"SELECT \"id\", \"nome\" FROM \"fichas\" WHERE \"id\" <> ? ORDER BY \"nome\"", {"k1"}}},
            {.rotulo = "Obs", .coluna = "obs", .nome = "edObs", .tipo = TipoCampo::Memo},
        });
        l->addWidget(rotuloCopiarId(this, "lbId"));
        l->addWidget(barraBotoes());
    }
    QString escolhido;
};

// A record window with a choice whose value is -1 and a quantity.
class TformTesteEscolhas : public TformFormularioBase
{
public:
    TformTesteEscolhas()
        : TformFormularioBase(QStringLiteral("formTesteEscolhas"), QStringLiteral("movs"), nullptr)
    {
        auto* l = new QVBoxLayout(this);
        montarCampos(this, {
            {.rotulo = "Operação", .coluna = "operacao", .tipo = TipoCampo::Radios,
             .opcoes = {{"Entrada", 1}, {"Saída", -1}, {"Contagem", 0}}},
            {.rotulo = "Quantidade", .coluna = "quantidade", .formato = FormatoEdicao::Quantidade},
        });
        l->addWidget(barraBotoes());
    }
};

class JanelasBase : public BancoEmbutidoFixture
{
protected:
    void SetUp() override
    {
        BancoEmbutidoFixture::SetUp();
        QSqlQuery q(banco());
        ASSERT_TRUE(q.exec("CREATE TABLE \"nomes\" (\"id\" varchar(32) NOT NULL PRIMARY KEY, \"nome\" varchar(20), "
                           "\"valor\" decimal(15,2), \"obs\" varchar(20), \"dataupdate\" timestamp, "
                           "\"sincronizado\" integer)"));
        for (const auto& [id, nome, valor] : {std::tuple{"1", "BETA", 2.5}, {"2", "ALFA", 10.0}, {"3", "GAMA", 1.0}}) {
            q.prepare("INSERT INTO \"nomes\" VALUES (?, ?, ?, 'x', NULL, 1)");
            q.addBindValue(id);
            q.addBindValue(nome);
            q.addBindValue(valor);
            ASSERT_TRUE(q.exec());
        }
    }
};
}

// Enter moves on as Tab would (a memo gets no line break); the focused control is light green
// and turns light yellow again on exit; read-only edits keep their look, a disabled combo is
// handled; a control whose entry the window handles itself keeps that and still moves on.
TEST(CamposPadrao, EnterAvancaECoresDeEntradaESaida)
{
    QDialog w;
    auto* e1 = new QLineEdit(&w);
    auto* somenteLeitura = new QLineEdit(&w);
    somenteLeitura->setReadOnly(true);
    auto* memo = new QPlainTextEdit(&w);
    auto* proprio = new QLineEdit(&w);
    auto* combo = new QComboBox(&w);
    combo->setEnabled(false);
    auto* data = new QDateEdit(&w);
    auto* botao = new QPushButton("OK", &w);
    auto* l = new QVBoxLayout(&w);
    for (QWidget* c : std::initializer_list<QWidget*>{e1, somenteLeitura, memo, proprio, combo, data, botao}) l->addWidget(c);
    QWidget::setTabOrder(e1, memo);
    QWidget::setTabOrder(memo, proprio);
    QWidget::setTabOrder(proprio, data);
    QWidget::setTabOrder(data, botao);
    manterEventosProprios(proprio, EventoCampo::Entrada);
    const QColor corOriginal = corCampo(somenteLeitura);
    ativarJanela(&w);
    AplicarEventosPadrao(&w, true);
    AplicarEventosPadrao(&w, true); // twice changes nothing

    EXPECT_EQ(corCampo(memo), kCorCampoRepouso);
    EXPECT_EQ(corCampo(combo), kCorCampoRepouso);
    EXPECT_EQ(corCampo(data), kCorCampoRepouso);
    EXPECT_EQ(corCampo(somenteLeitura), corOriginal);

    botao->setFocus();
    EXPECT_EQ(corCampo(e1), kCorCampoRepouso);
    e1->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), e1);
    EXPECT_EQ(corCampo(e1), kCorCampoFoco);

    teclaEnter(e1);
    EXPECT_EQ(QApplication::focusWidget(), memo);
    EXPECT_EQ(corCampo(e1), kCorCampoRepouso);
    EXPECT_EQ(corCampo(memo), kCorCampoFoco);

    teclaEnter(memo);
    EXPECT_EQ(memo->toPlainText(), "");
    EXPECT_EQ(QApplication::focusWidget(), proprio);
    EXPECT_EQ(corCampo(proprio), kCorCampoRepouso); // its entry is the window's business

    teclaEnter(proprio);
    EXPECT_EQ(QApplication::focusWidget(), data);
    EXPECT_EQ(corCampo(data), kCorCampoFoco);
}

// Size and position survive reopening; a second instance shares them; a negative edge
// comes back at 0; with the limit a small stored size keeps the design size.
TEST_F(JanelasBase, PosicaoSobreviveAoReabrir)
{
    int topo = 0; // of the client area, below the frame's top at 30
    {
        QDialog w;
        w.setObjectName("formTeste_2");
        ativarJanela(&w);
        w.resize(1000, 700);
        w.move(-40, 30);
        topo = w.geometry().y();
        salvarPosicaoFormulario(&w);
    }
    EXPECT_EQ(lerINIString("formTeste", "Width", "configs/0config-forms.ini", ""), "1000");
    QDialog w;
    w.setObjectName("formTeste");
    w.resize(500, 400);
    carregarPosicaoFormulario(&w, true);
    EXPECT_EQ(w.size(), QSize(1000, 700));
    EXPECT_EQ(w.geometry().topLeft(), QPoint(0, topo));

    gravarPosicao("formPequeno", 640, 480, 10, 10, "wsNormal");
    QDialog p;
    p.setObjectName("formPequeno");
    p.resize(500, 400);
    carregarPosicaoFormulario(&p, true);
    EXPECT_EQ(p.size(), QSize(500, 400));
    carregarPosicaoFormulario(&p, false);
    EXPECT_EQ(p.size(), QSize(640, 480));
}

// The dialog base: placement kept under the window's name only when asked, fields coloured on
// show, a window key, and Enter on a check box never clicking the default button.
// The first-show step runs once however often the window is shown again; a step that fails
// closes the window once the show is over, rejected.
TEST_F(JanelasBase, PrimeiraExibicaoUmaVezEFalhaFecha)
{
    TformTestePrimeiraExibicao aceita(true);
    EXPECT_FALSE(aceita.exibidaNoPasso);
    ativarJanela(&aceita);
    aceita.hide();
    ativarJanela(&aceita);
    QCoreApplication::processEvents();
    EXPECT_EQ(aceita.passos, 1);
    EXPECT_TRUE(aceita.exibidaNoPasso);
    EXPECT_TRUE(aceita.isVisible());

    TformTestePrimeiraExibicao recusa(false);
    int resultado = -1;
    QObject::connect(&recusa, &QDialog::finished, [&](int r) { resultado = r; });
    EXPECT_EQ(recusa.exec(), QDialog::Rejected);
    EXPECT_EQ(recusa.passos, 1);
    EXPECT_EQ(resultado, QDialog::Rejected);
}

TEST_F(JanelasBase, DialogoBasePosicaoCamposTeclasEEnter)
{
    for (const bool guardar : {true, false}) {
        SCOPED_TRACE(guardar);
        QFile::remove(caminho("configs/0config-forms.ini"));
        {
            TformTesteDialogo d(guardar);
            ativarJanela(&d);
            EXPECT_EQ(corCampo(d.edTexto), d.edTexto->hasFocus() ? kCorCampoFoco : kCorCampoRepouso);
            d.resize(1010, 710);
            d.move(15, 25);
            d.reject();
        }
        EXPECT_EQ(lerINIString("formTesteDialogo", "Width", "configs/0config-forms.ini", ""), guardar ? "1010" : "");
        TformTesteDialogo d(guardar);
        d.resize(300, 200);
        ativarJanela(&d);
        EXPECT_EQ(d.size(), guardar ? QSize(1010, 710) : QSize(300, 200));

        teclaJanela(&d, Qt::Key_F6);
        EXPECT_EQ(d.atalhos, 1);
        d.marcado->setFocus();
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QCoreApplication::sendEvent(d.marcado, &enter);
        EXPECT_EQ(d.cliques, 0);
        EXPECT_TRUE(d.isVisible());
        d.reject();
    }
}

// The field kit: sizes from the column lookup, the required field told with the window's
// message, a memo over its size refused, masks and money as typed, a date, a fixed combo and
// a lookup field stored and shown again; a picker closed without a pick keeps the value,
// Delete clears it; F5 saves; the id label copies the id.
TEST_F(JanelasBase, KitDeCamposMontaVinculaEValida)
{
    QSqlQuery q(banco());
    ASSERT_TRUE(q.exec("CREATE TABLE \"fichas\" (\"id\" varchar(32) NOT NULL PRIMARY KEY, \"nome\" varchar(10), "
                       "\"cep\" varchar(8), \"valor\" decimal(15,2), \"nascimento\" date, \"uf\" varchar(2), "
                       "\"donoid\" varchar(32), \"chefeid\" varchar(32), \"obs\" varchar(30), \"dataupdate\" timestamp, \"sincronizado\" integer)"));
    ASSERT_TRUE(q.exec("INSERT INTO \"fichas\" (\"id\", \"nome\") VALUES ('k0', 'ZÉ')"));
    definirFonteTamanhoColunas([](const QString& t, const QString& c) {
        return t == "fichas" ? QMap<QString, int>{{"nome", 10}, {"obs", 30}}.value(c) : 0;
    });
    {
        TformTesteKit f;
        f.id = "k1";
        ativarJanela(&f);
        auto* nome = f.controle<QLineEdit>("nome");
        EXPECT_EQ(nome->maxLength(), 10);
        msgs->esperar(MensagensRoteirizadas::Tipo::Avisar, "Informe o nome.");
        f.controle("cep")->setFocus();
        teclaJanela(&f, Qt::Key_F4);
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(QApplication::focusWidget(), nome);

        QTest::keyClicks(nome, "ana");
        QTest::keyClicks(f.controle("cep"), "12.345-678");
        EXPECT_EQ(f.controle<QLineEdit>("cep")->text(), "12345-678");
        // Typed whole, never cut to what would pass: the save refuses it and names the field.
        QTest::keyClicks(f.controle("valor"), "12,345x");
        EXPECT_EQ(f.controle<QLineEdit>("valor")->text(), "12,345x");
        msgs->esperar(MensagensRoteirizadas::Tipo::Avisar, "O valor de \"Valor\" não é um número válido.");
        teclaJanela(&f, Qt::Key_F4);
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(QApplication::focusWidget(), f.controle("valor"));
        f.controle<QLineEdit>("valor")->setText("12,34");
        f.controle<QDateEdit>("nascimento")->setDate(QDate(1990, 5, 17));
        f.controle<QComboBox>("uf")->setCurrentIndex(1);
        auto* chefe = f.controle<QComboBox>("chefeid");
        ASSERT_EQ(chefe->count(), 1); // the rows of the table, the window's own row left out
        EXPECT_EQ(chefe->currentIndex(), -1);
        chefe->setCurrentIndex(0);
        auto* dono = f.controle<CampoPesquisa>("donoid");
        EXPECT_EQ(dono->text(), "* NINGUÉM *");
        f.escolhido = "k0";
        QTest::mouseDClick(dono, Qt::LeftButton);
        EXPECT_EQ(dono->text(), "ZÉ");
        f.escolhido.clear(); // the picker closed without a pick
        dono->setFocus();
        QTest::keyClick(dono, Qt::Key_F9);
        EXPECT_EQ(dono->text(), "ZÉ");
        f.controle<QPlainTextEdit>("obs")->setPlainText(QString(31, 'x'));
        msgs->esperar(MensagensRoteirizadas::Tipo::Avisar, "O campo \"Obs\" pode ter no máximo 30 caracteres.");
        teclaJanela(&f, Qt::Key_F5);
        EXPECT_TRUE(f.isVisible());
        f.controle<QPlainTextEdit>("obs")->setPlainText("ok");

        QTest::mouseClick(f.findChild<QLabel*>("lbId"), Qt::LeftButton);
        EXPECT_EQ(lerTextoAreaTransferencia(), "k1");
        teclaJanela(&f, Qt::Key_F5);
        EXPECT_FALSE(f.isVisible());
    }
    ASSERT_TRUE(q.exec("SELECT \"nome\", \"cep\", \"valor\", \"nascimento\", \"uf\", \"donoid\", \"chefeid\" FROM \"fichas\" "
                       "WHERE \"id\" = 'k1'"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "ANA");
    EXPECT_EQ(q.value(1).toString(), "12345678");
    EXPECT_DOUBLE_EQ(q.value(2).toDouble(), 12.34);
    EXPECT_EQ(q.value(3).toDate(), QDate(1990, 5, 17));
    EXPECT_EQ(q.value(4).toString(), "RJ");
    EXPECT_EQ(q.value(5).toString(), "k0");
    EXPECT_EQ(q.value(6).toString(), "k0");
    q.finish();

    TformTesteKit f;
    f.id = "k1";
    ativarJanela(&f);
    EXPECT_EQ(f.controle<QLineEdit>("cep")->text(), "12345-678");
    EXPECT_EQ(f.controle<QLineEdit>("valor")->text(), "12,34");
    EXPECT_EQ(f.controle<QDateEdit>("nascimento")->date(), QDate(1990, 5, 17));
    EXPECT_EQ(f.controle<QComboBox>("uf")->currentText(), "RJ");
    EXPECT_EQ(f.controle<QComboBox>("chefeid")->currentText(), "ZÉ");
    EXPECT_EQ(f.findChild<QLabel*>("lbId")->text(), "k1");
    auto* dono = f.controle<CampoPesquisa>("donoid");
    EXPECT_EQ(dono->text(), "ZÉ");
    dono->setFocus();
    QTest::keyClick(dono, Qt::Key_Delete);
    EXPECT_EQ(dono->text(), "* NINGUÉM *");
    EXPECT_EQ(f.registro().valor("donoid").toString(), "");
    f.controle<QDateEdit>("nascimento")->setDate(QDate(1900, 1, 1)); // the blank date
    EXPECT_TRUE(f.registro().valor("nascimento").isNull());
    f.reject();
    registrarTamanhoColunasSchema(); // the schema's lookups back for the tests that follow

    // Without an id the window says so and closes.
    TformTesteKit semId;
    msgs->esperar(MensagensRoteirizadas::Tipo::Erro, "Erro: ID não informada");
    ativarJanela(&semId);
    QCoreApplication::processEvents();
    EXPECT_FALSE(semId.isVisible());
}

// A choice of -1 is stored as -1 (Qt would take that id for "assign one") and ticked again on
// reopening; an unfinished number keeps no earlier value and is refused at the save.
TEST_F(JanelasBase, KitGuardaEscolhaMenosUmERecusaNumeroIncompleto)
{
    QSqlQuery q(banco());
    ASSERT_TRUE(q.exec("CREATE TABLE \"movs\" (\"id\" varchar(32) NOT NULL PRIMARY KEY, \"operacao\" integer, "
                       "\"quantidade\" decimal(15,3), \"dataupdate\" timestamp, \"sincronizado\" integer)"));
    {
        TformTesteEscolhas f;
        f.id = "m1";
        ativarJanela(&f);
        QButtonGroup* operacao = f.grupo("operacao");
        ASSERT_NE(botaoDoValor(operacao, -1), nullptr);
        botaoDoValor(operacao, -1)->click();
        EXPECT_EQ(f.registro().valor("operacao").toInt(), -1);
        EXPECT_EQ(valorMarcado(operacao).toInt(), -1);
        botaoDoValor(operacao, 0)->click();
        EXPECT_EQ(f.registro().valor("operacao").toInt(), 0);
        botaoDoValor(operacao, -1)->click();

        auto* quantidade = f.controle<QLineEdit>("quantidade");
        for (const char* incompleto : {"-", ",", "-,", "."}) {
            SCOPED_TRACE(incompleto);
            quantidade->setText("5");
            quantidade->setText(QString::fromLatin1(incompleto));
            EXPECT_TRUE(f.registro().valor("quantidade").isNull());
            msgs->esperar(MensagensRoteirizadas::Tipo::Avisar, "O valor de \"Quantidade\" não é um número válido.");
            teclaJanela(&f, Qt::Key_F4);
            msgs->verificarConsumidas();
            EXPECT_TRUE(f.isVisible());
            EXPECT_EQ(QApplication::focusWidget(), quantidade);
        }
        quantidade->setText("-2,5");
        teclaJanela(&f, Qt::Key_F4);
        EXPECT_FALSE(f.isVisible());
    }
    ASSERT_TRUE(q.exec("SELECT \"operacao\", \"quantidade\" FROM \"movs\" WHERE \"id\" = 'm1'"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), -1);
    EXPECT_DOUBLE_EQ(q.value(1).toDouble(), -2.5);
    q.finish();

    TformTesteEscolhas f;
    f.id = "m1";
    ativarJanela(&f);
    EXPECT_TRUE(botaoDoValor(f.grupo("operacao"), -1)->isChecked());
    EXPECT_EQ(valorMarcado(f.grupo("operacao")).toInt(), -1);
    f.reject();
}

// A number past its column (the type from the lookup given at start-up) is refused at the save
// with its field named and focused; the largest value that fits is stored.
TEST_F(JanelasBase, KitRecusaNumeroForaDaColuna)
{
    QSqlQuery q(banco());
    ASSERT_TRUE(q.exec("CREATE TABLE \"movs\" (\"id\" varchar(32) NOT NULL PRIMARY KEY, \"operacao\" integer, "
                       "\"quantidade\" decimal(15,3), \"dataupdate\" timestamp, \"sincronizado\" integer)"));
    definirFonteTiposColunas([](const QString& t, const QString& c) {
        return t == "movs" && c == "quantidade" ? QStringLiteral("decimal(15,3)") : QString();
    });
    {
        TformTesteEscolhas f;
        f.id = "m2";
        ativarJanela(&f);
        botaoDoValor(f.grupo("operacao"), 1)->click();
        auto* quantidade = f.controle<QLineEdit>("quantidade");
        for (const char* fora : {"1000000000000", "-1000000000000", "12345678901234567890123456"}) {
            SCOPED_TRACE(fora);
            quantidade->setText(QString::fromLatin1(fora));
            msgs->esperar(MensagensRoteirizadas::Tipo::Avisar, "O valor de \"Quantidade\" está fora do limite permitido");
            teclaJanela(&f, Qt::Key_F4);
            msgs->verificarConsumidas();
            EXPECT_TRUE(f.isVisible());
            EXPECT_EQ(QApplication::focusWidget(), quantidade);
        }
        quantidade->setText("999999999999,999");
        teclaJanela(&f, Qt::Key_F4);
        EXPECT_FALSE(f.isVisible());
    }
    registrarTamanhoColunasSchema(); // the schema's lookups back for the tests that follow
    ASSERT_TRUE(q.exec("SELECT \"quantidade\" FROM \"movs\" WHERE \"id\" = 'm2'"));
    ASSERT_TRUE(q.next());
    EXPECT_DOUBLE_EQ(q.value(0).toDouble(), 999999999999.999);
}

// Order, widths and hidden columns of a grid come back when the window opens again; a
// corrupt layout file leaves the design layout. Title clicks sort up, then down, on the rows
// in memory and go to the first row.
TEST_F(JanelasBase, LayoutDaGradeSobreviveAoReabrir)
{
    {
        TformTestePesquisa w;
        ativarJanela(&w);
        ASSERT_EQ(w.modelo()->linhas(), 3);
        QHeaderView* h = w.grade()->horizontalHeader();
        h->moveSection(h->visualIndex(1), 0); // valor first
        w.grade()->setColumnWidth(0, 222);
        w.grade()->setColumnHidden(2, true);

        emit h->sectionClicked(0);
        EXPECT_EQ(w.valorSelecionado("nome").toString(), "ALFA");
        EXPECT_EQ(w.linhaAtual(), 0);
        emit h->sectionClicked(0);
        EXPECT_EQ(w.valorSelecionado("nome").toString(), "GAMA");
        w.reject();
    }
    {
        TformTestePesquisa w;
        ativarJanela(&w);
        const auto& c = w.modelo()->colunas();
        ASSERT_EQ(c.size(), 3);
        EXPECT_EQ(c[0].campo, "valor");
        EXPECT_EQ(c[1].campo, "nome");
        EXPECT_EQ(w.grade()->columnWidth(1), 222);
        EXPECT_TRUE(w.grade()->isColumnHidden(2));
        EXPECT_EQ(w.grade()->horizontalHeader()->visualIndex(0), 0);
        w.reject();
    }
    QFile f(caminho(arquivoLayoutColunas("formTestePesquisa", "ExibeDados")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("\x00\x01 not a layout");
    f.close();
    TformTestePesquisa w;
    ativarJanela(&w);
    EXPECT_EQ(w.modelo()->colunas()[0].campo, "nome");
    EXPECT_FALSE(w.grade()->isColumnHidden(2));
}

// A folder nobody can write (taken by a file) must not keep a window from closing.
TEST_F(JanelasBase, JanelaFechaSemPoderGravarLayout)
{
    QFile bloqueio(caminho("configs"));
    ASSERT_TRUE(bloqueio.open(QIODevice::WriteOnly));
    bloqueio.close();
    TformTestePesquisa w;
    ativarJanela(&w);
    ASSERT_TRUE(w.isVisible());
    w.close();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.result(), QDialog::Rejected);
}

// Two grids of one window with their own title menus: a click in the first menu changes only
// the first grid and its own section; required columns cannot be hidden whatever is stored.
TEST_F(JanelasBase, MenuDeColunasPorGrade)
{
    QDialog w;
    w.setObjectName("formDuasGrades");
    auto* painel1 = new QWidget(&w);
    painel1->setObjectName("Painel1");
    auto* painel2 = new QWidget(&w);
    painel2->setObjectName("Painel2");
    ModeloConsulta m1, m2;
    for (ModeloConsulta* m : {&m1, &m2}) {
        m->definirColunas({{"nome", "Nome"}, {"valor", "Valor"}, {"valorquitado", "Quitado"}});
        ASSERT_TRUE(m->abrir(banco(), {"SELECT \"nome\", \"valor\", \"valor\" AS \"valorquitado\" FROM \"nomes\"", {}}));
    }
    auto* g1 = new QTableView(painel1);
    g1->setObjectName("Grade1");
    g1->setModel(&m1);
    auto* g2 = new QTableView(painel2);
    g2->setObjectName("Grade2");
    g2->setModel(&m2);
    gravarINIString("Grade1", "coluna1", "0", "configs/0Painel1colunas.ini");
    QMenu menu1, menu2;
    montarMenuColunas(g1, &menu1, "valor, valorquitado");
    montarMenuColunas(g2, &menu2, QString());

    ASSERT_EQ(menu1.actions().size(), 3);
    EXPECT_FALSE(g1->isColumnHidden(1));
    EXPECT_FALSE(menu1.actions()[1]->isEnabled());
    EXPECT_TRUE(menu1.actions()[1]->isChecked());
    EXPECT_FALSE(menu1.actions()[2]->isEnabled());

    menu1.actions()[0]->trigger();
    EXPECT_TRUE(g1->isColumnHidden(0));
    EXPECT_FALSE(menu1.actions()[0]->isChecked());
    EXPECT_FALSE(g2->isColumnHidden(0));
    EXPECT_EQ(lerINIString("Grade1", "coluna0", "configs/0Painel1colunas.ini", ""), "0");
    EXPECT_EQ(lerINIString("Grade2", "coluna0", "configs/0Painel2colunas.ini", "ausente"), "ausente");

    menu1.actions()[0]->trigger();
    EXPECT_FALSE(g1->isColumnHidden(0));
    EXPECT_EQ(lerINIString("Grade1", "coluna0", "configs/0Painel1colunas.ini", ""), "-1");
}

// A sub-grid keeps the current row across a reload: by key when the row is still there
// (wherever it moved), else by row number; a failed query empties it and says why.
TEST_F(JanelasBase, GradeRecarregaMantendoALinha)
{
    QDialog w;
    w.setObjectName("formComGrade");
    auto* g = new TGradeConsulta("GradeNomes", &w);
    g->definirColunas({{"nome", "Nome", 150}, {"valor", "Valor", 90}});
    EXPECT_EQ(g->columnWidth(0), 150);
    const ConsultaSQL c{"SELECT * FROM \"nomes\" ORDER BY \"nome\"", {}};
    ASSERT_TRUE(g->recarregar(c));
    g->definirLinhaAtual(2);
    ASSERT_EQ(g->chaveAtual(), "3"); // GAMA
    QSqlQuery q(banco());
    ASSERT_TRUE(q.exec("INSERT INTO \"nomes\" VALUES ('4', 'AAA', 1, 'x', NULL, 1)"));
    ASSERT_TRUE(g->recarregar(c, "3"));
    EXPECT_EQ(g->linhaAtual(), 3);
    EXPECT_EQ(g->valorAtual("nome").toString(), "GAMA");
    ASSERT_TRUE(g->recarregar(c, "nenhum"));
    EXPECT_EQ(g->linhaAtual(), 3);
    QString erro;
    EXPECT_FALSE(g->recarregar({"SELECT * FROM \"semtabela\"", {}}, QString(), &erro));
    EXPECT_FALSE(erro.isEmpty());
    EXPECT_FALSE(g->temLinhas());
    EXPECT_EQ(g->linhaAtual(), -1);
}

// The standard keys and the picker: F2 registers, F3 and double click pick the current row,
// closing without a pick leaves itemSelecionado empty; Up and Down move the row from a box.
TEST_F(JanelasBase, TeclasEModoPesquisa)
{
    TformTestePesquisa w;
    w.modoPesquisa = 1;
    ativarJanela(&w);
    EXPECT_TRUE(w.findChild<QPushButton*>("btnSelecionar")->isVisible());
    EXPECT_FALSE(w.findChild<QPushButton*>("btnExcluir")->isVisible());
    teclaJanela(&w, Qt::Key_F2);
    EXPECT_EQ(w.cadastros, 1);

    QKeyEvent baixo(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &baixo);
    EXPECT_EQ(w.linhaAtual(), 1);
    teclaJanela(&w, Qt::Key_F3);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.itemSelecionado, "1"); // BETA, second by name
    EXPECT_EQ(w.valorSelecionado("nome").toString(), "BETA");

    ativarJanela(&w); // shown again: a new pick starts empty
    EXPECT_TRUE(w.itemSelecionado.isEmpty());
    w.reject();
    EXPECT_TRUE(w.itemSelecionado.isEmpty());
}

// The record window: F4 posts the bound controls stamped (an uploaded row waits again); Enter
// on a check box neither saves nor closes; Esc drops the changes.
TEST_F(JanelasBase, FormularioGravaComF4EEnterNaoSalva)
{
    TformTesteFormulario f;
    f.id = "1";
    ativarJanela(&f);
    EXPECT_EQ(f.edNome->text(), "BETA");
    f.marcado->setFocus();
    f.marcado->setChecked(true);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::sendEvent(f.marcado, &enter);
    EXPECT_TRUE(f.isVisible());
    f.edNome->insert("X");
    teclaJanela(&f, Qt::Key_F4);
    EXPECT_FALSE(f.isVisible());
    QSqlQuery q(banco());
    ASSERT_TRUE(q.exec("SELECT \"nome\", \"valor\", \"sincronizado\", \"dataupdate\" FROM \"nomes\" WHERE \"id\" = '1'"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "BETAX");
    EXPECT_EQ(q.value(1).toInt(), 1);
    EXPECT_EQ(q.value(2).toInt(), 0);
    EXPECT_FALSE(q.value(3).isNull());

    // Esc with typed changes asks first: "Não" drops them, "Sim" saves them; untouched, no question.
    TformTesteFormulario novo;
    novo.id = "9";
    ativarJanela(&novo);
    novo.edNome->insert("z");
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    msgs->esperar(MensagensRoteirizadas::Tipo::Confirmar, "As alterações ainda não foram salvas. Deseja salvá-las antes de fechar?", false);
    QCoreApplication::sendEvent(novo.edNome, &esc);
    EXPECT_FALSE(novo.isVisible());
    ASSERT_TRUE(q.exec("SELECT COUNT(*) FROM \"nomes\" WHERE \"id\" = '9'"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 0);

    TformTesteFormulario outro;
    outro.id = "8";
    ativarJanela(&outro);
    outro.edNome->insert("gama");
    msgs->esperar(MensagensRoteirizadas::Tipo::Confirmar, "Deseja salvá-las antes de fechar?", true);
    QCoreApplication::sendEvent(outro.edNome, &esc);
    EXPECT_FALSE(outro.isVisible());
    ASSERT_TRUE(q.exec("SELECT \"nome\" FROM \"nomes\" WHERE \"id\" = '8'"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "GAMA");

    TformTesteFormulario intocado;
    intocado.id = "1";
    ativarJanela(&intocado);
    QCoreApplication::sendEvent(intocado.edNome, &esc);
    EXPECT_FALSE(intocado.isVisible());
}

// A window is as wide as its caption needs in the title bar, whose font is the desktop's larger
// bold one: a dialog that resizes and one whose column layout fixes its size alike, and a
// caption set after the show.
TEST_F(JanelasBase, TituloInteiroNaBarraDaJanela)
{
    const QString titulo = QStringLiteral(".:: Configuração do Certificado Digital A1 :: Emissão Fiscal ::.");
    for (const bool tamanhoFixo : {false, true}) {
        SCOPED_TRACE(tamanhoFixo);
        TformTesteDialogo d(false);
        if (tamanhoFixo) d.layout()->setSizeConstraint(QLayout::SetFixedSize);
        else d.resize(300, 200);
        d.setWindowTitle(titulo);
        ativarJanela(&d);
        EXPECT_GE(d.width(), larguraDoTitulo(&d));
        d.setWindowTitle(titulo + QStringLiteral(" LOJA CENTRO"));
        QCoreApplication::processEvents();
        EXPECT_GE(d.width(), larguraDoTitulo(&d));
        d.reject();
    }
}

// Esc with typed changes asks whether to save them; Enter in that box keeps what was typed.
TEST_F(JanelasBase, EscComAlteracoesEEnterSalva)
{
    TformTesteFormulario f;
    f.id = "7";
    ativarJanela(&f);
    f.edNome->insert("delta");
    {
        CaixasComEnter caixas;
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(f.edNome, &esc);
        EXPECT_EQ(caixas.vistas, QStringList({"As alterações ainda não foram salvas. Deseja salvá-las antes de fechar?"}));
    }
    EXPECT_FALSE(f.isVisible());
    QSqlQuery q(banco());
    ASSERT_TRUE(q.exec("SELECT \"nome\" FROM \"nomes\" WHERE \"id\" = '7'"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "DELTA");
}

// The lines of the row are listed on show and read again on demand; a window kept and shown
// again with another id shows that row and its lines; F4 bound by the window is the window's
// alone (the base's save is not run, so nothing is stored), and a grid that keeps no layout
// leaves no file behind.
TEST_F(JanelasBase, FormularioComLinhasReabertoEComTeclaPropria)
{
    QSqlQuery q(banco());
    ASSERT_TRUE(q.exec("CREATE TABLE \"linhas\" (\"id\" varchar(32) NOT NULL PRIMARY KEY, \"nomeid\" varchar(32), "
                       "\"texto\" varchar(20), \"status\" integer, \"dataupdate\" timestamp, \"sincronizado\" integer)"));
    for (const auto& [id, nomeid, texto, status] :
         {std::tuple{"L1", "1", "B", 1}, {"L2", "1", "A", 1}, {"L3", "1", "X", 0}, {"L4", "2", "C", 1}}) {
        q.prepare("INSERT INTO \"linhas\" VALUES (?, ?, ?, ?, NULL, 1)");
        for (const QVariant& v : {QVariant(id), QVariant(nomeid), QVariant(texto), QVariant(status)}) q.addBindValue(v);
        ASSERT_TRUE(q.exec());
    }
    TformTesteLinhas w;
    w.id = "1";
    ativarJanela(&w);
    EXPECT_EQ(w.edNome->text(), "BETA");
    EXPECT_EQ(w.textos(), QStringList({"A", "B"}));

    ASSERT_TRUE(q.exec("INSERT INTO \"linhas\" VALUES ('L5', '1', 'AA', 1, NULL, 1)"));
    w.recarregarLinhas();
    EXPECT_EQ(w.textos(), QStringList({"A", "AA", "B"}));

    w.edNome->setText("OUTRO");
    teclaJanela(&w, Qt::Key_F4);
    EXPECT_EQ(w.f4, 1);
    EXPECT_TRUE(w.isVisible());
    w.reject();
    ASSERT_TRUE(q.exec("SELECT \"nome\" FROM \"nomes\" WHERE \"id\" = '1'"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "BETA");
    EXPECT_FALSE(QFile::exists(caminho(arquivoLayoutColunas("formTesteLinhas", "GridLinhas"))));

    w.id = "2";
    ativarJanela(&w);
    EXPECT_EQ(w.edNome->text(), "ALFA");
    EXPECT_EQ(w.textos(), QStringList({"C"}));
}

// The rights a search window asks on show are read together and answer as the checks do; a
// refused "Pesquisar" tells the user and closes the window without listing.
TEST_F(JanelasBase, DireitosLidosAoMostrar)
{
    criarTabelasTeste(banco(), {QStringLiteral("permissoes")});
    SessaoGlobal.firebaseLocalUID = QStringLiteral("0123456789abcdef0123456789abcdef");
    SessaoGlobal.usuarioId = QStringLiteral("a1b2c3d4e5f60718293a4b5c6d7e8f90");
    ASSERT_TRUE(gravarPermissao(SessaoGlobal.usuarioId, QStringLiteral("Pesquisar Nomes"), true));
    ASSERT_TRUE(gravarPermissao(SessaoGlobal.usuarioId, QStringLiteral("Editar Nomes"), true));
    {
        TformTesteDireitos w;
        ativarJanela(&w);
        const QMap<QString, bool> esperado{
            {QStringLiteral("Cadastrar Nomes"), false}, {QStringLiteral("Editar Nomes"), true}, {QStringLiteral("Excluir Nomes"), false}};
        EXPECT_EQ(w.vistos, esperado);
        EXPECT_TRUE(w.temLinhas());
        w.reject();
    }
    ASSERT_TRUE(gravarPermissao(SessaoGlobal.usuarioId, QStringLiteral("Pesquisar Nomes"), false));
    msgs->esperar(MensagensRoteirizadas::Tipo::Avisar,
                  "Você não tem permissão para \"Pesquisar Nomes\"\r\rCaso precise dessa permissão fale com o "
                  "Administrador do Sistema!");
    TformTesteDireitos w;
    ativarJanela(&w);
    QCoreApplication::processEvents();
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(w.temLinhas());
}

// The field binder serves a window that is no record window: its fields show the row, write
// what the user changes (and nothing while they are shown), a held column keeps its value,
// and the checks refuse an empty required field before the window posts the row itself.
TEST_F(JanelasBase, VinculosSemJanelaDeRegistro)
{
    RegistroBuffer linha("nomes");
    ASSERT_TRUE(linha.carregar(banco(), "1"));
    linha.editar();
    QWidget w;
    VinculosCampos campos(&linha, &w);
    bool obsLivre = false;
    campos.definirEscrita([&](const RegistroBuffer&, const QString& coluna) { return coluna != "obs" || obsLivre; });
    campos.montarCampos(&w, {{.rotulo = "Nome", .coluna = "nome", .obrigatorio = true, .nome = "edNome"},
                             {.rotulo = "Valor", .coluna = "valor", .formato = FormatoEdicao::Moeda, .nome = "edValor"},
                             {.rotulo = "Obs", .coluna = "obs", .nome = "edObs"}});
    auto* nome = campos.controle<QLineEdit>("nome");
    auto* obs = campos.controle<QLineEdit>("obs");
    ASSERT_TRUE(nome && obs);
    campos.exibir();
    EXPECT_EQ(nome->text(), "BETA");
    EXPECT_EQ(campos.controle<QLineEdit>("valor")->text(), "2,50");
    EXPECT_FALSE(linha.alterado());

    QTest::keyClicks(nome, "X");
    QTest::keyClicks(obs, "y");
    EXPECT_EQ(linha.valor("nome").toString(), "BETAX");
    EXPECT_EQ(linha.valor("obs").toString(), "x");
    obsLivre = true;
    QTest::keyClicks(obs, "z");
    EXPECT_EQ(linha.valor("obs").toString(), "xyz");

    nome->clear();
    msgs->esperar(MensagensRoteirizadas::Tipo::Avisar, "Informe Nome.");
    EXPECT_FALSE(campos.validar());
    msgs->verificarConsumidas();
    linha.definir("nome", "ALFA");
    campos.exibir();
    EXPECT_EQ(nome->text(), "ALFA");
    EXPECT_TRUE(campos.validar());
}

// A lookup field set to the id it shows keeps its text without reading the row again (search
// windows set their company's at every filter, on the GUI thread); another id, a cleared field,
// a text changed since, or a row not found are read again.
TEST(CampoPesquisaLeitura, MesmoIdNaoLeDeNovo)
{
    int leituras = 0;
    PesquisaCampo p;
    p.textoVazio = QStringLiteral("* NENHUM *");
    p.texto = [&](const QString& id) {
        ++leituras;
        return id == "sem" ? QStringLiteral("* NENHUM *") : "NOME " + id;
    };
    CampoPesquisa campo(p, nullptr);
    const struct
    {
        const char* acao;
        QString id;
        int leituras;
        QString texto;
    } casos[] = {
        {"primeira", "a", 1, "NOME a"},      {"a mesma", "a", 1, "NOME a"},   {"outra", "b", 2, "NOME b"},
        {"vazia", "", 2, "* NENHUM *"},      {"de volta", "b", 3, "NOME b"},  {"texto mudado", "b", 4, "NOME b"},
        {"não achada", "sem", 5, "* NENHUM *"}, {"não achada de novo", "sem", 6, "* NENHUM *"},
    };
    for (const auto& c : casos) {
        if (QString(c.acao) == "texto mudado") campo.setText("outro");
        campo.definirId(c.id);
        EXPECT_EQ(leituras, c.leituras) << c.acao;
        EXPECT_EQ(campo.text(), c.texto) << c.acao;
        EXPECT_EQ(campo.id(), c.id) << c.acao;
    }
}
