/*
 * Lays out the edit form of one card from a list of field descriptions and supplies the base form
 * with what is particular to cards. The starting values, the test for an empty number and the
 * refusal text are overrides that the base form draws on.
 */
#include "sales/comandas/windows/uComandasFormulario.h"

#include "core/data/conexao/uBanco.h"
#include "core/mensagens.h"
#include "core/session/uVariaveisGlobais.h"
#include "sales/comandas/funcaoComandas.h"

#include <QLineEdit>
#include <QVBoxLayout>

TformComandasFormulario::TformComandasFormulario(QWidget* pai)
    : TformFormularioBase(QStringLiteral("formComandasFormulario"), QStringLiteral("comandas"), pai)
{
    setWindowTitle(QStringLiteral(".:: Cadastro de Comandas ::."));
    auto* pagina = new QWidget(this);
    montarCampos(pagina, {
        {.rotulo = "Número", .coluna = "numero", .formato = FormatoEdicao::Inteiro, .nome = "edNumero"},
        {.rotulo = "Cód. de Barras", .coluna = "barras", .nome = "edBarras"},
        {.rotulo = "Nome", .coluna = "nome", .nome = "edNome"},
        {.rotulo = "Observações", .coluna = "obs", .nome = "edObs", .tipo = TipoCampo::Memo},
        {.rotulo = "Status", .coluna = "status", .nome = "grupoStatus", .tipo = TipoCampo::Radios,
         .opcoes = {{"Ativo", kStatusComandaAtiva}, {"Inativo", kStatusComandaInativa}}},
    });
    auto* l = new QVBoxLayout(this);
    l->addWidget(pagina, 1);
    l->addWidget(barraBotoes());
}

QVariantMap TformComandasFormulario::valoresNovo() const
{
    // The form has no company field, so a new card gets its owner from the session here.
    return {{"empresaid", lerSessao(&TSessaoGlobal::empresaId)}, {"status", kStatusComandaAtiva}};
}

bool TformComandasFormulario::validar()
{
    // The lookup uses the column name, not "edNumero". If the column were renamed in the field
    // list, this would be null and the empty test would be skipped.
    auto* numero = controle<QLineEdit>("numero");
    if (numero && numero->text().trimmed().isEmpty()) {
        mensagens().avisar(QStringLiteral("Informe o N° da Comanda"));
        numero->setFocus();
        return false;
    }
    return true;
}

QString TformComandasFormulario::recusaDaGravacao(bool)
{
    // The flag is ignored, so new and existing cards get the same check. Only the connection and
    // the record's id are passed, not the typed number.
    return recusaNumeroComanda(formBanco().Banco(), registro().id());
}
