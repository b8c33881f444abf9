/*
 * Reads a cash register's balance for its current period and carries out its opening or closing.
 * The balance sums the entries after the latest active opening or closing by payment form or
 * category, taken from kept rows, from statements kept prepared or from a plain query, whichever
 * the connection allows and answers first. abrirFecharCaixa works in one transaction: it takes the
 * register, finds its last operation, reads the balance again there, and derives the expected
 * values, the report text and the automatic transfers from those rows before it writes. The
 * report, the grid source and the chart are built from the same balance rows without touching the
 * database.
 */
#include "finance/caixas/funcaoCaixasFechamento.h"
#include "finance/pagamentos/funcaoDevidoCartao.h"
#include "finance/caixas/funcaoCaixasTrava.h"
#include "finance/caixas/funcaoCaixasSaldoMantido.h"

#include "core/data/conexao/bancoConcorrente.h"

#include "core/data/funcaoCarimbo.h"
#include "core/data/statusComercio.h"
#include "core/reports/funcaoGerarGrafico.h"
#include "core/settings/funcaoConfigINI.h"
#include "core/text/formato/funcaoExibicaoCampos.h"
#include "core/text/formato/funcaoMoeda.h"
#include "core/access/funcaoPermissoes.h"
#include "core/text/codigos/funcaoUUID.h"
#include "core/text/formato/formatoRegional.h"
#include "core/mensagens.h"
#include "core/data/conexao/uBanco.h"
#include "core/session/uVariaveisGlobais.h"
#include "finance/caixas/funcaoCaixas.h"
#include "finance/lancamentos/funcaoLancamentos.h"
#include "platform/sistema.h"

#include <QJsonArray>
#include <QSqlError>
#include <QSqlQuery>

#include <optional>

