/*
 * Lets the operator browse the issuer's XML archive and act on the selected document. Choosing a
 * folder in the tree fills the file list, and choosing a file reads its summary into the fields,
 * the key and the cancelled mark that the actions rely on. Printing and PDF creation wait for the
 * emitter on a worker thread and return to the interface thread to report. While one of them
 * waits, a shared flag blocks further emitter actions. Cancelling takes one of two paths,
 * depending on whether a sale is linked to the document.
 */
#include "fiscal/arquivo/windows/uFiscalExplorarNotas.h"

#include "core/access/funcaoPermissoes.h"
#include "core/data/conexao/uBanco.h"
#include "finance/ganchosFinanceiro.h"
#include "core/mensagens.h"
#include "core/settings/funcaoConfigINI.h"
#include "core/text/formato/funcaoMoeda.h"
#include "core/windows/base/acoesControle.h"
#include "core/windows/base/controlesJanela.h"
#include "fiscal/arquivo/funcaoGerarRelatorioXMLs.h"
#include "fiscal/arquivo/notaXML.h"
#include "fiscal/emissor/arquivosEmissor.h"
#include "fiscal/emissor/comandosEmissor.h"
#include "fiscal/emissor/esperasEmissor.h"
#include "fiscal/emissor/filaEmissor.h"
#include "fiscal/emissor/funcaoIniciarACBRMonitor.h"
#include "fiscal/documento/windows/fecharJanelaPeloTitulo.h"
#include "fiscal/documento/pendenciasFiscais.h"
#include "fiscal/eventos/windows/uCancelarNF.h"
#include "fiscal/documento/windows/uFiscalGerar.h"
#include "fiscal/eventos/windows/uCartaCorrecao.h"
#include "fiscal/arquivo/windows/uFiscalSalvarXMLs.h"

#include <QApplication>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {
// The tree and the list show bare names; the full path of each item is kept under this role.
constexpr int kCaminho = Qt::UserRole;

QLineEdit* somenteLeitura(QWidget* pai, const char* nome)
{
    auto* e = new QLineEdit(pai);
    e->setObjectName(QLatin1String(nome));
    e->setReadOnly(true);
    return e;
}
}

