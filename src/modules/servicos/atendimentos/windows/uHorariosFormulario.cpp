/*
 * Edits one fixed slot: hour, weekday, person, professional and notes. The constructor describes
 * the fields by column and lets the base class build the controls, then keeps pointers to them.
 * valoresNovo() supplies a new slot's starting values from quadroid, so the opener sets that
 * before showing the window, and validar() refuses a wrong day or hour.
 */
#include "modules/servicos/atendimentos/windows/uHorariosFormulario.h"

#include "core/access/tabelaPermissoes.h"
#include "core/records/ganchosCadastros.h"
#include "core/mensagens.h"
#include "core/session/uVariaveisGlobais.h"
#include "modules/servicos/atendimentos/funcaoHorarios.h"

#include <QButtonGroup>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

TformHorariosFormulario::TformHorariosFormulario(QWidget* pai)
    : TformFormularioBase(QStringLiteral("formHorariosFormulario"), QStringLiteral("horarios"), pai)
{
    setWindowTitle(QStringLiteral(".:: Horários Fixos - Fomulário de Edição ::."));
    QList<OpcaoCombo> dias;
    // Each day's value is its position plus 1, so Sunday is 1 and Saturday 7, the same numbers
    // TformHorarios filters by.
    for (int i = 0; i < diasDaSemana().size(); ++i) dias << OpcaoCombo{diasDaSemana().at(i), i + 1};
    const auto pessoa = [](const QString& vazio) {
        return PesquisaCampo{[](QWidget* janela) { return ganchosCadastros().escolherPessoa(janela); },
                             QStringLiteral("pessoas"), QStringLiteral("nome"), vazio};
    };

    auto* pagina = new QWidget(this);
    montarCampos(pagina, {
        {.rotulo = "Hora", .coluna = "hora", .nome = "edHora", .dica = "Ex.: 08:00"},
        {.rotulo = "Dia da Semana", .coluna = "semanadia", .nome = "grupoSemanadia", .tipo = TipoCampo::Radios,
         .opcoes = dias},
        {.rotulo = "Pessoa", .coluna = "usuarioid", .nome = "edPessoaNome", .pesquisa = pessoa(QString())},
        {.rotulo = "Profissional", .coluna = "prestadorid", .nome = "edProfissionalNome", .pesquisa = pessoa(QString())},
        {.rotulo = "Observações", .coluna = "obs", .nome = "edObs", .tipo = TipoCampo::Memo,
         .mensagemTamanho = "As observações podem ter no máximo %1 caracteres."},
    });
    btnSalvar->setText(QStringLiteral("Salvar"));
    btnCancelar->setText(QStringLiteral("Cancelar"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pagina, 1);
    layout->addWidget(barraBotoes());

    // The controls are looked up by column name and exist only after montarCampos(); a column
    // renamed there must be renamed here too.
    edHora = controle<QLineEdit>("hora");
    grupoSemanadia = grupo("semanadia");
    edObs = controle<QPlainTextEdit>("obs");
    edPessoaNome = controle<CampoPesquisa>("usuarioid");
    edProfissionalNome = controle<CampoPesquisa>("prestadorid");
}

QVariantMap TformHorariosFormulario::valoresNovo() const
{
    return valoresNovoHorario(quadroid, lerSessao(&TSessaoGlobal::empresaId));
}

QString TformHorariosFormulario::permissao() const { return textoPermissao(Permissao::CadastrarQuadroHorarios); }

// Checks the values held in registro(), not the controls. On a refusal it shows the message and
// moves the focus to the hour, or for any other field to the first weekday button.
bool TformHorariosFormulario::validar()
{
    const RecusaHorario r = validarHorario(registro().valor("semanadia").toString(), registro().valor("hora").toString());
    if (!r.recusada()) return true;
    mensagens().avisar(r.mensagem);
    if (r.campo == CampoHorario::Hora)
        edHora->setFocus();
    else
        grupoSemanadia->buttons().value(0)->setFocus();
    return false;
}
