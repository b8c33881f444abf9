#pragma once
#include "core/windows/base/uDialogoBase.h"
#include "finance/pagamentos/stone/funcaoStone.h"

#include <QList>

class QComboBox;
class QPushButton;
class QTableWidget;

// The account's orders on Stone's core API, one page of 30 at a time, with manual status
// changes of a pending order.
class TformStonePedidos : public TformDialogoBase
{
    Q_OBJECT
public:
    explicit TformStonePedidos(QWidget* pai = nullptr);

    QComboBox* cbStatus;
    QTableWidget* grade;
    QPushButton* btnFiltrar;
    QPushButton* btnCancelarPedido;
    QPushButton* btnRegistrarFalha;
    QPushButton* btnMarcarPago;
    int FCurrentPage = 1;

    // False after telling the error (the window stays open).
    bool carregar();
    void alterarStatus(const QString& status);
    const QList<PedidoStone>& pedidos() const { return FPedidos; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    QList<PedidoStone> FPedidos;
    bool m_carregado = false;
};
