#pragma once
#include "core/windows/base/uDialogoBase.h"

class QAction;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The automatic service fee of the selected company (a fixed amount or a percentage, on every
// sale or only on order-tab sales) and its cover charge. "Salvar [F4]" (or F5) writes the
// three settings and refreshes the session at once (funcaoComercioTaxaServico), so the next
// recalculation of any sale uses them; Esc closes without saving. The opener checks the
// right "Configurar Taxa de Serviço".
class TformComerciosTaxaServico : public TformDialogoBase
{
    Q_OBJECT
public:
    explicit TformComerciosTaxaServico(QWidget* pai = nullptr);

    enum { TipoFixo = 0, TipoPorcentagem = 1 };

    void carregar();
    void MenuCouvertClick();
    // False when the value was refused or nothing could be written (the window stays).
    bool btnSalvarClick();

    QButtonGroup* GrupoTipo;
    QLineEdit* edValor;
    QCheckBox* checkComandas;
    QLineEdit* edCouvert;
    QLabel* lbCouvert;
    QAction* MenuCouvert;
    QLabel* lbTipo;
    QLabel* lbCalculo;
    QPushButton* btnSalvar;
    QPushButton* btnCancelar;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* alvo, QEvent* e) override;

private:
    void mostrarCouvert(bool mostrar);
};

// Whether a key typed into a fee box is taken: digits, one comma, backspace and tab; once three
// characters follow the comma only backspace and tab (so the box can still be corrected).
bool teclaAceitaTaxaServico(const QString& textoAtual, int tecla, const QString& texto);
