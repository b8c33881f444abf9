/*
 * Checks a typed link in two steps, empty and then not a web address, each with its own message,
 * before the desktop gets it.
 */
#include "core/windows/comandos/abrirLink.h"

#include "core/text/codigos/funcaoLinkWeb.h"
#include "core/mensagens.h"

#include <QDesktopServices>

bool abrirLinkWeb(const QString& texto)
{
    if (texto.trimmed().isEmpty()) {
        mensagens().avisar(QStringLiteral("Nenhum link informado."));
        return false;
    }
    const QUrl url = urlWeb(texto);
    if (!url.isValid()) {
        mensagens().avisar(QStringLiteral("O link informado não é um endereço da internet (http:// ou https://) e "
                                          "não será aberto."));
        return false;
    }
    // A refusal by the desktop returns false without a message.
    return QDesktopServices::openUrl(url);
}
