/*
 * Moves the rows of an account's SQLite file into the main database, then retires the file.
 * SQLiteToFirebird queues a pool task that calls sqliteToFirebirdExecutar, which claims the
 * ocupado flag and lets one Conversao do the work: open both databases, copy table by table,
 * archive. Progress is kept in the legacy file itself, as a marker on each handled row, so a run
 * that stops halfway is resumed by the next one. The archive step counts the unmarked rows again
 * instead of relying on the counters of the copy.
 */
#include "sync/funcaoSQLiteToFirebird.h"

#include "core/erros.h"
#include "core/data/funcaoCarimbo.h"
#include "core/text/formato/funcaoDatas.h"
#include "core/funcaoLog.h"
#include "core/access/funcaoSenha.h"
#include "core/data/funcaoSyncConverteTipos.h"
#include "core/data/sqlite/funcaoVerificarCampoExisteSQLite.h"
#include "core/data/conexao/uBanco.h"
#include "core/startup/uConectarBanco.h"
#include "core/settings/uCriptografia.h"
#include "core/session/uVariaveisGlobais.h"
#include "platform/pastaPrograma.h"
#include "schema/tabelas/funcaoVerificarTabelas.h"
#include "schema/tabelas/tabelasSchema.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThreadPool>

#include <atomic>

