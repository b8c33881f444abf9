#include "core/ganchos.h"
#include "core/records/ganchosCadastros.h"
#include "core/records/modeloConsulta.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/windows/base/uGradeConsulta.h"
#include "modules/hospedagem/funcaoOcupacoes.h"
#include "modules/hospedagem/windows/uOcupacoesAtendimento.h"
#include "modules/hospedagem/windows/uOcupacoesFNRH.h"
#include "modules/hospedagem/windows/uOcupacoesFormulario.h"
#include "modules/hospedagem/windows/uOcupacoesPesquisa.h"
#include "registers/imoveis/windows/uComodosPesquisa.h"
#include "sales/impressao/funcaoCupomTexto.h"
#include "sales/impressao/windows/uComerciosCupom.h"
#include "modules/hospedagem/windows/janelasHospedagem.h"
#include "sales/documento/windows/uComerciosFormulario.h"
#include "sales/windows/janelasVendas.h"
#include "core/text/formato/funcaoMoeda.h"
#include "support/bancoTeste.h"
#include "support/fixtures.h"
#include "support/janelasTeste.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTimer>

namespace {
using Tipo = MensagensRoteirizadas::Tipo;

// Another module's window: runs its work on show, then closes.
class JanelaDeTeste : public QDialog
{
public:
    explicit JanelaDeTeste(std::function<void()> trabalho)
        : m_trabalho(std::move(trabalho))
    {
    }

protected:
    void showEvent(QShowEvent* e) override
    {
        QDialog::showEvent(e);
        m_trabalho();
        QTimer::singleShot(0, this, &QDialog::accept);
    }

private:
    std::function<void()> m_trabalho;
};

class HospedagemJanelas : public BancoModeloFixture
{
protected:
    void SetUp() override
    {
        BancoModeloFixture::SetUp();
        SessaoGlobal.firebaseLocalUID = SessaoGlobal.usuarioId = "dono";
        SessaoGlobal.usuarioNome = "DONO";
        SessaoGlobal.empresaId = "E1";
        SessaoGlobal.empresaNome = "POUSADA";
        executarSQL(banco(), "INSERT INTO \"pessoas\" (\"id\", \"nome\", \"status\") VALUES ('p1', 'ANA', 1)");
        executarSQL(banco(), "INSERT INTO \"ocupacoestarifas\" (\"id\", \"empresaid\", \"nome\", \"valor\", \"tempo\", "
                             "\"porpessoa\", \"arredondamento\", \"status\", \"vencimento\") VALUES "
                             "('t1', 'E1', 'DIÁRIA', 100, 24, 1, -1, 1, '12:00')");
        for (const auto& [id, codigo] : {std::pair{"q1", "101"}, {"q2", "102"}, {"q3", "201"}})
            executarSQL(banco(),
                        "INSERT INTO \"locais\" (\"id\", \"empresaid\", \"codigo\", \"nome\", \"status\", \"locacao\", "
                        "\"tarifaid\") VALUES (?, 'E1', ?, ?, 1, 1, 't1')",
                        {id, codigo, QString("QUARTO ") + codigo});
        ganchosCadastros().escolherPessoa = [](QWidget*) { return QStringLiteral("p1"); };
        // The sale window stores the document in the status the test asks; closing it, it is paid.
        ganchosMenu().registrarJanela("TformComerciosFormulario",
                                       [this](QWidget*, const QVariantMap& p, QWidget*) -> QWidget* {
                                           aberturasVenda << p.value("id").toString();
                                           venda = std::make_unique<JanelaDeTeste>([this, p] { gravarVenda(p); });
                                           return venda.get();
                                       });
    }
    void TearDown() override
    {
        limparGanchos();
        BancoModeloFixture::TearDown();
    }
    void gravarVenda(const QVariantMap& p)
    {
        const QString id = p.value("id").toString();
        if (valorSQL(banco(), "SELECT COUNT(*) FROM \"comercios\" WHERE \"id\" = ?", {id}).toInt() == 0) {
            executarSQL(banco(),
                        "INSERT INTO \"comercios\" (\"id\", \"tipo\", \"status\", \"subtotal\", \"total\", \"desconto\", "
                        "\"acrescimo\", \"servico\", \"frete\") VALUES (?, 0, 0, 30, 30, 0, 0, 0, 0)",
                        {id});
            executarSQL(banco(),
                        "INSERT INTO \"comerciositens\" (\"id\", \"comercioid\", \"tipo\", \"descricao\", \"quantidade\", "
                        "\"vendaunitario\", \"vendatotal\", \"status\") VALUES ('L1', ?, 0, 'CERVEJA', 1, 30, 30, 1)",
                        {id});
            return;
        }
        if (!pagarAoFechar) return;
        const double total = valorSQL(banco(), "SELECT \"total\" FROM \"comercios\" WHERE \"id\" = ?", {id}).toDouble();
        executarSQL(banco(), "INSERT INTO \"lancamentos\" (\"id\", \"comercioid\", \"operacao\", \"valor\", \"status\") "
                             "VALUES ('pg1', ?, 1, ?, 1)",
                    {id, total});
        executarSQL(banco(), "UPDATE \"comercios\" SET \"status\" = 1 WHERE \"id\" = ?", {id});
    }
    // The receipt window composes the receipt's text as it would print it, into cupons; the
    // opener frees it after showing it.
    void registrarCupom(QStringList* cupons)
    {
        ganchosMenu().registrarJanela("TformComerciosCupom", [this, cupons](QWidget*, const QVariantMap& p, QWidget*) -> QWidget* {
            return new JanelaDeTeste([this, p, cupons] {
                DadosCupom d;
                ASSERT_TRUE(carregarDadosCupom(banco(), p.value("comercioid").toString(), true, VarianteCupom::Desktop, &d));
                OpcoesCupom o;
                o.total = p.value("total").toDouble();
                o.totallancado = p.value("totallancado").toDouble();
                o.qtdcolunas = 40;
                *cupons << gerarTextoCupom(d, d.itens, o);
            });
        });
    }
    QVariant coluna(const QString& c, const QString& id)
    {
        return valorSQL(banco(), "SELECT \"" + c + "\" FROM \"ocupacoes\" WHERE \"id\" = ?", {id});
    }
    QStringList estados(TformOcupacoesAtendimento& p)
    {
        QStringList r;
        for (const auto& c : p.comodosVisiveis()) r << c.codigo + ":" + c.statuscomodo;
        return r;
    }
    bool pagarAoFechar = false;
    QStringList aberturasVenda;
    std::unique_ptr<JanelaDeTeste> venda;
};
}

