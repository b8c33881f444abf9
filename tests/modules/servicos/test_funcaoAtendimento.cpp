/*
 * Checks tickets and appointments against an embedded database: the order of the save's checks,
 * the notes kept for a ticket, the two searches, and the order and task born from a confirmed
 * appointment. Helpers write rows directly, so a search test controls each date, company and
 * status, and coluna runs a built query and returns one column in the query's own order. Dates are
 * fixed, except for the blank note that is refused, which makes the expected texts and period
 * limits exact.
 */
#include "core/data/conexao/uBanco.h"
#include "modules/servicos/agenda/funcaoAgendamentos.h"
#include "modules/servicos/atendimentos/funcaoChamados.h"
#include "modules/servicos/os/funcaoOs.h"
#include "modules/servicos/tarefas/funcaoTarefas.h"
#include "support/bancoTeste.h"
#include "support/fixtures.h"
#include "support/tabelasDeTeste.h"

#include <QSqlQuery>

namespace {
// A text null, bound as SQL NULL. It is kept apart from an empty text because the ticket search
// must treat both as having no company.
const QVariant kNulo{QMetaType(QMetaType::QString)};

// Creates only the tables these tests read or write, with three people and one department, d1,
// whose names the searches and the history have to show.
class Atendimento : public BancoEmbutidoFixture
{
protected:
    void SetUp() override
    {
        BancoEmbutidoFixture::SetUp();
        criarTabelasTeste(banco(), {"chamados", "chamadoshistoricos", "agendamentos", "os", "tarefas", "pessoas",
                                    "grupos", "empresas", "itens", "locais", "imoveis"});
        for (const auto& [id, nome] : {std::pair{"p1", "ANA"}, {"p2", "BRUNO"}, {"p3", "CAIO"}})
            executarSQL(banco(), "INSERT INTO \"pessoas\" (\"id\", \"nome\") VALUES (?, ?)", {id, nome});
        executarSQL(banco(), "INSERT INTO \"grupos\" (\"id\", \"nome\", \"tipo\") VALUES ('d1', 'SUPORTE', 1)");
    }
    // The defaults describe an open ticket of company E1 requested by CAIO. The responsible person
    // has no default, so each row says who answers for it, or passes null.
    void chamado(const QString& id, const QDateTime& abertura, const QVariant& responsavel,
                 const QVariant& departamento = kNulo, int status = kChamadoAberto, const QVariant& empresa = "E1",
                 const QString& solicitante = "p3")
    {
        executarSQL(banco(),
                    "INSERT INTO \"chamados\" (\"id\", \"empresaid\", \"abertura\", \"solicitanteid\", "
                    "\"responsavelid\", \"departamentoid\", \"status\") VALUES (?, ?, ?, ?, ?, ?, ?)",
                    {id, empresa, abertura, solicitante, responsavel, departamento, status});
    }
    // Each appointment lasts 3600 seconds, one hour, with ANA as responsible and BRUNO as client,
    // so a test on people can tell the two roles apart.
    void agendamento(const QString& id, const QDateTime& inicio, int status = kAgendamentoPendente,
                     const QString& empresa = "E1", const QString& descricao = "Banho e tosa")
    {
        executarSQL(banco(),
                    "INSERT INTO \"agendamentos\" (\"id\", \"empresaid\", \"responsavelid\", \"usuarioid\", "
                    "\"datainicial\", \"datafinal\", \"descricao\", \"status\") VALUES (?, ?, 'p1', 'p2', ?, ?, ?, ?)",
                    {id, empresa, inicio, inicio.addSecs(3600), descricao, status});
    }
    // Returns the named column row by row without sorting, so a caller can check the order of the
    // search or sort the list itself.
    QStringList coluna(const ConsultaSQL& c, const QString& nome = "id")
    {
        QSqlQuery q(banco());
        q.prepare(c.texto);
        for (const QVariant& v : c.valores) q.addBindValue(v);
        // EXPECT is used because ASSERT cannot return from a function that gives a value. A failed
        // query is reported and yields an empty list.
        EXPECT_TRUE(q.exec()) << c.texto.toStdString();
        QStringList r;
        while (q.next()) r << q.value(nome).toString();
        return r;
    }
    // Stores a note for ticket C1 and stops on failure with the error text. No ticket row is
    // created for C1, so the notes are tested on their own.
    void nota(const PartesChamado& p, const QString& texto, const QDateTime& quando)
    {
        QString erro;
        ASSERT_TRUE(registrarNotaChamado(banco(), "C1", p, texto, "func", quando, &erro)) << erro.toStdString();
    }
};
}

