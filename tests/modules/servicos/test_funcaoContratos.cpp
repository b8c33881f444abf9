/*
 * Checks contracts and projects against an embedded database: the searches, the record rules, the
 * finance tab and the project members. Helpers write contracts and entries directly, linhas runs a
 * built query and returns whole rows, and ids reduces them to a sorted list for comparison. The
 * finance test reads the same entries by two queries and requires equal settled amounts, so a
 * change to one calculation without the other shows up here. Record rules that need no database
 * run as a plain test.
 */
#include "core/text/formato/funcaoMoeda.h"
#include "finance/lancamentos/funcaoLancamentos.h"
#include "finance/lancamentos/funcaoLancamentosPesquisa.h"
#include "modules/servicos/contratos/funcaoContratos.h"
#include "modules/servicos/contratos/funcaoProjetos.h"
#include "support/bancoTeste.h"
#include "support/fixtures.h"
#include "support/tabelasDeTeste.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {
// A text null, bound as SQL NULL: a contract with no end or no company, a project with no company,
// or an entry that settles nothing.
const QVariant kNulo{QMetaType(QMetaType::QString)};

// Creates the tables the queries read, including those they may only need for names, and two
// people to act as clients and members.
class Contratos : public BancoEmbutidoFixture
{
protected:
    void SetUp() override
    {
        BancoEmbutidoFixture::SetUp();
        criarTabelasTeste(banco(), {"contratos", "projetos", "pessoasgrupos", "lancamentos", "pessoas", "empresas",
                                    "caixas", "imoveis", "locais", "categorias"});
        for (const auto& [id, nome] : {std::pair{"p1", "ANA"}, {"p2", "BRUNO"}})
            executarSQL(banco(), "INSERT INTO \"pessoas\" (\"id\", \"nome\") VALUES (?, ?)", {id, nome});
    }
    // The defaults give an active contract of E1 with ANA, worth 1000. The number is made from the
    // id, so \"dentro\" gets \"dentro/2026\" and can be searched by that text.
    void contrato(const QString& id, const QDate& ini, const QVariant& fim, int status = kContratoAtivo,
                  const QVariant& empresa = "E1", const QString& contratante = "p1", double valor = 1000,
                  const QString& nome = "CONTRATO DE LIMPEZA")
    {
        executarSQL(banco(),
                    "INSERT INTO \"contratos\" (\"id\", \"empresaid\", \"datainicial\", \"datafinal\", \"status\", "
                    "\"contratanteid\", \"valor\", \"nome\", \"numero\") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                    {id, empresa, ini, fim, status, contratante, valor, nome, id + "/2026"});
    }
    // Each entry is tied to contract C1 and project P1 at once, so a query by either link reads
    // the same rows. The quitacao argument holds the id of the entry being settled.
    void lancamento(const QString& id, int operacao, double valor, const QVariant& quitacao = kNulo, int status = 1)
    {
        executarSQL(banco(),
                    "INSERT INTO \"lancamentos\" (\"id\", \"empresaid\", \"contratoid\", \"projetoid\", \"operacao\", "
                    "\"valor\", \"quitacaoid\", \"status\", \"emissao\", \"vencimento\") "
                    "VALUES (?, 'E1', 'C1', 'P1', ?, ?, ?, ?, ?, ?)",
                    {id, operacao, valor, quitacao, status, QDateTime(QDate(2026, 3, 10), QTime(10, 0)), QDate(2026, 4, 10)});
    }
    // Returns each row as a map from column name to value. If a query gave two columns the same
    // name, the later one would replace the earlier.
    QList<QVariantMap> linhas(const ConsultaSQL& c)
    {
        QSqlQuery q(banco());
        q.prepare(c.texto);
        for (const QVariant& v : c.valores) q.addBindValue(v);
        EXPECT_TRUE(q.exec()) << c.texto.toStdString() << q.lastError().text().toStdString();
        QList<QVariantMap> r;
        while (q.next()) {
            QVariantMap m;
            for (int i = 0; i < q.record().count(); ++i) m.insert(q.record().fieldName(i), q.value(i));
            r << m;
        }
        return r;
    }
    // Sorted, so the expected lists are alphabetical and do not depend on the order of the search.
    QStringList ids(const ConsultaSQL& c)
    {
        QStringList r;
        for (const QVariantMap& m : linhas(c)) r << m.value("id").toString();
        r.sort();
        return r;
    }
};
}

