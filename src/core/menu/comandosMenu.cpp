/*
 * Holds the fixed tables behind the main menu and its configurable buttons, with the lookups and
 * captions drawn from them. A command names its module in menu, matching a row of
 * modulosMenuPrincipal(), and carries either a window to open (janela, with presets in
 * predefinicoes) or a handler name (acao). Both tables are built on first use and stay unchanged
 * afterwards, so the pointers handed out remain usable while the program runs. Buttons are known
 * by the same item keys: botoesConfigurados() reads twenty of them, comandoMenu() resolves a key
 * to its command, and gravarBotoes() stores the twenty back.
 */
#include "core/menu/comandosMenu.h"

#include "core/access/tabelaPermissoes.h"
#include "core/settings/funcaoConfigINI.h"

namespace {
// Shared by botoesConfigurados() and gravarBotoes(), so that reading and saving meet in the same
// file. With another name here, the choices users already saved under this one would no longer be
// read.
const QString kBotoes = QStringLiteral("botoes.ini");

// Commands whose window or logic another module builds keep their place here from the start:
// without their hook the main window shows them disabled.
QList<ComandoMenu> montarComandos()
{
    // Designated initializers must follow the declaration order of ComandoMenu's fields, so a new
    // row keeps the order used here. An item must be unique even ignoring case, since
    // comandoMenu() returns the first match. A row sets janela or acao, not both, and acao is the
    // item plus "Click". The tipo preset selects the kind of business: 0 sales, 1 purchases, 2
    // quotes, 3 purchase requests, 4 stock exits, 5 productions. It is a number for
    // TformComerciosFormulario and TformComerciosPesquisa, but a string for TformItensNegociados
    // and TformComerciosRelatorios; keep the type each window is given today.
    return {
        {.item = QStringLiteral("MenuImoveis"), .legenda = QStringLiteral("Cadastro de Imóveis..."), .menu = QStringLiteral("MenuLocais"), .janela = QStringLiteral("TformImoveisPesquisa"), .vida = VidaJanela::Nova, .figura = 44, .grupo = 1},
        {.item = QStringLiteral("MenuComodos"), .legenda = QStringLiteral("Cômodos..."), .menu = QStringLiteral("MenuLocais"), .janela = QStringLiteral("TformComodosPesquisa"), .predefinicoes = QVariantMap{{QStringLiteral("Tipo"), 2}}, .vida = VidaJanela::Nova, .figura = 50, .grupo = 1},
        {.item = QStringLiteral("MenuLocaisEntrega"), .legenda = QStringLiteral("Locais de Entrega..."), .menu = QStringLiteral("MenuLocais"), .janela = QStringLiteral("TformComodosPesquisa"), .predefinicoes = QVariantMap{{QStringLiteral("Tipo"), 1}, {QStringLiteral("btnGerar"), false}}, .vida = VidaJanela::Nova, .figura = 34, .grupo = 1},
        {.item = QStringLiteral("MenuEmpresas"), .legenda = QStringLiteral("Empresas..."), .menu = QStringLiteral("MenuLocais"), .janela = QStringLiteral("TformEmpresasPesquisa"), .predefinicoes = QVariantMap{{QStringLiteral("btnSelecionar"), false}}, .vida = VidaJanela::Nova, .figura = 44, .grupo = 1},
        {.item = QStringLiteral("MenuSair"), .legenda = QStringLiteral("Sair..."), .menu = QStringLiteral("MenuLocais"), .acao = QStringLiteral("MenuSairClick"), .figura = 61, .grupo = 1},
        {.item = QStringLiteral("MenuCadastroPessoas"), .legenda = QStringLiteral("Cadastro de Pessoas..."), .menu = QStringLiteral("MenuPessoas"), .tecla = QStringLiteral("Ctrl+P"), .janela = QStringLiteral("TformPessoasPesquisa"), .vida = VidaJanela::Nova, .figura = 29, .grupo = 2},
        {.item = QStringLiteral("MenuCategoriasPessoas"), .legenda = QStringLiteral("Categorias de Pessoas..."), .menu = QStringLiteral("MenuPessoas"), .janela = QStringLiteral("TformCategoriasPesquisa"), .predefinicoes = QVariantMap{{QStringLiteral("tipodecategoria"), QStringLiteral("pessoascategorias")}, {QStringLiteral("titulo"), QStringLiteral("Categorias de Pessoas")}}, .figura = 28, .grupo = 2},
        {.item = QStringLiteral("MenuGrupoPessoas"), .legenda = QStringLiteral("Grupos de Pessoas..."), .menu = QStringLiteral("MenuPessoas"), .janela = QStringLiteral("TformGruposPesquisa"), .predefinicoes = QVariantMap{{QStringLiteral("tipo"), 0}, {QStringLiteral("titulo"), QStringLiteral("Grupos de Pessoas")}}, .figura = 39, .grupo = 2},
        {.item = QStringLiteral("MenuFuncoes"), .legenda = QStringLiteral("Funções..."), .menu = QStringLiteral("MenuPessoas"), .janela = QStringLiteral("TformCategoriasPesquisa"), .predefinicoes = QVariantMap{{QStringLiteral("tipodecategoria"), QStringLiteral("funcoes")}, {QStringLiteral("titulo"), QStringLiteral("Funções")}}, .figura = 49, .grupo = 2},
        {.item = QStringLiteral("MenuEstruturaAdministrativa"), .legenda = QStringLiteral("Estrutura Administrativa..."), .menu = QStringLiteral("MenuPessoas"), .janela = QStringLiteral("TformGruposPesquisa"), .predefinicoes = QVariantMap{{QStringLiteral("tipo"), 1}, {QStringLiteral("titulo"), QStringLiteral("Estrutura Administrativa")}}, .figura = 63, .grupo = 2},
        {.item = QStringLiteral("MenuPermissoes"), .legenda = QStringLiteral("Permissões..."), .menu = QStringLiteral("MenuPessoas"), .janela = QStringLiteral("TformPermissoes"), .figura = 30, .grupo = 2},
        {.item = QStringLiteral("MenuPortaria"), .legenda = QStringLiteral("Controle de Acesso (Portaria)..."), .menu = QStringLiteral("MenuPessoas"), .janela = QStringLiteral("TformPortariaPesquisa"), .figura = 55, .grupo = 2},
        {.item = QStringLiteral("MenuProdutos"), .legenda = QStringLiteral("Produtos..."), .menu = QStringLiteral("MenuItens"), .janela = QStringLiteral("TformItensPesquisa"), .predefinicoes = QVariantMap{{QStringLiteral("limparFiltros"), true}, {QStringLiteral("comerciotipo"), -1}, {QStringLiteral("modoPesquisa"), 0}, {QStringLiteral("CheckComplementos.enabled"), true}, {QStringLiteral("CheckProdutos.enabled"), true}, {QStringLiteral("CheckProdutos"), true}}, .vida = VidaJanela::Mantida, .figura = 35, .grupo = 3},
        {.item = QStringLiteral("MenuComplementos"), .legenda = QStringLiteral("Complementos..."), .menu = QStringLiteral("MenuItens"), .janela = QStringLiteral("TformItensPesquisa"), .predefinicoes = QVariantMap{{QStringLiteral("limparFiltros"), true}, {QStringLiteral("comerciotipo"), -1}, {QStringLiteral("modoPesquisa"), 0}, {QStringLiteral("CheckComplementos.enabled"), true}, {QStringLiteral("CheckComplementos"), true}}, .vida = VidaJanela::Mantida, .figura = 68, .grupo = 3},
        {.item = QStringLiteral("GrupodeComplementos1"), .legenda = QStringLiteral("Grupo de Complementos..."), .dica = QStringLiteral("Grupos Complementos"), .menu = QStringLiteral("MenuItens"), .janela = QStringLiteral("TformCategoriasPesquisa"), .predefinicoes = QVariantMap{{QStringLiteral("tipodecategoria"), QStringLiteral("gruposdecomplementos")}, {QStringLiteral("titulo"), QStringLiteral("Grupo de Complementos")}}, .figura = 68, .grupo = 3},
        {.item = QStringLiteral("MenuServicos"), .legenda = QStringLiteral("Serviços..."), .menu = QStringLiteral("MenuItens"), .janela = QStringLiteral("TformItensPesquisa"), .predefinicoes = QVariantMap{{QStringLiteral("limparFiltros"), true}, {QStringLiteral("comerciotipo"), -1}, {QStringLiteral("modoPesquisa"), 0}, {QStringLiteral("CheckServicos"), true}}, .vida = VidaJanela::Mantida, .figura = 62, .grupo = 3},
        {.item = QStringLiteral("MenuInsumos"), .legenda = QStringLiteral("Insumos..."), .menu = QStringLiteral("MenuItens"), .janela = QStringLiteral("TformItensPesquisa"), .predefinicoes = QVariantMap{{QStringLiteral("limparFiltros"), true}, {QStringLiteral("comerciotipo"), -1}, {QStringLiteral("modoPesquisa"), 0}, {QStringLiteral("CheckInsumos"), true}}, .vida = VidaJanela::Mantida, .figura = 58, .grupo = 3},
        {.item = QStringLiteral("MenuItensPatrimoniais"), .legenda = QStringLiteral("Itens Patrimoniais..."), .menu = QStringLiteral("MenuItens"), .janela = QStringLiteral("TformItensPesquisa"), .predefinicoes = QVariantMap{{QStringLiteral("limparFiltros"), true}, {QStringLiteral("comerciotipo"), -1}, {QStringLiteral("modoPesquisa"), 0}, {QStringLiteral("CheckItensPatrimoniais"), true}}, .vida = VidaJanela::Mantida, .figura = 38, .grupo = 3},
        {.item = QStringLiteral("MenuCategoriasProdutos"), .legenda = QStringLiteral("Categorias de Produtos..."), .menu = QStringLiteral("MenuItens"), .janela = QStringLiteral("TformCategoriasPesquisa"), .predefinicoes = QVariantMap{{QStringLiteral("tipodecategoria"), QStringLiteral("produtos")}, {QStringLiteral("titulo"), QStringLiteral("Categorias de Produtos")}}, .figura = 46, .grupo = 3},
        {.item = QStringLiteral("MenuCategoriasComplementos"), .legenda = QStringLiteral("Categorias de Complementos..."), .menu = QStringLiteral("MenuItens"), .janela = QStringLiteral("TformCategoriasPesquisa"), .predefinicoes = QVariantMap{{QStringLiteral("tipodecategoria"), QStringLiteral("complementos")}, {QStringLiteral("titulo"), QStringLiteral("Categorias de Complementos")}}, .figura = 46, .grupo = 3},
        {.item = QStringLiteral("MenuCategoriasServicos"), .legenda = QStringLiteral("Categorias de Serviços..."), .menu = QStringLiteral("MenuItens"), .janela = QStringLiteral("TformCategoriasPesquisa"), .predefinicoes = QVariantMap{{QStringLiteral("tipodecategoria"), QStringLiteral("servicos")}, {QStringLiteral("titulo"), QStringLiteral("Categorias de Serviços")}}, .figura = 46, .grupo = 3},
        {.item = QStringLiteral("MenuCategoriasInsumos"), .legenda = QStringLiteral("Categorias de Insumos..."), .menu = QStringLiteral("MenuItens"), .janela = QStringLiteral("TformCategoriasPesquisa"), .predefinicoes = QVariantMap{{QStringLiteral("tipodecategoria"), QStringLiteral("insumos")}, {QStringLiteral("titulo"), QStringLiteral("Categorias de Insumos")}}, .figura = 46, .grupo = 3},
        {.item = QStringLiteral("MenuCategoriasItensPatrimoniais"), .legenda = QStringLiteral("Categorias de Itens Patrimoniais..."), .menu = QStringLiteral("MenuItens"), .janela = QStringLiteral("TformCategoriasPesquisa"), .predefinicoes = QVariantMap{{QStringLiteral("tipodecategoria"), QStringLiteral("itenspatrimoniais")}, {QStringLiteral("titulo"), QStringLiteral("Categorias de Itens Patrimoniais")}}, .figura = 46, .grupo = 3},
        {.item = QStringLiteral("MenuControleEstoques3"), .legenda = QStringLiteral("Controle de Estoques..."), .menu = QStringLiteral("MenuItens"), .tecla = QStringLiteral("Ctrl+E"), .janela = QStringLiteral("TformEstoquesPesquisa"), .predefinicoes = QVariantMap{{QStringLiteral("imovelDaSessao"), true}}},
        {.item = QStringLiteral("MenuNovaVenda"), .legenda = QStringLiteral("Iniciar uma Nova &Venda..."), .dica = QStringLiteral("Nova &Venda..."), .menu = QStringLiteral("MenuVendas"), .tecla = QStringLiteral("F2"), .janela = QStringLiteral("TformComerciosFormulario"), .predefinicoes = QVariantMap{{QStringLiteral("novoId"), true}, {QStringLiteral("tipo"), 0}, {QStringLiteral("subtipo"), 0}, {QStringLiteral("comanda"), 0}, {QStringLiteral("edComanda"), 0}, {QStringLiteral("identificacao"), QStringLiteral("")}}, .vida = VidaJanela::Mantida, .figura = 22, .grupo = 4},
        {.item = QStringLiteral("MenuVendaComandas"), .legenda = QStringLiteral("Vendas por &Comandas..."), .menu = QStringLiteral("MenuVendas"), .tecla = QStringLiteral("F3"), .janela = QStringLiteral("TformComandasAtendimento"), .figura = 69, .grupo = 4},
        {.item = QStringLiteral("MenuVendaRapida"), .legenda = QStringLiteral("Venda Rápida..."), .menu = QStringLiteral("MenuVendas"), .tecla = QStringLiteral("F4"), .janela = QStringLiteral("TformComerciosRapido"), .figura = 47, .grupo = 4},
        {.item = QStringLiteral("ControledeEntregasDelivery1"), .legenda = QStringLiteral("Controle de Entregas / Delivery"), .menu = QStringLiteral("MenuVendas"), .tecla = QStringLiteral("F5"), .janela = QStringLiteral("TformEntregaPesquisa")},
        {.item = QStringLiteral("ModoPDV1"), .legenda = QStringLiteral("Modo PDV..."), .menu = QStringLiteral("MenuVendas"), .tecla = QStringLiteral("F6"), .acao = QStringLiteral("ModoPDV1Click"), .oculto = true},
        {.item = QStringLiteral("MenuPesquisarVendas"), .legenda = QStringLiteral("Pesquisar Vendas..."), .menu = QStringLiteral("MenuVendas"), .janela = QStringLiteral("TformComerciosPesquisa"), .predefinicoes = QVariantMap{{QStringLiteral("titulo"), QStringLiteral("Vendas")}, {QStringLiteral("tipo"), 0}}, .vida = VidaJanela::Mantida, .figura = 71, .grupo = 4},
        {.item = QStringLiteral("MenuVendasSmartphoneTablet"), .legenda = QStringLiteral("Vendas pelo Smartphone ou Tablet..."), .dica = QStringLiteral("Smartphone ou Tablet..."), .menu = QStringLiteral("MenuVendas"), .acao = QStringLiteral("MenuVendasSmartphoneTabletClick"), .figura = 63, .grupo = 4},
        {.item = QStringLiteral("VendasDetalhadasporCliente1"), .legenda = QStringLiteral("Vendas Detalhadas por Cliente..."), .dica = QStringLiteral("Vendas por Cliente..."), .menu = QStringLiteral("MenuVendas"), .janela = QStringLiteral("TformPessoasSaldoDevedor"), .figura = 57, .grupo = 4},
        {.item = QStringLiteral("MenuHistoricoItensVendidos"), .legenda = QStringLiteral("Histórico de Itens Vendidos..."), .menu = QStringLiteral("MenuVendas"), .janela = QStringLiteral("TformItensNegociados"), .predefinicoes = QVariantMap{{QStringLiteral("tipo"), QStringLiteral("0")}}, .figura = 24, .grupo = 4},
        {.item = QStringLiteral("MenuNovoOrcamento"), .legenda = QStringLiteral("Iniciar um Novo &Orçamento..."), .menu = QStringLiteral("MenuVendas"), .janela = QStringLiteral("TformComerciosFormulario"), .predefinicoes = QVariantMap{{QStringLiteral("novoId"), true}, {QStringLiteral("tipo"), 2}}, .vida = VidaJanela::Mantida, .figura = 51, .grupo = 4},
        {.item = QStringLiteral("MenuPesquisarOrcamentos"), .legenda = QStringLiteral("Pesquisar Orçamentos..."), .menu = QStringLiteral("MenuVendas"), .janela = QStringLiteral("TformComerciosPesquisa"), .predefinicoes = QVariantMap{{QStringLiteral("tipo"), 2}, {QStringLiteral("titulo"), QStringLiteral("Orçamentos")}}, .vida = VidaJanela::Mantida, .figura = 71, .grupo = 4},
        {.item = QStringLiteral("MenuHistoricoItensOrcados"), .legenda = QStringLiteral("Histórico de Itens Orçados..."), .menu = QStringLiteral("MenuVendas"), .janela = QStringLiteral("TformItensNegociados"), .predefinicoes = QVariantMap{{QStringLiteral("tipo"), QStringLiteral("2")}}, .figura = 24, .grupo = 4},
        {.item = QStringLiteral("RelatriosdeNotasFiscais1"), .legenda = QStringLiteral("Consultar Notas Fiscais..."), .menu = QStringLiteral("MenuVendas"), .janela = QStringLiteral("TformFiscalExplorarNotas")},
        {.item = QStringLiteral("RelatriodeItensMaisVendidos1"), .legenda = QStringLiteral("Itens Mais Vendidos..."), .menu = QStringLiteral("MenuVendas"), .janela = QStringLiteral("TformItensMaisNegociados")},
        {.item = QStringLiteral("RelatriosdeVendas1"), .legenda = QStringLiteral("Relatórios de Vendas..."), .menu = QStringLiteral("MenuVendas"), .janela = QStringLiteral("TformComerciosRelatorios"), .predefinicoes = QVariantMap{{QStringLiteral("tipo"), QStringLiteral("0")}}},
        {.item = QStringLiteral("MenuNovaCompra"), .legenda = QStringLiteral("Iniciar uma Nova &Compra..."), .dica = QStringLiteral("Nova Compra..."), .menu = QStringLiteral("MenuCompras"), .janela = QStringLiteral("TformComerciosFormulario"), .predefinicoes = QVariantMap{{QStringLiteral("novoId"), true}, {QStringLiteral("tipo"), 1}}, .vida = VidaJanela::Mantida, .figura = 23, .grupo = 5},
        {.item = QStringLiteral("ImportarXMLdeNFe1"), .legenda = QStringLiteral("Importar XML de NFe..."), .menu = QStringLiteral("MenuCompras"), .janela = QStringLiteral("TformImportarXML")},
        {.item = QStringLiteral("MenuPesquisarCompra"), .legenda = QStringLiteral("Pesquisar Compras..."), .menu = QStringLiteral("MenuCompras"), .janela = QStringLiteral("TformComerciosPesquisa"), .predefinicoes = QVariantMap{{QStringLiteral("titulo"), QStringLiteral("Compras")}, {QStringLiteral("tipo"), 1}}, .vida = VidaJanela::Mantida, .figura = 71, .grupo = 5},
        {.item = QStringLiteral("MenuHistoricoItensComprados"), .legenda = QStringLiteral("Histórico de Itens Comprados..."), .menu = QStringLiteral("MenuCompras"), .janela = QStringLiteral("TformItensNegociados"), .predefinicoes = QVariantMap{{QStringLiteral("tipo"), QStringLiteral("1")}}, .figura = 24, .grupo = 5},
        {.item = QStringLiteral("MenuNovaSolicitacaoCompra"), .legenda = QStringLiteral("Iniciar uma Nova Solicitação de Compra..."), .menu = QStringLiteral("MenuCompras"), .janela = QStringLiteral("TformComerciosFormulario"), .predefinicoes = QVariantMap{{QStringLiteral("novoId"), true}, {QStringLiteral("tipo"), 3}}, .vida = VidaJanela::Mantida, .figura = 36, .grupo = 5},
        {.item = QStringLiteral("MenuPesquisarSolicitacoesCompras"), .legenda = QStringLiteral("Pesquisar Solicitações de Compras..."), .menu = QStringLiteral("MenuCompras"), .janela = QStringLiteral("TformComerciosPesquisa"), .predefinicoes = QVariantMap{{QStringLiteral("titulo"), QStringLiteral("Solicitações de Compras")}, {QStringLiteral("tipo"), 3}}, .vida = VidaJanela::Mantida, .figura = 71, .grupo = 5},
        {.item = QStringLiteral("MenuHistoricoItensSolicitados"), .legenda = QStringLiteral("Histórico de Itens Solicitados..."), .menu = QStringLiteral("MenuCompras"), .janela = QStringLiteral("TformItensNegociados"), .predefinicoes = QVariantMap{{QStringLiteral("tipo"), QStringLiteral("3")}}, .figura = 24, .grupo = 5},
        {.item = QStringLiteral("RelatriosdeCompras1"), .legenda = QStringLiteral("Relatórios de Compras..."), .menu = QStringLiteral("MenuCompras"), .janela = QStringLiteral("TformComerciosRelatorios"), .predefinicoes = QVariantMap{{QStringLiteral("tipo"), QStringLiteral("1")}}},
        {.item = QStringLiteral("MenuControleCaixas"), .legenda = QStringLiteral("Controle dos Caixas..."), .menu = QStringLiteral("MenuFinanceiro"), .janela = QStringLiteral("TformCaixasPesquisa"), .figura = 14, .grupo = 6},
        {.item = QStringLiteral("MenuExtratoLancamentos"), .legenda = QStringLiteral("Extratos dos Lançamentos..."), .dica = QStringLiteral("Extratos"), .menu = QStringLiteral("MenuFinanceiro"), .tecla = QStringLiteral("Ctrl+F"), .janela = QStringLiteral("TformLancamentosPesquisa"), .predefinicoes = QVariantMap{{QStringLiteral("checkTransferencia"), true}, {QStringLiteral("checkCredito"), true}, {QStringLiteral("checkDebito"), true}, {QStringLiteral("checkReceber"), true}, {QStringLiteral("checkPagar"), true}}, .vida = VidaJanela::Mantida, .figura = 18, .grupo = 6},
        {.item = QStringLiteral("MenuModelosLancamentos"), .legenda = QStringLiteral("Modelos de Lançamentos..."), .dica = QStringLiteral("Modelos"), .menu = QStringLiteral("MenuFinanceiro"), .janela = QStringLiteral("TformLancamentosModelos"), .figura = 21, .grupo = 6},
        {.item = QStringLiteral("MenuContasReceber"), .legenda = QStringLiteral("Contas a Receber..."), .menu = QStringLiteral("MenuFinanceiro"), .janela = QStringLiteral("TformLancamentosPesquisa"), .predefinicoes = QVariantMap{{QStringLiteral("checkVencimento"), true}, {QStringLiteral("checkReceber"), true}, {QStringLiteral("periodoMesAtual"), true}}, .vida = VidaJanela::Mantida, .figura = 57, .grupo = 6},
        {.item = QStringLiteral("MenuContasReceberCliente"), .legenda = QStringLiteral("Contas a Receber por Cliente..."), .dica = QStringLiteral("Receber por Cliente..."), .menu = QStringLiteral("MenuFinanceiro"), .janela = QStringLiteral("TformQuitarVarios"), .predefinicoes = QVariantMap{{QStringLiteral("operacaodestino"), 1}}, .figura = 57, .grupo = 6},
        {.item = QStringLiteral("SaldoporCliente1"), .legenda = QStringLiteral("Saldo por Cliente..."), .menu = QStringLiteral("MenuFinanceiro"), .janela = QStringLiteral("TformSaldoPessoaPesquisa"), .predefinicoes = QVariantMap{{QStringLiteral("operacao"), 6}}},
        {.item = QStringLiteral("MenuFiados"), .legenda = QStringLiteral("Fiados..."), .menu = QStringLiteral("MenuFinanceiro"), .janela = QStringLiteral("TformPessoasPesquisa"), .predefinicoes = QVariantMap{{QStringLiteral("modoFiados"), 1}}, .vida = VidaJanela::Nova, .figura = 70, .grupo = 6},
        {.item = QStringLiteral("MenuContasPagar"), .legenda = QStringLiteral("Contas a Pagar..."), .menu = QStringLiteral("MenuFinanceiro"), .janela = QStringLiteral("TformLancamentosPesquisa"), .predefinicoes = QVariantMap{{QStringLiteral("checkVencimento"), true}, {QStringLiteral("checkPagar"), true}, {QStringLiteral("periodoMesAtual"), true}}, .vida = VidaJanela::Mantida, .figura = 60, .grupo = 6},
        {.item = QStringLiteral("MenuContasPagarFornecedor"), .legenda = QStringLiteral("Contas a Pagar por Fornecedor..."), .dica = QStringLiteral("Pagar por Fornecedor..."), .menu = QStringLiteral("MenuFinanceiro"), .janela = QStringLiteral("TformQuitarVarios"), .predefinicoes = QVariantMap{{QStringLiteral("operacaodestino"), -1}}, .figura = 60, .grupo = 6},
        {.item = QStringLiteral("MenuProjetos"), .legenda = QStringLiteral("Projetos..."), .menu = QStringLiteral("MenuFinanceiro"), .janela = QStringLiteral("TformProjetosPesquisa"), .figura = 56, .grupo = 6},
        {.item = QStringLiteral("MenuContratos"), .legenda = QStringLiteral("Contratos..."), .menu = QStringLiteral("MenuFinanceiro"), .janela = QStringLiteral("TformContratosPesquisa"), .figura = 42, .grupo = 6},
        {.item = QStringLiteral("MenuFormasPagamentos"), .legenda = QStringLiteral("Formas de Pagamentos..."), .menu = QStringLiteral("MenuFinanceiro"), .janela = QStringLiteral("TformCategoriasPesquisa"), .predefinicoes = QVariantMap{{QStringLiteral("tipodecategoria"), QStringLiteral("formasdepagamentos")}, {QStringLiteral("titulo"), QStringLiteral("Formas de Pagamentos")}}, .figura = 46, .grupo = 6},
        {.item = QStringLiteral("MenuCategoriasLancamentos"), .legenda = QStringLiteral("Categorias de Lancamentos..."), .menu = QStringLiteral("MenuFinanceiro"), .janela = QStringLiteral("TformCategoriasPesquisa"), .predefinicoes = QVariantMap{{QStringLiteral("tipodecategoria"), QStringLiteral("categoriasdelancamentos")}, {QStringLiteral("titulo"), QStringLiteral("Categorias de Lançamentos")}}, .figura = 46, .grupo = 6},
        {.item = QStringLiteral("MenuControleEstoques"), .legenda = QStringLiteral("Controle de Estoques..."), .menu = QStringLiteral("MenuEstoques"), .tecla = QStringLiteral("Ctrl+E"), .janela = QStringLiteral("TformEstoquesPesquisa"), .predefinicoes = QVariantMap{{QStringLiteral("imovelDaSessao"), true}}, .figura = 67, .grupo = 7},
        {.item = QStringLiteral("MenuRegistrarSaidaItens"), .legenda = QStringLiteral("Registrar Saída de Itens..."), .menu = QStringLiteral("MenuEstoques"), .janela = QStringLiteral("TformComerciosFormulario"), .predefinicoes = QVariantMap{{QStringLiteral("novoId"), true}, {QStringLiteral("tipo"), 4}}, .vida = VidaJanela::Mantida, .permissao = textoPermissao(Permissao::IniciarSaidaItens), .figura = 45, .grupo = 7},
        {.item = QStringLiteral("MenuPesquisarSaidaItens"), .legenda = QStringLiteral("Pesquisar Saídas de Itens..."), .menu = QStringLiteral("MenuEstoques"), .janela = QStringLiteral("TformComerciosPesquisa"), .predefinicoes = QVariantMap{{QStringLiteral("titulo"), QStringLiteral("Saídas de Itens")}, {QStringLiteral("tipo"), 4}}, .vida = VidaJanela::Mantida, .figura = 71, .grupo = 7},
        {.item = QStringLiteral("MenuHistoricoSaidasRegistradas"), .legenda = QStringLiteral("Histórico de Saídas Registradas..."), .menu = QStringLiteral("MenuEstoques"), .janela = QStringLiteral("TformItensNegociados"), .predefinicoes = QVariantMap{{QStringLiteral("tipo"), QStringLiteral("4")}}, .figura = 24, .grupo = 7},
        {.item = QStringLiteral("RelatriosdeEstoques1"), .legenda = QStringLiteral("Relatórios de Saídas Estoques Registradas..."), .menu = QStringLiteral("MenuEstoques"), .janela = QStringLiteral("TformComerciosRelatorios"), .predefinicoes = QVariantMap{{QStringLiteral("tipo"), QStringLiteral("4")}, {QStringLiteral("avisoAntes"), QStringLiteral("AVISO: Este relatório não irá conter as saídas manuais ou saídas por vendas, apenas as saídas registradas")}}},
        {.item = QStringLiteral("MenuRegistrarProducoesItens"), .legenda = QStringLiteral("Registrar Produções de Itens..."), .menu = QStringLiteral("MenuProducao"), .janela = QStringLiteral("TformComerciosFormulario"), .predefinicoes = QVariantMap{{QStringLiteral("novoId"), true}, {QStringLiteral("tipo"), 5}}, .vida = VidaJanela::Mantida, .figura = 58, .grupo = 8},
        {.item = QStringLiteral("MenuPesquisarProducoesItens"), .legenda = QStringLiteral("Pesquisar Produções de Itens..."), .menu = QStringLiteral("MenuProducao"), .janela = QStringLiteral("TformComerciosPesquisa"), .predefinicoes = QVariantMap{{QStringLiteral("titulo"), QStringLiteral("Produções de Itens")}, {QStringLiteral("tipo"), 5}}, .vida = VidaJanela::Mantida, .figura = 71, .grupo = 8},
        {.item = QStringLiteral("MenuHistoricoItensProduzidos"), .legenda = QStringLiteral("Histórico de Itens Produzidos..."), .menu = QStringLiteral("MenuProducao"), .janela = QStringLiteral("TformItensNegociados"), .predefinicoes = QVariantMap{{QStringLiteral("tipo"), QStringLiteral("5")}}, .figura = 24, .grupo = 8},
        {.item = QStringLiteral("RelatriosdeProdues1"), .legenda = QStringLiteral("Relatórios de Produções..."), .menu = QStringLiteral("MenuProducao"), .janela = QStringLiteral("TformComerciosRelatorios"), .predefinicoes = QVariantMap{{QStringLiteral("tipo"), QStringLiteral("5")}}},
        {.item = QStringLiteral("MenuLocacoesItens"), .legenda = QStringLiteral("Registrar Locações de Itens..."), .menu = QStringLiteral("MenuAlugueis"), .janela = QStringLiteral("TformLocacoesFormulario"), .predefinicoes = QVariantMap{{QStringLiteral("novoId"), true}}, .figura = 48, .grupo = 9},
        {.item = QStringLiteral("MenuPesquisarLocacoesItens"), .legenda = QStringLiteral("Pesquisar Locações de Itens..."), .menu = QStringLiteral("MenuAlugueis"), .janela = QStringLiteral("TformLocacoesPesquisa"), .figura = 71, .grupo = 9},
        {.item = QStringLiteral("MenuContratosAlugueis"), .legenda = QStringLiteral("Contratos de Aluguéis..."), .menu = QStringLiteral("MenuAlugueis"), .janela = QStringLiteral("TformContratosPesquisa"), .figura = 42, .grupo = 9},
        {.item = QStringLiteral("MenuAgendamento"), .legenda = QStringLiteral("Agendamento..."), .menu = QStringLiteral("MenuOperacional"), .janela = QStringLiteral("TformAgendaPesquisa"), .figura = 43, .grupo = 10},
        {.item = QStringLiteral("MenuOrdensServico"), .legenda = QStringLiteral("Ordens de Serviço..."), .menu = QStringLiteral("MenuOperacional"), .janela = QStringLiteral("TformOsPesquisa"), .figura = 28, .grupo = 10},
        {.item = QStringLiteral("MenuTarefas"), .legenda = QStringLiteral("Tarefas..."), .menu = QStringLiteral("MenuOperacional"), .janela = QStringLiteral("TformTarefasPesquisa"), .figura = 30, .grupo = 10},
        {.item = QStringLiteral("MenuQuadroHorarios"), .legenda = QStringLiteral("Quadros de Horários..."), .menu = QStringLiteral("MenuOperacional"), .janela = QStringLiteral("TformHorariosPesquisa"), .figura = 37, .grupo = 10},
        {.item = QStringLiteral("MenuAbrirChamado"), .legenda = QStringLiteral("Abrir Chamado..."), .menu = QStringLiteral("MenuOperacional"), .janela = QStringLiteral("TformChamadosFormulario"), .predefinicoes = QVariantMap{{QStringLiteral("novoId"), true}}, .figura = 64, .grupo = 10},
        {.item = QStringLiteral("MenuConsultarChamados"), .legenda = QStringLiteral("Consultar Chamados..."), .menu = QStringLiteral("MenuOperacional"), .janela = QStringLiteral("TformChamadosPesquisa"), .figura = 71, .grupo = 10},
        {.item = QStringLiteral("MenuOcupacoes"), .legenda = QStringLiteral("Ocupações (Check-in e Check-out)"), .dica = QStringLiteral("Ocupações"), .menu = QStringLiteral("MenuHospedagem"), .janela = QStringLiteral("TformOcupacoesAtendimento"), .figura = 50, .grupo = 11},
        {.item = QStringLiteral("MenuHistoricoOcupacoes"), .legenda = QStringLiteral("Histórico de Ocupações..."), .menu = QStringLiteral("MenuHospedagem"), .janela = QStringLiteral("TformOcupacoesPesquisa"), .figura = 71, .grupo = 11},
        {.item = QStringLiteral("MenuCadastroComodos"), .legenda = QStringLiteral("Cadastro de Cômodos..."), .menu = QStringLiteral("MenuHospedagem"), .janela = QStringLiteral("TformComodosPesquisa"), .predefinicoes = QVariantMap{{QStringLiteral("Tipo"), 2}}, .vida = VidaJanela::Nova},
        {.item = QStringLiteral("MenuOcupacoesTarifas"), .legenda = QStringLiteral("Configuração de Tarifas..."), .menu = QStringLiteral("MenuHospedagem"), .janela = QStringLiteral("TformOcupacoesTarifasPesquisa")},
        {.item = QStringLiteral("MenuFNRH"), .legenda = QStringLiteral("FNRH - Ficha Nacional de Registro de Hóspedes..."), .dica = QStringLiteral("FNRH"), .menu = QStringLiteral("MenuHospedagem"), .janela = QStringLiteral("TformOcupacoesFNRH"), .predefinicoes = QVariantMap{{QStringLiteral("pessoaid"), QStringLiteral("")}, {QStringLiteral("ocupacaoid"), QStringLiteral("")}}, .figura = 36, .grupo = 11},
        {.item = QStringLiteral("MenuAnimais"), .legenda = QStringLiteral("Animais..."), .menu = QStringLiteral("MenuAgro"), .janela = QStringLiteral("TformAnimaisPesquisa"), .figura = 65, .grupo = 12},
        {.item = QStringLiteral("MenuLotedeAnimais"), .legenda = QStringLiteral("Lote de Animais..."), .menu = QStringLiteral("MenuAgro"), .janela = QStringLiteral("TformAnimaisPesquisa"), .predefinicoes = QVariantMap{{QStringLiteral("TipoLote"), 2}}, .figura = 65, .grupo = 12},
        {.item = QStringLiteral("MenuGrupodeAnimais"), .legenda = QStringLiteral("Grupo de Animais..."), .menu = QStringLiteral("MenuAgro"), .janela = QStringLiteral("TformAnimaisPesquisa"), .predefinicoes = QVariantMap{{QStringLiteral("TipoLote"), 3}}, .figura = 65, .grupo = 12},
        {.item = QStringLiteral("MenuControleIncubacoes"), .legenda = QStringLiteral("Controle de Incubações (Aves)..."), .menu = QStringLiteral("MenuAgro"), .janela = QStringLiteral("TformIncubacoesPesquisa")},
        {.item = QStringLiteral("MenuEspecies"), .legenda = QStringLiteral("Espécies..."), .menu = QStringLiteral("MenuAgro"), .janela = QStringLiteral("TformCategoriasPesquisa"), .predefinicoes = QVariantMap{{QStringLiteral("tipodecategoria"), QStringLiteral("especies")}, {QStringLiteral("titulo"), QStringLiteral("Espécies")}}, .figura = 46, .grupo = 12},
        {.item = QStringLiteral("MenuRacas"), .legenda = QStringLiteral("Raças..."), .menu = QStringLiteral("MenuAgro"), .janela = QStringLiteral("TformCategoriasPesquisa"), .predefinicoes = QVariantMap{{QStringLiteral("tipodecategoria"), QStringLiteral("racas")}, {QStringLiteral("titulo"), QStringLiteral("Raças")}}, .figura = 46, .grupo = 12},
        {.item = QStringLiteral("MenuTipoManejos"), .legenda = QStringLiteral("Tipos de Manejos..."), .menu = QStringLiteral("MenuAgro"), .janela = QStringLiteral("TformCategoriasPesquisa"), .predefinicoes = QVariantMap{{QStringLiteral("tipodecategoria"), QStringLiteral("manejos")}, {QStringLiteral("titulo"), QStringLiteral("Manejos")}}, .figura = 46, .grupo = 12},
        {.item = QStringLiteral("MenuProjetos2"), .legenda = QStringLiteral("Projetos..."), .menu = QStringLiteral("MenuAgro"), .janela = QStringLiteral("TformProjetosPesquisa")},
        {.item = QStringLiteral("MenuConfigurarComissao"), .legenda = QStringLiteral("Configurar Comissão..."), .menu = QStringLiteral("MenuFerramentas"), .janela = QStringLiteral("TformComissao")},
        {.item = QStringLiteral("ConfigurarBalanaPrincipal1"), .legenda = QStringLiteral("Configurar Balança Principal..."), .menu = QStringLiteral("MenuFerramentas"), .submenus = {QStringLiteral("Balanças")}, .janela = QStringLiteral("TformBalancaConfig"), .predefinicoes = QVariantMap{{QStringLiteral("balancaid"), QStringLiteral("PDVBalanca1")}}},
        {.item = QStringLiteral("ConfigurarBalanaSecundria1"), .legenda = QStringLiteral("Configurar Balança Secundária..."), .menu = QStringLiteral("MenuFerramentas"), .submenus = {QStringLiteral("Balanças")}, .janela = QStringLiteral("TformBalancaConfig"), .predefinicoes = QVariantMap{{QStringLiteral("balancaid"), QStringLiteral("PDVBalanca2")}}},
        {.item = QStringLiteral("ConfigurarLeituradeEtiqueta1"), .legenda = QStringLiteral("Configurar Leitura de Etiqueta..."), .menu = QStringLiteral("MenuFerramentas"), .submenus = {QStringLiteral("Balanças")}, .janela = QStringLiteral("TformBalancaEtiqueta")},
        {.item = QStringLiteral("GerararquivoTXItensparaBalana1"), .legenda = QStringLiteral("Gerar arquivo TxItens para Balança..."), .menu = QStringLiteral("MenuFerramentas"), .submenus = {QStringLiteral("Balanças")}, .janela = QStringLiteral("TformBalancaTxItens")},
        {.item = QStringLiteral("OperaesFiscais1"), .legenda = QStringLiteral("Operações Fiscais por CFOP..."), .menu = QStringLiteral("MenuFerramentas"), .submenus = {QStringLiteral("Configurações Fiscais")}, .janela = QStringLiteral("TformOperacoesFiscaisPesquisa")},
        {.item = QStringLiteral("CadastrodoEmitente1"), .legenda = QStringLiteral("Cadastro do Emitente..."), .menu = QStringLiteral("MenuFerramentas"), .submenus = {QStringLiteral("Configurações Fiscais")}, .janela = QStringLiteral("TformEmitente")},
        {.item = QStringLiteral("ValidarCadastrosdeTodosProdutos1"), .legenda = QStringLiteral("Validar Cadastros de Todos Produtos..."), .menu = QStringLiteral("MenuFerramentas"), .submenus = {QStringLiteral("Configurações Fiscais"), QStringLiteral("Ferramentas")}, .acao = QStringLiteral("ValidarCadastrosdeTodosProdutos1Click")},
        {.item = QStringLiteral("InutilizarNFe1"), .legenda = QStringLiteral("Inutilizar NFe..."), .menu = QStringLiteral("MenuFerramentas"), .submenus = {QStringLiteral("Configurações Fiscais"), QStringLiteral("Ferramentas")}, .janela = QStringLiteral("TformFiscalInutilizarNFe")},
        {.item = QStringLiteral("CartoCorrecaoCCe"), .legenda = QStringLiteral("Cartão de Correção (CCe)..."), .menu = QStringLiteral("MenuFerramentas"), .submenus = {QStringLiteral("Configurações Fiscais"), QStringLiteral("Ferramentas")}, .janela = QStringLiteral("TformCartaCorrecao")},
        {.item = QStringLiteral("ConfiguraodoTEFPayGO1"), .legenda = QStringLiteral("Configuração do TEF PayGO..."), .menu = QStringLiteral("MenuFerramentas"), .submenus = {QStringLiteral("Integrações")}, .janela = QStringLiteral("TformTEFConfig"), .vida = VidaJanela::NaoModal},
        {.item = QStringLiteral("ConfiguraoStoneConnect201"), .legenda = QStringLiteral("Configuração Stone Connect 2.0..."), .menu = QStringLiteral("MenuFerramentas"), .submenus = {QStringLiteral("Integrações")}, .janela = QStringLiteral("TformStoneConfig")},
        {.item = QStringLiteral("ConfiguraoMercadoPagoPoint1"), .legenda = QStringLiteral("Configuração Mercado Pago Point..."), .menu = QStringLiteral("MenuFerramentas"), .submenus = {QStringLiteral("Integrações")}, .janela = QStringLiteral("TformMercadoPagoConfig")},
        {.item = QStringLiteral("ConfiguraesdeConexo1"), .legenda = QStringLiteral("Configurações de Conexão..."), .menu = QStringLiteral("MenuFerramentas"), .janela = QStringLiteral("TformConfigBanco"), .somenteAdministrador = true},
        {.item = QStringLiteral("MenuMeusDados"), .legenda = QStringLiteral("Meus Dados"), .menu = QStringLiteral("MenuFerramentas"), .janela = QStringLiteral("TformMeusDados")},
        {.item = QStringLiteral("MenuLoginAdministrador"), .legenda = QStringLiteral("Login do Administrador..."), .menu = QStringLiteral("MenuFerramentas"), .tecla = QStringLiteral("F12"), .acao = QStringLiteral("MenuLoginAdministradorClick")},
        {.item = QStringLiteral("MenuLoginFuncionario"), .legenda = QStringLiteral("Login do Funcionário..."), .menu = QStringLiteral("MenuFerramentas"), .acao = QStringLiteral("MenuLoginFuncionarioClick"), .figura = 64, .grupo = 13},
        {.item = QStringLiteral("MenuImportarBravacor"), .legenda = QStringLiteral("Dos Programas Darvento..."), .menu = QStringLiteral("MenuFerramentas"), .submenus = {QStringLiteral("Importar Dados")}, .janela = QStringLiteral("TformMigracaoInicial")},
        {.item = QStringLiteral("DeoutracontadoQuorvel1"), .legenda = QStringLiteral("De outra conta do Quorvel..."), .menu = QStringLiteral("MenuFerramentas"), .submenus = {QStringLiteral("Importar Dados")}, .janela = QStringLiteral("TformTransferenciaConta")},
        {.item = QStringLiteral("MenuImportarListaPessoas"), .legenda = QStringLiteral("Lista de Pessoas (somente nomes)..."), .menu = QStringLiteral("MenuFerramentas"), .submenus = {QStringLiteral("Importar Dados")}, .janela = QStringLiteral("TformImportarPessoas")},
        {.item = QStringLiteral("ListadePessoascomEndereos1"), .legenda = QStringLiteral("Lista de Pessoas Completo (com Endereços)"), .menu = QStringLiteral("MenuFerramentas"), .submenus = {QStringLiteral("Importar Dados")}, .janela = QStringLiteral("TformImportarPessoasEnderecos")},
        {.item = QStringLiteral("ListadeCategorias1"), .legenda = QStringLiteral("Lista de Categorias..."), .menu = QStringLiteral("MenuFerramentas"), .submenus = {QStringLiteral("Importar Dados")}, .janela = QStringLiteral("TformImportarCategoriaItens")},
        {.item = QStringLiteral("MenuImportarListaItens"), .legenda = QStringLiteral("Lista de Itens..."), .menu = QStringLiteral("MenuFerramentas"), .submenus = {QStringLiteral("Importar Dados")}, .janela = QStringLiteral("TformImportarItens")},
        {.item = QStringLiteral("MenuImportarItensCompleto"), .legenda = QStringLiteral("Lista em Colunas: Categorias e Itens..."), .menu = QStringLiteral("MenuFerramentas"), .submenus = {QStringLiteral("Importar Dados")}, .janela = QStringLiteral("TformImportarItensCompleto")},
        {.item = QStringLiteral("MenuExportarMaisInformacoes"), .legenda = QStringLiteral("Mais Informações..."), .menu = QStringLiteral("MenuFerramentas"), .submenus = {QStringLiteral("Exportar Dados")}, .acao = QStringLiteral("MenuExportarMaisInformacoesClick")},
        {.item = QStringLiteral("MenuExportarCopiaOffline"), .legenda = QStringLiteral("Realizar Copia Offline dos Seus Dados..."), .menu = QStringLiteral("MenuFerramentas"), .submenus = {QStringLiteral("Exportar Dados")}, .acao = QStringLiteral("MenuExportarCopiaOfflineClick"), .permissao = textoPermissao(Permissao::ExportarDados)},
        {.item = QStringLiteral("MenuLimparHistoricoNegociacoes"), .legenda = QStringLiteral("Limpar Histórico de Negociações Nesta Máquina..."), .menu = QStringLiteral("MenuFerramentas"), .submenus = {QStringLiteral("Otimização")}, .acao = QStringLiteral("MenuLimparHistoricoNegociacoesClick"), .permissao = textoPermissao(Permissao::Otimizacao)},
        {.item = QStringLiteral("LimparHistricodeEstoquesNestaMquina1"), .legenda = QStringLiteral("Limpar Histórico de Estoques Nesta Máquina..."), .menu = QStringLiteral("MenuFerramentas"), .submenus = {QStringLiteral("Otimização")}, .acao = QStringLiteral("LimparHistricodeEstoquesNestaMquina1Click"), .permissao = textoPermissao(Permissao::Otimizacao)},
        {.item = QStringLiteral("LimparLanamentosFinanceirosNestaMquina1"), .legenda = QStringLiteral("Limpar Lançamentos Financeiros Nesta Máquina..."), .menu = QStringLiteral("MenuFerramentas"), .submenus = {QStringLiteral("Otimização")}, .acao = QStringLiteral("LimparLanamentosFinanceirosNestaMquina1Click"), .permissao = textoPermissao(Permissao::Otimizacao)},
        {.item = QStringLiteral("MenuLimparTodosCadastros"), .legenda = QStringLiteral("Limpar Todos os Cadastros Feitos Permanentemente..."), .menu = QStringLiteral("MenuFerramentas"), .submenus = {QStringLiteral("Otimização")}, .janela = QStringLiteral("TformLimparDados"), .permissao = QStringLiteral("Somente o Administrador Pode Limpar Dados")},
        {.item = QStringLiteral("MenuPersonalizarBotoes"), .legenda = QStringLiteral("Personalizar Botões..."), .dica = QStringLiteral("Você pode escolher quais os botões que irá usar mais..."), .menu = QStringLiteral("MenuFerramentas"), .acao = QStringLiteral("MenuPersonalizarBotoesClick"), .permissao = textoPermissao(Permissao::PersonalizarBotoes)},
        {.item = QStringLiteral("MenuAlterarImagemFundo"), .legenda = QStringLiteral("Alterar Imagem de Fundo..."), .menu = QStringLiteral("MenuFerramentas"), .acao = QStringLiteral("MenuAlterarImagemFundoClick")},
        {.item = QStringLiteral("MenuAssistente"), .legenda = QStringLiteral("Assistente Configuração..."), .menu = QStringLiteral("MenuFerramentas"), .acao = QStringLiteral("MenuAssistenteClick")},
        {.item = QStringLiteral("VerificarAtualizaes1"), .legenda = QStringLiteral("Verificar Atualizações..."), .menu = QStringLiteral("MenuAjuda"), .acao = QStringLiteral("VerificarAtualizaes1Click")},
        {.item = QStringLiteral("ObterSuporteRemoto1"), .legenda = QStringLiteral("Suporte Remoto..."), .menu = QStringLiteral("MenuAjuda"), .acao = QStringLiteral("ObterSuporteRemoto1Click"), .figura = 64, .grupo = 14},
        {.item = QStringLiteral("VdeosdeAjuda1"), .legenda = QStringLiteral("Vídeos de Ajuda..."), .menu = QStringLiteral("MenuAjuda"), .acao = QStringLiteral("VdeosdeAjuda1Click")},
        {.item = QStringLiteral("Sobre1"), .legenda = QStringLiteral("Sobre o Programa..."), .menu = QStringLiteral("MenuAjuda"), .janela = QStringLiteral("TformSobre")},
        {.item = QStringLiteral("MenuAcessarSite"), .legenda = QStringLiteral("@site"), .menu = QStringLiteral("MenuAjuda"), .acao = QStringLiteral("MenuAcessarSiteClick")},
        {.item = QStringLiteral("NavegarBancodeDadosSQLite1"), .legenda = QStringLiteral("Navegar Banco de Dados SQLite..."), .menu = QStringLiteral("MenuDev"), .janela = QStringLiteral("TformSQLiteNavegacao"), .vida = VidaJanela::NaoModal, .somenteAdministrador = true},
        {.item = QStringLiteral("VerificarTodososCamposdasTabelas1"), .legenda = QStringLiteral("Verificar Todos os Campos das Tabelas..."), .menu = QStringLiteral("MenuDev"), .janela = QStringLiteral("TformVerificarCamposSQLite"), .somenteAdministrador = true},
        {.item = QStringLiteral("ReiniciarSincronizaonaNuvem1"), .legenda = QStringLiteral("Reenviar Dados Locais para Nuvem..."), .menu = QStringLiteral("MenuDev"), .acao = QStringLiteral("ReiniciarSincronizaonaNuvem1Click"), .somenteAdministrador = true},
        {.item = QStringLiteral("StatusdaSincronizaoemNuvem1"), .legenda = QStringLiteral("Status da Sincronização em Nuvem..."), .menu = QStringLiteral("MenuDev"), .janela = QStringLiteral("TformSincronicaoStatus"), .somenteAdministrador = true},
    };
}
}

