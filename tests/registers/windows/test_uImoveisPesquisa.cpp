#include "core/settings/funcaoConfigINI.h"
#include "core/access/funcaoPermissoes.h"
#include "core/ganchos.h"
#include "core/records/ganchosCadastros.h"
#include "core/records/modeloConsulta.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/windows/base/campos/camposFormulario.h"
#include "core/windows/base/uGradeConsulta.h"
#include "core/windows/base/posicoes/posicoesFormulario.h"
#include "registers/imoveis/windows/uAreasFormulario.h"
#include "registers/categorias/windows/uCategoriasPesquisa.h"
#include "registers/imoveis/windows/uComodosFormulario.h"
#include "registers/imoveis/windows/uComodosGerar.h"
#include "registers/imoveis/windows/uComodosPesquisa.h"
#include "registers/pessoas/windows/uEmpresasPesquisa.h"
#include "registers/categorias/windows/uGruposFormulario.h"
#include "registers/categorias/windows/uGruposFuncao.h"
#include "registers/categorias/windows/uGruposPesquisa.h"
#include "registers/imoveis/windows/uImoveisFormulario.h"
#include "registers/imoveis/windows/uImoveisPesquisa.h"
#include "registers/imoveis/windows/uOcupacoesTarifasFormulario.h"
#include "registers/imoveis/windows/uOcupacoesTarifasPesquisa.h"
#include "support/fixtures.h"
#include "support/janelasTeste.h"
#include "support/bancoTeste.h"
#include "support/esperarAte.h"
#include "registers/itens/windows/uItensPesquisa.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTabWidget>

namespace {
using Tipo = MensagensRoteirizadas::Tipo;

class LocaisJanelas : public BancoModeloFixture
{
protected:
    void SetUp() override
    {
        BancoModeloFixture::SetUp();
        // The account owner holds every right.
        SessaoGlobal.firebaseLocalUID = SessaoGlobal.usuarioId = "dono";
        SessaoGlobal.empresaId = "E1";
        SessaoGlobal.empresaNome = "LOJA";
        executar({"INSERT INTO \"empresas\" (\"id\", \"nome\", \"status\") VALUES ('E1', 'LOJA', 1)",
                  "INSERT INTO \"empresas\" (\"id\", \"nome\", \"status\") VALUES ('E2', 'FILIAL', 1)",
                  "INSERT INTO \"pessoas\" (\"id\", \"nome\", \"status\") VALUES ('p1', 'ANA', 1)",
                  "INSERT INTO \"pessoas\" (\"id\", \"nome\", \"status\") VALUES ('func', 'CAIXA', 1)",
                  "INSERT INTO \"imoveis\" (\"id\", \"empresaid\", \"nome\", \"status\") VALUES ('i1', 'E1', 'HOTEL', 1)"});
        ganchosCadastros().escolherPessoa = [this](QWidget*) { return pessoaEscolhida; };
    }
    void TearDown() override
    {
        limparGanchos();
        BancoModeloFixture::TearDown();
    }
    void executar(std::initializer_list<QString> sqls)
    {
        QSqlQuery q(banco());
        for (const QString& sql : sqls) ASSERT_TRUE(q.exec(sql)) << sql.toStdString();
    }
    QVariant valor(const QString& sql) { return valorSQL(banco(), sql); }
    // An employee who holds only these rights.
    void entrarComoFuncionario(const QStringList& direitos)
    {
        SessaoGlobal.usuarioId = "func";
        for (const QString& d : direitos) ASSERT_TRUE(gravarPermissao("func", d, true));
    }
    QString pessoaEscolhida = "p1";
};
}

