#pragma once
#include "core/windows/base/uDialogoBase.h"

#include <QFutureWatcher>

class QProgressBar;
class QPushButton;

// Downloads and starts the emitter's installer. A download runs off the GUI thread; the
// installer is started only when its digest matches the configured one.
class TformACBRMonitorDownload : public TformDialogoBase
{
    Q_OBJECT
public:
    explicit TformACBRMonitorDownload(QWidget* pai = nullptr);

    QPushButton* btnDownload;
    QPushButton* btnInstalar;
    QProgressBar* ProgressBar1;

    void baixar();
    void instalar();
    // The download under way (tests wait on it).
    QFutureWatcher<QString>& download() { return m_download; }

    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void concluirDownload();
    QFutureWatcher<QString> m_download;
};
