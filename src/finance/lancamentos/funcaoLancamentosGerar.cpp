/*
 * Turns the description of an instalment series into entries and writes them as one unit. A series
 * is validated first, then its total is split into cents and its due dates are counted from the
 * first one, giving one row per instalment. The rows go through the shared entry writer in a
 * single transaction, so either the whole series exists or none of it. The instalments share one
 * origemid, by which the active ones can be listed again; cancelling works on their ids instead.
 */
#include "finance/lancamentos/funcaoLancamentosGerar.h"

#include "core/data/funcaoCarimbo.h"
#include "core/data/conexao/uBanco.h"
#include "core/text/formato/funcaoMoeda.h"
#include "core/text/codigos/funcaoUUID.h"
#include "finance/lancamentos/funcaoLancamentos.h"
#include "finance/lancamentos/funcaoLancamentosCaixa.h"
#include "finance/pagamentos/funcaoDevidoCartao.h"
#include "core/data/conexao/relogioServidor.h"

#include <QSqlError>

#include <cmath>

namespace {
void definirErro(QString* erro, const QString& t)
{
    if (erro) *erro = t;
}
}

const QStringList& nomesCiclosPagamento()
{
    static const QStringList nomes = {"Anual",   "Semestral", "Trimestral", "Bimestral",
                                      "Mensal",  "Quinzenal", "Semanal",    "Personalizado"};
    return nomes;
}

// Each date is counted from the first due date, not from the previous instalment, so a short month
// does not shift the later ones: from 31 January, monthly, number 2 falls on the last day of
// February and number 3 on 31 March again. Number 1 is the first date itself.
QDate vencimentoParcela(const QDate& primeiro, CicloPagamento ciclo, int numero)
{
    const int k = numero - 1;
    // QDate::addMonths keeps the day and falls back to the month's last day.
    switch (ciclo) {
    case CicloPagamento::Anual: return primeiro.addMonths(12 * k);
    case CicloPagamento::Semestral: return primeiro.addMonths(6 * k);
    case CicloPagamento::Trimestral: return primeiro.addMonths(3 * k);
    case CicloPagamento::Bimestral: return primeiro.addMonths(2 * k);
    case CicloPagamento::Quinzenal: return primeiro.addDays(14 * k);
    case CicloPagamento::Semanal: return primeiro.addDays(7 * k);
    case CicloPagamento::Mensal:
    case CicloPagamento::Personalizado: return primeiro.addMonths(k);
    case CicloPagamento::Nenhum: break;
    }
    // Without a cycle there is no date to give, so the result is a null QDate; validarSerie
    // refuses such a series before any row is built.
    return {};
}

double valorParcela(double total, int quantidade)
{
    if (quantidade < 1) return 0;
    return arredondarDinheiro(total / quantidade);
}

QList<double> valoresParcelas(double total, int quantidade)
{
    QList<double> r;
    if (quantidade < 1) return r;
    // Splitting whole cents keeps the sum exact. For 100.00 in 3, centavos is 10000, base 3333 and
    // resto 1, so the first instalment is 33.34 and the others 33.33.
    const long long centavos = std::llround(arredondarDinheiro(total) * 100);
    const long long base = centavos / quantidade;
    const long long resto = centavos - base * quantidade;
    for (int i = 0; i < quantidade; ++i) r << static_cast<double>(i == 0 ? base + resto : base) / 100.0;
    return r;
}

// Returns the first failure only, with the field it belongs to; an empty result means the series
// may be built. The count is checked before the total because the one-cent rule below depends on
// it.
FalhaSerie validarSerie(const SerieParcelas& s)
{
    using C = CampoSerie;
    if (s.operacao != kOperacaoReceber && s.operacao != kOperacaoPagar && s.operacao != kOperacaoCredito &&
        s.operacao != kOperacaoDebito)
        return {C::Operacao, QStringLiteral("Você deve informar a operação antes de continuar!")};
    if (s.ciclo == CicloPagamento::Nenhum)
        return {C::Ciclo, QStringLiteral("Você deve escolher um intervalo (ciclo) antes de continuar!")};
    if (s.primeiraParcela < 1 || s.quantidade() < 1)
        return {C::Quantidade, QStringLiteral("Você deve informar a quantidade de parcelas antes de continuar!")};
    if (s.categoria.trimmed().isEmpty())
        return {C::Categoria, QStringLiteral("Você deve informar a Categoria do Lançamento antes de continuar!")};
    if (s.formadepagamento.trimmed().isEmpty())
        return {C::FormaPagamento,
                QStringLiteral("Você deve informar a Forma de Pagamento do Lançamento antes de continuar!")};
    const QString semTotal = QStringLiteral("Você deve informar o Valor Total ou Valor da Parcela antes de continuar!");
    if (dinheiroZero(s.total) || s.total < 0)
        return {C::Total, semTotal + QStringLiteral("\n\nInformar valor positivo maior que zero!")};
    // Every instalment must carry at least one cent.
    if (std::llround(arredondarDinheiro(s.total) * 100) < s.quantidade())
        return {C::Total, semTotal + QStringLiteral("\n\nO valor total é menor que um centavo por parcela.")};
    if (s.descricao.trimmed().isEmpty())
        return {C::Descricao, QStringLiteral("Você deve informar a Descrição do Lançamento antes de continuar!")};
    if (s.comissaoPercentual < 0 || s.comissaoPercentual > 100)
        return {C::Comissao, QStringLiteral("A comissão deve estar entre 0 e 100%.")};
    return {};
}

