#pragma once
#include <QString>
#include <QStyledItemDelegate>

#include <functional>

class QLineEdit;
class TGradeConsulta;

// Pieces shared by the windows of a person's account: the credit-sale ledger, the settlement
// of several entries, the prepaid balance and the person's trade.

// Paints each row of a grid with the colour corDaLinha gives it ("#D4EDC9"; empty: the
// grid's own); the selected row blue with black text.
class DelegadoCoresLinha final : public QStyledItemDelegate
{
public:
    DelegadoCoresLinha(TGradeConsulta* grade, std::function<QString(int linha)> corDaLinha);

protected:
    void initStyleOption(QStyleOptionViewItem* opcao, const QModelIndex& indice) const override;

private:
    TGradeConsulta* m_grade;
    std::function<QString(int)> m_cor;
};

// The person picker; the picked id (empty when cancelled).
QString escolherPessoaConta(QWidget* pai);
// The picker for the window's person: a pick becomes *pessoaid and its name shows in nome.
// False, nothing changed, when none was picked.
bool trocarPessoaConta(QWidget* pai, QString* pessoaid, QLineEdit* nome);

// The generic report of a grid's rows.
void imprimirGradeConta(QWidget* pai, const QString& titulo, TGradeConsulta* grade,
                        const QString& campoTotalMoeda = QString(), const QString& rodape = QString());
