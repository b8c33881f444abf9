/*
 * Checks the rules behind the farm screens directly on functions and queries, with no window
 * involved: numbering a group of animals, an animal's balance, the tabs it shows, the hatch rate
 * and the two searches. The database tests insert their own rows through the fixture, call the
 * function under test with the same connection and read the table back. The searches return SQL
 * text with its values, which the fixture runs to compare the ids found. The tab and hatch rate
 * tests are plain calculations and need no database.
 */
#include "modules/fazenda/funcaoAnimais.h"
#include "modules/fazenda/funcaoIncubacoes.h"
#include "support/bancoTeste.h"
#include "support/fixtures.h"

#include <QSqlQuery>

namespace {
class Animais : public BancoModeloFixture
{
protected:
    // The default loteid is a typed null, so an animal without a group is stored with NULL and not
    // with an empty string. Company E1, the species and sexo 1 are fixed; the filters used in the
    // searches rely on E1.
    void animal(const QString& id, const QString& nome, const QVariant& codigo, int status = kAnimalAtivo,
                int tipolote = kAnimalUnico, const QVariant& loteid = QVariant(QMetaType(QMetaType::QString)),
                const QString& descricao = QString())
    {
        executarSQL(banco(),
                    "INSERT INTO \"animais\" (\"id\", \"empresaid\", \"especie\", \"nome\", \"codigo\", \"status\", "
                    "\"tipolote\", \"loteid\", \"descricao\", \"sexo\") VALUES (?, 'E1', 'BOVINOS', ?, ?, ?, ?, ?, ?, 1)",
                    {id, nome, codigo, status, tipolote, loteid, descricao});
    }
    // Stores the group under the fixed id G, which membros() counts on. Its breed, sex and birth
    // date are set so that the generator has values to copy to the members.
    void grupo()
    {
        executarSQL(banco(),
                    "INSERT INTO \"animais\" (\"id\", \"empresaid\", \"especie\", \"raca\", \"sexo\", \"nome\", "
                    "\"tipolote\", \"nascimento\", \"status\") VALUES ('G', 'E1', 'BOVINOS', 'NELORE', 2, 'LOTE', 2, "
                    "?, 1)",
                    {QDate(2025, 5, 1)});
    }
    // Binds the values in the order the query lists them. The ids are sorted, so a test compares
    // which rows were found and not their order. A query that fails is reported and gives an empty
    // list.
    QStringList ids(const ConsultaSQL& c)
    {
        QSqlQuery q(banco());
        q.prepare(c.texto);
        for (const QVariant& v : c.valores) q.addBindValue(v);
        EXPECT_TRUE(q.exec()) << c.texto.toStdString();
        QStringList r;
        while (q.next()) r << q.value("id").toString();
        r.sort();
        return r;
    }
    int membros() { return valorSQL(banco(), "SELECT COUNT(*) FROM \"animais\" WHERE \"loteid\" = 'G'").toInt(); }
};
}

// The generator's checks in their order, with the limit of 100 at a time.
TEST_F(Animais, ValidacaoDoGerador)
{
    struct Caso
    {
        const char* nome;
        const char* inicial;
        const char* final;
        CampoLote campo;
        const char* mensagem;
    };
    // The edges of the limit: 1 to 101 is 101 animals and is refused on the initial field, 1 to
    // 100 is exactly 100 and passes. Equal ends, 5 to 5, make one animal and are valid, while 10
    // to 9 is refused on the final field.
    const Caso casos[] = {
        {"", "1", "10", CampoLote::Nome, "Informe o nome."},
        {"Garrote", "", "10", CampoLote::Inicial, "Informe a Numeração Inicial."},
        {"Garrote", "1", "", CampoLote::Final, "Informe a Numeração Final."},
        {"Garrote", "1", "101", CampoLote::Inicial, "O limite máximo de animais por vez é 100."},
        {"Garrote", "10", "9", CampoLote::Final, "A numeração final deve ser maior que a numeração inicial."},
        {"Garrote", "1", "100", CampoLote::Nenhum, ""},
        {"Garrote", "5", "5", CampoLote::Nenhum, ""},
    };
    for (const Caso& c : casos) {
        // Names the case in a failure message, since the cases share the same two checks.
        SCOPED_TRACE(std::string(c.nome) + " " + c.inicial + "-" + c.final);
        const RecusaLote r = validarLoteAnimais(QString::fromUtf8(c.nome), c.inicial, c.final);
        EXPECT_EQ(r.campo, c.campo);
        EXPECT_EQ(r.mensagem, QString::fromUtf8(c.mensagem));
    }
}

