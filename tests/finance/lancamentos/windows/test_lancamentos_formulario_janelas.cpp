#include "core/text/codigos/funcaoUUID.h"
#include "core/data/funcaoTamanhoColunas.h"
#include "core/data/statusComercio.h"
#include "core/ganchos.h"
#include "finance/ganchosFinanceiro.h"
#include "core/windows/base/uGradeConsulta.h"
#include "core/windows/relatorios/uVisualizarRelatorio.h"
#include "finance/caixas/funcaoCaixasFechamentoConsulta.h"
#include "finance/lancamentosDeTeste.h"
#include "finance/caixas/windows/uCaixasFechamentoConsulta.h"
#include "finance/documentos/windows/uCarnes.h"
#include "finance/lancamentos/funcaoLancamentosPesquisa.h"
#include "finance/lancamentos/windows/uLancamentosFormulario.h"
#include "finance/lancamentos/windows/uLancamentosQuitacao.h"
#include "finance/windows/janelasFinanceiro.h"
#include "core/windows/base/uPesquisaBase.h"
#include "finance/documentos/windows/uRecibo.h"
#include "core/settings/funcaoConfigINI.h"
#include "registers/windows/janelasCadastros.h"
#include "registers/categorias/windows/uCategoriasPesquisa.h"
#include "support/janelasTeste.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

namespace {
using Tipo = MensagensRoteirizadas::Tipo;

class LancamentoFormularioJanelas : public LancamentosFixture
{
protected:
    void SetUp() override
    {
        LancamentosFixture::SetUp();
        criarTabelasTeste(banco(), {"itens"});
        pessoa("P1", "JOÃO DA SILVA");
        SessaoGlobal.empresaId = "E1";
        SessaoGlobal.caixaId = "C1";
    }
    void TearDown() override
    {
        limparGanchos();
        LancamentosFixture::TearDown();
    }
    QString coluna(const QString& id, const QString& c)
    {
        return valor("SELECT \"" + c + "\" FROM \"lancamentos\" WHERE \"id\" = ?", {id}).toString();
    }
};
}

// The sale and asset boxes of "Outros Vínculos": the sale shows its opening and identification,
// a typed key opens its picker, a cancelled picker clears it, and "Ver Negociação" opens the
// linked sale only while there is one.
TEST_F(LancamentoFormularioJanelas, VinculosDeVendaEmpresaEPatrimonio)
{
    administrador();
    executar("INSERT INTO \"comercios\" (\"id\", \"abertura\", \"identificacao\", \"status\") VALUES "
             "('V1', ?, 'MESA 4', 1)",
             {QDateTime(QDate(2026, 3, 5), QTime(19, 30, 0))});
    entrada("L1", {{"comercioid", "V1"}, {"pessoaid", "P1"}});
    QString escolha = "V1";
    int escolhas = 0;
    ganchosFinanceiro().escolherComercio = [&](QWidget*) {
        ++escolhas;
        return escolha;
    };
    QString aberta;
    ganchosFinanceiro().abrirVenda = [&](QWidget*, const QString& id) { aberta = id; };

    TformLancamentosFormulario f;
    f.id = "L1";
    ativarJanela(&f);
    auto* edComercio = f.findChild<QLineEdit*>("edComercio");
    ASSERT_TRUE(edComercio);
    EXPECT_EQ(edComercio->text(), "05/03/2026 19:30:00 MESA 4");
    EXPECT_EQ(f.findChild<QLineEdit*>("edEmpresa")->text(), QStringLiteral("PADARIA PÃO QUENTE"));
    EXPECT_FALSE(f.lbVerNegociacao->isHidden());
    emit f.lbVerNegociacao->linkActivated("#");
    EXPECT_EQ(aberta, "V1");

    // A typed letter opens the picker and is not typed; the cancelled pick clears the link.
    escolha.clear();
    teclaEvento(edComercio, Qt::Key_A, "a");
    EXPECT_EQ(escolhas, 1);
    EXPECT_EQ(edComercio->text(), QString());
    EXPECT_TRUE(f.registro().valor("comercioid").toString().isEmpty());
    f.atualizarDocumentos();
    EXPECT_TRUE(f.lbVerNegociacao->isHidden());
    teclaJanela(&f, Qt::Key_F4);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(coluna("L1", "comercioid"), QString());
}

