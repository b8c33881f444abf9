/*
 * Shows the slots of one board for a weekday and shift, and books, frees, deletes and generates
 * them. The board id and the two checked radio buttons decide what carregarQuadro() loads into the
 * grid, and the actions on a slot take its id and people from the grid's current row. Booking,
 * freeing, deleting and generating end by loading the list again, so it shows what is stored.
 * quadroid must be set before the window is shown, because the first load happens in showEvent().
 */
#include "modules/servicos/atendimentos/windows/uHorarios.h"

#include "core/access/funcaoPermissoes.h"
#include "core/data/conexao/uBanco.h"
#include "core/records/ganchosCadastros.h"
#include "core/mensagens.h"
#include "core/records/funcaoExcluirLinha.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/text/codigos/funcaoUUID.h"
#include "core/windows/base/uGradeConsulta.h"
#include "core/windows/relatorios/uRelatorioGenerico.h"
#include "modules/servicos/atendimentos/windows/uHorariosFormulario.h"
#include "modules/servicos/atendimentos/windows/uHorariosGerar.h"

#include <QAction>
#include <QButtonGroup>
#include <QCursor>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QStyle>
#include <QVBoxLayout>

// Builds and connects the controls but loads nothing, as the opener can set quadroid only after
// construction.
TformHorarios::TformHorarios(QWidget* pai)
    : TformDialogoBase(QStringLiteral("formHorarios"), pai)
{
    setWindowTitle(QStringLiteral(".:: Quadro de Horários Fixos ::."));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    resize(900, 600);

    auto* instrucao = new QLabel(QStringLiteral("Com um Duplo Clique no Horário Vago você escolhe a Pessoa. Outro Duplo "
                                                "Clique você escolhe o Profissional."),
                                 this);
    instrucao->setWordWrap(true);
    lbDescricao = new QLabel(this);
    lbDescricao->setObjectName(QStringLiteral("lbDescricao"));
    lbDescricao->setAlignment(Qt::AlignCenter);
    lbDescricao->setWordWrap(true);

    auto* esquerda = new QVBoxLayout;
    esquerda->addWidget(new QLabel(QStringLiteral("Quadro Selecionado:"), this));
    edQuadro = new QLineEdit(this);
    edQuadro->setObjectName(QStringLiteral("edQuadro"));
    edQuadro->setReadOnly(true);
    esquerda->addWidget(edQuadro);

    auto* caixaTurno = new QGroupBox(QStringLiteral("Turno"), this);
    caixaTurno->setObjectName(QStringLiteral("Turno"));
    auto* lt = new QVBoxLayout(caixaTurno);
    grupoTurno = new QButtonGroup(this);
    for (const Turno t : {Turno::Manha, Turno::Tarde, Turno::Noite, Turno::Todos}) {
        auto* rb = new QRadioButton(legendaTurno(t), caixaTurno);
        // The enum value serves as button id, which lets turnoSelecionado() cast the checked id
        // straight back to Turno.
        grupoTurno->addButton(rb, static_cast<int>(t));
        lt->addWidget(rb);
    }
    esquerda->addWidget(caixaTurno);

    auto* caixaDia = new QGroupBox(QStringLiteral("Dia da Semana"), this);
    caixaDia->setObjectName(QStringLiteral("DiaSemana"));
    auto* ld = new QVBoxLayout(caixaDia);
    grupoDiaSemana = new QButtonGroup(this);
    for (int i = 0; i < diasDaSemana().size(); ++i) {
        auto* rb = new QRadioButton(diasDaSemana().at(i), caixaDia);
        // The id is the position in diasDaSemana(), counted from 0; diaSelecionado() adds the 1
        // that semanadia needs, and imprimir() uses the id as it is to find the day's name.
        grupoDiaSemana->addButton(rb, i);
        ld->addWidget(rb);
    }
    esquerda->addWidget(caixaDia);
    esquerda->addStretch(1);
    // idClicked answers to clicks, not to setChecked(), so showEvent() can check both buttons and
    // then load the list just once.
    connect(grupoTurno, &QButtonGroup::idClicked, this, [this] { carregarQuadro(); });
    connect(grupoDiaSemana, &QButtonGroup::idClicked, this, [this] { carregarQuadro(); });

    ExibeDados = new TGradeConsulta(QStringLiteral("ExibeDados"), this);
    ExibeDados->definirColunas({
        {"semanadia", QStringLiteral("Dia"), 60, FormatoCampo::Texto, Qt::AlignCenter},
        {"hora", QStringLiteral("Hora"), 70, FormatoCampo::Texto, Qt::AlignCenter},
        {"usuarionome", QStringLiteral("Nome"), 300, FormatoCampo::Texto},
        {"prestadornome", QStringLiteral("Profissional"), 300, FormatoCampo::Texto},
    });
    connect(ExibeDados, &QTableView::doubleClicked, this, &TformHorarios::marcar);

    auto* meio = new QHBoxLayout;
    meio->addLayout(esquerda);
    meio->addWidget(ExibeDados, 1);

    auto* bntFechar = new QPushButton(QStringLiteral("Fechar Janela [ESC]"), this);
    bntFechar->setObjectName(QStringLiteral("bntFechar"));
    bntMarcar = new QPushButton(QStringLiteral("Marcar"), this);
    bntMarcar->setObjectName(QStringLiteral("bntMarcar"));
    bntMarcar->setToolTip(QStringLiteral("Marca um horário para uma pessoa e um profissional"));
    bntLivre = new QPushButton(QStringLiteral("Livre"), this);
    bntLivre->setObjectName(QStringLiteral("bntLivre"));
    bntLivre->setToolTip(QStringLiteral("Deixa o horário selecionado vago (livre)"));
    bntGerar = new QPushButton(QStringLiteral("Gerar Quadros"), this);
    bntGerar->setObjectName(QStringLiteral("bntGerar"));
    bntNovo = new QPushButton(this);
    bntNovo->setObjectName(QStringLiteral("bntNovo"));
    bntNovo->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
    bntNovo->setToolTip(QStringLiteral("Nova Vaga"));
    bntApagar = new QPushButton(this);
    bntApagar->setObjectName(QStringLiteral("bntApagar"));
    bntApagar->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    bntApagar->setToolTip(QStringLiteral("Exclui a Vaga"));
    bntRelatorios = new QPushButton(QStringLiteral("Relatórios"), this);
    bntRelatorios->setObjectName(QStringLiteral("bntRelatorios"));
    m_menuRelatorios = new QMenu(this);
    acImprimir = m_menuRelatorios->addAction(QStringLiteral("Imprimir..."), this, &TformHorarios::imprimir);

    // reject() ends in done(), so this button also stores the grid's layout.
    connect(bntFechar, &QPushButton::clicked, this, &QDialog::reject);
    connect(bntMarcar, &QPushButton::clicked, this, &TformHorarios::marcar);
    connect(bntLivre, &QPushButton::clicked, this, &TformHorarios::liberar);
    connect(bntGerar, &QPushButton::clicked, this, &TformHorarios::gerarQuadros);
    connect(bntNovo, &QPushButton::clicked, this, &TformHorarios::novoHorario);
    connect(bntApagar, &QPushButton::clicked, this, &TformHorarios::apagar);
    connect(bntRelatorios, &QPushButton::clicked, this, [this] { m_menuRelatorios->popup(QCursor::pos()); });

    auto* botoes = new QHBoxLayout;
    botoes->addWidget(bntFechar);
    botoes->addStretch(1);
    for (QPushButton* b : {bntMarcar, bntLivre, bntGerar, bntNovo, bntApagar, bntRelatorios}) botoes->addWidget(b);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(instrucao);
    layout->addWidget(lbDescricao);
    layout->addLayout(meio, 1);
    layout->addLayout(botoes);
}

