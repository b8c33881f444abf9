/*
 * Checks the generation of rooms over a range of codes, the room and tariff lists, the bulk tariff
 * change, and the printer and font settings kept per place. Rooms are "locais" rows with tipo 1,
 * and the database tests read them back with plain SQL or run the ConsultaSQL a list function
 * returns. Triggers that raise an exception force failures halfway, to show that nothing is left
 * partly written. The printer test works on impressoracupom.ini instead, and its steps build on
 * the values written before them.
 */
#include "core/settings/funcaoConfigINI.h"
#include "core/session/uVariaveisGlobais.h"
#include "registers/imoveis/funcaoComodos.h"
#include "registers/imoveis/funcaoOcupacoesTarifas.h"
#include "support/fixtures.h"

#include <QSqlQuery>

namespace {
class ComodosTarifas : public BancoModeloFixture
{
protected:
    // Stops at the first statement that fails. ASSERT_TRUE leaves only this helper, so the calling
    // test goes on with whatever was set up until then.
    void executar(std::initializer_list<QString> sqls)
    {
        QSqlQuery q(banco());
        for (const QString& sql : sqls) ASSERT_TRUE(q.exec(sql)) << sql.toStdString();
    }
    // Every value is turned into text, so expected rows are written as strings: the number 0 reads
    // "0" and NULL reads as an empty string.
    QList<QStringList> linhas(const QString& sql, const QVariantList& valores = {})
    {
        QSqlQuery q(banco());
        q.prepare(sql);
        for (const QVariant& v : valores) q.addBindValue(v);
        EXPECT_TRUE(q.exec()) << sql.toStdString();
        QList<QStringList> r;
        while (q.next()) {
            QStringList l;
            for (int i = 0; i < q.record().count(); ++i) l << q.value(i).toString();
            r << l;
        }
        return r;
    }
    // Reads the id by column name, so the query may place it anywhere in its column list.
    QStringList ids(const ConsultaSQL& c)
    {
        QSqlQuery q(banco());
        q.prepare(c.texto);
        for (const QVariant& v : c.valores) q.addBindValue(v);
        EXPECT_TRUE(q.exec()) << c.texto.toStdString();
        QStringList r;
        while (q.next()) r << q.value("id").toString();
        return r;
    }
    // Counts rows of any status, removed ones included. The sort is by text, which agrees with
    // number order only while the codes are padded to the same length.
    QStringList codigos(const QString& imovel)
    {
        QStringList r;
        for (const QStringList& l : linhas("SELECT \"codigo\" FROM \"locais\" WHERE \"imovelid\" = ? ORDER BY \"codigo\"", {imovel}))
            r << l[0];
        return r;
    }
    // The codes stay text so that empty, negative and oversized input can be passed as typed. The
    // blanks around the name are deliberate: the stored name is expected without them.
    GeracaoComodos geracao(const QString& ini, const QString& fim)
    {
        GeracaoComodos g;
        g.empresaId = "E1";
        g.imovelId = "i1";
        g.codigoInicial = ini;
        g.codigoFinal = fim;
        g.nome = "  QUARTO ";
        return g;
    }
};
}

