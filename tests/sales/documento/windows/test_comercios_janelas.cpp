#include "core/text/codigos/funcaoUUID.h"
#include "core/ganchos.h"
#include "core/records/modeloConsulta.h"
#include "core/windows/base/uGradeConsulta.h"
#include "registers/pessoas/windows/uPessoasPesquisa.h"
#include "sales/comercioDeTeste.h"
#include "sales/documento/funcaoComercioStatus.h"
#include "sales/ganchosVendas.h"
#include "schema/funcaoNumeracaoFiscal.h"
#include "sales/balcao/funcaoVendaEmAndamento.h"
#include "sales/windows/abridoresVendas.h"
#include "sales/windows/janelasVendas.h"
#include "sales/documento/windows/uComerciosFormulario.h"
#include "support/caixasComEnter.h"
#include "support/esperarAte.h"
#include "support/janelasTeste.h"
#include "support/titulosMensagens.h"
#include "support/urlsAbertas.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUrl>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include <atomic>

namespace {
using Tipo = MensagensRoteirizadas::Tipo;

class ComerciosJanelas : public ComercioFixture
{
protected:
    void SetUp() override
    {
        ComercioFixture::SetUp();
        executar("INSERT INTO \"imoveis\" (\"id\", \"empresaid\", \"nome\", \"status\") VALUES ('M1', 'E1', 'LOJA', 1)");
        produto("1");
        janela = janelaComercios();
    }
    void TearDown() override
    {
        if (janela && janela->isVisible()) janela->reject();
        limparGanchos();
        ComercioFixture::TearDown();
    }
    void abrir(const QString& id, int tipo = kTipoComercioVenda)
    {
        janela->id = id;
        janela->tipo = tipo;
        ativarJanela(janela);
    }
    TformComerciosFormulario* janela = nullptr;
};
}

// A new sale: nothing is stored until the customer is chosen; the customer's phone comes
// along; closing stores the row, and opening it again shows it as stored.
TEST_F(ComerciosJanelas, NovaVendaComClienteGravaEReabre)
{
    pessoa("P1", 0, "11 5555-0000");
    const QString id = novoId();
    abrir(id);
    EXPECT_EQ(janela->edPedidoCodigo->text(), id.left(5).toUpper());
    EXPECT_EQ(janela->btnBuscarPessoa->text(), "Cliente [F9]");
    EXPECT_EQ(janela->GrupoInfo->title(), "Venda*");
    EXPECT_TRUE(doc(id).isEmpty());

    quandoAbrirModal<TformPessoasPesquisa>([](TformPessoasPesquisa* p) { p->selecionar(); });
    teclaJanela(janela, Qt::Key_F9);
    EXPECT_EQ(janela->edPessoa->text(), "PESSOA P1");
    EXPECT_EQ(janela->edContatos->text(), "11 5555-0000");
    QVariantMap d = doc(id);
    EXPECT_EQ(d["pessoaid"].toString(), "P1");
    EXPECT_EQ(d["status"].toInt(), 0);
    EXPECT_EQ(d["origem"].toString(), "DESKTOP");
    EXPECT_EQ(d["imovelid"].toString(), "M1");
    EXPECT_EQ(d["funcionarioid"].toString(), "U1");
    EXPECT_EQ(d["sincronizado"].toInt(), 0);

    janela->edIdentificacao->setText("MESA 4");
    emit janela->edIdentificacao->editingFinished();
    EXPECT_EQ(doc(id)["identificacao"].toString(), "MESA 4");
    teclaJanela(janela, Qt::Key_Escape);
    EXPECT_FALSE(janela->isVisible());
    EXPECT_TRUE(janela->pessoaid.isEmpty());

    abrir(id);
    EXPECT_EQ(janela->edPessoa->text(), "PESSOA P1");
    EXPECT_EQ(janela->edIdentificacao->text(), "MESA 4");
    EXPECT_TRUE(janela->PanelAdicionar->isVisible());
    EXPECT_FALSE(janela->MenuReabrir->isVisible());
}

TEST_F(ComerciosJanelas, NovaVendaFechadaSemNadaNaoGrava)
{
    const QString id = novoId();
    abrir(id);
    janela->reject();
    EXPECT_TRUE(doc(id).isEmpty());
}

// Without a working cash register and without a chooser, an employee's new document closes
// with the message and stores nothing.
TEST_F(ComerciosJanelas, SemCaixaNaoCriaDocumento)
{
    SessaoGlobal.usuarioId = "FUNC";
    const QString id = novoId();
    msgs->esperar(Tipo::Avisar, "Você precisa escolher um Caixa");
    abrir(id);
    QTRY_VERIFY(!janela->isVisible());
    EXPECT_TRUE(doc(id).isEmpty());
}

