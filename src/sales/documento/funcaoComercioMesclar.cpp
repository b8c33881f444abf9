/*
 * Joins one document into another or copies its lines across, and builds the query that lists the
 * documents to choose from. Both operations run inside a transaction that first checks the two
 * headers, so the checks and the writes stand or fall together. A merge repoints the source's rows
 * and then cancels its header, while a copy reads the source's lines, gives them new ids and
 * links, and hands them on to be added to the target. A refusal is told apart from a database
 * failure by the recusado flag.
 */
#include "sales/documento/funcaoComercioMesclar.h"

#include "core/data/funcaoCarimbo.h"
#include "core/data/conexao/uBanco.h"
#include "core/data/statusComercio.h"
#include "core/text/codigos/funcaoUUID.h"
#include "sales/documento/funcaoComercioItens.h"
#include "sales/documento/pagamento/funcaoComercioPagamentos.h"
#include "sales/documento/funcaoComercioTotais.h"
#include "sales/documento/funcaoDocumentoVenda.h"

#include <QDateTime>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <functional>

namespace {
void definirErro(QString* erro, const QString& t)
{
    if (erro) *erro = t;
}

const QString kSolicitado = QStringLiteral("SOLICITADO");

// The default values stand when no row is found, so existe must be tested before status is
// trusted.
struct Cabecalho
{
    bool existe = false;
    int status = 0;
    QString empresaid;
};

// False means only that the query failed. A missing document answers true with existe false, and
// the caller decides whether that is acceptable.
bool lerCabecalho(const QSqlDatabase& db, const QString& id, Cabecalho* c, QString* erro)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT \"status\", \"empresaid\" FROM \"comercios\" WHERE \"id\" = ?"));
    q.addBindValue(id);
    if (!q.exec()) {
        definirErro(erro, q.lastError().text());
        return false;
    }
    c->existe = q.next();
    if (c->existe) {
        c->status = q.value(0).toInt();
        c->empresaid = q.value(1).toString();
    }
    return true;
}

// The target must be open, the source open or gone; a refusal gives its reason.
bool verificarDocumentos(const QSqlDatabase& db, const QString& origemId, const QString& destinoId, bool origemExigida,
                         QString* erro, bool* recusado)
{
    // Returns false so that a refusal also ends the transaction's work, and sets recusado, which a
    // failed query leaves untouched.
    const auto recusar = [&](const QString& motivo) {
        definirErro(erro, motivo);
        if (recusado) *recusado = true;
        return false;
    };
    // Checked before any read: a merge of a document with itself would move nothing and then
    // cancel the very document meant to receive the lines.
    if (origemId == destinoId) {
        return recusar(QStringLiteral("Uma negociação não pode ser unida a ela mesma."));
    }
    Cabecalho destino, origem;
    if (!lerCabecalho(db, destinoId, &destino, erro) || !lerCabecalho(db, origemId, &origem, erro)) return false;
    if (!destino.existe || destino.status != kStatusComercioAberto) {
        return recusar(QStringLiteral("O pedido #") + codigoPedido(destinoId) + QStringLiteral(" não está aberto."));
    }
    // A missing source passes only when origemExigida is false: a merge goes on without it, a copy
    // is refused. A source that exists but is not open is refused in both cases.
    if ((origemExigida && !origem.existe) || (origem.existe && origem.status != kStatusComercioAberto)) {
        return recusar(QStringLiteral("O pedido #") + codigoPedido(origemId) +
                       QStringLiteral(" não está mais aberto: nada foi alterado."));
    }
    return true;
}

// The target's stored totals follow the lines it received in the same transaction: the order
// servers add to a tab's stored subtotal, so a merge that left it behind would stay wrong.
bool guardarTotaisDestino(const QSqlDatabase& db, const QString& destinoId, QString* erro)
{
    // The totals call can succeed and still report through this flag that the target is not open;
    // either outcome makes the merge fail.
    bool aberto = true;
    return gravarTotaisComercio(db, destinoId, {}, erro, nullptr, &aberto) && aberto;
}

