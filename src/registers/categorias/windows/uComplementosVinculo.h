#pragma once
#include "core/windows/base/uFormularioBase.h"

class QCheckBox;
class QLineEdit;

// One link of a complement price to a group of complements or a product category, with its
// own price (0 the complement's, -1 free), visible name and quantity. id is the link (new or
// existing), categoriaid the category, precoid the picked price of a new link.
class TformComplementosVinculo : public TformFormularioBase
{
    Q_OBJECT
public:
    explicit TformComplementosVinculo(QWidget* pai = nullptr);

    QString precoid;
    QString categoriaid;

    QCheckBox* ckGratuito;
    QLineEdit* edCategoria;
    QLineEdit* edNomeOriginal;
    QLineEdit* edValorOriginal;
    QLineEdit* edPrecoNovo;
    QLineEdit* edNomeNovo;

    // "...": another complement for the link.
    void trocarComplemento();

protected:
    QVariantMap valoresNovo() const override;
    bool aoMostrar() override;
    void aoCarregar() override;
    bool validar() override;
    QString recusaDaGravacao(bool gravado) override;

private:
    void aplicarGratuito(bool marcado);
    void carregarDetalhes();
};