// Only builds the widgets and reads the settings. The tree is filled in showEvent, once permission
// and setup have been checked.
TformFiscalExplorarNotas::TformFiscalExplorarNotas(QWidget* pai)
    : TformDialogoBase(QStringLiteral("formFiscalExplorarNotas"), pai)
{
    DIRETORIO_XMLS = pastasEmissor().arquivos;
    CNPJ_EMITENTE = lerINIString(QStringLiteral("Emitente"), QStringLiteral("CNPJCPF"), QLatin1String(kArquivoEmitente), QString());

    DirectoryListBox1 = new QTreeWidget(this);
    DirectoryListBox1->setObjectName(QStringLiteral("DirectoryListBox1"));
    DirectoryListBox1->setHeaderHidden(true);
    FileListBox1 = new QListWidget(this);
    FileListBox1->setObjectName(QStringLiteral("FileListBox1"));
    // Stays hidden until a chosen folder holds at least one XML file.
    FileListBox1->setVisible(false);
    edDir = new QLabel(this);
    edDir->setObjectName(QStringLiteral("edDir"));
    aoDuploClique(edDir, [this] {
        abrirPastaNoExplorer();
        return false;
    });
    auto* info = new QGroupBox(QStringLiteral("Informações:"), this);
    edDestinatario = somenteLeitura(info, "edDestinatario");
    edNumeroNF = somenteLeitura(info, "edNumeroNF");
    edValorTotal = somenteLeitura(info, "edValorTotal");
    edMotivo = somenteLeitura(info, "edMotivo");
    auto* fi = new QFormLayout(info);
    fi->addRow(QStringLiteral("Destinatário:"), edDestinatario);
    fi->addRow(QStringLiteral("Número"), edNumeroNF);
    fi->addRow(QStringLiteral("Total"), edValorTotal);
    fi->addRow(QStringLiteral("Status:"), edMotivo);

    // Each button is tied to a member function without arguments, and its object name is set apart
    // from its caption.
    auto botao = [&](const char* nome, const QString& texto, void (TformFiscalExplorarNotas::*acao)()) {
        auto* b = new QPushButton(texto, this);
        b->setObjectName(QLatin1String(nome));
        connect(b, &QPushButton::clicked, this, acao);
        return b;
    };
    btnVerXML = botao("bntCadastrar", QStringLiteral("Ver XML"), &TformFiscalExplorarNotas::verXML);
    btnImprimir = botao("btnImprimir", QStringLiteral("Imprimir DANFE"), &TformFiscalExplorarNotas::imprimirDanfe);
    btnVerPDF = botao("btnVerPDF", QStringLiteral("Ver PDF"), &TformFiscalExplorarNotas::verPDF);
    btnLocalizarVenda = botao("btnLocalizarVenda", QStringLiteral("Localizar Venda..."), &TformFiscalExplorarNotas::localizarVenda);
    btnEnviarContabilidade =
        botao("btnEnviarContabilidade", QStringLiteral("Enviar Contabilidade"), &TformFiscalExplorarNotas::enviarContabilidade);
    btnFecharJanela = new QPushButton(QStringLiteral("Fechar Janela [ESC]"), this);
    btnFecharJanela->setObjectName(QStringLiteral("btnFecharJanela"));
    connect(btnFecharJanela, &QPushButton::clicked, this, &QDialog::reject);

    PopDirectory = new QMenu(this);
    PopDirectory->setObjectName(QStringLiteral("PopDirectory"));
    PopDirectory->addAction(QStringLiteral("Abrir Pasta no Explorer..."), this, &TformFiscalExplorarNotas::abrirPastaNoExplorer);
    PopDirectory->addSeparator();
    // This action and the correction letter's are kept as members because their enabled state
    // changes with the selection or with a running emitter request.
    m_acaoCancelar =
        PopDirectory->addAction(QStringLiteral("Cancelar Nota Fiscal..."), this, &TformFiscalExplorarNotas::cancelarNotaFiscal);
    m_acaoCarta =
        PopDirectory->addAction(QStringLiteral("Gerar Carta de Correção..."), this, &TformFiscalExplorarNotas::gerarCartaCorrecao);
    PopDirectory->addSeparator();
    PopDirectory->addAction(QStringLiteral("Gerar Relatório..."), this, &TformFiscalExplorarNotas::gerarRelatorio);
    // Both widgets share one menu. Capturing w makes the position be converted from the widget
    // that was actually clicked. The casts give the braced list a single type.
    for (QWidget* w : {static_cast<QWidget*>(DirectoryListBox1), static_cast<QWidget*>(FileListBox1)}) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, this, [this, w](const QPoint& p) { PopDirectory->popup(w->mapToGlobal(p)); });
    }

    auto* esquerda = new QVBoxLayout;
    esquerda->addWidget(DirectoryListBox1, 1);
    auto* direita = new QVBoxLayout;
    direita->addWidget(edDir);
    direita->addWidget(FileListBox1, 1);
    direita->addWidget(info);
    auto* centro = new QHBoxLayout;
    centro->addLayout(esquerda, 1);
    centro->addLayout(direita, 2);
    auto* botoes = new QHBoxLayout;
    for (QPushButton* b : {btnVerXML, btnImprimir, btnVerPDF, btnLocalizarVenda, btnEnviarContabilidade}) botoes->addWidget(b);
    botoes->addStretch();
    botoes->addWidget(btnFecharJanela);
    auto* l = new QVBoxLayout(this);
    l->addLayout(centro, 1);
    l->addLayout(botoes);
    resize(900, 560);

    connect(DirectoryListBox1, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* atual) {
        // Clearing the tree can report a null current item, which must not be read.
        if (atual) abrirPasta(atual->data(0, kCaminho).toString());
    });
    // Also fires with row -1 when the list is cleared, which empties the fields.
    connect(FileListBox1, &QListWidget::currentRowChanged, this, [this] { atualizarInformacoes(); });
    connect(FileListBox1, &QListWidget::itemDoubleClicked, this, [this] { imprimirDanfe(); });
}

void TformFiscalExplorarNotas::fecharDepois()
{
    // The dialog is still inside its show event when this is called, so the rejection waits for
    // the next turn of the event loop. With this as context, the call is dropped if the dialog is
    // destroyed first.
    QTimer::singleShot(0, this, [this] { reject(); });
}

