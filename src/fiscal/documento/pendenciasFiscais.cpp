/*
 * Keeps the marks in "fiscalpendencias" that say which sales still wait for an invoice, and
 * settles attempts left open by earlier emissions. Marks are written with the sale's row taken;
 * the readers join them to "comercios" and pass over a sale that already holds a key. At start the
 * emitter's files are looked at first and the authority is consulted only for what remains.
 * Documents their sale did not take then wait for the operator's decision in
 * resolverNotasSemVenda. The attempts' rows are only read here: their changes go through the
 * functions of numeracaoFiscal.
 */
#include "fiscal/documento/pendenciasFiscais.h"

#include "core/data/conexao/bancoConcorrente.h"
#include "core/data/conexao/funcaoExecutarSQL.h"
#include "core/data/funcaoCarimbo.h"
#include "core/data/conexao/uBanco.h"
#include "core/mensagens.h"
#include "core/data/statusComercio.h"
#include "fiscal/arquivo/notaXML.h"
#include "fiscal/documento/numeracaoFiscal.h"
#include "fiscal/emissor/consultaNFe.h"
#include "fiscal/emissor/funcaoIniciarACBRMonitor.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QtConcurrent/QtConcurrentRun>

// Tries an update first and inserts only when no row was there. A sale already marked keeps its
// recorded reason and gets just a new datahora, which moves it to the end of
// vendasComNotaPendente; motivoNotaPendente is what replaces the reason.
bool marcarNotaPendente(QSqlDatabase db, const QString& comercioid, int modelo, const QString& motivo, QString* erro)
{
    return Transacao{}.executar(db, [&](QSqlDatabase& t, QString* e) {
        // The sale's row first: a second station marking the sale waits, then finds this
        // one's mark and refreshes it instead of failing on its key.
        if (!tomarLinha(t, QStringLiteral("comercios"), comercioid, e)) return false;
        QSqlQuery q(t);
        if (!executarSQL(q, QStringLiteral("UPDATE \"fiscalpendencias\" SET \"datahora\" = ? WHERE \"comercioid\" = ? AND \"modelo\" = ?"),
                         {agoraEstacao(), comercioid, modelo}, e))
            return false;
        if (q.numRowsAffected() > 0) return true;
        // The reason is cut to 500 characters, here and in motivoNotaPendente.
        return executarSQL(q,
                           QStringLiteral("INSERT INTO \"fiscalpendencias\" (\"comercioid\", \"modelo\", \"motivo\", \"datahora\") "
                                          "VALUES (?, ?, ?, ?)"),
                           {comercioid, modelo, motivo.left(500), agoraEstacao()}, e);
    }, erro);
}

// Best effort: a failed update is not reported, and a sale without a mark simply matches no row.
void motivoNotaPendente(QSqlDatabase db, const QString& comercioid, int modelo, const QString& motivo)
{
    QSqlQuery q(db);
    executarSQL(q, QStringLiteral("UPDATE \"fiscalpendencias\" SET \"motivo\" = ? WHERE \"comercioid\" = ? AND \"modelo\" = ?"),
             {motivo.left(500), comercioid, modelo}, nullptr);
}

// With marks for both models the newest wins: 65 marked at 10:00 and 55 at 10:05 gives 55. A
// failed query also answers 0, so 0 alone does not prove that there is no mark.
int modeloNotaPendente(QSqlDatabase db, const QString& comercioid)
{
    QSqlQuery q(db);
    // A sale that holds its key has its invoice, whatever a mark says.
    if (!executarSQL(q,
                  QStringLiteral("SELECT p.\"modelo\" FROM \"fiscalpendencias\" p JOIN \"comercios\" c ON c.\"id\" = p.\"comercioid\" "
                                 "WHERE p.\"comercioid\" = ? AND (c.\"chavenfe\" IS NULL OR c.\"chavenfe\" = '') "
                                 "ORDER BY p.\"datahora\" DESC"),
                  {comercioid}, nullptr) ||
        !q.next())
        return 0;
    return q.value(0).toInt();
}

