#pragma once
#include "core/records/statusRegistro.h"

#include <QSqlDatabase>
#include <QString>

#include <functional>

// Rows of the main database are never deleted by the windows: removing, cancelling or
// deactivating a record changes its "status", stamped for upload so the change reaches the
// cloud and the other PCs.
//
// Changes the row of tabela with that id (the current grid row; empty = empty grid, nothing
// happens) to novoStatus, after checking the logged user's right (its denial is told by the
// check) and, when confirmar is 1, asking "Tem certeza que deseja <verbo> <rotulo>?". rotulo
// names the record kind ("Pessoa", "Item"; empty gives "Registro"), verbo is "excluir",
// "cancelar" or "remover". A row no longer in the database and a database error are told to
// the user. True when the row was changed: the caller then refreshes its grid.
bool excluirLinha(const QString& tabela, const QString& id, const QString& permissao, const QString& rotulo,
                  int confirmar, int novoStatus, const QString& verbo);

// The same change with named options:
//   excluirLinha({.tabela = "pessoas", .id = id, .permissao = "Excluir Pessoas", .rotulo = "Pessoa",
//                 .novoStatus = kStatusInativo});
struct OpcoesExcluirLinha
{
    QString tabela;
    QString id;        // the current row's; empty does nothing
    QString permissao; // the right checked for the logged user
    QString rotulo;    // empty: "Registro"
    QString verbo = QStringLiteral("excluir");
    int novoStatus = kStatusInativo; // kStatusInativo, kStatusExcluido, or -1 where a register cancels
    bool confirmar = true;
    // The write itself, when the row's status carries others with it (a payment its change):
    // run in one transaction in place of the plain status change. False with erro.
    std::function<bool(QSqlDatabase& db, const QString& id, int novoStatus, QString* erro)> gravar;
};
bool excluirLinha(const OpcoesExcluirLinha& opcoes);
