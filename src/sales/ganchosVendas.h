#pragma once
#include "core/ganchos.h"

#include <QVariantMap>

#include <optional>

class QSqlDatabase;
class QWidget;
struct LinhaPrecoComercio;
enum class ResultadoLinha;

// What an opener of the sale-line dialog sets before showing it.
struct PedidoLinhaComercio
{
    QString id; // the new line's id
    QString comercioid;
    int comerciotipo = 0;
    QString itemid;
    // The code read (barcode entry only): the dialog preselects the item's active price whose
    // barcode starts with it, ignoring case, else the first price.
    QString barras;
    QString quantidade = QStringLiteral("1"); // the quantity box's text
    bool quantidadeSomenteLeitura = false;
    // The dialog confirms the line by itself right after showing (its barcode timer).
    bool confirmarSozinho = false;
    // How the dialog writes the confirmed set; empty: it commits the set itself before it
    // closes (comercioGravarLinhaPreco). The counter hands the set to its write queue instead
    // and answers at once; anything but Gravada is a refusal the dialog tells as it would its own.
    std::function<ResultadoLinha(const LinhaPrecoComercio& linha, QString* erro)> gravar;
};

// What became of a sale's invoice at the tax authority.
enum class SituacaoNotaVenda { Autorizada, Cancelada, Incerta };

