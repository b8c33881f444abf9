#include "core/access/funcaoPermissoes.h"
#include "core/ganchos.h"
#include "sales/ganchosVendas.h"
#include "sales/comercioDeTeste.h"
#include "sales/documento/funcaoComercioStatus.h"
#include "sales/documento/funcaoComercioTaxaServico.h"
#include "sales/documento/funcaoDocumentoVenda.h"
#include "sales/balcao/funcaoPDV.h"
#include "sales/documento/pagamento/funcaoComercioQuitacao.h"
#include "core/data/conexao/bancoConcorrente.h"
#include "core/data/funcaoCarimbo.h"
#include "sales/documento/pagamento/funcaoDebitoPessoa.h"
#include "schema/funcaoNumeracaoFiscal.h"
#include "sales/comandas/funcaoComandasAtendimento.h"
#include "sales/documento/funcaoComerciosPesquisa.h"
#include "fiscal/documento/numeracaoFiscal.h"
#include "registers/estoque/funcaoMovimentarEstoque.h"

#include <QElapsedTimer>
#include <QSqlError>

#include <atomic>
#include <thread>

namespace {
using Tipo = MensagensRoteirizadas::Tipo;

class Status : public ComercioFixture
{
protected:
    void SetUp() override
    {
        ComercioFixture::SetUp();
        verificarNumeracaoFiscal(banco());
        produto("1");
        produto("2", "E1", 1, 0); // no stock control
    }
    void TearDown() override
    {
        limparGanchos();
        ComercioFixture::TearDown();
    }
    int ativos(const QString& doc)
    {
        return valor("SELECT COUNT(*) FROM \"estoques\" e JOIN \"comerciositens\" l ON l.\"id\" = e.\"id\" "
                     "WHERE l.\"comercioid\" = ? AND e.\"status\" = 1",
                     {doc})
            .toInt();
    }
    int movimentos(const QString& doc)
    {
        return valor("SELECT COUNT(*) FROM \"estoques\" e JOIN \"comerciositens\" l ON l.\"id\" = e.\"id\" "
                     "WHERE l.\"comercioid\" = ?",
                     {doc})
            .toInt();
    }
};
}

namespace {
// This station's messages, with a second station's change made the moment this one asks its
// question: between what the question read of the sale and the write after the answer.
class PerguntaComOutraEstacao final : public Mensagens
{
public:
    PerguntaComOutraEstacao(Mensagens& base, std::function<void()> mudanca)
        : m_base(base)
        , m_mudanca(std::move(mudanca))
    {
        instalarMensagens(this);
    }
    ~PerguntaComOutraEstacao() override { instalarMensagens(&m_base); }
    void informar(const QString& t) override { m_base.informar(t); }
    void avisar(const QString& t) override { m_base.avisar(t); }
    void erro(const QString& t) override { m_base.erro(t); }
    bool confirmar(const QString& t) override
    {
        if (m_mudanca) std::exchange(m_mudanca, {})();
        return m_base.confirmar(t);
    }
    bool perguntarTexto(const QString& titulo, const QString& rotulo, QString& valor, bool senha) override
    {
        return m_base.perguntarTexto(titulo, rotulo, valor, senha);
    }

private:
    Mensagens& m_base;
    std::function<void()> m_mudanca;
};
}

// Every check runs before any stock moves: a refused document keeps its status and has no
// movement. The tolerance is five cents for sales and purchases only.
TEST_F(Status, FinalizarVerificaAntesDoEstoque)
{
    const struct Caso
    {
        const char* nome;
        int tipo;
        double linha; // 0: no line
        double pago;  // 0: no entry
        QVariant imovel;
        QString imovelEscolhido;
        const char* aviso; // nullptr: finalised
        ResultadoComercio resultado;
        const char* forma = "DINHEIRO"; // of the entry
        double troco = 0;               // its change row
    } casos[] = {
        {"pago com 4 centavos a menos", kTipoComercioVenda, 100, 99.96, "M1", {}, nullptr, ResultadoComercio::Concluido},
        {"pago com 5 centavos a menos", kTipoComercioVenda, 100, 99.95, "M1", {}, nullptr, ResultadoComercio::Concluido},
        {"pago com 6 centavos a menos", kTipoComercioVenda, 100, 99.94, "M1", {}, "concluir os lançamentos",
         ResultadoComercio::PagamentoPendente},
        {"compra sem pagamento", kTipoComercioCompra, 50, 0, "M1", {}, "concluir os lançamentos",
         ResultadoComercio::PagamentoPendente},
        {"solicitação sem pagamento", kTipoComercioPedidoCompra, 50, 0, "M1", {}, nullptr, ResultadoComercio::Concluido},
        {"saída de itens", kTipoComercioConsumo, 50, 0, "M1", {}, nullptr, ResultadoComercio::Concluido},
        {"só lançamentos", kTipoComercioVenda, 0, 10, "M1", {}, nullptr, ResultadoComercio::Concluido},
        // Below zero it would pass the payment check unpaid and take stock back.
        {"venda com total negativo", kTipoComercioVenda, -15, 0, "M1", {}, "não pode ser negativo",
         ResultadoComercio::TotalNegativo},
        {"sem itens nem lançamentos", kTipoComercioOrcamento, 0, 0, "M1", {}, "adicionar itens",
         ResultadoComercio::SemItens},
        {"sem imóvel e nenhum escolhido", kTipoComercioConsumo, 50, 0, "", {}, "informar o imóvel",
         ResultadoComercio::SemImovel},
        {"sem imóvel e um escolhido", kTipoComercioConsumo, 50, 0, QVariant(QMetaType(QMetaType::QString)), "M2",
         "informar o imóvel", ResultadoComercio::Concluido},
        // Cash above the total is the customer's change once it is booked as change (a line
        // removed after the payment leaves an excess nobody handed back); a card's excess is
        // money charged for nothing.
        {"pago a mais em cartão", kTipoComercioVenda, 100, 100.06, "M1", {}, "mais do que o seu total",
         ResultadoComercio::PagoAcimaCartao, "CARTÃO DE CRÉDITO"},
        {"cartão a mais dentro da tolerância", kTipoComercioVenda, 100, 100.05, "M1", {}, nullptr,
         ResultadoComercio::Concluido, "CARTÃO DE DÉBITO"},
        {"pago a mais em dinheiro sem troco", kTipoComercioVenda, 50, 120, "M1", {},
         "Os pagamentos da venda (R$ 120,00) passam o seu total (R$ 50,00) em R$ 70,00 sem troco lançado",
         ResultadoComercio::PagoAcima},
        {"pago a mais em dinheiro com o troco", kTipoComercioVenda, 50, 120, "M1", {}, nullptr, ResultadoComercio::Concluido,
         "DINHEIRO", 70},
        {"dinheiro a mais dentro da tolerância", kTipoComercioVenda, 50, 50.05, "M1", {}, nullptr, ResultadoComercio::Concluido},
    };
    int n = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const QString id = QString("c%1").arg(++n);
        documento(id, c.tipo, 0, c.imovel);
        if (c.linha != 0) {
            linhaDoc(id + "a", id, "p1", 2, c.linha, c.linha);
            linhaDoc(id + "b", id, "p2", 1, 0, 0); // not stock-controlled
        }
        if (c.pago > 0) {
            lancamento(id + "f", id,
                       c.tipo == kTipoComercioCompra ? kOperacaoDebito : kOperacaoCredito, c.pago);
            executar("UPDATE \"lancamentos\" SET \"formadepagamento\" = ? WHERE \"id\" = ?", {c.forma, id + "f"});
        }
        if (c.troco > 0) lancamento(id + "t", id, kOperacaoDebito, c.troco);
        if (c.aviso) msgs->esperar(Tipo::Avisar, c.aviso);
        OpcoesFinalizar o;
        o.escolherImovel = [&] { return c.imovelEscolhido; };
        EXPECT_EQ(finalizarComercio(id, o), c.resultado);
        msgs->verificarConsumidas();
        const QVariantMap d = doc(id);
        const bool finalizado = c.resultado == ResultadoComercio::Concluido;
        EXPECT_EQ(d["status"].toInt(), finalizado ? 1 : 0);
        EXPECT_EQ(d["fechamento"].isNull(), !finalizado);
        const bool movimenta = finalizado && c.linha > 0 && c.tipo != kTipoComercioPedidoCompra;
        EXPECT_EQ(movimentos(id), movimenta ? 1 : 0);
        EXPECT_EQ(ativos(id), movimenta ? 1 : 0);
        if (movimenta && !c.imovelEscolhido.isEmpty())
            EXPECT_EQ(valor("SELECT \"imovelid\" FROM \"estoques\" WHERE \"id\" = ?", {id + "a"}).toString(),
                      c.imovelEscolhido);
    }
}

