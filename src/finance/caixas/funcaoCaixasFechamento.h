#pragma once
#include "core/reports/funcaoRelatorio.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <optional>

// Opening and closing a register. Each confirmation writes, in one transaction, the register's
// opening or closing entry (operacao 3, valor = the cash counted, descricao = the closing
// report), the automatic transfers of its positive balances to its general register (status 0
// until confirmed in the closings review) and the register's new status. A failure of any of
// them writes nothing.
//
// The balance of a register covers its entries after its latest active opening or closing, up
// to now, grouped by payment form (or category): credits, debits, receivables and payables not
// removed, and confirmed transfers in minus confirmed transfers out. The net of a group is
// credits - debits + transfers; receivables and payables are shown but move no money.
// Automatic transfers are written at the whole second of their operation, never after it, so
// they belong to the period they empty and not to the next one.

enum class AgrupamentoBalanco { FormaPagamento, Categoria };

struct LinhaBalancoCaixa
{
    QString grupo;
    double credito = 0;
    double debito = 0;
    double receber = 0;
    double pagar = 0;
    double transferencia = 0;
    double liquido() const;
};

struct BalancoCaixa
{
    QDateTime inicio; // the latest opening or closing; invalid when the register has none
    QList<LinhaBalancoCaixa> linhas;
};

// The register's balance since its latest opening or closing up to agora: the start read
// through the index, then one query over the register's own ranges of the indexes, summed by
// group on the server. A group is a payment form (or category) of the register's own entries
// and transfers of the period, in the order of their names. On this thread's main connection
// both statements stay prepared and each runs in a read-only transaction of its own: it reads
// what is committed, not what a transaction open on the connection has pending. False with
// the database's text in erro.
bool carregarBalancoCaixa(const QSqlDatabase& db, const QString& caixaId, AgrupamentoBalanco agrupamento,
                          const QDateTime& agora, BalancoCaixa* balanco, QString* erro = nullptr);
// The server's plans of those two statements, one a line; empty with erro on failure.
QString planoBalancoCaixa(AgrupamentoBalanco agrupamento, QString* erro = nullptr);

// The balance rows for the report of the closing window's grid: the fields grupo, credito,
// debito, receber, pagar and transferencia, amounts shown as money.
class FonteBalancoCaixa final : public FonteRelatorio
{
public:
    explicit FonteBalancoCaixa(QList<LinhaBalancoCaixa> linhas) : m_linhas(std::move(linhas)) {}
    int linhas() const override { return static_cast<int>(m_linhas.size()); }
    bool temCampo(const QString& campo) const override;
    QString texto(int linha, const QString& campo) const override;
    QVariant valor(int linha, const QString& campo) const override;

private:
    QList<LinhaBalancoCaixa> m_linhas;
};

// The chart of the balance rows: the groups as labels and one dataset for each of "Crédito",
// "Débito", "Receber", "Pagar" and "Transferência", in that order.
QJsonObject dadosGraficoBalancoCaixa(const QList<LinhaBalancoCaixa>& linhas);

// Expected values over balance rows grouped by payment form: the total is the opening balance
// plus every net; the cash is the opening balance plus the net of "DINHEIRO".
struct ValoresEsperados
{
    double total = 0;
    double dinheiro = 0;
};
ValoresEsperados calcularValoresEsperados(double saldoInicial, const QList<LinhaBalancoCaixa>& linhasPorPagamento);

// The closing report: a list of lines joined with CR LF; a line that stands for a line break
// holds a lone CR, as the plain-text print window expects.
struct DadosRelatorioFechamento
{
    bool abertura = false;
    double valorInformado = 0;
    QList<LinhaBalancoCaixa> linhas; // in the window's grouping
    ValoresEsperados esperados;
    // Without "Ver Valores no Fechamento do Caixa" the report keeps the counted cash only.
    bool verValores = true;
    QString responsavel;
    QString computador;
    QDateTime quando;
    QString site;
};
QStringList linhasRelatorioFechamento(const DadosRelatorioFechamento& d);
QString textoRelatorioFechamento(const DadosRelatorioFechamento& d);

// The amount of each automatic transfer, by payment form; only positive amounts. Closing: the
// net of each form, and for "DINHEIRO" the counted cash when saldoConferido is set, else the
// expected cash. Opening: the net of each form that came in since the closing (the cash left at
// the closing went to the general register then, so it is not moved again).
struct TransferenciaAutomatica
{
    QString formaPagamento;
    double valor = 0;
};
QList<TransferenciaAutomatica> calcularTransferenciasAutomaticas(bool abertura,
                                                                 const QList<LinhaBalancoCaixa>& linhasPorPagamento,
                                                                 double valorInformado, double saldoInicial,
                                                                 bool saldoConferido);

// config-local.ini [caixageral] saldoconferido: "true" = closings move the counted cash.
bool saldoConferidoAtivo();
bool gravarSaldoConferido(bool conferido);

// Before a closing: open sales of the selected company. Asks whether to look at them: Yes ->
// VerVendas (the caller shows them and closes), No -> Seguir with the right "Fechar Caixas com
// Vendas Pendentes", else Abortar. A database error aborts after telling the user.
enum class VendasPendentes { Seguir, VerVendas, Abortar };
VendasPendentes verificarVendasAbertasCaixa();

// One opening or closing, as the window confirms it.
struct PedidoOperacaoCaixa
{
    QString caixaId;
    double valorInformado = 0;
    AgrupamentoBalanco agrupamentoRelatorio = AgrupamentoBalanco::FormaPagamento;
    bool verValores = true;
    QString lancamentoId; // empty: a new id
    // What the window shows and the user confirmed: opening (true) or closing (false). When
    // the register no longer is in the state for it, nothing is done (Inconsistente).
    // Nothing: whatever the stored status calls for.
    std::optional<bool> abrir;
};
struct ResultadoOperacaoCaixa
{
    bool abertura = false;
    QString lancamentoId;
    QString relatorio;
    int transferencias = 0;
};
// CartaoSemResposta: a closing refused while a card charge into the register has no answer yet
// (its hold in "cartoesandamento"), each named in erro.
enum class FalhaOperacaoCaixa { Nenhuma, Inconsistente, Banco, CartaoSemResposta };
// What the station that asked to open or close a register is told when another station has
// just done it (aberto: it is open now).
QString mensagemCaixaMudouEmOutraEstacao(const QString& nome, bool aberto);
// Opening when the register is closed (status 1), closing otherwise, in one transaction that
// first takes the register's row (travarCaixa) and reads its status, its latest opening or
// closing (whose value is the opening balance) and its balance there, at the server's time.
// Inconsistente: the register is no longer in the state the request asked for, or its latest
// entry does not allow the change ("Houve um problema ...", nothing written).
FalhaOperacaoCaixa abrirFecharCaixa(const PedidoOperacaoCaixa& pedido, ResultadoOperacaoCaixa* resultado,
                                    QString* erro = nullptr);

// A withdrawal goes to another register: the message when the destination is the same one.
QString validarDestinoRetirada(const QString& caixaOrigemId, const QString& caixaDestinoId);
