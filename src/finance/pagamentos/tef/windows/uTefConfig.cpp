/*
 * Builds the settings window for the TEF client and its receipt printer, and also serves as the
 * listener that client reports to. Stored settings go through mostrar into the controls, and
 * configuracao reads the controls back whenever a save, a print or a new ServicoTEF needs them, so
 * the controls are the working copy. The service is made on first need and dropped after a read or
 * a successful save, so the next use starts from what the controls then hold. Messages, receipts
 * and confirmations coming back from the client end in the labels, the print memo, the log and the
 * printer.
 */
#include "finance/pagamentos/tef/windows/uTefConfig.h"

#include "finance/windows/controlesFinanceiro.h"
#include "core/windows/base/controlesJanela.h"
#include "core/windows/base/posicoes/posicoesFormulario.h"

#include "core/access/funcaoPermissoes.h"
#include "core/mensagens.h"
#include "core/text/formato/funcaoMoeda.h"
#include "devices/windows/uConfiguraSerial.h"
#include "finance/pagamentos/windows/uConfigBotoesPagamentos.h"
#include "platform/impressao/impressoras.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {
// The range has to be set before a value is loaded: a spin box starts at 0 to 99 and pulls what it
// is given into its range. A stored value outside the limits is therefore changed on loading, and
// the next save writes the changed one.
QSpinBox* numero(QWidget* pai, const char* nome, int minimo, int maximo)
{
    auto* s = controleNomeado<QSpinBox>(pai, nome);
    s->setRange(minimo, maximo);
    return s;
}
}

// Order matters here. The groups come first because ligarBotoes connects their buttons, and
// LerConfiguracao needs mLog and edLog, since its first act is to write a log line. At that moment
// edLog is still empty, so the line reaches the memo but no file.
TformTefConfig::TformTefConfig(QWidget* pai)
    : TformDialogoBase(QStringLiteral("formTefConfig"), pai)
{
    setWindowTitle(QStringLiteral(".:: Configuração do TEF ::."));

    auto* grupoImpressora = montarGrupoImpressora();
    auto* grupoTEF = montarGrupoTEF();
    btLerParametros = botaoJanela(this, QStringLiteral("btLerParametros"), QStringLiteral("Ler Parâmetros"));
    btSalvarParametros = botaoJanela(this, QStringLiteral("btSalvarParametros"), QStringLiteral("Salvar Parâmetros"));
    btFechar = botaoJanela(this, QStringLiteral("btFechar"), QStringLiteral("Fechar Janela [ESC]"));

    auto* grupoSaida = montarGrupoSaida();
    auto* grupoMensagens = montarGrupoMensagens();
    auto* menu = montarMenu();

    auto* esquerda = new QVBoxLayout;
    esquerda->addWidget(grupoImpressora);
    esquerda->addWidget(grupoTEF);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(btLerParametros);
    botoes->addWidget(btSalvarParametros);
    botoes->addWidget(btFechar);
    esquerda->addLayout(botoes);
    auto* direita = new QVBoxLayout;
    direita->addWidget(grupoSaida, 1);
    direita->addWidget(grupoMensagens, 1);
    // The settings column is taller than the smallest screen: it scrolls.
    auto* painelEsquerda = new QWidget(this);
    painelEsquerda->setLayout(esquerda);
    auto* corpo = new QHBoxLayout(this);
    corpo->setMenuBar(menu);
    corpo->addWidget(areaRolavel(painelEsquerda, this));
    corpo->addLayout(direita, 1);

    ligarBotoes();
    // Only the close button leaves this window.
    atalho(Qt::Key_Escape, [] {});

    // The settings are read before the port list is filled: preencherPortas keeps whatever port
    // text it finds, so the stored port survives the filling.
    LerConfiguracao();
    preencherPortas();
}