// A room opened without a stay and closed at once stores nothing; a reservation made, turned
// into an occupation with a guest, a consumption sale, then checked out: the first check-out
// opens the open sale (paid there) and stops, the second finishes, opens the guest's form and
// closes; the panel then shows the room waiting for cleaning.
TEST_F(HospedagemJanelas, ReservaCheckinConsumoCheckoutEPagamento)
{
    {
        TformOcupacoesFormulario f;
        f.localid = "q1";
        f.tarifaid = "t1";
        ativarJanela(&f);
        EXPECT_TRUE(f.abas->isTabVisible(f.abas->indexOf(f.pgNovo)));
        EXPECT_FALSE(f.abas->isTabVisible(f.abas->indexOf(f.pgHospedes)));
        EXPECT_EQ(f.btnFecharJanela->text(), "Cancelar [ESC]");
        f.btnFecharJanela->click();
    }
    EXPECT_EQ(valorSQL(banco(), "SELECT COUNT(*) FROM \"ocupacoes\"").toInt(), 0);

    QString id;
    {
        TformOcupacoesFormulario f;
        f.localid = "q1";
        f.tarifaid = "t1";
        ativarJanela(&f);
        id = f.id;
        f.btnNovaReserva->click();
        EXPECT_TRUE(f.GrupoReserva->isVisible());
        f.cpEntradaPrevista->setDateTime(QDateTime(QDate::currentDate().addDays(2), QTime(14, 0)));
        // An expected entry without an expected exit is refused.
        msgs->esperar(Tipo::Avisar, "\"Saída Prevista\" não pode ser menor");
        f.btnConfirmarReserva->click();
        EXPECT_EQ(valorSQL(banco(), "SELECT COUNT(*) FROM \"ocupacoes\"").toInt(), 0);
        f.cpSaidaPrevista->setDateTime(QDateTime(QDate::currentDate().addDays(4), QTime(12, 0)));
        f.btnConfirmarReserva->click();
        EXPECT_EQ(coluna("status", id).toInt(), kOcupacaoReservada);
        f.btnFecharJanela->click();
    }
    {
        TformOcupacoesAtendimento painel;
        ativarJanela(&painel);
        EXPECT_EQ(estados(painel), (QStringList{"101:RESERVADO", "102:LIVRE", "201:LIVRE"}));
        // A reserved room opens its coming reservations.
        int linhas = -1;
        quandoAbrirModal<TformOcupacoesPesquisa>([&linhas](TformOcupacoesPesquisa* p) { linhas = p->grade()->modelo()->linhas(); });
        painel.abrir();
        EXPECT_EQ(linhas, 1);
    }

    TformOcupacoesFormulario f;
    f.id = id;
    ativarJanela(&f);
    f.btnTransformarOcupacao->click();
    f.lbEntradaEfetiva->click();
    EXPECT_FALSE(f.cpEntradaEfetiva->dateTime().isNull());
    f.btnAdicionarHospede->click();
    EXPECT_EQ(coluna("status", id).toInt(), kOcupacaoOcupada);
    ASSERT_EQ(f.gridHospedes->modelo()->linhas(), 1);
    f.btnAdicionarHospede->click(); // the same guest is not added twice
    EXPECT_EQ(f.gridHospedes->modelo()->linhas(), 1);

    f.btnConsumo->click();
    ASSERT_EQ(aberturasVenda, QStringList{id});
    EXPECT_EQ(f.gridItens->modelo()->linhas(), 1);
    EXPECT_EQ(f.edTotalConsumo->text(), "R$ 30,00");

    const QDate hoje = QDate::currentDate();
    f.cpEntradaEfetiva->setDateTime(QDateTime(hoje, QTime(8, 0)));
    f.cpSaidaEfetiva->setDateTime(QDateTime(hoje.addDays(2), QTime(11, 0)));
    // The save keys store the dates and nothing more; the check-out is its button's.
    teclaJanela(&f, Qt::Key_F5);
    EXPECT_EQ(aberturasVenda.size(), 1);
    EXPECT_EQ(coluna("status", id).toInt(), kOcupacaoOcupada);
    EXPECT_DOUBLE_EQ(coluna("quantidade", id).toDouble(), 2);
    pagarAoFechar = true;
    f.btnFinalizar->click();
    ASSERT_EQ(aberturasVenda.size(), 2);
    EXPECT_EQ(coluna("status", id).toInt(), kOcupacaoOcupada);
    // Two days (left before the turnover) of one guest: the lodging line went with the sale.
    EXPECT_DOUBLE_EQ(coluna("quantidade", id).toDouble(), 2);
    EXPECT_DOUBLE_EQ(valorSQL(banco(), "SELECT \"vendatotal\" FROM \"comerciositens\" WHERE \"id\" = ?", {id}).toDouble(),
                     200);
    EXPECT_EQ(f.edFaltaReceber->text(), "R$ 0,00");

    msgs->esperar(Tipo::Informar, "Registro de Ocupação Finalizado com Sucesso!");
    QString pessoaFicha;
    quandoAbrirModal<TformOcupacoesFNRH>([&pessoaFicha](TformOcupacoesFNRH* ficha) { pessoaFicha = ficha->pessoaid; });
    f.btnFinalizar->click();
    EXPECT_EQ(pessoaFicha, "p1");
    EXPECT_EQ(coluna("status", id).toInt(), kOcupacaoLimpeza);
    EXPECT_EQ(f.result(), QDialog::Accepted);

    TformOcupacoesAtendimento painel;
    ativarJanela(&painel);
    EXPECT_EQ(estados(painel).first(), "101:LIMPEZA");
    msgs->esperar(Tipo::Confirmar, "Registrar a limpeza e liberar para uso?", true);
    painel.abrir();
    EXPECT_EQ(estados(painel).first(), "101:LIVRE");
    EXPECT_EQ(coluna("status", id).toInt(), kOcupacaoFinalizada);
}

