#include "sales/documento/pagamento/funcaoComercioQuitacao.h"

#include "core/data/funcaoCarimbo.h"
#include "core/text/formato/funcaoMoeda.h"
#include "registers/estoque/funcaoMovimentarEstoque.h"
#include "sales/documento/funcaoComercioTotais.h"

#include <QDateTime>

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
    if (falta > 0 && !dinheiroZero(falta)) {
        // The cents the customer was let off: the sale's rounding, so its total is what came in.
        e.desconto = arredondarDinheiro(e.desconto + falta);
        if (!atualizarLinha(db, "comercios", comercioId, {{"desconto", e.desconto}}, erro)) return false;
        comercioGravarTotais(db, comercioId, e, &ok, erro);
        if (!ok) return false;
    }
    if (!atualizarLinha(db, "comercios", comercioId,
                        {{"status", kStatusComercioFinalizado}, {"fechamento", valorDataHora(db, QDateTime::currentDateTime())}},
                        erro) ||
        !processarEstoqueNaTransacao(db, comercioId, kStatusComercioFinalizado, erro))
        return false;
    *r = FechamentoVendaPaga::Fechada;
    return true;
}