// The sale windows' registration gives the chooser: an employee who sees a single open
// register once the withdrawal ones are left out gets it without the list.
TEST_F(ComerciosJanelas, SemCaixaEscolheNoSeletor)
{
    criarTabelasTeste(banco(), {"caixas", "pessoasvinculos"});
    for (const char* c : {"CX1", "RET"}) {
        executar("INSERT INTO \"caixas\" (\"id\", \"empresaid\", \"tipo\", \"nome\", \"status\") VALUES (?, 'E1', ?, ?, 0)",
                 {c, QString(c) == "RET" ? "4" : "1", QString("CAIXA ") + c});
        executar("INSERT INTO \"pessoasvinculos\" (\"id\", \"tabela\", \"pessoaid\", \"tabelaid\", \"status\", "
                 "\"empresaid\") VALUES (?, 'caixas', 'FUNC', ?, 1, 'E1')",
                 {QString("V") + c, c});
    }
    executar("INSERT INTO \"lancamentos\" (\"id\", \"empresaid\", \"operacao\", \"categoria\", \"emissao\", \"valor\", "
             "\"caixaid\", \"status\") VALUES ('AB', 'E1', 3, 'ABERTURA DE CAIXA', CURRENT_TIMESTAMP, 0, 'CX1', 1)");
    registrarJanelasVendas();
    SessaoGlobal.usuarioId = "FUNC";
    // Past the register, the employee's right to start a sale is asked (refused here).
    msgs->esperar(Tipo::Avisar, "Iniciar Venda");
    abrir(novoId());
    QTRY_COMPARE(lerSessao(&TSessaoGlobal::caixaId), QString("CX1"));
    msgs->verificarConsumidas();
}

// Finalising from the keyboard closes the window with the sale finalised and its stock moved;
// opening it again shows the closed state. Unpaid, it switches to the entries instead.
TEST_F(ComerciosJanelas, FinalizarEReabrirPeloTeclado)
{
    documento("c1", kTipoComercioVenda);
    linhaDoc("l1", "c1", "p1", 2, 30);
    abrir("c1");
    EXPECT_EQ(janela->edTotal->text(), "R$ 30,00");
    EXPECT_EQ(janela->edTotalRestante->text(), "R$ 30,00");
    msgs->esperar(Tipo::Avisar, "concluir os lançamentos");
    teclaJanela(janela, (Qt::CTRL | Qt::Key_X).toCombined());
    msgs->verificarConsumidas();
    EXPECT_TRUE(janela->isVisible());
    EXPECT_EQ(janela->abas->currentIndex(), 1);
    EXPECT_EQ(doc("c1")["status"].toInt(), 0);
    EXPECT_DOUBLE_EQ(doc("c1")["total"].toDouble(), 30);

    lancamento("f1", "c1", kOperacaoCredito, 30);
    janela->reject();
    abrir("c1");
    EXPECT_EQ(janela->edTotalFinanceiro->text(), "R$ 30,00");
    teclaJanela(janela, (Qt::CTRL | Qt::Key_X).toCombined());
    EXPECT_FALSE(janela->isVisible());
    EXPECT_EQ(doc("c1")["status"].toInt(), 1);
    EXPECT_EQ(linhas("\"id\" = 'l1' AND \"status\" = 1"), 1);

    abrir("c1");
    EXPECT_TRUE(janela->MenuReabrir->isVisible());
    EXPECT_FALSE(janela->PanelAdicionar->isVisible());
    EXPECT_FALSE(janela->GrupoInfo->isEnabled());
    EXPECT_FALSE(janela->btnFinalizar->isEnabled());
    msgs->esperar(Tipo::Confirmar, "reabrir", true).esperar(Tipo::Informar, "Pedido reaberto com sucesso!");
    janela->MenuReabrir->trigger();
    EXPECT_EQ(doc("c1")["status"].toInt(), 0);
    EXPECT_TRUE(janela->PanelAdicionar->isVisible());
    EXPECT_TRUE(janela->btnFinalizar->isEnabled());
}