// Opening a finished stay changes nothing stored; its charge is not counted again.
TEST_F(HospedagemJanelas, AbrirFinalizadaNaoRecalcula)
{
    executarSQL(banco(),
                "INSERT INTO \"ocupacoes\" (\"id\", \"empresaid\", \"localid\", \"tarifaid\", \"status\", \"entradaefetiva\", "
                "\"saidaefetiva\", \"quantidade\", \"sincronizado\") VALUES ('o9', 'E1', 'q2', 't1', 1, ?, ?, 7, 1)",
                {QDateTime(QDate(2026, 3, 1), QTime(14, 0)), QDateTime(QDate(2026, 3, 3), QTime(10, 0))});
    TformOcupacoesFormulario f;
    f.id = "o9";
    ativarJanela(&f);
    EXPECT_EQ(f.lbstatus->text(), "FINALIZADO");
    EXPECT_FALSE(f.btnAdicionarHospede->isEnabled());
    EXPECT_TRUE(f.acReabrirOcupado->isEnabled());
    f.btnFecharJanela->click();
    EXPECT_DOUBLE_EQ(coluna("quantidade", "o9").toDouble(), 7);
    EXPECT_EQ(coluna("sincronizado", "o9").toInt(), 1);
}

// The panel's filters by state and text, and its grid of three by three without settings.
TEST_F(HospedagemJanelas, PainelFiltros)
{
    for (const auto& [id, local, status] : {std::tuple{"a", "q2", 0}, {"b", "q3", 3}})
        executarSQL(banco(), "INSERT INTO \"ocupacoes\" (\"id\", \"empresaid\", \"localid\", \"status\", \"dataupdate\") "
                             "VALUES (?, 'E1', ?, ?, ?)",
                    {id, local, status, QDateTime::currentDateTime()});
    TformOcupacoesAtendimento painel;
    ativarJanela(&painel);
    EXPECT_EQ(painel.edLinhas->currentText(), "3");
    EXPECT_EQ(painel.edColunas->currentText(), "3");
    EXPECT_EQ(estados(painel), (QStringList{"101:LIVRE", "102:OCUPADO", "201:LIMPEZA"}));
    painel.checkLivre->setChecked(true);
    painel.checkLimpeza->setChecked(true);
    EXPECT_EQ(estados(painel), (QStringList{"101:LIVRE", "201:LIMPEZA"}));
    painel.edPesquisa->setText("101");
    EXPECT_EQ(estados(painel), QStringList{"101:LIVRE"});
    painel.edPesquisa->setText("999");
    EXPECT_FALSE(painel.grade->isVisible());
    painel.edColunas->setCurrentIndex(4);
    TformOcupacoesAtendimento outro;
    ativarJanela(&outro);
    EXPECT_EQ(outro.edColunas->currentText(), "5");
}

