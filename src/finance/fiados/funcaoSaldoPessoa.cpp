/*
 * Computes a person's prepaid balance from the rows of "lancamentos", checks and books new
 * movements on it, and builds the queries that list them. No running balance is stored here:
 * saldoCalcularPessoa sums the active entries on every call, so a booked entry counts as soon as
 * it is in the table. gravarSaldoPessoa ties the parts together: it computes the balance, takes
 * out the entry being edited, runs validarSaldoPessoa on the result and only then hands the row to
 * gravarLancamento. The consulta functions return SQL with its values and run nothing themselves.
 */
#include "finance/fiados/funcaoSaldoPessoa.h"
#include "finance/lancamentos/funcaoLancamentosCaixa.h"

#include "core/data/funcaoCarimbo.h"
#include "core/data/conexao/uBanco.h"
#include "core/data/statusComercio.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/text/formato/formatoRegional.h"
#include "core/text/formato/funcaoMoeda.h"
#include "finance/lancamentos/funcaoLancamentos.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace {
// A null erro is allowed: the message is then dropped and the caller has only the false result.
void definirErro(QString* erro, const QString& t)
{
    if (erro) *erro = t;
}
// The last millisecond of the day, because the queries compare with <= and an entry booked during
// the final day must still count.
QDateTime fimDoDia(const QDate& d) { return QDateTime(d, QTime(23, 59, 59, 999)); }
}

// Can go below zero when the person has spent into the limit. With 100 recharged, 130 used and a
// limit of 50, this gives -30 and disponivel gives 20.
double SaldoPessoa::saldoPessoaRestante() const { return arredondarDinheiro(saldoPessoaTotal - saldoPessoaUsado); }
double SaldoPessoa::disponivel() const { return arredondarDinheiro(saldoPessoaRestante() + saldoPessoaLimite); }

// Totals and limit come from two separate queries, so if one fails its figures stay at zero while
// the other's are still filled in. A caller can't tell a failed read from a person with no
// entries.
SaldoPessoa saldoCalcularPessoa(const QString& pessoaId, const QDateTime& inicio, const QDate& fim)
{
    SaldoPessoa s;
    const QSqlDatabase db = formBanco().Banco();
    QSqlQuery q(db);
    // Operacao 6 counts whatever its category, which brings in upward adjustments along with
    // recharges. Operacao 1 is narrowed to consumption and adjustment, as any other entry of that
    // operation for the same person doesn't touch the prepaid balance. COALESCE turns the null sum
    // of an empty period into 0.
    q.prepare("SELECT COALESCE(SUM(IIF(\"operacao\" = 6, \"valor\", 0)), 0),"
              " COALESCE(SUM(IIF(\"operacao\" = 1, \"valor\", 0)), 0) FROM \"lancamentos\""
              " WHERE \"pessoaid\" = ? AND \"status\" = 1 AND \"emissao\" >= ? AND \"emissao\" <= ?"
              " AND (\"operacao\" = 6 OR (\"operacao\" = 1 AND \"categoria\" IN (?, ?)))");
    q.addBindValue(pessoaId);
    q.addBindValue(valorDataHora(db, inicio));
    q.addBindValue(valorDataHora(db, fimDoDia(fim)));
    q.addBindValue(QString::fromLatin1(kCategoriaConsumoSaldo));
    q.addBindValue(QString::fromLatin1(kCategoriaAjusteSaldo));
    if (q.exec() && q.next()) {
        s.saldoPessoaTotal = arredondarDinheiro(q.value(0).toDouble());
        s.saldoPessoaUsado = arredondarDinheiro(q.value(1).toDouble());
    }
    QSqlQuery p(db);
    p.prepare("SELECT \"limite\" FROM \"pessoas\" WHERE \"id\" = ?");
    p.addBindValue(pessoaId);
    if (p.exec() && p.next()) s.saldoPessoaLimite = p.value(0).toDouble();
    return s;
}

UltimaRecarga saldoUltimaRecarga(const QString& pessoaId)
{
    UltimaRecarga u;
    QSqlQuery q(formBanco().Banco());
    // Filters on the recharge category as well as operacao 6, so an upward adjustment is not taken
    // for the latest recharge.
    q.prepare("SELECT FIRST 1 \"formadepagamento\", \"detalhepagamento\", \"cnpjcredenciadora\" FROM \"lancamentos\""
              " WHERE \"pessoaid\" = ? AND \"categoria\" = ? AND \"operacao\" = 6 AND \"status\" = 1"
              " ORDER BY \"emissao\" DESC");
    q.addBindValue(pessoaId);
    q.addBindValue(QString::fromLatin1(kCategoriaRecargaSaldo));
    if (q.exec() && q.next()) {
        u.ultimaRecargaForma = q.value(0).toString();
        u.ultimaRecargaDetalhe = q.value(1).toString();
        u.ultimaRecargaCnpj = q.value(2).toString();
    }
    return u;
}

