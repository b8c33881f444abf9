#pragma once
#include "core/windows/base/uDialogoBase.h"

#include <QHash>
#include <QString>

class QCheckBox;
class QPushButton;
class QTabWidget;

// The payment-button settings of one window and kind of document: a check box per key of its
// botoes.ini section (the box's name is the key), on the pages "Básico", "TEF PayGO", "Stone"
// and "MercadoPago". The editor's rules (funcaoBotoesPagamentos) run after every click.
// "Aplicar Configurações [F4]" writes the 24 keys and closes; Esc or "Cancelar [ESC]" close
// without writing. The opener then applies the section to its window again.
class TformConfigBotoesPagamentos : public TformDialogoBase
{
    Q_OBJECT
public:
    explicit TformConfigBotoesPagamentos(QWidget* pai = nullptr);

    QString formulario; // the objectName of the window whose buttons are edited
    int tipo = 0;

    QTabWidget* paginas;
    QPushButton* btnAplicar;
    QPushButton* btnCancelar;
    QCheckBox* caixa(const QString& chave) const { return m_caixas.value(chave); }

    void aplicar();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void aplicarRegras();
    QHash<QString, QCheckBox*> m_caixas;
};

// The editor for the payment buttons of janela (its objectName names the section) for
// documents of tipo, shown modally.
void editarBotoesPagamento(QWidget* janela, int tipo);
