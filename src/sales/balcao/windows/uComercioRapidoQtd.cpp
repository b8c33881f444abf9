/*
 * Asks for a quantity, typed or weighed. The scale reader runs from showEvent until done, and each
 * usable weight it reports replaces what is in the box. Confirming only checks the box and closes;
 * the value stays in qtd, where the opener reads it.
 */
#include "sales/balcao/windows/uComercioRapidoQtd.h"

#include "core/mensagens.h"
#include "core/windows/base/controlesJanela.h"
#include "core/windows/base/campos/camposValor.h"
#include "devices/leitorBalanca.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Readings under this are the empty pan's noise.
constexpr double kPesoMinimo = 0.025;
}

// The reader is a child of the dialog, so Qt destroys it along with the dialog.
TformComercioRapidoQtd::TformComercioRapidoQtd(QWidget* pai)
    : TformDialogoBase(QStringLiteral("formComercioRapidoQtd"), pai)
    , m_balanca(new LeitorBalanca(this))
{
    setWindowTitle(QStringLiteral(".:: Quorvel :: Editar Quantidade :: [F7 = REINICIAR PESO]  ::."));
    auto* raiz = new QVBoxLayout(this);
    lbQuantidade = new QLabel(QStringLiteral("Quantidade"), this);
    raiz->addWidget(lbQuantidade);
    qtd = new CampoQuantidade(this);
    qtd->setText(QStringLiteral("1"));
    qtd->definirRotulo(QStringLiteral("Quantidade"));
    qtd->setObjectName(QStringLiteral("qtd"));
    // Every key stays as typed; the kit's reader tells what is no quantity.
    raiz->addWidget(qtd);
    auto* botoes = new QHBoxLayout;
    auto* confirmar = botaoJanela(this, QString(), QStringLiteral("Confirmar [F4]"), [this] { btnConfirmarClick(); });
    auto* cancelar = botaoJanela(this, QString(), QStringLiteral("Cancelar [ESC]"), [this] { reject(); });
    botoes->addWidget(confirmar);
    botoes->addWidget(cancelar);
    raiz->addLayout(botoes);
    connect(qtd, &QLineEdit::returnPressed, this, &TformComercioRapidoQtd::btnConfirmarClick);
    connect(m_balanca, &LeitorBalanca::leitura, this, &TformComercioRapidoQtd::receberLeitura);
    atalho(Qt::Key_F2, [this] { qtd->setFocus(); });
    atalho(Qt::Key_F3, [this] { qtd->setFocus(); });
    atalho(Qt::Key_F4, [this] { btnConfirmarClick(); });
    atalho(Qt::Key_F5, [this] { btnConfirmarClick(); });
    atalho(Qt::Key_F7, [this] { lbQuantidade->setText(QStringLiteral("Quantidade")); });
}

void TformComercioRapidoQtd::showEvent(QShowEvent* e)
{
    TformDialogoBase::showEvent(e);
    qtd->setFocus();
    // With the text selected, the first key typed replaces the preset quantity instead of adding
    // to it.
    qtd->selectAll();
    m_balanca->ativar(lerConfiguracaoBalanca(QStringLiteral("PDVBalanca1"))); // no scale: typed only
}

void TformComercioRapidoQtd::done(int resultado)
{
    // QDialog passes both accept and reject through done, so the reader stops on either way out.
    // It stops before the base closes the dialog, so that no later reading changes the quantity
    // the opener is about to take.
    m_balanca->desativar();
    TformDialogoBase::done(resultado);
}

void TformComercioRapidoQtd::receberLeitura(const LeituraBalanca& l)
{
    // The time of the reading is shown first, even for one that is then ignored; an accepted
    // weight replaces it with the F7 hint.
    lbQuantidade->setText(QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")));
    // A weight of 0.020 is ignored and one of 0.025 is taken. Ignored readings leave the typed
    // quantity alone.
    if (!m_balanca->configurada() || l.tipo != LeituraBalanca::Tipo::Peso || l.peso < kPesoMinimo) return;
    qtd->definirValor(l.peso);
    lbQuantidade->setText(QStringLiteral("Quantidade: [F7: atualiza peso]"));
}

void TformComercioRapidoQtd::btnConfirmarClick()
{
    // An empty box is caught before lerValor so that it gets its own message.
    if (qtd->text().trimmed().isEmpty()) {
        mensagens().avisar(QStringLiteral("Informe a quantidade!"));
        qtd->setFocus();
        return;
    }
    const std::optional<double> valor = qtd->lerValor();
    // The field's reader has already told the user about an unreadable text, so there is no second
    // message.
    if (!valor) return;
    if (*valor <= 0) {
        mensagens().avisar(QStringLiteral("Informe um valor maior que zero!"));
        qtd->setFocus();
        return;
    }
    accept();
}
