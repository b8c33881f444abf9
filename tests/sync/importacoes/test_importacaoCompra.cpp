#include "core/access/funcaoPermissoes.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/text/codigos/funcaoMD5.h"
#include "core/text/formato/funcaoMoeda.h"
#include "sync/importacoes/funcaoConcluirImportacao.h"
#include "sync/importacoes/funcaoVinculoCompra.h"
#include "sync/importacoes/notaDeTeste.h"
#include "support/bancoTeste.h"
#include "support/fixtures.h"

#include <QMap>
#include <functional>

namespace {
using Tipo = MensagensRoteirizadas::Tipo;

class ImportacaoCompra : public BancoModeloFixture
{
protected:
    void SetUp() override
    {
        BancoModeloFixture::SetUp();
        // The account's owner, who holds every right.
        SessaoGlobal.firebaseLocalUID = "U1";
        SessaoGlobal.usuarioId = "U1";
        SessaoGlobal.empresaId = "E1";
        SessaoGlobal.imovelId = "M1";
        executar("INSERT INTO \"imoveis\" (\"id\", \"empresaid\", \"nome\", \"status\") VALUES ('M1', 'E1', 'LOJA', 1)");
        QString erro;
        ASSERT_TRUE(lerNotaCompraXML(notaDeTeste(), &nota, &erro)) << erro.toStdString();
    }
public:
    void executar(const QString& sql, const QVariantList& v = {}) { executarSQL(banco(), sql, v); }
    QVariant valor(const QString& sql, const QVariantList& v = {}) { return valorSQL(banco(), sql, v); }
    void item(const QString& id, const QString& nome, const QString& barras = {}, const QString& md5 = {}, int status = 1)
    {
        executar("INSERT INTO \"itens\" (\"id\", \"empresaid\", \"nome\", \"barras\", \"compradescricaomd5\", \"status\", "
                 "\"tipo\", \"unidade\", \"categoriaid\", \"controlarestoque\") VALUES (?, 'E1', ?, ?, ?, ?, 0, 'UNID', 'CAT', 1)",
                 {id, nome, barras, md5, status});
    }
    void preco(const QString& id, const QString& itemId, double compra, double venda, const QVariant& conversao = 1,
               const QString& barras = {}, const QString& comprabarras = {}, int status = 1)
    {
        executar("INSERT INTO \"itensprecos\" (\"id\", \"itemid\", \"nome\", \"compra\", \"venda\", \"compraconversao\", "
                 "\"barras\", \"comprabarras\", \"status\", \"icmscsosn\", \"icmsorigem\") "
                 "VALUES (?, ?, 'PADRAO', ?, ?, ?, ?, ?, ?, '500', '0')",
                 {id, itemId, compra, venda, conversao, barras, comprabarras, status});
    }
    int contar(const QString& tabela) { return valor("SELECT COUNT(*) FROM \"" + tabela + "\"").toInt(); }
    QList<LinhaCompra> linhas(BasePreco base = BasePreco::Custo)
    {
        QList<LinhaCompra> l = linhasDaNota(nota, {});
        QString erro;
        EXPECT_TRUE(vincularAutomaticamente(banco(), l, base, &erro)) << erro.toStdString();
        return l;
    }
    // Both lines ready to conclude: a unit, a factor and a price.
    static void precificar(QList<LinhaCompra>& l, double margem = 0.5)
    {
        for (LinhaCompra& x : l) {
            if (x.vazio("vendaunidade")) x.definir("vendaunidade", "UNID");
            if (x.numero("conversaofator") == 0) x.definir("conversaofator", 1.0);
            x.definir("cadastrar", 1);
            recalcularLinha(x, margem, BasePreco::Custo);
        }
    }
    NotaCompraXML nota;
};
}

