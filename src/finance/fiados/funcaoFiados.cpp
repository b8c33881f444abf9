/*
 * Keeps each person's tab as rows of one table. A purchase is a receivable, a payment is a credit
 * row whose quitacaoid names the receivable it settles, and money paid beyond the debt is a credit
 * row whose quitacaoid holds a fixed marker. No balance is stored: totals and open parts are
 * summed from the rows at each read. gravarCompraFiado and quitarFiadosPessoa write inside a
 * transaction, and both call aplicarCreditoFiados, which turns waiting credit into settlements.
 * Splitting is done in whole centavos, so the parts add up exactly.
 */
#include "finance/fiados/funcaoFiados.h"

#include "core/data/funcaoCarimbo.h"
#include "core/data/conexao/uBanco.h"
#include "core/funcaoLog.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/text/formato/formatoRegional.h"
#include "core/text/formato/funcaoMoeda.h"
#include "core/text/codigos/funcaoUUID.h"
#include "finance/caixas/funcaoCaixas.h"
#include "finance/lancamentos/funcaoLancamentos.h"
#include "finance/lancamentos/funcaoLancamentosQuitacao.h"
#include "finance/lancamentos/funcaoLancamentosCaixa.h"
#include "core/data/conexao/bancoConcorrente.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {
// erro is optional; with null the caller learns of the failure from the return value alone.
void definirErro(QString* erro, const QString& t)
{
    if (erro) *erro = t;
}

// From whole centavos back to the amount that is stored: 1250 gives 12.5.
double reais(qint64 c) { return arredondarDinheiro(static_cast<double>(c) / 100.0); }

// The settled part of each receivable, capped at its value, and the person's limit, in one read.
const char* const kSqlTotais =
    "SELECT a.total, a.pago, (SELECT x.\"limite\" FROM \"pessoas\" x WHERE x.\"id\" = ?) FROM ("
    " SELECT SUM(r.\"valor\") AS total, SUM(CASE WHEN COALESCE(p.pago, 0) > r.\"valor\" THEN r.\"valor\""
    " ELSE COALESCE(p.pago, 0) END) AS pago"
    " FROM \"lancamentos\" r LEFT JOIN ("
    "  SELECT q.\"quitacaoid\" AS alvo, SUM(q.\"valor\") AS pago FROM \"lancamentos\" q"
    "  WHERE q.\"status\" = 1 AND q.\"quitacaoid\" IN (SELECT s.\"id\" FROM \"lancamentos\" s"
    "   WHERE s.\"pessoaid\" = ? AND s.\"operacao\" = 2 AND s.\"status\" = 1)"
    "  GROUP BY q.\"quitacaoid\") p ON p.alvo = r.\"id\""
    " WHERE r.\"pessoaid\" = ? AND r.\"operacao\" = 2 AND r.\"status\" = 1) a";

// Every column plus the settled sum; a derived table so the list can be narrowed by it.
const char* const kSqlComQuitado =
    "SELECT x.* FROM (SELECT r.*, COALESCE((SELECT SUM(q.\"valor\") FROM \"lancamentos\" q"
    " WHERE q.\"quitacaoid\" = r.\"id\" AND q.\"status\" = 1), 0) AS \"valorquitado\""
    " FROM \"lancamentos\" r WHERE r.\"pessoaid\" = ? AND r.\"status\" = 1 AND r.\"operacao\" IN (%1)) x";

// The columns' names once a query: the driver looks each column up in the catalogue for every
// record it is asked for, which over a long tab cost more than the receipt itself.
QStringList nomesColunas(const QSqlQuery& q)
{
    const QSqlRecord rec = q.record();
    QStringList nomes;
    // Lower case, so lookups such as value("valor") work whatever case the driver reports.
    for (int i = 0; i < rec.count(); ++i) nomes << rec.fieldName(i).toLower();
    return nomes;
}

// Pairs names and values by position, so nomes must come from nomesColunas on this same query.
QVariantMap linhaMapa(const QSqlQuery& q, const QStringList& nomes)
{
    QVariantMap m;
    for (int i = 0; i < nomes.size(); ++i) m.insert(nomes[i], q.value(i));
    return m;
}