// A sale is finished only when paid by what the finish's own transaction reads, on every path
// that finishes one: an order of R$ 30,00 from a phone that lands on a tab of R$ 50,00 paid
// R$ 50,00 before the finish commits (while the property question is open, or right before
// the finish an invoice leads to or a server's) leaves it open, its stored total its lines; paid the
// R$ 80,00, each path finishes it.
TEST_F(Status, VendaSoFinalizaPagaEmTodoCaminho)
{
    criarTabelasTeste(banco(), {"itensinsumos", "configuracoes"});
    const auto servidor = [&](const QString& id, double tolerancia) {
        FechamentoVendaPaga r = FechamentoVendaPaga::NaoAberta;
        QString erro;
        EXPECT_TRUE(Transacao{}.executar(banco(), [&](QSqlDatabase& t, QString* m) {
            return fecharVendaPagaNaTransacao(t, id, tolerancia, &r, m);
        }, &erro)) << erro.toStdString();
        return r == FechamentoVendaPaga::Fechada ? ResultadoComercio::Concluido : ResultadoComercio::PagamentoPendente;
    };
    const struct Caminho
    {
        const char* nome;
        bool perguntaImovel; // the sale has no property: the window's and the counter's question
        std::function<ResultadoComercio(const QString&)> finalizar;
    } caminhos[] = {
        {"janela, com a pergunta do imóvel", true,
         [&](const QString& id) {
             OpcoesFinalizar o;
             o.escolherImovel = [&, id] {
                 pedidoDoCelular(id, 30, "p2");
                 return QString("M2");
             };
             return finalizarComercio(id, o);
         }},
        {"antes da nota fiscal", false,
         [&](const QString& id) {
             pedidoDoCelular(id, 30, "p2");
             OpcoesFinalizar o;
             o.tolerancia = kToleranciaNotaFiscal;
             return finalizarComercio(id, o);
         }},
        {"pagamento pelo Zambrel", false,
         [&](const QString& id) {
             pedidoDoCelular(id, 30, "p2");
             return servidor(id, kToleranciaQuitacaoBalcao);
         }},
        {"pagamento pelo Velmora", false,
         [&](const QString& id) {
             pedidoDoCelular(id, 30, "p2");
             return servidor(id, kToleranciaQuitacaoDocumento);
         }},
    };
    int n = 0;
    for (const Caminho& c : caminhos) {
        for (const double pago : {50.0, 80.0}) {
            SCOPED_TRACE(std::string(c.nome) + (pago < 80 ? ", pago antes do pedido" : ", pago com o pedido"));
            const QString id = QString("v%1").arg(++n);
            documento(id, kTipoComercioVenda, 0, c.perguntaImovel ? QVariant(QMetaType(QMetaType::QString)) : QVariant("M1"));
            linhaDoc(id + "a", id, "p1", 1, 50);
            ASSERT_TRUE(gravarTotaisComercio(banco(), id));
            lancamento(id + "f", id, kOperacaoCredito, pago);
            const bool pagoTudo = pago >= 80;
            if (c.perguntaImovel) msgs->esperar(Tipo::Avisar, "informar o imóvel");
            if (!pagoTudo && !QString(c.nome).startsWith("pagamento")) msgs->esperar(Tipo::Avisar, "concluir os lançamentos");
            EXPECT_EQ(c.finalizar(id), pagoTudo ? ResultadoComercio::Concluido : ResultadoComercio::PagamentoPendente);
            msgs->verificarConsumidas();
            const QVariantMap d = doc(id);
            EXPECT_EQ(d["status"].toInt(), pagoTudo ? 1 : 0);
            EXPECT_DOUBLE_EQ(d["total"].toDouble(), 80);
            EXPECT_DOUBLE_EQ(d["subtotal"].toDouble(), 80);
            EXPECT_EQ(ativos(id), pagoTudo ? 1 : 0);
        }
    }
}