// Each range against a property that starts empty (or, for the repeated ranges, holds the
// rooms the earlier rows made): what is refused, what is made, what already existed.
TEST_F(ComodosTarifas, GeracaoPorFaixas)
{
    // The list existentes holds only the first codes expected, not necessarily all of them.
    struct Caso
    {
        QString ini, fim;
        int criados;
        QStringList existentes;
        QString recusa; // part of the refusal; empty: generated
    };
    // The order of the rows matters, because later ranges meet the rooms made by earlier ones.
    // 1..102 is a difference of 101 and is refused, while 1..101 is exactly 100 and makes 101
    // rooms. 101..103 then finds 101 in place and adds two, for 103 in all. The eleven-digit end
    // code does not fit a 32-bit integer, and it must be reported as an invalid number rather than
    // as a range over the limit.
    const QList<Caso> casos = {
        {"1", "102", 0, {}, "O limite para inclusão de uma única vez é de 100 Cômodos"},
        {"", "5", 0, {}, "Informe o Código Inicial"},
        {"1", "", 0, {}, "Informe o Código Final"},
        {"-1", "5", 0, {}, "não pode ser um número negativo"},
        {"9", "8", 0, {}, "não pode ser mairo que o código final"},
        {"1", "99999999999", 0, {}, "O código final não é um número válido."},
        {"1", "101", 101, {}, ""},          // the largest run: a difference of exactly 100
        {"101", "103", 2, {"101"}, ""},     // overlaps the end of the run before
        {"1", "101", 0, {}, ""},            // all there already: nothing new (101 codes skipped)
        {"7", "7", 0, {"007"}, ""},
    };
    // Running count of rooms over all cases, compared with the table after each one.
    int total = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE((c.ini + ".." + c.fim).toStdString());
        const ResultadoGeracao r = gerarComodos(banco(), geracao(c.ini, c.fim));
        if (!c.recusa.isEmpty()) {
            EXPECT_FALSE(r.ok);
            EXPECT_TRUE(r.erro.contains(c.recusa)) << r.erro.toStdString();
            EXPECT_EQ(r.criados, 0);
        } else {
            EXPECT_TRUE(r.ok) << r.erro.toStdString();
            EXPECT_EQ(r.criados, c.criados);
            // Compares only as many leading codes as the case names. For 7..7 that is "007", which
            // shows that existing codes are reported padded.
            if (c.criados > 0 || !c.existentes.isEmpty()) EXPECT_EQ(r.existentes.mid(0, c.existentes.size()), c.existentes);
        }
        // Checked after refusals too, so a refused range that still wrote a room would be caught.
        total += r.criados;
        EXPECT_EQ(codigos("i1").size(), total);
    }
    EXPECT_EQ(codigos("i1").first(), "001");
    EXPECT_EQ(codigos("i1").last(), "103");
    // Nothing of another property or a removed room counts as existing.
    executar({"UPDATE \"locais\" SET \"status\" = -2 WHERE \"codigo\" = '050'"});
    // Room 050 now has status -2, so asking for 50 makes a new one. That leaves an active 050 in
    // i1, and the same request for i2 must still create its own.
    GeracaoComodos outra = geracao("50", "50");
    EXPECT_EQ(gerarComodos(banco(), outra).criados, 1);
    outra.imovelId = "i2";
    EXPECT_EQ(gerarComodos(banco(), outra).criados, 1);
}

// Sets every option of the generation and reads the columns back, then repeats with the defaults
// to see what an untouched request stores.
TEST_F(ComodosTarifas, GeracaoGravaCadaColuna)
{
    // A code typed by hand without padding is the same number.
    executar({"INSERT INTO \"locais\" (\"id\", \"empresaid\", \"imovelid\", \"tipo\", \"codigo\", \"status\") "
              "VALUES ('x', 'E1', 'i1', 1, '9', 1)"});
    GeracaoComodos g = geracao("8", "10");
    g.codigoNoNome = true;
    g.entrega = true;
    g.locacao = false;
    g.largura = 300;
    g.comprimento = 400;
    g.altura = 250;
    g.descricao = " frente ";
    g.tarifaId = "t1";
    const ResultadoGeracao r = gerarComodos(banco(), g);
    ASSERT_TRUE(r.ok) << r.erro.toStdString();
    // The stored code is '9', yet it is reported in the padded form "009", because the comparison
    // is by number.
    EXPECT_EQ(r.existentes, QStringList{"009"});
    // Leaves out the row inserted by hand, so only the generated 008 and 010 remain.
    const auto feitos = linhas("SELECT \"nome\", \"codigo\", \"entrega\", \"locacao\", \"tipo\", \"status\", \"descricao\", "
                               "\"tarifaid\", \"largura\", \"comprimento\", \"altura\", \"sincronizado\", \"empresaid\" "
                               "FROM \"locais\" WHERE \"id\" <> 'x' ORDER BY \"codigo\"");
    ASSERT_EQ(feitos.size(), 2);
    // Follows the column order of the SELECT. The description lost its blanks, the code was
    // appended to the name because codigoNoNome is set, and sincronizado starts at 0.
    EXPECT_EQ(feitos[0], (QStringList{"QUARTO 008", "008", "1", "0", "1", "1", "frente", "t1", "300", "400", "250", "0", "E1"}));
    EXPECT_EQ(feitos[1][0], "QUARTO 010");

    // Starts from a fresh request so that no option of the first run carries over. Without options
    // the name stays bare, the room is for locacao and not for entrega, and no tariff is set.
    g = geracao("20", "21");
    const ResultadoGeracao sem = gerarComodos(banco(), g);
    ASSERT_TRUE(sem.ok);
    EXPECT_EQ(linhas("SELECT \"nome\", \"locacao\", \"entrega\", \"tarifaid\" FROM \"locais\" WHERE \"codigo\" = '020'")[0],
              (QStringList{"QUARTO", "1", "0", ""}));
    // Three digits is the least, not the most: 7 is padded to "007" and 1234 is kept whole.
    EXPECT_EQ(codigoComodo(7), "007");
    EXPECT_EQ(codigoComodo(1234), "1234");
}