// Gives the modules in table order, which is also the numbering of the button groups: the first
// row, Locais, is group 1 and the fourteenth, Ajuda, is group 14. MenuDev comes after them and has
// no group. Inserting or moving a row here therefore also calls for a look at nomeGrupoBotoes(),
// at the loop limit in acoesBotoes() and at the grupo numbers of the commands, none of which are
// derived from this list.
const QList<ModuloMenu>& modulosMenuPrincipal()
{
    // Built on the first call, when textoPermissao() is asked for the right of each module that
    // has one. The rows are positional, unlike those of montarComandos(): apart from the trailing
    // flag the columns are all text, so two swapped strings still compile and only show up at run
    // time. The first string is the key that the commands repeat in their menu field; a renamed
    // key has to be changed in those commands too, or their module is no longer found. Ajuda alone
    // sets the trailing flag; the other rows leave it at its default.
    static const QList<ModuloMenu> modulos = {
        {"MenuLocais", "Locais", textoPermissao(Permissao::OcultarMenuLocais), "MenuLocais", "OcultarMenuLocais", "Locais"},
        {"MenuPessoas", "Pessoas", textoPermissao(Permissao::OcultarMenuPessoas), "MenuPessoas", "OcultarMenuPessoas", "Pessoas"},
        {"MenuItens", "Itens", textoPermissao(Permissao::OcultarMenuItens), "MenuItens", "OcultarMenuItens", "Itens"},
        {"MenuVendas", "Vendas", textoPermissao(Permissao::OcultarMenuVendas), "MenuVendas", "OcultarMenuVendas", "Vendas"},
        {"MenuCompras", "Compras", textoPermissao(Permissao::OcultarMenuCompras), "MenuCompras", "OcultarMenuCompras", "Compras"},
        {"MenuFinanceiro", "Financeiro", textoPermissao(Permissao::OcultarMenuFinanceiro), "MenuFinanceiro", "OcultarMenuFinanceiro", "Financeiro"},
        {"MenuEstoques", "Estoques", textoPermissao(Permissao::OcultarMenuEstoques), "MenuEstoques", "OcultarMenuEstoques", "Estoques"},
        {"MenuProducao", "Produção", textoPermissao(Permissao::OcultarMenuProducao), "MenuProducao", "OcultarMenuProducao", "Produção"},
        // The Aluguéis right is stored without its accent.
        {"MenuAlugueis", "Aluguéis", textoPermissao(Permissao::OcultarMenuAlugueis), "MenuAlugueis", "OcultarMenuAlugueis", "Aluguéis"},
        {"MenuOperacional", "Operacional", textoPermissao(Permissao::OcultarMenuOperacional), "MenuOperacional", "OcultarMenuOperacional", "Operacional"},
        {"MenuHospedagem", "Hospedagem", textoPermissao(Permissao::OcultarMenuHospedagem), "MenuHospedagem", "OcultarMenuHospedagem", "Hospedagem"},
        {"MenuAgro", "Agro", textoPermissao(Permissao::OcultarMenuAgro), "MenuAgro", "OcultarMenuAgro", "Agro"},
        // Ferramentas holds the logins, the connection and the hiding itself: never hidden.
        {"MenuFerramentas", "Ferramentas", "", "", "OcultarMenuFerramentas", "Ferramentas"},
        {"MenuAjuda", "Ajuda?", textoPermissao(Permissao::OcultarMenuAjuda), "MenuAjuda", "OcultarMenuAjuda", "Ajuda", true},
        {"MenuDev", "* Dev Tools *", "", "", "", ""},
    };
    // Returned by reference to the one static list, so the addresses moduloMenu() hands out belong
    // to rows that outlive the call.
    return modulos;
}