QGroupBox* TformTefConfig::montarGrupoImpressora()
{
    auto* grupoImpressora = new QGroupBox(QStringLiteral("Impressora"), this);
    cbxModelo = new QComboBox(grupoImpressora);
    cbxModelo->setObjectName(QStringLiteral("cbxModelo"));
    // The position in this list is what gets stored as impressora.modelo, so a change in the order
    // of the models changes the meaning of settings already saved. The same holds for the code
    // pages below.
    cbxModelo->addItems(modelosImpressoraPos());
    cbxPorta = new QComboBox(grupoImpressora);
    cbxPorta->setObjectName(QStringLiteral("cbxPorta"));
    // Editable, so that a port missing from the list can be typed or loaded: on a fixed list
    // setCurrentText ignores a text it cannot find.
    cbxPorta->setEditable(true);
    btProcurar = botaoJanela(grupoImpressora, QStringLiteral("btProcurar"), QStringLiteral("..."));
    btSerial = botaoJanela(grupoImpressora, QStringLiteral("btSerial"), QStringLiteral("Serial"));
    cbxPagCodigo = new QComboBox(grupoImpressora);
    cbxPagCodigo->setObjectName(QStringLiteral("cbxPagCodigo"));
    cbxPagCodigo->addItems(paginasCodigoPos());
    // At least one column is required, while the two spacing boxes below accept 0.
    seColunas = numero(grupoImpressora, "seColunas", 1, 999);
    seEspLinhas = numero(grupoImpressora, "seEspLinhas", 0, 255);
    seLinhasPular = numero(grupoImpressora, "seLinhasPular", 0, 255);
    btTestarPosPrinter = botaoJanela(grupoImpressora, QStringLiteral("btTestarPosPrinter"), QStringLiteral("Testar Impressora"));
    btAdministrativo = botaoJanela(grupoImpressora, QStringLiteral("btAdministrativo"), QStringLiteral("Administrativo"));
    auto* fi = new QFormLayout(grupoImpressora);
    fi->addRow(QStringLiteral("Modelo"), cbxModelo);
    auto* linhaPorta = new QHBoxLayout;
    linhaPorta->addWidget(cbxPorta, 1);
    linhaPorta->addWidget(btProcurar);
    linhaPorta->addWidget(btSerial);
    fi->addRow(QStringLiteral("Porta"), linhaPorta);
    fi->addRow(QStringLiteral("Pág.Código"), cbxPagCodigo);
    lbAvisoPagCodigo = new QLabel(grupoImpressora);
    lbAvisoPagCodigo->setObjectName(QStringLiteral("lbAvisoPagCodigo"));
    lbAvisoPagCodigo->setWordWrap(true);
    lbAvisoPagCodigo->setStyleSheet(QStringLiteral("color: #b00000;"));
    lbAvisoPagCodigo->hide();
    fi->addRow(lbAvisoPagCodigo);
    // The warning depends on the model and the code page together, so a change in either box works
    // it out again from both. Connecting after the lists are filled keeps the filling itself from
    // firing it.
    for (QComboBox* b : {cbxModelo, cbxPagCodigo})
        connect(b, &QComboBox::currentIndexChanged, this, [this] {
            ConfigImpressoraPos c;
            // An empty selection has index -1; it is taken as 0, just as configuracao does, so the
            // warning judges the same pair that would be saved.
            c.modelo = qMax(0, cbxModelo->currentIndex());
            c.paginaCodigo = qMax(0, cbxPagCodigo->currentIndex());
            lbAvisoPagCodigo->setText(avisoPaginaCodigoPos(c));
            lbAvisoPagCodigo->setVisible(!lbAvisoPagCodigo->text().isEmpty());
        });
    fi->addRow(QStringLiteral("Colunas"), seColunas);
    fi->addRow(QStringLiteral("Espaços entre linhas"), seEspLinhas);
    fi->addRow(QStringLiteral("Linhas à pular"), seLinhasPular);
    fi->addRow(btTestarPosPrinter, btAdministrativo);
    return grupoImpressora;
}

