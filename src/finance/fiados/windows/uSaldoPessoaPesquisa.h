#pragma once
#include "core/windows/base/uDialogoBase.h"

#include <QString>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QTabWidget;
class QWidget;
class TGradeConsulta;

// A customer's prepaid balance: the recharges and consumptions of a period, the items bought,
// the four balance figures; recharges, direct consumptions, a new sale, edits and prints.
class TformSaldoPessoaPesquisa : public TformDialogoBase
{
    Q_OBJECT
public:
    explicit TformSaldoPessoaPesquisa(QWidget* pai = nullptr);

    QString pessoaid;
    int operacao = 6;
    // Opened from the balance form: only the figures and lists, no buttons.
    bool ocultarBotoes = false;

    QLineEdit* edPessoa;
    QDateEdit* datainicial;
    QDateEdit* datafinal;
    QCheckBox* checkRecargas;
    QCheckBox* checkConsumos;
    QTabWidget* abas;
    TGradeConsulta* gradeLancamentos;
    TGradeConsulta* gradeItens;
    QLabel* lbSaldoTotal;
    QLabel* lbSaldoUsado;
    QLabel* lbSaldoRestante;
    QLabel* lbLimite;

    void carregar();
    void recarregar();
    void consumoDireto();
    void novaVenda();
    void editar();
    void excluir();
    void relatorio();

protected:
    bool aoPrimeiraExibicao() override;

private:
    void abrirFormulario(int operacao, int modo);
    bool m_carregarLigado = false;
    QList<QWidget*> m_paineisBotoes;
};