// Moves the rows by changing only their comercioid, so ids and the links between lines stay valid.
// An update that matches no row is still a success.
bool moverLinhas(const QSqlDatabase& db, const QString& tabela, const QString& origemId, const QString& destinoId,
                 QString* erro)
{
    // The stamp is made in a map of its own because one UPDATE covers many rows; its two values
    // are then bound to all of them.
    QVariantMap carimbo;
    carimbarLinha(carimbo, db);
    QSqlQuery q(db);
    // A table name cannot be a bound value, so it is joined into the text; the callers here pass
    // fixed names only.
    q.prepare(QStringLiteral("UPDATE \"") + tabela +
              QStringLiteral("\" SET \"comercioid\" = ?, \"dataupdate\" = ?, \"sincronizado\" = ? WHERE \"comercioid\" = ?"));
    q.addBindValue(destinoId);
    q.addBindValue(carimbo.value("dataupdate"));
    q.addBindValue(carimbo.value("sincronizado"));
    q.addBindValue(origemId);
    if (!q.exec()) {
        definirErro(erro, q.lastError().text());
        return false;
    }
    return true;
}
}

bool comercioMesclar(const QString& origemId, const QString& destinoId, QString* erro, bool* recusado)
{
    if (recusado) *recusado = false;
    return Transacao{.ocupada = mensagemVendaOcupada()}.executar(formBanco().Banco(),
        [&](QSqlDatabase& db, QString* motivo) {
            if (!verificarDocumentos(db, origemId, destinoId, false, motivo, recusado)) return false;
            if (!moverLinhas(db, QStringLiteral("comerciositens"), origemId, destinoId, motivo)) return false;
            if (!moverLinhas(db, QStringLiteral("lancamentos"), origemId, destinoId, motivo)) return false;
            if (!guardarTotaisDestino(db, destinoId, motivo)) return false;
            // The header is read again because the check accepts a source that is gone: with no
            // row there is nothing to cancel, and the merge still succeeds.
            Cabecalho origem;
            if (!lerCabecalho(db, origemId, &origem, motivo)) return false;
            return !origem.existe ||
                   atualizarLinha(db, QStringLiteral("comercios"), origemId, {{"status", kStatusComercioCancelado}}, motivo);
        },
        erro);
}

