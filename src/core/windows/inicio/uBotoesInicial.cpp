#include "core/windows/inicio/uBotoesInicial.h"

#include "core/menu/comandosMenu.h"
#include "core/mensagens.h"
#include "core/windows/inicio/uInicial.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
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
    if (m_carregado) return;
    m_carregado = true;
    QStringList escolhas = {QString()};
    m_chaves = {QString()};
    const QList<const ComandoMenu*> acoes = acoesBotoes();
    for (grupoatual = 1; grupoatual <= 14; ++grupoatual) {
        escolhas << "==>" + nomeGrupoBotoes(grupoatual) + "<===";
        m_chaves << QString();
        for (const ComandoMenu* c : acoes) {
            if (c->grupo != grupoatual) continue;
            escolhas << legendaEditorBotoes(*c);
            m_chaves << c->item;
        }
    }
    for (QComboBox* c : m_choosers) {
        c->clear();
        c->addItems(escolhas);
        c->setCurrentIndex(0);
    }
    // The buttons as the main window shows them, not as the file says.
    TformInicial* inicial = TformInicial::instancia();
    if (!inicial) return;
    for (int k = 1; k <= 20; ++k) {
        QToolButton* b = inicial->botao(k);
        if (!b || b->isHidden()) continue;
        const int linha = m_chaves.indexOf(b->property("comando").toString());
        if (linha > 0) m_choosers.at(k - 1)->setCurrentIndex(linha);
    }
}

void TformBotoesInicial::btnLimparClick()
{
    for (QComboBox* c : m_choosers) c->setCurrentIndex(0);
}

void TformBotoesInicial::btnSalvarClick()
{
    carregarListas();
    QStringList chaves;
    for (QComboBox* c : m_choosers) chaves << m_chaves.value(c->currentIndex());
    if (!gravarBotoes(chaves)) {
        mensagens().erro(QStringLiteral("Não foi possível gravar o arquivo botoes.ini.\r\rVerifique as permissões da pasta do programa."));
        return;
    }
    accept();
}
