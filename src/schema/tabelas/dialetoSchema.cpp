/*
 * Writes the schema's SQL for Firebird or SQLite, reads the tables, columns and indexes a database
 * already has, and runs statements. The catalogue readers and executarDefinicoes send their SQL
 * through executarSchema, which checks the connection, counts the command and picks the error
 * text. The readers report failure to the caller; executarDefinicoes reports nothing, so a caller
 * that must know whether a statement worked has to use executarSchema itself.
 */
#include "schema/tabelas/dialetoSchema.h"

#include "core/data/conexao/uBanco.h"

#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>

#include <atomic>

namespace {
// Shared by all threads and connections, hence atomic. It counts what executarSchema sends, failed
// statements included, but not calls turned away on a closed connection.
std::atomic<quint64> comandosEnviados{0};

QString aspas(const QString& nome) { return '"' + nome + '"'; }

// The type of the create statement: the list writes "varchar(32)NOT NULL", the create
// statement "varchar(32) NOT NULL".
QString tipoNaCriacao(const QString& tipo)
{
    static const QRegularExpression colado(QStringLiteral("\\)NOT NULL"));
    QString t = tipo;
    return t.replace(colado, QStringLiteral(") NOT NULL"));
}
}

DialetoSchema dialetoSchema(const QSqlDatabase& db)
{
    return ehFirebird(db) ? DialetoSchema::Firebird : DialetoSchema::SQLite;
}

QString comandoCriarTabela(const TabelaSchema& t, DialetoSchema d)
{
    QStringList linhas;
    linhas << (d == DialetoSchema::Firebird ? "CREATE TABLE " + aspas(t.nome) + " ("
                                            : "CREATE TABLE IF NOT EXISTS " + aspas(t.nome) + " (");
    const QList<ColunaSchema> colunas = t.colunasNaOrdemDeCriacao();
    for (int i = 0; i < colunas.size(); ++i)
        linhas << aspas(colunas[i].nome) + ' ' + tipoNaCriacao(colunas[i].tipo) + (i + 1 < colunas.size() ? "," : "");
    linhas << QStringLiteral(");");
    return linhas.join('\n');
}

QString comandoAdicionarColuna(const QString& tabela, const ColunaSchema& c)
{
    return "ALTER TABLE " + aspas(tabela) + " ADD " + aspas(c.nome) + ' ' + c.tipo;
}

QString comandoCriarIndice(const IndiceSchema& i)
{
    QStringList colunas;
    for (const QString& c : i.colunas) colunas << aspas(c);
    // The index name is left unquoted, so Firebird stores it in upper case; a comparison with
    // lerIndicesExistentes needs toUpper first. Table and column names are quoted and keep their
    // case.
    return "CREATE INDEX " + i.nome + " ON " + aspas(i.tabela) + " (" + colunas.join(", ") + ")";
}

QString consultaTabelasUsuario(DialetoSchema d)
{
    // Relation type 0 keeps ordinary tables and leaves out views and temporary tables.
    if (d == DialetoSchema::Firebird)
        return QStringLiteral("SELECT a.RDB$RELATION_NAME as name FROM RDB$RELATIONS a "
                              "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$RELATION_TYPE = 0");
    return QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'");
}

bool lerTabelasUsuario(const QSqlDatabase& db, QStringList* tabelas, QString* erro)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!executarSchema(q, consultaTabelasUsuario(dialetoSchema(db)), {}, erro)) return false;
    // Emptied only after the query succeeded, so a failed read leaves the caller's list as it was.
    // Firebird pads catalogue names with blanks, and without trimming a search of the list by name
    // would miss them.
    tabelas->clear();
    while (q.next()) *tabelas << q.value(0).toString().trimmed();
    return true;
}

bool lerColunasExistentes(const QSqlDatabase& db, QHash<QString, QSet<QString>>* colunas, QString* erro)
{
    // Firebird's list includes the columns of views, SQLite's only those of tables.
    const QString sql =
        dialetoSchema(db) == DialetoSchema::Firebird
            ? QStringLiteral("SELECT TRIM(r.RDB$RELATION_NAME), TRIM(r.RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS r "
                             "WHERE COALESCE(r.RDB$SYSTEM_FLAG, 0) = 0")
            : QStringLiteral("SELECT m.name, p.name FROM sqlite_master m JOIN pragma_table_info(m.name) p "
                             "WHERE m.type = 'table'");
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!executarSchema(q, sql, {}, erro)) return false;
    colunas->clear();
    while (q.next()) (*colunas)[q.value(0).toString()].insert(q.value(1).toString());
    return true;
}

bool lerIndicesExistentes(const QSqlDatabase& db, QSet<QString>* indices, QString* erro)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // RDB$INDICES exists only in Firebird; on SQLite this fails and the function returns false.
    if (!executarSchema(q,
                        QStringLiteral("SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES "
                                       "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"),
                        {}, erro))
        return false;
    indices->clear();
    while (q.next()) indices->insert(q.value(0).toString());
    return true;
}

QString textoErroSchema(const QSqlQuery& q)
{
    const QSqlError e = q.lastError();
    const QString banco = e.databaseText().trimmed();
    return banco.isEmpty() ? e.text().trimmed() : banco;
}

bool executarSchema(QSqlQuery& q, const QString& sql, const QVariantList& valores, QString* erro)
{
    // A closed connection gives no error text of its own.
    if (!q.driver() || !q.driver()->isOpen()) {
        if (erro) *erro = QStringLiteral("O banco de dados não está conectado.");
        return false;
    }
    ++comandosEnviados;
    bool ok;
    // Without values the text is executed directly and Qt looks for no placeholders in it. With
    // values, they are bound by position, in list order.
    if (valores.isEmpty()) {
        ok = q.exec(sql);
    } else {
        ok = q.prepare(sql);
        if (ok) {
            for (const QVariant& v : valores) q.addBindValue(v);
            ok = q.exec();
        }
    }
    if (!ok && erro) *erro = textoErroSchema(q);
    return ok;
}

void executarDefinicoes(QSqlDatabase db, const QStringList& comandos)
{
    if (comandos.isEmpty()) return;
    // A statement that fails does not stop the next, so an index is still tried after a table that
    // could not be created.
    auto umAUm = [&] {
        for (const QString& c : comandos) {
            QSqlQuery q(db);
            executarSchema(q, c);
        }
    };
    // In one transaction; when its commit fails, one by one on a connection opened again, each
    // statement then standing alone.
    bool aberta = false;
    // The work returns true whatever its statements did, so a false result comes from the
    // transaction itself. aberta tells whether the work had begun when it failed.
    const bool ok = Transacao{.tentativas = 1}.executar(db, [&](QSqlDatabase&, QString*) {
        aberta = true;
        umAUm();
        return true;
    });
    if (ok) return;
    // Copies of a QSqlDatabase share one connection, so this closes the caller's as well: no query
    // on it may still be in use when executarDefinicoes is called.
    if (aberta) {
        db.close();
        if (!db.open()) return;
    }
    // Also reached when the transaction never began, then on the connection as it stands. A CREATE
    // whose object already exists just fails and is passed over.
    umAUm();
}

quint64 comandosSchemaEnviados() { return comandosEnviados.load(); }
void zerarComandosSchema() { comandosEnviados = 0; }
