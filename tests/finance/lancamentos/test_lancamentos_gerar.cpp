/*
 * Covers entries that are produced or summed up in bulk: instalment series, commissions, the
 * balance with its report header, and templates. The series tests first check due dates, amounts
 * and validation as pure calculations, then generate a series in the database and edit or cancel
 * its rows through the ids gerarParcelas hands back. Rows of a series are tied together by
 * origemid, which is how the tests read them again. The balance tests turn a filter into
 * conditions, run the grouped query and add its rows into totals. Templates are stored as entries
 * whose operation code is shifted by a fixed offset.
 */
#include "finance/lancamentos/funcaoComissao.h"
#include "finance/lancamentos/funcaoLancamentosBalanco.h"
#include "finance/lancamentos/funcaoLancamentosGerar.h"
#include "finance/lancamentos/funcaoLancamentosGerarEditar.h"
#include "finance/lancamentos/funcaoLancamentosModelos.h"
#include "finance/lancamentos/funcaoLancamentosPesquisa.h"
#include "core/text/formato/funcaoMoeda.h"
#include "finance/lancamentosDeTeste.h"

#include <cmath>

namespace {
using C = CicloPagamento;

class SerieParcelasBanco : public LancamentosFixture
{
protected:
    // A valid receivable series of 100 in three monthly instalments: 33.34, 33.33 and 33.33, due
    // on 10 March, 10 April and 10 May 2025. Category and payment form are in lower case so that a
    // test can see them normalised on saving. Tests change the returned copy, and give it another
    // origemid when they need a second series beside the first.
    SerieParcelas serie()
    {
        SerieParcelas s;
        s.empresaid = "E1";
        s.operacao = kOperacaoReceber;
        s.origemid = "SERIE1";
        s.caixaid = "C1";
        s.pessoaid = "P1";
        s.funcionarioid = "U1";
        s.categoria = "vendas a prazo";
        s.formadepagamento = "carnê";
        s.descricao = "Venda em parcelas";
        s.emissao = QDateTime(QDate(2025, 3, 1), QTime(9, 0));
        s.primeiroVencimento = QDate(2025, 3, 10);
        s.ciclo = C::Mensal;
        s.primeiraParcela = 1;
        s.ultimaParcela = 3;
        s.total = 100;
        return s;
    }
};
}

TEST(SerieParcelas, VencimentosPorCiclo)
{
    struct Caso
    {
        QDate primeiro;
        C ciclo;
        int numero;
        QDate esperado;
    };
    // Due dates are counted from the first one, numero - 1 cycles on, and not from the instalment
    // before. From 31 January, number 3 is 31 March; stepping on from 28 February would give 28
    // March and lose the 31st for good. In the same way a yearly series from 29 February 2024
    // falls on the 28th in 2025 and is back on the 29th in 2028. Personalizado moves by a month,
    // like Mensal.
    const Caso casos[] = {
        {QDate(2025, 1, 31), C::Mensal, 1, QDate(2025, 1, 31)},
        {QDate(2025, 1, 31), C::Mensal, 2, QDate(2025, 2, 28)}, // no 31st: the month's last day
        {QDate(2025, 1, 31), C::Mensal, 3, QDate(2025, 3, 31)}, // and back to the 31st
        {QDate(2024, 1, 31), C::Mensal, 2, QDate(2024, 2, 29)},
        {QDate(2025, 1, 30), C::Mensal, 2, QDate(2025, 2, 28)},
        {QDate(2025, 1, 29), C::Personalizado, 2, QDate(2025, 2, 28)},
        {QDate(2025, 3, 31), C::Mensal, 2, QDate(2025, 4, 30)},
        {QDate(2024, 8, 31), C::Semestral, 2, QDate(2025, 2, 28)},
        {QDate(2024, 2, 29), C::Anual, 2, QDate(2025, 2, 28)},
        {QDate(2024, 2, 29), C::Anual, 5, QDate(2028, 2, 29)},
        {QDate(2025, 1, 31), C::Bimestral, 2, QDate(2025, 3, 31)},
        {QDate(2025, 11, 30), C::Trimestral, 2, QDate(2026, 2, 28)},
        {QDate(2025, 1, 31), C::Quinzenal, 2, QDate(2025, 2, 14)},   // 14 days, not 15
        {QDate(2025, 1, 31), C::Quinzenal, 3, QDate(2025, 2, 28)},
        {QDate(2025, 12, 29), C::Semanal, 2, QDate(2026, 1, 5)},
        {QDate(2025, 3, 10), C::Mensal, 4, QDate(2025, 6, 10)},     // a series starting at 4
    };
    for (const Caso& c : casos)
        EXPECT_EQ(vencimentoParcela(c.primeiro, c.ciclo, c.numero), c.esperado)
            << c.primeiro.toString("yyyy-MM-dd").toStdString() << " " << static_cast<int>(c.ciclo) << " n=" << c.numero;
}

