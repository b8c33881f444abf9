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
    // The longest wait for the PDF's answer (the emitter's 100, 200, 300 and 3000 ms); tests
    // lengthen it.
    int esperaPDFMs = 3600;

    // "Enviar Carta para SEFAZ".
    void enviarCarta();
    // One tick of Timer1: the answer, its message and, on 135, the PDF.
    void verificarResposta();
    // "Imprimir Evento (PDF)". The PDF's answer is awaited on a task of the pool: the window
    // stays free and can be closed, sending and printing wait for the answer (theirs would be
    // taken for it), and the PDF opens, or its absence is told, when the wait ends, also after
    // the window was closed.
    void imprimirEvento();
    // "Consultar no Portal da Nota Fiscal Eletrônica...".
    void consultarPortal();

    void done(int resultado) override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    // The PDF's command and its wait; retomarConsulta: the polling of Timer1 goes on after it.
    void pedirPDF(bool retomarConsulta);
    void marcarAguardandoPDF(bool aguardando);
    bool m_aguardandoPDF = false;
};
