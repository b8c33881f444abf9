#pragma once
#include "core/windows/base/uFormularioBase.h"

class QPushButton;
class QTabWidget;
class TGradeConsulta;

// One group with its members. "Adicionar Membro" on a group not stored yet stores it first
// and stays open; a membership is written only when its dialog is confirmed.
class TformGruposFormulario : public TformFormularioBase
{
    Q_OBJECT
public:
    explicit TformGruposFormulario(QWidget* pai = nullptr);

    int tipo = 0;
    QString titulo;

    QTabWidget* abas;
    TGradeConsulta* GridMembros;
    QPushButton* btnAdicionarMembro;
    QPushButton* btnRemoverMembro;

    void carregarMembros(const QString& manterId = QString());
    void adicionarMembro();
    // Asks first and needs the right to remove memberships.
    void removerMembro();
    void editarMembro();
    void imprimirMembros();

protected:
    QVariantMap valoresNovo() const override;
    QString permissao() const override { return "Cadastrar " + titulo; }
    bool aoMostrar() override;
    bool validar() override;
    void aoCarregar() override;
};