void TformHorarios::showEvent(QShowEvent* e)
{
    TformDialogoBase::showEvent(e);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored, and the flag covers a later show by the program. Without this test the day and
    // shift the user picked would jump back to the current ones.
    if (e->spontaneous() || m_preparado) return;
    // Set before the messages and the load below, so a show event arriving meanwhile does not
    // start the preparation again.
    m_preparado = true;
    // Without a board the window still opens, with an empty list.
    if (quadroid.isEmpty()) mensagens().avisar(QStringLiteral("AVISO: INFORMAR O ID DO QUADRO A SER CARREGADO"));
    // The dates and times here are this window's own: the program's formats stay as they are.
    const QDateTime agora = QDateTime::currentDateTime();
    // Day and shift are taken from the same instant, so they agree even around midnight. On a
    // Wednesday button 3 is checked and diaSelecionado() then answers 4.
    grupoDiaSemana->button(indiceDiaDaSemana(agora.date()))->setChecked(true);
    grupoTurno->button(static_cast<int>(turnoDaHora(agora.time())))->setChecked(true);
    carregarQuadro();
    ExibeDados->carregarLayout();
}

// QDialog's accept(), reject() and the title bar's close button all arrive here, so the column
// layout is stored whichever way the window is closed.
void TformHorarios::done(int resultado)
{
    ExibeDados->salvarLayout();
    TformDialogoBase::done(resultado);
}

