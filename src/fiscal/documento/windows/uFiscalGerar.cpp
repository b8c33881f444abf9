/*
 * Prepares and emits the invoice of a sale. The preparation functions have the operator choose a
 * fiscal operation and stop at the first check that fails; emitirNotaDoComercio() then marks the
 * sale and runs the window. Once shown, the window creates an EmissaoFiscal from a short timer,
 * and that object does the work: its signals feed the log, the buttons and the closing, while the
 * buttons call back into it. The sale's stored access key, not the dialog result, decides whether
 * the emission succeeded.
 */
#include "fiscal/documento/windows/uFiscalGerar.h"

#include "core/access/funcaoPermissoes.h"
#include "core/data/funcaoCarimbo.h"
#include "core/data/conexao/uBanco.h"
#include "core/mensagens.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/startup/funcaoVersaoExe.h"
#include "core/text/funcaoCNPJCPF.h"
#include "core/text/funcaoSoNumeros.h"
#include "core/windows/base/campos/camposFormulario.h"
#include "core/windows/base/acoesControle.h"
#include "core/windows/base/controlesJanela.h"
#include "fiscal/documento/pendenciasFiscais.h"
#include "fiscal/documento/prerequisitosEmissao.h"
#include "fiscal/documento/regrasDialogosEmissao.h"
#include "fiscal/emissor/funcaoIniciarACBRMonitor.h"
#include "fiscal/documento/windows/fecharJanelaPeloTitulo.h"
#include "fiscal/emissor/windows/uACBRMonitorDownload.h"
#include "fiscal/documento/windows/uEscolherBandeira.h"
#include "fiscal/documento/windows/uFiscalCPFNaNota.h"
#include "fiscal/documento/windows/uFiscalChaveReferencia.h"
#include "fiscal/documento/windows/uFiscalDadosAdicionais.h"
#include "fiscal/cadastros/windows/uOperacoesFiscaisPesquisa.h"
#include "registers/itens/windows/uItensFormulario.h"
#include "registers/pessoas/windows/uPessoasFormulario.h"

#include <QComboBox>
#include <QPointer>
#include <QShowEvent>
#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

TformFiscalGerar::TformFiscalGerar(QWidget* pai)
    : TformDialogoBase(QStringLiteral("formFiscalGerar"), pai,
                       Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral(".:: Geração de NF-e / NFC-e ::."));
    resize(760, 460);
    log = new QPlainTextEdit(this);
    log->setObjectName(QStringLiteral("log"));
    log->setReadOnly(true);
    // A click (or double click) on the log lets the operator edit it, to copy or annotate.
    liberarEdicaoAoClicar(log, true);
    log->setStyleSheet(QStringLiteral("QPlainTextEdit { background: navy; color: yellow; font-family: 'Courier New', monospace; "
                                      "font-weight: bold; }"));
    btnFecharJanela = new QPushButton(QStringLiteral("Fechar Janela [ESC]"), this);
    btnFecharJanela->setObjectName(QStringLiteral("btnFecharJanela"));
    btnGerarXML = new QPushButton(QStringLiteral("Gerar XML"), this);
    btnGerarXML->setObjectName(QStringLiteral("btnGerarXML"));
    btnEnviarXML = new QPushButton(QStringLiteral("Enviar XML"), this);
    btnEnviarXML->setObjectName(QStringLiteral("btnEnviarXML"));
    btnEnviarXML->setEnabled(false);
    btmImprimirDANFE = new QPushButton(QStringLiteral("Imprimir NFC-e"), this);
    btmImprimirDANFE->setObjectName(QStringLiteral("btmImprimirDANFE"));
    Label1 = new QLabel(QStringLiteral("<a href=\"#\">Ver XML</a>"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    // In a QDialog an auto-default button is pressed by Enter, which could start a step or close
    // the window by accident.
    for (QPushButton* b : {btnFecharJanela, btnGerarXML, btnEnviarXML, btmImprimirDANFE}) b->setAutoDefault(false);

    auto* raiz = new QVBoxLayout(this);
    raiz->addWidget(log, 1);
    auto* linha = new QHBoxLayout;
    linha->addWidget(btnFecharJanela);
    linha->addStretch(1);
    linha->addWidget(Label1);
    linha->addWidget(btnGerarXML);
    linha->addWidget(btnEnviarXML);
    linha->addWidget(btmImprimirDANFE);
    raiz->addLayout(linha);

    // The emission starts from the event loop 100 ms after the show, not inside showEvent(), so
    // the window can appear first.
    Timer1 = new QTimer(this);
    Timer1->setSingleShot(true);
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, &TformFiscalGerar::Timer1Timer);
    TimerLiberaTela = new QTimer(this);
    TimerLiberaTela->setInterval(60000);
    // Repeats each minute for as long as the window lives. Until Timer1Timer() has run there is no
    // emission, hence the null test here and in the button handlers.
    connect(TimerLiberaTela, &QTimer::timeout, this, [this] {
        if (m_emissao) m_emissao->liberar();
    });
    TimerLiberaTela->start();

    connect(btnFecharJanela, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnGerarXML, &QPushButton::clicked, this, [this] {
        if (m_emissao) m_emissao->gerar();
    });
    connect(btnEnviarXML, &QPushButton::clicked, this, [this] {
        if (m_emissao) m_emissao->enviar();
    });
    connect(btmImprimirDANFE, &QPushButton::clicked, this, [this] {
        if (m_emissao) m_emissao->imprimir();
    });
    connect(Label1, &QLabel::linkActivated, this, [this] { verXML(); });
    atalho(QKeySequence(Qt::Key_Escape), [this] { reject(); });
}

