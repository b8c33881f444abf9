/*
 * Saves and restores the checked state of buttons and menu items, one INI section for each kind. A
 * null control or one without an object name is skipped, as it has no key.
 */
#include "core/windows/base/posicoes/configINIJanelas.h"

#include "core/settings/funcaoConfigINI.h"

#include <QAbstractButton>
#include <QAction>
#include <QSignalBlocker>

namespace {
const QString kArquivo = kArquivoConfigLocal;
QString chaveMenu(QAction* item, QObject* janela)
{
    // An item "itemA" in window "janelaB" gets the key "janelaB_itemA"; with a null window it is
    // "_itemA".
    return (janela ? janela->objectName() : QString()) + "_" + item->objectName();
}
}

void salvarCheckBox(QAbstractButton* caixa)
{
    if (!caixa || caixa->objectName().isEmpty()) return;
    gravarINIBoolean("ConfigsCheckboxs", caixa->objectName(), caixa->isChecked(), kArquivo);
}

void carregarCheckBox(QAbstractButton* caixa, bool padrao)
{
    if (!caixa || caixa->objectName().isEmpty()) return;
    const bool v = lerINIBoolean("ConfigsCheckboxs", caixa->objectName(), kArquivo, padrao);
    // click() runs the handlers that setChecked would not, so connect them before loading. It does
    // nothing on a disabled box.
    if (caixa->isChecked() != v) caixa->click();
}

void salvarMenuMarcado(QAction* item, QObject* janela)
{
    if (!item || item->objectName().isEmpty()) return;
    gravarINIBoolean("ConfigsMenusCheckeds", chaveMenu(item, janela), item->isChecked(), kArquivo);
}

void carregarMenuMarcado(QAction* item, QObject* janela, bool padrao)
{
    if (!item || item->objectName().isEmpty()) return;
    const bool v = lerINIBoolean("ConfigsMenusCheckeds", chaveMenu(item, janela), kArquivo, padrao);
    const QSignalBlocker bloqueio(item);
    item->setChecked(v);
}
