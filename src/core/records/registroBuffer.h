#pragma once
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

// One row of a table edited by a record window: loaded by id, changed field by field and
// posted in one write, stamped (dataupdate, sincronizado) by funcaoCarimbo. Nothing reaches
// the database before gravar.
//
// A save posts what the user changed and nothing else, over the row as it stands when it is
// written: what another station, a phone or a server changed since the row was read stays as
// they wrote it, and a column both changed (to different values) is not posted over theirs:
// the buffer reloads the row and gravar answers kMensagemRegistroAlterado. The check reads the
// row in the write's own transaction, taken until it ends, so no clock of any station decides.

inline const QString kMensagemRegistroAlterado =
    QStringLiteral("Este registro foi alterado por outra estação depois que você o abriu: as alterações dela foram mantidas e "
                   "a janela foi recarregada.");

class RegistroBuffer
{
public:
    enum class Estado {
        Fechado,   // no row
        Navegando, // the row as stored
        Editando,  // an existing row with pending changes
        Inserindo, // a new row, not yet written
    };

    // tabela: a lower-case table name of the program's own code.
    explicit RegistroBuffer(const QString& tabela);

    const QString& tabela() const { return m_tabela; }
    Estado estado() const { return m_estado; }
    QString id() const { return m_id; }

    // Reads the row with that id (Navegando). False when there is none (Fechado, erro empty)
    // or on a database error (erro set). Either way the table's columns are known afterwards.
    bool carregar(const QSqlDatabase& db, const QString& id, QString* erro = nullptr);
    // What a record window does on show: edit the row when it exists, else start a new one
    // with that id and the defaults. False only on a database error.
    bool abrirParaEdicao(const QSqlDatabase& db, const QString& id, const QVariantMap& padroes,
                         QString* erro = nullptr);
    // Navegando -> Editando.
    void editar();
    // A new row with that id: every column NULL but the defaults. Needs the columns (carregar
    // or abrirParaEdicao ran on this table); false otherwise or for an unknown default column.
    bool inserir(const QString& id, const QVariantMap& padroes);

    QStringList campos() const { return m_campos; }
    bool temCampo(const QString& campo) const { return m_campos.contains(campo); }
    QVariant valor(const QString& campo) const;
    // Changes a column of a row in edit or insert (a row in Navegando goes to Editando). False
    // for an unknown column, the id or the stamp columns, or without a row.
    bool definir(const QString& campo, const QVariant& valor);
    bool alterado() const;
    QStringList camposAlterados() const;

    // Posts: a new row is inserted with every column that has a value, an edited row is
    // updated in the changed columns, each kept over the row as stored now unless another
    // writer changed that column too since it was read (to another value than the one here);
    // both stamped (a save without changes only stamps). It runs in its own transaction or
    // joins the caller's (Transacao). Afterwards the buffer is Navegando on the stored values,
    // the other writers' columns included. False with the reason in erro: when another writer
    // changed a column changed here, kMensagemRegistroAlterado and the buffer holds the row as
    // stored now (the changes are dropped); otherwise it keeps its state and values.
    bool gravar(const QSqlDatabase& db, QString* erro = nullptr);
    // The row read again after its owner changed it through another routine (a document's lines
    // and totals): the columns changed here stay changed, the others take the stored values and
    // the stamp, so the next gravar posts over what the owner itself wrote. When another writer
    // changed one of the columns changed here (to another value than the one here), nothing of
    // theirs is taken over: the row is
    // loaded as stored, the changes dropped, false with kMensagemRegistroAlterado. False with
    // another erro on a database error or a row that is gone (the buffer unchanged).
    bool acompanhar(const QSqlDatabase& db, QString* erro = nullptr);
    // Drops the pending changes: an edited row goes back to its stored values, a new row is
    // forgotten.
    void cancelar();

private:
    // travar: the row is taken for db's transaction until it ends (clausulaTravarLinhas).
    bool lerColunas(const QSqlDatabase& db, const QString& id, bool* achou, QString* erro, bool travar = false);

    QString m_tabela;
    Estado m_estado = Estado::Fechado;
    QString m_id;
    QStringList m_campos;
    QVariantMap m_gravados; // as read from the database
    QVariantMap m_atuais;
};
