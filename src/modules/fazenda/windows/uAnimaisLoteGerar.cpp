/*
 * Asks for a name and a range of numbers and has gerarLoteAnimais create the members of one group
 * from them. The opener sets loteid and then runs the dialog; showing it checks the permission and
 * lists the present members. Confirming validates the raw texts, converts them, generates and
 * closes, while a refusal or an error leaves the dialog open with the input kept.
 */
#include "modules/fazenda/windows/uAnimaisLoteGerar.h"

#include "core/access/funcaoPermissoes.h"
#include "core/access/tabelaPermissoes.h"
#include "core/data/conexao/uBanco.h"
#include "core/mensagens.h"
#include "core/windows/base/uGradeConsulta.h"
#include "modules/fazenda/funcaoAnimais.h"
#include "modules/servicos/windows/campoVinculo.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

TformAnimaisLoteGerar::TformAnimaisLoteGerar(QWidget* pai)
    : TformDialogoBase(QStringLiteral("formAnimaisLoteGerar"), pai)
{
    setWindowTitle(QStringLiteral(".:: Cadastrar Lote de Animais ::."));
    edNome = new QLineEdit(this);
    edNome->setObjectName(QStringLiteral("edNome"));
    edNome->setPlaceholderText(QStringLiteral("Ex.: Garrote"));
    edInicial = new QLineEdit(this);
    edInicial->setObjectName(QStringLiteral("edInicial"));
    edInicial->setPlaceholderText(QStringLiteral("Ex.: 1"));
    // Nine digits at most keep the later toInt in range: 999999999 fits a 32-bit int, whose limit
    // is 2147483647, while ten digits might not and would turn into 0. The pattern accepts an
    // empty field, so blanks are left to validarLoteAnimais.
    edInicial->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,9}")), edInicial));
    edFinal = new QLineEdit(this);
    edFinal->setObjectName(QStringLiteral("edFinal"));
    edFinal->setPlaceholderText(QStringLiteral("Ex.: 10"));
    // Ends the numbering at 999. The length and the pattern below state the same limit, so change
    // them together.
    edFinal->setMaxLength(3);
    edFinal->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,3}")), edFinal));
    btnConfirmar = criarBotao(QStringLiteral("Confirmar [F4]"), QStringLiteral("btnConfirmar"), this);
    btnCancelar = criarBotao(QStringLiteral("Cancelar [ESC]"), QStringLiteral("btnCancelar"), this);
    gridMembros = new TGradeConsulta(QStringLiteral("gridMembrosLote"), this);
    gridMembros->definirColunas({{"especie", QStringLiteral("Espécie"), 100},
                                 {"raca", QStringLiteral("Raça"), 100},
                                 {"sexo", QStringLiteral("Sexo"), 60},
                                 {"codigo", QStringLiteral("Código"), 70},
                                 {"nome", QStringLiteral("Nome"), 200},
                                 {"nascimento", QStringLiteral("Dt. Nascimento"), 100}});
    auto* f = new QFormLayout;
    f->addRow(QStringLiteral("Nome"), edNome);
    f->addRow(QStringLiteral("Numeração Inicial"), edInicial);
    f->addRow(QStringLiteral("Numeração Final"), edFinal);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    botoes->addWidget(btnConfirmar);
    botoes->addWidget(btnCancelar);
    auto* l = new QVBoxLayout(this);
    l->addLayout(f);
    l->addWidget(new QLabel(QStringLiteral("LISTA DE ANIMAIS INCLUÍDOS NESTE LOTE"), this));
    l->addWidget(gridMembros, 1);
    l->addLayout(botoes);
    connect(btnConfirmar, &QPushButton::clicked, this, &TformAnimaisLoteGerar::confirmar);
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    atalho(QKeySequence(Qt::Key_F4), [this] { confirmar(); });
}

void TformAnimaisLoteGerar::showEvent(QShowEvent* e)
{
    TformDialogoBase::showEvent(e);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored; they must not repeat the check or move the focus.
    if (e->spontaneous()) return;
    if (!verificarPermissao(Permissao::CadastrarAnimais)) {
        // The dialog is still being shown at this point, so closing it waits for the next turn of
        // the event loop.
        QTimer::singleShot(0, this, &QDialog::reject);
        return;
    }
    carregarMembros();
    edNome->setFocus();
}

// Needs loteid, which the opener sets after construction; that is why the constructor doesn't call
// it.
void TformAnimaisLoteGerar::carregarMembros()
{
    gridMembros->recarregar(consultaMembrosLote(loteid));
}

void TformAnimaisLoteGerar::confirmar()
{
    // Works on the texts because toInt gives 0 for an empty field, which would hide a missing
    // number.
    const RecusaLote r = validarLoteAnimais(edNome->text(), edInicial->text(), edFinal->text());
    if (r.recusada()) {
        mensagens().avisar(r.mensagem);
        (r.campo == CampoLote::Nome ? edNome : r.campo == CampoLote::Inicial ? edInicial : edFinal)->setFocus();
        return;
    }
    QString erro;
    // "Garrote", "1" and "10" go in as the name and the integers 1 and 10.
    if (!gerarLoteAnimais(formBanco().Banco(), loteid, edNome->text(), edInicial->text().toInt(), edFinal->text().toInt(),
                          &erro)) {
        mensagens().erro(comDetalheTecnico(QStringLiteral("Erro ao gerar os animais do lote."), erro));
        return;
    }
    carregarMembros();
    accept();
}
