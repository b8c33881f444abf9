#include "core/data/conexao/transacaoBanco.h"
#include "core/data/funcaoCarimbo.h"
#include "core/records/registroBuffer.h"
#include "modules/hospedagem/funcaoOcupacoes.h"
#include "core/data/statusComercio.h"
#include "sales/documento/funcaoComercioStatus.h"
#include "sales/ganchosVendas.h"
#include "support/bancoTeste.h"
#include "support/esperarAte.h"
#include "support/fixtures.h"
#include "support/mensagensRoteirizadas.h"
#include "support/tabelasDeTeste.h"

#include "core/session/uVariaveisGlobais.h"

#include <atomic>
#include <thread>

namespace {
using Tipo = MensagensRoteirizadas::Tipo;

QDateTime em(int dia, int hora, int minuto) { return QDateTime(QDate(2026, 3, dia), QTime(hora, minuto)); }

class Ocupacoes : public BancoEmbutidoFixture
{
protected:
    void SetUp() override
    {
        BancoEmbutidoFixture::SetUp();
        criarTabelasTeste(banco(), {"ocupacoes", "ocupacoespessoas", "ocupacoestarifas", "comercios", "comerciositens",
                                    "lancamentos", "pessoas", "locais", "itens", "itensprecos", "estoques"});
        SessaoGlobal.empresaId = "E1";
        SessaoGlobal.usuarioId = "u1";
        for (const auto& [id, nome] : {std::pair{"p1", "ANA"}, {"p2", "BRUNO"}})
            executarSQL(banco(), "INSERT INTO \"pessoas\" (\"id\", \"nome\") VALUES (?, ?)", {id, nome});
        diaria = {"t1", "DIÁRIA", 100, kTempoDia, kCobrancaPorPessoa, kArredondarParaBaixo, "12:00"};
    }
    // From 10/03 14:00 to 12/03 13:30 by default: two days by the tariff by day.
    void ocupacao(const QString& id, int status, const QVariant& saida = em(12, 13, 30), double quantidade = 0)
    {
        executarSQL(banco(),
                    "INSERT INTO \"ocupacoes\" (\"id\", \"empresaid\", \"localid\", \"tarifaid\", \"status\", "
                    "\"entradaefetiva\", \"saidaefetiva\", \"quantidade\") VALUES (?, 'E1', 'q1', 't1', ?, ?, ?, ?)",
                    {id, status, em(10, 14, 0), saida, quantidade});
    }
    void hospede(const QString& id, const QString& ocupacao, const QString& pessoa, int status = 1)
    {
        executarSQL(banco(),
                    "INSERT INTO \"ocupacoespessoas\" (\"id\", \"ocupacaoid\", \"pessoaid\", \"status\") VALUES (?, ?, ?, ?)",
                    {id, ocupacao, pessoa, status});
    }
    void venda(const QString& id, int status, double total = 0)
    {
        executarSQL(banco(),
                    "INSERT INTO \"comercios\" (\"id\", \"tipo\", \"status\", \"subtotal\", \"total\", \"desconto\", "
                    "\"acrescimo\", \"servico\", \"frete\") VALUES (?, 0, ?, ?, ?, 0, 0, 0, 0)",
                    {id, status, total, total});
    }
    void linha(const QString& id, const QString& comercio, double valor)
    {
        executarSQL(banco(),
                    "INSERT INTO \"comerciositens\" (\"id\", \"comercioid\", \"tipo\", \"descricao\", \"quantidade\", "
                    "\"vendaunitario\", \"vendatotal\", \"status\") VALUES (?, ?, 0, 'CERVEJA', 1, ?, ?, 1)",
                    {id, comercio, valor, valor});
    }
    RegistroBuffer abrir(const QString& id)
    {
        RegistroBuffer r("ocupacoes");
        EXPECT_TRUE(r.carregar(banco(), id));
        r.editar();
        return r;
    }
    QVariant coluna(const QString& tabela, const QString& c, const QString& id)
    {
        return valorSQL(banco(), "SELECT \"" + c + "\" FROM \"" + tabela + "\" WHERE \"id\" = ?", {id});
    }
    int contar(const QString& tabela)
    {
        return valorSQL(banco(), "SELECT COUNT(*) FROM \"" + tabela + "\"").toInt();
    }
    TarifaOcupacao diaria;
};
}