TEST(SerieParcelas, ValoresSomamOTotal)
{
    struct Caso
    {
        double total;
        int quantidade;
        QList<double> esperado;
    };
    // The common value is rounded down to the cent and the first instalment takes what is left
    // over. For 1000 in 12 that is 83.33 each, 999.96 in all, so the first becomes 83.37. For 0.05
    // in 3 the common value is 0.01 and the first gets 0.03.
    const Caso casos[] = {
        {100, 3, {33.34, 33.33, 33.33}},
        {150, 3, {50, 50, 50}},
        {99.99, 2, {50, 49.99}},
        {0.05, 3, {0.03, 0.01, 0.01}},
        {10, 1, {10}},
        {1000, 12, {83.37, 83.33, 83.33, 83.33, 83.33, 83.33, 83.33, 83.33, 83.33, 83.33, 83.33, 83.33}},
    };
    for (const Caso& c : casos) {
        const QList<double> v = valoresParcelas(c.total, c.quantidade);
        ASSERT_EQ(v.size(), c.esperado.size()) << c.total;
        double soma = 0;
        for (int i = 0; i < v.size(); ++i) {
            // Amounts are compared as money because sums of doubles such as 33.34 + 33.33 + 33.33
            // need not hit the total exactly.
            EXPECT_TRUE(dinheiroIgual(v[i], c.esperado[i])) << c.total << "/" << c.quantidade << " #" << i << " " << v[i];
            soma += v[i];
        }
        EXPECT_TRUE(dinheiroIgual(soma, c.total)) << c.total;
    }
    // What the instalment box shows is the common value.
    EXPECT_DOUBLE_EQ(valorParcela(100, 3), 33.33);
    // A count of zero gives 0 instead of a division by zero, so the value can be shown before a
    // quantity is filled in.
    EXPECT_DOUBLE_EQ(valorParcela(100, 0), 0);
}