namespace {
std::atomic<bool> ocupado{false};
// Qt connection names are global to the process and adding a name already in use replaces that
// connection, so each run takes a fresh number.
std::atomic<quint64> contadorConexoes{0};

// Any other value is still pending, so a legacy row carrying 0 or 1 is copied too.
constexpr int kMarcaTratada = 99;
const QStringList kTabelasPrimeiro = {QStringLiteral("empresas"), QStringLiteral("caixas"), QStringLiteral("imoveis"),
                                      QStringLiteral("locais")};
// The pattern leaves out SQLite's internal tables, and with them any table that has "sqlite"
// anywhere in its name.
const QString kListaTabelas =
    QStringLiteral("SELECT * FROM \"sqlite_master\" WHERE type='table' AND \"name\" NOT LIKE '%sqlite%';");

// A legacy name as a quoted identifier; a double quote inside it is doubled.
QString aspas(const QString& nome)
{
    QString n = nome;
    n.replace('"', QStringLiteral("\"\""));
    return '"' + n + '"';
}

// NULL counts as not handled: only the marker itself means done.
QString consultaPendentes(const QString& tabela)
{
    // Without the IS NULL test those rows would be skipped, since in SQL a comparison with NULL is
    // never true. contarPendentes repeats this condition: change both together, or the file could
    // be archived with rows never copied.
    return "SELECT * FROM " + aspas(tabela) + " WHERE \"sincronizado\" IS NULL OR \"sincronizado\" <> "
           + QString::number(kMarcaTratada);
}

bool ehColunaSenha(const QString& coluna) { return coluna.compare(QLatin1String("senha"), Qt::CaseInsensitive) == 0; }

// A legacy date-time: the SQL text of our files, or a day count from 30 Dec 1899 (the older
// program's numeric form). Empty and NULL give no date.
QDateTime lerDataHoraLegada(const QVariant& v)
{
    if (v.isNull()) return {};
    // The type is that of the value SQLite returned, so rows of one column may mix numbers and
    // texts.
    const int tipo = v.metaType().id();
    if (tipo == QMetaType::Double || tipo == QMetaType::LongLong || tipo == QMetaType::Int) {
        const double dias = v.toDouble();
        if (dias == 0) return {};
        const QDateTime zero(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
        // The cast cuts towards zero, so half a millisecond with the sign of the value rounds to
        // the nearest one. Example: 1.5 days gives 129600000 ms, which is 31 Dec 1899 12:00 UTC.
        return zero.addMSecs(qint64(dias * 86400000.0 + (dias >= 0 ? 0.5 : -0.5)));
    }
    return textoSQLParaData(v.toString().trimmed());
}

// The legacy value as the main column's kind wants it. False (with the reason) when the value
// cannot be read as that kind; *copiar false for a kind that is not copied.
bool converterValor(const QSqlDatabase& banco, const QString& tipo, const QVariant& legado, QVariant* destino,
                    bool* copiar, QString* erro)
{
    *copiar = true;
    if (tipo == QLatin1String("varchar")) {
        // NULL arrives as empty text, as the older program stored it.
        *destino = legado.isNull() ? QString(QLatin1String("")) : legado.toString();
        return true;
    }
    if (tipo == QLatin1String("integer")) {
        if (legado.isNull() || legado.toString().trimmed().isEmpty()) {
            *destino = 0;
            return true;
        }
        bool ok = false;
        const qlonglong n = legado.toLongLong(&ok);
        if (!ok) {
            // A text such as "12.0" fails as an integer but reads as the double 12, which loses
            // nothing as a whole number and is accepted. "12.5" differs from its whole part 12 and
            // is refused.
            const double d = legado.toDouble(&ok);
            if (ok && d != qlonglong(d)) ok = false;
            if (ok) *destino = qlonglong(d);
        } else {
            *destino = n;
        }
        if (!ok) *erro = QStringLiteral("'%1' não é um número inteiro").arg(legado.toString());
        return ok;
    }
    if (tipo == QLatin1String("decimal")) {
        if (legado.isNull() || legado.toString().trimmed().isEmpty()) {
            *destino = 0.0;
            return true;
        }
        bool ok = false;
        *destino = legado.toDouble(&ok);
        if (!ok) *erro = QStringLiteral("'%1' não é um número").arg(legado.toString());
        return ok;
    }
    if (tipo == QLatin1String("date") || tipo == QLatin1String("datetime") || tipo == QLatin1String("timestamp")) {
        QDateTime dt;
        try {
            dt = lerDataHoraLegada(legado);
        } catch (const ErroConversao& e) {
            *erro = e.mensagem();
            return false;
        }
        // A legacy value without a date is no failure: a date column gets a null that still has
        // the type QDate.
        if (tipo == QLatin1String("date"))
            *destino = dt.isValid() ? QVariant(dt.date()) : QVariant(QMetaType(QMetaType::QDate));
        else
            *destino = valorDataHora(banco, dt);
        return true;
    }
    *copiar = false;
    // True, because an unlisted kind is no error: the caller logs the column and leaves it out of
    // the row.
    return true;
}

// A password kept plain (or encrypted by the settings' scrambler) becomes its hash; a hash
// stays as it is. An unreadable value is kept: hashing it would lose it for good.
QString senhaParaGravar(const QString& legado)
{
    // The hash test comes before any decryption, so a value that is already a hash is never hashed
    // a second time.
    if (legado.trimmed().isEmpty() || ehHashSenha(legado)) return legado;
    const QString claro = descriptografar(legado);
    if (claro.trimmed().isEmpty()) return legado;
    const QString hash = gerarHashSenha(claro);
    return hash.isEmpty() ? legado : hash;
}

// One conversion run: built for one file, executed once, then destroyed, which closes the legacy
// connection. It lives on the thread that does the work, because a Qt database connection may only
// be used by the thread that opened it.
class Conversao
{
public:
    Conversao(const QString& arquivo, const QString& uid)
        : m_arquivo(arquivo)
        , m_uid(uid)
        , m_desenvolvimento(SessaoGlobal.modoProducao.load() == 0)
    {
    }
    ~Conversao() { fecharLegado(); }

    ResultadoConversaoLegado executar()
    {
        // Set before the first step that can fail, so the caller can tell a run that stopped with
        // an error from one that never started.
        m_r.executou = true;
        m_log << QStringLiteral("SQLiteToFirebird(): Converte DB SQLite to Firebird.")
              << QStringLiteral("Arquivo SQLite existe ainda...");
        if (!abrirLegado()) return m_r;
        m_banco = formBanco().Banco();
        if (!m_banco.isOpen()) {
            m_r.erro = "Banco de dados principal indisponível: " + formBanco().ultimoErro();
            m_log << m_r.erro;
            gravarLogPasse();
            return m_r;
        }
        // The order matters: the archive step decides by the marks that the copy has just written.
        passeDeCopia();
        sqliteArquivarBanco();
        return m_r;
    }

private:
    bool abrirLegado()
    {
        // The name is stored before the connection is opened, so the destructor also unregisters a
        // connection that failed to open.
        m_nomeLegado = QStringLiteral("legado_sqlite_%1").arg(++contadorConexoes);
        QSqlDatabase db = QSqlDatabase::addDatabase(kDriverSQLite, m_nomeLegado);
        db.setDatabaseName(m_arquivo);
        // Never create an empty file in the legacy file's place.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READWRITE"));
        QSqlQuery q(db);
        // SQLite reads the file only at its first statement, so listing the tables here reveals a
        // file that is not a database. The error text comes from the query if the connection
        // opened, from the connection otherwise.
        if (!db.open() || !q.exec(kListaTabelas)) {
            m_r.erro = "Erro ao abrir o banco de dados SQLite: "
                       + (db.isOpen() ? q.lastError().text() : db.lastError().text());
            m_log << m_r.erro;
            gravarLogPasse();
            return false;
        }
        m_legado = db;
        m_log << QStringLiteral("BANCO DE DADOS SQLITE CONECTADO!");
        return true;
    }

    void fecharLegado()
    {
        // An empty name means nothing is registered. This makes a second call harmless: the
        // archive step closes the file early and the destructor calls again.
        if (m_nomeLegado.isEmpty()) return;
        m_legado.close();
        // The member handle must go before removeDatabase, which expects no QSqlDatabase of that
        // name to be in use any more.
        m_legado = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_nomeLegado);
        m_nomeLegado.clear();
    }

    bool listarTabelasLegadas(QStringList* tabelas)
    {
        QSqlQuery q(m_legado);
        if (!q.exec(kListaTabelas)) return false;
        const int coluna = q.record().indexOf(QStringLiteral("name"));
        while (q.next()) tabelas->append(q.value(coluna).toString());
        return true;
    }

    void gravarLogPasse()
    {
        if (m_desenvolvimento) gravarLog(m_log.join(QStringLiteral("\r\n")), QStringLiteral("logsqlitetofirebird"), QStringLiteral("\\"));
    }

    void passeDeCopia()
    {
        verificarTabelas(m_banco);
        QStringList tabelas;
        // After a failed listing the loops below have no table to work on. The archive step lists
        // the tables again for itself and keeps the file if that fails too.
        if (!listarTabelasLegadas(&tabelas)) m_log << QStringLiteral("Erro ao listar as tabelas do SQLite: ") + m_legado.lastError().text();
        // Companies, cash registers, properties and places first: other rows refer to them.
        QStringList ordem;
        // Example: a file listing caixas, pessoas, empresas is copied as empresas, caixas,
        // pessoas. The first group follows kTabelasPrimeiro, the rest the file's own order.
        for (const QString& t : kTabelasPrimeiro)
            if (tabelas.contains(t)) ordem << t;
        for (const QString& t : std::as_const(tabelas))
            if (!ordem.contains(t)) ordem << t;
        for (const QString& t : std::as_const(ordem)) sqliteCopiarTabela(t);
        gravarLogPasse();
    }

    void salvarLogTabela(const QString& tabela, QStringList& linhas)
    {
        if (m_desenvolvimento) {
            QDir().mkpath(caminhoPrograma(QStringLiteral("logs")));
            QSaveFile f(caminhoPrograma("logs/log_migracao_" + tabela + ".txt"));
            if (f.open(QIODevice::WriteOnly)) {
                f.write(linhas.join(QStringLiteral("\r\n")).toUtf8() + "\r\n");
                f.commit();
            }
        }
        // The lines join the log of the whole pass whether or not the table's own file was
        // written.
        m_log << linhas;
        linhas.clear();
    }

    // Copies the pending rows of one table. A row ends up inserted and marked, found in the main
    // database and only marked, or refused and left unmarked. A return gives up the rest of the
    // table, a continue only the row, and the other tables still follow.
    void sqliteCopiarTabela(const QString& t)
    {
        QStringList log;
        // Saves the table's log however the method ends, by any return or by an exception. It must
        // be declared after log, which it refers to, so that it is destroyed first.
        struct AoSair
        {
            std::function<void()> f;
            ~AoSair() { f(); }
        } aoSair{[&] { salvarLogTabela(t, log); }};

        log << linhaLog(" - Processando: " + t);
        // Only names the schema knows reach the main database (and a log file's name).
        if (!ehTabelaSchema(t)) {
            log << "Tabela " + t + " não existe no banco de dados de destino; não convertida.";
            return;
        }
        const QString sql = consultaPendentes(t);
        QSqlQuery sel(m_legado);
        // SQLite reads a quoted name that is no column as a text: without the marker column
        // the selection would take every row and the marking could never succeed.
        if (!campoExiste(m_legado, t, QStringLiteral("sincronizado"))) {
            log << "Erro 133: " + sql + "\r\n\r\nTabela: " + t + " sem a coluna sincronizado";
            return;
        }
        if (!sel.exec(sql)) {
            log << "Erro 133: " + sql + "\r\n\r\nTabela: " + t + sel.lastError().text();
            return;
        }
        // The selection is read whole and closed before the loop starts, because the loop updates
        // the same table in the very column the selection filters on. All pending rows of the
        // table are in memory at once.
        QList<QSqlRecord> linhas;
        while (sel.next()) linhas << sel.record();
        sel.finish();
        log << "Tabela " + t + " tem " + QString::number(linhas.size()) + " registros...";
        if (linhas.isEmpty()) {
            log << QStringLiteral("Nenhum dado da tabela do SQLite");
            return;
        }

        QSqlQuery colunas(m_banco);
        // No row matches, but the result still describes the columns. This list drives the copy,
        // so a column that only the legacy table has is not looked at.
        if (!colunas.exec("SELECT * FROM " + aspas(t) + " WHERE 1 = 0")) {
            log << "Erro: tabela " + t + " não encontrada no banco de dados de destino: " + colunas.lastError().text();
            return;
        }
        const QSqlRecord destino = colunas.record();
        colunas.finish();

        for (const QSqlRecord& linha : std::as_const(linhas)) {
            const QString id = linha.value(QStringLiteral("id")).toString();
            // Such a row still counts in contarPendentes, so the file is not archived while one
            // exists.
            if (id.isEmpty()) continue; // cannot be copied; stays pending
            const QString rotulo = id + "@" + t;

            QSqlQuery busca(m_banco);
            busca.prepare("SELECT 1 FROM " + aspas(t) + " WHERE \"id\" = ?");
            busca.addBindValue(id);
            if (!busca.exec()) {
                log << "Erro: " + rotulo + " " + busca.lastError().text();
                return; // the main database is not answering for this table: try again next run
            }
            if (busca.next()) {
                log << rotulo + " já existe no banco de dados de destino";
                // Also counts a row that an earlier run inserted but could not mark.
                ++m_r.existentes;
            } else {
                QVariantMap campos;
                for (int i = 0; i < destino.count(); ++i) {
                    const QSqlField campo = destino.field(i);
                    const QString nome = campo.name();
                    const QString tipo = SyncConverteTipos(campo);
                    const int origem = indiceSemCaixa(linha, nome);
                    // A column missing here, like a value that cannot be converted below, is
                    // absent from campos, and the row goes on without it.
                    if (origem < 0) {
                        log << "Erro: " + rotulo + " a coluna " + nome + " não existe na tabela do SQLite";
                        continue;
                    }
                    const QVariant legado = linha.value(origem);
                    QVariant valor;
                    bool copiar = true;
                    QString falha;
                    if (!converterValor(m_banco, tipo, legado, &valor, &copiar, &falha)) {
                        log << "Erro: " + rotulo + " " + nome + ": " + falha;
                        continue;
                    }
                    const bool senha = ehColunaSenha(nome);
                    if (copiar) {
                        // Only pessoas has its password hashed, while the log line below hides a
                        // senha column in every table.
                        if (senha && t == QLatin1String("pessoas")) valor = senhaParaGravar(valor.toString());
                        campos.insert(nome, valor);
                    }
                    log << "Campo: " + rotulo + "(AsString=melhorarisso) "
                               + (senha ? QStringLiteral("(omitido)") : legado.toString());
                }
                log << "POST=" + id;
                QString erro;
                if (!inserirLinhaSemCarimbo(m_banco, t, campos, &erro)) {
                    log << "Erro 159: " + rotulo + " " + erro;
                    ++m_r.recusadas;
                    continue; // not marked: the next run tries this row again
                }
                log << rotulo + " inserido com sucesso!";
                ++m_r.inseridas;
            }

            // Marking comes after the insert on purpose: with the order reversed, a stop between
            // the two would leave a row marked as done that was never copied.
            QSqlQuery marca(m_legado);
            marca.prepare("UPDATE " + aspas(t) + " SET \"sincronizado\" = ? WHERE \"id\" = ?");
            marca.addBindValue(kMarcaTratada);
            marca.addBindValue(id);
            if (!marca.exec()) {
                // The copy is in the main database; next run finds it there and marks it then.
                log << "Erro: " + rotulo + " ao marcar no SQLite: " + marca.lastError().text();
                return;
            }
        }
    }

    static int indiceSemCaixa(const QSqlRecord& r, const QString& nome)
    {
        for (int i = 0; i < r.count(); ++i)
            if (r.fieldName(i).compare(nome, Qt::CaseInsensitive) == 0) return i;
        return -1;
    }

    // Pending rows of every legacy table that the main database has; -1 when one of them
    // cannot be read (the file then stays).
    int contarPendentes(QStringList& log)
    {
        QStringList tabelas;
        if (!listarTabelasLegadas(&tabelas)) {
            log << "Erro 131: " + kListaTabelas + "\r\n\r\n" + m_legado.lastError().text();
            return -1;
        }
        int total = 0;
        for (const QString& t : std::as_const(tabelas)) {
            // Tables outside the schema are skipped by the copy as well, so their rows would stay
            // pending for ever if counted.
            if (!ehTabelaSchema(t)) continue;
            const QString sql = "SELECT COUNT(*) FROM " + aspas(t) + " WHERE \"sincronizado\" IS NULL OR \"sincronizado\" <> "
                                + QString::number(kMarcaTratada);
            QSqlQuery q(m_legado);
            // The column test must come first: without the column, SQLite would take the quoted
            // name as a text and the count would mean nothing.
            if (!campoExiste(m_legado, t, QStringLiteral("sincronizado")) || !q.exec(sql) || !q.next()) {
                log << "Erro 131: " + sql + "\r\n\r\nTabela: " + t + q.lastError().text();
                return -1;
            }
            const int n = q.value(0).toInt();
            if (n > 0) log << "Tabela " + t + " tem " + QString::number(n) + " registros...";
            total += n;
        }
        return total;
    }

    void sqliteArquivarBanco()
    {
        QStringList log;
        const int pendentes = contarPendentes(log);
        if (pendentes == 0) {
            log << linhaLog(QStringLiteral(" - Nenhum registro pendente, vamos mover o arquivo de .db!"));
            // The connection has to be closed before the move, since Windows does not rename a
            // file that SQLite holds open.
            fecharLegado();
            const QString nome = m_uid + "_" + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + ".db";
            const QString datado = caminhoPrograma(nome);
            const QString pastaBackups = caminhoPrograma(QStringLiteral("backups"));
            // The move takes two steps: the dated name beside the program, then the backups
            // folder. If only the second fails, arquivado is false, but the legacy path is already
            // free and the next start finds nothing to convert.
            const bool renomeado = QFileInfo::exists(m_arquivo) && QFile::rename(m_arquivo, datado);
            QDir().mkpath(pastaBackups);
            // QFile::rename never overwrites: a second conversion on the same day leaves its
            // dated file beside the program.
            m_r.arquivado = renomeado && QFile::rename(datado, pastaBackups + "/" + nome);
            log << (m_r.arquivado ? "Arquivo movido para backups/" + nome : "Arquivo não movido: " + nome);
        } else if (pendentes > 0) {
            // A count of -1 reaches neither branch, as contarPendentes has already logged its
            // reason.
            log << QStringLiteral("Ainda há registros pendentes; o arquivo SQLite fica para a próxima execução.");
        }
        gravarLog(log.join(QStringLiteral("\r\n")), QStringLiteral("renomeando_sqlite"), QStringLiteral("\\"));
    }

    QString m_arquivo;
    QString m_uid;
    bool m_desenvolvimento;
    QString m_nomeLegado;
    QSqlDatabase m_legado;
    QSqlDatabase m_banco;
    QStringList m_log;
    ResultadoConversaoLegado m_r;
};
}

