#include "core/settings/funcaoConfigINI.h"
#include "finance/pagamentos/funcaoBotoesPagamentos.h"
#include "support/fixtures.h"

#include <QFile>

namespace {
using BotoesPagamentos = PastaTesteFixture;

const QString kJanela = QStringLiteral("formComerciosFormulario");

void gravar(int tipo, const QList<QPair<QString, QString>>& chaves)
{
    ASSERT_TRUE(gravarINIValores(secaoBotoesPagamentos(kJanela, tipo), chaves, "botoes.ini"));
}

// The shown buttons as "name:tag", in their left-to-right order.
QStringList visiveis(int tipo = 0)
{
    const QHash<QString, BotaoPagamento> b = lerBotoesPagamentos(kJanela, tipo);
    QStringList r;
    for (const QString& nome : botoesPagamentos())
        if (b.value(nome).visivel) r << nome + ":" + QString::number(b.value(nome).tag);
    return r;
}
}

TEST_F(BotoesPagamentos, SecaoDaJanelaETipo)
{
    EXPECT_EQ(secaoBotoesPagamentos("formPDVTela", 0), "formPDVTela0_formaspagamento");
    // Without the file: the local buttons, meal voucher included; no terminals, no balance.
    EXPECT_EQ(visiveis(), QStringList({"btnDinheiro:0", "btnPix:0", "btnCartaoCredito:0", "btnCartaoDebito:0",
                                       "btnValeRefeicao:0", "btnPrazo:0", "btnParcelas:0", "btnOutros:0",
                                       "btnTroco:0"}));
    struct Caso
    {
        QList<QPair<QString, QString>> chaves;
        QStringList esperado;
    };
    const Caso casos[] = {
        {{{"stonePos", "1"}, {"mercadoPos", "1"}, {"dinheiro", "0"}, {"pix", "0"}, {"credito", "0"}, {"debito", "0"},
          {"valerefeicao", "0"}, {"prazo", "0"}, {"parcelas", "0"}, {"outros", "0"}, {"troco", "0"}},
         {"btnPOS:102"}},
        {{{"pix", "0"}, {"tefpix", "1"}, {"credito", "1"}, {"stoneCredito", "1"}, {"saldo", "1"}, {"tef", "1"},
          {"dinheiro", "0"}, {"debito", "0"}, {"valerefeicao", "0"}, {"prazo", "0"}, {"parcelas", "0"},
          {"outros", "0"}, {"troco", "0"}},
         {"btnTEF:100", "btnPix:100", "btnCartaoCredito:101", "btnSaldo:0"}},
        {{{"pix", "1"}, {"stonePix", "1"}, {"mercadoPix", "1"}, {"dinheiro", "0"}, {"credito", "0"}, {"debito", "0"},
          {"valerefeicao", "0"}, {"prazo", "0"}, {"parcelas", "0"}, {"outros", "0"}, {"troco", "0"}},
         {"btnPix:102"}},
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        gravar(1, casos[i].chaves);
        EXPECT_EQ(visiveis(1), casos[i].esperado);
        ASSERT_TRUE(apagarINISecao(secaoBotoesPagamentos(kJanela, 1), "botoes.ini"));
    }
    // Another kind's section is another window's.
    gravar(2, {{"dinheiro", "0"}});
    EXPECT_FALSE(visiveis(2).contains("btnDinheiro:0"));
    EXPECT_TRUE(visiveis(0).contains("btnDinheiro:0"));
}

// The editor reads the same defaults as the window (the meal voucher shows and stays ticked)
// and writes the 24 keys in its order.
TEST_F(BotoesPagamentos, EditorLeEGrava)
{
    QHash<QString, bool> v = lerChavesBotoesPagamentos(kJanela, 0);
    EXPECT_EQ(v.size(), 24);
    EXPECT_TRUE(v.value("valerefeicao"));
    EXPECT_FALSE(v.value("saldo"));
    v.insert("saldo", true);
    v.insert("valerefeicao", false);
    ASSERT_TRUE(gravarChavesBotoesPagamentos(kJanela, 0, v));
    EXPECT_TRUE(visiveis().contains("btnSaldo:0"));
    EXPECT_FALSE(visiveis().contains("btnValeRefeicao:0"));
    QFile f(caminho("botoes.ini"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QStringList chaves;
    for (const QByteArray& linha : f.readAll().split('\n'))
        if (linha.contains('=')) chaves << QString::fromUtf8(linha.left(linha.indexOf('='))).trimmed();
    EXPECT_EQ(chaves, ordemGravacaoBotoesPagamentos());
}

TEST_F(BotoesPagamentos, RegrasDoEditor)
{
    const auto com = [](std::initializer_list<const char*> marcadas) {
        QHash<QString, bool> v;
        for (const ChaveBotaoPagamento& c : chavesBotoesPagamentos()) v.insert(c.chave, false);
        for (const char* m : marcadas) v.insert(m, true);
        return v;
    };
    // Four TEF methods leave no room for the TEF button; one unticked brings it back.
    QHash<QString, bool> v = com({"tef", "tefpix", "tefcredito", "tefdebito", "tefvalerefeicao", "outros"});
    QSet<QString> d = aplicarRegrasEditorBotoes(v, 0);
    EXPECT_FALSE(v.value("tef"));
    EXPECT_TRUE(d.contains("tef"));
    EXPECT_TRUE(v.value("outros"));
    v.insert("tefpix", false);
    d = aplicarRegrasEditorBotoes(v, 0);
    EXPECT_FALSE(d.contains("tef"));
    EXPECT_FALSE(v.value("tef"));
    // The TEF or Stone button takes the place of "Outros".
    v = com({"stonePos", "outros"});
    d = aplicarRegrasEditorBotoes(v, 0);
    EXPECT_FALSE(v.value("outros"));
    EXPECT_TRUE(d.contains("outros"));
    // Three Mercado Pago methods clear its button; its PIX box is never editable but keeps its value.
    v = com({"mercadoPos", "mercadoPix", "mercadoCredito", "mercadoDebito"});
    d = aplicarRegrasEditorBotoes(v, 0);
    EXPECT_FALSE(v.value("mercadoPos"));
    EXPECT_TRUE(v.value("mercadoPix"));
    EXPECT_TRUE(d.contains("mercadoPix"));
    // A purchase has no terminals and no change button.
    v = com({"tef", "troco", "stoneCredito", "mercadoDebito", "dinheiro", "saldo"});
    d = aplicarRegrasEditorBotoes(v, 1);
    for (const char* c : {"tef", "troco", "stoneCredito", "mercadoDebito", "stonePos", "tefpix"}) {
        EXPECT_FALSE(v.value(c)) << c;
        EXPECT_TRUE(d.contains(c)) << c;
    }
    EXPECT_TRUE(v.value("dinheiro"));
    EXPECT_TRUE(v.value("saldo"));
    EXPECT_FALSE(d.contains("dinheiro"));
}