QString categoriaDoModo(TfuncaoForm modo)
{
    switch (modo) {
    case TfuncaoForm::tpRecarregar: return QString::fromLatin1(kCategoriaRecargaSaldo);
    case TfuncaoForm::tpConsumir: return QString::fromLatin1(kCategoriaConsumoSaldo);
    case TfuncaoForm::tpAlterar: return QString::fromLatin1(kCategoriaAjusteSaldo);
    case TfuncaoForm::tpIndefinido: break;
    }
    return {};
}

// A preview only; nothing is written. With 30 remaining and 50 typed, a recharge shows 80, a
// consumption -20 and an adjustment 50, since an adjustment shows the typed amount itself. An
// undefined mode leaves the balance as it is.
double saldoRestanteDoModo(TfuncaoForm modo, const SaldoPessoa& s, double valor)
{
    switch (modo) {
    case TfuncaoForm::tpRecarregar: return arredondarDinheiro(s.saldoPessoaRestante() + valor);
    case TfuncaoForm::tpConsumir: return arredondarDinheiro(s.saldoPessoaRestante() - valor);
    case TfuncaoForm::tpAlterar: return arredondarDinheiro(valor);
    case TfuncaoForm::tpIndefinido: break;
    }
    return s.saldoPessoaRestante();
}

QString saldoDescricaoComercio(const QString& comercioId)
{
    QString texto = QStringLiteral("Referente à venda por Saldo em Conta no Pedido: #") + comercioId;
    QSqlQuery q(formBanco().Banco());
    q.prepare("SELECT \"quantidade\", \"descricao\", \"vendatotal\" FROM \"comerciositens\""
              " WHERE \"comercioid\" = ? AND \"status\" = 1 AND \"tipo\" <> 4 ORDER BY \"datainclusao\", \"id\"");
    q.addBindValue(comercioId);
    QStringList linhas;
    // Each line reads like "2x name price; ", the shortest form of the quantity avoiding trailing
    // zeros. If the query fails or finds no lines, the text is the heading alone.
    if (q.exec())
        while (q.next())
            linhas << localeBR().toString(arredondarQuantidade(q.value(0).toDouble()), 'f', QLocale::FloatingPointShortest) +
                          QStringLiteral("x ") + q.value(1).toString() + QChar(' ') +
                          floatParaMoeda(q.value(2).toDouble()) + QStringLiteral("; ");
    if (!linhas.isEmpty()) texto += QStringLiteral("\r\n") + linhas.join(QString());
    // trimmed drops the space after the last semicolon. The cut comes last, so a long sale loses
    // its final lines and keeps the heading.
    return texto.trimmed().left(2499);
}

// Returns the first failure found, so the order of the checks decides which field the form
// reports. The caller must pass balance figures that already leave out an entry being edited.
FalhaSaldo validarSaldoPessoa(const EntradaSaldo& e, const SaldoPessoa& s)
{
    if (e.valor.trimmed().isEmpty()) return {CampoSaldo::Valor, QStringLiteral("Você deve informar o valor.")};
    const std::optional<double> lido = moedaDigitada(e.valor);
    const double v = arredondarDinheiro(lido.value_or(0));
    // Tested before the amount is compared with zero: unreadable text gives v = 0 and would
    // otherwise be reported as an amount that is not above zero.
    if (!lido) return {CampoSaldo::Valor, QStringLiteral("O valor informado não é válido!")};
    if (e.formaPagamento.trimmed().isEmpty())
        return {CampoSaldo::FormaPagamento, QStringLiteral("Você deve informar a forma de pagamento.")};
    if (e.descricao.trimmed().isEmpty())
        return {CampoSaldo::Descricao, QStringLiteral("Você deve informar a descrição do consumo.")};
    if (v <= 0 || dinheiroZero(v)) return {CampoSaldo::Valor, QStringLiteral("Você deve informar um valor maior que zero.")};
    // dinheiroIgual lets an amount equal to the maximum through even when the two doubles differ
    // by a rounding residue. The availability check below does the same.
    if (v > e.valorMaximo && !dinheiroIgual(v, e.valorMaximo))
        return {CampoSaldo::Valor, QStringLiteral("O máximo que você pode informar é : ") + floatParaMoeda(e.valorMaximo)};
    // Only a consumption is held to the available balance. With 20 available, 20 passes and 25 is
    // refused.
    if (e.modo == TfuncaoForm::tpConsumir && v > s.disponivel() && !dinheiroIgual(v, s.disponivel()))
        return {CampoSaldo::Valor, QStringLiteral("O Valor Lançado ") + floatParaMoeda(v) +
                                       QStringLiteral(" deve ser menor ou igual ao Saldo/Crédito Disponível: ") +
                                       floatParaMoeda(s.disponivel())};
    return {};
}