QGroupBox* TformTefConfig::montarGrupoTEF()
{
    auto* grupoTEF = new QGroupBox(QStringLiteral("TEF"), this);
    cbxGP = new QComboBox(grupoTEF);
    cbxGP->setObjectName(QStringLiteral("cbxGP"));
    // With a single entry, index 0 is the one valid stored value. Any other number leaves the box
    // without a selection, and configuracao then reads it back as 0.
    cbxGP->addItem(QStringLiteral("gpPayGO"));
    edLog = controleNomeado<QLineEdit>(grupoTEF, "edLog");
    // Both limits are whole numbers: up to 20 cards, and up to 100000 for the change.
    seMaxCartoes = numero(grupoTEF, "seMaxCartoes", 0, 20);
    seTrocoMaximo = numero(grupoTEF, "seTrocoMaximo", 0, 100000);
    cbImprimirViaReduzida = caixaSelecao(grupoTEF, QStringLiteral("cbImprimirViaReduzida"), QStringLiteral("Imprimir Via Reduzida"));
    cbMultiplosCartoes = caixaSelecao(grupoTEF, QStringLiteral("cbMultiplosCartoes"), QStringLiteral("Multiplos Cartões"));
    cbConfirmarAntesComprovantes =
        caixaSelecao(grupoTEF, QStringLiteral("cbConfirmarAntesComprovantes"), QStringLiteral("Confirmar Antes Comprovantes"));
    cbxQRCode = new QComboBox(grupoTEF);
    cbxQRCode->setObjectName(QStringLiteral("cbxQRCode"));
    // The position is stored as qrCode, from 0 for "Não Suportado" to 4 for "Imprimir"; "Exibir na
    // Tela" is 3. New choices belong at the end, or saved numbers would point at another text.
    cbxQRCode->addItems({QStringLiteral("Não Suportado"), QStringLiteral("Auto"), QStringLiteral("Exibir no PinPad"),
                         QStringLiteral("Exibir na Tela"), QStringLiteral("Imprimir")});
    cbSuportaDesconto = caixaSelecao(grupoTEF, QStringLiteral("cbSuportaDesconto"), QStringLiteral("Suporta Desconto"));
    cbSuportaSaque = caixaSelecao(grupoTEF, QStringLiteral("cbSuportaSaque"), QStringLiteral("Suporta Saque"));
    cbSuportaReajusteValor = caixaSelecao(grupoTEF, QStringLiteral("cbSuportaReajusteValor"), QStringLiteral("Suporta Reajuste Valor"));
    edPastaRequisicao = controleNomeado<QLineEdit>(grupoTEF, "edPastaRequisicao");
    edPastaResposta = controleNomeado<QLineEdit>(grupoTEF, "edPastaResposta");
    btTestarTEF = botaoJanela(grupoTEF, QStringLiteral("btTestarTEF"), QStringLiteral("Testar TEF"));
    auto* grupoAplicacao = new QGroupBox(QStringLiteral("Software House e Aplicação"), grupoTEF);
    edRazaoSocial = controleNomeado<QLineEdit>(grupoAplicacao, "edRazaoSocial");
    edRegistro = controleNomeado<QLineEdit>(grupoAplicacao, "edRegistro");
    edAplicacaoNome = controleNomeado<QLineEdit>(grupoAplicacao, "edAplicacaoNome");
    edAplicacaoVersao = controleNomeado<QLineEdit>(grupoAplicacao, "edAplicacaoVersao");
    auto* fa = new QFormLayout(grupoAplicacao);
    fa->addRow(QStringLiteral("Razão Social"), edRazaoSocial);
    fa->addRow(QStringLiteral("Registro"), edRegistro);
    fa->addRow(QStringLiteral("Nome Aplicação"), edAplicacaoNome);
    fa->addRow(QStringLiteral("Versão"), edAplicacaoVersao);
    auto* ft = new QFormLayout(grupoTEF);
    ft->addRow(QStringLiteral("Gerenciador TEF"), cbxGP);
    ft->addRow(QStringLiteral("Arq.Log:"), edLog);
    ft->addRow(QStringLiteral("Máx.Cartões"), seMaxCartoes);
    ft->addRow(QStringLiteral("Troco Máximo"), seTrocoMaximo);
    ft->addRow(QStringLiteral("QRCode"), cbxQRCode);
    ft->addRow(QStringLiteral("Pasta de Requisições"), edPastaRequisicao);
    ft->addRow(QStringLiteral("Pasta de Respostas"), edPastaResposta);
    for (QCheckBox* c : {cbImprimirViaReduzida, cbMultiplosCartoes, cbConfirmarAntesComprovantes, cbSuportaDesconto,
                         cbSuportaSaque, cbSuportaReajusteValor})
        ft->addRow(c);
    ft->addRow(grupoAplicacao);
    ft->addRow(btTestarTEF);
    return grupoTEF;
}