// Links copied from a receivable to the rows that settle it, and from the last open one to a
// surplus credit, so the money stays tied to the same records.
const char* const kColunasVinculo[] = {"contratoid", "comercioid", "projetoid", "animalid",
                                       "patrimonioid", "osid", "itemid"};


// Fetches the session's register and checks that it may receive entries. caixa is written even
// when the answer is false, so its value counts only after true. Both writers call this before
// opening their transaction.
bool caixaDeTrabalho(QString* caixa, QString* erro)
{
    *caixa = lerSessao(&TSessaoGlobal::caixaId);
    if (caixa->isEmpty()) {
        definirErro(erro, QStringLiteral("Para registrar lançamentos é necessário escolher 1 caixa"));
        return false;
    }
    return caixaPodeReceberLancamentos(*caixa, erro);
}

// What every entry of the tab carries: one instalment of the whole, due when issued, no
// commission, on the working register, by the logged employee, active.
QVariantMap lancamentoFiado(int operacao, const QString& categoria, const QDateTime& emissao, const char* forma,
                            const QString& caixa, const QString& pessoaId)
{
    // id, valor and descricao are missing on purpose: they differ for each row and the caller must
    // insert them before writing.
    return {{"empresaid", lerSessao(&TSessaoGlobal::empresaId)},
            {"operacao", operacao},
            {"categoria", categoria},
            {"parcela", "1/1"},
            {"documento", "*"},
            {"emissao", emissao},
            {"vencimento", emissao.date()},
            {"comissao", 0.0},
            {"formadepagamento", forma},
            {"caixaid", caixa},
            {"pessoaid", pessoaId},
            {"funcionarioid", lerSessao(&TSessaoGlobal::usuarioId)},
            {"status", kStatusLancamentoAtivo}};
}
}

// What is still owed. pago is capped at each receivable's value, so overpaying one does not hide
// the debt of another: with receivables of 100 and 50 and 120 settled on the first, pago is 100
// and the balance 50. Waiting credit is not part of it; creditoFiadosDisponivel gives that.
double TotaisFiados::saldoDevedor() const { return arredondarDinheiro(debito - pago); }

TotaisFiados totaisFiadosPessoa(const QString& pessoaId)
{
    TotaisFiados t;
    // A blank id gives zeros without touching the database.
    if (pessoaId.trimmed().isEmpty()) return t;
    // Read at every opening of a sale for its customer: the statement stays prepared on the
    // connection, in its kept read.
    QVariantList linha;
    // The id is bound three times, for the limit, the settlements and the receivables. A failed
    // read returns the same zeros as a person without entries.
    if (!formBanco().linhaPreparada(QString::fromLatin1(kSqlTotais), {pessoaId, pessoaId, pessoaId}, &linha) ||
        linha.size() < 3)
        return t;
    t.debito = arredondarDinheiro(linha[0].toDouble());
    t.pago = arredondarDinheiro(linha[1].toDouble());
    t.limite = linha[2].toDouble();
    return t;
}

// Builds the query without running it; the person's id travels as a bound value beside the text.
ConsultaSQL consultaFiados(const QString& pessoaId, bool mostrarCreditos, bool mostrarQuitadas)
{
    QString sql = QString::fromLatin1(kSqlComQuitado).arg(mostrarCreditos ? QStringLiteral("2, 1") : QStringLiteral("2"));
    // Payments have nothing settling them, so they stay listed either way.
    if (!mostrarQuitadas) sql += QStringLiteral(" WHERE x.\"valorquitado\" < x.\"valor\" - 0.005");
    // Latest due date first, for reading. termosAbertosPessoa sorts the other way because it feeds
    // the settling.
    sql += QStringLiteral(" ORDER BY x.\"vencimento\" DESC, x.\"emissao\" DESC");
    return {sql, {pessoaId}};
}

