#pragma once
// A station whose wall clock reads hours off its database server's: the test process moves to
// another time zone while the test runs, the server (started before the test) keeps its own. Local
// times stored without a zone (a sale's closing, an entry's emission) then show whose clock wrote
// them. Give it before the connection opens: the difference to the server is measured then.
#include "core/data/conexao/relogioServidor.h"
#include "support/bancoTeste.h"
#include "support/fixtures.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <cstdlib>
#include <ctime>
#include <optional>

class EstacaoEmOutroFuso
{
public:
    explicit EstacaoEmOutroFuso(int horasAtras) : m_tinha(qEnvironmentVariableIsSet("TZ")), m_anterior(qgetenv("TZ"))
    {
        // POSIX zones count minutes west of UTC.
        const int oeste = -QDateTime::currentDateTime().offsetFromUtc() / 60 + horasAtras * 60;
        const int absoluto = std::abs(oeste);
        const QString zona = QStringLiteral("<QVT>%1%2:%3")
                                 .arg(oeste < 0 ? QStringLiteral("-") : QString())
                                 .arg(absoluto / 60)
                                 .arg(absoluto % 60, 2, 10, QLatin1Char('0'));
        qputenv("TZ", zona.toLatin1());
        tzset();
    }
    ~EstacaoEmOutroFuso()
    {
        if (m_tinha) qputenv("TZ", m_anterior);
        else qunsetenv("TZ");
        tzset();
    }
    EstacaoEmOutroFuso(const EstacaoEmOutroFuso&) = delete;
    EstacaoEmOutroFuso& operator=(const EstacaoEmOutroFuso&) = delete;

private:
    bool m_tinha;
    QByteArray m_anterior;
};

// A database fixture (one on the model database) opened through the test server by a station
// three hours behind it. The server is made sure of first, so that one started here keeps the
// test's own clock.
template <class Fixture>
class EstacaoAtrasadaFixture : public Fixture
{
protected:
    static constexpr int kHorasAtras = 3;
    EstacaoAtrasadaFixture() { this->pelaRede = true; }
    void SetUp() override
    {
        QString erro;
        ASSERT_TRUE(garantirServidorTeste(&erro)) << erro.toStdString();
        m_fuso.emplace(kHorasAtras);
        Fixture::SetUp();
        if (this->HasFatalFailure()) return;
        const std::optional<QDateTime> servidor = horaDoServidor(this->banco());
        ASSERT_TRUE(servidor);
        ASSERT_NEAR(QDateTime::currentDateTime().secsTo(*servidor), kHorasAtras * 3600, 120)
            << "o servidor de testes não está no fuso em que o teste começou";
    }
    void TearDown() override
    {
        Fixture::TearDown();
        m_fuso.reset();
    }
    // Whether t came off the server's clock between the two readings (a second of slack for
    // the stored precision).
    static ::testing::AssertionResult daHoraDoServidor(const QVariant& t, const QDateTime& antes, const QDateTime& depois)
    {
        const QDateTime h = t.toDateTime();
        if (h.isValid() && h >= antes.addSecs(-1) && h <= depois.addSecs(1)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << h.toString(Qt::ISODate).toStdString() << " fora de "
                                             << antes.toString(Qt::ISODate).toStdString() << " .. "
                                             << depois.toString(Qt::ISODate).toStdString() << " (servidor)";
    }

    // Runs the payment of the sale and checks that the sale it closed, and its payment, were
    // dated by the server's clock.
    template <class Pagar>
    void verificarFechadaPelaHoraDoServidor(const QString& venda, Pagar&& pagar)
    {
        const QDateTime antes = horaDoServidor(this->banco()).value_or(QDateTime());
        pagar();
        const QDateTime depois = horaDoServidor(this->banco()).value_or(QDateTime());
        const QVariantMap v = primeiraLinha(this->banco(),
                                            "SELECT c.\"status\", c.\"fechamento\", l.\"emissao\" FROM \"comercios\" c "
                                            "JOIN \"lancamentos\" l ON l.\"comercioid\" = c.\"id\" AND l.\"operacao\" = 1 "
                                            "WHERE c.\"id\" = ?",
                                            {venda});
        EXPECT_EQ(v.value("status").toInt(), 1);
        EXPECT_TRUE(daHoraDoServidor(v.value("fechamento"), antes, depois));
        EXPECT_TRUE(daHoraDoServidor(v.value("emissao"), antes, depois));
    }

private:
    std::optional<EstacaoEmOutroFuso> m_fuso;
};