namespace {
// A null erro means the caller does not want the text, so the failure paths call this without
// testing the pointer themselves.
void definirErro(QString* erro, const QString& t)
{
    if (erro) *erro = t;
}

// The group that counts as cash. Group names are compared with it exactly, case included, for the
// expected cash and the transfers, and it is also the form written on the opening or closing
// entry, so it has to stay equal to what stored entries hold.
const char* const kDinheiro = "DINHEIRO";

// The register's period starts after its latest active opening or closing (or at the start of
// time), read first through (caixaid, operacao, emissao). Then one query: the register's own
// rows are one range of (caixaid, emissao) and the transfers it sent one range of
// (caixaorigemid, emissao). The plans are fixed: with the
// statistics of indexes created on an empty table the server would rather walk the index on
// status, which covers nearly the whole table. Every part is UNION ALL: equal rows are
// different entries.
// A customer's prepaid recharge is money received like a credit; spending or adjusting the
// prepaid balance moves no money (funcaoSaldoPessoa.h).
const char* const kSqlInicio =
    "SELECT MAX(u.\"emissao\") FROM \"lancamentos\" u"
    " WHERE u.\"caixaid\" = ? AND u.\"operacao\" = 3 AND u.\"status\" + 0 = 1 AND u.\"emissao\" <= ?"
    " PLAN (U INDEX (IDX_LANC_CAIXA_OPER_EMISSAO))";
// The start is exclusive and the end inclusive, so the opening or closing that begins the period
// is not counted in it. An active transfer of 50 from one register to another adds 50 to the
// register in caixaid and, through the second half, takes 50 from the one in caixaorigemid. A
// pending one passes the first status test but adds 0. The "+ 0" keeps the server from using an
// index on that column.
const char* const kSqlGrupos =
    "SELECT grupo, COALESCE(SUM(credito), 0) AS credito, COALESCE(SUM(debito), 0) AS debito,"
    " COALESCE(SUM(receber), 0) AS receber, COALESCE(SUM(pagar), 0) AS pagar,"
    " COALESCE(SUM(transferencia), 0) AS transferencia FROM ("
    " SELECT l.%1 AS grupo,"
    "  IIF((l.\"operacao\" = 1 AND COALESCE(l.\"categoria\", '') NOT IN ('CONSUMO DE SALDO', 'AJUSTE DE SALDO'))"
    "   OR (l.\"operacao\" = 6 AND COALESCE(l.\"categoria\", '') <> 'AJUSTE DE SALDO'), l.\"valor\", 0) AS credito,"
    "  IIF(l.\"operacao\" = -1, l.\"valor\", 0) AS debito,"
    "  IIF(l.\"operacao\" = 2, l.\"valor\", 0) AS receber, IIF(l.\"operacao\" = -2, l.\"valor\", 0) AS pagar,"
    "  IIF(l.\"operacao\" = 0 AND l.\"status\" = 1, l.\"valor\", 0) AS transferencia"
    " FROM \"lancamentos\" l"
    " WHERE l.\"caixaid\" = ? AND l.\"emissao\" > ? AND l.\"emissao\" <= ? AND l.\"status\" + 0 >= 0"
    " PLAN (L INDEX (IDX_LANCAMENTOS_CAIXAID_EMISSAO))"
    " UNION ALL"
    " SELECT l.%1, 0, 0, 0, 0, -l.\"valor\" FROM \"lancamentos\" l"
    " WHERE l.\"caixaorigemid\" = ? AND l.\"emissao\" > ? AND l.\"emissao\" <= ?"
    " AND l.\"operacao\" + 0 = 0 AND l.\"status\" + 0 = 1"
    " PLAN (L INDEX (IDX_LANC_CAIXAORIGEM_EMISSAO))"
    ") "
    "GROUP BY grupo";

// The same groups as one row, for the statement kept prepared: the number of groups and the
// groups as text, one record per group (its place in the order of the group names, the five
// sums, the name) split by ASCII 30, fields by ASCII 31. A text over 8,000 characters comes
// back NULL and the groups are read as rows instead.
const char* const kSqlGruposNumaLinha =
    "SELECT COUNT(*), IIF(SUM(CHAR_LENGTH(r.registro)) + COUNT(*) <= 8000,"
    " CAST(LIST(r.registro, ASCII_CHAR(30)) AS VARCHAR(8000)), NULL) FROM ("
    " SELECT ROW_NUMBER() OVER (ORDER BY g.grupo) || ASCII_CHAR(31) || g.credito || ASCII_CHAR(31) || g.debito"
    " || ASCII_CHAR(31) || g.receber || ASCII_CHAR(31) || g.pagar || ASCII_CHAR(31) || g.transferencia"
    " || ASCII_CHAR(31) || COALESCE(g.grupo, '') AS registro"
    " FROM (%2) g) r";

// A column name cannot be bound as a parameter, so it goes into the text of the statement, and it
// comes only from these two literals. The quotes are part of the name, since the columns are lower
// case.
QString colunaDoGrupo(AgrupamentoBalanco agrupamento)
{
    return agrupamento == AgrupamentoBalanco::Categoria ? QStringLiteral("\"categoria\"")
                                                        : QStringLiteral("\"formadepagamento\"");
}

// The marker stands in both halves of the union and arg fills both, so the transfers sent are
// grouped by the same column as the register's own rows.
QString sqlGrupos(AgrupamentoBalanco agrupamento) { return QString::fromLatin1(kSqlGrupos).arg(colunaDoGrupo(agrupamento)); }

// The whole grouped query becomes the derived table g, so the one-row statement has the same sums
// and takes the same six parameters in the same order as the version read as rows.
QString sqlGruposNumaLinha(AgrupamentoBalanco agrupamento)
{
    return QString::fromLatin1(kSqlGruposNumaLinha).replace(QLatin1String("%2"), sqlGrupos(agrupamento));
}

// Expects the five sums in the order credito, debito, receber, pagar, transferencia, which is the
// column order of kSqlGrupos and the field order of the one-row records. Rounding happens here, so
// rows from the kept values, the text and the plain query come out alike.
LinhaBalancoCaixa linhaDosValores(const QString& grupo, const QList<double>& v)
{
    LinhaBalancoCaixa l;
    l.grupo = grupo;
    l.credito = arredondarDinheiro(v[0]);
    l.debito = arredondarDinheiro(v[1]);
    l.receber = arredondarDinheiro(v[2]);
    l.pagar = arredondarDinheiro(v[3]);
    l.transferencia = arredondarDinheiro(v[4]);
    return l;
}

// The groups from the one-row text, in the order of their names; nothing when the text does
// not hold exactly `grupos` well-formed records.
std::optional<QList<LinhaBalancoCaixa>> gruposDoTexto(const QString& texto, qlonglong grupos)
{
    // Splitting an empty text still gives one empty piece, which would not match a count of zero,
    // so this case is answered first.
    if (grupos == 0) return QList<LinhaBalancoCaixa>();
    const QStringList registros = texto.split(QChar(30));
    // A different number of pieces means the text does not split back into the groups it was made
    // from, for instance when a name holds the separator. The caller then reads the groups as
    // rows.
    if (registros.size() != grupos) return std::nullopt;
    QList<LinhaBalancoCaixa> linhas(registros.size());
    QList<bool> visto(registros.size(), false);
    for (const QString& registro : registros) {
        const QStringList campos = registro.split(QChar(31));
        if (campos.size() != 7) return std::nullopt;
        bool ok = false;
        // The records may arrive in any order, because LIST promises none, so each carries its
        // place counted from 1. A record that starts with 2 goes to index 1.
        const qlonglong lugar = campos[0].toLongLong(&ok) - 1;
        // Refusing a place already taken, together with the equal count tested above, means each
        // position is filled exactly once by the end of the loop.
        if (!ok || lugar < 0 || lugar >= linhas.size() || visto[lugar]) return std::nullopt;
        QList<double> valores;
        for (int i = 1; i <= 5; ++i) {
            valores << campos[i].toDouble(&ok);
            if (!ok) return std::nullopt;
        }
        linhas[lugar] = linhaDosValores(campos[6], valores);
        visto[lugar] = true;
    }
    return linhas;
}

// Lower bound for a register that was never opened or closed. It has to be a real date: a
// comparison with NULL is never true in SQL, so a null bound would match no entry at all.
QDateTime inicioDosTempos() { return QDateTime(QDate(1900, 1, 1), QTime(0, 0)); }

QString moeda(double v) { return textoMoedaRegional(arredondarDinheiro(v)); }

// Drops the milliseconds: 14:05:09.730 becomes 14:05:09.000. A transfer stamped this way is never
// later than the operation that made it, and as the next period takes only what is after that
// operation, the transfer stays in the period it empties.
QDateTime segundoInteiro(const QDateTime& t)
{
    return QDateTime(t.date(), QTime(t.time().hour(), t.time().minute(), t.time().second()));
}
}

