#pragma once
#include "core/windows/base/uDialogoBase.h"
#include "sales/documento/funcaoComplementosEscolha.h"

#include <QList>
#include <QString>

class QAbstractButton;
class QPushButton;
class QSpinBox;
class QToolButton;
class QVBoxLayout;
class QWidget;

// The complements of the price being added as a sale line, one panel per group (however many
// there are), each with its options as radio buttons, check boxes or counters. The line
// dialog presets precoid, categoriaid, comercioid and quantidadeItemPrincipal, calls
// btnCarregarTabelasClick, shows it modally when a group is mandatory (or the operator asked
// for it) and, when complementosValidados, writes escolhidos() with the line in one go.
class TformComerciosPrecoComplementos : public TformDialogoBase
{
    Q_OBJECT
public:
    explicit TformComerciosPrecoComplementos(QWidget* pai = nullptr);

    QString precoid;
    QString categoriaid; // the product's category: its group is captioned "Complementos"
    QString comercioid;
    double quantidadeItemPrincipal = 1;
    bool complementosValidados = false;

    // Reads the groups and builds their panels; complementosValidados false.
    void btnCarregarTabelasClick();
    bool ComplementosObrigatorios() const;
    // F4, F5, "Confirmar [F4]": the minimums checked, then the choices kept and the window
    // closed.
    void btnSalvarClick();
    void btnCancelarClick();

    // The complement lines of the confirmed choices.
    QList<ComplementoLinha> escolhidos() const { return m_escolhidos; }
    const QList<GrupoComplemento>& grupos() const { return m_grupos; }
    // The counts the controls hold now.
    EscolhasComplementos escolhas() const;

    // One panel per group: its caption button (expands and collapses) and the option
    // controls (QRadioButton, QCheckBox or QSpinBox, in option order).
    struct PainelGrupo
    {
        QWidget* painel = nullptr;
        QToolButton* titulo = nullptr;
        QWidget* opcoes = nullptr;
        QList<QWidget*> controles;
    };
    const QList<PainelGrupo>& paineis() const { return m_paineis; }
    void expandir(int grupo, bool aberto);

    QPushButton* btnSalvar;
    QPushButton* btnCancelar;

private:
    void montarPaineis();
    void aoMudarEscolha(int grupo, QWidget* controle);

    QVBoxLayout* m_coluna;
    QList<GrupoComplemento> m_grupos;
    QList<PainelGrupo> m_paineis;
    QList<ComplementoLinha> m_escolhidos;
};
