#include "core/data/statusComercio.h"
#include "core/ganchos.h"
#include "core/text/codigos/funcaoMD5.h"
#include "registers/estoque/funcaoMovimentarEstoque.h"
#include "sales/comercioDeTeste.h"
#include "sales/comandas/funcaoComandas.h"
#include "sales/comandas/funcaoComandasAtendimento.h"

#include <QCryptographicHash>

namespace {
class Comandas : public ComercioFixture
{
protected:
    void SetUp() override
    {
        ComercioFixture::SetUp();
        criarTabelasTeste(banco(), {"comandas", "empresas"});
        produto("1");
    }
    void TearDown() override
    {
        limparGanchos();
        ComercioFixture::TearDown();
    }
    void cartao(const QString& id, const QVariant& empresa, int numero, int status = 1, const QString& nome = {},
                const QString& obs = {}, const QString& barras = {})
    {
        executar("INSERT INTO \"comandas\" (\"id\", \"empresaid\", \"numero\", \"status\", \"nome\", \"obs\", \"barras\") "
                 "VALUES (?, ?, ?, ?, ?, ?, ?)",
                 {id, empresa, numero, status, nome, obs, barras});
    }
    // An open sale on a tab of company E1 (status and type as given), opened minutos ago.
    void venda(const QString& id, int comanda, int status = 0, const QString& empresa = "E1", int minutos = 10,
               const QString& pessoa = {})
    {
        executar("INSERT INTO \"comercios\" (\"id\", \"empresaid\", \"tipo\", \"status\", \"comanda\", \"abertura\", "
                 "\"total\", \"pessoaid\") VALUES (?, ?, 0, ?, ?, ?, 12.5, ?)",
                 {id, empresa, status, comanda, QDateTime::currentDateTime().addSecs(-60 * minutos), pessoa});
    }
    QList<QVariantMap> linhas(const ConsultaSQL& c)
    {
        QSqlQuery q(banco());
        q.prepare(c.texto);
        for (const QVariant& v : c.valores) q.addBindValue(v);
        EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
        QList<QVariantMap> r;
        while (q.next()) {
            QVariantMap m;
            for (int i = 0; i < q.record().count(); ++i) m.insert(q.record().fieldName(i).toLower(), q.value(i));
            r << m;
        }
        return r;
    }
    int status(const QString& tabela, const QString& id)
    {
        return valor("SELECT \"status\" FROM \"" + tabela + "\" WHERE \"id\" = ?", {id}).toInt();
    }
};
}

// A generated card's id is the MD5 of the number and the company; the barcode pads the number
// to the format's zeros.
TEST_F(Comandas, IdEBarrasGerados)
{
    const QByteArray md5 = QCryptographicHash::hash("7E1", QCryptographicHash::Md5).toHex();
    EXPECT_EQ(idComandaGerada(7, "E1"), QString::fromLatin1(md5));
    EXPECT_NE(idComandaGerada(7, "E1"), idComandaGerada(7, "E2"));
    const struct
    {
        int numero;
        const char* formato;
        const char* barras;
    } casos[] = {{7, "000", "007"}, {120, "000", "120"}, {1234, "000", "1234"}, {0, "0000", "0000"}, {7, "", ""}, {7, "0", "7"}};
    for (const auto& c : casos)
        EXPECT_EQ(barrasComandaGerada(c.numero, c.formato), QString(c.barras)) << c.numero << " " << c.formato;
}

