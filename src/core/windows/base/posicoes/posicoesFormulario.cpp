#include "core/windows/base/posicoes/posicoesFormulario.h"

#include "core/settings/funcaoPosicoes.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>

#include <algorithm>

namespace {
constexpr QSize kTelaMenor{1366, 768};
// Room for a taskbar or panel, and for a title bar with the window's borders.
constexpr int kBarraTarefas = 48;
constexpr int kBarraTitulo = 32;
constexpr int kBorda = 8;
}

void salvarPosicaoFormulario(QWidget* janela)
{
    if (!janela || janela->objectName().isEmpty()) return;
    QString estado;
    QRect r = janela->geometry();
    if (janela->isMinimized()) {
        r = janela->normalGeometry();
    } else if (janela->isMaximized()) {
        estado = QStringLiteral("wsMaximized");
        if (janela->normalGeometry().isValid()) r = janela->normalGeometry();
    } else {
        estado = QStringLiteral("wsNormal");
    }
    gravarPosicao(janela->objectName(), r.width(), r.height(), r.x(), r.y(), estado);
}

void carregarPosicaoFormulario(QWidget* janela, bool limite)
{
    if (!janela || janela->objectName().isEmpty()) return;
    const PosicaoAplicavel a = posicaoAplicavel(lerPosicaoGravada(janela->objectName()), limite);
    const QRect atual = janela->geometry();
    if (a.largura || a.altura || a.esquerda || a.topo)
        janela->setGeometry(a.esquerda.value_or(atual.x()), a.topo.value_or(atual.y()),
                            a.largura.value_or(atual.width()), a.altura.value_or(atual.height()));
    if (a.maximizada) {
        if (*a.maximizada)
            janela->setWindowState(janela->windowState() | Qt::WindowMaximized);
        else
            janela->setWindowState(janela->windowState() & ~Qt::WindowMaximized);
    }
}

QSize tamanhoMaximoJanela()
{
    return {kTelaMenor.width() - 2 * kBorda, kTelaMenor.height() - kBarraTarefas - kBarraTitulo - kBorda};
}

void limitarATela(QWidget* janela, QSize desejado)
{
    if (!janela) return;
    QSize maximo = tamanhoMaximoJanela();
    const QScreen* tela = janela->screen() ? janela->screen() : QGuiApplication::primaryScreen();
    if (tela) {
        // The frame's real size is known only once the window is on screen.
        const QSize frame = janela->isVisible() ? janela->frameGeometry().size() - janela->geometry().size()
                                                : QSize(2 * kBorda, kBarraTitulo + kBorda);
        maximo = maximo.boundedTo(tela->availableGeometry().size() - frame);
    }
    janela->resize(desejado.boundedTo(maximo));
}

int larguraDoTitulo(const QWidget* janela)
{
    if (!janela || janela->windowTitle().isEmpty()) return 0;
    QFont fonte = janela->font();
    fonte.setBold(true);
    if (fonte.pointSizeF() > 0) fonte.setPointSizeF(fonte.pointSizeF() + 2);
    else fonte.setPixelSize(fonte.pixelSize() + 3);
    // The icon and the buttons of the bar, with its margins.
    constexpr int kBotoesTitulo = 120;
    return QFontMetrics(fonte).horizontalAdvance(janela->windowTitle()) + kBotoesTitulo;
}

void manterNaTela(QWidget* janela)
{
    if (!janela || !janela->isWindow()) return;
    const QScreen* tela = janela->screen() ? janela->screen() : QGuiApplication::primaryScreen();
    if (!tela) return;
    const QRect livre = tela->availableGeometry();
    const QRect f = janela->frameGeometry();
    int x = f.x(), y = f.y();
    if (f.right() > livre.right()) x -= f.right() - livre.right();
    if (f.bottom() > livre.bottom()) y -= f.bottom() - livre.bottom();
    x = std::max(x, livre.left());
    y = std::max(y, livre.top());
    if (x != f.x() || y != f.y()) janela->move(x, y);
}

namespace {
// Scrolls up and down only: never narrower than its content with the vertical bar beside it, so
// a window holding it is as wide as its fields need, and a field past the right edge shows as
// a window too wide for the screen instead of hiding behind a horizontal bar.
class AreaRolavelVertical final : public QScrollArea
{
public:
    using QScrollArea::QScrollArea;
    QSize minimumSizeHint() const override { return comLarguraDoConteudo(QScrollArea::minimumSizeHint()); }
    QSize sizeHint() const override { return comLarguraDoConteudo(QScrollArea::sizeHint()); }

private:
    QSize comLarguraDoConteudo(QSize s) const
    {
        if (const QWidget* w = widget())
            s.setWidth(std::max(s.width(), w->minimumSizeHint().width() + verticalScrollBar()->sizeHint().width() +
                                               2 * frameWidth()));
        return s;
    }
};
}

QScrollArea* areaRolavel(QWidget* conteudo, QWidget* pai)
{
    auto* area = new AreaRolavelVertical(pai);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setWidget(conteudo);
    return area;
}
