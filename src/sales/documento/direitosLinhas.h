#pragma once
#include <QString>

#include <optional>

// The rights of a document's line writes. Every routine that writes one of them asks here
// (the sale window, the counter, the customer report, any later door calls the same routines),
// so each door meets the same right:
// - an active line removed from an open document (removerLinhaComercio): "Remover Item
//   Adicionado";
// - a new line without register (gravarLinhaSemCadastro on a line not stored):
//   "Adicionar Item Sem Cadastro";
// - a stored line's description, quantity, prices or commission rewritten
//   (gravarLinhaSemCadastro on a stored line), or an item's set written with a name or unit
//   price other than the register's (comercioGravarLinhaPreco): "Editar Detalhes dos Itens".
// The windows still make the boxes read-only without the right; that is a hint, not the guard.
// Each answer is the refusal's text for the user (mensagemSemPermissao), empty when allowed.
// The author is a person id (empty: the logged user); each right is read once per object.
class DireitosLinhas
{
public:
    explicit DireitosLinhas(QString autor = QString()) : m_autor(std::move(autor)) {}

    QString recusaRemocao();
    QString recusaSemCadastro();
    QString recusaDetalhes();

private:
    QString recusa(const QString& direito, std::optional<bool>& lido);
    QString m_autor;
    std::optional<bool> m_remover, m_semCadastro, m_detalhes;
};