// Alt+Del asks; "No" keeps the window and the sale, "Yes" cancels it and its movement.
TEST_F(ComerciosJanelas, CancelarPeloTeclado)
{
    TitulosMensagens titulos;
    documento("c1", kTipoComercioVenda);
    linhaDoc("l1", "c1", "p1", 1, 10);
    lancamento("f1", "c1", kOperacaoCredito, 10);
    ASSERT_EQ(finalizarComercio("c1"), ResultadoComercio::Concluido);
    abrir("c1");
    msgs->esperar(Tipo::Confirmar, "Tem certeza cancelar", false);
    teclaJanela(janela, (Qt::ALT | Qt::Key_Delete).toCombined());
    EXPECT_TRUE(janela->isVisible());
    EXPECT_EQ(doc("c1")["status"].toInt(), 1);
    msgs->esperar(Tipo::Confirmar, "Tem certeza cancelar", true).esperar(Tipo::Informar, "cancelado com sucesso");
    teclaJanela(janela, (Qt::ALT | Qt::Key_Delete).toCombined());
    msgs->verificarConsumidas();
    EXPECT_EQ(titulos.tituloDe("Tem certeza cancelar"), "Confirmar Cancelamento");
    EXPECT_FALSE(janela->isVisible());
    EXPECT_EQ(doc("c1")["status"].toInt(), -1);
    EXPECT_EQ(linhas("\"id\" = 'l1' AND \"status\" = -1"), 1);
}

// Tab keys by document kind: a stock issue has no entries tab, so F4 stays on the lines.
TEST_F(ComerciosJanelas, TeclasDasAbas)
{
    documento("c1", kTipoComercioVenda);
    abrir("c1");
    teclaJanela(janela, Qt::Key_F4);
    EXPECT_EQ(janela->abas->currentIndex(), 1);
    teclaJanela(janela, Qt::Key_Home);
    EXPECT_EQ(janela->abas->currentIndex(), 0);
    teclaJanela(janela, Qt::Key_F4);
    teclaJanela(janela, Qt::Key_F11);
    EXPECT_EQ(janela->abas->currentIndex(), 0);
    EXPECT_TRUE(janela->edBarras->hasFocus());
    teclaJanela(janela, Qt::Key_F10);
    EXPECT_TRUE(janela->edIdentificacao->hasFocus());
    janela->reject();

    documento("s1", kTipoComercioConsumo);
    abrir("s1", kTipoComercioVenda); // the stored type wins
    EXPECT_EQ(janela->tipo, kTipoComercioConsumo);
    EXPECT_EQ(janela->btnBuscarPessoa->text(), "Reponsável [F9]");
    EXPECT_FALSE(janela->GrupoEdicao->isVisible());
    teclaJanela(janela, Qt::Key_F4);
    EXPECT_EQ(janela->abas->currentIndex(), 0);
}

// A quote turned into a sale keeps its id and lines and shows the sale's menus. The question
// is the user's own command: Enter in its box carries it out.
TEST_F(ComerciosJanelas, TransformarOrcamento)
{
    documento("o1", kTipoComercioOrcamento);
    linhaDoc("l1", "o1", "p1", 1, 10);
    abrir("o1");
    EXPECT_TRUE(janela->TransformarEmNegociacao->isVisible());
    EXPECT_FALSE(janela->abas->isTabVisible(1));
    {
        CaixasComEnter caixas;
        janela->TransformarEmNegociacao->trigger();
        EXPECT_EQ(caixas.vistas, QStringList({"Deseja transformar este Orçamento em uma Venda?"}));
    }
    EXPECT_EQ(janela->tipo, kTipoComercioVenda);
    EXPECT_TRUE(janela->abas->isTabVisible(1));
    EXPECT_FALSE(janela->TransformarEmNegociacao->isVisible());
    EXPECT_EQ(janela->GridItens->modelo()->linhas(), 1);
    EXPECT_EQ(doc("o1")["tipo"].toInt(), kTipoComercioVenda);
    // The line's kind and the window read as names, not codes.
    EXPECT_EQ(janela->GridItens->modelo()->texto(0, "tipo"), "Produto");
    EXPECT_FALSE(janela->windowTitle().contains("#")) << janela->windowTitle().toStdString();
    EXPECT_TRUE(janela->windowTitle().contains(": Venda")) << janela->windowTitle().toStdString();
}

// The menu's commands open the kept window with a new id and their kind.
TEST_F(ComerciosJanelas, ComandoDoMenu)
{
    registrarJanelasVendas();
    const auto criar = ganchosMenu().janela("TformComerciosFormulario");
    ASSERT_TRUE(criar);
    QWidget* w = criar(nullptr, {{"novoId", true}, {"tipo", 2}, {"comanda", 0}}, nullptr);
    EXPECT_EQ(w, janela);
    EXPECT_EQ(janela->tipo, 2);
    EXPECT_EQ(janela->id.size(), 32);
    const QString primeiro = janela->id;
    criar(nullptr, {{"novoId", true}, {"tipo", 0}}, w);
    EXPECT_NE(janela->id, primeiro);
}

