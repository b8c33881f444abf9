/*
 * Previews a text at a chosen column width and sends it to a print queue. The first show loads the
 * printer, font, width and margin kept under OrigemID, builds the text into the memo and, in
 * automatic mode, prints right away. Printing and the PDF take the memo as it stands, edits
 * included, while a new width or margin builds the text again and drops those edits. The opener
 * sets OrigemID and the text source before showing the window. Printer, font and margin are stored
 * when chosen, the width when the window closes.
 */
#include "sales/impressao/windows/uImpressaoTermica.h"

#include "core/mensagens.h"
#include "platform/impressao/impressoras.h"
#include "sales/impressao/funcaoCupomTexto.h"
#include "sales/impressao/windows/impressaoTexto.h"
#include "core/windows/base/controlesJanela.h"

#include <QComboBox>
#include <QFontDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QSlider>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

TformImpressaoTermica::TformImpressaoTermica(QWidget* pai) : TformDialogoBase(QStringLiteral("formImpressaoTermica"), pai)
{
    setWindowTitle(QStringLiteral(".:: Impressão Térmica ::."));
    auto* barra = new QMenuBar(this);
    QMenu* config = barra->addMenu(QStringLiteral("Configurações"));
    config->addAction(QStringLiteral("Escolher Impressora Padrão..."), this, [this] { btnEscolherImpressoraClick(); });
    config->addAction(QStringLiteral("Escolher Fonte Padrão..."), this, [this] { btnEscolherFonteClick(); });
    config->addAction(QStringLiteral("Ajustar Número de Colunas..."), this, [this] { grupoConfiguracoes->show(); });
    config->addAction(QStringLiteral("Impressora Térmica de Cupom (ESC/POS)..."), this,
                      [this] { configurarFilaTermica(this, m_impressora); });
    barra->addAction(QStringLiteral("Trocar Impressora"), this, [this] { btnEscolherImpressoraClick(); });
    oferecerCompartilhar(barra->addMenu(QStringLiteral("Compartilhar...")), this, [this] { gerarPDF(); },
                         [this] { return memoImpressao->toPlainText(); });

    lbImpressora = new QLabel(QStringLiteral("  Arquivo será impresso na impressora padrão."), this);
    lbImpressora->setObjectName(QStringLiteral("lbImpressora"));
    grupoPreVisualizacao = new QGroupBox(this);
    memoImpressao = new QTextEdit(grupoPreVisualizacao);
    memoImpressao->setObjectName(QStringLiteral("memoImpressao"));
    memoImpressao->setLineWrapMode(QTextEdit::NoWrap);
    memoImpressao->setAcceptRichText(false);
    // This font also serves as the fallback when the stored one is read later.
    m_fonte = fonteQt(fontePadraoImpressao());
    memoImpressao->setFont(m_fonte);
    (new QVBoxLayout(grupoPreVisualizacao))->addWidget(memoImpressao);

    grupoConfiguracoes = new QGroupBox(QStringLiteral("Configurações de Impressão"), this);
    sliderColunas = sliderColunasImpressao(grupoConfiguracoes, 80);
    connect(sliderColunas, &QSlider::valueChanged, this, [this](int n) {
        grupoPreVisualizacao->setTitle(QStringLiteral("Pré-visualização da impressão com %1 colunas.").arg(n));
        // While settings load, the title follows the slider but the width does not, because the
        // slider may hold a clipped value.
        if (m_carregando) return;
        tamanhoColunaImpressao = n;
        btnGerarImpressaoClick();
    });
    cmbMargens = comboMargensImpressao(grupoConfiguracoes);
    connect(cmbMargens, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_carregando) btnColocarMargensClick();
    });
    auto* btnFonte = new QPushButton(QStringLiteral("Ajustar Fonte"), grupoConfiguracoes);
    auto* btnEscolher = new QPushButton(QStringLiteral("Escolher Impressora"), grupoConfiguracoes);
    connect(btnFonte, &QPushButton::clicked, this, [this] { btnEscolherFonteClick(); });
    connect(btnEscolher, &QPushButton::clicked, this, [this] { btnEscolherImpressoraClick(); });
    auto* lg = new QVBoxLayout(grupoConfiguracoes);
    lg->addWidget(new QLabel(QStringLiteral("Ajuste da Largura de Impressão"), grupoConfiguracoes));
    lg->addWidget(sliderColunas);
    auto* lm = new QHBoxLayout;
    lm->addWidget(new QLabel(QStringLiteral("Margens à Esquerda:"), grupoConfiguracoes));
    lm->addWidget(cmbMargens, 1);
    lm->addWidget(btnFonte);
    lm->addWidget(btnEscolher);
    lg->addLayout(lm);
    grupoConfiguracoes->hide();

    auto* btnFechar = botaoJanela(this, QString(), QStringLiteral("Fechar [ESC]"), [this] { reject(); });
    auto* btnImprimir = botaoJanela(this, QStringLiteral("btnImprimir"), QStringLiteral("Imprimir [F6]"),
                                    [this] { btnImprimirClick(); });
    atalho(Qt::Key_Escape, [this] { reject(); });
    atalho(Qt::Key_F6, [this] { btnImprimirClick(); });
    atalho(Qt::Key_Return, [this] { btnImprimirClick(); });
    atalho(Qt::Key_Enter, [this] { btnImprimirClick(); });

    auto* l = new QVBoxLayout(this);
    l->setMenuBar(barra);
    l->addWidget(lbImpressora);
    l->addWidget(grupoPreVisualizacao, 1);
    l->addWidget(grupoConfiguracoes);
    l->addLayout(linhaNasPontas(btnFechar, btnImprimir));
    resize(520, 640);
}

