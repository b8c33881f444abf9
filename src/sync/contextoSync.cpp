/*
 * Gathers what a push or pull works with and provides the locks that keep runs from overlapping.
 * contextoSyncSessao copies the account from the session and the addresses from config-local.ini,
 * but leaves the token as a function to be called when a request needs it. TravaSync covers a
 * whole run with a mutex shared by the process and a lock file shared between processes, while
 * TravaSyncIni covers just a read-and-write of sync.ini through a file of its own. Both lock in
 * the constructor and release in the destructor, so the caller checks ok() before going on.
 */
#include "sync/contextoSync.h"

#include "core/cloud/funcaoLoginFirebase.h"
#include "core/data/conexao/uBanco.h"
#include "core/funcaoLog.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/settings/funcaoConfigINI.h"
#include "platform/arquivos.h"

#include <QHash>
#include <QLockFile>
#include <QRecursiveMutex>

#include <memory>
#include <mutex>

namespace {
QString comBarra(QString url)
{
    url = url.trimmed();
    if (!url.endsWith('/')) url += '/';
    return url;
}
}

QDateTime agoraSync(const ContextoSync& c) { return c.relogio ? c.relogio().toUTC() : QDateTime::currentDateTimeUtc(); }

ContextoSync contextoSyncSessao()
{
    ContextoSync c;
    c.db = formBanco().Banco();
    {
        QMutexLocker l(&travaSessao());
        c.projeto = SessaoGlobal.firebaseProjetoId;
        c.localId = SessaoGlobal.firebaseLocalId;
        c.uid = SessaoGlobal.firebaseLocalUID;
    }
    if (c.projeto.isEmpty()) c.projeto = QStringLiteral("quorvel");
    const ArquivoINI ini(kArquivoConfigLocal);
    const QString docs = ini.lerString("Nuvem", "UrlDocumentos", QString()).trimmed();
    const QString consulta = ini.lerString("Nuvem", "UrlConsulta", QString()).trimmed();
    c.urlDocumentos = comBarra(docs.isEmpty() ? QStringLiteral("https://firestore.googleapis.com/") : docs);
    c.urlConsulta = consulta.isEmpty() ? QString() : comBarra(consulta);
    const int lote = ini.lerInteger("Nuvem", "LoteEnvio", 200);
    // A value outside 1 to 500 is replaced, not clamped: 600 gives 200, while 500 is kept.
    c.loteEnvio = lote > 0 && lote <= 500 ? lote : 200;
    // Reads the session at each call, so a renewed token reaches later requests. A failed renewal
    // is logged and the session's present token is returned, which may be empty.
    c.token = [] {
        try {
            verificarTokenFirebase();
        } catch (const std::exception& e) {
            logSync(QStringLiteral("Falha ao renovar o token: ") + QString::fromStdString(e.what()), "erros", "\\");
        }
        return lerSessao(&TSessaoGlobal::firebaseIdToken);
    };
    return c;
}

bool ehServidorBanco(const QSqlDatabase& db) { return db.hostName() == QLatin1String("127.0.0.1"); }

struct TravaSync::Estado
{
    QRecursiveMutex mutex;
    // Guarded by mutex: the holder's nesting depth and its lock file.
    int profundidade = 0;
    bool arquivoOk = false;
    std::unique_ptr<TravaArquivoProcessos> arquivo;
};

TravaSync::TravaSync(const QSqlDatabase& db, const QString& arquivoSync, int esperaMs)
{
    static std::mutex guarda;
    static QHash<QString, std::shared_ptr<Estado>> estados;
    const QString caminho = caminhoArquivoINI(arquivoSync) + QStringLiteral(".execucao");
    const QString chave = db.hostName() + ':' + QString::number(db.port()) + '|' + db.databaseName() + '|' + caminho;
    {
        std::lock_guard l(guarda);
        auto& e = estados[chave];
        if (!e) e = std::make_shared<Estado>();
        m_estado = e.get(); // lives as long as the process
    }
    if (!m_estado->mutex.tryLock(esperaMs)) return;
    m_travado = true;
    // Only the outermost lock of the thread opens the file; nested ones reuse its result, so they
    // are refused too when the file was.
    if (m_estado->profundidade++ == 0) {
        // Held by the kernel: a long run of another program is waited for, a killed one's
        // lock ends with it.
        m_estado->arquivo = std::make_unique<TravaArquivoProcessos>(caminho, esperaMs);
        m_estado->arquivoOk = m_estado->arquivo->ok();
    }
    m_ok = m_estado->arquivoOk;
}

TravaSync::~TravaSync()
{
    if (!m_travado) return;
    // Runs even when ok() was false because of the file, since the mutex is held then too. The
    // file goes before the mutex, as the next thread opens its own once it gets in.
    if (--m_estado->profundidade == 0) {
        m_estado->arquivo.reset();
        m_estado->arquivoOk = false;
    }
    m_estado->mutex.unlock();
}

TravaSyncIni::TravaSyncIni(const ContextoSync& c)
{
    auto* t = new QLockFile(caminhoArquivoINI(c.arquivoSync) + QStringLiteral(".trava"));
    t->setStaleLockTime(30000);
    m_ok = t->tryLock(30000);
    m_trava = t;
}

TravaSyncIni::~TravaSyncIni() { delete static_cast<QLockFile*>(m_trava); }

// Replaces character by character after cutting to 120, then hides a leading dot: "../a b" becomes
// ".._a_b" and then "_._a_b".
QString nomeLogSync(const QString& nome)
{
    QString s;
    s.reserve(qMin<qsizetype>(nome.size(), 120));
    for (const QChar c : nome.left(120)) {
        const bool ok = (c.unicode() < 128 && c.isLetterOrNumber()) || c == u'_' || c == u'-' || c == u'@' || c == u'.';
        s += ok ? c : QChar(u'_');
    }
    while (s.startsWith(u'.')) s[0] = u'_';
    return s.isEmpty() ? QStringLiteral("_") : s;
}

void logSync(const QString& texto, const QString& nome, const QString& pasta)
{
    if (SessaoGlobal.modoProducao == 1) return;
    gravarLog(texto, nomeLogSync(nome), pasta);
}
