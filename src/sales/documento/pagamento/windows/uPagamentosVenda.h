#pragma once
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>

class QAction;
class QBoxLayout;
class QMenu;
class QPushButton;
class QWidget;
class TGradeConsulta;

// The payments of a sale as the sale window and the point-of-sale screen show them: the row of
// payment buttons (each pays its form through the screen's payment dialog, the TEF client or a
// card terminal, as the installation chose) and the sale's entries, coloured by state, with
// their menu and double click. The screen tells what differs through Tela: how its document is
// checked and stored, its amounts and customer, its own payment dialog, what follows an
// approved TEF payment.
class TPagamentosVenda : public QObject
{
public:
    enum class Botao { Dinheiro, POS, TEF, Pix, Credito, Debito, ValeRefeicao, Prazo, Parcelas, Outros, Troco, Saldo };

    struct Tela
    {
        QWidget* janela = nullptr; // the parent of the dialogs
        std::function<int()> tipo;
        std::function<QString()> comercioId;
        // The document is open (the user told otherwise); for a terminal payment what is stored
        // counts, since another workstation may have closed the sale meanwhile.
        std::function<bool()> exigirAberto;
        std::function<bool()> exigirAbertoParaTerminal;
        // A document not stored yet is stored before its first entry; false when it could not be.
        std::function<bool()> gravarNovo;
        std::function<void()> antesDasParcelas;
        std::function<void()> calcularTotais;
        std::function<double()> total;
        std::function<double()> totalLancado;
        std::function<QString()> pessoaId;
        std::function<QString()> nomePessoa;
        std::function<void()> escolherPessoa; // the balance needs a customer
        std::function<QString()> contratoId;
        std::function<QString()> projetoId;
        std::function<QString()> comanda;
        std::function<void(const QString& forma)> adicionarPagamento; // the screen's payment dialog
        std::function<void()> troco;                                  // empty: the change button does nothing
        std::function<void()> aposTEF;                                // after an approved TEF payment
        std::function<void()> recarregar;                             // the entries and the totals again
        // The point-of-sale's F11 reaches the instalments even when their button is hidden.
        bool parcelasSemBotao = false;
    };

    // Creates the buttons, in the screen's order, into linha (their parent is pai), and gives the
    // entries grid its colours, menu and double click.
    TPagamentosVenda(Tela tela, const QList<Botao>& ordem, QWidget* pai, QBoxLayout* linha, TGradeConsulta* lancamentos);

    // The buttons the screen's botoes.ini section shows for the kind of document (read at every
    // opening: a kept window serves every kind); instalments and balance only work once their
    // hooks are filled.
    void mostrar(int tipo);
    // Takes the key hint ("[F5]") off the captions of buttons whose key does something else on
    // the screen at hand: a caption names only the key that runs it.
    static void semTecla(const QList<QPushButton*>& botoes);

    QPushButton* btnDinheiro = nullptr;
    QPushButton* btnPOS = nullptr;
    QPushButton* btnTEF = nullptr;
    QPushButton* btnPix = nullptr;
    QPushButton* btnCartaoCredito = nullptr;
    QPushButton* btnCartaoDebito = nullptr;
    QPushButton* btnValeRefeicao = nullptr;
    QPushButton* btnPrazo = nullptr;
    QPushButton* btnParcelas = nullptr;
    QPushButton* btnOutros = nullptr;
    QPushButton* btnTroco = nullptr;
    QPushButton* btnSaldo = nullptr;
    QMenu* PopLancamentos = nullptr;
    QAction* MenuConfirmarLancamento = nullptr;
    QAction* MenuExcluirLancamento = nullptr;

    void btnDinheiroClick();
    void btnPixClick();
    void btnCartaoCreditoClick();
    void btnCartaoDebitoClick();
    void btnValeRefeicaoClick();
    void btnPOSClick();
    void btnTEFClick();
    void btnPrazoClick();
    void btnOutrosClick();
    void btnParcelasClick();
    void btnTrocoClick();
    void btnSaldoClick();
    void PopLancamentosPopup();
    void MenuConfirmarLancamentoClick();
    void MenuExcluirLancamentoClick();
    void ExibeFinanceiroDblClick();

private:
    double restante() const;
    void pagarNoTEF(const QString& metodo, bool comDinheiro);
    void pagarNaMaquininha(int tag, const QString& metodo);
    void pagarPeloBotao(QPushButton* botao, const QString& forma, const QString& tef, const QString& stone,
                        const QString& mercadoPago);

    Tela m_tela;
    TGradeConsulta* m_lancamentos;
};
