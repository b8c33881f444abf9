/*
 * Builds the SQL texts and bound values for the entry lists and the per-person totals, and holds
 * the rules applied to rows once loaded; no query is run here. condicoesLancamentos turns the
 * filters into conditions, which are joined to a SELECT shared with the list of one linked record.
 * That SELECT computes valorquitado, the kind of amount that the settlement filter and the row
 * colour compare with the entry's value. The per-person functions must agree on field names and on
 * operacaoAPrazo, which decides whether settled amounts appear.
 */
#include "finance/lancamentos/funcaoLancamentosPesquisa.h"

#include "core/text/formato/funcaoMoeda.h"
#include "core/text/formato/formatoRegional.h"
#include "finance/lancamentos/funcaoLancamentos.h"

#include <QStringList>

namespace {
// The order in which the ticked operations are joined.
const int kOrdemOperacoes[] = {kOperacaoCredito, kOperacaoDebito, kOperacaoTransferencia, kOperacaoReceber,
                               kOperacaoPagar, kOperacaoFechamento};

}

QString expressaoOperacaoNome()
{
    // TRIM: the server answers a CASE of literals as blank-padded CHAR.
    QString t = QStringLiteral("TRIM(CASE l.\"operacao\"");
    // Adds pieces such as WHEN 2 THEN 'Contas a Receber'. The labels stand in the SQL as quoted
    // literals, so none may contain an apostrophe.
    for (int op : kOrdemOperacoes)
        t += QStringLiteral(" WHEN %1 THEN '%2'").arg(op).arg(rotuloOperacaoLista(op));
    return t + QStringLiteral(" ELSE '") + rotuloOperacaoLista(kOperacaoNenhuma) + QStringLiteral("' END)");
}

namespace {
const QString& selectLancamentos()
{
    // Built once, on the first call, and reused. It holds no placeholders, so the values bound
    // later are just those of the conditions. The LEFT JOINs keep entries without register, person
    // or employee; "pessoas" is joined twice, as p for the person and f for the employee.
    static const QString s =
        QStringLiteral("SELECT l.*, ") + expressaoOperacaoNome() +
        QStringLiteral(" AS \"operacaonome\", c.\"nome\" AS \"caixanome\", p.\"nome\" AS \"pessoanome\", "
                       "f.\"nome\" AS \"funcionarionome\", "
                       // Only a term is settled by other entries; any other entry was paid when made.
                       "CASE WHEN l.\"operacao\" IN (2, -2) THEN COALESCE((SELECT SUM(q.\"valor\") FROM \"lancamentos\" q "
                       "WHERE q.\"quitacaoid\" = l.\"id\" AND q.\"status\" = 1), 0) ELSE l.\"valor\" END AS \"valorquitado\" "
                       "FROM \"lancamentos\" l "
                       "LEFT JOIN \"caixas\" c ON c.\"id\" = l.\"caixaid\" "
                       "LEFT JOIN \"pessoas\" p ON p.\"id\" = l.\"pessoaid\" "
                       "LEFT JOIN \"pessoas\" f ON f.\"id\" = l.\"funcionarioid\"");
    return s;
}
}

