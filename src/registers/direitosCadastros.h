#pragma once
#include <QString>

#include <optional>

// The rights of the registers' guarded writes. Every routine that writes one of them asks here
// (the item record's save, the wizards, the paste imports, the phones' server), so each door
// meets the same right:
// - a new item with its prices: "Cadastrar Itens";
// - a stored item, its prices or what hangs on them: "Editar Itens"; a stored item or price
//   removed: "Excluir Itens", as the desktop's removal asks;
// - a purchase that rewrites a stored price's purchase cost: "Editar Itens", as the invoice
//   import asks for the same change;
// - a stock count typed, imported, optimised or filled in for prices never counted:
//   "Alterar Estoque";
// - a stored person: "Editar Pessoas", unless the person changes her own register; a new one
//   typed in its record: "Cadastrar Pessoas";
// - a complement's link to a category or product price (its own price, name, quantity):
//   "Cadastrar Categorias de Produtos", as its removal asks. A complement itself is an item.
// Each answer is the refusal's text for the user (mensagemSemPermissao), empty when allowed.
// The author is a person id (empty: the logged user); each right is read once per object, so a
// run or a request that writes many rows reads it once.
class DireitosCadastros
{
public:
    explicit DireitosCadastros(QString autor = QString()) : m_autor(std::move(autor)) {}
    // The account's administrator as the author (a server's token names the account, not a
    // person): every right held.
    static DireitosCadastros administrador();

    QString recusaItem(bool existente);
    // recusaItem for a run that stops at the first refusal: false with its text in erro, kept
    // as ultimaRecusa() for the user (a run's error may be another's).
    bool permiteItem(bool existente, QString* erro);
    QString ultimaRecusa() const { return m_ultimaRecusa; }
    QString recusaExclusaoItem();
    QString recusaContagem();
    QString recusaPessoa(const QString& pessoaId);
    QString recusaPessoaNova();
    QString recusaVinculoComplemento();

private:
    QString recusa(const QString& direito, std::optional<bool>& lido);
    QString m_autor;
    bool m_administrador = false;
    QString m_ultimaRecusa;
    std::optional<bool> m_cadastrarItens, m_editarItens, m_excluirItens, m_alterarEstoque, m_editarPessoas, m_cadastrarPessoas,
        m_cadastrarCategorias;
};
