/*
 * Opens a chosen SQLite or Firebird file on a connection registered under the caller's name, and
 * works on it according to its driver: table list, row query, generated statements and typed SQL.
 * abrirBancoNavegacao comes first; the other functions receive the resulting QSqlDatabase, and
 * fecharBancoNavegacao takes the name out of Qt's registry. Queries and handles on the connection
 * must be gone before it is closed. Field lists and the insert block both take their columns from
 * lerColunas. Failures return false with the reason in erro, which may be null.
 */
#include "core/data/sqlite/funcaoSQLiteNavegacao.h"

#include "core/data/funcaoSyncConverteTipos.h"
#include "core/data/sqlite/funcaoVerificarCampoExisteSQLite.h"
#include "core/data/conexao/uBanco.h"
#include "core/data/conexao/arquivoBanco.h"
#include "core/session/uVariaveisGlobais.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlRecord>

namespace {
void definirErro(QString* erro, const QString& t)
{
    if (erro) *erro = t;
}

// The header is the 15 characters of the text plus its closing zero byte, hence 16 with the length
// given explicitly. A file that is shorter, empty or unreadable answers false and is then treated
// as Firebird.
bool ehArquivoSQLite(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) && f.read(16) == QByteArray("SQLite format 3", 16);
}

// The table's columns without reading its rows.
bool lerColunas(const QSqlDatabase& db, const QString& tabela, QSqlRecord* r, QString* erro)
{
    QSqlQuery q(db);
    // The condition is never true, so the statement yields the column descriptions and no rows, on
    // both kinds of database.
    if (!q.exec("SELECT * FROM " + aspasIdentificador(tabela) + " WHERE 1 = 0")) {
        definirErro(erro, q.lastError().text());
        return false;
    }
    *r = q.record();
    return true;
}
}

QString aspasIdentificador(const QString& nome)
{
    QString n = nome;
    // A quote inside the name would otherwise end the identifier early: a"b is written "a""b".
    n.replace('"', QStringLiteral("\"\""));
    return '"' + n + '"';
}

bool abrirBancoNavegacao(const QString& caminho, const QString& nomeConexao, QString* erro)
{
    // Frees the name first, so that opening another file under the same name starts from a fresh
    // connection.
    fecharBancoNavegacao(nomeConexao);
    // A folder is refused here as well as a missing path.
    if (!QFileInfo(caminho).isFile()) {
        definirErro(erro, "Arquivo não encontrado: " + caminho);
        return false;
    }
    QSqlDatabase db;
    if (ehArquivoSQLite(caminho)) {
        db = QSqlDatabase::addDatabase(kDriverSQLite, nomeConexao);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READWRITE"));
    } else {
        // Only the parameters are copied from the main connection; the connection itself is not
        // used.
        const ParametrosBanco p = formBanco().parametros();
        db = QSqlDatabase::addDatabase(kDriverFirebird, nomeConexao);
        db.setHostName(p.host);
        if (!p.host.isEmpty()) db.setPort(p.porta);
        db.setUserName(p.usuario);
        // Parameters without a password fall back to the stored administrator password.
        db.setPassword(p.senha.isEmpty() ? senhaAdministradorBanco() : p.senha);
        db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
    }
    db.setDatabaseName(caminho);
    if (!db.open()) {
        definirErro(erro, db.lastError().text());
        // Lets go of this handle before the name is removed; Qt warns that the connection is still
        // in use if a copy is alive at removeDatabase. The error text is taken before that.
        db = QSqlDatabase();
        fecharBancoNavegacao(nomeConexao);
        return false;
    }
    return true;
}