// A failure in the middle of a run leaves none of its rooms.
TEST_F(ComodosTarifas, GeracaoEmUmaTransacao)
{
    // The trigger rejects code 005, in the middle of 1..9, so an empty property afterwards shows
    // that the rooms around it were not kept either.
    executar({"CREATE EXCEPTION e_teste 'falha'",
              "CREATE TRIGGER t_teste FOR \"locais\" BEFORE INSERT AS BEGIN IF (NEW.\"codigo\" = '005') THEN EXCEPTION e_teste; END"});
    const ResultadoGeracao r = gerarComodos(banco(), geracao("1", "9"));
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.erro.isEmpty());
    EXPECT_EQ(r.criados, 0);
    EXPECT_TRUE(codigos("i1").isEmpty());
}

TEST_F(ComodosTarifas, ListaEAlteracaoDeTarifa)
{
    // Room a is for entrega without a tariff, and b is for locacao with tariff t1. Row c sits in
    // another property, d has no company and e has tipo 2, so each of these tests one filter.
    executar({"INSERT INTO \"ocupacoestarifas\" (\"id\", \"empresaid\", \"nome\", \"status\") VALUES ('t1', 'E1', 'DIARIA', 1)",
              "INSERT INTO \"locais\" (\"id\", \"empresaid\", \"imovelid\", \"tipo\", \"codigo\", \"nome\", \"status\", \"entrega\", \"locacao\", \"tarifaid\") "
              "VALUES ('a', 'E1', 'i1', 1, '002', 'COZINHA', 1, 1, 0, NULL)",
              "INSERT INTO \"locais\" (\"id\", \"empresaid\", \"imovelid\", \"tipo\", \"codigo\", \"nome\", \"status\", \"entrega\", \"locacao\", \"tarifaid\") "
              "VALUES ('b', 'E1', 'i1', 1, '001', 'SUITE', 1, 0, 1, 't1')",
              "INSERT INTO \"locais\" (\"id\", \"empresaid\", \"imovelid\", \"tipo\", \"codigo\", \"nome\", \"status\") "
              "VALUES ('c', 'E1', 'i2', 1, '003', 'BAR', 1)",
              "INSERT INTO \"locais\" (\"id\", \"empresaid\", \"imovelid\", \"tipo\", \"codigo\", \"nome\", \"status\") "
              "VALUES ('d', '', 'i1', 1, '004', 'SEM EMPRESA', 1)",
              "INSERT INTO \"locais\" (\"id\", \"empresaid\", \"imovelid\", \"tipo\", \"codigo\", \"nome\", \"status\") "
              "VALUES ('e', 'E1', 'i1', 2, '005', 'PASTO', 1)"});
    // Only the company is set; the other fields keep their defaults, which here must not narrow
    // the list.
    FiltroComodos f{.empresaId = "E1"};
    EXPECT_EQ(ids(consultaComodos(f)), (QStringList{"b", "a", "c"})); // rooms only, by code; no shared rows
    f.imovelId = "i1";
    EXPECT_EQ(ids(consultaComodos(f)), (QStringList{"b", "a"}));
    f.uso = UsoComodo::Entrega;
    EXPECT_EQ(ids(consultaComodos(f)), QStringList{"a"});
    f.uso = UsoComodo::Locacao;
    // The same query runs twice: once to count the rows, then again to read the display columns by
    // name.
    const ConsultaSQL c = consultaComodos(f);
    const auto suite = linhas(c.texto, c.valores);
    ASSERT_EQ(suite.size(), 1);
    QSqlQuery q(banco());
    q.prepare(c.texto);
    for (const QVariant& v : c.valores) q.addBindValue(v);
    ASSERT_TRUE(q.exec() && q.next());
    EXPECT_EQ(q.value("locacaonome").toString(), QStringLiteral("Sim"));
    EXPECT_EQ(q.value("entreganome").toString(), QStringLiteral("Não"));
    EXPECT_EQ(q.value("tarifanome").toString(), "DIARIA");
    f.uso = UsoComodo::Todos;
    f.texto = "cozi";
    EXPECT_EQ(ids(consultaComodos(f)), QStringList{"a"});

    // The bulk change: every given room, stamped; a failure on one leaves all as they were.
    executar({"UPDATE \"locais\" SET \"sincronizado\" = 1"});
    // All rows were just set to sincronizado 1, so the 0 on a and b can only come from this
    // change, and c and d prove that rooms not given are left alone.
    ASSERT_TRUE(alterarTarifaComodos(banco(), {"a", "b"}, "t2"));
    EXPECT_EQ(linhas("SELECT \"id\", \"tarifaid\", \"sincronizado\" FROM \"locais\" WHERE \"tipo\" = 1 ORDER BY \"id\""),
              (QList<QStringList>{{"a", "t2", "0"}, {"b", "t2", "0"}, {"c", "", "1"}, {"d", "", "1"}}));
    // This trigger rejects any update of room c. Room a is in the same call and must keep t2 from
    // the change before, not t3.
    executar({"CREATE EXCEPTION e_tarifa 'falha'",
              "CREATE TRIGGER t_tarifa FOR \"locais\" BEFORE UPDATE AS BEGIN IF (NEW.\"id\" = 'c') THEN EXCEPTION e_tarifa; END"});
    QString erro;
    EXPECT_FALSE(alterarTarifaComodos(banco(), {"a", "c"}, "t3", &erro));
    EXPECT_FALSE(erro.isEmpty());
    EXPECT_EQ(linhas("SELECT \"tarifaid\" FROM \"locais\" WHERE \"id\" = 'a'")[0][0], "t2");
}

