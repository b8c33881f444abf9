#pragma once
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// The main menu as data: every command once, in menu order, with what it opens. The main
// window builds its menu bar, its shortcut buttons and its keys from this one table; a later
// module wires a command by registering the window (or action) the command names in
// ganchosMenu(), and until then the command is shown disabled.

// How a command's window lives.
enum class VidaJanela {
    Liberada, // created, preset, shown modally and freed when it closes
    Mantida,  // created at the first use and kept: later uses preset and show the same window
    Nova,     // a new window at every use, freed when it closes
    NaoModal, // created once, kept, shown without waiting
};

struct ComandoMenu
{
    QString item;         // component name; also its key in botoes.ini
    QString legenda;      // caption as stored ("&" marks the accelerator)
    QString dica;         // hint; a shortcut button shows it instead of the caption
    QString menu;         // the top menu (module) it lies in
    QStringList submenus; // captions of the submenus between the top menu and the item
    QString tecla;        // shortcut in QKeySequence's portable text ("Ctrl+P", "F2"), or empty
    QString janela;       // window hook that the command opens, or empty
    QString acao;         // action hook of a command with its own logic, or empty
    QVariantMap predefinicoes;
    VidaJanela vida = VidaJanela::Liberada;
    QString permissao;    // right the command checks first (its denial message shown)
    bool somenteAdministrador = false;
    int figura = 0;       // picture number of its shortcut button; 0: not offered for a button
    int grupo = 0;        // module group of the button editor (1..14)
    bool oculto = false;  // hidden item whose key still works

    // The hook the command runs (window or action).
    QString gancho() const { return janela.isEmpty() ? acao : janela; }
};

// A top menu: one module, hidden by its right (employees) and by its menus.ini key.
struct ModuloMenu
{
    QString item;
    QString legenda;
    QString permissao;    // right "Ocultar Menu ..." that hides it; empty: none
    QString chaveIni;     // key of menus.ini; empty: the file does not hide it
    QString itemAlternar; // its toggle in "Ocultar Módulos"
    QString legendaAlternar;
    bool chaveSoFuncionarios = false; // the file hides it for employees only
};

// The top menus left to right, "* Dev Tools *" last.
const QList<ModuloMenu>& modulosMenuPrincipal();
const ModuloMenu* moduloMenu(const QString& item);

// Every command in menu order.
const QList<ComandoMenu>& comandosMenu();
// A command by item name, case ignored ("MenuSAIR" finds MenuSair); nullptr when none.
const ComandoMenu* comandoMenu(const QString& item);

// The button editor's groups 1..14.
QString nomeGrupoBotoes(int grupo);
// The commands a shortcut button may carry, in the editor's order: group by group, each group
// from its last menu item to its first.
QList<const ComandoMenu*> acoesBotoes();

// What a shortcut button reads: the hint when set, else the caption, without its dots; "&"
// stays as the accelerator.
QString legendaBotao(const ComandoMenu& c);
// What the button editor lists: the caption without "&".
QString legendaEditorBotoes(const ComandoMenu& c);

// The botoes.ini value of each of the twenty buttons (b1..b20), with the defaults for missing
// keys; a present empty key stays empty.
QStringList botoesConfigurados();
// Writes the twenty keys of section botoes at once; false when the file could not be written.
bool gravarBotoes(const QStringList& chaves);