// The search lists by status; "Nova" without a room asks for one and opens nothing without a pick.
TEST_F(HospedagemJanelas, PesquisaENova)
{
    for (const auto& [id, local, status] : {std::tuple{"a", "q2", 0}, {"b", "q3", 1}})
        executarSQL(banco(), "INSERT INTO \"ocupacoes\" (\"id\", \"empresaid\", \"localid\", \"status\", \"entradaefetiva\") "
                             "VALUES (?, 'E1', ?, ?, ?)",
                    {id, local, status, QDateTime::currentDateTime()});
    TformOcupacoesPesquisa p;
    int pedidos = 0;
    p.escolherComodo = [&pedidos](QWidget*) {
        ++pedidos;
        return QString();
    };
    ativarJanela(&p);
    EXPECT_EQ(p.grade()->modelo()->linhas(), 2);
    p.rgStatus->button(0)->click();
    EXPECT_EQ(p.grade()->modelo()->linhas(), 1);
    EXPECT_EQ(p.grade()->valorAtual("statusnome").toString(), "Ocupado");
    teclaJanela(&p, Qt::Key_F2);
    EXPECT_EQ(pedidos, 1);
    EXPECT_EQ(valorSQL(banco(), "SELECT COUNT(*) FROM \"ocupacoes\"").toInt(), 2);
}

// The form prints the boxes as typed: a text that looks like a template mark is printed as
// text; ticked boxes print X.
TEST_F(HospedagemJanelas, FichaImprimeComoDigitado)
{
    TformOcupacoesFNRH ficha;
    ficha.pessoaid = "p1";
    RelatorioPronto impresso;
    ficha.mostrarRelatorio = [&impresso](const RelatorioPronto& r) { impresso = r; };
    ativarJanela(&ficha);
    EXPECT_EQ(ficha.caixa("nomecompleto")->text(), "ANA");
    ficha.caixa("nomecompleto")->setText("ANA {{nomeempresa}} <b>");
    ficha.marca("checkaviao")->setChecked(true);
    teclaJanela(&ficha, Qt::Key_F4);
    EXPECT_TRUE(impresso.corpo.contains("ANA {{nomeempresa}} &lt;b&gt;")) << impresso.corpo.toStdString();
    EXPECT_TRUE(impresso.corpo.contains("(X) Avião"));
    EXPECT_TRUE(impresso.corpo.contains("() Férias"));
}

