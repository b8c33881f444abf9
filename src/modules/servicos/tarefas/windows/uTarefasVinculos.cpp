/*
 * Builds the window that edits one person's link to a task out of a list of field descriptions,
 * each tying a column of tarefasvinculos to a control. It adds no loading or saving of its own and
 * leaves both to TformFormularioBase.
 */
#include "modules/servicos/tarefas/windows/uTarefasVinculos.h"

#include "modules/servicos/tarefas/funcaoTarefas.h"

#include <QDateTimeEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TformTarefasVinculos::TformTarefasVinculos(QWidget* pai)
    : TformFormularioBase(QStringLiteral("formTarefasVinculos"), QStringLiteral("tarefasvinculos"), pai)
{
    setWindowTitle(QStringLiteral(".:: Editar Vínculo com Tarefas ::."));
    resize(500, 350);
    auto* pagina = new QWidget(this);
    montarCampos(pagina, {
        {.rotulo = "Data de Inclusão:", .coluna = "data", .formato = FormatoEdicao::DataHora, .nome = "edData"},
        {.rotulo = "Status", .coluna = "status", .nome = "grupoStatus", .tipo = TipoCampo::Radios,
         .opcoes = {{"AGUARDANDO", kVinculoAguardando}, {"CANCELADO", kVinculoCancelado}, {"ATENDIDO", kVinculoAtendido}}},
        {.rotulo = "Observações", .coluna = "obs", .nome = "edObs", .tipo = TipoCampo::Memo,
         .mensagemTamanho = "As observações podem ter no máximo %1 caracteres."},
    });
    btnSalvar->setText(QStringLiteral("Salvar"));
    btnCancelar->setText(QStringLiteral("Cancelar"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pagina, 1);
    layout->addWidget(barraBotoes());
    // The controls exist only after montarCampos(), and they are looked up by column, "data", not
    // by object name, "edData". Renaming a column above means changing it here as well.
    edData = controle<QDateTimeEdit>("data");
    grupoStatus = grupo("status");
    edObs = controle<QPlainTextEdit>("obs");
}
