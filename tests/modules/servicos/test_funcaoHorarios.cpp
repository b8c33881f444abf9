/*
 * Checks the rules, searches and writes of weekly slots and of the boards that hold them. Cases
 * that need no data call the rule functions directly; the others run on an embedded database whose
 * tables the two fixtures create in SetUp. Rows are planted with plain SQL, then the functions
 * under test either write to the same connection or return a ConsultaSQL, a text with its values
 * in order, which a helper prepares, binds and runs. Results are compared as short strings or
 * counts, so a change in row order, filter or stamping shows up directly.
 */
#include "modules/servicos/atendimentos/funcaoHorarios.h"
#include "modules/servicos/atendimentos/funcaoHorariosGerar.h"
#include "modules/servicos/atendimentos/funcaoHorariosQuadros.h"
#include "support/bancoTeste.h"
#include "support/fixtures.h"
#include "support/tabelasDeTeste.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace {
// Binds as SQL NULL, which the tests keep apart from an empty text: a slot without a person has
// NULL, and a shared board may have NULL or "" as its company.
const QVariant kNulo{QMetaType(QMetaType::QString)};

class Horarios : public BancoEmbutidoFixture
{
protected:
    // The base step has to come first, since the lines after it already work on banco(). The two
    // people exist so that the slot listing has names to show for p1 and p2.
    void SetUp() override
    {
        BancoEmbutidoFixture::SetUp();
        criarTabelasTeste(banco(), {"horarios", "horariosquadros", "pessoas"});
        executarSQL(banco(), "INSERT INTO \"pessoas\" (\"id\", \"nome\") VALUES ('p1', 'ANA')");
        executarSQL(banco(), "INSERT INTO \"pessoas\" (\"id\", \"nome\") VALUES ('p2', 'DR. BRUNO')");
    }
    // Writes a slot without going through validation, so a test can plant a deleted slot or a time
    // such as "8:00". The defaults give a free, live slot already marked as synchronised; a later
    // 0 in that column therefore comes from the function under test.
    void horario(const QString& id, const QString& dia, const QString& hora, const QString& quadro = "Q1",
                 int status = 1, const QVariant& usuario = kNulo, const QVariant& prestador = kNulo)
    {
        executarSQL(banco(),
                    "INSERT INTO \"horarios\" (\"id\", \"quadroid\", \"empresaid\", \"semanadia\", \"hora\", \"status\", "
                    "\"usuarioid\", \"prestadorid\", \"sincronizado\") VALUES (?, ?, 'E1', ?, ?, ?, ?, ?, 1)",
                    {id, quadro, dia, hora, status, usuario, prestador});
    }
    // The listed rows as "id hora usuarionome/prestadornome".
    QStringList listar(const ConsultaSQL& c)
    {
        QSqlQuery q(banco());
        q.prepare(c.texto);
        // The values are positional, so they must be bound in the order in which the query text
        // holds its question marks.
        for (const QVariant& v : c.valores) q.addBindValue(v);
        EXPECT_TRUE(q.exec()) << c.texto.toStdString();
        QStringList r;
        while (q.next()) {
            QString l = q.value("id").toString();
            // indexOf gives -1 for a column the query does not return, so the helper leaves that
            // part out. A NULL name reads as empty text: a free slot at nine comes out as "a 09:00
            // /".
            if (q.record().indexOf("hora") >= 0) l += " " + q.value("hora").toString();
            if (q.record().indexOf("usuarionome") >= 0)
                l += " " + q.value("usuarionome").toString() + "/" + q.value("prestadornome").toString();
            r << l;
        }
        return r;
    }
    // The column name is joined into the text because SQL cannot bind identifiers. NULL and ""
    // both come back as an empty string here, so tests that must see a NULL call valorSQL and
    // isNull instead.
    QString coluna(const QString& id, const QString& c)
    {
        return valorSQL(banco(), "SELECT \"" + c + "\" FROM \"horarios\" WHERE \"id\" = ?", {id}).toString();
    }
    GeracaoHorarios geracao(QList<int> dias, QStringList horas, int vagas)
    {
        return GeracaoHorarios{"Q1", "E1", std::move(dias), std::move(horas), vagas};
    }
    // Counts the rows of a board whatever their status, so deleted slots would be included.
    int contar(const QString& quadro = "Q1")
    {
        return valorSQL(banco(), "SELECT COUNT(*) FROM \"horarios\" WHERE \"quadroid\" = ?", {quadro}).toInt();
    }
};
}