// The save's checks come in their order: opening, requester, then a responsible person or
// department (either one is enough).
TEST_F(Atendimento, ValidacaoDoChamado)
{
    const QDateTime agora(QDate(2026, 5, 4), QTime(8, 0));
    // Each refused row has the fields before its gap filled. The second one names p1 but no
    // requester, which shows that the requester is checked before the responsible person.
    const struct
    {
        QVariant abertura;
        QString solicitante, responsavel, departamento;
        CampoChamado campo;
    } casos[] = {{QVariant(), "", "", "", CampoChamado::Abertura},
                 {agora, "", "p1", "", CampoChamado::Solicitante},
                 {agora, "p3", "", "", CampoChamado::Responsavel},
                 {agora, "p3", "p1", "", CampoChamado::Nenhum},
                 {agora, "p3", "", "d1", CampoChamado::Nenhum}};
    for (const auto& c : casos)
        EXPECT_EQ(validarChamado(c.abertura, c.solicitante, c.responsavel, c.departamento).campo, c.campo);
    // A new ticket starts open, with the signed-in user as its requester.
    const QVariantMap novo = valoresNovoChamado("E1", "func", agora);
    EXPECT_EQ(novo.value("solicitanteid"), "func");
    EXPECT_EQ(novo.value("status"), kChamadoAberto);
    EXPECT_EQ(rotuloStatusChamado(kChamadoEncerrado), "ENCERRADO");
    EXPECT_EQ(rotuloStatusChamado(kChamadoExcluido), "CANCELADO");
}

// Each note keeps the people and department of its moment and the history shows their names,
// newest first; a blank note is never stored; without notes the history says so.
TEST_F(Atendimento, NotasGuardamOMomentoEMostramNomes)
{
    QList<NotaChamado> notas;
    // Having no notes is a successful read with an empty list, not an error.
    ASSERT_TRUE(lerNotasChamado(banco(), "C1", &notas));
    EXPECT_EQ(textoHistoricoChamado(notas), "- Sem históricos anteriores!");

    // The spaces around the text are there to be trimmed: both the history and the query further
    // down expect \"Impressora sem papel\". The empty department must become NULL.
    nota({"E1", "p3", "p1", ""}, "  Impressora sem papel  ", QDateTime(QDate(2026, 5, 4), QTime(8, 10, 5)));
    nota({"E1", "p3", "p2", "d1"}, "Repassado ao suporte", QDateTime(QDate(2026, 5, 4), QTime(9, 0, 0)));
    QString erro;
    // A text of only spaces and a line break counts as blank. The call returns false, and the
    // count below stays at two.
    EXPECT_FALSE(registrarNotaChamado(banco(), "C1", {"E1", "p3", "p2", "d1"}, " \n ", "func",
                                      QDateTime::currentDateTime(), &erro));
    EXPECT_EQ(valorSQL(banco(), "SELECT COUNT(*) FROM \"chamadoshistoricos\"").toInt(), 2);
    // Both notes must be marked as not yet synchronised and carry an update time.
    EXPECT_EQ(valorSQL(banco(), "SELECT COUNT(*) FROM \"chamadoshistoricos\" WHERE \"sincronizado\" = 0 AND "
                                "\"dataupdate\" IS NOT NULL AND \"funcionarioid\" = 'func' AND \"empresaid\" = 'E1'")
                  .toInt(),
              2);
    EXPECT_TRUE(valorSQL(banco(), "SELECT \"departamentoid\" FROM \"chamadoshistoricos\" WHERE \"descricao\" = "
                                  "'Impressora sem papel'")
                    .isNull());

    ASSERT_TRUE(lerNotasChamado(banco(), "C1", &notas));
    // The older note still names ANA although the later one passed the ticket to BRUNO. A note
    // without a department keeps the caption, with nothing after it.
    EXPECT_EQ(textoHistoricoChamado(notas),
              "04/05/2026 09:00:00 | Solicitante: CAIO | Responsável: BRUNO | Departamento: SUPORTE\n"
              "Repassado ao suporte\n"
              "04/05/2026 08:10:05 | Solicitante: CAIO | Responsável: ANA | Departamento: \n"
              "Impressora sem papel");
}

