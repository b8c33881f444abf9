/*
 * Exercises the rental rules at two levels: plain function calls for the save checks and the
 * delete transition, and real SQL for the list filter. The database tests insert rows through the
 * fixture, fill a FiltroLocacoes, run the text and values that consultaLocacoes returns, and
 * compare the ids that come back. Dates are counted from one fixed day, which is also handed to
 * the filter, so results don't depend on the clock.
 */
#include "modules/locacoes/funcaoLocacoes.h"
#include "support/bancoTeste.h"
#include "support/fixtures.h"

#include <QSqlQuery>

namespace {
// A null that still carries the QDateTime type, used both as a missing form value and as a NULL
// bound to a date column.
const QVariant kNulo{QMetaType(QMetaType::QDateTime)};

class Locacoes : public BancoModeloFixture
{
protected:
    const QDate hoje{2026, 6, 15};
    // The rental date is fixed at 20 days before hoje, 2026-05-26 09:00, so a test's period must
    // cover that day to find the row. The bound list follows the placeholders, which puts status
    // last.
    void locacao(const QString& id, int status, const QVariant& previsao, double locado, double recebido)
    {
        executarSQL(banco(),
                    "INSERT INTO \"locacoes\" (\"id\", \"empresaid\", \"itemid\", \"pessoaid\", \"datalocacao\", "
                    "\"dataprevisao\", \"valorlocado\", \"valorrecebido\", \"status\") VALUES (?, 'E1', 'i', 'p', ?, ?, ?, ?, ?)",
                    {id, QDateTime(hoje.addDays(-20), QTime(9, 0)), previsao, locado, recebido, status});
    }
    QStringList ids(const FiltroLocacoes& f)
    {
        const ConsultaSQL c = consultaLocacoes(f);
        QSqlQuery q(banco());
        q.prepare(c.texto);
        // Placeholders are positional, so valores must hold its values in the order their marks
        // appear in texto.
        for (const QVariant& v : c.valores) q.addBindValue(v);
        // A failed query doesn't stop the helper: the failure is recorded with the SQL text, and
        // an empty list is returned.
        EXPECT_TRUE(q.exec()) << c.texto.toStdString();
        QStringList r;
        while (q.next()) r << q.value("id").toString();
        // Sorting makes the comparison independent of the query's row order; expected lists must
        // therefore be written in alphabetical order.
        r.sort();
        return r;
    }
};
}

// The save's checks in their order; a return date is needed only for a returned rental.
TEST(ValidarLocacao, Checagens)
{
    // Valid as it stands for a pending rental; datadevolucao is left out, so the cases below
    // supply it.
    const QVariantMap completa{{"pessoaid", "p"},   {"itemid", "i"}, {"funcionarioid", "f"},
                               {"datalocacao", QDateTime(QDate(2026, 1, 2), QTime(8, 0))}, {"status", kLocacaoPendente}};
    const std::tuple<const char*, QVariant, int, const char*> casos[] = {
        {"pessoaid", QString(), kLocacaoPendente, "Informe a Pessoa."},
        {"itemid", QString(), kLocacaoPendente, "Informe a Item Locado."},
        {"funcionarioid", QString(), kLocacaoPendente, "Informe o Funcionário."},
        {"datalocacao", kNulo, kLocacaoPendente, "Informe a Data de Locação"},
        {"datadevolucao", kNulo, kLocacaoDevolvida,
         "É necessário informar a data de devolução quando o Status for Devolvido."},
        {"datadevolucao", QDateTime(QDate(2026, 1, 5), QTime(8, 0)), kLocacaoDevolvida, ""},
        {"datadevolucao", kNulo, kLocacaoCancelada, ""},
    };
    for (const auto& [coluna, valor, status, mensagem] : casos) {
        SCOPED_TRACE(coluna);
        // A fresh copy per case keeps one case's blanked column from leaking into the next.
        QVariantMap c = completa;
        c.insert(coluna, valor);
        c.insert("status", status);
        EXPECT_EQ(validarLocacao(c).mensagem, QString::fromUtf8(mensagem));
    }
}

