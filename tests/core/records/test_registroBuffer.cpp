#include "core/data/funcaoCarimbo.h"
#include "core/data/funcaoTamanhoColunas.h"
#include "core/text/formato/funcaoDatas.h"
#include "core/records/conjuntoFilhos.h"
#include "core/records/registroBuffer.h"
#include "core/records/registroDetalhe.h"
#include "support/tabelasDeTeste.h"
#include "support/fixtures.h"
#include "support/bancoTeste.h"
#include "support/outraEstacao.h"

#include <QSqlError>
#include <QSqlQuery>

#include <cmath>

namespace {
class Registro : public BancoEmbutidoFixture
{
protected:
    void SetUp() override
    {
        BancoEmbutidoFixture::SetUp();
        criarTabelasTeste(banco(), {"categorias"});
    }
    QVariantMap linha(const QString& id) { return linhaSQL(banco(), "categorias", id); }
};
}

// A new row is written only on gravar, stamped, with the table's defaults for what was not
// set; afterwards the buffer holds the stored row.
TEST_F(Registro, NovoSoChegaAoBancoAoGravar)
{
    RegistroBuffer r("categorias");
    ASSERT_TRUE(r.abrirParaEdicao(banco(), "c1", {{"tipo", "produtos"}, {"status", 1}}));
    EXPECT_EQ(r.estado(), RegistroBuffer::Estado::Inserindo);
    EXPECT_TRUE(r.definir("nome", "PIZZAS"));
    EXPECT_TRUE(linha("c1").isEmpty());

    const QDateTime antes = agoraUTC().addSecs(-1);
    QString erro;
    ASSERT_TRUE(r.gravar(banco(), &erro)) << erro.toStdString();
    const QVariantMap l = linha("c1");
    EXPECT_EQ(l.value("nome").toString(), "PIZZAS");
    EXPECT_EQ(l.value("tipo").toString(), "produtos");
    EXPECT_EQ(l.value("online").toInt(), 1); // the table's default
    EXPECT_EQ(l.value("sincronizado").toInt(), 0);
    EXPECT_GE(l.value("dataupdate").toDateTime().toString(Qt::ISODate), antes.toString(Qt::ISODate));
    EXPECT_EQ(r.estado(), RegistroBuffer::Estado::Navegando);
    EXPECT_EQ(r.valor("online").toInt(), 1);
}

// Editing writes the changed columns with a new stamp: an uploaded row is waiting again.
TEST_F(Registro, EdicaoGravaSoOAlteradoECarimba)
{
    QSqlQuery q(banco());
    ASSERT_TRUE(q.exec("INSERT INTO \"categorias\" (\"id\", \"nome\", \"descricao\", \"sincronizado\") "
                       "VALUES ('c1', 'A', 'antes', 1)"));
    RegistroBuffer r("categorias");
    ASSERT_TRUE(r.abrirParaEdicao(banco(), "c1", {{"tipo", "ignorado"}}));
    EXPECT_EQ(r.estado(), RegistroBuffer::Estado::Editando);
    EXPECT_EQ(r.valor("descricao").toString(), "antes");
    r.definir("nome", "B");
    EXPECT_EQ(r.camposAlterados(), QStringList{"nome"});

    // Another PC changes the description meanwhile: this post does not undo it.
    ASSERT_TRUE(q.exec("UPDATE \"categorias\" SET \"descricao\" = 'outro PC' WHERE \"id\" = 'c1'"));
    ASSERT_TRUE(r.gravar(banco()));
    const QVariantMap l = linha("c1");
    EXPECT_EQ(l.value("nome").toString(), "B");
    EXPECT_EQ(l.value("descricao").toString(), "outro PC");
    EXPECT_TRUE(l.value("tipo").isNull());
    EXPECT_EQ(l.value("sincronizado").toInt(), 0);
    EXPECT_FALSE(l.value("dataupdate").isNull());
}

