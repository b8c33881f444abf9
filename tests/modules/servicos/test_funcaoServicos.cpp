/*
 * Checks tasks and service orders together, since they share data: a task points to its order, an
 * order reserves the ids of its documents, and financial entries point to either the order or a
 * document. The fixture creates the tables and two people, and its helpers plant rows with plain
 * SQL so that each test chooses status, company and dates. The functions under test then write to
 * that database or return a ConsultaSQL, which ids() runs and reduces to one column. Several tests
 * change rows between calls, so their steps depend on the order in which they stand.
 */
#include "finance/lancamentos/funcaoLancamentosPesquisa.h"
#include "modules/servicos/os/funcaoOs.h"
#include "modules/servicos/tarefas/funcaoTarefas.h"
#include "support/bancoTeste.h"
#include "support/fixtures.h"
#include "support/tabelasDeTeste.h"

#include <QSet>
#include <QSqlQuery>

namespace {
// Binds as SQL NULL. The searches are tested with both NULL and "" as company, because either one
// makes a row shared.
const QVariant kNulo{QMetaType(QMetaType::QString)};

class Servicos : public BancoEmbutidoFixture
{
protected:
    void SetUp() override
    {
        BancoEmbutidoFixture::SetUp();
        // The list is wider than the rows planted: "itens", "locais", "imoveis" and "caixas" stay
        // empty in these tests. Every table a query names must exist, even when it has no rows.
        criarTabelasTeste(banco(), {"tarefas", "tarefasvinculos", "tarefashistoricos", "os", "comercios",
                                    "lancamentos", "pessoas", "itens", "locais", "imoveis", "caixas"});
        for (const auto& [id, nome] : {std::pair{"p1", "ANA"}, {"p2", "BRUNO"}})
            executarSQL(banco(), "INSERT INTO \"pessoas\" (\"id\", \"nome\") VALUES (?, ?)", {id, nome});
    }
    // A task that belongs to no order is planted with its own id as osid, the same form
    // valoresNovaTarefa produces.
    void tarefa(const QString& id, const QString& osid, const QDateTime& inicio, int status = kTarefaPendente,
                const QVariant& empresa = "E1", const QString& responsavel = "p1")
    {
        executarSQL(banco(),
                    "INSERT INTO \"tarefas\" (\"id\", \"osid\", \"empresaid\", \"inicio\", \"descricao\", \"status\", "
                    "\"responsavelid\") VALUES (?, ?, ?, ?, 'Trocar o filtro', ?, ?)",
                    {id, osid, empresa, inicio, status, responsavel});
    }
    // The ids of the sale and the purchase are built from the order's id, as in "OS1-v" and
    // "OS1-c", so two orders never share a document by accident.
    void os(const QString& id, const QDateTime& abertura, int status = kOsAberta, const QVariant& empresa = "E1",
            const QString& cliente = "p2", const QString& funcionario = "f1", const QString& descricao = "Revisão")
    {
        executarSQL(banco(),
                    "INSERT INTO \"os\" (\"id\", \"empresaid\", \"abertura\", \"status\", \"pessoaid\", "
                    "\"funcionarioid\", \"descricao\", \"vendaid\", \"compraid\") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                    {id, empresa, abertura, status, cliente, funcionario, descricao, id + "-v", id + "-c"});
    }
    // An entry is tied to an order by osid, to a document by comercioid, or to the entry it
    // settles by quitacaoid. It is issued on 10 March and falls due on 10 April, so a search
    // limited to March separates the two dates.
    void lancamento(const QString& id, const QVariant& osid, const QVariant& comercioid, int status = 1,
                    const QVariant& quitacao = kNulo, double valor = 100)
    {
        executarSQL(banco(),
                    "INSERT INTO \"lancamentos\" (\"id\", \"osid\", \"comercioid\", \"status\", \"operacao\", "
                    "\"valor\", \"quitacaoid\", \"emissao\", \"vencimento\") VALUES (?, ?, ?, ?, 2, ?, ?, ?, ?)",
                    {id, osid, comercioid, status, valor, quitacao, QDateTime(QDate(2026, 3, 10), QTime(10, 0)),
                     QDate(2026, 4, 10)});
    }
    // Reads one column by name, so the same helper can check ids, joined names or computed
    // amounts. Rows stay in query order.
    QStringList ids(const ConsultaSQL& c, const QString& coluna = "id")
    {
        QSqlQuery q(banco());
        q.prepare(c.texto);
        for (const QVariant& v : c.valores) q.addBindValue(v);
        EXPECT_TRUE(q.exec()) << c.texto.toStdString();
        QStringList r;
        while (q.next()) r << q.value(coluna).toString();
        return r;
    }
    // For results whose order is not fixed, such as rows with equal dates; sorting a copy makes
    // the comparison stable.
    static QStringList ordenados(QStringList l)
    {
        l.sort();
        return l;
    }
    QString historico(const QString& tarefaId, const QString& entrada, const QString& obsAnterior)
    {
        QString obs, erro;
        // A copy of QSqlDatabase refers to the same connection, so the history rows land in the
        // database the test reads.
        QSqlDatabase db = banco();
        EXPECT_TRUE(registrarHistoricoTarefa(db, tarefaId, "E1", "u1", QDateTime::currentDateTime(), entrada,
                                             obsAnterior, &obs, &erro))
            << erro.toStdString();
        // The returned text is the new obs for the task. This helper does not store it; the test
        // writes it back to the task, as the loop below does.
        return obs;
    }
};
}

// A task without a service order is its own order; the checks come in their order.
TEST_F(Servicos, NovaTarefaEValidacao)
{
    const QDateTime agora(QDate(2026, 3, 1), QTime(9, 0));
    // No order is given, so the task's own id fills osid; with OS1 given, OS1 is kept.
    QVariantMap v = valoresNovaTarefa("T1", {.descricao = "Pintar"}, "E1", agora);
    EXPECT_EQ(v.value("osid"), "T1");
    EXPECT_EQ(v.value("inicio").toDateTime(), agora);
    EXPECT_EQ(v.value("status"), kTarefaPendente);
    EXPECT_EQ(valoresNovaTarefa("T1", {.osid = "OS1"}, "E1", agora).value("osid"), "OS1");

    // The third case has neither start nor description and reports the start, which fixes the
    // order of the checks. A description of blanks counts as missing.
    const struct
    {
        QVariant inicio;
        QString descricao;
        CampoTarefa campo;
    } casos[] = {{QVariant(), "x", CampoTarefa::Inicio},
                 {agora, "   ", CampoTarefa::Descricao},
                 {QVariant(), "", CampoTarefa::Inicio},
                 {agora, "x", CampoTarefa::Nenhum}};
    for (const auto& c : casos) EXPECT_EQ(validarTarefa(c.inicio, c.descricao).campo, c.campo);
}

// Each action goes in front of the history; the history a task had before is kept as its
// oldest part; a history far longer than the task's obs still saves, the obs keeping its
// newest part and the rows the whole of it.
TEST_F(Servicos, HistoricoLongoNuncaImpedeGravar)
{
    // The action text is trimmed, and each part ends in a carriage return, with "--" closing the
    // entry. The result is 37 characters long, which enters the length sum further down.
    const QString entrada = entradaHistoricoTarefa(QDateTime(QDate(2026, 3, 1), QTime(9, 5, 7)), "ANA", "  Troquei  ");
    EXPECT_EQ(entrada, "01/03/2026 09:05:07 | ANA\rTroquei\r--\r");

    tarefa("T1", "T1", QDateTime::currentDateTime());
    // The task has no history rows yet, so its old obs is stored as a row of its own beside the
    // new entry. This call therefore leaves two rows.
    QString obs = historico("T1", entrada, "antigo\r");
    EXPECT_EQ(obs, entrada + "antigo\r");
    const QString longa(1500, QChar('x'));
    // Each entry has 6 + 1500 = 1506 characters. The first still fits with the older text, 1506 +
    // 44 = 1550; the second would make 3056 and is cut to 2500. The cut text goes in as the
    // previous obs of the next call and must not be stored again as old history.
    for (int i = 0; i < 4; ++i) {
        obs = historico("T1", "acao " + QString::number(i) + longa, obs);
        executarSQL(banco(), "UPDATE \"tarefas\" SET \"obs\" = ? WHERE \"id\" = 'T1'", {obs});
    }
    EXPECT_EQ(obs.size(), 2500);
    EXPECT_TRUE(obs.startsWith("acao 3"));
    const QString inteiro = historicoTarefa(banco(), "T1", obs);
    EXPECT_TRUE(inteiro.startsWith("acao 3"));
    EXPECT_TRUE(inteiro.endsWith(entrada + "antigo\r"));
    // Four long entries, the 37 characters of the first action and the 7 of "antigo\r" give 6068.
    // A lost or repeated piece would change the sum.
    EXPECT_EQ(inteiro.size(), 4 * (6 + 1500) + entrada.size() + 7);
    // A task whose history never went to rows shows its obs.
    EXPECT_EQ(historicoTarefa(banco(), "T2", "só obs"), "só obs");
    // Four entries from the loop, the first action and the old obs make six rows, each waiting for
    // upload.
    EXPECT_EQ(valorSQL(banco(), "SELECT COUNT(*) FROM \"tarefashistoricos\" WHERE \"sincronizado\" = 0 "
                                "AND \"dataupdate\" IS NOT NULL").toInt(), 6);
}

// Links are stamped for the upload; a person linked (waiting, attended or cancelled) is not
// added twice, a removed link lets the person in again.
TEST_F(Servicos, PessoasDaTarefa)
{
    const QDateTime agora = QDateTime::currentDateTime();
    EXPECT_EQ(adicionarPessoaTarefa(banco(), "T1", "p1", agora), ResultadoVinculo::Adicionado);
    EXPECT_EQ(adicionarPessoaTarefa(banco(), "T1", "p1", agora), ResultadoVinculo::JaAdicionado);
    // Still one row after the second call: the refusal wrote nothing.
    EXPECT_EQ(valorSQL(banco(), "SELECT COUNT(*) FROM \"tarefasvinculos\" WHERE \"sincronizado\" = 0 AND "
                                "\"dataupdate\" IS NOT NULL AND \"tipo\" = 'pessoas' AND \"status\" = 0").toInt(), 1);
    // A status of -1 still counts as linked, so the person is refused; -2 below is the removed
    // state that lets the person in again.
    executarSQL(banco(), "UPDATE \"tarefasvinculos\" SET \"status\" = -1");
    EXPECT_EQ(adicionarPessoaTarefa(banco(), "T1", "p1", agora), ResultadoVinculo::JaAdicionado);
    executarSQL(banco(), "UPDATE \"tarefasvinculos\" SET \"status\" = -2");
    EXPECT_EQ(adicionarPessoaTarefa(banco(), "T1", "p1", agora), ResultadoVinculo::Adicionado);
    EXPECT_EQ(adicionarPessoaTarefa(banco(), "T1", "p2", agora), ResultadoVinculo::Adicionado);
    // ANA appears once although her link was removed and added again, so removed links do not
    // reach the list.
    EXPECT_EQ(ids(consultaPessoasTarefa("T1"), "pessoanome"), (QStringList{"ANA", "BRUNO"}));
    // The second argument narrows the list to one link status, so BRUNO's row alone comes back,
    // under the status name shown to the user.
    executarSQL(banco(), "UPDATE \"tarefasvinculos\" SET \"status\" = 1 WHERE \"origemid\" = 'p2'");
    EXPECT_EQ(ids(consultaPessoasTarefa("T1", kVinculoAtendido), "statusnome"), QStringList{"CONCLUÍDA"});
}

// The task search: the selected company's and the shared tasks, whole days, the client of the
// task's order (a task of its own has none).
TEST_F(Servicos, PesquisaDeTarefas)
{
    const QDate fim(2026, 3, 31);
    // The pair around midnight tests the end of the period: 23:30 on the last day is in, 00:10 on
    // the next day is out. Comparing with the bare date, which means 00:00, would lose the first.
    tarefa("noFim", "OS1", QDateTime(fim, QTime(23, 30)));
    tarefa("depois", "OS1", QDateTime(fim.addDays(1), QTime(0, 10)));
    tarefa("semEmpresa", "semEmpresa", QDateTime(fim, QTime(8, 0)), kTarefaPendente, kNulo);
    tarefa("vazia", "vazia", QDateTime(fim, QTime(8, 0)), kTarefaPendente, "");
    tarefa("outra", "outra", QDateTime(fim, QTime(8, 0)), kTarefaPendente, "E2");
    tarefa("feita", "feita", QDateTime(fim, QTime(8, 0)), kTarefaConcluida, "E1", "p2");
    os("OS1", QDateTime(fim, QTime(8, 0)));
    // No status is set and the finished task is still left out, so the filter's default is the
    // pending ones.
    FiltroTarefas f{.inicio = QDate(2026, 3, 1), .fim = fim, .empresaId = "E1"};
    // Rows of the same start come in any order.
    EXPECT_EQ(ordenados(ids(consultaTarefas(f))), (QStringList{"noFim", "semEmpresa", "vazia"}));
    // The match is on the client of the order, p2 on OS1, not on the person responsible, who is p1
    // for that task. Tasks without an order drop out.
    f.pessoaid = "p2";
    EXPECT_EQ(ids(consultaTarefas(f), "clientenome"), QStringList{"BRUNO"});
    f.pessoaid.clear();
    f.status = kTarefaConcluida;
    f.responsavelid = "p2";
    EXPECT_EQ(ids(consultaTarefas(f), "statusnome"), QStringList{"Concluída"});
    // The finished task belongs to p2, so status and responsible person must both match for a row
    // to be listed.
    f.responsavelid = "p1";
    EXPECT_TRUE(ids(consultaTarefas(f)).isEmpty());
}

// An order reserves four distinct document ids; the closing is blocked by a pending task and
// by an open document (in the order sale, purchase...), not by a cancelled task nor by a
// document never stored or finalised.
TEST_F(Servicos, EncerramentoDaOrdem)
{
    const QVariantMap v = valoresNovaOs({.pessoaid = "p2"}, "E1", "u1", QDateTime::currentDateTime());
    // A set drops repeated values, so four entries mean that no two documents share an id.
    QSet<QString> docs;
    for (const char* c : {"vendaid", "compraid", "producaoid", "consumoid"}) docs.insert(v.value(c).toString());
    EXPECT_EQ(docs.size(), 4);
    EXPECT_EQ(v.value("funcionarioid"), "u1");

    const QHash<DocumentoOs, QString> ids{{DocumentoOs::Venda, "V"}, {DocumentoOs::Compra, "C"},
                                          {DocumentoOs::Producao, "P"}, {DocumentoOs::Saida, "S"}};
    using M = BloqueioEncerramento::Motivo;
    // None of the four ids has a row in "comercios" yet. A reserved id alone does not block the
    // closing.
    EXPECT_EQ(bloqueioEncerramentoOs(banco(), "OS1", ids).motivo, M::Nenhum);
    tarefa("T1", "OS1", QDateTime::currentDateTime(), kTarefaCancelada);
    EXPECT_EQ(bloqueioEncerramentoOs(banco(), "OS1", ids).motivo, M::Nenhum);
    tarefa("T2", "OS1", QDateTime::currentDateTime(), kTarefaPendente);
    EXPECT_EQ(bloqueioEncerramentoOs(banco(), "OS1", ids).motivo, M::TarefaPendente);
    // Finishes both tasks, because a pending one is reported before the documents are looked at.
    executarSQL(banco(), "UPDATE \"tarefas\" SET \"status\" = 1");
    // Status 0 is an open document and 1 a finalised one. The purchase is open and the sale is
    // not, so the purchase is named although the sale comes first in the order.
    executarSQL(banco(), "INSERT INTO \"comercios\" (\"id\", \"tipo\", \"status\") VALUES ('C', 1, 0)");
    executarSQL(banco(), "INSERT INTO \"comercios\" (\"id\", \"tipo\", \"status\") VALUES ('V', 0, 1)");
    BloqueioEncerramento b = bloqueioEncerramentoOs(banco(), "OS1", ids);
    EXPECT_EQ(b.motivo, M::DocumentoAberto);
    EXPECT_EQ(b.documento, DocumentoOs::Compra);
    EXPECT_TRUE(b.mensagem.startsWith("Existe 1 Compra aberta para esta Ordem de Serviço. \r\r"));
    // Now both are open, and the sale is the one reported.
    executarSQL(banco(), "UPDATE \"comercios\" SET \"status\" = 0 WHERE \"id\" = 'V'");
    EXPECT_EQ(bloqueioEncerramentoOs(banco(), "OS1", ids).documento, DocumentoOs::Venda);
    executarSQL(banco(), "UPDATE \"comercios\" SET \"status\" = -1");
    EXPECT_EQ(bloqueioEncerramentoOs(banco(), "OS1", ids).motivo, M::Nenhum);
}

// "Concluída" keeps an actual end already there and fills a missing one; "Pendente" keeps it;
// a task gone is told apart.
TEST_F(Servicos, MarcarTarefaDaOrdem)
{
    const QDateTime antes(QDate(2026, 1, 5), QTime(10, 0));
    const QDateTime agora(QDate(2026, 3, 1), QTime(12, 0));
    tarefa("T1", "OS1", antes);
    // The update has no WHERE and must run before T2 is planted: T1 alone receives an earlier
    // actual end, and T2 starts without one. It also marks T1 as synchronised, so the later 0
    // comes from marcarTarefaOs.
    executarSQL(banco(), "UPDATE \"tarefas\" SET \"conclusaoefetiva\" = ?, \"sincronizado\" = 1", {antes});
    tarefa("T2", "OS1", antes);
    EXPECT_EQ(marcarTarefaOs(banco(), "T1", true, agora), ResultadoTarefaOs::Gravada);
    EXPECT_EQ(marcarTarefaOs(banco(), "T2", true, agora), ResultadoTarefaOs::Gravada);
    EXPECT_EQ(valorSQL(banco(), "SELECT \"conclusaoefetiva\" FROM \"tarefas\" WHERE \"id\" = 'T1'").toDateTime(), antes);
    EXPECT_EQ(valorSQL(banco(), "SELECT \"conclusaoefetiva\" FROM \"tarefas\" WHERE \"id\" = 'T2'").toDateTime(), agora);
    EXPECT_EQ(marcarTarefaOs(banco(), "T2", false, agora), ResultadoTarefaOs::Gravada);
    // T2 is pending again, so the single row counted is T1, finished and stamped for upload.
    EXPECT_EQ(valorSQL(banco(), "SELECT COUNT(*) FROM \"tarefas\" WHERE \"status\" = 1 AND \"sincronizado\" = 0").toInt(), 1);
    EXPECT_EQ(valorSQL(banco(), "SELECT \"conclusaoefetiva\" FROM \"tarefas\" WHERE \"id\" = 'T2'").toDateTime(), agora);
    EXPECT_EQ(marcarTarefaOs(banco(), "sumiu", true, agora), ResultadoTarefaOs::NaoLocalizada);
}

// The statement and the entries search of an order: its own entries and those of its
// documents, without the cancelled and removed ones; the settled amount of a receivable.
TEST_F(Servicos, ExtratoDaOrdem)
{
    // Each row covers one way in or out: by order, by document, cancelled, removed, or belonging
    // to another order. The last one settles "proprio" with 40 and has neither order nor document.
    lancamento("proprio", "OS1", kNulo);
    lancamento("venda", kNulo, "V");
    lancamento("cancelado", "OS1", kNulo, -1);
    lancamento("removido", kNulo, "V", -2);
    lancamento("alheio", "OS2", "X");
    lancamento("quitacao", kNulo, kNulo, 1, "proprio", 40);
    // The empty document id stands for a document the order lacks; it must not bring in further
    // rows.
    QStringList extrato = ids(consultaExtratoOs("OS1", {"V", "C", ""}));
    extrato.sort();
    EXPECT_EQ(extrato, (QStringList{"proprio", "venda"}));
    // The settlement is not listed as a row of its own but appears as the 40 settled on "proprio".
    // With no documents given, the order's own entry is still found.
    EXPECT_EQ(ids(consultaExtratoOs("OS1", {}), "valorquitado").value(0).toDouble(), 40);

    // The general entries search must pick the same rows as the statement when given the order and
    // its documents. The entries fall due outside March and are still found.
    FiltroLancamentos f{.inicio = QDate(2026, 3, 1), .fim = QDate(2026, 3, 31)};
    f.osid = "OS1";
    f.osDocumentos = {"V", "C"};
    QStringList busca = ids(consultaLancamentos(f));
    busca.sort();
    EXPECT_EQ(busca, (QStringList{"proprio", "venda"}));
}

// The order search: whole days, the shared orders under every company, the status choice
// ("Todas" lists removed orders too), the creator and a description typed with a "%".
TEST_F(Servicos, PesquisaDeOrdens)
{
    const QDate fim(2026, 3, 31);
    // The limits are tight here: 23:59:30 on the last day is in and exactly 00:00 of the next day
    // is out, so the end must be compared as "before the next day".
    os("noFim", QDateTime(fim, QTime(23, 59, 30)));
    os("depois", QDateTime(fim.addDays(1), QTime(0, 0)));
    os("semEmpresa", QDateTime(fim, QTime(8, 0)), kOsAberta, kNulo);
    os("vazia", QDateTime(fim, QTime(8, 0)), kOsAberta, "");
    os("outra", QDateTime(fim, QTime(8, 0)), kOsAberta, "E2");
    os("excluida", QDateTime(fim, QTime(7, 0)), kOsExcluida);
    os("deOutro", QDateTime(fim, QTime(6, 0)), kOsAberta, "E1", "p1", "f2", "Troca 50% off");
    FiltroOs f{.inicio = QDate(2026, 3, 1), .fim = fim, .empresaId = "E1", .status = kOsAberta};
    EXPECT_EQ(ordenados(ids(consultaOs(f))), (QStringList{"deOutro", "noFim", "semEmpresa", "vazia"}));
    // An empty status means no filter on it. The removed order joins the four open ones, making
    // five, while the other company's order and the later one stay out.
    f.status.reset();
    EXPECT_EQ(ids(consultaOs(f)).size(), 5);
    f.funcionarioid = "f1";
    EXPECT_FALSE(ids(consultaOs(f)).contains("deOutro"));
    f.funcionarioid.clear();
    f.texto = "50%";
    // The "%" is searched as a plain character. As a LIKE wildcard, "5%" below would also match
    // "Troca 50% off"; taken literally it does not, because a 0 follows the 5.
    EXPECT_EQ(ids(consultaOs(f)), QStringList{"deOutro"});
    f.texto = "5%";
    EXPECT_TRUE(ids(consultaOs(f)).isEmpty());
    f.texto.clear();
    // The text has to be cleared first, as the filters add up. Every other order has p2 as client,
    // so ANA's comes back alone.
    f.pessoaid = "p1";
    EXPECT_EQ(ids(consultaOs(f), "pessoanome"), QStringList{"ANA"});
}