TEST(SerieParcelas, ChecagensAntesDeGravar)
{
    SerieParcelas base;
    base.operacao = kOperacaoPagar;
    base.ciclo = C::Mensal;
    base.ultimaParcela = 2;
    base.categoria = "COMPRAS";
    base.formadepagamento = "BOLETO";
    base.total = 10;
    base.descricao = "Fornecedor";
    // The base has to pass on its own, otherwise the cases below could fail for a reason other
    // than the field they change.
    EXPECT_FALSE(validarSerie(base));
    struct Caso
    {
        // The rows change fields of different types, so each carries a function that alters the
        // series instead of a field name and a value.
        std::function<void(SerieParcelas&)> mudar;
        CampoSerie campo;
        const char* mensagem;
    };
    // Zero and negative totals share a message. A total of 0.01 is positive, but it cannot give
    // every instalment of the series at least a cent, so it is refused with a different one.
    // Blanks do not count as a category.
    const Caso casos[] = {
        {[](SerieParcelas& s) { s.operacao = 0; }, CampoSerie::Operacao, "Você deve informar a operação"},
        {[](SerieParcelas& s) { s.ciclo = C::Nenhum; }, CampoSerie::Ciclo, "Você deve escolher um intervalo (ciclo)"},
        {[](SerieParcelas& s) { s.ultimaParcela = 0; }, CampoSerie::Quantidade, "quantidade de parcelas"},
        {[](SerieParcelas& s) { s.categoria = "  "; }, CampoSerie::Categoria, "Categoria do Lançamento"},
        {[](SerieParcelas& s) { s.formadepagamento.clear(); }, CampoSerie::FormaPagamento, "Forma de Pagamento"},
        {[](SerieParcelas& s) { s.total = 0; }, CampoSerie::Total, "Informar valor positivo maior que zero!"},
        {[](SerieParcelas& s) { s.total = -5; }, CampoSerie::Total, "Informar valor positivo maior que zero!"},
        {[](SerieParcelas& s) { s.total = 0.01; }, CampoSerie::Total, "menor que um centavo por parcela"},
        {[](SerieParcelas& s) { s.descricao.clear(); }, CampoSerie::Descricao, "Descrição do Lançamento"},
        {[](SerieParcelas& s) { s.comissaoPercentual = 100.5; }, CampoSerie::Comissao, "entre 0 e 100"},
    };
    for (const Caso& c : casos) {
        // Starts again from the valid base so that changes do not pile up from one case to the
        // next.
        SerieParcelas s = base;
        c.mudar(s);
        const FalhaSerie f = validarSerie(s);
        EXPECT_EQ(f.campo, c.campo) << c.mensagem;
        EXPECT_TRUE(f.mensagem.contains(QString::fromUtf8(c.mensagem))) << f.mensagem.toStdString();
    }
}

TEST_F(SerieParcelasBanco, GeraASerieInteiraNumaTransacao)
{
    SerieParcelas s = serie();
    // Generates instalments 4 to 6 alone. The total is shared among these three, 150 / 3 = 50, and
    // not among six, and 10 % commission on each makes 5. The first due date still belongs to
    // instalment 1, so number 4 falls three months after 10 March, on 10 June.
    s.primeiraParcela = 4;
    s.ultimaParcela = 6;
    s.total = 150;
    s.comissaoPercentual = 10;
    QStringList geradas;
    QString erro;
    ASSERT_TRUE(gerarParcelas(s, &geradas, &erro)) << erro.toStdString();
    ASSERT_EQ(geradas.size(), 3);
    // The checks below go by position, so they also rely on the query returning the instalments in
    // order.
    const QList<QVariantMap> r = linhas(consultaParcelasSerie("SERIE1"));
    ASSERT_EQ(r.size(), 3);
    const char* parcelas[] = {"4/6", "5/6", "6/6"};
    const QDate vencimentos[] = {QDate(2025, 6, 10), QDate(2025, 7, 10), QDate(2025, 8, 10)};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(r[i].value("parcela").toString(), parcelas[i]);
        EXPECT_EQ(r[i].value("vencimento").toDate(), vencimentos[i]);
        EXPECT_DOUBLE_EQ(r[i].value("valor").toDouble(), 50);
        EXPECT_DOUBLE_EQ(r[i].value("comissao").toDouble(), 5);
        EXPECT_EQ(r[i].value("operacao").toInt(), kOperacaoReceber);
        EXPECT_EQ(r[i].value("categoria").toString(), "VENDAS A PRAZO");
        EXPECT_EQ(r[i].value("formadepagamento").toString(), "CARNÊ");
        EXPECT_EQ(r[i].value("empresaid").toString(), "E1");
        EXPECT_EQ(r[i].value("pessoaid").toString(), "P1");
        EXPECT_EQ(r[i].value("documento").toString(), "*");
        EXPECT_EQ(r[i].value("emissao").toDateTime(), QDateTime(QDate(2025, 3, 1), QTime(9, 0)));
        EXPECT_EQ(r[i].value("sincronizado").toInt(), 0);
        EXPECT_TRUE(r[i].value("dataupdate").toDateTime().isValid());
    }

    // A series of credits keeps its schedule too.
    SerieParcelas d = serie();
    d.origemid = "SERIE3";
    // A credit saved by itself is due on its issue date, which would be 1 March here. In a series
    // the last instalment must still be due on 10 May.
    d.operacao = kOperacaoCredito;
    ASSERT_TRUE(gerarParcelas(d, nullptr, &erro)) << erro.toStdString();
    EXPECT_EQ(valor("SELECT MAX(\"vencimento\") FROM \"lancamentos\" WHERE \"origemid\" = 'SERIE3'").toDate(),
              QDate(2025, 5, 10));

    // 100,00 in 3 keeps every cent.
    SerieParcelas c = serie();
    c.origemid = "SERIE2";
    ASSERT_TRUE(gerarParcelas(c, nullptr, &erro)) << erro.toStdString();
    EXPECT_DOUBLE_EQ(valor("SELECT SUM(\"valor\") FROM \"lancamentos\" WHERE \"origemid\" = 'SERIE2'").toDouble(), 100);
    EXPECT_DOUBLE_EQ(valor("SELECT MAX(\"valor\") FROM \"lancamentos\" WHERE \"origemid\" = 'SERIE2'").toDouble(), 33.34);
}

