#pragma once
#include "core/windows/base/uDialogoBase.h"

#include <QString>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class TGradeConsulta;

// One person's trade: the documents of a period by status, the lines and entries of the current
// document, and the person's open debt; documents are opened or their receipt printed, lines
// and entries edited, entries settled one at a time or all receivables at once.
class TformComerciosPorPessoa : public TformDialogoBase
{
    Q_OBJECT
public:
    explicit TformComerciosPorPessoa(QWidget* pai = nullptr);

    QString pessoaid;
    int comerciotipo = 0;

    QDateEdit* datainicial;
    QDateEdit* datafinal;
    QCheckBox* checkAberta;
    QCheckBox* checkFinalizada;
    QCheckBox* checkCanceladas;
    QLineEdit* edNome;
    QLineEdit* edDocfin;
    TGradeConsulta* gradeComercios;
    TGradeConsulta* gradeItens;
    TGradeConsulta* gradeLancamentos;
    QLabel* lbtotaldebitopessoa;

    void btnCarregar();
    void carregarPessoa();
    void calcularDebito();
    void quitar();
    void abrirComercio();
    void imprimirCupom();
    void editarItem();
    void quitarLancamento();
    void editarLancamento();
    void excluirLancamento();
    void relatorioA4();
    // Shows the lines and entries of the current document.
    void filtrarDetalhes();

protected:
    bool aoPrimeiraExibicao() override;

private:
    void trocar();
    QList<int> statusMarcados() const;
    bool m_carregando = false;
};
