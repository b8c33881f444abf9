#pragma once
#include "core/data/conexao/uBanco.h"
#include "support/mensagensRoteirizadas.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

// Each test gets its own program folder (settings files, logs, work files), a fresh session
// and scripted messages that fail the test on an unexpected message.
class PastaTesteFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    QString pasta() const; // ends with '/'
    QString caminho(const QString& nome) const { return pasta() + nome; }

    std::unique_ptr<QTemporaryDir> m_pasta;
    std::unique_ptr<MensagensRoteirizadas> msgs;
};

// Plus an empty Firebird database file opened embedded (no server), configured as the main
// connection, and a SQLite work file as ConexaNF.
class BancoEmbutidoFixture : public PastaTesteFixture
{
protected:
    void SetUp() override;
    void TearDown() override;
    QSqlDatabase banco() { return formBanco().Banco(); }
    QString arquivoBanco;
};

// Plus every table of the schema: a copy of the model database the build places beside the
// programs (much faster than running the schema pass in every test).
class BancoModeloFixture : public PastaTesteFixture
{
protected:
    void SetUp() override;
    // The copy opened through the test server on its port instead of embedded (set before SetUp).
    bool pelaRede = false;
    QSqlDatabase banco() { return formBanco().Banco(); }
    QString arquivoBanco;
};

// The Firebird server on the test port (3053 unless QV_TESTE_PORTA_FIREBIRD says otherwise);
// started by the fixture when nobody answers. It opens databases only in the temporary folder,
// where every test's folder lies. The database is a new file in the test folder.
class BancoServidorFixture : public PastaTesteFixture
{
protected:
    void SetUp() override;
    void TearDown() override;
    QSqlDatabase banco() { return formBanco().Banco(); }
    QString arquivoBanco;
};

// Parameters of the test server, and making sure it runs.
ParametrosBanco parametrosServidorTeste(const QString& arquivo);
bool garantirServidorTeste(QString* erro);
// Runs one of the project's programs from the build's bin folder.
QString caminhoBinario(const QString& nome);
