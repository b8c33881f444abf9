/*
 * Checks how a stay's length becomes a charge: the count of units under a tariff, the lodging
 * amount and the summary of what is still owed. The functions are called with plain values and no
 * database. A table of cases covers the units, the rounding modes and the daily turnover; the
 * tests after it check the minute count and the money, where exact cents matter.
 */
#include "modules/hospedagem/funcaoOcupacoesQuantidade.h"

#include <gtest/gtest.h>

namespace {
// The month comes last and defaults to March, so most cases read as day, hour and minute in 2026.
QDateTime em(int dia, int hora, int minuto, int mes = 3) { return QDateTime(QDate(2026, mes, dia), QTime(hora, minuto)); }

// One row of the table. An empty quantidade means that the tariff's unit must give no count at
// all, which is different from a count of 0.
struct Caso
{
    const char* nome;
    QDateTime entrada, saida;
    RegraTarifa tarifa;
    std::optional<double> quantidade;
};
}

// Every unit and rounding mode, the daily turnover by hour and minute, and the units the count
// does not know.
TEST(OcupacoesQuantidade, TabelaDeCasos)
{
    // Daily tariff, with the turnover kept as text because the cases also try "1230", an
    // unreadable text and an empty one.
    const auto dia = [](int arredondamento, const char* vencimento = "12:00") {
        return RegraTarifa{kTempoDia, arredondamento, QString::fromLatin1(vencimento)};
    };
    // By the day, the rounded count gains one when the exit is past the turnover: 47h30 is 1.98
    // days, down to 1, plus 1 for 13:30 after 12:00, gives 2; rounded up it is 2 + 1 = 3. A stay
    // of two hours already counts as 1 before the turnover is added. A fortnight is two weeks of
    // seven days, so 21 days are 1.5 and not 1.4. Months are counted whole before rounding, so 45
    // days stay 1 even when rounding up.
    const Caso casos[] = {
        // By the day, turnover 12:00.
        {"dia, baixo, saiu depois da virada", em(10, 14, 0), em(12, 13, 30), dia(kArredondarParaBaixo), 2},
        {"dia, baixo, saiu antes da virada", em(10, 14, 0), em(12, 11, 50), dia(kArredondarParaBaixo), 1},
        {"dia, cima, depois da virada", em(10, 14, 0), em(12, 13, 30), dia(kArredondarParaCima), 3},
        {"dia, mesmo dia conta um e a virada outro", em(10, 14, 0), em(10, 16, 0), dia(kArredondarParaBaixo), 2},
        {"dia, 12:59 passou das 12:00", em(10, 8, 0), em(10, 12, 59), dia(kArredondarParaBaixo), 2},
        {"dia, 12:00 em ponto não vira", em(10, 8, 0), em(10, 12, 0), dia(kArredondarParaBaixo), 1},
        {"dia, 12:59 com virada 12:30", em(10, 8, 0), em(10, 12, 59), dia(kArredondarParaBaixo, "12:30"), 2},
        {"dia, 12:30 com virada 12:30", em(10, 8, 0), em(10, 12, 30), dia(kArredondarParaBaixo, "12:30"), 1},
        {"dia, virada em dígitos", em(10, 8, 0), em(10, 12, 45), dia(kArredondarParaBaixo, "1230"), 2},
        {"dia, virada ilegível não soma", em(10, 14, 0), em(12, 13, 30), dia(kArredondarParaBaixo, "meio-dia"), 1},
        {"dia, virada vazia não soma", em(10, 14, 0), em(10, 16, 0), dia(kArredondarParaBaixo, ""), 1},
        {"dia, exato", em(10, 12, 0), em(11, 0, 0), dia(kArredondarExato, "23:59"), 0.5},
        {"dia, mais próximo", em(10, 0, 0), em(12, 12, 0), dia(kArredondarMaisProximo, "23:00"), 2},
        // By the hour, to the nearest: a half goes to the even neighbour.
        {"hora, 2h30 vai a 2", em(10, 10, 0), em(10, 12, 30), {kTempoHora, kArredondarMaisProximo, {}}, 2},
        {"hora, 2h40 vai a 3", em(10, 10, 0), em(10, 12, 40), {kTempoHora, kArredondarMaisProximo, {}}, 3},
        {"hora, 3h30 vai a 4", em(10, 10, 0), em(10, 13, 30), {kTempoHora, kArredondarMaisProximo, {}}, 4},
        {"hora, saída antes da entrada", em(10, 13, 30), em(10, 10, 0), {kTempoHora, kArredondarExato, {}}, 3.5},
        {"minuto", em(10, 10, 0), em(10, 11, 15), {kTempoMinuto, kArredondarExato, {}}, 75},
        {"semana, cima", em(1, 0, 0), em(9, 0, 0), {kTempoSemana, kArredondarParaCima, {}}, 2},
        {"semana, baixo", em(1, 0, 0), em(9, 0, 0), {kTempoSemana, kArredondarParaBaixo, {}}, 1},
        // Fortnights follow the rounding like the other units.
        {"quinzena, cima, 10 dias", em(1, 0, 0), em(11, 0, 0), {kTempoQuinzena, kArredondarParaCima, {}}, 1},
        {"quinzena, cima, 21 dias", em(1, 0, 0), em(22, 0, 0), {kTempoQuinzena, kArredondarParaCima, {}}, 2},
        {"quinzena, baixo, 21 dias", em(1, 0, 0), em(22, 0, 0), {kTempoQuinzena, kArredondarParaBaixo, {}}, 1},
        {"quinzena, exato, 21 dias", em(1, 0, 0), em(22, 0, 0), {kTempoQuinzena, kArredondarExato, {}}, 1.5},
        {"mês, 45 dias são um mês inteiro", em(1, 0, 0, 1), em(15, 0, 0, 2), {kTempoMes, kArredondarParaCima, {}}, 1},
        {"ano, exato", QDateTime(QDate(2024, 1, 1), QTime(0, 0)), QDateTime(QDate(2026, 1, 1), QTime(12, 0)),
         {kTempoAno, kArredondarExato, {}}, 2},
        {"unidade desconhecida", em(1, 0, 0), em(2, 0, 0), {48, kArredondarExato, {}}, std::nullopt},
    };
    for (const Caso& c : casos) {
        // Names the failing row, since the checks below are the same for the whole table.
        SCOPED_TRACE(c.nome);
        const std::optional<double> q = quantidadeOcupacao(c.entrada, c.saida, c.tarifa);
        // Both sides must agree on having a value before the next line reads them. Being an
        // ASSERT, a mismatch here ends the test and the remaining rows do not run.
        ASSERT_EQ(q.has_value(), c.quantidade.has_value());
        if (q) EXPECT_DOUBLE_EQ(*q, *c.quantidade);
    }
}