// A station stopped in the middle of a write to a sale holds its row: another station's finish,
// totals, line read at the counter, line removal, phone order and counter adjustments are each
// told in a few seconds that the sale is busy, write nothing, and go through once the first one
// lets go.
TEST_F(Status, VendaPresaPorOutraEstacaoAvisaEmPoucosSegundos)
{
    criarTabelasTeste(banco(), {"itensinsumos", "configuracoes"});
    documento("v1", kTipoComercioVenda);
    linhaDoc("l1", "v1", "p1", 1, 10);
    lancamento("f1", "v1", kOperacaoCredito, 10);
    ASSERT_TRUE(gravarTotaisComercio(banco(), "v1"));
    std::atomic<bool> tomou{false}, soltar{false};
    std::thread parada([&] {
        QString erro;
        Transacao{}.executar(formBanco().Banco(), [&](QSqlDatabase& db, QString* motivo) {
            if (!atualizarLinha(db, "comercios", "v1", {{"obs", "ESCREVENDO"}}, motivo)) return false;
            tomou = true;
            while (!soltar) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            return true;
        }, &erro);
    });
    while (!tomou) std::this_thread::yield();
    const struct Caminho
    {
        const char* nome;
        std::function<bool(QString*)> escrever; // true when it wrote
    } caminhos[] = {
        {"finalização",
         [&](QString* erro) {
             msgs->esperar(Tipo::Avisar, mensagemVendaOcupada());
             const bool r = finalizarComercio("v1") == ResultadoComercio::Concluido;
             msgs->verificarConsumidas();
             *erro = mensagemVendaOcupada();
             return r;
         }},
        {"totais",
         [&](QString* erro) {
             return Transacao{}.executar(banco(), [&](QSqlDatabase& t, QString* m) { return gravarTotaisComercio(t, "v1", {}, m); },
                                         erro);
         }},
        {"linha lida no balcão",
         [&](QString* erro) {
             return comercioIncluirLinha({.comercioId = "v1", .itemId = "i1", .quantidade = 1}, erro) == ResultadoLinha::Gravada;
         }},
        {"linha removida", [&](QString* erro) { return removerLinhaComercio("v1", "l1", erro) == ResultadoLinha::Gravada; }},
        {"ajustes do balcão", [&](QString* erro) { return pdvGravarAjustes("v1", 1, 0, 0, 0, erro); }},
    };
    for (const Caminho& c : caminhos) {
        SCOPED_TRACE(c.nome);
        QElapsedTimer espera;
        espera.start();
        QString erro;
        EXPECT_FALSE(c.escrever(&erro));
        EXPECT_EQ(erro, mensagemVendaOcupada());
        const qint64 ms = espera.elapsed();
        EXPECT_GE(ms, kEsperaLinhaOcupadaMs - 1500); // the server counts its wait in whole seconds
        EXPECT_LT(ms, kEsperaLinhaOcupadaMs + 10000); // a few seconds, with room for a loaded machine
    }
    soltar = true;
    parada.join();
    const QVariantMap d = doc("v1");
    EXPECT_EQ(d["status"].toInt(), 0);
    EXPECT_DOUBLE_EQ(d["desconto"].toDouble(), 0);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM \"comerciositens\" WHERE \"comercioid\" = 'v1' AND \"status\" = 1").toInt(), 1);
    EXPECT_EQ(finalizarComercio("v1"), ResultadoComercio::Concluido);
}

// A fee change that would restate a tab another station holds changes nothing, and says so
// naming that tab: the fee stays what it was for every tab, and goes through once it is let go.
TEST_F(Status, TaxaRecusadaPorComandaPresaNomeiaAComanda)
{
    criarTabelasTeste(banco(), {"itensinsumos", "configuracoes"});
    documento("v1", kTipoComercioVenda);
    documento("v2", kTipoComercioVenda);
    executar("UPDATE \"comercios\" SET \"comanda\" = CASE \"id\" WHEN 'v1' THEN 7 ELSE 8 END");
    linhaDoc("l1", "v1", "p1", 1, 10);
    linhaDoc("l2", "v2", "p1", 1, 20);
    ASSERT_TRUE(gravarTaxaServico({false, true, "10", ""}));
    ASSERT_DOUBLE_EQ(doc("v1")["servico"].toDouble(), 1);
    std::atomic<bool> tomou{false}, soltar{false};
    std::thread parada([&] {
        Transacao{.tentativas = 1}.executar(formBanco().Banco(), [&](QSqlDatabase& db, QString* motivo) {
            if (!atualizarLinha(db, "comercios", "v1", {{"obs", "ESCREVENDO"}}, motivo)) return false;
            tomou = true;
            while (!soltar) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            return false;
        });
    });
    while (!tomou) std::this_thread::yield();
    const QString mensagem = mensagemTaxaNaoAlterada(7, "v1");
    EXPECT_TRUE(mensagem.startsWith("A taxa de serviço não foi alterada: a comanda 7 está sendo alterada por outra estação"))
        << mensagem.toStdString();
    msgs->esperar(Tipo::Avisar, mensagem);
    EXPECT_FALSE(gravarTaxaServico({false, true, "20", ""}));
    msgs->verificarConsumidas();
    soltar = true;
    parada.join();
    EXPECT_EQ(lerTaxaServico().valor, "10");
    EXPECT_DOUBLE_EQ(doc("v1")["servico"].toDouble(), 1);
    EXPECT_DOUBLE_EQ(doc("v2")["servico"].toDouble(), 2);
    ASSERT_TRUE(gravarTaxaServico({false, true, "20", ""}));
    EXPECT_DOUBLE_EQ(doc("v1")["servico"].toDouble(), 2);
    EXPECT_DOUBLE_EQ(doc("v2")["servico"].toDouble(), 4);
}

// Status and stock pass are one write: a failing stock pass leaves the document open.
TEST_F(Status, FinalizarComEstoqueFalhandoNaoMudaNada)
{
    documento("c1", kTipoComercioConsumo);
    linhaDoc("l1", "c1", "p1", 1, 10, 10);
    executar("DROP TABLE \"estoques\"");
    msgs->esperar(Tipo::Erro, "finalizar a negociação; nada foi alterado");
    EXPECT_EQ(finalizarComercio("c1"), ResultadoComercio::Falhou);
    EXPECT_EQ(doc("c1")["status"].toInt(), 0);
    EXPECT_TRUE(doc("c1")["fechamento"].isNull());
}

TEST_F(Status, FinalizarPedePermissaoEDocumentoAberto)
{
    documento("c1", kTipoComercioConsumo);
    linhaDoc("l1", "c1", "p1", 1, 10, 10);
    SessaoGlobal.usuarioId = "FUNC";
    msgs->esperar(Tipo::Avisar, "\"Finalizar Saída de Itens\"");
    EXPECT_EQ(finalizarComercio("c1"), ResultadoComercio::Recusado);
    ASSERT_TRUE(gravarPermissao("FUNC", "Finalizar Saída de Itens", true));
    EXPECT_EQ(finalizarComercio("c1"), ResultadoComercio::Concluido);
    msgs->esperar(Tipo::Avisar, "não está aberta");
    EXPECT_EQ(finalizarComercio("c1"), ResultadoComercio::Ignorado);
    EXPECT_EQ(movimentos("c1"), 1);
}

