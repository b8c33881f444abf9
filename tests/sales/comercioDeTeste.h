#pragma once
// A small shop for the sale tests: the stock tables and those of the sale, its entries, people
// and rights, the administrator logged in, company E1 and property M1 selected.
#include "registers/estoqueDeTeste.h"
#include "core/data/conexao/transacaoBanco.h"
#include "sales/documento/funcaoComercioTotais.h"
#include "sales/documento/funcaoDocumentoVenda.h"

#include <QSqlRecord>

class ComercioFixture : public EstoqueFixture
{
protected:
    void SetUp() override
    {
        EstoqueFixture::SetUp();
        // The company's row is what an opening on a tab takes.
        criarTabelasTeste(banco(), {"lancamentos", "pessoas", "permissoes", "enderecos", "empresas"});
        SessaoGlobal.firebaseLocalUID = "U1";
        SessaoGlobal.empresaNome = "LOJA";
    }
    void documento(const QString& id, int tipo, int status = 0, const QVariant& imovel = "M1",
                   const QVariant& chavenfe = QVariant(QMetaType(QMetaType::QString)))
    {
        executar("INSERT INTO \"comercios\" (\"id\", \"empresaid\", \"imovelid\", \"tipo\", \"status\", \"comanda\", "
                 "\"subtotal\", \"desconto\", \"acrescimo\", \"servico\", \"frete\", \"total\", \"chavenfe\", "
                 "\"sincronizado\") VALUES (?, 'E1', ?, ?, ?, 0, 0, 0, 0, 0, 0, 0, ?, 1)",
                 {id, imovel, tipo, status, chavenfe});
    }
    // A line of product x (see produto) with its totals; stock-controlled unless told.
    void linhaDoc(const QString& id, const QString& doc, const QString& preco, double qtd, double venda,
                  double compra = 0, int status = 1, int tipo = 0)
    {
        executar("INSERT INTO \"comerciositens\" (\"id\", \"comercioid\", \"precoid\", \"quantidade\", \"status\", "
                 "\"tipo\", \"descricao\", \"vendatotal\", \"compratotal\", \"datainclusao\") "
                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, CURRENT_TIMESTAMP)",
                 {id, doc, preco, qtd, status, tipo, "LINHA " + id, venda, compra});
    }
    // A phone's order of one unit of valor on price preco, written as both order servers write
    // it (the fee by the rule as it stands); without celular, as the counter writes a line.
    void pedidoDoCelular(const QString& id, double valor, const QString& preco = "p1", bool celular = true)
    {
        ValoresLinhaComercio v;
        v.comercioId = id;
        v.precoId = preco;
        v.descricao = "PEDIDO DO CELULAR";
        v.quantidade = 1;
        v.vendaUnitario = valor;
        OpcoesLinhasDocumento o;
        o.taxaAtual = celular;
        QString erro;
        EXPECT_TRUE(Transacao{}.executar(banco(), [&](QSqlDatabase& t, QString* m) {
            return adicionarLinhasDocumento(t, id, {LinhaDocumento{montarLinhaComercio(t, v)}}, o, m);
        }, &erro)) << erro.toStdString();
    }
    void lancamento(const QString& id, const QString& doc, int operacao, double valor, int status = 1,
                    const QVariant& quitacao = QVariant(QMetaType(QMetaType::QString)), const QString& pessoa = {})
    {
        executar("INSERT INTO \"lancamentos\" (\"id\", \"empresaid\", \"comercioid\", \"operacao\", \"valor\", \"status\", "
                 "\"quitacaoid\", \"pessoaid\") VALUES (?, 'E1', ?, ?, ?, ?, ?, ?)",
                 {id, doc, operacao, valor, status, quitacao, pessoa});
    }
    void pessoa(const QString& id, const QVariant& limite = 0, const QString& fone = {})
    {
        executar("INSERT INTO \"pessoas\" (\"id\", \"nome\", \"limite\", \"status\", \"fone1\") VALUES (?, ?, ?, 1, ?)",
                 {id, "PESSOA " + id, limite, fone});
    }
    QVariantMap doc(const QString& id)
    {
        QSqlQuery q(banco());
        q.prepare("SELECT * FROM \"comercios\" WHERE \"id\" = ?");
        q.addBindValue(id);
        EXPECT_TRUE(q.exec());
        QVariantMap r;
        if (!q.next()) return r;
        for (int i = 0; i < q.record().count(); ++i) r.insert(q.record().fieldName(i).toLower(), q.value(i));
        return r;
    }
};
