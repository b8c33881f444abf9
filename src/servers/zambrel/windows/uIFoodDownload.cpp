/*
 * Runs one download, from a button click to an installed and running program. The click hands the
 * address and a temporary file to m_baixador, whose signals move the bar and report the end.
 * Success sets m_sucesso before accept(), because accept() leads into done(), where that flag
 * decides whether the file is installed and started. A failure leaves the window open for another
 * try.
 */
#include "servers/zambrel/windows/uIFoodDownload.h"

#include "core/mensagens.h"
#include "servers/zambrel/dorvistaZambrel.h"

#include <QDesktopServices>
#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

TformIFoodDownload::TformIFoodDownload(QWidget* parent) : QDialog(parent), m_baixador(new BaixadorArquivo(this))
{
    setObjectName(QStringLiteral("formIFoodDownload"));
    setWindowTitle(QStringLiteral(".:: Instalação do Dorvista ::."));
    auto* layout = new QVBoxLayout(this);
    btnDownload = new QPushButton(QStringLiteral("Baixar Dorvista"), this);
    m_progresso = new QProgressBar(this);
    m_progresso->hide();
    layout->addWidget(btnDownload);
    layout->addWidget(m_progresso);
    connect(btnDownload, &QPushButton::clicked, this, &TformIFoodDownload::btnDownloadClick);
    connect(m_baixador, &BaixadorArquivo::progresso, this, [this](qint64 recebidos, qint64 total) {
        // A total of zero or less keeps the busy range 0 to 0 set by the click. Larger sizes are
        // clipped to int: 3000000000 bytes gives a maximum of 2147483647.
        if (total > 0) m_progresso->setMaximum(int(std::min<qint64>(total, INT_MAX)));
        m_progresso->setValue(int(std::min<qint64>(recebidos, m_progresso->maximum())));
    });
    connect(m_baixador, &BaixadorArquivo::concluido, this, [this](bool ok, const QString& erro) {
        if (m_fechando) return;
        if (ok) {
            m_progresso->setValue(m_progresso->maximum());
            m_sucesso = true;
            mensagens().informar(QStringLiteral("Download concluído!"));
            accept();
            return;
        }
        mensagens().erro("Erro ao baixar arquivo, tente baixar pelo navegador: \r\r" + erro);
        btnDownload->setEnabled(true);
        QDesktopServices::openUrl(QUrl(urlDownloadDorvista()));
    });
}

bool TformIFoodDownload::baixando() const { return m_baixador->baixando(); }

void TformIFoodDownload::btnDownloadClick()
{
    btnDownload->setEnabled(false);
    QFile::remove(arquivoDorvistaBaixando());
    m_progresso->setRange(0, 0);
    m_progresso->show();
    m_baixador->baixar(urlDownloadDorvista(), arquivoDorvistaBaixando());
}

void TformIFoodDownload::done(int r)
{
    // Closed during a download: nothing is installed and the partial file goes.
    m_fechando = true;
    // The flag is set first, so an end reported by this cancel is ignored instead of showing an
    // error and opening the browser.
    m_baixador->cancelar();
    QDialog::done(r);
    if (!m_sucesso) return;
    QString erro;
    if (!instalarDorvistaBaixado(&erro) || !iniciarDorvista(&erro)) mensagens().avisar(erro);
}