// "No" changes nothing and offers no invoice; "Yes" offers the invoice cancellation first, and
// the sale and its movements are cancelled only when the invoice's cancellation was confirmed.
TEST_F(Status, CancelarSoDepoisDaNotaCancelada)
{
    documento("c1", kTipoComercioVenda, 0, "M1", "3524");
    linhaDoc("l1", "c1", "p1", 1, 10, 10);
    lancamento("f1", "c1", kOperacaoCredito, 10);
    ASSERT_EQ(finalizarComercio("c1"), ResultadoComercio::Concluido);
    QStringList chamadas;
    bool confirmada = false;
    ganchosVendas().cancelarNotaFiscal = [&](const QString& id, const QString& chave, const std::function<void()>& aoConfirmar) {
        chamadas << id + ":" + chave + ":" + doc("c1")["status"].toString();
        // The window runs it as soon as the authority confirmed, before it is closed.
        if (confirmada) aoConfirmar();
        return confirmada ? SituacaoNotaVenda::Cancelada : SituacaoNotaVenda::Autorizada;
    };

    msgs->esperar(Tipo::Confirmar, "Tem certeza cancelar esta Negociação?", false);
    EXPECT_EQ(cancelarComercio("c1"), ResultadoComercio::Recusado);
    msgs->verificarConsumidas();
    EXPECT_TRUE(chamadas.isEmpty());

    // The tax authority did not confirm: the sale stays finalised with its stock out.
    msgs->esperar(Tipo::Confirmar, "Tem certeza cancelar", true)
        .esperar(Tipo::Informar, "A nota fiscal será cancelada primeiro, e a Negociação com ela")
        .esperar(Tipo::Avisar, "não foi cancelada, pois o cancelamento da nota fiscal não foi confirmado");
    EXPECT_EQ(cancelarComercio("c1"), ResultadoComercio::Recusado);
    msgs->verificarConsumidas();
    EXPECT_EQ(chamadas, QStringList{"c1:3524:1"});
    EXPECT_EQ(doc("c1")["status"].toInt(), 1);
    EXPECT_EQ(ativos("c1"), 1);

    confirmada = true;
    msgs->esperar(Tipo::Confirmar, "Tem certeza cancelar", true)
        .esperar(Tipo::Informar, "Existe uma Nota Fiscal Emitida")
        .esperar(Tipo::Informar, "Pedido cancelado com sucesso!\r\rATENÇÃO: os lançamentos financeiros confirmados desta "
                                 "venda (R$ 10,00) continuam no caixa e contam no saldo esperado do fechamento.\rPara "
                                 "cancelá-los, abra a venda e use \"Cancelar Lançamento...\" na aba Financeiro.");
    EXPECT_EQ(cancelarComercio("c1"), ResultadoComercio::Concluido);
    msgs->verificarConsumidas();
    EXPECT_EQ(doc("c1")["status"].toInt(), -1);
    EXPECT_EQ(movimentos("c1"), 1);
    EXPECT_EQ(ativos("c1"), 0);

    // Without the fiscal module nothing can confirm the invoice's cancellation.
    ganchosVendas().cancelarNotaFiscal.limpar();
    documento("c2", kTipoComercioVenda, 0, "M1", "3525");
    msgs->esperar(Tipo::Confirmar, "Tem certeza cancelar", true)
        .esperar(Tipo::Informar, "Existe uma Nota Fiscal Emitida")
        .esperar(Tipo::Avisar, "documentos fiscais não estão disponíveis nesta instalação");
    EXPECT_EQ(cancelarComercio("c2"), ResultadoComercio::Recusado);
    msgs->verificarConsumidas();
    EXPECT_EQ(doc("c2")["status"].toInt(), 0);
}

// A cancellation whose invoice's part was sent and not answered (or whose program ended before
// the sale followed) leaves its mark; the next start or opening settles it by the invoice's
// situation. A sale whose invoice is known cancelled is cancelled without a second cancellation.
TEST_F(Status, CancelamentoComNotaPelaMetadeConcluidoPelaSituacaoDaNota)
{
    const struct
    {
        const char* id;
        SituacaoNotaVenda situacao;
        int status;
        int marcas;
    } casos[] = {
        {"cancelada", SituacaoNotaVenda::Cancelada, -1, 0},
        {"autorizada", SituacaoNotaVenda::Autorizada, 1, 0},
        {"incerta", SituacaoNotaVenda::Incerta, 1, 1},
    };
    int chamadas = 0;
    ganchosVendas().cancelarNotaFiscal = [&](const QString&, const QString&, const std::function<void()>&) {
        ++chamadas;
        return SituacaoNotaVenda::Incerta;
    };
    SituacaoNotaVenda situacao = SituacaoNotaVenda::Autorizada;
    QStringList consultas;
    ganchosVendas().situacaoNotaFiscal = [&](const QString& chave, bool consultar) {
        if (consultar) consultas << chave;
        return consultar ? situacao : SituacaoNotaVenda::Autorizada;
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(k.id);
        const QString id = k.id;
        documento(id, kTipoComercioVenda, 0, "M1", "chave-" + id);
        linhaDoc("l" + id, id, "p1", 1, 10, 10);
        lancamento("f" + id, id, kOperacaoCredito, 10);
        ASSERT_EQ(finalizarComercio(id), ResultadoComercio::Concluido);
        msgs->esperar(Tipo::Confirmar, "Tem certeza cancelar", true)
            .esperar(Tipo::Informar, "Existe uma Nota Fiscal Emitida")
            .esperar(Tipo::Avisar, "Se a SEFAZ registrar o cancelamento, a Negociação será cancelada quando for aberta");
        EXPECT_EQ(cancelarComercio(id, true), ResultadoComercio::Recusado);
        msgs->verificarConsumidas();
        EXPECT_EQ(doc(id)["status"].toInt(), 1);

        situacao = k.situacao;
        consultas.clear();
        const ResumoCancelamentosComNota r = concluirCancelamentosComNota(id);
        EXPECT_EQ(consultas, QStringList{"chave-" + id});
        EXPECT_EQ(r.concluidos, k.status == -1 ? 1 : 0);
        EXPECT_EQ(doc(id)["status"].toInt(), k.status);
        EXPECT_EQ(ativos(id), k.status == -1 ? 0 : 1);
        // The mark kept what the sale's own cancellation was asked with: its entries too.
        EXPECT_EQ(valor("SELECT COUNT(*) FROM \"lancamentos\" WHERE \"comercioid\" = ? AND \"status\" = -1", {id}).toInt(),
                  k.status == -1 ? 1 : 0);
        EXPECT_EQ(valor("SELECT COUNT(*) FROM \"fiscalcancelamentos\" WHERE \"comercioid\" = ?", {id}).toInt(), k.marcas);
    }
    EXPECT_EQ(chamadas, 3);
    EXPECT_TRUE(textoCancelamentosComNota(concluirCancelamentosComNota()).contains("1 negociação(ões) aguarda(m)"));

    // Its invoice already cancelled (from the invoices' explorer): no second cancellation.
    ganchosVendas().situacaoNotaFiscal = [](const QString&, bool) { return SituacaoNotaVenda::Cancelada; };
    documento("ja", kTipoComercioVenda, 0, "M1", "chave-ja");
    linhaDoc("lja", "ja", "p1", 1, 10, 10);
    lancamento("fja", "ja", kOperacaoCredito, 10);
    ASSERT_EQ(finalizarComercio("ja"), ResultadoComercio::Concluido);
    msgs->esperar(Tipo::Confirmar, "Tem certeza cancelar", true)
        .esperar(Tipo::Informar, "já foi cancelada: a Negociação será cancelada sem um novo cancelamento da nota")
        .esperar(Tipo::Informar, "Pedido cancelado com sucesso!");
    EXPECT_EQ(cancelarComercio("ja"), ResultadoComercio::Concluido);
    msgs->verificarConsumidas();
    EXPECT_EQ(chamadas, 3);
    EXPECT_EQ(doc("ja")["status"].toInt(), -1);
}

