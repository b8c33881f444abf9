#pragma once
#include "core/access/tabelaPermissoes.h"
#include "core/windows/base/uDialogoBase.h"
#include "sync/importacoes/funcaoImportarColadas.h"

#include <functional>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

// The two imports of rows pasted from a spreadsheet share one window: the paste area, the
// header on the clipboard or as a template workbook, "Substituir" and the result tabs. Each
// import gives its caption, header, right and routine.
class TformImportarColagem : public TformDialogoBase
{
    Q_OBJECT
public:
    QPlainTextEdit* MemoDados;
    QPushButton* btnSalvar;
    QCheckBox* checkSubstituir;
    QPushButton* btnCopiarCabecalho;
    QPushButton* btnSalvarPlanilhaModelo;
    QTabWidget* abas;
    QPlainTextEdit* logaviso;
    QPlainTextEdit* sucesso;

    void btnSalvarClick();
    void btnCopiarCabecalhoClick();
    // caminho empty: asks for the file name (a cancelled dialog ends here).
    void btnSalvarPlanilhaModeloClick(const QString& caminho = {});

protected:
    struct Configuracao
    {
        QString nome, titulo, arquivoModelo;
        const QStringList* cabecalho;
        Permissao permissao;
        std::function<ResultadoColagem(const QString&, bool)> importar;
        bool abrirEmSucesso;
    };
    TformImportarColagem(const Configuracao& c, QWidget* pai);
    void showEvent(QShowEvent* e) override;

private:
    Configuracao m_config;
    bool m_preparado = false;
};

class TformImportarPessoasEnderecos : public TformImportarColagem
{
    Q_OBJECT
public:
    explicit TformImportarPessoasEnderecos(QWidget* pai = nullptr);
};

class TformImportarItensCompleto : public TformImportarColagem
{
    Q_OBJECT
public:
    explicit TformImportarItensCompleto(QWidget* pai = nullptr);
};