TEST(OcupacoesQuantidade, ContagemIgnoraSegundosEOrdem)
{
    const QDateTime e(QDate(2026, 3, 10), QTime(10, 0, 0));
    const QDateTime s(QDate(2026, 3, 10), QTime(10, 2, 59));
    // 2 minutes and 59 seconds count as 2, and the swapped call below gives the same positive
    // count instead of a negative one.
    EXPECT_DOUBLE_EQ(contarOcupacao(e, s).minutos, 2);
    EXPECT_DOUBLE_EQ(contarOcupacao(s, e).minutos, 2);
    // Milliseconds are cut, not rounded: 12.999 seconds stay 12.
    EXPECT_EQ(extrairHora(QDateTime(QDate(2026, 3, 10), QTime(13, 45, 12, 999))), QTime(13, 45, 12));
}

// Per person counts the guests (one without any); per room always one.
TEST(OcupacoesQuantidade, ValorEResumo)
{
    // No guest is charged as one: 100 x 2 x 1 = 200. With three guests it is 600, while the charge
    // per room ignores them and stays at 200.
    EXPECT_DOUBLE_EQ(valorHospedagem(100, 2, kCobrancaPorPessoa, 0), 200);
    EXPECT_DOUBLE_EQ(valorHospedagem(100, 2, kCobrancaPorPessoa, 3), 600);
    EXPECT_DOUBLE_EQ(valorHospedagem(100, 2, kCobrancaPorComodo, 3), 200);
    // 33.34 x 1.5 = 50.01, a fractional quantity that must keep its cents.
    EXPECT_DOUBLE_EQ(valorHospedagem(33.34, 1.5, kCobrancaPorComodo, 1), 50.01);

    // No sale yet: the lodging is still owed.
    ResumoOcupacao r = resumirOcupacao(200, std::nullopt, 0, 50);
    // With no sale, consumption is 0 and the total is the lodging alone; 200 less the 50 already
    // received leaves 150.
    EXPECT_DOUBLE_EQ(r.consumo, 0);
    EXPECT_DOUBLE_EQ(r.total, 200);
    EXPECT_DOUBLE_EQ(r.faltaReceber, 150);
    // A sale with its lodging line and 30 of consumption.
    r = resumirOcupacao(200, 230, 200, 0);
    // The sale's 230 already includes the lodging line of 200, so consumption is 230 - 200 = 30
    // and the lodging is not added twice.
    EXPECT_DOUBLE_EQ(r.consumo, 30);
    EXPECT_DOUBLE_EQ(r.total, 230);
    // A line still on an older amount: the consumption is what is not lodging.
    r = resumirOcupacao(300, 230, 200, 100);
    // Consumption is taken with the line's old 200, not the new 300, which would make it negative.
    // The total uses the new amount: 300 + 30 = 330, less 100 received leaves 230.
    EXPECT_DOUBLE_EQ(r.consumo, 30);
    EXPECT_DOUBLE_EQ(r.total, 330);
    EXPECT_DOUBLE_EQ(r.faltaReceber, 230);
}
