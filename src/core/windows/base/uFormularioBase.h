#pragma once
#include "core/records/conjuntoFilhos.h"
#include "core/records/registroBuffer.h"
#include "core/records/registroDetalhe.h"
#include "core/windows/base/campos/camposFormulario.h"
#include "core/windows/base/uDialogoBase.h"
#include "core/windows/base/campos/vinculosCampos.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class TGradeConsulta;

// Whether a record window's row holds typed changes not stored yet: an edited row that differs
// from what is stored, or a new row holding anything but the defaults it was started with.
bool registroComEdicoes(const RegistroBuffer& registro, const QVariantMap& padroes);
// Closing a record window whose changes were not stored: asks whether to save them (oQue:
// "deste contrato", or empty); true when the window may close (saved, or the user said no).
bool podeFecharComEdicoes(const QString& oQue, const std::function<bool()>& salvar);

// How a record window lists a set of rows that belong to its row: the parts of
// ConjuntoFilhos::consulta besides the row's id.
struct ConsultaConjunto
{
    QString colunas;
    QString juncoes;
    QString ordem;
    QString alias = QStringLiteral("f");
    FiltroSQL condicoes = FiltroSQL();
};

// The frame of every record window Tform<Name>Formulario: one row of a table edited through
// a RegistroBuffer, with the rows of other tables that belong to it (RegistroFilho). The caller
// sets id (an existing row, or a new id from novoId) and shows the window modally; on show the
// right of permissao() is checked, the row is loaded and edited, or started with valoresNovo()
// when no row has that id, and each child is opened the same way. An empty id is refused with
// "Erro: ID não informada". Controls built by montarCampos or bound with vincular (the
// window's VinculosCampos) show the rows and write their changes into the buffers; nothing reaches the database before
// "Salvar [F4]" (also F5), which checks the required fields and the texts' sizes, runs
// validar(), posts the row and its children in one transaction (stamped with dataupdate and
// sincronizado) and closes. Esc and "Cancelar [ESC]" close without writing; Esc asks first when
// the row or a child holds typed changes (podeFecharComEdicoes: "Sim" saves them).
// The rows of another table that belong to the row (a document's lines, its entries) are a
// set shown in a grid (incluirConjunto), read again with the row. A window kept and shown
// again loads its row again, by the id set before that show.
//
// A window overrides: valoresNovo(), validar() (tells the user itself), and optionally
// permissao() (the right to edit), aoMostrar() (captions; false leaves the window closing),
// aoCarregar() (after the row is shown: tabs by kind) and aposGravar().
class TformFormularioBase : public TformDialogoBase
{
    Q_OBJECT
public:
    QString id;

    RegistroBuffer& registro() { return m_registro; }
    const RegistroBuffer& registro() const { return m_registro; }
    // Validates and posts, staying open. False when refused or failed (the user was told).
    bool gravar();
    // "Salvar [F4]": gravar, then close (a window that stays open after a save overrides it).
    virtual bool salvar();
    // "Cancelar [ESC]": drops the changes and closes.
    void cancelar();
    // Shows the buffers' values in the bound controls again.
    void exibirRegistro();

    // The control montarCampos built for the column (of the main row, or of filho); nullptr
    // when there is none.
    QWidget* controle(const QString& coluna, const RegistroFilho* filho = nullptr) const;
    template <typename T>
    T* controle(const QString& coluna, const RegistroFilho* filho = nullptr) const
    {
        return qobject_cast<T*>(controle(coluna, filho));
    }

    // The radio buttons montarCampos built for the column; their ids are their places, their
    // values are read with valorMarcado and found with botaoDoValor.
    QButtonGroup* grupo(const QString& coluna, const RegistroFilho* filho = nullptr) const;

    QPushButton* btnSalvar;
    QPushButton* btnCancelar;

protected:
    TformFormularioBase(const QString& nome, const QString& tabela, QWidget* pai);

