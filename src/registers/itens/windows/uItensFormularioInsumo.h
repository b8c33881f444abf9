#pragma once
#include "core/windows/base/campos/camposValor.h"
#include "core/windows/base/uDialogoBase.h"

class QComboBox;
class QLineEdit;
class QPushButton;

// One ingredient of a variant: the price of the ingredient (a variant of another item) and the
// quantity used per unit. The caller sets id (the ingredient row, or a new id), precoid (the
// consuming variant) and, when editing, insumoid and quantidade; "Confirmar [F4]" checks them
// and leaves them there for the item window, which stores them with the item. A new ingredient
// starts with the price picker; closing it without a pick closes the dialog. Esc and
// "Cancelar" drop the changes.
class TformItensFormularioInsumo : public TformDialogoBase
{
    Q_OBJECT
public:
    explicit TformItensFormularioInsumo(QWidget* pai = nullptr);

    QString id;
    QString precoid;
    QString insumoid;
    double quantidade = 0;

    CampoQuantidade* edQuantidade;
    QLineEdit* edDescricao;
    QComboBox* cbPrecos;
    QPushButton* btnConfirmar;

    bool confirmar();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void preparar();
    // The active variants of the item in the drop-down, the price chosen; false on a failed read.
    bool mostrarItem(const QString& itemId, const QString& nome);

    bool m_preparado = false;
};
