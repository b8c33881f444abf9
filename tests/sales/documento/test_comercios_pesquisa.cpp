/*
 * Runs the sales list query against a small set of documents and follows one sale through
 * cancellation and removal. A test inserts rows that differ from a default pending sale, fills a
 * filter, and compares the ids that come back, in the order of the query. The filter test relies
 * on documents placed just inside or outside each condition, so adding or changing one can alter
 * the expected result of several rows. The removal test goes through stock, entries and scripted
 * messages, and ends with the same query to show that the sale is gone from the lists.
 */
#include "core/ganchos.h"
#include "registers/estoque/funcaoMovimentarEstoque.h"
#include "sales/comercioDeTeste.h"
#include "sales/documento/funcaoComercioStatus.h"
#include "sales/documento/funcaoComerciosPesquisa.h"

#include <functional>

namespace {
using Tipo = MensagensRoteirizadas::Tipo;

// Fixture that inserts documents column by column and reads the list through the text and values
// that consultaComercios builds.
class PesquisaComercios : public ComercioFixture
{
protected:
    // Hooks are dropped before the base fixture goes, so none is left for the next test.
    void TearDown() override
    {
        limparGanchos();
        ComercioFixture::TearDown();
    }
    // Inserts a document from defaults plus the given columns. Without any, it is a pending sale
    // of company E1 and property M1, opened on 10 March 2025 at 10:00.
    void inserir(const QString& id, const QVariantMap& campos)
    {
        QVariantMap c{{"id", id},      {"empresaid", "E1"}, {"imovelid", "M1"}, {"tipo", 0}, {"status", 0},
                      {"comanda", 0},  {"total", 10},       {"subtotal", 10},   {"abertura", QDateTime(QDate(2025, 3, 10), QTime(10, 0))}};
        // Inserting an existing key replaces its value, so a given column wins over the default,
        // and a column with no default, such as "chavenfe", is added.
        for (auto it = campos.cbegin(); it != campos.cend(); ++it) c.insert(it.key(), it.value());
        QStringList nomes, marcas;
        QVariantList valores;
        // Names, marks and values are filled in the same pass, which keeps each value bound to its
        // own column.
        for (auto it = c.cbegin(); it != c.cend(); ++it) {
            nomes << '"' + it.key() + '"';
            marcas << "?";
            valores << it.value();
        }
        executar("INSERT INTO \"comercios\" (" + nomes.join(", ") + ") VALUES (" + marcas.join(", ") + ")", valores);
    }
    // Returns the ids in the order of the query, so the comparisons check the sorting too. A query
    // that fails is recorded as a failure and gives an empty list.
    QStringList ids(const FiltroComercios& f)
    {
        const ConsultaSQL c = consultaComercios(f);
        QSqlQuery q(banco());
        // EXPECT and not ASSERT, since ASSERT can only be used in a function that returns void.
        EXPECT_TRUE(q.prepare(c.texto)) << q.lastError().text().toStdString();
        // Values are bound by position, so their order must follow the marks in the text.
        for (const QVariant& v : c.valores) q.addBindValue(v);
        EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString() << "\n" << c.texto.toStdString();
        QStringList r;
        while (q.next()) r << q.value("id").toString().left(2);
        return r;
    }
    // A moment in March 2025, the month used as the period of the filters.
    static QDateTime em(int dia, int hora = 10, int minuto = 0, int segundo = 0)
    {
        return QDateTime(QDate(2025, 3, dia), QTime(hora, minuto, segundo));
    }
};
}

