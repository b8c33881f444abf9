#include "core/data/funcaoCarimbo.h"
#include "core/data/funcaoTamanhoColunas.h"
#include "core/text/formato/funcaoDatas.h"
#include "core/records/conjuntoFilhos.h"
#include "core/records/registroBuffer.h"
#include "core/records/registroDetalhe.h"
#include "support/tabelasDeTeste.h"
#include "support/fixtures.h"
#include "support/bancoTeste.h"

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

// A row another station saved since it was read is never posted over, on every path a window
// posts by (the buffer alone, with its children, with its sets' steps): the post is refused with
// the message and the row kept as they wrote it; the buffer alone then holds their row, the
// others are left as they were before the call for the window to reload. A row nobody touched
// is posted. Followed after its owner's own write (acompanhar), the row keeps what was changed
// here unless the other writer changed that very column.
TEST_F(Registro, SoGravaSobreALinhaComoFoiLida)
{
    enum class Caminho { Buffer, ComFilhos, ComPassos };
    const struct
    {
        const char* caso;
        Caminho caminho;
        const char* outraColuna; // what another station saves meanwhile, stamped; "": nothing
        bool acompanhar;
        bool grava;
        const char* nome;
        const char* descricao; // stored afterwards
    } casos[] = {
        {"ninguém mexeu", Caminho::Buffer, "", false, true, "B", "antes"},
        {"outra estação gravou outra coluna", Caminho::Buffer, "descricao", false, false, "A", "outro PC"},
        {"outra estação gravou a mesma coluna", Caminho::Buffer, "nome", false, false, "outro PC", "antes"},
        {"acompanhada, outra coluna", Caminho::Buffer, "descricao", true, true, "B", "outro PC"},
        {"acompanhada, a mesma coluna", Caminho::Buffer, "nome", true, false, "outro PC", "antes"},
        {"com os filhos, ninguém mexeu", Caminho::ComFilhos, "", false, true, "B", "antes"},
        {"com os filhos, outra coluna", Caminho::ComFilhos, "descricao", false, false, "A", "outro PC"},
        {"com os passos, ninguém mexeu", Caminho::ComPassos, "", false, true, "B", "antes"},
        {"com os passos, outra coluna", Caminho::ComPassos, "descricao", false, false, "A", "outro PC"},
    };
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
        if (*c.outraColuna) ASSERT_TRUE(atualizarLinha(banco(), "categorias", id, {{c.outraColuna, "outro PC"}}));
        QString erro;
        bool ok = !c.acompanhar || r.acompanhar(banco(), &erro);
        if (ok) {
            switch (c.caminho) {
            case Caminho::Buffer: ok = r.gravar(banco(), &erro); break;
            case Caminho::ComFilhos: ok = gravarMestreDetalhe(banco(), r, {}, &erro); break;
            case Caminho::ComPassos: ok = gravarMestreComFilhos(banco(), r, nullptr, &erro); break;
            }
        }
        EXPECT_EQ(ok, c.grava);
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
