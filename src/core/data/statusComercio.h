#pragma once

// The sale document ("comercios") as its columns store it: its kind, its lines' kind and its
// status. Every library takes these names from here and binds them in its queries (a trigger's
// text, which takes no parameters, writes them from here), so a status is a number in this file
// only.

// Kinds of sale documents ("comercios"."tipo") and of their lines ("comerciositens"."tipo").
inline constexpr int kTipoComercioVenda = 0;
inline constexpr int kTipoComercioCompra = 1;
inline constexpr int kTipoComercioOrcamento = 2;
inline constexpr int kTipoComercioPedidoCompra = 3;
inline constexpr int kTipoComercioConsumo = 4;
inline constexpr int kTipoComercioProducao = 5;
inline constexpr int kTipoLinhaInsumo = 3;

// Document status ("comercios"."status"), each with the routines that move a document into it.

// Open: abrirDocumento writes a new document so; reabrirComercioNaTransacao takes a finished or
// cancelled one back; decidirPedidoOnline accepts a waiting order.
inline constexpr int kStatusComercioAberto = 0;
// Finished: finalizarComercioConferido, the one checked finish of every channel.
inline constexpr int kStatusComercioFinalizado = 1;
// Cancelled: cancelarComercio (concluirCancelamentosComNota once the invoice's cancellation is
// confirmed); decidirPedidoOnline refusing a waiting order.
inline constexpr int kStatusComercioCancelado = -1;
// Removed, never listed again: removerComercioCancelado takes a cancelled document off the list;
// decidirPedidoOnline leaves so an order whose lines went into the tab's open sale.
inline constexpr int kStatusComercioRemovido = -2;
// Waiting for the counter to accept or refuse it: a customer's order, which the servers' order
// post writes open and turns waiting in the same transaction (or the cloud wrote so).
inline constexpr int kStatusComercioAguardando = 10;
