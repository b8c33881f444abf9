#pragma once
#include "core/windows/base/uDialogoBase.h"
#include "sales/impressao/funcaoCupomTexto.h"
#include "sales/impressao/funcaoImpressoraCupom.h"

#include <QFont>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QSlider;

// What the ticket window tells when no line of the sale goes to a production place.
inline constexpr const char* kSemItensParaProducao =
    "Nenhum item desta venda tem local de produção para enviar.\r\r"
    "Informe o local de produção no cadastro do item para que o pedido seja impresso.";

// The receipt window: one sale's text (the non-fiscal receipt or its production tickets), the
// printer, font, width, margin and display options of each kind of print, printing, the PDF and
// the clipboard. It works fully without being shown: an opener that prints at once sets the
// fields, runs aoMostrar (the show step), then btnImprimirClick (a receipt) or
// btnImprimirProducaoAutomaticoClick (every place's ticket) and reads the answer.
//
// Tickets walk the sale's production places; each place prints on its own printer with its own
// settings (stored under the place's id by the place register). A ticket of the new lines
// reserves them through the rows every sender shares (funcaoImpressoesProducao.h) just before it
// goes, so a line a server reserved after this window read the sale is left to the server. Only the lines
// of a ticket that the print system took are marked printed, as soon as it took them: a place
// without a printer or whose print failed keeps its lines for the next send, and the failures
// are told when the walk ends.
class TformComerciosCupom : public TformDialogoBase
{
    Q_OBJECT
public:
    explicit TformComerciosCupom(QWidget* pai = nullptr);

    // Set by the opener.
    QString comercioid;
    QString tipodeimpressao = kImpressaoCupom;
    QString OrigemID;
    QString personalizadocabecalho;
    QString personalizadorodape;
    int ocultarfuncionario = 0;
    double total = 0;
    double totallancado = 0;
    // Kept by the window.
    int impressorapadrao = -1;
    int qtdcolunas = kColunasCupomPadrao;

    QPlainTextEdit* memoImpressao;
    QLabel* lbImpressora;
    QLabel* lbLocal;
    QGroupBox* grupoConfiguracoes;
    QSlider* sliderColunas;
    QLabel* lbColunas;
    QComboBox* cmbMargens;
    QCheckBox* checkAgruparItens;
    QCheckBox* checkQuebrarLinhasAsterisco;
    QPushButton* btnImprimir;
    QAction* MenuPersonalizar;
    QAction* MenuMostrarDataAbertura;
    QAction* MenuMostrarValorUnitario;
    QAction* MenuMostrarFuncionario;
    QAction* MenuMostrarTempo;
    QAction* MenuMostrarDataImpressao;

    // The show step: placement, the load step, the header/footer entry.
    void aoMostrar();
    void btnCarregaClick();
    void btnCarregarTabelasClick();
    void btnCarregarImpressoraPadraoClick();
    void btnGerarImpressaoClick();
    void btnFiltrarLocaisClick();
    // Prints the current text (tickets: the current place's, then on to the next place). False
    // when the text could not be printed, with the reason in ultimoErro(); when the window is
    // shown the user is told.
    bool btnImprimirClick();
    // Every place's ticket in turn. False when a place could not be printed (ultimoErro()).
    bool btnImprimirProducaoAutomaticoClick();
    void btnEscolherImpressoraClick();
    void btnEscolherFonteClick();
    void imprimirTeste();
    void gerarPDF();
    void personalizarCabecalhoRodape();
    void localAnterior();
    void proximoLocal();

    QString ultimoErro() const { return m_erros.join(QStringLiteral("\r")); }
    QString nomeImpressora() const { return m_impressora; }
    QStringList locais() const { return m_locais; }
    // Tickets only, after the load step: no line goes to any production place, so nothing
    // would print (lines of items without a place are never printed).
    bool semItensParaProducao() const;
    // The line ids the last ticket walk marked printed (its own tickets' lines only).
    QStringList itensImpressos() const { return m_impressos; }
    int localAtual() const { return m_localAtual; }
    QFont fonteImpressao() const { return m_fonte; }

protected:
    void showEvent(QShowEvent* e) override;
    void done(int resultado) override;

private:
    // "Configurações" with the receipt's show options, the printer, "Compartilhar" and "Ajuda?".
    QMenuBar* montarMenu();
    // The paper width, the left margin, and the font, printer and test buttons.
    void montarGrupoConfiguracoes();
    bool producao() const { return ehImpressaoProducao(tipodeimpressao); }
    void selecionarLocal(int indice);
    void alternarOpcao(QAction* item, const QString& chave);
    // Ends a ticket walk and closes the window.
    void concluirProducao();
    // titulo: the print job's name (empty: the order's code).
    bool imprimirTextoAtual(bool* semImpressora, const QString& titulo = {});
    void falhou(const QString& erro);

    DadosCupom m_dados;
    QList<QVariantMap> m_itens; // the lines on the current text
    QStringList m_locais;
    int m_localAtual = 0;
    QStringList m_impressos; // line ids the print system took
    QStringList m_erros;
    QString m_impressora;
    QFont m_fonte;
    bool m_carregando = false;
    bool m_mostrado = false;
    bool m_concluido = false;
    bool m_emLote = false;
    bool m_exibida = false;
};
