#pragma once
#include <QString>

#include <functional>

class QLineEdit;
class QWidget;
struct LinhaPrecoComercio;
struct LinhaProdutoComercio;
struct PedidoLinhaComercio;
enum class ResultadoLinha;

// How a line without the line dialog is written; empty: comercioIncluirLinha, committed before
// the call returns. The counter hands its lines to a write queue instead and answers at once.
using GravarLinhaComercio = std::function<ResultadoLinha(const LinhaProdutoComercio&, QString* erro)>;
// How the line dialog writes the set it confirms (PedidoLinhaComercio::gravar); empty:
// comercioGravarLinhaPreco, committed before the dialog closes.
using GravarLinhaPrecoComercio = std::function<ResultadoLinha(const LinhaPrecoComercio&, QString* erro)>;

// How the sale screens add lines: a code typed or scanned into a barcode box (with "qty*code"
// and scale labels) and a pick in the item search. Both end in the sale-line dialog
// (ganchosVendas().abrirDialogoLinha); where this installation has no line dialog the line is
// written at once, as the dialog confirms it by itself: the quantity typed (or the label's) at
// the chosen price. The callers reload the lines and totals afterwards.

// Enter in the barcode box: finds the item and opens the line dialog. Not found: the box shows
// "NÃO LOCALIZADO" all selected; a label or database error goes to the window's caption.
// True when the line dialog was shown (or the line written without one).
bool itemBuscarPorCodigo(QWidget* janela, int tecla, const QString& comercioId, int comercioTipo, QLineEdit* edBarras,
                         bool incluirAutomaticamente, const GravarLinhaComercio& gravar = {},
                         const GravarLinhaPrecoComercio& gravarDialogo = {});

// The add-item command: the item search preset for the document's type, then the line
// dialog for the picked item with quantity 1. A document that is not open is told and nothing
// opens. gravar and gravarDialogo as for itemBuscarPorCodigo. True when an item was picked and
// the line dialog shown (or the line written without one).
bool comercioAdicionarItem(QWidget* janela, const QString& comercioId, int comercioTipo, int comercioStatus,
                           const GravarLinhaComercio& gravar = {}, const GravarLinhaPrecoComercio& gravarDialogo = {});

// The line dialog for the pedido; without one, the line written directly (precoId: the price
// that matched the code, if any). False when nothing was shown or written.
bool abrirDialogoLinhaComercio(QWidget* janela, const PedidoLinhaComercio& pedido, const QString& precoId = QString(),
                               const GravarLinhaComercio& gravar = {});

// A line that could not be written (ResultadoLinha::Falhou): the error, with the database's
// text when the production flag is off. Nothing was written; the operator may try again.
void avisarFalhaInclusaoItem(const QString& erro);