// Each way a staged line finds its price, and the ways it must not.
TEST_F(ImportacaoCompra, VinculoAutomatico)
{
    struct Caso
    {
        const char* nome;
        std::function<void(ImportacaoCompra&)> cadastro;
        const char* precoLinha1;
        const char* precoLinha2;
    };
    const QString md5Linha2 = gerarMD5("CAIXA C/ 12 \"GARRAFAS\"", 1);
    const Caso casos[] = {
        {"pelo nome", [](ImportacaoCompra& t) { t.item("i1", "CAFé TORRADO DOURO 500G"); t.preco("p1", "i1", 5, 9, 12); },
         "p1", ""},
        {"pelo resumo da descrição",
         [&](ImportacaoCompra& t) { t.item("i2", "GARRAFAS", {}, md5Linha2); t.preco("p2", "i2", 5, 9); }, "", "p2"},
        {"pelo código do item", [](ImportacaoCompra& t) { t.item("i3", "CAFE", "7891234567895"); t.preco("p3", "i3", 5, 9); },
         "p3", ""},
        {"pelo código do preço",
         [](ImportacaoCompra& t) { t.item("i4", "CAFE"); t.preco("p4", "i4", 5, 9, 1, "7891234567895"); }, "p4", ""},
        {"pelo código de compra",
         [](ImportacaoCompra& t) { t.item("i5", "CAFE"); t.preco("p5", "i5", 5, 9, 1, {}, "7891234567895"); }, "p5", ""},
        // "SEM GTIN" is no barcode: a price carrying it does not take every line without one.
        {"sem GTIN não vincula", [](ImportacaoCompra& t) { t.item("i6", "X", "SEM GTIN"); t.preco("p6", "i6", 5, 9); }, "",
         ""},
        {"item inativo", [](ImportacaoCompra& t) { t.item("i7", "CAFé TORRADO DOURO 500G", {}, {}, 0); t.preco("p7", "i7", 5, 9); },
         "", ""},
        {"preço inativo",
         [](ImportacaoCompra& t) { t.item("i8", "CAFé TORRADO DOURO 500G"); t.preco("p8", "i8", 5, 9, 1, {}, {}, 0); }, "", ""},
        {"o nome antes do código",
         [](ImportacaoCompra& t) {
             t.item("i9", "CAFE", "7891234567895");
             t.preco("p9", "i9", 5, 9);
             t.item("i1", "CAFé TORRADO DOURO 500G");
             t.preco("p1", "i1", 5, 9);
         },
         "p1", ""},
    };
    for (const Caso& c : casos) {
        executar("DELETE FROM \"itensprecos\"");
        executar("DELETE FROM \"itens\"");
        c.cadastro(*this);
        const QList<LinhaCompra> l = linhas();
        EXPECT_EQ(l[0].texto("precoid"), c.precoLinha1) << c.nome;
        EXPECT_EQ(l[1].texto("precoid"), c.precoLinha2) << c.nome;
    }
    // Linked by name to a price that converts 12 per box: two boxes enter as 24, with the
    // register's unit, type, prices and tax codes.
    executar("DELETE FROM \"itensprecos\"");
    executar("DELETE FROM \"itens\"");
    casos[0].cadastro(*this);
    const QList<LinhaCompra> l = linhas(BasePreco::Manter);
    EXPECT_DOUBLE_EQ(l[0].numero("vendaquantidade"), 24);
    EXPECT_EQ(l[0].texto("vendaunidade"), "UNID");
    EXPECT_EQ(l[0].texto("itemnome"), "CAFé TORRADO DOURO 500G");
    EXPECT_EQ(l[0].texto("icmscsosn"), "500");
    EXPECT_DOUBLE_EQ(l[0].numero("vendavatual"), 9);
    EXPECT_DOUBLE_EQ(l[0].numero("compravatual"), 5);
    EXPECT_DOUBLE_EQ(l[0].numero("vendavunitario"), 9);
    EXPECT_EQ(l[1].texto("itemnome"), kItemSemVinculo);
}

// An invoice of more lines than one lookup statement carries: the lines at the edges of each
// batch find their prices by every rule, and no other line takes one.
TEST_F(ImportacaoCompra, VinculoDeMuitasLinhas)
{
    QString erro;
    ASSERT_TRUE(lerNotaCompraXML(notaComLinhas(130), &nota, &erro)) << erro.toStdString();
    auto nome = [](int n) { return QString::fromUtf8("CAFé TORRADO DOURO %1").arg(n); };
    auto barras = [](int n) { return QString("78900%1").arg(n, 8, 10, QLatin1Char('0')); };
    QMap<int, QString> esperado; // line number -> price
    for (int n : {1, 50, 51, 100, 101, 130}) {
        item(QString("n%1").arg(n), nome(n));
        preco(QString("pn%1").arg(n), QString("n%1").arg(n), 5, 9);
        esperado[n] = QString("pn%1").arg(n);
    }
    for (int n : {2, 77, 129}) {
        item(QString("d%1").arg(n), "OUTRO", {}, gerarMD5(nome(n), 1));
        preco(QString("pd%1").arg(n), QString("d%1").arg(n), 5, 9);
        esperado[n] = QString("pd%1").arg(n);
    }
    item("b3", "OUTRO", barras(3));
    preco("pb3", "b3", 5, 9);
    item("b99", "OUTRO");
    preco("pb99", "b99", 5, 9, 1, barras(99));
    item("b128", "OUTRO");
    preco("pb128", "b128", 5, 9, 1, {}, barras(128));
    esperado[3] = "pb3";
    esperado[99] = "pb99";
    esperado[128] = "pb128";
    const QList<LinhaCompra> l = linhas();
    ASSERT_EQ(l.size(), 130);
    for (int n = 1; n <= 130; ++n) EXPECT_EQ(l[n - 1].texto("precoid"), esperado.value(n)) << "linha " << n;
}

