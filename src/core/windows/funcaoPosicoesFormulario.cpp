/*
 * Saves and restores a window's size, position and maximized state under its object name; a window
 * without a name is skipped both ways.
 */
#include "core/windows/funcaoPosicoesFormulario.h"

#include "core/funcaoPosicoes.h"

#include <QWidget>

void salvarPosicaoFormulario(QWidget* janela)
{
    if (!janela || janela->objectName().isEmpty()) return;
    QString estado;
    // Size without the frame and position with it, as resize() and move() take them.
    QRect r = janela->geometry();
    QPoint pos = janela->pos();
    if (janela->isMinimized()) {
        // The state stays empty for a minimized window.
        r = janela->normalGeometry();
    } else if (janela->isMaximized()) {
        estado = QStringLiteral("wsMaximized");
        if (janela->normalGeometry().isValid()) r = janela->normalGeometry();
    } else {
        estado = QStringLiteral("wsNormal");
    }
    if (janela->isMinimized() || janela->isMaximized()) pos = r.topLeft();
    gravarPosicao(janela->objectName(), r.width(), r.height(), pos.x(), pos.y(), estado);
}

void carregarPosicaoFormulario(QWidget* janela, bool limite)
{
    if (!janela || janela->objectName().isEmpty()) return;
    const PosicaoAplicavel a = posicaoAplicavel(lerPosicaoGravada(janela->objectName()), limite);
    // A missing half keeps its current value: a width of 800 alone turns 640x480 into 800x480.
    if (a.largura || a.altura) janela->resize(a.largura.value_or(janela->width()), a.altura.value_or(janela->height()));
    if (a.esquerda || a.topo) janela->move(a.esquerda.value_or(janela->x()), a.topo.value_or(janela->y()));
    // Three cases: no value leaves the state alone, true adds the maximized flag, false removes
    // it.
    if (a.maximizada) {
        if (*a.maximizada)
            janela->setWindowState(janela->windowState() | Qt::WindowMaximized);
        else
            janela->setWindowState(janela->windowState() & ~Qt::WindowMaximized);
    }
}
