#pragma once
#include "core/windows/base/uDialogoBase.h"

#include <QString>
#include <QTimer>

class QLineEdit;
class QProgressBar;
class TGradeConsulta;

// The active people with what they owe on receivables (funcaoPessoasSaldoDevedor.h), narrowed
// by name, nickname or CPF/CNPJ as the user types; opens a person's trade and prints the list.
class TformPessoasSaldoDevedor : public TformDialogoBase
{
    Q_OBJECT
public:
    explicit TformPessoasSaldoDevedor(QWidget* pai = nullptr);

    // The list's query without the name filter, once loaded (empty before).
    QString SQLBase;

    QLineEdit* edPesquisa;
    TGradeConsulta* grade;

    void carregar();
    void filtrar();
    void detalhar();
    void imprimir();

protected:
    bool aoPrimeiraExibicao() override;

private:
    QProgressBar* m_progresso;
    QTimer m_espera;
    QString m_filtroAplicado;
};
