/*
 * Shows the registers in a grid and ends with the id and name of one, or with an empty id. The
 * list is loaded once the dialog is shown; an empty list may lead to the register list first, and
 * a single row is confirmed without a click. Both picker functions set the mode fields before
 * exec, because loading and confirming read them.
 */
#include "finance/caixas/windows/uCaixasEscolha.h"

#include "core/access/funcaoPermissoes.h"
#include "core/mensagens.h"
#include "core/windows/base/campos/camposFormulario.h"
#include "core/windows/base/uGradeConsulta.h"
#include "finance/caixas/funcaoCaixas.h"
#include "finance/caixas/windows/uCaixasPesquisa.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

TformCaixasEscolha::TformCaixasEscolha(QWidget* pai) : TformDialogoBase(QStringLiteral("formCaixasEscolha"), pai)
{
    setWindowTitle(QStringLiteral(".:: Escolha de Caixa ::."));
    grade = new TGradeConsulta(QStringLiteral("gradeCaixas"), this);
    grade->definirColunas({{"nome", QStringLiteral("Nome"), 260}, {"statustexto", QStringLiteral("Status"), 90}});
    connect(grade, &QTableView::doubleClicked, this, [this] { confirmar(); });
    btnConfirmar = new QPushButton(QStringLiteral("Confirmar [F4]"), this);
    btnConfirmar->setObjectName(QStringLiteral("btnConfirmar"));
    connect(btnConfirmar, &QPushButton::clicked, this, [this] { confirmar(); });
    atalho(Qt::Key_F4, [this] { confirmar(); });
    atalho(Qt::Key_Escape, [this] { reject(); });
    auto* l = new QVBoxLayout(this);
    l->addWidget(grade);
    auto* barra = new QHBoxLayout;
    barra->addStretch();
    barra->addWidget(btnConfirmar);
    l->addLayout(barra);
}

bool TformCaixasEscolha::carregar()
{
    validarStatusCaixas();
    QString erro;
    if (!grade->recarregar(consultaCaixasEscolha(caixaRetirada == 1), QString(), &erro)) {
        mensagens().erro(comDetalheTecnico(QStringLiteral("Erro ao carregar os caixas."), erro));
        return false;
    }
    return true;
}

void TformCaixasEscolha::showEvent(QShowEvent* e)
{
    TformDialogoBase::showEvent(e);
    // Deferred until the show event has returned, since this step may open message boxes and other
    // dialogs or close this one.
    QTimer::singleShot(0, this, [this] {
        if (!carregar()) return reject();
        if (!grade->temLinhas()) {
            mensagens().avisar(QStringLiteral("Não há nenhum caixa cadastrado disponível para você no momento.\n\n"
                                              "Você pode cadastrar se tiver permissão ou falar com o ADMINISTRADOR do "
                                              "sistema."));
            if (!verificarPermissao(kPermissaoCadastrarCaixas, false)) return reject();
            // A user allowed to create registers gets the register list here, and the grid is then
            // read again. If it is still empty, the dialog closes without a choice.
            escolherNaPesquisa<TformCaixasPesquisa>(this);
            if (!carregar() || !grade->temLinhas()) return reject();
        }
        // A single closed register takes the same road as a clicked one, including the warning
        // when booking.
        if (grade->modelo()->linhas() == 1) confirmar();
    });
}

void TformCaixasEscolha::confirmar()
{
    if (!grade->temLinhas()) return reject();
    const QString id = grade->chaveAtual();
    const int status = grade->valorAtual("status").toInt();
    const QString nome = grade->valorAtual("nome").toString();
    // In lookup mode the flag passed here lets a closed register be chosen, so the warning below
    // concerns booking.
    if (confirmarEscolhaCaixa(id, status, somentePesquisa == 1) == EscolhaCaixa::Escolhido) {
        ItemSelecionado = id;
        nomeSelecionado = nome;
        return accept();
    }
    mensagens().avisar(QStringLiteral(" *** ESTE CAIXA ESTÁ FECHADO *** \n\n"
                                      "Para começar a realizar lançamentos, ele deve ser Aberto!\n\n"
                                      "Caso não tenha permissão para fazer a Abertura do Caixa, chame seu Gerente ou "
                                      "Administrador do Sistema."));
    {
        TformCaixasPesquisa lista(this);
        lista.exec();
    }
    // The register may or may not have been opened in the list just closed, so the choice is
    // decided anew for the same id. An empty answer means no choice and rejects the dialog.
    ItemSelecionado = escolherCaixaAposAbertura(id);
    if (!ItemSelecionado.isEmpty()) nomeSelecionado = nome;
    if (ItemSelecionado.isEmpty()) reject();
    else accept();
}

QString escolherCaixaPesquisa(QWidget* pai, bool incluirRetirada)
{
    TformCaixasEscolha e(pai);
    e.somentePesquisa = 1;
    e.caixaRetirada = incluirRetirada ? 1 : 0;
    e.exec();
    return e.ItemSelecionado;
}

QString escolherCaixaTrabalho(QWidget* pai)
{
    TformCaixasEscolha e(pai);
    e.caixaRetirada = 0;
    e.exec();
    return e.ItemSelecionado;
}