FiltroSQL condicoesLancamentos(const FiltroLancamentos& f)
{
    FiltroSQL w;
    w.igual("l.status", kStatusLancamentoAtivo);
    if (f.porVencimento) {
        w.maiorOuIgual("l.vencimento", f.inicio).menorOuIgual("l.vencimento", f.fim);
    } else {
        // The times limit only the two ends of the period, not each day: from day 1 at 08:00 to
        // day 3 at 18:00, an entry of day 2 at 22:00 is included.
        w.maiorOuIgual("l.emissao", QDateTime(f.inicio, f.horaInicio))
            .menorOuIgual("l.emissao", QDateTime(f.fim, f.horaFim));
    }
    if (!f.empresaId.isEmpty()) w.igual("l.empresaid", f.empresaId);
    QList<FiltroSQL> operacoes;
    // Walking the fixed list instead of f.operacoes gives the same SQL whatever the order of
    // ticking, and a code ticked twice adds one condition.
    for (int op : kOrdemOperacoes)
        if (f.operacoes.contains(op)) operacoes << FiltroSQL().igual("l.operacao", op);
    w.algum(operacoes);
    // Either column may match, so a transfer appears both for the register it left and for the one
    // it entered.
    if (!f.caixaid.isEmpty())
        w.algum({FiltroSQL().igual("l.caixaid", f.caixaid), FiltroSQL().igual("l.caixaorigemid", f.caixaid)});
    // The pointers refer to members of f and are used only within this call. A new link filter
    // needs just its column and member here.
    const std::pair<const char*, const QString*> vinculos[] = {
        {"l.pessoaid", &f.pessoaid},   {"l.funcionarioid", &f.funcionarioid}, {"l.contratoid", &f.contratoid},
        {"l.projetoid", &f.projetoid}, {"l.itemid", &f.itemid},               {"l.animalid", &f.animalid},
        {"l.comercioid", &f.comercioid},
    };
    for (const auto& [coluna, valor] : vinculos)
        if (!valor->isEmpty()) w.igual(QString::fromLatin1(coluna), *valor);
    // The order and its documents form one OR group, since an entry may be booked on either.
    // osDocumentos has no effect without osid.
    if (!f.osid.isEmpty()) {
        QList<FiltroSQL> donos{FiltroSQL().igual(QStringLiteral("l.osid"), f.osid)};
        for (const QString& d : f.osDocumentos)
            if (!d.isEmpty()) donos << FiltroSQL().igual(QStringLiteral("l.comercioid"), d);
        w.algum(donos);
    }
    w.contem({QStringLiteral("l.categoria")}, f.categoria);
    w.contem({QStringLiteral("l.formadepagamento")}, f.formaPagamento);
    w.contem({QStringLiteral("l.documento")}, f.documento);
    // Trimmed up front so that blanks alone add no condition. The id is searched with the text in
    // lower case, the description with the text as typed.
    const QString obs = f.observacoes.trimmed();
    if (!obs.isEmpty())
        w.algum({FiltroSQL().contem({QStringLiteral("l.descricao")}, obs),
                 FiltroSQL().contemExato({QStringLiteral("l.id")}, obs.toLower())});
    return w;
}

ConsultaSQL consultaLancamentos(const FiltroLancamentos& f)
{
    return condicoesLancamentos(f).montar(selectLancamentos(), QStringLiteral(" ORDER BY l.\"emissao\" DESC"));
}

ConsultaSQL consultaLancamentosDoVinculo(const QString& coluna, const QString& id, bool todosStatus)
{
    FiltroSQL w;
    // coluna becomes part of the SQL text as an identifier, and only id is bound, so callers must
    // pass a column name of "lancamentos", not typed text.
    w.igual(QStringLiteral("l.") + coluna, id);
    if (!todosStatus) w.igual("l.status", kStatusLancamentoAtivo);
    return w.montar(selectLancamentos(), QStringLiteral(" ORDER BY l.\"vencimento\" DESC, l.\"emissao\" DESC"));
}

ConsultaSQL consultaLancamentosExcluidos()
{
    return {QStringLiteral("SELECT l.* FROM \"lancamentos\" l WHERE l.\"status\" = ? ORDER BY l.\"emissao\" DESC"),
            {kStatusLancamentoRemovido}};
}

bool passaFiltroQuitacao(FiltroQuitacao filtro, int operacao, double valor, double valorQuitado)
{
    const bool quitado = lancamentoQuitado(valor, valorQuitado);
    switch (filtro) {
    case FiltroQuitacao::Pendente: return operacaoAPrazo(operacao) && !quitado;
    // An operation that is neither receivable nor payable passes whatever its amounts are, because
    // no later entry settles it.
    case FiltroQuitacao::Quitado: return !operacaoAPrazo(operacao) || quitado;
    default: return true;
    }
}

QString corLinhaLancamento(int operacao, double valor, double valorQuitado, const QDate& vencimento, const QDate& hoje)
{
    static const QString verde = QStringLiteral("#D4EDC9"), azul = QStringLiteral("#D1ECF1"),
                         vermelho = QStringLiteral("#F8D8D9"), amarelo = QStringLiteral("#FFF3CD");
    if (operacaoAPrazo(operacao)) {
        if (lancamentoQuitado(valor, valorQuitado)) return verde;
        // The comparison is strict: an unsettled entry due today is already red, and so is one
        // without a valid due date.
        return vencimento.isValid() && vencimento > hoje ? azul : vermelho;
    }
    if (operacao == kOperacaoCredito) return verde;
    if (operacao == kOperacaoDebito || operacao == kOperacaoFechamento) return amarelo;
    // Transfers and unknown codes keep the grid's own background.
    return {};
}

