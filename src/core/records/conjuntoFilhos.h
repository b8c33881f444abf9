#pragma once
#include "core/data/filtroSQL.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

class RegistroBuffer;

// Many rows of another table that belong to the main row of a record window (an occupation's
// guests, a document's entries or lines): the rows whose colunaChave holds the main row's id
// and whose columns equal the filtros ({"status": 1}). Unlike RegistroFilho, which edits the
// one child row with the main row, a set is shown in a grid and each row is added on its own,
// at once, while the window stays open; removal goes through excluirLinha like any row.
class ConjuntoFilhos
{
public:
    // tabela, colunaChave and the filtros' columns: lower-case names of the program's own code.
    ConjuntoFilhos(const QString& tabela, const QString& colunaChave, const QVariantMap& filtros = {});

    const QString& tabela() const { return m_tabela; }

    // The rows of mestreId under the alias (f unless given): "SELECT f.*" and the caller's
    // further columns over its joins (texts of the program's own code, never typed), ordered
    // by ordem. condicoes narrows the listing further (columns under the alias), for the rows
    // a window leaves out of its grid.
    ConsultaSQL consulta(const QString& mestreId, const QString& colunas = {}, const QString& juncoes = {},
                         const QString& ordem = {}, const QString& alias = QStringLiteral("f"),
                         const FiltroSQL& condicoes = FiltroSQL()) const;

    // How many rows the set holds; -1 on a database error (erro set).
    int contar(const QSqlDatabase& db, const QString& mestreId, QString* erro = nullptr) const;

    // The id of the set's first row whose coluna holds valor; empty when there is none;
    // nullopt on a database error or a bad name (erro set).
    std::optional<QString> procurar(const QSqlDatabase& db, const QString& mestreId, const QString& coluna,
                                    const QVariant& valor, QString* erro = nullptr) const;

    // Adds a row to the set: a new id, the key, the filtros and valores, stamped, in the
    // caller's transaction when there is one. With unico, a row of the set already holding the
    // same value in that column is kept instead (*incluido false) and its id answered. Empty on
    // a database error (erro set).
    QString incluir(const QSqlDatabase& db, const QString& mestreId, const QVariantMap& valores,
                    const QString& unico = {}, bool* incluido = nullptr, QString* erro = nullptr) const;

private:
    FiltroSQL filtro(const QString& mestreId, const QString& alias) const;

    QString m_tabela;
    QString m_colunaChave;
    QVariantMap m_filtros;
};

// Posts the main row and then passos (the rows of its sets that go with the change: a marker
// line, a status carried along) in one transaction of db. A failure rolls everything back and
// leaves the buffer as it was before the call (still in edit, the changes kept), with the
// reason in erro. tentativas: how many runs a conflict with another station may take (Transacao),
// each from the buffer as given; passos that keep what they read in the caller's variables
// leave it at 1.
bool gravarMestreComFilhos(const QSqlDatabase& db, RegistroBuffer& mestre,
                           const std::function<bool(QSqlDatabase&, QString*)>& passos, QString* erro = nullptr,
                           int tentativas = 1);
