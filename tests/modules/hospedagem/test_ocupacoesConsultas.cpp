/*
 * Checks the room, stay and guest-form functions of lodging against an embedded database. Tests
 * store rows through comodo, ocupacao and plain inserts, run the query through linhas and compare
 * the flattened rows as one list, so row order is checked along with the values. Room states
 * depend on today, so their rows are dated with dia, while the search and the form rest on fixed
 * dates in March 2026. The search and form tests carry one filter and one field map from step to
 * step, so the order of their steps matters.
 */
#include "modules/hospedagem/funcaoOcupacoes.h"
#include "modules/hospedagem/funcaoOcupacoesAtendimento.h"
#include "core/settings/funcaoConfigINI.h"
#include "fiscal/emissor/arquivosEmissor.h"
#include "modules/hospedagem/funcaoOcupacoesFNRH.h"
#include "modules/hospedagem/funcaoOcupacoesPesquisa.h"
#include "support/bancoTeste.h"
#include "support/fixtures.h"
#include "support/tabelasDeTeste.h"

#include <QSqlQuery>

namespace {
class OcupacoesConsultas : public BancoEmbutidoFixture
{
protected:
    // The base set-up has to run first, because banco() is used right after it to create the
    // tables that the rows below go into.
    void SetUp() override
    {
        BancoEmbutidoFixture::SetUp();
        criarTabelasTeste(banco(), {"ocupacoes", "ocupacoespessoas", "locais", "pessoas", "empresas", "enderecos"});
    }
    // Stores an active room of property im1, named after its code: "101" becomes "QUARTO 101". The
    // company is a QVariant so that a test can pass a typed null for a room of no company.
    void comodo(const QString& id, const QString& codigo, const QVariant& empresa = "E1", int locacao = 1,
                const QString& descricao = "#casal")
    {
        executarSQL(banco(),
                    "INSERT INTO \"locais\" (\"id\", \"empresaid\", \"imovelid\", \"codigo\", \"nome\", \"descricao\", "
                    "\"status\", \"locacao\") VALUES (?, ?, 'im1', ?, ?, ?, 1, ?)",
                    {id, empresa, codigo, "QUARTO " + codigo, descricao, locacao});
    }
    // The entry defaults to 10/03/2026 14:00 whatever the change date is, and the form test reads
    // that very moment back. A reservation without entry must pass a null explicitly. The change
    // date goes to dataupdate, which settles which stay decides a room's state.
    void ocupacao(const QString& id, const QString& local, int status, const QDateTime& alterada,
                  const QVariant& entradaPrevista = QVariant(QMetaType(QMetaType::QDateTime)), const QVariant& empresa = "E1",
                  const QVariant& entrada = QDateTime(QDate(2026, 3, 10), QTime(14, 0)),
                  const QVariant& saida = QVariant(QMetaType(QMetaType::QDateTime)))
    {
        executarSQL(banco(),
                    "INSERT INTO \"ocupacoes\" (\"id\", \"empresaid\", \"localid\", \"status\", \"entradaprevista\", "
                    "\"entradaefetiva\", \"saidaefetiva\", \"dataupdate\") VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                    {id, empresa, local, status, entradaPrevista, entrada, saida, alterada});
    }
    // Binds the query's values in their order and joins the chosen columns of a row with ':'. A
    // null turns into an empty text, so two colons in a row mean an empty column. EXPECT is used
    // because ASSERT cannot return from a function that gives back a value; a failed query shows
    // its SQL and yields an empty list.
    QStringList linhas(const ConsultaSQL& c, const QStringList& colunas)
    {
        QSqlQuery q(banco());
        q.prepare(c.texto);
        for (const QVariant& v : c.valores) q.addBindValue(v);
        EXPECT_TRUE(q.exec()) << c.texto.toStdString();
        QStringList r;
        while (q.next()) {
            QStringList l;
            for (const QString& col : colunas) l << q.value(col).toString();
            r << l.join(':');
        }
        return r;
    }
};
// Moments are counted from the current date, so the states hold on whatever day the tests run;
// dia(0, 0) is today at midnight.
QDateTime dia(int d, int h = 10) { return QDateTime(QDate::currentDate().addDays(d), QTime(h, 0)); }
}

// Each state from one read: free without a marking stay or with a reservation that is past,
// occupied, reserved from today on, cleaning; the latest changed stay decides; rooms of no
// company show for every company, others' rooms and rooms not for lodging never.
TEST_F(OcupacoesConsultas, EstadoDosComodos)
{
    comodo("livre", "101");
    comodo("ontem", "102");
    comodo("ocupado", "103");
    comodo("reservado", "104");
    comodo("limpeza", "105");
    comodo("misto", "106");
    comodo("geral", "107", QVariant(QMetaType(QMetaType::QString)));
    comodo("outra", "108", "E2");
    comodo("deposito", "109", "E1", 0);
    // Expected yesterday and never taken in: the reservation no longer holds the room, which shows
    // as LIVRE.
    ocupacao("a", "ontem", kOcupacaoReservada, dia(-5), dia(-1));
    ocupacao("b", "ocupado", kOcupacaoOcupada, dia(-1));
    // Midnight today is the earliest moment that still counts as reserved, so this row guards the
    // lower limit of the comparison.
    ocupacao("c", "reservado", kOcupacaoReservada, dia(-1), dia(0, 0));
    ocupacao("d", "limpeza", kOcupacaoLimpeza, dia(-1));
    // The finished stay was changed after the one in cleaning, yet the room stays in LIMPEZA: a
    // finished stay marks nothing, so it must not take part in the choice of the latest.
    ocupacao("e", "limpeza", kOcupacaoFinalizada, dia(0));
    // A reservation for next week changed after the stay: it decides.
    ocupacao("f", "misto", kOcupacaoOcupada, dia(-2));
    ocupacao("g", "misto", kOcupacaoReservada, dia(-1), dia(7));
    ocupacao("h", "geral", kOcupacaoOcupada, dia(-1));
    // Seven of the nine rooms come back: "outra" belongs to E2 and "deposito" has locacao 0.
    // "geral" has no company and still shows for E1.
    EXPECT_EQ(linhas(consultaComodosAtendimento("E1", {}), {"id", "statuscomodo"}),
              (QStringList{"livre:LIVRE", "ontem:LIVRE", "ocupado:OCUPADO", "reservado:RESERVADO", "limpeza:LIMPEZA",
                           "misto:RESERVADO", "geral:OCUPADO"}));
    EXPECT_EQ(linhas(consultaComodosAtendimento("E1", "outro"), {"id"}), QStringList());
    EXPECT_EQ(linhas(consultaComodosAtendimento("E1", "im1"), {"nomedescricao"}).first(), "QUARTO 101 #casal");
    // The fallback is the opposite of the expected answer in both checks, so an empty result fails
    // the test instead of passing for a real one.
    EXPECT_TRUE(comodoTemReserva(banco(), "reservado").value_or(false));
    EXPECT_FALSE(comodoTemReserva(banco(), "ontem").value_or(true));
}

// Two checked-out stays: one cleaning frees only the first; a room without one changes nothing.
TEST_F(OcupacoesConsultas, LimpezaLiberaUmaPorVez)
{
    comodo("q", "201");
    // x1 was changed a day before x2, and it is the one the first cleaning finishes.
    ocupacao("x1", "q", kOcupacaoLimpeza, dia(-2));
    ocupacao("x2", "q", kOcupacaoLimpeza, dia(-1));
    ASSERT_TRUE(liberarLimpezaComodo(banco(), "q"));
    EXPECT_EQ(valorSQL(banco(), "SELECT \"status\" FROM \"ocupacoes\" WHERE \"id\" = 'x1'").toInt(), kOcupacaoFinalizada);
    EXPECT_EQ(valorSQL(banco(), "SELECT \"status\" FROM \"ocupacoes\" WHERE \"id\" = 'x2'").toInt(), kOcupacaoLimpeza);
    // x2 still waits for its own cleaning, so the room is not free after the first call.
    EXPECT_EQ(linhas(consultaComodosAtendimento("E1", {}), {"statuscomodo"}), QStringList{"LIMPEZA"});
    ASSERT_TRUE(liberarLimpezaComodo(banco(), "q"));
    // With both stays finished there is nothing left to release, and the call answers false.
    EXPECT_FALSE(liberarLimpezaComodo(banco(), "q"));
    EXPECT_EQ(linhas(consultaComodosAtendimento("E1", {}), {"statuscomodo"}), QStringList{"LIVRE"});
}

// Text and state must both pass. The text is looked for without regard to case, so "CASAL" finds
// "#Casal"; an empty text or an empty state list does not restrict.
TEST_F(OcupacoesConsultas, FiltroDoPainel)
{
    const QStringList livreOuLimpeza{kComodoLivre, kComodoLimpeza};
    EXPECT_TRUE(passaFiltroComodo("QUARTO 101 #casal", "101", "LIVRE", "101", livreOuLimpeza));
    EXPECT_TRUE(passaFiltroComodo("SUITE #Casal", "7", "LIMPEZA", "CASAL", livreOuLimpeza));
    // The text matches but the state is not in the list; the next check is the reverse, a listed
    // state with a text that is not found.
    EXPECT_FALSE(passaFiltroComodo("QUARTO 101", "101", "OCUPADO", "101", livreOuLimpeza));
    EXPECT_FALSE(passaFiltroComodo("QUARTO 102", "102", "LIVRE", "101", livreOuLimpeza));
    // A quote in the text is only a character to look for.
    EXPECT_FALSE(passaFiltroComodo("QUARTO 102", "102", "LIVRE", "' or ''='", {}));
    EXPECT_TRUE(passaFiltroComodo("QUARTO 102", "102", "OCUPADO", "", {}));
}

// The period on the chosen moment, status, company, room, property and a guest even when removed.
TEST_F(OcupacoesConsultas, PesquisaDeOcupacoes)
{
    comodo("q1", "101");
    // This room has no company, code or name, which is why its stay is listed below with an empty
    // room name.
    executarSQL(banco(), "INSERT INTO \"locais\" (\"id\", \"imovelid\", \"status\", \"locacao\") VALUES ('q2', 'im2', 1, 1)");
    const QDateTime marco(QDate(2026, 3, 10), QTime(14, 0));
    const QVariant nulo(QMetaType(QMetaType::QDateTime));
    ocupacao("ocu", "q1", kOcupacaoOcupada, marco, nulo, "E1", marco);
    ocupacao("fim", "q1", kOcupacaoFinalizada, marco, nulo, "E1", marco, marco.addDays(2));
    // A stay of no company is found when searching for E1, whereas the next one, of E2, is left
    // out.
    ocupacao("lim", "q2", kOcupacaoLimpeza, marco, nulo, QVariant(QMetaType(QMetaType::QString)), marco, marco.addDays(1));
    ocupacao("out", "q1", kOcupacaoOcupada, marco, nulo, "E2", marco);
    // Expected on 10 + 20 = 30 March, inside the period that ends on the 31st. Without an entry it
    // is missing from the search by entry and appears in the one by reservation.
    ocupacao("res", "q1", kOcupacaoReservada, marco, marco.addDays(20), "E1", nulo);
    // Status -1 marks a removed guest: "fim" is listed with no guest name and a count of 0, but
    // the search for p1 must still find it.
    executarSQL(banco(), "INSERT INTO \"ocupacoespessoas\" (\"id\", \"ocupacaoid\", \"pessoaid\", \"status\") VALUES "
                         "('h1', 'fim', 'p1', -1)");
    FiltroOcupacoes f;
    f.inicio = QDate(2026, 3, 1);
    f.fim = QDate(2026, 3, 31);
    f.empresaId = "E1";
    executarSQL(banco(), "INSERT INTO \"pessoas\" (\"id\", \"nome\") VALUES ('p9', 'ANA')");
    executarSQL(banco(), "INSERT INTO \"ocupacoespessoas\" (\"id\", \"ocupacaoid\", \"pessoaid\", \"status\") VALUES "
                         "('h2', 'ocu', 'p9', 1)");
    // A checked-out stay is told as such; each row names its room and its active guest.
    EXPECT_EQ(linhas(consultaOcupacoes(f), {"id", "statusnome", "comodonome", "hospedenome", "hospedes"}),
              (QStringList{"fim:Finalizado:QUARTO 101::0", "lim:Check-out (Limpeza):::0", "ocu:Ocupado:QUARTO 101:ANA:1"}));
    f.status = kOcupacaoOcupada;
    EXPECT_EQ(linhas(consultaOcupacoes(f), {"id"}), QStringList{"ocu"});
    // The filter object is kept between searches, so each criterion is undone before the next;
    // with the status left on occupied, neither checked-out stay would be found by exit.
    f.status.reset();
    f.tipoData = DataOcupacao::Saida;
    // "lim" left on 11 March and "fim" on 12 March, so the earlier exit comes first.
    EXPECT_EQ(linhas(consultaOcupacoes(f), {"id"}), (QStringList{"lim", "fim"}));
    f.tipoData = DataOcupacao::Reserva;
    EXPECT_EQ(linhas(consultaOcupacoes(f), {"id"}), QStringList{"res"});
    f.tipoData = DataOcupacao::Entrada;
    f.imovelId = "im2";
    EXPECT_EQ(linhas(consultaOcupacoes(f), {"id"}), QStringList{"lim"});
    f.imovelId.clear();
    f.pessoaId = "p1";
    EXPECT_EQ(linhas(consultaOcupacoes(f), {"id"}), QStringList{"fim"});
    f.pessoaId.clear();
    f.localId = "q2";
    EXPECT_EQ(linhas(consultaOcupacoes(f), {"id"}), QStringList{"lim"});
}

// The form's boxes: companions besides the first guest (never below 0, removed ones not
// counted), empty moments empty, the CPF masked, the age in whole years; the variables take
// the boxes as typed and X only for ticked boxes.
TEST_F(OcupacoesConsultas, FichaDoHospede)
{
    comodo("q1", "101");
    executarSQL(banco(), "INSERT INTO \"empresas\" (\"id\", \"nome\", \"fone1\") VALUES ('E1', 'POUSADA', '4833334444')");
    executarSQL(banco(), "INSERT INTO \"enderecos\" (\"id\", \"origemid\", \"logradouro\", \"numero\", \"complemento\", "
                         "\"bairro\", \"municipio\", \"uf\", \"status\") VALUES ('en1', 'E1', 'RUA A', '10', 'SALA 2', "
                         "'CENTRO', 'FLORIPA', 'SC', 1)");
    // One CPF is stored with its mask and the other as bare digits; both must come out masked. BIA
    // has no birth date, which gives the empty age further down.
    executarSQL(banco(), "INSERT INTO \"pessoas\" (\"id\", \"nome\", \"docfin\", \"nascimento\") VALUES "
                         "('p1', 'ANA', '123.456.789-09', '2000-03-20')");
    executarSQL(banco(), "INSERT INTO \"pessoas\" (\"id\", \"nome\", \"docfin\") VALUES ('p2', 'BIA', '98765432100')");
    ocupacao("o1", "q1", kOcupacaoOcupada, dia(0));
    ocupacao("o2", "q1", kOcupacaoOcupada, dia(0));
    // o1 has two active guests and a removed one: 2 - 1 = 1 companion. o2 has just a removed
    // guest, and 0 - 1 must come out as 0.
    for (const auto& [id, ocup, pessoa, status] : {std::tuple{"h1", "o1", "p1", 1}, {"h2", "o1", "p2", 1},
                                                   {"h3", "o1", "p3", -1}, {"h4", "o2", "p1", -1}})
        executarSQL(banco(), "INSERT INTO \"ocupacoespessoas\" (\"id\", \"ocupacaoid\", \"pessoaid\", \"status\") "
                             "VALUES (?, ?, ?, ?)",
                    {id, ocup, pessoa, status});
    CamposFNRH c;
    ASSERT_TRUE(lerEmpresaFNRH(banco(), "E1", &c));
    EXPECT_EQ(c.value("enderecoempresa"), "RUA A N°10 SALA 2 - Bairro: CENTRO");
    EXPECT_EQ(c.value("cidadeuf"), "FLORIPA/SC");
    EXPECT_EQ(c.value("telefoneempresa"), "4833334444");
    // A company registered with neither address nor phone takes them from the issuer register.
    executarSQL(banco(), "INSERT INTO \"empresas\" (\"id\", \"nome\") VALUES ('E2', 'POUSADA DO MAR')");
    gravarINIValores("Emitente", {{"Fone", "4832220000"}, {"xLgr", "AV BEIRA MAR"}, {"nro", "500"}, {"xCpl", ""},
                                  {"xBairro", "PRAIA"}, {"xMun", "GAROPABA"}, {"UF", "SC"}},
                     QLatin1String(kArquivoEmitente));
    // A new map, so that a box left unfilled cannot pass with the values read for E1.
    CamposFNRH semEndereco;
    ASSERT_TRUE(lerEmpresaFNRH(banco(), "E2", &semEndereco));
    EXPECT_EQ(semEndereco.value("telefoneempresa"), "4832220000");
    // The empty complement keeps its separating space, hence the two spaces before the dash.
    EXPECT_EQ(semEndereco.value("enderecoempresa"), "AV BEIRA MAR N°500  - Bairro: PRAIA");
    EXPECT_EQ(semEndereco.value("cidadeuf"), "GAROPABA/SC");
    ASSERT_TRUE(lerOcupacaoFNRH(banco(), "o1", &c));
    EXPECT_EQ(c.value("nacompanhantes"), "1");
    EXPECT_EQ(c.value("datadeentrada"), "10/03/2026");
    EXPECT_EQ(c.value("horadeentrada"), "14:00");
    EXPECT_EQ(c.value("datasaida"), "");
    EXPECT_EQ(c.value("horasaida"), "");
    ASSERT_TRUE(lerOcupacaoFNRH(banco(), "o2", &c));
    EXPECT_EQ(c.value("nacompanhantes"), "0");

    // Born on 20/03/2000 and asked on 19/03/2026, one day before the birthday: 25 years, not 26.
    ASSERT_TRUE(lerPessoaFNRH(banco(), "p1", QDate(2026, 3, 19), &c));
    EXPECT_EQ(c.value("cpf"), "123.456.789-09");
    EXPECT_EQ(c.value("idade"), "25 anos");
    EXPECT_EQ(c.value("idtipo"), "Identidade");
    // ANA has no address row, so the fixed parts of the text remain with nothing between them.
    EXPECT_EQ(c.value("enderecohospede"), " N°  - Bairro: ");
    ASSERT_TRUE(lerPessoaFNRH(banco(), "p2", QDate(2026, 3, 19), &c));
    EXPECT_EQ(c.value("cpf"), "987.654.321-00");
    // The map still held "25 anos" from ANA, so the reader has to write the empty age rather than
    // skip it.
    EXPECT_EQ(c.value("idade"), "");
    // Starts filled so that the check below proves the call emptied it: a person not found gives
    // false without an error text.
    QString erro = "x";
    EXPECT_FALSE(lerPessoaFNRH(banco(), "nenhuma", QDate(2026, 3, 19), &c, &erro));
    EXPECT_TRUE(erro.isEmpty());

    // A typed value that looks like a mark must stay as it is, not be replaced by the company
    // name. A ticked name the form does not know is dropped, and the site loses its outer spaces.
    const QMap<QString, QString> v = variaveisFNRH({{"nomecompleto", "{{nomeempresa}}"}}, {"checkaviao", "naoexiste"}, " site ");
    EXPECT_EQ(v.value("nomecompleto"), "{{nomeempresa}}");
    EXPECT_EQ(v.value("checkaviao"), "X");
    EXPECT_FALSE(v.contains("checkferias"));
    EXPECT_FALSE(v.contains("naoexiste"));
    EXPECT_EQ(v.value("sistema_site"), "site");
}