TEST_F(SerieParcelasBanco, RecusadaNaoGravaNada)
{
    caixa("FECHADO", kStatusCaixaFechado);
    SerieParcelas s = serie();
    s.caixaid = "FECHADO";
    QString erro;
    EXPECT_FALSE(gerarParcelas(s, nullptr, &erro));
    EXPECT_FALSE(erro.isEmpty());
    // Goes back to the open register, so the empty description is the one thing wrong in the
    // second attempt. Neither attempt may leave a row behind.
    s = serie();
    s.descricao.clear();
    EXPECT_FALSE(gerarParcelas(s, nullptr, &erro));
    EXPECT_EQ(contar("\"origemid\" = 'SERIE1'"), 0);
}

TEST_F(SerieParcelasBanco, CancelarMarcaRemovidasSemApagar)
{
    // Shares the origemid of the series without being generated by it. It would be removed as well
    // if the cancelling went by series instead of by the ids passed in.
    entrada("OUTRA", {{"origemid", "SERIE1"}});
    QStringList geradas;
    ASSERT_TRUE(gerarParcelas(serie(), &geradas));
    // Marks every row as synchronised first. The 0 found afterwards on the three cancelled rows
    // then comes from the cancelling, which is what queues the removal for synchronisation.
    executar("UPDATE \"lancamentos\" SET \"sincronizado\" = 1");
    QString erro;
    ASSERT_TRUE(cancelarParcelas(geradas, &erro)) << erro.toStdString();
    EXPECT_EQ(contar("\"origemid\" = 'SERIE1' AND \"status\" = -1 AND \"sincronizado\" = 0"), 3);
    // Only the rows generated: the other entry of the series stays as it was.
    EXPECT_EQ(contar("\"id\" = 'OUTRA' AND \"status\" = 1 AND \"sincronizado\" = 1"), 1);
    // The query for the series leaves removed rows out, although they are still in the table.
    EXPECT_EQ(ids(consultaParcelasSerie("SERIE1")), QStringList{"OUTRA"});
}

