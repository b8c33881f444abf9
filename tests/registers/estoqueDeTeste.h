#pragma once
// A small shop for the stock tests: its tables on an embedded Firebird database, a logged
// employee, company E1 and property M1 selected, and helpers that write rows as given.
#include "support/tabelasDeTeste.h"
#include "core/session/uVariaveisGlobais.h"
#include "support/fixtures.h"
#include "support/bancoTeste.h"

#include <QSqlError>
#include <QSqlQuery>

class EstoqueFixture : public BancoEmbutidoFixture
{
protected:
    void SetUp() override
    {
        BancoEmbutidoFixture::SetUp();
        criarTabelasTeste(banco(), {"estoques", "itens", "itensprecos", "comercios", "comerciositens", "categorias",
                                    "imoveis"});
        // The balance queries name the stock index in their plans.
        for (const IndiceSchema& i : indicesSchema())
            if (i.tabela == QLatin1String("estoques")) executar(comandoCriarIndice(i));
        SessaoGlobal.usuarioId = "U1";
        SessaoGlobal.empresaId = "E1";
        SessaoGlobal.imovelId = "M1";
    }
    void executar(const QString& sql, const QVariantList& valores = {}) { executarSQL(banco(), sql, valores); }
    QVariant valor(const QString& sql, const QVariantList& valores = {}) { return valorSQL(banco(), sql, valores); }
    // An item with one price of the same id suffix: item "i<x>", price "p<x>".
    void produto(const QString& x, const QVariant& empresa = "E1", int status = 1, const QVariant& controlar = 1,
                 const QVariant& categoria = "CAT", double minimo = 0, int tipo = 0)
    {
        executar("INSERT INTO \"itens\" (\"id\", \"empresaid\", \"nome\", \"status\", \"controlarestoque\", \"categoriaid\", "
                 "\"minestoque\", \"tipo\", \"unidade\") VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'UNID')",
                 {"i" + x, empresa, "ITEM " + x.toUpper(), status, controlar, categoria, minimo, tipo});
        preco("p" + x, "i" + x);
    }
    void preco(const QString& id, const QString& item, double compra = 2, double venda = 5)
    {
        executar("INSERT INTO \"itensprecos\" (\"id\", \"itemid\", \"nome\", \"compra\", \"venda\", \"status\") "
                 "VALUES (?, ?, ?, ?, ?, 1)",
                 {id, item, "PRECO " + id.toUpper(), compra, venda});
    }
    void categoria(const QString& id, int status = 1)
    {
        executar("INSERT INTO \"categorias\" (\"id\", \"nome\", \"tipo\", \"status\") VALUES (?, ?, 'produtos', ?)",
                 {id, "CATEGORIA " + id, status});
    }
    // A movement as stored: dd hh:mm of January 2024 unless a full date-time is given.
    void movimento(const QString& id, const QString& preco, int operacao, double quantidade, const QDateTime& quando,
                   const QVariant& empresa = "E1", const QVariant& imovel = "M1", int status = 1)
    {
        executar("INSERT INTO \"estoques\" (\"id\", \"empresaid\", \"imovelid\", \"precoid\", \"operacao\", \"datahora\", "
                 "\"quantidade\", \"status\") VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                 {id, empresa, imovel, preco, operacao, quando, quantidade, status});
    }
    static QDateTime as(int hora, int minuto = 0, int dia = 10)
    {
        return QDateTime(QDate(2024, 1, dia), QTime(hora, minuto));
    }
    int linhas(const QString& where = "1 = 1", const QVariantList& valores = {})
    {
        return valor("SELECT COUNT(*) FROM \"estoques\" WHERE " + where, valores).toInt();
    }
};