// A printer named in the settings wins over its stored position; widths outside the offered
// range are ignored; "Não Imprimir" stores no printer; the font keeps its five keys.
TEST_F(ComodosTarifas, ImpressoraDoLocal)
{
    // The position of a name in this list is the index the settings store, so the order matters to
    // the checks below.
    const QStringList impressoras{"COZINHA", "Bar_Termica", "Caixa"};
    EXPECT_EQ(lerImpressoraLocal("L1", impressoras).indice, -1); // nothing stored yet
    ASSERT_TRUE(gravarImpressoraLocal("L1", 0, "COZINHA"));
    EXPECT_EQ(lerImpressoraLocal("L1", impressoras).nome, "COZINHA");
    // Only the name is overwritten, and the stored index still says 0 (COZINHA). Getting 1
    // therefore shows that the name decided. It matches despite the blanks and the case, and the
    // result carries the spelling of the installed printer.
    gravarINIString("ImpressoraTermicaPadraoL1", "PrinterNome", " bar_termica ", "impressoracupom.ini");
    const ImpressoraLocal porNome = lerImpressoraLocal("L1", impressoras);
    EXPECT_EQ(porNome.indice, 1);
    EXPECT_EQ(porNome.nome, "Bar_Termica");
    // Printers installed since: the stored position points outside the list.
    gravarImpressoraLocal("L2", 7, "SUMIU");
    // Position 7 is beyond the three entries and SUMIU is not among them, so neither the name nor
    // the index gives a printer.
    EXPECT_EQ(lerImpressoraLocal("L2", impressoras).indice, -1);

    ASSERT_TRUE(gravarImpressoraLocal("L1", -1, "COZINHA"));
    // The fallback "?" tells a missing key from an empty one: the name was written as empty even
    // though COZINHA was passed along with -1.
    EXPECT_EQ(lerINIString("ImpressoraTermicaPadraoL1", "PrinterIndex", "impressoracupom.ini", "?"), "-1");
    EXPECT_EQ(lerINIString("ImpressoraTermicaPadraoL1", "PrinterNome", "impressoracupom.ini", "?"), "");
    EXPECT_EQ(lerImpressoraLocal("L1", impressoras).indice, -1);

    // The values 15, 120 and plain text all read as 42, while 90 reads as 80, and 20 and 50 come
    // back unchanged. The first pair is spelled out so that the type of the others can be deduced
    // from it.
    for (auto [gravado, lido] : {std::pair{"15", 42}, {"120", 42}, {"90", 80}, {"50", 50}, {"20", 20}, {"abc", 42}}) {
        gravarINIString("ImpressoraTermicaPadraoL1", "TamanhoColuna", gravado, "impressoracupom.ini");
        EXPECT_EQ(lerImpressoraLocal("L1", impressoras).colunas, lido) << gravado;
    }
    ASSERT_TRUE(gravarColunasImpressaoLocal("L1", 64));
    EXPECT_EQ(lerImpressoraLocal("L1", impressoras).colunas, 64);

    // Returned as it is while no font is stored for the place.
    const FonteLocal padrao{"Mono", 1, 0, 8, 0};
    EXPECT_EQ(lerFonteLocal("L1", padrao).nome, "Mono");
    // Every value differs from the one in padrao, so a key that was not saved would show up as its
    // default. The style combines two bits, 1 | 4 = 5, and the 0 for conjunto checks that a stored
    // zero is not taken for a missing value.
    ASSERT_TRUE(gravarFonteLocal("L1", {"Courier New", 0, 255, 12, 1 | 4}));
    const FonteLocal lida = lerFonteLocal("L1", padrao);
    EXPECT_EQ(lida.nome, "Courier New");
    EXPECT_EQ(lida.conjunto, 0);
    EXPECT_EQ(lida.cor, 255);
    EXPECT_EQ(lida.tamanho, 12);
    EXPECT_EQ(lida.estilo, 5);
    // Nothing is written for a place without id.
    EXPECT_FALSE(gravarImpressoraLocal("", 0, "COZINHA"));
}

