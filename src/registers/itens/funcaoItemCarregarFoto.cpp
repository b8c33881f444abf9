/*
 * Downloads an item's photo from the cloud storage into a folder of the session's account, and
 * finds which item a price belongs to. The account id and the item id build both the local path
 * and the URL; an empty id, or one with a slash or a dot, leaves both empty, and baixarFotoItem
 * reports that as an error. A saved photo, a missing one and a cancelled download are results,
 * while the failures it detects are thrown as ErroFotoItem. Addresses and time limits come from
 * lerConfiguracaoFotos.
 */
#include "registers/itens/funcaoItemCarregarFoto.h"

#include "core/cloud/httpCliente.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/settings/funcaoConfigINI.h"
#include "core/settings/uCriptografia.h"
#include "core/text/formato/formatoRegional.h"
#include "core/text/codigos/funcaoMD5.h"
#include "platform/pastaPrograma.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSqlQuery>
#include <QUrl>

namespace {
const QString kArquivo = kArquivoConfigLocal;
const QString kSecao = QStringLiteral("Fotos");

QString semBarraFinal(QString s)
{
    // Spaces go first, since one after the slash would hide it from the loop. Without a final
    // slash, the parts joined later bring their own and none is doubled.
    s = s.trimmed();
    while (s.endsWith(u'/')) s.chop(1);
    return s;
}

// The ids become parts of a file path and of a URL, where a slash or a dot could lead to another
// place. The + also refuses an empty id.
bool nomeSimples(const QString& s)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_-]+$"));
    return re.match(s).hasMatch();
}

// Percent-encoding leaves only ASCII, so the Latin-1 conversion loses nothing.
QString codificar(const QString& s) { return QString::fromLatin1(QUrl::toPercentEncoding(s)); }
}

ConfiguracaoFotos lerConfiguracaoFotos()
{
    const ArquivoINI ini(kArquivo);
    ConfiguracaoFotos c;
    // The session's value wins, then the INI's, then the default written here.
    QString projeto = lerSessao(&TSessaoGlobal::firebaseProjetoId);
    if (projeto.isEmpty()) projeto = ini.lerString(QStringLiteral("Nuvem"), QStringLiteral("ProjetoId"), QStringLiteral("quorvel"));
    QString site = lerSessao(&TSessaoGlobal::siteURL);
    if (site.isEmpty()) site = ini.lerString(QStringLiteral("Nuvem"), QStringLiteral("SiteURL"), QStringLiteral("https://www.quorvel.com.br/"));
    c.urlArmazenamento = semBarraFinal(
        ini.lerString(kSecao, QStringLiteral("UrlArmazenamento"), QStringLiteral("https://firebasestorage.googleapis.com")));
    // Without a Bucket of its own in the INI, the name follows the project id found above.
    c.bucket = ini.lerString(kSecao, QStringLiteral("Bucket"), projeto + QStringLiteral(".appspot.com")).trimmed();
    c.urlServico = semBarraFinal(ini.lerString(kSecao, QStringLiteral("UrlServico"), site));
    c.chaveCompartilhada = descriptografar(ini.lerString(kSecao, QStringLiteral("ChaveCompartilhada"), QString())).trimmed();
    // A zero or negative limit in the INI becomes 1 ms, so the client never receives one below
    // that.
    c.tempoLimiteMs = qMax(1, ini.lerInteger(kSecao, QStringLiteral("TempoLimiteMs"), 10000));
    c.prazoTotalMs = qMax(1, ini.lerInteger(kSecao, QStringLiteral("PrazoTotalMs"), 60000));
    return c;
}

QString itemCaminhoFoto(const QString& itemId)
{
    const QString conta = lerSessao(&TSessaoGlobal::firebaseLocalId);
    if (!nomeSimples(conta) || !nomeSimples(itemId)) return {};
    return pastaPrograma() + QStringLiteral("arquivos/") + conta + QStringLiteral("/fotos/itens/") + itemId +
           QStringLiteral(".jpg");
}