// comercioAbrir shows the document and stamps it afterwards.
TEST_F(ComerciosJanelas, ComercioAbrirMarcaParaEnvio)
{
    documento("c1", kTipoComercioVenda);
    quandoAbrirModal<TformComerciosFormulario>([](TformComerciosFormulario* j) { j->reject(); });
    comercioAbrir("c1");
    EXPECT_EQ(doc("c1")["sincronizado"].toInt(), 0);
}

// A sale opened with a cancellation left halfway: the invoice's situation is asked on a task
// while the emitter is silent (the hook holds until the test answers). The window shows no sale
// and takes no command meanwhile, its loop runs, and once the answer is in the sale opens as
// the settle left it, with what the operator is told. Closed while it waits, the settle still
// ends and is told, and the next opening finds it settled.
TEST_F(ComerciosJanelas, CancelamentoPendenteConsultadoSemPrenderAJanela)
{
    verificarNumeracaoFiscal(banco());
    QSemaphore resposta;
    std::atomic<int> consultas{0};
    std::atomic<SituacaoNotaVenda> situacao{SituacaoNotaVenda::Incerta};
    ganchosVendas().situacaoNotaFiscal = [&](const QString&, bool consultar) {
        if (!consultar) return SituacaoNotaVenda::Autorizada;
        ++consultas;
        resposta.tryAcquire(1, kGuardaEsperaMs);
        return situacao.load();
    };
    // A failure midway leaves no task waiting on this test's hook.
    const auto soltar = qScopeGuard([&] {
        resposta.release(100);
        QThreadPool::globalInstance()->waitForDone();
    });
    const auto vendaComMarca = [&](const QString& id) {
        documento(id, kTipoComercioVenda, 0, "M1", "chave-" + id);
        linhaDoc("l" + id, id, "p1", 1, 10);
        lancamento("f" + id, id, kOperacaoCredito, 10);
        ASSERT_EQ(finalizarComercio(id), ResultadoComercio::Concluido);
        executar("INSERT INTO \"fiscalcancelamentos\" (\"comercioid\", \"chavenfe\", \"comlancamentos\", \"datahora\") "
                 "VALUES (?, ?, 1, CURRENT_TIMESTAMP)",
                 {id, "chave-" + id});
    };
    const auto marcas = [&](const QString& id) {
        return valor("SELECT COUNT(*) FROM \"fiscalcancelamentos\" WHERE \"comercioid\" = ?", {id}).toInt();
    };
    // Opens the sale and checks the wait: nothing read, no command taken, the loop running.
    const auto abrirAguardando = [&](const QString& id) {
        consultas = 0;
        abrir(id);
        ASSERT_TRUE(esperarAte([&] { return consultas.load() == 1; }));
        EXPECT_TRUE(janela->aguardandoCancelamentoComNota());
        EXPECT_EQ(janela->documento().estado(), RegistroBuffer::Estado::Fechado);
        EXPECT_FALSE(janela->GrupoInfo->isEnabled());
        EXPECT_FALSE(janela->abas->isEnabled());
        EXPECT_TRUE(janela->btnFecharJanela->isEnabled());
        // Finishing, cancelling and the payment keys do nothing (a message would fail the test).
        for (const QKeyCombination tecla : {Qt::CTRL | Qt::Key_X, Qt::ALT | Qt::Key_Delete, QKeyCombination(Qt::Key_F1),
                                            QKeyCombination(Qt::Key_F5)})
            teclaJanela(janela, tecla.toCombined());
        bool disparou = false;
        QTimer::singleShot(0, janela, [&] { disparou = true; });
        ASSERT_TRUE(esperarAte([&] { return disparou; }));
        EXPECT_TRUE(janela->aguardandoCancelamentoComNota());
        EXPECT_EQ(doc(id)["status"].toInt(), kStatusComercioFinalizado);
    };

    const struct
    {
        const char* id;
        SituacaoNotaVenda situacao;
        int status;
        int marcas;
        const char* aviso; // empty: nothing told
    } casos[] = {
        {"cancelada", SituacaoNotaVenda::Cancelada, kStatusComercioCancelado, 0, "foi(ram) cancelada(s) agora"},
        {"incerta", SituacaoNotaVenda::Incerta, kStatusComercioFinalizado, 1, "aguarda(m) a confirmação"},
        {"autorizada", SituacaoNotaVenda::Autorizada, kStatusComercioFinalizado, 0, ""},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(k.id);
        const QString id = k.id;
        vendaComMarca(id);
        abrirAguardando(id);
        situacao = k.situacao;
        if (*k.aviso) msgs->esperar(Tipo::Informar, k.aviso);
        resposta.release();
        ASSERT_TRUE(esperarAte([&] { return !janela->aguardandoCancelamentoComNota(); }));
        msgs->verificarConsumidas();
        EXPECT_EQ(doc(id)["status"].toInt(), k.status);
        EXPECT_EQ(marcas(id), k.marcas);
        // The sale read after the settle, as it stands now.
        EXPECT_EQ(janela->documento().valor("id").toString(), id);
        EXPECT_EQ(janela->statusDocumento(), k.status);
        EXPECT_TRUE(janela->abas->isEnabled());
        janela->reject();
    }

    // Closed while the emitter is silent: the settle goes on, is written and told.
    vendaComMarca("fechada");
    abrirAguardando("fechada");
    janela->reject();
    EXPECT_FALSE(janela->aguardandoCancelamentoComNota());
    situacao = SituacaoNotaVenda::Cancelada;
    msgs->esperar(Tipo::Informar, "foi(ram) cancelada(s) agora");
    const qsizetype ditas = msgs->registros().size();
    resposta.release();
    ASSERT_TRUE(esperarAte([&] { return msgs->registros().size() > ditas; }));
    msgs->verificarConsumidas();
    EXPECT_EQ(doc("fechada")["status"].toInt(), kStatusComercioCancelado);
    EXPECT_EQ(marcas("fechada"), 0);
    consultas = 0;
    abrir("fechada");
    EXPECT_FALSE(janela->aguardandoCancelamentoComNota());
    EXPECT_EQ(janela->statusDocumento(), kStatusComercioCancelado);
    EXPECT_EQ(consultas.load(), 0);
}