void TformFiscalExplorarNotas::showEvent(QShowEvent* e)
{
    TformDialogoBase::showEvent(e);
    // Spontaneous events come from the window system, for example on restoring a minimised window.
    // Skipping them avoids repeating the checks and losing the operator's selection.
    if (e->spontaneous()) return;
    // A refused permission ends the method here, before the archive is looked at.
    if (!exigirPermissao(Permissao::PesquisarVendas, true, this)) return;
    // Closing is only noted at first, so that a missing emitter and a missing issuer are both
    // reported before the window goes.
    bool fechar = false;
    if (!emissorInstalado()) {
        mensagens().avisar(QStringLiteral("O Emissor de Documentos Fiscais não está instalado, faça antes as configurações "
                                          "fiscais. \r\rAcesse Ferramenas -> Configurações Fiscais -> Cadastro do Emitente."));
        fechar = true;
    }
    if (CNPJ_EMITENTE.isEmpty()) {
        mensagens().avisar(QStringLiteral("AVISO: Emitente não cadastrado ainda..\r\rAcesse o Menu Ferramentas -> "
                                          "Configurações Fiscais -> Cadastro do Emitente."));
        fechar = true;
    }
    const QString raiz = DIRETORIO_XMLS + CNPJ_EMITENTE;
    if (CNPJ_EMITENTE.isEmpty()) {
        // Told above; without an issuer there is no archive of its own to show.
    } else if (QFileInfo(raiz).isDir()) {
        // Makes a second showing rebuild the tree instead of adding the issuer twice.
        DirectoryListBox1->clear();
        auto* topo = new QTreeWidgetItem(DirectoryListBox1, {CNPJ_EMITENTE});
        topo->setData(0, kCaminho, QDir::cleanPath(raiz));
        encherArvore(topo, raiz);
        DirectoryListBox1->expandAll();
        // Selecting the top item triggers abrirPasta through the signal, so its path must already
        // be stored in it.
        DirectoryListBox1->setCurrentItem(topo);
    } else {
        mensagens().avisar(QStringLiteral("Ainda não existem arquivos XMLs, gerados / emitidos, que estejam salvos neste "
                                          "computador para o CNPJ cadastrado.\r\rCNPJ: ") +
                           CNPJ_EMITENTE);
        fechar = true;
    }
    setWindowTitle(QStringLiteral(".:: Explorar Notas Fiscais Emitidas - CNPJ: ") + CNPJ_EMITENTE + QStringLiteral(" ::."));
    if (fechar) fecharDepois();
}

// Adds one item per sub-folder, depth first, down to the last level. Each child belongs to its
// parent item, so clearing the tree frees them all. No folder is filtered out, so event folders
// and those of unsent files appear as well.
void TformFiscalExplorarNotas::encherArvore(QTreeWidgetItem* item, const QString& pasta)
{
    const QDir d(pasta);
    for (const QString& n : d.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        auto* filho = new QTreeWidgetItem(item, {n});
        filho->setData(0, kCaminho, d.filePath(n));
        encherArvore(filho, d.filePath(n));
    }
}

void TformFiscalExplorarNotas::abrirPasta(const QString& pasta)
{
    // Remembered for the report and for opening the folder, which work on the folder rather than
    // on the selected file.
    m_pasta = pasta;
    edDir->setText(QDir::toNativeSeparators(pasta));
    FileListBox1->clear();
    const QDir d(pasta);
    for (const QString& n : d.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name)) {
        auto* it = new QListWidgetItem(n, FileListBox1);
        it->setData(kCaminho, d.filePath(n));
    }
    FileListBox1->setVisible(FileListBox1->count() > 0);
    // Called directly because clearing a list that was already empty signals no row change.
    atualizarInformacoes();
}

QString TformFiscalExplorarNotas::arquivoSelecionado() const
{
    const QListWidgetItem* it = FileListBox1->currentItem();
    return it ? it->data(kCaminho).toString() : QString();
}