// An instalment changed by hand gives its difference to the later ones (the earlier ones when
// it is the last), to the cent, and the series keeps its total; refused changes write nothing.
TEST_F(SerieParcelasBanco, EditarParcelaMantemOTotalDaSerie)
{
    QStringList g;
    ASSERT_TRUE(gerarParcelas(serie(), &g)); // 33,34 + 33,33 + 33,33
    // Reads the series from the database on every call, so the comparisons see what was stored.
    // Rounding to the cent makes the exact comparison of lists of doubles reliable.
    const auto valores = [this] {
        QList<double> r;
        for (const QVariantMap& l : linhas(consultaParcelasSerie("SERIE1"))) r << arredondarDinheiro(l.value("valor").toDouble());
        return r;
    };
    QString erro;
    // 100 - 50 leaves 50 for the two later instalments, 25 each. The next change keeps the earlier
    // 50 fixed and leaves 100 - 50 - 20.01 = 29.99 for the last.
    ASSERT_TRUE(alterarValorParcelaSerie(g[0], 50, &erro)) << erro.toStdString();
    EXPECT_EQ(valores(), (QList<double>{50, 25, 25}));
    ASSERT_TRUE(alterarValorParcelaSerie(g[1], 20.01, &erro)) << erro.toStdString();
    EXPECT_EQ(valores(), (QList<double>{50, 20.01, 29.99}));
    // The last instalment has none after it, so the extra cent, 30 instead of 29.99, comes off an
    // earlier one: the first drops to 49.99 and the total stays at 100.
    ASSERT_TRUE(alterarValorParcelaSerie(g[2], 30, &erro)) << erro.toStdString();
    EXPECT_EQ(valores(), (QList<double>{49.99, 20.01, 30}));
    EXPECT_EQ(contar("\"origemid\" = 'SERIE1' AND \"sincronizado\" = 0"), 3);

    struct Caso
    {
        int parcela;
        double valor;
        const char* mensagem;
    };
    // The third case asks for 100 on the second instalment while the first keeps 49.99, which
    // would push the last one below zero.
    const Caso recusas[] = {
        {0, 0, "Você deve informar o valor"},
        {0, -5, "Você deve informar o valor"},
        {1, 100, "O valor informado deixaria outra parcela sem valor."},
    };
    for (const Caso& c : recusas) {
        SCOPED_TRACE(c.valor);
        EXPECT_FALSE(alterarValorParcelaSerie(g[c.parcela], c.valor, &erro));
        EXPECT_EQ(erro, QString::fromUtf8(c.mensagem));
    }
    entrada("AVULSO", {});
    EXPECT_FALSE(alterarValorParcelaSerie("AVULSO", 5, &erro));
    EXPECT_EQ(erro, "Este lançamento não pertence a uma série de parcelas.");
    // A settled instalment is changed through its entry, where its settlements are.
    entrada("Q1", {{"valor", 5.0}, {"quitacaoid", g[2]}});
    // The settlement is on the last instalment, yet the change to the first is refused, because
    // the difference would have to go to the later ones, the settled one among them.
    EXPECT_FALSE(alterarValorParcelaSerie(g[0], 40, &erro));
    EXPECT_EQ(erro, "Há parcelas desta série com quitações: altere-as pelo lançamento.");
    // After all the refusals the amounts are still those of the last accepted change.
    EXPECT_EQ(valores(), (QList<double>{49.99, 20.01, 30}));
}

TEST(Comissao, PercentualDigitado)
{
    struct Caso
    {
        const char* texto;
        std::optional<double> valor;
        const char* mensagem;
    };
    // The decimal separator is a comma, both 0 and 100 are allowed, and a third decimal is kept,
    // as in 7,125. Empty text gets the message passed in by the caller, here "VAZIO". Text with
    // anything besides a number is refused whole, so "R$ 5" is not read as 5. The message is left
    // empty in the accepted rows because it is checked on refusals alone.
    const Caso casos[] = {
        {"0", 0.0, ""},
        {"100", 100.0, ""},
        {"5,5", 5.5, ""},
        {"7,125", 7.125, ""},
        {"100,01", std::nullopt, "O valor não pode ser maior que 100."},
        {"-1", std::nullopt, "O valor precisa ser maior ou igual a zero. Não pode ser negativo."},
        {"", std::nullopt, "VAZIO"},
        {"abc", std::nullopt, "não é um número válido"},
        {"1,2,3", std::nullopt, "não é um número válido"},
        {"R$ 5", std::nullopt, "não é um número válido"},
        {"5; DROP TABLE", std::nullopt, "não é um número válido"},
    };
    for (const Caso& c : casos) {
        QString erro;
        const std::optional<double> v = lerPercentual(QString::fromUtf8(c.texto), "VAZIO", &erro);
        EXPECT_EQ(v.has_value(), c.valor.has_value()) << c.texto;
        if (v && c.valor) EXPECT_DOUBLE_EQ(*v, *c.valor) << c.texto;
        if (!c.valor) EXPECT_TRUE(erro.contains(QString::fromUtf8(c.mensagem))) << c.texto << " " << erro.toStdString();
    }
}