// 100 members in one pass with the group's data; a second pass refreshes them from the group's
// current data instead of doubling them; a member typed "07" is not number 7.
TEST_F(Animais, GeradorNumeraEAtualizaPorCodigo)
{
    grupo();
    // This member is already in the group before the run. Its code is text, so 07 and the
    // generated 7 are different animals.
    animal("velho", "ANTIGO", "07", kAnimalAtivo, kAnimalUnico, "G");
    QString erro;
    ASSERT_EQ(gerarLoteAnimais(banco(), "G", "Garrote", 1, 100, &erro), 100) << erro.toStdString();
    // The 100 generated animals plus velho.
    EXPECT_EQ(membros(), 101);
    const QVariantMap sete = linhaSQL(banco(), "animais",
                                      valorSQL(banco(), "SELECT \"id\" FROM \"animais\" WHERE \"codigo\" = '7'").toString());
    EXPECT_EQ(sete.value("nome").toString(), "Garrote 7");
    EXPECT_EQ(sete.value("raca").toString(), "NELORE");
    EXPECT_EQ(sete.value("sexo").toInt(), kSexoFemea);
    // The kind is the exception to the copying: the group has tipolote 2, its members are stored
    // as single animals.
    EXPECT_EQ(sete.value("tipolote").toInt(), kAnimalUnico);
    EXPECT_EQ(sete.value("nascimento").toDate(), QDate(2025, 5, 1));
    EXPECT_EQ(sete.value("sincronizado").toInt(), 0);
    EXPECT_FALSE(sete.value("dataupdate").isNull());

    // The breed changes on the group alone, and the second run covers 1 to 10 with a new name.
    // Those ten rows take GIR and Novilha; the count stays at 101, which shows they were updated
    // and not inserted again.
    executarSQL(banco(), "UPDATE \"animais\" SET \"raca\" = 'GIR' WHERE \"id\" = 'G'");
    // The result counts the animals written, so ten updated rows give 10 just as the first run
    // gave 100 for new ones.
    ASSERT_EQ(gerarLoteAnimais(banco(), "G", "Novilha", 1, 10, &erro), 10);
    EXPECT_EQ(membros(), 101);
    EXPECT_EQ(valorSQL(banco(), "SELECT COUNT(*) FROM \"animais\" WHERE \"raca\" = 'GIR' AND \"nome\" LIKE 'Novilha %'").toInt(),
              10);
    EXPECT_EQ(linhaSQL(banco(), "animais", "velho").value("nome").toString(), "ANTIGO");
}

// A group not stored writes nothing: the run is one transaction.
TEST_F(Animais, GeradorSemGrupoNadaGrava)
{
    QString erro;
    // Failure is an empty optional with the reason in erro, so the caller can tell it from a
    // number of animals.
    EXPECT_FALSE(gerarLoteAnimais(banco(), "G", "Garrote", 1, 5, &erro).has_value());
    EXPECT_FALSE(erro.isEmpty());
    EXPECT_EQ(valorSQL(banco(), "SELECT COUNT(*) FROM \"animais\"").toInt(), 0);
}

