#include "core/data/conexao/bancoConcorrente.h"
#include "core/data/conexao/driverFirebird.h"
#include "core/data/conexao/funcaoExecutarSQL.h"
#include "core/data/conexao/uBanco.h"
#include "core/data/funcaoCarimbo.h"
#include "core/mensagens.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/records/registroBuffer.h"
#include "support/esperarAte.h"
#include "support/fixtures.h"
#include "support/tabelasDeTeste.h"

#include <QElapsedTimer>

#include <QSqlError>
#include <QSqlQuery>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace {
const QString kInserir = QStringLiteral("INSERT INTO \"notas\" (\"id\", \"valor\") VALUES (?, ?)");
const QString kSoma = QStringLiteral("SELECT COUNT(*), COALESCE(SUM(\"valor\"), 0) FROM \"notas\"");
const QString kValores = QStringLiteral("SELECT \"valor\" FROM \"notas\" WHERE \"valor\" >= ? ORDER BY \"valor\"");

class ConsultaPreparadaServidor : public BancoServidorFixture
{
protected:
    void SetUp() override
    {
        BancoServidorFixture::SetUp();
        QSqlQuery q(banco());
        ASSERT_TRUE(q.exec("CREATE TABLE \"notas\" (\"id\" varchar(32) NOT NULL PRIMARY KEY, \"valor\" integer)"))
            << q.lastError().text().toStdString();
    }

    // The count and the sum of the rows, as a statement of the caller's transaction sees them.
    static std::pair<int, int> somar(const QSqlDatabase& db)
    {
        ConsultaPreparada q(db);
        if (!q.executar(kSoma) || !q.next()) return {-1, -1};
        return {q.value(0).toInt(), q.value(1).toInt()};
    }
};
}

// The second run of a text in one transaction is the statement the first prepared, it sees
// what the transaction wrote, and the next transactions prepare theirs anew: a statement kept
// past its commit or rollback would run in a transaction that is gone.
TEST_F(ConsultaPreparadaServidor, ReusadaNaTransacaoEPreparadaDeNovoNaSeguinte)
{
    const QSqlQuery* primeira = nullptr;
    const auto gravar = [&](const QString& id, int valor, bool confirmar) {
        QString erro;
        const bool ok = Transacao{.tentativas = 1}.executar(
            banco(),
            [&](QSqlDatabase& db, QString* e) {
                for (int i = 0; i < 3; ++i) {
                    ConsultaPreparada q(db);
                    if (!q.executar(kInserir, {id + QString::number(i), valor}, e)) return false;
                    if (i == 0) primeira = &q.q();
                    else if (&q.q() != primeira) *e = QStringLiteral("preparada de novo");
                }
                if (!e->isEmpty()) return false;
                const auto [linhas, soma] = somar(db);
                if (linhas < 3) *e = QStringLiteral("a consulta não viu o que a transação gravou");
                return e->isEmpty() && confirmar;
            },
            &erro);
        EXPECT_TRUE(erro.isEmpty()) << erro.toStdString();
        return ok;
    };
    EXPECT_TRUE(gravar("a", 1, true));
    EXPECT_FALSE(gravar("b", 10, false)); // rolled back
    EXPECT_TRUE(gravar("c", 100, true));
    EXPECT_EQ(somar(banco()), std::make_pair(6, 303));
}

