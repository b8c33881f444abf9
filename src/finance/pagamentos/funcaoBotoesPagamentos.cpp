/*
 * Maps stored on/off settings to the payment buttons of a window, where several settings can
 * compete for one button with different tags. chavesBotoesPagamentos is the central table:
 * lerChavesBotoesPagamentos reads a value for each of its keys, and lerBotoesPagamentos reduces
 * those to one state per button. For editing, aplicarRegrasEditorBotoes adjusts the same key
 * values and gravarChavesBotoesPagamentos writes them back. Key names must match across the table,
 * the writing order and the method groups, since they are joined by text alone.
 */
#include "finance/pagamentos/funcaoBotoesPagamentos.h"

#include "core/settings/funcaoConfigINI.h"

namespace {
const QString kDinheiro = QStringLiteral("btnDinheiro");
const QString kPOS = QStringLiteral("btnPOS");
const QString kTEF = QStringLiteral("btnTEF");
const QString kPix = QStringLiteral("btnPix");
const QString kCredito = QStringLiteral("btnCartaoCredito");
const QString kDebito = QStringLiteral("btnCartaoDebito");
const QString kVale = QStringLiteral("btnValeRefeicao");

// Each group lists the single methods of one provider. aplicarRegrasEditorBotoes clears them
// together and also tests whether a whole group is on; the third group has no meal voucher key.
const QStringList kMetodosTEF = {"tefpix", "tefcredito", "tefdebito", "tefvalerefeicao"};
const QStringList kMetodosStone = {"stonePix", "stoneCredito", "stoneDebito", "stoneValeRefeicao"};
const QStringList kMetodosMercado = {"mercadoPix", "mercadoCredito", "mercadoDebito"};
}

// Each row gives key, button, tag and default. Row order is significant: lerBotoesPagamentos lets
// a later enabled row replace an earlier one for the same button.
const QList<ChaveBotaoPagamento>& chavesBotoesPagamentos()
{
    // The meal voucher button is shown by default, in the window and in the editor alike.
    static const QList<ChaveBotaoPagamento> chaves = {
        {"dinheiro", kDinheiro, kTagPagamentoLocal, true},
        {"stonePos", kPOS, kTagPagamentoStone, false},
        {"mercadoPos", kPOS, kTagPagamentoMercadoPago, false},
        {"tef", kTEF, kTagPagamentoTEF, false},
        {"pix", kPix, kTagPagamentoLocal, true},
        {"tefpix", kPix, kTagPagamentoTEF, false},
        {"stonePix", kPix, kTagPagamentoStone, false},
        {"mercadoPix", kPix, kTagPagamentoMercadoPago, false},
        {"credito", kCredito, kTagPagamentoLocal, true},
        {"tefcredito", kCredito, kTagPagamentoTEF, false},
        {"stoneCredito", kCredito, kTagPagamentoStone, false},
        {"mercadoCredito", kCredito, kTagPagamentoMercadoPago, false},
        {"debito", kDebito, kTagPagamentoLocal, true},
        {"tefdebito", kDebito, kTagPagamentoTEF, false},
        {"stoneDebito", kDebito, kTagPagamentoStone, false},
        {"mercadoDebito", kDebito, kTagPagamentoMercadoPago, false},
        {"valerefeicao", kVale, kTagPagamentoLocal, true},
        {"tefvalerefeicao", kVale, kTagPagamentoTEF, false},
        {"stoneValeRefeicao", kVale, kTagPagamentoStone, false},
        {"prazo", QStringLiteral("btnPrazo"), kTagPagamentoLocal, true},
        {"parcelas", QStringLiteral("btnParcelas"), kTagPagamentoLocal, true},
        {"outros", QStringLiteral("btnOutros"), kTagPagamentoLocal, true},
        {"troco", QStringLiteral("btnTroco"), kTagPagamentoLocal, true},
        {"saldo", QStringLiteral("btnSaldo"), kTagPagamentoLocal, false},
    };
    return chaves;
}

const QStringList& botoesPagamentos()
{
    static const QStringList botoes = {kDinheiro, kPOS, kTEF, kPix, kCredito, kDebito, kVale,
                                       QStringLiteral("btnPrazo"), QStringLiteral("btnParcelas"),
                                       QStringLiteral("btnOutros"), QStringLiteral("btnTroco"),
                                       QStringLiteral("btnSaldo")};
    return botoes;
}