TEST_F(SerieParcelasBanco, ComissaoGravadaEAplicadaAosItensDaEmpresa)
{
    // Both items start as synchronised and belong to different companies, which shows afterwards
    // exactly which row the update touched.
    criarTabelasTeste(banco(), {"itens"});
    executar("INSERT INTO \"itens\" (\"id\", \"empresaid\", \"nome\", \"comissao\", \"sincronizado\") VALUES "
             "('I1', 'E1', 'PÃO', 0, 1)");
    executar("INSERT INTO \"itens\" (\"id\", \"empresaid\", \"nome\", \"comissao\", \"sincronizado\") VALUES "
             "('I2', 'E2', 'BOLO', 3, 1)");
    QString erro;
    EXPECT_FALSE(gravarComissaoLancamentos("100,01", "E1", &erro));
    EXPECT_EQ(erro, "O valor não pode ser maior que 100.");
    // A refused percentage must not be stored, so there is still nothing to read for the company.
    EXPECT_TRUE(comissaoLancamentosGravada("E1").isEmpty());
    ASSERT_TRUE(gravarComissaoLancamentos("5,5", "E1", &erro)) << erro.toStdString();
    // The setting is kept as the text that was typed, comma included.
    EXPECT_EQ(comissaoLancamentosGravada("E1"), "5,5");

    ASSERT_TRUE(aplicarComissaoItens(7.5, "E1", &erro)) << erro.toStdString();
    EXPECT_DOUBLE_EQ(valor("SELECT \"comissao\" FROM \"itens\" WHERE \"id\" = 'I1'").toDouble(), 7.5);
    // The changed item has to be synchronised again. The item of E2 keeps both its commission and
    // its mark.
    EXPECT_EQ(valor("SELECT \"sincronizado\" FROM \"itens\" WHERE \"id\" = 'I1'").toInt(), 0);
    EXPECT_DOUBLE_EQ(valor("SELECT \"comissao\" FROM \"itens\" WHERE \"id\" = 'I2'").toDouble(), 3);
    EXPECT_EQ(valor("SELECT \"sincronizado\" FROM \"itens\" WHERE \"id\" = 'I2'").toInt(), 1);
    // This conversion from a number writes a decimal point, unlike the typed text above.
    EXPECT_EQ(textoPercentualGravado(7.5), "7.5");
}