// The shift a board opens on, the weekday's place, and the only time form the text ranges find.
TEST(HorariosRegras, TurnoDiaEHora)
{
    // The cases sit on both sides of each limit: 11:59 and 12:00, then 18:00 and 18:01. Noon opens
    // the afternoon here, although the morning listing is the one that holds the 12:00 slot.
    const struct { QTime hora; Turno turno; } turnos[] = {
        {QTime(0, 0), Turno::Manha},  {QTime(11, 59), Turno::Manha}, {QTime(12, 0), Turno::Tarde},
        {QTime(14, 35), Turno::Tarde}, {QTime(18, 0), Turno::Tarde}, {QTime(18, 1), Turno::Noite},
        {QTime(23, 59), Turno::Noite},
    };
    for (const auto& c : turnos) EXPECT_EQ(turnoDaHora(c.hora), c.turno) << c.hora.toString().toStdString();

    // This index starts at 0 on Sunday and matches the positions of diasDaSemana(), where 2 is
    // "Terça". The weekday of a slot runs from 1 to 7, so the two numbers are not interchangeable.
    EXPECT_EQ(indiceDiaDaSemana(QDate(2026, 12, 13)), 0); // a Sunday
    EXPECT_EQ(indiceDiaDaSemana(QDate(2026, 12, 14)), 1);
    EXPECT_EQ(indiceDiaDaSemana(QDate(2026, 12, 19)), 6); // a Saturday
    EXPECT_EQ(diasDaSemana().at(2), "Terça");

    for (const char* h : {"00:00", "08:00", "12:30", "23:59"}) EXPECT_TRUE(horaValida(h)) << h;
    // Compared as text, "8:00" sorts after "23:30" because '8' is greater than '2'. Hence the
    // strict two digits, colon, two digits, with no blanks around them.
    for (const char* h : {"8:00", "08:0", "0800", "24:00", "08:60", " 08:00", "08:00 ", "", "ab:cd"})
        EXPECT_FALSE(horaValida(h)) << h;

    // A slot by hand needs a weekday, then a time of that form.
    EXPECT_EQ(validarHorario("", "08:00").campo, CampoHorario::DiaDaSemana);
    EXPECT_EQ(validarHorario("", "08:00").mensagem, "Informe um dia da semana");
    EXPECT_EQ(validarHorario("8", "08:00").campo, CampoHorario::DiaDaSemana);
    EXPECT_EQ(validarHorario("2", "8:00").campo, CampoHorario::Hora);
    EXPECT_FALSE(validarHorario("7", "23:30").recusada());
}

// Each shift lists its own range, bounds included: 12:00 is morning, 18:00 afternoon, 18:30 night;
// vacancies at one time in id order with the booked names; other days, boards and deleted
// slots are left out, and a time typed without its leading zero lies outside every shift.
TEST_F(Horarios, ListaDoDiaEDoTurno)
{
    // The three slots at 09:00 go in as c, a, b, so the expected a, b, c proves the sort by id.
    // They also cover no names, the person alone, and both names.
    horario("c", "2", "09:00", "Q1", 1, "p1", "p2");
    horario("a", "2", "09:00");
    horario("b", "2", "09:00", "Q1", 1, "p1");
    horario("m", "2", "12:00");
    horario("t1", "2", "12:01");
    horario("t2", "2", "18:00");
    horario("n", "2", "18:30");
    horario("z", "2", "8:00");
    horario("x", "2", "10:00", "Q1", -1);
    horario("o", "3", "10:00");
    horario("q", "2", "10:00", "Q2");

    EXPECT_EQ(listar(consultaHorarios("Q1", 2, Turno::Manha)),
              QStringList({"a 09:00 /", "b 09:00 ANA/", "c 09:00 ANA/DR. BRUNO", "m 12:00 /"}));
    EXPECT_EQ(listar(consultaHorarios("Q1", 2, Turno::Tarde)), QStringList({"t1 12:01 /", "t2 18:00 /"}));
    EXPECT_EQ(listar(consultaHorarios("Q1", 2, Turno::Noite)), QStringList({"n 18:30 /"}));
    // Eight live slots exist on day 2 of Q1, and seven are listed: four in the morning, two in the
    // afternoon and one at night. The missing one is "z", whose "8:00" is not found even when no
    // shift is chosen.
    EXPECT_EQ(listar(consultaHorarios("Q1", 2, Turno::Todos)).size(), 7);
    EXPECT_EQ(listar(consultaHorarios("Q1", 3, Turno::Todos)), QStringList({"o 10:00 /"}));
}

