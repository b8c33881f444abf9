#pragma once
#include "core/ganchos.h"

class QWidget;

// What the finance windows reach in windows of other modules; each command stays disabled
// (or its step is skipped) while its hook is empty.
struct GanchosFinanceiro
{
    // The order-tab service screen with the open sales (modal).
    Gancho<void(QWidget* pai)> abrirVendasAbertas{"financeiro.abrirVendasAbertas"};
    // The financial entries search on one register, today's entries (modal).
    Gancho<void(QWidget* pai, const QString& caixaId, const QString& caixaNome)> abrirExtrato{"financeiro.abrirExtrato"};
    // The plain-text print window with a ready text and the printer settings of origem (modal).
    Gancho<void(QWidget* pai, const QString& texto, const QString& origem)> imprimirTexto{"financeiro.imprimirTexto"};
    // The same window with a text built for the width the user picks there (the payment
    // receipt): gerar(largura, opcao) answers the whole text.
    Gancho<void(QWidget* pai, std::function<QString(int largura, const QString& opcao)> gerar, const QString& origem)>
        imprimirTextoGerado{"financeiro.imprimirTextoGerado"};
    // The sale window on an existing document (modal).
    Gancho<void(QWidget* pai, const QString& comercioId)> abrirVenda{"financeiro.abrirVenda"};
    // Upload of every pending row, then the pull of the financial entries; runs on a pool
    // thread and throws on a failure.
    Gancho<void()> atualizarDaNuvem{"financeiro.atualizarDaNuvem"};
    // The pull of a document's entries from the cloud store into lancamentos (the entries a
    // payment relay recorded there), filled by the sync module; without it the step is
    // skipped. True when the pull ran and the document's entries from the cloud are stored
    // here (at least one); its failures are logged, never thrown.
    Gancho<bool(const QString& comercioId)> atualizarLancamentosComercio{"financeiro.atualizarLancamentosComercio"};
    // A person's trade: sales, lines, entries and debt (modal).
    Gancho<void(QWidget* pai, const QString& pessoaId)> abrirContaPessoa{"financeiro.abrirContaPessoa"};
    // The sale window (modal) on the person's oldest open sale of the selected company, else
    // on a new sale of the person; the person cannot be changed there.
    Gancho<void(QWidget* pai, const QString& pessoaId)> novaVendaPessoa{"financeiro.novaVendaPessoa"};
    // The sale documents search as a picker (modal); answers the picked document's id
    // (empty: none).
    Gancho<QString(QWidget* pai)> escolherComercio{"financeiro.escolherComercio"};
    // The register closing's list of the register's finished sales whose invoice is still
    // pending, one line each; empty when none.
    Gancho<QString(const QString& caixaId)> notasPendentesCaixa{"financeiro.notasPendentesCaixa"};
    // The cancellation of a sale's invoice from the invoices' explorer, by the sale side's one
    // cancellation routine: its mark before the command, the sale kept and marked for a new
    // document once the authority confirmed. True then; what is left is told otherwise.
    Gancho<bool(const QString& comercioId, const QString& chaveNfe)> cancelarNotaDaVenda{"financeiro.cancelarNotaDaVenda"};
    // The shop as its issuer register has it (the fiscal documents' issuer), in the columns of a
    // company with its address: nome, apelido, docfin, fone1, logradouro, numero, complemento,
    // bairro, cep, municipio, uf. Empty hook or register: nothing.
    Gancho<QVariantMap()> dadosEmitente{"financeiro.dadosEmitente"};

    void limpar()
    {
        limparTodos(abrirVendasAbertas, abrirExtrato, imprimirTexto, imprimirTextoGerado, abrirVenda, atualizarDaNuvem,
                    atualizarLancamentosComercio, abrirContaPessoa, novaVendaPessoa, escolherComercio, cancelarNotaDaVenda,
                    notasPendentesCaixa, dadosEmitente);
    }
};

inline GanchosFinanceiro& ganchosFinanceiro() { return grupoGanchos<GanchosFinanceiro>(); }
