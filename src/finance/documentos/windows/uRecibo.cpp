/*
 * Collects the data of one receipt in a dialog and prints it, either as plain text through a hook
 * of the finance module or as an A4 page from an HTML template. On first display the printer and
 * template choices come from the settings and, when an entry id was set, the boxes are filled from
 * that entry; closing the dialog stores the choices again. Any change of the amount rewrites the
 * amount in words. Both kinds of print read the boxes, so edits made after loading an entry are
 * what gets printed.
 */
#include "finance/documentos/windows/uRecibo.h"

#include "finance/documentos/windows/controlesDocumentos.h"
#include "finance/ganchosFinanceiro.h"
#include "core/mensagens.h"
#include "core/reports/funcaoRelatorio.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/settings/funcaoConfigINI.h"
#include "core/startup/funcaoVersaoExe.h"
#include "core/text/formato/formatoRegional.h"
#include "core/text/formato/funcaoMoeda.h"
#include "core/windows/base/controlesJanela.h"
#include "core/windows/base/campos/camposValor.h"
#include "core/windows/relatorios/uVisualizarRelatorio.h"
#include "finance/lancamentos/funcaoLancamentos.h"
#include "finance/documentos/funcaoMoedaExtenso.h"
#include "finance/documentos/funcaoRecibo.h"
#include "finance/lancamentos/windows/campoFormaPagamento.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace {
const QString kArquivoLocal = kArquivoConfigLocal;
const QString kSecao = QStringLiteral("formRecibo");
// Positions in the tipoimpressora list. They must follow the order in which the constructor adds
// the items, and the same numbers are stored in the settings.
constexpr int kTermica = 0;
constexpr int kA4 = 1;
}

TformRecibo::TformRecibo(QWidget* pai) : TformDialogoBase(QStringLiteral("formRecibo"), pai)
{
    setWindowTitle(QStringLiteral(".:: Recibo de Pagamento / Recebimento ::."));
    numero = new QLineEdit(this);
    numero->setObjectName(QStringLiteral("numero"));
    modelo = new QComboBox(this);
    modelo->setObjectName(QStringLiteral("modelo"));
    // The texts are also template names: montarA4 appends ".html", so "Recibo01" is read from
    // Recibo01.html.
    modelo->addItems({QStringLiteral("Recibo01"), QStringLiteral("Recibo02")});
    tipoimpressora = new QComboBox(this);
    tipoimpressora->setObjectName(QStringLiteral("tipoimpressora"));
    tipoimpressora->addItems({QStringLiteral("Impressora Térmica"), QStringLiteral("Impressora A4")});
    edForma = campoFormaPagamento(this, QStringLiteral("edForma"));
    nome = new QLineEdit(this);
    nome->setObjectName(QStringLiteral("nome"));
    // Reacts to typing only; text set by code has to arrive in capitals already, as
    // carregarLancamento sends it.
    connect(nome, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (t != t.toUpper()) nome->setText(t.toUpper());
    });
    docfin = new QLineEdit(this);
    docfin->setObjectName(QStringLiteral("docfin"));
    valor = new CampoMoeda(this);
    valor->setObjectName(QStringLiteral("valor"));
    // Matches what carregarValorExtenso writes for an empty amount, since no change signal has
    // been sent yet.
    valorextenso = new QLineEdit(QStringLiteral("zero"), this);
    valorextenso->setObjectName(QStringLiteral("valorextenso"));
    data = new CampoData(QDate::currentDate(), this);
    data->setObjectName(QStringLiteral("data"));
    referente = new QPlainTextEdit(this);
    referente->setObjectName(QStringLiteral("referente"));
    // textChanged, unlike textEdited, is also sent for setText, so the words follow when an entry
    // is loaded or imprimir regroups the amount.
    connect(valor, &QLineEdit::textChanged, this, [this] { carregarValorExtenso(); });
    connect(valor, &QLineEdit::returnPressed, this, [this] { data->setFocus(); });
    // The words can be edited by hand; clicking the caption computes them again from the amount.
    auto* rotuloExtenso = new QLabel(QStringLiteral("<a href=\"#\">Valor por Extenso (Automático)</a>"), this);
    connect(rotuloExtenso, &QLabel::linkActivated, this, [this] { carregarValorExtenso(); });

    auto* config = new QGroupBox(QStringLiteral("Configurações"), this);
    auto* fc = new QFormLayout(config);
    fc->addRow(QStringLiteral("Modelo"), modelo);
    fc->addRow(QStringLiteral("Tipo de Impressora"), tipoimpressora);
    fc->addRow(QStringLiteral("Forma de Pagamento"), edForma);
    auto* cliente = new QGroupBox(QStringLiteral("Dados do Cliente"), this);
    auto* fp = new QFormLayout(cliente);
    fp->addRow(QStringLiteral("Nome"), nome);
    fp->addRow(QStringLiteral("CPF/CNPJ"), docfin);
    auto* financeiros = new QGroupBox(QStringLiteral("Dados Financeiros"), this);
    auto* ff = new QFormLayout(financeiros);
    ff->addRow(QStringLiteral("Valor"), valor);
    ff->addRow(rotuloExtenso, valorextenso);
    ff->addRow(QStringLiteral("Data"), data);
    ff->addRow(QStringLiteral("Referente à:"), referente);

    QVBoxLayout* l = colunaDocumento(this, QStringLiteral("Recibo N°:"), numero);
    l->addWidget(config);
    l->addWidget(cliente);
    l->addWidget(financeiros);
    l->addLayout(linhaImprimirFechar(this, btnImprimir, [this] { imprimir(); }));
    atalho(Qt::Key_Escape, [this] { reject(); });
}

