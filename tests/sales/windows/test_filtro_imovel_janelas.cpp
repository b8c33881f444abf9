#include "core/records/modeloConsulta.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/windows/base/uGradeConsulta.h"
#include "registers/imoveis/windows/uImoveisPesquisa.h"
#include "sales/comercioDeTeste.h"
#include "sales/relatorios/windows/uItensNegociados.h"
#include "sales/windows/filtroImovel.h"
#include "support/janelasTeste.h"

#include <QAction>

namespace {
class FiltroImovel : public ComercioFixture
{
protected:
    void SetUp() override
    {
        ComercioFixture::SetUp();
        // Two properties, so that the switcher shows its list instead of picking the only one.
        executar("INSERT INTO \"imoveis\" (\"id\", \"empresaid\", \"nome\", \"status\") VALUES ('M1', 'E1', 'MATRIZ', 1)");
        executar("INSERT INTO \"imoveis\" (\"id\", \"empresaid\", \"nome\", \"status\") VALUES ('M2', 'E1', 'FILIAL', 1)");
    }
    // What the switcher that opens next does: picks the property id, or closes without a pick.
    static void noSeletor(const QString& id)
    {
        quandoAbrirModal<TformImoveisPesquisa>([id](TformImoveisPesquisa* s) {
            if (id.isEmpty()) return;
            s->grade()->definirLinhaAtual(s->modelo()->localizar("id", id));
            s->selecionar();
        });
    }
};
}

// A pick names the property on the action; closing the switcher without one gives the action
// its caption back.
TEST_F(FiltroImovel, AcaoMostraOImovelOuALegenda)
{
    QWidget janela;
    QAction acao(QString::fromUtf8(kLegendaFiltroImovel));
    noSeletor("M2");
    EXPECT_EQ(escolherImovelDoFiltro(&janela, &acao), "M2");
    EXPECT_EQ(acao.text(), "Imóvel: FILIAL");

    noSeletor({});
    EXPECT_EQ(escolherImovelDoFiltro(&janela, &acao), "");
    EXPECT_EQ(acao.text(), "Filtro por Imóvel...");
}

// The traded-items report and the sales report used to reset the caption without its dots
// ("Filtro por Imóvel"), unlike the caption they start with; every window now goes back to the
// caption its menu shows at first.
TEST_F(FiltroImovel, RelatorioVoltaALegendaDoInicio)
{
    TformItensNegociados r;
    EXPECT_EQ(r.acaoImovel->text(), "Filtro por Imóvel...");
    noSeletor("M2");
    r.acaoImovel->trigger();
    EXPECT_EQ(r.imovelid, "M2");
    EXPECT_EQ(r.acaoImovel->text(), "Imóvel: FILIAL");
    noSeletor({});
    r.acaoImovel->trigger();
    EXPECT_EQ(r.imovelid, "");
    EXPECT_EQ(r.acaoImovel->text(), "Filtro por Imóvel...");
}
