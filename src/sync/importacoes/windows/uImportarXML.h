#pragma once
#include "core/windows/base/uDialogoBase.h"
#include "sync/importacoes/funcaoComprasItens.h"
#include "sync/importacoes/funcaoNotaCompraXML.h"
#include "sync/importacoes/funcaoVinculoCompra.h"

#include <QList>
#include <memory>

class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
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
    QButtonGroup* BasePrecoInicio; // 0 "Pelo Valor Custo Real", 1 "...Compra na Nota", 2 "Manter..."
    QButtonGroup* TipoNovosCadastros;
    QCheckBox *ConfigCadastrarFornecedor, *ConfigCadastrarTodosItens, *ConfigMesmaMargemTodosItens,
        *ConfigMesmaUnidadeCompraVenda, *configPrecoMedio;
    QLineEdit* edCategoriaPadrao;
    QLineEdit* edDespesasExtras;
    QLineEdit* edMargemInicio;
    QPushButton* btnComecar;

    // Loaded view.
    QWidget* painelTopo;
    QLineEdit* edCaminho;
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

    // Pricing page of the current line.
    QLineEdit *edItemNome, *edConversao, *edVendaUnidade, *edMargem, *edIncidencia, *edIncidenciaFixa, *edNovoPreco;
    QLabel *lbCusto, *lbIncidenciaTotal, *lbCompra;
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

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void mostrarCarregada(bool sim);
    void preencherNota();
    void preencherGrade();
    void preencherLinha();
    void gravarStaging();
    void escolherCategoria();
    void escolherArquivo(bool carregarEm);
    ::BasePreco base() const;

    std::unique_ptr<StagingCompras> m_staging;
    NotaCompraXML m_nota;
    QList<LinhaCompra> m_linhas;
    int m_atual = -1;
    bool m_preparado = false;
    bool m_preenchendo = false;
};
