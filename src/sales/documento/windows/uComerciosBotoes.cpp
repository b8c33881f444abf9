/*
 * Lets the user choose which action each main button carries, for the document type held in
 * comerciotipo. Each opening reads the offered actions and the stored choices again, fills one
 * list per button and selects the stored action by its name. Saving turns the chosen positions
 * back into names through m_acoes, so the lists and m_acoes must stay in the same order. The
 * opener has to set comerciotipo before the window is shown.
 */
#include "sales/documento/windows/uComerciosBotoes.h"

#include "core/mensagens.h"
#include "core/windows/base/controlesJanela.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

TformComerciosBotoes::TformComerciosBotoes(QWidget* pai)
    : TformDialogoBase(QStringLiteral("formComerciosBotoes"), pai)
{
    setWindowTitle(QStringLiteral(".:: Personalizar Botões Principais ::."));
    resize(420, 260);
    auto* raiz = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    for (int n = 1; n <= kBotoesPrincipais; ++n) {
        auto* lista = new QComboBox(this);
        lista->setObjectName(QStringLiteral("cmbBotao0") + QString::number(n));
        form->addRow(QStringLiteral("Botão 0") + QString::number(n), lista);
        listas << lista;
    }
    raiz->addLayout(form);
    raiz->addStretch(1);
    btnSalvar = new QPushButton(QStringLiteral("Salvar [F4]"), this);
    btnCancelar = new QPushButton(QStringLiteral("Cancelar [ESC]"), this);
    raiz->addLayout(linhaBotoesDireita({btnSalvar, btnCancelar}));
    connect(btnSalvar, &QPushButton::clicked, this, [this] { btnSalvarClick(); });
    connect(btnCancelar, &QPushButton::clicked, this, [this] { reject(); });
    atalho(Qt::Key_F4, [this] { btnSalvarClick(); });
    atalho(Qt::Key_Escape, [this] { reject(); });
}

void TformComerciosBotoes::showEvent(QShowEvent* e)
{
    TformDialogoBase::showEvent(e);
    // A spontaneous show comes from the window system, such as restoring a minimized window;
    // reloading then would throw away choices not saved yet.
    if (!e->spontaneous()) carregar();
}

void TformComerciosBotoes::carregar()
{
    const int tipo = comerciotipo.toInt();
    m_acoes = acoesBotoesPrincipais(tipo);
    const QStringList gravados = botoesPrincipaisParaEdicao(tipo);
    for (int n = 0; n < listas.size(); ++n) {
        QComboBox* lista = listas[n];
        lista->clear();
        for (const AcaoBotaoPrincipal& a : m_acoes) lista->addItem(a.legenda);
        // Names are compared, not positions, so a stored choice survives a change in the order of
        // the offered actions. value(n) gives an empty text when fewer names are stored than there
        // are buttons.
        int escolhido = -1;
        for (int i = 0; i < m_acoes.size(); ++i)
            if (m_acoes[i].nome == gravados.value(n)) escolhido = i;
        // A stored action that is not offered for this type leaves the list without a choice.
        lista->setCurrentIndex(escolhido);
    }
}

bool TformComerciosBotoes::btnSalvarClick()
{
    if (listas[0]->currentIndex() < 0 || listas[0]->currentText().isEmpty()) {
        mensagens().avisar(
            QStringLiteral("Informe o conteúdo do Botão 01, pelo menos 1 botão de ação é necessário!"));
        listas[0]->setFocus();
        return false;
    }
    QStringList nomes;
    // A list without a choice has index -1, for which value() gives a default-built action instead
    // of failing, so the buttons after the first may be left without one.
    for (QComboBox* lista : listas) nomes << m_acoes.value(lista->currentIndex()).nome;
    if (!gravarBotoesPrincipais(comerciotipo.toInt(), nomes)) {
        mensagens().erro(QStringLiteral("Não foi possível gravar o arquivo botoes.ini."));
        return false;
    }
    accept();
    return true;
}