// With credito 100, debito 30 and transferencia -50 the net is 20, whatever receber and pagar
// hold. The rounding removes the binary remainder that adding doubles can leave.
double LinhaBalancoCaixa::liquido() const { return arredondarDinheiro(credito - debito + transferencia); }

namespace {
// The groups as rows on a connection of its own (any other than this thread's main one), or
// when the one-row text would be too long.
bool gruposEmLinhas(const QSqlDatabase& db, const QString& caixaId, AgrupamentoBalanco agrupamento,
                    const QVariant& t0, const QVariant& fim, QList<LinhaBalancoCaixa>* linhas, QString* erro)
{
    QSqlQuery q(db);
    // The shared statement has no order of its own. Sorting by group here gives the same sequence
    // that the one-row text gets from its ROW_NUMBER.
    if (!q.prepare(sqlGrupos(agrupamento) + QStringLiteral(" ORDER BY grupo"))) {
        definirErro(erro, q.lastError().text());
        return false;
    }
    // The parameters are positional: each half of the union takes the register, the start and the
    // end, in that order.
    for (const QVariant& v : QVariantList{caixaId, t0, fim, caixaId, t0, fim}) q.addBindValue(v);
    if (!q.exec()) {
        definirErro(erro, q.lastError().text());
        return false;
    }
    // Cleared only after the query ran, so a failure leaves the caller's list as it was.
    linhas->clear();
    while (q.next())
        *linhas << linhaDosValores(q.value(0).toString(), {q.value(1).toDouble(), q.value(2).toDouble(),
                                                           q.value(3).toDouble(), q.value(4).toDouble(),
                                                           q.value(5).toDouble()});
    return true;
}

// Returns false only for a database error. A register with no opening or closing still gives one
// row, with a NULL maximum, so the result is true with an invalid *inicio, and the callers have to
// test for that.
bool inicioEmLinha(const QSqlDatabase& db, const QString& caixaId, const QVariant& fim, QDateTime* inicio,
                   QString* erro)
{
    QSqlQuery u(db);
    if (!u.prepare(kSqlInicio)) {
        definirErro(erro, u.lastError().text());
        return false;
    }
    u.addBindValue(caixaId);
    u.addBindValue(fim);
    if (!u.exec()) {
        definirErro(erro, u.lastError().text());
        return false;
    }
    if (u.next()) *inicio = u.value(0).toDateTime();
    return true;
}

// This thread's main connection on the server keeps both statements prepared.
bool conexaoPreparada(const QSqlDatabase& db)
{
    // Connections are compared by name because a QSqlDatabase is only a handle, and copies of it
    // share the same connection.
    return ehFirebird(db) && db.connectionName() == formBanco().Banco().connectionName();
}
}

