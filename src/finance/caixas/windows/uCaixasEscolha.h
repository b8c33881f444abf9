#pragma once
#include "core/windows/base/uDialogoBase.h"

#include <QString>

class QPushButton;
class TGradeConsulta;

// The register chooser. To book (somentePesquisa 0) only an open register is chosen, and it
// becomes the session's working register; a closed one is offered to be opened in the register
// list first. A lookup (somentePesquisa 1, for a register field of a record) picks any listed
// register and leaves the session's working register as it was. A user who sees a single
// register gets it without the list.
class TformCaixasEscolha : public TformDialogoBase
{
    Q_OBJECT
public:
    explicit TformCaixasEscolha(QWidget* pai = nullptr);

    int caixaRetirada = 1;   // 0: withdrawal registers are not listed
    int somentePesquisa = 0; // 1: lookup only
    int modoTroca = 0;       // kept for the callers that set it; not read
    QString ItemSelecionado;
    // The chosen register's name (empty without a choice).
    QString nomeSelecionado;

    TGradeConsulta* grade;
    QPushButton* btnConfirmar;

    // "Confirmar [F4]" on the current row.
    void confirmar();

protected:
    void showEvent(QShowEvent* e) override;

private:
    bool carregar();
};

// The chooser in lookup mode as a picker: the register's id, empty when none was chosen.
QString escolherCaixaPesquisa(QWidget* pai, bool incluirRetirada = true);
// The chooser to book money, withdrawal registers left out: the chosen register becomes the
// session's working register. Its id, empty when none was chosen.
QString escolherCaixaTrabalho(QWidget* pai);
