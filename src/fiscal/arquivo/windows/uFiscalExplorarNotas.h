#pragma once
#include "core/windows/base/uDialogoBase.h"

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
    void imprimirDanfe();
    void verPDF();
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
    QString m_pasta;
};
