/*
 * Runs the property switcher modally and mirrors its outcome in the menu action's caption.
 */
#include "sales/windows/filtroImovel.h"

#include "registers/imoveis/windows/uImoveisPesquisa.h"

#include <QAction>

QString escolherImovelDoFiltro(QWidget* pai, QAction* acao)
{
    TformImoveisPesquisa p(pai);
    p.modoTroca = 1;
    p.exec();
    const QString id = p.itemSelecionado;
    // An empty id also replaces the name of an earlier choice.
    acao->setText(id.isEmpty() ? QString::fromUtf8(kLegendaFiltroImovel)
                               : QStringLiteral("Imóvel: ") + p.valorSelecionado(QStringLiteral("nome")).toString());
    return id;
}
