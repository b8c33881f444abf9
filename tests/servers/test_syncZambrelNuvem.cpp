// The order-tab server's pull of one order and its check of the sales the cloud shows open,
// against the document store's emulator: another installation of the account pushes the
// orders, as a phone's order reaches the cloud.
#include "sync/syncNuvemFixture.h"

#include "core/data/funcaoCarimbo.h"
#include "core/data/conexao/funcaoExecutarSQL.h"
#include "servers/zambrel/syncZambrel.h"
#include "sync/funcaoSyncEnvia.h"
#include "sync/funcaoSyncRecebe.h"

#include <QJsonArray>
#include <QSqlQuery>

namespace {
class SyncZambrelNuvem : public SyncNuvemFixture
{
protected:
    void SetUp() override
    {
        SyncNuvemFixture::SetUp();
        if (HasFatalFailure()) return;
        celular = instalacao("celular");
    }
    void linha(const ContextoSync& c, const QString& tabela, const QVariantMap& campos)
    {
        QString erro;
        EXPECT_FALSE(inserirLinha(c.db, tabela, campos, &erro).isEmpty()) << tabela.toStdString() << ": " << erro.toStdString();
    }
    // A sale with its lines and one entry, made at the other installation.
    void venda(const QString& id, int status, int entregatipo = 1, const QString& abertura = "2024-06-10 09:30:00")
    {
        linha(celular, "comercios", {{"id", id}, {"tipo", 0}, {"status", status}, {"entregatipo", entregatipo},
                                     {"abertura", QDateTime::fromString(abertura, "yyyy-MM-dd hh:mm:ss")}, {"total", 20}});
        for (int i = 0; i < 2; ++i)
            linha(celular, "comerciositens", {{"id", id + QString::number(i)}, {"comercioid", id}, {"descricao", "X-TUDO"},
                                              {"quantidade", 1}, {"vendaunitario", 10}, {"vendatotal", 10}, {"status", 1}});
        linha(celular, "lancamentos", {{"id", id + "pg"}, {"comercioid", id}, {"operacao", 1}, {"valor", 20}, {"status", 1}});
    }
    // The push of the order tables only (the whole catalogue would also carry the model
    // database's own rows).
    static int enviar(const ContextoSync& c)
    {
        int n = 0;
        for (const char* t : {"pessoas", "enderecos", "comercios", "comerciositens", "lancamentos"}) n += syncEnviarTabela(c, t);
        return n;
    }
    int sinc(const QString& tabela, const QString& id) { return linhaSQL(a.db, tabela, id).value("sincronizado").toInt(); }

    ContextoSync celular;
};
}

TEST_F(SyncZambrelNuvem, PedidoDeEntregaChegaInteiroComClienteEEndereco)
{
    linha(celular, "pessoas", {{"id", "cliente"}, {"nome", "MARIA"}, {"status", 1}});
    venda("entrega", 0, 0);
    executarSQL(celular.db, "UPDATE \"comercios\" SET \"pessoaid\" = 'cliente' WHERE \"id\" = 'entrega'");
    linha(celular, "enderecos", {{"id", "entrega"}, {"origemid", "entrega"}, {"logradouro", "RUA A"}, {"status", 1}});
    venda("outra", 0);
    ASSERT_GT(enviar(celular), 0);

    // Not here yet: the address is missing, so the order is pulled and is not ready to print.
    EXPECT_FALSE(funcaoVerificarEndereco(a, "entrega"));
    for (const auto& [tabela, id] : std::initializer_list<std::pair<const char*, const char*>>{
             {"comercios", "entrega"}, {"comerciositens", "entrega0"}, {"comerciositens", "entrega1"},
             {"lancamentos", "entregapg"}, {"enderecos", "entrega"}, {"pessoas", "cliente"}}) {
        SCOPED_TRACE(std::string(tabela) + "/" + id);
        ASSERT_FALSE(linhaSQL(a.db, tabela, id).isEmpty());
        EXPECT_EQ(sinc(tabela, id), 1);
    }
    EXPECT_EQ(linhaSQL(a.db, "comercios", "entrega")["pessoaid"].toString(), "cliente");
    EXPECT_TRUE(linhaSQL(a.db, "comercios", "outra").isEmpty()) << "only the order asked for";
    EXPECT_TRUE(linhaSQL(a.db, "comerciositens", "outra0").isEmpty());
    EXPECT_TRUE(funcaoVerificarEndereco(a, "entrega")) << "its address is here now";

    // A local edit later than the cloud's copy survives a second pull of the order.
    ASSERT_TRUE(atualizarLinha(a.db, "comerciositens", "entrega0", {{"descricao", "X-SALADA"}}));
    funcaoSincronizarPedido(a, "entrega");
    EXPECT_EQ(linhaSQL(a.db, "comerciositens", "entrega0")["descricao"].toString(), "X-SALADA");
    EXPECT_EQ(sinc("comerciositens", "entrega0"), 0);

    // An order the cloud does not know leaves nothing behind.
    funcaoSincronizarPedido(a, "inexistente");
    EXPECT_TRUE(linhaSQL(a.db, "comercios", "inexistente").isEmpty());
}