// m_emissao is a member, so it is destroyed before the base class deletes the child widgets its
// signals write to.
TformFiscalGerar::~TformFiscalGerar() = default;

void TformFiscalGerar::showEvent(QShowEvent* e)
{
    TformDialogoBase::showEvent(e);
    // An existing emission means the window was already shown once; showing it again must neither
    // clear the log nor start a second emission.
    if (e->spontaneous() || m_emissao) return;
    // The button names the document this window issues.
    btmImprimirDANFE->setText(modelonfe == 55 ? QStringLiteral("Imprimir NF-e") : QStringLiteral("Imprimir NFC-e"));
    log->setPlainText(QStringLiteral("Log de informações..."));
    Timer1->start();
}

void TformFiscalGerar::Timer1Timer()
{
    Timer1->stop();
    // Works on a copy: only the hooks the opener left empty are filled in, and opcoes itself stays
    // as it was set.
    OpcoesEmissaoFiscal o = opcoes;
    // The hooks are stored in the emission's options, so they hold a guarded pointer: if the
    // window were gone, a dialog would get a null parent rather than a dangling one.
    QPointer<TformFiscalGerar> eu(this);
    if (!o.perguntarCPF)
        o.perguntarCPF = [eu]() -> QString {
            TformFiscalCPFNaNota d(eu);
            // The dialog result is not consulted; the text is the answer, and an empty one means
            // no document on the receipt.
            d.exec();
            return caracteresDocumento(d.edCPFNOTA->text());
        };
    if (!o.dialogos.dadosAdicionais)
        o.dialogos.dadosAdicionais = [eu](QString& fisco, QString& cpl) {
            TformFiscalDadosAdicionais d(eu);
            d.informacoesFisco = fisco;
            d.informacoesComplementares = cpl;
            d.exec();
            // Tested before the copies back, so a cancel leaves the caller's two strings
            // untouched. After Esc the members still hold what was put in above, and the emission
            // goes on with the same texts.
            if (d.cancelado) return false;
            fisco = d.informacoesFisco;
            cpl = d.informacoesComplementares;
            return true;
        };
    if (!o.dialogos.escolherBandeira)
        o.dialogos.escolherBandeira = [eu](double valor, const QString& detalhe, const QString& lancamentoId) {
            TformEscolherBandeira d(eu);
            d.valor = valor;
            d.bandeira = detalhe;
            // The chosen brand is written into the entry, so the next try does not ask again.
            d.lancamentoId = lancamentoId;
            d.exec();
            // The code comes from whatever the combo shows at the end, however the dialog was
            // closed, since it may also close by itself.
            return codigoBandeira(d.tBand->currentText());
        };
    if (!o.dialogos.chaveReferencia)
        o.dialogos.chaveReferencia = [eu]() -> QString {
            TformFiscalChaveReferencia d(eu);
            // Here the result does count: a key typed but not confirmed is dropped and an empty
            // string is returned.
            return d.exec() == QDialog::Accepted ? d.chaveReferencia->text() : QString();
        };
    // The previews are windows titled "Pré-visualização": closed twice, as two may be open.
    if (!o.fecharPrevias)
        o.fecharPrevias = [] {
            funcaoFecharJanelaPeloTitulo(QStringLiteral("Pré-visualização"));
            funcaoFecharJanelaPeloTitulo(QStringLiteral("Pré-visualização"));
        };
    // The sale and the model are handed over at this point, so comercioid and modelonfe must be
    // set before the window is shown; later changes to opcoes do not reach the copy used here.
    m_emissao = std::make_unique<EmissaoFiscal>(comercioid, modelonfe, o);
    // The signals are connected before iniciar(), otherwise log lines and button changes emitted
    // during the start would be lost.
    connect(m_emissao.get(), &EmissaoFiscal::linhaLog, this, [this](const QString& l) { log->appendPlainText(l); });
    connect(m_emissao.get(), &EmissaoFiscal::mudou, this, &TformFiscalGerar::atualizarBotoes);
    // A close the emission asks for takes effect once the GUI thread is back in the loop.
    connect(m_emissao.get(), &EmissaoFiscal::fecharSolicitado, this, [this] { accept(); }, Qt::QueuedConnection);
    m_emissao->iniciar();
    setWindowTitle((modelonfe == 65 ? QStringLiteral(".:: Geração de NFC-e ") : QStringLiteral(".:: Geração de NF-e ")) +
                   QString::number(modelonfe) + QStringLiteral(" | v") + obterVersaoExe() + QStringLiteral(" | Build: ") +
                   dataBuildTexto() + QStringLiteral(" ::."));
}

