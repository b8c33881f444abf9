#pragma once
#include "registers/itens/ganchosItens.h"
#include "core/access/tabelaPermissoes.h"
#include "core/windows/base/uFormularioBase.h"
#include "registers/itens/funcaoItemCarregarFoto.h"
#include "registers/itens/funcaoItens.h"

#include <functional>

class CampoMoeda;
class CampoQuantidade;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QVBoxLayout;
class TGradeConsulta;

// The record window of one item with its priced variants and what hangs on them: ingredients,
// complement groups, tax codes, stock and, for assets, finance. The caller sets id (an
// existing item or a new id) and, for a new item, tipo and categoriaid. Everything edited here
// is kept in the window until a save ("Salvar [F4]", F4, F5), which stores the item with its
// prices, ingredients and group links in one transaction and keeps the window open; F2 saves
// and starts a new item of the same kind and category; Esc and "Cancelar [ESC]" close, asking
// first whether to save what was changed (a price added or edited included).
class TformItensFormulario : public TformFormularioBase
{
    Q_OBJECT
public:
    explicit TformItensFormulario(QWidget* pai = nullptr);

    int tipo = kTipoItemProduto;
    QString categoriaid;

    CadastroItem& cadastro() { return m_cadastro; }
    // The variant the tabs work on; empty without one.
    QString precoAtual() const;
    void moverPreco(int passo);

    QTabWidget* abas;
    QWidget *TabDados, *TabPrecos, *TabComplementos, *TabInsumos, *TabEstoque, *TabFinanceiro, *TabFiscal;
    QLineEdit* edNome;
    QComboBox* cbCategoria;
    QGroupBox* grupoPrecos;
    CampoMoeda* edPrecoCusto;
    CampoMoeda* edPrecoVenda;
    CampoQuantidade* edQuantidadeInicial;
    QCheckBox* checkTiraAcentos;
    QLabel* lbVariacao;
    QCheckBox* checkInativos;
    QTableWidget* gridPrecos;
    QTableWidget* gridInsumos;
    QLabel* lbCustoInsumos;
    QTableWidget* gridGrupos;
    TGradeConsulta* gridComplementosGrupo;
    TGradeConsulta* gridEstoque;
    QLineEdit* edSaldo;
    TGradeConsulta* gridFinanceiro;
    QComboBox* cbSituacao;
    QCheckBox* checkGerarST;
    QComboBox* cbCredito;
    QLineEdit* edDescricaoCSOSN;
    QPushButton* btnSalvarCSOSN;
    QWidget* paginaIBSCBS;
    QLineEdit* edCSTIBSCBS;
    QLineEdit* edCClassTrib;
    QLabel* lbDescricaoIBSCBS;
    QPushButton* btnImprimirFinanceiro;
    QPushButton* btnFecharFinanceiro;
    // The item's photo; a click on it or on its caption sends a new one.
    QLabel* foto;
    QLabel* lbAlterarFoto;

    // A click on the photo: saves the item, lets the user pick a picture file, sends it to the
    // photo service on a pool task, then shows what the cloud gives back.
    void novaFoto();
    bool enviandoFoto() const { return m_enviandoFoto; }
    // How the picture file is picked; the file dialog by default (tests replace it).
    std::function<QString(QWidget*)> escolherArquivoFoto;

    // Actions of the tabs.
    void novoPreco();
    void editarPreco();
    void novoInsumo();
    void editarInsumo();
    void removerInsumo();
    // "Imprimir" of the "Insumos" tab: the variant's ingredients through the generic report.
    void imprimirInsumos();
    void vincularGrupo();
    void desvincularGrupo();
    void editarGrupo();
    void editarComplementoGrupo();
    void removerComplementoGrupo();
    // "Fechar Janela [ESC]" of the tabs: save, then close.
    void fecharSalvando();
    void removerMovimento();
    void abrirCatalogo();
    // F2.
    void salvarENovo();

    bool salvar() override;
    void done(int resultado) override;

    // The finance windows, filled by the finance module; while empty their buttons are off.
    static inline auto& gerarLancamentos = ganchosItens().gerarLancamentos;
    static inline auto& abrirLancamento = ganchosItens().abrirLancamento;
    static inline auto& extratoLancamentos = ganchosItens().extratoLancamentos;

protected:
    QVariantMap valoresNovo() const override;
    // A stored item is opened to be edited ("Editar Itens"), a new one to be registered.
    QString permissao() const override;
    bool aoMostrar() override;
    void aoCarregar() override;
    bool validar() override;
    bool gravarRegistro(QString* erro) override;
    // Also the prices added or changed, which live only in the window until the item's save.
    bool edicoesPendentes() const override;

private:
    // The window's construction, tab by tab.
    void montarAbaPrincipal();
    void montarCamposPrincipais(QVBoxLayout* ld);
    void montarPrecoEQuantidade(QVBoxLayout* ld);
    void montarFoto(QVBoxLayout* ld);
    void montarAbaPrecos();
    void montarAbaComplementos();
    void montarAbaInsumos();
    void montarAbaEstoque();
    void montarAbaFinanceiro();
    void montarAbaFiscal();
    void montarPaginaCodigos(QTabWidget* paginas);
    void montarPaginaICMS(QTabWidget* paginas);
    void montarPaginasTributos(QTabWidget* paginas);
    void montarPaginaInformacoes(QTabWidget* paginas);
    QHBoxLayout* montarBarraVariacao();

    bool m_semCategoriaAceito = false; // the user chose to save without a category
    void aplicarAbas();
    void carregarCategorias();
    void carregarPrecos();
    void carregarInsumos();
    void carregarGrupos();
    void carregarComplementosGrupo();
    void carregarEstoque();
    void carregarFinanceiro();
    void carregarVariacao();
    void guardarPrecoAtual();
    void aoMudarCSOSN();
    void aoSairCSTIBSCBS();
    void aoSairCClassTrib();
    void aoSairNome();
    void aoSairQuantidade();
    void aoSairEntrega();
    void abrirPrecoDialogo(const QString& precoId);
    void abrirInsumoDialogo(const QString& insumoId);
    QString grupoAtual() const;
    QPushButton* botaoFechar(QWidget* aba);
    QHBoxLayout* barraFechar(QWidget* aba);
    void imprimirGrade(TGradeConsulta* grade, const QString& relatorio);

    CadastroItem m_cadastro;
    RegistroFilho m_precoAtual; // the current variant as the fiscal tab edits it
    int m_indicePreco = 0;
    QString m_saldoMostrado;
    // The caption "Salvo [F4]" of a first save, shown again once what was changed after it is saved.
    bool m_mostrarSalvo = false;
    bool m_mostrandoCSOSN = false;
    // This window's photo tasks stop touching it once it closes.
    CancelamentoFotos m_cancelarFotos = novoCancelamentoFotos();
    bool m_enviandoFoto = false;
};
