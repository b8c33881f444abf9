#pragma once
#include "core/windows/base/uDialogoBase.h"

#include <QString>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class TGradeConsulta;

// Merging ("mesclar") other open documents of the same type into the current one, or copying
// ("copiar") the lines of open quotes or purchase requests into it. The opener sets
// comercioorigemid (the current document, which receives) and acao, shows it modally, then
// reads mesclagemConcluida. Each chosen document is written in one transaction (see
// funcaoComercioMesclar): a failure stops the list there, tells the user and leaves the
// window open with what was already done.
class TformComerciosMesclar : public TformDialogoBase
{
    Q_OBJECT
public:
    explicit TformComerciosMesclar(QWidget* pai = nullptr);

    QString comercioorigemid;
    QString acao;
    QString comerciotipo;
    int mesclagemConcluida = 0;

    // The show step: the current document and the candidates; false when the window must close.
    bool carregar();
    void carregarCandidatos();
    void btnConfirmarClick();
    void DesmarcarTodosClick();

    QLineEdit* edCodigo;
    QLineEdit* edIdentificacao;
    QLineEdit* edComanda;
    QLineEdit* edPessoa;
    QLineEdit* edSubtotal;
    QLabel* lbEscolha;
    TGradeConsulta* GridDestino;
    QMenu* PopDestino;
    QAction* MenuDesmarcarTodos;
    QPushButton* btnConfirmar;
    QPushButton* btnCancelar;

protected:
    void showEvent(QShowEvent* e) override;
};