QGroupBox* TformTefConfig::montarGrupoSaida()
{
    auto* grupoSaida = new QGroupBox(QStringLiteral("Saída de Impressão"), this);
    mImpressao = new QPlainTextEdit(grupoSaida);
    mImpressao->setObjectName(QStringLiteral("mImpressao"));
    mImpressao->setFont(QFont(QStringLiteral("Monospace")));
    btImprimir = botaoJanela(grupoSaida, QStringLiteral("btImprimir"), QStringLiteral("Imprimir"));
    btLimpar = botaoJanela(grupoSaida, QStringLiteral("btLimpar"), QStringLiteral("Limpar"));
    cbEnviarImpressora = caixaSelecao(grupoSaida, QStringLiteral("cbEnviarImpressora"), QStringLiteral("Enviar Impressora"));
    // This box is not part of ConfiguracaoTEF: it starts ticked for each new window, and reading
    // or saving the settings leaves it alone.
    cbEnviarImpressora->setChecked(true);
    auto* ls = new QVBoxLayout(grupoSaida);
    ls->addWidget(mImpressao);
    auto* lb = new QHBoxLayout;
    lb->addWidget(btImprimir);
    lb->addWidget(btLimpar);
    lb->addWidget(cbEnviarImpressora);
    ls->addLayout(lb);
    return grupoSaida;
}

QGroupBox* TformTefConfig::montarGrupoMensagens()
{
    auto* grupoMensagens = new QGroupBox(QStringLiteral("MENSAGENS / SAÍDA"), this);
    btOperacoes = botaoJanela(grupoMensagens, QStringLiteral("btOperacoes"), QStringLiteral("Operaçoes"));
    pMensagem = controleNomeado<QGroupBox>(grupoMensagens, "pMensagem");
    lMensagemOperador = controleNomeado<QLabel>(pMensagem, "lMensagemOperador");
    lMensagemCliente = controleNomeado<QLabel>(pMensagem, "lMensagemCliente");
    auto* lm = new QFormLayout(pMensagem);
    lm->addRow(QStringLiteral("Mensagem Operador"), lMensagemOperador);
    lm->addRow(QStringLiteral("Mensagem Cliente"), lMensagemCliente);
    // Hidden until MensagemTEF has a text to show.
    pMensagem->hide();
    mLog = new QPlainTextEdit(grupoMensagens);
    mLog->setObjectName(QStringLiteral("mLog"));
    // Read-only for the operator; appendPlainText still adds lines from code.
    mLog->setReadOnly(true);
    auto* lg = new QVBoxLayout(grupoMensagens);
    lg->addWidget(btOperacoes);
    lg->addWidget(pMensagem);
    lg->addWidget(mLog);
    return grupoMensagens;
}

QMenuBar* TformTefConfig::montarMenu()
{
    auto* menu = new QMenuBar(this);
    QAction* formas = menu->addMenu(QStringLiteral("Configurações"))->addAction(QStringLiteral("Formas de Pagamento TEF..."));
    connect(formas, &QAction::triggered, this, [this] {
        // The editor can live on the stack because exec returns only when it is closed. The form
        // name must be set before that call, while the editor can still use it.
        TformConfigBotoesPagamentos editor(this);
        editor.formulario = QStringLiteral("formTefPagamento");
        editor.exec();
    });
    return menu;
}

void TformTefConfig::ligarBotoes()
{
    connect(btProcurar, &QPushButton::clicked, this, [this] { preencherPortas(); });
    connect(btSerial, &QPushButton::clicked, this, [this] {
        AdicionarLinhaLog(QStringLiteral("- btSerialClick"));
        TfrConfiguraSerial d(this);
        // The dialog starts from the port on screen, saved or not. The serial parameters have no
        // control of their own, so they travel in the dynamic property "parametrosSerial", which
        // mostrar also fills and configuracao reads.
        d.definirPorta(cbxPorta->currentText());
        d.definirParametros(property("parametrosSerial").toString());
        // Cancelling leaves both the port and the parameters as they were. Accepting changes the
        // working copy only; the file waits for a save.
        if (d.exec() == QDialog::Accepted) {
            cbxPorta->setCurrentText(d.porta());
            setProperty("parametrosSerial", d.parametros());
        }
    });
    connect(btTestarPosPrinter, &QPushButton::clicked, this, [this] { btTestarPosPrinterClick(); });
    connect(btAdministrativo, &QPushButton::clicked, this, [this] { btAdministrativoClick(); });
    connect(btTestarTEF, &QPushButton::clicked, this, [this] { btTestarTEFClick(); });
    // Reading again throws away edits that were not saved.
    connect(btLerParametros, &QPushButton::clicked, this, [this] { LerConfiguracao(); });
    connect(btSalvarParametros, &QPushButton::clicked, this, [this] { GravarConfiguracao(); });
    connect(btFechar, &QPushButton::clicked, this, [this] { close(); });
    connect(btImprimir, &QPushButton::clicked, this, [this] { btImprimirClick(); });
    // Empties the print memo; the log memo keeps its lines.
    connect(btLimpar, &QPushButton::clicked, mImpressao, &QPlainTextEdit::clear);
    connect(btOperacoes, &QPushButton::clicked, this, [this] {
        mensagens().informar(QStringLiteral("Fechar essa janela que é configurações, e abrir a tela de vendas normal."));
        close();
    });
}

