#include "sync/contextoSync.h"

#include "core/cloud/funcaoLoginFirebase.h"
#include "core/data/uBanco.h"
#include "core/funcaoLog.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/settings/funcaoConfigINI.h"

#include <QHash>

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
    c.urlConsulta = comBarra(consulta.isEmpty() ? "https://us-central1-" + c.projeto + ".cloudfunctions.net/" : consulta);
    const int lote = ini.lerInteger("Nuvem", "LoteEnvio", 200);
    c.loteEnvio = lote > 0 && lote <= 500 ? lote : 200;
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

QMutex& travaSync(const QSqlDatabase& db, bool envio)
{
    static std::mutex guarda;
    static QHash<QString, std::shared_ptr<QMutex>> travas;
    const QString chave = QString::number(envio) + '|' + db.hostName() + ':' + QString::number(db.port()) + '|'
        + db.databaseName();
    std::lock_guard l(guarda);
    auto& t = travas[chave];
    if (!t) t = std::make_shared<QMutex>();
    return *t;
}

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