TEST_F(SyncZambrelNuvem, VendasAbertasNaNuvemSaoConferidasComAsDaqui)
{
    venda("faltando", 0, 1, "2024-06-10 09:30:00");
    venda("aberta", 0);
    venda("fechada", 0);
    venda("encerrada", 1);
    ASSERT_GT(enviar(celular), 0);
    funcaoSincronizarPedido(a, "aberta");
    funcaoSincronizarPedido(a, "fechada");
    // Closed here, but its closing never reached the cloud: the rows think they went up.
    executarSQL(a.db, "UPDATE \"comercios\" SET \"status\" = 1, \"sincronizado\" = 1 WHERE \"id\" = 'fechada'");
    const QStringList pedidos{"comercios", "comerciositens", "enderecos", "lancamentos"};
    for (const QString& t : pedidos) ASSERT_TRUE(gravarUltimoSync(a, t, "2024-08-01T00:00:00.000Z"));
    ASSERT_TRUE(gravarUltimoSync(a, "pessoas", "2024-08-01T00:00:00.000Z"));

    EXPECT_EQ(verificarConflitosVendasAbertas(a), 3) << "the sale closed in the cloud is not asked about";
    EXPECT_FALSE(linhaSQL(a.db, "comercios", "faltando").isEmpty());
    EXPECT_FALSE(linhaSQL(a.db, "comerciositens", "faltando1").isEmpty());
    for (const QString& t : pedidos) EXPECT_EQ(lerUltimoSync(a, t), "2024-06-10T00:00:00.000Z") << t.toStdString();
    EXPECT_EQ(lerUltimoSync(a, "pessoas"), "2024-08-01T00:00:00.000Z");
    for (const auto& [tabela, id] : std::initializer_list<std::pair<const char*, const char*>>{
             {"comercios", "fechada"}, {"comerciositens", "fechada0"}, {"comerciositens", "fechada1"}, {"lancamentos", "fechadapg"}})
        EXPECT_EQ(sinc(tabela, id), 0) << tabela << "/" << id;
    EXPECT_EQ(sinc("comercios", "aberta"), 1);
    EXPECT_EQ(sinc("comerciositens", "aberta0"), 1);

    // The local closing goes up and wins: the next check finds only the two still open.
    enviar(a);
    EXPECT_EQ(sinc("comercios", "fechada"), 1);
    EXPECT_EQ(verificarConflitosVendasAbertas(a), 2);

    // No answer from the cloud: said as such, nothing touched.
    ContextoSync semToken = a;
    semToken.token = [] { return QString(); };
    EXPECT_EQ(verificarConflitosVendasAbertas(semToken), -1);
}