// Finds a module by its key with a linear scan, ignoring case: "menuvendas" gives the Vendas row.
// The pointer refers to a row of the static table, so the caller must not delete it, and must
// check it for null before use. Given the menu field of a command, it leads from the command to
// the module it sits under.
const ModuloMenu* moduloMenu(const QString& item)
{
    // The loop variable has to be a reference: its address is returned, and with a copy that
    // address would be that of a local that dies with the iteration. The whole key must match, not
    // just its start, and the first matching row wins.
    for (const ModuloMenu& m : modulosMenuPrincipal())
        if (m.item.compare(item, Qt::CaseInsensitive) == 0) return &m;
    // Reached by an unknown key and also by an empty one: no row has an empty item, so an empty
    // key needs no test of its own here.
    return nullptr;
}

// Gives every command of the menu in table order, hidden ones and administrator ones included:
// nothing is filtered here. Whoever shows them has to look at oculto, permissao and
// somenteAdministrador. The order matters beyond the menu, because acoesBotoes() walks the same
// list backwards to order the buttons of a group, so moving a row also moves its button.
const QList<ComandoMenu>& comandosMenu()
{
    // The table is built once, on the first call, and initialization of a static local is
    // thread-safe. Building it this late also means that textoPermissao() runs when first needed,
    // not during the start-up of global objects, whose order between source files is not fixed.
    // The presets are QVariantMaps, sorted by key: a window that iterates over them meets
    // CheckProdutos before CheckProdutos.enabled, although the row lists them the other way round.
    // Their keys are case-sensitive, so the Tipo given to TformComodosPesquisa is not the tipo of
    // the other windows.
    static const QList<ComandoMenu> comandos = montarComandos();
    // A reference to the shared list, not a list made for the caller. comandoMenu() and
    // acoesBotoes() return addresses of its elements, which hold as long as nothing modifies the
    // list; being const, it cannot be appended to or reordered by callers.
    return comandos;
}

