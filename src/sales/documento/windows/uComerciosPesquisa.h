#pragma once
#include "core/windows/base/uPesquisaBase.h"
#include "sales/documento/funcaoComerciosPesquisa.h"

class QAction;
class QButtonGroup;
class QDateEdit;
class QMenuBar;

// The list of the sale documents of one type of the selected company over a period, from
// which documents are started, opened, cancelled and removed from the cancelled list, the list
// is printed and the commission report opened; it is also the sale picker of the financial
// entry form. One window is made at first use and kept for the run (janelaComerciosPesquisa);
// the period stays as the user leaves it, every other filter starts again at each showing.
class TformComerciosPesquisa : public TformPesquisaBase
{
    Q_OBJECT
public:
    explicit TformComerciosPesquisa(QWidget* pai = nullptr);

    QString titulo; // plural title: caption, new-document button and the search right
    int tipo = 0;
    // The status choice of the next showing (0, 1, -1); each showing starts on "Pendente"
    // unless its opener set another.
    int statusAoMostrar = 0;

    QLineEdit* edCodigo;
    QLineEdit* edPessoa;
    QLineEdit* edEntregador;
    QLineEdit* edFuncionario;
    QButtonGroup* grupoStatusNegociacao; // "Pendente", "Concluída", "Cancelada": ids 0, 1, 2
    QGroupBox* caixaStatusNegociacao;
    QButtonGroup* grupoTipoEntrega;      // ids 0..2
    QButtonGroup* grupoStatusEntrega;    // ids 0..3
    QDateEdit* dataInicio;
    QDateEdit* dataFim;
    QPushButton* btnFiltrar;
    QMenuBar* menu;
    QAction* acaoComNota;
    QAction* acaoSemNota;
    QAction* acaoImovel;
    QAction* acaoEntregador;
    QAction* acaoComissoes;
    QAction* acaoTrocarEmpresa;
    QAction* acaoAtualizarOnline;

    QString pessoaid, entregadorid, funcionarioid, imovelid;

    // The filters as the window shows them.
    FiltroComercios filtroAtual() const;
    int statusEscolhido() const;
    void escolherStatus(int status);
    // Fiscal-invoice toggles: a ticked one unticks the other.
    void alternarNota(QAction* clicada);
    void escolherPessoa(int qual); // 0 person, 1 deliverer, 2 employee
    void filtrarPorImovel();
    void abrirComissoes();
    // The deliverer's reports over the concluded documents of the period.
    void relatorioEntregas();
    // Upload and pull on a pool thread (its own database connection); the caption and the
    // list are updated back on the GUI thread, a failure is told.
    void atualizarOnline();
    void novoDocumento(int tipoDocumento);

protected:
    ConsultaSQL consulta() override;
    bool aoMostrar() override;
    void cadastrar() override;
    void editar() override;
    void excluir() override;
    void teclaF3() override { filtrar(); }
    QString tituloRelatorio() const override;

private:
    void montarMenu();
    void imprimirLista();
};

// The kept window.
TformComerciosPesquisa* janelaComerciosPesquisa(QWidget* pai = nullptr);
