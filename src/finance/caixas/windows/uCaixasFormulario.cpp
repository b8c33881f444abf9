/*
 * Describes the form for one cash register as a table of fields, each bound to a column of caixas,
 * and leaves the form's general handling to TformFormularioBase. The overrides add what is
 * particular to registers: the right required, the starting values of a new record, and the last
 * corrections before saving.
 */
#include "finance/caixas/windows/uCaixasFormulario.h"

#include "core/mensagens.h"
#include "core/session/uVariaveisGlobais.h"
#include "finance/caixas/funcaoCaixas.h"
#include "finance/caixas/windows/uCaixasEscolha.h"

#include <QVBoxLayout>

TformCaixasFormulario::TformCaixasFormulario(QWidget* pai)
    : TformFormularioBase(QStringLiteral("formCaixasFormulario"), QStringLiteral("caixas"), pai)
{
    setWindowTitle(QStringLiteral(".:: Cadastro de Caixa ::."));
    auto* campos = new QWidget(this);
    // The name is the one field marked as required. The general register is picked in another
    // window and kept by its id in caixageralid.
    montarCampos(campos, {
        {.rotulo = "Nome do Caixa", .coluna = "nome", .formato = FormatoEdicao::Maiusculas, .obrigatorio = true,
         .nome = "edNome", .mensagem = "Informe o nome do Caixa."},
        {.rotulo = "Tipo de Caixa", .coluna = "tipo", .nome = "grupoTipo", .tipo = TipoCampo::Radios,
         .opcoes = {{"Gaveta (Dinheiro)", 1}, {"Cartão", 2}, {"Conta Bancária", 3}, {"Retirada/Saída", 4}}},
        {.rotulo = "Descrição", .coluna = "descricao", .nome = "edDescricao"},
        {.rotulo = "Caixa Geral", .coluna = "caixageralid", .nome = "edCaixaGeral",
         .pesquisa = {.escolher = [](QWidget* pai) { return escolherCaixaPesquisa(pai); },
                      .tabela = "caixas",
                      .textoVazio = "*** Nenhum ***"}},
    });
    auto* l = new QVBoxLayout(this);
    l->addWidget(campos);
    l->addWidget(rotuloCopiarId(this, QStringLiteral("lbId")));
    l->addWidget(barraBotoes());
}

QString TformCaixasFormulario::permissao() const { return QString::fromUtf8(kPermissaoCadastrarCaixas); }

// The company comes from the session and the status starts as closed; neither has a field in this
// form, so the user cannot set them here.
QVariantMap TformCaixasFormulario::valoresNovo() const
{
    return {{"empresaid", lerSessao(&TSessaoGlobal::empresaId)},
            {"tipo", kTipoCaixaGaveta},
            {"caixageralid", QVariant()},
            {"status", kStatusCaixaFechado}};
}

// Corrects the record where it can and refuses it only for a missing company. A register that
// names itself as general register is not refused: the link is emptied.
bool TformCaixasFormulario::validar()
{
    if (registro().valor("empresaid").toString().trimmed().isEmpty())
        registro().definir("empresaid", lerSessao(&TSessaoGlobal::empresaId));
    // Tested again because the session may have no company either, in which case the line above
    // filled in another blank.
    if (registro().valor("empresaid").toString().trimmed().isEmpty()) {
        mensagens().avisar(QStringLiteral("Você deve cadastrar uma empresa antes..."));
        return false;
    }
    // A register cannot be its own general register.
    if (registro().valor("caixageralid").toString() == id) registro().definir("caixageralid", QVariant());
    return true;
}