// A read of a text while another read of the same text is still going gets a statement of its
// own, so neither loses its rows; outside a transaction every run prepares its own.
TEST_F(ConsultaPreparadaServidor, LeituraAninhadaDoMesmoTextoNaoTomaAsLinhas)
{
    QSqlQuery q(banco());
    for (int v : {1, 2, 3}) ASSERT_TRUE(executarSQL(q, kInserir, {QString::number(v), v}));
    QString erro;
    QList<int> externas, internas;
    ASSERT_TRUE(Transacao{.tentativas = 1}.executar(
        banco(),
        [&](QSqlDatabase& db, QString* e) {
            ConsultaPreparada fora(db);
            if (!fora.executar(kValores, {1}, e)) return false;
            while (fora.next()) {
                externas << fora.value(0).toInt();
                ConsultaPreparada dentro(db);
                if (!dentro.executar(kValores, {fora.value(0).toInt()}, e)) return false;
                while (dentro.next()) internas << dentro.value(0).toInt();
            }
            return true;
        },
        &erro))
        << erro.toStdString();
    EXPECT_EQ(externas, QList<int>({1, 2, 3}));
    EXPECT_EQ(internas, QList<int>({1, 2, 3, 2, 3, 3}));

    ConsultaPreparada semTransacao(banco());
    ASSERT_TRUE(semTransacao.executar(kValores, {3}, &erro)) << erro.toStdString();
    ASSERT_TRUE(semTransacao.next());
    EXPECT_EQ(semTransacao.value(0).toInt(), 3);
    EXPECT_FALSE(semTransacao.executar(QStringLiteral("SELECT \"nada\" FROM \"notas\""), {}, &erro));
    EXPECT_FALSE(erro.isEmpty());
}

namespace {
const QString kValorDe = QStringLiteral("SELECT \"valor\" FROM \"notas\" WHERE \"id\" = ?");
const QString kMudar = QStringLiteral("UPDATE \"notas\" SET \"valor\" = ? WHERE \"valor\" >= ?");

// What the server says of the transaction a statement of db runs in: isolation, lock wait,
// read-only, and the statement of kValorDe prepared on the connection (its id, 0 for none).
struct DadosTransacao
{
    QList<int> transacao;
    qlonglong declaracao = -1;
};
bool lerDadosTransacao(const QSqlDatabase& db, DadosTransacao* d, QString* e)
{
    ConsultaPreparada q(db);
    if (!q.executar(QStringLiteral("SELECT t.MON$ISOLATION_MODE, t.MON$LOCK_TIMEOUT, t.MON$READ_ONLY, "
                                   "(SELECT MIN(s.MON$STATEMENT_ID) FROM MON$STATEMENTS s WHERE s.MON$ATTACHMENT_ID = "
                                   "CURRENT_CONNECTION AND s.MON$SQL_TEXT STARTING WITH 'SELECT \"valor\" FROM \"notas\" WHERE') "
                                   "FROM MON$TRANSACTIONS t WHERE t.MON$TRANSACTION_ID = CURRENT_TRANSACTION"),
                    {}, e) ||
        !q.next())
        return false;
    d->transacao = {q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt()};
    d->declaracao = q.value(3).isNull() ? 0 : q.value(3).toLongLong();
    return true;
}
}

// The data layer's own write transaction behaves as the driver's (isolation, waits), keeps each
// text's statement prepared from one transaction to the next until the connection changes,
// reads rows and counts the rows a write changed.
TEST_F(ConsultaPreparadaServidor, TransacaoNativaComoADoDriverComDeclaracoesMantidas)
{
    QString erro;
    DadosTransacao doDriver, nativa;
    ASSERT_TRUE(Transacao{}.executar(banco(), [&](QSqlDatabase& db, QString* e) { return lerDadosTransacao(db, &doDriver, e); },
                                     &erro))
        << erro.toStdString();
    QList<qlonglong> declaracoes;
    QList<int> afetadas;
    const auto umaNativa = [&](int valor) {
        return Transacao{.propria = true}.executar(
            banco(),
            [&](QSqlDatabase& db, QString* e) {
                ConsultaPreparada q(db);
                if (!q.executar(kInserir, {QString::number(valor), valor}, e) || !q.executar(kValorDe, {QString::number(valor)}, e))
                    return false;
                if (!q.next() || q.value(0).toInt() != valor || q.next()) *e = QStringLiteral("linha lida errada");
                if (!e->isEmpty() || !q.executar(kMudar, {valor, 2}, e)) return false;
                afetadas << q.numRowsAffected();
                return lerDadosTransacao(db, &nativa, e) && (declaracoes << nativa.declaracao, true);
            },
            &erro);
    };
    ASSERT_TRUE(umaNativa(1)) << erro.toStdString();
    ASSERT_TRUE(umaNativa(2)) << erro.toStdString();
    ASSERT_TRUE(umaNativa(3)) << erro.toStdString();
    EXPECT_EQ(nativa.transacao, doDriver.transacao);
    EXPECT_EQ(afetadas, QList<int>({0, 1, 2}));
    ASSERT_EQ(declaracoes.size(), 3);
    EXPECT_GT(declaracoes[0], 0);
    EXPECT_EQ(declaracoes[1], declaracoes[0]);
    EXPECT_EQ(declaracoes[2], declaracoes[0]);

    // The connection opened again: its statements are prepared on the new attachment.
    formBanco().configurar(formBanco().parametros());
    ASSERT_TRUE(umaNativa(4)) << erro.toStdString();
    EXPECT_EQ(afetadas.last(), 3);
    EXPECT_EQ(somar(banco()), std::make_pair(4, 13));
}