// The search by period, company, status, texts, value and links: a contract counts when its
// start or its end falls in the period (one spanning it does not), unless a person filter is
// set; the shared contracts under every company; removed ones never.
TEST_F(Contratos, PesquisaDeContratos)
{
    // Against a period from 1 January to 30 June 2026, \"dentro\" counts by its start and
    // \"termina\" by its end on 31 March. \"abrange\" has its start in 2025 and its end in 2027,
    // so neither date falls inside.
    contrato("dentro", QDate(2026, 3, 1), QDate(2026, 12, 31));
    contrato("termina", QDate(2025, 1, 1), QDate(2026, 3, 31));
    contrato("abrange", QDate(2025, 1, 1), QDate(2027, 12, 31));
    contrato("semfim", QDate(2026, 2, 1), kNulo, kContratoAtivo, kNulo, "p2", 200, "MANUTENÇÃO 100%");
    contrato("cancelado", QDate(2026, 3, 5), kNulo, kContratoCancelado);
    contrato("removido", QDate(2026, 3, 5), kNulo, kContratoExcluido);
    contrato("outra", QDate(2026, 3, 5), kNulo, kContratoAtivo, "E2");

    // Builds a fresh filter for each case, so that a setting made in one cannot reach the next.
    const auto base = [] {
        FiltroContratos f;
        f.empresaId = "E1";
        f.inicio = QDate(2026, 1, 1);
        f.fim = QDate(2026, 6, 30);
        return f;
    };
    struct Caso
    {
        const char* nome;
        std::function<void(FiltroContratos&)> ajustar;
        QStringList esperados;
    };
    // A chosen person lifts the period, which brings in \"abrange\", while \"semfim\" drops out
    // because its client is p2. The range from 100 to 500 keeps only the contract worth 200, as
    // the others are worth 1000. With no company set, the contract of E2 appears too.
    const Caso casos[] = {
        {"ativos", [](FiltroContratos& f) { f.status = kContratoAtivo; }, {"dentro", "semfim", "termina"}},
        {"todos menos removidos", [](FiltroContratos&) {}, {"cancelado", "dentro", "semfim", "termina"}},
        {"cancelados", [](FiltroContratos& f) { f.status = kContratoCancelado; }, {"cancelado"}},
        {"com pessoa fora do período", [](FiltroContratos& f) { f.contratanteid = "p1"; f.status = kContratoAtivo; },
         {"abrange", "dentro", "termina"}},
        {"valor entre", [](FiltroContratos& f) { f.valorMinimo = 100; f.valorMaximo = 500; }, {"semfim"}},
        {"texto com %", [](FiltroContratos& f) { f.texto = "100%"; }, {"semfim"}},
        {"número", [](FiltroContratos& f) { f.numero = "dentro/"; }, {"dentro"}},
        {"sem empresa", [](FiltroContratos& f) { f.empresaId.clear(); f.status = kContratoAtivo; },
         {"dentro", "outra", "semfim", "termina"}},
    };
    for (const Caso& c : casos) {
        FiltroContratos f = base();
        c.ajustar(f);
        EXPECT_EQ(ids(consultaContratos(f)), c.esperados) << c.nome;
    }
    // A contract of no company is listed under every company, with its client's name.
    contrato("comum", QDate(2026, 3, 5), kNulo, kContratoAtivo, kNulo, "p2");
    FiltroContratos f = base();
    f.empresaId = "E2";
    // E2 sees its own contract and the two with no company, \"comum\" and \"semfim\", but none
    // that belongs to E1.
    EXPECT_EQ(ids(consultaContratos(f)), (QStringList{"comum", "outra", "semfim"}));
    for (const QVariantMap& m : linhas(consultaContratos(f)))
        if (m.value("id") == "comum") EXPECT_EQ(m.value("contrantante").toString(), "BRUNO");
}

