#pragma once
#include "core/records/registroBuffer.h"
#include "core/windows/base/campos/camposFormulario.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QFormLayout;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QValidator;
class QWidget;

// The validator a field of that format types through (letters changing case, digits of an
// integer), owned by pai; none for formats typed freely, money and quantities included (what
// is typed there is read whole and refused with a message, never cut to digits).
QValidator* validadorDe(FormatoEdicao formato, QObject* pai);

// A bound money or quantity edit carries its format (as an int) under this property, so that
// what walks the windows finds every such box.
inline constexpr const char* kPropriedadeFormatoNumero = "formatoNumero";

// The fields of a window bound to the columns of its rows (RegistroBuffer): the controls are
// built from their declaration (CampoFormulario) or made by the window and bound with
// vincular; exibir shows the rows' values in them, and each change the user makes is written
// into its row at once. Nothing reaches the database here: the window posts its rows itself.
// The record windows (TformFormularioBase) stand on it, and so does any window that edits rows
// of its own (the sale document).
class VinculosCampos : public QObject
{
    Q_OBJECT
public:
    // principal: the row a field writes into unless it names another; it must outlive the
    // binder (a member of the window).
    VinculosCampos(RegistroBuffer* principal, QObject* pai);

    // A column may be kept from the user's changes while it may not be edited (a closed
    // document's contact): a control changed then shows the change but the row keeps its
    // value. Empty: every column takes every change.
    void definirEscrita(std::function<bool(const RegistroBuffer& alvo, const QString& campo)> pode)
    {
        m_podeEscrever = std::move(pode);
    }

    // One field's control, bound to its column of alvo (the main row unless given). Texts get
    // the size their column keeps (tamanhoColuna).
    QWidget* criarCampo(QWidget* pai, const CampoFormulario& campo, RegistroBuffer* alvo = nullptr);
    // The rows of the fields in a form layout on pagina (added to the page's box layout when it
    // has one).
    QFormLayout* montarCampos(QWidget* pagina, const QList<CampoFormulario>& campos, RegistroBuffer* alvo = nullptr);

    void vincular(QLineEdit* controle, const QString& campo, FormatoEdicao formato = FormatoEdicao::Texto,
                  Mascara mascara = Mascara::Nenhuma, RegistroBuffer* alvo = nullptr);
    void vincular(QPlainTextEdit* controle, const QString& campo, RegistroBuffer* alvo = nullptr);
    void vincular(QSpinBox* controle, const QString& campo, RegistroBuffer* alvo = nullptr);
    // Checked stores 1, unchecked 0.
    void vincular(QCheckBox* controle, const QString& campo, RegistroBuffer* alvo = nullptr);
    // Each button stores the value given to it with definirValorDoBotao (its id in the group
    // is only its place).
    void vincular(QButtonGroup* grupo, const QString& campo, RegistroBuffer* alvo = nullptr);
    // The current choice's value (see OpcaoCombo); no choice stores NULL.
    void vincular(QComboBox* controle, const QString& campo, RegistroBuffer* alvo = nullptr);
    // A date (or date-time) edit; its lowest date shows blank and stores NULL.
    void vincular(QDateTimeEdit* controle, const QString& campo, RegistroBuffer* alvo = nullptr);
    void vincular(CampoPesquisa* controle, const QString& campo, RegistroBuffer* alvo = nullptr);
    // A column shown and never written (a label of the row's id).
    void exibirEm(const QString& campo, std::function<void(const QVariant&)> exibir, RegistroBuffer* alvo = nullptr);

    // Shows the rows' values in every bound control again (no change reaches the rows).
    void exibir();
    // The built fields' checks before a post: numbers that do not read, values their column
    // refuses, required fields left empty, memos longer than their column. The first failure
    // is told, its control shown (its tab brought forward) and false answered.
    bool validar();

    // The control built for the column of alvo (the main row unless given); nullptr when none.
    QWidget* controle(const QString& coluna, const RegistroBuffer* alvo = nullptr) const;
    template <typename T>
    T* controle(const QString& coluna, const RegistroBuffer* alvo = nullptr) const
    {
        return qobject_cast<T*>(controle(coluna, alvo));
    }
    // The radio buttons built for the column.
    QButtonGroup* grupo(const QString& coluna, const RegistroBuffer* alvo = nullptr) const;
    // Reads the choices of the combo boxes over a query again; each box is left with no choice
    // until the rows are shown.
    void carregarOpcoes();
    // Puts w beside the field's control in its row (a picture that opens the field's register).
    void colocarAoLado(const QString& coluna, QWidget* w);

private:
    struct Vinculo
    {
        RegistroBuffer* alvo;
        QString campo;
        std::function<void(const QVariant&)> exibir;
    };
    struct Campo
    {
        CampoFormulario definicao;
        QWidget* controle;
        RegistroBuffer* alvo;
        QButtonGroup* grupo = nullptr;
    };
    RegistroBuffer* alvoDe(RegistroBuffer* alvo) const { return alvo ? alvo : m_principal; }
    void definir(RegistroBuffer* alvo, const QString& campo, const QVariant& valor);

    RegistroBuffer* m_principal;
    std::function<bool(const RegistroBuffer&, const QString&)> m_podeEscrever;
    QList<Vinculo> m_vinculos;
    QList<Campo> m_campos;
    bool m_exibindo = false;
};