bool gravarSaldoPessoa(const PedidoSaldo& p, QString* erro)
{
    if (p.entrada.modo == TfuncaoForm::tpIndefinido) {
        definirErro(erro, QStringLiteral("Erro: função do formulário não informada."));
        return false;
    }
    if (p.pessoaId.isEmpty()) {
        definirErro(erro, QStringLiteral("Necessário informar uma pessoa para continuar..."));
        return false;
    }
    // The range covers the whole history and a century ahead, so the check uses the full balance
    // and not that of a report period.
    const SaldoPessoa s = saldoCalcularPessoa(p.pessoaId, QDateTime(QDate(1899, 12, 31), QTime(0, 0)),
                                              QDate::currentDate().addYears(100));
    // Editing an entry: its own amount is not part of what is available to it.
    SaldoPessoa semEste = s;
    QDateTime agora = QDateTime::currentDateTime();
    const std::optional<QVariantMap> antigo =
        p.lancamentoId.isEmpty() ? std::nullopt : carregarLancamento(p.lancamentoId);
    // An edit keeps the entry's own date; a new entry gets the server's when it is booked.
    if (antigo) agora = antigo->value("emissao").toDateTime();
    // Only an active entry was included in the sums, so only then is its amount taken out again.
    // Editing a consumption of 30 with 100 recharged, 80 used and no limit brings the used part to
    // 50, so the entry can be raised up to 50.
    if (antigo && antigo->value("status").toInt() == kStatusLancamentoAtivo) {
        const double v = antigo->value("valor").toDouble();
        if (antigo->value("operacao").toInt() == kOperacaoRecargaSaldo) semEste.saldoPessoaTotal -= v;
        else semEste.saldoPessoaUsado -= v;
    }
    if (const FalhaSaldo f = validarSaldoPessoa(p.entrada, semEste)) {
        definirErro(erro, f.mensagem);
        return false;
    }
    // categoria follows the mode, but operacao is written as the caller gave it, so the two must
    // be passed as a matching pair, such as operacao 1 for a consumption. The amount's fallback of
    // 0 is not reached, since validation has already refused text that doesn't parse. Without a
    // sale, comercioid is a null string, not an empty one.
    const QVariantMap campos = {
        {"id", p.lancamentoId},
        {"empresaid", lerSessao(&TSessaoGlobal::empresaId)},
        {"operacao", p.operacao},
        {"categoria", categoriaDoModo(p.entrada.modo)},
        {"parcela", QVariant(QMetaType::fromType<QString>())},
        {"documento", QVariant(QMetaType::fromType<QString>())},
        {"emissao", agora},
        {"vencimento", agora.date()},
        {"valor", arredondarDinheiro(moedaDigitada(p.entrada.valor).value_or(0))},
        {"comissao", 0.0},
        {"descricao", p.entrada.descricao.left(2499)},
        {"formadepagamento", p.entrada.formaPagamento},
        {"detalhepagamento", p.ultimaRecarga.ultimaRecargaDetalhe},
        {"cnpjcredenciadora", p.ultimaRecarga.ultimaRecargaCnpj},
        {"caixaid", p.caixaId},
        {"comercioid", p.comercioId.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(p.comercioId)},
        {"pessoaid", p.pessoaId},
        {"funcionarioid", lerSessao(&TSessaoGlobal::usuarioId)},
        {"status", kStatusLancamentoAtivo},
    };
    if (p.lancamentoId.isEmpty()) {
        definirErro(erro, QStringLiteral("Lançamento sem identificação."));
        return false;
    }
    // A new entry is money moved now: dated by the server inside the write, in the register's
    // session open then. An entry edited keeps its own date (the writer stamps only new rows).
    return gravarLancamento(campos, erro, EmissaoLancamento::Agora);
}