// A second run over an overlapping range refreshes the cards in place (names emptied, notes
// kept, inactive and removed ones active again); a card typed by hand with the same number
// keeps its id; a card without a company is not the company's and gets a twin.
TEST_F(Comandas, GerarDuasVezesAtualizaNoLugar)
{
    cartao("manual5", "E1", 5, 1, "MESA CINCO", "perto da janela");
    cartao("semempresa3", QVariant(QMetaType(QMetaType::QString)), 3);
    int gravadas = 0;
    ASSERT_TRUE(gerarComandas(banco(), {"E1", 1, 20, "000"}, &gravadas));
    EXPECT_EQ(gravadas, 20);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM \"comandas\" WHERE \"empresaid\" = 'E1' AND \"status\" = 1").toInt(), 20);
    EXPECT_EQ(valor("SELECT \"barras\" FROM \"comandas\" WHERE \"id\" = ?", {idComandaGerada(20, "E1")}).toString(), "020");
    EXPECT_EQ(valor("SELECT \"numero\" FROM \"comandas\" WHERE \"id\" = 'manual5'").toInt(), 5);
    EXPECT_EQ(valor("SELECT \"nome\" FROM \"comandas\" WHERE \"id\" = 'manual5'").toString(), "");
    EXPECT_EQ(valor("SELECT \"obs\" FROM \"comandas\" WHERE \"id\" = 'manual5'").toString(), "perto da janela");
    EXPECT_EQ(valor("SELECT COUNT(*) FROM \"comandas\" WHERE \"numero\" = 3").toInt(), 2);

    const QString id16 = idComandaGerada(16, "E1");
    executar("UPDATE \"comandas\" SET \"status\" = -1, \"nome\" = 'X', \"obs\" = 'nota' WHERE \"id\" = ?", {id16});
    executar("UPDATE \"comandas\" SET \"status\" = 0 WHERE \"id\" = ?", {idComandaGerada(17, "E1")});
    ASSERT_TRUE(gerarComandas(banco(), {"E1", 15, 25, "000"}, &gravadas));
    EXPECT_EQ(gravadas, 11);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM \"comandas\" WHERE \"empresaid\" = 'E1'").toInt(), 25);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM \"comandas\" WHERE \"empresaid\" = 'E1' AND \"status\" = 1").toInt(), 25);
    EXPECT_EQ(valor("SELECT \"nome\" || '|' || \"obs\" FROM \"comandas\" WHERE \"id\" = ?", {id16}).toString(), "|nota");
    EXPECT_EQ(valor("SELECT \"sincronizado\" FROM \"comandas\" WHERE \"id\" = ?", {id16}).toInt(), 0);
}

TEST_F(Comandas, GerarRecusaFaixaInvalidaSemGravar)
{
    for (const GeracaoComandas& g : {GeracaoComandas{"E1", 10, 5, "0"}, GeracaoComandas{"E1", 990, 1000, "0"},
                                     GeracaoComandas{"E1", -1, 3, "0"}}) {
        QString erro;
        EXPECT_FALSE(gerarComandas(banco(), g, nullptr, &erro));
        EXPECT_FALSE(erro.isEmpty());
    }
    EXPECT_EQ(valor("SELECT COUNT(*) FROM \"comandas\"").toInt(), 0);
}

// The typed text is a bound value: quotes and wildcards are plain characters.
TEST_F(Comandas, FiltroDaListaDeCartoes)
{
    cartao("a", "E1", 1, 1, "BALCÃO", {}, "001");
    cartao("b", "E1", 12, 1, "VARANDA", {}, "012");
    cartao("c", QVariant(QMetaType(QMetaType::QString)), 30, 1, "TODAS");
    cartao("d", "E2", 40, 1, "OUTRA");
    cartao("e", "E1", 50, 0, "INATIVA");
    cartao("f", "E1", 60, 1, "50% O'BRIEN");
    const auto ids = [&](const QString& texto) {
        QStringList r;
        for (const QVariantMap& l : linhas(consultaComandas("E1", texto))) r << l.value("id").toString();
        return r;
    };
    EXPECT_EQ(ids(""), QStringList({"a", "b", "c", "f"}));
    EXPECT_EQ(ids("12"), QStringList({"b"}));
    EXPECT_EQ(ids("001"), QStringList({"a"})); // the barcode, and number 1
    EXPECT_EQ(ids("balcao"), QStringList({"a"}));
    EXPECT_EQ(ids("anda"), QStringList({"b"}));
    EXPECT_EQ(ids("50%"), QStringList({"f"}));
    EXPECT_EQ(ids("O'B"), QStringList({"f"}));
    EXPECT_EQ(ids("' OR 1=1 --"), QStringList());
    EXPECT_EQ(ids("%"), QStringList({"f"}));
}