// Resolves an item key, such as one read by botoesConfigurados(), to its command. Case is ignored,
// and the default button list depends on that: it says "MenuSAIR" while the table says "MenuSair".
// The result points into the static table, so it is not for the caller to delete. It is null for
// an empty or unknown key, for example when the settings file still names a command that has left
// the table, so every use needs a null check.
const ComandoMenu* comandoMenu(const QString& item)
{
    // An empty key is a normal case, not an error: gravarBotoes() stores one for each position its
    // list does not fill. It ends here without a scan of the whole table.
    if (item.isEmpty()) return nullptr;
    // Taken by reference because the address of the element is what gets returned; a copy would
    // leave the caller with a dangling pointer. The comparison covers the whole key, so
    // "MenuProjetos" finds the command under Financeiro and never "MenuProjetos2" under Agro. If
    // two rows shared an item, the later one could not be reached through here.
    for (const ComandoMenu& c : comandosMenu())
        if (c.item.compare(item, Qt::CaseInsensitive) == 0) return &c;
    // Null says only that no command has this key. A command that exists but is hidden or limited
    // by a right is still returned above, so null must not be read as "not allowed".
    return nullptr;
}

// Turns the grupo number of a command into the heading of its button group. Groups count from 1,
// so 1 is "Locais", 9 is "Aluguéis" and 14 is "Ajuda". Any other number, zero and negatives
// included, gives a null QString instead of an error, which callers can test with isEmpty().
QString nomeGrupoBotoes(int grupo)
{
    // The position in this list is the group number less one, so the order must stay that of the
    // grupo values in montarComandos(). A name inserted in the middle would silently rename all
    // the groups after it. A new group goes at the end, together with a higher limit in
    // acoesBotoes().
    static const QStringList nomes = {"Locais",   "Pessoas",  "Itens",       "Vendas",      "Compras",
                                      "Financeiro", "Estoques", "Produção",  "Aluguéis",    "Operacional",
                                      "Hospedagem", "Agro",     "Ferramentas", "Ajuda"};
    // The range is tested before at(), which must not be called with an index outside the list.
    // The upper limit follows the size of the list: with fourteen names, 14 reads index 13, while
    // 15 falls to the empty string.
    return (grupo >= 1 && grupo <= nomes.size()) ? nomes.at(grupo - 1) : QString();
}