void TformFiscalGerar::atualizarBotoes()
{
    if (!m_emissao) return;
    // A running task disables all three buttons, whatever the emission says about each step; once
    // it ends, each button follows its own condition.
    const bool livre = !m_emissao->tarefaAtiva();
    btnGerarXML->setEnabled(livre && m_emissao->gerarHabilitado());
    btnEnviarXML->setEnabled(livre && m_emissao->enviarHabilitado());
    btmImprimirDANFE->setEnabled(livre && m_emissao->imprimirHabilitado());
}

// QDialog sends accept(), reject(), Esc and the title bar's close through done(), so this one test
// guards them all. A refused call leaves exec() running, and that includes a close requested by
// the emission itself.
void TformFiscalGerar::done(int resultado)
{
    // Refused silently while a wait runs or the emission holds the window.
    if (m_emissao && !m_emissao->podeFechar()) return;
    TformDialogoBase::done(resultado);
}

void TformFiscalGerar::verXML()
{
    if (!m_emissao) return;
    const QString xml = m_emissao->caminhoXML();
    // The path may be set before the file exists, or the file may have been removed; the link then
    // does nothing.
    if (!xml.isEmpty() && QFileInfo::exists(xml)) QDesktopServices::openUrl(QUrl::fromLocalFile(xml));
}

namespace {
void abrirItem(QWidget* pai, const QString& itemid)
{
    TformItensFormulario f(pai);
    f.id = itemid;
    f.exec();
}

// Shows the failure and opens what mends it; false when there was one.
bool mostrarFalha(QWidget* pai, const FalhaPrerequisito& f)
{
    if (f.ok()) return true;
    mensagens().avisar(f.mensagem);
    using C = FalhaPrerequisito::Correcao;
    if (f.correcao == C::Item && !f.id.isEmpty()) abrirItem(pai, f.id);
    if (f.correcao == C::Instalador) {
        TformACBRMonitorDownload d(pai);
        d.exec();
    }
    // False even after the correction window was used: the operator has to start the emission
    // again, which repeats the checks.
    return false;
}

// Lets the operator pick a fiscal operation among those for the document kind and the sale's type.
// An empty string means none was picked, and both callers then stop.
QString escolherOperacao(QWidget* pai, bool nfce, int tipo)
{
    return escolherNaPesquisa<TformOperacoesFiscaisPesquisa>(pai, [nfce, tipo](TformOperacoesFiscaisPesquisa& p) {
        if (nfce) p.nfce = 1;
        else p.nfe = 1;
        p.comerciotipo = tipo;
    });
}

bool funcaoGerarNFCe(QWidget* pai, const QString& comercioid)
{
    const QSqlDatabase db = formBanco().Banco();
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT \"tipo\" FROM \"comercios\" WHERE \"id\" = ?"));
    q.addBindValue(comercioid);
    // A failed query or a missing sale ends without a message.
    if (!q.exec() || !q.next()) return false;
    const int tipo = q.value(0).toInt();
    if (tipo != kTipoComercioNFCe) {
        mensagens().avisar(QStringLiteral("Não permitido neste tipo de negociação."));
        return false;
    }
    const QString operacao = escolherOperacao(pai, true, tipo);
    if (operacao.isEmpty()) {
        mensagens().avisar(QStringLiteral("Para emitir a NFe você deve escolher pelo menos 1 operação fiscal!"));
        return false;
    }
    return mostrarFalha(pai, verificarPrerequisitosNFCe(db, comercioid, operacao));
}

