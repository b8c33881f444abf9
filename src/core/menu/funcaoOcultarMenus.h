#pragma once
#include <QSet>
#include <QString>

// Which modules of the main menu are hidden now, from two sources applied together:
// - the employee's rights "Ocultar Menu <module>" (never for the administrator);
// - menus.ini beside the program, section Menus: a module key equal to "false" (exactly) hides
//   the module for everybody; the Ajuda key hides Ajuda for employees only.
// A hidden module takes its commands' shortcut buttons and keys out of use as well.
struct OcultacaoMenus
{
    QSet<QString> ocultos; // top menu items ("MenuVendas")
    QSet<QString> marcados; // toggles of "Ocultar Módulos" that show a tick ("OcultarMenuVendas")
};

OcultacaoMenus calcularOcultacaoMenus();

// The menus.ini key of a toggle item: its name without "Ocultar" (any case), "&" and "_".
QString chaveMenusIni(const QString& itemAlternar);
// Toggles the module of the toggle item in menus.ini: a ticked toggle writes "true" (shown),
// an unticked one "false" (hidden). False when the file could not be written.
bool alternarOcultarMenu(const QString& itemAlternar, bool marcado);
