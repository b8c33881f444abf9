#pragma once
#include "core/windows/base/campos/camposValor.h"
#include "core/windows/base/uDialogoBase.h"

class QLineEdit;
class QPushButton;

// The commission settings: the company's percentage on entries (applies from the next start
// of the program) and one percentage set on every item of the company at once.
class TformComissao : public TformDialogoBase
{
    Q_OBJECT
public:
    explicit TformComissao(QWidget* pai = nullptr);

    QLineEdit* edEmpresa;
    CampoQuantidade* edComissaoLancamentos;
    CampoQuantidade* edComissaoItens;
    QPushButton* btnSalvar;
    QPushButton* btnAplicarItens;

    // "Salvar [F4]": the percentage on entries.
    bool salvarLancamentos();
    // "Aplicar a Todos Os Itens".
    bool aplicarItens();

protected:
    bool aoPrimeiraExibicao() override;

private:
};
