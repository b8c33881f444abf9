#pragma once
#include "core/windows/base/uDialogoBase.h"
#include "modules/servicos/atendimentos/funcaoHorarios.h"

class QAction;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class TGradeConsulta;

// The board view: the slots of one board for one weekday and one shift, where people and
// professionals are booked into the vacancies, slots are freed, deleted, added by hand or
// generated in one run, and the list is printed. Every change is stored at once.
//
// The opener sets quadroid, the board's name into edQuadro and its description into
// lbDescricao, and shows the window modally. It opens on today's weekday and the shift of the
// current time.
class TformHorarios : public TformDialogoBase
{
    Q_OBJECT
public:
    explicit TformHorarios(QWidget* pai = nullptr);

    QString quadroid;

    QLineEdit* edQuadro;
    QLabel* lbDescricao;
    QButtonGroup* grupoTurno;      // ids: Turno
    QButtonGroup* grupoDiaSemana;  // ids: 0 Sunday .. 6 Saturday
    TGradeConsulta* ExibeDados;
    QPushButton* bntMarcar;
    QPushButton* bntLivre;
    QPushButton* bntGerar;
    QPushButton* bntNovo;
    QPushButton* bntApagar;
    QPushButton* bntRelatorios;
    QAction* acImprimir;

    int diaSelecionado() const; // semanadia, 1 to 7
    Turno turnoSelecionado() const;

    // The slots of the chosen day and shift; manterId stays the current row when listed.
    void carregarQuadro(const QString& manterId = QString());
    // "Marcar" and a double click: a free slot gets a person, then a professional.
    void marcar();
    // "Livre": the slot loses its person and professional.
    void liberar();
    // The delete button: only a free slot is deleted.
    void apagar();
    // The new-slot button: the slot window for a new slot of this board.
    void novoHorario();
    // "Gerar Quadros": the generator for this board, then the list again.
    void gerarQuadros();
    // "Imprimir..." of "Relatórios": the list as the generic report.
    void imprimir();

    void done(int resultado) override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    QMenu* m_menuRelatorios;
    bool m_preparado = false;
};