// An open document cancelled is recalculated first; its lines get cancelled movements.
TEST_F(Status, CancelarAbertoEReabrir)
{
    documento("c1", kTipoComercioConsumo);
    linhaDoc("l1", "c1", "p1", 3, 0, 12);
    msgs->esperar(Tipo::Confirmar, "Tem certeza cancelar", true).esperar(Tipo::Informar, "cancelado com sucesso");
    EXPECT_EQ(cancelarComercio("c1"), ResultadoComercio::Concluido);
    EXPECT_FALSE(msgs->houve("lançamentos financeiros")); // nothing was paid: nothing stays
    EXPECT_DOUBLE_EQ(doc("c1")["total"].toDouble(), 12);
    EXPECT_EQ(movimentos("c1"), 1);
    EXPECT_EQ(ativos("c1"), 0);
    EXPECT_DOUBLE_EQ(*obterSaldoEstoque("p1"), 0);

    msgs->esperar(Tipo::Confirmar, "reabrir", false);
    EXPECT_EQ(reabrirComercio("c1"), ResultadoComercio::Recusado);
    EXPECT_EQ(doc("c1")["status"].toInt(), -1);
    msgs->esperar(Tipo::Confirmar, "reabrir", true).esperar(Tipo::Informar, "Pedido reaberto com sucesso!");
    EXPECT_EQ(reabrirComercio("c1"), ResultadoComercio::Concluido);
    msgs->verificarConsumidas();
    EXPECT_EQ(doc("c1")["status"].toInt(), 0);
    EXPECT_EQ(ativos("c1"), 1);
    EXPECT_DOUBLE_EQ(*obterSaldoEstoque("p1"), -3);
    EXPECT_EQ(reabrirComercio("c1"), ResultadoComercio::Ignorado);
}

// A sale whose invoice attempt is not settled is reopened only after the operator read why
// it matters: an authorisation that comes later will not land on the reopened sale. A settled
// attempt (authorised, its number spent) asks the usual question.
TEST_F(Status, ReabrirVendaComNotaSemRespostaPerguntaOMotivo)
{
    documento("r1", kTipoComercioVenda, kStatusComercioFinalizado);
    linhaDoc("r1l", "r1", "p1", 1, 10);
    executar("INSERT INTO \"fiscaltentativas\" (\"id\", \"modelo\", \"serie\", \"numero\", \"codigo\", \"comercioid\", "
             "\"situacao\") VALUES ('t1', 65, 1, 42, 7, 'r1', 0)");
    msgs->esperar(Tipo::Confirmar, "A nota fiscal N°42 desta Negociação foi tentada e ainda não foi confirmada", false);
    EXPECT_EQ(reabrirComercio("r1"), ResultadoComercio::Recusado);
    EXPECT_EQ(doc("r1")["status"].toInt(), kStatusComercioFinalizado);
    msgs->esperar(Tipo::Confirmar, "não receberá essa nota", true).esperar(Tipo::Informar, "Pedido reaberto com sucesso!");
    EXPECT_EQ(reabrirComercio("r1"), ResultadoComercio::Concluido);
    EXPECT_EQ(doc("r1")["status"].toInt(), kStatusComercioAberto);
    msgs->verificarConsumidas();

    executar("UPDATE \"comercios\" SET \"status\" = 1 WHERE \"id\" = 'r1'");
    executar("UPDATE \"fiscaltentativas\" SET \"situacao\" = 2 WHERE \"id\" = 't1'");
    msgs->esperar(Tipo::Confirmar, "Tem certeza que deseja reabrir", false);
    EXPECT_EQ(reabrirComercio("r1"), ResultadoComercio::Recusado);
    msgs->verificarConsumidas();
}

// An open quote becomes a sale with its id, lines and entries; a closed one stays as it is,
// since a sale is finished only by the finish (its right, payment and checks).
// A tab holds one open sale: a finished sale of the tab reopened, or a quote on it turned into
// a sale, while the tab has another open sale is refused and told; with the tab free it is done.
TEST_F(Status, ReabrirOuTransformarSoComAComandaLivre)
{
    const struct
    {
        const char* caso;
        int tipo, status;
        bool outraAberta;
        const char* pergunta;
        const char* aviso; // empty: done
    } casos[] = {
        {"reabrir com outra venda na comanda", kTipoComercioVenda, kStatusComercioFinalizado, true, "reabrir",
         "A Negociação não foi reaberta: a comanda 7 já tem uma venda aberta."},
        {"reabrir com a comanda livre", kTipoComercioVenda, kStatusComercioFinalizado, false, "reabrir", ""},
        {"transformar com outra venda na comanda", kTipoComercioOrcamento, kStatusComercioAberto, true, "transformar",
         "O Orçamento não foi transformado em Venda: a comanda 7 já tem uma venda aberta."},
        {"transformar com a comanda livre", kTipoComercioOrcamento, kStatusComercioAberto, false, "transformar", ""},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(k.caso);
        executar("DELETE FROM \"comercios\"");
        documento("d", k.tipo, k.status);
        if (k.outraAberta) documento("atual", kTipoComercioVenda);
        executar("UPDATE \"comercios\" SET \"comanda\" = 7");
        msgs->esperar(Tipo::Confirmar, k.pergunta, true);
        if (*k.aviso) msgs->esperar(Tipo::Avisar, k.aviso);
        else if (k.tipo == kTipoComercioVenda) msgs->esperar(Tipo::Informar, "Pedido reaberto com sucesso!");
        if (k.tipo == kTipoComercioVenda) reabrirComercio("d");
        else converterComercio("d");
        msgs->verificarConsumidas();
        const QVariantMap d = doc("d");
        EXPECT_EQ(d["status"].toInt(), *k.aviso ? k.status : kStatusComercioAberto);
        EXPECT_EQ(d["tipo"].toInt(), *k.aviso ? k.tipo : kTipoComercioVenda);
        EXPECT_EQ(valor("SELECT COUNT(*) FROM \"comercios\" WHERE \"comanda\" = 7 AND \"status\" = 0 AND \"tipo\" = 0").toInt(), 1);
    }
}