// "Adicionar Membro" on a new group stores the group and the window stays; a cancelled
// membership dialog adds nothing; a confirmed one adds the member, stamped, and lists it; the
// same person is refused while a member; removing asks first.
TEST_F(LocaisJanelas, MembrosDoGrupo)
{
    TformGruposFormulario f;
    f.id = "g1";
    f.tipo = 0;
    f.titulo = "Grupos de Pessoas";
    ativarJanela(&f);
    EXPECT_EQ(f.windowTitle(), ".:: LOJA: Cadastro de Grupos de Pessoas ::.");
    f.controle<QLineEdit>("nome")->insert("  equipe  ");
    quandoAbrirModal<TformGruposFuncao>([](TformGruposFuncao* d) {
        EXPECT_EQ(d->edPessoa->text(), "ANA");
        d->reject();
    });
    f.btnAdicionarMembro->click();
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(valor("SELECT \"nome\" FROM \"grupos\" WHERE \"id\" = 'g1'").toString(), "EQUIPE");
    EXPECT_EQ(valor("SELECT \"sincronizado\" FROM \"grupos\" WHERE \"id\" = 'g1'").toInt(), 0);
    EXPECT_FALSE(valor("SELECT \"dataupdate\" FROM \"grupos\" WHERE \"id\" = 'g1'").isNull());
    EXPECT_EQ(valor("SELECT COUNT(*) FROM \"pessoasgrupos\"").toInt(), 0);
    EXPECT_EQ(f.abas->tabText(1), "Membros");

    quandoAbrirModal<TformGruposFuncao>([](TformGruposFuncao* d) { teclaJanela(d, Qt::Key_F4); });
    f.btnAdicionarMembro->click();
    EXPECT_EQ(valor("SELECT COUNT(*) FROM \"pessoasgrupos\" WHERE \"grupoid\" = 'g1' AND \"pessoaid\" = 'p1' "
                    "AND \"empresaid\" = 'E1' AND \"status\" = 1 AND \"sincronizado\" = 0")
                  .toInt(),
              1);
    EXPECT_EQ(f.abas->tabText(1), "Membros (1)");
    EXPECT_EQ(f.GridMembros->valorAtual("pessoanome").toString(), "ANA");

    msgs->esperar(Tipo::Avisar, "Esta pessoa já está adicionada na lista");
    f.btnAdicionarMembro->click();

    msgs->esperar(Tipo::Confirmar, "Tem certeza que deseja remover Membro?", false);
    f.btnRemoverMembro->click();
    EXPECT_EQ(f.abas->tabText(1), "Membros (1)");
    msgs->esperar(Tipo::Confirmar, "Tem certeza que deseja remover Membro?", true);
    f.btnRemoverMembro->click();
    EXPECT_EQ(f.abas->tabText(1), "Membros");
    EXPECT_EQ(valor("SELECT \"status\" FROM \"pessoasgrupos\"").toInt(), 0);
    f.reject();
}

// Removing a member needs the right; without the person register there is no adding.
TEST_F(LocaisJanelas, RemoverMembroExigeDireito)
{
    executar({"INSERT INTO \"grupos\" (\"id\", \"empresaid\", \"nome\", \"status\", \"tipo\") VALUES ('g1', 'E1', 'EQUIPE', 1, 0)",
              "INSERT INTO \"pessoasgrupos\" (\"id\", \"empresaid\", \"pessoaid\", \"grupoid\", \"status\") "
              "VALUES ('m1', 'E1', 'p1', 'g1', 1)"});
    entrarComoFuncionario({"Cadastrar Grupos de Pessoas"});
    ganchosCadastros().escolherPessoa.limpar();
    TformGruposFormulario f;
    f.id = "g1";
    f.titulo = "Grupos de Pessoas";
    ativarJanela(&f);
    EXPECT_FALSE(f.btnAdicionarMembro->isEnabled());
    msgs->esperar(Tipo::Avisar, "Excluir Grupos de Pessoas");
    f.btnRemoverMembro->click();
    EXPECT_EQ(valor("SELECT \"status\" FROM \"pessoasgrupos\"").toInt(), 1);
    f.reject();
}

// A member of an administrative group is confirmed only with a function: the dialog says so
// and offers the function picker.
TEST_F(LocaisJanelas, MembroAdministrativoPedeFuncao)
{
    TformGruposFuncao d;
    d.tipo = 1;
    d.pessoaid = "p1";
    ativarJanela(&d);
    bool seletor = false;
    quandoAbrirModal<TformCategoriasPesquisa>([&](TformCategoriasPesquisa* p) {
        seletor = true;
        EXPECT_EQ(p->tipodecategoria, "funcoes");
    });
    msgs->esperar(Tipo::Avisar, "Informe a função");
    teclaJanela(&d, Qt::Key_F4);
    EXPECT_TRUE(seletor);
    EXPECT_TRUE(d.isVisible());
    d.funcaoid = "f1";
    teclaJanela(&d, Qt::Key_F4);
    EXPECT_EQ(d.result(), QDialog::Accepted);
}