namespace {
// Holds a small day of movement for company E1: credits of 100 and 50, a debit of 200 and a
// receivable of 80. The removed entry of 999 and the 777 of company E2 are there to be left out;
// their amounts are large enough to show at once in a total if the filter let them through.
class Balanco : public LancamentosFixture
{
protected:
    void SetUp() override
    {
        LancamentosFixture::SetUp();
        const QDateTime d(QDate(2025, 3, 10), QTime(10, 0));
        entrada("c1", {{"valor", 100.0}, {"categoria", "VENDAS"}, {"emissao", d}, {"formadepagamento", "PIX"},
                       {"comissao", 10.0}});
        entrada("c2", {{"valor", 50.0}, {"categoria", "VENDAS"}, {"emissao", d}, {"formadepagamento", "DINHEIRO"}});
        entrada("d1", {{"operacao", kOperacaoDebito}, {"valor", 200.0}, {"categoria", "ENERGIA"}, {"emissao", d},
                       {"formadepagamento", "PIX"}});
        // Issued on the day of the filter but due ten days later, so it is found by its issue
        // date. It names no payment form and is expected under DINHEIRO when the balance is
        // grouped by form.
        entrada("r1", {{"operacao", kOperacaoReceber}, {"valor", 80.0}, {"categoria", "VENDAS A PRAZO"},
                       {"emissao", d}, {"vencimento", QDate(2025, 3, 20)}});
        entrada("x1", {{"valor", 999.0}, {"emissao", d}, {"status", kStatusLancamentoRemovido}});
        entrada("o1", {{"valor", 777.0}, {"emissao", d}, {"empresaid", "E2"}});
    }
    // Covers a single day, with both ends of the period included. An empty list of operations
    // means no restriction by operation.
    FiltroLancamentos filtro(QList<int> operacoes = {})
    {
        FiltroLancamentos f;
        f.inicio = f.fim = QDate(2025, 3, 10);
        f.empresaId = "E1";
        f.operacoes = operacoes;
        return f;
    }
    // Follows the whole path of the balance: filter to conditions, conditions to grouped query,
    // rows to pairs of operation name and amount, and pairs to totals. The operation's name is
    // what somarBalanco sorts the amounts by. Pass rows to look at the groups as well.
    TotaisBalanco totais(const FiltroLancamentos& f, QList<QVariantMap>* rows = nullptr)
    {
        const QList<QVariantMap> r = linhas(consultaBalanco(condicoesLancamentos(f), false));
        if (rows) *rows = r;
        QList<QPair<QString, double>> p;
        for (const QVariantMap& m : r) p << qMakePair(m.value("operacaonome").toString(), m.value("valor").toDouble());
        return somarBalanco(p);
    }
};
}

TEST_F(Balanco, SomasPorCategoriaEOperacaoDaEmpresa)
{
    QList<QVariantMap> r;
    const TotaisBalanco t = totais(filtro(), &r);
    // The two credits share a category and fold into one group of 150, which leaves three groups
    // for four entries.
    ASSERT_EQ(r.size(), 3);
    QMap<QString, double> porGrupo;
    for (const QVariantMap& m : r)
        porGrupo.insert(m.value("operacaonome").toString() + "|" + m.value("categoria").toString(), m.value("valor").toDouble());
    EXPECT_DOUBLE_EQ(porGrupo.value("Crédito|VENDAS"), 150);
    EXPECT_DOUBLE_EQ(porGrupo.value("Débito|ENERGIA"), 200);
    EXPECT_DOUBLE_EQ(porGrupo.value("Contas a Receber|VENDAS A PRAZO"), 80);
    // The difference is credits less debits, 150 - 200 = -50. The receivable of 80 has its own
    // line and does not enter it, and the commission of 10 on the first credit is not deducted.
    EXPECT_EQ(textosTotaisBalanco(t),
              QStringList({"Crédito: R$ 150,00", "Débito: R$ 200,00", "Diferença: R$ -50,00", "Contas a Receber: R$ 80,00",
                           "Contas a Pagar: R$ 0,00"}));

    // Grouped by payment form, the form stands under the category's name.
    const QList<QVariantMap> f = linhas(consultaBalanco(condicoesLancamentos(filtro()), true));
    QStringList grupos;
    for (const QVariantMap& m : f) grupos << m.value("operacaonome").toString() + "|" + m.value("categoria").toString();
    // Sorted because the order of the groups is not part of what is checked here.
    grupos.sort();
    EXPECT_EQ(grupos, QStringList({"Contas a Receber|DINHEIRO", "Crédito|DINHEIRO", "Crédito|PIX", "Débito|PIX"}));

    // Filtered on receivables, credits and debits read zero.
    const TotaisBalanco s = totais(filtro({kOperacaoReceber}), &r);
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(textosTotaisBalanco(s).mid(0, 3),
              QStringList({"Crédito: R$ 0,00", "Débito: R$ 0,00", "Diferença: R$ 0,00"}));
}

