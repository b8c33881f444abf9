#pragma once
#include "core/text/formato/formatoEdicao.h"

#include <QHash>
#include <QStyledItemDelegate>

class QTableView;

// Shows chosen columns of a grid (by field, wherever the layout puts them) in the Brazilian
// mask the record windows use for them, so a grid reads a document or a phone as the form does.
class DelegadoMascara : public QStyledItemDelegate
{
    Q_OBJECT
public:
    DelegadoMascara(QHash<QString, Mascara> campos, QTableView* grade);

    // The text shown for a stored value: a CPF or CNPJ through formatarCNPJCPF, a phone of 10 or
    // 11 digits in its mask; any other text as stored.
    static QString texto(Mascara mascara, const QString& valor);

protected:
    void initStyleOption(QStyleOptionViewItem* opcao, const QModelIndex& indice) const override;

private:
    QHash<QString, Mascara> m_campos;
    QTableView* m_grade;
};
