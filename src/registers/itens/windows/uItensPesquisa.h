#pragma once
#include "core/windows/base/uPesquisaBase.h"
#include "registers/itens/funcaoItensPesquisa.h"

#include <QPointer>
#include <QStringList>

#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QMenu;
class QMenuBar;
class QRadioButton;
class ModeloFiltroMemoria;

// All items of all companies, read once: the item register and the item picker of the whole
// program (every sale picks through it). One window is made at first use and kept
// (formItensPesquisa); its rows are read when it is made, after each of its own changes, after
// a company switch and on F5 or "Filtrar". Showing it again reads nothing: every filter is a
// condition over the loaded rows (CondicaoItens), so a keystroke never waits for the database.
//
// A read shows the first screen of items by name at once (lerInicioListaItens); a longer list
// is then read whole on a pool thread and replaces it, the filters as they stand then applied
// (carregandoLista, "carregando..." beside the total meanwhile). What must see every item
// waits for it: Enter's pick, the listed ids of the batch updates.
//
// Making the window and showing it wait for no database: the first screen of the first read
// comes from a pool thread, and so do the rights and the categories of each showing (abrindo
// meanwhile). Keys typed before they come are kept: the rows, when in, pass the filters as the
// boxes hold them then.
//
// Callers: limparFiltros, then modoPesquisa, comerciotipo and the kind boxes (checked, and
// disabled where the user must not change them), exec; an empty itemSelecionado means no pick,
// otherwise the current row is the picked one (valorSelecionado("nome")).
class TformItensPesquisa : public TformPesquisaBase
{
    Q_OBJECT
public:
    explicit TformItensPesquisa(QWidget* pai = nullptr);

    int comerciotipo = -1;     // the sale document's tipo the pick is for; -1: none
    QString controlarestoque;  // "", "1" or "0"
    QString controlarentrega;  // "", "1" or "0"
    bool somenteEscolha = false; // a pick only: no new, edit or delete buttons

    QCheckBox* CheckProdutos;
    QCheckBox* CheckServicos;
    QCheckBox* CheckComplementos;
    QCheckBox* CheckInsumos;
    QCheckBox* CheckItensPatrimoniais;
    QComboBox* edCategoria;
    QLineEdit* edFabricante;
    QRadioButton* StatusAtivo;
    QRadioButton* StatusInativo;
    QLineEdit* edEmpresa;
    QLabel* lbllbtotal;
    QPushButton* btnFiltrar;
    QMenuBar* menu;
    QAction *MenuBuscaAutomatica, *MenuBuscaParcial;
    QAction *MenuSomenteEstoqueHabilitado, *MenuSomenteEstoqueDesabilitado, *MenuSomenteProducaoHabilitado,
        *MenuSomenteProducaoDesabilitado;
    QAction *MenuFerramentaLote, *MenuMarcarControlarEstoque, *MenuMarcarNaoControlarEstoque, *MenuEscolherLocal,
        *MenuRemoverLocal, *MenuRemoverAcentos;
    QAction *MenuAtualizarImagens, *MenuAtualizarDados;
    QAction *MenuAssistenteComplementos, *MenuAssistentePizzas, *MenuImportarLista;

    // The narrowing the boxes hold now.
    FiltroItens filtroAtual() const;
    // Empties the pick, the flags and the boxes, unchecks the kinds, "Ativo"; keeps the rows.
    void limparFiltros();
    // F5, "Filtrar": the rows again, then a filter pass.
    void btnFiltrarClick();
    // One filter pass over the loaded rows (hidden: when it shows, or when concluirFiltro asks).
    void btnAplicarFiltroClick();
    // The category names of the checked kinds (all kinds without one).
    void carregarCategoriasClick();
    // The ids of the rows listed now, first to last.
    QStringList idsListados();
    int totalListado() const;
    // The whole list is still being read (its first screen too, or it is shown); a filter pass
    // is under way.
    bool carregandoLista() const { return m_inicio || m_carga || m_cargaAdiada; }
    bool filtrando() const;
    // The making or the showing still reads: the first screen, or the showing's rights and
    // categories (the buttons and the price columns follow the rights when they come).
    bool abrindo() const;
    // Waits until the whole list is in (nothing without a read under way).
    void esperarLista();
    // That, and a filter pass under way ended: the rows listed are those of the filters now.
    void concluirFiltro();