// The sale document's steps that finance and the fiscal documents build.
struct GanchosVendas
{
    // The cash-register chooser in change mode (withdrawal registers left out); answers
    // the chosen register's id (empty: none).
    Gancho<QString()> escolherCaixa{"vendas.escolherCaixa"};
    // The invoice cancellation window of the document with that access key (modal).
    // aoConfirmar runs as soon as the tax authority confirmed the cancellation, with the window
    // still open. Answers the invoice's situation once the window closed: Cancelada
    // (confirmed), Incerta (sent and not answered: it may still be registered), Autorizada
    // (refused, or not sent).
    Gancho<SituacaoNotaVenda(const QString& comercioId, const QString& chaveNfe, const std::function<void()>& aoConfirmar)>
        cancelarNotaFiscal{"vendas.cancelarNotaFiscal"};
    // The invoice's situation: Cancelada when its cancellation is known on this station (its
    // event in the archive, the last situation the emitter wrote); else, with consultar, the
    // tax authority is asked through the emitter (blocking, at most some 20 s) and Incerta
    // stands for no answer or an answer that settles nothing.
    Gancho<SituacaoNotaVenda(const QString& chaveNfe, bool consultar)> situacaoNotaFiscal{"vendas.situacaoNotaFiscal"};
    // Inside the caller's transaction: the sale whose document of that model was cancelled loses
    // the cancelled key and numbers and is marked pending for a new document.
    Gancho<bool(QSqlDatabase& db, const QString& comercioId, int modelo, QString* erro)> desvincularNotaCancelada{
        "vendas.desvincularNotaCancelada"};
    // The production tickets of the sale's lines not printed yet, one per production place,
    // on the GUI thread; only the lines really sent to a printer are marked printed. False
    // with the reason in erro when something could not be printed (empty hook: false).
    Gancho<bool(const QString& comercioId, QString* erro)> imprimirProducaoAutomatica{
        "vendas.imprimirProducaoAutomatica"};
    // A receipt or ticket text drawn as a page on a printer queue not marked thermal, in the
    // font chosen for that origin in impressoracupom.ini, as the receipt window prints it;
    // callable from any thread (the servers' print queues). Empty hook: no pages. trabalho gets
    // the print job's number, whose fate the print system tells as for a raw ticket.
    Gancho<bool(const QString& fila, const QString& origem, const QString& texto, const QString& titulo, QString* erro,
                int* trabalho)>
        imprimirTextoPagina{"vendas.imprimirTextoPagina"};
    // The sale-line dialog, modal: with the pedido's fields it shows the item's prices and
    // quantity and, on confirmation, writes the line with its complement and ingredient
    // lines (a scale label's quantity, when one was read, replaces the quantity text). The
    // caller reloads the lines and totals afterwards.
    Gancho<void(QWidget* pai, const PedidoLinhaComercio& pedido)> abrirDialogoLinha{"vendas.abrirDialogoLinha"};
    // The same dialog readied ahead of its first line, in short steps from the event loop,
    // by a screen that opens it at every scan, when it is shown (empty: nothing to ready).
    Gancho<void(QWidget* pai)> prepararDialogoLinha{"vendas.prepararDialogoLinha"};
    // The merge window on a document: acao "copiar" adds lines of a quote or purchase
    // request to it, "mesclar" joins it into another open document. True when the merge or
    // copy was completed.
    Gancho<bool(QWidget* pai, const QString& comercioOrigemId, const QString& acao)> mesclarComercios{
        "vendas.mesclarComercios"};
    // The fiscal emission window for the document (modelo 55 NF-e, 65 NFC-e), modal: it
    // builds, sends and records the invoice. True when the invoice was issued.
    Gancho<bool(QWidget* pai, const QString& comercioId, int modelo)> emitirNotaFiscal{"vendas.emitirNotaFiscal"};
    // The fiscal checks before an invoice of the document (operation picker, CFOP rules,
    // recipient, issuer, emitter, products), each failure told and its register offered.
    // True when the invoice may be issued; nothing of the sale but its operation changes.
    Gancho<bool(QWidget* pai, const QString& comercioId, int modelo)> prepararNotaFiscal{"vendas.prepararNotaFiscal"};
    // The invoice of that model assembled as it would be sent, without number, file or
    // questions, from the sale as the caller's transaction on db holds it (the finish's): empty
    // when the assembly takes it, else what it refuses (payments against vNF, recipient,
    // municipality, NCM ...), in the operator's words. Empty hook: nothing checked here.
    Gancho<QString(QSqlDatabase& db, const QString& comercioId, int modelo)> conferirMontagemNotaFiscal{
        "vendas.conferirMontagemNotaFiscal"};
    // The sale's invoice of that model marked pending inside the caller's transaction (the
    // finish's, so that no finished sale is ever left without its document or its mark).
    Gancho<bool(QSqlDatabase& db, const QString& comercioId, int modelo, QString* erro)> marcarNotaPendente{
        "vendas.marcarNotaPendente"};
    // What the document's invoice of that model would charge (vNF) with the operation stored on
    // it: an NF-e adds the ICMS withheld by substitution, which the buyer pays, to the sale's
    // total. 0 when it cannot be worked out yet (no operation chosen) or the hook is empty.
    Gancho<double(const QString& comercioId, int modelo)> totalNotaFiscal{"vendas.totalNotaFiscal"};
    // The model of the document's invoice that was asked for and is not authorised yet
    // (0: none), so the screens offer "emitir novamente".
    Gancho<int(const QString& comercioId)> notaFiscalPendente{"vendas.notaFiscalPendente"};
    // After an approved TEF payment, the sale window's command for the default document:
    // "NFCe", "NFe" or "NaoFiscal" (finalise and print the receipt). Empty: none is issued.
    Gancho<void(QWidget* janelaVenda, const QString& documento)> documentoAposTEF{"vendas.documentoAposTEF"};
    // The instalment generator for the remaining amount of a document (modal), preset with
    // the generator's fields: "comercioid", "pessoaid", "contratoid", "projetoid", "edPessoa"
    // (the person's name), "edDescricao", "edValorParcela", "GrupoOperacao" (0 receive,
    // 1 pay) and "edValorTotal"; it writes the instalments.
    Gancho<void(QWidget* pai, const QVariantMap& campos)> gerarParcelas{"vendas.gerarParcelas"};
    // The animal picker of the farm module (modal), for the origin of a production line:
    // answers the picked animal's id (empty: none) and puts "<name> #<code>" in texto.
    Gancho<QString(QWidget* pai, QString* texto)> escolherAnimal{"vendas.escolherAnimal"};
    // Upload of every pending row, then the pull of the sale documents, their lines and
    // entries, addresses and people; runs on a pool thread (on that thread's own
    // connection) and throws on a failure.
    Gancho<void()> atualizarDaNuvem{"vendas.atualizarDaNuvem"};
    // What a receipt of the sale counts as paid when the area the sale belongs to settles it by
    // its own rule (a stay's: a receivable counts only for what its settlements paid); nothing
    // for any other sale, whose receipt keeps the amount its opener gives.
    Gancho<std::optional<double>(const QString& comercioId)> pagoNoCupom{"vendas.pagoNoCupom"};

    void limpar()
    {
        limparTodos(escolherCaixa, cancelarNotaFiscal, situacaoNotaFiscal, desvincularNotaCancelada, imprimirProducaoAutomatica,
                    imprimirTextoPagina, abrirDialogoLinha, prepararDialogoLinha, mesclarComercios, emitirNotaFiscal, prepararNotaFiscal,
                    conferirMontagemNotaFiscal, marcarNotaPendente, totalNotaFiscal, notaFiscalPendente, documentoAposTEF, gerarParcelas, escolherAnimal,
                    atualizarDaNuvem, pagoNoCupom);
    }
};

inline GanchosVendas& ganchosVendas() { return grupoGanchos<GanchosVendas>(); }