// The search: the opening period by whole days, the company's tickets and those without a
// company, one status at a time (removed never), and the responsible filter leaves out the
// tickets that only name a department.
TEST_F(Atendimento, PesquisaDeChamados)
{
    const QDate dia(2026, 5, 4);
    // The last second of the day belongs to the period; \"depois\", opened one second past
    // midnight, does not.
    chamado("meu", QDateTime(dia, QTime(23, 59, 59)), "p1");
    // One ticket has a null company and the next an empty one. Both must be listed under E1.
    chamado("semEmpresa", QDateTime(dia, QTime(8, 0)), "p1", kNulo, kChamadoAberto, kNulo);
    chamado("vazia", QDateTime(dia, QTime(8, 0)), "p1", kNulo, kChamadoAberto, "");
    chamado("outraEmpresa", QDateTime(dia, QTime(8, 0)), "p1", kNulo, kChamadoAberto, "E2");
    chamado("departamento", QDateTime(dia, QTime(9, 0)), kNulo, "d1");
    chamado("depois", QDateTime(dia.addDays(1), QTime(0, 0, 1)), "p1");
    chamado("fechado", QDateTime(dia, QTime(9, 0)), "p1", kNulo, kChamadoEncerrado);
    chamado("cancelado", QDateTime(dia, QTime(9, 0)), "p1", kNulo, kChamadoCancelado);
    chamado("removido", QDateTime(dia, QTime(9, 0)), "p1", kNulo, kChamadoExcluido);

    // The status is left at its default, which lists open tickets only: the closed and cancelled
    // ones stay out until they are asked for.
    FiltroChamados f;
    f.inicio = dia;
    f.fim = dia;
    f.empresaId = "E1";
    QStringList todos = coluna(consultaChamados(f));
    // Two tickets share the opening time of 08:00, so the ids are sorted before they are compared.
    todos.sort();
    EXPECT_EQ(todos, QStringList({"departamento", "meu", "semEmpresa", "vazia"}));
    // Here the order is the query's own: 23:59:59, then 09:00 with SUPORTE, then the two at 08:00.
    // Tickets without a department stay in the list with an empty name.
    EXPECT_EQ(coluna(consultaChamados(f), "departamentonome"), QStringList({"", "SUPORTE", "", ""}));
    f.responsavelid = "p1";
    EXPECT_FALSE(coluna(consultaChamados(f)).contains("departamento"));
    // Cleared before the department is set, because the filters add up and no ticket here has
    // both.
    f.responsavelid.clear();
    f.departamentoid = "d1";
    EXPECT_EQ(coluna(consultaChamados(f)), QStringList({"departamento"}));
    f.departamentoid.clear();
    f.status = kChamadoEncerrado;
    EXPECT_EQ(coluna(consultaChamados(f)), QStringList({"fechado"}));
    f.status = kChamadoCancelado;
    EXPECT_EQ(coluna(consultaChamados(f)), QStringList({"cancelado"}));
}

// The appointment search: whole days of the start, only the company's, "Todos" with the
// cancelled but never the removed, the description typed, an unknown status named.
TEST_F(Atendimento, PesquisaDeAgendamentos)
{
    const QDate dia(2026, 6, 10);
    agendamento("ultimo", QDateTime(dia, QTime(23, 59, 59)));
    agendamento("seguinte", QDateTime(dia.addDays(1), QTime(0, 0, 1)));
    agendamento("outra", QDateTime(dia, QTime(10, 0)), kAgendamentoPendente, "E2");
    agendamento("cancelado", QDateTime(dia, QTime(11, 0)), kAgendamentoCancelado);
    agendamento("removido", QDateTime(dia, QTime(12, 0)), kAgendamentoExcluido);
    // Status 7 matches no known status. The row must still be listed, under the name Desconhecido.
    agendamento("estranho", QDateTime(dia, QTime(9, 0)), 7, "E1", "Consulta 100%");

    FiltroAgendamentos f;
    f.inicio = dia;
    f.fim = dia;
    f.empresaId = "E1";
    // Not sorted, so this also fixes the order, latest start first: 23:59:59, 11:00, 09:00. With
    // no status set, the cancelled one is included and the removed one is not.
    EXPECT_EQ(coluna(consultaAgendamentos(f)), QStringList({"ultimo", "cancelado", "estranho"}));
    EXPECT_EQ(coluna(consultaAgendamentos(f), "statusnome"), QStringList({"Pendente", "Cancelado", "Desconhecido"}));
    EXPECT_EQ(coluna(consultaAgendamentos(f), "responsavelnome").first(), "ANA");
    EXPECT_EQ(coluna(consultaAgendamentos(f), "clientenome").first(), "BRUNO");
    // The typed text holds a %, which is a wildcard in SQL LIKE; the only row expected is the one
    // with \"100%\" in its description.
    f.texto = "100%";
    EXPECT_EQ(coluna(consultaAgendamentos(f)), QStringList({"estranho"}));
    f.texto.clear();
    f.status = kAgendamentoCancelado;
    EXPECT_EQ(coluna(consultaAgendamentos(f)), QStringList({"cancelado"}));
    // The status is optional: reset means no choice, which is different from choosing a status
    // whose value is 0.
    f.status.reset();
    // BRUNO is the client of these appointments and never the responsible person, so the list must
    // be empty.
    f.responsavelid = "p2";
    EXPECT_TRUE(coluna(consultaAgendamentos(f)).isEmpty());
}