TEST_F(Status, Converter)
{
    documento("o1", kTipoComercioOrcamento);
    linhaDoc("l1", "o1", "p1", 1, 10, 4);
    msgs->esperar(Tipo::Confirmar, "transformar este Orçamento em uma Venda", false);
    EXPECT_EQ(converterComercio("o1"), -1);
    msgs->esperar(Tipo::Confirmar, "transformar este Orçamento em uma Venda", true);
    EXPECT_EQ(converterComercio("o1"), kTipoComercioVenda);
    EXPECT_EQ(doc("o1")["tipo"].toInt(), kTipoComercioVenda);
    EXPECT_EQ(doc("o1")["sincronizado"].toInt(), 0);
    EXPECT_EQ(movimentos("o1"), 0);

    documento("o2", kTipoComercioPedidoCompra);
    linhaDoc("l2", "o2", "p1", 2, 0, 8);
    msgs->esperar(Tipo::Confirmar, "transformar esta Solicitação em uma Compra", true);
    EXPECT_EQ(converterComercio("o2"), kTipoComercioCompra);
    EXPECT_EQ(movimentos("o2"), 0);

    for (const int status : {kStatusComercioFinalizado, kStatusComercioCancelado}) {
        SCOPED_TRACE(status);
        const QString id = QString("f%1").arg(status + 1);
        documento(id, kTipoComercioOrcamento, status);
        linhaDoc("l" + id, id, "p1", 3, 30, 9);
        msgs->esperar(Tipo::Avisar, "Somente uma negociação aberta pode ser transformada");
        EXPECT_EQ(converterComercio(id), -1);
        EXPECT_EQ(doc(id)["tipo"].toInt(), kTipoComercioOrcamento);
        EXPECT_EQ(movimentos(id), 0);
    }

    documento("v1", kTipoComercioVenda);
    EXPECT_EQ(converterComercio("v1"), -1);
    msgs->verificarConsumidas();
}

TEST_F(Status, MarcarParaEnvio)
{
    documento("c1", kTipoComercioVenda);
    marcarComercioParaEnvio("c1");
    EXPECT_EQ(doc("c1")["sincronizado"].toInt(), 0);
    EXPECT_FALSE(doc("c1")["dataupdate"].isNull());
    marcarComercioParaEnvio("nenhum"); // swallowed
}

TEST_F(Status, CaixaSelecionado)
{
    EXPECT_TRUE(verificarCaixaSelecionado()); // the administrator
    SessaoGlobal.usuarioId = "FUNC";
    SessaoGlobal.caixaId = "CX0";
    EXPECT_TRUE(verificarCaixaSelecionado());
    SessaoGlobal.caixaId.clear();
    msgs->esperar(Tipo::Avisar, "Você precisa escolher um Caixa");
    EXPECT_FALSE(verificarCaixaSelecionado()); // no chooser installed
    ganchosVendas().escolherCaixa = [] { return QString(); };
    msgs->esperar(Tipo::Avisar, "Você precisa escolher um Caixa");
    EXPECT_FALSE(verificarCaixaSelecionado());
    ganchosVendas().escolherCaixa = [] { return QString("CX1"); };
    EXPECT_TRUE(verificarCaixaSelecionado());
    EXPECT_EQ(SessaoGlobal.caixaId, "CX1");
    msgs->verificarConsumidas();
}

// Receivables of every company, each paid at most its own value by active settling entries.
TEST_F(Status, DebitoELimite)
{
    pessoa("A", 50);
    lancamento("r1", "", kOperacaoContasReceber, 100, 1, {}, "A");
    lancamento("q1", "", kOperacaoCredito, 30, 1, "r1");
    lancamento("q2", "", kOperacaoCredito, 90, 1, "r1");   // 120 paid on 100: capped
    lancamento("r2", "", kOperacaoContasReceber, 40, 1, {}, "A");
    lancamento("q3", "", kOperacaoCredito, 15, -1, "r2");  // cancelled: not paid
    lancamento("q4", "", kOperacaoCredito, 10, 1, "r2");
    lancamento("r3", "", kOperacaoContasReceber, 25, 0, {}, "A"); // pending receivable
    lancamento("r4", "", kOperacaoContasReceber, 20, 1, {}, "A");
    executar("UPDATE \"lancamentos\" SET \"empresaid\" = 'E2' WHERE \"id\" = 'r4'");
    const DebitoPessoa d = calcularDebitoPessoa("A");
    EXPECT_DOUBLE_EQ(d.debito, 50); // 0 + 30 + 20
    EXPECT_DOUBLE_EQ(d.limite, 50);

    pessoa("B", 500);
    EXPECT_DOUBLE_EQ(calcularDebitoPessoa("B").debito, 0);
    EXPECT_DOUBLE_EQ(calcularDebitoPessoa("B").limite, 500);
    EXPECT_DOUBLE_EQ(calcularDebitoPessoa("").limite, 0);
}

TEST_F(Status, AvisoDeLimite)
{
    using D = AvisoLimiteCredito::Destaque;
    pessoa("deve10limite100", 100);
    lancamento("r1", "", kOperacaoContasReceber, 10, 1, {}, "deve10limite100");
    pessoa("deve10semLimite", 0);
    lancamento("r2", "", kOperacaoContasReceber, 10, 1, {}, "deve10semLimite");
    pessoa("deve10limite10", 10);
    lancamento("r3", "", kOperacaoContasReceber, 10, 1, {}, "deve10limite10");
    pessoa("semDivida500", 500);
    pessoa("semNada", 0);
    const struct Caso
    {
        int tipo;
        QString pessoa;
        bool aplicavel;
        QString legenda;
        D destaque;
    } casos[] = {
        {kTipoComercioVenda, "deve10limite100", true, "AVISO: Contas a Receber: R$ 10,00 - Limite de Crédito: R$ 100,00",
         D::AbaixoDoLimite},
        {kTipoComercioVenda, "deve10semLimite", true, "AVISO: Contas a Receber: R$ 10,00 - Limite de Crédito: R$ 0,00",
         D::AcimaDoLimite},
        {kTipoComercioVenda, "deve10limite10", true, "AVISO: Contas a Receber: R$ 10,00 - Limite de Crédito: R$ 10,00",
         D::AcimaDoLimite},
        {kTipoComercioVenda, "semDivida500", true, "Limite de Crédito: R$ 500,00", D::Nenhum},
        {kTipoComercioVenda, "semNada", true, "Venda*", D::Nenhum},
        {kTipoComercioVenda, "", true, "Venda*", D::Nenhum},
        {kTipoComercioCompra, "deve10limite100", false, "", D::Nenhum},
    };
    for (const Caso& c : casos) {
        const AvisoLimiteCredito a = verificarLimiteCredito(c.tipo, c.pessoa);
        EXPECT_EQ(a.aplicavel, c.aplicavel) << c.pessoa.toStdString();
        EXPECT_EQ(a.legenda, c.legenda) << c.pessoa.toStdString();
        EXPECT_EQ(a.destaque, c.destaque) << c.pessoa.toStdString();
    }
}