// A booking fills the person of a free slot, then its professional, and replaces the person of
// a slot that has both; each write is stamped. Freeing clears both; a slot no longer there is
// left alone without an error.
TEST_F(Horarios, MarcarELiberar)
{
    // The professional is chosen in one case out of the four: a person is there and the
    // professional is missing. An empty person comes first even when the professional is already
    // filled.
    const struct { const char* pessoa; const char* profissional; ColunaMarcacao coluna; } casos[] = {
        {"", "", ColunaMarcacao::Pessoa},
        {"p1", "", ColunaMarcacao::Profissional},
        {"p1", "p2", ColunaMarcacao::Pessoa},
        {"", "p2", ColunaMarcacao::Pessoa},
    };
    for (const auto& c : casos) EXPECT_EQ(colunaMarcacao(c.pessoa, c.profissional), c.coluna) << c.pessoa << c.profissional;

    horario("h1", "2", "08:00");
    EXPECT_EQ(marcarHorario(banco(), "h1", ColunaMarcacao::Pessoa, "p1"), ResultadoHorario::Gravado);
    EXPECT_EQ(coluna("h1", "sincronizado"), "0");
    EXPECT_FALSE(coluna("h1", "dataupdate").isEmpty());
    EXPECT_EQ(marcarHorario(banco(), "h1", ColunaMarcacao::Profissional, "p2"), ResultadoHorario::Gravado);
    // The slot is full at this point, so p3 takes the place of p1 while p2 stays as professional.
    // No row of "pessoas" has the id p3, and the booking is still written.
    EXPECT_EQ(marcarHorario(banco(), "h1", ColunaMarcacao::Pessoa, "p3"), ResultadoHorario::Gravado);
    EXPECT_EQ(coluna("h1", "usuarioid"), "p3");
    EXPECT_EQ(coluna("h1", "prestadorid"), "p2");

    // Marks the row as synchronised again; otherwise the 0 left by the bookings would hide a
    // liberarHorario that forgot to stamp.
    executarSQL(banco(), "UPDATE \"horarios\" SET \"sincronizado\" = 1");
    EXPECT_EQ(liberarHorario(banco(), "h1"), ResultadoHorario::Gravado);
    EXPECT_TRUE(valorSQL(banco(), "SELECT \"usuarioid\" FROM \"horarios\" WHERE \"id\" = 'h1'").isNull());
    EXPECT_TRUE(valorSQL(banco(), "SELECT \"prestadorid\" FROM \"horarios\" WHERE \"id\" = 'h1'").isNull());
    EXPECT_EQ(coluna("h1", "sincronizado"), "0");

    EXPECT_EQ(marcarHorario(banco(), "sumiu", ColunaMarcacao::Pessoa, "p1"), ResultadoHorario::Ausente);
    EXPECT_EQ(liberarHorario(banco(), "sumiu"), ResultadoHorario::Ausente);
    // Still one row: booking an id that is not there must not insert it.
    EXPECT_EQ(contar(), 1);
}

// The order of a run: pass, day from Sunday, time of day, whatever the ticking order.
TEST(HorariosGerar, OrdemDaGeracao)
{
    // Two times an hour over 24 hours give 48 entries, so position 24 is 24 / 2 = 12:00.
    const QStringList horas = horasDoGerador();
    ASSERT_EQ(horas.size(), 48);
    EXPECT_EQ(horas.first(), "00:00");
    EXPECT_EQ(horas.at(1), "00:30");
    EXPECT_EQ(horas.at(24), "12:00");
    EXPECT_EQ(horas.last(), "23:30");

    // Days and times are given in reverse on purpose. Two passes over two days and two times give
    // 2 x 2 x 2 = 8 slots, and the second pass starts only after day 4 of the first is done.
    const GeracaoHorarios g{"Q1", "E1", {4, 2}, {"08:30", "08:00"}, 2};
    const QList<VagaGerada> esperado = {{2, "08:00"}, {2, "08:30"}, {4, "08:00"}, {4, "08:30"},
                                        {2, "08:00"}, {2, "08:30"}, {4, "08:00"}, {4, "08:30"}};
    EXPECT_EQ(sequenciaHorarios(g), esperado);
}