// Reads the entries of one operation that still have an open part, earliest due first, which is
// the order in which payments consume them. The id settles ties, so equal dates give the same
// order each time. nullopt means the read failed, an empty list that nothing is open.
std::optional<QList<TermoAberto>> termosAbertosPessoa(const QSqlDatabase& db, const QString& pessoaId, int operacao,
                                                      QString* erro)
{
    QSqlQuery q(db);
    const QString sql = QString::fromLatin1(kSqlComQuitado).arg(operacao) +
                        QStringLiteral(" WHERE x.\"valorquitado\" < x.\"valor\" - 0.005"
                                       " ORDER BY x.\"vencimento\", x.\"emissao\", x.\"id\"");
    if (SessaoGlobal.modoProducao.load() == 0) gravarLog(sql, QStringLiteral("fiados"), QString());
    q.prepare(sql);
    q.addBindValue(pessoaId);
    if (!q.exec()) {
        definirErro(erro, q.lastError().text());
        return std::nullopt;
    }
    const QStringList nomes = nomesColunas(q);
    QList<TermoAberto> r;
    while (q.next()) {
        TermoAberto t;
        t.lancamento = linhaMapa(q, nomes);
        // The settled sum is capped at the value, so the open part cannot go below zero for a
        // normal entry: 100.00 with 30.25 settled leaves 10000 - 3025 = 6975 centavos.
        t.abertoCentavos = centavos(t.lancamento.value("valor").toDouble()) -
                           std::min(centavos(t.lancamento.value("valorquitado").toDouble()),
                                    centavos(t.lancamento.value("valor").toDouble()));
        // This column is computed by the query and does not exist in the table, so it must not
        // travel on with the row.
        t.lancamento.remove("valorquitado");
        // The exact test, in whole centavos, after the rougher one in SQL. It guarantees at least
        // one centavo per item, so the settling loops do not create rows of zero.
        if (t.abertoCentavos > 0) r << t;
    }
    return r;
}

// Sums the credit rows that still carry the marker, that is, those not yet assigned to a
// receivable. A failed read gives 0.
double creditoFiadosDisponivel(const QString& pessoaId)
{
    QSqlQuery q(formBanco().Banco());
    q.prepare("SELECT COALESCE(SUM(\"valor\"), 0) FROM \"lancamentos\" WHERE \"pessoaid\" = ? AND \"operacao\" = 1"
              " AND \"status\" = 1 AND \"quitacaoid\" = ?");
    q.addBindValue(pessoaId);
    q.addBindValue(QString::fromLatin1(kQuitacaoCreditoFiados));
    if (!q.exec() || !q.next()) return 0;
    return arredondarDinheiro(q.value(0).toDouble());
}

