/*
 * Prepares an open register C1 and the company E1 with its address, then lets a test add people
 * and entries and run the queries under test. SetUp has to come first, because the default entry
 * points at E1 and C1. Entries are written as a map of columns laid over those defaults, so a test
 * names just what matters to it. Queries come back either as ids, for checks of order and
 * selection, or as whole rows, for checks of content.
 */
#pragma once
// The entries of a shop with its people and its company's letterhead, on top of the
// registers' fixture: term entries, their payments and the documents they print.
#include "finance/caixasDeTeste.h"
#include "finance/caixas/funcaoCaixas.h"
#include "finance/lancamentos/funcaoLancamentos.h"

#include <QSqlRecord>

class LancamentosFixture : public CaixasFixture
{
protected:
    void SetUp() override
    {
        CaixasFixture::SetUp();
        // These tables must exist before the inserts below; the base's SetUp has to have run, as
        // banco() is used here.
        criarTabelasTeste(banco(), {"empresas", "enderecos", "configuracoes", "categorias"});
        caixa("C1", kStatusCaixaAberto);
        executar("INSERT INTO \"empresas\" (\"id\", \"nome\", \"docfin\", \"fone1\", \"status\") "
                 "VALUES ('E1', 'PADARIA PÃO QUENTE', '12.345.678/0001-90', '(11) 3333-4444', 1)");
        executar("INSERT INTO \"enderecos\" (\"id\", \"origemid\", \"origemtabela\", \"logradouro\", \"numero\", "
                 "\"bairro\", \"cep\", \"municipio\", \"uf\", \"status\") VALUES ('EE1', 'E1', 'empresas', "
                 "'RUA DAS FLORES', '120', 'CENTRO', '01001-000', 'SÃO PAULO', 'SP', 1)");
        // Kept equal to the name in the empresas row, so code reading the session and code reading
        // the table see the same company.
        SessaoGlobal.empresaNome = "PADARIA PÃO QUENTE";
    }
    void pessoa(const QString& id, const QString& nome, const QString& fone = QString(), const QString& doc = QString())
    {
        executar("INSERT INTO \"pessoas\" (\"id\", \"nome\", \"fone1\", \"docfin\", \"status\") VALUES (?, ?, ?, ?, 1)",
                 {id, nome, fone, doc});
    }
    // Any entry, with the columns given over a valid credit of today.
    void entrada(const QString& id, QVariantMap c)
    {
        // Passing {"valor", 25.0} and {"pessoaid", "P1"}, for example, replaces the 10.0 and adds
        // a column the defaults do not have.
        QVariantMap l = {{"id", id},
                         {"empresaid", "E1"},
                         {"operacao", kOperacaoCredito},
                         {"categoria", "VENDAS"},
                         {"emissao", QDateTime(QDate::currentDate(), QTime(10, 0))},
                         {"vencimento", QDate::currentDate()},
                         {"valor", 10.0},
                         {"comissao", 0.0},
                         {"formadepagamento", "DINHEIRO"},
                         {"caixaid", "C1"},
                         {"funcionarioid", "U1"},
                         {"status", kStatusLancamentoAtivo},
                         {"parcela", "1/1"},
                         {"documento", "*"},
                         {"descricao", "Lançamento " + id}};
        // insert replaces the value of an equal key. Keys are case-sensitive, so "Valor" would be
        // added as a second column beside "valor" instead of overriding it.
        for (auto it = c.cbegin(); it != c.cend(); ++it) l.insert(it.key(), it.value());
        QStringList colunas, marcas;
        QVariantList valores;
        // One pass fills the three lists together, which keeps each value in step with its column
        // and its mark.
        for (auto it = l.cbegin(); it != l.cend(); ++it) {
            colunas << "\"" + it.key() + "\"";
            marcas << "?";
            valores << it.value();
        }
        executar("INSERT INTO \"lancamentos\" (" + colunas.join(", ") + ") VALUES (" + marcas.join(", ") + ")", valores);
    }
    // The ids a query answers, in its order.
    QStringList ids(const ConsultaSQL& c)
    {
        // Values are bound by position, so c.valores must follow the order of the question marks
        // in c.texto. A query that fails is reported with its text and yields an empty list.
        QSqlQuery q(banco());
        EXPECT_TRUE(q.prepare(c.texto)) << q.lastError().text().toStdString() << c.texto.toStdString();
        for (const QVariant& v : c.valores) q.addBindValue(v);
        EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString() << c.texto.toStdString();
        QStringList r;
        while (q.next()) r << q.value("id").toString();
        return r;
    }
    QList<QVariantMap> linhas(const ConsultaSQL& c)
    {
        QSqlQuery q(banco());
        EXPECT_TRUE(q.prepare(c.texto)) << q.lastError().text().toStdString() << c.texto.toStdString();
        for (const QVariant& v : c.valores) q.addBindValue(v);
        EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString() << c.texto.toStdString();
        QList<QVariantMap> r;
        while (q.next()) {
            // Column names are lowered so tests can read them in one spelling whatever case the
            // query uses. Of two columns with the same name, the later one wins.
            QVariantMap m;
            for (int i = 0; i < q.record().count(); ++i) m.insert(q.record().fieldName(i).toLower(), q.value(i));
            r << m;
        }
        return r;
    }
};
