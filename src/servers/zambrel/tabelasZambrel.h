#pragma once
#include "servers/comum/tokensServidor.h"

#include <httplib.h>

#include <QString>
#include <QVariantList>

#include <memory>

// The read routes of the web app: one SELECT each on the main database, answered as an array
// of row documents (servers/comum/documentosLinha.h). Every route asks for a login token; the
// profile and person are the token's. Rows are the selected company's (or rows without a
// company, where a table keeps shared rows); staff (admin, funcionario) read the shop's rows,
// a customer only what is its own (its sales and their lines and entries, itself, its
// addresses) and a table's QR login only its tab's open sale. No answer carries "senha", and
// customers and tables never see purchase prices.

void tblCaixas(const httplib::Request& req, httplib::Response& res);
void tblCategorias(const httplib::Request& req, httplib::Response& res);
void tblComandas(const httplib::Request& req, httplib::Response& res);
void tblComercios(const httplib::Request& req, httplib::Response& res);
void tblComerciosItens(const httplib::Request& req, httplib::Response& res);
void tblComplementos(const httplib::Request& req, httplib::Response& res);
void tblItens(const httplib::Request& req, httplib::Response& res);
void tblItensPrecos(const httplib::Request& req, httplib::Response& res);
void tblLancamentos(const httplib::Request& req, httplib::Response& res);
void tblPessoas(const httplib::Request& req, httplib::Response& res);
void tblEnderecos(const httplib::Request& req, httplib::Response& res);
void tblLocais(const httplib::Request& req, httplib::Response& res);

// The start of a register's current period: the latest opening or closing entry of the
// register, "yyyy-MM-dd hh:mm:ss.zzz"; 1 January of this year at 00:00 without one.
QString funcaoCaixaUltimaAbertura(const QString& caixaId);

// The catalogue answers (categories, items, prices, complements, tabs, places) are kept and
// served again while their rows are unchanged, gzip-compressed to the clients that accept it;
// a change made elsewhere (the desktop program, a pull from the cloud) is seen within the
// validity (1 s; 0: the rows are checked at every request). The server's own writes drop every
// kept answer at once. The staff's lists of open sales are kept the same way with a quarter of
// the validity; every write route drops them (invalidarVendasZambrel, called by the router).
void invalidarCatalogoZambrel();
void invalidarVendasZambrel();
void definirValidadeCatalogoZambrel(int ms);

// The condition on a sale (alias c) that says the login may see it: staff any sale of the
// selected company, a customer its own, a table its tab's open sale. Its values are appended.
QString condicaoVendaVisivelZambrel(const DadosToken& token, QVariantList& valores);

// The refresher that checks the kept answers in the background, so that the requests find
// them current: it runs on a thread of its own (with its own database connection) while the
// handle lives (the router holds it).
std::shared_ptr<void> iniciarConferenciaCatalogoZambrel();
