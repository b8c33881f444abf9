#pragma once
#include "finance/pagamentos/funcaoServicoPagamento.h"

#include <QByteArray>
#include <QList>
#include <QString>

// Card payments on Stone terminals through Stone Connect. The program never talks to the
// terminal: it sends the order to the maker's relay, which creates it on Stone's core API
// for the chosen terminal; once the customer pays, Stone tells the relay and the relay
// records the payment as an entry of the sale in the account's cloud store. The program asks
// the relay whether the order is paid and then pulls the sale's entries from the cloud.
//
// Files beside the program: stone.ini [stoneconnect] (the secret key through criptografar and
// the instalment rules) and stone_maquininhas.ini (the terminals). The addresses are in
// config-local.ini [Stone] (defaults = the real services):
//   UrlApi             core API base address, https://api.pagar.me/
//   UrlRelay           the maker's Stone relay, https://pagamentos.quorvel.com.br/stone/
//   ServiceRefererName the integration's partner identifier sent with every core API call
//   PrefixoWebhook     text joined with the account id into the webhook password the relay
//                      checks Stone's notifications with
//   TempoConexaoMs / TempoLimiteMs   5000 / 15000
// The secret key is never logged or shown; the debug text carries requests without it.

inline constexpr const char* kArquivoStone = "stone.ini";
inline constexpr const char* kSecaoStone = "stoneconnect";
inline constexpr const char* kArquivoStoneMaquininhas = "stone_maquininhas.ini";

// The process-wide Stone state (touched only from the GUI thread).
struct TStoneVariaveis
{
    QString urlApi;   // ends with '/'
    QString urlRelay; // ends with '/'
    QString serviceRefererName;
    QString prefixoWebhook;
    int conexaoMs = 5000;
    int leituraMs = 15000;

    QString StoneOrderId;
    QString serialMaquina;
    QString SecretKey;
    bool ParcelamentoPermitir = false;
    int QtdMaxParcelas = 1;
    QString tipoParcelamento = QStringLiteral("merchant");
    bool PedidosListado = false;
    bool ParcelamentoEditar = false;
    int quantidadeMaquinas = 0;
    QString debug;
};
extern TStoneVariaveis StoneVariaveis;

// The addresses of config-local.ini [Stone] into the state.
void stoneCarregarEnderecos();
// Reloads the state from the two files (and the addresses).
void stoneCarregarConfiguracoes();

// What the settings window edits (stone.ini).
struct ConfiguracoesStone
{
    QString secretKey;
    bool parcelamentoPermitir = false;
    int qtdMaxParcelas = 1;
    int parcelamentoTipo = 0; // 0 "Lojista" (merchant), 1 "Emissor" (issuer)
    bool parcelamentoEditar = false;
    int pedidosListado = 0;   // 0 "Direto", 1 "Listado"
};
ConfiguracoesStone lerConfiguracoesStone();
// Writes stone.ini (the key through criptografar) and reloads the state. Needs the right of
// the card terminals; false with the reason in erro (the denial is also told to the user).
bool gravarConfiguracoesStone(const ConfiguracoesStone& c, QString* erro = nullptr);

// "Basic " + Base64(key + ":").
QString stoneCabecalhoAutorizacao(const QString& chave);
// "Pedido #<order code>", plus " Comanda: <tab>" for a tab above 0.
QString stoneDescricaoPedido(const QString& comercioId, int comanda);
// Amount in cents, exact ties to the even cent (10.125 -> 1012, 10.375 -> 1038).
qint64 stoneValorEmCentavos(double valor);
// The order request for the relay, members in the order the relay reads them.
QByteArray stoneMontarPedido(const QString& comercioId, int comanda, const QString& nomeCliente, double valor,
                             const QString& serial, const QString& tipoPagamento, int parcelas,
                             const QString& tipoParcelamento);

// Sends the order to the relay; the order id (also in StoneOrderId). ErroPagamento on failure,
// including an answer without a usable id.
QString funcaoStoneEnviarPedido(const QString& comercioId, int comanda, const QString& nomeCliente, double valor,
                                const QString& serial, const QString& tipoPagamento, int parcelas,
                                const QString& tipoParcelamento);
extern const QString kCanalCobrancaStone; // its card charges in flight ("cartoesandamento")
// Whether the relay reports the order paid. ErroPagamento when it could not be asked.
bool funcaoStoneVerificarPagamento(const QString& pedidoId);
// Cancels StoneOrderId unless it is paid, telling the outcome; ErroPagamento when refused.
void stoneCancelarPedido();
// Pulls the sale's entries from the cloud store (the sync module's hook). True when the entries
// the relay recorded are now stored here; false without the hook or when none arrived.
bool AtualizarLancamentosPorComercio(const QString& comercioId);

// The core API accepts the key: only a 2xx answer to the check query counts (a 404 or a
// server error proves nothing about the key, and an unreachable API refuses it).
bool validarChaveSecretaStone(const QString& chave);

// The three values the operator pastes into the webhook settings of the merchant panel.
QString stoneWebhookUsuario();
QString stoneWebhookSenha();
QString stoneWebhookUrl();

// The terminals (stone_maquininhas.ini).
struct TStoneMaquina
{
    QString Nome;
    QString Serial;
};
QList<TStoneMaquina> lerMaquinasStone(const QString& nomeAdquirente = QStringLiteral("stone"));
// Rewrites the list (count section, then Maquina1..n). Needs the right of the card terminals.
bool gravarMaquinasStone(const QList<TStoneMaquina>& maquinas, const QString& nomeAdquirente = QStringLiteral("stone"),
                         QString* erro = nullptr);
// "<serial> | <name>" ("(sem nome)" for an empty name).
QString textoMaquinaStone(const TStoneMaquina& m);

// One order of the core API's list.
struct PedidoStone
{
    QString id;
    QString code; // first five characters, upper case
    QString status;
    QString currency;
    bool closed = false;
    QString created_at;
    QString updated_at;
};
// A page of 30 orders; status empty or "Todos" lists every status. ErroPagamento on failure.
QList<PedidoStone> stoneListarPedidos(int pagina, const QString& status);
// Changes an order's status ("canceled", "failed", "paid"). Marking an order paid without
// money needs the right of the card terminals: false (told) without it. ErroPagamento on a
// refused request.
bool stoneAlterarStatusPedido(const QString& pedidoId, const QString& status);