// A stay whose tariff belongs to another company is told so and keeps its quantity; it is
// never charged by another tariff. Cancelling asks, writes and closes.
TEST_F(HospedagemJanelas, TarifaIndisponivelECancelamento)
{
    executarSQL(banco(), "INSERT INTO \"ocupacoestarifas\" (\"id\", \"empresaid\", \"nome\", \"valor\", \"tempo\", "
                         "\"status\") VALUES ('t2', 'E2', 'OUTRA', 999, 24, 1)");
    executarSQL(banco(),
                "INSERT INTO \"ocupacoes\" (\"id\", \"empresaid\", \"localid\", \"tarifaid\", \"status\", \"entradaefetiva\", "
                "\"quantidade\") VALUES ('o8', 'E1', 'q2', 't2', 0, ?, 4)",
                {QDateTime(QDate(2026, 3, 1), QTime(14, 0))});
    TformOcupacoesFormulario f;
    f.id = "o8";
    ativarJanela(&f);
    EXPECT_TRUE(f.lbTarifaAviso->isVisible());
    f.cpSaidaEfetiva->setDateTime(QDateTime(QDate(2026, 3, 9), QTime(10, 0)));
    msgs->esperar(Tipo::Avisar, "não está ativa ou não pertence a esta empresa");
    EXPECT_TRUE(f.salvarOcupacao());
    EXPECT_DOUBLE_EQ(coluna("quantidade", "o8").toDouble(), 4);
    EXPECT_EQ(coluna("tarifaid", "o8").toString(), "t2");

    msgs->esperar(Tipo::Confirmar, "Tem certeza que deseja cancelar este registro de Ocupação?", true);
    msgs->esperar(Tipo::Informar, "foi marcado como \"Cancelado\"");
    f.acCancelar->trigger();
    EXPECT_EQ(coluna("status", "o8").toInt(), kOcupacaoCancelada);
    EXPECT_EQ(f.result(), QDialog::Accepted);
}

// "Trocar Quarto...": the picker shows each room's state; a room holding another open stay is
// refused with that stay named and nothing moves; a free room takes the stay.
TEST_F(HospedagemJanelas, TrocaDeQuartoRecusaOcupado)
{
    executarSQL(banco(), "INSERT INTO \"pessoas\" (\"id\", \"nome\", \"status\") VALUES ('p2', 'EMPRESA XYZ', 1)");
    for (const auto& [id, local, pessoa] : {std::tuple{"oa", "q3", "p2"}, {"ob", "q1", "p1"}}) {
        executarSQL(banco(),
                    "INSERT INTO \"ocupacoes\" (\"id\", \"empresaid\", \"localid\", \"tarifaid\", \"status\", "
                    "\"entradaefetiva\", \"dataupdate\") VALUES (?, 'E1', ?, 't1', 0, ?, ?)",
                    {id, local, QDateTime(QDate(2026, 3, 6), QTime(14, 0)), QDateTime::currentDateTime()});
        executarSQL(banco(), "INSERT INTO \"ocupacoespessoas\" (\"id\", \"ocupacaoid\", \"pessoaid\", \"status\") "
                             "VALUES (?, ?, ?, 1)",
                    {QString("h") + id, id, pessoa});
    }
    executarSQL(banco(), "UPDATE \"locais\" SET \"tipo\" = 1"); // rooms, as the room register writes them
    TformOcupacoesFormulario f;
    f.id = "ob";
    ativarJanela(&f);
    const auto escolher = [](const QString& codigo, QStringList* estados) {
        quandoAbrirModal<TformComodosPesquisa>([codigo, estados](TformComodosPesquisa* p) {
            TGradeConsulta* g = p->grade();
            for (int i = 0; i < g->modelo()->linhas(); ++i) {
                *estados << g->modelo()->valor(i, "codigo").toString() + ":" + g->modelo()->valor(i, "statuscomodo").toString();
                if (g->modelo()->valor(i, "codigo").toString() == codigo) g->definirLinhaAtual(i);
            }
            p->selecionar();
        });
    };
    QStringList estados;
    escolher("201", &estados);
    msgs->esperar(Tipo::Avisar, "O quarto \"QUARTO 201\" já está ocupado por outra ocupação em aberto (EMPRESA XYZ, "
                                "entrada em 06/03/2026 14:00)");
    f.acTrocarQuarto->trigger();
    EXPECT_EQ(estados, (QStringList{"101:OCUPADO", "102:LIVRE", "201:OCUPADO"}));
    EXPECT_EQ(coluna("localid", "ob").toString(), "q1");
    EXPECT_EQ(coluna("localid", "oa").toString(), "q3");

    estados.clear();
    escolher("102", &estados);
    msgs->esperar(Tipo::Informar, "Quarto alterado com sucesso!");
    f.acTrocarQuarto->trigger();
    EXPECT_EQ(coluna("localid", "ob").toString(), "q2");
}

