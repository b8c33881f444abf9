/*
 * Downloads a separate program, installs it and starts it, with a digest check before the install
 * and before each start. BaixadorArquivo writes the body to the path it is given and reports the
 * end through concluido. instalarDorvistaBaixado then works on arquivoDorvistaBaixando(), so the
 * download must have gone to that path and have ended well. iniciarDorvista looks only at the
 * installed file.
 */
#include "servers/zambrel/dorvistaZambrel.h"

#include "core/session/uVariaveisGlobais.h"
#include "core/settings/funcaoConfigINI.h"
#include "platform/pastaPrograma.h"
#include "platform/processos/processos.h"

#include <QCryptographicHash>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>

QString arquivoDorvista() { return caminhoPrograma(QStringLiteral("Dorvista")); }
QString arquivoDorvistaBaixando() { return caminhoPrograma(QStringLiteral("Dorvista_baixando")); }

QString urlDownloadDorvista()
{
    QString site = lerSessao(&TSessaoGlobal::siteURL);
    if (site.isEmpty()) site = QStringLiteral("https://www.quorvel.com.br/");
    if (!site.endsWith(u'/')) site += u'/';
    return lerINIString("Nuvem", "UrlDownloadDorvista", kArquivoConfigLocal, site + QStringLiteral("download/Dorvista"));
}

QString sha256EsperadoDorvista()
{
    // Trimmed and lower-cased because conferirDorvista compares the text exactly with the
    // lower-case digits of toHex().
    return lerINIString("Nuvem", "DorvistaSHA256", kArquivoConfigLocal, QString()).trimmed().toLower();
}

QString sha256Arquivo(const QString& caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash h(QCryptographicHash::Sha256);
    if (!h.addData(&f)) return {};
    return QString::fromLatin1(h.result().toHex());
}

bool conferirDorvista(const QString& caminho, QString* erro)
{
    static const QRegularExpression kHex(QStringLiteral("^[0-9a-f]{64}$"));
    const QString esperado = sha256EsperadoDorvista();
    // Tested before the file is read, so a missing or malformed setting is reported as such and
    // not as a wrong file.
    if (!kHex.match(esperado).hasMatch()) {
        if (erro)
            *erro = QStringLiteral("O Dorvista não foi aceito: a assinatura SHA-256 do programa não está configurada (") +
                    kArquivoConfigLocal + QStringLiteral(", [Nuvem] DorvistaSHA256).");
        return false;
    }
    const QString obtido = sha256Arquivo(caminho);
    if (obtido.isEmpty()) {
        if (erro) *erro = "Não foi possível ler o arquivo " + caminho + ".";
        return false;
    }
    if (obtido != esperado) {
        if (erro)
            *erro = QStringLiteral("O arquivo do Dorvista não foi aceito: ele não é o programa original do fabricante "
                                   "(assinatura SHA-256 diferente).");
        return false;
    }
    return true;
}