namespace {
class ComerciosEntrega : public ComerciosJanelas
{
protected:
    void endereco(const QString& id, const QString& pessoa, const QString& rua, int status = 1,
                  const QString& link = {})
    {
        executar("INSERT INTO \"enderecos\" (\"id\", \"origemid\", \"origemtabela\", \"logradouro\", \"numero\", "
                 "\"uf\", \"municipio\", \"status\", \"link\") VALUES (?, ?, 'pessoas', ?, '10', 'SP', 'SANTOS', ?, ?)",
                 {id, pessoa, rua, status, link});
    }
    QVariantMap enderecoDoc(const QString& id)
    {
        QSqlQuery q(banco());
        q.prepare("SELECT * FROM \"enderecos\" WHERE \"id\" = ?");
        q.addBindValue(id);
        EXPECT_TRUE(q.exec());
        QVariantMap r;
        if (!q.next()) return r;
        for (int i = 0; i < q.record().count(); ++i) r.insert(q.record().fieldName(i).toLower(), q.value(i));
        return r;
    }
};
}

// The customer chosen before the delivery tab was ever shown copies no address; F12 starts the
// delivery and takes the customer's first address of any status; the row is stored with the
// document's id. Back to "- Sem Entrega" hides the groups and keeps the row. A customer
// without an address never stores a blank one.
TEST_F(ComerciosEntrega, EnderecoDaEntregaVemDoCliente)
{
    pessoa("P1", 0, "11 5555-0000");
    endereco("A0", "P1", "RUA ANTIGA", 0);
    endereco("A1", "P1", "RUA NOVA", 1, "https://maps.example/1");
    const QString id = novoId();
    abrir(id);
    EXPECT_FALSE(janela->grupoEndereco->isVisible());
    quandoAbrirModal<TformPessoasPesquisa>([](TformPessoasPesquisa* p) { p->selecionar(); });
    teclaJanela(janela, Qt::Key_F9);
    EXPECT_EQ(doc(id)["pessoaid"].toString(), "P1");
    EXPECT_TRUE(enderecoDoc(id).isEmpty());

    teclaJanela(janela, Qt::Key_F12); // shows the tab, still without delivery
    EXPECT_EQ(janela->abas->currentIndex(), 2);
    EXPECT_FALSE(janela->grupoEndereco->isVisible());
    teclaJanela(janela, Qt::Key_F12);
    EXPECT_TRUE(janela->grupoEndereco->isVisible());
    EXPECT_EQ(janela->focusWidget(), janela->edContatos);
    EXPECT_EQ(janela->edlogradouro->text(), "RUA ANTIGA");
    EXPECT_EQ(janela->Destinatario_UF->currentText(), "SP");
    janela->ednumero->setText("99");
    emit janela->ednumero->editingFinished();
    janela->reject();
    QVariantMap e = enderecoDoc(id);
    EXPECT_EQ(e["origemtabela"].toString(), "comercios");
    EXPECT_EQ(e["origemid"].toString(), id);
    EXPECT_EQ(e["logradouro"].toString(), "RUA ANTIGA");
    EXPECT_EQ(e["numero"].toString(), "99");
    EXPECT_EQ(e["sincronizado"].toInt(), 0);
    EXPECT_EQ(doc(id)["entregastatus"].toInt(), 1);

    abrir(id);
    EXPECT_TRUE(janela->StatusEntregaOpcoes->button(1)->isChecked());
    janela->abas->setCurrentIndex(2);
    EXPECT_EQ(janela->edlogradouro->text(), "RUA ANTIGA");
    // A customer picked now brings its active address, link included.
    quandoAbrirModal<TformPessoasPesquisa>([](TformPessoasPesquisa* p) { p->selecionar(); });
    teclaJanela(janela, Qt::Key_F9);
    EXPECT_EQ(enderecoDoc(id)["logradouro"].toString(), "RUA NOVA");
    EXPECT_EQ(janela->edLink->text(), "https://maps.example/1");
    janela->StatusEntregaOpcoes->button(0)->click();
    EXPECT_FALSE(janela->grupoEndereco->isVisible());
    janela->reject();
    EXPECT_EQ(doc(id)["entregastatus"].toInt(), 0);
    EXPECT_FALSE(enderecoDoc(id).isEmpty());

    pessoa("P2");
    documento("c2", kTipoComercioVenda);
    executar("UPDATE \"comercios\" SET \"pessoaid\" = 'P2' WHERE \"id\" = 'c2'");
    abrir("c2");
    teclaJanela(janela, Qt::Key_F12);
    teclaJanela(janela, Qt::Key_F12);
    EXPECT_TRUE(janela->grupoEndereco->isVisible());
    EXPECT_EQ(janela->edlogradouro->text(), "");
    janela->reject();
    EXPECT_EQ(doc("c2")["entregastatus"].toInt(), 1);
    EXPECT_TRUE(enderecoDoc("c2").isEmpty());
}

