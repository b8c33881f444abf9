/*
 * Puts a forwarding driver in front of the Firebird driver that Qt ships. registrarDriverFirebird
 * installs a creator; when Qt asks it for a driver, it finds the plugin, has it make a driver and
 * wraps that one. From then on calls pass straight through, except that createResult and
 * beginTransaction first ask emTransacaoNativa and refuse while it answers yes. Calls that change
 * the inner driver's state or error are followed by a copy of that state to the outer driver,
 * where QSqlDatabase looks for it.
 */
#include "core/data/conexao/driverFirebird.h"
#include "core/data/conexao/uBanco.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QPluginLoader>
#include <QSqlDriverPlugin>
#include <QSqlError>
#include <QSqlIndex>
#include <QSqlRecord>
#include <QSqlResult>

namespace {
// (A function, not a static: the driver is registered while the program's statics are made.)
QString nomeDriver() { return QString::fromLatin1(kDriverFirebird); }

// The Qt driver's plugin, found as Qt finds it: the library paths' sqldrivers folder, by the
// key its metadata names.
QSqlDriverPlugin* pluginFirebird()
{
    // The search runs once, on the first call, and its answer is kept for the process. That
    // includes nullptr: a plugin added to the folder later is not noticed.
    static QSqlDriverPlugin* const plugin = []() -> QSqlDriverPlugin* {
        for (const QString& pasta : QCoreApplication::libraryPaths()) {
            const QDir dir(pasta + QStringLiteral("/sqldrivers"));
            for (const QString& arquivo : dir.entryList(QDir::Files)) {
                // Destroying the loader at the end of each pass does not unload the library, so a
                // plugin instance returned from here stays valid.
                QPluginLoader carregador(dir.filePath(arquivo));
                // Metadata is read without loading the library, so plugins for other databases are
                // only inspected. A file that is no plugin gives an empty array and is skipped.
                const QJsonArray chaves = carregador.metaData().value(QStringLiteral("MetaData")).toObject().value(QStringLiteral("Keys")).toArray();
                if (!chaves.contains(QJsonValue(nomeDriver()))) continue;
                // instance() does load the library. If that fails it gives null, the cast gives
                // null too, and the search goes on with the next file.
                if (auto* p = qobject_cast<QSqlDriverPlugin*>(carregador.instance())) return p;
            }
        }
        return nullptr;
    }();
    return plugin;
}

// The result of a Qt statement refused on the connection: every run fails with the reason.
class ResultadoRecusado final : public QSqlResult
{
public:
    // Refusing in the constructor puts the error in place even for a query on which nothing has
    // been run yet.
    explicit ResultadoRecusado(const QSqlDriver* driver) : QSqlResult(driver) { recusar(); }

protected:
    QVariant data(int) override { return {}; }
    bool isNull(int) override { return true; }
    bool reset(const QString&) override { return recusar(); }
    bool prepare(const QString&) override { return recusar(); }
    bool exec() override { return recusar(); }
    bool fetch(int) override { return false; }
    bool fetchFirst() override { return false; }
    bool fetchLast() override { return false; }
    int size() override { return -1; }
    int numRowsAffected() override { return -1; }
    QSqlRecord record() const override { return {}; }

private:
    // Called again from reset, prepare and exec because QSqlQuery clears the previous error before
    // each of them. The false it returns is their result.
    bool recusar()
    {
        setActive(false);
        setLastError(QSqlError(QString(), mensagemInstrucaoForaDaTransacao(), QSqlError::StatementError));
        return false;
    }
};

// Stands for one connection and owns the Qt driver that does the work. Anything QSqlDatabase reads
// from non-virtual base state, such as the last error, has to be copied here, since the inner
// driver's copy is invisible to it.
class DriverFirebird final : public QSqlDriver
{
public:
    explicit DriverFirebird(QSqlDriver* qt) : m_qt(qt)
    {
        // The parent link is the ownership: the inner driver is deleted together with this object.
        m_qt->setParent(this);
        // Listeners connect to the outer driver, so notifications raised by the inner one must be
        // relayed to reach them.
        connect(m_qt, &QSqlDriver::notification, this, &QSqlDriver::notification);
    }

    const QSqlDriver* qt() const { return m_qt; }

    bool hasFeature(DriverFeature f) const override { return m_qt->hasFeature(f); }
    bool open(const QString& db, const QString& user, const QString& password, const QString& host, int port,
              const QString& options) override
    {
        const bool ok = m_qt->open(db, user, password, host, port, options);
        // Done on failure as well, so that the reason for a failed open reaches
        // QSqlDatabase::lastError.
        espelhar();
        return ok;
    }
    void close() override
    {
        m_qt->close();
        espelhar();
    }
    bool isOpen() const override { return m_qt->isOpen(); }

