#include "sales/documento/pagamento/funcaoComercioQuitacao.h"

#include "core/data/funcaoCarimbo.h"
#include "core/text/formato/funcaoMoeda.h"
#include "registers/estoque/funcaoMovimentarEstoque.h"
#include "sales/documento/funcaoComercioStatus.h"
#include "sales/documento/funcaoComercioTotais.h"


bool fecharVendaPagaNaTransacao(QSqlDatabase& db, const QString& comercioId, double tolerancia, FechamentoVendaPaga* r,
                                QString* erro)
{
    *r = FechamentoVendaPaga::NaoAberta;
    if (comercioId.isEmpty()) return true;
    EntradaTotaisComercio e;
    if (!lerTotaisComercio(db, comercioId, &e, erro)) return erro->isEmpty();
    // What the sale owes with its fee as it stands now: a payment never closes it short of it.
    if (!aplicarTaxaServicoAtual(db, &e, erro)) return false;
    bool ok = true;
    const double total = arredondarDinheiro(comercioGravarTotais(db, comercioId, e, &ok, erro));
    if (!ok) return false;
    const double pago = arredondarDinheiro(comercioTotalLancado(e.tipo, lerLancamentosComercio(db, comercioId, &ok)));
    if (!ok) {
        *erro = QStringLiteral("Não foi possível ler os lançamentos da venda.");
        return false;
    }
    const double falta = arredondarDinheiro(total - pago);
    if (!dentroDaTolerancia(falta, tolerancia)) {
        *r = FechamentoVendaPaga::Pendente;
        return true;
    }
    // The cents the customer was let off: the sale's rounding, so its total is what came in.
    TransicaoFinalizar t;
    if (falta > 0) t.abatimento = falta;
    if (!finalizarComercioNaTransacao(db, comercioId, t, erro)) return false;
    *r = FechamentoVendaPaga::Fechada;
    return true;
}