// Enter on a phone: unknown, the group says so; two people with that phone, the first is
// taken with its active address (without the link); with a customer Enter does nothing.
TEST_F(ComerciosEntrega, ClientePeloTelefone)
{
    pessoa("P2", 0, "0");
    pessoa("P1", 0, "1");
    pessoa("P0", 0, "2");
    executar("UPDATE \"pessoas\" SET \"fone2\" = '13 3333-1111' WHERE \"id\" IN ('P1', 'P2')");
    executar("UPDATE \"pessoas\" SET \"fone3\" = '13 3333-1111', \"status\" = 0 WHERE \"id\" = 'P0'");
    endereco("A1", "P1", "RUA DO P1", 1, "https://maps.example/p1");
    documento("c1", kTipoComercioVenda);
    abrir("c1");
    teclaJanela(janela, Qt::Key_F12);
    teclaJanela(janela, Qt::Key_F12);
    janela->edContatos->setText("13 9999-0000");
    teclaEnter(janela->edContatos);
    EXPECT_EQ(janela->GrupoContatos->title(), "Contato Não Cadastrado");
    EXPECT_TRUE(doc("c1")["pessoaid"].toString().isEmpty());

    janela->edContatos->setText("13 3333-1111");
    teclaEnter(janela->edContatos);
    EXPECT_EQ(janela->GrupoContatos->title(), "Contato Localizado");
    EXPECT_EQ(janela->edPessoa->text(), "PESSOA P1");
    QVariantMap d = doc("c1");
    EXPECT_EQ(d["pessoaid"].toString(), "P1");
    EXPECT_EQ(d["entregacontatos"].toString(), "13 3333-1111");
    EXPECT_EQ(enderecoDoc("c1")["logradouro"].toString(), "RUA DO P1");
    EXPECT_TRUE(enderecoDoc("c1")["link"].toString().isEmpty());

    janela->edContatos->setText("0");
    teclaEnter(janela->edContatos);
    EXPECT_EQ(doc("c1")["pessoaid"].toString(), "P1");
}