// A description longer than an item's name can hold matches no name (nor the name it would be
// cut to) and does not stop the search: it still links by its digest, the other line by name.
TEST_F(ImportacaoCompra, DescricaoMaiorQueONome)
{
    const QString longa = QString(120, QLatin1Char('G'));
    QByteArray xml = notaDeTeste();
    xml.replace("Caixa c/ 12 ''garrafas''", longa.toUtf8());
    QString erro;
    ASSERT_TRUE(lerNotaCompraXML(xml, &nota, &erro)) << erro.toStdString();
    item("i1", "CAFé TORRADO DOURO 500G");
    preco("p1", "i1", 5, 9);
    item("i2", longa.left(100));
    preco("p2", "i2", 5, 9);
    QList<LinhaCompra> l = linhas();
    EXPECT_EQ(l[0].texto("precoid"), "p1");
    EXPECT_EQ(l[1].texto("precoid"), "");
    item("i3", "GARRAFAS", {}, gerarMD5(longa, 1));
    preco("p3", "i3", 5, 9);
    l = linhas();
    EXPECT_EQ(l[1].texto("precoid"), "p3");
}

// Cost per sale unit with incidences, and the sale price by each basis.
TEST(PrecificacaoCompra, Recalculo)
{
    LinhaCompra l;
    l.campos = {{"compraquantidade", 2.0}, {"compravunitario", 10.0}, {"compravtotal", 20.0}, {"compracunitario", 12.0},
                {"compravimpostos", 3.0},  {"compravacrescimos", 1.2}, {"conversaofator", 12.0},
                {"vendapincidencia", 10.0}, {"vendavincidencia", 0.05}, {"vendavatual", 2.5}};
    recalcularLinha(l, 0.4, BasePreco::Custo);
    EXPECT_DOUBLE_EQ(l.numero("vendaquantidade"), 24);
    EXPECT_DOUBLE_EQ(l.numero("vendacunitario"), 1.15);
    EXPECT_DOUBLE_EQ(l.numero("vendavunitario"), 1.61);
    EXPECT_DOUBLE_EQ(l.numero("vendavtotal"), 38.64);
    EXPECT_DOUBLE_EQ(l.numero("conversaovtotal"), floatLimitarCasas(9, 20.0 / 12));
    EXPECT_DOUBLE_EQ(l.numero("vendavimpostos"), 0.125);
    EXPECT_DOUBLE_EQ(l.numero("vendavacrescimos"), 0.05);
    EXPECT_DOUBLE_EQ(l.numero("vendactotal"), floatLimitarCasas(9, 24 * 1.15));
    // The invoice's unit value, without taxes, extras or incidences.
    recalcularLinha(l, 0.4, BasePreco::Compra);
    EXPECT_DOUBLE_EQ(l.numero("vendavunitario"), arredondarDinheiro(10.0 / 12 * 1.4));
    recalcularLinha(l, 0.4, BasePreco::Manter);
    EXPECT_DOUBLE_EQ(l.numero("vendavunitario"), 2.5);
    // A hand-typed price gives its total until the next recomputation.
    definirPrecoVenda(l, 3);
    EXPECT_DOUBLE_EQ(l.numero("vendavtotal"), 72);
    EXPECT_TRUE(somarIncidencia(l, "5"));
    EXPECT_FALSE(somarIncidencia(l, "cinco"));
    EXPECT_DOUBLE_EQ(l.numero("vendapincidencia"), 15);
    EXPECT_DOUBLE_EQ(margemDigitada("40"), 0.4);
    EXPECT_DOUBLE_EQ(margemDigitada("x"), 0);

    // A factor of 0 computes nothing.
    LinhaCompra z;
    z.campos = {{"compraquantidade", 2.0}, {"compracunitario", 12.0}, {"conversaofator", 0.0}};
    recalcularLinha(z, 0.4, BasePreco::Custo);
    EXPECT_TRUE(z.vazio("vendacunitario"));
    EXPECT_TRUE(z.vazio("vendavunitario"));
}

