#pragma once
#include "core/data/filtroSQL.h"
#include "core/text/formato/formatoEdicao.h"
#include "core/records/statusRegistro.h"

#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

class QAbstractButton;
class QButtonGroup;

// The field kit of the record windows: a window lists its fields (CampoFormulario) and
// TformFormularioBase::montarCampos builds the rows, binds them to the row and checks them.

// One choice of a combo box: the text shown and the value stored.
struct OpcaoCombo
{
    QString texto;
    QVariant valor;
};
// Choices whose stored value is their text ("SP").
QList<OpcaoCombo> opcoesDeTextos(const QStringList& textos);
// A combo box whose choices are long sentences: it takes no more width than caracteres
// letters need (it still grows with its row), and its open list shows every choice whole.
class QComboBox;
void comboDeTextosLongos(QComboBox* combo, int caracteres = 40);

// The radios of a choice field carry the value they store apart from their id in the group:
// Qt takes the id -1 as "assign one for me", and a choice may well be -1 (an exit of stock).
void definirValorDoBotao(QAbstractButton* botao, const QVariant& valor);
QVariant valorDoBotao(const QAbstractButton* botao);
// The group's button that stores valor (an integer); nullptr when none does.
QAbstractButton* botaoDoValor(const QButtonGroup* grupo, const QVariant& valor);
// The ticked button's value; NULL when none is ticked.
QVariant valorMarcado(const QButtonGroup* grupo);

// A field that stores the id of a row picked in a search window and shows that row's name.
struct PesquisaCampo
{
    // Opens the picker and answers the picked id; empty when the picker was closed without a
    // pick (the field keeps its value). See escolherNaPesquisa.
    std::function<QString(QWidget* pai)> escolher;
    QString tabela;                          // the picked rows' table
    QString colunaNome = QStringLiteral("nome"); // the column shown for the stored id
    QString textoVazio;                      // shown while no row is stored
    // The text shown for a stored id when it is more than one column (a sale: its opening and
    // identification); empty: colunaNome of the row.
    std::function<QString(const QString& id)> texto;
    bool teclaAbre = false;     // any printable key opens the picker too (the key is dropped)
    bool cancelarLimpa = false; // closing the picker without a pick clears the field
};

// The control of a field. Edicao is a line edit, or a combo box when the field has choices,
// a date edit for the date formats, a lookup field when it has a picker.
enum class TipoCampo {
    Edicao,
    Memo,     // several lines of text
    Radios,   // one radio button per choice (integer values), in a box titled with the caption
    Marcar,   // a check box titled with the caption: checked stores 1, unchecked 0
    Contador, // a spin box of integers
};

struct CampoFormulario
{
    QString rotulo;  // the caption of the row; empty: the control alone
    QString coluna;  // the column of the row (of the main row, or of the child given to montarCampos)
    FormatoEdicao formato = FormatoEdicao::Texto;
    bool obrigatorio = false; // an empty value is refused with mensagem
    Mascara mascara = Mascara::Nenhuma;
    QString nome;     // the control's objectName ("edNome")
    QString mensagem; // told when a required field is empty
    QString dica;     // the hint shown in an empty edit
    TipoCampo tipo = TipoCampo::Edicao;
    QList<OpcaoCombo> opcoes;   // a combo box of these choices
    ConsultaSQL opcoesConsulta; // a combo box of these rows: value first, text second
    PesquisaCampo pesquisa;     // a lookup field (when escolher is set)
    bool foraDaTabulacao = false; // reached by a click, skipped by Tab
    QString mensagemTamanho; // told when a memo holds more than its column keeps; %1 = the size
    bool umaOpcaoPorLinha = false; // Radios: the choices one under another (long texts), not in a row
};

// A search window as a picker: picker mode on, shown modally; the picked id, empty when none.
// This one is over a window made before (one kept for the run, or one whose dialog result the
// caller reads afterwards); it stays made after the pick.
template <typename Pesquisa>
QString escolherNaPesquisa(Pesquisa& p, const std::function<void(Pesquisa&)>& preparar = {})
{
    p.modoPesquisa = kModoPesquisaSelecao;
    if (preparar) preparar(p);
    p.exec();
    return p.itemSelecionado;
}

// The same over a new window, freed after the pick.
template <typename Pesquisa>
QString escolherNaPesquisa(QWidget* pai, const std::function<void(Pesquisa&)>& preparar = {})
{
    Pesquisa p(pai);
    return escolherNaPesquisa<Pesquisa>(p, preparar);
}

// The lookup field: F9 or a double click opens the picker; a pick stores the row's id and shows
// its name, closing the picker without a pick keeps the value; Delete clears it. The name it
// shows cannot be scrolled by typing: the box asks its layout for room for it whole (up to a
// text of 60 letters), and a longer one shows from its start.
class CampoPesquisa : public QLineEdit
{
    Q_OBJECT
public:
    CampoPesquisa(const PesquisaCampo& pesquisa, QWidget* pai);

    QString id() const { return m_id; }
    // Stores the id (no signal) and shows the row's name. The id it shows already is not read
    // again: search windows set their company's at every filter, on the GUI thread.
    void definirId(const QString& id);
    // Opens the picker.
    void escolher();
    // Stores no row.
    void limpar();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The user picked or cleared a row.
    void idEscolhido(const QString& id);

protected:
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void trocar(const QString& id);
    // The width that shows the text whole, no wider than a text of 60 letters.
    int larguraDoTexto() const;

    PesquisaCampo m_pesquisa;
    QString m_id;
    QString m_textoLido; // what definirId showed for m_id
};

// A label that copies a text (the record's id) to the clipboard when clicked.
class RotuloCopiar : public QLabel
{
    Q_OBJECT
public:
    RotuloCopiar(std::function<QString()> texto, QWidget* pai);

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    std::function<QString()> m_texto;
};