// The card list holds the open sales of the company only, with the names and the barcode of
// the company's own card of that number joined in.
TEST_F(Comandas, CartoesDasVendasAbertas)
{
    pessoa("P1");
    executar("UPDATE \"pessoas\" SET \"status\" = 0 WHERE \"id\" = 'P1'");
    pessoa("P2");
    cartao("k7", "E1", 7, 1, {}, {}, "007");
    cartao("k7b", "E2", 7, 1, {}, {}, "BARRAS-E2");
    venda("v7", 7, 0, "E1", 5, "P2");
    venda("v3", 3, 0, "E1", 30, "P1");
    venda("v0", 0, 0, "E1", 1);
    venda("online", 9, 10);
    venda("fechada", 8, 1);
    venda("outra", 4, 0, "E2");
    const QList<QVariantMap> porComanda = linhas(consultaComandasAbertas("E1", OrdemComandas::Comanda));
    QStringList ids;
    for (const QVariantMap& l : porComanda) ids << l.value("comercioid").toString();
    EXPECT_EQ(ids, QStringList({"v0", "v3", "v7"}));
    EXPECT_EQ(porComanda[2].value("comandabarras").toString(), "007");
    EXPECT_EQ(porComanda[2].value("pessoanome").toString(), "PESSOA P2");
    EXPECT_TRUE(porComanda[1].value("pessoanome").toString().isEmpty()); // an inactive person's name is not shown
    EXPECT_EQ(porComanda[0].value("tempo"), porComanda[0].value("abertura"));
    ids.clear();
    for (const QVariantMap& l : linhas(consultaComandasAbertas("E1", OrdemComandas::Abertura)))
        ids << l.value("id").toString();
    EXPECT_EQ(ids, QStringList({"v0", "v7", "v3"}));
}

// A card is marked when a line a waiter's phone sent, one that a production ticket prints, is
// still not printed a minute after it was written (the servers print it at once); lines typed at
// the counter wait for the user to send them, and lines no ticket prints never wait.
TEST_F(Comandas, CartaoMarcadoQuandoOPedidoDoCelularNaoSaiuNaProducao)
{
    produto("bar");
    produto("semlocal");
    produto("extra"); // a complement without a place of its own: printed on its line's ticket
    executar("UPDATE \"itens\" SET \"controlarentrega\" = 1 WHERE \"id\" IN ('ibar', 'isemlocal')");
    executar("UPDATE \"itens\" SET \"localid\" = 'BAR' WHERE \"id\" = 'ibar'");
    const auto linhaVenda = [&](const QString& id, const QString& venda, const QString& preco, const QString& origem, int segundos,
                                int impresso, int tipo = 0, const QString& entrega = "SOLICITADO", const QString& linhaOrigem = {}) {
        executar("INSERT INTO \"comerciositens\" (\"id\", \"comercioid\", \"status\", \"impresso\", \"precoid\", \"tipo\", \"entrega\", "
                 "\"origem\", \"datainclusao\", \"linhaorigemid\") VALUES (?, ?, 1, ?, ?, ?, ?, ?, ?, ?)",
                 {id, venda, impresso, preco, tipo, entrega, origem, QDateTime::currentDateTime().addSecs(-segundos), linhaOrigem});
    };
    const struct
    {
        const char* venda;
        const char* preco;
        const char* origem;
        int segundos, impresso, tipo;
        const char* entrega;
        int marcado;
    } casos[] = {
        {"atrasada", "pbar", "MOVEL", 120, 0, 0, "SOLICITADO", 1},
        {"recente", "pbar", "MOVEL", 5, 0, 0, "SOLICITADO", 0},
        {"impressa", "pbar", "MOVEL", 120, 1, 0, "SOLICITADO", 0},
        {"dobalcao", "pbar", "DESKTOP", 3600, 0, 0, "SOLICITADO", 0},
        {"semlocal", "psemlocal", "MOVEL", 120, 0, 0, "SOLICITADO", 0},
        {"insumo", "pbar", "MOVEL", 120, 0, 3, "SOLICITADO", 0},
        {"entregue", "pbar", "MOVEL", 120, 0, 0, "ENTREGUE", 0},
    };
    QMap<QString, int> esperado;
    int numero = 1;
    for (const auto& c : casos) {
        venda(c.venda, numero++);
        linhaVenda(QString(c.venda) + "-l", c.venda, c.preco, c.origem, c.segundos, c.impresso, c.tipo, c.entrega);
        esperado.insert(c.venda, c.marcado);
    }
    venda("complemento", numero++);
    linhaVenda("produto", "complemento", "pbar", "MOVEL", 300, 1);
    linhaVenda("borda", "complemento", "pextra", "MOVEL", 120, 0, 1, "SOLICITADO", "produto");
    esperado.insert("complemento", 1);
    venda("vazia", numero++);
    esperado.insert("vazia", 0);

    QMap<QString, int> marcados;
    for (const QVariantMap& l : linhas(consultaComandasAbertas("E1", OrdemComandas::Comanda)))
        marcados.insert(l.value("comercioid").toString(), l.value("naoimpresso").toInt());
    EXPECT_EQ(marcados, esperado);
}