QString campoTotalImpressaoLancamentos(const QList<int>& operacoes)
{
    // A single sum has meaning only when all rows are of one kind. Credits with debits would add
    // money in to money out, and no tick at all lists every operation, so both give an empty
    // field.
    if (operacoes.contains(kOperacaoTransferencia) || operacoes.contains(kOperacaoFechamento)) return {};
    int marcadas = 0;
    for (int op : {kOperacaoCredito, kOperacaoDebito, kOperacaoReceber, kOperacaoPagar})
        if (operacoes.contains(op)) ++marcadas;
    return marcadas == 1 ? QStringLiteral("valor") : QString();
}

const QList<FiltroRapidoLancamentos>& filtrosRapidosLancamentos()
{
    using Q = FiltroQuitacao;
    const QList<int> receber{kOperacaoReceber}, pagar{kOperacaoPagar};
    // The four numbers are months and days to the start, then months and days to the end. On
    // 15/03/2024 the overdue filter (-120, 0, 0, -1) runs from 15/03/2014 to 14/03/2024, leaving
    // today out, while (0, 0, 24, 0) runs from today to 15/03/2026.
    static const QList<FiltroRapidoLancamentos> filtros = {
        {"ContasReceberAtrasadas", "Contas a Receber - Atrasadas...", receber, Q::Pendente, -120, 0, 0, -1, true},
        {"ContasReceberHoje", "Contas a Receber - Vencendo Hoje...", receber, Q::Todos, 0, 0, 0, 0, true},
        {"ContasReceberEmDias", "Contas a Receber - Em Dias...", receber, Q::Todos, 0, 0, 24, 0, true},
        {"ContasReceberQuitadas", "Contas a Receber - Quitadas... ", receber, Q::Quitado, -120, 0, 120, 0, true},
        {"ContasReceberTodas", "Contas a Receber - Todas...", receber, Q::Todos, -120, 0, 120, 0, true},
        {"ContasPagarAtrasadas", "Contas a Pagar - Atrasadas...", pagar, Q::Pendente, -120, 0, 0, -1, true},
        {"ContasPagarHoje", "Contas a Pagar - Vencendo Hoje...", pagar, Q::Todos, 0, 0, 0, 0, true},
        {"ContasPagarEmDias", "Contas a Pagar - Em Dias...", pagar, Q::Todos, 0, 0, 12, 0, true},
        {"ContasPagarQuitadas", "Contas a Pagar - Quitadas...", pagar, Q::Quitado, -120, 0, 120, 0, true},
        {"ContasPagarTodas", "Contas a Pagar - Todas...", pagar, Q::Todos, -120, 0, 120, 0, true},
        {"FechamentosAberturas", "Fechamentos e Aberturas...", {kOperacaoTransferencia, kOperacaoFechamento},
         Q::Todos, -12, 0, 0, 1, false},
        {"OperacoesCredito", "Operações de Crédito...", {kOperacaoCredito}, Q::Todos, -12, 0, 12, 0, false},
        {"OperacoesDebito", "Operações de Débito...", {kOperacaoDebito}, Q::Todos, -12, 0, 12, 0, false},
    };
    return filtros;
}

