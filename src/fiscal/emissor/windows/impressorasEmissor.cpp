/*
 * Fills the two printer lists from the system's print queues and selects the stored choice in
 * each, and gives fields a letter-case validator and labels a click signal.
 */
#include "fiscal/emissor/windows/impressorasEmissor.h"

#include "core/windows/base/campos/vinculosCampos.h"
#include "platform/impressao/impressoras.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QValidator>

namespace {
void selecionarGuardada(QComboBox* lista, const QString& guardada)
{
    // With no stored name the selection stays as the caller set it. If several entries match, the
    // last one is selected.
    const QString alvo = guardada.trimmed().toUpper();
    for (int i = 0; i < lista->count(); ++i)
        if (!alvo.isEmpty() && lista->itemText(i).trimmed().toUpper() == alvo) lista->setCurrentIndex(i);
}
}

void preencherImpressorasEmissor(QComboBox* nfce, QComboBox* nfe, const QString& guardadaNFCe, const QString& guardadaNFe)
{
    const QStringList filas = listarImpressoras();
    for (QComboBox* lista : {nfce, nfe}) {
        lista->clear();
        lista->addItems(filas);
    }
    nfe->addItem(QString());
    // The blank entry is selected first, so a stored printer that is no longer listed shows as
    // blank rather than as another printer.
    nfe->setCurrentIndex(nfe->count() - 1);
    selecionarGuardada(nfe, guardadaNFe);
    nfce->addItem(QString());
    nfce->setCurrentIndex(nfce->count() - 1);
    selecionarGuardada(nfce, guardadaNFCe);
}

void caixaDoCampo(QLineEdit* campo, bool maiusculas)
{
    campo->setValidator(validadorDe(maiusculas ? FormatoEdicao::Maiusculas : FormatoEdicao::Minusculas, campo));
}

void RotuloClicavel::mouseReleaseEvent(QMouseEvent* e)
{
    QLabel::mouseReleaseEvent(e);
    if (e->button() == Qt::LeftButton) emit clicado();
}