// Lists the commands that can be placed on a button, group by group from 1 to 14 and, inside a
// group, from the last table row to the first. Group 1 therefore comes out as MenuSair,
// MenuEmpresas, MenuLocaisEntrega, MenuComodos, MenuImoveis, the reverse of how montarComandos()
// lists them. Rights are not looked at, so a command the current user may not run is listed as
// well. The list is built anew on each call, but its pointers lead into the static table.
QList<const ComandoMenu*> acoesBotoes()
{
    // Holds pointers, not copies, so the entries are the same objects comandoMenu() returns, and
    // the two can be compared by address. The list owns nothing: it can be dropped freely, and its
    // elements must not be deleted.
    QList<const ComandoMenu*> acoes;
    // Bound as a reference so that the addresses collected below are those of the static table.
    const QList<ComandoMenu>& todos = comandosMenu();
    // One full pass over the table for each group puts the groups in order whatever the order of
    // the rows, and the reverse iterator gives the backward order inside each. A command needs
    // both a figura above zero and a grupo in this range: a command numbered 15 would be left out
    // without any notice until the limit is raised. Dereferencing the iterator and then taking the
    // address turns it into a plain pointer to the row.
    for (int grupo = 1; grupo <= 14; ++grupo)
        for (auto it = todos.crbegin(); it != todos.crend(); ++it)
            if (it->figura > 0 && it->grupo == grupo) acoes << &*it;
    // With the present table the list starts with MenuSair, the last row of group 1, and ends with
    // ObterSuporteRemoto1, the only row of group 14.
    return acoes;
}

