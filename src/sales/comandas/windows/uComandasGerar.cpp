/*
 * Asks for a first number, a last number and a barcode pattern, then has gerarComandas create the
 * cards for the session's company. The three boxes accept digits only, which lets the confirm step
 * convert the numbers without checking for bad text. The dialog ends as accepted only after
 * generation succeeds, so a caller can fill the boxes beforehand and run it modally.
 */
#include "sales/comandas/windows/uComandasGerar.h"

#include "core/access/funcaoPermissoes.h"
#include "core/data/conexao/uBanco.h"
#include "core/mensagens.h"
#include "core/session/uVariaveisGlobais.h"
#include "sales/comandas/funcaoComandas.h"
#include "core/windows/base/controlesJanela.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {
// The pattern is built from the same limit as the maximum length: 3 gives \d{0,3}, so an empty box
// is still valid and emptiness has to be tested on confirming. The line edit owns its validator
// and frees it.
QLineEdit* digitos(QWidget* pai, const char* nome, const QString& dica, int maximo)
{
    auto* e = new QLineEdit(pai);
    e->setObjectName(QLatin1String(nome));
    e->setPlaceholderText(dica);
    e->setMaxLength(maximo);
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,%1}").arg(maximo)), e));
    return e;
}
}

TformComandasGerar::TformComandasGerar(QWidget* pai) : TformDialogoBase(QStringLiteral("formComandasGerar"), pai)
{
    setWindowTitle(QStringLiteral(".:: Gerar Várias Comandas de Uma Única Vez ::."));
    edInicial = digitos(this, "edInicial", QStringLiteral("Inicial"), 3);
    edFinal = digitos(this, "edFinal", QStringLiteral("Final"), 3);
    edFormato = digitos(this, "edFormato", QStringLiteral("Formato"), 25);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Numeração Inicial"), edInicial);
    form->addRow(QStringLiteral("Numeração Final"), edFinal);
    form->addRow(QStringLiteral("Cód. de Barras (Ex.: 0000)"), edFormato);
    auto* btnConfirmar = new QPushButton(QStringLiteral("Confirmar [F4]"), this);
    btnConfirmar->setObjectName(QStringLiteral("btnConfirmar"));
    auto* btnCancelar = new QPushButton(QStringLiteral("Cancelar [ESC]"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    connect(btnConfirmar, &QPushButton::clicked, this, &TformComandasGerar::confirmar);
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    auto* l = new QVBoxLayout(this);
    l->addLayout(form);
    l->addLayout(linhaBotoesDireita({btnConfirmar, btnCancelar}));
    atalho(QKeySequence(Qt::Key_F2), [this] { edInicial->setFocus(); });
    atalho(QKeySequence(Qt::Key_F3), [this] { edFinal->setFocus(); });
    atalho(QKeySequence(Qt::Key_F4), [this] { confirmar(); });
    atalho(QKeySequence(Qt::Key_F5), [this] { confirmar(); });
}

bool TformComandasGerar::aoPrimeiraExibicao()
{
    // Without the permission to register cards the method answers false before any box gets the
    // focus.
    if (!exigirPermissao(Permissao::CadastrarComandas, true, nullptr)) return false;
    edInicial->setFocus();
    return true;
}

void TformComandasGerar::confirmar()
{
    if (edInicial->text().isEmpty() || edFinal->text().isEmpty()) return;
    GeracaoComandas g;
    g.empresaId = lerSessao(&TSessaoGlobal::empresaId);
    // At most three digits fit in a box, so the value lies between 0 and 999 and cannot overflow.
    // The pattern below stays text because its leading zeros matter: "000" as a number would be
    // just 0.
    g.inicial = edInicial->text().toInt();
    g.final = edFinal->text().toInt();
    g.formatoBarras = edFormato->text();
    // Equal ends pass, so 5 to 5 is accepted, while 20 to 1 returns silently with the dialog still
    // open.
    if (g.final < g.inicial) return;
    QString erro;
    // On failure the dialog stays open with the typed values, so the user can try again or cancel.
    if (!gerarComandas(formBanco().Banco(), g, nullptr, &erro)) {
        mensagens().erro(comDetalheTecnico(QStringLiteral("Erro ao gerar as comandas. Nenhuma comanda foi gravada."), erro));
        return;
    }
    accept();
}
