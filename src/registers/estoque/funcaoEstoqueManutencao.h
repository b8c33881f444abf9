#pragma once
#include <QString>

class QSqlDatabase;

// Counts and registers that keep the stock lists complete and short: the initial count of a
// price, a fresh count equal to a balance (so later balances sum only what follows it), a zero
// count for every price never counted at a property, and the general category that gives
// every item a category (the stock position lists only items of an active category).
// Every row written here is stamped (dataupdate, sincronizado = 0).

// Id of the one initial count of a price at a property in a company, the same on every
// workstation.
QString idContagemInicial(const QString& precoid, const QString& imovelid, const QString& empresaid);
// Id of a company's general category ("SEM CATEGORIA"); an empty company gives the shared one.
QString idCategoriaGeral(const QString& empresaid);

// The initial count of the price at the property, in the selected company, unless an active
// count of it exists there already (in any company). A quantity text that is not a number
// counts 0. Nothing happens when the quantity text, the price, the property or the selected
// company is empty. False with erro on a database error (for instance when the count's id is
// taken by a row that is not an active count).
bool estoqueSaldoInicial(const QString& quantidade, const QString& precoid, const QString& imovelid, double valor,
                         QString* erro = nullptr);
// The same in the caller's transaction (the save that makes the price).
bool estoqueSaldoInicialEm(QSqlDatabase& db, const QString& quantidade, const QString& precoid, const QString& imovelid,
                           double valor, QString* erro = nullptr);

// estoqueSaldoInicial for every price of the item (whatever its status), valued at the
// price's purchase price; all of them or none.
bool estoqueSaldoInicialItem(const QString& quantidade, const QString& itemid, const QString& imovelid,
                             QString* erro = nullptr);

// A new count equal to saldo, now, in the selected company at the property (empty: the
// selected property).
bool estoqueOtimizar(const QString& precoid, double saldo, QString* erro = nullptr, const QString& imovelid = {});

// A count the user typed or imported, equal to quantidade, as estoqueOtimizar writes it: the
// right "Alterar Estoque" of the logged employee first. False with the refusal (*recusada set)
// or the database's text in erro; nothing is shown.
bool estoqueContar(const QString& precoid, double quantidade, QString* erro = nullptr, bool* recusada = nullptr);

// A zero count dated 2000-01-01 for every active price without an active count at the property
// (empty: the selected property; none selected: nothing), in the property's company, under
// the initial count's id (an existing row with that id is overwritten). A row that fails is
// told to the user and the others go on. The right "Alterar Estoque" of the logged employee
// first: without it nothing is written, false with the refusal in erro and *recusada set.
// False with erro when the selection fails.
bool estoqueCorrigirContagem(QString* erro = nullptr, const QString& imovelid = {}, bool* recusada = nullptr);

// Makes sure the running company's general category exists and gives it every item of that
// company without a category. Items shared by every company (no company) that lack a
// category go to the shared general category, which is created the first time it is needed;
// items of other companies are not touched. Errors are ignored: false when something failed.
bool estoqueCategoriaGeral();
