/*
 * Serves a counter sale from opening to finish: it writes the header, supplies the queries for
 * lines and entries, works out the money, stores adjustments and customer, and turns keys into
 * actions. pdvCalcularTotais is the centre: its result feeds the key map and the refusal checks,
 * and the invoice finish calls it before and after emission. Nothing is cached here, so each call
 * reads the sale from the database again. Database failures go back through erro, and an empty
 * refusal text means the step may go on.
 */
#include "sales/balcao/funcaoPDV.h"

#include "core/data/funcaoCarimbo.h"
#include "core/data/conexao/uBanco.h"
#include "core/data/statusComercio.h"
#include "sales/ganchosVendas.h"
#include "core/mensagens.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/text/formato/funcaoMoeda.h"
#include "sales/documento/funcaoComercioItens.h"
#include "sales/documento/funcaoComercioTotais.h"
#include "sales/documento/funcaoDocumentoVenda.h"
#include "sales/documento/funcaoEmitirNFCeComercio.h"
#include "sales/balcao/funcaoVendaEmAndamento.h"

#include <QDateTime>
#include <QtCore/qnamespace.h>
#include <QSqlError>
#include <QSqlQuery>

namespace {
void definirErro(QString* erro, const QString& texto)
{
    if (erro) *erro = texto;
}
}

bool pdvNovaVenda(const QString& comercioId, QString* erro)
{
    // A blank id is refused before the database is touched, since it becomes the key of the
    // header.
    if (comercioId.trimmed().isEmpty()) {
        definirErro(erro, QStringLiteral("ID de venda não informado..."));
        return false;
    }
    AberturaDocumento a;
    a.id = comercioId;
    a.origem = kOrigemDocumentoPDV;
    a.identificacao = QString::fromLatin1(kIdentificacaoPDV);
    // An empty result is the failure signal, with the reason already in erro. The sale is
    // remembered as in progress only after this, so a header that wasn't written is never kept as
    // the workstation's sale.
    if (abrirDocumento(formBanco().Banco(), a, erro).isEmpty()) return false;
    // From now on the sale is this workstation's until the screen finishes it or closes.
    guardarVendaEmAndamento(QString::fromLatin1(kTelaPDV), comercioId);
    return true;
}

// COALESCE keeps lines whose tipo is null: a plain <> would yield null for them and drop them. The
// LEFT JOIN keeps a line whose price row no longer exists, with a null itemid. The bound values
// follow the order of the question marks.
ConsultaSQL pdvConsultaItens(const QString& comercioId)
{
    // The columns the screen uses (the item's id for the photo): the counter reloads them after
    // every scan. The order includes the id so that no index can serve it: walking the index of
    // every line's date would read the lines of all the shop's sales to show this one's.
    return {QStringLiteral("SELECT l.\"id\", l.\"precoid\", l.\"tipo\", l.\"descricao\", l.\"quantidade\", "
                           "l.\"vendaunitario\", l.\"vendatotal\", l.\"compratotal\", l.\"datainclusao\", p.\"itemid\" "
                           "FROM \"comerciositens\" l LEFT JOIN \"itensprecos\" p ON p.\"id\" = l.\"precoid\" WHERE "
                           "l.\"comercioid\" = ? AND l.\"status\" = 1 AND COALESCE(l.\"tipo\", 0) <> ? "
                           "ORDER BY l.\"datainclusao\", l.\"id\""),
            {comercioId, kTipoLinhaInsumo}};
}

// Kept by hand in step with the SELECT above: a column added there must be added here at the same
// position.
QStringList pdvCamposItens()
{
    return {QStringLiteral("id"),           QStringLiteral("precoid"),      QStringLiteral("tipo"),
            QStringLiteral("descricao"),    QStringLiteral("quantidade"),   QStringLiteral("vendaunitario"),
            QStringLiteral("vendatotal"),   QStringLiteral("compratotal"),  QStringLiteral("datainclusao"),
            QStringLiteral("itemid")};
}

