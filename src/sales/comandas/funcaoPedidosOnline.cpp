#include "sales/comandas/funcaoPedidosOnline.h"

#include "core/data/funcaoCarimbo.h"
#include "core/ganchos.h"
#include "sales/documento/funcaoComercioTotais.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>

ConsultaSQL consultaPedidosAguardando()
{
    return {QStringLiteral("SELECT c.*, (SELECT MAX(p.\"nome\") FROM \"pessoas\" p WHERE p.\"id\" = c.\"pessoaid\") "
                           "AS \"pessoanome\" FROM \"comercios\" c WHERE c.\"status\" = ? ORDER BY c.\"abertura\" DESC, c.\"id\""),
            {kStatusPedidoAguardando}};
}

DecisaoPedido decidirPedidoOnline(const QSqlDatabase& db, const QString& comercioId, int novoStatus, QString* empresaId,
                                  QString* erro)
{
    // The status is tested in the update itself: whoever reads the order second finds it
    // decided, whatever their list still shows.
    QVariantMap campos{{"status", novoStatus}};
    carimbarLinha(campos, db);
    QSqlQuery q(db);
    q.prepare(QStringLiteral("UPDATE \"comercios\" SET \"status\" = ?, \"dataupdate\" = ?, \"sincronizado\" = ? "
                             "WHERE \"id\" = ? AND \"status\" = ?"));
    q.addBindValue(novoStatus);
    q.addBindValue(campos.value("dataupdate"));
    q.addBindValue(campos.value("sincronizado"));
    q.addBindValue(comercioId);
    q.addBindValue(kStatusPedidoAguardando);
    if (!q.exec()) {
        // Another workstation's decision still being written conflicts with this one: once
        // it is stored the order is no longer waiting, and that decision stands.
        const QString motivo = q.lastError().text();
        q.finish();
        QSqlQuery s(db);
        s.prepare(QStringLiteral("SELECT \"status\" FROM \"comercios\" WHERE \"id\" = ?"));
        s.addBindValue(comercioId);
        if (s.exec() && (!s.next() || s.value(0).toInt() != kStatusPedidoAguardando)) return DecisaoPedido::JaDecidido;
        if (erro) *erro = motivo;
        return DecisaoPedido::Falhou;
    }
    if (q.numRowsAffected() != 1) return DecisaoPedido::JaDecidido;
    if (empresaId) {
        QSqlQuery e(db);
        e.prepare(QStringLiteral("SELECT \"empresaid\" FROM \"comercios\" WHERE \"id\" = ?"));
        e.addBindValue(comercioId);
        *empresaId = e.exec() && e.next() ? e.value(0).toString() : QString();
    }
    return DecisaoPedido::Gravada;
}

bool comerciosComProducaoPendente(const QSqlDatabase& db, const QStringList& empresas, QStringList* ids, QString* erro)
{
    ids->clear();
    QStringList unicas;
    for (const QString& e : empresas)
        if (!e.isEmpty() && !unicas.contains(e)) unicas << e;
    if (unicas.isEmpty()) return true;
    QStringList marcas;
    for (qsizetype i = 0; i < unicas.size(); ++i) marcas << QStringLiteral("?");
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT i.\"comercioid\", MIN(c.\"abertura\") FROM \"comerciositens\" i JOIN \"comercios\" c "
                             "ON c.\"id\" = i.\"comercioid\" WHERE i.\"impresso\" = 0 AND c.\"status\" = ? "
                             "AND c.\"empresaid\" IN (") +
              marcas.join(',') + QStringLiteral(") GROUP BY i.\"comercioid\" ORDER BY 2, 1"));
    q.addBindValue(kStatusComercioAberto);
    for (const QString& e : unicas) q.addBindValue(e);
    if (!q.exec()) {
        if (erro) *erro = q.lastError().text();
        return false;
    }
    while (q.next()) *ids << q.value(0).toString();
    return true;
}

bool imprimirProducaoPendente(const QSqlDatabase& db, const QStringList& empresas, bool modoDev,
                              const std::function<void(const QString&)>& registrar)
{
    QStringList ids;
    QString erro;
    if (!comerciosComProducaoPendente(db, empresas, &ids, &erro)) {
        registrar(QStringLiteral("Erro ao Imprimir: ") + erro);
        return false;
    }
    if (ids.isEmpty()) {
        if (modoDev) registrar(QStringLiteral(" - Modo DEV - Sem pedidos para impressão no momento!"));
        return true;
    }
    bool tudo = true;
    for (const QString& id : ids) {
        registrar(QStringLiteral(" - Acionando a impressão do pedido #") + id);
        QString falha;
        if (!ganchos().vendas.imprimirProducaoAutomatica(id, &falha)) {
            tudo = false;
            registrar(QStringLiteral("Erro ao Imprimir: ") +
                      (falha.isEmpty() ? QStringLiteral("a impressão de produção não está disponível.") : falha));
        }
    }
    return tudo;
}

int intervaloRecebimentoSegundos(int digitado, bool producao)
{
    int s = digitado < 5 ? 5 : digitado;
    if (producao && s < 60) s = 60;
    return s;
}
