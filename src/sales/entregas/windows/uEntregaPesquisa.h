#pragma once
#include "core/windows/base/uDialogoBase.h"

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class TGradeConsulta;

// Delivery management: the open sales to deliver, pick up or consume on the premises, each once
// with its address, coloured by delivery progress; moves them through the delivery states,
// prints the delivery note or the receipt, opens the address's map link and starts counter
// sales. The filters narrow the loaded list in memory.
class TformEntregaPesquisa : public TformDialogoBase
{
    Q_OBJECT
public:
    explicit TformEntregaPesquisa(QWidget* pai = nullptr);

    // Shows the sale window on the document (a new counter sale when novo); tests replace it.
    std::function<void(const QString& id, bool novo)> abrirVenda;

    TGradeConsulta* ExibeDados;
    QRadioButton* rbStatus[4];
    QRadioButton* rbTipo[4];
    QLineEdit* edCliente;
    QLineEdit* edCodigo;
    QLineEdit* edEntregador;
    QLineEdit* edVendedor;
    QCheckBox* checkIncluirComandas;
    QLabel* lbTotal;

    // Reads the list again; the sale with manterId (else the current one) stays current.
    void carregar(const QString& manterId = QString());
    void filtrar();
    QString comercioAtual() const;
    // The ids of the rows shown.
    QStringList comerciosListados() const;

    void abrirAtual();
    void definirStatus(int status);
    void abrirMapa();
    void imprimirEndereco();
    void imprimirCupom();
    void novoPedido();
    void imprimirLista();

protected:
    bool aoPrimeiraExibicao() override;
    void done(int resultado) override;

private:
};