// "Documentos": booklets, promissory notes and duplicates only for a receivable, the receipt
// only for a credit; each saves first, and a refused save prints nothing.
TEST_F(LancamentoFormularioJanelas, DocumentosPorOperacaoSalvamAntes)
{
    administrador();
    entrada("R1", {{"operacao", kOperacaoReceber}, {"valor", 90.0}, {"pessoaid", "P1"}});
    entrada("C1L", {{"operacao", kOperacaoCredito}, {"valor", 15.0}, {"pessoaid", "P1"}});
    {
        TformLancamentosFormulario f;
        f.id = "R1";
        ativarJanela(&f);
        emit f.menuDocumentos->aboutToShow();
        EXPECT_TRUE(f.MenuCarne->isEnabled());
        EXPECT_TRUE(f.MenuPromissoria->isEnabled());
        EXPECT_TRUE(f.MenuDuplicata->isEnabled());
        EXPECT_FALSE(f.MenuRecibo->isEnabled());
        bool viu = false;
        quandoAbrirModal<TformVisualizarRelatorio>([&](TformVisualizarRelatorio*) { viu = true; });
        f.MenuPromissoria->trigger();
        EXPECT_TRUE(viu);
        EXPECT_FALSE(f.isVisible()); // saved and closed
    }
    {
        TformLancamentosFormulario f;
        f.id = "C1L";
        ativarJanela(&f);
        emit f.menuDocumentos->aboutToShow();
        EXPECT_FALSE(f.MenuCarne->isEnabled());
        EXPECT_TRUE(f.MenuRecibo->isEnabled());
        // A value of 0 is refused: the receipt does not open.
        f.registro().definir("valor", 0.0);
        f.exibirRegistro();
        f.MenuRecibo->trigger();
        EXPECT_EQ(f.lbValidacao->text(), "Você deve informar o valor");
        EXPECT_TRUE(f.isVisible());
        f.registro().definir("valor", 15.0);
        f.exibirRegistro();
        QString recibo;
        quandoAbrirModal<TformRecibo>([&](TformRecibo* r) { recibo = r->lancamentoid; });
        f.MenuRecibo->trigger();
        EXPECT_EQ(recibo, "C1L");
        EXPECT_FALSE(f.isVisible());
    }
}

// "Imprimir Recibo?" is remembered on this PC and shows the receipt of the saved entry.
TEST_F(LancamentoFormularioJanelas, ImprimirReciboAposSalvar)
{
    administrador();
    {
        TformLancamentosFormulario f;
        f.id = "N1";
        f.operacao = kOperacaoCredito;
        f.categoria = "SERVIÇOS";
        f.formadepagamento = "PIX";
        f.descricao = "Conserto";
        f.valor = 42;
        ativarJanela(&f);
        EXPECT_FALSE(f.checkRecibo->isChecked());
        f.checkRecibo->click();
        QString recibo;
        quandoAbrirModal<TformRecibo>([&](TformRecibo* r) { recibo = r->lancamentoid; });
        teclaJanela(&f, Qt::Key_F4);
        EXPECT_EQ(recibo, "N1");
        EXPECT_FALSE(f.isVisible());
    }
    EXPECT_EQ(contar("\"id\" = 'N1' AND \"valor\" = 42"), 1);
    EXPECT_TRUE(lerINIBoolean("ConfigsCheckboxs", "formLancamentosFormularioCheckRecibo", "config-local.ini", false));
    TformLancamentosFormulario g;
    g.id = "N1";
    ativarJanela(&g);
    EXPECT_TRUE(g.checkRecibo->isChecked());
    g.reject();
}