// The first failing line and its message, in the order of the checks.
TEST(PrecificacaoCompra, Validacao)
{
    auto linha = [](const QVariantMap& m) {
        LinhaCompra l;
        l.campos = {{"vendaunidade", "UN"}, {"conversaofator", 1.0}, {"precoid", "p"}, {"vendavunitario", 2.0},
                    {"descricao", "X"}};
        for (auto i = m.cbegin(); i != m.cend(); ++i) l.definir(i.key(), i.value());
        return l;
    };
    struct Caso
    {
        QVariantMap mudanca;
        const char* mensagem;
    } casos[] = {
        {{}, ""},
        {{{"vendaunidade", ""}, {"conversaofator", 0.0}}, "unidade de venda"},
        {{{"conversaofator", QVariant()}}, "não pode ser zero"},
        {{{"precoid", ""}}, "vincular um produto"},
        {{{"precoid", ""}, {"cadastrar", 1}}, ""},
        {{{"vendavunitario", 0.0}}, "preço de venda"},
    };
    for (const Caso& c : casos) {
        const ValidacaoCompra v = validarLinhasCompra({linha({}), linha(c.mudanca)});
        EXPECT_EQ(v.ok, QString(c.mensagem).isEmpty()) << c.mensagem;
        if (!v.ok) {
            EXPECT_EQ(v.linha, 1);
            EXPECT_TRUE(v.mensagem.contains(QString::fromUtf8(c.mensagem))) << v.mensagem.toStdString();
        }
    }
}