void TformImpressaoTermica::showEvent(QShowEvent* e)
{
    TformDialogoBase::showEvent(e);
    // Showing the window again must not load again: that would discard edits in the memo and could
    // start another automatic print.
    if (!m_carregado) btnCarregarImpressoraPadraoClick();
}

void TformImpressaoTermica::btnGerarImpressaoClick()
{
    // A ready text wins over the generator unless it is blank, and it does not change with the
    // width. With neither source the text is empty.
    QString texto = !textoSimplesDireto.trimmed().isEmpty()
        ? textoSimplesDireto
        : (funcaoGerarTexto ? funcaoGerarTexto(tamanhoColunaImpressao, tipoImpressao) : QString());
    // One final break is dropped because btnImprimirClick adds its own; "A\r\n\r\n" keeps "A\r\n".
    if (texto.endsWith(QLatin1String("\r\n"))) texto.chop(2);
    // Going through "\n" first makes mixed endings uniform without doubling the "\r": "A\r\nB\nC"
    // becomes "A\nB\nC" and then "A\r\nB\r\nC".
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace('\n', QStringLiteral("\r\n"));
    // The margin is the combo's index itself, the same number that btnColocarMargensClick stores.
    memoImpressao->setPlainText(aplicarMargemTexto(texto, cmbMargens->currentIndex()));
}

