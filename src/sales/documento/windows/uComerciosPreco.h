#pragma once
#include <optional>
#include "core/windows/base/campos/camposValor.h"
#include "core/windows/base/uDialogoBase.h"
#include "devices/leitorBalanca.h"
#include "sales/documento/funcaoComercioDivisao.h"
#include "sales/documento/funcaoComercioPreco.h"

#include <QList>
#include <QString>

#include <functional>

class QCheckBox;
class QLabel;
class QLayout;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTimer;
class QWidget;
struct PedidoLinhaComercio;

// Adds one item to a sale document: the operator picks one of its prices, types or weighs the
// quantity, may change the unit price (with the right "Editar Detalhes dos Itens"), ticks
// observations, chooses complements, sells the unit as fractions of other products of the
// category (half-and-half) and, on productions, records the animal or equipment the product
// came from. On confirmation every line of the item is written in one transaction
// (comercioGravarLinhaPreco), or handed to the opener's writer (the counter's write queue);
// the opener reloads its lines and totals afterwards.
//
// One dialog is made and kept for the run (formComerciosPreco). prepararLinha sets it up for a
// new line: every value of the previous line (code, animal, equipment, observations) is
// cleared, so nothing carries over from one line to the next.
class TformComerciosPreco : public TformDialogoBase
{
    Q_OBJECT
public:
    explicit TformComerciosPreco(QWidget* pai = nullptr);
    ~TformComerciosPreco() override;

    QString id;
    QString comercioid;
    int comerciotipo = 0;
    QString itemid;
    QString barras;
    QString animalid;
    QString equipamentoid;
    QString meionome;
    bool mostrarComplemento = false;

    // A new line from the opener's request; the quantity box and the self-confirmation preset.
    void prepararLinha(const PedidoLinhaComercio& pedido);
    // Readies the dialog ahead of its first line, so that the first scan opens it as quickly as
    // the next ones: polished and laid out, its work file made on a pool thread (the file's first
    // commits wait for the disk) and opened, and its reads' statements prepared, each step from
    // the event loop on its own. What it shows and writes stays as it was; a step due while the
    // dialog is shown is left to its own load.
    void preparar();

    void btnCarregarItensClick();
    void btnCarregarPrecosClick();
    void GridPrecosCellClick();
    void btnCalcularTotalClick();
    void carregarChecksClick();
    void btnCarregarInsumosClick();
    void btnRemoverInsumoClick();
    void btnMostrarOcultarTabComplementosClick();
    void btnVerificarDivisaoClick();
    void bntDivisaoClick();
    // Confirm: checks, complements, then every line written.
    void btnSalvarClick();
    void edAnimalDblClick();
    void edEquipamentoDblClick();

    // The current price (-1: none) and the item as loaded.
    int precoAtual() const { return m_preco; }
    const ItemLinhaPreco& item() const { return m_item; }
    // The scale the dialog reads (section "PDVBalanca1").
    LeitorBalanca* balanca() const { return m_balanca; }
    void receberLeitura(const LeituraBalanca& l);

    QTabWidget* abas;
    QWidget *TabPrincipal, *TabInsumos, *TabComplementos, *TabOrigem, *TabDivididos, *TabObservacoes;
    QLineEdit* edNome;
    QLineEdit* edUnidade;
    QLineEdit* edCodigo;
    QTableWidget* GridPrecos;
    QLabel* lbQuantidade;
    CampoQuantidade* edQuantidade;
    QLabel* lbVrUnitario;
    QLineEdit* edVrUnitario;
    QLineEdit* edValorTotal;
    QPushButton* bntDivisao;
    QLabel* foto;
    QTableWidget* GridInsumos;
    QPushButton* btnAdicionarInsumo;
    QPushButton* btnRemoverInsumo;
    QLineEdit* edAnimal;
    QLineEdit* edEquipamento;
    QLabel* lbEquipamento;
    QTableWidget* GridDivisao;
    QPlainTextEdit* memoobs;
    QList<QCheckBox*> checksObs;
    QPushButton* btnCancelar;
    QPushButton* btnSalvar;
    QTimer* TimerBarras;
    QTimer* TimerPesar;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

public:
    void done(int resultado) override;

private:
    // The item, its prices and the line's amounts.
    QWidget* montarAbaPrincipal();
    void montarAbasDaLinha();
    QLayout* montarBotoes();
    // The timers of the barcode and the scale, and what the fields and grids do.
    void ligarRegras();
    // Esc, F4 (confirm), F5 (halves), F7 (the scale), the arrows through the prices.
    void ligarTeclas();
    void moverPreco(int passo);
    void marcarObs(QCheckBox* caixa);
    void exibirFracoes();
    void fecharDepois();
    void pesar();
    bool confirmarDoCampo();
    void prepararPasso(int passo);

    ItemLinhaPreco m_item;
    int m_preco = -1;
    DivisaoItens m_trabalho;
    bool m_trabalhoAberto = false;
    bool m_preparando = false;
    bool m_insumosCarregados = false;
    QList<InsumoTemp> m_insumos;
    QList<FracaoDivisao> m_fracoes;
    LeitorBalanca* m_balanca;
    ConfiguracaoBalanca m_configBalanca;
    bool m_gravando = false;
    bool m_carregando = false;
    // The opener's way of writing the set (PedidoLinhaComercio::gravar); empty: committed here.
    std::function<ResultadoLinha(const LinhaPrecoComercio&, QString*)> m_gravar;
    // A price label's line: its price is the total while the quantity and the unit price are
    // the ones the label gave.
    struct EtiquetaLinha
    {
        double total = 0;
        QString quantidade, unitario;
    };
    std::optional<EtiquetaLinha> m_etiqueta;
    std::optional<double> totalEtiqueta() const;
};

// The kept dialog, made on first use.
TformComerciosPreco* formComerciosPreco(QWidget* pai = nullptr);

