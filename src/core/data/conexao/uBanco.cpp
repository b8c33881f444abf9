/*
 * Gives each thread its own Firebird and SQLite connections, made on demand under names unique in
 * the process. The parameters are shared behind one mutex, while connections, names and the last
 * error sit in a per-thread record. configurar and desconectar raise a generation number, and each
 * thread compares it with its own at its next Banco(), replacing its main connection when they
 * differ. The SQLite side compares the file path instead.
 */
#include "core/data/conexao/uBanco.h"
#include "core/data/conexao/bancoInterno.h"
#include "core/data/conexao/driverFirebird.h"

#include "platform/pastaPrograma.h"

#include <QMutex>
#include <QSqlError>
#include <QThreadStorage>

#include <atomic>

using namespace bancoInterno;

namespace {
// Before any connection of the process is made.
[[maybe_unused]] const bool driverRegistrado = registrarDriverFirebird();
QMutex travaParametros;
ParametrosBanco parametrosAtuais;
QString arquivoNFDefinido;
std::atomic<quint64> geracaoAtual{1};
// Built at first use, so it is ready whichever unit asks first. QThreadStorage owns the pointers
// and deletes a thread's record when that thread ends.
QThreadStorage<TformBanco::PorThread*>* armazenamento()
{
    static QThreadStorage<TformBanco::PorThread*> s;
    return &s;
}
std::atomic<quint64> contadorNomes{0};

QString nomeConexao(const char* prefixo)
{
    // Qt registers connections by name for the whole process, and a repeated name replaces the
    // earlier connection. Both prefixes draw on one counter: Banco_1, then ConexaNF_2.
    return QStringLiteral("%1_%2").arg(prefixo).arg(++contadorNomes);
}
}

TformBanco& TformBanco::instancia()
{
    static TformBanco* b = new TformBanco; // lives until the process ends
    return *b;
}

TformBanco& formBanco() { return TformBanco::instancia(); }

bool ehFirebird(const QSqlDatabase& db) { return db.driverName() == QLatin1String(kDriverFirebird); }

TformBanco::PorThread& TformBanco::local()
{
    auto* s = armazenamento();
    if (!s->hasLocalData()) s->setLocalData(new PorThread);
    return *s->localData();
}

void TformBanco::configurar(const ParametrosBanco& p)
{
    {
        QMutexLocker l(&travaParametros);
        parametrosAtuais = p;
    }
    // Raised only after the parameters are stored: the other way round, a thread could note the
    // new number with the old parameters and keep them.
    ++geracaoAtual;
}

ParametrosBanco TformBanco::parametros() const
{
    QMutexLocker l(&travaParametros);
    return parametrosAtuais;
}

bool TformBanco::configurado() const
{
    QMutexLocker l(&travaParametros);
    return !parametrosAtuais.arquivo.isEmpty();
}

QSqlDatabase TformBanco::Banco()
{
    PorThread& t = local();
    // Read before the parameters: if configurar comes in between, the newer parameters are filed
    // under the older number and the next call merely rebuilds once more.
    const quint64 g = geracaoAtual.load();
    if (t.nomeBanco.isEmpty() || t.geracao != g) {
        t.largarPreparadas();
        PorThread::remover(t.nomeBanco);
        const ParametrosBanco p = parametros();
        t.nomeBanco = nomeConexao("Banco");
        t.geracao = g;
        // New parameters: the waits earned by the old ones do not apply.
        t.proximaTentativa = 0;
        t.falhasSeguidas = 0;
        QSqlDatabase db = QSqlDatabase::addDatabase(kDriverFirebird, t.nomeBanco);
        db.setHostName(p.host);
        if (!p.host.isEmpty()) db.setPort(p.porta);
        db.setDatabaseName(p.arquivo);
        db.setUserName(p.usuario);
        db.setPassword(p.senha);
        db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
    }
    // The false keeps Qt from opening it here; opening is left to manterConexaoAberta, after the
    // check for a file.
    QSqlDatabase db = QSqlDatabase::database(t.nomeBanco, false);
    if (db.databaseName().isEmpty()) {
        t.erro = QStringLiteral("Banco de dados não configurado.");
        return db;
    }
    manterConexaoAberta(t, db);
    return db;
}

bool TformBanco::conectar(QString* erro)
{
    // Asked for now: no waiting for the back-off of earlier failures.
    local().proximaTentativa = 0;
    QSqlDatabase db = Banco();
    if (!db.isOpen() && erro) *erro = local().erro;
    return db.isOpen();
}

void TformBanco::desconectar()
{
    {
        QMutexLocker l(&travaParametros);
        parametrosAtuais.arquivo.clear();
    }
    // Other threads' connections cannot be removed from this one; each goes when its thread next
    // calls Banco().
    ++geracaoAtual;
    local().largarPreparadas();
    PorThread::remover(local().nomeBanco);
}

bool TformBanco::conectado()
{
    // Not a passive look: Banco() may open the connection, so configurado() is asked first.
    return configurado() && Banco().isOpen();
}

void TformBanco::definirArquivoNF(const QString& caminho)
{
    QMutexLocker l(&travaParametros);
    arquivoNFDefinido = caminho;
}

QString TformBanco::arquivoNF() const
{
    QMutexLocker l(&travaParametros);
    return arquivoNFDefinido.isEmpty() ? caminhoPrograma("nfdados.db") : arquivoNFDefinido;
}

QSqlDatabase TformBanco::ConexaNF()
{
    PorThread& t = local();
    const QString arquivo = arquivoNF();
    if (t.nomeNF.isEmpty() || t.arquivoNFAberto != arquivo) {
        PorThread::remover(t.nomeNF);
        t.nomeNF = nomeConexao("ConexaNF");
        t.arquivoNFAberto = arquivo;
        QSqlDatabase db = QSqlDatabase::addDatabase(kDriverSQLite, t.nomeNF);
        db.setDatabaseName(arquivo);
    }
    QSqlDatabase db = QSqlDatabase::database(t.nomeNF, false);
    // A failed opening is tried again at every call; the caller still gets the connection, closed.
    if (!db.isOpen() && !db.open()) t.erro = db.lastError().text();
    return db;
}

QString TformBanco::ultimoErro() const
{
    // local() may have to create the thread's record, hence the cast.
    return const_cast<TformBanco*>(this)->local().erro;
}

QSqlQuery TformBanco::query() { return QSqlQuery(Banco()); }
QSqlQuery TformBanco::querynf() { return QSqlQuery(ConexaNF()); }
