#pragma once
#include "devices/leitorBalanca.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <optional>

// The self-service weighing station without its window: customers weigh a plate on one of two
// scales (or read a product's barcode) and read their order-tab card; what was weighed waits in
// a cart until the tab's number is known, and is then written into the tab's open sale (created
// when there is none) in one transaction. The station may number the tabs itself instead.
//
// Nothing is ever written with a guessed quantity, value or tab: a line that cannot be read or
// computed, an empty tab number or a failed write leaves the sale as it was, the cart is
// dropped and the customer is told to call an attendant. GUI thread only.

struct LinhaCarrinho
{
    QString id;
    QString precoid;
    double quantidade = 0;
    QString descricao;
    double valorunitario = 0;
    double valortotal = 0;
    // The price printed on the scale label the line was read from: its sale total.
    std::optional<double> totalEtiqueta;
};

struct ProdutoEstacao
{
    QString precoid;
    QString descricao;
    double valor = 0;
    bool definido() const { return !precoid.isEmpty(); }
};

// Order of the customer's actions ("Ordem das ações").
inline constexpr int kOrdemQualquer = 0;
inline constexpr int kOrdemComandaPrimeiro = 1;
inline constexpr int kOrdemPesoPrimeiro = 2;
// What a closed tab prints ("Impressão").
inline constexpr int kImpressaoPesoValor = 0;
inline constexpr int kImpressaoSomentePeso = 1;

struct OpcoesEstacao
{
    int ordem = kOrdemComandaPrimeiro;
    int impressao = kImpressaoSomentePeso;
    bool comandaAutomatica = false;
    bool imprimirComanda = false;
    bool bloquearPesosIguais = false;
    bool bloquearComandaRepetida = false;
    bool permitirDigitarCodigo = false;
    bool limitarUmProduto = false;
    bool trocarPesoPorLivre = false;
    bool pesoLivreAutomatico = false;
};

// The price row with that id joined to its item (only an active price when somenteAtivo).
// False when there is none or on a database error (erro set then).
bool roboLerProduto(const QString& precoId, bool somenteAtivo, ProdutoEstacao* produto, QString* erro = nullptr);
// The highest tab number of the company's open sales + 1; 1 when there is none.
int roboPrimeiraComandaAutomatica(const QString& empresaId);
// The open sale of the tab in the company; empty when none.
QString roboComercioDaComanda(const QString& comanda, const QString& empresaId, QString* erro = nullptr);
// Writes the cart's lines into the open sale of the tab (selected company), creating the sale
// ("AUTO-ATENDIMENTO", origin "AUTO") when there is none: product lines with the logged
// employee, the price's current prices, the quantity to 3 places and the value to 2; then the
// sale's totals. All or nothing. Answers the sale's id; empty with erro on any failure.
QString roboIncluirItens(const QString& comanda, const QList<LinhaCarrinho>& linhas, QString* erro = nullptr);
// The employee working at the station (or the account administrator) typed the password
// that lets the station close.
bool roboConferirSenhaSaida(const QString& senha);

class EstacaoAutoatendimento : public QObject
{
    Q_OBJECT
public:
    explicit EstacaoAutoatendimento(QObject* pai = nullptr);

    QString empresaid;
    OpcoesEstacao opcoes;
    ProdutoEstacao balanca1, balanca2, livre;

    QString comanda;
    QString ultimaComanda;
    int comandaautomatica = 1;
    double ultimopeso = 0;
    double total = 0;
    bool msgComandaLeitor = false;
    bool pesoLido1 = false, pesoLido2 = false;
    QList<LinhaCarrinho> carrinho;

    QTimer TimerAcordaBalanca, TimerProdutoNaBalanca, TimerExigeLeituraComanda, TimerRetirarBalanca,
        TimerDelayNovaLeitura, TempoDoSom;

    // Plays a prompt by name ("obrigado", "comandaleitor", ...).
    std::function<void(const QString&)> tocarSom;
    // Prints the receipt of a tab's sale ("Peso e Valor"); the production tickets of one sale
    // ("Somente Peso") default to impressaoAutomaticaPedido.
    std::function<void(const QString& comercioId)> imprimirCupom;
    std::function<void(const QString& comercioId)> imprimirPedido;
    // Scale 01 asked once for the removal wait.
    std::function<LeituraBalanca()> lerBalanca1;

    // "Iniciar o Autoatendimento": the card forgotten, the first automatic number read.
    void iniciar();
    // A reading of scale 1 or 2 whose model is modelo (0: no scale).
    void receberPeso(int balanca, const LeituraBalanca& leitura, int modelo);
    // A code read or typed in the code field.
    void lerCodigo(const QString& codigo);
    // "IMPRIMIR LIVRE": the fixed-price product instead of the weighed one.
    void imprimirLivre();
    // F12: the card and the cart are dropped, nothing is written.
    void esquecer();

    // The timers' ticks.
    void rearmar();
    void verificarRetirada();
    void avisarProduto();
    void exigirComanda();

    QString textoStatus() const { return m_status; }

signals:
    void statusMudou(const QString& texto);
    void registro(const QString& linha);
    // The total label: its text and whether it shows.
    void totalMudou(const QString& texto, bool visivel);
    void carrinhoMudou();
    // The code field should be cleared and take the focus.
    void focarCodigo();

private:
    void status(const QString& texto);
    void log(const QString& linha);
    void som(const QString& nome, int silencioMs, bool tocaNoSilencio);
    void roboLerPeso(int balanca, const LeituraBalanca& leitura, int modelo);
    void incluirItemPesado(const ProdutoEstacao& p, double quantidade,
                           const std::optional<double>& totalEtiqueta = std::nullopt);
    void recalcular();
    void verificarComanda();
    void fecharComanda();
    void imprimir(const QString& comercioId);

    QString m_status;
};

// The text of a reading's code for the customer (weights > 0 read "Leitura OK !").
QString mensagemLeituraBalanca(double valor);