bool TformRecibo::aoPrimeiraExibicao()
{
    // The clamp keeps a stored number inside the two items: 7 becomes 1 and -1 becomes 0. Without
    // it an index out of range would leave the box with no selection.
    tipoimpressora->setCurrentIndex(std::clamp(lerINIInteger(kSecao, QStringLiteral("tipoimpressora"), kArquivoLocal, 0), 0, 1));
    modelo->setCurrentIndex(std::clamp(lerINIInteger(kSecao, QStringLiteral("modelo"), kArquivoLocal, 0), 0, 1));
    // Without the plain-text print window the receipt printer cannot be reached.
    if (!ganchosFinanceiro().imprimirTexto.definido()) {
        // The item is disabled, not removed, so A4 keeps position 1 and the stored numbers keep
        // their meaning. The cast works because a QComboBox uses a QStandardItemModel unless given
        // another model.
        if (auto* m = qobject_cast<QStandardItemModel*>(tipoimpressora->model()))
            if (QStandardItem* item = m->item(kTermica)) item->setEnabled(false);
        // Needed because disabling an item does not deselect it. This is also the choice that done
        // stores on closing.
        tipoimpressora->setCurrentIndex(kA4);
    }
    if (!lancamentoid.isEmpty()) carregarLancamento();
    return true;
}

void TformRecibo::carregarLancamento()
{
    QString erro;
    const std::optional<ReciboLancamento> r = carregarReciboLancamento(lancamentoid, &erro);
    // A missing result with no error text leaves the boxes as they are, without a message.
    if (!r) {
        if (!erro.isEmpty()) mensagens().erro(erro);
        return;
    }
    edForma->setCurrentText(r->formaPagamento);
    nome->setText(r->nome.toUpper());
    docfin->setText(r->docfin);
    QString v = valor->textoDe(r->valor);
    // Whole amounts lose their decimals for easier editing: "80,00" becomes "80", while "12,50"
    // stays. imprimir writes the two decimals again.
    if (v.endsWith(QStringLiteral(",00"))) v.chop(3);
    // The change signal also fills the amount in words.
    valor->setText(v);
    // Without a valid date the box keeps the current day set by the constructor.
    if (r->data.isValid()) data->setDate(r->data);
    referente->setPlainText(r->referente);
}

void TformRecibo::carregarValorExtenso()
{
    if (valor->vazio()) {
        valorextenso->setText(QStringLiteral("zero"));
        return;
    }
    // While the text cannot be read as a number the last words stay, so a half-typed amount does
    // not blank them.
    if (const std::optional<double> v = valor->valor()) valorextenso->setText(funcaoMoedaExtenso(*v));
}