// The switcher over one property switches only for whom may list properties; then at once.
TEST_F(LocaisJanelas, TrocaDeImovelExigeODireito)
{
    entrarComoFuncionario({});
    {
        TformImoveisPesquisa p;
        p.modoTroca = 1;
        msgs->esperar(Tipo::Avisar, "Pesquisar Imóveis");
        p.exec();
        EXPECT_TRUE(p.itemSelecionado.isEmpty());
        EXPECT_TRUE(SessaoGlobal.imovelId.isEmpty());
    }
    ASSERT_TRUE(gravarPermissao("func", "Pesquisar Imóveis", true));
    TformImoveisPesquisa p;
    p.modoTroca = 1;
    p.exec();
    EXPECT_EQ(p.itemSelecionado, "i1");
    EXPECT_EQ(SessaoGlobal.imovelId, "i1");
    EXPECT_EQ(SessaoGlobal.imovelNome, "HOTEL");
    EXPECT_EQ(lerINIString("Quorvel", "imovel_selecionado_id", "config-local.ini", ""), "i1");
}

// A name of blanks is refused; a save from the rooms tab keeps the window open.
TEST_F(LocaisJanelas, ImovelNomeEmBrancoEAbas)
{
    TformImoveisFormulario f;
    f.id = "i9";
    ativarJanela(&f);
    f.controle<QLineEdit>("nome")->insert("   ");
    msgs->esperar(Tipo::Avisar, "Informe o nome do imóvel.");
    teclaJanela(&f, Qt::Key_F4);
    EXPECT_TRUE(f.isVisible());
    EXPECT_FALSE(valor("SELECT \"id\" FROM \"imoveis\" WHERE \"id\" = 'i9'").isValid());
    // No room window for a property that cannot be saved.
    msgs->esperar(Tipo::Avisar, "Informe o nome do imóvel.");
    f.novoComodo();
    f.controle<QLineEdit>("nome")->insert(" casa ");
    f.abas->setCurrentIndex(1);
    teclaJanela(&f, Qt::Key_F4);
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(valor("SELECT \"nome\" FROM \"imoveis\" WHERE \"id\" = 'i9'").toString(), "CASA");
    f.abas->setCurrentIndex(0);
    teclaJanela(&f, Qt::Key_F4);
    EXPECT_FALSE(f.isVisible());
}

// The area's company box picks a company for the area: the program's company stays.
TEST_F(LocaisJanelas, EmpresaDaAreaNaoTrocaAEmpresa)
{
    TformAreasFormulario a;
    a.id = "a1";
    a.imovelid = "i1";
    ativarJanela(&a);
    quandoAbrirModal<TformEmpresasPesquisa>([](TformEmpresasPesquisa* p) {
        EXPECT_EQ(p->modoTroca, 0);
        p->grade()->definirLinhaAtual(p->modelo()->localizar("id", "E2"));
        p->selecionar();
    });
    a.controle<CampoPesquisa>("empresaid")->escolher();
    EXPECT_EQ(SessaoGlobal.empresaId, "E1");
    a.controle<QLineEdit>("nome")->insert("pasto");
    teclaJanela(&a, Qt::Key_F4);
    EXPECT_EQ(valor("SELECT \"empresaid\" || '/' || \"imovelid\" || '/' || \"tipo\" FROM \"locais\" WHERE \"id\" = 'a1'").toString(),
              "E2/i1/2");
}

// The printer tab of a room not saved yet writes nothing until the room is saved; a new room
// closed without saving leaves no settings behind.
TEST_F(LocaisJanelas, ImpressoraSoDeComodoGravado)
{
    auto secao = [](const QString& id) {
        return lerINIString("ImpressoraTermicaPadrao" + id, "PrinterIndex", "impressoracupom.ini", "nada");
    };
    {
        TformComodosFormulario f;
        f.id = "c1";
        f.imovelid = "i1";
        f.locacao = "1";
        ativarJanela(&f);
        EXPECT_EQ(f.lbImpressora->text(), "*** NENHUMA IMPRESSORA ESCOLHIDA AINDA ***");
        f.escolherImpressora(-1);
        f.gravarColunas();
        EXPECT_EQ(secao("c1"), "nada");
        f.reject();
    }
    EXPECT_EQ(secao("c1"), "nada");

    TformComodosFormulario f;
    f.id = "c1";
    f.imovelid = "i1";
    f.locacao = "1";
    ativarJanela(&f);
    f.sliderColunas->setValue(60);
    f.gravarColunas();
    f.escolherImpressora(-1);
    EXPECT_EQ(secao("c1"), "nada");
    f.controle<QLineEdit>("nome")->insert(" suite ");
    teclaJanela(&f, Qt::Key_F4);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(secao("c1"), "-1");
    EXPECT_EQ(lerINIString("ImpressoraTermicaPadraoc1", "TamanhoColuna", "impressoracupom.ini", ""), "60");
    EXPECT_EQ(valor("SELECT \"nome\" || '/' || \"locacao\" || '/' || COALESCE(\"entrega\", -9) FROM \"locais\" WHERE \"id\" = 'c1'")
                  .toString(),
              "SUITE/1/0");

    // A stored room writes each change at once.
    TformComodosFormulario g;
    g.id = "c1";
    ativarJanela(&g);
    EXPECT_EQ(g.sliderColunas->value(), 60);
    g.sliderColunas->setValue(30);
    g.gravarColunas();
    EXPECT_EQ(lerINIString("ImpressoraTermicaPadraoc1", "TamanhoColuna", "impressoracupom.ini", ""), "30");
    g.reject();
}