// A Qt statement on the connection inside the transaction would run and commit outside it: it
// is refused, the steps fail and nothing of them stays. A statement that fails undoes only
// itself and the transaction goes on.
TEST_F(ConsultaPreparadaServidor, TransacaoNativaRecusaInstrucaoDoQtENadaFica)
{
    QString erro;
    EXPECT_FALSE(Transacao{.propria = true}.executar(
        banco(),
        [&](QSqlDatabase& db, QString* e) {
            ConsultaPreparada q(db);
            if (!q.executar(kInserir, {"a", 1}, e)) return false;
            QSqlQuery solta(db);
            if (!executarSQL(solta, kInserir, {"b", 2}, e)) return false;
            return true;
        },
        &erro));
    EXPECT_TRUE(erro.contains("fora da transação")) << erro.toStdString();
    EXPECT_EQ(somar(banco()), std::make_pair(0, 0));

    ASSERT_TRUE(Transacao{.propria = true}.executar(
        banco(),
        [&](QSqlDatabase& db, QString* e) {
            ConsultaPreparada q(db);
            QString recusa;
            if (!q.executar(kInserir, {"a", 1}, e)) return false;
            if (q.executar(kInserir, {"a", 5}, &recusa) || recusa.isEmpty()) *e = QStringLiteral("chave repetida aceita");
            // The Qt query of a native run runs nothing.
            if (q.q().exec(QStringLiteral("DELETE FROM \"notas\""))) *e = QStringLiteral("instrução do Qt executada");
            return e->isEmpty() && q.executar(kInserir, {"c", 3}, e);
        },
        &erro))
        << erro.toStdString();
    EXPECT_EQ(somar(banco()), std::make_pair(2, 4));
}