// Every day, every half hour and ten vacancies write 3360 free rows of the board, stamped;
// the same run again adds as many; a run without days or times writes nothing and is no error.
TEST_F(Horarios, GeracaoCompleta)
{
    // A booked slot already at a place the run will fill; it must keep its person and raises the
    // total from 3360 to 3361.
    horario("antigo", "2", "08:00", "Q1", 1, "p1");
    EXPECT_EQ(gerarHorarios(banco(), geracao({1, 2, 3, 4, 5, 6, 7}, horasDoGerador(), 10)), 3360);
    EXPECT_EQ(contar(), 3361);
    EXPECT_EQ(valorSQL(banco(), "SELECT COUNT(*) FROM \"horarios\" WHERE \"quadroid\" = 'Q1' AND \"status\" = 1 "
                                "AND \"empresaid\" = 'E1' AND \"sincronizado\" = 0 AND \"dataupdate\" IS NOT NULL "
                                "AND \"usuarioid\" IS NULL AND \"prestadorid\" IS NULL AND \"obs\" IS NULL")
                  .toInt(),
              3360);
    // One slot per pass falls on day 4 at 12:30, so ten vacancies leave ten rows there.
    EXPECT_EQ(valorSQL(banco(), "SELECT COUNT(*) FROM \"horarios\" WHERE \"semanadia\" = '4' AND \"hora\" = '12:30'").toInt(), 10);
    EXPECT_EQ(coluna("antigo", "usuarioid"), "p1");

    EXPECT_EQ(gerarHorarios(banco(), geracao({2}, {"12:00", "18:30"}, 1)), 2);
    EXPECT_EQ(gerarHorarios(banco(), geracao({2}, {"12:00", "18:30"}, 1)), 2);
    // Ten from the full run plus one from each of the two short runs. Existing slots are not
    // looked up or skipped, so repeating a run adds vacancies.
    EXPECT_EQ(valorSQL(banco(), "SELECT COUNT(*) FROM \"horarios\" WHERE \"semanadia\" = '2' AND \"hora\" = '18:30'").toInt(), 12);

    // Zero means there was nothing to write; a refused or failed run returns -1, so callers must
    // tell the two apart.
    EXPECT_EQ(gerarHorarios(banco(), geracao({}, horasDoGerador(), 3)), 0);
    EXPECT_EQ(gerarHorarios(banco(), geracao({1, 2}, {}, 3)), 0);
    EXPECT_EQ(contar(), 3365);
}

// A run that cannot be made writes nothing; a failure on the last row takes the whole run back.
TEST_F(Horarios, GeracaoTudoOuNada)
{
    // Each case spoils a single field of an otherwise good run. Eleven vacancies are refused while
    // the full run passes with ten, and zero is refused too.
    const struct { GeracaoHorarios g; const char* motivo; } recusas[] = {
        {{"", "E1", {2}, {"08:00"}, 1}, "AVISO: INFORMAR O ID DO QUADRO"},
        {{"Q1", "E1", {8}, {"08:00"}, 1}, "Dia da semana inválido"},
        {{"Q1", "E1", {2}, {"8:00"}, 1}, "Hora inválida"},
        {{"Q1", "E1", {2}, {"08:00"}, 11}, "Número de vagas inválido"},
        {{"Q1", "E1", {2}, {"08:00"}, 0}, "Número de vagas inválido"},
    };
    for (const auto& r : recusas) {
        QString erro;
        EXPECT_EQ(gerarHorarios(banco(), r.g, &erro), -1);
        EXPECT_TRUE(erro.contains(r.motivo)) << erro.toStdString();
    }

    // The trigger makes the database itself refuse day 7 at 23:30. In the order of
    // sequenciaHorarios that is slot 7 x 48 = 336 of 672, so a run that kept its earlier rows
    // would leave plenty behind for the last count to find.
    executarSQL(banco(), "CREATE EXCEPTION e_horario_teste 'sem espaço'");
    executarSQL(banco(), "CREATE TRIGGER t_horario_teste FOR \"horarios\" BEFORE INSERT AS BEGIN "
                         "IF (NEW.\"semanadia\" = '7' AND NEW.\"hora\" = '23:30') THEN EXCEPTION e_horario_teste; END");
    QString erro;
    EXPECT_EQ(gerarHorarios(banco(), geracao({1, 2, 3, 4, 5, 6, 7}, horasDoGerador(), 2), &erro), -1);
    EXPECT_TRUE(erro.contains("sem espaço")) << erro.toStdString();
    EXPECT_EQ(valorSQL(banco(), "SELECT COUNT(*) FROM \"horarios\"").toInt(), 0);
}