TEST_F(Registro, CancelarEColunasRecusadas)
{
    QSqlQuery q(banco());
    ASSERT_TRUE(q.exec("INSERT INTO \"categorias\" (\"id\", \"nome\") VALUES ('c1', 'A')"));
    RegistroBuffer r("categorias");
    ASSERT_TRUE(r.abrirParaEdicao(banco(), "c1", {}));
    EXPECT_FALSE(r.definir("naoexiste", 1));
    EXPECT_FALSE(r.definir("id", "outro"));
    EXPECT_FALSE(r.definir("sincronizado", 1));
    r.definir("nome", "B");
    r.cancelar();
    EXPECT_EQ(r.valor("nome").toString(), "A");
    EXPECT_FALSE(r.alterado());

    RegistroBuffer novo("categorias");
    ASSERT_TRUE(novo.abrirParaEdicao(banco(), "c2", {}));
    novo.cancelar();
    EXPECT_EQ(novo.estado(), RegistroBuffer::Estado::Fechado);
    EXPECT_FALSE(novo.gravar(banco()));
    EXPECT_TRUE(linha("c2").isEmpty());

    // An unknown default column is refused rather than silently dropped.
    RegistroBuffer ruim("categorias");
    QString erro;
    EXPECT_FALSE(ruim.abrirParaEdicao(banco(), "c3", {{"naoexiste", 1}}, &erro));
    EXPECT_FALSE(erro.isEmpty());
}

// A row removed by another PC while it was being edited is reported, not re-created.
TEST_F(Registro, LinhaRemovidaDuranteEdicao)
{
    QSqlQuery q(banco());
    ASSERT_TRUE(q.exec("INSERT INTO \"categorias\" (\"id\", \"nome\") VALUES ('c1', 'A')"));
    RegistroBuffer r("categorias");
    ASSERT_TRUE(r.abrirParaEdicao(banco(), "c1", {}));
    r.definir("nome", "B");
    ASSERT_TRUE(q.exec("DELETE FROM \"categorias\" WHERE \"id\" = 'c1'"));
    QString erro;
    EXPECT_FALSE(r.gravar(banco(), &erro));
    EXPECT_FALSE(erro.isEmpty());
    EXPECT_EQ(r.estado(), RegistroBuffer::Estado::Editando);
    EXPECT_TRUE(linha("c1").isEmpty());
}

// A number past its column is refused before anything is written, with a message for the
// user; a value that fits, the largest included, is stored as it was given.
TEST_F(Registro, NumeroForaDaColunaNaoEhGravado)
{
    criarTabelasTeste(banco(), {"itensprecos"});
    for (const QVariant& v : {QVariant(1e17), QVariant(std::nan("")), QVariant(QString("12345678901234567890123456")),
                              QVariant(QString("doze"))}) {
        SCOPED_TRACE(v.toString().toStdString());
        RegistroBuffer r("itensprecos");
        ASSERT_TRUE(r.abrirParaEdicao(banco(), "p1", {}));
        r.definir("venda", v);
        QString erro;
        EXPECT_FALSE(r.gravar(banco(), &erro));
        EXPECT_TRUE(erro.contains(u"\"venda\"")) << erro.toStdString();
        EXPECT_EQ(r.estado(), RegistroBuffer::Estado::Inserindo);
        EXPECT_TRUE(linhaSQL(banco(), "itensprecos", "p1").isEmpty());
    }
    RegistroBuffer r("itensprecos");
    ASSERT_TRUE(r.abrirParaEdicao(banco(), "p1", {}));
    r.definir("venda", 9999999999999.99);
    QString erro;
    ASSERT_TRUE(r.gravar(banco(), &erro)) << erro.toStdString();
    EXPECT_DOUBLE_EQ(linhaSQL(banco(), "itensprecos", "p1").value("venda").toDouble(), 9999999999999.99);
}

namespace {
// Another station saving as its windows do.
struct EstacaoGravando : OutraEstacao
{
    // Saves a column as a window of that station does, stamped by its own clock; mesmoCarimbo:
    // its clock gave the very stamp the first station read (two saves in one millisecond).
    void gravar(const QString& id, const QString& coluna, const QString& valor, bool mesmoCarimbo)
    {
        if (!mesmoCarimbo) {
            EXPECT_TRUE(atualizarLinha(db, "categorias", id, {{coluna, valor}}));
            return;
        }
        QSqlQuery q(db);
        q.prepare("UPDATE \"categorias\" SET \"" + coluna + "\" = ? WHERE \"id\" = ?");
        q.addBindValue(valor);
        q.addBindValue(id);
        EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }
};
}