// The bulk tariff change needs the right, asks first and changes only the listed rooms.
TEST_F(LocaisJanelas, TarifaDeTodosOsFiltrados)
{
    executar({"INSERT INTO \"imoveis\" (\"id\", \"empresaid\", \"nome\", \"status\") VALUES ('i2', 'E1', 'POUSADA', 1)",
              "INSERT INTO \"ocupacoestarifas\" (\"id\", \"empresaid\", \"nome\", \"status\") VALUES ('t1', 'E1', 'DIARIA', 1)",
              "INSERT INTO \"locais\" (\"id\", \"empresaid\", \"imovelid\", \"tipo\", \"codigo\", \"nome\", \"status\") "
              "VALUES ('a', 'E1', 'i1', 1, '001', 'SUITE', 1)",
              "INSERT INTO \"locais\" (\"id\", \"empresaid\", \"imovelid\", \"tipo\", \"codigo\", \"nome\", \"status\") "
              "VALUES ('b', 'E1', 'i2', 1, '002', 'CHALE', 1)"});
    auto tarifa = [this](const char* id) {
        return valor(QStringLiteral("SELECT COALESCE(\"tarifaid\", '-') FROM \"locais\" WHERE \"id\" = '%1'").arg(id)).toString();
    };
    auto escolherDiaria = [] {
        quandoAbrirModal<TformOcupacoesTarifasPesquisa>([](TformOcupacoesTarifasPesquisa* p) { p->selecionar(); });
    };
    entrarComoFuncionario({"Pesquisar Cômodos"});
    {
        TformComodosPesquisa p;
        p.imovelid = "i1";
        ativarJanela(&p);
        ASSERT_EQ(p.modelo()->linhas(), 1);
        msgs->esperar(Tipo::Avisar, "Cadastrar Cômodos");
        p.alterarTarifaFiltrados();
        EXPECT_EQ(tarifa("a"), "-");
    }
    ASSERT_TRUE(gravarPermissao("func", "Cadastrar Cômodos", true));
    TformComodosPesquisa p;
    p.imovelid = "i1";
    ativarJanela(&p);
    escolherDiaria();
    msgs->esperar(Tipo::Confirmar, "Deseja alterar a tarifa padrão dos 1 cômodos listados para \"DIARIA\"?", false);
    p.alterarTarifaFiltrados();
    EXPECT_EQ(tarifa("a"), "-");
    escolherDiaria();
    msgs->esperar(Tipo::Confirmar, "DIARIA", true);
    p.alterarTarifaFiltrados();
    EXPECT_EQ(tarifa("a"), "t1");
    EXPECT_EQ(tarifa("b"), "-");
    EXPECT_EQ(p.valorSelecionado("tarifanome").toString(), "DIARIA");
}

// Without a tariff the picker opens once; closed without a pick, the rooms are generated
// without one. Without a property nothing is generated and the property picker opens.
TEST_F(LocaisJanelas, GerarComodosSemTarifa)
{
    TformComodosGerar g;
    ativarJanela(&g);
    g.edCodigoInicial->setText("1");
    g.edCodigoFinal->setText("3");
    g.edNome->setText("quarto");
    bool imovel = false;
    quandoAbrirModal<TformImoveisPesquisa>([&](TformImoveisPesquisa*) { imovel = true; });
    msgs->esperar(Tipo::Avisar, "Escolha um imóvel antes de continuar...");
    teclaJanela(&g, Qt::Key_F4);
    EXPECT_TRUE(imovel);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM \"locais\"").toInt(), 0);

    g.imovelid = "i1";
    int tarifas = 0;
    quandoAbrirModal<TformOcupacoesTarifasPesquisa>([&](TformOcupacoesTarifasPesquisa*) { ++tarifas; });
    teclaJanela(&g, Qt::Key_F4);
    EXPECT_EQ(tarifas, 1);
    EXPECT_FALSE(g.isVisible());
    EXPECT_EQ(valor("SELECT COUNT(*) FROM \"locais\" WHERE \"tarifaid\" IS NULL AND \"nome\" = 'QUARTO' AND \"imovelid\" = 'i1'").toInt(), 3);

    // The same range again: nothing new, and the user is told.
    TformComodosGerar de;
    de.imovelid = "i1";
    de.tarifaid = "t1";
    ativarJanela(&de);
    de.edCodigoInicial->setText("1");
    de.edCodigoFinal->setText("3");
    de.edNome->setText("quarto");
    msgs->esperar(Tipo::Avisar, "Nenhum cômodo foi gerado.");
    teclaJanela(&de, Qt::Key_F4);
    EXPECT_TRUE(de.isVisible());
    EXPECT_EQ(valor("SELECT COUNT(*) FROM \"locais\"").toInt(), 3);
    de.reject();
}