// Every way a plain Qt statement reaches the connection inside that transaction is refused by
// the connection's driver, whoever writes it: nothing it asked for is stored, what the
// transaction wrote itself commits, and the same statement runs again once the transaction is over.
TEST_F(ConsultaPreparadaServidor, TransacaoNativaRecusaQualquerConsultaDoQtNaConexao)
{
    const QString inserirB = QStringLiteral("INSERT INTO \"notas\" (\"id\", \"valor\") VALUES ('b', 2)");
    struct Caso
    {
        const char* nome;
        std::function<QString(QSqlDatabase&)> tentar; // the error the attempt met; empty when it ran
    };
    const Caso casos[] = {
        {"exec de texto", [&](QSqlDatabase& db) {
             QSqlQuery q(db);
             return q.exec(inserirB) ? QString() : q.lastError().text();
         }},
        {"prepare e exec", [&](QSqlDatabase& db) {
             QSqlQuery q(db);
             if (q.prepare(kInserir)) {
                 q.addBindValue(QStringLiteral("b"));
                 q.addBindValue(2);
                 if (q.exec()) return QString();
             }
             return q.lastError().text();
         }},
        {"exec da conexão", [&](QSqlDatabase& db) {
             const QSqlQuery q = db.exec(inserirB);
             return q.lastError().isValid() ? q.lastError().text() : QString();
         }},
        {"consulta do módulo", [&](QSqlDatabase&) {
             QSqlQuery q = formBanco().query();
             return q.exec(QStringLiteral("SELECT COUNT(*) FROM \"notas\"")) ? QString() : q.lastError().text();
         }},
        {"transação do Qt", [&](QSqlDatabase& db) {
             if (db.transaction()) {
                 db.rollback();
                 return QString();
             }
             return db.lastError().text();
         }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        QSqlQuery limpar(banco());
        ASSERT_TRUE(limpar.exec(QStringLiteral("DELETE FROM \"notas\"")));
        QString erro, recusa;
        ASSERT_TRUE(Transacao{.propria = true}.executar(
            banco(),
            [&](QSqlDatabase& db, QString* e) {
                ConsultaPreparada q(db);
                if (!q.executar(kInserir, {"a", 1}, e)) return false;
                recusa = c.tentar(db);
                return true;
            },
            &erro))
            << erro.toStdString();
        EXPECT_EQ(recusa, mensagemInstrucaoForaDaTransacao());
        EXPECT_EQ(somar(banco()), std::make_pair(1, 1));
        QSqlDatabase db = banco();
        EXPECT_EQ(c.tentar(db), QString());
    }
}

// Two threads adding to one row, each reading it and writing it back in its own transaction:
// the one that meets the other's change is undone and run again, and no addition is lost.
TEST_F(ConsultaPreparadaServidor, TransacaoNativaRepeteAoEncontrarOutraNaLinha)
{
    QSqlQuery q(banco());
    ASSERT_TRUE(executarSQL(q, kInserir, {"x", 0}));
    constexpr int kVezes = 25;
    std::atomic<int> falhas{0};
    const auto somarUm = [&] {
        for (int i = 0; i < kVezes; ++i) {
            QString erro;
            const bool ok = Transacao{.propria = true}.executar(
                formBanco().Banco(),
                [&](QSqlDatabase& db, QString* e) {
                    ConsultaPreparada c(db);
                    if (!c.executar(kValorDe, {"x"}, e) || !c.next()) return false;
                    const int valor = c.value(0).toInt();
                    return c.executar(QStringLiteral("UPDATE \"notas\" SET \"valor\" = ? WHERE \"id\" = ?"), {valor + 1, "x"}, e);
                },
                &erro);
            if (!ok) {
                ++falhas;
                ADD_FAILURE() << erro.toStdString();
            }
        }
    };
    std::thread outra(somarUm);
    somarUm();
    outra.join();
    EXPECT_EQ(falhas.load(), 0);
    EXPECT_EQ(somar(banco()), std::make_pair(1, 2 * kVezes));
}

// An update of one row by its id tells whether the row was there, in the data layer's own
// transaction (where the server answers it with the statement) as in the driver's.
TEST_F(ConsultaPreparadaServidor, AtualizarLinhaDizSeALinhaExistiaEmQualquerTransacao)
{
    criarTabelasTeste(banco(), {"locais"});
    ASSERT_FALSE(inserirLinha(banco(), QStringLiteral("locais"), {{"id", "l1"}, {"nome", "COZINHA"}, {"status", 1}}).isEmpty());
    for (const bool propria : {true, false}) {
        SCOPED_TRACE(propria ? "propria" : "do driver");
        QString erro;
        int se = -2, seNao = -2;
        bool faltando = true;
        ASSERT_TRUE(Transacao{.propria = propria}.executar(
            banco(),
            [&](QSqlDatabase& db, QString* e) {
                if (!atualizarLinha(db, QStringLiteral("locais"), QStringLiteral("l1"), {{"nome", "BAR"}}, e)) return false;
                QString nenhum;
                faltando = !atualizarLinha(db, QStringLiteral("locais"), QStringLiteral("l9"), {{"nome", "X"}}, &nenhum)
                           && nenhum.contains(QStringLiteral("Registro não encontrado"));
                se = atualizarLinhaSe(db, QStringLiteral("locais"), QStringLiteral("l1"), {{"status", 2}}, {{"status", 1}}, e);
                seNao = atualizarLinhaSe(db, QStringLiteral("locais"), QStringLiteral("l1"), {{"status", 3}}, {{"status", 1}}, e);
                return se >= 0 && seNao >= 0;
            },
            &erro))
            << erro.toStdString();
        EXPECT_TRUE(faltando);
        EXPECT_EQ(se, 1);
        EXPECT_EQ(seNao, 0);
        QSqlQuery q(banco());
        ASSERT_TRUE(q.exec(QStringLiteral("UPDATE \"locais\" SET \"status\" = 1")));
    }
}

// Rows inserted together land as each would alone, in either transaction, whatever their
// columns and however many blocks they take (a line with a long description takes some 8 KB of
// a block's parameters); a row the server refuses fails the call, and a value its column
// cannot keep fails it before anything is sent.
TEST_F(ConsultaPreparadaServidor, LinhasInseridasJuntasComoCadaUmaSozinha)
{
    criarTabelasTeste(banco(), {"comerciositens"});
    const QString tabela = QStringLiteral("comerciositens");
    const QString longa = QString(1499, QChar(u'Ç')) + 'X';
    for (const bool propria : {true, false}) {
        SCOPED_TRACE(propria ? "propria" : "do driver");
        QSqlQuery(banco()).exec(QStringLiteral("DELETE FROM \"comerciositens\""));
        QList<QVariantMap> linhas;
        for (int i = 0; i < 17; ++i)
            linhas << (i % 3 == 2 ? QVariantMap{{"descricao", QVariant(QMetaType(QMetaType::QString))}, {"vendatotal", 0.1 * i}}
                                  : QVariantMap{{"id", "l" + QString::number(i)},
                                                {"descricao", i == 0 ? longa : "AÇAÍ " + QString::number(i)},
                                                {"quantidade", 1.5 + i},
                                                {"datainclusao", QDateTime(QDate(2026, 12, 20), QTime(10, i))}});
        QString erro;
        ASSERT_TRUE(Transacao{.propria = propria}.executar(
            banco(), [&](QSqlDatabase& db, QString* e) { return inserirLinhas(db, tabela, linhas, e); }, &erro))
            << erro.toStdString();
        QSqlQuery q(banco());
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT \"id\", \"descricao\", \"quantidade\", \"vendatotal\", \"datainclusao\", "
                                          "\"sincronizado\", \"dataupdate\" FROM \"comerciositens\"")));
        QHash<QString, QList<QVariant>> lidas;
        int semId = 0;
        while (q.next()) {
            EXPECT_EQ(q.value(5).toInt(), 0);
            EXPECT_FALSE(q.value(6).isNull());
            if (q.value(0).toString().startsWith('l')) lidas[q.value(0).toString()] = {q.value(1), q.value(2), q.value(4)};
            else if (q.value(1).isNull() && q.value(3).toDouble() > 0) ++semId;
        }
        EXPECT_EQ(semId, 5);
        ASSERT_EQ(lidas.size(), 12);
        EXPECT_EQ(lidas["l0"][0].toString(), longa);
        EXPECT_EQ(lidas["l16"][0].toString(), QStringLiteral("AÇAÍ 16"));
        EXPECT_DOUBLE_EQ(lidas["l16"][1].toDouble(), 17.5);
        EXPECT_EQ(lidas["l13"][2].toDateTime(), QDateTime(QDate(2026, 12, 20), QTime(10, 13)));

        // A row already there: the call fails with the server's reason and the rollback leaves
        // none of the others.
        QList<QVariantMap> repetida;
        for (int i = 0; i < 4; ++i) repetida << QVariantMap{{"id", i == 2 ? "l1" : "n" + QString::number(i)}, {"descricao", "X"}};
        const Transacao umaVez{.tentativas = 1, .propria = propria};
        EXPECT_FALSE(umaVez.executar(banco(), [&](QSqlDatabase& db, QString* e) { return inserirLinhas(db, tabela, repetida, e); }, &erro));
        EXPECT_TRUE(erro.contains(QLatin1String("PRIMARY or UNIQUE KEY"))) << erro.toStdString();
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM \"comerciositens\" WHERE \"id\" LIKE 'n%'")) && q.next());
        EXPECT_EQ(q.value(0).toInt(), 0);
    }
    // Checked before the first statement, even with no transaction to roll back.
    QString erro;
    EXPECT_FALSE(inserirLinhas(banco(), tabela, {{{"id", "v1"}}, {{"id", "v2"}, {"quantidade", 1e17}}}, &erro));
    EXPECT_FALSE(erro.isEmpty());
    QSqlQuery q(banco());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM \"comerciositens\" WHERE \"id\" LIKE 'v%'")) && q.next());
    EXPECT_EQ(q.value(0).toInt(), 0);
}

