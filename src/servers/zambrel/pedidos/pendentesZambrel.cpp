/*
 * Finds the sales still waiting for the counter, captions them and passes decisions on them to
 * decidirPedidoOnline. The reads are snapshots that lock nothing here, so an order listed a moment
 * ago may already be handled when its decision arrives, which comes back as JaTratado. Refusing a
 * whole tab first collects the ids, then sends each through the same single-order path.
 */
#include "servers/zambrel/pedidos/pendentesZambrel.h"

#include "core/data/conexao/bancoConcorrente.h"
#include "core/data/conexao/uBanco.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/text/formato/formatoRegional.h"
#include "sales/comandas/funcaoPedidosOnline.h"
#include "sales/documento/funcaoComercioTotais.h"

namespace {
// Placeholders bind in order: company, then status. Both queries using this text must pass exactly
// those two values; the join in recusarPedidosDaComanda repeats the condition with aliases and has
// to be changed along with it.
const QString kCondicao = QStringLiteral("\"empresaid\" = ? AND \"status\" = ? AND \"tipo\" = 0");
}

bool existePedidoPendente(QString* erro)
{
    QVariantList linha;
    if (!formBanco().linhaPreparada("SELECT FIRST 1 \"id\" FROM \"comercios\" WHERE " + kCondicao,
                                    {lerSessao(&TSessaoGlobal::empresaId), kStatusComercioAguardando}, &linha, erro))
        return false;
    // False has two meanings here, so erro is emptied to mark "none waiting" apart from a failed
    // read.
    if (erro) erro->clear();
    return !linha.isEmpty();
}

bool listarPedidosPendentes(QList<PedidoPendente>* pedidos, int limite, QString* erro)
{
    pedidos->clear();
    QStringList campos;
    QList<QVector<QVariant>> linhas;
    // A limit of 0 or -3 becomes FIRST 1.
    const QString sql = QStringLiteral("SELECT FIRST %1 \"id\", \"abertura\", \"identificacao\" FROM \"comercios\" WHERE ").arg(qMax(1, limite))
                        + kCondicao + QStringLiteral(" ORDER BY \"abertura\" DESC");
    if (!formBanco().linhasPreparadas(sql, {lerSessao(&TSessaoGlobal::empresaId), kStatusComercioAguardando}, &campos, &linhas, erro))
        return false;
    for (const QVector<QVariant>& l : linhas) pedidos->append({l.value(0).toString(), l.value(1).toDateTime(), l.value(2).toString()});
    return true;
}

QString tituloPedidoPendente(int posicao, const PedidoPendente& p)
{
    // Position 2 with id 9f3ab7c1 starts "2° Pedido #9F3AB".
    return QString::number(posicao) + QStringLiteral("° Pedido #") + p.id.left(5).toUpper() + " | "
           + localeBR().toString(p.abertura, QStringLiteral("dd/MM/yyyy hh:mm:ss")) + " | " + p.identificacao;
}

ResultadoPedidoPendente alterarStatusPedidoPendente(const QString& comercioId, int statusNovo, QString* erro, const QString& motivo,
                                                    QString* vendaAceita)
{
    switch (decidirPedidoOnline(formBanco().Banco(), comercioId, statusNovo, nullptr, erro, motivo, vendaAceita)) {
    case DecisaoPedido::Gravada:
        return ResultadoPedidoPendente::Alterado;
    case DecisaoPedido::JaDecidido:
        return ResultadoPedidoPendente::JaTratado;
    case DecisaoPedido::Falhou:
        break;
    }
    return ResultadoPedidoPendente::Erro;
}

bool recusarPedidosDaComanda(const QString& comercioId, const QString& motivo, int* recusados, int* comanda, QString* erro)
{
    *recusados = 0;
    // Row p is read whatever its status, so the tab's other orders are found even when the given
    // one was already handled. With comanda 0 only the id match remains, which keeps unrelated
    // orders without a tab out.
    QStringList campos;
    QList<QVector<QVariant>> linhas;
    // The tab's waiting orders, the given one included while it still waits.
    if (!formBanco().linhasPreparadas(QStringLiteral("SELECT o.\"id\", p.\"comanda\" FROM \"comercios\" p JOIN \"comercios\" o ON "
                                                     "o.\"empresaid\" = p.\"empresaid\" AND o.\"status\" = ? AND o.\"tipo\" = 0 AND "
                                                     "(o.\"id\" = p.\"id\" OR (p.\"comanda\" > 0 AND o.\"comanda\" = p.\"comanda\")) "
                                                     "WHERE p.\"id\" = ? AND p.\"empresaid\" = ?"),
                                      {kStatusComercioAguardando, comercioId, lerSessao(&TSessaoGlobal::empresaId)}, &campos, &linhas, erro))
        return false;
    // Each row repeats p's tab, so the first suffices; 0 also results when nothing waits.
    if (comanda) *comanda = linhas.isEmpty() ? 0 : linhas.first().value(1).toInt();
    // With three rows, the second handled elsewhere, recusados ends at 2; an error on the third
    // returns false with 1.
    for (const QVector<QVariant>& l : linhas) switch (alterarStatusPedidoPendente(l.value(0).toString(), kStatusComercioCancelado, erro, motivo)) {
        case ResultadoPedidoPendente::Alterado:
            ++*recusados;
            break;
        case ResultadoPedidoPendente::JaTratado:
            break;
        case ResultadoPedidoPendente::Erro:
            return false;
        }
    if (erro) erro->clear();
    return true;
}