// A finished sale keeps its receiver's contact as it was, while its delivery kind and address
// still take what the user changes (a delivery goes on after the sale is closed).
TEST_F(ComerciosEntrega, DocumentoFechadoGuardaOContato)
{
    pessoa("P1");
    endereco("A1", "P1", "RUA DO P1");
    documento("c1", kTipoComercioVenda);
    executar("UPDATE \"comercios\" SET \"status\" = 1, \"pessoaid\" = 'P1', \"entregastatus\" = 1, \"entregatipo\" = 0, "
             "\"entregacontatos\" = '11 1111-1111' WHERE \"id\" = 'c1'");
    abrir("c1");
    janela->abas->setCurrentIndex(2);
    EXPECT_EQ(janela->edContatos->text(), "11 1111-1111");
    EXPECT_TRUE(janela->GrupoTipoOpcoes->button(0)->isChecked());
    EXPECT_EQ(janela->edlogradouro->text(), "RUA DO P1");
    janela->edContatos->setText("22 2222-2222");
    emit janela->edContatos->editingFinished();
    janela->GrupoTipoOpcoes->button(1)->click();
    janela->ednumero->setText("77");
    emit janela->ednumero->editingFinished();
    janela->reject();
    const QVariantMap d = doc("c1");
    EXPECT_EQ(d["entregacontatos"].toString(), "11 1111-1111");
    EXPECT_EQ(d["entregatipo"].toInt(), 1);
    EXPECT_EQ(enderecoDoc("c1")["numero"].toString(), "77");
}

// The driver comes from the employees' picker; cancelling it clears the one chosen before.
TEST_F(ComerciosEntrega, Entregador)
{
    pessoa("MOTO");
    pessoa("CLIENTE");
    executar("INSERT INTO \"permissoes\" (\"id\", \"funcionarioid\", \"permissao\") VALUES ('pm1', 'MOTO', 'Vendas')");
    documento("c1", kTipoComercioVenda);
    abrir("c1");
    teclaJanela(janela, Qt::Key_F12);
    teclaJanela(janela, Qt::Key_F12);
    QString titulo, filtro;
    quandoAbrirModal<TformPessoasPesquisa>([&](TformPessoasPesquisa* p) {
        titulo = p->windowTitle();
        filtro = p->filtroPermissao;
        p->selecionar();
    });
    QTest::mouseDClick(janela->edEntregador, Qt::LeftButton);
    EXPECT_EQ(titulo, ".:: Entregadores - Pesquisa ::.");
    EXPECT_EQ(filtro, "*");
    EXPECT_EQ(janela->edEntregador->text(), "PESSOA MOTO");
    janela->reject();
    EXPECT_EQ(doc("c1")["entregadorid"].toString(), "MOTO");

    abrir("c1");
    EXPECT_EQ(janela->edEntregador->text(), "PESSOA MOTO");
    janela->abas->setCurrentIndex(2);
    quandoAbrirModal<TformPessoasPesquisa>([](TformPessoasPesquisa* p) { p->reject(); });
    teclaEvento(janela->edEntregador, Qt::Key_A, "a"); // a typed key only opens the picker
    EXPECT_EQ(janela->edEntregador->text(), "* Nenhum *");
    teclaEnter(janela->edEntregador);
    EXPECT_EQ(janela->focusWidget(), janela->edLink);
    janela->reject();
    EXPECT_TRUE(doc("c1")["entregadorid"].toString().isEmpty());
}

// "Abrir" hands only a web address to the browser; a file link is refused with the message.
TEST_F(ComerciosEntrega, LinkDoMapaSoEnderecoWeb)
{
    UrlsAbertas abertos;
    documento("c1", kTipoComercioVenda);
    abrir("c1");
    teclaJanela(janela, Qt::Key_F12);
    teclaJanela(janela, Qt::Key_F12);
    janela->edLink->setText(" https://maps.example/?q=rua ");
    janela->btnEnderecoLink->click();
    msgs->esperar(Tipo::Avisar, "não é um endereço da internet");
    janela->edLink->setText("file:///etc/passwd");
    QTest::mouseDClick(janela->edLink, Qt::LeftButton);
    msgs->verificarConsumidas();
    ASSERT_EQ(abertos.urls.size(), 1);
    EXPECT_EQ(abertos.urls[0].toString(), "https://maps.example/?q=rua");
}