// Active and inactive views: a tariff saved "Inativo" (0) is listed with the ones removed from
// the active list (-1); removed for good (-2), another company's and, without a company, all
// are left out; the amount matches as text; the order is Z to A.
TEST_F(ComodosTarifas, ListaDeTarifas)
{
    executar({"INSERT INTO \"ocupacoestarifas\" (\"id\", \"empresaid\", \"nome\", \"valor\", \"status\") VALUES ('a', 'E1', 'DIARIA', 112.50, 1)",
              "INSERT INTO \"ocupacoestarifas\" (\"id\", \"empresaid\", \"nome\", \"valor\", \"status\") VALUES ('b', 'E1', 'HORA', 30, 1)",
              "INSERT INTO \"ocupacoestarifas\" (\"id\", \"empresaid\", \"nome\", \"valor\", \"status\") VALUES ('c', 'E1', 'PACOTE 12H', 80, 1)",
              "INSERT INTO \"ocupacoestarifas\" (\"id\", \"empresaid\", \"nome\", \"valor\", \"status\") VALUES ('d', 'E1', 'ANTIGA', 10, -1)",
              "INSERT INTO \"ocupacoestarifas\" (\"id\", \"empresaid\", \"nome\", \"valor\", \"status\") VALUES ('e', 'E1', 'INATIVA', 10, 0)",
              "INSERT INTO \"ocupacoestarifas\" (\"id\", \"empresaid\", \"nome\", \"valor\", \"status\") VALUES ('f', 'E1', 'APAGADA', 10, -2)",
              "INSERT INTO \"ocupacoestarifas\" (\"id\", \"empresaid\", \"nome\", \"valor\", \"status\") VALUES ('g', 'E2', 'OUTRA', 10, 1)"});
    // Names in descending order: PACOTE 12H, HORA, DIARIA.
    EXPECT_EQ(ids(consultaTarifas("E1", false, "")), (QStringList{"c", "b", "a"}));
    EXPECT_EQ(ids(consultaTarifas("E1", true, "")), (QStringList{"e", "d"}));
    // The text "12" is found in the name PACOTE 12H and in the amount 112.50 of DIARIA; HORA, at
    // 30, has it in neither.
    EXPECT_EQ(ids(consultaTarifas("E1", false, "12")), (QStringList{"c", "a"}));
    // The percent sign is taken literally. As a LIKE wildcard it would have listed all three
    // active tariffs.
    EXPECT_EQ(ids(consultaTarifas("E1", false, "%")), QStringList{});
    EXPECT_TRUE(ids(consultaTarifas("", false, "")).isEmpty());
}