// A picked card opens its open sale; the next free number counts queue sales but not the
// counter's tab 0.
TEST_F(Comandas, VendaPorNumeroDoCartaoEProximaComanda)
{
    EXPECT_EQ(proximaComanda(banco(), "E1"), 1);
    venda("balcao", 0);
    EXPECT_EQ(proximaComanda(banco(), "E1"), 1);
    venda("senha13", 13);
    venda("v5", 5);
    venda("cancelada", 40, -1);
    venda("online", 41, 10);
    EXPECT_EQ(proximaComanda(banco(), "E1"), 14);
    EXPECT_EQ(comercioAbertoNaComanda(banco(), "E1", 5), "v5");
    EXPECT_EQ(comercioAbertoNaComanda(banco(), "E1", 0), "balcao");
    EXPECT_EQ(comercioAbertoNaComanda(banco(), "E1", 40), "");
    EXPECT_EQ(comercioAbertoNaComanda(banco(), "E2", 5), "");
}

// On a tab holding an older open quote and a sale, the sale is the tab's; asked for any kind
// (the self-service station), the older document is.
TEST_F(Comandas, AbertoNaComandaDeQualquerTipo)
{
    executar("INSERT INTO \"comercios\" (\"id\", \"empresaid\", \"tipo\", \"status\", \"comanda\", \"abertura\", "
             "\"total\") VALUES (?, ?, ?, 0, 7, ?, 0)",
             {"orcamento", "E1", kTipoComercioOrcamento, QDateTime::currentDateTime().addSecs(-3600)});
    venda("v7", 7);
    QString erro;
    EXPECT_EQ(comercioAbertoNaComanda(banco(), "E1", 7, &erro), "v7");
    EXPECT_EQ(comercioAbertoNaComanda(banco(), "E1", 7, &erro, true), "orcamento");
    EXPECT_EQ(comercioAbertoNaComanda(banco(), "E1", 8, &erro, true), "");
    EXPECT_TRUE(erro.isEmpty()) << erro.toStdString();
}