ConsultaSQL consultaSaldoPorPessoa(int operacao, const QDate& inicio, const QDate& fim, const QString& empresaId)
{
    FiltroSQL w;
    w.igual("l.status", kStatusLancamentoAtivo).igual("l.operacao", operacao);
    if (!empresaId.isEmpty()) w.igual("l.empresaid", empresaId);
    // Chooses both the date column of the period and whether the settled columns exist in the
    // result.
    const bool aPrazo = operacaoAPrazo(operacao);
    if (aPrazo)
        w.maiorOuIgual("l.vencimento", inicio).menorOuIgual("l.vencimento", fim);
    else
        w.maiorOuIgual("l.emissao", QDateTime(inicio, QTime(0, 0)))
            .menorOuIgual("l.emissao", QDateTime(fim, QTime(23, 59, 59)));
    // A non-null empty text: a NULL would compare as unknown and drop every row.
    w.diferente("p.nome", QStringLiteral(""));
    QVariantList valores;
    // Other operations select a constant 0, so the inner query has the same columns in both cases.
    QString quitado = QStringLiteral("0");
    if (aPrazo) {
        // Receivables are settled by credits, payables by debits.
        quitado = QStringLiteral("COALESCE((SELECT SUM(q.\"valor\") FROM \"lancamentos\" q WHERE q.\"quitacaoid\" = "
                                 "l.\"id\" AND q.\"status\" = 1 AND q.\"operacao\" = ?), 0)");
        valores << (operacao == kOperacaoReceber ? kOperacaoCredito : kOperacaoDebito);
    }
    // One row per entry, with its settled sum beside it. Summing settlements in a subquery keeps
    // l.valor from being counted once per settlement, as a direct join would do. The inner JOIN
    // drops entries without a person.
    const ConsultaSQL dentro = w.montar(
        QStringLiteral("SELECT l.\"pessoaid\" AS \"pessoaid\", p.\"nome\" AS \"pessoanome\", p.\"fone1\" AS \"fone1\", "
                       "l.\"valor\" AS \"valor\", ") +
        quitado +
        QStringLiteral(" AS \"quitado\" FROM \"lancamentos\" l JOIN \"pessoas\" p ON p.\"id\" = l.\"pessoaid\""));
    // The placeholder of quitado stands in the SELECT list, ahead of those in the WHERE, so its
    // value must be bound before the values of dentro.
    valores += dentro.valores;
    // Rows of one group belong to one person, so MAX merely lets name and phone through the GROUP
    // BY. Receivables of 100 and 50 with 30 settled on the first give 150, 30 and a balance of
    // 120.
    QString texto = QStringLiteral("SELECT t.\"pessoaid\", MAX(t.\"pessoanome\") AS \"pessoanome\", MAX(t.\"fone1\") AS \"fone1\", "
                                   "SUM(t.\"valor\") AS \"valortotal\"");
    if (aPrazo) texto += QStringLiteral(", SUM(t.\"quitado\") AS \"valorquitado\", SUM(t.\"valor\") - SUM(t.\"quitado\") AS \"saldodevedor\"");
    // Orders by column position: the name, then the id, which gives people of the same name a
    // fixed order.
    texto += QStringLiteral(" FROM (") + dentro.texto + QStringLiteral(") t GROUP BY t.\"pessoaid\" ORDER BY 2, 1");
    return {texto, valores};
}

QString tituloSaldoPorPessoa(int operacao, const QString& empresaNome, const QDate& inicio, const QDate& fim)
{
    QString tipo;
    switch (operacao) {
    case kOperacaoReceber: tipo = QStringLiteral("CONTAS A RECEBER"); break;
    case kOperacaoPagar: tipo = QStringLiteral("CONTAS A PAGAR"); break;
    case kOperacaoCredito: tipo = QStringLiteral("CRÉDITOS"); break;
    // Debits and any code not named above get this title.
    default: tipo = QStringLiteral("DÉBITOS"); break;
    }
    return empresaNome.toUpper() + QStringLiteral(" - Relatório de ") + tipo + QStringLiteral(" DE ") +
           localeBR().toString(inicio, QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" ATÉ ") +
           localeBR().toString(fim, QStringLiteral("dd/MM/yyyy"));
}

QList<ColunaSaldoPorPessoa> colunasSaldoPorPessoa(int operacao)
{
    // Each campo must be an alias returned by consultaSaldoPorPessoa.
    QList<ColunaSaldoPorPessoa> c = {{QStringLiteral("Nome da Pessoa"), QStringLiteral("pessoanome"), 500},
                                     {QStringLiteral("Telefone"), QStringLiteral("fone1"), 150},
                                     {QStringLiteral("Valor Total"), QStringLiteral("valortotal"), 150}};
    // The query returns these two fields under the same test, so the columns must not be added for
    // other operations.
    if (operacaoAPrazo(operacao))
        c << ColunaSaldoPorPessoa{QStringLiteral("Valor Quitado"), QStringLiteral("valorquitado"), 150}
          << ColunaSaldoPorPessoa{QStringLiteral("Saldo Devedor"), QStringLiteral("saldodevedor"), 150};
    return c;
}

QString rodapeSaldoPorPessoa(int operacao)
{
    const QString s = simboloMoeda() + ' ';
    // The {{soma:...}} marks stay in the text for the report to fill in; each names a field of
    // consultaSaldoPorPessoa.
    QString t = QStringLiteral("Total Geral: ") + s + QStringLiteral("{{soma:valortotal}}");
    if (operacaoAPrazo(operacao))
        t += QStringLiteral(" | Total Quitado: ") + s + QStringLiteral("{{soma:valorquitado}} | Saldo Devedor: ") + s +
             QStringLiteral("{{soma:saldodevedor}}");
    return QStringLiteral("<p class=\"total\" align=\"right\">") + t + QStringLiteral("</p>");
}
