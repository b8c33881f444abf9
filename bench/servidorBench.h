#pragma once
#include "support/fixtures.h"

#include <QSqlDatabase>

// The tests' database server as a benchmark's connection: the fixture's own set-up and
// tear-down, run by the benchmark around its measured loop.
class Servidor final : public BancoServidorFixture
{
public:
    void TestBody() override {}
    void preparar() { SetUp(); }
    void encerrar() { TearDown(); }
    QSqlDatabase db() { return banco(); }
};