TformTefConfig::~TformTefConfig() = default;

// A spontaneous show event comes from the window system, for example when a minimised window is
// restored. Skipping those means the right is asked for when the program shows the window, not at
// each restore.
void TformTefConfig::showEvent(QShowEvent* e)
{
    TformDialogoBase::showEvent(e);
    // The window also lives hidden for the run (it answers the client's events); shown, it
    // offers the card's settings, which are the card settings' right's.
    if (!e->spontaneous()) exigirPermissao(Permissao::ConfigurarMaquininhas, true, this);
}

// The mirror of configuracao: a setting added to one must be added to the other. If it is missing
// here, the control keeps its old value and a later save writes that over the stored one.
void TformTefConfig::mostrar(const ConfiguracaoTEF& c)
{
    cbxModelo->setCurrentIndex(c.impressora.modelo);
    // Relies on cbxPorta being editable, since at construction the list is still empty.
    cbxPorta->setCurrentText(c.impressora.porta);
    cbxPagCodigo->setCurrentIndex(c.impressora.paginaCodigo);
    setProperty("parametrosSerial", c.impressora.parametrosSerial);
    seColunas->setValue(c.impressora.colunas);
    seEspLinhas->setValue(c.impressora.espacoLinhas);
    seLinhasPular->setValue(c.impressora.linhasEntreCupons);
    cbxGP->setCurrentIndex(c.gerenciador);
    edLog->setText(c.arquivoLog);
    seMaxCartoes->setValue(c.maxCartoes);
    seTrocoMaximo->setValue(c.trocoMaximo);
    cbImprimirViaReduzida->setChecked(c.imprimirViaReduzida);
    cbMultiplosCartoes->setChecked(c.multiplosCartoes);
    cbConfirmarAntesComprovantes->setChecked(c.confirmarAntesComprovantes);
    cbxQRCode->setCurrentIndex(c.qrCode);
    cbSuportaDesconto->setChecked(c.suportaDesconto);
    cbSuportaSaque->setChecked(c.suportaSaque);
    cbSuportaReajusteValor->setChecked(c.suportaReajusteValor);
    edPastaRequisicao->setText(c.pastaRequisicao);
    edPastaResposta->setText(c.pastaResposta);
    edRazaoSocial->setText(c.razaoSocial);
    edRegistro->setText(c.registro);
    edAplicacaoNome->setText(c.nomeAplicacao);
    edAplicacaoVersao->setText(c.versaoAplicacao);
}