// The balance counts only the active entries: a cancelled credit moved no money.
TEST_F(Animais, SaldoSemLancamentosCancelados)
{
    // An animal that is not stored has no balance at all, whereas a stored one without entries has
    // a balance of zero, with the credit and debit left blank.
    EXPECT_EQ(textoSaldoAnimal(saldoAnimal(banco(), "A1")), "Não calculado!");
    animal("A1", "MIMOSA", "1");
    EXPECT_EQ(textoSaldoAnimal(saldoAnimal(banco(), "A1")), "Crédito: R$  | Débito: R$  | Diferença: R$ 0,00");
    // Operation 1 is a credit and -1 a debit. The credit of 1000 has status -1 and is left out,
    // and the 99 with operation 2 enters neither sum, so the difference is 150.50 - 40.25 =
    // 110.25.
    const std::tuple<const char*, int, double, int> entradas[] = {
        {"c1", 1, 150.5, 1}, {"c2", 1, 1000, -1}, {"d1", -1, 40.25, 1}, {"r1", 2, 99, 1}};
    for (const auto& [id, operacao, valor, status] : entradas)
        executarSQL(banco(),
                    "INSERT INTO \"lancamentos\" (\"id\", \"animalid\", \"operacao\", \"valor\", \"status\") "
                    "VALUES (?, 'A1', ?, ?, ?)",
                    {id, operacao, valor, status});
    const std::optional<SaldoAnimal> s = saldoAnimal(banco(), "A1");
    ASSERT_TRUE(s);
    EXPECT_DOUBLE_EQ(s->credito, 150.5);
    EXPECT_DOUBLE_EQ(s->debito, 40.25);
    EXPECT_EQ(textoSaldoAnimal(s), "Crédito: R$ 150,50 | Débito: R$ 40,25 | Diferença: R$ 110,25");
}

// The search: status starts at active; the text finds a part of the name or notes, or the
// whole code; removed animals are in no list.
TEST_F(Animais, Pesquisa)
{
    // Each row meets the search for 12 in its own way: a in the name, b by its whole code, c in
    // the notes. The code 120 of c would not match by itself, because a code has to be equal.
    animal("a", "BOI 12", "3");
    animal("b", "VACA", "12");
    animal("c", "TOURO", "120", kAnimalAtivo, kAnimalUnico, QVariant(QMetaType(QMetaType::QString)), "brinco 12 perdido");
    animal("d", "NOVILHO", "7", kAnimalVendido);
    animal("e", "BEZERRO", "8", kAnimalRemovido);
    animal("f", "LOTE", "", kAnimalAtivo, kAnimalGrupo);
    FiltroAnimais f;
    f.empresaId = "E1";
    f.status = kAnimalAtivo;
    // The spaces around the number must be trimmed, or the code 12 of b would not be found.
    f.texto = " 12 ";
    EXPECT_EQ(ids(consultaAnimais(f)), (QStringList{"a", "b", "c"}));
    // An empty text filters nothing, so the group f joins the list; d is sold and e removed, and
    // both stay out.
    f.texto.clear();
    EXPECT_EQ(ids(consultaAnimais(f)), (QStringList{"a", "b", "c", "f"}));
    f.tipolote = kAnimalGrupo;
    EXPECT_EQ(ids(consultaAnimais(f)), (QStringList{"f"}));
    f.tipolote.reset();
    f.status = kAnimalVendido;
    EXPECT_EQ(ids(consultaAnimais(f)), (QStringList{"d"}));
    // Without a status, five of the six rows are listed: the sold d comes in, and the removed e is
    // still left out.
    f.status.reset();
    EXPECT_EQ(ids(consultaAnimais(f)).size(), 5);
}

