#pragma once
#include "core/records/registroDetalhe.h"
#include "core/windows/base/uFormularioBase.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

// One person with the main address. Opening writes nothing: the row and the address are
// written together by "Salvar [F4]", the password only as its hash.
class TformPessoasFormulario : public TformFormularioBase
{
    Q_OBJECT
public:
    explicit TformPessoasFormulario(QWidget* pai = nullptr);

    // The person's first active address, posted with the person.
    RegistroFilho endereco;

    QTabWidget* abas;
    QLineEdit* edSenha;
    QLabel* lbSenha;
    QPushButton* btnAbrirLink;
    QPushButton* btnIncluirPermissao;
    QPushButton* btnRemoverPermissao;
    QPushButton* btnConsultarSaldo;

    // "Consultar Saldo": saves (staying open) and then shows the balance.
    void consultarSaldo();
    // "Incluir Permissão" / "Remover Permissão": the permission editor, for whoever may change rights.
    void editarPermissoes();

protected:
    QVariantMap valoresNovo() const override;
    bool aoMostrar() override;
    void aoCarregar() override;
    bool validar() override;

private:
    QLabel* rotulo(const QString& coluna) const;
    void documentoDeixado();
    void nomeDeixado();
    void emailDeixado();
    void cepDeixado();

    bool m_avisando = false; // a message box steals the focus: no second check meanwhile
};
