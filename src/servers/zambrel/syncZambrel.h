#pragma once
#include "sync/contextoSync.h"

#include <QJsonArray>
#include <QString>
#include <QStringList>

#include <memory>

// Zambrel's own sync: a thread that pushes the pending rows, pulls the tables that orders touch
// and prints what arrived unprinted, once a minute; the pull of one order from the cloud; and
// the check, every ten minutes, of the sales the cloud still shows open. Everything goes
// through the sync library (push, pull, conflict rule, query service, sync.ini under its lock).

// The tables pulled each cycle, addresses first so a delivery order finds its address.
const QStringList& tabelasSyncZambrel();

// Prints the production tickets of every open sale of the company with requested lines not
// printed yet (not ingredient lines, not launched by the desktop program), through the print
// queue; a delivery order without its address row is pulled from the cloud first. Only while
// "Imprimir Novos Pedidos?" is ticked. Answers the sales queued.
int funcaoImpressaoAutomatica(const ContextoSync& c);

// The documents of one order from the cloud, each written by the conflict rule with
// sincronizado 1: its address, lines, entries, then its customer and the sale.
void funcaoSincronizarPedido(const ContextoSync& c, const QString& comercioId);
// Writes the fields of every document of a query answer into the table; answers how many.
int gravarDocumentosNuvem(const ContextoSync& c, const QString& tabela, const QJsonArray& resposta);
// Whether an order is complete for printing: a pickup or eat-in sale, or one whose address
// row (the sale's id) is here. Otherwise the order is pulled, once per sale, also across the
// program's restarts (the regular pull brings an address that arrives later), and the answer
// is false.
bool funcaoVerificarEndereco(const ContextoSync& c, const QString& comercioId);
// Drops what this run knows of the sales pulled, as a new start of the program does: the next
// check reads them again from the settings folder.
void esquecerPedidosConsultados();
// Moves the pull watermark of the table back to the date; a later watermark is never set by a
// repair, so nothing already pulled is skipped and nothing not yet pulled is jumped over.
void funcaoResetarDataSincronizacao(const ContextoSync& c, const QString& tabela, const QString& data);
// The open sales of the cloud (up to 100): one missing here is pulled and the four order
// tables' watermarks go back to the day it was opened; one closed here while the cloud shows it
// open is queued for upload with its lines and entries. Answers how many were checked, -1
// when the cloud could not be asked.
int verificarConflitosVendasAbertas(const ContextoSync& c);

// The thread: every cycle (the first at once) push, pull, print, and every tenth cycle the
// conflict check; then a pause of the interval. Without a cloud token the cycle only logs
// "Erro 68: Login de Administrador não definido."; an error escaping a step ends that cycle
// with "AVISO 66: " and its text. Started once per process on the database's PC.
class TSincronizacaoThread
{
public:
    explicit TSincronizacaoThread(int tempoSegundos);
    // Asks the loop to end and cuts the cycle in hand: requests to the cloud end at once and
    // the steps stop between sales. Waits kEsperaParadaSegundos at most.
    ~TSincronizacaoThread();
    static constexpr int kEsperaParadaSegundos = 10;
    TSincronizacaoThread(const TSincronizacaoThread&) = delete;
    TSincronizacaoThread& operator=(const TSincronizacaoThread&) = delete;
    // Cycles finished since the start.
    int ciclos() const;

private:
    struct Estado;
    std::shared_ptr<Estado> d;
};

TSincronizacaoThread* iniciarSincronizacao(int tempoSegundos);
// Ends the thread within seconds: the cycle in hand is cut between its steps (what it pushed
// or pulled is done whole; the rest waits for the next start).
void pararSincronizacao();
bool sincronizacaoIniciada();

// What the tray window shows about the sync, in one line: not started and why (a PC of the
// network, the cloud login failed), or running and how its last cycle went (the time, or the
// table and reason of a failed push or pull).
QString situacaoSincronizacaoZambrel();
void definirSituacaoSincronizacaoZambrel(const QString& texto);
inline const QString kSyncZambrelSemLogin =
    QStringLiteral("Sincronização parada: o login na nuvem falhou. Entre com a conta do administrador para iniciá-la.");
