/*
 * Edits a board's name, description and validity dates through fields tied to columns by name. The
 * controls come from montarCampos, while validar reads the record buffer, passes its values to
 * validarQuadro and uses the control pointers only to place the focus. A new board starts from the
 * session's company and user and today's date.
 */
#include "modules/servicos/atendimentos/windows/uHorariosQuadros.h"

#include "core/access/tabelaPermissoes.h"
#include "core/mensagens.h"
#include "core/session/uVariaveisGlobais.h"
#include "modules/servicos/atendimentos/funcaoHorariosQuadros.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

TformHorariosQuadros::TformHorariosQuadros(QWidget* pai)
    : TformFormularioBase(QStringLiteral("formHorariosQuadros"), QStringLiteral("horariosquadros"), pai)
{
    setWindowTitle(QStringLiteral(".:: Cadastrar Quadro de Horário ::."));
    auto* pagina = new QWidget(this);
    montarCampos(pagina, {
        {.rotulo = "Nome do Quadro de Horário", .coluna = "nome", .nome = "edNome"},
        {.rotulo = "Descrição", .coluna = "descricao", .nome = "edDescricao", .tipo = TipoCampo::Memo,
         .mensagemTamanho = "A descrição pode ter no máximo %1 caracteres."},
        {.rotulo = "Data Inicial", .coluna = "datainicial", .formato = FormatoEdicao::Data, .nome = "edDataInicial"},
        {.rotulo = "Data Final (Validade)", .coluna = "datafinal", .formato = FormatoEdicao::Data, .nome = "edDataFinal"},
    });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pagina, 1);
    layout->addWidget(barraBotoes());

    // The lookup goes by column name, so it must follow montarCampos, and each requested type has
    // to match the control made for that field: a Memo is a QPlainTextEdit, a date a QDateEdit.
    edNome = controle<QLineEdit>("nome");
    edDescricao = controle<QPlainTextEdit>("descricao");
    edDataInicial = controle<QDateEdit>("datainicial");
    edDataFinal = controle<QDateEdit>("datafinal");
}

QVariantMap TformHorariosQuadros::valoresNovo() const
{
    return valoresNovoQuadro(lerSessao(&TSessaoGlobal::empresaId), lerSessao(&TSessaoGlobal::usuarioId),
                             QDate::currentDate());
}

QString TformHorariosQuadros::permissao() const { return textoPermissao(Permissao::CadastrarQuadroHorarios); }

bool TformHorariosQuadros::validar()
{
    RegistroBuffer& r = registro();
    const RecusaQuadro recusa = validarQuadro(r.valor("nome").toString(), r.valor("datainicial"), r.valor("datafinal"));
    if (recusa.recusada()) {
        mensagens().avisar(recusa.mensagem);
        // Every refusal not about the name sends the focus to the final date, so a new CampoQuadro
        // value would land there too unless given its own branch.
        if (recusa.campo == CampoQuadro::Nome)
            edNome->setFocus();
        else
            edDataFinal->setFocus();
        return false;
    }
    // The trimmed name is written back only after the checks pass, so the record holds "Sala 1"
    // when " Sala 1 " was typed.
    r.definir(QStringLiteral("nome"), r.valor("nome").toString().trimmed());
    return true;
}
