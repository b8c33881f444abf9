#pragma once
#include "core/data/filtroSQL.h"
#include "finance/lancamentos/funcaoLancamentosPesquisa.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// Service contracts (contratos): a first person (the client) and a second (the provider) bound
// for a period and a total value, tied to a property, room, service, equipment and project.
// Entries, sale documents, service orders and tasks point at a contract by their contratoid;
// the contract's windows list them, and the project's windows list the same kinds of rows by
// projetoid, which is why the lists below take the link column.

inline constexpr int kContratoAtivo = 1;
inline constexpr int kContratoInativo = 0;
inline constexpr int kContratoCancelado = -1;
inline constexpr int kContratoExcluido = -2;

// The "Status" choice of the record, in its order: Ativo, Inativo, Cancelado.
const QList<int>& statusEscolhiveisContrato();

// The columns a contract started by the window holds: the company selected and the opener's
// project.
QVariantMap valoresNovoContrato(const QString& empresaId, const QString& projetoId);

enum class CampoContrato { Nenhum, Nome, DataInicial, Status };
struct RecusaContrato
{
    QString mensagem;
    CampoContrato campo = CampoContrato::Nenhum;
    bool recusada() const { return campo != CampoContrato::Nenhum; }
};
// The save's checks in their order: a name, a start date, a status of the choice.
RecusaContrato validarContrato(const QString& nome, const QVariant& datainicial, const QVariant& status);

// The name a nameless contract takes when its first person is picked: "CONTRATO N°12/2025 COM ANA".
QString nomeAutomaticoContrato(const QString& numero, const QString& pessoa);

// The person of a contract's entry: what the firm receives (a receivable, a credit) comes from
// the first person, the client; what it pays (a payable, a debit) goes to the second, the
// provider, as when the firm is itself the client of a contract. An entry whose operation is
// not chosen yet counts as received.
QString pessoaDoLancamentoContrato(int operacao, const QString& contratanteId, const QString& contratadoId);

// The removal of a task or order from a contract's lists: removed for good (-2) from a
// cancelled contract, cancelled (-1) from any other.
int statusRemocaoOperacional(int statusContrato);

// The search's "Excluir": a cancelled contract is removed, any other cancelled.
int statusExclusaoContrato(int statusAtual);
QString verboExclusaoContrato(int statusAtual);

// Rows that point at a record through a link column ("contratoid" or "projetoid"):
// service orders, newest opening first;
ConsultaSQL consultaOsDoVinculo(const QString& coluna, const QString& id, bool somenteAtivas);
// tasks, newest start first;
ConsultaSQL consultaTarefasDoVinculo(const QString& coluna, const QString& id, bool somenteAtivas);
// sale documents of every kind and status, newest opening first, with pessoanome and tiponome.
ConsultaSQL consultaNegociacoesDoVinculo(const QString& coluna, const QString& id);

// The finance tab's view over the loaded entries, without a new query: which operations are
// shown (the others, such as closings, always are) and the "Quitação" choice, with the same
// settled test as the entries search.
struct FiltroFinanceiroContrato
{
    bool receber = true;
    bool pagar = true;
    bool creditos = false;
    bool debitos = false;
    bool transferencias = false;
    FiltroQuitacao quitacao = FiltroQuitacao::Todos;
    bool passa(int operacao, double valor, double valorQuitado) const;
};

// What the contract search lists.
struct FiltroContratos
{
    QString empresaId;         // its own and the shared contracts; empty: every company's
    std::optional<int> status; // none: every status but removed
    QString numero;            // found in the number
    QString texto;             // found in the name or the description
    std::optional<double> valorMinimo, valorMaximo;
    QDate inicio, fim;         // a start or end date in the period; ignored with a person filter
    QString contratadoid, contratanteid, imovelid, localid, servicoid, equipamentoid;
};
// The contracts with contrantante (the first person's name), latest start first.
ConsultaSQL consultaContratos(const FiltroContratos& f);
