/*
 * Lets the operator pick a year and month and packs one issuer's NF-e and NFC-e files of that
 * month into a ZIP. The caller sets CNPJ_EMITENTE before the window is shown, because showEvent
 * derives the displayed number and the archive folder from it. The export button runs
 * exportarXMLs, which checks the period, asks for a file name and hands it to exportarPara, where
 * the two source folders are worked out and the ZIP is written. Both check the period through
 * verificarPeriodo, so exportarPara can also be called without the file dialog.
 */
#include "fiscal/arquivo/windows/uFiscalSalvarXMLs.h"

#include "core/mensagens.h"
#include "core/text/funcaoCNPJCPF.h"
#include "fiscal/arquivo/funcaoFiscalSalvarXMLs.h"
#include "fiscal/arquivo/notaXML.h"
#include "platform/pastaPrograma.h"

#include <QComboBox>
#include <QDate>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

TformFiscalSalvarXMLs::TformFiscalSalvarXMLs(QWidget* pai)
    : TformDialogoBase(QStringLiteral("formFiscalSalvarXMLs"), pai)
{
    setWindowTitle(QStringLiteral(".:: Exportar XMLs / NFe / NFCe ::."));
    edCNPJ = new QLabel(this);
    edCNPJ->setObjectName(QStringLiteral("edCNPJ"));
    edAno = new QLineEdit(QString::number(QDate::currentDate().year()), this);
    edAno->setObjectName(QStringLiteral("edAno"));
    edAno->setMaxLength(4);
    // The pattern also matches an empty or short text, so verificarPeriodo still has to check that
    // four digits are there.
    edAno->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), edAno));
    edMes = new QComboBox(this);
    edMes->setObjectName(QStringLiteral("edMes"));
    // The entries must stay in calendar order, for the index chosen below, and start with two
    // digits, which exportarPara cuts out as the month.
    edMes->addItems({QStringLiteral("01 - Janeiro"), QStringLiteral("02 - Fevereiro"), QStringLiteral("03 - Março"),
                     QStringLiteral("04 - Abril"), QStringLiteral("05 - Maio"), QStringLiteral("06 - Junho"),
                     QStringLiteral("07 - Julho"), QStringLiteral("08 - Agosto"), QStringLiteral("09 - Setembro"),
                     QStringLiteral("10 - Outubro"), QStringLiteral("11 - Novembro"), QStringLiteral("12 - Dezembro")});
    // The previous month, the one usually sent; in January none is chosen for the operator.
    edMes->setCurrentIndex(QDate::currentDate().month() - 2);
    btnExcluir = new QPushButton(QStringLiteral("Exportar XMLs"), this);
    btnExcluir->setObjectName(QStringLiteral("btnExcluir"));
    btnFecharJanela = new QPushButton(QStringLiteral("Voltar [ESC]"), this);
    btnFecharJanela->setObjectName(QStringLiteral("btnFecharJanela"));
    auto* form = new QFormLayout;
    form->addRow(edCNPJ);
    form->addRow(QStringLiteral("Ano"), edAno);
    form->addRow(QStringLiteral("Mês"), edMes);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(btnExcluir);
    botoes->addStretch();
    botoes->addWidget(btnFecharJanela);
    auto* l = new QVBoxLayout(this);
    l->addLayout(form);
    l->addLayout(botoes);
    connect(btnExcluir, &QPushButton::clicked, this, &TformFiscalSalvarXMLs::exportarXMLs);
    connect(btnFecharJanela, &QPushButton::clicked, this, &QDialog::reject);
}

void TformFiscalSalvarXMLs::showEvent(QShowEvent* e)
{
    TformDialogoBase::showEvent(e);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored; the setup is not repeated for them.
    if (e->spontaneous()) return;
    if (CNPJ_EMITENTE.trimmed().isEmpty()) {
        mensagens().avisar(QStringLiteral("Não existe Emitente cadastrado ainda."));
        // The rejection is queued for the event loop because the window is still being shown at
        // this point; the lines below run before it.
        QTimer::singleShot(0, this, [this] { reject(); });
    }
    edCNPJ->setText(QStringLiteral("CNPJ: ") + formatarCNPJCPF(CNPJ_EMITENTE));
    caminhoCNPJ = pastaArquivoEmitente(CNPJ_EMITENTE);
}

bool TformFiscalSalvarXMLs::verificarPeriodo()
{
    if (edAno->text().size() != 4) {
        mensagens().avisar(QStringLiteral("Informe um ano válido!"));
        edAno->setFocus();
        return false;
    }
    // The index is -1 when no month is selected, which is how the window opens in January (1 - 2 =
    // -1).
    if (edMes->currentIndex() < 0) {
        mensagens().avisar(QStringLiteral("Informe o mês!"));
        edMes->setFocus();
        return false;
    }
    return true;
}

// With year 2024 and March chosen this gives "Notas Fiscais XMLs - 2024-03 - Março.zip".
QString TformFiscalSalvarXMLs::nomeProposto() const
{
    return QStringLiteral("Notas Fiscais XMLs - ") + edAno->text() + QLatin1Char('-') + edMes->currentText() +
           QStringLiteral(".zip");
}

void TformFiscalSalvarXMLs::exportarXMLs()
{
    if (!verificarPeriodo()) return;
    const QString caminho = QFileDialog::getSaveFileName(this, QStringLiteral("Exportar XMLs"), caminhoPrograma(nomeProposto()),
                                                         QStringLiteral("Arquivos ZIP (*.zip)"));
    // An empty path means the dialog was cancelled, so the export ends without a message.
    if (caminho.isEmpty()) return;
    // The extension is compared without regard to case: "notas.ZIP" is kept, "notas" becomes
    // "notas.zip".
    exportarPara(caminho.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive) ? caminho : caminho + QStringLiteral(".zip"));
}

bool TformFiscalSalvarXMLs::exportarPara(const QString& caminhoZip)
{
    if (!verificarPeriodo()) return false;
    // "03 - Março" gives "03".
    const QString mes = edMes->currentText().left(2);
    const QString pastaNFe = pastaXMLsDoMes(CNPJ_EMITENTE, edAno->text(), mes, QStringLiteral("NFe"));
    const QString pastaNFCe = pastaXMLsDoMes(CNPJ_EMITENTE, edAno->text(), mes, QStringLiteral("NFCe"));
    // Setting the unsent ones aside is a tidy-up: the ZIP takes authorised documents only anyway.
    if (removerNaoEnviadas(pastaNFCe)) removerNaoEnviadas(pastaNFe);
    ResultadoExportacaoXMLs r;
    QString erro;
    // A failure ends here with the text from erro, so the folders in r are shown only after a
    // successful export.
    if (!salvarXMLsZip(pastaNFe, pastaNFCe, caminhoZip, &r, &erro)) {
        mensagens().erro(erro);
        return false;
    }
    mensagens().informar(QStringLiteral("Confirmação\r\r") + QDir::toNativeSeparators(r.pastaPDFNFe) + QLatin1Char('\r') +
                         QDir::toNativeSeparators(r.pastaPDFNFCe));
    // The file manager shows the folder the file was saved in.
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(caminhoZip).absolutePath()));
    return true;
}