// Confirming gives the appointment its order and task under its own id, in the caller's
// transaction: a later failure of the transaction leaves neither; a second confirmation
// leaves the rows stored before as they are.
TEST_F(Atendimento, OrdemETarefaDoAgendamento)
{
    // In this record p1 becomes the responsible person of the task and p2 the person of the order,
    // as the checks below show.
    const AgendamentoConfirmado a{"A1", "E1", "p1", "p2", "Banho e tosa"};
    const QDateTime agora(QDate(2026, 6, 10), QTime(9, 0));
    QString erro;
    // One attempt only, so the block runs once. It creates both rows and then returns false, which
    // must undo them together with the rest of the transaction.
    EXPECT_FALSE(Transacao{.tentativas = 1}.executar(banco(), [&](QSqlDatabase& db, QString* e) {
        if (!criarOsETarefaDoAgendamento(db, a, "func", agora, e)) return false;
        *e = "falha depois";
        return false;
    }, &erro));
    // Counts cannot be negative, so a sum of 0 means that both tables are empty.
    EXPECT_EQ(valorSQL(banco(), "SELECT COUNT(*) FROM \"os\"").toInt() +
                  valorSQL(banco(), "SELECT COUNT(*) FROM \"tarefas\"").toInt(),
              0);

    ASSERT_TRUE(Transacao{.tentativas = 1}.executar(banco(), [&](QSqlDatabase& db, QString* e) {
        return criarOsETarefaDoAgendamento(db, a, "func", agora, e);
    }, &erro)) << erro.toStdString();
    // The columns are joined into one text to be compared at once. A NULL in one of them would
    // make the whole text NULL and fail the check.
    EXPECT_EQ(valorSQL(banco(), "SELECT \"pessoaid\" || '/' || \"descricao\" || '/' || \"funcionarioid\" || '/' || "
                                "\"status\" FROM \"os\" WHERE \"id\" = 'A1'")
                  .toString(),
              "p2/Banho e tosa/func/0");
    EXPECT_FALSE(valorSQL(banco(), "SELECT \"vendaid\" FROM \"os\" WHERE \"id\" = 'A1'").toString().isEmpty());
    // The task has the id of the appointment and points to the order by that same id, A1.
    EXPECT_EQ(valorSQL(banco(), "SELECT \"osid\" || '/' || \"responsavelid\" || '/' || \"descricao\" FROM \"tarefas\" "
                                "WHERE \"id\" = 'A1'")
                  .toString(),
              "A1/p1/Banho e tosa");

    // Stands for an edit made after the first confirmation. The second one must succeed and still
    // leave \"Mudada\" in place.
    executarSQL(banco(), "UPDATE \"os\" SET \"descricao\" = 'Mudada' WHERE \"id\" = 'A1'");
    ASSERT_TRUE(Transacao{.tentativas = 1}.executar(banco(), [&](QSqlDatabase& db, QString* e) {
        return criarOsETarefaDoAgendamento(db, a, "func", agora, e);
    }));
    EXPECT_EQ(valorSQL(banco(), "SELECT \"descricao\" FROM \"os\" WHERE \"id\" = 'A1'").toString(), "Mudada");
    EXPECT_EQ(valorSQL(banco(), "SELECT COUNT(*) FROM \"tarefas\"").toInt(), 1);
}

// The appointment's checks in their order; an end before the start is accepted.
TEST_F(Atendimento, ValidacaoDoAgendamento)
{
    const QDateTime inicio(QDate(2026, 6, 10), QTime(9, 0));
    // The first row lacks everything and has a blank description, so it shows which check comes
    // first. A status of 0 is a valid value; only the null one is refused.
    const struct
    {
        QString descricao;
        QVariant inicial, final, status;
        CampoAgendamento campo;
    } casos[] = {{" ", QVariant(), QVariant(), QVariant(), CampoAgendamento::Descricao},
                 {"x", QVariant(), inicio, 0, CampoAgendamento::DataInicial},
                 {"x", inicio, QVariant(), 0, CampoAgendamento::DataFinal},
                 {"x", inicio, inicio, QVariant(), CampoAgendamento::Status},
                 {"x", inicio, inicio.addDays(-1), 0, CampoAgendamento::Nenhum}};
    for (const auto& c : casos) EXPECT_EQ(validarAgendamento(c.descricao, c.inicial, c.final, c.status).campo, c.campo);
    // Without a chosen person the signed-in user becomes responsible; a chosen one is kept.
    EXPECT_EQ(valoresNovoAgendamento("", "func", "E1").value("responsavelid"), "func");
    EXPECT_EQ(valoresNovoAgendamento("p1", "func", "E1").value("responsavelid"), "p1");
}
