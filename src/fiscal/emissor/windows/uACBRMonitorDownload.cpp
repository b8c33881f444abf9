/*
 * Dialog that downloads the emitter's installer in the background and then runs it. showEvent sets
 * the buttons from the installer file and the configured address; baixar starts the transfer on a
 * pool thread, and the watcher's finished signal brings the outcome back to concluirDownload on
 * the window's thread. A good download leads on to instalar by itself, which the button also
 * calls. While m_download runs, the window can neither be dismissed through reject nor start a
 * second transfer.
 */
#include "fiscal/emissor/windows/uACBRMonitorDownload.h"

#include "core/access/funcaoPermissoes.h"
#include "core/mensagens.h"
#include "core/windows/comandos/abrirLink.h"
#include "fiscal/emissor/instaladorEmissor.h"

#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent>

namespace {
const QString kBaixar = QStringLiteral("Baixar Emissor Fiscal");
}

TformACBRMonitorDownload::TformACBRMonitorDownload(QWidget* pai)
    : TformDialogoBase(QStringLiteral("formACBRMonitorDownload"), pai)
{
    setWindowTitle(QStringLiteral(".:: Instalação do Emissor Fiscal ::."));
    auto* layout = new QVBoxLayout(this);
    btnDownload = new QPushButton(kBaixar, this);
    btnDownload->setObjectName(QStringLiteral("btnDownload"));
    btnInstalar = new QPushButton(QStringLiteral("Instalar Emissor Fiscal"), this);
    btnInstalar->setObjectName(QStringLiteral("btnInstalar"));
    btnInstalar->setEnabled(false);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->hide();
    layout->addWidget(btnDownload);
    layout->addWidget(btnInstalar);
    layout->addWidget(ProgressBar1);
    connect(btnDownload, &QPushButton::clicked, this, &TformACBRMonitorDownload::baixar);
    connect(btnInstalar, &QPushButton::clicked, this, &TformACBRMonitorDownload::instalar);
    connect(&m_download, &QFutureWatcher<QString>::finished, this, &TformACBRMonitorDownload::concluirDownload);
}

void TformACBRMonitorDownload::showEvent(QShowEvent* e)
{
    TformDialogoBase::showEvent(e);
    // Spontaneous events come from the window system, such as restoring a minimized window, and
    // must not ask for the permission again.
    if (e->spontaneous()) return;
    if (!exigirPermissao(Permissao::DownloadEmissorFiscal, true, this)) return;
    btnInstalar->setEnabled(instaladorPresente());
    const bool configurado = !urlInstalador().isEmpty();
    btnDownload->setEnabled(configurado);
    btnDownload->setText(configurado ? kBaixar : QStringLiteral("Endereço de download não configurado"));
}

void TformACBRMonitorDownload::reject()
{
    // The transfer ends on its own; the window waits for it rather than leave it writing.
    if (m_download.isRunning()) return;
    TformDialogoBase::reject();
}

void TformACBRMonitorDownload::baixar()
{
    if (m_download.isRunning()) return;
    btnDownload->setEnabled(false);
    btnInstalar->setEnabled(false);
    // An empty range makes the bar show activity without a percentage, since baixarInstalador
    // reports no progress.
    ProgressBar1->setRange(0, 0);
    ProgressBar1->show();
    // The task captures nothing from the window and touches no widget. Its result is the error
    // text, with empty meaning success.
    m_download.setFuture(QtConcurrent::run([] {
        QString erro;
        return baixarInstalador(&erro) ? QString() : erro;
    }));
}

void TformACBRMonitorDownload::concluirDownload()
{
    const QString erro = m_download.result();
    // A real range ends the busy animation.
    ProgressBar1->setRange(0, 1);
    if (!erro.isEmpty()) {
        ProgressBar1->hide();
        mensagens().erro(QStringLiteral("Erro ao baixar arquivo, tente baixar pelo navegador: \r\r") + erro);
        // Only the download is offered again: baixarInstalador removed any earlier installer, so
        // the install button stays disabled.
        btnDownload->setEnabled(true);
        const QString url = urlInstalador();
        if (!url.isEmpty()) abrirLinkWeb(url);
        return;
    }
    ProgressBar1->setValue(1);
    mensagens().informar(QStringLiteral("Download concluído!"));
    btnInstalar->setEnabled(true);
    // Passing this window as context drops the pending call if the window is destroyed within that
    // second.
    QTimer::singleShot(1000, this, &TformACBRMonitorDownload::instalar);
}

void TformACBRMonitorDownload::instalar()
{
    // Asked again because the file may have gone since the button was enabled.
    if (!instaladorPresente()) {
        mensagens().avisar(QStringLiteral("Instalador do Emissor Fiscal não encontrado. Faça o download!"));
        return;
    }
    QString erro, feito;
    // feito is filled only after an archive was unpacked; an installer that was merely started
    // gives no message here.
    if (!executarInstalador(&erro, &feito)) mensagens().erro(erro);
    else if (!feito.isEmpty()) mensagens().informar(feito);
}
