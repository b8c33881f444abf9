// A line's production ticket is reserved by one sender at a time, whatever the timing: the
// reservation takes the line's row, so a line printed or reserved meanwhile by another program
// is left to it, and a reservation that lost the race is told in the shop's words.
#include "sales/impressao/funcaoImpressoesProducao.h"
#include "sales/comercioDeTeste.h"
#include "core/data/conexao/bancoConcorrente.h"
#include "core/data/conexao/funcaoExecutarSQL.h"
#include "core/data/conexao/uBanco.h"
#include "core/text/codigos/funcaoUUID.h"
#include "schema/funcaoImpressoesProducao.h"
#include "support/bancoTeste.h"
#include "support/duasEstacoes.h"
#include "support/esperarAte.h"

#include <QSqlQuery>

#include <atomic>
#include <thread>

namespace {
class ImpressoesProducao : public ComercioFixture
{
protected:
    void SetUp() override
    {
        ComercioFixture::SetUp();
        verificarImpressoesProducao(banco());
        documento("V1", 0);
        linhaDoc("L1", "V1", "p1", 1, 10);
    }
    struct Reserva
    {
        bool ok = false;
        QStringList linhas;
        QString erro;
    };
    // A reservation of line L1 as a sender of its own, on this thread's connection.
    static Reserva reservar()
    {
        Reserva r;
        r.ok = reservarTicketProducao(formBanco().Banco(), "V1", "LOCAL", {"L1"}, "termica-cozinha", novoId(), &r.linhas, &r.erro);
        return r;
    }
    int reservas() { return valorSQL(banco(), "SELECT COUNT(*) FROM \"impressoesproducao\" WHERE \"id\" = 'L1'").toInt(); }
};
}

// Another sender marks the line printed while this one reserves it: the reservation waits for
// that sender's transaction and then leaves the line, which is not printed again.
TEST_F(ImpressoesProducao, ALinePrintedMeanwhileIsNotReserved)
{
    std::atomic<bool> marcou{false}, soltar{false}, pronta{false};
    std::thread outro([&] {
        Transacao{.tentativas = 1}.executar(formBanco().Banco(), [&](QSqlDatabase& t, QString* e) {
            QSqlQuery q(t);
            if (!executarSQL(q, "UPDATE \"comerciositens\" SET \"impresso\" = 1 WHERE \"id\" = 'L1'", {}, e)) return false;
            marcou = true;
            esperarAte([&] { return soltar.load(); });
            return true;
        });
    });
    ASSERT_TRUE(esperarAte([&] { return marcou.load(); }));
    Reserva r;
    std::thread estacao([&] {
        r = reservar();
        pronta = true;
    });
    esperarAte([&] { return pronta || esperandoLinha(banco(), "comerciositens") >= 1; });
    soltar = true;
    outro.join();
    estacao.join();
    EXPECT_TRUE(r.ok) << r.erro.toStdString();
    EXPECT_TRUE(r.linhas.isEmpty()) << r.linhas.join(',').toStdString();
    EXPECT_EQ(reservas(), 0);
}

// Two senders reserve the line at one instant (a third one's reservation of it, undone, holds
// both until they wait): one gets it, the other leaves it without an error (never the
// database's own words).
TEST_F(ImpressoesProducao, TwoReservationsAtOnceGiveTheLineToOne)
{
    Reserva a, b;
    ASSERT_TRUE(duasEstacoesAoMesmoTempo(
        [](QSqlDatabase& db, QString* e) {
            QSqlQuery q(db);
            return executarSQL(q, "INSERT INTO \"impressoesproducao\" (\"id\", \"comercioid\", \"reserva\") VALUES ('L1', 'V1', 'R0')", {}, e);
        },
        [&] { a = reservar(); }, [&] { b = reservar(); }, QStringLiteral("\"id\"")));
    for (const Reserva* r : {&a, &b})
        EXPECT_TRUE(r->ok && !r->erro.contains("violation", Qt::CaseInsensitive)) << r->erro.toStdString();
    EXPECT_EQ(a.linhas.size() + b.linhas.size(), 1) << a.linhas.join(',').toStdString() << " / " << b.linhas.join(',').toStdString();
    EXPECT_EQ(reservas(), 1);
}
