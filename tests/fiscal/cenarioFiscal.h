/*
 * Builds the starting state of an invoice test in two places: the issuer's INI settings and the
 * rows of the shop's database. CenarioFiscal needs an open db before its first insert, because its
 * row methods all end in inserir. Rows are tied by the ids the caller passes, so an operation's id
 * is repeated in its rules and sales, and a price's id in the sale lines. Two counters number the
 * lines and entries and also space their times.
 */
#pragma once
// A small shop's data for the invoice tests: the issuer settings, one operation with its CFOP
// rules, prices, a sale with its lines and entries. Every row goes through the project's
// stamped insert.
#include "core/data/funcaoCarimbo.h"
#include "core/settings/funcaoConfigINI.h"
#include "fiscal/emissor/arquivosEmissor.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>
#include <gtest/gtest.h>

// The city stays São Paulo whatever uf is given, so uf and cUF have to be passed as a matching
// pair.
inline void gravarEmitenteTeste(const QString& crt, const QString& uf = "SP", const QString& cUF = "35")
{
    const QString a = QLatin1String(kArquivoEmitente);
    gravarINIValores("Emitente",
                     {{"CRT", crt}, {"CNPJCPF", "11222333000181"}, {"xNome", "PADARIA BOM PAO LTDA"}, {"xFant", "BOM PAO"},
                      {"IE", "123456789110"}, {"xLgr", "RUA DAS FLORES"}, {"nro", "100"}, {"xBairro", "CENTRO"},
                      {"cMun", "3550308"}, {"xMun", "SAO PAULO"}, {"cUF", cUF}, {"UF", uf}, {"CEP", "01001000"},
                      {"Fone", "1133334444"}, {"cMunFG", "3550308"}},
                     a);
    gravarINIValores("Padroes", {{"tpAmb", "2"}, {"tpEmis", "1"}}, a);
    // The two sequences name their counter differently, numero here and nNF in the next section.
    gravarINIValores("SequenciaNFC", {{"serie", "1"}, {"numero", "41"}}, a);
    gravarINIValores("SequenciaNF", {{"serie", "1"}, {"nNF", "41"}}, a);
}

struct CenarioFiscal
{
    QSqlDatabase db;
    // A fixed instant keeps the generated times independent of the clock.
    QDateTime inicio = QDateTime(QDate(2026, 3, 15), QTime(10, 0, 0));
    // Counted over the whole scenario, not per sale: a second sale goes on from the first one's
    // last number.
    int linhas = 0, lancamentos = 0;

    // An empty answer from inserirLinha is a failure. ASSERT leaves just this function, so the
    // caller's next inserts still run.
    void inserir(const QString& tabela, QVariantMap campos)
    {
        QString erro;
        ASSERT_FALSE(inserirLinha(db, tabela, campos, &erro).isEmpty()) << tabela.toStdString() << ": " << erro.toStdString();
    }
    // Sets id and status last, replacing those keys if campos brings them.
    void operacao(const QString& id, QVariantMap campos)
    {
        campos.insert("id", id);
        campos.insert("status", 1);
        inserir("fiscaloperacoes", campos);
    }
    void regra(const QString& operacaoid, int interno, const QString& csosn, const QString& cst, const QString& cfop,
               const QString& csosnnovo = {}, const QString& cstnovo = {})
    {
        // Static, so numbering goes on across scenarios in the same process; the third call gives
        // regra0003.
        static int n = 0;
        inserir("fiscalregrascfops", {{"id", QStringLiteral("regra%1").arg(++n, 4, 10, QChar('0'))},
                                      {"operacaoid", operacaoid}, {"interno", interno}, {"csosn", csosn}, {"cst", cst},
                                      {"cfop", cfop}, {"csosnnovo", csosnnovo}, {"cstnovo", cstnovo}, {"status", 1}});
    }
    // An item with one price; preco holds the price's fiscal columns.
    void preco(const QString& id, const QString& barras, const QString& unidade, QVariantMap preco)
    {
        // Swapping the first of 32 characters for "i" keeps the length; a shorter id stays whole,
        // p1 giving ip1. Prices equal in their last 31 characters would collide.
        inserir("itens", {{"id", "i" + id.right(31)}, {"nome", "item " + id}, {"barras", barras}, {"unidade", unidade}, {"status", 1}});
        preco.insert("id", id);
        preco.insert("itemid", "i" + id.right(31));
        preco.insert("status", 1);
        inserir("itensprecos", preco);
    }
    void venda(const QString& id, const QString& operacaoid, QVariantMap campos)
    {
        campos.insert("id", id);
        campos.insert("operacaoid", operacaoid);
        campos.insert("tipo", 0);
        campos.insert("status", 1);
        inserir("comercios", campos);
    }
    void linha(const QString& comercioid, const QString& precoid, const QString& descricao, double quantidade,
               double unitario, double total, int tipo = 0, int status = 1)
    {
        // Raised before use: the first line of sale vst is vst-0001, dated 10:00:01.
        ++linhas;
        inserir("comerciositens", {{"id", comercioid + QStringLiteral("-%1").arg(linhas, 4, 10, QChar('0'))},
                                   {"comercioid", comercioid}, {"precoid", precoid}, {"descricao", descricao},
                                   {"quantidade", quantidade}, {"vendaunitario", unitario}, {"vendatotal", total},
                                   {"tipo", tipo}, {"status", status}, {"datainclusao", inicio.addSecs(linhas)}});
    }
    void lancamento(const QString& comercioid, int operacao, const QString& forma, double valor, QVariantMap extra = {})
    {
        ++lancamentos;
        extra.insert("id", comercioid + QStringLiteral("-lanc%1").arg(lancamentos, 4, 10, QChar('0')));
        extra.insert("comercioid", comercioid);
        extra.insert("operacao", operacao);
        extra.insert("formadepagamento", forma);
        extra.insert("valor", valor);
        extra.insert("status", 1);
        extra.insert("emissao", inicio.addSecs(lancamentos));
        inserir("lancamentos", extra);
    }
};