// A reservation taken in through "Transformar em Ocupação" and saved, in a room another guest
// occupies: the save is refused with the message that names that stay, and the reservation
// stays a reservation.
TEST_F(HospedagemJanelas, ReservaTransformadaEmQuartoOcupadoRecusada)
{
    executarSQL(banco(), "INSERT INTO \"pessoas\" (\"id\", \"nome\", \"status\") VALUES ('p2', 'EMPRESA XYZ', 1)");
    executarSQL(banco(),
                "INSERT INTO \"ocupacoes\" (\"id\", \"empresaid\", \"localid\", \"tarifaid\", \"status\", "
                "\"entradaefetiva\") VALUES ('oa', 'E1', 'q3', 't1', 0, ?)",
                {QDateTime(QDate(2026, 3, 6), QTime(14, 0))});
    executarSQL(banco(), "INSERT INTO \"ocupacoespessoas\" (\"id\", \"ocupacaoid\", \"pessoaid\", \"status\") "
                         "VALUES ('hoa', 'oa', 'p2', 1)");
    executarSQL(banco(),
                "INSERT INTO \"ocupacoes\" (\"id\", \"empresaid\", \"localid\", \"tarifaid\", \"status\", \"reserva\", "
                "\"entradaprevista\", \"saidaprevista\", \"entradaefetiva\") VALUES ('rb', 'E1', 'q3', 't1', 2, ?, ?, ?, ?)",
                {QDateTime(QDate(2026, 3, 1), QTime(9, 0)), QDateTime(QDate(2026, 3, 6), QTime(14, 0)),
                 QDateTime(QDate(2026, 3, 8), QTime(12, 0)), QDateTime(QDate(2026, 3, 6), QTime(15, 0))});
    TformOcupacoesFormulario f;
    f.id = "rb";
    ativarJanela(&f);
    f.btnTransformarOcupacao->click();
    msgs->esperar(Tipo::Avisar, "O quarto \"QUARTO 201\" já está ocupado por outra ocupação em aberto (EMPRESA XYZ, "
                                "entrada em 06/03/2026 14:00)");
    f.btnSalvar->click();
    msgs->verificarConsumidas();
    EXPECT_EQ(coluna("status", "rb").toInt(), 2);
    EXPECT_EQ(valorSQL(banco(), "SELECT COUNT(*) FROM \"ocupacoes\" WHERE \"localid\" = 'q3' AND \"status\" = 0").toInt(), 1);
}