// Makes the short caption for a button: dica when the command has one, otherwise the menu caption,
// without dots in either case. MenuOcupacoes gives "Ocupações" from its dica, and MenuFuncoes,
// which has none, turns "Funções..." into "Funções". The ampersand is kept, unlike in
// legendaEditorBotoes(): MenuNovaVenda gives "Nova &Venda", and whoever displays the text has to
// deal with that character.
QString legendaBotao(const ComandoMenu& c)
{
    // A copy, because remove() changes the string in place and the command belongs to the shared
    // constant table. Only an empty dica falls back to legenda, so a dica holding just spaces
    // would be used as it is.
    QString t = c.dica.isEmpty() ? c.legenda : c.dica;
    // Takes out every dot, not only the closing ellipsis, so a dot inside a caption goes too:
    // "2.0" would become "20". Keep that in mind when giving a button to a command whose caption
    // has a number or an abbreviation in it.
    return t.remove(QLatin1Char('.'));
}

// Makes the caption a command has in the list where buttons are chosen. It starts from the full
// menu caption and ignores dica, so MenuNovaVenda reads "Iniciar uma Nova Venda..." here while its
// button reads "Nova &Venda". The dots stay and only the ampersands go, the opposite of
// legendaBotao().
QString legendaEditorBotoes(const ComandoMenu& c)
{
    // Copied before the edit, since the command is a row of the shared constant table.
    QString t = c.legenda;
    // In a Qt menu caption the ampersand marks the shortcut letter and is not itself displayed; in
    // a plain text it would appear as a character. All of them are removed, so a doubled one,
    // which stands for a literal ampersand in a menu, would vanish as well.
    return t.remove(QLatin1Char('&'));
}