// A linked line updates its price (cost averaged with the stock on hand) and item; an unlinked
// one creates an item, its price and count; the supplier comes with its address; the purchase
// is open with one line per staged line, each with an id of its own.
TEST_F(ImportacaoCompra, Conclusao)
{
    item("i1", "CAFé TORRADO DOURO 500G");
    preco("p1", "i1", 5, 9, 5);
    executar("INSERT INTO \"estoques\" (\"id\", \"empresaid\", \"imovelid\", \"precoid\", \"operacao\", \"quantidade\", "
             "\"datahora\", \"status\") VALUES ('c1', 'E1', 'M1', 'p1', 0, 10, CURRENT_TIMESTAMP, 1)");
    QList<LinhaCompra> l = linhas();
    ASSERT_EQ(l[0].texto("precoid"), "p1");
    precificar(l);
    // 2 boxes of 5 enter as 10 units at 7.00 each.
    l[0].definir("vendacunitario", 7.0);
    l[0].definir("vendaquantidade", 10.0);
    OpcoesConclusao o;
    o.precoMedio = true;
    o.dataEntrada = QDate(2026, 12, 11);
    const int comerciosAntes = contar("comercios");
    ResultadoConclusao r = concluirImportacaoCompra(nota, l, o);
    ASSERT_TRUE(r.ok) << r.erro.toStdString();
    EXPECT_TRUE(r.avisos.isEmpty()) << r.avisos.join("\n").toStdString();

    const QVariantMap p1 = linhaSQL(banco(), "itensprecos", "p1");
    EXPECT_DOUBLE_EQ(p1.value("compra").toDouble(), 6);
    EXPECT_DOUBLE_EQ(p1.value("venda").toDouble(), l[0].numero("vendavunitario"));
    EXPECT_EQ(p1.value("compraunidade").toString(), "CX");
    EXPECT_EQ(p1.value("comprabarras").toString(), "7891234567895");
    EXPECT_EQ(p1.value("ncm").toString(), "09012100");
    EXPECT_EQ(p1.value("icmscsosn").toString(), "500");
    EXPECT_EQ(p1.value("sincronizado").toInt(), 0);

    const QString novo = l[1].texto("precoid");
    ASSERT_EQ(novo.size(), 32);
    const QVariantMap item2 = linhaSQL(banco(), "itens", novo);
    EXPECT_EQ(item2.value("nome").toString(), "CAIXA C/ 12 \"GARRAFAS\"");
    EXPECT_EQ(item2.value("compradescricaomd5").toString(), gerarMD5("CAIXA C/ 12 \"GARRAFAS\"", 1));
    EXPECT_EQ(item2.value("barras").toString(), "");
    EXPECT_EQ(item2.value("controlarestoque").toInt(), 1);
    const QVariantMap preco2 = linhaSQL(banco(), "itensprecos", novo);
    EXPECT_EQ(preco2.value("itemid").toString(), novo);
    EXPECT_EQ(preco2.value("nome").toString(), "UNICO");
    EXPECT_EQ(preco2.value("compraunidade").toString(), "FD");
    EXPECT_EQ(preco2.value("icmscsosn").toString(), "102");
    EXPECT_EQ(valor("SELECT COUNT(*) FROM \"estoques\" WHERE \"precoid\" = ? AND \"operacao\" = 0", {novo}).toInt(), 1);

    const QString fornecedor = idFornecedorNota("12345678000195");
    const QVariantMap pessoa = linhaSQL(banco(), "pessoas", fornecedor);
    EXPECT_EQ(pessoa.value("nome").toString(), "DISTRIBUIDORA AURORA DE ALIMENTOS LTDA");
    EXPECT_EQ(pessoa.value("fone1").toString(), "1133334444");
    const QVariantMap endereco = linhaSQL(banco(), "enderecos", fornecedor);
    EXPECT_EQ(endereco.value("cep").toString(), "01310100");
    EXPECT_EQ(endereco.value("origemid").toString(), fornecedor);
    EXPECT_EQ(endereco.value("municipio").toString(), "SAO PAULO");

    const QVariantMap compra = linhaSQL(banco(), "comercios", r.comercioId);
    EXPECT_EQ(compra.value("tipo").toInt(), 1);
    EXPECT_EQ(compra.value("status").toInt(), 0);
    EXPECT_EQ(compra.value("pessoaid").toString(), fornecedor);
    EXPECT_EQ(compra.value("chavenfe").toString(), nota.chave);
    EXPECT_EQ(compra.value("identificacao").toString(), "XML-NFE");
    // Its amounts are those of the lines it was written with, as any document's.
    EXPECT_DOUBLE_EQ(compra.value("subtotal").toDouble(), 147);
    EXPECT_DOUBLE_EQ(compra.value("total").toDouble(), 147);
    EXPECT_EQ(compra.value("abertura").toDateTime().date(), QDate(2026, 12, 11));
    EXPECT_EQ(contar("comercios"), comerciosAntes + 1);
    QSqlQuery q(banco());
    ASSERT_TRUE(q.exec("SELECT \"id\", \"precoid\", \"quantidade\", \"compraunitario\", \"impresso\", \"entrega\" "
                       "FROM \"comerciositens\" WHERE \"comercioid\" = '" + r.comercioId + "' ORDER BY \"precoid\""));
    int n = 0;
    while (q.next()) {
        ++n;
        EXPECT_NE(q.value(0).toString(), l[0].texto("id"));
        EXPECT_NE(q.value(0).toString(), l[1].texto("id"));
        EXPECT_EQ(q.value(4).toInt(), 1);
        EXPECT_EQ(q.value(5).toString(), "ENTREGUE");
        if (q.value(1).toString() == "p1") EXPECT_DOUBLE_EQ(q.value(2).toDouble(), 10);
    }
    EXPECT_EQ(n, 2);
    // No stock entry and no payment until the purchase is finalised.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM \"estoques\" WHERE \"operacao\" = 1").toInt(), 0);
    EXPECT_EQ(contar("lancamentos"), 0);
}

// The same invoice a second time: refused when the user declines, a second purchase of its own
// lines when the user confirms; an existing supplier is left as it is.
TEST_F(ImportacaoCompra, MesmaNotaDuasVezes)
{
    QList<LinhaCompra> l = linhas();
    precificar(l);
    ResultadoConclusao r = concluirImportacaoCompra(nota, l, {});
    ASSERT_TRUE(r.ok) << r.erro.toStdString();
    const int itens = contar("itens"), pessoas = contar("pessoas");
    executar("UPDATE \"pessoas\" SET \"nome\" = 'AURORA' WHERE \"id\" = ?", {idFornecedorNota("12345678000195")});

    QList<LinhaCompra> outra = linhasDaNota(nota, {});
    QString erro;
    ASSERT_TRUE(vincularAutomaticamente(banco(), outra, BasePreco::Custo, &erro));
    // Linked at once by the digest the first import stored.
    EXPECT_EQ(outra[1].texto("precoid"), l[1].texto("precoid"));
    precificar(outra);
    msgs->esperar(Tipo::Confirmar, "já foi importada", false);
    r = concluirImportacaoCompra(nota, outra, {});
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.cancelado);
    EXPECT_EQ(contar("comercios"), 1);

    msgs->esperar(Tipo::Confirmar, "já foi importada", true);
    r = concluirImportacaoCompra(nota, outra, {});
    ASSERT_TRUE(r.ok) << r.erro.toStdString();
    EXPECT_EQ(contar("comercios"), 2);
    EXPECT_EQ(contar("comerciositens"), 4);
    EXPECT_EQ(contar("itens"), itens);
    EXPECT_EQ(contar("pessoas"), pessoas);
    EXPECT_EQ(valor("SELECT \"nome\" FROM \"pessoas\"").toString(), "AURORA");
}