// Which tabs a row shows: the breeding dates for a single female, the members for a group.
TEST(AbasAnimal, PorTipoESexo)
{
    // Sex alone does not decide: the same female shows the breeding tab as a single animal, the
    // members tab as a group and neither as a generic lot.
    const std::tuple<int, int, bool, bool> casos[] = {{kSexoFemea, kAnimalUnico, true, false},
                                                      {kSexoMacho, kAnimalUnico, false, false},
                                                      {kSexoFemea, kAnimalGrupo, false, true},
                                                      {kSexoFemea, kAnimalGenerico, false, false}};
    for (const auto& [sexo, tipo, matriz, individuos] : casos) {
        const AbasAnimal a = abasAnimal(sexo, tipo);
        EXPECT_EQ(a.matriz, matriz) << sexo << " " << tipo;
        EXPECT_EQ(a.individuos, individuos) << sexo << " " << tipo;
    }
}

// The hatch rate to 2 places; nothing where it cannot be computed, so the rate shown stays.
TEST(TaxaEclosao, Casos)
{
    const QVariant nulo(QMetaType(QMetaType::Int));
    // 2 of 3 is 66.666..., rounded to 66.67. None hatched out of 7 is a real rate of 0, while 0
    // eggs would divide by zero and a null count is unknown, so these give no value.
    const std::tuple<QVariant, QVariant, std::optional<double>> casos[] = {
        {100, 87, 87.0}, {3, 2, 66.67}, {3, 3, 100.0}, {7, 0, 0.0},
        {0, 5, std::nullopt}, {nulo, 5, std::nullopt}, {10, nulo, std::nullopt}};
    for (const auto& [ovos, eclodidos, esperado] : casos) {
        SCOPED_TRACE(ovos.toString().toStdString() + "/" + eclodidos.toString().toStdString());
        const std::optional<double> t = taxaEclosao(ovos, eclodidos);
        // A mismatch ends the test here, so the comparison below does not read an optional that
        // should have been empty.
        ASSERT_EQ(t.has_value(), esperado.has_value());
        if (t) EXPECT_DOUBLE_EQ(*t, *esperado);
    }
}

// The incubation search: a part of the name or of the note finds a batch; removed batches and
// batches outside the period are in no list; cancelled ones stay.
TEST_F(Animais, PesquisaIncubacoes)
{
    // A fixed date keeps the month arithmetic the same on whatever day the test runs.
    const QDate hoje(2026, 6, 15);
    const std::tuple<const char*, const char*, const char*, QDate, int> lotes[] = {
        {"i1", "CODORNAS JUNHO", "ovos da granja norte", hoje, kIncubacaoMonitorando},
        {"i2", "GALINHAS", "chocadeira nova, ovos grandes", hoje.addDays(-10), kIncubacaoCancelada},
        {"i3", "PATOS", "", hoje.addMonths(-2), kIncubacaoConcluida},
        {"i4", "PERUS", "", hoje, kIncubacaoRemovida}};
    for (const auto& [id, nome, obs, inicio, status] : lotes)
        executarSQL(banco(),
                    "INSERT INTO \"incubacoes\" (\"id\", \"empresaid\", \"nome\", \"obs\", \"datainicio\", \"status\") "
                    "VALUES (?, 'E1', ?, ?, ?, ?)",
                    {id, nome, obs, inicio, status});
    // The period runs from 15 May to 15 June 2026 and includes its last day, on which i1 starts.
    // i2 starts on 5 June, i3 on 15 April and so too early, and i4 is in the period but removed.
    FiltroIncubacoes f{hoje.addMonths(-1), hoje, "E1"};
    EXPECT_EQ(ids(consultaIncubacoes(f)), (QStringList{"i1", "i2"}));
    f.texto = "ovos";
    EXPECT_EQ(ids(consultaIncubacoes(f)), (QStringList{"i1", "i2"}));
    // Typed in lower case, it still finds CODORNAS JUNHO, so the search ignores case.
    f.texto = "codorna";
    EXPECT_EQ(ids(consultaIncubacoes(f)), (QStringList{"i1"}));
    f.texto.clear();
    // Moving the start back to 15 March brings in i3; i4 stays out because its status, not its
    // date, excludes it.
    f.inicio = hoje.addMonths(-3);
    EXPECT_EQ(ids(consultaIncubacoes(f)), (QStringList{"i1", "i2", "i3"}));
}
