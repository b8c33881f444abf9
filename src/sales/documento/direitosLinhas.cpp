/*
 * Pairs each right with its own cached answer, which recusa() fills on the first question.
 */
#include "sales/documento/direitosLinhas.h"

#include "core/access/funcaoPermissoes.h"

QString DireitosLinhas::recusa(const QString& direito, std::optional<bool>& lido)
{
    // An unset optional means not asked yet, so a refusal is kept as well and is not looked up
    // again.
    if (!lido) lido = verificarPermissao(direito, false, m_autor);
    return *lido ? QString() : mensagemSemPermissao(direito);
}

QString DireitosLinhas::recusaRemocao() { return recusa(textoPermissao(Permissao::RemoverItemAdicionado), m_remover); }

QString DireitosLinhas::recusaSemCadastro()
{
    return recusa(textoPermissao(Permissao::AdicionarItemSemCadastro), m_semCadastro);
}

QString DireitosLinhas::recusaDetalhes() { return recusa(textoPermissao(Permissao::EditarDetalhesItens), m_detalhes); }
