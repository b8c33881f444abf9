#pragma once
#include "core/data/conexao/uBanco.h"
#include "core/data/conexao/arquivoBanco.h"
#include "support/fixtures.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <functional>

// The tests' database server as a benchmark's connection: the fixture's own set-up and
// tear-down, run by the benchmark around its measured loop.
class Servidor final : public BancoServidorFixture
{
public:
    void TestBody() override {}
    void preparar() { SetUp(); }
    void encerrar() { TearDown(); }
    QSqlDatabase db() { return banco(); }

    // The database's transactions begun and pages written so far (for a figure per order).
    struct Contagem
    {
        double transacoes = 0, paginasGravadas = 0;
        // transacoes_por_pedido and paginas_gravadas_por_pedido from antes to this count.
        void contarPorPedido(benchmark::State& estado, const Contagem& antes, size_t pedidos) const
        {
            const double n = double(std::max<size_t>(1, pedidos));
            estado.counters["transacoes_por_pedido"] = (transacoes - antes.transacoes) / n;
            estado.counters["paginas_gravadas_por_pedido"] = (paginasGravadas - antes.paginasGravadas) / n;
        }
    };
    Contagem contagem()
    {
        Contagem c;
        QSqlQuery q(banco());
        if (q.exec(QStringLiteral("SELECT d.MON$NEXT_TRANSACTION, i.MON$PAGE_WRITES FROM MON$DATABASE d JOIN MON$IO_STATS i ON "
                                  "i.MON$STAT_ID = d.MON$STAT_ID")) && q.next()) {
            c.transacoes = q.value(0).toDouble();
            c.paginasGravadas = q.value(1).toDouble();
        }
        banco().commit();
        return c;
    }

    // A fixture that takes minutes to write is kept between runs: a database of its own in the
    // temporary folder (where the test server opens databases), one per server port, named by
    // the caller for its rows (a change to what povoar writes takes a new name). The
    // connection moves to it; when its table lacks the rows it is written again by povoar,
    // which writes them in one transaction, so an interrupted run leaves a count that does not
    // match and the next run starts it over. verificar runs on it either way (the schema pass
    // of the build being measured).
    bool usarBancoGuardado(const QString& nome, const QString& tabela, int linhas,
                           const std::function<void(QSqlDatabase)>& verificar,
                           const std::function<bool(QSqlDatabase)>& povoar)
    {
        const ParametrosBanco atual = parametrosServidorTeste(arquivoBanco);
        const QString arquivo = QDir::tempPath() + QStringLiteral("/quorvel-bench-%1-%2.fdb").arg(nome).arg(atual.porta);
        const ParametrosBanco p = parametrosServidorTeste(arquivo);
        QString erro;
        formBanco().desconectar();
        formBanco().configurar(p);
        bool pronto = false;
        if (QFile::exists(arquivo) && formBanco().conectar(&erro)) {
            QSqlQuery q(formBanco().Banco());
            pronto = q.exec("SELECT COUNT(*) FROM \"" + tabela + "\"") && q.next() && q.value(0).toInt() == linhas;
            if (!pronto) formBanco().desconectar();
        }
        if (pronto) {
            verificar(formBanco().Banco());
            std::fprintf(stderr, "banco guardado: %s\n", qPrintable(arquivo));
            return true;
        }
        QFile::remove(arquivo);
        if (!criarBancoFirebirdVazio(p, &erro) || !formBanco().conectar(&erro)) {
            std::fprintf(stderr, "%s\n", qPrintable(erro));
            return false;
        }
        verificar(formBanco().Banco());
        return povoar(formBanco().Banco());
    }
};
