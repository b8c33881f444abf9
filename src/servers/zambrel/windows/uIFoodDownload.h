#pragma once
#include <QDialog>

class BaixadorArquivo;
class QProgressBar;
class QPushButton;

// ".:: Instalação do Dorvista ::.": downloads the integrator beside the program, with its
// progress. When the window closes after a complete download, the file is checked against the
// configured SHA-256 digest, installed and started; a file that fails the check is deleted and
// the user told so. A failed download says why and opens the address in the browser.
class TformIFoodDownload : public QDialog
{
    Q_OBJECT
public:
    explicit TformIFoodDownload(QWidget* parent = nullptr);

    void btnDownloadClick();
    bool sucesso() const { return m_sucesso; }
    bool baixando() const;

    void done(int r) override;

private:
    BaixadorArquivo* m_baixador = nullptr;
    QPushButton* btnDownload = nullptr;
    QProgressBar* m_progresso = nullptr;
    bool m_sucesso = false;
    bool m_fechando = false;
};
