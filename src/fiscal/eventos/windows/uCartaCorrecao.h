#pragma once
#include "core/windows/base/uDialogoBase.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTimer;

// The correction letter of an authorised NF-e: the text and the event's fields, the event file
// and its command to the emitter, the answer, and on a registered event its PDF. Needs the
// right "Emitir Eventos Fiscais". Nothing is stored in the database.
class TformCartaCorrecao : public TformDialogoBase
{
    Q_OBJECT
public:
    explicit TformCartaCorrecao(QWidget* pai = nullptr);

    QString caminhoCorrecao; // the event file of the last send

    QTabWidget* paginas;
    QWidget* paginaCarta;
    QWidget* paginaResultado;
    QPlainTextEdit* xCorrecao;
    QLineEdit* idLote;
    QLineEdit* cOrgao;
    QLineEdit* CNPJ;
    QLineEdit* chNFe; // preset by the caller, or empty
    QLineEdit* dhEvento;
    QLineEdit* tpEvento;
    QLineEdit* nSeqEvento;
    QLineEdit* versaoEvento;
    QPlainTextEdit* Resultado;
    QLabel* lbPortal;
    QPushButton* btnImprimirEvento;
    QPlainTextEdit* ENTRADA; // hidden: the command line written
    QPushButton* btnSalvar;
    QPushButton* btnFecharJanela;
    QTimer* Timer1;

    // "Enviar Carta para SEFAZ".
    void enviarCarta();
    // One tick of Timer1: the answer, its message and, on 135, the PDF.
    void verificarResposta();
    // "Imprimir Evento (PDF)".
    void imprimirEvento();
    // "Consultar no Portal da Nota Fiscal Eletrônica...".
    void consultarPortal();

    void done(int resultado) override;

protected:
    void showEvent(QShowEvent* e) override;
};
