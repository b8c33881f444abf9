#pragma once
#include <QDialog>
#include <QStringList>

#include <functional>

class QPlainTextEdit;
class QPushButton;
class QTimer;

// Online orders waiting for the counter, up to ten, newest first: a tall always-on-top window
// at the right edge of the screen, one panel per order with its receipt text and "Aceitar" and
// "Recusar", and a reminder sound every 10 s. Accepting opens the order and queues its
// production tickets; refusing cancels it, and "Recusar todos da mesa" cancels every order
// waiting on that order's tab at once. Each click changes the order only while it still
// waits (pendentesZambrel.h); the list is read again after it and the window closes when no
// order is left.
class TformPedidosPendentes : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kPaineis = 10;

    TformPedidosPendentes(std::function<bool()> somAtivo, std::function<void(const QString&)> tocarSom,
                          QWidget* parent = nullptr);

    // Reads the list again (on every show and after every accept or refuse).
    void btnCarregarPedidosClick();
    void aceitarPedido(int posicao);
    void recusarPedido(int posicao);
    // Refuses every order waiting on the tab of slot k's order, with one reason.
    void recusarPedidosDaMesa(int posicao);
    // The order of slot k (1 to 10) and the caption of its panel; empty when unused.
    QString pedidoId(int posicao) const;
    QStringList titulos() const;
    void TimerSomTimer();
    bool somLigado() const;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void alterarStatus(int posicao, int statusNovo);
    void expandir(int posicao);

    std::function<bool()> m_somAtivo;
    std::function<void(const QString&)> m_tocarSom;
    QWidget* CategoryPanelGroup1 = nullptr;
    QWidget* m_paineis[kPaineis] = {};
    QPushButton* m_cabecalhos[kPaineis] = {};
    QWidget* m_corpos[kPaineis] = {};
    QPlainTextEdit* m_memos[kPaineis] = {};
    QString m_pedidoIds[kPaineis];
    QTimer* TimerSom = nullptr;
};