// A save counts the open stay again by its tariff; the lodging line waits for its sale, then
// follows the amount with the sale's totals; what is left counts the lodging and consumption.
TEST_F(Ocupacoes, SalvarCalculaELinhaSoComAVenda)
{
    ocupacao("o1", kOcupacaoOcupada);
    hospede("h1", "o1", "p1");
    hospede("h2", "o1", "p2");
    RegistroBuffer o = abrir("o1");
    ResultadoOcupacao r = gravarOcupacao(banco(), o, &diaria, 2);
    ASSERT_TRUE(r.ok) << r.erro.toStdString();
    EXPECT_DOUBLE_EQ(coluna("ocupacoes", "quantidade", "o1").toDouble(), 2);
    EXPECT_DOUBLE_EQ(r.calculo.hospedagem, 400);
    EXPECT_EQ(contar("comerciositens"), 0);
    EXPECT_EQ(o.estado(), RegistroBuffer::Estado::Editando);

    venda("o1", 0, 30);
    linha("l1", "o1", 30);
    r = gravarOcupacao(banco(), o, &diaria, 2);
    ASSERT_TRUE(r.ok) << r.erro.toStdString();
    EXPECT_DOUBLE_EQ(coluna("comerciositens", "vendatotal", "o1").toDouble(), 400);
    EXPECT_EQ(coluna("comerciositens", "descricao", "o1").toString(), "HOSPEDAGEM");
    EXPECT_EQ(coluna("comerciositens", "empresaid", "o1").toString(), "E1");
    EXPECT_DOUBLE_EQ(coluna("comercios", "total", "o1").toDouble(), 430);

    for (const auto& [lancamento, valor, status] : {std::tuple{"e1", 150, 1}, {"e2", 999, -1}})
        executarSQL(banco(), "INSERT INTO \"lancamentos\" (\"id\", \"comercioid\", \"operacao\", \"valor\", \"status\") "
                             "VALUES (?, 'o1', 1, ?, ?)",
                    {lancamento, valor, status});
    const std::optional<SituacaoOcupacao> s = lerSituacaoOcupacao(banco(), "o1");
    ASSERT_TRUE(s && s->existe);
    EXPECT_EQ(s->hospedes, 2);
    const ResumoOcupacao resumo = resumirOcupacao(r.calculo.hospedagem, s->totalVenda, s->linhaHospedagem, s->recebido);
    EXPECT_DOUBLE_EQ(resumo.consumo, 30);
    EXPECT_DOUBLE_EQ(resumo.total, 430);
    EXPECT_DOUBLE_EQ(resumo.faltaReceber, 280);

    // A stay charged 0 writes no new line; a line there is follows it down to 0.
    TarifaOcupacao gratis = diaria;
    gratis.valor = 0;
    ocupacao("o2", kOcupacaoOcupada);
    venda("o2", 0);
    RegistroBuffer o2 = abrir("o2");
    ASSERT_TRUE(gravarOcupacao(banco(), o2, &gratis, 0).ok);
    EXPECT_TRUE(coluna("comerciositens", "id", "o2").isNull());
    ASSERT_TRUE(gravarOcupacao(banco(), o, &gratis, 2).ok);
    EXPECT_DOUBLE_EQ(coluna("comerciositens", "vendatotal", "o1").toDouble(), 0);
}

// A stay that is over keeps its charge: no count, no line, whatever the tariff says now; a
// stay without its exit is not counted either.
TEST_F(Ocupacoes, EncerradaNuncaRecalculada)
{
    for (const auto& [id, status] : {std::pair{"f1", kOcupacaoFinalizada}, {"f3", kOcupacaoLimpeza}, {"fc", kOcupacaoCancelada}}) {
        ocupacao(id, status, em(12, 13, 30), 5);
        venda(id, 0);
        RegistroBuffer o = abrir(id);
        ASSERT_TRUE(gravarOcupacao(banco(), o, &diaria, 1).ok) << id;
        EXPECT_DOUBLE_EQ(coluna("ocupacoes", "quantidade", id).toDouble(), 5) << id;
    }
    EXPECT_EQ(contar("comerciositens"), 0);
    ocupacao("sem", kOcupacaoOcupada, QVariant(QMetaType(QMetaType::QDateTime)), 0);
    RegistroBuffer o = abrir("sem");
    const ResultadoOcupacao r = gravarOcupacao(banco(), o, &diaria, 1);
    ASSERT_TRUE(r.ok);
    EXPECT_FALSE(r.calculo.quantidade.has_value());
}