// Cancelled entries (-1) still show, while a null status drops out of the comparison. The
// descending order puts confirmed entries first, then pending, then cancelled, each group with the
// latest emission on top.
ConsultaSQL pdvConsultaLancamentos(const QString& comercioId)
{
    // The status as an expression: its index holds nearly every entry of the shop, and joined
    // with the document's it would be read whole at every payment.
    return {QStringLiteral(
                "SELECT l.*, CASE l.\"operacao\" WHEN -2 THEN 'Contas a Pagar' WHEN -1 THEN 'Débito' WHEN 0 THEN "
                "'Transferência' WHEN 1 THEN 'Crédito' WHEN 2 THEN 'Contas a Receber' WHEN 3 THEN 'Fechamento' ELSE "
                "'Desconhecido' END AS \"operacaonome\", CASE l.\"status\" WHEN -1 THEN 'Cancelado' WHEN 0 THEN "
                "'Pendente' WHEN 1 THEN 'Confirmado' ELSE 'Desconhecido' END AS \"statusnome\" FROM \"lancamentos\" l "
                "WHERE l.\"comercioid\" = ? AND l.\"status\" + 0 > -2 ORDER BY l.\"status\" DESC, l.\"emissao\" DESC"),
            {comercioId}};
}

// Negative when more was entered than the sale is worth: a total of 50,00 with 60,00 entered gives
// -10,00.
double TotaisPDV::restante() const { return arredondarDinheiro(total - totallancado); }

// Three outcomes to tell apart: ok false is a failed read or write, ok true with existe false is
// an id without a sale, and both true is a usable result.
TotaisPDV pdvCalcularTotais(const QString& comercioId, bool gravar, bool* ok, QString* erro)
{
    TotaisPDV t;
    if (ok) *ok = true;
    const QSqlDatabase db = formBanco().Banco();
    // Captures t by reference, so a failure returns whatever was filled in so far. Those amounts
    // may be incomplete, and a caller that needs to know must pass ok.
    const auto falhou = [&](const QString& texto) {
        if (ok) *ok = false;
        definirErro(erro, texto);
        return t;
    };
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT \"tipo\", \"status\", \"subtotal\", \"desconto\", \"acrescimo\", \"servico\", "
                             "\"frete\", \"total\", \"pessoaid\", \"chavenfe\", \"comanda\" FROM \"comercios\" "
                             "WHERE \"id\" = ?"));
    q.addBindValue(comercioId);
    if (!q.exec()) return falhou(q.lastError().text());
    if (!q.next()) return t;
    t.existe = true;
    t.tipo = q.value(0).toInt();
    t.status = q.value(1).toInt();
    t.subtotal = q.value(2).toDouble();
    t.desconto = q.value(3).toDouble();
    t.acrescimo = q.value(4).toDouble();
    t.servico = q.value(5).toDouble();
    t.frete = q.value(6).toDouble();
    t.total = q.value(7).toDouble();
    t.pessoaid = q.value(8).toString().trimmed();
    t.chavenfe = q.value(9).toString().trimmed();

    bool lidas = true;
    QString motivo;
    const QList<LinhaTotalComercio> linhas = lerLinhasTotaisComercio(db, comercioId, &lidas, &motivo);
    if (!lidas) return falhou(motivo);
    t.linhas = linhas.size();
    // Only an open sale is recalculated. In any other status the header amounts read above are
    // returned as stored, even if the lines would now add up differently.
    if (t.status == kStatusComercioAberto) {
        EntradaTotaisComercio e;
        e.tipo = t.tipo;
        e.comanda = q.value(10).toInt();
        e.desconto = t.desconto;
        e.acrescimo = t.acrescimo;
        e.frete = t.frete;
        e.servico = t.servico;
        e.linhas = linhas;
        const TotaisComercio c = calcularTotaisComercio(e);
        // Amounts already stored as they are now are not written again: each write leaves the
        // server an old version of the header to clean up.
        const bool gravados = !q.value(2).isNull() && !q.value(5).isNull() && !q.value(7).isNull() &&
                              dinheiroIgual(t.subtotal, arredondarDinheiro(c.subtotal)) &&
                              dinheiroIgual(t.servico, arredondarDinheiro(c.servico)) &&
                              dinheiroIgual(t.total, arredondarDinheiro(c.total));
        t.subtotal = arredondarDinheiro(c.subtotal);
        t.total = arredondarDinheiro(t.subtotal + t.acrescimo + t.frete + t.servico - t.desconto);
        // A null stored amount reads as 0 and would look equal to a computed zero, so the null
        // tests in gravados make such a header be written at least once. With gravar false the
        // computed amounts are only returned.
        if (gravar && !gravados) {
            // Stored by the one writer of a sale's totals, from the lines its transaction reads.
            double gravado = 0;
            if (!Transacao{}.executar(
                    db, [&](QSqlDatabase& b, QString* m) { return gravarTotaisComercio(b, comercioId, {}, m, &gravado); },
                    &motivo))
                return falhou(motivo);
            // The writer reads the lines again inside its own transaction, so the total it stored
            // replaces the one computed from the earlier read.
            t.total = arredondarDinheiro(gravado);
        }
    }

    const QList<LancamentoComercio> lancamentos = lerLancamentosComercio(db, comercioId, &lidas);
    if (!lidas) return falhou(QStringLiteral("Não foi possível ler os lançamentos da venda."));
    t.totallancado = comercioTotalLancado(t.tipo, lancamentos);
    return t;
}

