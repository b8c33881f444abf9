/*
 * Edits one area, stored as a row of "locais", the table that also holds the rooms. The base class
 * is given the table name and the fields tied to columns, and this class adds the starting values
 * and the checks. Whoever opens the form for a new area sets imovelid beforehand, because
 * valoresNovo reads it.
 */
#include "registers/imoveis/windows/uAreasFormulario.h"

#include "core/mensagens.h"
#include "core/records/statusRegistro.h"
#include "core/session/uVariaveisGlobais.h"
#include "registers/imoveis/funcaoImoveis.h"
#include "registers/pessoas/windows/uEmpresasPesquisa.h"
#include "registers/imoveis/windows/uImoveisPesquisa.h"

#include <QVBoxLayout>

TformAreasFormulario::TformAreasFormulario(QWidget* pai)
    : TformFormularioBase(QStringLiteral("formAreasFormulario"), QStringLiteral("locais"), pai)
{
    setWindowTitle(QStringLiteral(".:: Cadastro de Área do Imóvel ::."));
    // The area's company is picked for the area only: the program's company stays.
    const PesquisaCampo empresa{[](QWidget* pai) {
                                    return escolherNaPesquisa<TformEmpresasPesquisa>(
                                        pai, [](TformEmpresasPesquisa& p) { p.somentePesquisa = 1; });
                                },
                                "empresas", "nome", ""};
    const PesquisaCampo imovel{[](QWidget* pai) { return escolherNaPesquisa<TformImoveisPesquisa>(pai); }, "imoveis",
                               "nome", "* Nenhum *"};
    auto* pagina = new QWidget(this);
    montarCampos(pagina, {
        {.rotulo = "Empresa", .coluna = "empresaid", .nome = "edEmpresa", .pesquisa = empresa},
        {.rotulo = "Imóvel", .coluna = "imovelid", .nome = "edImovel", .pesquisa = imovel},
        {.rotulo = "Nome da Área", .coluna = "nome", .formato = FormatoEdicao::Maiusculas, .nome = "edNome"},
        {.rotulo = "Descrição da Área", .coluna = "descricao", .nome = "edDescricao", .tipo = TipoCampo::Memo},
        {.rotulo = "Hectares (ha)", .coluna = "ha", .formato = FormatoEdicao::Quantidade, .nome = "edHa"},
    });
    auto* l = new QVBoxLayout(this);
    l->addWidget(pagina);
    l->addWidget(barraBotoes());
}

// The kind has no field on the form, so it must be set here: without it the row would not be found
// as an area by consultaLocaisDoImovel.
QVariantMap TformAreasFormulario::valoresNovo() const
{
    return {{"empresaid", lerSessao(&TSessaoGlobal::empresaId)},
            {"imovelid", imovelid},
            {"tipo", kLocalArea},
            {"status", kStatusAtivo}};
}

void TformAreasFormulario::aoCarregar() { controle("nome")->setFocus(); }

bool TformAreasFormulario::validar()
{
    // Opens the column's picker when the value is empty, then reads the record again, so a pick
    // made there lets the check pass at once. The warning appears only if the value is still
    // empty. The column's control must be a CampoPesquisa.
    auto exigir = [this](const QString& coluna, const QString& mensagem) {
        if (registro().valor(coluna).toString().isEmpty()) controle<CampoPesquisa>(coluna)->escolher();
        if (!registro().valor(coluna).toString().isEmpty()) return true;
        mensagens().avisar(mensagem);
        return false;
    };
    // Company, property and name are settled in turn; a refusal at one step keeps the later ones
    // from opening.
    if (!exigir("empresaid", QStringLiteral("Informe a Empresa."))) return false;
    if (!exigir("imovelid", QStringLiteral("Informe o Imóvel."))) return false;
    const QString nome = registro().valor("nome").toString().trimmed();
    if (nome.isEmpty()) {
        mensagens().avisar(QStringLiteral("Informe o nome da área."));
        controle("nome")->setFocus();
        return false;
    }
    // The trimmed name goes back into the record, so the outer spaces are not saved.
    registro().definir("nome", nome);
    return true;
}
