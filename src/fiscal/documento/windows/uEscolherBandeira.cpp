/*
 * Asks the operator for the card brand of a payment, or answers by itself when the payment's text
 * already names one. The caller sets valor, bandeira and lancamentoId before showing the dialog,
 * because showEvent reads the first two and confirmar the third. A recognised brand confirms
 * itself; otherwise the operator confirms, or the dialog closes after thirty seconds.
 */
#include "fiscal/documento/windows/uEscolherBandeira.h"

#include "core/data/funcaoCarimbo.h"
#include "core/data/conexao/uBanco.h"
#include "core/data/conexao/transacaoBanco.h"
#include "core/mensagens.h"
#include "core/text/formato/funcaoMoeda.h"
#include "finance/lancamentos/funcaoLancamentosCaixa.h"
#include "fiscal/documento/regrasDialogosEmissao.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <QVBoxLayout>

TformEscolherBandeira::TformEscolherBandeira(QWidget* pai)
    : TformDialogoBase(QStringLiteral("formEscolherBandeira"), pai,
                       Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral(".:: Bandeira do Cartão ::."));
    edValor = new QLineEdit(this);
    edValor->setObjectName(QStringLiteral("edValor"));
    edValor->setReadOnly(true);
    edValor->setFocusPolicy(Qt::NoFocus);
    tBand = new QComboBox(this);
    tBand->setObjectName(QStringLiteral("tBand"));
    tBand->addItems(bandeirasCartao());
    tBand->setCurrentIndex(0);
    btnSalvar = new QPushButton(QStringLiteral("Confirmar [F4]"), this);
    btnSalvar->setObjectName(QStringLiteral("btnSalvar"));
    auto* l = new QVBoxLayout(this);
    l->addWidget(edValor);
    l->addWidget(tBand);
    l->addWidget(btnSalvar);
    Timer1 = new QTimer(this);
    Timer1->setSingleShot(true);
    Timer1->setInterval(500);
    AutoClose = new QTimer(this);
    AutoClose->setSingleShot(true);
    AutoClose->setInterval(30000);
    connect(Timer1, &QTimer::timeout, this, [this] {
        raise();
        activateWindow();
    });
    // Closes as it stands: the caller takes the row selected then.
    connect(AutoClose, &QTimer::timeout, this, [this] { done(QDialog::Rejected); });
    connect(btnSalvar, &QPushButton::clicked, this, &TformEscolherBandeira::confirmar);
    for (const auto tecla : {Qt::Key_F4, Qt::Key_F5, Qt::Key_Return, Qt::Key_Enter})
        atalho(QKeySequence(tecla), [this] { confirmar(); });
    // Both timers count from construction, not from the moment the dialog is shown.
    Timer1->start();
    AutoClose->start();
}

void TformEscolherBandeira::showEvent(QShowEvent* e)
{
    TformDialogoBase::showEvent(e);
    // Spontaneous events come from the window system, for example on restoring a minimised window;
    // handling them would reset the operator's choice.
    if (e->spontaneous()) return;
    edValor->setText(floatParaMoeda(valor));
    raise();
    if (bandeira.isEmpty()) return;
    tBand->setCurrentIndex(reconhecerBandeira(bandeira, &bandeiraEncontrada));
    // Queued so that the dialog is accepted only after the show event has finished.
    if (bandeiraEncontrada) QTimer::singleShot(0, this, &TformEscolherBandeira::confirmar);
}

void TformEscolherBandeira::confirmar()
{
    // A queued confirmation or a shortcut may arrive once the dialog has closed; it must not write
    // again.
    if (!isVisible()) return;
    if (!bandeiraEncontrada && !lancamentoId.isEmpty()) {
        // Only an entry without a detail gets the chosen brand's name.
        const QSqlDatabase db = formBanco().Banco();
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT \"detalhepagamento\" FROM \"lancamentos\" WHERE \"id\" = ?"));
        q.addBindValue(lancamentoId);
        QString erro;
        // An entry that is gone or already has a detail is left untouched, its status included.
        if (!q.exec()) erro = q.lastError().text();
        else if (q.next() && q.value(0).toString().isEmpty()) {
            // The brand, and the entry confirmed through the entry unit, together.
            const QString detalhe = nomeBandeira(tBand->currentText());
            Transacao{}.executar(formBanco().Banco(), [&](QSqlDatabase& d, QString* e) {
                return atualizarLinha(d, QStringLiteral("lancamentos"), lancamentoId,
                                      {{QStringLiteral("detalhepagamento"), detalhe}}, e) &&
                       alterarStatusLancamento(d, lancamentoId, kStatusLancamentoAtivo, e);
            }, &erro);
        }
        if (!erro.isEmpty()) mensagens().erro(QStringLiteral("Erro Bandeira: ") + erro);
    }
    // The dialog is accepted even after a database error, which was only shown to the operator, so
    // acceptance does not prove that the entry was updated.
    accept();
}