int comercioCopiarItens(const QString& origemId, const QString& destinoId, QString* erro, bool* recusado)
{
    if (recusado) *recusado = false;
    int copiadas = 0;
    const bool ok = Transacao{.ocupada = mensagemVendaOcupada()}.executar(formBanco().Banco(),
        [&](QSqlDatabase& db, QString* motivo) {
            // Reset here as well because the transaction may run this body more than once.
            copiadas = 0;
            if (!verificarDocumentos(db, origemId, destinoId, true, motivo, recusado)) return false;
            QSqlQuery q(db);
            q.setForwardOnly(true);
            // Product lines before the ingredient lines that point to them.
            q.prepare(QStringLiteral(
                "SELECT l.*, COALESCE(i.\"controlarentrega\", 0) AS \"qv_controlarentrega\" FROM \"comerciositens\" l "
                "LEFT JOIN \"itensprecos\" p ON p.\"id\" = l.\"precoid\" LEFT JOIN \"itens\" i ON i.\"id\" = p.\"itemid\" "
                "WHERE l.\"comercioid\" = ? AND COALESCE(l.\"status\", 0) <> ? "
                "ORDER BY CASE WHEN COALESCE(l.\"tipo\", 0) = ? THEN 1 ELSE 0 END, l.\"datainclusao\", l.\"id\""));
            q.addBindValue(origemId);
            q.addBindValue(kStatusLinhaRemovida);
            q.addBindValue(kTipoLinhaInsumo);
            if (!q.exec()) {
                definirErro(motivo, q.lastError().text());
                return false;
            }
            // All lines are held in memory first: every new id must be known before a link can be
            // translated, and the cursor is closed before the writes begin.
            QList<QVariantMap> linhas;
            while (q.next()) {
                QVariantMap l;
                const QSqlRecord r = q.record();
                // Field names are lowered so that the lookups below match whatever case the driver
                // reports.
                for (int i = 0; i < r.count(); ++i) l.insert(r.fieldName(i).toLower(), q.value(i));
                linhas.append(l);
            }
            q.finish();
            QHash<QString, QString> novosIds;
            for (const QVariantMap& l : linhas) novosIds.insert(l.value("id").toString(), novoId());
            const QVariant agora = valorDataHora(db, QDateTime::currentDateTime());
            // The copies go in as any line of a sale does; their ingredient lines are copied
            // with them, not taken again from the prices.
            QList<LinhaDocumento> copias;
            for (QVariantMap l : linhas) {
                // This column comes from the join, not from the lines table, so it is taken out of
                // the map before the rest is written as a line.
                const bool acompanhada = l.take("qv_controlarentrega").toInt() == 1;
                const QString antigo = l.value("id").toString();
                // The old stamp must not travel with the copy, which is a new row.
                l.remove("dataupdate");
                l.remove("sincronizado");
                l.insert("id", novosIds.value(antigo));
                l.insert("comercioid", destinoId);
                l.insert("datainclusao", agora);
                l.insert("impresso", 0);
                if (l.contains("divisao")) l.insert("divisao", QVariant(QMetaType(QMetaType::QString)));
                if (acompanhada && l.value("tipo").toInt() != kTipoLinhaInsumo) l.insert("entrega", kSolicitado);
                // With line A copied as X, an ingredient line that pointed to A now points to X.
                const QString origemLinha = l.value("linhaorigemid").toString();
                if (!origemLinha.isEmpty())
                    l.insert("linhaorigemid", novosIds.value(origemLinha));
                copias.append({l, false});
            }
            if (!adicionarLinhasDocumento(db, destinoId, copias, {}, motivo)) return false;
            // Ingredient lines count too: two products with three ingredient lines give 5.
            copiadas = int(copias.size());
            return true;
        },
        erro);
    return ok ? copiadas : -1;
}

// Any action other than a merge is treated as a copy. A copy into a sale looks for quotes; a copy
// into a quote has no fixed type and answers nothing, which drops the type filter.
std::optional<int> tipoCandidatosMesclar(const QString& acao, int tipoAtual)
{
    if (acao == kAcaoMesclar) return tipoAtual;
    if (tipoAtual == kTipoComercioVenda) return kTipoComercioOrcamento;
    if (tipoAtual == kTipoComercioCompra) return kTipoComercioPedidoCompra;
    return std::nullopt;
}

ConsultaSQL consultaCandidatosMesclar(const QString& acao, const QString& comercioId, int tipoAtual,
                                      const QString& empresaId)
{
    ConsultaSQL c;
    c.texto = QStringLiteral(
        "SELECT c.\"id\", c.\"comanda\", UPPER(SUBSTRING(c.\"id\" FROM 1 FOR 5)) AS \"pedido\", c.\"identificacao\", "
        "p.\"nome\" AS \"pessoa\", c.\"subtotal\" FROM \"comercios\" c LEFT JOIN \"pessoas\" p ON p.\"id\" = c.\"pessoaid\" "
        "WHERE c.\"empresaid\" = ? AND c.\"status\" = ? AND c.\"id\" <> ?");
    // The values follow the order of the markers in the text, so the optional type must be
    // appended to both together, and before the ORDER BY.
    c.valores = {empresaId, kStatusComercioAberto, comercioId};
    if (const std::optional<int> tipo = tipoCandidatosMesclar(acao, tipoAtual)) {
        c.texto += QStringLiteral(" AND c.\"tipo\" = ?");
        c.valores << *tipo;
    }
    c.texto += QStringLiteral(" ORDER BY c.\"abertura\", c.\"id\"");
    return c;
}