// Gives one entry per mark, so a sale marked for both models comes twice. A failed query gives an
// empty list, like a register with nothing pending: only erro tells them apart.
QList<VendaNotaPendente> vendasComNotaPendente(QSqlDatabase db, const QString& caixaid, QString* erro)
{
    QList<VendaNotaPendente> r;
    QSqlQuery q(db);
    QString sql = QStringLiteral("SELECT p.\"comercioid\", p.\"modelo\", c.\"fechamento\", c.\"total\", p.\"motivo\" "
                                 "FROM \"fiscalpendencias\" p JOIN \"comercios\" c ON c.\"id\" = p.\"comercioid\" "
                                 "WHERE (c.\"chavenfe\" IS NULL OR c.\"chavenfe\" = '') AND (c.\"status\" = ? OR EXISTS "
                                 "(SELECT 1 FROM \"fiscaltentativas\" t WHERE t.\"comercioid\" = c.\"id\" AND t.\"situacao\" = ?)) ");
    // A sale that did not take its authorised document (it changed since) is listed too, with
    // the reason, whatever its status: the register must not close over it unseen.
    QVariantList valores{kStatusComercioFinalizado, int(SituacaoTentativa::AutorizadaSemVenda)};
    // The values are bound by position: status, situation, then caixaid. The register's condition
    // must therefore stay after the other two in the text, as its value does in the list.
    if (!caixaid.isEmpty()) {
        // EXISTS instead of a join, so that a sale with several entries in this register is still
        // listed once.
        sql += QStringLiteral("AND EXISTS (SELECT 1 FROM \"lancamentos\" l WHERE l.\"comercioid\" = c.\"id\" AND l.\"caixaid\" = ?) ");
        valores << caixaid;
    }
    sql += QStringLiteral("ORDER BY p.\"datahora\"");
    if (!executarSQL(q, sql, valores, erro)) return r;
    // The braces fill VendaNotaPendente by position: the SELECT's columns must keep the order of
    // its fields.
    while (q.next())
        r.append({q.value(0).toString(), q.value(1).toInt(), q.value(2).toDateTime(), q.value(3).toDouble(), q.value(4).toString()});
    return r;
}

ResumoPendenciasFiscais concluirPendenciasFiscaisAoIniciar(int prazoConsultaMs)
{
    ResumoPendenciasFiscais r;
    // Runs before the pending attempts are listed below, so that what the files settle is not
    // consulted again. These do not count in registradas; only their notices reach the summary.
    for (int modelo : {55, 65}) fiscalVerificarSequenciaPendente(modelo, QString(), nullptr, &r.avisos);
    QSqlDatabase db = formBanco().Banco();
    // A document its sale did not take, cancelled since (its event archived, or the authority's
    // answer to a consultation): settled, it leaves the pending lists.
    for (const TentativaFiscal& t : tentativasSemVenda(db))
        if (notaCancelada(t.chave)) assentarNotaSemVenda(db, t, DestinoNotaSemVenda::Cancelada);
    // Without the emitter nobody can be asked: pendentes stays 0 here, whatever is still pending.
    if (!emissorInstalado()) return r;
    bool semResposta = false;
    for (const TentativaFiscal& t : tentativasPendentes(db, 0)) {
        // Only a full 44-digit key can be consulted; such an attempt is left as it is and not
        // counted.
        if (t.chave.size() != 44) continue;
        // The emitter does not answer now: the next emission of each sale asks again.
        if (semResposta) {
            ++r.pendentes;
            continue;
        }
        QString erro, aviso;
        switch (assentarTentativaConsultada(db, t, consultarSituacaoNFe(t.chave, prazoConsultaMs), &erro, &aviso)) {
        case DesfechoConsulta::Autorizada:
            // An authorised document counts as registered only when its sale took it; otherwise
            // the notice tells the operator why.
            if (aviso.isEmpty()) ++r.registradas;
            else r.avisos << aviso;
            break;
        case DesfechoConsulta::Incerta:
            // One uncertain answer ends the consultations of this run, so a silent emitter costs
            // one wait and not one per attempt. With four attempts, the first registered and the
            // second uncertain, the last two are not asked: registradas 1, pendentes 3.
            semResposta = true;
            ++r.pendentes;
            break;
        // A number found used, or a key the authority does not know, leaves nothing to wait for,
        // so neither enters the counts.
        default: break;
        }
    }
    return r;
}

QFuture<ResumoPendenciasFiscais> concluirPendenciasFiscaisEmTarefa(int prazoConsultaMs)
{
    // The deadline is captured by value because the caller may have returned before the task runs.
    // No connection is handed over: the task obtains its own inside.
    return QtConcurrent::run([prazoConsultaMs] { return concluirPendenciasFiscaisAoIniciar(prazoConsultaMs); });
}