namespace {
// The buttons offered before the user has chosen any, one item key per position, the first
// belonging to b1 and the last to b20. The list must hold exactly as many keys as the loop of
// botoesConfigurados() asks for, as that loop reads it by index without testing the size.
const QStringList& botoesPadrao()
{
    // Four rows of five, twenty keys. Each must name a command of montarComandos(), which the
    // compiler cannot check: a mistyped key would only show when comandoMenu() returned null for
    // it. Differences in case do no harm, as with the last key, because that lookup ignores them.
    // For a key to be among the choices of acoesBotoes() as well, its command needs a figura and a
    // grupo.
    static const QStringList padrao = {
        "MenuCadastroPessoas", "MenuVendaComandas", "MenuNovaVenda",   "MenuNovaCompra",     "MenuControleEstoques",
        "MenuExtratoLancamentos", "MenuContasReceber", "MenuContasPagar", "MenuFiados",        "MenuModelosLancamentos",
        "MenuAgendamento",     "MenuOrdensServico", "MenuTarefas",     "MenuQuadroHorarios", "MenuAbrirChamado",
        "MenuProdutos",        "MenuServicos",      "MenuContratos",   "MenuProjetos",       "MenuSAIR"};
    // A reference to the static list, so the twenty reads of botoesConfigurados() do not rebuild
    // it.
    return padrao;
}
}

