#pragma once
#include "core/windows/base/campos/camposValor.h"
#include "core/windows/base/uDialogoBase.h"

#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Pays a receivable or a payable, in full or in part: one settling entry on the chosen
// register (funcaoLancamentosQuitacao.h), then, with "Imprimir Recibo?", its receipt. The
// amount box starts with what is still open; a number followed by "%" becomes that percentage
// of the entry's value.
class TformLancamentosQuitacao : public TformDialogoBase
{
    Q_OBJECT
public:
    explicit TformLancamentosQuitacao(QWidget* pai = nullptr);

    QString id;      // the entry to settle
    QString caixaid; // the register of the payment (the session's working register on show)
    // The settling entry written (empty until confirmed).
    QString quitacaoGravada;

    QLineEdit* edParcela;
    QLineEdit* edDocumento;
    QLineEdit* edEmissao;
    QLineEdit* edVencimento;
    QLineEdit* edValorTotal;
    QLineEdit* edComissao;
    QLineEdit* edDescricao;
    QLineEdit* edPessoa;
    QLineEdit* edValorQuitadoAntes;
    QLabel* lbVerComercio;
    QComboBox* edForma;
    QLineEdit* edCaixa;
    CampoMoeda* edValor;
    QCheckBox* checkRecibo;
    QPushButton* btnConfirmar;

    // "Confirmar [F4]".
    void confirmar();
    // The register chooser for the payment (lookup mode); false when none was chosen.
    bool escolherCaixa();

protected:
    bool aoPrimeiraExibicao() override;
    // '%' in the value: the typed number is a percentage of the entry's value.
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    bool carregar();
    void mostrarCaixa();
    double m_valorLancamento = 0;
    QString m_comercioid;
};

// The one way every window settles an entry: refuses what is not a receivable or payable, a
// user without the right, an entry already settled (each told), else opens the settlement
// window for it. True when a settling entry was written.
bool lancamentoVerificarQuitacao(QWidget* pai, const QString& id, int operacao, double valor);