ConsultaSQL consultaSaldoLancamentos(const QString& pessoaId, const QDateTime& inicio, const QDate& fim, bool recargas,
                                     bool consumos)
{
    const QSqlDatabase db = formBanco().Banco();
    QString sql = QStringLiteral(
        "SELECT l.*, c.\"nome\" AS \"caixanome\", p.\"nome\" AS \"pessoanome\", f.\"nome\" AS \"funcionarionome\""
        " FROM \"lancamentos\" l LEFT JOIN \"caixas\" c ON c.\"id\" = l.\"caixaid\""
        " LEFT JOIN \"pessoas\" p ON p.\"id\" = l.\"pessoaid\" LEFT JOIN \"pessoas\" f ON f.\"id\" = l.\"funcionarioid\""
        " WHERE l.\"status\" = 1 AND l.\"emissao\" >= ? AND l.\"emissao\" <= ?");
    // Starts at midnight of inicio's day, whereas saldoCalcularPessoa uses the time as given. With
    // inicio at 10:00, an entry of 09:00 is listed here but not summed there. Values are appended
    // in the order of their placeholders, so each clause added below must add its own at the same
    // point.
    QVariantList v = {valorDataHora(db, QDateTime(inicio.date(), QTime(0, 0))), valorDataHora(db, fimDoDia(fim))};
    const QString empresa = lerSessao(&TSessaoGlobal::empresaId);
    // With a company selected the list is limited to it, while the balance spans all of them, so
    // the listed rows need not add up to the balance.
    if (!empresa.isEmpty()) {
        sql += QStringLiteral(" AND l.\"empresaid\" = ?");
        v << empresa;
    }
    if (!pessoaId.isEmpty()) {
        sql += QStringLiteral(" AND l.\"pessoaid\" = ?");
        v << pessoaId;
    }
    // Equal flags mean both or neither was asked for, and both cases list everything. Adjustments
    // come in by category here, whichever way they go. With one flag set they split by operacao:
    // downward ones with the consumptions, upward ones with the recharges.
    if (recargas == consumos) {
        sql += QStringLiteral(" AND (l.\"categoria\" IN (?, ?) OR l.\"operacao\" = 6)");
        v << QString::fromLatin1(kCategoriaConsumoSaldo) << QString::fromLatin1(kCategoriaAjusteSaldo);
    } else if (consumos) {
        sql += QStringLiteral(" AND l.\"operacao\" = 1 AND l.\"categoria\" IN (?, ?)");
        v << QString::fromLatin1(kCategoriaConsumoSaldo) << QString::fromLatin1(kCategoriaAjusteSaldo);
    } else {
        sql += QStringLiteral(" AND l.\"operacao\" = 6");
    }
    sql += QStringLiteral(" ORDER BY l.\"emissao\" DESC");
    return {sql, v};
}

ConsultaSQL consultaSaldoItens(const QString& pessoaId, const QDateTime& inicio, const QDate& fim)
{
    const QSqlDatabase db = formBanco().Banco();
    // The period applies to when the line was added, not to the sale's own dates, so one sale can
    // appear in part. The left join keeps lines whose employee is not found.
    return {QStringLiteral("SELECT i.*, f.\"nome\" AS \"funcionarionome\" FROM \"comerciositens\" i"
                           " JOIN \"comercios\" c ON c.\"id\" = i.\"comercioid\""
                           " LEFT JOIN \"pessoas\" f ON f.\"id\" = i.\"funcionarioid\""
                           " WHERE c.\"pessoaid\" = ? AND c.\"tipo\" = ? AND c.\"status\" IN (?, ?) AND i.\"status\" = 1"
                           " AND i.\"datainclusao\" >= ? AND i.\"datainclusao\" <= ? ORDER BY i.\"datainclusao\" DESC"),
            {pessoaId, kTipoComercioVenda, kStatusComercioAberto, kStatusComercioFinalizado, valorDataHora(db, QDateTime(inicio.date(), QTime(0, 0))), valorDataHora(db, fimDoDia(fim))}};
}

QString comercioAbertoPessoa(const QString& pessoaId)
{
    QSqlQuery q(formBanco().Banco());
    q.prepare("SELECT FIRST 1 \"id\" FROM \"comercios\" WHERE \"pessoaid\" = ? AND \"status\" = ? AND \"empresaid\" = ?"
              " ORDER BY \"abertura\"");
    q.addBindValue(pessoaId);
    q.addBindValue(kStatusComercioAberto);
    q.addBindValue(lerSessao(&TSessaoGlobal::empresaId));
    // A failed query also gives an empty id, the same answer as no open sale.
    if (q.exec() && q.next()) return q.value(0).toString();
    return {};
}