// Reads the item keys of the twenty buttons, in position order, passing for each the default of
// the same position. The result has twenty elements whatever the file contains, so callers can
// index it from 0 to 19. The keys are not checked against the command table: one may be empty or
// unknown, and comandoMenu() answers null for both. Nothing is kept between calls, so a call after
// gravarBotoes() goes back to the settings file.
QStringList botoesConfigurados()
{
    // One reader serves all twenty lookups of this call and goes away when the function returns.
    const ArquivoINI ini(kBotoes);
    // Index 0 of this list is button b1: the list counts from zero while the keys in the file
    // count from one.
    QStringList chaves;
    // For i = 0 this asks for key b1 with "MenuCadastroPessoas" as default, and for i = 19 for b20
    // with "MenuSAIR". The section name and the "b" plus number pattern must stay equal to those
    // in gravarBotoes(), or saved choices are not found again. The trim matters because
    // comandoMenu() compares whole keys: a space left around a value in a hand-edited file would
    // otherwise make a valid key unknown.
    for (int i = 0; i < 20; ++i)
        chaves << ini.lerString(QStringLiteral("botoes"), QStringLiteral("b%1").arg(i + 1), botoesPadrao().at(i)).trimmed();
    // In the same layout gravarBotoes() expects, so a caller can replace single positions and pass
    // the list straight back.
    return chaves;
}

// Stores the keys of the twenty buttons, where position 0 of the list becomes b1. All twenty
// positions are written each time, so a caller that wants to change one button has to pass the
// other nineteen as well, most simply by starting from botoesConfigurados(). The keys are stored
// as received, with no trimming and no check that a command has them.
bool gravarBotoes(const QStringList& chaves)
{
    // A list of pairs keeps the order in which they are added, so the values are handed over as
    // b1, b2 and so on up to b20; a map sorted by key would put b10 right after b1.
    QList<QPair<QString, QString>> valores;
    // value(i), unlike at(i), accepts an index past the end and gives an empty string. A list of
    // three keys thus fills b1 to b3 and blanks b4 to b20, which clears what those positions held
    // before, and keys beyond the twentieth are ignored.
    for (int i = 0; i < 20; ++i) valores.append({QStringLiteral("b%1").arg(i + 1), chaves.value(i)});
    // All the pairs go in a single call, and its result is the only sign of a failed save. A
    // caller that ignores it would let the user believe that the new buttons were kept.
    return gravarINIValores(QStringLiteral("botoes"), valores, kBotoes);
}