// Starts by resetting everything tied to the previous file, so an early return leaves no old key,
// value or cancelled mark for the actions to use.
void TformFiscalExplorarNotas::atualizarInformacoes()
{
    for (QLineEdit* e : {edDestinatario, edNumeroNF, edValorTotal, edMotivo}) e->clear();
    chavenfe.clear();
    m_cancelada = false;
    // Enabled even with no file selected, as cancelarNotaFiscal checks the selection itself; a
    // running emitter request keeps it off.
    m_acaoCancelar->setEnabled(!m_aguardandoEmissor);
    btnLocalizarVenda->setEnabled(false);
    const QString caminho = arquivoSelecionado();
    // The list is a snapshot, so the file may have been moved or deleted since the folder was
    // opened.
    if (FileListBox1->count() == 0 || caminho.isEmpty() || !QFileInfo(caminho).isFile()) return;
    ResumoNotaXML r;
    QString erro;
    if (!lerResumoNotaXML(caminho, &r, &erro)) {
        setWindowTitle(QStringLiteral("Ref.: 111") + erro);
        return;
    }
    chavenfe = r.chave;
    btnLocalizarVenda->setEnabled(!chavenfe.isEmpty());
    edNumeroNF->setText(r.numero);
    // The recipient's document decides, not the name: without a CNPJ or CPF the sale is shown as
    // made to an unidentified consumer.
    edDestinatario->setText(r.destCNPJCPF.isEmpty()
                                ? QStringLiteral(" - Consumidor Não Identificado -")
                                : QStringLiteral("CNPJ: ") + r.destCNPJCPF + QStringLiteral(" - Nome: ") + r.destNome);
    // An exception from the formatting is shown in the title, and the status below is still filled
    // in.
    try {
        edValorTotal->setText(floatParaMoeda(r.total));
    } catch (const std::exception& ex) {
        setWindowTitle(QStringLiteral("Ref.: 111") + QString::fromUtf8(ex.what()));
    }
    const bool comProtocolo = !r.protXMotivo.isEmpty();
    // Tested before the protocol text, because a cancelled document still carries its original
    // authorisation and would otherwise appear in green.
    if (r.cancelada) {
        // A document shown cancelled offers no second cancellation.
        m_cancelada = true;
        m_acaoCancelar->setEnabled(false);
        edMotivo->setText(QStringLiteral("Cancelada"));
        edMotivo->setStyleSheet(QStringLiteral("color: red;"));
        return;
    }
    edMotivo->setText(comProtocolo ? r.protXMotivo : QStringLiteral("Não Enviada para o SEFAZ"));
    edMotivo->setStyleSheet(comProtocolo ? QStringLiteral("color: green;") : QStringLiteral("color: red;"));
}

void TformFiscalExplorarNotas::verXML()
{
    const QString caminho = arquivoSelecionado();
    // A file that has disappeared since it was listed is ignored without a message; only a failed
    // opening is reported, in the title.
    if (caminho.isEmpty() || !QFileInfo(caminho).isFile()) return;
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(caminho)))
        setWindowTitle(QStringLiteral("Ref.: 64") + QStringLiteral("Não foi possível abrir ") + caminho);
}

// Call it in pairs, true before the work goes to the worker thread and false in its continuation.
// The flag matters as well as the disabled buttons, since a double click on the list reaches
// printing without any button.
void TformFiscalExplorarNotas::marcarAguardandoEmissor(bool aguardando)
{
    m_aguardandoEmissor = aguardando;
    for (QWidget* w : {static_cast<QWidget*>(btnImprimir), static_cast<QWidget*>(btnVerPDF)}) w->setEnabled(!aguardando);
    // Keeps the end of a wait from enabling cancellation again for a document already shown as
    // cancelled; atualizarInformacoes applies the other half of this rule.
    m_acaoCancelar->setEnabled(!aguardando && !m_cancelada);
    m_acaoCarta->setEnabled(!aguardando);
}

namespace {
// Carries the outcome of both stages from the worker: whether the command was handed over, and
// what the emitter answered.
struct RespostaImpressao
{
    ResultadoEnvioEmissor envio;
    QString falha; // the emitter's refusal, empty when it printed or did not answer in time
};
}

