#pragma once
#include "core/data/filtroSQL.h"
#include "core/reports/funcaoRelatorio.h"
#include "core/windows/base/uDialogoBase.h"
#include "finance/lancamentos/funcaoLancamentosBalanco.h"

class QAction;
class QLabel;
class QLineEdit;
class TGradeConsulta;

// The balance sheet of the entries list's current filter (condicoes, set by the opener): sums
// per category or payment form and operation, the totals, print, spreadsheet copy and chart.
class TformLancamentosBalanco : public TformDialogoBase
{
    Q_OBJECT
public:
    explicit TformLancamentosBalanco(QWidget* pai = nullptr);

    FiltroSQL condicoes;

    TGradeConsulta* grade;
    QLabel* lbCredito;
    QLabel* lbDebito;
    QLabel* lbDiferenca;
    QLabel* lbReceber;
    QLabel* lbPagar;
    QAction* acaoCategoria;
    QAction* acaoFormaPagamento;

    // Runs the query of the grouping checked and shows the totals.
    void carregar();
    const TotaisBalanco& totais() const { return m_totais; }
    // "Agrupamento": a click checks the item and unchecks the other; the checked one unchecks.
    void agrupar(QAction* item);
    void imprimir();
    void copiarPlanilha();
    void grafico();

protected:
    bool aoPrimeiraExibicao() override;

private:
    TotaisBalanco m_totais;
};

// The monthly gross-revenue report of an individual micro-entrepreneur: a fill-in form whose
// texts print as typed through relatorios/RelatorioMensalMEI.html.
class TformRelatorioMensalMEI : public TformDialogoBase
{
    Q_OBJECT
public:
    explicit TformRelatorioMensalMEI(QWidget* pai = nullptr);

    QLineEdit* CNPJ;
    QLineEdit* Razao;
    QLineEdit* Periodo;
    QLineEdit* localdata;
    QList<QLineEdit*> valores; // valor1 .. valor10

    // Fills the header from the selected company (an error is told; the form opens anyway).
    void preencher(const QDate& hoje);
    // The report of the typed texts; false with the reason in erro.
    bool montarRelatorio(RelatorioPronto* r, QString* erro);
    // "Imprimir": the preview.
    void imprimir();
};
