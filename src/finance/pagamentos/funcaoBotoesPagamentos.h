#pragma once
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// Which payment buttons a sale window shows, and how each one pays: locally (through the
// window's own payment dialog) or through a payment terminal. The choice is per installation
// and per window and kind of document, in botoes.ini beside the program, section
// "<window name><kind>_formaspagamento" (formComerciosFormulario1_formaspagamento), with one
// boolean key per button and way of paying.
//
// A button is shown when any of its keys is true; its tag tells the way: when several keys of
// one button are true, the last in the order of chavesBotoesPagamentos() wins (pix and stonePix
// give a Pix button that pays through Stone). A missing file, section or key reads as the
// key's default, the same one the window and the editor use.

inline constexpr int kTagPagamentoLocal = 0;
inline constexpr int kTagPagamentoTEF = 100;
inline constexpr int kTagPagamentoStone = 101;
inline constexpr int kTagPagamentoMercadoPago = 102;

inline constexpr const char* kArquivoBotoes = "botoes.ini";

struct ChaveBotaoPagamento
{
    QString chave;
    QString botao;
    int tag = kTagPagamentoLocal;
    bool padrao = false;
};

// The 24 keys in the order they are applied.
const QList<ChaveBotaoPagamento>& chavesBotoesPagamentos();
// The 12 buttons, in the order they line up left to right.
const QStringList& botoesPagamentos();
// The keys in the order the editor writes them.
const QStringList& ordemGravacaoBotoesPagamentos();

QString secaoBotoesPagamentos(const QString& janela, int tipo);

// What the section gives one button.
struct BotaoPagamento
{
    bool visivel = false;
    int tag = kTagPagamentoLocal;
};
// The 12 buttons by name (one read of the file).
QHash<QString, BotaoPagamento> lerBotoesPagamentos(const QString& janela, int tipo);

// The 24 keys' values (one read of the file).
QHash<QString, bool> lerChavesBotoesPagamentos(const QString& janela, int tipo);
// Writes the 24 keys in one go. False when the file could not be written.
bool gravarChavesBotoesPagamentos(const QString& janela, int tipo, const QHash<QString, bool>& valores);

// The editor's rules, applied to the ticks after every change: the keys it clears and leaves
// disabled. The Mercado Pago PIX key is always disabled (its value kept); a kind other than 0
// (anything but a sale) has no terminals and no change button; all methods of a terminal
// ticked leave no room for its general button; the TEF or Stone general button leaves no room
// for "Outros".
QSet<QString> aplicarRegrasEditorBotoes(QHash<QString, bool>& valores, int tipo);
