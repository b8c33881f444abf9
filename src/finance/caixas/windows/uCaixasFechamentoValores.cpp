// The closing window's expected values and the balance grid's kept layout.
#include "finance/caixas/windows/uCaixasFechamento.h"

#include "core/settings/funcaoPosicoes.h"
#include "core/text/formato/funcaoExibicaoCampos.h"
#include "core/text/formato/funcaoMoeda.h"
#include "finance/caixas/funcaoCaixas.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QTableWidget>

namespace {
// The grid's columns by a name that does not change with the grouping's title.
const char* const kCamposBalanco[] = {"grupo", "credito", "debito", "receber", "pagar", "transferencia"};
}

void TformCaixasFechamento::calcularEsperados()
{
    const ValoresEsperados e = calcularValoresEsperados(saldoinicial, m_porPagamento.linhas);
    edEsperadoDinheiro->setText(textoMoedaRegional(e.dinheiro));
    edEsperadoTotal->setText(textoMoedaRegional(e.total));
}

void TformCaixasFechamento::carregarColunasBalanco()
{
    const auto salvo = lerLayoutColunas(objectName(), gradeBalanco->objectName());
    if (!salvo) return;
    QHeaderView* h = gradeBalanco->horizontalHeader();
    int destino = 0;
    for (const LayoutColuna& c : *salvo)
        for (int i = 0; i < gradeBalanco->columnCount(); ++i) {
            if (c.campo != QLatin1String(kCamposBalanco[i])) continue;
            h->moveSection(h->visualIndex(i), destino++);
            if (c.largura > 0) h->resizeSection(i, c.largura);
            break;
        }
}

void TformCaixasFechamento::salvarColunasBalanco()
{
    const QHeaderView* h = gradeBalanco->horizontalHeader();
    QList<LayoutColuna> lista;
    for (int v = 0; v < h->count(); ++v) {
        const int i = h->logicalIndex(v);
        if (i < 0 || i >= gradeBalanco->columnCount()) continue;
        lista << LayoutColuna{QString::fromLatin1(kCamposBalanco[i]), QString(), h->sectionSize(i), true};
    }
    gravarLayoutColunas(objectName(), gradeBalanco->objectName(), lista);
}

void TformCaixasFechamento::done(int resultado)
{
    // The layout is kept when the register stands closed as the window closes (after a closing).
    const auto caixa = caixaid.isEmpty() ? std::nullopt : carregarCaixa(caixaid);
    if (caixa && caixa->status == kStatusCaixaFechado) salvarColunasBalanco();
    TformDialogoBase::done(resultado);
}