// Walks the waiting credits and the open receivables side by side, both from the oldest on, and
// moves money from one to the other. It must run inside the caller's transaction: a failure midway
// returns false after some rows were written, and only a rollback undoes them.
bool aplicarCreditoFiados(const QSqlDatabase& db, const QString& pessoaId, QString* erro)
{
    // It settles the person's entries: her row first, as every settlement of them takes it, so
    // that another station settling them at the same time (another register) waits and reads
    // what this one wrote.
    if (!tomarContasDaPessoa(db, pessoaId, QString(), erro)) return false;
    QSqlQuery q(db);
    q.prepare("SELECT * FROM \"lancamentos\" WHERE \"pessoaid\" = ? AND \"operacao\" = 1 AND \"status\" = 1"
              " AND \"quitacaoid\" = ? ORDER BY \"emissao\", \"id\"");
    q.addBindValue(pessoaId);
    q.addBindValue(QString::fromLatin1(kQuitacaoCreditoFiados));
    if (!q.exec()) {
        definirErro(erro, q.lastError().text());
        return false;
    }
    QList<QVariantMap> creditos;
    const QStringList nomes = nomesColunas(q);
    while (q.next()) creditos << linhaMapa(q, nomes);
    // Having no credit is a success, and the open entries need not be read.
    if (creditos.isEmpty()) return true;
    std::optional<QList<TermoAberto>> abertos = termosAbertosPessoa(db, pessoaId, kOperacaoReceber, erro);
    if (!abertos) return false;
    // Shared by all the credits: each one goes on at the receivable where the previous one
    // stopped.
    int j = 0;
    for (const QVariantMap& credito : creditos) {
        qint64 resto = centavos(credito.value("valor").toDouble());
        bool dividido = false;
        while (resto > 0 && j < abertos->size()) {
            TermoAberto& termo = (*abertos)[j];
            const qint64 parte = std::min(resto, termo.abertoCentavos);
            // What changes when credit becomes a settlement. Replacing the marker in quitacaoid
            // takes the amount out of the available credit and makes it count as paid on that
            // receivable.
            QVariantMap campos = {{"quitacaoid", termo.lancamento.value("id")},
                                  {"valor", reais(parte)},
                                  {"categoria", QString::fromUtf8(kCategoriaRecebimentoPrazo)},
                                  {"descricao", QStringLiteral("QUITAÇÃO DA CONTA ") +
                                                    termo.lancamento.value("descricao").toString()},
                                  {"origemid", termo.lancamento.value("id")}};
            for (const char* c : kColunasVinculo) campos.insert(c, termo.lancamento.value(c));
            // Take credits of 30 and 50 against open parts of 60 and 40. The 30 fits whole, so its
            // own row is redirected and the first keeps 30 open. The 50 is split: a new row of 30
            // closes the first and another of 20 goes to the second. That last part equals the
            // rest, but dividido is already set, so it too gets a row of its own.
            if (parte == resto && !dividido) {
                // The whole credit pays this receivable: it simply points at it now.
                if (!atualizarLinha(db, "lancamentos", credito.value("id").toString(), campos, erro)) return false;
            } else {
                // Part of it: that part becomes a row of its own, same register and day.
                QVariantMap novo = credito;
                novo.remove("dataupdate");
                novo.remove("sincronizado");
                for (auto it = campos.cbegin(); it != campos.cend(); ++it) novo.insert(it.key(), it.value());
                // The copy still holds the credit's id, so a new one has to replace it before the
                // insert.
                novo.insert("id", novoId());
                novo.insert("emissao", valorDataHora(db, credito.value("emissao").toDateTime()));
                if (inserirLinha(db, "lancamentos", novo, erro).isEmpty()) return false;
                dividido = true;
            }
            resto -= parte;
            termo.abertoCentavos -= parte;
            // Moves on only when the receivable is fully covered; otherwise the next credit
            // continues on it.
            if (termo.abertoCentavos == 0) ++j;
        }
        // The original row keeps what was not used, so the rows still add up to the money
        // received. A credit of 50 against 20 open gives a new row of 20 and leaves 30 here, still
        // with the marker.
        if (dividido && !atualizarLinha(db, "lancamentos", credito.value("id").toString(),
                                        {{"valor", reais(resto)}}, erro))
            return false;
        // Nothing is open any more; the remaining credits keep their marker and wait for the next
        // purchase.
        if (j >= abertos->size()) break;
    }
    return true;
}

// A description equal to the fixed payment text, apart from case and outer blanks, makes the entry
// a payment: validarFiado then checks the credit amount, not whether the unit price is above zero,
// and gravarCompraFiado refuses it.
bool modoPagamentoFiado(const QString& descricao)
{
    return descricao.trimmed().toUpper() == QLatin1String(kDescricaoPagamentoFiado);
}

// The quantity is rounded before multiplying and the product once more, so the total matches the
// rounded quantity. nullopt when either text is not a number.
std::optional<double> totalFiado(const QString& quantidade, const QString& valorUnitario)
{
    const std::optional<double> q = quantidadeDigitada(quantidade), u = moedaDigitada(valorUnitario);
    if (!q || !u) return std::nullopt;
    return arredondarDinheiro(arredondarQuantidade(*q) * *u);
}