// Each status change is decided on the sale as it stands in the transaction that writes it: a
// second station that finishes, invoices, cancels or reopens the sale after this one read it
// (while its question is open, or after the list or window was read) leaves the sale as that
// station made it, and this one's user is told why; nothing of the sale's stock or invoice moves.
TEST_F(Status, MudancaDeStatusDecididaNaVendaComoEstaAoGravar)
{
    criarTabelasTeste(banco(), {"fiscaloperacoes"});
    executar("INSERT INTO \"fiscaloperacoes\" (\"id\", \"finnfe\") VALUES ('venda', 1)");
    executar("INSERT INTO \"fiscaloperacoes\" (\"id\", \"finnfe\") VALUES ('devolucao', 4)");
    QSqlDatabase outra = QSqlDatabase::cloneDatabase(banco(), "segunda-estacao");
    ASSERT_TRUE(outra.open()) << outra.lastError().text().toStdString();
    QStringList notasEnviadas;
    std::function<void()> enquantoSefazCancela;
    ganchosVendas().cancelarNotaFiscal = [&](const QString& id, const QString&, const std::function<void()>& aoConfirmar) {
        notasEnviadas << id;
        if (enquantoSefazCancela) std::exchange(enquantoSefazCancela, {})();
        aoConfirmar();
        return SituacaoNotaVenda::Cancelada;
    };
    const auto perguntando = [&](const std::function<void()>& mudanca, const std::function<void()>& agir) {
        PerguntaComOutraEstacao m(*msgs, mudanca);
        agir();
    };
    const auto numerar = [&](const QString& id, QString* erro) {
        DadosChaveNFe d;
        d.cUF = "35";
        d.cnpj = "11222333000181";
        d.emissao = QDateTime(QDate(2026, 3, 2), QTime(10, 0));
        NumeroFiscal n;
        return reservarNumeroFiscal(banco(), id, d, 0, &n, erro);
    };
    using Mudanca = std::function<void()>;
    const struct Caminho
    {
        const char* nome;
        int status;           // the sale as this station read it
        const char* chave;
        const char* operacao;
        int statusOutra;      // what the second station made of it meanwhile
        const char* chaveOutra;
        const char* aviso;    // what this station's user is told (nullptr: nothing)
        std::function<void(const QString& id, const Mudanca& outra)> agir;
        bool grava = false;   // this station's change goes through (the sale as the second one left it)
        int statusFinal = 0;
        bool notaCancelada = false; // the authority was asked to cancel the sale's invoice
    } caminhos[] = {
        {"cancelar a venda que outra finalizou", 0, "", "venda", 1, "", "não foi cancelada, pois foi finalizada por outra estação",
         [&](const QString& id, const Mudanca& outra) {
             msgs->esperar(Tipo::Confirmar, "Tem certeza cancelar", true);
             perguntando(outra, [&] { EXPECT_EQ(cancelarComercio(id), ResultadoComercio::Recusado); });
         }},
        {"cancelar a venda que outra faturou", 0, "", "venda", 1, "35260311222333000181650010000000421000000070",
         "não foi cancelada, pois recebeu uma nota fiscal em outra estação",
         [&](const QString& id, const Mudanca& outra) {
             msgs->esperar(Tipo::Confirmar, "Tem certeza cancelar", true);
             perguntando(outra, [&] { EXPECT_EQ(cancelarComercio(id), ResultadoComercio::Recusado); });
         }},
        {"cancelar a venda que outra cancelou", 0, "", "venda", -1, "", "não foi cancelada, pois já foi cancelada por outra estação",
         [&](const QString& id, const Mudanca& outra) {
             msgs->esperar(Tipo::Confirmar, "Tem certeza cancelar", true);
             perguntando(outra, [&] { EXPECT_EQ(cancelarComercio(id, true), ResultadoComercio::Recusado); });
         }},
        {"cancelar com a nota a venda que outra reabriu", 1, "35260311222333000181650010000000431000000070", "venda", 0,
         "35260311222333000181650010000000431000000070", "não foi cancelada, pois foi reaberta por outra estação",
         [&](const QString& id, const Mudanca& outra) {
             msgs->esperar(Tipo::Confirmar, "Tem certeza cancelar", true).esperar(Tipo::Informar, "Existe uma Nota Fiscal Emitida");
             perguntando(outra, [&] { EXPECT_EQ(cancelarComercio(id), ResultadoComercio::Recusado); });
         }},
        {"cancelar com a nota a venda que outra reabriu enquanto a SEFAZ cancelava", 1,
         "35260311222333000181650010000000441000000070", "venda", 0, "35260311222333000181650010000000441000000070",
         "A nota fiscal foi cancelada, mas a Negociação não, pois foi reaberta por outra estação",
         [&](const QString& id, const Mudanca& outra) {
             msgs->esperar(Tipo::Confirmar, "Tem certeza cancelar", true).esperar(Tipo::Informar, "Existe uma Nota Fiscal Emitida");
             enquantoSefazCancela = outra;
             EXPECT_EQ(cancelarComercio(id), ResultadoComercio::Recusado);
             EXPECT_FALSE(cancelamentoComNotaPendente(id)); // nothing left to follow
         },
         false, 0, true},
        {"concluir na abertura o cancelamento da nota de uma venda que outra faturou de novo", 1,
         "35260311222333000181650010000000451000000070", "venda", 1, "35260311222333000181650010000000461000000070", nullptr,
         [&](const QString& id, const Mudanca& outra) {
             executar("INSERT INTO \"fiscalcancelamentos\" (\"comercioid\", \"chavenfe\", \"comlancamentos\", \"destino\") "
                      "VALUES (?, '35260311222333000181650010000000451000000070', 0, 0)",
                      {id});
             outra();
             ganchosVendas().situacaoNotaFiscal = [](const QString&, bool) { return SituacaoNotaVenda::Cancelada; };
             const ResumoCancelamentosComNota r = concluirCancelamentosComNota(id);
             ganchosVendas().situacaoNotaFiscal.limpar();
             EXPECT_EQ(r.concluidos + r.pendentes + r.novasNotas, 0);
             EXPECT_FALSE(cancelamentoComNotaPendente(id));
         }},
        {"cancelar todas as comandas com uma que outra finalizou", 0, "", "venda", 1, "", nullptr,
         [&](const QString& id, const Mudanca& outra) {
             documento(id + "b", kTipoComercioVenda);
             const QStringList lista{id + "b", id}; // as the tabs window listed them
             outra();
             QString erro;
             QStringList mantidas;
             EXPECT_TRUE(cancelarComerciosComLancamentos(banco(), lista, &erro, &mantidas)) << erro.toStdString();
             EXPECT_EQ(mantidas, QStringList{"Comanda 7: foi finalizada por outra estação"});
             EXPECT_EQ(doc(id + "b")["status"].toInt(), kStatusComercioCancelado); // the one still open
         }},
        {"excluir a cancelada que outra reabriu", -1, "", "venda", 0, "", "não foi excluído, pois a negociação foi reaberta",
         [&](const QString& id, const Mudanca& outra) {
             msgs->esperar(Tipo::Confirmar, "excluir Registro", true);
             perguntando(outra, [&] { EXPECT_EQ(removerComercioCancelado(id), ResultadoComercio::Ignorado); });
         }},
        {"reabrir a venda que outra cancelou", 1, "", "venda", -1, "", "não foi reaberta, pois já foi cancelada por outra estação",
         [&](const QString& id, const Mudanca& outra) {
             msgs->esperar(Tipo::Confirmar, "reabrir", true);
             perguntando(outra, [&] { EXPECT_EQ(reabrirComercio(id), ResultadoComercio::Recusado); });
         }},
        {"emitir de novo a nota da venda que outra reabriu", 1, "", "venda", 0, "", nullptr,
         [&](const QString& id, const Mudanca& outra) {
             outra(); // after the window showed it finished with its invoice pending
             QString erro;
             EXPECT_FALSE(numerar(id, &erro));
             EXPECT_EQ(erro, recusaVendaNaoFinalizada());
         }},
        // What the emission takes on purpose: a finished sale, and a return of goods issued open.
        {"emitir a nota da venda finalizada", 1, "", "venda", 1, "", nullptr,
         [&](const QString& id, const Mudanca& outra) {
             outra();
             QString erro;
             EXPECT_TRUE(numerar(id, &erro)) << erro.toStdString();
         },
         true, 1},
        {"emitir a nota de devolução aberta", 0, "", "devolucao", 0, "", nullptr,
         [&](const QString& id, const Mudanca& outra) {
             outra();
             QString erro;
             EXPECT_TRUE(numerar(id, &erro)) << erro.toStdString();
         },
         true, 0},
    };
    int n = 0;
    for (const Caminho& c : caminhos) {
        SCOPED_TRACE(c.nome);
        const QString id = QString("m%1").arg(++n);
        documento(id, kTipoComercioVenda, c.status, "M1", *c.chave ? QVariant(c.chave) : QVariant(QMetaType(QMetaType::QString)));
        executar("UPDATE \"comercios\" SET \"comanda\" = 7, \"operacaoid\" = ? WHERE \"id\" = ?", {c.operacao, id});
        linhaDoc(id + "l", id, "p1", 1, 10);
        ASSERT_TRUE(processarEstoque(id, c.status == kStatusComercioCancelado ? kStatusMovimentoCancelado : kStatusMovimentoAtivo));
        notasEnviadas.clear();
        const Mudanca mudanca = [&] {
            QSqlQuery q(outra);
            q.prepare("UPDATE \"comercios\" SET \"status\" = ?, \"chavenfe\" = ? WHERE \"id\" = ?");
            q.addBindValue(c.statusOutra);
            q.addBindValue(*c.chaveOutra ? QVariant(c.chaveOutra) : QVariant(QMetaType(QMetaType::QString)));
            q.addBindValue(id);
            EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
        };
        if (c.aviso) msgs->esperar(Tipo::Avisar, c.aviso);
        c.agir(id, mudanca);
        msgs->verificarConsumidas();
        const QVariantMap d = doc(id);
        EXPECT_EQ(d["status"].toInt(), c.grava ? c.statusFinal : c.statusOutra);
        EXPECT_EQ(d["chavenfe"].toString().trimmed(), QString(c.chaveOutra));
        EXPECT_EQ(notasEnviadas, c.notaCancelada ? QStringList{id} : QStringList{}); // no invoice cancelled unasked
        // The stock stands as the sale's status left it before this station acted.
        EXPECT_EQ(ativos(id), c.status == kStatusComercioCancelado ? 0 : 1);
        EXPECT_EQ(valor("SELECT COUNT(*) FROM \"fiscaltentativas\" WHERE \"comercioid\" = ?", {id}).toInt(), c.grava ? 1 : 0);
    }
    outra.close();
    outra = QSqlDatabase();
    QSqlDatabase::removeDatabase("segunda-estacao");
}

