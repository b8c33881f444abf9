#pragma once
#include "core/windows/base/uDialogoBase.h"
#include "sales/relatorios/funcaoItensMaisNegociados.h"

#include <QList>

class QAction;
class QButtonGroup;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QMenuBar;
class TGradeConsulta;

// The priced items sold in a period ranked by quantity, with their totals and profit, cut to a
// top 10 to 100 when asked, searched over the loaded rows, charted and printed.
class TformItensMaisNegociados : public TformDialogoBase
{
    Q_OBJECT
public:
    explicit TformItensMaisNegociados(QWidget* pai = nullptr);

    QString imovelid, pessoaid, funcionarioid;

    QDateEdit* dataInicial;
    QDateEdit* dataFinal;
    QComboBox* edCategoria;
    QLineEdit* edPesquisa;
    QLineEdit* edFabricante;
    QButtonGroup* grupoLimite;  // 0 "Todos" .. 4 "Top 100"
    QButtonGroup* grupoGrafico; // 0 "Quantidade", 1 "Valor de Venda"
    TGradeConsulta* grade;
    QMenuBar* menu;
    QAction* acaoImovel;
    QAction* acaoPessoa;
    QAction* acaoFuncionario;

    void carregar();
    // The search over the loaded rows.
    void aplicarPesquisa();
    // The rows of the model shown now, in order.
    QList<int> linhasMostradas() const;
    void verGrafico();
    void imprimir();

protected:
    void showEvent(QShowEvent* e) override;
    void done(int resultado) override;

private:
    void escolherPessoa(bool funcionario);
    void filtrarPorImovel();
    bool m_mostrado = false;
};