// The stay's receipt tells what is still owed: before paying, the whole bill; after the
// check-out that paid it, no amount left to pay (never the consumption alone).
TEST_F(HospedagemJanelas, CupomDoCheckoutDizOQueFalta)
{
    QStringList cupons;
    registrarCupom(&cupons);
    const QDate hoje = QDate::currentDate();
    executarSQL(banco(),
                "INSERT INTO \"ocupacoes\" (\"id\", \"empresaid\", \"localid\", \"tarifaid\", \"status\", \"entradaefetiva\", "
                "\"saidaefetiva\") VALUES ('oc', 'E1', 'q1', 't1', 0, ?, ?)",
                {QDateTime(hoje.addDays(-2), QTime(8, 0)), QDateTime(hoje, QTime(11, 0))});
    TformOcupacoesFormulario f;
    f.id = "oc";
    ativarJanela(&f);
    f.btnConsumo->click(); // the sale: a beer of 30,00 and two nights of 100,00
    ASSERT_DOUBLE_EQ(valorSQL(banco(), "SELECT \"total\" FROM \"comercios\" WHERE \"id\" = 'oc'").toDouble(), 230);
    f.acCupom->trigger();
    ASSERT_EQ(cupons.size(), 1);
    EXPECT_TRUE(cupons[0].contains(QRegularExpression("TOTAL A PAGAR: +R\\$ 230,00"))) << cupons[0].toStdString();

    pagarAoFechar = true;
    f.btnFinalizar->click(); // the open sale is paid in its window
    msgs->esperar(Tipo::Informar, "Registro de Ocupação Finalizado com Sucesso!");
    f.btnFinalizar->click();
    ASSERT_EQ(cupons.size(), 2);
    EXPECT_TRUE(cupons[1].contains(QRegularExpression("TOTAL: +R\\$ 230,00"))) << cupons[1].toStdString();
    EXPECT_FALSE(cupons[1].contains("TOTAL A PAGAR")) << cupons[1].toStdString();
}

// The stay's window as a desk uses it: a stored stay shows its save button; a changed exit is
// counted as soon as the box is left; the guest grid shows the CPF masked and "Sim"; the
// calendar speaks Portuguese.
TEST_F(HospedagemJanelas, SaidaRecalculaEGradeDeHospedes)
{
    executarSQL(banco(), "UPDATE \"pessoas\" SET \"docfin\" = '52998224725' WHERE \"id\" = 'p1'");
    const QDate hoje = QDate::currentDate();
    executarSQL(banco(),
                "INSERT INTO \"ocupacoes\" (\"id\", \"empresaid\", \"localid\", \"tarifaid\", \"status\", \"entradaefetiva\", "
                "\"saidaefetiva\", \"quantidade\") VALUES ('os', 'E1', 'q1', 't1', 0, ?, ?, 7)",
                {QDateTime(hoje.addDays(-2), QTime(8, 0)), QDateTime(hoje.addDays(5), QTime(11, 0))});
    executarSQL(banco(), "INSERT INTO \"ocupacoespessoas\" (\"id\", \"ocupacaoid\", \"pessoaid\", \"status\") "
                         "VALUES ('hs', 'os', 'p1', 1)");
    TformOcupacoesFormulario f;
    f.id = "os";
    ativarJanela(&f);
    EXPECT_TRUE(f.btnSalvar->isVisible());
    EXPECT_EQ(f.gridHospedes->model()->index(0, 0).data().toString(), "529.982.247-25");
    EXPECT_EQ(f.gridHospedes->model()->index(0, 2).data().toString(), "Sim");
    EXPECT_EQ(f.cpSaidaEfetiva->locale().language(), QLocale::Portuguese);

    f.cpSaidaEfetiva->setDateTime(QDateTime(hoje, QTime(11, 0)));
    emit f.cpSaidaEfetiva->editingFinished();
    EXPECT_EQ(f.edQuantidade->text(), "2");
    EXPECT_EQ(f.edTotalHospedagem->text(), "R$ 200,00");
    EXPECT_DOUBLE_EQ(coluna("quantidade", "os").toDouble(), 2);
}

