#pragma once
#include "core/windows/base/uDialogoBase.h"
#include "sales/impressao/funcaoImpressoraCupom.h"

#include <QFont>
#include <QString>

#include <functional>

class QComboBox;
class QGroupBox;
class QLabel;
class QSlider;
class QTextEdit;

// A text generator of the thermal print window: given the width W and the print option, the
// whole text. Called again whenever the width changes.
using TFuncaoGerarTexto = std::function<QString(int largura, const QString& opcaoimpressao)>;

// Prints any plain text of W columns on a thermal printer, with the settings of its origin in
// config.ini. The text is ready (textoSimplesDireto) or built by the opener's generator
// (funcaoGerarTexto), built again whenever W changes. A print that cannot go out (no printer,
// a refused or stopped queue) is told, and the window stays open to try again.
class TformImpressaoTermica : public TformDialogoBase
{
    Q_OBJECT
public:
    explicit TformImpressaoTermica(QWidget* pai = nullptr);

    QString OrigemID;
    QString textoSimplesDireto;
    TFuncaoGerarTexto funcaoGerarTexto;
    QString tipoImpressao;
    int tamanhoColunaImpressao = kColunasCupomPadrao;
    int impressorapadrao = -1;

    QTextEdit* memoImpressao;
    QLabel* lbImpressora;
    QGroupBox* grupoConfiguracoes;
    QGroupBox* grupoPreVisualizacao;
    QSlider* sliderColunas;
    QComboBox* cmbMargens;

    void btnCarregarImpressoraPadraoClick();
    void btnGerarImpressaoClick();
    // Prints and closes; false (window left open, user told) when it could not print.
    bool btnImprimirClick();
    void btnEscolherImpressoraClick();
    void btnEscolherFonteClick();
    void btnColocarMargensClick();
    void gerarPDF();

    QString nomeImpressora() const { return m_impressora; }
    QString ultimoErro() const { return m_erro; }

protected:
    void showEvent(QShowEvent* e) override;
    void done(int resultado) override;

private:
    QString m_impressora;
    QString m_erro;
    QFont m_fonte;
    bool m_carregado = false;
    bool m_carregando = false;
};
