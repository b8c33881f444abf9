#pragma once
#include <QColor>
#include <QString>
#include <QStyledItemDelegate>

#include <functional>

class TGradeConsulta;

// How a grid shows one row by its state: its background (invalid: the grid's own) and whether
// its text is struck through.
struct AparenciaLinha
{
    QColor fundo;
    bool riscada = false;
};

// Paints each row of a grid as aparencia says for that row of the grid's model (the model's
// row also when the grid shows its rows through the in-memory filter). With selecaoAzul the
// selected row is blue with black text whatever its state; without it, the grid's own
// selection look stays.
class DelegadoCoresLinha : public QStyledItemDelegate
{
public:
    DelegadoCoresLinha(TGradeConsulta* grade, std::function<AparenciaLinha(int linha)> aparencia, bool selecaoAzul);
    // The colour of each row as a text ("#D4EDC9"; empty: the grid's own); the selected row blue.
    DelegadoCoresLinha(TGradeConsulta* grade, std::function<QString(int linha)> corDaLinha);

protected:
    void initStyleOption(QStyleOptionViewItem* opcao, const QModelIndex& indice) const override;

private:
    TGradeConsulta* m_grade;
    std::function<AparenciaLinha(int)> m_aparencia;
    bool m_selecaoAzul;
};
