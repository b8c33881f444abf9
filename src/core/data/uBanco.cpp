/*
 * Gives each thread its own Firebird and SQLite connections, built from parameters that all
 * threads share under travaParametros. configurar and desconectar raise a generation number;
 * Banco() compares it with the one its thread last used and rebuilds the connection when they
 * differ, so a change reaches other threads at their next call. ConexaNF() does the same by
 * comparing file paths. Forced writes, creation and diagnosis bypass these connections and use
 * Firebird's C interface. The stored administrator password and the search condition for each SQL
 * dialect are also handled here.
 */
#include "core/data/uBanco.h"

#include "core/text/funcaoRemoverAcentos.h"

#include "core/settings/funcaoConfigINI.h"
#include "core/settings/uCriptografia.h"
#include "platform/pastaPrograma.h"

#include <QFileInfo>
#include <QMutex>
#include <QSqlError>
#include <QThread>
#include <QThreadStorage>

#include <ibase.h>

// One thread's connections, since Qt allows a connection to be used only in the thread that
// created it. Names are kept instead of handles, so no stored copy is alive when a connection is
// removed. QThreadStorage deletes the object when its thread ends, which closes both.
struct TformBanco::PorThread
{
    QString nomeBanco;
    quint64 geracao = 0;
    QString nomeNF;
    QString arquivoNFAberto;
    QString erro;

    // Closes and unregisters the connection, then empties the caller's own name, which tells the
    // next use to register a new one. The inner block ends the handle before removeDatabase.
    static void remover(QString& nome)
    {
        if (nome.isEmpty()) return;
        {
            QSqlDatabase db = QSqlDatabase::database(nome, false);
            if (db.isValid()) db.close();
        }
        QSqlDatabase::removeDatabase(nome);
        nome.clear();
    }
    ~PorThread()
    {
        remover(nomeBanco);
        remover(nomeNF);
    }
};

