/*
 * Answers each guarded write with a refusal text, empty when it is allowed. The public methods
 * choose a right and the member that remembers its answer, and pass both to recusa, which settles
 * the administrator case and reads the right on first use.
 */
#include "registers/direitosCadastros.h"

#include "core/access/funcaoPermissoes.h"
#include "core/session/uVariaveisGlobais.h"

DireitosCadastros DireitosCadastros::administrador()
{
    DireitosCadastros d;
    d.m_administrador = true;
    return d;
}

QString DireitosCadastros::recusa(const QString& direito, std::optional<bool>& lido)
{
    if (m_administrador) return {};
    // A refusal is remembered as well as a grant, so a right changed meanwhile is noticed only by
    // a new object.
    if (!lido) lido = verificarPermissao(direito, false, m_autor);
    return *lido ? QString() : mensagemSemPermissao(direito);
}

QString DireitosCadastros::recusaItem(bool existente)
{
    return existente ? recusa(textoPermissao(Permissao::EditarItens), m_editarItens)
                     : recusa(textoPermissao(Permissao::CadastrarItens), m_cadastrarItens);
}

bool DireitosCadastros::permiteItem(bool existente, QString* erro)
{
    // Overwritten on every call, so an allowed item also clears the text of an earlier refusal.
    m_ultimaRecusa = recusaItem(existente);
    if (m_ultimaRecusa.isEmpty()) return true;
    if (erro) *erro = m_ultimaRecusa;
    return false;
}

QString DireitosCadastros::recusaExclusaoItem() { return recusa(textoPermissao(Permissao::ExcluirItens), m_excluirItens); }

QString DireitosCadastros::recusaContagem() { return recusa(textoPermissao(Permissao::AlterarEstoque), m_alterarEstoque); }

QString DireitosCadastros::recusaPessoa(const QString& pessoaId)
{
    const QString autor = m_autor.isEmpty() ? lerSessao(&TSessaoGlobal::usuarioId) : m_autor;
    // Without the isEmpty test, a missing user and an empty pessoaId would compare equal and pass
    // as a person editing her own register.
    if (!autor.isEmpty() && autor == pessoaId) return {};
    return recusa(textoPermissao(Permissao::EditarPessoas), m_editarPessoas);
}

QString DireitosCadastros::recusaPessoaNova() { return recusa(textoPermissao(Permissao::CadastrarPessoas), m_cadastrarPessoas); }

QString DireitosCadastros::recusaVinculoComplemento()
{
    return recusa(textoPermissao(Permissao::CadastrarCategoriasProdutos), m_cadastrarCategorias);
}
