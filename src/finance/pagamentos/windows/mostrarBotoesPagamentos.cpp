/*
 * Applies a window's stored button settings to its payment buttons and keeps each one's way of
 * paying as a dynamic property. mostrarBotoesPagamentos writes that property and tagBotaoPagamento
 * reads it back, so the button itself carries the state between them.
 */
#include "finance/pagamentos/windows/mostrarBotoesPagamentos.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QWidget>

namespace {
const char* const kPropriedadeTag = "tagPagamento";
const char* const kLegendaOriginal = "legendaOriginal";
}

int tagBotaoPagamento(const QAbstractButton* botao)
{
    // Without a button the local way is assumed; a button not yet set up has no property and reads
    // as 0.
    return botao ? botao->property(kPropriedadeTag).toInt() : kTagPagamentoLocal;
}

void mostrarBotoesPagamentos(QWidget* janela, int tipo)
{
    if (!janela) return;
    const QHash<QString, BotaoPagamento> botoes = lerBotoesPagamentos(janela->objectName(), tipo);
    int posicao = 0;
    for (const QString& nome : botoesPagamentos()) {
        // The window's own button: a dialog open over it may have one of the same name.
        QAbstractButton* b = nullptr;
        for (QAbstractButton* c : janela->findChildren<QAbstractButton*>(nome))
            if (c->window() == janela) b = c;
        if (!b) continue;
        const BotaoPagamento c = botoes.value(nome);
        b->setProperty(kPropriedadeTag, c.tag);
        b->setVisible(c.visivel);
        if (nome == QLatin1String("btnPOS")) {
            // Saved once, so that a second call does not take "Stone [F7]" for the original
            // caption.
            if (!b->property(kLegendaOriginal).isValid()) b->setProperty(kLegendaOriginal, b->text());
            // Undoes the wider minimum left by an earlier MercadoPago setting.
            b->setMinimumWidth(0);
            if (c.tag == kTagPagamentoStone) {
                b->setText(QStringLiteral("Stone [F7]"));
            } else if (c.tag == kTagPagamentoMercadoPago) {
                b->setText(QStringLiteral("MercadoPago [F7]"));
                b->setMinimumWidth(150);
            } else {
                b->setText(b->property(kLegendaOriginal).toString());
            }
        }
        if (!c.visivel) continue;
        // The shown buttons in their fixed order, before any other widget of their row.
        auto* linha = b->parentWidget() ? qobject_cast<QBoxLayout*>(b->parentWidget()->layout()) : nullptr;
        // The position advances for shown buttons that sit in a box layout: with the second of
        // three hidden, the first and third land at 0 and 1.
        if (linha && linha->indexOf(b) >= 0) {
            linha->removeWidget(b);
            linha->insertWidget(posicao++, b);
        }
    }
}
