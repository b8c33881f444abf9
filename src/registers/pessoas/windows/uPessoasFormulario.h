#pragma once
#include "core/records/registroDetalhe.h"
#include "core/windows/base/uFormularioBase.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class TGradeConsulta;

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
    QToolButton* btnCategorias;
    QPushButton* btnIncluirPermissao;
    QPushButton* btnRemoverPermissao;
    QPushButton* btnConsultarSaldo;
    QPushButton* btnIncluirGrupo;
    QPushButton* btnIncluirFuncao;
    QPushButton* btnRemoverAssociacao;
    TGradeConsulta* GridGrupos; // the person's memberships

    int tipo = 0; // the kind of group being added: set by "Incluir Grupo" (0) and "Incluir Função" (1)

    // "Incluir Grupo": a person never saved is saved (and the window closes) instead.
    void incluirGrupo();
    // "Incluir Função": only for a saved person.
    void incluirFuncao();
    // "Remover Associação".
    void removerAssociacao();
    void carregarGrupos(const QString& manterId = QString());

    // "Consultar Saldo": saves (staying open) and then shows the balance.
    void consultarSaldo();
    // "Incluir Permissão" / "Remover Permissão": the permission editor, for whoever may change rights.
    void editarPermissoes();
    // The category picture: the person categories as a picker; the pick becomes the category.
    void escolherCategoria();

protected:
    QVariantMap valoresNovo() const override;
    bool aoMostrar() override;
    void aoCarregar() override;
    bool validar() override;
    QString recusaDaGravacao(bool gravado) override;

private:
    QLabel* rotulo(const QString& coluna) const;
    void documentoDeixado();
    void nomeDeixado();
    void emailDeixado();
    void cepDeixado();
    void adicionarAssociacao();

    bool m_avisando = false; // a message box steals the focus: no second check meanwhile
};