// The record's rules: the checks in order, the automatic name, what a removal sets.
TEST(ContratosRegras, ValidacaoNomeERemocao)
{
    EXPECT_EQ(validarContrato("  ", QDate(2026, 1, 1), 1).campo, CampoContrato::Nome);
    EXPECT_EQ(validarContrato("X", QVariant(), 1).campo, CampoContrato::DataInicial);
    EXPECT_EQ(validarContrato("X", QDate(2026, 1, 1), QVariant()).campo, CampoContrato::Status);
    // A missing status and -2 are both refused on the same field, while 0 is accepted just below.
    EXPECT_EQ(validarContrato("X", QDate(2026, 1, 1), -2).campo, CampoContrato::Status);
    EXPECT_FALSE(validarContrato("X", QDate(2026, 1, 1), 0).recusada());
    EXPECT_EQ(nomeAutomaticoContrato("12/2025", "ANA"), "CONTRATO N°12/2025 COM ANA");
    // Removal goes in two steps: an active record goes to -1, and one already cancelled goes on to
    // -2.
    EXPECT_EQ(statusRemocaoOperacional(kContratoCancelado), -2);
    EXPECT_EQ(statusRemocaoOperacional(kContratoAtivo), -1);
    // The status and the verb shown to the user must move together: an active contract is
    // cancelled first, and only a cancelled one is removed.
    EXPECT_EQ(statusExclusaoContrato(kContratoAtivo), kContratoCancelado);
    EXPECT_EQ(verboExclusaoContrato(kContratoAtivo), "cancelar");
    EXPECT_EQ(statusExclusaoContrato(kContratoCancelado), kContratoExcluido);
    EXPECT_EQ(verboExclusaoContrato(kContratoCancelado), "excluir");
}

// The finance tab and the entries search read the same rows with the same settled amounts,
// and the tab's view filter keeps what the search's "Quitação" keeps: a receivable of 100
// settled by 40 and one not settled are pending, one settled by 60 + 40 is settled; credits,
// debits and transfers are loaded and shown only when ticked.
TEST_F(Contratos, FinanceiroIgualAPesquisaDeLancamentos)
{
    // The settling credits point to the receivable by id: q40 leaves 60 open on \"parcial\", while
    // q60 and q40b together cover the 100 of \"quitado\".
    lancamento("parcial", kOperacaoReceber, 100);
    lancamento("q40", kOperacaoCredito, 40, "parcial");
    lancamento("aberto", kOperacaoReceber, 100);
    lancamento("quitado", kOperacaoReceber, 100);
    lancamento("q60", kOperacaoCredito, 60, "quitado");
    lancamento("q40b", kOperacaoCredito, 40, "quitado");
    lancamento("pagar", kOperacaoPagar, 30);
    lancamento("debito", kOperacaoDebito, 15);
    lancamento("transf", kOperacaoTransferencia, 20);
    // The tenth entry has status -1. It must be absent from the tab and the search, which expect 9
    // rows, and present in the project's statement.
    lancamento("cancelado", kOperacaoReceber, 100, kNulo, -1);

    const QList<QVariantMap> aba = linhas(consultaLancamentosDoVinculo("contratoid", "C1", false));
    // The entries are issued in March and due in April 2026, so the whole year is sure to hold
    // them.
    FiltroLancamentos busca{.inicio = QDate(2026, 1, 1), .fim = QDate(2026, 12, 31)};
    busca.contratoid = "C1";
    QHash<QString, double> quitadoBusca;
    for (const QVariantMap& m : linhas(consultaLancamentos(busca)))
        quitadoBusca.insert(m.value("id").toString(), m.value("valorquitado").toDouble());
    ASSERT_EQ(aba.size(), 9);
    ASSERT_EQ(quitadoBusca.size(), 9);
    // The default of -1 matters: an entry absent from the search would otherwise read as 0 and
    // pass for one that is not settled.
    for (const QVariantMap& m : aba)
        EXPECT_TRUE(dinheiroIgual(m.value("valorquitado").toDouble(), quitadoBusca.value(m.value("id").toString(), -1)))
            << m.value("id").toString().toStdString();

    // Applies the tab's filter to rows already loaded. Changing a tick needs no new query, only
    // the operation, the value and the settled amount of each row.
    const auto mostrados = [&](const FiltroFinanceiroContrato& f) {
        QStringList r;
        for (const QVariantMap& m : aba)
            if (f.passa(m.value("operacao").toInt(), m.value("valor").toDouble(), m.value("valorquitado").toDouble()))
                r << m.value("id").toString();
        r.sort();
        return r;
    };
    FiltroFinanceiroContrato padrao;
    // By default the tab shows receivables and payables, settled or not. The three credits, the
    // debit and the transfer are loaded but hidden.
    EXPECT_EQ(mostrados(padrao), (QStringList{"aberto", "pagar", "parcial", "quitado"}));
    FiltroFinanceiroContrato pendente;
    pendente.quitacao = FiltroQuitacao::Pendente;
    // \"quitado\" leaves because 60 + 40 reaches its value of 100. \"pagar\" stays, since nothing
    // has been paid against its 30.
    EXPECT_EQ(mostrados(pendente), (QStringList{"aberto", "pagar", "parcial"}));
    // Every tick is on, so the choice of settlement is the only thing left to decide which rows
    // are shown.
    FiltroFinanceiroContrato tudo{true, true, true, true, true, FiltroQuitacao::Todos};
    for (const FiltroQuitacao q : {FiltroQuitacao::Pendente, FiltroQuitacao::Quitado}) {
        tudo.quitacao = q;
        QStringList daBusca;
        // The expected list is built with the search's own rule and settled amounts, then compared
        // with what the tab's filter keeps.
        for (const QVariantMap& m : aba)
            if (passaFiltroQuitacao(q, m.value("operacao").toInt(), m.value("valor").toDouble(),
                                    quitadoBusca.value(m.value("id").toString())))
                daBusca << m.value("id").toString();
        daBusca.sort();
        EXPECT_EQ(mostrados(tudo), daBusca);
    }
    // Ticking credits adds them to the default view and must not bring in the debit.
    FiltroFinanceiroContrato creditos;
    creditos.creditos = true;
    EXPECT_TRUE(mostrados(creditos).contains("q60"));
    EXPECT_FALSE(mostrados(creditos).contains("debito"));
    // The project's statement lists every status.
    EXPECT_EQ(linhas(consultaLancamentosDoVinculo("projetoid", "P1", true)).size(), 10);
}

