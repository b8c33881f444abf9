/*
 * Holds the constant tables behind the permission editor and the lookups that read them. The list
 * of rights is expanded twice, into the Permissao enum in the header and into kTabela here, so a
 * right's enum value is also its row number and definicaoPermissao finds it by indexing. The text,
 * menu, cash-register and profile questions go through that row, while notes and hints come from
 * two short lists that are searched. Everything is constexpr, so there is no loading step, no
 * order of calls and no shared state that changes.
 */
#include "core/access/tabelaPermissoes.h"

#include <array>

namespace {
// The profile's position becomes its bit: VendedorComFinanceiro is 1, so VF is 2, and
// EntregadorMovel is 5, so EN is 32. Reordering PerfilPermissoes moves the bits. Proprietario has
// no constant here because perfilMarca answers for it without reading the profile bits.
constexpr unsigned bitPerfil(PerfilPermissoes p) { return 1u << static_cast<int>(p); }
constexpr unsigned VF = bitPerfil(PerfilPermissoes::VendedorComFinanceiro);
constexpr unsigned VS = bitPerfil(PerfilPermissoes::VendedorSemFinanceiro);
constexpr unsigned MF = bitPerfil(PerfilPermissoes::MovelComFinanceiro);
constexpr unsigned MS = bitPerfil(PerfilPermissoes::MovelSemFinanceiro);
constexpr unsigned EN = bitPerfil(PerfilPermissoes::EntregadorMovel);
constexpr unsigned OCULTAR = kMarcaOcultarMenu;
constexpr unsigned CAIXA = kMarcaPrecisaCaixa;

using P = PaginaPermissoes;
// The list is expanded inside this namespace, so its rows can use the short constants above. Keep
// the last two columns apart: CAIXA and VF are both 2, and a value put in the wrong column still
// compiles.
constexpr DefinicaoPermissao kTabela[] = {
#define QV_PERMISSAO(nome, texto, pagina, grupo, perfis, marcas) \
    {Permissao::nome, texto, P::pagina, grupo, perfis, marcas},
#include "core/access/listaPermissoes.inc"
#undef QV_PERMISSAO
};

constexpr bool tabelaNaOrdemDoEnum()
{
    for (std::size_t i = 0; i < std::size(kTabela); ++i)
        if (static_cast<std::size_t>(kTabela[i].permissao) != i) return false;
    return true;
}
// Stops the build if a row leaves its place, since definicaoPermissao would then answer with
// another right's row. Inserting a right renumbers those after it, so the number is no lasting key
// for a right.
static_assert(tabelaNaOrdemDoEnum());

// An inner tab's caption does not identify a page: "Permissões Adicionais" appears under both
// Negociações and Financeiro. Nothing here checks these rows against PaginaPermissoes, so a new
// page needs its row added by hand.
constexpr PaginaEditorPermissoes kPaginas[] = {
    {P::Locais, "Locais", ""},
    {P::Pessoas, "Pessoas", ""},
    {P::Itens, "Itens", ""},
    {P::NegociacoesVendas, "Negociações", "Vendas"},
    {P::NegociacoesOrcamentos, "Negociações", "Orçamentos"},
    {P::NegociacoesCompras, "Negociações", "Compras"},
    {P::NegociacoesLocacoes, "Negociações", "Locações"},
    {P::NegociacoesProducao, "Negociações", "Produção"},
    {P::NegociacoesEstoques, "Negociações", "Estoques"},
    {P::NegociacoesAdicionais, "Negociações", "Permissões Adicionais"},
    {P::OperacionalAgendamentos, "Operacional", "Agendamentos"},
    {P::OperacionalOrdensServico, "Operacional", "Ordens de Serviço"},
    {P::OperacionalTarefas, "Operacional", "Tarefas"},
    {P::OperacionalQuadroHorarios, "Operacional", "Quadro de Horários"},
    {P::OperacionalChamados, "Operacional", "Chamados"},
    {P::FinanceiroCaixas, "Financeiro", "Caixas"},
    {P::FinanceiroLancamentos, "Financeiro", "Lançamentos"},
    {P::FinanceiroContratos, "Financeiro", "Contratos"},
    {P::FinanceiroProjetos, "Financeiro", "Projetos"},
    {P::FinanceiroAdicionais, "Financeiro", "Permissões Adicionais"},
    {P::Hospedagem, "Hospedagem", ""},
    {P::Agro, "Agro", ""},
    {P::Portarias, "Portarias", ""},
    {P::Configuracoes, "Configurações", ""},
    {P::Modulos, "Módulos", ""},
};

constexpr DefinicaoPerfil kPerfis[] = {
    {PerfilPermissoes::Proprietario, "Proprietário/Sócio/Gerente..."},
    {PerfilPermissoes::VendedorComFinanceiro, "Vendedor com Financeiro..."},
    {PerfilPermissoes::VendedorSemFinanceiro, "Vendedor sem Financeiro..."},
    {PerfilPermissoes::MovelComFinanceiro, "Vendedor Somente Móvel com Financeiro..."},
    {PerfilPermissoes::MovelSemFinanceiro, "Vendedor Somente Móvel sem Financeiro..."},
    {PerfilPermissoes::EntregadorMovel, "Entregador Móvel..."},
};

struct Texto
{
    Permissao permissao;
    const char* texto;
};
constexpr Texto kNotas[] = {
    {Permissao::EditarDetalhesItens, "Permite a edição completa dos itens negociados, inclusive a descrição e preço."},
    {Permissao::AdicionarItemSemCadastro, "Permite Adicionar um Item Na Compra ou Venda Sem Fazer Cadastro do Mesmo"},
    {Permissao::AlterarPermissoes,
     "CUIDADO: Isso permite que funcionário acesse essa tela e altere as permissões dos demais funcionários ou dele mesmo."},
};
constexpr Texto kDicas[] = {
    {Permissao::VerSaldoUltimoFechamento,
     "Com essa permissão o saldo de abertura do caixa carregará automaticamente o saldo inicial com base no valor do "
     "último fechamento."},
    {Permissao::VerValoresFechamentoCaixa,
     "Se essa permissão não estiver ativa, os valores esperados do caixa serão ocultados desde usuário. Será um "
     "\"Caixa Cego\"."},
};

// Compares row by row, because these lists hold only a few rights and cannot be indexed by
// Permissao. The first match wins; a right without a row gets an empty QString.
template <std::size_t N>
QString procurar(const Texto (&lista)[N], Permissao p)
{
    for (const Texto& t : lista)
        if (t.permissao == p) return QString::fromUtf8(t.texto);
    return {};
}
}