void fecharBancoNavegacao(const QString& nomeConexao)
{
    if (!QSqlDatabase::contains(nomeConexao)) return;
    {
        // The false keeps Qt from opening a closed connection just to close it, and the inner
        // block ends the handle before removeDatabase.
        QSqlDatabase db = QSqlDatabase::database(nomeConexao, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(nomeConexao);
}

QString protocoloNavegacao(const QSqlDatabase& db)
{
    return ehFirebird(db) ? QStringLiteral("firebird") : QStringLiteral("sqlite-3");
}

QString consultaTabelasNavegacao(const QSqlDatabase& db)
{
    // Relation type 0 means ordinary persistent tables, so views stay out. COALESCE counts a
    // missing system flag as a user table.
    if (ehFirebird(db))
        return QStringLiteral("SELECT a.RDB$RELATION_NAME as \"tabela\" FROM RDB$RELATIONS a WHERE "
                              "COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$RELATION_TYPE = 0");
    // LIKE matches anywhere in the name and ignores ASCII case: sqlite_sequence is left out, and
    // so would be a table named log_sqlite.
    return QStringLiteral("SELECT \"tbl_name\" as \"tabela\", \"sqlite_master\".* FROM \"sqlite_master\" WHERE "
                          "\"type\"='table' AND \"name\" NOT LIKE '%sqlite%';");
}

bool listarTabelasNavegacao(const QSqlDatabase& db, QStringList* tabelas, QString* erro)
{
    tabelas->clear();
    QSqlQuery q(db);
    if (!q.exec(consultaTabelasNavegacao(db))) {
        definirErro(erro, q.lastError().text());
        return false;
    }
    // Found by its alias, because the SQLite statement also returns the catalogue's own columns.
    const int coluna = q.record().indexOf(QStringLiteral("tabela"));
    // Firebird pads names with blanks; a name never ends with one that counts.
    while (q.next()) {
        QString nome = q.value(coluna).toString();
        if (ehFirebird(db)) {
            while (nome.endsWith(' ')) nome.chop(1);
        }
        tabelas->append(nome);
    }
    return true;
}

ConsultaSQL consultaDadosNavegacao(const QSqlDatabase& db, const QString& tabela, bool filtrar, const QString& empresaId)
{
    FiltroSQL filtro;
    // The catalogue is asked about the column only when a filter is wanted and there is a company
    // to filter by.
    if (filtrar && !empresaId.isEmpty() && campoExiste(db, tabela, QStringLiteral("empresaid")))
        filtro.igual(QStringLiteral("empresaid"), empresaId);
    return filtro.montar("SELECT * FROM " + aspasIdentificador(tabela));
}

QString gerarSelectTabela(const QString& tabela) { return "SELECT * FROM " + aspasIdentificador(tabela); }
QString gerarDeleteTabela(const QString& tabela) { return "DELETE FROM " + aspasIdentificador(tabela); }
QString gerarDropTabela(const QString& tabela) { return "DROP TABLE " + aspasIdentificador(tabela); }

bool listarCamposTabela(const QSqlDatabase& db, const QString& tabela, FormatoListaCampos formato, QStringList* linhas,
                        QString* erro)
{
    QSqlRecord r;
    if (!lerColunas(db, tabela, &r, erro)) return false;
    const QString tabs = QStringLiteral("\t\t");
    // Lines are added after whatever linhas already holds, unlike gerarInsertTabela, which clears
    // the list once the columns are read.
    for (int i = 0; i < r.count(); ++i) {
        const QString n = r.fieldName(i);
        switch (formato) {
        case FormatoListaCampos::Nome: linhas->append(n); break;
        case FormatoListaCampos::DuasTabs: linhas->append(n + tabs + n); break;
        case FormatoListaCampos::TresTabs: linhas->append(n + tabs + n + tabs + n); break;
        }
    }
    return true;
}

QString nomeDatasetInsert(const QString& tabela)
{
    QString nome = "q" + tabela.left(1).toUpper() + tabela.mid(1).toLower();
    return nome.remove('_');
}

bool gerarInsertTabela(const QSqlDatabase& db, const QString& tabela, QStringList* linhas, QString* erro)
{
    QSqlRecord r;
    if (!lerColunas(db, tabela, &r, erro)) return false;
    const QString nome = nomeDatasetInsert(tabela);
    linhas->clear();
    linhas->append(nome + ".Insert;");
    for (int i = 0; i < r.count(); ++i) {
        const QString tipo = SyncConverteTipos(r.field(i));
        // Types not named below keep AsString, so each column gets an accessor.
        QString acessor = QStringLiteral("AsString");
        if (tipo == QLatin1String("integer")) acessor = QStringLiteral("AsInteger");
        else if (tipo == QLatin1String("decimal")) acessor = QStringLiteral("AsFloat");
        else if (tipo == QLatin1String("date") || tipo == QLatin1String("datetime") || tipo == QLatin1String("timestamp"))
            acessor = QStringLiteral("AsDateTime");
        QString coluna = r.fieldName(i);
        // The name goes inside a Pascal string literal, where a quote is doubled: d'agua becomes
        // 'd''agua'.
        coluna.replace('\'', QStringLiteral("''"));
        linhas->append(nome + ".FieldByName('" + coluna + "')." + acessor + " := xxxxx;");
    }
    linhas->append(nome + ".Post;");
    return true;
}

bool administradorNavegacao(QString* erro)
{
    if (SessaoGlobal.usuarioEhAdministrador()) return true;
    definirErro(erro, QString::fromUtf8(kMensagemSomenteAdministrador));
    return false;
}

bool executarSQLNavegacao(QSqlQuery& q, const QString& sql, bool retornaLinhas, int* afetadas, QString* erro)
{
    // A statement that returns no rows runs the same when rows were asked for: it is never
    // reported as failed after it changed the database.
    if (afetadas) *afetadas = 0;
    // Checked before the query is touched, so a refusal leaves the result q was holding.
    if (!administradorNavegacao(erro)) return false;
    q.finish();
    // Has to be set before exec to take effect. Forward-only lets the driver skip keeping rows
    // that nobody will go back to.
    q.setForwardOnly(!retornaLinhas);
    if (!q.exec(sql)) {
        definirErro(erro, q.lastError().text());
        return false;
    }
    // Qt gives -1 when the number cannot be determined, so callers must not take this for a plain
    // count.
    if (afetadas) *afetadas = q.numRowsAffected();
    return true;
}
