/*
 * Opens the window behind a menu command: the command names the window, the hook table gives its
 * creator, and the right is checked before anything is built. Creation errors end in a message and
 * false.
 */
#include "core/windows/comandos/abrirComandoMenu.h"

#include "core/access/funcaoPermissoes.h"
#include "core/ganchos.h"
#include "core/menu/comandosMenu.h"
#include "core/mensagens.h"

#include <QDialog>
#include <QPointer>

#include <exception>

namespace {
GanchosMenu::CriarJanela criadorDoComando(const QString& item)
{
    const ComandoMenu* c = comandoMenu(item);
    if (!c || c->janela.isEmpty()) return {};
    return ganchosMenu().janela(c->janela);
}
}

bool comandoMenuDisponivel(const QString& item) { return static_cast<bool>(criadorDoComando(item)); }

bool abrirComandoMenu(QWidget* pai, const QString& item)
{
    const auto criar = criadorDoComando(item);
    if (!criar) return false;
    // Not null: a creator comes back only when this same command was found.
    const ComandoMenu* c = comandoMenu(item);
    if (!c->permissao.isEmpty() && !verificarPermissao(c->permissao, true)) return false;
    // Turns null if the window deletes itself while it runs, so the delete below then does
    // nothing.
    QPointer<QWidget> janela;
    try {
        janela = criar(pai, c->predefinicoes, nullptr);
    } catch (const std::exception& e) {
        mensagens().erro(comDetalheTecnico(QStringLiteral("Não foi possível abrir a janela."), QString::fromUtf8(e.what())));
        return false;
    }
    if (!janela) return false;
    if (auto* dialogo = qobject_cast<QDialog*>(janela.data())) dialogo->exec();
    delete janela.data();
    return true;
}
