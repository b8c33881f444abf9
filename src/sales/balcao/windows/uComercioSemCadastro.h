#pragma once
#include "core/records/registroBuffer.h"
#include "core/windows/base/campos/camposValor.h"
#include "core/windows/base/uDialogoBase.h"

#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

// The small editor of one line of a document: a line that is not in the item register (a new
// id), or the details of an existing line (its id): description, quantity, prices, commission
// and, for the administrator, the selling employee. Nothing is written before "Confirmar [F5]";
// Esc and "Cancelar [ESC]" leave the row as it was. The opener shows it modally and reloads its
// lines and totals afterwards.
class TformComercioSemCadastro : public TformDialogoBase
{
    Q_OBJECT
public:
    explicit TformComercioSemCadastro(QWidget* pai = nullptr);

    QString id;
    QString comercioid;

    RegistroBuffer& linha() { return m_linha; }
    // Line totals from the boxes (quantity rounded to 3 places first); unreadable boxes leave
    // the totals as they were.
    void calcularTotais();
    // "Confirmar [F5]": stores the line and closes; false when refused or not written (told).
    bool btnConfirmarClick();
    // The employee label: only the administrator picks another seller.
    void lbFuncionarioClick();

    QLineEdit* edDescricao;
    CampoQuantidade* edQuantidade;
    CampoMoeda* edCompraUnitario;
    CampoMoeda* edCompraTotal;
    CampoMoeda* edVendaUnitario;
    CampoMoeda* edVendaTotal;
    CampoMoeda* edComissao;
    QLabel* lbPrecoId;
    QLabel* lbDataInclusao;
    QLabel* lbFuncionario;
    QPushButton* btnConfirmar;
    QPushButton* btnCancelar;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void exibirFuncionario();

    RegistroBuffer m_linha;
};