// A new tariff stops at its first empty required field; saved "Inativo" it is found in the
// inactive list, and "Excluir" there removes it from both.
TEST_F(LocaisJanelas, TarifaInativaContinuaNaLista)
{
    TformOcupacoesTarifasFormulario f;
    f.id = "t9";
    ativarJanela(&f);
    f.controle<QLineEdit>("nome")->insert("pernoite");
    f.controle<QComboBox>("tempo")->setCurrentIndex(f.controle<QComboBox>("tempo")->findText("por Ano"));
    f.controle<QComboBox>("arredondamento")->setCurrentIndex(1);
    msgs->esperar(Tipo::Avisar, "Informe o Tipo de Cobrança (por pessoa ou por cômodo).");
    teclaJanela(&f, Qt::Key_F4);
    EXPECT_TRUE(f.isVisible());
    botaoDoValor(f.grupo("porpessoa"), 0)->click();
    botaoDoValor(f.grupo("status"), 0)->click();
    // The turnover a new tariff shows is the one it stores (a late check-out counts by it).
    EXPECT_EQ(f.controle<QLineEdit>("vencimento")->text(), "12:00");
    teclaJanela(&f, Qt::Key_F4);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(valor("SELECT \"tempo\" || '/' || \"valor\" || '/' || \"status\" || '/' || \"empresaid\" || '/' || "
                    "\"vencimento\" FROM \"ocupacoestarifas\"")
                  .toString(),
              "8640/0.00/0/E1/12:00");

    TformOcupacoesTarifasPesquisa p;
    ativarJanela(&p);
    EXPECT_EQ(p.modelo()->linhas(), 0);
    p.rbDesativada->setChecked(true);
    ASSERT_EQ(p.modelo()->linhas(), 1);
    EXPECT_EQ(p.idAtual(), "t9");
    msgs->esperar(Tipo::Confirmar, "Tem certeza que deseja excluir Tarifa?", true);
    p.findChild<QPushButton*>("btnExcluir")->click();
    EXPECT_EQ(p.modelo()->linhas(), 0);
    EXPECT_EQ(valor("SELECT \"status\" FROM \"ocupacoestarifas\"").toInt(), -2);
}

// The tariff's "Item da Nota Fiscal" offers only items without stock control: a stay is a
// service, and its line would otherwise take a stocked product out at every check-out.
TEST_F(LocaisJanelas, ItemDaNotaDaTarifaSemControleDeEstoque)
{
    executar({"INSERT INTO \"itens\" (\"id\", \"empresaid\", \"nome\", \"tipo\", \"status\", \"controlarestoque\") "
              "VALUES ('cap', 'E1', 'CAPACITOR', 0, 1, 1)",
              "INSERT INTO \"itens\" (\"id\", \"empresaid\", \"nome\", \"tipo\", \"status\", \"controlarestoque\") "
              "VALUES ('hosp', 'E1', 'DIARIA', 1, 1, 0)",
              "INSERT INTO \"itensprecos\" (\"id\", \"itemid\", \"nome\", \"status\") VALUES ('pcap', 'cap', ' ', 1)",
              "INSERT INTO \"itensprecos\" (\"id\", \"itemid\", \"nome\", \"status\") VALUES ('phosp', 'hosp', ' ', 1)"});
    TformOcupacoesTarifasFormulario f;
    f.id = "t1";
    ativarJanela(&f);
    QStringList oferecidos;
    quandoAbrirModal<TformItensPesquisa>([&](TformItensPesquisa* p) {
        ASSERT_TRUE(esperarAte([&] { return !p->abrindo() && !p->filtrando(); }));
        const QAbstractItemModel* vistos = p->grade()->model();
        const int nome = p->modelo()->colunaDoCampo("nome");
        for (int i = 0; i < vistos->rowCount(); ++i) oferecidos << vistos->index(i, nome).data().toString();
    });
    teclaEvento(f.controle("precoid"), Qt::Key_F9);
    EXPECT_EQ(oferecidos, QStringList{"DIARIA"});
}

