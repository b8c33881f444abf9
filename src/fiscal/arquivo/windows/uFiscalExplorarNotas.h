#pragma once
#include "core/windows/base/uDialogoBase.h"

class QAction;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The explorer of the issuer's archive of XML files: the folder tree, the files of a folder,
// the main data of the selected file, and from it the XML, the DANFE, its PDF, the sale that
// issued it, a cancellation, a correction letter, the report of a folder and the monthly
// export. Nothing is written to the database.
class TformFiscalExplorarNotas : public TformDialogoBase
{
    Q_OBJECT
public:
    explicit TformFiscalExplorarNotas(QWidget* pai = nullptr);

    QString DIRETORIO_XMLS; // the archive folder
    QString CNPJ_EMITENTE;
    QString chavenfe; // of the selected file, empty when none

    QTreeWidget* DirectoryListBox1;
    QListWidget* FileListBox1;
    QLabel* edDir;
    QLineEdit* edDestinatario;
    QLineEdit* edNumeroNF;
    QLineEdit* edValorTotal;
    QLineEdit* edMotivo;
    QPushButton* btnVerXML;
    QPushButton* btnImprimir;
    QPushButton* btnVerPDF;
    QPushButton* btnLocalizarVenda;
    QPushButton* btnEnviarContabilidade;
    QPushButton* btnFecharJanela;
    QMenu* PopDirectory;

    // The longest wait for a PDF the emitter is asked for (100 ms, then 100, 100, 100, 1500 and
    // 2000 ms).
    int esperaPDFMs = 3900;

    QString pastaAtual() const { return m_pasta; }
    // The folder shown in the file list.
    void abrirPasta(const QString& pasta);
    // The selected file's full path; empty when none.
    QString arquivoSelecionado() const;
    void atualizarInformacoes();

    void verXML();
    // The print and the PDF wait for the emitter on a task of the pool: the window stays free,
    // the button says so meanwhile, and the commands that talk to the emitter wait for the one
    // under way (its answer file would answer another command). What the wait ends with (the
    // emitter's refusal, the PDF opened) is shown also when the window was closed meanwhile.
    void imprimirDanfe();
    void verPDF();
    // Whether a print or a PDF waits for the emitter now.
    bool aguardandoEmissor() const { return m_aguardandoEmissor; }
    void localizarVenda();
    void enviarContabilidade();
    void abrirPastaNoExplorer();
    void cancelarNotaFiscal();
    void gerarCartaCorrecao();
    void gerarRelatorio();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void encherArvore(QTreeWidgetItem* item, const QString& pasta);
    void fecharDepois();
    // Turns the commands that send the emitter a command off while one waits for its answer.
    void marcarAguardandoEmissor(bool aguardando);
    QString m_pasta;
    bool m_aguardandoEmissor = false;
    bool m_cancelada = false; // the selected document is shown cancelled
    QAction* m_acaoCancelar = nullptr;
    QAction* m_acaoCarta = nullptr;
};
