/*
 * Seeds one small set of financial entries and checks what the search queries and the display
 * rules make of it. SetUp inserts the rows; the tests pass a filter to consultaLancamentos, read
 * the result with ids or linhas, and compare it with rows known by id. The second test feeds the
 * query's own values into corLinhaLancamento and passaFiltroQuitacao, so the settled sum, the
 * colour and the settlement filter are checked together. The quick filters and the print total
 * need no fixture. The balance per person adds its own rows to the shared ones, on a due date of
 * its own.
 */
#include "finance/lancamentos/funcaoLancamentosPesquisa.h"
#include "finance/lancamentosDeTeste.h"

namespace {
// Read once, so the seeded dates, the filter periods and the reference day of the colours agree.
const QDate hoje = QDate::currentDate();

class PesquisaLancamentos : public LancamentosFixture
{
protected:
    void SetUp() override
    {
        LancamentosFixture::SetUp();
        pessoa("P1", "MARIA");
        caixa("C2", kStatusCaixaAberto);
        // Yesterday's issue time keeps the receivables, their payments and the payable out of a
        // list by issue date that covers only today.
        const QDateTime ontem(hoje.addDays(-1), QTime(9, 0));
        // Receivables: one partly paid and overdue, one paid in full, one due today.
        entrada("r1", {{"operacao", kOperacaoReceber}, {"valor", 100.0}, {"vencimento", hoje.addDays(-1)},
                       {"emissao", ontem}, {"pessoaid", "P1"}});
        // Settled by two payments, q2 and q3: 60 + 40 = 100.
        entrada("r2", {{"operacao", kOperacaoReceber}, {"valor", 100.0}, {"vencimento", hoje.addDays(1)},
                       {"emissao", ontem}});
        // No due date is given here; the due-date case and the colour table count on the fixture
        // making it today.
        entrada("r3", {{"operacao", kOperacaoReceber}, {"valor", 50.0}, {"emissao", ontem}});
        entrada("q1", {{"valor", 40.0}, {"quitacaoid", "r1"}, {"emissao", ontem}});
        entrada("q2", {{"valor", 60.0}, {"quitacaoid", "r2"}, {"emissao", ontem}});
        entrada("q3", {{"valor", 40.0}, {"quitacaoid", "r2"}, {"emissao", ontem}});
        // A cancelled payment does not count.
        entrada("q4", {{"valor", 50.0}, {"quitacaoid", "r3"}, {"emissao", ontem}, {"status", kStatusLancamentoRemovido}});
        // No payment points to this one, so it stays pending.
        entrada("p1", {{"operacao", kOperacaoPagar}, {"valor", 80.0}, {"emissao", ontem}});
        // Today's movements.
        entrada("c1abc", {{"categoria", "VENDAS BALCÃO"}, {"formadepagamento", "PIX"}, {"documento", "NF-123"},
                          {"descricao", "Venda do pão 50% off_1"}, {"pessoaid", "P1"}, {"comercioid", "V1"}});
        entrada("d1", {{"operacao", kOperacaoDebito}, {"categoria", "DESPESAS"}, {"funcionarioid", "U2"}});
        // Money goes from C2 to C1. A search for C2 can find this row only through caixaorigemid.
        entrada("t1", {{"operacao", kOperacaoTransferencia}, {"caixaid", "C1"}, {"caixaorigemid", "C2"}});
        entrada("f1", {{"operacao", kOperacaoFechamento}, {"caixaid", "C2"}});
        // An operation without a display name: the column check expects "Desconhecido" for it.
        entrada("x6", {{"operacao", kOperacaoRecargaSaldo}, {"caixaid", "C2"}});
        entrada("del", {{"status", kStatusLancamentoRemovido}});
        entrada("e2", {{"empresaid", "E2"}});
        // Issued exactly at midnight, so that a start time one second later leaves it out.
        entrada("velho", {{"emissao", QDateTime(hoje.addDays(-3), QTime(0, 0, 0))}});
    }
    // The base filter of the tests: company E1, today only, everything else at its default. By
    // issue date it matches five of the seeded rows.
    static FiltroLancamentos hojeDaEmpresa()
    {
        FiltroLancamentos f;
        f.inicio = f.fim = hoje;
        f.empresaId = "E1";
        return f;
    }
};
}