// Members: a person is added once while active, the removal is stamped for upload, and a
// removed member can be added again.
TEST_F(Contratos, MembrosDoProjeto)
{
    QSqlDatabase db = banco();
    const MembroProjeto ana{"p1", "f1", "", ""};
    EXPECT_EQ(adicionarMembroProjeto(db, "P1", "E1", ana), ResultadoMembro::Adicionado);
    EXPECT_EQ(adicionarMembroProjeto(db, "P1", "E1", ana), ResultadoMembro::JaAdicionado);
    // The same person in the same project is accepted under another company, so a repeated member
    // is judged by project, company and person together.
    EXPECT_EQ(adicionarMembroProjeto(db, "P1", "E2", ana), ResultadoMembro::Adicionado);
    const QList<QVariantMap> membros = linhas(consultaMembrosProjeto("P1", "E1"));
    // Two rows exist by now, one for each company, and the query must return only that of E1.
    ASSERT_EQ(membros.size(), 1);
    EXPECT_EQ(membros.first().value("pessoanome").toString(), "ANA");
    // The empty texts given for the member are not stored as they are: the property has to be
    // NULL.
    EXPECT_TRUE(membros.first().value("imovelid").isNull());
    const QString id = membros.first().value("id").toString();
    // Puts the row in the state of one already uploaded. Without this, the marks left by the
    // insertion could make the checks after the removal pass by themselves.
    executarSQL(db, "UPDATE \"pessoasgrupos\" SET \"sincronizado\" = 1, \"dataupdate\" = NULL WHERE \"id\" = ?", {id});
    ASSERT_TRUE(removerMembroProjeto(db, id));
    // The row stays in the table with the removed status, and the cleared mark and new update time
    // let the removal be uploaded.
    EXPECT_EQ(valorSQL(db, "SELECT \"status\" FROM \"pessoasgrupos\" WHERE \"id\" = ?", {id}).toInt(), kMembroRemovido);
    EXPECT_EQ(valorSQL(db, "SELECT \"sincronizado\" FROM \"pessoasgrupos\" WHERE \"id\" = ?", {id}).toInt(), 0);
    EXPECT_FALSE(valorSQL(db, "SELECT \"dataupdate\" FROM \"pessoasgrupos\" WHERE \"id\" = ?", {id}).isNull());
    EXPECT_TRUE(linhas(consultaMembrosProjeto("P1", "E1")).isEmpty());
    // The removed row must not count as an existing member, so the answer is Adicionado and not
    // JaAdicionado.
    EXPECT_EQ(adicionarMembroProjeto(db, "P1", "E1", ana), ResultadoMembro::Adicionado);
}