// Only keys listed here are written, so a key added to chavesBotoesPagamentos must be added here
// too or its value will not be saved.
const QStringList& ordemGravacaoBotoesPagamentos()
{
    static const QStringList ordem = {"dinheiro",   "pix",         "credito",      "debito",       "valerefeicao",
                                      "prazo",      "parcelas",    "outros",       "troco",        "saldo",
                                      "tef",        "tefcredito",  "tefdebito",    "tefpix",       "tefvalerefeicao",
                                      "stonePos",   "stonePix",    "stoneCredito", "stoneDebito",  "stoneValeRefeicao",
                                      "mercadoPos", "mercadoPix",  "mercadoCredito", "mercadoDebito"};
    return ordem;
}

// The number is joined directly to the window name: "formX" with tipo 1 gives
// "formX1_formaspagamento".
QString secaoBotoesPagamentos(const QString& janela, int tipo)
{
    return janela + QString::number(tipo) + QStringLiteral("_formaspagamento");
}

QHash<QString, bool> lerChavesBotoesPagamentos(const QString& janela, int tipo)
{
    const ArquivoINI ini(QString::fromLatin1(kArquivoBotoes));
    const QString secao = secaoBotoesPagamentos(janela, tipo);
    QHash<QString, bool> valores;
    for (const ChaveBotaoPagamento& c : chavesBotoesPagamentos()) valores.insert(c.chave, ini.lerBoolean(secao, c.chave, c.padrao));
    return valores;
}

QHash<QString, BotaoPagamento> lerBotoesPagamentos(const QString& janela, int tipo)
{
    QHash<QString, BotaoPagamento> botoes;
    for (const QString& b : botoesPagamentos()) botoes.insert(b, {});
    const QHash<QString, bool> valores = lerChavesBotoesPagamentos(janela, tipo);
    // The last enabled key wins. With "pix" and "stonePix" both on, btnPix ends up with the Stone
    // tag; a button with no enabled key keeps the default entry inserted above.
    for (const ChaveBotaoPagamento& c : chavesBotoesPagamentos())
        if (valores.value(c.chave)) botoes[c.botao] = {true, c.tag};
    return botoes;
}

// A key absent from valores is written as "0" and not as its default, so callers should pass the
// complete set.
bool gravarChavesBotoesPagamentos(const QString& janela, int tipo, const QHash<QString, bool>& valores)
{
    QList<QPair<QString, QString>> linhas;
    for (const QString& c : ordemGravacaoBotoesPagamentos())
        linhas.append({c, valores.value(c) ? QStringLiteral("1") : QStringLiteral("0")});
    return gravarINIValores(secaoBotoesPagamentos(janela, tipo), linhas, QString::fromLatin1(kArquivoBotoes));
}

// Changes valores in place and returns the keys the editor should disable. "mercadoPix" is always
// among them, though its value is cleared only when tipo is not 0.
QSet<QString> aplicarRegrasEditorBotoes(QHash<QString, bool>& valores, int tipo)
{
    QSet<QString> desabilitadas{QStringLiteral("mercadoPix")};
    const auto limpar = [&](const QString& chave) {
        valores.insert(chave, false);
        desabilitadas.insert(chave);
    };
    if (tipo != 0) {
        for (const QStringList* grupo : {&kMetodosTEF, &kMetodosStone, &kMetodosMercado})
            for (const QString& c : *grupo) limpar(c);
        for (const char* c : {"tef", "troco", "stonePos", "mercadoPos"}) limpar(QString::fromLatin1(c));
    }
    const auto todos = [&](const QStringList& chaves) {
        for (const QString& c : chaves)
            if (!valores.value(c)) return false;
        return true;
    };
    // A provider's general key is dropped once all its single methods are on. For a tipo other
    // than 0 the groups were just cleared, so these tests fail.
    if (todos(kMetodosTEF)) limpar(QStringLiteral("tef"));
    if (todos(kMetodosStone)) limpar(QStringLiteral("stonePos"));
    if (todos(kMetodosMercado)) limpar(QStringLiteral("mercadoPos"));
    // Must follow the tests above: if all four TEF methods are on, "tef" has just been cleared and
    // no longer switches "outros" off.
    if (valores.value(QStringLiteral("tef")) || valores.value(QStringLiteral("stonePos"))) limpar(QStringLiteral("outros"));
    return desabilitadas;
}
