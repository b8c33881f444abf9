/*
 * Offers half-hour boxes, weekday boxes and a vacancy count, and turns what is ticked into one
 * bulk write of slots to a board. The constructor fills two box lists whose order carries meaning,
 * and salvar reads them back into a GeracaoHorarios, has it validated and hands it to
 * gerarHorarios. The opener must set quadroid before the window is shown, because both showEvent
 * and salvar read it.
 */
#include "modules/servicos/atendimentos/windows/uHorariosGerar.h"

#include "core/access/funcaoPermissoes.h"
#include "core/data/conexao/uBanco.h"
#include "core/mensagens.h"
#include "core/session/uVariaveisGlobais.h"
#include "modules/servicos/atendimentos/funcaoHorarios.h"
#include "modules/servicos/atendimentos/funcaoHorariosGerar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {
// Kept in one constant because salvar replaces the caption during the write and must put the same
// text back after a failure.
const QString kLegendaSalvar = QStringLiteral("Salvar Horas Marcadas no Quadro");
// The weekday boxes' names, Sunday first, as semanadia 1 to 7.
const char* const kNomesDias[] = {"Domingo", "Segunda", "Terca", "Quarta", "Quinta", "Sexta", "Sabado"};
}

TformHorariosGerar::TformHorariosGerar(QWidget* pai)
    : TformDialogoBase(QStringLiteral("formHorariosGerar"), pai)
{
    setWindowTitle(QStringLiteral(".:: Horários Fixos - Gerar Quadros ::."));

    // A label, so the help never takes the focus from the boxes.
    auto* ajuda = new QLabel(
        QStringLiteral("Esta ferramenta monta o seu quadro de horários mais rápido: você pode criar uma ou várias vagas "
                       "para vários dias da semana de uma só vez.\n"
                       "Exemplo: atendimento de segunda a sexta, das 08:00 às 12:00, com 10 vagas (computadores) por "
                       "hora, feito numa única geração em vez de mais de 300 lançamentos um a um."),
        this);
    ajuda->setWordWrap(true);

    auto* caixaHora = new QGroupBox(QStringLiteral("Hora"), this);
    auto* grade = new QGridLayout(caixaHora);
    const QStringList horas = horasDoGerador();
    // The list runs in time order by half hours, so index 17 is 08:30 and lands in row 17 % 8 = 1,
    // column 17 / 8 = 2.
    for (int i = 0; i < horas.size(); ++i) {
        auto* c = new QCheckBox(horas.at(i), caixaHora);
        c->setObjectName("h_" + QString(horas.at(i)).remove(QLatin1Char(':')));
        // Six columns of four hours, each from top to bottom.
        grade->addWidget(c, i % 8, i / 8);
        caixasHora << c;
    }

    auto* caixaDia = new QGroupBox(QStringLiteral("Dia da Semana"), this);
    auto* linhaDias = new QHBoxLayout(caixaDia);
    // The loop is bounded by diasDaSemana() but also indexes kNomesDias, so both must keep the
    // same Sunday-first order and the list may not outgrow the array's seven names.
    for (int i = 0; i < diasDaSemana().size(); ++i) {
        auto* c = new QCheckBox(diasDaSemana().at(i), caixaDia);
        c->setObjectName(QLatin1String(kNomesDias[i]));
        linhaDias->addWidget(c);
        caixasDia << c;
    }

    ed_vagas = new QComboBox(this);
    ed_vagas->setObjectName(QStringLiteral("ed_vagas"));
    // The text is padded to two digits while the item's data holds the plain number: "03" carries
    // 3, and salvar reads the data.
    for (int n = 1; n <= kVagasMaximas; ++n) ed_vagas->addItem(QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')), n);
    ed_vagas->setCurrentIndex(0);
    auto* linhaVagas = new QHBoxLayout;
    linhaVagas->addWidget(new QLabel(QStringLiteral("Número de vagas:"), this));
    linhaVagas->addWidget(ed_vagas);
    linhaVagas->addStretch(1);

    bntSalvar = new QPushButton(kLegendaSalvar, this);
    bntSalvar->setObjectName(QStringLiteral("bntSalvar"));
    connect(bntSalvar, &QPushButton::clicked, this, &TformHorariosGerar::salvar);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ajuda);
    layout->addWidget(caixaHora);
    layout->addWidget(caixaDia);
    layout->addLayout(linhaVagas);
    layout->addWidget(bntSalvar);
}

void TformHorariosGerar::showEvent(QShowEvent* e)
{
    TformDialogoBase::showEvent(e);
    // Spontaneous events come from the window system, such as a restore after minimising; together
    // with the flag this limits the checks below to the first real showing.
    if (e->spontaneous() || m_preparado) return;
    m_preparado = true;
    if (quadroid.isEmpty()) mensagens().avisar(QStringLiteral("AVISO: INFORMAR O ID DO QUADRO A SER CARREGADO"));
    exigirPermissao(Permissao::CadastrarQuadroHorarios, true, this);
}

void TformHorariosGerar::salvar()
{
    GeracaoHorarios g;
    g.quadroId = quadroid;
    g.empresaId = lerSessao(&TSessaoGlobal::empresaId);
    g.vagas = ed_vagas->currentData().toInt();
    // The position in the list gives the weekday number: Domingo at index 0 becomes 1 and Sabado
    // at index 6 becomes 7, so reordering caixasDia would book the wrong days.
    for (int i = 0; i < caixasDia.size(); ++i)
        if (caixasDia.at(i)->isChecked()) g.dias << i + 1;
    // The box's caption is itself the hour passed on, so changing how it is displayed changes the
    // data. as_const keeps the loop from detaching the list.
    for (QCheckBox* c : std::as_const(caixasHora))
        if (c->isChecked()) g.horas << c->text();
    // Slots without a board would belong to nothing: the run is refused before anything is written.
    if (const QString recusa = validarGeracaoHorarios(g); !recusa.isEmpty()) {
        mensagens().avisar(recusa);
        return;
    }

    // The write runs on this thread and holds up the event loop, so repaint() draws the waiting
    // caption at once; a normal update would only show after the write ended. The disabled button
    // takes no second click.
    bntSalvar->setText(QStringLiteral("Aguarde a inserção dos dados..."));
    bntSalvar->setEnabled(false);
    bntSalvar->repaint();
    QString erro;
    const int gravados = gerarHorarios(formBanco().Banco(), g, &erro);
    // Only a negative count means failure. The button is restored and the ticks stay, so the user
    // can try the same run again.
    if (gravados < 0) {
        bntSalvar->setText(kLegendaSalvar);
        bntSalvar->setEnabled(true);
        mensagens().erro(comDetalheTecnico(
            QStringLiteral("Erro 112: não foi possível gravar o quadro de horários. Nenhum horário foi gravado."), erro));
        return;
    }
    mensagens().informar(QStringLiteral("Parabéns! Seu quadro de horários foi montado com sucesso."));
    accept();
}