// Reports the first problem found, with the field it belongs to. Blank fields are tested before
// values, so an empty box gets its own message and not the one about zero.
FalhaFiado validarFiado(const EntradaFiado& e)
{
    if (e.descricao.trimmed().isEmpty()) return {CampoFiado::Descricao, QStringLiteral("Informe a descrição!")};
    if (e.quantidade.trimmed().isEmpty()) return {CampoFiado::Quantidade, QStringLiteral("Informe a quantidade!")};
    if (e.valorUnitario.trimmed().isEmpty())
        return {CampoFiado::ValorUnitario, QStringLiteral("Informe o valor unitário!")};
    const std::optional<double> qtd = quantidadeDigitada(e.quantidade);
    // Tested after rounding, so a tiny quantity that rounds to nothing is refused as well.
    if (!qtd || arredondarQuantidade(*qtd) <= 0 || quantidadeZero(*qtd))
        return {CampoFiado::Quantidade, QStringLiteral("Informe a quantidade acima de zero.")};
    if (!modoPagamentoFiado(e.descricao)) {
        const std::optional<double> u = moedaDigitada(e.valorUnitario);
        // Rounded first too: 0.004 would be stored as 0.00 and is refused.
        if (!u || arredondarDinheiro(*u) <= 0 || dinheiroZero(*u))
            return {CampoFiado::ValorUnitario, QStringLiteral("Informe o valor unitário acima de zero.")};
    } else {
        const std::optional<double> c = moedaDigitada(e.credito);
        if (!c || arredondarDinheiro(*c) <= 0 || dinheiroZero(*c))
            return {CampoFiado::Credito,
                    QStringLiteral("Informe um valor de crédito (PAGAMENTO) acima de zero ou altere a descrição.")};
    }
    // A result built with defaults means no failure; gravarCompraFiado tests it as a condition.
    return {};
}

// The text ends by asking whether to correct the amount, so a yes means going back to the box and
// a no means going on with the payment.
QString textoPagamentoSuperior(double saldo, double valor)
{
    return QStringLiteral("AVISO: O valor que digitou é superior ao valor devido pelo cliente. \n\n"
                          "Saldo Devedor: ") +
           floatParaMoeda(saldo) + QStringLiteral("\nValor Digitado: ") + floatParaMoeda(valor) +
           QStringLiteral("\n\nCom isso será abatido todas as contas e o restante será lançado no Caixa.\n\n"
                          "*** O restante fica como crédito do cliente para as próximas compras ***\n\n"
                          "O cliente não terá mais débitos!\n\nVocê deseja corrigir o valor?");
}

// Writes one purchase and returns its id, or an empty string with the reason in erro. The checks
// and the register come first, so nothing has been written when one of them fails.
QString gravarCompraFiado(const QString& pessoaId, const EntradaFiado& e, QString* erro)
{
    if (const FalhaFiado f = validarFiado(e)) {
        definirErro(erro, f.mensagem);
        return {};
    }
    if (pessoaId.isEmpty() || modoPagamentoFiado(e.descricao)) {
        definirErro(erro, QStringLiteral("Informe a pessoa."));
        return {};
    }
    QString caixa;
    if (!caixaDeTrabalho(&caixa, erro)) return {};
    const QDateTime agora = agoraDoBanco();
    // Made outside the transaction, so a repeated attempt writes the same id that is returned.
    const QString id = novoId();
    QVariantMap campos =
        lancamentoFiado(kOperacaoReceber, QString::fromLatin1(kCategoriaCompraFiado), agora, "PRAZO", caixa, pessoaId);
    campos.insert("id", id);
    // Both texts are known to be numbers here: validarFiado has checked the quantity and, as this
    // is not a payment, the unit price too.
    campos.insert("valor", *totalFiado(e.quantidade, e.valorUnitario));
    // Quantity "2" and description "ARROZ" give "2x ARROZ".
    campos.insert("descricao", e.quantidade.trimmed() + QStringLiteral("x ") + e.descricao.trimmed());
    // A purchase on the tab goes to the register like any entry (its row taken, the server's
    // time), so a closing never misses it.
    const bool ok = Transacao{}.executar(formBanco().Banco(), [&](QSqlDatabase& db, QString* motivo) {
        // The purchase is written first because aplicarCreditoFiados looks for open receivables
        // and must find this one. With 30 of waiting credit, a purchase of 50 ends with 20 open.
        // Both steps succeed or neither stays.
        return gravarLancamentos(db, {campos}, EmissaoLancamento::Agora, motivo) &&
               aplicarCreditoFiados(db, pessoaId, motivo);
    }, erro);
    return ok ? id : QString();
}