// Hands the print command to the emitter without freezing the window. The worker gets copies of
// the folder and the command and touches no widget; what it learns is shown by the continuation.
void TformFiscalExplorarNotas::imprimirDanfe()
{
    if (m_aguardandoEmissor) return;
    const QString caminho = arquivoSelecionado();
    if (caminho.isEmpty() || !QFileInfo(caminho).isFile()) return;
    // A preview left open would hold the next print.
    funcaoFecharJanelaPeloTitulo(QStringLiteral("Pré-visualização"));
    funcaoFecharJanelaPeloTitulo(QStringLiteral("Pré-visualização"));
    iniciarACBrMonitor();
    marcarAguardandoEmissor(true);
    btnImprimir->setText(QStringLiteral("Gerando..."));
    const QString pasta = pastasEmissor().emissor;
    const ComandoEmissor comando = comandoImprimirDanfe(caminho);
    QtConcurrent::run([pasta, comando] {
        RespostaImpressao r;
        r.envio = FilaEmissor::daPasta(pasta).enviarEEsperar(comando);
        // An answer is awaited only if the command was written; otherwise the wait would run for a
        // request the emitter never received.
        if (r.envio.gravado) r.falha = falhaImpressaoEmissor(pasta, kPrazoRespostaImpressaoMs);
        return r;
    }).then(qApp, [janela = QPointer<TformFiscalExplorarNotas>(this)](const RespostaImpressao& r) {
        // The continuation is bound to the application, not to this window, so it also runs after
        // the window was closed. The QPointer is then null and the widgets are left alone, but a
        // refusal is still announced below.
        if (janela) {
            janela->marcarAguardandoEmissor(false);
            janela->btnImprimir->setText(QStringLiteral("Imprimir DANFE"));
            if (!r.envio.gravado) janela->setWindowTitle(QStringLiteral("Ref.: 95") + r.envio.erro);
        }
        // The emitter's refusal to print (no print server, a missing queue) reaches the operator.
        if (!r.falha.isEmpty()) mensagens().avisar(QStringLiteral("O DANFE não foi impresso.\r\r") + r.falha);
    });
}

// Opens an existing PDF at once. Otherwise it asks the emitter to create one, waits on a worker
// thread and opens it when it appears.
void TformFiscalExplorarNotas::verPDF()
{
    if (m_aguardandoEmissor) return;
    const QString caminho = arquivoSelecionado();
    if (caminho.isEmpty() || !QFileInfo(caminho).isFile()) return;
    const QString pdf = caminhoPDFdoXML(caminho);
    if (pdf.isEmpty()) {
        mensagens().avisar(QStringLiteral("A pasta dos PDFs do Emissor Fiscal não está configurada (DANFE - PathPDF)."));
        return;
    }
    // An existing file is shown as it is, without being generated again.
    if (QFileInfo(pdf).isFile()) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(pdf));
        return;
    }
    // Blocks the other emitter actions before the request is made; the continuation lifts this
    // whether or not the PDF arrived.
    marcarAguardandoEmissor(true);
    funcaoGerarPDFNFe(caminho);
    const QFileInfo alvo(pdf);
    // Read here on the interface thread and passed by value, so the worker uses a fixed limit.
    const int espera = esperaPDFMs;
    QtConcurrent::run([pasta = alvo.absolutePath(), nome = alvo.fileName(), espera] {
        return esperarArquivo(pasta, {nome}, espera);
    }).then(qApp, [janela = QPointer<TformFiscalExplorarNotas>(this), pdf](const QString& achado) {
        if (janela) janela->marcarAguardandoEmissor(false);
        // An empty result means that the file did not appear within the limit, and nothing is
        // opened. The PDF opens even if this window was closed meanwhile.
        if (!achado.isEmpty()) QDesktopServices::openUrl(QUrl::fromLocalFile(pdf));
    });
}

void TformFiscalExplorarNotas::localizarVenda()
{
    // The key here comes from the XML content, so it is empty when the file could not be read.
    if (chavenfe.isEmpty()) return;
    QString erro;
    const QString id = vendaDaNotaFiscal(formBanco().Banco(), chavenfe, &erro);
    // A failed query also yields no sale, so the error is tested first; otherwise it would be
    // reported as a sale not found.
    if (!erro.isEmpty()) {
        mensagens().erro(comDetalheTecnico(QStringLiteral("Não foi possível procurar a venda."), erro));
        return;
    }
    if (id.isEmpty()) {
        mensagens().informar(QStringLiteral("Venda não localizada."));
        return;
    }
    // The sales window is reached through a hook that may be unset, so it is tested before the
    // call.
    if (!ganchosFinanceiro().abrirVenda) {
        mensagens().avisar(QStringLiteral("A janela de vendas não está disponível nesta instalação."));
        return;
    }
    ganchosFinanceiro().abrirVenda(this, id);
}

void TformFiscalExplorarNotas::enviarContabilidade()
{
    TformFiscalSalvarXMLs f(this);
    // The issuer must be set before exec, which blocks until the dialog closes.
    f.CNPJ_EMITENTE = CNPJ_EMITENTE;
    f.exec();
}