bool instalarDorvistaBaixado(QString* erro)
{
    const QString baixado = arquivoDorvistaBaixando();
    if (!conferirDorvista(baixado, erro)) {
        QFile::remove(baixado);
        return false;
    }
    // QFile::rename does not replace an existing file, so the old program goes first, and only
    // once the new one has passed the check.
    QFile::remove(arquivoDorvista());
    if (!QFile::rename(baixado, arquivoDorvista())) {
        if (erro) *erro = "Não foi possível instalar o Dorvista em " + arquivoDorvista() + ".";
        QFile::remove(baixado);
        return false;
    }
    QFile::setPermissions(arquivoDorvista(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return true;
}

bool iniciarDorvista(QString* erro)
{
    if (!conferirDorvista(arquivoDorvista(), erro)) return false;
    if (iniciarProcessoDesanexado(arquivoDorvista(), {}, pastaPrograma())) return true;
    if (erro) *erro = QStringLiteral("Não foi possível iniciar o Dorvista.");
    return false;
}

BaixadorArquivo::BaixadorArquivo(QObject* parent) : QObject(parent), m_rede(new QNetworkAccessManager(this)) {}

BaixadorArquivo::~BaixadorArquivo() { cancelar(); }

void BaixadorArquivo::baixar(const QString& url, const QString& destino)
{
    // A download still running ends first, and its concluido(false) is emitted before the new one
    // begins.
    cancelar();
    m_falhaEscrita = false;
    m_arquivo = std::make_unique<QFile>(destino);
    if (!m_arquivo->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        const QString motivo = m_arquivo->errorString();
        m_arquivo.reset();
        // Emitted before baixar returns, so the caller must connect to concluido beforehand. The
        // reason was copied because reset() destroys the file object that held it.
        emit concluido(false, "Não foi possível criar " + destino + ": " + motivo);
        return;
    }
    QNetworkRequest pedido{QUrl(url)};
    pedido.setTransferTimeout(30000);
    m_resposta = m_rede->get(pedido);
    connect(m_resposta, &QNetworkReply::downloadProgress, this, &BaixadorArquivo::progresso);
    connect(m_resposta, &QNetworkReply::readyRead, this, [this] {
        const QByteArray dados = m_resposta->readAll();
        // Only a 200 body is the program; an error page is never written into it.
        if (m_resposta->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200) return;
        if (m_arquivo->write(dados) != dados.size()) {
            // Set before abort(), which emits finished: that handler can run terminar and clear
            // m_resposta before abort() returns, so nothing here may use the reply afterwards.
            m_falhaEscrita = true;
            m_resposta->abort();
        }
    });
    connect(m_resposta, &QNetworkReply::finished, this, [this] {
        const int status = m_resposta->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Comes first because the abort also leaves an error in the reply, which would hide the
        // disk's reason.
        if (m_falhaEscrita) return terminar(false, "Falha ao gravar o arquivo: " + m_arquivo->errorString());
        // The server answered with an error, for example "HTTP 404 Not Found". With status 0 there
        // was no answer, and the next test gives the network's own text.
        if (m_resposta->error() != QNetworkReply::NoError && status != 200 && status > 0)
            return terminar(false, QStringLiteral("HTTP %1 %2").arg(status).arg(
                                       m_resposta->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString()));
        if (m_resposta->error() != QNetworkReply::NoError) return terminar(false, m_resposta->errorString());
        if (status != 200) return terminar(false, QStringLiteral("HTTP %1").arg(status));
        const QByteArray resto = m_resposta->readAll();
        // Takes what readyRead had not yet delivered; the flush brings out a late write error
        // before success is reported.
        if (m_arquivo->write(resto) != resto.size() || !m_arquivo->flush())
            return terminar(false, "Falha ao gravar o arquivo: " + m_arquivo->errorString());
        // A connection that drops before the announced length is no complete program.
        bool anunciado = false;
        const qint64 tamanho = m_resposta->header(QNetworkRequest::ContentLengthHeader).toLongLong(&anunciado);
        // With 1000 bytes announced and 700 on disk the download fails; without an announced
        // length this test is skipped.
        if (anunciado && m_arquivo->size() != tamanho)
            return terminar(false, QStringLiteral("Transferência interrompida: %1 de %2 bytes recebidos.").arg(m_arquivo->size()).arg(tamanho));
        terminar(true, {});
    });
}

void BaixadorArquivo::cancelar()
{
    if (!m_resposta) return;
    // Disconnected before abort(), or the finished handler would also call terminar and concluido
    // would be emitted twice.
    m_resposta->disconnect(this);
    m_resposta->abort();
    terminar(false, QStringLiteral("Download cancelado."));
}

// The one end of every started download. The reply is released with deleteLater because this can
// run inside its own signal. The signal comes last, when the file is closed and both members are
// empty, so a receiver can rename the file or call baixar again at once.
void BaixadorArquivo::terminar(bool ok, const QString& erro)
{
    if (m_resposta) {
        m_resposta->disconnect(this);
        m_resposta->deleteLater();
        m_resposta = nullptr;
    }
    if (m_arquivo) {
        m_arquivo->close();
        if (!ok) m_arquivo->remove();
        m_arquivo.reset();
    }
    emit concluido(ok, erro);
}