// Gathers the boxes, the session's company and employee and the current time into one structure.
// Nothing is stored, so each call gives a fresh text for the width asked.
QString TformRecibo::textoTermico(int colunas) const
{
    DadosRecibo d;
    d.empresa = dadosEmpresaDocumento(lerSessao(&TSessaoGlobal::empresaId));
    d.cliente = nome->text();
    d.linhaCPF = QStringLiteral("CPF: ") + docfin->text();
    d.formaPagamento = edForma->currentText();
    // The symbol is added here; montarA4 passes the amount without one.
    d.valorPago = simboloMoeda() + ' ' + valor->text();
    d.referente = referente->toPlainText().trimmed();
    d.valorExtenso = valorextenso->text();
    d.atendente = lerSessao(&TSessaoGlobal::usuarioNome);
    d.site = lerSessao(&TSessaoGlobal::sistemaSite);
    d.versao = obterVersaoExe();
    d.impressoEm = QDateTime::currentDateTime();
    // The overload that takes the company's data ready made, not the one that queries it from a
    // database.
    return gerarTextoRecibo(colunas, d);
}

bool TformRecibo::montarA4(RelatorioPronto* r, QString* erro) const
{
    QString modeloTexto;
    // On failure the reader explains in erro, and r has not been touched.
    if (!lerModeloRelatorio(modelo->currentText() + QStringLiteral(".html"), &modeloTexto, erro)) return false;
    // Defaults go in first: insert replaces an existing key, so the receipt's own values win over
    // defaults of the same name.
    QMap<QString, QString> v = variaveisPadraoRelatorio(windowTitle());
    const QVariantMap empresa = dadosEmpresaDocumento(lerSessao(&TSessaoGlobal::empresaId));
    // The prefix keeps the company apart from the customer: its "nome" becomes "empresa_nome",
    // while plain "nome" is the customer's box.
    for (auto i = empresa.cbegin(); i != empresa.cend(); ++i) v.insert(QStringLiteral("empresa_") + i.key(), i.value().toString());
    v.insert(QStringLiteral("nome"), nome->text());
    v.insert(QStringLiteral("docfin"), docfin->text());
    v.insert(QStringLiteral("valor"), valor->text());
    v.insert(QStringLiteral("valorextenso"), valorextenso->text());
    v.insert(QStringLiteral("data"), data->date().toString(QStringLiteral("dd/MM/yyyy")));
    v.insert(QStringLiteral("referente"), referente->toPlainText().trimmed());
    v.insert(QStringLiteral("numero"), numero->text());
    *r = expandirModeloRelatorio(modeloTexto, v, nullptr);
    return true;
}

void TformRecibo::imprimir()
{
    // The receipt prints the amount with its thousands grouped ("1.500,00").
    if (const std::optional<double> v = valor->valorInformado()) valor->setText(localeBR().toString(*v, 'f', 2));
    // Called outright because setText sends no signal when the text stays the same. With an empty
    // or readable amount, words typed by hand are replaced, so they agree with the figure printed.
    carregarValorExtenso();
    // Tested again here, so without the hook the print falls through to the A4 page.
    if (tipoimpressora->currentIndex() == kTermica && ganchosFinanceiro().imprimirTexto.definido()) {
        // Read at each print, so a changed width counts from the next receipt on; 32 columns apply
        // when none is set.
        const int colunas = lerINIInteger(QStringLiteral("ImpressoraTermicaPadraoreceber"), QStringLiteral("TamanhoColuna"),
                                          QStringLiteral("config.ini"), 32);
        ganchosFinanceiro().imprimirTexto(this, textoTermico(colunas), QStringLiteral("receber"));
        return;
    }
    RelatorioPronto r;
    QString erro;
    if (!montarA4(&r, &erro)) {
        mensagens().erro(erro);
        return;
    }
    visualizarRelatorio(r, windowTitle(), this);
}

// QDialog passes through done for both accept and reject, so the choices are stored however the
// dialog is closed, with or without printing.
void TformRecibo::done(int resultado)
{
    gravarINIValores(kSecao,
                     {{QStringLiteral("tipoimpressora"), QString::number(tipoimpressora->currentIndex())},
                      {QStringLiteral("modelo"), QString::number(modelo->currentIndex())}},
                     kArquivoLocal);
    TformDialogoBase::done(resultado);
}