// The category picture opens the entry-categories register; what was added there is offered
// at once.
TEST_F(LancamentoFormularioJanelas, FiguraDaCategoriaAbreOCadastro)
{
    administrador();
    entrada("L1", {});
    TformLancamentosFormulario semCadastro;
    semCadastro.id = "L1";
    ativarJanela(&semCadastro);
    EXPECT_FALSE(semCadastro.btnCategorias->isEnabled());
    semCadastro.reject();

    registrarJanelasCadastros();
    TformLancamentosFormulario f;
    f.id = "L1";
    ativarJanela(&f);
    ASSERT_TRUE(f.btnCategorias->isEnabled());
    QString tipo;
    quandoAbrirModal<TformCategoriasPesquisa>([&](TformCategoriasPesquisa* p) {
        tipo = p->tipodecategoria;
        executar("INSERT INTO \"categorias\" (\"id\", \"nome\", \"tipo\", \"status\") VALUES "
                 "('K1', 'ALUGUEL', 'categoriasdelancamentos', 1)");
    });
    f.btnCategorias->click();
    EXPECT_EQ(tipo, "categoriasdelancamentos");
    QAbstractItemModel* m = f.controle<QLineEdit>("categoria")->completer()->model();
    QStringList nomes;
    for (int i = 0; i < m->rowCount(); ++i) nomes << m->index(i, 0).data().toString();
    EXPECT_EQ(nomes, QStringList{"ALUGUEL"});
    f.reject();
}

// "Editar Fechamento..." opens the transfer in the entry form, for a person linked to the
// general register with the right to edit entries.
TEST_F(LancamentoFormularioJanelas, EditarFechamentoDaRevisao)
{
    caixa("GERAL", kStatusCaixaAberto);
    executar("UPDATE \"caixas\" SET \"caixageralid\" = 'GERAL' WHERE \"id\" = 'C1'");
    const QDateTime t = QDateTime::currentDateTime().addSecs(-120);
    lancamento("F1", "C1", kOperacaoFechamento, 30, "DINHEIRO", t, 1, QVariant(), kCategoriaFechamentoCaixa);
    lancamento("T1", "GERAL", kOperacaoTransferencia, 30, "DINHEIRO", t, 0, "C1", "RETIRADA");
    SessaoGlobal.firebaseLocalUID = "DONO";

    TformCaixasFechamentoConsulta c;
    c.fechamentoid = "F1";
    ativarJanela(&c);
    ASSERT_TRUE(c.gradeTransferencias->temLinhas());
    msgs->esperar(Tipo::Avisar, "Você não tem permissões para modificar o caixa geral.");
    c.btnEditarFechamento->click();

    vincular("U1", "GERAL");
    msgs->esperar(Tipo::Avisar, "Editar Lançamentos Financeiros");
    c.btnEditarFechamento->click();

    conceder("Editar Lançamentos Financeiros");
    conceder("Cadastrar Lançamentos Financeiros");
    QString aberto;
    quandoAbrirModal<TformLancamentosFormulario>([&](TformLancamentosFormulario* f) { aberto = f->id; });
    c.btnEditarFechamento->click();
    EXPECT_EQ(aberto, "T1");
    c.reject();
}

namespace {
// A search of another module as the registry hands it out: the rows of one table.
class PesquisaDeOutroModulo : public TformPesquisaBase
{
public:
    PesquisaDeOutroModulo(const QString& tabela, QWidget* pai)
        : TformPesquisaBase(QStringLiteral("formPesquisaDeOutroModulo"), pai)
        , m_tabela(tabela)
    {
        grade()->definirColunas({{"nome", QStringLiteral("Nome"), 200}});
    }

protected:
    ConsultaSQL consulta() override { return {"SELECT \"id\", \"nome\" FROM \"" + m_tabela + "\" ORDER BY \"nome\"", {}}; }

private:
    QString m_tabela;
};
}