// The arrays live as long as the program, so the spans and the text pointers in their rows may be
// kept.
std::span<const DefinicaoPermissao> tabelaPermissoes() { return kTabela; }
std::span<const PaginaEditorPermissoes> paginasEditorPermissoes() { return kPaginas; }
std::span<const DefinicaoPerfil> perfisPermissoes() { return kPerfis; }

// The index is not range checked: p must be one of the enum's values, not a number cast from
// elsewhere.
const DefinicaoPermissao& definicaoPermissao(Permissao p) { return kTabela[static_cast<std::size_t>(p)]; }
QString textoPermissao(Permissao p) { return QString::fromUtf8(definicaoPermissao(p).texto); }
bool ocultaMenu(Permissao p) { return definicaoPermissao(p).marcas & kMarcaOcultarMenu; }
bool precisaCaixa(Permissao p) { return definicaoPermissao(p).marcas & kMarcaPrecisaCaixa; }
QString notaPermissao(Permissao p) { return procurar(kNotas, p); }
QString dicaPermissao(Permissao p) { return procurar(kDicas, p); }

// Compares the whole text, with case and accents counting. Rights on different pages may share a
// text, so the answer is a list, in Permissao order, and empty when nothing matches.
QList<Permissao> permissoesPorTexto(const QString& texto)
{
    QList<Permissao> r;
    for (const DefinicaoPermissao& d : kTabela)
        if (QString::fromUtf8(d.texto) == texto) r << d.permissao;
    return r;
}

bool perfilMarca(PerfilPermissoes perfil, Permissao p)
{
    if (perfil == PerfilPermissoes::Proprietario) return !ocultaMenu(p);
    // With perfis VF | MF (2 + 8 = 10), MovelComFinanceiro tests 10 & 8 and is ticked;
    // VendedorSemFinanceiro tests 10 & 4 and is not.
    return definicaoPermissao(p).perfis & bitPerfil(perfil);
}
