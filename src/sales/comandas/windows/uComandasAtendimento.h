#pragma once
#include "core/windows/base/uDialogoBase.h"
#include "sales/comandas/funcaoComandasAtendimento.h"

#include <QString>
#include <QTimer>

#include <functional>

class ModeloConsulta;
class ModeloFiltroMemoria;
class QAction;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QRadioButton;

// What the screen asks of the sale window: the document to show and the presets of a new one.
struct AberturaVenda
{
    QString id;
    int tipo = 0;
    int subtipo = 0;
    QString comanda = QStringLiteral("0");
    QString identificacao;
};

// The order-tab service screen: every open sale of the selected company as a card, and the
// starting point of tab, counter, queue-number and no-record sales. The cards are read again
// on a pool thread (the 5 s automatic refresh included), so the screen never waits for the
// database; the typed filter narrows the loaded cards in memory and stays across reloads.
class TformComandasAtendimento : public TformDialogoBase
{
    Q_OBJECT
public:
    explicit TformComandasAtendimento(QWidget* pai = nullptr);
    ~TformComandasAtendimento() override;

    // Shows the sale window modally on the document; tests replace it.
    std::function<void(const AberturaVenda&)> abrirVenda;
    // The tab-card picker; answers the picked card's id (empty: none). Tests replace it.
    std::function<QString()> escolherComanda;
    // The first queue number ("Começar com a senha:"); false when not a number.
    std::function<bool(int* numero)> perguntarPrimeiraSenha;

    ModeloConsulta* modelo() const { return m_modelo; }
    ModeloFiltroMemoria* filtro() const { return m_filtro; }
    QListView* cartoes;
    QLineEdit* edPesquisa;
    QLabel* lbTotal;
    QRadioButton* rbOrdemComanda;
    QRadioButton* rbOrdemAbertura;
    QPushButton* btnAtualizar;
    QPushButton* btnPedidosOnline;
    QPushButton* btnAutoatendimento;
    QAction* acAtualizarAutomaticamente;
    QAction* acConsultarFinalizadas;
    QTimer temporizador;

    // The card list again, on a pool thread; the current card stays current. A refresh still
    // on its way is replaced.
    void atualizar();
    // The same, waiting for the rows (tests and commands whose next step reads the list).
    bool atualizarAgora();
    // The comercioid of the current card, empty without one.
    QString comercioAtual() const;
    // The ids of the cards shown (the filter applied), first to last.
    QStringList comerciosListados() const;

    void novoPedido();
    void vendaBalcao();
    void vendaSemRegistro();
    void proximaComandaVenda();
    void vendaPorSenha();
    void abrirAtual();
    void iniciarTodas();
    void cancelarTodas();
    void trocarEmpresa();
    void cadastroComandas();
    void consultarFinalizadas();
    void autoatendimento();
    void pedidosOnline();
    void moverCartao(int passo);
    void filtrarTexto(const QString& texto);
    void confirmarPesquisa();

protected:
    bool aoPrimeiraExibicao() override;
    void done(int resultado) override;

private:
    void mostrarVenda(const AberturaVenda& a, bool atualizarDepois = true);
    void listaCarregada(bool ok);
    void tique();
    OrdemComandas ordem() const;

    ModeloConsulta* m_modelo;
    ModeloFiltroMemoria* m_filtro;
    QString m_manter;
};

