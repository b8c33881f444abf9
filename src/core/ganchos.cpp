#include "core/ganchos.h"

namespace {
template <typename... G>
void limparTodos(G&... ganchos)
{
    (ganchos.limpar(), ...);
}
}

Ganchos& ganchos()
{
    static Ganchos g;
    return g;
}

void limparGanchos()
{
    Ganchos& g = ganchos();
    limparTodos(g.conexao.log, g.conexao.mostrarLoginNuvem, g.conexao.loginAdministrador, g.conexao.mostrarConfigBanco,
                g.conexao.encerrarAplicacao, g.conexao.encerrarCopias, g.conexao.definirTitulo,
                g.conexao.converterBancoLegado);
    limparTodos(g.loginNuvem.conectarBanco, g.loginNuvem.ocultarMenus);
    limparTodos(g.loginFuncionario.ocultarMenus, g.loginFuncionario.loginAdministrador,
                g.loginFuncionario.encerrarPrograma);
    limparTodos(g.assistente.abrirEmpresa, g.assistente.abrirMigracao);
    limparTodos(g.inicial.passesSchema, g.inicial.loginFuncionario, g.inicial.exigirEmpresa, g.inicial.abrirAssistente,
                g.inicial.sincronizarEmpresas, g.inicial.abrirMeusDados, g.inicial.carregarBotaoInicial,
                g.inicial.ocultarMenus, g.inicial.verificarAtualizacoes);
    limparTodos(g.sincronizacao.passo);
    limparTodos(g.categorias.escolherComplemento, g.categorias.abrirVinculoComplemento);
    limparTodos(g.caixas.escolherCaixa);
    limparTodos(g.financeiro.escolherPessoa, g.financeiro.abrirVendasAbertas, g.financeiro.abrirExtrato,
                g.financeiro.imprimirTexto);
}