QString itemUrlFoto(const QString& itemId, const QDateTime& agora)
{
    // The same test guards the path, so for a bad id the URL and the path are empty together.
    if (itemCaminhoFoto(itemId).isEmpty()) return {};
    const ConfiguracaoFotos c = lerConfiguracaoFotos();
    const QString conta = lerSessao(&TSessaoGlobal::firebaseLocalId);
    // The time goes into the URL as a hash that changes with each second, so a cache keyed by URL
    // does not answer with an older photo. Two calls within the same second give the same URL.
    const QString momento = localeBR().toString(agora, QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    return c.urlArmazenamento + QStringLiteral("/v0/b/") + codificar(c.bucket) + QStringLiteral("/o/arquivos%2F") +
           codificar(conta) + QStringLiteral("%2Ffotos%2Fitens%2F") + codificar(itemId) +
           QStringLiteral(".jpg?alt=media&token=&time=") + gerarMD5(momento, 1);
}

ResultadoFoto baixarFotoItem(const QString& url, const QString& caminho, const std::atomic<bool>* cancelar)
{
    // A null pointer means the download cannot be cancelled. The flag is read only here, so
    // setting it later does not stop a request under way.
    if (cancelar && cancelar->load()) return ResultadoFoto::Cancelada;
    try {
        if (url.isEmpty() || caminho.isEmpty()) throw ErroFotoItem(QStringLiteral("item ou conta sem identificação válida."));
        const QString pasta = QFileInfo(caminho).absolutePath();
        if (!QDir().mkpath(pasta)) throw ErroFotoItem(QStringLiteral("não foi possível criar a pasta ") + pasta);
        const ConfiguracaoFotos c = lerConfiguracaoFotos();
        HttpCliente cliente;
        cliente.definirTempoLimite(c.tempoLimiteMs, c.tempoLimiteMs);
        cliente.definirPrazoTotal(c.prazoTotalMs);
        const RespostaHttp r = cliente.get(url);
        if (!r.respondeu()) throw ErroFotoItem(r.erro);
        if (r.status == 200) {
            // QSaveFile writes to a temporary file and replaces the target only at commit, so a
            // failure in any of the three steps leaves the earlier photo as it was.
            QSaveFile arquivo(caminho);
            if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(r.corpo) != r.corpo.size() || !arquivo.commit())
                throw ErroFotoItem(QStringLiteral("não foi possível gravar ") + caminho + QStringLiteral(": ") +
                                   arquivo.errorString());
            return ResultadoFoto::Baixada;
        }
        // The storage says "no such object" with its status; the text of its answer varies.
        if (r.status == 404) {
            // The local copy goes too, otherwise a photo deleted from the storage would still be
            // found on this computer.
            QFile::remove(caminho);
            return ResultadoFoto::SemFoto;
        }
        throw ErroFotoItem(QStringLiteral("Erro ao baixar imagem: HTTP %1").arg(r.status));
    } catch (const ErroFotoItem& e) {
        // Every ErroFotoItem thrown above passes here once and gets the same prefix; other
        // exception types go through unchanged.
        throw ErroFotoItem(QStringLiteral("Erro #80: ") + e.mensagem());
    }
}

ResultadoFoto baixarFotoDoItem(const QString& itemId, const std::atomic<bool>* cancelar)
{
    // A bad id still reaches baixarFotoItem, as two empty texts, and raises its error there unless
    // the download was already cancelled.
    return baixarFotoItem(itemUrlFoto(itemId), itemCaminhoFoto(itemId), cancelar);
}

// Qt allows a connection only in the thread that opened it, so the caller hands over one that
// belongs to its own thread.
QString obterItemIdPreco(const QSqlDatabase& db, const QString& precoId)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT \"itemid\" FROM \"itensprecos\" WHERE \"id\" = ?"));
    q.addBindValue(precoId);
    // A failed query and an unknown price both give an empty id; the caller cannot tell them
    // apart.
    if (!q.exec() || !q.next()) return {};
    return q.value(0).toString();
}
