#pragma once
#include "servers/velmora/paginaMovel.h"

#include <httplib.h>

#include <QString>

// The monitors of the waiters' pages: production (the places, then a place's lines still to
// be produced or handed over), consumption (open tabs coloured by the time since their last
// line) and deliveries (open delivery orders with their address and courier). Every page is
// read fresh from the database and shows only the selected company's open sales and their
// active lines.
//
// What changes something is a POST carrying the session's form token, never a link: a line's
// state (POST /status), taking a delivery (POST /assumirentrega) and a delivery's state (POST
// /entregastatus); each needs its right. A delivery another courier has taken is taken over
// only after the waiter confirms it, and only from the courier the confirmation named; only
// the delivery states 1 (waiting), 2 (in transit) and 3 (done) are stored. The page after a
// line's change leads back only to a path of this server.

// A line's production state besides "SOLICITADO" and "ENTREGUE".
inline constexpr const char* kEntregaProduzido = "PRODUZIDO";

// GET /locais: the places of production of the selected company.
QString movelPaginaLocais(const UsuarioMovel& usuario, const QString& enderecoCliente);
// GET /pedidos?localid=…&agruparporpedido=1|0: the place's lines, one card per sale or per line.
QString movelPaginaPedidos(const QString& localId, bool agruparPorPedido, const UsuarioMovel& usuario, const QString& enderecoCliente);
// POST /status (pid, status, url, token).
QString movelAlterarStatusItem(const httplib::Request& req, const UsuarioMovel& usuario, const QString& enderecoCliente);
// GET /monitorconsumo.
QString movelPaginaMonitorConsumo(const UsuarioMovel& usuario, const QString& enderecoCliente);
// GET /monitorentregas.
QString movelPaginaMonitorEntregas(const UsuarioMovel& usuario, const QString& enderecoCliente);
// POST /assumirentrega (cid, token; confirmar and anterior when taking over another's).
QString movelAssumirEntrega(const httplib::Request& req, const UsuarioMovel& usuario, const QString& enderecoCliente);
// POST /entregastatus (status, cid, token).
QString movelAlterarStatusEntrega(const httplib::Request& req, const UsuarioMovel& usuario, const QString& enderecoCliente);
// A GET of one of those three routes: a page that says to use the monitor's buttons.
QString movelAlteracaoSemFormulario(const std::string& caminho, const UsuarioMovel& usuario, const QString& enderecoCliente);

// The button that moves a line to the state, as a form of its own; retorno is the page to go
// back to ("*" stands for "&").
QString botaoStatusItem(const QString& linhaId, const QString& estado, const QString& retorno, const QString& conteudo,
                        const QString& classe, const UsuarioMovel& usuario);

// The colour of an open tab by the whole minutes since its last line.
QString corMonitorConsumo(qint64 minutos);

// The return address of a line's change as a path of this server: "*" read as "&", a
// relative path made absolute; "/" for anything that could lead elsewhere (a scheme, "//",
// a backslash, control characters).
QString enderecoRetornoLocal(const QString& texto);
