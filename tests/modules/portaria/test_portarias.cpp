/*
 * Checks the passage rules against a database, without windows: what a code reading writes and
 * answers, which field a save refuses, and which rows a search returns. Readings go through ler,
 * which fills in a fixed company and employee, and are judged by label, colour flag and row count.
 * Search tests write their rows directly with passagem and compare the ids that the built query
 * brings back. The save's checks need no database, so they run as a plain test.
 */
#include "modules/portaria/funcaoPortarias.h"
#include "support/bancoTeste.h"
#include "support/fixtures.h"

#include <QSqlQuery>

namespace {
class Portarias : public BancoModeloFixture
{
protected:
    void SetUp() override
    {
        BancoModeloFixture::SetUp();
        // BRUNO has status 0, so his code 456 exists in the table but must be answered like an
        // unknown one.
        const std::tuple<const char*, const char*, const char*, int> pessoas[] = {
            {"p1", "ANA", "123", 1}, {"p2", "BRUNO", "456", 0}, {"p3", "CAIO", "789", 1}};
        for (const auto& [id, nome, codigo, status] : pessoas)
            executarSQL(banco(), "INSERT INTO \"pessoas\" (\"id\", \"nome\", \"codigo\", \"status\") VALUES (?, ?, ?, ?)",
                        {id, nome, codigo, status});
    }
    ResultadoLeitura ler(const QString& codigo, const QString& imovel = "IM", const QString& local = QString())
    {
        return registrarLeituraCodigo(banco(), {codigo, imovel, local, "E1", "func", QDateTime::currentDateTime()});
    }
    int passagens() { return valorSQL(banco(), "SELECT COUNT(*) FROM \"portarias\"").toInt(); }
    // Writes a passage with a room and an observation but no person or property; the defaults make
    // it a valid entry by func.
    void passagem(const QString& id, const QDateTime& data, int tipo = kPortariaEntrada, int status = kPortariaValida,
                  const QString& funcionario = "func")
    {
        executarSQL(banco(),
                    "INSERT INTO \"portarias\" (\"id\", \"empresaid\", \"tipo\", \"localid\", \"funcionarioid\", \"data\", "
                    "\"obs\", \"status\") VALUES (?, 'E1', ?, 'L1', ?, ?, 'visita técnica', ?)",
                    {id, tipo, funcionario, data, status});
    }
    // Runs the query as built, binding its values in order to the placeholders. The ids are
    // sorted, so expected lists are alphabetical and say nothing about the order of the search.
    QStringList ids(const FiltroPortarias& f)
    {
        const ConsultaSQL c = consultaPortarias(f);
        QSqlQuery q(banco());
        q.prepare(c.texto);
        for (const QVariant& v : c.valores) q.addBindValue(v);
        EXPECT_TRUE(q.exec()) << c.texto.toStdString();
        QStringList r;
        while (q.next()) r << q.value("id").toString();
        r.sort();
        return r;
    }
};
}