// A stay without consumption and without a typed exit, checked out through the sale window
// itself: the first check-out gives the stay its exit and opens its sale with the lodging line
// and the guest as customer; closed unpaid, the next check-out opens the same charge again; the
// sale closed with the amount left on a receivable, the check-out finishes and the receipt asks
// for what is owed.
TEST_F(HospedagemJanelas, CheckoutCobraAHospedagemNaPrimeiraVez)
{
    registrarJanelasVendas();
    QStringList cupons;
    registrarCupom(&cupons);
    executarSQL(banco(), "INSERT INTO \"imoveis\" (\"id\", \"empresaid\", \"nome\", \"status\") VALUES ('M1', 'E1', 'POUSADA', 1)");
    SessaoGlobal.imovelId = "M1";
    executarSQL(banco(),
                "INSERT INTO \"ocupacoes\" (\"id\", \"empresaid\", \"localid\", \"tarifaid\", \"status\", \"entradaefetiva\") "
                "VALUES ('oc', 'E1', 'q1', 't1', 0, ?)",
                {QDateTime(QDate::currentDate().addDays(-2), QTime(8, 0))});
    executarSQL(banco(), "INSERT INTO \"ocupacoespessoas\" (\"id\", \"ocupacaoid\", \"pessoaid\", \"status\") "
                         "VALUES ('h1', 'oc', 'p1', 1)");
    TformOcupacoesFormulario f;
    f.id = "oc";
    ativarJanela(&f);
    for (int vez = 1; vez <= 2; ++vez) {
        SCOPED_TRACE(vez);
        QStringList linhas;
        QString cliente;
        quandoAbrirModal<TformComerciosFormulario>([&](TformComerciosFormulario* v) {
            for (int i = 0; i < v->GridItens->modelo()->linhas(); ++i)
                linhas << v->GridItens->modelo()->valor(i, "descricao").toString();
            cliente = v->edPessoa->text();
        });
        msgs->esperar(Tipo::Avisar, "AVISO: O consumo continua em aberto...");
        f.btnFinalizar->click();
        msgs->verificarConsumidas();
        EXPECT_EQ(linhas, QStringList{"HOSPEDAGEM"});
        EXPECT_EQ(cliente, "ANA");
        EXPECT_FALSE(coluna("saidaefetiva", "oc").isNull());
        EXPECT_EQ(coluna("status", "oc").toInt(), kOcupacaoOcupada);
    }
    const double total = valorSQL(banco(), "SELECT \"total\" FROM \"comercios\" WHERE \"id\" = 'oc'").toDouble();
    ASSERT_GT(total, 0); // without the charge the last check-out would open the sale again and wait on it
    EXPECT_DOUBLE_EQ(valorSQL(banco(), "SELECT \"vendatotal\" FROM \"comerciositens\" WHERE \"id\" = 'oc'").toDouble(), total);
    EXPECT_EQ(valorSQL(banco(), "SELECT \"pessoaid\" FROM \"comercios\" WHERE \"id\" = 'oc'").toString(), "p1");

    // Closed with the whole amount on a receivable not paid yet.
    executarSQL(banco(), "INSERT INTO \"lancamentos\" (\"id\", \"comercioid\", \"operacao\", \"valor\", \"status\", "
                         "\"vencimento\", \"parcela\") VALUES ('rc', 'oc', 2, ?, 1, ?, '1/1')",
                {total, QDate::currentDate().addDays(30)});
    executarSQL(banco(), "UPDATE \"comercios\" SET \"status\" = 1 WHERE \"id\" = 'oc'");
    msgs->esperar(Tipo::Informar, "Registro de Ocupação Finalizado com Sucesso!");
    quandoAbrirModal<TformOcupacoesFNRH>([](TformOcupacoesFNRH*) {});
    f.btnFinalizar->click();
    EXPECT_EQ(coluna("status", "oc").toInt(), kOcupacaoLimpeza);
    ASSERT_EQ(cupons.size(), 1);
    EXPECT_TRUE(cupons[0].contains(QRegularExpression("TOTAL A PAGAR: +" + QRegularExpression::escape(floatParaMoeda(total)))))
        << cupons[0].toStdString();

    // The same sale's receipt printed from the sale window (which counts the receivable as
    // settled) asks for the same amount; another sale's receipt keeps the amount it is given.
    registrarJanelasHospedagem();
    executarSQL(banco(), "INSERT INTO \"comercios\" (\"id\", \"tipo\", \"status\", \"subtotal\", \"total\") "
                         "VALUES ('v2', 0, 1, 50, 50)");
    for (const auto& [venda, valor, aPagar] : {std::tuple{"oc", total, true}, std::tuple{"v2", 50.0, false}}) {
        SCOPED_TRACE(venda);
        TformComerciosCupom cupom;
        cupom.comercioid = venda;
        cupom.OrigemID = "CupomNaoFiscal0";
        cupom.total = valor;
        cupom.totallancado = valor;
        cupom.aoMostrar();
        const QString texto = cupom.memoImpressao->toPlainText();
        EXPECT_EQ(texto.contains(QRegularExpression("TOTAL A PAGAR: +" + QRegularExpression::escape(floatParaMoeda(valor)))),
                  aPagar)
            << texto.toStdString();
    }
}