void TformFiscalExplorarNotas::abrirPastaNoExplorer()
{
    // The folder may have been removed since it was selected.
    if (!m_pasta.isEmpty() && QFileInfo(m_pasta).isDir()) QDesktopServices::openUrl(QUrl::fromLocalFile(m_pasta));
}

// Without a linked sale the cancellation window handles the document alone. With one, the sale
// side does the cancelling, and the operator then chooses between a new document, opening the sale
// and leaving it as it is.
void TformFiscalExplorarNotas::cancelarNotaFiscal()
{
    if (m_aguardandoEmissor) return;
    const QString caminho = arquivoSelecionado();
    if (caminho.isEmpty()) return;
    // Taken from the file name, so the key is available even when the XML could not be read.
    const QString chave = chaveDoNomeXML(caminho);
    if (m_cancelada) {
        mensagens().informar(QStringLiteral("Esta nota fiscal já foi cancelada."));
        return;
    }
    const QSqlDatabase db = formBanco().Banco();
    QString erro;
    const QString venda = vendaDaNotaFiscal(db, chave, &erro);
    // Stopping here matters: a failed query would otherwise look like a document without a sale,
    // and its cancellation would bypass the sale.
    if (!erro.isEmpty()) {
        mensagens().erro(comDetalheTecnico(QStringLiteral("Não foi possível procurar a venda da nota."), erro));
        return;
    }
    if (venda.isEmpty()) {
        // A document without a sale here: nothing on this side follows it.
        TformCancelarNF f(this);
        f.comercioid.clear();
        f.chavenfe = chave;
        f.exec();
        // Reads the file again, so a cancellation registered in the dialog shows at once in the
        // status and the menu.
        atualizarInformacoes();
        return;
    }
    // A sale's document goes through the sale side's one cancellation: its mark first, so that
    // the sale learns of a cancellation the authority registered even when the program ends
    // before the answer is read.
    if (!ganchosFinanceiro().cancelarNotaDaVenda) {
        mensagens().avisar(QStringLiteral("A janela de vendas não está disponível nesta instalação: a nota desta venda não "
                                          "pode ser cancelada por aqui."));
        return;
    }
    const bool cancelada = ganchosFinanceiro().cancelarNotaDaVenda(venda, chave);
    // Refreshed before the result is tested, so the fields reflect the files on disk whatever the
    // outcome.
    atualizarInformacoes();
    if (!cancelada) return;
    // The document is gone, its sale is not: it is still finished, its stock moved and its
    // money in the cash, and it waits for a new document. The operator decides what becomes of it.
    const int modelo = chave.mid(20, 2).toInt();
    // The new document keeps the model of the cancelled one, taken from the key at offset 20: "65"
    // gives 65.
    if (mensagens().confirmar(QStringLiteral("A nota fiscal foi cancelada, mas a sua venda continua finalizada: o estoque e o "
                                             "valor no caixa continuam lançados, e ela fica entre as notas pendentes.\r\r"
                                             "Deseja emitir uma nova nota fiscal para esta venda?"))) {
        // Issuing follows only if the preparation succeeded; either way the offer to open the sale
        // is not made.
        if (prepararNotaDoComercio(this, venda, modelo)) emitirNotaDoComercio(this, venda, modelo);
        return;
    }
    // Without the hook the question is skipped, since a yes could not be carried out.
    if (!ganchosFinanceiro().abrirVenda) return;
    if (mensagens().confirmar(QStringLiteral("Deseja abrir a venda para cancelá-la?"))) ganchosFinanceiro().abrirVenda(this, venda);
}

void TformFiscalExplorarNotas::gerarCartaCorrecao()
{
    if (m_aguardandoEmissor) return;
    const QString caminho = arquivoSelecionado();
    if (caminho.isEmpty()) return;
    TformCartaCorrecao f(this);
    // The dialog receives only the key, again from the file name, so an unreadable XML does not
    // prevent it from opening.
    f.chNFe->setText(chaveDoNomeXML(caminho));
    f.exec();
}

void TformFiscalExplorarNotas::gerarRelatorio()
{
    // An empty path would make the report read the program's current directory.
    if (m_pasta.isEmpty()) return;
    // The page is opened only when it was written, so an older report is not shown as the new one.
    if (gerarRelatorioXMLs(m_pasta)) QDesktopServices::openUrl(QUrl::fromLocalFile(caminhoRelatorioXMLs()));
}