// The filters of the list, one case a row, over the same documents; the ids are cut to their
// first two characters.
TEST_F(PesquisaComercios, FiltrosDaLista)
{
    pessoa("P1");
    // The document that most filters aim at: it alone has comanda 12, property M2, person P1 and
    // delivery data.
    inserir("ab00000000000000000000000000000a",
        {{"identificacao", "MESA 5"}, {"comanda", 12}, {"pessoaid", "P1"}, {"entregadorid", "P1"}, {"funcionarioid", "P1"},
         {"entregastatus", 2}, {"entregatipo", 1}, {"imovelid", "M2"}});
    // Its id holds "ab" only after the first two characters, so searching for "AB" must not bring
    // it.
    inserir("cdab000000000000000000000000000b", {{"status", 1}, {"abertura", em(5)}, {"fechamento", em(11)},
                                             {"identificacao", "JOÃO"}, {"chavenfe", "KEY123"}, {"numeronfe", 789}});
    inserir("c0000000000000000000000000000000", {{"status", 1}, {"abertura", em(6)}, {"fechamento", em(20)}});
    // Cancelled, and its "MESA 50" contains "MESA 5": a code search finds it although the filter
    // asks for pending sales. Opened on day 1, it comes before "ab", opened on day 10.
    inserir("d0000000000000000000000000000000", {{"status", -1}, {"identificacao", "MESA 50"}, {"abertura", em(1)}});
    // Matches "MESA 5" exactly but is removed (-2), so it must stay out of every result.
    inserir("e0000000000000000000000000000000", {{"status", -2}, {"identificacao", "MESA 5"}});
    inserir("f0000000000000000000000000000000", {{"empresaid", "E2"}, {"abertura", em(15)}});
    inserir("g0000000000000000000000000000000", {{"tipo", 1}});
    // Opened at the first instant after the period, while the next document opens in the last
    // minute of 31 March. A limit at 23:59:00 would lose "i0", and one that included midnight of 1
    // April would bring "h0".
    inserir("h0000000000000000000000000000000", {{"abertura", QDateTime(QDate(2025, 4, 1), QTime(0, 0))}});
    inserir("i0000000000000000000000000000000", {{"abertura", em(31, 23, 59, 30)}});

    // A row changes only what differs from the filter the loop prepares: March 2025 and company
    // E1, with status and type left at their defaults.
    const struct Caso
    {
        const char* nome;
        std::function<void(FiltroComercios&)> ajustar;
        QStringList esperado;
    } casos[] = {
        {"pendentes da empresa, do tipo e do período, pela abertura", [](FiltroComercios&) {}, {"ab", "i0"}},
        {"concluídas pelo fechamento mais novo", [](FiltroComercios& f) { f.status = 1; }, {"c0", "cd"}},
        {"canceladas", [](FiltroComercios& f) { f.status = -1; }, {"d0"}},
        {"um código acha canceladas, nunca removidas", [](FiltroComercios& f) { f.codigo = " MESA 5 "; }, {"d0", "ab"}},
        {"o id só pelo começo", [](FiltroComercios& f) { f.codigo = "AB"; }, {"ab"}},
        {"número da nota em qualquer parte", [](FiltroComercios& f) { f.codigo = "78"; }, {"cd"}},
        {"comanda em qualquer parte", [](FiltroComercios& f) { f.codigo = "2"; }, {"ab"}},
        {"chave da nota só inteira", [](FiltroComercios& f) { f.codigo = "KEY123"; }, {"cd"}},
        {"parte da chave não", [](FiltroComercios& f) { f.codigo = "KEY12"; }, {}},
        {"curinga digitado é texto", [](FiltroComercios& f) { f.codigo = "%"; }, {}},
        {"aspas digitadas são texto", [](FiltroComercios& f) { f.codigo = "' OR 1=1 --"; }, {}},
        {"pessoa", [](FiltroComercios& f) { f.pessoaid = "P1"; }, {"ab"}},
        {"entregador e funcionário", [](FiltroComercios& f) { f.entregadorid = f.funcionarioid = "P1"; }, {"ab"}},
        {"status e tipo de entrega", [](FiltroComercios& f) { f.entregaStatus = 2; f.entregaTipo = 1; }, {"ab"}},
        {"outro status de entrega", [](FiltroComercios& f) { f.entregaStatus = 3; }, {}},
        {"com nota", [](FiltroComercios& f) { f.status = 1; f.notaFiscal = FiltroNotaFiscal::ComNota; }, {"cd"}},
        {"sem nota", [](FiltroComercios& f) { f.status = 1; f.notaFiscal = FiltroNotaFiscal::SemNota; }, {"c0"}},
        {"imóvel", [](FiltroComercios& f) { f.imovelId = "M2"; }, {"ab"}},
        {"sem empresa escolhida: todas", [](FiltroComercios& f) { f.empresaId.clear(); }, {"ab", "f0", "i0"}},
        {"compras", [](FiltroComercios& f) { f.tipo = 1; }, {"g0"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // A new filter for each row, so no condition carries over to the next.
        FiltroComercios f;
        f.inicio = QDate(2025, 3, 1);
        f.fim = QDate(2025, 3, 31);
        f.empresaId = "E1";
        // Runs after the common values so that a row can also take one away: with empresaId
        // cleared, "f0" of company E2 (day 15) appears between "ab" (day 10) and "i0" (day 31).
        c.ajustar(f);
        EXPECT_EQ(ids(f), c.esperado);
    }

    // The texts of the coded columns.
    FiltroComercios f;
    f.inicio = QDate(2025, 3, 1);
    f.fim = QDate(2025, 3, 31);
    f.empresaId = "E1";
    // P1 narrows the list to "ab", whose delivery status 2 and type 1 are the codes translated
    // below. The query is run here because ids() gives back nothing but ids.
    f.pessoaid = "P1";
    const ConsultaSQL c = consultaComercios(f);
    QSqlQuery q(banco());
    q.prepare(c.texto);
    for (const QVariant& v : c.valores) q.addBindValue(v);
    ASSERT_TRUE(q.exec() && q.next());
    EXPECT_EQ(q.value("statusnome").toString(), "Pedente");
    EXPECT_EQ(q.value("entregastatusnome").toString(), "Em trânsito");
    EXPECT_EQ(q.value("entregatiponome").toString(), "Retirada");
    EXPECT_EQ(q.value("pessoanome").toString(), "PESSOA P1");
}

// Cancelling from the list voids the sale's stock and entries; removing it from the cancelled
// list voids what is still active of it (stock and entries) and it never shows again.
TEST_F(PesquisaComercios, CancelarERemoverComEstoqueELancamentos)
{
    produto("1");
    inserir("s1000000000000000000000000000000", {{"status", 1}, {"fechamento", em(10, 11)}, {"identificacao", "BALCAO"}});
    const QString s1 = "s1000000000000000000000000000000";
    linhaDoc("l1", s1, "p1", 2, 10);
    // Moves the stock first, so that cancelling has an active movement to void.
    ASSERT_TRUE(processarEstoque(s1, kStatusMovimentoAtivo));
    lancamento("lc1", s1, 1, 10);
    auto estoqueAtivo = [&] {
        // The movement is found by the id of the sale's line.
        return valor("SELECT COUNT(*) FROM \"estoques\" WHERE \"id\" = 'l1' AND \"status\" = 1").toInt();
    };
    auto statusLancamento = [&] { return valor("SELECT \"status\" FROM \"lancamentos\" WHERE \"id\" = 'lc1'").toInt(); };
    // Without an active movement at this point, the zero expected after cancelling would prove
    // nothing.
    ASSERT_EQ(estoqueAtivo(), 1);

    // Not cancelled yet: removal does nothing, and asks nothing.
    EXPECT_EQ(removerComercioCancelado(s1), ResultadoComercio::Ignorado);

    // Messages are scripted before the call because cancelling asks and informs while it runs.
    msgs->esperar(Tipo::Confirmar, "Tem certeza cancelar", true).esperar(Tipo::Informar, "cancelado com sucesso");
    EXPECT_EQ(cancelarComercio(s1, true), ResultadoComercio::Concluido);
    EXPECT_EQ(doc(s1)["status"].toInt(), -1);
    EXPECT_EQ(estoqueAtivo(), 0);
    EXPECT_EQ(statusLancamento(), -1);

    // "No" and a missing right leave it cancelled.
    msgs->esperar(Tipo::Confirmar, "Tem certeza que deseja excluir Registro?", false);
    EXPECT_EQ(removerComercioCancelado(s1), ResultadoComercio::Recusado);
    // U2 lacks the right. Only the warning is scripted, with no question, so the right is checked
    // before the confirmation.
    SessaoGlobal.usuarioId = "U2";
    msgs->esperar(Tipo::Avisar, "\"Cancelar Negociação\"");
    EXPECT_EQ(removerComercioCancelado(s1), ResultadoComercio::Recusado);
    EXPECT_EQ(doc(s1)["status"].toInt(), -1);
    // The session is global; the removal below needs the user who has the right.
    SessaoGlobal.usuarioId = "U1";

    // A cancelled document whose entry is still active (cancelled before entries were voided).
    executar("UPDATE \"lancamentos\" SET \"status\" = 1 WHERE \"id\" = 'lc1'");
    msgs->esperar(Tipo::Confirmar, "Tem certeza que deseja excluir Registro?", true);
    EXPECT_EQ(removerComercioCancelado(s1), ResultadoComercio::Concluido);
    msgs->verificarConsumidas();
    EXPECT_EQ(doc(s1)["status"].toInt(), -2);
    // Removal keeps the row with status -2 and leaves it marked as not synchronised.
    EXPECT_EQ(doc(s1)["sincronizado"].toInt(), 0);
    EXPECT_EQ(estoqueAtivo(), 0);
    EXPECT_EQ(statusLancamento(), -1);

    FiltroComercios f;
    f.inicio = QDate(2025, 3, 1);
    f.fim = QDate(2025, 3, 31);
    // The sale was opened and closed on 10 March, inside the period, so an empty list comes from
    // its removal and not from the dates.
    for (int status : {-1, 0, 1}) {
        f.status = status;
        EXPECT_TRUE(ids(f).isEmpty()) << status;
    }
    // A code search also reaches sales of other statuses, so the sale's own identification is
    // tried as well.
    f.codigo = "BALCAO";
    EXPECT_TRUE(ids(f).isEmpty());
}