// Spreads one payment over the person's open receivables, earliest due first, one settlement row
// for each, and keeps any surplus as credit. Paying 100 against 60 and 25 gives rows of 60 and 25
// and a credit of 15.
bool quitarFiadosPessoa(const QString& pessoaId, int tipo, const QString& origemId, double valor,
                        const QDateTime& emissao, QString* erro)
{
    Q_UNUSED(tipo);
    const qint64 total = centavos(valor);
    if (pessoaId.isEmpty()) {
        definirErro(erro, QStringLiteral("Informe a pessoa."));
        return false;
    }
    if (total <= 0) {
        definirErro(erro, QStringLiteral("Informe um valor maior que zero."));
        return false;
    }
    QString caixa;
    if (!caixaDeTrabalho(&caixa, erro)) return false;
    // Money received now is dated by the server once the register is taken, as every payment
    // at the counter; a date given (a migrated payment) is kept.
    const EmissaoLancamento modo = emissao.isValid() ? EmissaoLancamento::Informada : EmissaoLancamento::Agora;
    // Also sets the due date of the settlement rows, through lancamentoFiado.
    const QDateTime quando = emissao.isValid() ? emissao : agoraDoBanco();
    auto base = [&](const QDateTime& em) {
        return lancamentoFiado(kOperacaoCredito, QString::fromUtf8(kCategoriaRecebimentoPrazo), em, "DINHEIRO", caixa,
                               pessoaId);
    };
    // Through the entry writer, so the receipt takes the register's row, lands in the period open
    // when it commits and is written again from the start when another station holds a row.
    return Transacao{}.executar(formBanco().Banco(), [&](QSqlDatabase& db, QString* motivo) {
        // The person's row first, as every settlement of a person's entries takes it.
        if (!tomarContasDaPessoa(db, pessoaId, QString(), motivo)) return false;
        // Older credit goes in before the open entries are read; otherwise the list would still
        // show as open what that credit covers, and the payment would settle it twice.
        if (!aplicarCreditoFiados(db, pessoaId, motivo)) return false;
        const std::optional<QList<TermoAberto>> abertos = termosAbertosPessoa(db, pessoaId, kOperacaoReceber, motivo);
        if (!abertos) return false;
        QList<QVariantMap> quitacoes;
        // The remainder and the list start inside the block, so a repeated attempt begins again
        // from the full amount.
        qint64 resto = total;
        for (const TermoAberto& t : *abertos) {
            if (resto <= 0) break;
            const qint64 parte = std::min(resto, t.abertoCentavos);
            QVariantMap c = base(quando);
            c.insert("id", novoId());
            c.insert("valor", reais(parte));
            c.insert("descricao", QStringLiteral("QUITAÇÃO DA CONTA ") + t.lancamento.value("descricao").toString());
            for (const char* col : kColunasVinculo) c.insert(col, t.lancamento.value(col));
            // The caller's origin goes before the receivable's own one.
            c.insert("origemid", origemId.isEmpty() ? t.lancamento.value("origemid") : QVariant(origemId));
            c.insert("quitacaoid", t.lancamento.value("id"));
            quitacoes << c;
            resto -= parte;
        }
        // The list is empty when nothing was open; the whole payment then becomes credit below.
        if (!quitacoes.isEmpty() && !gravarLancamentos(db, quitacoes, modo, motivo)) return false;
        if (resto <= 0) return true;
        // Only once nothing is left open: the rest is the customer's credit, received now.
        QVariantMap c = base(agoraDoBanco());
        c.insert("id", novoId());
        c.insert("valor", reais(resto));
        c.insert("descricao",
                 QStringLiteral("Crédito adicional pago pelo Cliente. Pagou a mais do que o saldo devedor."));
        // The surplus has no receivable of its own, so it borrows the links of the last one
        // settled. With nothing open it goes in without links.
        if (!abertos->isEmpty()) {
            const QVariantMap& ultimo = abertos->last().lancamento;
            for (const char* col : kColunasVinculo) c.insert(col, ultimo.value(col));
            c.insert("origemid", ultimo.value("id"));
        }
        // The marker is how creditoFiadosDisponivel and aplicarCreditoFiados find this row;
        // without it the surplus would not be used for the next purchase.
        c.insert("quitacaoid", QString::fromLatin1(kQuitacaoCreditoFiados));
        return gravarLancamentos(db, {c}, EmissaoLancamento::Agora, motivo);
    }, erro);
}