    virtual QVariantMap valoresNovo() const { return {}; }
    virtual bool validar() { return true; }
    // The right needed to open the window ("Cadastrar ..."); empty: none.
    virtual QString permissao() const { return {}; }
    virtual bool aoMostrar() { return true; }
    virtual void aoCarregar() {}
    // After the row and its children were posted. False keeps the window open (the window
    // told the user why).
    virtual bool aposGravar() { return true; }
    // The right the save needs, asked by the save inside its transaction (gravado: the row is
    // a stored one, else a new one): the refusal's text, told to the user with nothing
    // written; empty when allowed.
    virtual QString recusaDaGravacao(bool gravado) { return {}; }
    // A rule of the window's own on the row as the save's transaction has just posted it (what
    // another row as it stands now allows). False undoes the save: a rule's refusal is given
    // to recusarGravacao (told plainly), else erro holds the failure.
    virtual bool conferirNaGravacao(const QSqlDatabase& db, QString* erro) { return true; }
    // The save was refused by a rule: these are its words for the user, with nothing written.
    void recusarGravacao(const QString& motivo) { m_recusaGravacao = motivo; }
    // Opens the row on show: edits it when it exists, else starts it with valoresNovo(). A window
    // whose new row needs more (a choice, a check, a header built elsewhere) opens it itself.
    // False closes the window; the user was told why.
    virtual bool abrirRegistro(const QSqlDatabase& db);
    // The row opened again and shown with its children and sets, as on show (after the row
    // was turned into another kind). False when it could not be (the user was told).
    bool carregarRegistro();
    // For a row that may be read only once work of the window's own has ended (an answer
    // awaited off the GUI thread): called before the show, the show leaves the row unread (no
    // aoMostrar, no right checked) until concluirCarregamento(), which does what the show would
    // have done, unless the window was closed meanwhile.
    void adiarCarregamento();
    void concluirCarregamento();
    // Posts the row and its children in one transaction; a window whose children vary while it
    // is open posts them itself. False with the reason in erro, everything rolled back.
    virtual bool gravarRegistro(QString* erro);
    // A window that saves, or asks about, its changes itself on closing turns Esc's question off.
    bool m_perguntarAoFechar = true;
    // Whether closing now would drop something typed: the row or a child holds changes. A
    // window that keeps more until its save (rows of its own) adds them.
    virtual bool edicoesPendentes() const;
    // Closes, first asking whether to save what edicoesPendentes holds ("Não" drops it, a
    // refused save keeps the window open).
    void fecharPerguntando();
    // The refusal of the last save by recusaDaGravacao, empty when it was allowed.
    QString m_recusaGravacao;

    // A row of another table edited with this one; mensagemErro is told (with the database's
    // text) when it cannot be read, and the window closes. The child must outlive the window's
    // use of it (a member of the window).
    void incluirFilho(RegistroFilho* filho, const QString& mensagemErro);

    // Many rows of another table that belong to the row, shown in grade: read again, every one
    // of them at once (the parts of ConjuntoFilhos::consulta over the row's id; see
    // TGradeConsulta::recarregarCompleta), whenever the row is loaded and by
    // recarregarConjunto. The set must outlive the window.
    void incluirConjunto(TGradeConsulta* grade, const ConjuntoFilhos& conjunto, const ConsultaConjunto& consulta = ConsultaConjunto());
    // The set's rows as stored now, into its grid.
    void recarregarConjunto(TGradeConsulta* grade);

    // Builds the rows of the fields in a form layout on pagina (added to the page's box layout
    // when it has one) and binds them to the main row, or to filho. Texts get the size their
    // column keeps (tamanhoColuna). The window's sub-grids (TGradeConsulta) that hold rows on
    // show get their saved layout, and keep it on close.
    QFormLayout* montarCampos(QWidget* pagina, const QList<CampoFormulario>& campos, RegistroFilho* filho = nullptr);
    // One field's control alone, bound, for a window that lays it out itself.
    QWidget* criarCampo(QWidget* pai, const CampoFormulario& campo, RegistroFilho* filho = nullptr);
    // A label that shows the row's column and copies the row's id when clicked.
    QLabel* rotuloCopiarId(QWidget* pai, const QString& nome, const QString& coluna = QStringLiteral("id"));
    // Reads the choices of the combo boxes over a query again (a register opened from the
    // window may have changed them); each box is left with no choice until the row is shown.
    void carregarOpcoes() { m_campos->carregarOpcoes(); }
    // Puts w beside the field's control in its row (a picture that opens the field's register).
    void colocarAoLado(const QString& coluna, QWidget* w) { m_campos->colocarAoLado(coluna, w); }

    // What the bound controls write, and where a column is shown besides its control; see
    // VinculosCampos::definirEscrita and exibirEm.
    void definirEscrita(std::function<bool(const RegistroBuffer&, const QString&)> pode)
    {
        m_campos->definirEscrita(std::move(pode));
    }
    void exibirEm(const QString& coluna, std::function<void(const QVariant&)> exibir)
    {
        m_campos->exibirEm(coluna, std::move(exibir));
    }

    // A control the window made itself, bound to a column of the main row (or of alvo); see
    // VinculosCampos::vincular.
    template <typename Controle, typename... Mais>
    void vincular(Controle* controle, const QString& campo, Mais&&... mais)
    {
        m_campos->vincular(controle, campo, std::forward<Mais>(mais)...);
    }

    // The bottom bar with "Salvar [F4]" and "Cancelar [ESC]", for the window's layout.
    QWidget* barraBotoes() const { return m_barra; }

    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

public:
    void done(int resultado) override;

private:
    struct Filho
    {
        RegistroFilho* filho;
        QString mensagemErro;
    };

    struct Conjunto
    {
        TGradeConsulta* grade;
        const ConjuntoFilhos* conjunto;
        ConsultaConjunto consulta;
    };

    RegistroBuffer m_registro;
    VinculosCampos* m_campos;
    QList<Filho> m_filhos;
    QList<Conjunto> m_conjuntos;
    QWidget* m_barra;
    // The show's own steps: the right, aoMostrar, the row and its sets.
    void prepararRegistro();
    bool m_preparado = false;
    bool m_adiado = false;
    bool m_perguntando = false;
};
