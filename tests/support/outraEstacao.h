#pragma once
// Another station of the shop: its own connection to the database the main connection is
// configured for (embedded or through the server), its writes committed at once.
#include "core/data/conexao/uBanco.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <gtest/gtest.h>

struct OutraEstacao
{
    OutraEstacao()
    {
        const ParametrosBanco p = formBanco().parametros();
        db = QSqlDatabase::addDatabase(kDriverFirebird, "outra-estacao");
        if (!p.host.isEmpty()) {
            db.setHostName(p.host);
            db.setPort(p.porta);
        }
        db.setDatabaseName(p.arquivo);
        db.setUserName(p.usuario);
        db.setPassword(p.senha);
        EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
    }
    ~OutraEstacao()
    {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase("outra-estacao");
    }
    OutraEstacao(const OutraEstacao&) = delete;
    OutraEstacao& operator=(const OutraEstacao&) = delete;

    QSqlDatabase db;
};
