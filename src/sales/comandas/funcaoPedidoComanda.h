#pragma once
#include "sales/documento/funcaoComercioTotais.h"

#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <optional>

// What an order from a phone reads before it writes, the same for both order servers: the
// lines an earlier send of the same cart wrote already (known by their own ids), the open sale
// of a tab with the amounts its totals start from, and the prices the cart names. Each runs
// inside the caller's transaction, under the tab's lock the caller holds, so what it reads is
// what the order's write (adicionarLinhasDocumento) adds to. The servers keep their parsing,
// rights and answers; a server's own difference is an option here.

// Where an earlier send wrote a line: its sale and that sale's tab.
struct LinhaGravadaPedido
{
    QString venda;
    int comanda = 0;
};
// The lines of these ids already written, read a few hundred ids at a time; an id not written
// is not in gravadas. False with erro on a database error.
bool lerLinhasGravadasPedido(const QSqlDatabase& db, const QStringList& ids, QHash<QString, LinhaGravadaPedido>* gravadas,
                             QString* erro = nullptr);

// A sale an order may land in, as the order reads it.
struct VendaPedido
{
    bool existe = false;
    QString id;
    int status = 0;
    int tipo = 0;
    qint64 comanda = 0;
    QString empresaId, pessoaId, identificacao;
    BaseTotaisComercio base; // what the order's totals start from
};
// The sale with that id.
bool lerVendaPedido(const QSqlDatabase& db, const QString& id, VendaPedido* v, QString* erro = nullptr);
// The company's open sale of the tab, the first opened when there are several; tipo: only a
// sale of that type (none: any type, as the waiters' pages take any open document of the tab).
bool lerVendaAbertaDaComanda(const QSqlDatabase& db, const QString& empresaId, qint64 comanda, std::optional<int> tipo,
                             VendaPedido* v, QString* erro = nullptr);

// A price an order names, with what of its item the line takes.
struct PrecoPedido
{
    QString itemId, itemNome;
    double compra = 0, venda = 0, comissao = 0;
    int tipo = 0; // the item's
    bool controlaEstoque = false;
};
// The prices of those ids; a price missing from precos is unknown (with somenteAVenda, also one
// not for sale: inactive, of an inactive item or of another company than the selected one).
bool lerPrecosPedido(const QSqlDatabase& db, const QStringList& ids, bool somenteAVenda, QHash<QString, PrecoPedido>* precos,
                     QString* erro = nullptr);
