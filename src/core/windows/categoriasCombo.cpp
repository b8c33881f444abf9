/*
 * Fills category combo boxes in two stages: a query collects names into a local list, and one
 * shared helper swaps them into the box. The loaders differ in their query and in how they treat a
 * failure, which never reaches the helper.
 */
#include "core/windows/categoriasCombo.h"

#include "core/data/funcaoConfiguracoes.h"
#include "core/mensagens.h"

#include <QComboBox>

namespace {
void substituirLista(QComboBox* caixa, const QStringList& itens)
{
    if (!caixa || itens.isEmpty()) return;
    // Read before clear(), which empties the current text too.
    const QString texto = caixa->currentText();
    const bool editavel = caixa->isEditable();
    caixa->clear();
    caixa->addItems(itens);
    // addItems on an emptied fixed list selects its first item, so the old choice is set again;
    // findText gives -1 when it is gone, leaving nothing selected.
    if (editavel)
        caixa->setEditText(texto);
    else
        caixa->setCurrentIndex(caixa->findText(texto));
}
}

void carregarCategoriasDBComboBox(const QString& tipo, QComboBox* caixa)
{
    if (tipo.isEmpty() || !caixa) return;
    QStringList nomes;
    if (listarCategorias(tipo, nomes)) substituirLista(caixa, nomes);
}

void carregarCategoriasComboBox(const QString& tipo, QComboBox* caixa)
{
    if (tipo.isEmpty() || !caixa) return;
    QStringList nomes;
    QString erro;
    if (!listarCategorias(tipo, nomes, &erro)) {
        mensagens().avisar(comDetalheTecnico(QStringLiteral("Aviso #87: não foi possível carregar as categorias."), erro));
        return;
    }
    substituirLista(caixa, nomes);
}

void carregarCategoriasLancamentos(QComboBox* caixa)
{
    if (!caixa) return;
    QStringList categorias;
    QString erro;
    if (!listarCategoriasLancamentos(categorias, &erro)) {
        mensagens().erro(comDetalheTecnico(QStringLiteral("Não foi possível carregar as categorias dos lançamentos."), erro));
        return;
    }
    substituirLista(caixa, categorias);
}
