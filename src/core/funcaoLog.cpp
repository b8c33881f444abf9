#include "core/funcaoLog.h"

#include "core/text/codigos/funcaoUUID.h"
#include "core/session/uVariaveisGlobais.h"
#include "platform/pastaPrograma.h"

#include <QDir>
#include <QFile>
#include <QStringList>

namespace {
// Lines of the text split at CR LF, CR or LF; a break at the very end opens no further line,
// and an empty text has none.
QStringList dividirLinhas(const QString& texto)
{
    QStringList linhas;
    qsizetype inicio = 0;
    const qsizetype n = texto.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = texto[i];
        if (c != u'\r' && c != u'\n') continue;
        linhas.append(texto.mid(inicio, i - inicio));
        if (c == u'\r' && i + 1 < n && texto[i + 1] == u'\n') ++i;
        inicio = i + 1;
    }
    if (inicio < n) linhas.append(texto.mid(inicio));
    return linhas;
}
}

void gravarLog(const QString& texto, const QString& nome, const QString& subpasta)
{
    try {
        if (logAtivo.load() != 1) return;
        QString sub = subpasta;
        sub.replace(u'\\', u'/');
        while (sub.startsWith(u'/')) sub.remove(0, 1);
        while (sub.endsWith(u'/')) sub.chop(1);
        QString pasta = pastaPrograma() + QStringLiteral("logs/");
        if (!sub.isEmpty()) pasta += sub + u'/';
        if (!QDir().mkpath(pasta)) return;

        QString conteudo;
        conteudo.reserve(texto.size() + 64);
        for (const QString& linha : dividirLinhas(texto)) {
            conteudo += linha;
            conteudo += QStringLiteral("\r\n");
        }
        // Names are often made of received text (ids): they never name another folder.
        QString nomeArquivo = nome;
        nomeArquivo.replace(u'/', u'_').replace(u'\\', u'_');
        QFile arquivo(pasta + nomeArquivo + QStringLiteral("_idLog_") + novoId() + QStringLiteral(".txt"));
        if (!arquivo.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return;
        arquivo.write(conteudo.toUtf8());
        arquivo.close();
    } catch (...) {
        // A log must never break the work it describes.
    }
}
