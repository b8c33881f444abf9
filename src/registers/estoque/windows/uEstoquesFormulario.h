#pragma once
#include "core/access/tabelaPermissoes.h"
#include "core/windows/base/uFormularioBase.h"

class LeitorBalanca;
class QLabel;
class QRadioButton;
struct LeituraBalanca;

// ".:: Alteração de Estoque ::.": an entry, exit or count of one price, typed or weighed. The
// caller sets id (a new id) and precoid, optionally the caption, shows it modally and then
// refreshes its own list or balance.
class TformEstoquesFormulario : public TformFormularioBase
{
    Q_OBJECT
public:
    explicit TformEstoquesFormulario(QWidget* pai = nullptr);
    ~TformEstoquesFormulario() override;

    QString precoid;

    QButtonGroup* grupoOperacao;
    QRadioButton* rbEntrada;
    QRadioButton* rbSaida;
    QRadioButton* rbContagem;
    QDateTimeEdit* edDataHora;
    QLabel* lblQuantidade;
    QLineEdit* edQuantidade;
    QLineEdit* edValor;
    QLineEdit* edDescricao;
    CampoPesquisa* edImovel;

    // A scale's reading, as the scale reader reports it.
    void receberLeitura(const LeituraBalanca& l);

protected:
    QVariantMap valoresNovo() const override;
    QString permissao() const override { return textoPermissao(Permissao::AlterarEstoque); }
    bool aoMostrar() override;
    void aoCarregar() override;
    bool validar() override;

private:
    QString m_unidade;
    LeitorBalanca* m_balanca;
};