// Builds the rows without touching the database. Each call draws new ids, so two calls for the
// same series give different entries.
QList<QVariantMap> montarParcelas(const SerieParcelas& s)
{
    QList<QVariantMap> r;
    const QList<double> valores = valoresParcelas(s.total, s.quantidade());
    for (int n = s.primeiraParcela; n <= s.ultimaParcela; ++n) {
        // The total is shared among the instalments being written, so the list is indexed from
        // primeiraParcela. The due date and the label use the real number n: a monthly series of 3
        // to 12 starts with "3/12", due two months after primeiroVencimento.
        const double valor = valores.value(n - s.primeiraParcela);
        r << QVariantMap{{"id", novoId()},
                         {"empresaid", s.empresaid},
                         {"operacao", s.operacao},
                         {"categoria", s.categoria},
                         {"parcela", QStringLiteral("%1/%2").arg(n).arg(s.ultimaParcela)},
                         {"documento", s.documento.trimmed().isEmpty() ? QStringLiteral("*") : s.documento},
                         {"emissao", s.emissao},
                         {"vencimento", vencimentoParcela(s.primeiroVencimento, s.ciclo, n)},
                         {"valor", valor},
                         {"comissao", arredondarDinheiro(valor * s.comissaoPercentual / 100)},
                         {"descricao", s.descricao},
                         {"formadepagamento", s.formadepagamento},
                         {"caixaid", s.caixaid},
                         {"pessoaid", s.pessoaid},
                         {"funcionarioid", s.funcionarioid},
                         {"comercioid", s.comercioid},
                         {"contratoid", s.contratoid},
                         {"projetoid", s.projetoid},
                         {"osid", s.osid},
                         {"itemid", s.itemid},
                         {"animalid", s.animalid},
                         {"origemid", s.origemid},
                         {"status", kStatusLancamentoAtivo}};
    }
    return r;
}

bool gerarParcelas(const SerieParcelas& s, QStringList* ids, QString* erro)
{
    if (const FalhaSerie f = validarSerie(s)) {
        definirErro(erro, f.mensagem);
        return false;
    }
    // The series is found again only through origemid, so rows without one could not be listed
    // together later.
    if (s.origemid.isEmpty()) {
        definirErro(erro, QStringLiteral("Série de parcelas sem identificação."));
        return false;
    }
    // A series made now is dated as a payment at the counter is: by the server, once its register
    // is taken, so that it lands in the period open when it commits whatever the station's clock.
    // Today typed or picked in the emission box is now as well: the station's time it holds
    // would put it before a period opened in the last seconds. Only another day stays as typed.
    const auto hoje = [](const QDate& d) { return d == agoraEstacao().date() || d == agoraDoBanco().date(); };
    const bool agora = !s.emissao.isValid() || hoje(s.emissao.date());
    const EmissaoLancamento modo = agora ? EmissaoLancamento::Agora : EmissaoLancamento::Informada;
    SerieParcelas serie = s;
    // Gives the rows a valid issue date even when the caller left it empty; with Agora the writer
    // then sets the final time itself.
    if (agora) serie.emissao = agoraDoBanco();
    // Built once, before the transaction, so the ids handed back below are those of the rows
    // written.
    const QList<QVariantMap> linhas = montarParcelas(serie);
    QString motivo;
    // Through the entry writer, as any entry; every instalment keeps its own due date, also in
    // a series of credits or debits.
    const bool ok = Transacao{}.executar(
        formBanco().Banco(),
        [&](QSqlDatabase& db, QString* e) {
            // A series for a sale receives at most what it owes, read on its row taken here.
            return conferirDevidoVenda(db, linhas, e) &&
                   gravarLancamentos(db, linhas, modo, e, VencimentoLancamento::Proprio);
        },
        &motivo);
    if (!ok) {
        definirErro(erro, motivo);
        return false;
    }
    // Ids are appended to the caller's list, and only after the write succeeded; a failed series
    // leaves the list as it was.
    if (ids)
        for (const QVariantMap& l : linhas) *ids << l.value("id").toString();
    return true;
}

// One transaction for all ids: the first failing update ends the loop and fails the whole
// cancellation. The rows stay in the table with the removed status. An empty list succeeds without
// opening a transaction.
bool cancelarParcelas(const QStringList& ids, QString* erro)
{
    if (ids.isEmpty()) return true;
    QString motivo;
    const bool ok = Transacao{}.executar(
        formBanco().Banco(),
        [&](QSqlDatabase& db, QString* e) {
            for (const QString& id : ids)
                if (!atualizarLinha(db, QStringLiteral("lancamentos"), id, {{"status", kStatusLancamentoRemovido}}, e))
                    return false;
            return true;
        },
        &motivo);
    if (!ok) definirErro(erro, motivo);
    return ok;
}

// Cancelled instalments drop out because only the active status is selected. The dates sort before
// parcela, which is written as text, where "10/12" would come before "2/12".
ConsultaSQL consultaParcelasSerie(const QString& origemid)
{
    return {QStringLiteral("SELECT l.* FROM \"lancamentos\" l WHERE l.\"origemid\" = ? AND l.\"status\" = ? "
                           "ORDER BY l.\"vencimento\", l.\"emissao\", l.\"parcela\""),
            {origemid, kStatusLancamentoAtivo}};
}