// The group picker lists the selected company's groups of its kind and hands back the pick;
// editing needs the right to edit access records besides the register's own.
TEST_F(LocaisJanelas, PesquisaDeGrupos)
{
    executar({"INSERT INTO \"grupos\" (\"id\", \"empresaid\", \"nome\", \"status\", \"tipo\") VALUES ('g1', 'E1', 'EQUIPE', 1, 0)",
              "INSERT INTO \"grupos\" (\"id\", \"empresaid\", \"nome\", \"status\", \"tipo\") VALUES ('g2', 'E1', 'RH', 1, 1)",
              "INSERT INTO \"grupos\" (\"id\", \"empresaid\", \"nome\", \"status\", \"tipo\") VALUES ('g3', 'E2', 'ALHEIO', 1, 0)"});
    {
        TformGruposPesquisa p;
        p.modoPesquisa = 1;
        p.tipo = 1;
        p.titulo = "Estrutura Administrativa";
        ativarJanela(&p);
        EXPECT_EQ(p.windowTitle(), ".:: LOJA: Estrutura Administrativa - Pesquisa ::.");
        ASSERT_EQ(p.modelo()->linhas(), 1);
        teclaJanela(&p, Qt::Key_F3);
        EXPECT_EQ(p.itemSelecionado, "g2");
    }
    entrarComoFuncionario({"Pesquisar Grupos de Pessoas", "Cadastrar Grupos de Pessoas"});
    TformGruposPesquisa p;
    p.titulo = "Grupos de Pessoas";
    ativarJanela(&p);
    ASSERT_EQ(p.modelo()->linhas(), 1);
    msgs->esperar(Tipo::Avisar, "Editar Registros de Acesso");
    teclaJanela(&p, Qt::Key_F3);
    ASSERT_TRUE(gravarPermissao("func", "Editar Registros de Acesso", true));
    bool aberto = false;
    quandoAbrirModal<TformGruposFormulario>([&](TformGruposFormulario* f) {
        aberto = true;
        EXPECT_EQ(f->id, "g1");
    });
    teclaJanela(&p, Qt::Key_F3);
    EXPECT_TRUE(aberto);
}

// The rooms' search, as the menu opens it and as the room picker of a stay's room change, fits
// the smallest screen served with the names of a real company and property in its filters:
// its tools and "Fechar Janela" are on the screen.
TEST_F(LocaisJanelas, ComodosCabemNaTelaMenor)
{
    executar({"UPDATE \"empresas\" SET \"nome\" = 'POUSADA E RESTAURANTE RECANTO DAS AGUAS CLARAS' WHERE \"id\" = 'E1'",
              "UPDATE \"imoveis\" SET \"nome\" = 'PREDIO PRINCIPAL - ALA NORTE E CHALES' WHERE \"id\" = 'i1'"});
    SessaoGlobal.empresaNome = "POUSADA E RESTAURANTE RECANTO DAS AGUAS CLARAS";
    for (const int modo : {0, 1}) {
        SCOPED_TRACE(modo);
        TformComodosPesquisa p;
        p.modoPesquisa = modo;
        p.imovelid = "i1";
        ativarJanela(&p);
        const QSize maximo = tamanhoMaximoJanela();
        const QSize minimo = p.minimumSize().expandedTo(p.minimumSizeHint());
        EXPECT_LE(minimo.width(), maximo.width()) << minimo.width();
        p.resize(std::min(p.width(), maximo.width()), p.height());
        QCoreApplication::processEvents();
        for (const char* nome : {"btnFerramentas", "btnFechar", "btnGerarVarios"}) {
            auto* b = p.findChild<QPushButton*>(nome);
            ASSERT_NE(b, nullptr) << nome;
            EXPECT_TRUE(b->isVisible()) << nome;
            const QRect r(b->mapTo(&p, QPoint(0, 0)), b->size());
            EXPECT_TRUE(p.rect().contains(r)) << nome << " " << r.x() << "+" << r.width() << " > " << p.width();
        }
    }
}
