#pragma once
#include "core/windows/base/uDialogoBase.h"
#include "devices/leitorBalanca.h"
#include "sales/balcao/funcaoRoboPDV.h"

#include <QHash>
#include <QString>
#include <QTimer>

#include <utility>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSoundEffect;
class QTabWidget;
class QTableWidget;
class QVBoxLayout;

// The full-screen self-service weighing station (logic in EstacaoAutoatendimento): the start
// tab, the station tab the customers see, the settings tab and the log. Once started, the
// customers cannot reach the other tabs, and leaving (Esc or closing) asks the password of the
// employee working at this computer.
class TformRoboPDV : public TformDialogoBase
{
    Q_OBJECT
public:
    explicit TformRoboPDV(QWidget* pai = nullptr);
    ~TformRoboPDV() override;

    QString empresaid;

    EstacaoAutoatendimento& estacao() { return m_estacao; }
    LeitorBalanca* balanca1() { return &m_balanca1; }
    LeitorBalanca* balanca2() { return &m_balanca2; }

    void btnIniciarClick();
    // Esc: asks the password and closes when it is right.
    bool sair();
    void edCodigoEnter();
    void escolherProduto(int qual); // 1, 2: the scales' products; 3 the fixed-price one
    void carregarProdutos();
    void atualizarCarrinho();
    void atualizarStatus();
    // The prompt's file: sounds/<nome>.wav in the program folder (or beside the programs).
    static QString arquivoSom(const QString& nome);

    QTabWidget* abas;
    QCheckBox* checkModoTeste;
    QCheckBox* checkTelaCheia;
    QPushButton* btnIniciar;
    QLabel* lbEmpresa;
    QLabel* lbStatus;
    QLabel* lbComanda;
    QLabel* lbTotal;
    QTableWidget* gradeCarrinho;
    QLineEdit* edCodigo;
    QPushButton* btnImprimirLivre;
    QButtonGroup* GrupoOrdemAcoes;
    QButtonGroup* GrupoImpressao;
    QLineEdit* edBalanca1;
    QLineEdit* edBalanca2;
    QLineEdit* edLivre;
    QCheckBox* checkComandaAutomatica;
    QCheckBox* checkImprimirComanda;
    QCheckBox* formRoboPDVBloquePesosIguais;
    QCheckBox* formRoboPDVBloqueiaComandaRepetida;
    QCheckBox* formRoboPDVPermitirDigitarCodigo;
    QCheckBox* formRoboPDVOcultarGrid;
    QCheckBox* formRoboPDVLimitarUmProduto;
    QCheckBox* formRoboPDVTrocarPesoPorLivre;
    QCheckBox* formRoboPDVPesoLivreAutomatico;
    QPushButton* btnConfigurarBalanca1;
    QPushButton* btnConfigurarBalanca2;
    QPlainTextEdit* memoLogs;
    QLabel* painelStatus[4];
    QTimer TimerUltimoPeso;

protected:
    void showEvent(QShowEvent* e) override;
    void reject() override;
    // A press on the station's labels or cart gives the code field the focus back.
    bool eventFilter(QObject* alvo, QEvent* e) override;

private:
    // A tab of the station: a page whose controls stand one under another.
    std::pair<QWidget*, QVBoxLayout*> novaAba(const QString& titulo);
    // The tabs the station builds before the log: start, the customers' station, settings.
    void montarPaginaInicio();
    void montarPaginaAtendimento();
    void montarPaginaConfiguracoes();
    // The settings' choices stored as they are clicked, and the scales' settings buttons.
    void ligarConfiguracoes();
    // The station's status, cart, total, prompts and printing on the window; the scales' weights.
    void ligarEstacao();
    // Esc, F3, F5, F12, and a click on the station's labels or cart back to the code.
    void ligarTeclas();
    void lerOpcoes();
    void tocar(const QString& nome);
    void configurarBalanca(LeitorBalanca& b, const QString& secao, const QString& portaPadrao, const QString& log,
                           const QString& rotulo);
    void imprimirCupom(const QString& comercioId);
    void salvarLogs();

    EstacaoAutoatendimento m_estacao;
    LeitorBalanca m_balanca1, m_balanca2;
    QHash<QString, QSoundEffect*> m_sons;
    QSoundEffect* m_tocando = nullptr;
    bool m_saindo = false;
};