// Reads the screen, not the file, so a print uses edits that are not yet saved. It starts from a
// fresh ConfiguracaoTEF, so a field not copied here goes out with its default value. The port, the
// log file and the folders are trimmed, because a stray space would make another name; the company
// and application texts are kept as typed.
ConfiguracaoTEF TformTefConfig::configuracao() const
{
    ConfiguracaoTEF c;
    // A box with no selection gives -1, which is stored as 0, the first entry; the other combo
    // boxes below are treated alike.
    c.impressora.modelo = qMax(0, cbxModelo->currentIndex());
    c.impressora.porta = cbxPorta->currentText().trimmed();
    c.impressora.paginaCodigo = qMax(0, cbxPagCodigo->currentIndex());
    c.impressora.parametrosSerial = property("parametrosSerial").toString();
    c.impressora.colunas = seColunas->value();
    c.impressora.espacoLinhas = seEspLinhas->value();
    c.impressora.linhasEntreCupons = seLinhasPular->value();
    c.gerenciador = qMax(0, cbxGP->currentIndex());
    c.arquivoLog = edLog->text().trimmed();
    c.maxCartoes = seMaxCartoes->value();
    c.trocoMaximo = seTrocoMaximo->value();
    c.imprimirViaReduzida = cbImprimirViaReduzida->isChecked();
    c.multiplosCartoes = cbMultiplosCartoes->isChecked();
    c.confirmarAntesComprovantes = cbConfirmarAntesComprovantes->isChecked();
    c.qrCode = qMax(0, cbxQRCode->currentIndex());
    c.suportaDesconto = cbSuportaDesconto->isChecked();
    c.suportaSaque = cbSuportaSaque->isChecked();
    c.suportaReajusteValor = cbSuportaReajusteValor->isChecked();
    c.pastaRequisicao = edPastaRequisicao->text().trimmed();
    c.pastaResposta = edPastaResposta->text().trimmed();
    c.razaoSocial = edRazaoSocial->text();
    c.registro = edRegistro->text();
    c.nomeAplicacao = edAplicacaoNome->text();
    c.versaoAplicacao = edAplicacaoVersao->text();
    return c;
}

// Lists the printers again without losing the chosen port.
void TformTefConfig::preencherPortas()
{
    // Must be taken before clear, which also empties the edit field, and put back after addItems,
    // which selects the first entry of an empty box. An empty port thus stays empty, and
    // AtivarPosPrinter can still report it, instead of the first printer being chosen unasked.
    const QString atual = cbxPorta->currentText();
    cbxPorta->clear();
    cbxPorta->addItems(portasImpressoraPos(listarImpressoras()));
    cbxPorta->setCurrentText(atual);
}

void TformTefConfig::LerConfiguracao()
{
    // Written before mostrar, so the line goes to the log file named until now and not to the one
    // about to be loaded.
    AdicionarLinhaLog(QStringLiteral("- LerConfiguracao"));
    mostrar(lerConfiguracaoTEF());
    // The service was built from the old settings. Dropping it makes servico build another on the
    // next call; a reference obtained from servico earlier must not be used after this.
    m_servico.reset();
}

// Stores what configuracao reads from the screen. On failure the running service is kept and the
// screen stays as it is; the operator sees a message only if a reason came back.
void TformTefConfig::GravarConfiguracao()
{
    AdicionarLinhaLog(QStringLiteral("- GravarConfiguracao"));
    QString erro;
    if (!gravarConfiguracaoTEF(configuracao(), &erro)) {
        if (!erro.isEmpty()) mensagens().erro(erro);
        return;
    }
    m_servico.reset();
}

// Clears the active mark without touching the device; AtivarPosPrinter sets it again once a port
// is known.
void TformTefConfig::ConfigurarPosPrinter()
{
    AdicionarLinhaLog(QStringLiteral("- ConfigurarPosPrinter"));
    m_impressoraAtiva = false;
}

// Checks only that a port is given, so a port of blanks fails. Nothing is sent to the printer: a
// wrong or unplugged one shows up later, in the result of imprimirPos.
bool TformTefConfig::AtivarPosPrinter()
{
    AdicionarLinhaLog(QStringLiteral("- AtivarPosPrinter"));
    ConfigurarPosPrinter();
    if (cbxPorta->currentText().trimmed().isEmpty()) {
        mensagens().erro(QStringLiteral("Falha ao ativar a Impressora\nPorta não definida"));
        return false;
    }
    m_impressoraAtiva = true;
    return true;
}