namespace {
class Quadros : public BancoEmbutidoFixture
{
protected:
    void SetUp() override
    {
        BancoEmbutidoFixture::SetUp();
        criarTabelasTeste(banco(), {"horariosquadros"});
    }
    // The company is a QVariant so that a board can have an id, "" or NULL there; the dates are
    // the first and last day of validity.
    void quadro(const QString& id, const QString& nome, const QVariant& empresa, const QDate& ini, const QDate& fim,
                int status = 1, const QString& funcionario = "f1", const QString& descricao = QString())
    {
        executarSQL(banco(),
                    "INSERT INTO \"horariosquadros\" (\"id\", \"nome\", \"descricao\", \"empresaid\", \"datainicial\", "
                    "\"datafinal\", \"status\", \"funcionarioid\") VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                    {id, nome, descricao, empresa, ini, fim, status, funcionario});
    }
    // Keeps the rows in the order of the query, because the search test also checks the sort.
    QStringList ids(const FiltroQuadros& f)
    {
        const ConsultaSQL c = consultaQuadros(f);
        QSqlQuery q(banco());
        q.prepare(c.texto);
        for (const QVariant& v : c.valores) q.addBindValue(v);
        EXPECT_TRUE(q.exec()) << c.texto.toStdString();
        QStringList r;
        while (q.next()) r << q.value("id").toString();
        return r;
    }
};
}

// The boards valid on the reference day, last day included, of the company and the shared
// ones, by status, name or description, and creator; deleted boards never.
TEST_F(Quadros, PesquisaPorValidade)
{
    // A fixed day instead of today keeps the limits exact: one board ends on it, one ended the day
    // before, one starts the day after.
    const QDate ref(2026, 6, 15);
    quadro("vence-hoje", "B MANHÃ", "E1", ref.addDays(-30), ref);
    quadro("vencido", "C", "E1", ref.addDays(-30), ref.addDays(-1));
    quadro("futuro", "D", "E1", ref.addDays(1), ref.addDays(30));
    quadro("compartilhado", "A", kNulo, ref, ref);
    quadro("vazio", "AA", "", ref, ref, 1, "f2", "informática");
    quadro("outra", "E", "E2", ref, ref);
    quadro("inativo", "F", "E1", ref, ref, 0);
    quadro("excluido", "G", "E1", ref, ref, -1);

    FiltroQuadros f{.empresaId = "E1", .referencia = ref};
    // Sorted by name, not by id: "A", "AA", "B MANHÃ". The filter was given no status and still
    // leaves out the inactive board, so its default is 1.
    EXPECT_EQ(ids(f), QStringList({"compartilhado", "vazio", "vence-hoje"}));
    f.status = 0;
    EXPECT_EQ(ids(f), QStringList({"inativo"}));
    f.status = 1;
    f.funcionarioId = "f2";
    EXPECT_EQ(ids(f), QStringList({"vazio"}));
    f.funcionarioId.clear();
    // The search ignores case and accents: "manha" finds the name "B MANHÃ", and "INFORMATICA"
    // finds the description "informática".
    f.texto = "manha";
    EXPECT_EQ(ids(f), QStringList({"vence-hoje"}));
    f.texto = "INFORMATICA";
    EXPECT_EQ(ids(f), QStringList({"vazio"}));
    // With no company in the filter, the board of E2 joins the list; validity and status still
    // apply.
    f = FiltroQuadros{.referencia = ref};
    EXPECT_EQ(ids(f), QStringList({"compartilhado", "vazio", "vence-hoje", "outra"}));
}

// A board's checks, in order: a name, a final date, not before the first day.
TEST(QuadrosRegras, Validacao)
{
    const QDate d(2026, 6, 15);
    // A name of blanks counts as missing. First and last day may be equal, and a missing first day
    // is accepted, since there is then nothing to compare the final date with.
    const struct { const char* nome; QVariant ini; QVariant fim; CampoQuadro campo; const char* mensagem; } casos[] = {
        {"", d, d, CampoQuadro::Nome, "Informe o nome do quadro de horário!"},
        {"   ", d, d, CampoQuadro::Nome, "Informe o nome do quadro de horário!"},
        {"SALA", d, QVariant(), CampoQuadro::DataFinal, "Informe a data final (validade)!"},
        {"SALA", d, d.addDays(-1), CampoQuadro::DataFinal, "A data final não pode ser menor que a data inicial."},
        {"SALA", d, d, CampoQuadro::Nenhum, ""},
        {"SALA", QVariant(), d, CampoQuadro::Nenhum, ""},
    };
    for (const auto& c : casos) {
        const RecusaQuadro r = validarQuadro(c.nome, c.ini, c.fim);
        EXPECT_EQ(r.campo, c.campo) << c.nome << " " << c.fim.toString().toStdString();
        EXPECT_EQ(r.mensagem, QString::fromUtf8(c.mensagem));
    }
    const QVariantMap novo = valoresNovoQuadro("E1", "f1", d);
    EXPECT_EQ(novo.value("datainicial").toDate(), d);
    EXPECT_EQ(novo.value("status").toInt(), 1);
    EXPECT_EQ(novo.value("funcionarioid").toString(), "f1");
}