QString textoPendenciasFiscais(const ResumoPendenciasFiscais& r)
{
    QStringList partes;
    if (r.registradas > 0)
        partes << QStringLiteral("%1 nota(s) fiscal(is) pendente(s) já autorizada(s) pela SEFAZ foi(ram) registrada(s) nas "
                                 "suas vendas.").arg(r.registradas);
    if (r.pendentes > 0)
        partes << QStringLiteral("%1 nota(s) fiscal(is) continua(m) pendente(s): a SEFAZ não confirmou a sua situação. "
                                 "Cada uma será consultada de novo antes da próxima emissão da sua venda.").arg(r.pendentes);
    partes << r.avisos;
    // With no parts the join gives an empty string, the sign that there is nothing to tell.
    return partes.join(QStringLiteral("\r\r"));
}

QString vendaDaNotaFiscal(QSqlDatabase db, const QString& chave, QString* erro)
{
    QSqlQuery q(db);
    // A blank key is turned away before the query: desvincularNotaCancelada leaves an empty key on
    // sales, and one of them would match.
    if (chave.trimmed().isEmpty() ||
        !executarSQL(q, QStringLiteral("SELECT \"id\" FROM \"comercios\" WHERE \"chavenfe\" = ?"), {chave.trimmed()}, erro) ||
        !q.next())
        return {};
    return q.value(0).toString();
}

bool desvincularNotaCancelada(QSqlDatabase db, const QString& comercioid, int modelo, QString* erro)
{
    return Transacao{}.executar(db, [&](QSqlDatabase& t, QString* e) {
        // Both steps are needed for the sale to be listed again: the readers of the marks skip a
        // sale that still has a key.
        return atualizarLinha(t, QStringLiteral("comercios"), comercioid,
                              {{"chavenfe", QString()}, {"numeronfe", 0}, {"codigonfe", 0}}, e) &&
               marcarNotaPendente(t, comercioid, modelo, QStringLiteral("Nota anterior cancelada: nova nota a emitir."), e);
    }, erro);
}

int resolverNotasSemVenda(const std::function<bool(const TentativaFiscal&)>& cancelarNaSefaz)
{
    QSqlDatabase db = formBanco().Banco();
    int assentadas = 0;
    for (const TentativaFiscal& t : tentativasSemVenda(db)) {
        const QString nota = QStringLiteral("A %1 N° %2 (chave %3) foi autorizada pela SEFAZ para a venda %4 como ela estava na "
                                            "tentativa")
                                 .arg(t.modelo == 55 ? QStringLiteral("NF-e") : QStringLiteral("NFC-e"), QString::number(t.numero), t.chave,
                                      t.comercioid.left(8).toUpper());
        QString erro;
        // An empty answer means either that the sale matches again or that it could not be read,
        // so erro has to be tested before diferenca.
        const QString diferenca = vendaDiferenteDaNota(db, t, &erro);
        // A sale that could not be read is no reason to cancel a valid document: it stays
        // listed for the next look.
        if (!erro.isEmpty()) {
            mensagens().erro(comDetalheTecnico(nota + QStringLiteral(", mas a venda não pôde ser lida agora: a nota continua na "
                                                                    "lista e será mostrada de novo."),
                                               erro));
            continue;
        }
        if (diferenca.isEmpty()) {
            if (!mensagens().confirmar(nota + QStringLiteral(", e a venda está de novo como a nota a descreve.\r\rDeseja registrar "
                                                              "essa nota na venda?")))
                continue;
            // The sale may have changed while the question was open; assentarNotaSemVenda
            // registers only while it still matches, and its refusal is shown.
            if (assentarNotaSemVenda(db, t, DestinoNotaSemVenda::Registrar, &erro)) ++assentadas;
            else mensagens().avisar(erro);
            continue;
        }
        if (!mensagens().confirmar(nota + QStringLiteral(", mas ") + diferenca +
                                   QStringLiteral(": a nota não vale pela venda como ela está.\r\rDeseja cancelar essa nota na "
                                                  "SEFAZ agora? (A NFC-e pode ser cancelada em até 30 minutos da autorização, a "
                                                  "NF-e em até 24 horas; depois disso, fale com o seu contador.)")))
            continue;
        // The authority comes first: recording the cancellation before its confirmation would drop
        // a document that is still valid from the list. Without a function to cancel with, the
        // document stays listed.
        if (!cancelarNaSefaz || !cancelarNaSefaz(t)) continue;
        // When this fails the document is cancelled but not counted;
        // concluirPendenciasFiscaisAoIniciar finds it through notaCancelada and settles it.
        if (assentarNotaSemVenda(db, t, DestinoNotaSemVenda::Cancelada, &erro)) ++assentadas;
        else mensagens().erro(comDetalheTecnico(QStringLiteral("A nota foi cancelada, mas não foi possível registrar isso agora: "
                                                               "ela sairá da lista na próxima abertura do sistema."),
                                                erro));
    }
    return assentadas;
}
