#pragma once
#include "core/windows/base/uDialogoBase.h"
#include "sales/relatorios/funcaoComerciosRelatorios.h"

class QAction;
class QButtonGroup;
class QDateEdit;
class QMenuBar;
class QRadioButton;
class TGradeConsulta;

// The finalised documents of one type of the selected company totalled by hour, day, month,
// year, person or employee over a period, charted and printed, and the hour-by-hour chart of
// each item's sales.
class TformComerciosRelatorios : public TformDialogoBase
{
    Q_OBJECT
public:
    explicit TformComerciosRelatorios(QWidget* pai = nullptr);

    QString tipo; // "0", "1", "4" or "5"
    QString titulo;
    QString imovelid;

    QDateEdit* dataInicial;
    QDateEdit* dataFinal;
    QButtonGroup* grupoAgrupamento; // 0 "Hora" .. 5 "Funcionário"
    QRadioButton* rbPessoa;
    TGradeConsulta* grade;
    QMenuBar* menu;
    QAction* acaoImovel;

    AgrupamentoComercios agrupamento() const;
    // A grouping chosen: its period up to today unless the user set the dates, then the query.
    void escolherAgrupamento(int indice);
    void carregar();
    void grafico();
    void imprimir();
    void itensPorHorario();

protected:
    void showEvent(QShowEvent* e) override;

private:
    int tipoNumero() const { return tipo.toInt(); }
    void filtrarPorImovel();
    bool m_mostrado = false;
    bool m_periodoDigitado = false;   // a date set by the user
    bool m_periodoPelaEscolha = false; // the dates being set by a grouping
};