// A failure of any row writes nothing at all: here a new item whose name does not fit.
TEST_F(ImportacaoCompra, FalhaNaoGravaNada)
{
    nota.itens[1].xProd = QString(120, QLatin1Char('A'));
    QList<LinhaCompra> l = linhas();
    precificar(l);
    const ResultadoConclusao r = concluirImportacaoCompra(nota, l, {});
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.erro.contains("ERRO AO SALVAR ITEM")) << r.erro.toStdString();
    for (const char* t : {"itens", "itensprecos", "estoques", "pessoas", "enderecos", "comercios", "comerciositens"})
        EXPECT_EQ(contar(t), 0) << t;
    EXPECT_TRUE(l[1].vazio("precoid"));

    // Lines that fail validation stop it before anything is read or written.
    QList<LinhaCompra> semPreco = linhasDaNota(nota, {});
    EXPECT_FALSE(concluirImportacaoCompra(nota, semPreco, {}).ok);
    EXPECT_EQ(contar("comercios"), 0);
}

// The invoice rewrites a linked price (cost, sale price, codes) and its item with the right to
// edit items, and registers an unlinked line's new item with the right to register them. An
// employee who may import invoices but lacks the line's right is refused with its name and
// nothing at all is written; granted, the same lines go in.
TEST_F(ImportacaoCompra, CadaLinhaPedeODireitoDoItem)
{
    struct Caso
    {
        const char* linha;
        const char* direito;
        QStringList outros; // held already
    } casos[] = {
        {"linked to a stored price", "Editar Itens", {"Cadastrar Itens"}},
        {"a new item", "Cadastrar Itens", {"Editar Itens"}},
    };
    item("i1", "CAFé TORRADO DOURO 500G");
    preco("p1", "i1", 5, 9, 5);
    SessaoGlobal.usuarioId = "FUNC";
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.linha);
        for (const char* d : {"Editar Itens", "Cadastrar Itens"}) ASSERT_TRUE(gravarPermissao("FUNC", d, false));
        ASSERT_TRUE(gravarPermissao("FUNC", "Importar XML de NFe", true));
        for (const QString& d : c.outros) ASSERT_TRUE(gravarPermissao("FUNC", d, true));
        QList<LinhaCompra> l = linhas();
        ASSERT_EQ(l[0].texto("precoid"), "p1");
        ASSERT_TRUE(l[1].vazio("precoid"));
        precificar(l);
        l[0].definir("vendavunitario", 0.5);
        const int itens = contar("itens"), comercios = contar("comercios");
        ResultadoConclusao r = concluirImportacaoCompra(nota, l, {});
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.recusa.contains(QString("\"") + c.direito + "\"")) << r.recusa.toStdString();
        EXPECT_DOUBLE_EQ(valor("SELECT \"venda\" FROM \"itensprecos\" WHERE \"id\" = 'p1'").toDouble(), 9);
        EXPECT_EQ(contar("itens"), itens);
        EXPECT_EQ(contar("comercios"), comercios);

        ASSERT_TRUE(gravarPermissao("FUNC", c.direito, true));
        r = concluirImportacaoCompra(nota, l, {});
        ASSERT_TRUE(r.ok) << r.erro.toStdString();
        EXPECT_TRUE(r.recusa.isEmpty());
        EXPECT_DOUBLE_EQ(valor("SELECT \"venda\" FROM \"itensprecos\" WHERE \"id\" = 'p1'").toDouble(), 0.5);
        // The next case starts from the stored item as it was, without the purchase.
        executar("DELETE FROM \"comerciositens\"");
        executar("DELETE FROM \"comercios\"");
        executar("DELETE FROM \"estoques\"");
        executar("DELETE FROM \"itensprecos\" WHERE \"id\" <> 'p1'");
        executar("DELETE FROM \"itens\" WHERE \"id\" <> 'i1'");
        executar("UPDATE \"itensprecos\" SET \"venda\" = 9 WHERE \"id\" = 'p1'");
    }
}