// Builds the service on the first call and hands out the same one until a read or a save drops it.
// It takes the settings as they are at that moment, so later edits on screen do not reach it. It
// also gets this window as its event receiver, which is why the window owns it.
ServicoTEF& TformTefConfig::servico()
{
    if (!m_servico) {
        m_servico = std::make_unique<ServicoTEF>(configuracao(), *this);
        // The window keeps drawing while the client works; the operator's clicks wait.
        m_servico->cliente().aoAguardar = [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
    }
    return *m_servico;
}

// The folders are made before ativar runs, because the client needs them in place. ErroTEF passes
// through to the caller, so whoever calls this directly has to catch it.
void TformTefConfig::AtivarTEF()
{
    AdicionarLinhaLog(QStringLiteral("- AtivarTEF"));
    AdicionarLinhaLog(QStringLiteral("- ConfigurarTEF"));
    // The client's folders are ours to make: it only writes into them.
    const ConfiguracaoTEF c = configuracao();
    // mkpath creates missing parents too and accepts a folder that already exists, so repeated
    // activations do no harm. An empty name is skipped.
    for (const QString& pasta : {c.pastaRequisicao, c.pastaResposta})
        if (!pasta.isEmpty()) QDir().mkpath(pasta);
    AdicionarLinhaLog(QStringLiteral("- TEF Configurado!"));
    servico().ativar();
    AdicionarLinhaLog(QStringLiteral("- TEF Ativo!"));
    // Reached only when ativar did not throw.
    tefAtivo = true;
}

// The result tells a caller whether the client answered, and the operator has already been told of
// a failure. Only ErroTEF is turned into false; other exceptions pass on.
bool TformTefConfig::btTestarTEFClick()
{
    // Its own button saves the boxes first; a payment screen activating the client uses the
    // settings as stored, which are no cashier's to rewrite.
    if (isVisible()) GravarConfiguracao();
    const QString gerenciador = cbxGP->currentText();
    AdicionarLinhaLog(QStringLiteral("- btTestarTEFClick: ") + gerenciador);
    try {
        AtivarTEF();
        AdicionarLinhaLog(QStringLiteral("TEF ") + gerenciador + QStringLiteral(" ATIVO"));
        return true;
    } catch (const ErroTEF& e) {
        mensagens().erro(QStringLiteral("Falha ao ativar TEF ") + gerenciador + QStringLiteral("\n") + e.mensagem());
        return false;
    }
}

// The right is checked before anything is saved. Saving then drops the old service, so the menu
// opens with the settings on screen. A false result without a text is passed over in silence.
void TformTefConfig::btAdministrativoClick()
{
    // The client's administrative menu undoes and reprints payments: it needs the right.
    if (!tefPodeAdministrar()) return;
    GravarConfiguracao();
    AtivarPosPrinter();
    QString erro;
    if (!servico().administrativo(&erro) && !erro.isEmpty()) mensagens().avisar(erro);
}

void TformTefConfig::btTestarPosPrinterClick()
{
    AdicionarLinhaLog(QStringLiteral("- btTestarPosPrinterClick"));
    if (!AtivarPosPrinter()) return;
    // Without this tick AdicionarLinhaImpressao would show the test text but refuse to print it.
    // The box stays ticked afterwards.
    cbEnviarImpressora->setChecked(true);
    QString erro;
    if (!AdicionarLinhaImpressao(textoTesteImpressoraPos(configuracao().impressora), &erro))
        mensagens().erro(QStringLiteral("Falha ao ativar a Impressora\n") + erro);
}

// Prints the whole memo, including what the operator typed into it. It calls imprimirPos directly:
// going through AdicionarLinhaImpressao would append the same text to the memo again and would
// obey the "Enviar Impressora" box.
void TformTefConfig::btImprimirClick()
{
    if (!AtivarPosPrinter()) return;
    QString erro;
    if (!imprimirPos(mImpressao->toPlainText(), configuracao().impressora, &erro))
        mensagens().erro(QStringLiteral("Falha ao imprimir\n") + erro);
}

// The memo gets the bare text; the file gets it with date and time in front. The file is opened
// and closed for each line, so a new name in edLog counts from the next line on. A file that
// cannot be opened is skipped without a message, since logging must not stop a payment.
void TformTefConfig::AdicionarLinhaLog(const QString& texto)
{
    mLog->appendPlainText(texto);
    // The lines name operations, amounts and NSUs only: answers and receipts never reach them.
    const QString arquivo = edLog->text().trimmed();
    if (arquivo.isEmpty()) return;
    QFile f(arquivo);
    if (f.open(QIODevice::Append | QIODevice::Text))
        f.write((QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss ")) + texto + QLatin1Char('\n')).toUtf8());
}

// The text enters the memo first, so it can be read, and printed again with btImprimir, even when
// printing fails. Sending switched off counts as a failure: a caller that needs a paper receipt
// must not take it as printed.
bool TformTefConfig::AdicionarLinhaImpressao(const QString& texto, QString* erro)
{
    mImpressao->appendPlainText(texto);
    if (!cbEnviarImpressora->isChecked()) {
        if (erro) *erro = QStringLiteral("O envio à impressora está desligado.");
        return false;
    }
    return imprimirPos(texto, configuracao().impressora, erro);
}

// An empty text means "no change" and leaves the earlier one standing. To clear a label the client
// sends blanks: with operador " " and cliente "", the operator label is set to a space, counts as
// blank and is hidden, while the customer label stays as it was.
void TformTefConfig::MensagemTEF(const QString& operador, const QString& cliente)
{
    if (!operador.isEmpty()) lMensagemOperador->setText(operador);
    if (!cliente.isEmpty()) lMensagemCliente->setText(cliente);
    const bool op = !lMensagemOperador->text().trimmed().isEmpty();
    const bool cl = !lMensagemCliente->text().trimmed().isEmpty();
    lMensagemOperador->setVisible(op);
    lMensagemCliente->setVisible(cl);
    // The box goes away only when both labels are blank.
    pMensagem->setVisible(op || cl);
    // Lets the new text be painted before the client's work goes on. User input is held back, so a
    // click cannot start another operation in the middle of this one.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    const QString juntas = (operador + cliente).trimmed();
    // Gets this call's texts, not the labels, joined without a separator: "A" and "B" arrive as
    // "AB". Blanks are not passed on, and the function may be unset, hence the test before the
    // call.
    if (!juntas.isEmpty() && aoMostrarMensagem) aoMostrarMensagem(juntas);
}

bool TformTefConfig::imprimirVia(int via, const QStringList& linhas, QString* erro)
{
    AdicionarLinhaLog(QStringLiteral("ACBrTEFD1ComandaECFImprimeVia: ") + QString::number(via));
    // The receipt goes out as one text, so its opening tags and the final cut tag stay with its
    // lines: lines A and B become "</zera>", "</linha_dupla>", A, B, "</corte_total>". The result
    // and the reason go back to the service unchanged.
    return AdicionarLinhaImpressao(QStringLiteral("</zera>\n</linha_dupla>\n") + linhas.join(QLatin1Char('\n')) +
                                       QStringLiteral("\n</corte_total>"),
                                   erro);
}

// Only records the confirmed transaction in the log. The two flags are written as -1 for yes and 0
// for no: a debit gives -1 and 0, and a payment that is neither gives 0 and 0.
void TformTefConfig::depoisConfirmar(const TransacaoTEF& t)
{
    AdicionarLinhaLog(QStringLiteral("- É Débito: %1, É Crédito: %2, Valor: %3")
                          .arg(t.modalidade == kTefDebito ? -1 : 0)
                          .arg(t.modalidade == kTefCredito ? -1 : 0)
                          .arg(floatParaMoeda(t.valor)));
    // One line for each field. QString::number ignores the system's language, so 12.5 is written
    // as 12.50 with a point, and an invalid date leaves just its label.
    for (const auto& [rotulo, valor] : QList<QPair<QString, QString>>{
             {"Rede: ", t.rede},
             {"NSU: ", t.nsu},
             {"ValorTotal: ", QString::number(t.valor, 'f', 2)},
             {"Autorização: ", t.autorizacao},
             {"Parcelas: ", QString::number(t.parcelas)},
             {"DataHoraTransacaoHost: ", t.dataHora.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"))},
             {"Finalização: ", t.finalizacao}})
        AdicionarLinhaLog(rotulo + valor);
    AdicionarLinhaLog(QStringLiteral("---"));
}

// Builds the service first if there is none, so it can be called before any activation.
int TformTefConfig::confirmarPendentes() { return servico().confirmarPendentes(); }

// Logged first, so the line is already there while the message is open.
void TformTefConfig::avisar(const QString& texto)
{
    AdicionarLinhaLog(texto);
    mensagens().avisar(texto);
}

TformTefConfig* formTefConfig(QWidget* pai)
{
    // Kept for the run, whoever asked first: a payment screen that made it must not take it
    // along when it closes.
    (void)pai;
    // QPointer turns null when the window is destroyed, so a later call would make a new one
    // instead of returning a dead pointer.
    static QPointer<TformTefConfig> janela;
    if (!janela) {
        janela = new TformTefConfig(nullptr);
        // With no parent, nothing else deletes the window. Doing it as the application quits
        // destroys it while the application object still exists, which widgets need.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, janela, &QObject::deleteLater);
    }
    return janela;
}