// Each case changes one aspect of the base filter and names the ids that must remain, so a
// condition that is ignored or too strict shows up as extra or missing ids.
TEST_F(PesquisaLancamentos, FiltrosDaLista)
{
    struct Caso
    {
        const char* nome;
        std::function<void(FiltroLancamentos&)> ajustar;
        QStringList esperados;
    };
    // What remains of the seed once yesterday's rows, velho, the removed del and the other
    // company's e2 are left out.
    const QStringList hojeTodos{"c1abc", "d1", "f1", "t1", "x6"};
    // Text filters match a part of the field: "balcao" finds VENDAS BALCÃO and "F-12" finds
    // NF-123. The lone "%" separates literal from wildcard: as a wildcard it would match every id
    // and return all five rows of today.
    const Caso casos[] = {
        {"sem operação marcada: todas, a de código 6 também", [](FiltroLancamentos&) {}, hojeTodos},
        {"operações marcadas", [](FiltroLancamentos& f) { f.operacoes = {kOperacaoDebito, kOperacaoFechamento}; },
         {"d1", "f1"}},
        {"o caixa lista também o que saiu dele", [](FiltroLancamentos& f) { f.caixaid = "C2"; }, {"f1", "t1", "x6"}},
        {"pessoa", [](FiltroLancamentos& f) { f.pessoaid = "P1"; }, {"c1abc"}},
        {"funcionário", [](FiltroLancamentos& f) { f.funcionarioid = "U2"; }, {"d1"}},
        {"venda", [](FiltroLancamentos& f) { f.comercioid = "V1"; }, {"c1abc"}},
        {"categoria em parte, sem acento e minúsculas", [](FiltroLancamentos& f) { f.categoria = "balcao"; }, {"c1abc"}},
        {"forma de pagamento", [](FiltroLancamentos& f) { f.formaPagamento = "pix"; }, {"c1abc"}},
        {"documento", [](FiltroLancamentos& f) { f.documento = "F-12"; }, {"c1abc"}},
        {"observações na descrição, % e _ como letras", [](FiltroLancamentos& f) { f.observacoes = "50% off_"; },
         {"c1abc"}},
        {"% sozinho não é curinga", [](FiltroLancamentos& f) { f.observacoes = "%"; }, {"c1abc"}},
        {"observações no id, digitado em maiúsculas", [](FiltroLancamentos& f) { f.observacoes = "1AB"; }, {"c1abc"}},
        {"aspas digitadas são texto", [](FiltroLancamentos& f) { f.documento = "' OR '1'='1"; }, {}},
        {"período pela emissão com as horas",
         [](FiltroLancamentos& f) {
             f.inicio = hoje.addDays(-3);
             // The period now starts at 00:00:01 three days ago. Velho, at 00:00:00 that day,
             // misses it by one second, while yesterday's rows come in. q4 is also from yesterday
             // but stays out because it is removed.
             f.horaInicio = QTime(0, 0, 1);
         },
         {"c1abc", "d1", "f1", "p1", "q1", "q2", "q3", "r1", "r2", "r3", "t1", "x6"}},
        {"período pelo vencimento",
         [](FiltroLancamentos& f) {
             f.porVencimento = true;
             f.operacoes = {kOperacaoReceber};
             // The end stays today, so the due dates run from yesterday to today: r1 and r3 fit,
             // and r2, due tomorrow, does not.
             f.inicio = hoje.addDays(-1);
         },
         {"r1", "r3"}},
        {"todas as empresas", [](FiltroLancamentos& f) { f.empresaId.clear(); }, hojeTodos + QStringList{"e2"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // A new filter for each case, so that no adjustment carries over to the next.
        FiltroLancamentos f = hojeDaEmpresa();
        c.ajustar(f);
        QStringList r = ids(consultaLancamentos(f));
        r.sort();
        QStringList e = c.esperados;
        // The expected list needs sorting too: the case of all companies appends e2 after x6.
        e.sort();
        EXPECT_EQ(r, e);
    }
}

TEST_F(PesquisaLancamentos, ColunasDaListaQuitacaoECores)
{
    FiltroLancamentos f = hojeDaEmpresa();
    // By due date, five days to each side, the one query brings both yesterday's receivables and
    // today's movements.
    f.porVencimento = true;
    f.inicio = hoje.addDays(-5);
    f.fim = hoje.addDays(5);
    QHash<QString, QVariantMap> porId;
    // Keyed by id, so the checks below do not depend on the order of the rows.
    for (const QVariantMap& l : linhas(consultaLancamentos(f))) porId.insert(l.value("id").toString(), l);
    // On a missing key, operator[] of QHash inserts an empty map whose values read as 0, so a
    // query that lost r1 has to stop here.
    ASSERT_TRUE(porId.contains("r1"));
    EXPECT_DOUBLE_EQ(porId["r1"].value("valorquitado").toDouble(), 40.0);
    // Both payments are added up: 60 + 40.
    EXPECT_DOUBLE_EQ(porId["r2"].value("valorquitado").toDouble(), 100.0);
    // The removed q4 is worth 50, the whole of r3; if it counted, r3 would look settled.
    EXPECT_DOUBLE_EQ(porId["r3"].value("valorquitado").toDouble(), 0.0);
    // A cash entry was paid when made: all of it is settled.
    EXPECT_DOUBLE_EQ(porId["c1abc"].value("valorquitado").toDouble(), 10.0);
    EXPECT_DOUBLE_EQ(porId["d1"].value("valorquitado").toDouble(), 10.0);
    EXPECT_EQ(porId["r1"].value("pessoanome").toString(), "MARIA");
    EXPECT_EQ(porId["r1"].value("caixanome").toString(), "CAIXA C1");
    EXPECT_EQ(porId["d1"].value("funcionarionome").toString(), "");
    EXPECT_EQ(porId["c1abc"].value("funcionarionome").toString(), "ANA");
    EXPECT_EQ(porId["x6"].value("operacaonome").toString(), "Desconhecido");
    EXPECT_EQ(porId["p1"].value("operacaonome").toString(), "Contas a Pagar");
    EXPECT_EQ(porId["d1"].value("operacaonome").toString(), "Débito");

    struct Caso
    {
        const char* id;
        const char* cor;
        // The expected answers of the Pendente and Quitado filters; each row here passes exactly
        // one of them.
        bool pendente, quitado;
    };
    // An open receivable has the same colour whether it is overdue or due today. A settled one
    // gets the colour of a credit, even with a due date still ahead, as r2 shows.
    const Caso casos[] = {
        {"r1", "#F8D8D9", true, false}, // 40 of 100, due yesterday
        {"r2", "#D4EDC9", false, true}, // settled exactly
        {"r3", "#F8D8D9", true, false}, // due today
        {"p1", "#F8D8D9", true, false},
        {"c1abc", "#D4EDC9", false, true},
        {"d1", "#FFF3CD", false, true},
        {"f1", "#FFF3CD", false, true},
        {"t1", "", false, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.id);
        const QVariantMap& l = porId[c.id];
        const int op = l.value("operacao").toInt();
        // The settled sum comes from the query rather than from a literal, so an error in the SQL
        // sum also shows in the colour and in the filters.
        const double v = l.value("valor").toDouble(), q = l.value("valorquitado").toDouble();
        EXPECT_EQ(corLinhaLancamento(op, v, q, l.value("vencimento").toDate(), hoje).toStdString(), c.cor);
        EXPECT_EQ(passaFiltroQuitacao(FiltroQuitacao::Pendente, op, v, q), c.pendente);
        EXPECT_EQ(passaFiltroQuitacao(FiltroQuitacao::Quitado, op, v, q), c.quitado);
        EXPECT_TRUE(passaFiltroQuitacao(FiltroQuitacao::Todos, op, v, q));
    }
    // Pending and due tomorrow: blue.
    EXPECT_EQ(corLinhaLancamento(kOperacaoReceber, 100, 40, hoje.addDays(1), hoje), "#D1ECF1");
    // Removed entries of every company, for the list of removed ones.
    QStringList removidos = ids(consultaLancamentosExcluidos());
    removidos.sort();
    // A removed payment such as q4 is listed like any other removed entry.
    EXPECT_EQ(removidos, (QStringList{"del", "q4"}));
}

// The periods are functions of a reference day, so a fixed date gives literal results whenever the
// test runs.
TEST(FiltrosRapidosLancamentos, PeriodosEOperacoes)
{
    // The last day of a month, so adding one day must cross into April.
    const QDate d(2024, 3, 31);
    QHash<QString, FiltroRapidoLancamentos> f;
    for (const FiltroRapidoLancamentos& r : filtrosRapidosLancamentos()) f.insert(r.nome, r);
    // The hash keeps one filter per name, so a repeated name would replace the earlier filter and
    // lower this count.
    ASSERT_EQ(f.size(), 13);
    // Overdue ends yesterday: what is due today is not overdue.
    EXPECT_EQ(f["ContasReceberAtrasadas"].fim(d), QDate(2024, 3, 30));
    // Overdue receivables reach back ten years from the reference day.
    EXPECT_EQ(f["ContasReceberAtrasadas"].inicio(d), QDate(2014, 3, 31));
    EXPECT_EQ(f["ContasReceberAtrasadas"].quitacao, FiltroQuitacao::Pendente);
    EXPECT_EQ(f["ContasReceberHoje"].inicio(d), d);
    EXPECT_EQ(f["ContasReceberHoje"].fim(d), d);
    // Receivables still to come reach two years ahead, payables only one.
    EXPECT_EQ(f["ContasReceberEmDias"].fim(d), QDate(2026, 3, 31));
    EXPECT_EQ(f["ContasPagarEmDias"].fim(d), QDate(2025, 3, 31));
    EXPECT_EQ(f["ContasPagarQuitadas"].operacoes, QList<int>{kOperacaoPagar});
    // The period of closings ends the day after the reference day: 31 March gives 1 April.
    EXPECT_EQ(f["FechamentosAberturas"].fim(d), QDate(2024, 4, 1));
    EXPECT_FALSE(f["FechamentosAberturas"].porVencimento);
    EXPECT_EQ(f["FechamentosAberturas"].operacoes, (QList<int>{kOperacaoTransferencia, kOperacaoFechamento}));

    EXPECT_EQ(campoTotalImpressaoLancamentos({kOperacaoPagar}), "valor");
    EXPECT_EQ(campoTotalImpressaoLancamentos({kOperacaoCredito, kOperacaoDebito}), "");
    EXPECT_EQ(campoTotalImpressaoLancamentos({kOperacaoCredito, kOperacaoTransferencia}), "");
    EXPECT_EQ(campoTotalImpressaoLancamentos({}), "");
}

// Adds two people who differ only by id and checks that their debts and payments are not mixed,
// then runs the same query for credits, which follow the issue date.
TEST_F(PesquisaLancamentos, SaldoPorPessoaAgrupaPelaPessoa)
{
    // Two customers of the same name and phone stay two lines; no name, no line.
    pessoa("A1", "JOSÉ", "9999");
    pessoa("A2", "JOSÉ", "9999");
    // The entry semx belongs to this person; if it got a line, the result would have three instead
    // of two.
    pessoa("SEM", "");
    // Ten days ahead, clear of the due dates seeded in SetUp, so only the receivables added here
    // fall in the period.
    const QDate d = hoje.addDays(10);
    entrada("a1x", {{"operacao", kOperacaoReceber}, {"valor", 500.0}, {"vencimento", d}, {"pessoaid", "A1"}});
    entrada("a1y", {{"operacao", kOperacaoReceber}, {"valor", 100.0}, {"vencimento", d}, {"pessoaid", "A1"}});
    // It pays part of a1y, and being a credit of today it also gives A1 a line in the credit query
    // further down.
    entrada("a1q", {{"valor", 30.0}, {"quitacaoid", "a1y"}, {"pessoaid", "A1"}});
    // A debit pointing to a receivable does not settle it.
    entrada("a1d", {{"operacao", kOperacaoDebito}, {"valor", 5.0}, {"quitacaoid", "a1y"}});
    entrada("a2x", {{"operacao", kOperacaoReceber}, {"valor", 70.0}, {"vencimento", d}, {"pessoaid", "A2"}});
    entrada("semx", {{"operacao", kOperacaoReceber}, {"valor", 9.0}, {"vencimento", d}, {"pessoaid", "SEM"}});
    // Due one day after the period; if it counted, A2 would owe 79 instead of 70.
    entrada("fora", {{"operacao", kOperacaoReceber}, {"valor", 9.0}, {"vencimento", d.addDays(1)}, {"pessoaid", "A2"}});

    const QList<QVariantMap> r = linhas(consultaSaldoPorPessoa(kOperacaoReceber, d, d, "E1"));
    // Stops before r[0] and r[1] are read, since indexing a shorter list is not allowed.
    ASSERT_EQ(r.size(), 2);
    EXPECT_EQ(r[0].value("pessoaid").toString(), "A1");
    EXPECT_EQ(r[0].value("pessoanome").toString(), "JOSÉ");
    EXPECT_DOUBLE_EQ(r[0].value("valortotal").toDouble(), 600.0);
    EXPECT_DOUBLE_EQ(r[0].value("valorquitado").toDouble(), 30.0);
    // 500 + 100 = 600 in total, less the 30 paid by a1q, leaves 570. If the debit a1d counted, it
    // would be 565.
    EXPECT_DOUBLE_EQ(r[0].value("saldodevedor").toDouble(), 570.0);
    EXPECT_EQ(r[1].value("pessoaid").toString(), "A2");
    // A1's payment must not reach the other JOSÉ.
    EXPECT_DOUBLE_EQ(r[1].value("valorquitado").toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(r[1].value("saldodevedor").toDouble(), 70.0);

    // Credits by issue date, only the total.
    const QList<QVariantMap> c = linhas(consultaSaldoPorPessoa(kOperacaoCredito, hoje, hoje, "E1"));
    // A1 comes from a1q and MARIA from c1abc; the payments q1 to q3 were issued yesterday.
    ASSERT_EQ(c.size(), 2);
    EXPECT_EQ(c[0].value("pessoaid").toString(), "A1");
    EXPECT_FALSE(c[0].contains("saldodevedor"));
    EXPECT_EQ(c[1].value("pessoanome").toString(), "MARIA");

    // The company name is put in capitals and the dates are written as day/month/year.
    EXPECT_EQ(tituloSaldoPorPessoa(kOperacaoReceber, "Padaria", QDate(2024, 3, 1), QDate(2024, 3, 31)).toStdString(),
              "PADARIA - Relatório de CONTAS A RECEBER DE 01/03/2024 ATÉ 31/03/2024");
    EXPECT_EQ(colunasSaldoPorPessoa(kOperacaoDebito).size(), 3);
    // The placeholder in the footer sums saldodevedor, the same column the query returns for
    // receivables.
    EXPECT_TRUE(rodapeSaldoPorPessoa(kOperacaoPagar).contains("Saldo Devedor: R$ {{soma:saldodevedor}}"));
}