// The contract and project boxes of "Outros Vínculos" show the linked names, stay disabled
// while nobody registered their searches, and pick through them once registered (a cancelled
// pick clears the box).
TEST_F(LancamentoFormularioJanelas, VinculosDeContratoEProjeto)
{
    administrador();
    criarTabelasTeste(banco(), {"contratos", "projetos"});
    for (const auto& [tabela, id, nome] : {std::tuple{"contratos", "K1", "LIMPEZA"}, {"contratos", "K2", "MANUTENÇÃO"},
                                           {"projetos", "J1", "OBRA"}})
        executar(QStringLiteral("INSERT INTO \"%1\" (\"id\", \"nome\", \"status\") VALUES (?, ?, 1)").arg(tabela),
                 {id, nome});
    entrada("L2", {{"contratoid", "K1"}, {"projetoid", "J1"}});
    {
        TformLancamentosFormulario f;
        f.id = "L2";
        ativarJanela(&f);
        EXPECT_EQ(f.findChild<QLineEdit*>("edContrato")->text(), "LIMPEZA");
        EXPECT_EQ(f.findChild<QLineEdit*>("edProjeto")->text(), "OBRA");
        EXPECT_FALSE(f.findChild<QLineEdit*>("edContrato")->isEnabled());
    }
    for (const char* nome : {"TformContratosPesquisa", "TformProjetosPesquisa"})
        ganchosMenu().registrarJanela(nome, [nome](QWidget* pai, const QVariantMap&, QWidget*) -> QWidget* {
            return new PesquisaDeOutroModulo(QString::fromLatin1(nome) == "TformContratosPesquisa" ? "contratos" : "projetos", pai);
        });
    TformLancamentosFormulario f;
    f.id = "L2";
    ativarJanela(&f);
    auto* edContrato = f.findChild<CampoPesquisa*>("edContrato");
    ASSERT_TRUE(edContrato && edContrato->isEnabled());
    quandoAbrirModal<TformPesquisaBase>([](TformPesquisaBase* p) {
        EXPECT_EQ(p->modoPesquisa, 1);
        EXPECT_EQ(p->modelo()->linhas(), 2);
        p->grade()->definirLinhaAtual(p->modelo()->localizar("id", "K2"));
        p->selecionar();
    });
    edContrato->escolher();
    EXPECT_EQ(edContrato->text(), "MANUTENÇÃO");
    EXPECT_EQ(f.registro().valor("contratoid").toString(), "K2");
    quandoAbrirModal<TformPesquisaBase>([](TformPesquisaBase* p) { p->reject(); });
    f.findChild<CampoPesquisa*>("edProjeto")->escolher();
    EXPECT_TRUE(f.registro().valor("projetoid").toString().isEmpty());
}

// Other modules settle and print booklets through the windows registered by name: the
// settlement is made only for an entry that may be settled; the booklets read the caller's
// entries.
TEST_F(LancamentoFormularioJanelas, QuitacaoECarnesPeloNome)
{
    administrador();
    registrarJanelasFinanceiro();
    entrada("R1", {{"operacao", kOperacaoReceber}, {"valor", 80.0}, {"pessoaid", "P1"}, {"contratoid", "K1"}});
    entrada("C2", {{"contratoid", "K1"}});
    const auto quitacao = ganchosMenu().janela("TformLancamentosQuitacao");
    ASSERT_TRUE(quitacao);
    msgs->esperar(Tipo::Avisar, "Este registro não é um lançamento à prazo.");
    EXPECT_EQ(quitacao(nullptr, {{"id", "C2"}, {"operacao", kOperacaoCredito}, {"valor", 10.0}}, nullptr), nullptr);
    std::unique_ptr<QWidget> q(quitacao(nullptr, {{"id", "R1"}, {"operacao", kOperacaoReceber}, {"valor", 80.0}}, nullptr));
    ASSERT_TRUE(qobject_cast<TformLancamentosQuitacao*>(q.get()));
    EXPECT_EQ(qobject_cast<TformLancamentosQuitacao*>(q.get())->id, "R1");

    const ConsultaSQL c = consultaLancamentosDoVinculo("contratoid", "K1", false);
    std::unique_ptr<QWidget> w(ganchosMenu().janela("TformCarnes")(nullptr, {{"sql", c.texto}, {"valores", c.valores}}, nullptr));
    auto* carnes = qobject_cast<TformCarnes*>(w.get());
    ASSERT_TRUE(carnes);
    ASSERT_TRUE(carnes->carregar());
    EXPECT_EQ(carnes->linhas().size(), 2);
    msgs->verificarConsumidas();
}