// Tries the kept rows first, then the one-row statement, then the groups as rows; on a connection
// other than the main one only plain queries run. *balanco is filled just before returning true,
// so on false it keeps its earlier contents.
bool carregarBalancoCaixa(const QSqlDatabase& db, const QString& caixaId, AgrupamentoBalanco agrupamento,
                          const QDateTime& agora, BalancoCaixa* balanco, QString* erro)
{
    // Converted once, so the search for the start and the sums use the same upper bound.
    const QVariant fim = valorDataHora(db, agora);
    const bool preparada = conexaoPreparada(db);
    // The rows the database keeps per register answer in a few reads by key; the sums below
    // stay for a database without them and for a balance asked for an earlier instant.
    if (preparada)
        if (const std::optional<SaldoCaixaMantido> mantido =
                lerSaldoCaixaMantido(caixaId, agrupamento == AgrupamentoBalanco::Categoria, fim.toDateTime())) {
            balanco->linhas.clear();
            for (const GrupoSaldoCaixaMantido& g : mantido->grupos)
                balanco->linhas << linhaDosValores(g.grupo, {g.credito, g.debito, g.receber, g.pagar, g.transferencia});
            balanco->inicio = mantido->inicio;
            return true;
        }
    QDateTime inicio;
    if (preparada) {
        QVariantList linha;
        if (!formBanco().linhaPreparada(QString::fromLatin1(kSqlInicio), {caixaId, fim}, &linha, erro)) return false;
        // An empty answer and a NULL maximum come to the same thing: inicio stays invalid and the
        // sums start at inicioDosTempos.
        if (!linha.isEmpty()) inicio = linha[0].toDateTime();
    } else if (!inicioEmLinha(db, caixaId, fim, &inicio, erro)) {
        return false;
    }
    const QVariant t0 = valorDataHora(db, inicio.isValid() ? inicio : inicioDosTempos());
    // No value means the groups have not been read yet, while an empty list is a valid balance
    // without movement. The fallback below depends on that difference.
    std::optional<QList<LinhaBalancoCaixa>> linhas;
    if (preparada) {
        QVariantList linha;
        if (!formBanco().linhaPreparada(sqlGruposNumaLinha(agrupamento), {caixaId, t0, fim, caixaId, t0, fim}, &linha,
                                        erro))
            return false;
        // With no groups the sum of the lengths is NULL, so the text comes back NULL just as it
        // does when it is too long. The count tells the two apart and spares a second query for an
        // empty period.
        if (linha.size() == 2 && linha[0].toLongLong() == 0)
            linhas.emplace();
        else if (linha.size() == 2 && !linha[1].isNull())
            linhas = gruposDoTexto(linha[1].toString(), linha[0].toLongLong());
    }
    // Reached on a connection without prepared statements, when the text was too long, and when
    // gruposDoTexto refused it.
    if (!linhas) {
        linhas.emplace();
        if (!gruposEmLinhas(db, caixaId, agrupamento, t0, fim, &*linhas, erro)) return false;
    }
    balanco->linhas = *linhas;
    // Stored as it was read, not as the 1900 date used for the sums, so the caller can still tell
    // that there was no earlier opening or closing.
    balanco->inicio = inicio;
    return true;
}

// The plans of the two statements kept prepared, one per line.
QString planoBalancoCaixa(AgrupamentoBalanco agrupamento, QString* erro)
{
    // Built from the same constants and functions that carregarBalancoCaixa prepares, so the plans
    // shown are those of the statements really used.
    const QString inicio = formBanco().planoPreparada(QString::fromLatin1(kSqlInicio), erro);
    if (inicio.isEmpty()) return {};
    const QString grupos = formBanco().planoPreparada(sqlGruposNumaLinha(agrupamento), erro);
    if (grupos.isEmpty()) return {};
    return inicio + '\n' + grupos;
}

// With an opening balance of 100, a net of 50 in "DINHEIRO" and 30 in another form, the total is
// 180 and the cash 150. The rows have to be grouped by payment form, since the cash is found by
// its group name.
ValoresEsperados calcularValoresEsperados(double saldoInicial, const QList<LinhaBalancoCaixa>& linhasPorPagamento)
{
    ValoresEsperados v;
    double liquidos = 0, dinheiro = 0;
    for (const LinhaBalancoCaixa& l : linhasPorPagamento) {
        liquidos += l.liquido();
        if (l.grupo == QLatin1String(kDinheiro)) dinheiro += l.liquido();
    }
    v.total = arredondarDinheiro(saldoInicial + liquidos);
    v.dinheiro = arredondarDinheiro(saldoInicial + dinheiro);
    return v;
}

QStringList linhasRelatorioFechamento(const DadosRelatorioFechamento& d)
{
    const QString quebra = QStringLiteral("\r");
    QStringList r;
    if (d.abertura) {
        r << QStringLiteral("*** ABERTURA DE CAIXA ***") << QStringLiteral(" SALDO INICIAL: ") + moeda(d.valorInformado);
    } else {
        r << QStringLiteral("*** FECHAMENTO DE CAIXA ***");
    }
    if (!d.linhas.isEmpty()) {
        r << QString();
        // Groups whose net is zero get no line, so a group with nothing but receivables or
        // payables shows up only in the totals further down.
        if (d.verValores)
            for (const LinhaBalancoCaixa& l : d.linhas)
                if (!dinheiroZero(l.liquido())) r << l.grupo << quebra << moeda(l.liquido());
        if (!d.abertura) {
            // Each entry falls into one group, so these totals are the same whether the window
            // groups by payment form or by category.
            double receber = 0, pagar = 0;
            for (const LinhaBalancoCaixa& l : d.linhas) {
                receber += l.receber;
                pagar += l.pagar;
            }
            r << QStringLiteral("----------------");
            if (d.verValores)
                r << QStringLiteral("SALDO ESPERADO DINHEIRO: ") << quebra << " * " + moeda(d.esperados.dinheiro)
                  << QStringLiteral("SALDO TOTAL: ") << quebra << " * " + moeda(d.esperados.total);
            r << QStringLiteral("SALDO CONFERIDO DINHEIRO: ") << quebra << " * " + moeda(d.valorInformado);
            // The first test leaves out negative sums and the second leaves out amounts that count
            // as zero money.
            if (d.verValores && receber > 0 && !dinheiroZero(receber))
                r << QStringLiteral("TOTAL A RECEBER: ") << quebra << " * " + moeda(receber);
            if (d.verValores && pagar > 0 && !dinheiroZero(pagar))
                r << QStringLiteral("TOTAL A PAGAR: ") << quebra << " * " + moeda(pagar);
            r << QString();
        }
    }
    r << QStringLiteral("Responsável:") << d.responsavel << QStringLiteral("PC: ") + d.computador + '.'
      << localeBR().toString(d.quando, QStringLiteral("dd/MM/yyyy HH:mm:ss")) << d.site;
    return r;
}