// The project search: the start date within the period (tomorrow's project waits), the status
// choice (removed never), category and name or description, the shared projects; the checks
// of the record in their order.
TEST_F(Contratos, PesquisaEValidacaoDeProjetos)
{
    // Read once and used for both the rows and the filters, so the test keeps the same day if
    // midnight passes while it runs.
    const QDate hoje = QDate::currentDate();
    const auto projeto = [&](const QString& id, const QDate& ini, int status, const QVariant& empresa,
                             const QString& categoria, const QString& nome) {
        executarSQL(banco(),
                    "INSERT INTO \"projetos\" (\"id\", \"empresaid\", \"datainicial\", \"status\", \"categoria\", "
                    "\"nome\", \"descricao\") VALUES (?, ?, ?, ?, ?, ?, 'obra')",
                    {id, empresa, ini, status, categoria, nome});
    };
    projeto("hoje", hoje, kProjetoAtivo, "E1", "REFORMA", "Casa Azul");
    projeto("amanha", hoje.addDays(1), kProjetoAtivo, "E1", "REFORMA", "Casa Verde");
    projeto("comum", hoje.addMonths(-2), kProjetoAtivo, kNulo, "PLANTIO", "Milho");
    projeto("encerrado", hoje, kProjetoEncerrado, "E1", "REFORMA", "Muro");
    projeto("removido", hoje, kProjetoExcluido, "E1", "REFORMA", "Muro");
    projeto("outra", hoje, kProjetoAtivo, "E2", "REFORMA", "Muro");
    // The period goes from a year ago to today, with active projects of E1 and no text filters.
    // The tests below change one filter at a time from here.
    FiltroProjetos f{hoje.addMonths(-12), hoje, kProjetoAtivo, "", "", "E1"};
    EXPECT_EQ(ids(consultaProjetos(f)), (QStringList{"comum", "hoje"}));
    // Part of the category is enough: \"REF\" finds REFORMA and leaves out PLANTIO.
    f.categoria = "REF";
    EXPECT_EQ(ids(consultaProjetos(f)), (QStringList{"hoje"}));
    f.categoria.clear();
    f.texto = "Milho";
    EXPECT_EQ(ids(consultaProjetos(f)), (QStringList{"comum"}));
    f.texto.clear();
    f.status = kProjetoEncerrado;
    EXPECT_EQ(ids(consultaProjetos(f)), (QStringList{"encerrado"}));
    // Asked for by its own status, a removed project is listed. The period now reaches tomorrow,
    // yet \"amanha\" stays out because it is active.
    f.status = kProjetoExcluido;
    f.fim = hoje.addDays(1);
    EXPECT_EQ(ids(consultaProjetos(f)), (QStringList{"removido"}));
    // Takes the second of the two rows found, \"comum\" and \"hoje\". Both are active, so their
    // order does not matter; with fewer rows, value(1) would give an empty map and the check would
    // fail.
    EXPECT_EQ(linhas(consultaProjetos({hoje.addMonths(-12), hoje, kProjetoAtivo, "", "", "E1"})).value(1).value("statusnome").toString(),
              "Ativo");

    // Everything is missing here, so the field reported is the first one checked. The next call
    // fills the category and moves the refusal on to the name.
    EXPECT_EQ(validarProjeto(" ", "", QDate()).campo, CampoProjeto::Categoria);
    EXPECT_EQ(validarProjeto("A", " ", QDate()).campo, CampoProjeto::Nome);
    // This refusal names its field but has no message, so a caller cannot tell from the text alone
    // that the project was refused.
    const RecusaProjeto semData = validarProjeto("A", "B", QVariant());
    EXPECT_EQ(semData.campo, CampoProjeto::DataInicial);
    EXPECT_TRUE(semData.mensagem.isEmpty());
    EXPECT_FALSE(validarProjeto("A", "B", hoje).recusada());
}
