/*
 * Gives tests a ready database and session, and the means to set up a case in a few lines. SetUp()
 * creates the tables, fills SessaoGlobal and writes the employee; the helpers then work on the
 * same banco() connection, nearly all of them by plain SQL, so a test can also write states that
 * no window would produce. A derived fixture must run this SetUp() before its own steps.
 */
#pragma once
// A shop's finance tables on an embedded Firebird database: a logged employee (U1, "ANA") in
// company E1, helpers that write registers, links, rights and entries as given.
#include "core/access/funcaoPermissoes.h"
#include "support/tabelasDeTeste.h"
#include "core/session/uVariaveisGlobais.h"
#include "schema/tabelas/dialetoSchema.h"
#include "support/fixtures.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

class CaixasFixture : public BancoEmbutidoFixture
{
protected:
    void SetUp() override
    {
        BancoEmbutidoFixture::SetUp();
        criarTabelasTeste(banco(), {"lancamentos", "caixas", "pessoasvinculos", "comercios", "pessoas", "permissoes"});
        // Only the indexes of "lancamentos" are created; those of other tables are left out.
        for (const IndiceSchema& i : indicesSchema())
            if (i.tabela == QLatin1String("lancamentos")) executar(comandoCriarIndice(i));
        SessaoGlobal.usuarioId = "U1";
        SessaoGlobal.usuarioNome = "ANA";
        SessaoGlobal.empresaId = "E1";
        SessaoGlobal.sistemaSite = "www.quorvel.com.br";
        executar("INSERT INTO \"pessoas\" (\"id\", \"nome\", \"status\") VALUES ('U1', 'ANA', 1)");
    }
    // Values are bound by position, in the order of the question marks. The ASSERT lines end only
    // this helper: a failure is recorded, but the calling test goes on.
    void executar(const QString& sql, const QVariantList& valores = {})
    {
        QSqlQuery q(banco());
        ASSERT_TRUE(q.prepare(sql)) << q.lastError().text().toStdString() << " " << sql.toStdString();
        for (const QVariant& v : valores) q.addBindValue(v);
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString() << " " << sql.toStdString();
    }
    // Returns the first column of the first row. A query that fails or finds nothing gives an
    // invalid QVariant, which reads as 0 through toInt() and as empty text through toString().
    QVariant valor(const QString& sql, const QVariantList& valores = {})
    {
        QSqlQuery q(banco());
        q.prepare(sql);
        for (const QVariant& v : valores) q.addBindValue(v);
        if (!q.exec() || !q.next()) return {};
        return q.value(0);
    }
    int contar(const QString& where, const QVariantList& valores = {})
    {
        return valor("SELECT COUNT(*) FROM \"lancamentos\" WHERE " + where, valores).toInt();
    }
    // With the defaults the register belongs to E1 and its "caixageralid" is NULL.
    void caixa(const QString& id, int status, const QVariant& geral = QVariant(), const QVariant& empresa = "E1",
               const QString& tipo = "1")
    {
        executar("INSERT INTO \"caixas\" (\"id\", \"empresaid\", \"tipo\", \"nome\", \"caixageralid\", \"status\") "
                 "VALUES (?, ?, ?, ?, ?, ?)",
                 {id, empresa, tipo, "CAIXA " + id, geral, status});
    }
    int statusCaixa(const QString& id) { return valor("SELECT \"status\" FROM \"caixas\" WHERE \"id\" = ?", {id}).toInt(); }
    // The id joins the three parts, as in "U1C1caixas", so a person can have one link to each
    // record of each table.
    void vincular(const QString& pessoa, const QString& caixa, const QString& tabela = "caixas", int status = 1)
    {
        executar("INSERT INTO \"pessoasvinculos\" (\"id\", \"tabela\", \"pessoaid\", \"tabelaid\", \"status\", "
                 "\"empresaid\") VALUES (?, ?, ?, ?, ?, 'E1')",
                 {pessoa + caixa + tabela, tabela, pessoa, caixa, status});
    }
    void conceder(const QString& permissao) { ASSERT_TRUE(gravarPermissao("U1", permissao, true)); }
    // The session counts as the administrator's when both ids are equal, so this needs no row in
    // "permissoes".
    void administrador() { SessaoGlobal.firebaseLocalUID = SessaoGlobal.usuarioId; }
    // An entry as another window writes it (a sale's payment, a closing of an earlier day).
    void lancamento(const QString& id, const QString& caixa, int operacao, double v, const QString& forma,
                    const QDateTime& quando, int status = 1, const QVariant& origem = QVariant(),
                    const QString& categoria = "VENDAS")
    {
        // The due date is the day of the issue instant, and a default origem is stored as NULL.
        // The bound list follows the columns, not this helper's parameters.
        executar("INSERT INTO \"lancamentos\" (\"id\", \"empresaid\", \"operacao\", \"categoria\", \"emissao\", "
                 "\"vencimento\", \"valor\", \"formadepagamento\", \"caixaid\", \"caixaorigemid\", \"status\", "
                 "\"funcionarioid\") VALUES (?, 'E1', ?, ?, ?, ?, ?, ?, ?, ?, ?, 'U1')",
                 {id, operacao, categoria, quando, quando.date(), v, forma, caixa, origem, status});
    }
    // Entries written "now" must fall after an operation made a moment before.
    static QDateTime agoraDepois()
    {
        // The pause before the reading puts it after what has just been written; the pause after
        // it keeps what follows later still.
        QThread::msleep(15);
        const QDateTime t = QDateTime::currentDateTime();
        QThread::msleep(15);
        return t;
    }
};
