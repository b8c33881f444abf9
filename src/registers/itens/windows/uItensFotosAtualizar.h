#pragma once
#include "core/windows/base/uDialogoBase.h"
#include "registers/itens/funcaoItemCarregarFoto.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class TGradeConsulta;

// Downloads the photos of every active product into the photo cache, one after the other on
// a pool task, showing each product and its photo as it goes; failures are listed in a
// report that appears under the list. While it runs the window cannot be closed; Esc and
// "Cancelar [ESC]" stop it before the next product.
class TformItensFotosAtualizar : public TformDialogoBase
{
    Q_OBJECT
public:
    explicit TformItensFotosAtualizar(QWidget* pai = nullptr);

    TGradeConsulta* gridItens;
    QGroupBox* grupoDetalhes;
    QLabel* foto;
    QLineEdit* edId;
    QLineEdit* edNome;
    QLabel* lbSemFoto;
    QPushButton* btnAtualizar;
    QPushButton* btnCancelar;
    QProgressBar* progresso;
    QPlainTextEdit* memoFalhas;

    // "Atualizar Fotos Online [F5]".
    void atualizar();
    bool executando() const { return !FCancel->load(); }

    void done(int resultado) override;
    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void mostrarLinha(int linha);
    void mostrarFoto(const QString& itemId, bool temFoto);
    void registrarFalha(const QString& nome, const QString& erro);

    // Set while idle or asked to stop; cleared while the run goes on.
    CancelamentoFotos FCancel = novoCancelamentoFotos();
    // The pictures of this window's run.
    CancelamentoFotos m_fotos = novoCancelamentoFotos();
};