// The checks of a save, in their order.
TEST_F(Ocupacoes, Validacao)
{
    const QVariant nulo(QMetaType(QMetaType::QDateTime));
    struct Caso
    {
        const char* nome;
        QVariant status;
        QVariantMap momentos;
        AreaOcupacao area;
        const char* inicio;
    };
    const Caso casos[] = {
        {"sem status", QVariant(), {}, AreaOcupacao::Principal, "Você deve informar o Status"},
        {"reserva sem entrada prevista", kOcupacaoReservada, {{"reserva", em(1, 10, 0)}}, AreaOcupacao::Reserva,
         "Para registrar esta Ocupação como Reserva"},
        {"reserva sem saída prevista", kOcupacaoReservada,
         {{"reserva", em(1, 10, 0)}, {"entradaprevista", em(5, 14, 0)}}, AreaOcupacao::Reserva,
         "A data e hora de \"Saída Prevista\""},
        {"reserva completa", kOcupacaoReservada,
         {{"reserva", em(1, 10, 0)}, {"entradaprevista", em(5, 14, 0)}, {"saidaprevista", em(7, 12, 0)}},
         AreaOcupacao::Nenhuma, ""},
        {"confirmação antes da reserva", kOcupacaoReservada,
         {{"reserva", em(2, 10, 0)}, {"confirmacao", em(1, 10, 0)}, {"entradaprevista", em(5, 14, 0)},
          {"saidaprevista", em(7, 12, 0)}},
         AreaOcupacao::Reserva, "A data e hora de \"Confirmação da Reserva\""},
        {"ocupado sem entrada", kOcupacaoOcupada, {}, AreaOcupacao::Principal, "Para realizar a \"Entrada Efetiva"},
        {"ocupado só com entrada", kOcupacaoOcupada, {{"entradaefetiva", em(5, 14, 0)}}, AreaOcupacao::Nenhuma, ""},
        {"check-out sem saída", kOcupacaoLimpeza, {{"entradaefetiva", em(5, 14, 0)}}, AreaOcupacao::Principal,
         "Para realizar a \"Saída Efetiva"},
        {"saída antes da entrada", kOcupacaoFinalizada,
         {{"entradaefetiva", em(5, 14, 0)}, {"saidaefetiva", em(4, 14, 0)}}, AreaOcupacao::Principal,
         "A data e hora de \"Saída Efetiva\""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        QVariantMap m;
        for (const QString& col : kColunasMomentos) m.insert(col, c.momentos.value(col, nulo));
        const RecusaOcupacao r = validarOcupacao(c.status, m);
        EXPECT_EQ(r.area, c.area);
        if (*c.inicio) EXPECT_TRUE(r.mensagem.startsWith(QString::fromUtf8(c.inicio))) << r.mensagem.toStdString();
        else EXPECT_FALSE(r.recusada()) << r.mensagem.toStdString();
    }
}

// The check-out waits for the stay's sale (missing or open) and for each guest's open sale,
// writing nothing meanwhile; then it stores the status 3 with the edits.
TEST_F(Ocupacoes, CheckoutBloqueiosEFinal)
{
    ocupacao("o1", kOcupacaoOcupada);
    hospede("h1", "o1", "p1");
    hospede("h2", "o1", "p2");
    hospede("h3", "o1", "p1", -1);
    EXPECT_EQ(bloqueioCheckout(banco(), "o1").motivo, BloqueioCheckout::Motivo::SemVenda);
    venda("o1", 0);
    EXPECT_EQ(bloqueioCheckout(banco(), "o1").motivo, BloqueioCheckout::Motivo::VendaAberta);
    RegistroBuffer o = abrir("o1");
    BloqueioCheckout b;
    ResultadoOcupacao r = finalizarOcupacao(banco(), o, &diaria, 2, &b);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(b.motivo, BloqueioCheckout::Motivo::VendaAberta);
    EXPECT_EQ(coluna("ocupacoes", "status", "o1").toInt(), kOcupacaoOcupada);
    EXPECT_EQ(o.valor("status").toInt(), kOcupacaoOcupada);

    executarSQL(banco(), "UPDATE \"comercios\" SET \"status\" = 1 WHERE \"id\" = 'o1'");
    venda("h2", 0);
    venda("h3", 0); // a removed guest's sale blocks nothing
    b = bloqueioCheckout(banco(), "o1");
    EXPECT_EQ(b.motivo, BloqueioCheckout::Motivo::VendaHospedeAberta);
    EXPECT_EQ(b.hospedeId, "h2");
    EXPECT_EQ(b.hospedeNome, "BRUNO");
    EXPECT_TRUE(mensagemVendaHospedeAberta(b.hospedeNome).contains("\"BRUNO\"."));

    executarSQL(banco(), "UPDATE \"comercios\" SET \"status\" = -1 WHERE \"id\" = 'h2'");
    o.definir("saidaefetiva", QVariant(QMetaType(QMetaType::QDateTime)));
    r = finalizarOcupacao(banco(), o, &diaria, 2, &b);
    EXPECT_TRUE(r.recusa.recusada());
    EXPECT_EQ(coluna("ocupacoes", "status", "o1").toInt(), kOcupacaoOcupada);
    o.definir("saidaefetiva", em(11, 10, 0));
    r = finalizarOcupacao(banco(), o, &diaria, 2, &b);
    EXPECT_EQ(b.motivo, BloqueioCheckout::Motivo::HospedagemPendente);
    executarSQL(banco(), "UPDATE \"comercios\" SET \"status\" = 1 WHERE \"id\" = 'o1'");
    r = finalizarOcupacao(banco(), o, &diaria, 2, &b);
    ASSERT_TRUE(r.ok) << r.erro.toStdString();
    EXPECT_EQ(coluna("ocupacoes", "status", "o1").toInt(), kOcupacaoLimpeza);
    EXPECT_DOUBLE_EQ(coluna("ocupacoes", "quantidade", "o1").toDouble(), 1);
}

// The check-out decides on the stay's sale as its own transaction takes it: a sale finished
// with its NFC-e keeps what its document says (the lodging goes on a new open sale of the stay's
// customer, which the check-out then waits for). The reopening it runs there reopens only a sale
// still finished and not under its document: one another station cancelled meanwhile, or one
// with its NFC-e, is left as it is and the caller told why.
TEST_F(Ocupacoes, CheckoutNaoMudaVendaComNotaNemReabreCancelada)
{
    const QString chave = "35260311222333000181650010000000041000000046";
    ocupacao("o1", kOcupacaoOcupada, em(11, 10, 0));
    hospede("h1", "o1", "p1");
    venda("o1", 1, 7.35);
    linha("l1", "o1", 7.35);
    executarSQL(banco(), "UPDATE \"comercios\" SET \"pessoaid\" = 'p1', \"chavenfe\" = ?, \"numeronfe\" = 4 WHERE \"id\" = 'o1'",
                {chave});
    ganchosVendas().situacaoNotaFiscal = [](const QString&, bool) { return SituacaoNotaVenda::Autorizada; };
    RegistroBuffer o = abrir("o1");
    BloqueioCheckout b;
    ResultadoOcupacao r = finalizarOcupacao(banco(), o, &diaria, 1, &b);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(b.motivo, BloqueioCheckout::Motivo::HospedagemPendente) << r.erro.toStdString();
    EXPECT_EQ(coluna("comercios", "status", "o1").toInt(), kStatusComercioFinalizado);
    EXPECT_DOUBLE_EQ(coluna("comercios", "total", "o1").toDouble(), 7.35);
    EXPECT_EQ(coluna("ocupacoes", "status", "o1").toInt(), kOcupacaoOcupada);
    const QString nova = valorSQL(banco(), "SELECT \"comercioid\" FROM \"comerciositens\" WHERE \"id\" = 'o1'").toString();
    ASSERT_FALSE(nova.isEmpty());
    ASSERT_NE(nova, "o1");
    EXPECT_EQ(coluna("comercios", "status", nova).toInt(), kStatusComercioAberto);
    EXPECT_EQ(coluna("comercios", "pessoaid", nova).toString(), "p1");
    EXPECT_DOUBLE_EQ(coluna("comercios", "total", nova).toDouble(), 100);
    // The stay waits for that sale; paid and closed, it checks out, the first sale as it was.
    r = finalizarOcupacao(banco(), o, &diaria, 1, &b);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(b.motivo, BloqueioCheckout::Motivo::VendaAberta);
    executarSQL(banco(), "UPDATE \"comercios\" SET \"status\" = 1 WHERE \"id\" = ?", {nova});
    r = finalizarOcupacao(banco(), o, &diaria, 1, &b);
    EXPECT_TRUE(r.ok) << r.erro.toStdString();
    EXPECT_EQ(coluna("comercios", "chavenfe", "o1").toString(), chave);
    EXPECT_DOUBLE_EQ(coluna("comercios", "total", "o1").toDouble(), 7.35);

    // The reopening itself, on a sale under its document and on one cancelled meanwhile.
    venda("v2", kStatusComercioCancelado, 10);
    venda("v3", kStatusComercioFinalizado, 10);
    executarSQL(banco(), "UPDATE \"comercios\" SET \"chavenfe\" = ? WHERE \"id\" = 'v3'", {chave});
    for (const auto& [id, trecho] : {std::pair{"v2", "foi cancelada"}, {"v3", "NFC-e N° 4 autorizada"}}) {
        QString erro;
        EXPECT_FALSE(Transacao{}.executar(banco(), [&](QSqlDatabase& t, QString* m) { return reabrirComercioNaTransacao(t, id, m); },
                                          &erro));
        EXPECT_TRUE(erro.contains(trecho)) << erro.toStdString();
        EXPECT_NE(coluna("comercios", "status", id).toInt(), kStatusComercioAberto);
    }
    ganchosVendas().limpar();
}

// A consumption paid and closed during the stay never holds the lodging line: the check-out
// puts the charge into that sale, reopened, and refuses until it is closed again; a sale
// that holds the charge already checks out at once.
TEST_F(Ocupacoes, CheckoutCobraHospedagemDaVendaFechada)
{
    ocupacao("o1", kOcupacaoOcupada, em(11, 10, 0));
    hospede("h1", "o1", "p1");
    hospede("h2", "o1", "p2");
    venda("o1", 1, 30);
    linha("l1", "o1", 30);
    executarSQL(banco(), "INSERT INTO \"lancamentos\" (\"id\", \"comercioid\", \"operacao\", \"valor\", \"status\") "
                         "VALUES ('e1', 'o1', 1, 30, 1)");
    RegistroBuffer o = abrir("o1");
    BloqueioCheckout b;
    ResultadoOcupacao r = finalizarOcupacao(banco(), o, &diaria, 2, &b);
    EXPECT_FALSE(r.ok);
    ASSERT_EQ(b.motivo, BloqueioCheckout::Motivo::HospedagemPendente) << b.erro.toStdString();
    EXPECT_DOUBLE_EQ(r.calculo.hospedagem, 200);
    EXPECT_EQ(coluna("ocupacoes", "status", "o1").toInt(), kOcupacaoOcupada);
    EXPECT_EQ(o.valor("status").toInt(), kOcupacaoOcupada);
    EXPECT_EQ(coluna("comercios", "status", "o1").toInt(), 0);
    EXPECT_DOUBLE_EQ(coluna("comerciositens", "vendatotal", "o1").toDouble(), 200);
    EXPECT_DOUBLE_EQ(coluna("comercios", "total", "o1").toDouble(), 230);
    const std::optional<SituacaoOcupacao> s = lerSituacaoOcupacao(banco(), "o1");
    ASSERT_TRUE(s);
    EXPECT_DOUBLE_EQ(resumirOcupacao(200, s->totalVenda, s->linhaHospedagem, s->recebido).faltaReceber, 200);

    // Still open: the check-out waits for the sale.
    r = finalizarOcupacao(banco(), o, &diaria, 2, &b);
    EXPECT_EQ(b.motivo, BloqueioCheckout::Motivo::VendaAberta);
    // Paid and closed with the charge in it: done.
    executarSQL(banco(), "UPDATE \"comercios\" SET \"status\" = 1 WHERE \"id\" = 'o1'");
    r = finalizarOcupacao(banco(), o, &diaria, 2, &b);
    ASSERT_TRUE(r.ok) << r.erro.toStdString();
    EXPECT_EQ(b.motivo, BloqueioCheckout::Motivo::Nenhum);
    EXPECT_EQ(coluna("ocupacoes", "status", "o1").toInt(), kOcupacaoLimpeza);
    EXPECT_DOUBLE_EQ(coluna("comercios", "total", "o1").toDouble(), 230);
}

// Cancelling leaves the sale as it is, adding the zero marker only to an open sale without a
// line of the stay; reopening works only on a closed stay and through the save's checks; a room
// change moves the stay.
TEST_F(Ocupacoes, CancelarReabrirETrocarQuarto)
{
    ocupacao("o1", kOcupacaoOcupada);
    venda("o1", 0);
    RegistroBuffer o = abrir("o1");
    ResultadoOcupacao r = cancelarOcupacao(banco(), o);
    ASSERT_TRUE(r.ok) << r.erro.toStdString();
    EXPECT_EQ(coluna("ocupacoes", "status", "o1").toInt(), kOcupacaoCancelada);
    EXPECT_EQ(coluna("comerciositens", "descricao", "o1").toString(), "REGISTO DE OCUPAÇÃO (CANCELADO)");
    EXPECT_DOUBLE_EQ(coluna("comerciositens", "vendatotal", "o1").toDouble(), 0);
    EXPECT_EQ(coluna("comercios", "status", "o1").toInt(), 0);

    ocupacao("o2", kOcupacaoOcupada);
    RegistroBuffer o2 = abrir("o2");
    ASSERT_TRUE(cancelarOcupacao(banco(), o2).ok);
    EXPECT_TRUE(coluna("comerciositens", "id", "o2").isNull());

    // Open stays are not reopened; a walk-in reopened as a reservation lacks its expected dates.
    EXPECT_TRUE(reabrirOcupacao(banco(), o, kOcupacaoReservada, &diaria, 0).recusa.recusada());
    EXPECT_EQ(coluna("ocupacoes", "status", "o1").toInt(), kOcupacaoCancelada);
    EXPECT_EQ(o.valor("status").toInt(), kOcupacaoCancelada);
    r = reabrirOcupacao(banco(), o, kOcupacaoOcupada, &diaria, 0);
    ASSERT_TRUE(r.ok) << r.erro.toStdString();
    EXPECT_EQ(coluna("ocupacoes", "status", "o1").toInt(), kOcupacaoOcupada);
    EXPECT_TRUE(reabrirOcupacao(banco(), o, kOcupacaoReservada, &diaria, 0).recusa.recusada());

    ASSERT_TRUE(trocarComodoOcupacao(banco(), o, "q2").ok);
    EXPECT_EQ(coluna("ocupacoes", "localid", "o1").toString(), "q2");
    EXPECT_EQ(ocupacaoAtualDoComodo(banco(), "q2").value_or("?"), "o1");
    EXPECT_EQ(ocupacaoAtualDoComodo(banco(), "q1").value_or("?"), "");

    bool incluido = false;
    ASSERT_TRUE(adicionarHospede(banco(), "o1", "p1", &incluido));
    EXPECT_TRUE(incluido);
    ASSERT_TRUE(adicionarHospede(banco(), "o1", "p1", &incluido));
    EXPECT_FALSE(incluido);
}

// The active tariffs of the company and the shared ones, by name; the stay's own only when it
// is among them.
TEST_F(Ocupacoes, TarifaEmVigor)
{
    for (const auto& [id, empresa, nome, status] : {std::tuple{"t1", QVariant("E1"), "DIÁRIA", 1},
                                                     {"t2", QVariant("E2"), "OUTRA", 1},
                                                     {"t3", QVariant("E1"), "ANTIGA", 0},
                                                     {"t4", QVariant(QMetaType(QMetaType::QString)), "A GERAL", 1}})
        executarSQL(banco(),
                    "INSERT INTO \"ocupacoestarifas\" (\"id\", \"empresaid\", \"nome\", \"valor\", \"tempo\", "
                    "\"status\", \"vencimento\") VALUES (?, ?, ?, 90, 24, ?, '12:00')",
                    {id, empresa, QString::fromUtf8(nome), status});
    bool ok = false;
    const QList<TarifaOcupacao> t = lerTarifasOcupacao(banco(), "E1", &ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(t.size(), 2);
    EXPECT_EQ(t[0].id, "t4");
    EXPECT_EQ(t[1].vencimento, "12:00");
    EXPECT_TRUE(tarifaDaOcupacao(t, "t1"));
    for (const char* fora : {"t2", "t3", ""}) EXPECT_FALSE(tarifaDaOcupacao(t, fora)) << fora;
}

// The lodging line carries the item price of its tariff, whose register gives an invoice its
// NCM and CSOSN; a tariff without one leaves the line without register.
TEST_F(Ocupacoes, LinhaHospedagemLevaOItemDaTarifa)
{
    ocupacao("o1", kOcupacaoOcupada);
    venda("o1", 0);
    RegistroBuffer o = abrir("o1");
    ASSERT_TRUE(gravarOcupacao(banco(), o, &diaria, 1).ok);
    EXPECT_EQ(coluna("comerciositens", "precoid", "o1").toString(), "");
    diaria.precoid = "pr1";
    ASSERT_TRUE(gravarOcupacao(banco(), o, &diaria, 1).ok);
    EXPECT_EQ(coluna("comerciositens", "precoid", "o1").toString(), "pr1");
    EXPECT_DOUBLE_EQ(coluna("comerciositens", "vendatotal", "o1").toDouble(), 200);
    executarSQL(banco(), "UPDATE \"ocupacoestarifas\" SET \"precoid\" = 'pr1'");
    executarSQL(banco(), "INSERT INTO \"ocupacoestarifas\" (\"id\", \"empresaid\", \"nome\", \"status\", \"precoid\") "
                         "VALUES ('t1', 'E1', 'DIÁRIA', 1, 'pr1')");
    const QList<TarifaOcupacao> t = lerTarifasOcupacao(banco(), "E1");
    ASSERT_EQ(t.size(), 1);
    EXPECT_EQ(t[0].precoid, "pr1");
}

// A room holds at most one open stay whichever write makes a stay open there: a new stay saved,
// a reservation taken in and saved, a stay reopened as occupied, a stay moved in. Each is refused
// with the message that names the stay already there, and nothing is written; saving the open
// stay itself goes on. A room reserved for another stay is asked about first.
TEST_F(Ocupacoes, QuartoComUmaSoOcupacaoEmAbertoPorTodosOsCaminhos)
{
    for (const auto& [id, nome] : {std::pair{"q1", "QUARTO 101"}, {"q2", "QUARTO 102"}, {"q3", "QUARTO 103"}})
        executarSQL(banco(), "INSERT INTO \"locais\" (\"id\", \"nome\") VALUES (?, ?)", {id, nome});
    ocupacao("dono", kOcupacaoOcupada, QVariant());
    hospede("hd", "dono", "p1");
    const auto abertasEm = [&](const QString& local) {
        return valorSQL(banco(), "SELECT COUNT(*) FROM \"ocupacoes\" WHERE \"localid\" = ? AND \"status\" = 0", {local}).toInt();
    };
    const struct
    {
        const char* caminho;
        int statusAntes;
        const char* localAntes;
        std::function<ResultadoOcupacao(RegistroBuffer&)> escrever;
    } casos[] = {
        {"nova ocupação salva", kOcupacaoOcupada, nullptr,
         [&](RegistroBuffer& o) { return gravarOcupacao(banco(), o, &diaria, 0); }},
        {"reserva transformada em ocupação", kOcupacaoReservada, "q1",
         [&](RegistroBuffer& o) {
             o.definir("status", kOcupacaoOcupada);
             return gravarOcupacao(banco(), o, &diaria, 0);
         }},
        {"reaberta como ocupado", kOcupacaoFinalizada, "q1",
         [&](RegistroBuffer& o) { return reabrirOcupacao(banco(), o, kOcupacaoOcupada, &diaria, 0); }},
        {"troca de quarto", kOcupacaoOcupada, "q2", [&](RegistroBuffer& o) { return trocarComodoOcupacao(banco(), o, "q1"); }},
    };
    int n = 0;
    for (const auto& k : casos) {
        SCOPED_TRACE(k.caminho);
        const QString id = QStringLiteral("o%1").arg(++n);
        RegistroBuffer o("ocupacoes");
        if (k.localAntes) {
            ocupacao(id, k.statusAntes);
            executarSQL(banco(), "UPDATE \"ocupacoes\" SET \"localid\" = ?, \"reserva\" = ?, \"entradaprevista\" = ?, "
                                 "\"saidaprevista\" = ? WHERE \"id\" = ?",
                        {k.localAntes, em(1, 9, 0), em(10, 14, 0), em(12, 12, 0), id});
            o = abrir(id);
        } else {
            o.carregar(banco(), "nenhuma");
            ASSERT_TRUE(o.inserir(id, {{"empresaid", "E1"}, {"localid", "q1"}, {"tarifaid", "t1"}, {"status", k.statusAntes},
                                       {"entradaefetiva", em(11, 10, 0)}}));
        }
        const ResultadoOcupacao r = k.escrever(o);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.recusa.mensagem.startsWith("O quarto \"QUARTO 101\" já está ocupado por outra ocupação em aberto (ANA, "
                                                 "entrada em 10/03/2026 14:00)"))
            << r.recusa.mensagem.toStdString();
        EXPECT_EQ(abertasEm("q1"), 1);
        EXPECT_EQ(valorSQL(banco(), "SELECT COUNT(*) FROM \"ocupacoes\" WHERE \"id\" = ? AND \"status\" = ? AND \"localid\" = ?",
                           {id, k.statusAntes, k.localAntes ? k.localAntes : "q1"})
                      .toInt(),
                  k.localAntes ? 1 : 0);
    }

    // The open stay itself is saved as before, in its own room or moved to a free one.
    RegistroBuffer dono = abrir("dono");
    dono.definir("saidaprevista", em(13, 12, 0));
    ASSERT_TRUE(gravarOcupacao(banco(), dono, &diaria, 1).ok);

    // A room reserved for another stay from today on: asked first; "no" writes nothing.
    executarSQL(banco(),
                "INSERT INTO \"ocupacoes\" (\"id\", \"empresaid\", \"localid\", \"tarifaid\", \"status\", \"reserva\", "
                "\"entradaprevista\", \"saidaprevista\") VALUES ('res', 'E1', 'q3', 't1', ?, ?, ?, ?)",
                {kOcupacaoReservada, QDateTime::currentDateTime(), QDateTime(QDate::currentDate().addDays(1), QTime(14, 0)),
                 QDateTime(QDate::currentDate().addDays(3), QTime(12, 0))});
    hospede("hr", "res", "p2");
    const QString pergunta = "O quarto \"QUARTO 103\" está reservado para BRUNO (entrada prevista em " +
                             QDate::currentDate().addDays(1).toString("dd/MM/yyyy") + " 14:00): deseja continuar?";
    msgs->esperar(Tipo::Confirmar, pergunta, false);
    ResultadoOcupacao r = trocarComodoOcupacao(banco(), dono, "q3");
    EXPECT_TRUE(r.desistiu);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(coluna("ocupacoes", "localid", "dono").toString(), "q1");
    msgs->esperar(Tipo::Confirmar, pergunta, true);
    r = trocarComodoOcupacao(banco(), dono, "q3");
    ASSERT_TRUE(r.ok) << r.erro.toStdString();
    EXPECT_EQ(coluna("ocupacoes", "localid", "dono").toString(), "q3");
    msgs->verificarConsumidas();
    // Freed, the first room takes a stay again.
    RegistroBuffer outra = abrir("o3");
    ASSERT_TRUE(reabrirOcupacao(banco(), outra, kOcupacaoOcupada, &diaria, 0).ok);
    EXPECT_EQ(abertasEm("q1"), 1);
}

// Two stations making a stay open in one room at once, each on its own connection: a new stay
// on one, and on the other each path that makes a stay open (a new stay, a reservation taken
// in, a reopening, a room change). A third station holds the room's row until both have come
// to it, so that they meet there; whichever goes first writes, the other meets its stay and
// the room's message, and the room holds one open stay, every time.
TEST_F(Ocupacoes, QuartoComUmaSoOcupacaoContraUmaSegundaEstacao)
{
    for (const auto& [id, nome] : {std::pair{"q1", "QUARTO 101"}, {"q2", "QUARTO 102"}})
        executarSQL(banco(), "INSERT INTO \"locais\" (\"id\", \"nome\") VALUES (?, ?)", {id, nome});
    const auto abertasEm = [&](const QString& local) {
        return valorSQL(banco(), "SELECT COUNT(*) FROM \"ocupacoes\" WHERE \"localid\" = ? AND \"status\" = 0", {local}).toInt();
    };
    const auto nova = [](const QString& id) {
        return [id](const QSqlDatabase& db, const TarifaOcupacao& t) {
            RegistroBuffer o("ocupacoes");
            o.carregar(db, "nenhuma");
            o.inserir(id, {{"empresaid", "E1"}, {"localid", "q1"}, {"tarifaid", "t1"}, {"status", kOcupacaoOcupada},
                           {"entradaefetiva", em(11, 10, 0)}});
            return gravarOcupacao(db, o, &t, 0);
        };
    };
    const auto aberta = [](const QString& id, const std::function<ResultadoOcupacao(const QSqlDatabase&, RegistroBuffer&, const TarifaOcupacao&)>& f) {
        return [id, f](const QSqlDatabase& db, const TarifaOcupacao& t) {
            RegistroBuffer o("ocupacoes");
            o.carregar(db, id);
            o.editar();
            return f(db, o, t);
        };
    };
    using Escrita = std::function<ResultadoOcupacao(const QSqlDatabase&, const TarifaOcupacao&)>;
    const struct
    {
        const char* caminho;
        int statusAntes; // of the second station's stay, already stored (-1: a new one)
        const char* localAntes;
        Escrita escrever;
    } casos[] = {
        {"nova ocupação salva", -1, nullptr, nova("b")},
        {"reserva transformada em ocupação", kOcupacaoReservada, "q1",
         aberta("b", [](const QSqlDatabase& db, RegistroBuffer& o, const TarifaOcupacao& t) {
             o.definir("status", kOcupacaoOcupada);
             return gravarOcupacao(db, o, &t, 0);
         })},
        {"reaberta como ocupado", kOcupacaoFinalizada, "q1",
         aberta("b", [](const QSqlDatabase& db, RegistroBuffer& o, const TarifaOcupacao& t) {
             return reabrirOcupacao(db, o, kOcupacaoOcupada, &t, 0);
         })},
        {"troca de quarto", kOcupacaoOcupada, "q2",
         aberta("b", [](const QSqlDatabase& db, RegistroBuffer& o, const TarifaOcupacao&) {
             return trocarComodoOcupacao(db, o, "q1");
         })},
    };
    // Each path a few times: without the room's row taken, the two meet only when their reads
    // happen to come before either commit.
    for (int volta = 0; volta < 5; ++volta)
    for (const auto& k : casos) {
        SCOPED_TRACE(std::string(k.caminho) + ", vez " + std::to_string(volta + 1));
        executarSQL(banco(), "DELETE FROM \"ocupacoes\"");
        if (k.statusAntes >= 0) {
            ocupacao("b", k.statusAntes);
            executarSQL(banco(), "UPDATE \"ocupacoes\" SET \"localid\" = ?, \"reserva\" = ?, \"entradaprevista\" = ?, "
                                 "\"saidaprevista\" = ? WHERE \"id\" = ?",
                        {k.localAntes, em(1, 9, 0), em(10, 14, 0), em(12, 12, 0), "b"});
        }
        // The third station holds the room until both writers wait for it, or are done.
        std::atomic<bool> tomou{false}, soltar{false}, aPronta{false}, bPronta{false};
        std::thread guarda([&] {
            Transacao{.tentativas = 1}.executar(formBanco().Banco(), [&](QSqlDatabase& db, QString* e) {
                if (!atualizarLinha(db, "locais", "q1", {{"nome", "QUARTO 101 (PRESO)"}}, e)) return false;
                tomou = true;
                esperarAte([&] { return soltar.load(); });
                return false;
            });
        });
        ASSERT_TRUE(esperarAte([&] { return tomou.load(); }));
        ResultadoOcupacao ra, rb;
        std::thread a([&] {
            ra = nova("a")(formBanco().Banco(), diaria);
            aPronta = true;
        });
        std::thread b([&] {
            rb = k.escrever(formBanco().Banco(), diaria);
            bPronta = true;
        });
        esperarAte([&] { return (aPronta && bPronta) || esperandoLinha(banco()) >= 2; });
        soltar = true;
        guarda.join();
        a.join();
        b.join();
        EXPECT_EQ(abertasEm("q1"), 1);
        EXPECT_NE(ra.ok, rb.ok) << ra.erro.toStdString() << " / " << rb.erro.toStdString();
        const ResultadoOcupacao& recusada = ra.ok ? rb : ra;
        EXPECT_TRUE(recusada.recusa.mensagem.startsWith("O quarto \"QUARTO 101\" já está ocupado por outra ocupação em aberto"))
            << recusada.recusa.mensagem.toStdString() << " / " << recusada.erro.toStdString();
    }
}