// Converts the button id to semanadia: Sunday goes from 0 to 1 and Saturday from 6 to 7. With no
// button checked checkedId() is -1 and the answer is 1, Sunday.
int TformHorarios::diaSelecionado() const
{
    const int i = grupoDiaSemana->checkedId();
    return i < 0 ? 1 : i + 1;
}

// The cast holds because the ids were made from Turno values; the -1 of an empty selection is
// caught first and becomes the morning.
Turno TformHorarios::turnoSelecionado() const
{
    const int i = grupoTurno->checkedId();
    return i < 0 ? Turno::Manha : static_cast<Turno>(i);
}

// Reads the day and shift from the buttons at the moment of the call, so callers check the buttons
// first. A failure is told to the user here and not passed on to the caller.
void TformHorarios::carregarQuadro(const QString& manterId)
{
    QString erro;
    if (!ExibeDados->recarregar(consultaHorarios(quadroid, diaSelecionado(), turnoSelecionado()), manterId, &erro))
        mensagens().erro(comDetalheTecnico(QStringLiteral("Erro ao carregar os horários do quadro."), erro));
}

// Fills one place of the current slot per call. colunaMarcacao() picks the column from who is
// already in the slot, which is why a second double click on a free slot goes on to the
// professional.
void TformHorarios::marcar()
{
    if (!ExibeDados->temLinhas()) {
        mensagens().informar(QStringLiteral("Não existe nenhum horário selecionado."));
        return;
    }
    // Booking edits the slot, as its own window does: the same right.
    if (!verificarPermissao(Permissao::CadastrarQuadroHorarios, true)) return;
    // The row's values are copied before any dialog opens; the id then serves both the write and
    // the reload that keeps this row current.
    const QString id = ExibeDados->chaveAtual();
    const QString pessoa = ExibeDados->valorAtual(QStringLiteral("usuarioid")).toString();
    const QString profissional = ExibeDados->valorAtual(QStringLiteral("prestadorid")).toString();
    const QString nome = ExibeDados->valorAtual(QStringLiteral("usuarionome")).toString();
    // Only a slot with person, professional and name asks first. One with a person but no
    // professional goes straight to the picker, since that pick completes the booking and is no
    // replacement.
    if (!pessoa.isEmpty() && !profissional.isEmpty() && !nome.isEmpty() &&
        !mensagens().confirmar("A pessoa \"" + nome + "\" já está marcado neste horário, deseja continuar?\n\n"
                               "ATENÇÃO: Se continuar a pessoa será substituido pelo que você selecionar na pesquisa."))
        return;
    const QString escolhida = ganchosCadastros().escolherPessoa(this);
    // Closing the picker without a pick leaves the slot and the list untouched.
    if (escolhida.isEmpty()) return;
    QString erro;
    // Only Falhou brings a message. The reload below runs after any result, so the user sees the
    // slot as it is stored.
    if (marcarHorario(formBanco().Banco(), id, colunaMarcacao(pessoa, profissional), escolhida, &erro) ==
        ResultadoHorario::Falhou)
        mensagens().erro(comDetalheTecnico(QStringLiteral("Erro ao marcar o horário."), erro));
    carregarQuadro(id);
}