TEST_F(Comandas, IniciarTodasNaoDuplica)
{
    cartao("k1", "E1", 1);
    cartao("k2", "E1", 2);
    cartao("k3", "E1", 3, 0);
    cartao("k4", QVariant(QMetaType(QMetaType::QString)), 4);
    venda("ja", 2); // opened on another workstation
    EXPECT_EQ(iniciarTodasComandas(banco(), "E1", "U1", "M1"), 1);
    EXPECT_EQ(iniciarTodasComandas(banco(), "E1", "U1", "M1"), 0);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM \"comercios\" WHERE \"status\" = 0").toInt(), 2);
    const QVariantMap nova = linhas({"SELECT * FROM \"comercios\" WHERE \"comanda\" = 1", {}}).value(0);
    EXPECT_EQ(nova.value("origem").toString(), "DESKTOP");
    EXPECT_EQ(nova.value("funcionarioid").toString(), "U1");
    EXPECT_EQ(nova.value("imovelid").toString(), "M1");
    EXPECT_EQ(nova.value("sincronizado").toInt(), 0);
}

// Cancelling a set of sales cancels their entries and stock movements with them, and nothing
// of the sales left out.
TEST_F(Comandas, CancelarVendasLevaLancamentosEEstoque)
{
    for (const char* v : {"a", "b", "c"}) {
        venda(v, 1);
        linhaDoc(QString("l") + v, v, "p1", 2, 10);
        lancamento(QString("f") + v, v, 1, 10);
        ASSERT_TRUE(processarEstoque(v, 1));
    }
    ASSERT_TRUE(cancelarComerciosComLancamentos(banco(), {"a", "b"}));
    for (const char* v : {"a", "b"}) {
        EXPECT_EQ(status("comercios", v), -1);
        EXPECT_EQ(status("lancamentos", QString("f") + v), -1);
        EXPECT_EQ(status("estoques", QString("l") + v), -1);
    }
    EXPECT_EQ(status("comercios", "c"), 0);
    EXPECT_EQ(status("lancamentos", "fc"), 1);
    EXPECT_EQ(status("estoques", "lc"), 1);

    // A sale that cannot be written leaves every other one as it was.
    executar("CREATE EXCEPTION \"e_teste\" 'bloqueado'");
    executar("CREATE TRIGGER \"t_teste\" FOR \"lancamentos\" BEFORE UPDATE AS BEGIN IF (NEW.\"id\" = 'fc') THEN "
             "EXCEPTION \"e_teste\"; END");
    venda("d", 2);
    QString erro;
    EXPECT_FALSE(cancelarComerciosComLancamentos(banco(), {"d", "c"}, &erro));
    EXPECT_FALSE(erro.isEmpty());
    EXPECT_EQ(status("comercios", "d"), 0);
    EXPECT_EQ(status("comercios", "c"), 0);
}

// A no-record sale is taken back with its entries and stock, unless the window finalised,
// paid or invoiced it: that money or invoice is never silently undone.
TEST_F(Comandas, VendaSemRegistro)
{
    EXPECT_EQ(encerrarVendaSemRegistro(banco(), "nada"), ResultadoSemRegistro::Descartada);

    venda("aberta", 0);
    linhaDoc("la", "aberta", "p1", 1, 5);
    ASSERT_TRUE(processarEstoque("aberta", 1));
    lancamento("troco", "aberta", -1, 2, 0); // an inactive entry is no payment
    EXPECT_EQ(encerrarVendaSemRegistro(banco(), "aberta"), ResultadoSemRegistro::Cancelada);
    EXPECT_EQ(status("comercios", "aberta"), -1);
    EXPECT_EQ(status("estoques", "la"), -1);
    EXPECT_EQ(status("lancamentos", "troco"), -1);

    venda("paga", 0);
    lancamento("fp", "paga", 1, 12.5);
    venda("finalizada", 0, 1);
    venda("nota", 0);
    executar("UPDATE \"comercios\" SET \"chavenfe\" = '3524' WHERE \"id\" = 'nota'");
    for (const char* id : {"paga", "finalizada", "nota"}) {
        QString motivo;
        EXPECT_EQ(encerrarVendaSemRegistro(banco(), id, &motivo), ResultadoSemRegistro::Mantida) << id;
        EXPECT_FALSE(motivo.isEmpty());
        EXPECT_NE(status("comercios", id), -1) << id;
    }
    EXPECT_EQ(status("lancamentos", "fp"), 1);
}