namespace {
// Another station stopped in the middle of a write: its transaction, on its own connection,
// holds the row until it is let go (or, so that a write waiting without a limit ends as a
// failure and not a hung test, until the guard).
class EstacaoParada
{
public:
    explicit EstacaoParada(const QString& id)
        : m_thread([this, id] {
              Transacao{.tentativas = 1}.executar(formBanco().Banco(), [&](QSqlDatabase& db, QString* e) {
                  if (!atualizarLinha(db, QStringLiteral("locais"), id, {{"nome", "PRESO"}}, e)) return false;
                  m_tomou = true;
                  esperarAte([&] { return m_soltar.load(); }, 60000);
                  return false; // what it wrote is undone
              });
          })
    {
    }
    ~EstacaoParada() { soltar(); }
    bool tomou() const { return m_tomou; }
    void soltar()
    {
        m_soltar = true;
        if (m_thread.joinable()) m_thread.join();
    }

private:
    std::atomic<bool> m_tomou{false}, m_soltar{false};
    std::thread m_thread;
};
}

// Every write meets a row another station holds with a bounded wait of its own and is told in
// Portuguese, nothing written: the driver's transaction, the data layer's own, a statement
// outside any transaction, a record's save, and a writer already inside its transaction when
// the other station took the row (no probe before it to pass). A run again after the release
// writes once.
TEST_F(ConsultaPreparadaServidor, EscritaEsperaAlgunsSegundosPorTodosOsCaminhosEDizEmPortugues)
{
    criarTabelasTeste(banco(), {"locais"});
    ASSERT_FALSE(inserirLinha(banco(), QStringLiteral("locais"), {{"id", "l1"}, {"nome", "COZINHA"}, {"status", 1}}).isEmpty());
    const QString kOcupada = QStringLiteral("A cozinha está sendo alterada por outra estação.");
    const struct Caminho
    {
        const char* nome;
        QString mensagem;
        // Writes "nome" = valor on l1; antes, when given, runs inside the writer's transaction
        // before the other station takes the row.
        std::function<bool(const QString& valor, const std::function<void()>& antes, QString* erro)> escrever;
    } caminhos[] = {
        {"transação do driver", mensagemRegistroOcupado(),
         [](const QString& v, const std::function<void()>& antes, QString* erro) {
             return Transacao{}.executar(formBanco().Banco(), [&](QSqlDatabase& db, QString* e) {
                 if (antes) antes();
                 return atualizarLinha(db, QStringLiteral("locais"), QStringLiteral("l1"), {{"nome", v}}, e);
             }, erro);
         }},
        {"transação própria", kOcupada,
         [&](const QString& v, const std::function<void()>& antes, QString* erro) {
             return Transacao{.propria = true, .ocupada = kOcupada}.executar(formBanco().Banco(), [&](QSqlDatabase& db, QString* e) {
                 if (antes) antes();
                 return atualizarLinha(db, QStringLiteral("locais"), QStringLiteral("l1"), {{"nome", v}}, e);
             }, erro);
         }},
        {"instrução fora de transação", mensagemRegistroOcupado(),
         [](const QString& v, const std::function<void()>&, QString* erro) {
             return atualizarLinha(formBanco().Banco(), QStringLiteral("locais"), QStringLiteral("l1"), {{"nome", v}}, erro);
         }},
        {"registro gravado", mensagemRegistroOcupado(),
         [](const QString& v, const std::function<void()>&, QString* erro) {
             RegistroBuffer r(QStringLiteral("locais"));
             if (!r.carregar(formBanco().Banco(), QStringLiteral("l1"), erro)) return false;
             r.definir(QStringLiteral("nome"), v);
             return r.gravar(formBanco().Banco(), erro);
         }},
    };
    int n = 0;
    for (const Caminho& c : caminhos) {
        for (const bool dentro : {false, true}) {
            if (dentro && QString(c.nome) != "transação do driver" && QString(c.nome) != "transação própria") continue;
            SCOPED_TRACE(std::string(c.nome) + (dentro ? ", já dentro da transação" : ""));
            const QString valor = QStringLiteral("V%1").arg(++n);
            std::unique_ptr<EstacaoParada> outra;
            if (!dentro) {
                outra = std::make_unique<EstacaoParada>(QStringLiteral("l1"));
                ASSERT_TRUE(esperarAte([&] { return outra->tomou(); }));
            }
            const auto nome = [&] {
                QSqlQuery q(banco());
                return executarSQL(q, QStringLiteral("SELECT \"nome\" FROM \"locais\" WHERE \"id\" = 'l1'")) && q.next()
                           ? q.value(0).toString()
                           : QString();
            };
            const QString antes = nome();
            QElapsedTimer espera;
            espera.start();
            QString erro;
            const bool gravou = c.escrever(valor, dentro ? std::function<void()>([&] {
                                                    if (outra) return; // a run again after the release
                                                    outra = std::make_unique<EstacaoParada>(QStringLiteral("l1"));
                                                    esperarAte([&] { return outra->tomou(); });
                                                    espera.start();
                                                })
                                                         : std::function<void()>(),
                                           &erro);
            const qint64 ms = espera.elapsed();
            EXPECT_FALSE(gravou);
            EXPECT_EQ(erro, c.mensagem);
            EXPECT_LT(ms, kEsperaLinhaOcupadaMs + 20000); // a few seconds, with room for a loaded machine
            ASSERT_TRUE(outra);
            outra->soltar();
            EXPECT_EQ(nome(), antes);
            ASSERT_TRUE(c.escrever(valor, {}, &erro)) << erro.toStdString();
            EXPECT_EQ(nome(), valor);
        }
    }
}