TEST_F(Balanco, CabecalhoDoRelatorioMEI)
{
    CabecalhoMEI c;
    QString erro;
    // The company's data comes from the base fixture. The date passed in supplies both the period
    // and the closing line with the city, with the month written out in Portuguese.
    ASSERT_TRUE(cabecalhoMEI("E1", QDate(2026, 12, 17), &c, &erro)) << erro.toStdString();
    EXPECT_EQ(c.cnpj, "12.345.678/0001-90");
    EXPECT_EQ(c.razao, QString::fromUtf8("PADARIA PÃO QUENTE"));
    EXPECT_EQ(c.periodo, "dezembro/2026");
    EXPECT_EQ(c.localdata, QString::fromUtf8("SÃO PAULO, 17 de dezembro de 2026"));
}

TEST_F(Balanco, ModelosDaEmpresaETodas)
{
    // Templates are told from ordinary entries by the offset on their operation. An empty company
    // (m2) and a null one (m3) both make a template shared by every company, while m4 belongs to
    // E2 and m5 is removed, so neither may be listed for E1.
    entrada("m1", {{"operacao", kOperacaoPagar + kDeslocamentoModelo}, {"descricao", "Conta de ENERGIA mensal"}});
    entrada("m2", {{"operacao", kOperacaoTransferencia + kDeslocamentoModelo}, {"empresaid", ""}});
    entrada("m3", {{"operacao", kOperacaoCredito + kDeslocamentoModelo}, {"empresaid", QVariant(QMetaType(QMetaType::QString))}});
    entrada("m4", {{"operacao", kOperacaoCredito + kDeslocamentoModelo}, {"empresaid", "E2"}});
    entrada("m5", {{"operacao", kOperacaoCredito + kDeslocamentoModelo}, {"status", kStatusLancamentoRemovido}});
    // The operation is passed without the offset, as the form knows it, and nullopt lists them
    // all. The ids are sorted so that the order of the query does not matter.
    auto lista = [&](std::optional<int> op, const QString& obs = {}) {
        QStringList r = ids(consultaModelosLancamentos("E1", op, obs));
        r.sort();
        return r;
    };
    EXPECT_EQ(lista(std::nullopt), QStringList({"m1", "m2", "m3"}));
    EXPECT_EQ(lista(kOperacaoTransferencia), QStringList{"m2"});
    EXPECT_EQ(lista(std::nullopt, "energia"), QStringList{"m1"});
    // The search ignores case, but a percent sign is looked for literally. Used as a wildcard it
    // would have matched every template.
    EXPECT_EQ(lista(std::nullopt, "%"), QStringList{});

    // The stored code 8 comes back as the plain kOperacaoPagar, so an entry started from the
    // template is an ordinary payable. The other values pass through unchanged.
    const QVariantMap p = predefinicoesDoModelo({{"operacao", 8}, {"valor", 120.5}, {"categoria", "ENERGIA"}, {"caixaid", "C1"}});
    EXPECT_EQ(p.value("operacao").toInt(), kOperacaoPagar);
    EXPECT_DOUBLE_EQ(p.value("valor").toDouble(), 120.5);
    EXPECT_EQ(p.value("caixaid").toString(), "C1");

    EXPECT_EQ(validarModeloLancamento({{"operacao", 8}, {"categoria", " "}}).mensagem, "Você deve informar a Categoria!");
    // A code without the template offset is refused, even though it would be a valid operation on
    // an ordinary entry.
    EXPECT_EQ(validarModeloLancamento({{"operacao", 2}}).mensagem, "Você deve informar o tipo Operaçao!");
    // A template is accepted without amount, register or dates, which an ordinary entry would need
    // in order to be saved.
    EXPECT_FALSE(validarModeloLancamento(
        {{"operacao", 8}, {"categoria", "X"}, {"formadepagamento", "PIX"}, {"descricao", "D"}}));
}
