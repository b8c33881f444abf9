#pragma once
#include "core/windows/base/uDialogoBase.h"
#include "finance/pagamentos/tef/funcaoTEF.h"

#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QWidget;
class TformTefConfig;

// The TEF payment of one sale: the cashier picks a method, types the amount (the rest by
// default), the TEF client takes the card; every approved payment becomes an entry of this
// sale. The screen closes by itself once the sale is paid within the tolerance.
class TformTefPagamento : public TformDialogoBase
{
    Q_OBJECT
public:
    explicit TformTefPagamento(QWidget* pai = nullptr);
    ~TformTefPagamento() override;

    // The sale being paid; vendaFinalizada tells the caller the sale is paid.
    PagamentoTEF pagamento;
    // The caller's cash payment, run by the cash button when given.
    std::function<void()> OnDinheiro;
    int modalidade = kTefCredito;

    QLabel* lbTotal;
    QWidget* painelPagamento;
    QPushButton* btnCartaoDebito;
    QPushButton* btnCartaoCredito;
    QPushButton* btnPix;
    QPushButton* btnDinheiro;
    QPushButton* btnValeRefeicao;
    QTableWidget* gridLancamentos;
    QLabel* lbMsg;
    QPlainTextEdit* mLog;
    QPushButton* btnConfirmarPendentes;
    QPushButton* btnTefOutros;
    QPushButton* bntFinalizarVenda;
    // Shown while a card payment waits for the client's answer: the operator stops waiting
    // (also Esc), the request kept for its answer.
    QPushButton* btnPararEspera;

    // The show step: false (told, and the screen closes) when there is nothing to pay or the
    // total is above what TEF takes.
    bool prepararExibicao();
    // The amount of the next payment; 0 when cancelled.
    double obterValor();
    void pagar(int modo);
    void pagarDinheiro();
    void confirmarPendentes();
    void carregarLancamentos();
    // Closes the screen when the sale is paid.
    void verificarConclusao();

    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    TformTefConfig* m_config;
    bool m_preparada = false;
    // A card payment waits for its answer: the screen's commands wait, Esc stops the wait.
    bool m_aguardando = false;
    bool m_desistir = false;
};

// Each card request of the sale (every sale's when empty) whose fate is unknown, after the
// client's folder was read again: sale, amount and since when, with the choice of waiting on or
// giving up (the request kept for a late answer, the sale no longer held by it).
void tefMostrarRequisicoesIncertas(QWidget* pai, const QString& comercioId = {});

// The launcher of the sale windows: metodo "tef" shows the screen (pagarDinheiro is its cash
// button), "pix", "cartaocredito", "cartaodebito" or "valerefeicao" run that method at once.
// True when the sale ends up paid.
bool funcaoTEFChamarPagamento(QWidget* pai, const QString& comercioId, double valorTotal, const QString& metodo,
                              std::function<void()> pagarDinheiro);

// At start-up: concludes the TEF transactions a previous run left pending (nothing to do
// without any).
void tefConcluirPendenciasAoIniciar();