// A new entry (as "Outros" on a sale or a statement's "Novo" open it) has no settlements: their
// list is no tab and is not drawn over the tabs; an entry settled shows it as its own tab only,
// and loses it again when its last settlement goes.
TEST_F(LancamentoFormularioJanelas, QuitacoesSoComoAbaQuandoHa)
{
    administrador();
    TformLancamentosFormulario f;
    f.id = novoId();
    f.operacao = kOperacaoCredito;
    ativarJanela(&f);
    EXPECT_FALSE(f.gradeQuitacoes->isVisible());
    EXPECT_EQ(f.abas->count(), 2);
    f.reject();

    entrada("R1", {{"operacao", kOperacaoReceber}, {"valor", 30.0}, {"pessoaid", "P1"}});
    entrada("Q1", {{"operacao", kOperacaoCredito}, {"valor", 10.0}, {"pessoaid", "P1"}, {"quitacaoid", "R1"}});
    TformLancamentosFormulario g;
    g.id = "R1";
    ativarJanela(&g);
    ASSERT_EQ(g.abas->count(), 3);
    EXPECT_FALSE(g.gradeQuitacoes->isVisible());
    g.abas->setCurrentIndex(2);
    EXPECT_TRUE(g.gradeQuitacoes->isVisible());
    executar("UPDATE \"lancamentos\" SET \"status\" = -2 WHERE \"id\" = 'Q1'");
    g.abas->setCurrentIndex(0);
    g.carregarQuitacoes();
    EXPECT_EQ(g.abas->count(), 2);
    EXPECT_FALSE(g.gradeQuitacoes->isVisible());
}

// A stored entry of an open sale, edited in the form (its own save, not the entry writer's),
// takes no more than the sale owes apart from it: the refusal is told in words, not as a
// failure, and nothing is written; up to what is owed passes.
TEST_F(LancamentoFormularioJanelas, EntradaDeVendaNaoPassaDoQueElaDeve)
{
    administrador();
    executar("INSERT INTO \"comercios\" (\"id\", \"empresaid\", \"tipo\", \"status\", \"total\", \"abertura\") "
             "VALUES ('V1', 'E1', ?, ?, 80, ?)",
             {kTipoComercioVenda, kStatusComercioAberto, QDateTime::currentDateTime()});
    entrada("L1", {{"comercioid", "V1"}, {"formadepagamento", "PIX"}, {"valor", 30.0}});
    const QString recusa = QStringLiteral("O valor restante é R$ 80,00: em PIX não se recebe mais do que a venda deve");

    {
        TformLancamentosFormulario f;
        f.id = "L1";
        ativarJanela(&f);
        // What the sale owes apart from this entry itself: all of it.
        f.registro().definir("valor", 100.0);
        msgs->esperar(Tipo::Avisar, recusa);
        teclaJanela(&f, Qt::Key_F4);
        EXPECT_EQ(valor("SELECT \"valor\" FROM \"lancamentos\" WHERE \"id\" = 'L1'").toDouble(), 30.0);
        f.registro().definir("valor", 80.0);
        teclaJanela(&f, Qt::Key_F4);
        EXPECT_FALSE(f.isVisible());
        EXPECT_EQ(valor("SELECT \"valor\" FROM \"lancamentos\" WHERE \"id\" = 'L1'").toDouble(), 80.0);
    }
}
