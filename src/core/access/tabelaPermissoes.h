#pragma once
#include <QList>
#include <QString>

#include <span>

// The one table of the rights: the permission editor builds its boxes from it, the checks and
// the menus name a right by its Permissao, and the profiles are columns of it. A right's text
// lives only in listaPermissoes.inc.
enum class Permissao : int {
#define QV_PERMISSAO(nome, ...) nome,
#include "core/access/listaPermissoes.inc"
#undef QV_PERMISSAO
};

// The editor's pages: eleven top tabs; Negociações, Operacional and Financeiro hold inner tabs.
enum class PaginaPermissoes : int {
    Locais,
    Pessoas,
    Itens,
    NegociacoesVendas,
    NegociacoesOrcamentos,
    NegociacoesCompras,
    NegociacoesLocacoes,
    NegociacoesProducao,
    NegociacoesEstoques,
    NegociacoesAdicionais,
    OperacionalAgendamentos,
    OperacionalOrdensServico,
    OperacionalTarefas,
    OperacionalQuadroHorarios,
    OperacionalChamados,
    FinanceiroCaixas,
    FinanceiroLancamentos,
    FinanceiroContratos,
    FinanceiroProjetos,
    FinanceiroAdicionais,
    Hospedagem,
    Agro,
    Portarias,
    Configuracoes,
    Modulos,
};

struct PaginaEditorPermissoes
{
    PaginaPermissoes pagina;
    const char* aba;    // top tab
    const char* subAba; // inner tab; empty on a top tab without inner tabs
};
// In screen order.
std::span<const PaginaEditorPermissoes> paginasEditorPermissoes();

// The preset profiles of the editor's "Perfis" menu, in menu order.
enum class PerfilPermissoes : int {
    Proprietario,
    VendedorComFinanceiro,
    VendedorSemFinanceiro,
    MovelComFinanceiro,
    MovelSemFinanceiro,
    EntregadorMovel,
};
struct DefinicaoPerfil
{
    PerfilPermissoes perfil;
    const char* menu; // the menu item's caption
};
std::span<const DefinicaoPerfil> perfisPermissoes();

struct DefinicaoPermissao
{
    Permissao permissao;
    const char* texto;   // UTF-8; the right itself
    PaginaPermissoes pagina;
    const char* grupo;   // heading of its group on the page
    unsigned perfis;     // bit (1 << PerfilPermissoes) for each seller profile that ticks it
    unsigned marcas;
};
inline constexpr unsigned kMarcaOcultarMenu = 1; // hides a module menu (the owner profile unticks these)
inline constexpr unsigned kMarcaPrecisaCaixa = 2; // needs a cash register linked to the person

// Every right, in the editor's screen order (which is also the order of Permissao).
std::span<const DefinicaoPermissao> tabelaPermissoes();
const DefinicaoPermissao& definicaoPermissao(Permissao p);
QString textoPermissao(Permissao p);
bool ocultaMenu(Permissao p);
bool precisaCaixa(Permissao p);
// Text shown under a box (empty for most) and its hover hint (empty for most).
QString notaPermissao(Permissao p);
QString dicaPermissao(Permissao p);
// Every right whose text is exactly this one (the profiles' "tick by name").
QList<Permissao> permissoesPorTexto(const QString& texto);

// Whether the profile ticks the right. The owner profile ticks every right except the menu
// hiding ones, which it unticks; the others leave what they do not tick as it was.
bool perfilMarca(PerfilPermissoes perfil, Permissao p);