// "Excluir" cancels a pending or returned rental and removes a cancelled one.
TEST(StatusExclusaoLocacao, PorLista)
{
    EXPECT_EQ(statusExclusaoLocacao(kLocacaoPendente), kLocacaoCancelada);
    EXPECT_EQ(statusExclusaoLocacao(kLocacaoDevolvida), kLocacaoCancelada);
    EXPECT_EQ(statusExclusaoLocacao(kLocacaoCancelada), kLocacaoRemovida);
}

// Due date and payment: overdue before the start of today, on time after it, one due at the
// very start of today neither; nothing agreed and nothing received is paid; the status
// narrows apart.
TEST_F(Locacoes, PrazoPagamentoEStatus)
{
    // One second before today starts, the last moment that counts as overdue.
    locacao("ontem", kLocacaoPendente, QDateTime(hoje.addDays(-1), QTime(23, 59, 59)), 50, 0);
    locacao("hoje0", kLocacaoPendente, QDateTime(hoje, QTime(0, 0)), 50, 50);
    locacao("hoje18", kLocacaoPendente, QDateTime(hoje, QTime(18, 0)), 50, 20);
    // With 0 agreed and 0 received it must land in Pagos, so that test can't demand a positive
    // receipt.
    locacao("amanha", kLocacaoPendente, QDateTime(hoje.addDays(1), QTime(0, 0)), 0, 0);
    locacao("devolvida", kLocacaoDevolvida, QDateTime(hoje.addDays(-5), QTime(10, 0)), 30, 30);
    locacao("semprevisao", kLocacaoPendente, kNulo, 10, 0);

    struct Caso
    {
        int status;
        PrazoLocacao prazo;
        PagamentoLocacao pagamento;
        QStringList esperados;
    };
    const Caso casos[] = {
        {kLocacaoPendente, PrazoLocacao::Todos, PagamentoLocacao::Todos,
         {"amanha", "hoje0", "hoje18", "ontem", "semprevisao"}},
        {kLocacaoPendente, PrazoLocacao::Atrasados, PagamentoLocacao::Todos, {"ontem"}},
        {kLocacaoPendente, PrazoLocacao::NoPrazo, PagamentoLocacao::Todos, {"amanha", "hoje18"}},
        {kLocacaoPendente, PrazoLocacao::Todos, PagamentoLocacao::EmDebito, {"hoje18", "ontem", "semprevisao"}},
        {kLocacaoPendente, PrazoLocacao::Todos, PagamentoLocacao::Pagos, {"amanha", "hoje0"}},
        {kLocacaoDevolvida, PrazoLocacao::Atrasados, PagamentoLocacao::Pagos, {"devolvida"}},
        {kLocacaoCancelada, PrazoLocacao::Todos, PagamentoLocacao::Todos, {}},
    };
    for (const Caso& c : casos) {
        FiltroLocacoes f;
        // Gives 2026-05-15 to 2026-06-15, which contains the shared rental date, so only status,
        // due date and payment decide the outcome.
        f.inicio = hoje.addMonths(-1);
        f.fim = hoje;
        f.empresaId = "E1";
        f.status = c.status;
        f.prazo = c.prazo;
        f.pagamento = c.pagamento;
        f.hoje = hoje;
        EXPECT_EQ(ids(f), c.esperados) << c.status << " " << int(c.prazo) << " " << int(c.pagamento);
    }
}

// The period runs over whole days, and the person filter keeps to one person.
TEST_F(Locacoes, PeriodoEPessoa)
{
    locacao("a", kLocacaoPendente, kNulo, 0, 0);
    FiltroLocacoes f;
    // A one-day period, 2026-05-26, must still catch the 09:00 rental, so the end can't be
    // compared as midnight of that day.
    f.inicio = f.fim = hoje.addDays(-20);
    f.hoje = hoje;
    EXPECT_EQ(ids(f), (QStringList{"a"}));
    f.pessoaId = "outra";
    EXPECT_TRUE(ids(f).isEmpty());
    // Lifts the person filter so the last empty result comes from the period alone, now
    // 2026-05-27.
    f.pessoaId.clear();
    f.inicio = f.fim = hoje.addDays(-19);
    EXPECT_TRUE(ids(f).isEmpty());
}
