/*
 * Combines the user's rights with menus.ini to find the hidden modules, and writes a toggle back
 * to the same file and section. The two directions meet only through the key, so what
 * chaveMenusIni derives from a toggle has to equal that module's chaveIni.
 */
#include "core/menu/funcaoOcultarMenus.h"

#include "core/menu/comandosMenu.h"
#include "core/settings/funcaoConfigINI.h"
#include "core/access/funcaoPermissoes.h"
#include "core/session/uVariaveisGlobais.h"

#include <QRegularExpression>

namespace {
const QString kMenus = QStringLiteral("menus.ini");
const QString kSecao = QStringLiteral("Menus");
}

OcultacaoMenus calcularOcultacaoMenus()
{
    OcultacaoMenus r;
    const bool administrador = SessaoGlobal.usuarioEhAdministrador();
    const ArquivoINI ini(kMenus);
    for (const ModuloMenu& m : modulosMenuPrincipal()) {
        // Holding this right hides the module, the reverse of a usual permission.
        if (!administrador && !m.permissao.isEmpty() && verificarPermissao(m.permissao, false)) r.ocultos.insert(m.item);
        if (m.chaveIni.isEmpty() || (m.chaveSoFuncionarios && administrador)) continue;
        // A missing key reads as "true", so the module stays shown until "false" is written.
        if (ini.lerString(kSecao, m.chaveIni, QStringLiteral("true")) == QLatin1String("false")) {
            r.ocultos.insert(m.item);
            r.marcados.insert(m.itemAlternar);
        }
    }
    return r;
}

QString chaveMenusIni(const QString& itemAlternar)
{
    QString chave = itemAlternar;
    // For example, "OcultarMenuVendas" becomes "MenuVendas".
    chave.remove(QRegularExpression(QStringLiteral("ocultar"), QRegularExpression::CaseInsensitiveOption));
    chave.remove(QLatin1Char('&'));
    chave.remove(QLatin1Char('_'));
    return chave;
}

bool alternarOcultarMenu(const QString& itemAlternar, bool marcado)
{
    return gravarINIString(kSecao, chaveMenusIni(itemAlternar), marcado ? QStringLiteral("true") : QStringLiteral("false"),
                           kMenus);
}
