#pragma once
#include "finance/pagamentos/funcaoServicoPagamento.h"

#include <QList>
#include <QString>

// Card payments on a Mercado Pago Point terminal: the program creates a "point" order on the
// Mercado Pago API for the configured terminal; Mercado Pago notifies the maker's relay,
// which keeps the sale's payment entries; on confirmation the program fetches them from the
// relay and writes them into lancamentos, with the card's authorisation code.
//
// mercadopago.ini [MercadoPagoPos]: AccessToken (through criptografar), TerminalId. The
// addresses are in config-local.ini [MercadoPago] (defaults = the real services):
//   UrlApi          https://api.mercadopago.com/
//   UrlRelay        the maker's relay, https://pagamentos.quorvel.com.br/mercadopago/
//   UrlPainel       the developer panel's site, https://www.mercadopago.com.br/
//   PrefixoWebhook  text joined with the account id into the webhook token the relay checks
//   TempoConexaoMs / TempoLimiteMs   10000 / 30000 (the HTTP client's own)
// The token is never logged or shown.

inline constexpr const char* kArquivoMercadoPago = "mercadopago.ini";
inline constexpr const char* kSecaoMercadoPago = "MercadoPagoPos";
// The payment institution's registration number, written on every entry it paid.
inline constexpr const char* kCnpjCredenciadoraMercadoPago = "10.573.521/0001-91";

struct TMercadoPagoVariaveis
{
    QString urlApi;
    QString urlRelay;
    QString urlPainel;
    QString prefixoWebhook;
    int conexaoMs = 10000;
    int leituraMs = 30000;

    bool carregado = false;
    QString AccessToken;
    QString TerminalId;
    QString orderId;
    QString sal; // renewed at every payment window
};
extern TMercadoPagoVariaveis MercadoPagoVariaveis;

void mercadoPagoCarregarEnderecos();
// Token (decrypted) and terminal from mercadopago.ini, and the addresses.
void mercadoPagoCarregarConfiguracoes();
// Write the token (encrypted) or the terminal id into the file and the state. Need the right of
// the card terminals (told when missing); false with the reason in erro.
bool mercadoPagoGravarToken(const QString& token, QString* erro = nullptr);
bool mercadoPagoGravarTerminal(const QString& terminalId, QString* erro = nullptr);

// "25.90": two decimals, "." separator.
QString mercadoPagoTextoValor(double valor);
// Lower-case MD5 of the UTF-8 bytes of sale id + amount text + salt.
QString mercadoPagoChaveIdempotencia(const QString& comercioId, const QString& valorTexto, const QString& sal);
QByteArray mercadoPagoMontarPedido(const QString& terminalId, const QString& comercioId, const QString& tipoPadrao,
                                   double valor);

extern const QString kCanalCobrancaMercadoPago; // its card charges in flight ("cartoesandamento")
// Creates the order (its id into orderId). ErroPagamento otherwise; a terminal busy with
// another order is also told to the user.
bool funcaoMercadoPagoEnviarPedido(const QString& terminalId, const QString& comercioId, const QString& tipoPadrao,
                                   double valor);
// Fetches the sale's entries from the relay and writes them (one transaction, through the
// entry rules, on the session's working register). True when at least one entry was written:
// an answer whose entries carry no id or no amount confirms nothing. ErroPagamento otherwise.
bool funcaoMercadoPagoVerificarPagamento(const QString& pedidoId, const QString& comercioId);
// The payment's authorisation code, or empty (failures are told, never thrown).
QString funcaoMercadoPagoGetAuthorizationCode(const QString& pagamentoId);
// Cancels the order on the terminal, so that no payment can arrive for it once the window is
// gone. False with the reason (an order already paid or in progress cannot be cancelled).
bool mercadoPagoCancelarPedido(const QString& pedidoId, QString* erro = nullptr);

// The API accepts the token (status 200 or 201); tells the reason of a refusal.
bool mercadoPagoValidarToken(const QString& token);

struct TerminalMercadoPago
{
    QString id;
    QString external_pos_id;
    QString operating_mode;
    QString pos_id;
    QString store_id;
};
// The account's terminals; an empty list after telling why (no token, an error, none found).
QList<TerminalMercadoPago> mercadoPagoListarTerminais();

// relay + "webhook/" + account id + "?t=" + MD5(prefix + account id).
QString mercadoPagoEnderecoWebhook();
QString mercadoPagoEnderecoPainel();