// A failure of the server is known by its codes, on the Qt driver's path and the data layer's
// own alike: a key another row holds, a row another station changed since the transaction
// began or still held when the wait ran out. The user reads each conflict in Portuguese. The
// same words in a text no failure of the server reported are no conflict.
TEST_F(ConsultaPreparadaServidor, FalhasConhecidasPelosCodigosDoServidor)
{
    criarTabelasTeste(banco(), {"locais"});
    ASSERT_FALSE(inserirLinha(banco(), QStringLiteral("locais"), {{"id", "l1"}, {"nome", "COZINHA"}, {"status", 1}}).isEmpty());
    QSqlQuery n(banco());
    ASSERT_TRUE(executarSQL(n, kInserir, {QStringLiteral("n1"), 1}));
    const QString kConflito = QStringLiteral(
        "Outro computador está alterando este mesmo registro agora. Aguarde um instante e tente novamente.");
    const QString kAtualizar = QStringLiteral("UPDATE \"locais\" SET \"nome\" = 'MINHA' WHERE \"id\" = 'l1'");
    const struct Caso
    {
        const char* nome;
        std::function<QString()> falhar; // the failure's text as the caller gets it
        bool FalhaServidor::*codigo;
    } casos[] = {
        {"chave de outra linha, pelo driver",
         [&] {
             QSqlQuery q(banco());
             q.prepare(kInserir);
             q.addBindValue(QStringLiteral("n1"));
             q.addBindValue(2);
             return q.exec() ? QString() : q.lastError().text();
         },
         &FalhaServidor::chaveDuplicada},
        {"chave de outra linha, na transação própria",
         [&] {
             QString erro;
             Transacao{.tentativas = 1, .propria = true}.executar(
                 banco(),
                 [&](QSqlDatabase& db, QString* e) {
                     ConsultaPreparada q(db);
                     return q.executar(kInserir, {QStringLiteral("n1"), 2}, e);
                 },
                 &erro);
             return erro;
         },
         &FalhaServidor::chaveDuplicada},
        {"linha mudada por outra estação depois do início, pelo driver",
         [&] {
             QSqlDatabase db = banco();
             if (!db.transaction()) return QString();
             std::thread([] {
                 Transacao{.tentativas = 1}.executar(formBanco().Banco(), [](QSqlDatabase& t, QString* e) {
                     return atualizarLinha(t, QStringLiteral("locais"), QStringLiteral("l1"), {{"nome", "OUTRA"}}, e);
                 });
             }).join();
             QSqlQuery q(db);
             const QString erro = q.exec(kAtualizar) ? QString() : q.lastError().text();
             db.rollback();
             return erro;
         },
         &FalhaServidor::conflito},
        // The server reports a row still held when the wait ran out as one changed meanwhile.
        {"linha presa além da espera, pelo driver",
         [&] {
             EstacaoParada outra(QStringLiteral("l1"));
             if (!esperarAte([&] { return outra.tomou(); })) return QString();
             QSqlQuery q(banco());
             return q.exec(kAtualizar) ? QString() : q.lastError().text();
         },
         &FalhaServidor::conflito},
    };
    QString presa;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const QString erro = c.falhar();
        ASSERT_FALSE(erro.isEmpty());
        presa = erro;
        const FalhaServidor f = falhaDoServidor(erro);
        EXPECT_TRUE(f.*c.codigo) << erro.toStdString();
        const bool conflito = c.codigo != &FalhaServidor::chaveDuplicada;
        EXPECT_EQ(f.concorrencia(), conflito) << erro.toStdString();
        EXPECT_EQ(erroConflitoConcorrente(erro), conflito);
        const QString mensagem = QStringLiteral("Erro ao salvar o registro.\r\r") + erro;
        EXPECT_EQ(textoParaUsuario(mensagem), conflito ? QStringLiteral("Erro ao salvar o registro.\r\r") + kConflito : mensagem);
        if (conflito) EXPECT_EQ(textoConflitoParaUsuario(erro), mensagemRegistroOcupado());
    }
    // The technical detail of a message goes the same way.
    const int producao = SessaoGlobal.modoProducao;
    SessaoGlobal.modoProducao = 0;
    EXPECT_EQ(comDetalheTecnico(QStringLiteral("Erro ao gravar."), presa),
              QStringLiteral("Erro ao gravar.\r\r") + kConflito);
    SessaoGlobal.modoProducao = producao;
    for (const char* palavras : {"deadlock", "lock conflict on no wait transaction", "lock time-out on wait transaction",
                                 "update conflicts with concurrent update",
                                 "violation of PRIMARY or UNIQUE KEY constraint \"PK_X\" on table \"x\""}) {
        SCOPED_TRACE(palavras);
        const FalhaServidor f = falhaDoServidor(QString::fromUtf8(palavras));
        EXPECT_FALSE(f.concorrencia() || f.chaveDuplicada);
        EXPECT_FALSE(erroConflitoConcorrente(QString::fromUtf8(palavras)));
        EXPECT_EQ(textoParaUsuario(QString::fromUtf8(palavras)), QString::fromUtf8(palavras));
    }
}
