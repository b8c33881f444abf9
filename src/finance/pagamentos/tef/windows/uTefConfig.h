#pragma once
#include "core/windows/base/uDialogoBase.h"
#include "finance/pagamentos/tef/funcaoTEF.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

// The TEF and receipt-printer settings (config_tef.ini), and the holder, for the whole run,
// of the program's side of the TEF client: it answers the client's events (messages, receipts,
// confirmations) and prints the receipts on the receipt printer.
class TformTefConfig : public TformDialogoBase, public EventosTEF
{
    Q_OBJECT
public:
    explicit TformTefConfig(QWidget* pai = nullptr);
    ~TformTefConfig() override;

    QComboBox* cbxModelo;
    QComboBox* cbxPorta;
    QPushButton* btProcurar;
    QPushButton* btSerial;
    QComboBox* cbxPagCodigo;
    QLabel* lbAvisoPagCodigo; // a code page the model cannot honour
    QSpinBox* seColunas;
    QSpinBox* seEspLinhas;
    QSpinBox* seLinhasPular;
    QPushButton* btTestarPosPrinter;
    QPushButton* btAdministrativo;
    QComboBox* cbxGP;
    QLineEdit* edLog;
    QSpinBox* seMaxCartoes;
    QSpinBox* seTrocoMaximo;
    QCheckBox* cbImprimirViaReduzida;
    QCheckBox* cbMultiplosCartoes;
    QCheckBox* cbConfirmarAntesComprovantes;
    QComboBox* cbxQRCode;
    QCheckBox* cbSuportaDesconto;
    QCheckBox* cbSuportaSaque;
    QCheckBox* cbSuportaReajusteValor;
    QLineEdit* edPastaRequisicao;
    QLineEdit* edPastaResposta;
    QLineEdit* edRazaoSocial;
    QLineEdit* edRegistro;
    QLineEdit* edAplicacaoNome;
    QLineEdit* edAplicacaoVersao;
    QPushButton* btTestarTEF;
    QPushButton* btLerParametros;
    QPushButton* btSalvarParametros;
    QPushButton* btFechar;
    QPlainTextEdit* mImpressao;
    QPushButton* btImprimir;
    QPushButton* btLimpar;
    QCheckBox* cbEnviarImpressora;
    QPushButton* btOperacoes;
    QGroupBox* pMensagem;
    QLabel* lMensagemOperador;
    QLabel* lMensagemCliente;
    QPlainTextEdit* mLog;

    bool tefAtivo = false;
    // Where the operator and customer texts are also shown (the open payment screen's label).
    std::function<void(const QString&)> aoMostrarMensagem;

    void LerConfiguracao();
    void GravarConfiguracao();
    ConfiguracaoTEF configuracao() const;
    void ConfigurarPosPrinter();
    // False, after telling why, when the printer cannot be used.
    bool AtivarPosPrinter();
    // ATV; ErroTEF when the client is not running.
    void AtivarTEF();
    // Saves (when the window is shown), then checks the client; false (told) when it is not
    // running.
    bool btTestarTEFClick();
    void btAdministrativoClick();
    void btTestarPosPrinterClick();
    void btImprimirClick();
    void AdicionarLinhaLog(const QString& texto);
    // Shown in the print memo and, with "Enviar Impressora", printed. False with the reason.
    bool AdicionarLinhaImpressao(const QString& texto, QString* erro = nullptr);
    void MensagemTEF(const QString& operador, const QString& cliente);
    // The client's side, built from the current settings.
    ServicoTEF& servico();
    // Concludes the transactions left pending; how many stay.
    int confirmarPendentes();

    // EventosTEF
    void log(const QString& linha) override { AdicionarLinhaLog(linha); }
    void mensagem(const QString& operador, const QString& cliente) override { MensagemTEF(operador, cliente); }
    void avisar(const QString& texto) override;
    bool imprimirVia(int via, const QStringList& linhas, QString* erro) override;
    void depoisConfirmar(const TransacaoTEF& t) override;

protected:
    // Opened by a user: only with "Configurar Maquininhas de Cartão" (a queued close otherwise).
    void showEvent(QShowEvent* e) override;

private:
    // The boxes of the window: the receipt printer, the TEF client, the print output and the
    // client's messages with the log; the menu of the payment buttons.
    QGroupBox* montarGrupoImpressora();
    QGroupBox* montarGrupoTEF();
    QGroupBox* montarGrupoSaida();
    QGroupBox* montarGrupoMensagens();
    QMenuBar* montarMenu();
    // What each button does.
    void ligarBotoes();
    void mostrar(const ConfiguracaoTEF& c);
    void preencherPortas();
    std::unique_ptr<ServicoTEF> m_servico;
    bool m_impressoraAtiva = false;
};

// The settings window of the run (created on first use, kept until the program ends).
TformTefConfig* formTefConfig(QWidget* pai = nullptr);
