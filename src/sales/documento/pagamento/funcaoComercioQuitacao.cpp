#include "sales/documento/pagamento/funcaoComercioQuitacao.h"

#include "sales/documento/funcaoComercioStatus.h"


bool fecharVendaPagaNaTransacao(QSqlDatabase& db, const QString& comercioId, double tolerancia, FechamentoVendaPaga* r,
                                QString* erro)
{
    *r = FechamentoVendaPaga::NaoAberta;
    if (comercioId.isEmpty()) return true;
    // What the sale owes with its fee as it stands now: a payment never closes it short of it.
    // The cents the customer was let off are the sale's rounding, so its total is what came in.
    ConferenciaFinalizar c;
    c.tolerancia = tolerancia;
    c.abaterFalta = true;
    c.taxaAtual = true;
    c.exigirImovel = false;
    ResultadoComercio resultado = ResultadoComercio::Ignorado;
    if (!finalizarComercioConferido(db, comercioId, c, &resultado, erro)) return false;
    switch (resultado) {
    case ResultadoComercio::Concluido: *r = FechamentoVendaPaga::Fechada; break;
    case ResultadoComercio::Ignorado: *r = FechamentoVendaPaga::NaoAberta; break;
    default: *r = FechamentoVendaPaga::Pendente; break;
    }
    return true;
}