// A save posts what was typed over the row as another station left it: their columns stay,
// the typed ones are stored, and only a column both changed to different values is refused
// (theirs kept, the window reloaded), on every path a window saves by, whatever the stamp
// their clock gave.
TEST_F(Registro, SoGravaSobreALinhaComoFoiLida)
{
    enum class Caminho { Buffer, ComFilhos, ComPassos };
    const struct
    {
        const char* caso;
        Caminho caminho;
        const char* outraColuna; // what another station saves meanwhile; "": nothing
        const char* outroValor;
        bool mesmoCarimbo;
        bool acompanhar;
        bool grava;
        const char* nome;
        const char* descricao; // stored afterwards
    } casos[] = {
        {"ninguém mexeu", Caminho::Buffer, "", "", false, false, true, "B", "antes"},
        {"outra estação gravou outra coluna", Caminho::Buffer, "descricao", "outro PC", false, false, true, "B", "outro PC"},
        {"outra estação gravou a mesma coluna", Caminho::Buffer, "nome", "outro PC", false, false, false, "outro PC", "antes"},
        {"a mesma coluna, com o mesmo valor", Caminho::Buffer, "nome", "B", false, false, true, "B", "antes"},
        {"no mesmo milissegundo, a mesma coluna", Caminho::Buffer, "nome", "outro PC", true, false, false, "outro PC", "antes"},
        {"no mesmo milissegundo, outra coluna", Caminho::Buffer, "descricao", "outro PC", true, false, true, "B", "outro PC"},
        {"acompanhada, outra coluna", Caminho::Buffer, "descricao", "outro PC", false, true, true, "B", "outro PC"},
        {"acompanhada, a mesma coluna", Caminho::Buffer, "nome", "outro PC", false, true, false, "outro PC", "antes"},
        {"com os filhos, ninguém mexeu", Caminho::ComFilhos, "", "", false, false, true, "B", "antes"},
        {"com os filhos, outra coluna", Caminho::ComFilhos, "descricao", "outro PC", false, false, true, "B", "outro PC"},
        {"com os filhos, a mesma coluna", Caminho::ComFilhos, "nome", "outro PC", true, false, false, "outro PC", "antes"},
        {"com os passos, outra coluna", Caminho::ComPassos, "descricao", "outro PC", false, false, true, "B", "outro PC"},
        {"com os passos, a mesma coluna", Caminho::ComPassos, "nome", "outro PC", true, false, false, "outro PC", "antes"},
    };
    EstacaoGravando outra;
    int n = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const QString id = "c" + QString::number(++n);
        QSqlQuery q(banco());
        q.prepare("INSERT INTO \"categorias\" (\"id\", \"nome\", \"descricao\", \"dataupdate\") VALUES (?, 'A', 'antes', ?)");
        q.addBindValue(id);
        q.addBindValue(QDateTime(QDate(2020, 1, 1), QTime(12, 0)));
        ASSERT_TRUE(q.exec());
        RegistroBuffer r("categorias");
        ASSERT_TRUE(r.abrirParaEdicao(banco(), id, {}));
        r.definir("nome", "B");
        if (*c.outraColuna) outra.gravar(id, c.outraColuna, c.outroValor, c.mesmoCarimbo);
        QString erro;
        bool ok = !c.acompanhar || r.acompanhar(banco(), &erro);
        if (ok) {
            switch (c.caminho) {
            case Caminho::Buffer: ok = r.gravar(banco(), &erro); break;
            case Caminho::ComFilhos: ok = gravarMestreDetalhe(banco(), r, {}, &erro); break;
            case Caminho::ComPassos: ok = gravarMestreComFilhos(banco(), r, nullptr, &erro); break;
            }
        }
        EXPECT_EQ(ok, c.grava) << erro.toStdString();
        if (!ok) EXPECT_EQ(erro, kMensagemRegistroAlterado);
        const QVariantMap l = linha(id);
        EXPECT_EQ(l.value("nome").toString(), c.nome);
        EXPECT_EQ(l.value("descricao").toString(), c.descricao);
        if (ok || c.caminho == Caminho::Buffer) {
            // The window shows the row as stored, nothing pending.
            EXPECT_EQ(r.valor("nome").toString(), c.nome);
            EXPECT_EQ(r.valor("descricao").toString(), c.descricao);
            EXPECT_FALSE(r.alterado());
        } else {
            EXPECT_EQ(r.valor("nome").toString(), "B");
        }
    }
}
