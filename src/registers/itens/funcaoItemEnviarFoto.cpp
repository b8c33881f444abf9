/*
 * Sends an item's photo file to the upload service and turns every outcome it handles into a
 * ResultadoEnvioFoto. A caller first derives the two keys with chavesEnvioFoto and hands them to
 * itemEnviarFoto, which reads the file, has the cloud token checked, assembles the multipart body
 * from the small helpers and posts it to the address built by urlEnvioFoto. The account data comes
 * from the global session and the address and limits from the photo settings, both read anew at
 * each call.
 */
#include "registers/itens/funcaoItemEnviarFoto.h"

#include "core/cloud/funcaoLoginFirebase.h"
#include "core/cloud/httpCliente.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/text/codigos/funcaoMD5.h"
#include "registers/itens/funcaoItemCarregarFoto.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QUuid>

namespace {
QString codificar(const QString& s) { return QString::fromLatin1(QUrl::toPercentEncoding(s)); }

// Ends after one header line, so the caller must add either another header or the empty line that
// separates headers from content.
QByteArray cabecalhoParte(const QByteArray& limite, const QByteArray& nome, const QByteArray& extra = {})
{
    return "--" + limite + "\r\nContent-Disposition: form-data; name=\"" + nome + "\"" + extra + "\r\n";
}

QByteArray campoTexto(const QByteArray& limite, const QByteArray& nome, const QString& valor)
{
    return cabecalhoParte(limite, nome) + "\r\n" + valor.toUtf8() + "\r\n";
}

// Goes by the suffix alone, in any case: "foto.JPG" gives image/jpeg. The content is not looked
// at.
QByteArray tipoImagem(const QString& arquivo)
{
    const QString s = QFileInfo(arquivo).suffix().toLower();
    if (s == "png") return "image/png";
    if (s == "gif") return "image/gif";
    if (s == "bmp") return "image/bmp";
    if (s == "jpg" || s == "jpeg") return "image/jpeg";
    return "application/octet-stream";
}

// A file name for the header: quotes and line breaks would end the header early.
QByteArray nomeArquivoParte(const QString& arquivo)
{
    // fileName drops the folders, so the local path is not sent.
    QString n = QFileInfo(arquivo).fileName();
    for (QChar& c : n)
        if (c == u'"' || c == u'\\' || c.unicode() < 0x20) c = u'_';
    return n.toUtf8();
}

ResultadoEnvioFoto falha(const QString& motivo) { return {false, QStringLiteral("Erro ao enviar foto: ") + motivo}; }
}

ChavesEnvioFoto chavesEnvioFoto(const QString& perfil)
{
    const QString constante = lerConfiguracaoFotos().chaveCompartilhada;
    // Empty keys make itemEnviarFoto refuse before it opens the file.
    if (constante.isEmpty()) return {};
    const QString conta = lerSessao(&TSessaoGlobal::firebaseLocalId);
    const QString uid = lerSessao(&TSessaoGlobal::firebaseLocalUID);
    // t also covers perfil, so the same perfil has to go into the query for the two to agree.
    return {gerarMD5(constante + conta, 1), gerarMD5(constante + conta + uid + perfil, 1)};
}

// The query's "uid" is the account local id from the session; the uid argument travels as "pid".
QString urlEnvioFoto(const QString& uid, const QString& perfil, const QString& chave, const QString& t)
{
    return lerConfiguracaoFotos().urlServico + QStringLiteral("/central/fotos-php/fotos-upload.php") +
           QStringLiteral("?uid=") + codificar(lerSessao(&TSessaoGlobal::firebaseLocalId)) + QStringLiteral("&t=") +
           codificar(t) + QStringLiteral("&chave=") + codificar(chave) + QStringLiteral("&pid=") + codificar(uid) +
           QStringLiteral("&perfil=") + codificar(perfil);
}

ResultadoEnvioFoto itemEnviarFoto(const QString& itemId, const QString& uid, const QString& perfil,
                                  const QString& arquivo, const QString& chave, const QString& t)
{
    try {
        if (chave.isEmpty() || t.isEmpty())
            return falha(QStringLiteral("a chave do serviço de fotos não está configurada nesta instalação."));
        QFile f(arquivo);
        if (!f.open(QIODevice::ReadOnly)) return falha(QStringLiteral("não foi possível ler o arquivo ") + arquivo);
        const QByteArray imagem = f.readAll();

        // The check runs before the session is read, so the token sent is the one it leaves there.
        verificarTokenFirebase();
        const QString token = lerSessao(&TSessaoGlobal::firebaseIdToken);

        // A random UUID makes it practically impossible for the boundary to occur inside the image
        // bytes, which would cut the part short.
        const QByteArray limite = "----quorvel" + QUuid::createUuid().toString(QUuid::Id128).toLatin1();
        QByteArray corpo = campoTexto(limite, "idToken", token) + campoTexto(limite, "itemid", itemId);
        corpo += cabecalhoParte(limite, "imagem", "; filename=\"" + nomeArquivoParte(arquivo) + "\"") +
                 "Content-Type: " + tipoImagem(arquivo) + "\r\n\r\n" + imagem + "\r\n";
        // The two dashes after the boundary close the body; without them the last part has no end.
        corpo += "--" + limite + "--\r\n";

        const ConfiguracaoFotos c = lerConfiguracaoFotos();
        HttpCliente cliente;
        cliente.definirTempoLimite(c.tempoLimiteMs, c.tempoLimiteMs);
        cliente.definirPrazoTotal(c.prazoTotalMs);
        const RespostaHttp r =
            cliente.post(urlEnvioFoto(uid, perfil, chave, t), corpo, "multipart/form-data; boundary=" + limite);
        if (!r.respondeu()) return falha(r.erro);
        const QJsonDocument doc = QJsonDocument::fromJson(r.corpo);
        // The JSON decides the outcome, not the HTTP status, which is quoted just when the body is
        // no JSON object.
        if (!doc.isObject())
            return falha(QStringLiteral("resposta inválida do serviço de fotos (HTTP %1): %2")
                             .arg(r.status)
                             .arg(trechoCorpoHttp(r.corpo)));
        const QJsonObject o = doc.object();
        // Going through QVariant accepts the code as the number 200 as well as the text "200".
        const QString codigo = o.value(QStringLiteral("code")).toVariant().toString();
        if (codigo == QLatin1String("200")) return {true, {}};
        QString mensagem = o.value(QStringLiteral("message")).toVariant().toString();
        if (mensagem.isEmpty()) mensagem = QStringLiteral("O serviço de fotos recusou a foto (código %1).").arg(codigo);
        return {false, mensagem};
    } catch (const std::exception& e) {
        return falha(QString::fromUtf8(e.what()));
    }
}
