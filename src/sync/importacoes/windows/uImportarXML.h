#pragma once
#include "core/windows/base/campos/camposValor.h"
#include "core/windows/base/uDialogoBase.h"
#include "sync/importacoes/funcaoComprasItens.h"
#include "sync/importacoes/funcaoNotaCompraXML.h"
#include "sync/importacoes/funcaoVinculoCompra.h"

#include <QList>
#include <functional>
#include <memory>
#include <tuple>

class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QTabWidget;
class QWidget;

// The import of a supplier's NF-e XML: the start page takes the file and the settings; the
// load stages every product line and links it; the lines are linked and priced on the grid and
// the pricing page; "Concluir Importação [F4]" writes items, prices, supplier, counts and the
// purchase in one transaction and opens the purchase in the sale window. Needs the right
// "Importar XML de NFe".
class TformImportarXML : public TformDialogoBase
{
    Q_OBJECT
public:
    explicit TformImportarXML(QWidget* pai = nullptr);
    ~TformImportarXML() override;

    // Window state.
    double porcentualMargem = 0;
    QString categoriaid;
    int tipo = 0;
    int controlarestoque = 0;
    int controlarentrega = 0;
    QString comercioid;

    // Start page.
    QLineEdit* edCaminhoInicio;
    QPushButton* btnCarregarXML;
    QPushButton* btnVerDanfe;        // disabled until a file is chosen
    QPushButton* btnBaixarXMLOnline; // the national portal's public query page
    QButtonGroup* BasePrecoInicio; // 0 "Pelo Valor Custo Real", 1 "...Compra na Nota", 2 "Manter..."
    QButtonGroup* TipoNovosCadastros;
    QCheckBox *ConfigCadastrarFornecedor, *ConfigCadastrarTodosItens, *ConfigMesmaMargemTodosItens,
        *ConfigMesmaUnidadeCompraVenda, *configPrecoMedio;
    QLineEdit* edCategoriaPadrao;
    CampoMoeda* edDespesasExtras;
    QLineEdit* edMargemInicio;
    QPushButton* btnComecar;

    // Loaded view.
    QWidget* painelTopo;
    QLineEdit* edCaminho;
    QPushButton* btnDanfeTopo;
    QButtonGroup* MargemNoPreco; // "Aplicar margem no preço de:"
    QTabWidget* abas;
    QLabel* lbDescricaoAtual;
    QLineEdit* edChave;
    QDateEdit* edDataEntrada;
    QLineEdit* edCNPJFornecedor;
    QPlainTextEdit* memoInformacoes;
    QTableWidget* gradeItens;
    QPlainTextEdit* memoLog;
    QPushButton* btnFechar;
    QPushButton* btnConcluir;
    QMenuBar* menu;
    QAction* MenuCadastrarFornecedor;

    // Pricing page of the current line: sub-tabs "Cadastro", "Informações da Compra",
    // "Informações da Venda".
    QTabWidget* subabasPrecificacao;
    QLineEdit *edItemNome, *edMargem, *edIncidencia, *edIncidenciaTotal;
    CampoQuantidade* edConversao;
    CampoMoeda *edIncidenciaFixa, *edNovoPreco;
    QComboBox* cbVendaUnidade;  // editable; its text upper-cased
    QLineEdit* edVendaUnidade;  // the drop-down's edit
    QComboBox* cbCategoria;     // the category list; the line keeps the id
    QComboBox* cbSituacao;      // "Situação Tributária"
    QCheckBox* checkGerarST;    // "Gerar ST?"
    QComboBox* cbCredito;       // "Permissão de Crédito": "Não", "Sim"
    QButtonGroup* TipoItemLinha; // "Produto", "Complemento", "Insumo", "Patrimônio"
    QLabel *lbCusto, *lbCompra, *lbVendaAtual, *lbCompraUnidade, *lbCompraQuantidade, *lbVendaQuantidade,
        *lbVendaTotal;
    QCheckBox* checkCadastrar;
    QCheckBox *checkpercentual, *checkvalorfixo;

    const QList<LinhaCompra>& linhas() const { return m_linhas; }
    int linhaAtual() const { return m_atual; }
    void irParaLinha(int i);

    void comecar();
    bool carregar(const QString& caminho);
    void concluir();
    // The pricing page's actions on the current line.
    void vincularManualmente(const QString& precoId);
    void recalcularAtual();
    void salvarLinha();
    void aplicarPrimeiraEmTodas();
    void aplicarUnidadeCompraEmTodas();
    void cadastrarNaoVinculados();
    // "Ver DANFE": the invoice printed by the fiscal emitter; no answer is awaited.
    void verDanfe(const QString& caminho);
    void baixarXMLOnline();
    // The sum over every staged line that a click on a caption of the information sub-tabs shows.
    void mostrarSoma(const QString& coluna);
    void redefinirConversoes();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    // The window's pages and what they build.
    QWidget* montarPaginaInicio();
    void montarPainelTopo();
    QWidget* montarPaginaNota();
    void montarGradeItens();
    QWidget* montarPrecificacao();
    QWidget* montarPaginaCadastro();
    QHBoxLayout* montarNavegacao(QWidget* pagina);
    void montarPaginaInformacao(const QString& titulo, const QList<std::tuple<QString, QString, QString>>& campos);
    void montarMenu();
    void ligarInicioEBotoes();
    void ligarPrecificacao();
    void definirTeclas();

    void mostrarCarregada(bool sim);
    void preencherNota();
    void preencherGrade();
    void preencherLinha();
    void gravarStaging();
    void escolherCategoria();
    void escolherArquivo(bool carregarEm);
    ::BasePreco base() const;
    void carregarCategorias();
    void mostrarCSOSN();
    int csosnDosControles() const;
    void somarIncidenciaDigitada();
    void focarAposIncidencia();
    bool teclaPrecificacao(QObject* objeto, int tecla);
    QLabel* rotuloClicavel(const QString& texto, QWidget* pai, std::function<void()> acao);

    std::unique_ptr<StagingCompras> m_staging;
    NotaCompraXML m_nota;
    QList<LinhaCompra> m_linhas;
    int m_atual = -1;
    bool m_preparado = false;
    bool m_preenchendo = false;
    QList<QPair<QLabel*, QString>> m_camposInformacao; // value label, staged column
};
