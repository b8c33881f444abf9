/*
 * Borrows the shared item search for one pick of an asset, narrowing its filters beforehand and
 * restoring its mode and controls afterwards.
 */
#include "registers/imoveis/windows/escolherPatrimonio.h"

#include "core/windows/base/campos/camposFormulario.h"
#include "registers/itens/windows/uItensPesquisa.h"

#include <QCheckBox>

QString escolherItemPatrimonial(QWidget* pai, QString* nome)
{
    TformItensPesquisa* pesquisa = formItensPesquisa(pai);
    const QList<QCheckBox*> outros{pesquisa->CheckProdutos, pesquisa->CheckInsumos, pesquisa->CheckComplementos,
                                   pesquisa->CheckServicos};
    const QString id = escolherNaPesquisa<TformItensPesquisa>(*pesquisa, [&outros](TformItensPesquisa& p) {
        p.limparFiltros();
        // Disabled as well as unchecked, so the user cannot widen the search to other kinds during
        // the pick.
        for (QCheckBox* c : outros) {
            c->setChecked(false);
            c->setEnabled(false);
        }
        p.CheckItensPatrimoniais->setChecked(true);
        // The kept window serves the item register too: its buttons come back after the pick.
        p.somenteEscolha = true;
    });
    // Without a pick the name is emptied, so the caller never gets the name of a row that was
    // merely highlighted.
    if (nome) *nome = id.isEmpty() ? QString() : pesquisa->valorSelecionado(QStringLiteral("nome")).toString();
    pesquisa->modoPesquisa = 0;
    pesquisa->somenteEscolha = false;
    for (QCheckBox* c : outros) c->setEnabled(true);
    return id;
}