// Only existe, tipo and status are set; the amounts and the line count keep their zero defaults,
// matching an empty sale.
TotaisPDV pdvTotaisNovaVenda()
{
    TotaisPDV t;
    t.existe = true;
    t.tipo = kTipoComercioVenda;
    t.status = kStatusComercioAberto;
    return t;
}

bool pdvGravarAjustes(const QString& comercioId, double desconto, double acrescimo, double servico, double frete,
                      QString* erro)
{
    // Told in a few seconds when another station holds the sale: the write's own wait is bounded.
    return Transacao{.ocupada = mensagemVendaOcupada()}.executar(formBanco().Banco(), [&](QSqlDatabase& db, QString* motivo) {
        // Checked inside the transaction, next to the write, so a sale closed since the screen
        // last read it is refused instead of having its amounts changed.
        if (statusComercio(db, comercioId) != kStatusComercioAberto) {
            definirErro(motivo, mensagemComercioFechado());
            return false;
        }
        if (!atualizarLinha(db, QStringLiteral("comercios"), comercioId,
                            {{"desconto", arredondarDinheiro(desconto)},
                             {"acrescimo", arredondarDinheiro(acrescimo)},
                             {"servico", arredondarDinheiro(servico)},
                             {"frete", arredondarDinheiro(frete)}},
                            motivo))
            return false;
        // Must follow the update: the total is worked out from the adjustments just stored, and
        // sharing the transaction keeps a new discount from standing beside an old total.
        return gravarTotaisComercio(db, comercioId, {}, motivo);
    }, erro);
}

bool pdvGravarCliente(const QString& comercioId, const QString& pessoaId, QString* erro)
{
    const QSqlDatabase db = formBanco().Banco();
    QString fone;
    // With no person chosen the lookup is skipped and fone stays empty, so the update below clears
    // customer and contact together.
    if (!pessoaId.isEmpty()) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT \"fone1\" FROM \"pessoas\" WHERE \"id\" = ?"));
        q.addBindValue(pessoaId);
        if (q.exec() && q.next()) fone = q.value(0).toString();
    }
    return atualizarLinha(db, QStringLiteral("comercios"), comercioId,
                          {{"pessoaid", pessoaId}, {"entregacontatos", fone}}, erro);
}

