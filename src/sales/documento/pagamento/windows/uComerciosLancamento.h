#pragma once
#include "core/windows/base/campos/camposValor.h"
#include "core/windows/base/uDialogoBase.h"
#include "finance/pagamentos/funcaoPix.h"
#include "sales/documento/pagamento/funcaoComercioPagamentos.h"

#include <QString>

#include <optional>

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

// One payment of a sale document (".:: Adicionar Lançamento ::."). The opener sets the public
// fields and the texts of edValor, edDescricao and edPessoa, shows it modally and then reads
// pessoaid back (the person may be changed here).
//
// On show it resolves the register that receives the money (the preset one or the session's
// working register when it may take it, else the chooser; without one it closes, writing
// nothing), offers the change calculator for cash and a static PIX code for "PIX". Confirming
// writes the payment and, when the cash handed over exceeds the amount and "Registrar
// Troco..." is checked, the "TROCO" row, both in one transaction: a failure writes neither and
// the dialog stays open with the reason.
class TformComerciosLancamento : public TformDialogoBase
{
    Q_OBJECT
public:
    explicit TformComerciosLancamento(QWidget* pai = nullptr);

    QString comercioid;
    QString pessoaid;
    QString contratoid;
    QString projetoid;
    QString categoria;
    QString formadepagamento;
    int operacao = 0;
    QString caixaid;
    // The copy-and-paste text of the PIX code shown (empty when none).
    QString PayloadPix;

    CampoMoeda* edValor;
    QPlainTextEdit* edDescricao;
    QGroupBox* GrupoDocumento;
    QLabel* lbvencimento;
    CampoData* edVencimento;
    CampoMoeda* edComissao;
    QLineEdit* edDocumento;
    QLineEdit* edPessoa;
    QLineEdit* edCaixa;
    QGroupBox* grupotroco;
    CampoMoeda* edNota;
    CampoMoeda* edTroco;
    QWidget* GrupoBotoes;
    QLabel* lbformapagamento;
    QPushButton* btnConfirmar;
    QPushButton* btnCancelar;
    QGroupBox* qrcodepix;
    QLabel* Image1;
    QAction* MenuDocumento;
    QAction* MenuOBS;
    QAction* MenuRegistrarTroco;

    // Readies a payment of forma for what the document still owes: the amount, the way's preset
    // category and operation (none preset: left as they are), its standard description and,
    // for "A Prazo", the due date.
    // restante is what is left to pay as offered; acrescimoNota what of it the invoice charges on
    // top of the sale's total (an NF-e's ST), which the sale's own lines do not hold.
    void prepararForma(int tipoComercio, const QString& forma, const QString& documentoId, double restante,
                       double acrescimoNota = 0);

    // "Confirmar [F5]".
    void btnConfirmarClick();
    void edPessoaDblClick();
    void edCaixaDblClick();
    void calcularComissao();
    void calcularTroco();
    void gerarQRCodePix();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* alvo, QEvent* e) override;

private:
    void mostrarGrupos();
    void fecharDepois();
    RecebedorPix m_recebedor;
    // What was left to pay when the dialog was offered for a form (prepararForma).
    std::optional<double> m_restanteVisto;
    std::optional<double> m_servicoVisto;
    double m_acrescimoNota = 0;
};
