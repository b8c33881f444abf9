/*
 * Opens windows by registered name, so callers need no link to the library that defines them.
 */
#include "modules/servicos/windows/janelasRegistradas.h"

#include "core/ganchos.h"

#include <QDialog>

#include <memory>

bool janelaRegistrada(const QString& nome) { return static_cast<bool>(ganchos().menu.janela(nome)); }

bool abrirJanelaRegistrada(QWidget* pai, const QString& nome, const QVariantMap& predefinicoes, bool manter)
{
    const GanchosMenu::CriarJanela criar = ganchos().menu.janela(nome);
    if (!criar) return false;
    QWidget* janela = criar(pai, predefinicoes, nullptr);
    if (!janela) return false;
    // exec() blocks until the dialog closes, so the deletion below comes after its use.
    if (auto* dialogo = qobject_cast<QDialog*>(janela)) dialogo->exec();
    // With manter the window is left alive, owned by pai if it was given one.
    if (!manter) delete janela;
    return true;
}

QVariantMap predefinicoesExtrato()
{
    QVariantMap p;
    for (const char* caixa : {"checkTransferencia", "checkCredito", "checkDebito", "checkReceber", "checkPagar"})
        p.insert(QString::fromLatin1(caixa), true);
    return p;
}
