/*
 * Lets the user assign a command to each of the main window's buttons and writes the choice as a
 * list of command keys. The constructor only makes empty boxes; carregarListas() fills them
 * shortly after the window shows, or at the latest when saving. Each box holds the same rows, and
 * m_chaves runs parallel to them, so a box's current index leads straight to its key. The main
 * window supplies the starting selection and rereads the configuration once the editor closes.
 */
#include "core/windows/inicio/uBotoesInicial.h"

#include "core/menu/comandosMenu.h"
#include "core/mensagens.h"
#include "core/windows/inicio/uInicial.h"
#include "core/windows/base/posicoes/posicoesFormulario.h"

#include <algorithm>

#include <QComboBox>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QAbstractItemView>
#include <QToolButton>
#include <QVBoxLayout>

TformBotoesInicial::TformBotoesInicial(QWidget* pai)
    : TformDialogoBase(QStringLiteral("formBotoesInicial"), pai)
{
    setWindowTitle(QStringLiteral(".:: Personalizar Botões da Tela Inicial do Quorvel ::."));
    auto* grade = new QGridLayout;
    for (int i = 0; i < 20; ++i) {
        auto* rotulo = new QLabel(QStringLiteral("Botão %1").arg(i + 1, 2, 10, QLatin1Char('0')), this);
        auto* c = new QComboBox(this);
        c->setObjectName(QStringLiteral("ComboBox%1").arg(i + 1));
        c->setEditable(false);
        c->setMinimumWidth(180);
        rotulo->setBuddy(c);
        // Each group of five takes two grid rows, captions above boxes: button 8 has i = 7, so its
        // caption sits in row 2, column 2 and its box in row 3.
        grade->addWidget(rotulo, (i / 5) * 2, i % 5);
        grade->addWidget(c, (i / 5) * 2 + 1, i % 5);
        m_choosers << c;
    }
    auto* limpar = new QPushButton(QStringLiteral("Limpar Tudo (Nenhum botão)"), this);
    limpar->setObjectName(QStringLiteral("btnLimpar"));
    m_salvar = new QPushButton(QStringLiteral("Salvar [F4]"), this);
    m_salvar->setObjectName(QStringLiteral("btnSalvar"));
    auto* cancelar = new QPushButton(QStringLiteral("Cancelar [ESC]"), this);
    cancelar->setObjectName(QStringLiteral("btnCancelar"));
    connect(limpar, &QPushButton::clicked, this, &TformBotoesInicial::btnLimparClick);
    connect(m_salvar, &QPushButton::clicked, this, &TformBotoesInicial::btnSalvarClick);
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(limpar);
    botoes->addStretch(1);
    botoes->addWidget(m_salvar);
    botoes->addWidget(cancelar);
    auto* corpo = new QVBoxLayout(this);
    corpo->addLayout(grade);
    corpo->addLayout(botoes);

    auto salvarPelaTecla = [this] {
        m_salvar->setFocus();
        btnSalvarClick();
    };
    atalho(QKeySequence(Qt::Key_F4), salvarPelaTecla);
    atalho(QKeySequence(Qt::Key_F5), salvarPelaTecla);
}

void TformBotoesInicial::showEvent(QShowEvent* e)
{
    TformDialogoBase::showEvent(e);
    // The lists come once the window is on screen.
    if (!m_carregado) QTimer::singleShot(1, this, &TformBotoesInicial::carregarListas);
}

void TformBotoesInicial::carregarListas()
{
    // Both the timer and btnSalvarClick() come here. A second run would refill the boxes and
    // discard what the user has picked.
    if (m_carregado) return;
    m_carregado = true;
    // Row 0 is the empty choice. Whatever is added to escolhas needs an entry in m_chaves at the
    // same position, or the boxes would save the wrong command.
    QStringList escolhas = {QString()};
    m_chaves = {QString()};
    int maisLonga = 0; // the widest command's caption, in pixels
    const QList<const ComandoMenu*> acoes = acoesBotoes();
    for (grupoatual = 1; grupoatual <= 14; ++grupoatual) {
        escolhas << "==>" + nomeGrupoBotoes(grupoatual) + "<===";
        // A heading carries an empty key, so leaving a box on it saves the same as the empty row.
        m_chaves << QString();
        for (const ComandoMenu* c : acoes) {
            if (c->grupo != grupoatual) continue;
            escolhas << legendaEditorBotoes(*c);
            m_chaves << c->item;
            maisLonga = std::max(maisLonga, fontMetrics().horizontalAdvance(escolhas.last()));
        }
    }
    // Every box shows a command's caption whole beside its arrow, as wide as a fifth of the
    // smallest screen served allows (five columns, as the main window's buttons); its list is
    // as wide as the longest caption, the groups' headings too.
    const QMargins margens = layout()->contentsMargins();
    const auto* grade = qobject_cast<QGridLayout*>(layout()->itemAt(0)->layout());
    const int espaco = grade ? grade->horizontalSpacing() : 6;
    // Four gaps separate the five columns: a width of 1024 with margins of 9 and gaps of 6 leaves
    // 982, or 196 per box.
    const int quinto = (tamanhoMaximoJanela().width() - margens.left() - margens.right() - 4 * espaco) / 5;
    for (QComboBox* c : m_choosers) {
        c->clear();
        c->addItems(escolhas);
        c->setCurrentIndex(0);
        QStyleOptionComboBox opcao;
        opcao.initFrom(c);
        opcao.rect = QRect(0, 0, 200, std::max(c->height(), 20));
        // Measures what the style's frame and arrow take by laying out a trial box 200 wide: an
        // edit field of 172 means 28 beyond the text.
        const int alemDoTexto = 200 - c->style()->subControlRect(QStyle::CC_ComboBox, &opcao, QStyle::SC_ComboBoxEditField, c).width();
        // A caption of 190 plus those 28 asks for 218 and is held to 196. The upper limit is
        // raised to at least 180 because std::clamp needs it no lower than the minimum.
        c->setMinimumWidth(std::clamp(maisLonga + alemDoTexto, 180, std::max(quinto, 180)));
        c->view()->setMinimumWidth(c->sizeHint().width());
    }
    layout()->activate();
    // The buttons as the main window shows them, not as the file says.
    TformInicial* inicial = TformInicial::instancia();
    if (!inicial) return;
    for (int k = 1; k <= 20; ++k) {
        QToolButton* b = inicial->botao(k);
        // isHidden() tells whether the button itself was hidden; isVisible() would also be false
        // whenever the main window is not on screen.
        if (!b || b->isHidden()) continue;
        const int linha = m_chaves.indexOf(b->property("comando").toString());
        // -1 means the command is not among the choices, and 0 is the empty row; either way the
        // box stays empty.
        if (linha > 0) m_choosers.at(k - 1)->setCurrentIndex(linha);
    }
}

void TformBotoesInicial::btnLimparClick()
{
    for (QComboBox* c : m_choosers) c->setCurrentIndex(0);
}

void TformBotoesInicial::btnSalvarClick()
{
    // Saving can come before the timer has fired. The boxes would then have no rows, and every
    // button would be written as empty.
    carregarListas();
    QStringList chaves;
    // Empty choices stay in the list, since a key's position is its button number.
    for (QComboBox* c : m_choosers) chaves << m_chaves.value(c->currentIndex());
    if (!gravarBotoes(chaves)) {
        mensagens().erro(QStringLiteral("Não foi possível gravar o arquivo botoes.ini.\r\rVerifique as permissões da pasta do programa."));
        return;
    }
    accept();
}