// A lone CR in the list ends up between two CR LF pairs, so a group name, its break and its amount
// are joined as name, CR LF, CR, CR LF, amount.
QString textoRelatorioFechamento(const DadosRelatorioFechamento& d)
{
    return linhasRelatorioFechamento(d).join(QStringLiteral("\r\n"));
}

// Suppose the opening balance is 100, the net of "DINHEIRO" is 50 and 140 was counted. A closing
// moves 140 when saldoConferido is set and 150 when it is not, while an opening moves 50. The
// other forms move their net in every case.
QList<TransferenciaAutomatica> calcularTransferenciasAutomaticas(bool abertura,
                                                                 const QList<LinhaBalancoCaixa>& linhasPorPagamento,
                                                                 double valorInformado, double saldoInicial,
                                                                 bool saldoConferido)
{
    QList<TransferenciaAutomatica> r;
    for (const LinhaBalancoCaixa& l : linhasPorPagamento) {
        double valor = l.liquido();
        if (!abertura && l.grupo == QLatin1String(kDinheiro))
            valor = saldoConferido ? arredondarDinheiro(valorInformado) : arredondarDinheiro(valor + saldoInicial);
        // A group with a negative net is skipped, not moved the other way, so its shortfall stays
        // on the register.
        if (valor > 0 && !dinheiroZero(valor)) r << TransferenciaAutomatica{l.grupo, valor};
    }
    return r;
}

// Only the exact text "true" turns this on. With any other text, "TRUE" and "1" included, a
// closing moves the expected cash.
bool saldoConferidoAtivo()
{
    return lerINIString("caixageral", "saldoconferido", kArquivoConfigLocal, QString()) == QLatin1String("true");
}

// Writes the same section, key and words that saldoConferidoAtivo compares, so the two have to
// change together.
bool gravarSaldoConferido(bool conferido)
{
    return gravarINIString("caixageral", "saldoconferido", conferido ? "true" : "false", kArquivoConfigLocal);
}

VendasPendentes verificarVendasAbertasCaixa()
{
    QSqlQuery q(formBanco().Banco());
    // Only whether such a sale exists matters, so the query stops at the first one.
    q.prepare("SELECT FIRST 1 1 FROM \"comercios\" WHERE \"status\" = ? AND \"tipo\" = ? AND \"empresaid\" = ?");
    q.addBindValue(kStatusComercioAberto);
    q.addBindValue(kTipoComercioVenda);
    q.addBindValue(lerSessao(&TSessaoGlobal::empresaId));
    if (!q.exec()) {
        mensagens().erro(comDetalheTecnico(QStringLiteral("Não foi possível verificar as vendas em aberto."),
                                           q.lastError().text()));
        return VendasPendentes::Abortar;
    }
    // Without open sales there is neither a question nor a permission check.
    if (!q.next()) return VendasPendentes::Seguir;
    if (mensagens().confirmar(QStringLiteral(
            "Existem vendas pendentes, ou seja, que ainda não foram finalizadas.\n\n"
            "Para garantir uma maior concistência das informações do extrato financeiro, é recomendado que todas as "
            "compras e vendas sejam finalizadas antes do fechamento do caixa!\n\n"
            "Deseja verificar as vendas pendentes agora?")))
        return VendasPendentes::VerVendas;
    // The permission is looked at only after the user chose not to see the pending sales, so
    // looking at them needs no right.
    return verificarPermissao(kPermissaoFecharComVendasPendentes, false) ? VendasPendentes::Seguir
                                                                          : VendasPendentes::Abortar;
}

namespace {
// The balance read inside the operation's own transaction: what that transaction sees.
bool balancoNaTransacao(const QSqlDatabase& db, const QString& caixaId, AgrupamentoBalanco agrupamento,
                        const QDateTime& inicio, const QDateTime& agora, BalancoCaixa* balanco, QString* erro)
{
    // The start is given by the caller, who has already read the latest operation in this
    // transaction. The prepared statements are not used here because they run in a transaction of
    // their own and would not see this one's pending work.
    balanco->inicio = inicio;
    const QVariant t0 = valorDataHora(db, inicio.isValid() ? inicio : inicioDosTempos());
    return gruposEmLinhas(db, caixaId, agrupamento, t0, valorDataHora(db, agora), &balanco->linhas, erro);
}
}

