/*
 * Fills the branding fields of the shared SessaoGlobal from an INI file, giving each key its own
 * default, and locates an optional custom icon.
 */
#include "core/settings/funcaoRevenda.h"

#include "core/settings/funcaoConfigINI.h"
#include "core/session/uVariaveisGlobais.h"
#include "platform/pastaPrograma.h"

#include <QFileInfo>

void carregarDadosRevenda()
{
    const ArquivoINI ini(QStringLiteral("revenda.ini"));
    const QString secao = QStringLiteral("revendedor");
    // Held until all five fields are set, so a thread that takes the same lock sees either the old
    // branding or the new, never a mixture.
    QMutexLocker l(&travaSessao());
    SessaoGlobal.revendaUid = ini.lerString(secao, "uid", QString());
    SessaoGlobal.sistemaNome = ini.lerString(secao, "sistema_nome", QStringLiteral("Quorvel"));
    SessaoGlobal.sistemaTitulo = ini.lerString(secao, "sistema_titulo", QString::fromUtf8(kTituloWebPadrao));
    SessaoGlobal.sistemaSite = ini.lerString(secao, "sistema_site", QString::fromUtf8(kSitePadrao));
    SessaoGlobal.sistemaVideosAjuda = ini.lerString(secao, "sistema_videosdeajuda", QString());
}

QString arquivoIconePersonalizado()
{
    const QString icone = caminhoPrograma(QStringLiteral("icon.ico"));
    // The file is looked for on each call, so an icon added or removed later is noticed.
    return QFileInfo::exists(icone) ? icone : QString();
}
