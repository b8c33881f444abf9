#pragma once
#include "core/windows/base/uDialogoBase.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

// The additional-information texts of an NF-e, shown filled and edited before the document
// goes out. "Continuar" makes each text one line for the invoice; "Cancelar" stops the
// emission; Esc keeps the texts as they were.
class TformFiscalDadosAdicionais : public TformDialogoBase
{
    Q_OBJECT
public:
    explicit TformFiscalDadosAdicionais(QWidget* pai = nullptr);

    bool cancelado = false;
    // The emission's texts (infCpl and infAdFisco): read by the caller, replaced on Continue.
    QString informacoesComplementares;
    QString informacoesFisco;
    // The document INI whose NFRef001 refNFe the "Chave Referência" link edits.
    QString arquivoIni;

    QTabWidget* paginas;
    QPlainTextEdit* ed_InfoCpl;
    QPlainTextEdit* edInfAdFisco;
    QLabel* lbChaveReferencia;
    QPushButton* btnSalvar;
    QPushButton* btnExcluir;

    void continuar();
    void cancelar();
    void editarChaveReferencia();

protected:
    void showEvent(QShowEvent* e) override;
};