    QSqlResult* createResult() const override
    {
        // The refused result is also given the inner driver, so a query's driver() answers the
        // same object whether or not it was refused.
        if (emTransacaoNativa(this)) return new ResultadoRecusado(m_qt);
        // QSqlDatabase sets the policy on the outer driver, while a result takes it from its own
        // driver when constructed. It must therefore be handed over before createResult.
        m_qt->setNumericalPrecisionPolicy(numericalPrecisionPolicy());
        return m_qt->createResult();
    }

    bool beginTransaction() override
    {
        if (emTransacaoNativa(this)) {
            // Set on this object directly, because the inner driver is not called and has no error
            // to copy.
            setLastError(QSqlError(QString(), mensagemInstrucaoForaDaTransacao(), QSqlError::TransactionError));
            return false;
        }
        return espelhado(m_qt->beginTransaction());
    }
    bool commitTransaction() override { return espelhado(m_qt->commitTransaction()); }
    bool rollbackTransaction() override { return espelhado(m_qt->rollbackTransaction()); }

    QStringList tables(QSql::TableType tipo) const override { return m_qt->tables(tipo); }
    QSqlIndex primaryIndex(const QString& tabela) const override { return m_qt->primaryIndex(tabela); }
    QSqlRecord record(const QString& tabela) const override { return m_qt->record(tabela); }
    QString formatValue(const QSqlField& campo, bool aparar) const override { return m_qt->formatValue(campo, aparar); }
    QString escapeIdentifier(const QString& nome, IdentifierType tipo) const override
    {
        return m_qt->escapeIdentifier(nome, tipo);
    }
    bool isIdentifierEscaped(const QString& nome, IdentifierType tipo) const override
    {
        return m_qt->isIdentifierEscaped(nome, tipo);
    }
    QString stripDelimiters(const QString& nome, IdentifierType tipo) const override { return m_qt->stripDelimiters(nome, tipo); }
    QString sqlStatement(StatementType tipo, const QString& tabela, const QSqlRecord& registro, bool preparada) const override
    {
        return m_qt->sqlStatement(tipo, tabela, registro, preparada);
    }
    int maximumIdentifierLength(IdentifierType tipo) const override { return m_qt->maximumIdentifierLength(tipo); }
    QVariant handle() const override { return m_qt->handle(); }
    bool subscribeToNotification(const QString& nome) override { return espelhado(m_qt->subscribeToNotification(nome)); }
    bool unsubscribeFromNotification(const QString& nome) override
    {
        return espelhado(m_qt->unsubscribeFromNotification(nome));
    }
    QStringList subscribedToNotifications() const override { return m_qt->subscribedToNotifications(); }
    bool cancelQuery() override { return m_qt->cancelQuery(); }

private:
    // The state QSqlDatabase reads from this driver, as the Qt driver left it.
    void espelhar()
    {
        setOpen(m_qt->isOpen());
        setOpenError(m_qt->isOpenError());
        setLastError(m_qt->lastError());
    }
    // The driver call is this function's argument, so it has already finished when the error is
    // read. The open flag is left alone, unlike in espelhar.
    bool espelhado(bool ok)
    {
        setLastError(m_qt->lastError());
        return ok;
    }

    // Not null: createObject builds this class only around a driver the plugin actually made.
    QSqlDriver* m_qt;
};

class CriadorDriverFirebird final : public QSqlDriverCreatorBase
{
public:
    QSqlDriver* createObject() const override
    {
        // The plugin is asked directly because going through QSqlDatabase with the same name would
        // lead back to this creator.
        QSqlDriverPlugin* plugin = pluginFirebird();
        QSqlDriver* qt = plugin ? plugin->create(nomeDriver()) : nullptr;
        // Without the plugin Qt goes on to its own search, which reports the missing driver.
        return qt ? new DriverFirebird(qt) : nullptr;
    }
};
}

bool registrarDriverFirebird()
{
    // A second call registers nothing and returns true as well. Qt takes ownership of the creator,
    // so it is not deleted here.
    static const bool registrado = [] {
        QSqlDatabase::registerSqlDriver(nomeDriver(), new CriadorDriverFirebird);
        return true;
    }();
    return registrado;
}

bool ehDriverFirebirdGuardado(const QSqlDriver* driver) { return dynamic_cast<const DriverFirebird*>(driver) != nullptr; }

const QSqlDriver* driverDoQt(const QSqlDriver* driver)
{
    // A null driver or an inner Qt driver comes back unchanged, so applying this twice is
    // harmless. It lets the driver of a QSqlDatabase be compared with the one a QSqlQuery reports.
    const auto* d = dynamic_cast<const DriverFirebird*>(driver);
    return d ? d->qt() : driver;
}

QString mensagemInstrucaoForaDaTransacao()
{
    return QStringLiteral("Instrução fora da transação em curso na mesma conexão: nada foi gravado.");
}
