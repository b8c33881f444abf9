#include "core/ganchos.h"

namespace {
template <typename... G>
void limparTodos(G&... ganchos)
{
    (ganchos.limpar(), ...);
}
}

void GanchosMenu::registrarJanela(const QString& nome, CriarJanela criar)
{
    std::lock_guard l(m_trava);
    if (criar)
        m_janelas.insert(nome, std::move(criar));
    else
        m_janelas.remove(nome);
}

void GanchosMenu::registrarAcao(const QString& nome, Acao acao)
{
    std::lock_guard l(m_trava);
    if (acao)
        m_acoes.insert(nome, std::move(acao));
    else
        m_acoes.remove(nome);
}

GanchosMenu::CriarJanela GanchosMenu::janela(const QString& nome) const
{
    std::lock_guard l(m_trava);
    return m_janelas.value(nome);
}

GanchosMenu::Acao GanchosMenu::acao(const QString& nome) const
{
    std::lock_guard l(m_trava);
    return m_acoes.value(nome);
}

void GanchosMenu::limpar()
{
    std::lock_guard l(m_trava);
    m_janelas.clear();
    m_acoes.clear();
}

Ganchos& ganchos()
{
    static Ganchos g;
    return g;
}

void limparGanchos()
{
    Ganchos& g = ganchos();
    g.menu.limpar();
    limparTodos(g.conexao.log, g.conexao.mostrarLoginNuvem, g.conexao.loginAdministrador, g.conexao.mostrarConfigBanco,
                g.conexao.encerrarAplicacao, g.conexao.encerrarCopias, g.conexao.definirTitulo,
                g.conexao.converterBancoLegado);
    limparTodos(g.loginNuvem.conectarBanco, g.loginNuvem.ocultarMenus);
    limparTodos(g.loginFuncionario.ocultarMenus, g.loginFuncionario.loginAdministrador,
                g.loginFuncionario.encerrarPrograma);
    limparTodos(g.assistente.abrirEmpresa, g.assistente.abrirMigracao);
    limparTodos(g.inicial.passesSchema, g.inicial.loginFuncionario, g.inicial.exigirEmpresa, g.inicial.abrirAssistente,
                g.inicial.sincronizarEmpresas, g.inicial.abrirMeusDados, g.inicial.carregarBotaoInicial,
                g.inicial.ocultarMenus, g.inicial.verificarAtualizacoes, g.inicial.concluirPendenciasTEF);
    limparTodos(g.inicial.concluirPendenciasFiscais, g.vendas.prepararNotaFiscal, g.vendas.notaFiscalPendente,
                g.financeiro.notasPendentesCaixa);
    limparTodos(g.sincronizacao.passo);
    limparTodos(g.categorias.escolherComplemento, g.categorias.abrirVinculoComplemento);
    limparTodos(g.itens.gerarLancamentos, g.itens.abrirLancamento, g.itens.extratoLancamentos,
                g.itens.atualizarDaNuvem);
    limparTodos(g.pessoas.abrirPermissoes, g.pessoas.consultarSaldo, g.pessoas.verConta, g.pessoas.atualizarDaNuvem);
    limparTodos(g.permissoes.escolherCaixa);
    limparTodos(g.cadastros.escolherPessoa);
    limparTodos(g.vendas.escolherCaixa, g.vendas.cancelarNotaFiscal);
    limparTodos(g.vendas.abrirDialogoLinha, g.vendas.prepararDialogoLinha, g.vendas.mesclarComercios,
                g.vendas.emitirNotaFiscal);
    limparTodos(g.vendas.imprimirProducaoAutomatica, g.vendas.imprimirTextoPagina, g.vendas.pagarTEF, g.vendas.pagarStone, g.vendas.pagarMercadoPago,
                g.vendas.documentoAposTEF, g.vendas.gerarParcelas, g.vendas.pagarComSaldo);
    limparTodos(g.vendas.escolherAnimal);
    limparTodos(g.vendas.atualizarDaNuvem, g.financeiro.escolherComercio);
    limparTodos(g.financeiro.abrirVendasAbertas, g.financeiro.abrirExtrato, g.financeiro.imprimirTexto,
                g.financeiro.imprimirTextoGerado, g.financeiro.abrirVenda, g.financeiro.atualizarDaNuvem,
                g.financeiro.atualizarLancamentosComercio);
    limparTodos(g.financeiro.abrirContaPessoa, g.financeiro.novaVendaPessoa);
}