QString arquivoBancoLegado()
{
    // Without an account the name would be just ".db", so the path is left empty and callers take
    // that as nothing to convert.
    const QString uid = lerSessao(&TSessaoGlobal::firebaseLocalUID);
    return uid.isEmpty() ? QString() : caminhoPrograma(uid + ".db");
}

ResultadoConversaoLegado sqliteToFirebirdExecutar()
{
    const QString arquivo = arquivoBancoLegado();
    // Tested again although SQLiteToFirebird did so, because a run that finished while this task
    // was queued may have moved the file.
    if (arquivo.isEmpty() || !QFileInfo::exists(arquivo)) return {};
    // exchange sets the flag and returns its old value in one step: of two calls at once, one gets
    // false and runs, the other gets true and returns with executou false.
    if (ocupado.exchange(true)) return {};
    // Declared only after the flag is won, so a call that was turned away cannot clear the flag of
    // the run in progress.
    struct Liberar
    {
        ~Liberar() { ocupado = false; }
    } liberar;
    try {
        Conversao c(arquivo, lerSessao(&TSessaoGlobal::firebaseLocalUID));
        return c.executar();
    } catch (const std::exception& e) {
        // By now the unwinding has destroyed the Conversao and closed its legacy connection. Its
        // counters are gone with it, so this result carries only the error.
        ResultadoConversaoLegado r;
        r.executou = true;
        r.erro = QString::fromUtf8(e.what());
        return r;
    }
}

bool SQLiteToFirebird(std::function<void(const ResultadoConversaoLegado&)> aoTerminar)
{
    const QString arquivo = arquivoBancoLegado();
    if (arquivo.isEmpty() || !QFileInfo::exists(arquivo)) return false;
    // aoTerminar is captured by copy, since the task outlives this call. True means only that the
    // task was queued: if another run is busy, the callback receives executou false.
    QThreadPool::globalInstance()->start([aoTerminar]() {
        const ResultadoConversaoLegado r = sqliteToFirebirdExecutar();
        // The application object may already be gone when a long run ends during shutdown, and
        // then the outcome is dropped.
        if (aoTerminar && QCoreApplication::instance())
            QMetaObject::invokeMethod(QCoreApplication::instance(), [aoTerminar, r]() { aoTerminar(r); },
                                      Qt::QueuedConnection);
    });
    return true;
}