void TformImpressaoTermica::btnCarregarImpressoraPadraoClick()
{
    m_carregado = true;
    // Builds a first text at the current width, so the memo is already filled if the printer
    // dialog opens below.
    btnGerarImpressaoClick();
    const QStringList impressoras = listarImpressoras();
    const ConfigImpressoraCupom c = lerConfigImpressoraTermica(OrigemID, impressoras);
    // With a negative stored index the label keeps its earlier text, and btnImprimirClick refuses
    // to print until a printer is chosen.
    if (c.guardada) {
        impressorapadrao = c.indice;
        m_impressora = c.nome;
        if (impressorapadrao >= 0) lbImpressora->setText("Impressão sairá em: " + m_impressora);
        m_fonte = fonteQt(carregarFonteINI(kArquivoImpressoraTermica, secaoImpressoraFonte(OrigemID), fonteINI(m_fonte)));
        memoImpressao->setFont(m_fonte);
    } else {
        QString nome;
        int indice = -1;
        if (escolherImpressoraDialogo(this, m_impressora, &nome, &indice)) {
            gravarImpressoraEscolhida(kArquivoImpressoraTermica, OrigemID, indice, nome);
            // Loads again to read the choice just stored. The return matters: going on would apply
            // the older settings in c over the new ones and could schedule the automatic print
            // twice. A cancelled dialog falls through with the width and margin of c.
            btnCarregarImpressoraPadraoClick();
            return;
        }
    }
    m_carregando = true;
    tamanhoColunaImpressao = c.colunas;
    // A stored width above the slider's maximum stays in force for the text. With a maximum of 80
    // and a stored 90, the handle stops at 80 while the text is built for 90; the title is
    // therefore set again with the real width.
    sliderColunas->setValue(std::min(tamanhoColunaImpressao, sliderColunas->maximum()));
    grupoPreVisualizacao->setTitle(
        QStringLiteral("Pré-visualização da impressão com %1 colunas.").arg(tamanhoColunaImpressao));
    // A negative margin means there is none to apply, so the combo stays as it is.
    if (c.margem >= 0) cmbMargens->setCurrentIndex(c.margem);
    m_carregando = false;
    // The slider and combo handlers were held back during the load, so the text has to be built
    // here with the final width and margin.
    btnGerarImpressaoClick();
    // This runs at the end of a load, so in automatic mode choosing another printer prints as
    // well.
    if (impressaoTermicaAutomatica()) {
        // After the opener's show: printing closes the window.
        QTimer::singleShot(0, this, [this] { btnImprimirClick(); });
    }
}

bool TformImpressaoTermica::btnImprimirClick()
{
    // Cleared first so that ultimoErro speaks of the latest attempt.
    m_erro.clear();
    if (impressorapadrao < 0 || m_impressora.isEmpty()) {
        m_erro = QStringLiteral("Nenhuma impressora escolhida. Escolha a impressora em Configurações.");
        mensagens().avisar(m_erro);
        return false;
    }
    // The window closes only after this call succeeds; on failure the memo and its edits remain
    // for another try.
    if (!imprimirTextoFila(m_impressora, " " + memoImpressao->toPlainText() + "\r\n", m_fonte, tamanhoColunaImpressao,
                           windowTitle(), &m_erro)) {
        mensagens().avisar("Não foi possível imprimir.\r\r" + m_erro);
        return false;
    }
    accept();
    return true;
}

void TformImpressaoTermica::btnEscolherImpressoraClick()
{
    QString nome;
    int indice = -1;
    if (!escolherImpressoraDialogo(this, m_impressora, &nome, &indice)) return;
    gravarImpressoraEscolhida(kArquivoImpressoraTermica, OrigemID, indice, nome);
    // A full load, rather than setting the two fields, also refreshes the label, font, width and
    // margin from the stored settings.
    btnCarregarImpressoraPadraoClick();
}

void TformImpressaoTermica::btnEscolherFonteClick()
{
    QFontDialog dialogo(memoImpressao->font(), this);
    if (dialogo.exec() != QDialog::Accepted) return;
    QFont f = dialogo.selectedFont();
    // pointSize() is -1 for a font sized in pixels, and 10 is used then. Other sizes are held
    // between 3 and 16: 20 becomes 16 and 2 becomes 3.
    f.setPointSize(std::clamp(f.pointSize() > 0 ? f.pointSize() : 10, 3, 16));
    m_fonte = f;
    memoImpressao->setFont(f);
    salvarFonteINI(kArquivoImpressoraTermica, secaoImpressoraFonte(OrigemID), fonteINI(f));
}

void TformImpressaoTermica::btnColocarMargensClick()
{
    gravarMargemImpressora(kArquivoImpressoraTermica, OrigemID, cmbMargens->currentIndex());
    btnGerarImpressaoClick();
}

void TformImpressaoTermica::gerarPDF()
{
    QString erro;
    if (!salvarTextoPDF(memoImpressao->toPlainText(), memoImpressao->font(), QString(), QString(), this, true, &erro))
        mensagens().erro(erro);
}

void TformImpressaoTermica::done(int resultado)
{
    // accept and reject both end here, so the width is kept even when nothing was printed. Without
    // an origin there is no place to store it.
    if (!OrigemID.isEmpty()) gravarColunasImpressora(kArquivoImpressoraTermica, OrigemID, tamanhoColunaImpressao);
    TformDialogoBase::done(resultado);
}