// "%" after a number makes the box that percentage of the subtotal at once; an empty box and
// a text that is no number leave the column as it was.
TEST_F(ComerciosJanelas, PorcentagemDigitadaNosValores)
{
    documento("c1", kTipoComercioVenda);
    linhaDoc("l1", "c1", "p1", 1, 250);
    abrir("c1");
    janela->edDesconto->clear();
    digitarTexto(janela->edDesconto, "10%");
    EXPECT_EQ(janela->edDesconto->text(), "R$ 25,00");
    EXPECT_DOUBLE_EQ(janela->documento().valor("desconto").toDouble(), 25);
    emit janela->edDesconto->editingFinished();
    EXPECT_EQ(janela->edTotal->text(), "R$ 225,00");

    janela->edFrete->clear();
    digitarTexto(janela->edFrete, "%");
    EXPECT_EQ(janela->edFrete->text(), "");
    digitarTexto(janela->edFrete, "2,5%");
    EXPECT_DOUBLE_EQ(janela->documento().valor("frete").toDouble(), 6.25);

    janela->edAcrescimos->setText("x");
    msgs->esperar(Tipo::Avisar, "Valor inválido");
    digitarTexto(janela->edAcrescimos, "%");
    msgs->verificarConsumidas();
    EXPECT_DOUBLE_EQ(janela->documento().valor("acrescimo").toDouble(), 0);
}


// What each kind of document shows: the payments and delivery tabs only for sales and
// purchases (and unknown kinds), the opening and closing times, and the merge with its
// separator only while the document is open.
TEST_F(ComerciosJanelas, AbasDatasEMesclarPorTipoEStatus)
{
    const struct
    {
        int tipo;
        int status;
        bool abas;
        bool mesclar;
    } casos[] = {{kTipoComercioVenda, 0, true, true},    {kTipoComercioCompra, 0, true, true},
                 {kTipoComercioOrcamento, 0, false, true}, {kTipoComercioPedidoCompra, 0, false, true},
                 {kTipoComercioConsumo, 0, false, true},  {kTipoComercioProducao, 0, false, true},
                 {kTipoComercioVenda, 1, true, false}};
    int n = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(QString("%1/%2").arg(c.tipo).arg(c.status).toStdString());
        const QString id = QString("d%1").arg(++n);
        documento(id, c.tipo, c.status);
        executar("UPDATE \"comercios\" SET \"abertura\" = '2024-03-05 08:15:00', \"fechamento\" = ? WHERE \"id\" = ?",
                 {c.status == 1 ? QVariant("2024-03-05 09:40:00") : QVariant(QMetaType(QMetaType::QString)), id});
        abrir(id, c.tipo);
        EXPECT_EQ(janela->abas->isTabVisible(1), c.abas);
        EXPECT_EQ(janela->abas->isTabVisible(2), c.abas);
        EXPECT_EQ(janela->MenuMesclarLinha->isVisible(), c.mesclar);
        EXPECT_EQ(janela->MenuMesclarJuntar->isVisible(), c.mesclar);
        EXPECT_EQ(janela->lbabertura->text(), "05/03/2024 08:15:00");
        EXPECT_EQ(janela->lbfechamento->text(), c.status == 1 ? "05/03/2024 09:40:00" : "");
        teclaJanela(janela, Qt::Key_F12);
        EXPECT_EQ(janela->abas->currentIndex(), c.abas ? 2 : 0);
        janela->reject();
    }
}

// A sale this workstation's window left open when the program died is offered at the next
// opening: taken up, the window opens it instead of the new document; not taken up, it is
// cancelled and the new document opens. A window closed as it should leaves nothing to offer.
TEST_F(ComerciosJanelas, VendaDeixadaAbertaOferecidaNaProximaAbertura)
{
    TitulosMensagens titulos;
    documento("c1", kTipoComercioVenda);
    linhaDoc("l1", "c1", "p1", 1, 10);
    abrir("c1");
    janela->reject();
    abrir(novoId());
    EXPECT_EQ(janela->edPedidoCodigo->text().size(), 5);
    EXPECT_NE(janela->edPedidoCodigo->text(), "C1");
    janela->reject();

    // The window died with c1 on it.
    guardarVendaEmAndamento(kTelaComercios, "c1");
    msgs->esperar(Tipo::Confirmar, "A venda #C1 deste computador ficou aberta", true);
    abrir(novoId());
    msgs->verificarConsumidas();
    EXPECT_EQ(titulos.tituloDe("ficou aberta"), "*** VENDA EM ABERTO ***");
    EXPECT_EQ(janela->id, "c1");
    EXPECT_EQ(janela->GridItens->modelo()->linhas(), 1);
    janela->reject();

    guardarVendaEmAndamento(kTelaComercios, "c1");
    msgs->esperar(Tipo::Confirmar, "A venda #C1", false)
        .esperar(Tipo::Confirmar, "Tem certeza cancelar", true)
        .esperar(Tipo::Informar, "cancelado com sucesso");
    const QString nova = novoId();
    abrir(nova);
    msgs->verificarConsumidas();
    EXPECT_EQ(janela->id, nova);
    EXPECT_EQ(doc("c1")["status"].toInt(), -1);
}