namespace {
QString mensagemCartoesSemResposta(const QList<CobrancaEmAndamento>& cartoes)
{
    QStringList linhas;
    // All five texts go in through a single arg call, so a percent sign followed by a digit inside
    // one of them is not taken for another marker.
    for (const CobrancaEmAndamento& c : cartoes)
        linhas << QStringLiteral("- venda #%1, %2, enviado em %3 (%4, estação %5)")
                      .arg(c.comercioId.left(5).toUpper(), floatParaMoeda(c.valor),
                           c.desde.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")), idadeCobranca(c), c.estacao);
    return QStringLiteral("O caixa não foi fechado: há pagamento em cartão deste caixa ainda sem resposta:\n") + linhas.join('\n') +
           QStringLiteral("\n\nAguarde a resposta, ou desista dela na estação que o enviou (a aprovação que vier depois entra "
                          "quando o caixa for aberto de novo), e feche o caixa então.");
}
}

QString mensagemCaixaMudouEmOutraEstacao(const QString& nome, bool aberto)
{
    return QStringLiteral("O caixa %1 acabou de ser %2 por outra estação: nada foi gravado por esta.")
        .arg(nome, aberto ? QStringLiteral("aberto") : QStringLiteral("fechado"));
}

// The work is a function handed to Transacao, which may run it again after a conflict, so each
// attempt reads everything anew and leaves its outcome in falha and feito. *resultado is written
// only after the transaction succeeded, and may be null.
FalhaOperacaoCaixa abrirFecharCaixa(const PedidoOperacaoCaixa& pedido, ResultadoOperacaoCaixa* resultado,
                                    QString* erro)
{
    const QString inconsistente = QStringLiteral("Houve um problema ao realizar essa operação, tente novamente...");
    // Starts as Banco, so a step that just returns false is reported as a database failure. Steps
    // refused for another reason set their own value first.
    FalhaOperacaoCaixa falha = FalhaOperacaoCaixa::Banco;
    ResultadoOperacaoCaixa feito;
    const QString usuario = lerSessao(&TSessaoGlobal::usuarioId);
    // Read once before the transaction, so repeated attempts follow the same setting.
    const bool saldoConferido = saldoConferidoAtivo();
    // Everything the operation goes by is read inside its transaction, after the register's
    // row was taken: two stations confirming at once follow one another, and the second finds
    // the register already changed.
    const auto passos = [&](QSqlDatabase& db, QString* motivo) -> bool {
        // An earlier attempt may have left another reason here.
        falha = FalhaOperacaoCaixa::Banco;
        QString e;
        const std::optional<DadosCaixa> caixa = travarCaixa(db, pedido.caixaId, &e);
        if (!caixa) {
            // An empty text means the query worked but found no such register; otherwise it is the
            // database's own message.
            definirErro(motivo, e.isEmpty() ? QStringLiteral("Erro: ID do Caixa não encontrado mais nos dados") : e);
            return false;
        }
        // Every status other than closed counts as a closing here, the removed one included, which
        // is why that status is refused next, before abertura is used.
        const bool abertura = caixa->status == kStatusCaixaFechado;
        // The window asked for what it showed: a register another station opened or closed
        // meanwhile is not changed the other way.
        if (caixa->status == kStatusCaixaRemovido) {
            falha = FalhaOperacaoCaixa::Inconsistente;
            definirErro(motivo, inconsistente);
            return false;
        }
        // The first test asks whether the request names a direction at all, and the second
        // compares it with the one the stored status calls for.
        if (pedido.abrir && *pedido.abrir != abertura) {
            falha = FalhaOperacaoCaixa::Inconsistente;
            definirErro(motivo, mensagemCaixaMudouEmOutraEstacao(caixa->nome, !abertura));
            return false;
        }
        const std::optional<QDateTime> hora = horaDoServidor(db, &e);
        if (!hora) {
            definirErro(motivo, e);
            return false;
        }
        QDateTime agora = *hora;
        // The absence of a last operation is a valid answer, so failure is recognised by the text
        // alone, and whatever an earlier call left in it has to go.
        e.clear();
        // Looks up to a day past the server's time, so an operation stamped by a clock that runs
        // ahead is still found. If the server says 10:00:00 and the last operation is at 10:05:00,
        // the new one is stamped 10:05:01 below.
        const std::optional<OperacaoCaixa> ultima = caixaUltimaOperacaoLancamento(db, caixa->id, agora.addDays(1), &e);
        if (!e.isEmpty()) {
            definirErro(motivo, e);
            return false;
        }
        if (!operacaoCaixaPermitida(ultima, abertura)) {
            falha = FalhaOperacaoCaixa::Inconsistente;
            definirErro(motivo, inconsistente);
            return false;
        }
        // A card charge into this register whose answer is not known yet: the register is not
        // closed over it, or its approval would find it closed. Read with the register taken,
        // as every charge writes its hold.
        if (!abertura) {
            const std::optional<QList<CobrancaEmAndamento>> cartoes = cobrancasDoCaixa(db, caixa->id, motivo);
            // No value is a failed read, with its text already in motivo, while an empty list
            // means no charge is waiting.
            if (!cartoes) return false;
            if (!cartoes->isEmpty()) {
                falha = FalhaOperacaoCaixa::CartaoSemResposta;
                definirErro(motivo, mensagemCartoesSemResposta(*cartoes));
                return false;
            }
        }
        // After the period's start, even when an older station stamped it ahead of the server.
        if (ultima && ultima->emissao >= agora) agora = ultima->emissao.addSecs(1);
        // For a closing this is the cash counted at the opening. For an opening it is the cash
        // counted at the last closing, which enters the expected values but neither the printed
        // report nor the transfers.
        const double saldoInicial = ultima ? ultima->valor : 0;
        // The balance by payment form is needed whatever the window shows, because the expected
        // cash and the transfers look for "DINHEIRO". The other one only feeds the report's rows.
        BalancoCaixa porPagamento, doRelatorio;
        const QDateTime inicio = ultima ? ultima->emissao : QDateTime();
        if (!balancoNaTransacao(db, caixa->id, AgrupamentoBalanco::FormaPagamento, inicio, agora, &porPagamento, motivo))
            return false;
        if (pedido.agrupamentoRelatorio == AgrupamentoBalanco::Categoria) {
            if (!balancoNaTransacao(db, caixa->id, AgrupamentoBalanco::Categoria, inicio, agora, &doRelatorio, motivo))
                return false;
        } else {
            doRelatorio = porPagamento;
        }

        DadosRelatorioFechamento dados;
        dados.abertura = abertura;
        // Rounded once, so the report, the stored entry and the transfer of counted cash carry the
        // same amount.
        dados.valorInformado = arredondarDinheiro(pedido.valorInformado);
        dados.linhas = doRelatorio.linhas;
        dados.esperados = calcularValoresEsperados(saldoInicial, porPagamento.linhas);
        dados.verValores = pedido.verValores;
        dados.responsavel = lerSessao(&TSessaoGlobal::usuarioNome);
        dados.computador = obterNomeHost();
        dados.quando = agora;
        dados.site = lerSessao(&TSessaoGlobal::sistemaSite);
        const QString relatorio = textoRelatorioFechamento(dados);

        const QString lancamentoId = pedido.lancamentoId.isEmpty() ? novoId() : pedido.lancamentoId;
        // This entry ends the current period and starts the next: its emissao becomes the next
        // start and its valor the next saldoInicial.
        const QVariantMap entrada{
            {"id", lancamentoId},
            {"empresaid", caixa->empresaId},
            {"operacao", kOperacaoFechamento},
            {"categoria", QString::fromLatin1(abertura ? kCategoriaAberturaCaixa : kCategoriaFechamentoCaixa)},
            {"parcela", "1"},
            {"documento", "*"},
            {"emissao", valorDataHora(db, agora)},
            {"vencimento", agora.date()},
            {"valor", dados.valorInformado},
            {"comissao", 0},
            {"descricao", relatorio},
            {"formadepagamento", QString::fromLatin1(kDinheiro)},
            {"caixaid", caixa->id},
            {"funcionarioid", usuario},
            {"status", kStatusLancamentoAtivo},
        };
        QList<TransferenciaAutomatica> transferencias;
        // A register without a general register has nowhere to send its balances, so the list
        // stays empty and only the entry and the status are written.
        if (!caixa->caixaGeralId.isEmpty())
            transferencias = calcularTransferenciasAutomaticas(abertura, porPagamento.linhas, dados.valorInformado,
                                                               saldoInicial, saldoConferido);
        if (inserirLinha(db, "lancamentos", entrada, motivo).isEmpty()) return false;
        const QDateTime quandoTransferencia = segundoInteiro(agora);
        for (const TransferenciaAutomatica& t : transferencias) {
            // The row belongs to the general register and names this one as its origin, so once
            // active it adds to that balance and takes from this one. While pending it changes
            // neither.
            const QVariantMap linha{
                {"empresaid", lerSessao(&TSessaoGlobal::empresaId)},
                {"operacao", kOperacaoTransferencia},
                {"categoria", QStringLiteral("TRANSFERÊNCIA ") + t.formaPagamento},
                {"emissao", valorDataHora(db, quandoTransferencia)},
                {"vencimento", agora.date()},
                {"valor", t.valor},
                {"comissao", 0},
                {"descricao", QStringLiteral("Transferência automática de valores entre caixas.")},
                {"formadepagamento", t.formaPagamento},
                {"caixaid", caixa->caixaGeralId},
                {"caixaorigemid", caixa->id},
                {"origemid", caixa->id},
                {"funcionarioid", usuario},
                {"status", kStatusLancamentoPendente},
            };
            if (inserirLinha(db, "lancamentos", linha, motivo).isEmpty()) return false;
        }
        // Only from the status read above: one row changed, or another station got there first.
        const int mudou = atualizarLinhaSe(db, "caixas", caixa->id,
                                           {{"status", abertura ? kStatusCaixaAberto : kStatusCaixaFechado}},
                                           {{"status", caixa->status}}, motivo);
        // A negative result is a database error with its text already in motivo, while zero means
        // the row no longer had the expected status.
        if (mudou < 0) return false;
        if (mudou == 0) {
            falha = FalhaOperacaoCaixa::Inconsistente;
            // The register is now in the state this operation wanted to give it, so abertura
            // itself says whether it is open.
            definirErro(motivo, mensagemCaixaMudouEmOutraEstacao(caixa->nome, abertura));
            return false;
        }
        // Set as the last step, so it describes an attempt whose writes all went through.
        feito = {abertura, lancamentoId, relatorio, static_cast<int>(transferencias.size())};
        return true;
    };
    QString motivo;
    if (!Transacao{}.executar(formBanco().Banco(), passos, &motivo)) {
        definirErro(erro, motivo);
        // A conflict that outlasted every attempt: nothing was written; the user tries again.
        if (erroConflitoConcorrente(motivo)) {
            definirErro(erro, inconsistente);
            return FalhaOperacaoCaixa::Inconsistente;
        }
        // A failure after the steps themselves succeeded also ends here, as Banco, because the
        // attempt reset falha and nothing changed it since.
        return falha;
    }
    if (resultado) *resultado = feito;
    return FalhaOperacaoCaixa::Nenhuma;
}

// An empty text means the destination is accepted.
QString validarDestinoRetirada(const QString& caixaOrigemId, const QString& caixaDestinoId)
{
    if (caixaDestinoId == caixaOrigemId)
        return QStringLiteral("Você só pode fazer retiradas para outro Caixa, não para o mesmo caixa!");
    return {};
}

namespace {
// The amount columns of a balance row, as the grid, the report and the chart show them.
struct ColunaValorBalanco
{
    const char* campo;
    const char* rotulo;
    // A pointer to the member lets the grid source and the chart read a column through the table,
    // with no branch for each field.
    double LinhaBalancoCaixa::*valor;
};
// The order here is the order of the chart's datasets. A new amount column needs one line here to
// reach the field lookup and the chart.
const ColunaValorBalanco kColunasValorBalanco[] = {
    {"credito", "Crédito", &LinhaBalancoCaixa::credito},
    {"debito", "Débito", &LinhaBalancoCaixa::debito},
    {"receber", "Receber", &LinhaBalancoCaixa::receber},
    {"pagar", "Pagar", &LinhaBalancoCaixa::pagar},
    {"transferencia", "Transferência", &LinhaBalancoCaixa::transferencia},
};
// The pointer refers to the static table, so it stays valid and is not to be freed. An unknown
// name gives null, which temCampo uses directly as false.
const ColunaValorBalanco* colunaValorBalanco(const QString& campo)
{
    for (const ColunaValorBalanco& c : kColunasValorBalanco)
        if (campo == QLatin1String(c.campo)) return &c;
    return nullptr;
}
}

bool FonteBalancoCaixa::temCampo(const QString& campo) const
{
    return campo == QLatin1String("grupo") || colunaValorBalanco(campo);
}

// A row out of range or an unknown field gives an invalid value, which texto turns into an empty
// text instead of a zero amount.
QVariant FonteBalancoCaixa::valor(int linha, const QString& campo) const
{
    if (linha < 0 || linha >= m_linhas.size()) return {};
    if (campo == QLatin1String("grupo")) return m_linhas[linha].grupo;
    const ColunaValorBalanco* c = colunaValorBalanco(campo);
    return c ? QVariant(m_linhas[linha].*(c->valor)) : QVariant();
}

QString FonteBalancoCaixa::texto(int linha, const QString& campo) const
{
    const QVariant v = valor(linha, campo);
    if (campo == QLatin1String("grupo") || !v.isValid()) return v.toString();
    return textoMoedaRegional(arredondarDinheiro(v.toDouble()));
}

// Each dataset holds one amount per row in the order of the labels, so position i of every dataset
// belongs to label i. Without rows the datasets are still there, with empty data.
QJsonObject dadosGraficoBalancoCaixa(const QList<LinhaBalancoCaixa>& linhas)
{
    QJsonArray rotulos;
    for (const LinhaBalancoCaixa& l : linhas) rotulos.append(l.grupo);
    QJsonArray conjuntos;
    for (const ColunaValorBalanco& c : kColunasValorBalanco) {
        QJsonArray valores;
        for (const LinhaBalancoCaixa& l : linhas) valores.append(l.*(c.valor));
        conjuntos.append(QJsonObject{{"label", QString::fromUtf8(c.rotulo)},
                                     {"data", valores},
                                     {"borderWidth", kEspessuraBordaPadrao}});
    }
    return QJsonObject{{"labels", rotulos}, {"datasets", conjuntos}};
}
