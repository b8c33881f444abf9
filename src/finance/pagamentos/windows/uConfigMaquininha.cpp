/*
 * Takes the card-terminal settings windows from opening to closing, leaving two steps to each
 * derived window. A show checks the permission and then fills the boxes through
 * exibirConfiguracoes. A save checks the right again, hands the write to gravarConfiguracoes and
 * closes only on a non-empty confirmation, so after a refusal the typed values stay on screen.
 */
#include "finance/pagamentos/windows/uConfigMaquininha.h"

#include "core/access/funcaoPermissoes.h"
#include "core/access/tabelaPermissoes.h"
#include "core/mensagens.h"
#include "finance/pagamentos/funcaoServicoPagamento.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

void TformConfigMaquininha::showEvent(QShowEvent* e)
{
    TformDialogoBase::showEvent(e);
    // A spontaneous show comes from the window system, such as a restore after minimising;
    // reloading then would overwrite what was typed.
    if (e->spontaneous()) return;
    if (!exigirPermissao(Permissao::ConfigurarMaquininhas, true, this)) {
        // Closing waits for the event loop, so that the show still being handled ends first.
        QTimer::singleShot(0, this, [this] { reject(); });
        return;
    }
    exibirConfiguracoes();
}

void TformConfigMaquininha::salvar()
{
    if (!podeConfigurarMaquininhas()) return;
    QString erro;
    const QString confirmacao = gravarConfiguracoes(&erro);
    if (confirmacao.isEmpty()) {
        if (!erro.isEmpty()) mensagens().erro(erro);
        return;
    }
    mensagens().informar(confirmacao);
    accept();
}

void TformConfigMaquininha::montarJanela(QFormLayout* form, const QList<QPushButton*>& proprios, QPushButton* cancelar,
                                         QPushButton* salvarBotao)
{
    auto* barra = new QHBoxLayout;
    for (QPushButton* b : proprios) barra->addWidget(b);
    barra->addStretch();
    barra->addWidget(cancelar);
    barra->addWidget(salvarBotao);
    auto* l = new QVBoxLayout(this);
    l->addLayout(form);
    l->addLayout(barra);
    connect(salvarBotao, &QPushButton::clicked, this, [this] { salvar(); });
    connect(cancelar, &QPushButton::clicked, this, [this] { reject(); });
    atalho(Qt::Key_F4, [this] { salvar(); });
    atalho(Qt::Key_Escape, [this] { reject(); });
}
