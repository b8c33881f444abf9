#pragma once
#include "core/windows/base/uFormularioBase.h"
#include "modules/hospedagem/funcaoOcupacoes.h"

#include <functional>

class QAction;
class QButtonGroup;
class QComboBox;
class QDateTimeEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenuBar;
class QPushButton;
class QTabWidget;
class TGradeConsulta;

// The record of one stay in one room: a reservation or a check-in, its guests, what they
// consume (the stay's sale under the occupation's id, each guest's own sale under the guest
// row's id), the entries that pay it, the check-out, and cancel, reopen and change of room.
// The opener sets id, or localid and tarifaid: an empty id opens the room's current
// occupation, or starts a new one that is stored only by the first save. The row stays in edit
// while the window is open; the window follows its status after every change.
//
// The charge (quantity and lodging amount by the tariff) is counted again only when the user
// saves an open stay; opening a stay, or a finished one at any time, changes nothing stored.
class TformOcupacoesFormulario : public TformFormularioBase
{
    Q_OBJECT
public:
    explicit TformOcupacoesFormulario(QWidget* pai = nullptr);

    QString localid;
    QString tarifaid;

    QGroupBox* GrupoReserva;
    QDateTimeEdit* cpReserva;
    QDateTimeEdit* cpConfirmacao;
    QDateTimeEdit* cpEntradaPrevista;
    QDateTimeEdit* cpSaidaPrevista;
    QPushButton* btnConfirmarReserva;
    QPushButton* btnTransformarOcupacao;
    QTabWidget* abas;
    QWidget* pgPrincipal;
    QWidget* pgHospedes;
    QWidget* pgFinanceiro;
    QWidget* pgItens;
    QWidget* pgNovo;
    QGroupBox* GrupoTarifa;
    QLineEdit* edQuantidade;
    QLabel* lbTarifa;
    QComboBox* edComboTarifa;
    QLabel* lbTarifaAviso;
    QPushButton* lbEntradaEfetiva;
    QPushButton* lbSaidaEfetiva;
    QDateTimeEdit* cpEntradaEfetiva;
    QDateTimeEdit* cpSaidaEfetiva;
    QGroupBox* GrupoStatus;
    QButtonGroup* rgStatus; // 0 Reservado, 1 Ocupado
    QLabel* lbstatus;
    QLineEdit* edTotalHospedagem;
    QLineEdit* edTotalConsumo;
    QLineEdit* edTotalGeral;
    QLineEdit* edRecebido;
    QLineEdit* edFaltaReceber;
    QPushButton* btnAdicionarHospede;
    QPushButton* btnRemoverHospede;
    TGradeConsulta* gridHospedes;
    QPushButton* btnAdicionarLancamento;
    QPushButton* btnGerar;
    QPushButton* btnRemoverLancamento;
    TGradeConsulta* gridLancamentos;
    TGradeConsulta* gridItens;
    QLabel* lbComodo;
    QPushButton* btnNovaOcupacao;
    QPushButton* btnNovaReserva;
    QLabel* lbmsg;
    QPushButton* btnFecharJanela;
    QPushButton* btnConsumo;
    QPushButton* btnFinalizar;
    QAction* acFNRH;
    QAction* acCupom;
    QAction* acCancelar;
    QAction* acReabrirReserva;
    QAction* acReabrirOcupado;
    QAction* acTrocarQuarto;
    QAction* acOrdemServico;
    QAction* acTarefa;

    // Checks, counts and stores the stay; false when refused or failed (the user was told).
    bool salvarOcupacao();
    void novaOcupacao();
    void novaReserva();
    void confirmarReserva();
    void transformarEmOcupacao();
    void adicionarHospede();
    void removerHospede();
    void abrirVendaHospede();
    void abrirConsumo();
    void adicionarLancamento();
    void gerarLancamentos();
    void removerLancamento();
    void finalizar();
    void cancelarRegistro();
    void reabrir(int status);
    void trocarQuarto();
    void abrirFNRH();
    void imprimirCupom();
    // The lists of the stay read again and the money boxes shown.
    void carregarListas();
    void mostrarResumo();
    // Shows and enables what the status allows.
    void adaptarAoStatus();
    int statusAtual() const;
    bool armazenada() const;

    // Pickers (tests replace them): the person and the room; the id, empty when none.
    std::function<QString(QWidget*)> escolherPessoa;
    std::function<QString(QWidget*)> escolherComodo;

public:
    void done(int resultado) override;

protected:
    QVariantMap valoresNovo() const override;
    QString permissao() const override;
    bool aoMostrar() override;
    void aoCarregar() override;
    bool validar() override;
    bool salvar() override;
    void showEvent(QShowEvent* e) override;

private:
    // "Impressão" and "Ações Extras".
    QMenuBar* montarMenu();
    // The reservation's dates and its two steps, above the tabs.
    void montarReserva();
    QDateTimeEdit* campoMomento(QWidget* pai, const char* coluna, const char* nome);
    QWidget* paginaPrincipal();
    QGroupBox* caixaTarifa(QWidget* pagina);
    // The effective entry and exit, and the status.
    QGroupBox* caixaEfetivas(QWidget* pagina);
    // The stay's money boxes.
    QGroupBox* caixaFinanceira(QWidget* pagina);
    QWidget* paginaHospedes();
    QWidget* paginaFinanceiro();
    QWidget* paginaItens();
    QWidget* paginaNovoRegistro();
    // Consumption, check-out and closing in place of the record's save and cancel.
    void montarBotoesDaJanela();

    const TarifaOcupacao* tarifaEmVigor() const;
    int hospedesAtivos() const;
    bool tratarResultado(const ResultadoOcupacao& r, const QString& mensagemErro);
    void mostrarRecusa(const RecusaOcupacao& r);
    // The sale window on the stay's sale or a guest's: a new one is made for its customer.
    void abrirVenda(const QString& id, const QString& pessoaId);
    // The stay's customer: its first guest (empty: none yet).
    QString primeiroHospede() const;
    void preencherAgora(QDateTimeEdit* campo, const QString& coluna);
    void carregarTarifas();

    QList<TarifaOcupacao> m_tarifas;
    std::optional<TarifaOcupacao> m_tarifa;
    CalculoOcupacao m_calculo;
    bool m_idResolvido = false;
    bool m_novo = false;
    bool m_podeAlterarTarifa = false;
};