    // The batch updates of the listed items.
    void marcarControlarEstoque();
    void marcarNaoControlarEstoque();
    void escolherLocalEntrega();
    void removerLocalEntrega();
    void removerAcentos();
    // "Ferramenta de Edição em Lote...".
    void abrirFerramentas();
    // "Atualizar Dados Online...": marks reset, the upload and pulls on a pool thread.
    void atualizarDadosOnline();
    // "Atualizar Imagens Online..": the photo refresh of every active product.
    void atualizarImagensOnline();
    // The wizards: a product category is picked first, then the wizard writes its items and
    // the list is read again.
    void abrirAssistentePizzas();
    void abrirAssistenteComplementos();

    // How the batch updates pick a property and a place; the windows by default (tests replace them).
    std::function<QString(QWidget*)> escolherImovel;
    std::function<QString(QWidget*)> escolherLocal;
    // How the wizards pick their product category; the category picker by default.
    std::function<QString(QWidget*)> escolherCategoriaProdutos;

    // Reads the rows again (the row with manterId stays current), then a filter pass.
    void filtrar(const QString& manterId = QString()) override;

protected:
    ConsultaSQL consulta() override;
    bool aoMostrar() override;
    void cadastrar() override;
    void editar() override;
    void excluir() override;
    void hideEvent(QHideEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;

public:
    void done(int resultado) override;
    ~TformItensPesquisa() override;

signals:
    // The whole list is in (or its read failed, said to the user).
    void listaCarregada();

private:
    void montarFiltros(QGridLayout* painel);
    void montarMenu();
    void montarGrade();
    // Enter in the search or manufacturer box.
    void enterNaBusca();
    void indexarNovas();
    // The pass the boxes asked for while the window was hidden.
    void aplicarFiltroPendente();
    // A filter pass; that row of the model stays current when listed, else the first.
    void aplicarFiltro(int linhaFonte);
    // That row of the model current when listed, else the first listed.
    void posicionar(int linhaFonte);
    void contar();
    void aplicarColunasPreco();
    void filtroMenu(QAction* item, QAction* parceiro, QString& campo, const QString& valor);
    void aposLote(const ResultadoLote& r, const QString& mensagemFinal);
    bool haListados();
    void trocarEmpresa();
    ModeloFiltroMemoria* filtroMemoria() const;
    struct Carga;
    void iniciarCarga(const QString& manterId);
    // The rest after the showing's own reads: started beside them, it held them up for long.
    bool exibicaoPendente() const;
    void iniciarCargaAdiada(bool agora = false);
    void receberCarga(const std::shared_ptr<Carga>& carga);
    // Both reads under way dropped.
    void cancelarCarga();
    // The first screen read on a pool thread (the first read of the window), and its arrival.
    void iniciarPrimeiraTela();
    void receberPrimeiraTela(const std::shared_ptr<Carga>& inicio);
    // The first screen in the grid, the filters of the boxes now applied; the rest read when
    // there is more.
    void listarPrimeiraTela(ListaItens& lista, bool completa, const QString& manterId);
    // A read that failed: told, the list left empty (the next F5, key or showing tries again).
    void falharLeitura(const QString& erro);
    static void esperarFim(Carga& carga);
    // On the read's own thread once it is done: marks it ended for those waiting on it, then
    // hands it to the window on the window's thread (unless it was dropped or the window is gone).
    static void entregar(const std::shared_ptr<Carga>& carga, QPointer<TformItensPesquisa> janela,
                         void (TformItensPesquisa::*receber)(const std::shared_ptr<Carga>&));
    bool haLinhas() const;
    QString idDaLinhaAtual() const;
    QStringList tiposCategoria() const;
    void lerCategoriasEmSegundoPlano();
    void mostrarCategorias(bool ok, const QStringList& nomes);

    CondicaoItens m_condicao;
    int m_indexadas = 0;
    // Rows already indexed for the rows a reset brings (the whole list, indexed on its thread).
    int m_indexadasNaTroca = 0;
    std::shared_ptr<Carga> m_carga; // the whole list's read under way
    std::shared_ptr<Carga> m_inicio; // the first screen's read under way
    bool m_cargaAdiada = false;      // the rest waits for the showing's reads
    QString m_manterAdiado;
    bool m_leituraFalhou = false;
    // The rights of this showing have come (aoMostrar ran).
    bool m_direitosDaExibicao = false;
    // The categories read for the showing; a later read of them makes its answer stale.
    quint64 m_pedidoCategorias = 0;
    bool m_categoriasPendentes = false;
    QString m_idAposFiltro;         // the row to stand on when the filter pass ends
    bool m_filtroPendente = false;  // the boxes changed while hidden
    QMenu* m_menuColunas = nullptr;
};

// The kept instance, made on first use (reading the rows) under pai.
TformItensPesquisa* formItensPesquisa(QWidget* pai = nullptr);
// Frees the kept instance (end of the program, tests).
void liberarFormItensPesquisa();