// A sale finished with its authorised document is never reopened under it: the question says
// so (its model, number and key) and offers the document's cancellation; "no" leaves the sale
// as it is, and once the authority cancels the document the sale, kept for a new one, reopens.
TEST_F(Status, ReabrirVendaComNotaSoDepoisDeCanceladaANota)
{
    const QString chave = "35260311222333000181650010000000041000000046";
    documento("vn", kTipoComercioVenda, 0, "M1", chave);
    linhaDoc("lvn", "vn", "p1", 1, 10, 10);
    lancamento("fvn", "vn", kOperacaoCredito, 10);
    ASSERT_EQ(finalizarComercio("vn"), ResultadoComercio::Concluido);
    executar("UPDATE \"comercios\" SET \"numeronfe\" = 4 WHERE \"id\" = 'vn'");
    ganchosVendas().situacaoNotaFiscal = [](const QString&, bool) { return SituacaoNotaVenda::Autorizada; };
    int canceladas = 0;
    ganchosVendas().cancelarNotaFiscal = [&](const QString&, const QString&, const std::function<void()>& aoConfirmar) {
        ++canceladas;
        aoConfirmar();
        return SituacaoNotaVenda::Cancelada;
    };
    ganchosVendas().desvincularNotaCancelada = [&](QSqlDatabase& db, const QString& id, int, QString* erro) {
        return atualizarLinha(db, "comercios", id, {{"chavenfe", QString()}}, erro);
    };
    msgs->esperar(Tipo::Confirmar, "Esta venda tem a NFC-e N° 4 autorizada (chave " + chave + ")", false);
    EXPECT_EQ(reabrirComercio("vn"), ResultadoComercio::Recusado);
    EXPECT_EQ(doc("vn")["status"].toInt(), kStatusComercioFinalizado);
    EXPECT_EQ(canceladas, 0);
    msgs->esperar(Tipo::Confirmar, "Deseja cancelar a nota fiscal agora e reabrir a venda?", true)
        .esperar(Tipo::Informar, "Pedido reaberto com sucesso!");
    EXPECT_EQ(reabrirComercio("vn"), ResultadoComercio::Concluido);
    msgs->verificarConsumidas();
    EXPECT_EQ(canceladas, 1);
    EXPECT_EQ(doc("vn")["status"].toInt(), kStatusComercioAberto);
    EXPECT_TRUE(doc("vn")["chavenfe"].toString().isEmpty());
    ganchosVendas().limpar();
}