// Each reading: a property first, then a code; the trimmed code finds an active person and
// writes an entry; an inactive person or an unknown code writes nothing and the label repeats
// the reading as typed; the same person twice writes two entries.
TEST_F(Portarias, LeiturasDoLeitor)
{
    struct Caso
    {
        const char* codigo;
        const char* imovel;
        LeituraCodigo resultado;
        const char* rotulo;
        // Total of rows after the case, not the rows it adds. The cases share one database, so
        // their order matters.
        int passagens;
    };
    // The code \" 123 \" finds ANA because the search trims it, while \" 999\" keeps its space in
    // the label and gives \"# 999\". The totals go 0, 0, 1, 2, 2, 2.
    const Caso casos[] = {
        {"123", "", LeituraCodigo::SemImovel, "*** INFORME O IMÓVEL ***", 0},
        {"   ", "IM", LeituraCodigo::SemCodigo, "*** USE O LEITOR ***", 0},
        {" 123 ", "IM", LeituraCodigo::Registrada, "*** ANA REGISTRADO ***", 1},
        {"123", "IM", LeituraCodigo::Registrada, "*** ANA REGISTRADO ***", 2},
        {"456", "IM", LeituraCodigo::NaoCadastrado, "*** CÓDIGO #456 NÃO CADASTRADO ***", 2},
        {" 999", "IM", LeituraCodigo::NaoCadastrado, "*** CÓDIGO # 999 NÃO CADASTRADO ***", 2},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.codigo);
        const ResultadoLeitura r = ler(c.codigo, c.imovel);
        EXPECT_EQ(r.resultado, c.resultado);
        EXPECT_EQ(r.rotulo, QString::fromUtf8(c.rotulo));
        // Green goes with a registered reading alone; each refusal has it off.
        EXPECT_EQ(r.verde, c.resultado == LeituraCodigo::Registrada);
        EXPECT_EQ(passagens(), c.passagens);
    }
    // The readings gave an empty room, and it has to be stored as NULL rather than as empty text.
    EXPECT_EQ(valorSQL(banco(), "SELECT COUNT(*) FROM \"portarias\" WHERE \"pessoaid\" = 'p1' AND \"tipo\" = 0 AND "
                                "\"imovelid\" = 'IM' AND \"localid\" IS NULL AND \"funcionarioid\" = 'func' AND "
                                "\"status\" = 1 AND \"sincronizado\" = 0 AND \"empresaid\" = 'E1'")
                  .toInt(),
              2);
}

// The save's checks: a room alone or an observation alone is enough.
TEST(ValidarPortaria, Checagens)
{
    // A null that still has the type int, unlike the value 0, which is a real kind of passage.
    const QVariant nulo(QMetaType(QMetaType::Int));
    const QVariantMap base{{"tipo", kPortariaEntrada}, {"localid", "L1"}, {"obs", "entrega"}, {"funcionarioid", "f"}};
    const std::tuple<const char*, QVariant, CampoPortaria> casos[] = {
        {"tipo", nulo, CampoPortaria::Tipo},
        {"localid", QString(), CampoPortaria::Imovel},
        {"obs", QString(), CampoPortaria::Pessoa},
        {"funcionarioid", QString(), CampoPortaria::Funcionario},
        {"pessoaid", QString(), CampoPortaria::Nenhum},
    };
    // Each case spoils one column of a complete record, so the refused field can only come from
    // that column. The base has no property, so emptying the room leaves no place at all; an empty
    // person passes because the observation remains.
    for (const auto& [coluna, valor, campo] : casos) {
        QVariantMap c = base;
        c.insert(coluna, valor);
        EXPECT_EQ(validarPortaria(c).campo, campo) << coluna;
    }
}

// The period runs to 23:59:59 of the end day; removed passages are in no list; no kind chosen
// lists entries and exits; the employee filter keeps to one employee's passages.
TEST_F(Portarias, Pesquisa)
{
    const QDate dia(2026, 6, 15);
    // This passage and the next are one second apart, on either side of the end of the period.
    passagem("fim", QDateTime(dia, QTime(23, 59, 59)));
    passagem("seguinte", QDateTime(dia.addDays(1), QTime(0, 0, 0)));
    passagem("saida", QDateTime(dia, QTime(8, 0)), kPortariaSaida);
    passagem("removida", QDateTime(dia, QTime(9, 0)), kPortariaEntrada, kPortariaRemovida);
    passagem("outro", QDateTime(dia, QTime(10, 0)), kPortariaEntrada, kPortariaValida, "outro");
    FiltroPortarias f{dia, dia, "E1"};
    EXPECT_EQ(ids(f), (QStringList{"fim", "outro", "saida"}));
    f.tipo = kPortariaSaida;
    EXPECT_EQ(ids(f), (QStringList{"saida"}));
    // The value -1 stands for no kind chosen and brings entries back into the list.
    f.tipo = -1;
    f.funcionarioId = "func";
    EXPECT_EQ(ids(f), (QStringList{"fim", "saida"}));
    // The observation filter adds to the employee filter: the text is found inside \"visita
    // técnica\", and the two passages of func remain.
    f.obs = "técnica";
    EXPECT_EQ(ids(f).size(), 2);
    f.obs = "entrega";
    EXPECT_TRUE(ids(f).isEmpty());
}