namespace {
QMutex travaParametros;
ParametrosBanco parametrosAtuais;
QString arquivoNFDefinido;
// Starts at 1, so the 0 of a new PorThread never looks current.
std::atomic<quint64> geracaoAtual{1};
QThreadStorage<TformBanco::PorThread*>* armazenamento()
{
    static QThreadStorage<TformBanco::PorThread*> s;
    return &s;
}
std::atomic<quint64> contadorNomes{0};

QString nomeConexao(const char* prefixo)
{
    // Both prefixes draw on one counter, so names never collide between threads: Banco_1,
    // ConexaNF_2, Banco_3.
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
    // Raised after the parameters are stored. The other way round, a thread could rebuild from the
    // old parameters and mark itself as current.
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
    // Read before the parameters. If configurar runs in between, the thread holds new parameters
    // under an old number and merely rebuilds once more; the reverse order could keep old
    // parameters under the new number.
    const quint64 g = geracaoAtual.load();
    if (t.nomeBanco.isEmpty() || t.geracao != g) {
        PorThread::remover(t.nomeBanco);
        const ParametrosBanco p = parametros();
        t.nomeBanco = nomeConexao("Banco");
        t.geracao = g;
        QSqlDatabase db = QSqlDatabase::addDatabase(kDriverFirebird, t.nomeBanco);
        db.setHostName(p.host);
        if (!p.host.isEmpty()) db.setPort(p.porta);
        db.setDatabaseName(p.arquivo);
        db.setUserName(p.usuario);
        db.setPassword(p.senha);
        db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
    }
    QSqlDatabase db = QSqlDatabase::database(t.nomeBanco, false);
    // A closed connection is tried again at every call, so one failure is not final. The result
    // may still be closed: callers check isOpen(), and the reason stays in this thread's erro.
    if (!db.isOpen() && !db.databaseName().isEmpty()) {
        if (db.open())
            t.erro.clear();
        else
            t.erro = db.lastError().text();
    } else if (db.databaseName().isEmpty()) {
        t.erro = QStringLiteral("Banco de dados não configurado.");
    }
    return db;
}

bool TformBanco::conectar(QString* erro)
{
    QSqlDatabase db = Banco();
    if (!db.isOpen() && erro) *erro = local().erro;
    return db.isOpen();
}

void TformBanco::desconectar()
{
    {
        QMutexLocker l(&travaParametros);
        // Clearing the file alone is what makes configurado() false; host, user and password stay.
        parametrosAtuais.arquivo.clear();
    }
    ++geracaoAtual;
    PorThread::remover(local().nomeBanco);
}

bool TformBanco::conectado()
{
    // Asking configurado() first avoids registering a connection that has no file to open.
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
    // The path itself shows whether the connection is out of date, so definirArquivoNF needs no
    // generation number.
    if (t.nomeNF.isEmpty() || t.arquivoNFAberto != arquivo) {
        PorThread::remover(t.nomeNF);
        t.nomeNF = nomeConexao("ConexaNF");
        t.arquivoNFAberto = arquivo;
        QSqlDatabase db = QSqlDatabase::addDatabase(kDriverSQLite, t.nomeNF);
        db.setDatabaseName(arquivo);
    }
    QSqlDatabase db = QSqlDatabase::database(t.nomeNF, false);
    if (!db.isOpen() && !db.open()) t.erro = db.lastError().text();
    return db;
}

QString TformBanco::ultimoErro() const
{
    return const_cast<TformBanco*>(this)->local().erro;
}

QSqlQuery TformBanco::query() { return QSqlQuery(Banco()); }
QSqlQuery TformBanco::querynf() { return QSqlQuery(ConexaNF()); }

namespace {
QString alvoFirebird(const ParametrosBanco& p)
{
    if (p.host.isEmpty()) return p.arquivo;
    return QStringLiteral("%1/%2:%3").arg(p.host).arg(p.porta).arg(p.arquivo);
}

// The attach parameters with the user and password.
QByteArray dpbComUsuario(const ParametrosBanco& p)
{
    // Each entry is a tag, one length byte and the text, so SYSDBA is written as tag, 6 and six
    // bytes. The length counts UTF-8 bytes, not characters, and a single byte holds at most 255.
    const QByteArray usuario = p.usuario.toUtf8(), senha = p.senha.toUtf8();
    QByteArray dpb;
    dpb.append(char(isc_dpb_version1));
    dpb.append(char(isc_dpb_user_name)).append(char(usuario.size())).append(usuario);
    dpb.append(char(isc_dpb_password)).append(char(senha.size())).append(senha);
    return dpb;
}

QString textoStatus(const ISC_STATUS* st)
{
    QString texto;
    char buf[512];
    const ISC_STATUS* pv = st;
    // fb_interpret moves pv on to the next message and returns 0 at the end of the vector.
    while (fb_interpret(buf, sizeof(buf), &pv)) {
        if (!texto.isEmpty()) texto += ' ';
        texto += QString::fromUtf8(buf);
    }
    return texto;
}
}

bool definirEscritaForcada(const ParametrosBanco& p, bool ligada, QString* erro)
{
    const QByteArray alvo = alvoFirebird(p).toUtf8();
    QByteArray dpb = dpbComUsuario(p);
    // The attach itself carries the change: Firebird stores the write mode in the database when it
    // is passed here, so attaching and detaching is all the work.
    dpb.append(char(isc_dpb_force_write)).append(char(1)).append(char(ligada ? 1 : 0));
    ISC_STATUS_ARRAY st{};
    isc_db_handle db = 0;
    isc_attach_database(st, 0, alvo.constData(), &db, static_cast<short>(dpb.size()), dpb.constData());
    // The vector reports an error when it begins with 1 and a code other than zero follows;
    // warnings alone do not count.
    if (st[0] == 1 && st[1]) {
        if (erro) *erro = textoStatus(st);
        return false;
    }
    isc_detach_database(st, &db);
    return true;
}

bool criarBancoFirebirdVazio(const ParametrosBanco& p, QString* erro)
{
    const QString alvo = alvoFirebird(p);
    auto aspas = [](QString t) { return "'" + t.replace('\'', "''") + "'"; };
    // DDL takes no parameters; the path is ours and every text is quoted as a literal.
    const QByteArray sql = ("CREATE DATABASE " + aspas(alvo) + " USER " + aspas(p.usuario) + " PASSWORD "
                            + aspas(p.senha) + " PAGE_SIZE 8192 DEFAULT CHARACTER SET UTF8")
                               .toUtf8();
    ISC_STATUS_ARRAY st{};
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;
    // Runs with no attachment yet: CREATE DATABASE fills db with one to the new file, which is why
    // a detach follows.
    isc_dsql_execute_immediate(st, &db, &tr, 0, sql.constData(), SQL_DIALECT_V6, nullptr);
    if (st[0] == 1 && st[1]) {
        if (erro) *erro = textoStatus(st);
        return false;
    }
    isc_detach_database(st, &db);
    return true;
}

QString senhaAdministradorBanco()
{
    const QString guardada = lerINIString("Banco_Dados", "SenhaSYSDBA", "config-local.ini", QString());
    if (guardada.isEmpty()) return QString::fromLatin1(kSenhaAdministradorPadrao);
    const QString s = descriptografar(guardada);
    return s.isEmpty() ? QString::fromLatin1(kSenhaAdministradorPadrao) : s;
}

bool gravarSenhaAdministradorBanco(const QString& senha)
{
    return gravarINIString("Banco_Dados", "SenhaSYSDBA", criptografar(senha), "config-local.ini");
}

EstadoArquivoBanco diagnosticarArquivoBanco(const ParametrosBanco& p, QString* erro)
{
    const QByteArray alvo = alvoFirebird(p).toUtf8();
    const QByteArray dpb = dpbComUsuario(p);
    ISC_STATUS_ARRAY st{};
    isc_db_handle db = 0;
    isc_attach_database(st, 0, alvo.constData(), &db, static_cast<short>(dpb.size()), dpb.constData());
    if (!(st[0] == 1 && st[1])) {
        isc_detach_database(st, &db);
        return EstadoArquivoBanco::Abre;
    }
    if (erro) *erro = textoStatus(st);
    if (st[1] == isc_bad_db_format) return EstadoArquivoBanco::NaoEhBanco;
    // A failed read of the file with no error of the system behind it: the file ends before
    // the database it begins with (an empty or cut copy). A disk error carries the system's
    // error and is left alone, as is a file that cannot be opened at all.
    if (st[1] != isc_io_error || st[2] != isc_arg_string || qstrcmp(reinterpret_cast<const char*>(st[3]), "read") != 0)
        return EstadoArquivoBanco::OutraFalha;
    // Walks the vector entry by entry: an isc_arg_cstring entry takes three places (tag, length,
    // pointer) and the others two. A wrong step would read values as tags.
    for (const ISC_STATUS* s = st; *s != isc_arg_end; s += (*s == isc_arg_cstring ? 3 : 2))
        if ((*s == isc_arg_gds && s[1] == isc_io_read_err) || *s == isc_arg_unix) return EstadoArquivoBanco::OutraFalha;
    return EstadoArquivoBanco::NaoEhBanco;
}

CondicaoTexto condicaoContem(DialetoSQL dialeto, const QString& coluna, const QString& texto)
{
    const QString simples = removerAcentos(texto);
    if (dialeto == DialetoSQL::Firebird) {
        QString padrao = simples;
        // The backslash goes first, because the next two lines add backslashes of their own: 50%
        // becomes 50\%, and doubling afterwards would turn that into 50\\%.
        padrao.replace(u'\\', QLatin1String("\\\\"));
        padrao.replace(u'%', QLatin1String("\\%"));
        padrao.replace(u'_', QLatin1String("\\_"));
        // The value cast to a text of its own: one longer than the column compares (and
        // finds nothing) instead of raising a truncation error.
        return {coluna + QStringLiteral(" COLLATE UNICODE_CI_AI LIKE CAST(? AS VARCHAR(%1)) ESCAPE '\\'").arg(2002),
                '%' + padrao + '%'};
    }
    static const QString acentuadas = QStringLiteral("áàâäãéèêëíìîïóòôöõúùûüñçÁÀÂÄÃÉÈÊËÍÌÎÏÓÒÔÖÕÚÙÛÜÑÇ");
    // Compared by position with acentuadas below, which relies on removerAcentos returning one
    // character for each it receives.
    const QString semAcento = removerAcentos(acentuadas);
    // GLOB tells case and accents apart, so each letter becomes a class of all its forms: "Pé 5"
    // gives *[pP][eEéèêëÉÈÊË][ ][5]*.
    QString padrao = QStringLiteral("*");
    for (const QChar c : simples) {
        if (!c.isLetter()) {
            // Inside a class every character is plain, "*", "?" and "[" included.
            padrao += c == u']' ? QString(c) : QStringLiteral("[%1]").arg(c);
            continue;
        }
        QString formas = QString(c.toLower()) + c.toUpper();
        for (int i = 0; i < acentuadas.size(); ++i)
            if (semAcento[i].toLower() == c.toLower()) formas += acentuadas[i];
        padrao += '[' + formas + ']';
    }
    // An empty text gives ** here and %% for Firebird, which match every value that is not null.
    return {coluna + QStringLiteral(" GLOB ?"), padrao + '*'};
}