// Runs the NF-e checks from the operation to the products, stopping at the first failure with its
// message. Only an incomplete recipient can be mended on the way without starting over.
bool prepararNFe(QWidget* pai, const QString& comercioid)
{
    QSqlDatabase db = formBanco().Banco();
    QSqlQuery q(db);
    // MAX reduces the customer's active addresses to one state: with MG and SP it gives SP, and
    // with no active address it gives NULL, read below as an empty string.
    q.prepare(QStringLiteral("SELECT c.\"tipo\", c.\"pessoaid\", (SELECT MAX(e.\"uf\") FROM \"enderecos\" e WHERE e.\"origemid\" = "
                             "c.\"pessoaid\" AND e.\"status\" = 1) FROM \"comercios\" c WHERE c.\"id\" = ?"));
    q.addBindValue(comercioid);
    if (!q.exec() || !q.next()) return false;
    const int tipo = q.value(0).toInt();
    const QString pessoa = q.value(1).toString();
    const QString uf = q.value(2).toString();
    // The values are already copied out, so the statement is released before the search window
    // opens and the sale is updated.
    q.finish();
    const QString operacao = escolherOperacao(pai, false, tipo);
    if (operacao.isEmpty()) {
        mensagens().avisar(QStringLiteral("Para emitir a NFe você deve escolher pelo menos 1 operação fiscal!"));
        return false;
    }
    QString erro;
    // The operation is stored before the checks below, and nothing here takes it back: when one of
    // them fails, the sale keeps the chosen operation.
    if (!atualizarLinha(db, QStringLiteral("comercios"), comercioid, {{"operacaoid", operacao}}, &erro)) {
        mensagens().erro(QStringLiteral("Erro: #2794: ") + erro + QStringLiteral("\r\rPersistindo o erro entre em contato com o suporte."));
        return false;
    }
    if (!mostrarFalha(pai, funcaoValidarDestinoAutomatico(db, operacao, uf, pessoa))) return false;
    QString mensagem;
    if (!funcaoValidarOperacao(db, destinoInterno(uf), comercioid, operacao, &mensagem)) {
        mensagens().avisar(mensagem);
        return false;
    }
    FalhaPrerequisito destinatario = funcaoValidarDestinatario(db, pessoa);
    if (!destinatario.ok()) {
        mensagens().avisar(destinatario.mensagem);
        // Failures that the person form cannot mend end here, after the message.
        if (destinatario.correcao != FalhaPrerequisito::Correcao::Pessoa) return false;
        // The operator may complete the person at once; the checks then run again silently.
        if (!verificarPermissao(Permissao::EditarPessoas, true)) return false;
        TformPessoasFormulario f(pai);
        f.id = pessoa;
        f.exec();
        // What the form returned does not matter; the recipient is read and checked again, so
        // closing it without completing the data still stops the emission.
        if (!funcaoValidarDestinatario(db, pessoa).ok()) return false;
    }
    if (!emitenteCadastrado()) {
        mensagens().avisar(QStringLiteral("Antes de Emitir Nota Fiscal você deve fazer o Cadastro do Emitente.\r\rMenu Ferramentas "
                                          "-> Configurações Fiscais -> Cadastro do Emitente"));
        return false;
    }
    if (!emissorInstalado()) {
        // The failure is built by hand so that mostrarFalha() gives the message and opens the
        // installer window; the id stays empty because no record is involved.
        mostrarFalha(pai, {QStringLiteral("O Emissor Fiscal ainda não está instalado nesse computador.\r\rFaça o Download e "
                                          "Instalação do Emissor Fiscal!"),
                           FalhaPrerequisito::Correcao::Instalador, {}});
        return false;
    }
    // The tax-benefit check runs only when the products pass, so the operator gets one message at
    // a time.
    return mostrarFalha(pai, funcaoValidarProdutos(db, comercioid)) && mostrarFalha(pai, funcaoValidarBeneficioFiscal(db, comercioid));
}
}

bool prepararNotaDoComercio(QWidget* pai, const QString& comercioid, int modelo)
{
    // Any model other than 65 takes the NF-e path.
    return modelo == 65 ? funcaoGerarNFCe(pai, comercioid) : prepararNFe(pai, comercioid);
}

bool emitirNotaDoComercio(QWidget* pai, const QString& comercioid, int modelo)
{
    const QSqlDatabase db = formBanco().Banco();
    // Without its mark an interrupted emission would leave the sale with nothing that says so.
    QString erro;
    if (!marcarNotaPendente(db, comercioid, modelo, {}, &erro)) {
        mensagens().erro(comDetalheTecnico(QStringLiteral("Não foi possível registrar a nota fiscal pendente da venda: a nota "
                                                          "não foi emitida."),
                                           erro));
        return false;
    }
    {
        // The inner scope destroys the window, and its emission with it, before the sale is read
        // again.
        TformFiscalGerar f(pai);
        f.comercioid = comercioid;
        f.modelonfe = modelo;
        f.exec();
    }
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT \"chavenfe\" FROM \"comercios\" WHERE \"id\" = ?"));
    q.addBindValue(comercioid);
    // The database is asked because a window closed by the operator may still have issued the
    // invoice. A key made only of blanks counts as none.
    return q.exec() && q.next() && !q.value(0).toString().trimmed().isEmpty();
}