// Asks for the right only when there is a person to remove. On a slot without one nothing is
// written and the list is just loaded again; a refused right returns before the reload.
void TformHorarios::liberar()
{
    if (!ExibeDados->temLinhas()) {
        mensagens().informar(QStringLiteral("Não existe nenhum horário selecionado."));
        return;
    }
    const QString id = ExibeDados->chaveAtual();
    // A slot without a person is free already (a professional alone stays).
    if (!ExibeDados->valorAtual(QStringLiteral("usuarioid")).toString().isEmpty()) {
        if (!verificarPermissao(Permissao::CadastrarQuadroHorarios, true)) return;
        QString erro;
        if (liberarHorario(formBanco().Banco(), id, &erro) == ResultadoHorario::Falhou)
            mensagens().erro(comDetalheTecnico(QStringLiteral("Erro ao liberar o horário."), erro));
    }
    carregarQuadro(id);
}

void TformHorarios::apagar()
{
    if (!ExibeDados->temLinhas()) {
        mensagens().informar(QStringLiteral("Nenhum resultado foi encontrado. Reveja os critérios da sua busca!"));
        return;
    }
    // Only the person counts as occupying the slot: one with just a professional may be deleted,
    // while a booked one must go through liberar() first.
    if (!ExibeDados->valorAtual(QStringLiteral("usuarioid")).toString().isEmpty()) {
        mensagens().avisar(QStringLiteral("Para que você exclua este horário deve estar livre."));
        return;
    }
    // One question, asked after the right is checked; the success only when the slot was removed.
    if (excluirLinha(OpcoesExcluirLinha{.tabela = QStringLiteral("horarios"),
                                        .id = ExibeDados->chaveAtual(),
                                        .permissao = textoPermissao(Permissao::CadastrarQuadroHorarios),
                                        .rotulo = QStringLiteral("Horário"),
                                        .novoStatus = kStatusHorarioExcluido}))
        mensagens().informar(QStringLiteral("Horário excluído com sucesso!"));
    // No id to keep is passed, as the slot that was current may have left the list. This also runs
    // when the deletion did not take place.
    carregarQuadro();
}

// Both ids have to be in place before exec(): the form puts quadroid into the starting values of
// the new slot, which ties it to this board.
void TformHorarios::novoHorario()
{
    TformHorariosFormulario f(this);
    f.id = novoId();
    f.quadroid = quadroid;
    f.exec();
}

void TformHorarios::gerarQuadros()
{
    TformHorariosGerar g(this);
    g.quadroid = quadroid;
    g.exec();
    // The list is loaded whatever way the generator was closed, as its exec() result is not looked
    // at.
    carregarQuadro();
}

// Hands the report the grid and its loaded model, so what it gets is the list on screen. Both
// belong to this window and outlive the report, which is gone when the method returns.
void TformHorarios::imprimir()
{
    // The raw button id is needed here because diasDaSemana() counts from 0: Wednesday is 3,
    // whereas diaSelecionado() would give 4 and name Thursday. With no day checked the name stays
    // empty, as at(-1) is out of range.
    const int dia = grupoDiaSemana->checkedId();
    TformRelatorioGenerico r(this);
    r.titulorelatorio = lerSessao(&TSessaoGlobal::empresaNome).toUpper() + " - Relatório de Horários: " +
                        (dia < 0 ? QString() : diasDaSemana().at(dia)) + " - " + legendaTurno(turnoSelecionado());
    r.queryRecebida = ExibeDados->modelo();
    r.dbgridRecebida = ExibeDados;
    r.exec();
}
