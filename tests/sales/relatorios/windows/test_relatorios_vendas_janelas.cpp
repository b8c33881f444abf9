#include "core/session/uVariaveisGlobais.h"
#include "sales/comercioDeTeste.h"
#include "sales/relatorios/windows/uComerciosRelatorios.h"
#include "support/janelasTeste.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDateEdit>

namespace {
class RelatorioVendasJanela : public ComercioFixture
{
};
}

// A grouping chosen before any date was touched brings its own period up to today; once the
// user typed a period, another grouping totals that same period.
TEST_F(RelatorioVendasJanela, AgrupamentoMantemOPeriodoDigitado)
{
    const QDate hoje = QDate::currentDate();
    TformComerciosRelatorios r;
    r.tipo = "0";
    ativarJanela(&r);
    r.grupoAgrupamento->button(2)->click(); // "Mensal"
    EXPECT_EQ(r.dataInicial->date(), inicioAgrupamento(AgrupamentoComercios::Mes, hoje));
    EXPECT_EQ(r.dataFinal->date(), hoje);

    r.dataInicial->setFocus();
    r.dataInicial->setDate(QDate(2026, 12, 1));
    r.dataFinal->setDate(QDate(2026, 12, 26));
    for (int grupo : {4, 0, 3}) {
        r.grupoAgrupamento->button(grupo)->click();
        EXPECT_EQ(r.dataInicial->date(), QDate(2026, 12, 1)) << grupo;
        EXPECT_EQ(r.dataFinal->date(), QDate(2026, 12, 26)) << grupo;
        EXPECT_EQ(static_cast<int>(r.agrupamento()), grupo);
    }
}