// A pure decision: it changes nothing and returns the actions in running order. An empty list
// means the key does nothing in this state.
QList<AcaoPDV> pdvAcoesTecla(int tecla, const QString& caixaStatus, double total, double totallancado, bool temLinhas)
{
    // The difference is rounded to the cent so that floating-point residue doesn't count as debt.
    // 50,00 with 20,00 entered is unpaid; with 50,00 or more it is quitado. A sale with total 0 is
    // neither, so it takes no payment and can't be finished by key.
    const bool naoPago = arredondarDinheiro(total - totallancado) > 0 && !dinheiroZero(total - totallancado);
    const bool quitado = !naoPago && arredondarDinheiro(total) > 0 && !dinheiroZero(total);
    const bool livre = caixaStatus == QLatin1String(kCaixaLivre);
    const bool ocupado = caixaStatus == QLatin1String(kCaixaOcupado);
    const bool fechando = caixaStatus == QLatin1String(kCaixaFechando);
    QList<AcaoPDV> a;
    // What the payment page does with a key: unpaid sales take payments, paid ones finish.
    const auto pagina = [&](AcaoPDV pagamento) {
        if (naoPago) a << pagamento;
    };
    switch (tecla) {
    case Qt::Key_Escape:
        if (ocupado) a << AcaoPDV::FecharTela;
        else if (fechando) a << AcaoPDV::Voltar;
        break;
    case Qt::Key_F1:
        if (fechando) pagina(AcaoPDV::Dinheiro);
        else a << AcaoPDV::AlternarAuto;
        break;
    case Qt::Key_F2:
        if (fechando) pagina(AcaoPDV::Pix);
        else {
            // On a free register the sale must exist before an item can go into it, so loading
            // comes first; a busy register only adds the item.
            if (livre) a << AcaoPDV::CarregarVenda;
            a << AcaoPDV::AdicionarItem;
        }
        break;
    case Qt::Key_F3:
        if (fechando) pagina(AcaoPDV::Credito);
        else a << AcaoPDV::FocarCodigo;
        break;
    case Qt::Key_F4:
        if (ocupado) {
            a << AcaoPDV::Receber;
            // Receber moves to the payment page only when there are lines. Without this test the
            // debit payment would be queued for a page that didn't open.
            if (temLinhas) pagina(AcaoPDV::Debito);
        } else if (fechando) {
            pagina(AcaoPDV::Debito);
        }
        break;
    case Qt::Key_F5:
        // The same key first leads to payment and then finishes: on a busy register it goes to the
        // payment page even if the sale is already paid.
        if (ocupado) a << AcaoPDV::Receber;
        else if (quitado) a << AcaoPDV::FinalizarNFCe;
        break;
    case Qt::Key_F9:
        if (fechando) a << AcaoPDV::EscolherCliente;
        break;
    case Qt::Key_F6:
        // Depends on the amounts alone, not on the register state.
        if (quitado) a << AcaoPDV::Finalizar;
        break;
    case Qt::Key_F7:
        if (fechando) pagina(AcaoPDV::POS);
        break;
    case Qt::Key_F8:
        if (fechando) pagina(AcaoPDV::TEF);
        break;
    case Qt::Key_F11:
        if (fechando) pagina(AcaoPDV::Parcelas);
        break;
    default:
        break;
    }
    return a;
}

QString pdvRecusaFinalizar(const TotaisPDV& t)
{
    const double falta = t.restante();
    if (!dentroDaTolerancia(falta, kToleranciaQuitacaoBalcao))
        return QStringLiteral("Você ainda não fez todos os lançamentos financeiros.");
    return {};
}

QString pdvRecusaNFCe(const TotaisPDV& t)
{
    // The document type is set to a sale whatever t.tipo holds; the other values are the ones on
    // the screen. The answer is the text that conferirNotaFiscal leaves in recusa, so its return
    // value isn't used.
    SituacaoNotaFiscal s;
    s.tipo = kTipoComercioVenda;
    s.linhas = t.linhas;
    s.total = t.total;
    s.totallancado = t.totallancado;
    s.chavenfe = t.chavenfe;
    QString recusa;
    conferirNotaFiscal(s, &recusa);
    return recusa;
}

bool pdvNFCeDisponivel() { return ganchosVendas().emitirNotaFiscal.definido(); }

bool pdvNotaPendente(const QString& comercioId)
{
    // The hook may be unset, in which case no invoice counts as pending.
    const auto pendente = ganchosVendas().notaFiscalPendente.funcao();
    return pendente && pendente(comercioId) != 0;
}

bool pdvFinalizarNFCe(QWidget* pai, const QString& comercioId, const OpcoesFinalizar& opcoes)
{
    if (!pdvNFCeDisponivel()) {
        mensagens().avisar(QStringLiteral("Os documentos fiscais não estão disponíveis nesta instalação."));
        return false;
    }
    // The totals stored first: the checks read the sale as stored.
    if (!pdvCalcularTotais(comercioId).existe) return false;
    // The finish the invoice's checks lead to lets off what they let off.
    OpcoesFinalizar o = opcoes;
    // Replaces any tolerance the caller passed in opcoes; the other options are kept.
    o.tolerancia = kToleranciaNotaFiscal;
    // Handed over rather than called here: emitirNFCeComercio chooses the moment and the note
    // model, and learns from the result whether the sale was really finished.
    const auto finalizar = [&](int modeloNota) {
        o.modeloNota = modeloNota;
        return finalizarComercio(comercioId, o) == ResultadoComercio::Concluido;
    };
    if (emitirNFCeComercio(pai, comercioId, finalizar) == ResultadoNotaFiscal::Parada) return false;
    // Read again from the database, because not having been stopped doesn't prove that a note was
    // issued; the stored access key does.
    return !pdvCalcularTotais(comercioId).chavenfe.isEmpty();
}
