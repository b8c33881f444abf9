#pragma once
#include "core/windows/base/uDialogoBase.h"
#include "sales/relatorios/funcaoRelatorioComissoes.h"

class QDateEdit;
class QTabWidget;
class TGradeConsulta;

// The commission of each employee over a period, on three pages: on entries, on items and
// the share of the service fees. The sales search opens it with its two dates.
class TformComerciosRelatorioComissoes : public TformDialogoBase
{
    Q_OBJECT
public:
    explicit TformComerciosRelatorioComissoes(QWidget* pai = nullptr);

    QDateEdit* dataInicial;
    QDateEdit* dataFinal;
    QTabWidget* paginas;
    TGradeConsulta* gradeLancamentos;
    TGradeConsulta* gradeItens;
    TGradeConsulta* gradeTaxas;

    // The three queries, in the order entries, lines, service fees.
    void carregar();
    // The generic report of the active page.
    void imprimir();

protected:
    bool aoPrimeiraExibicao() override;

private:
};
