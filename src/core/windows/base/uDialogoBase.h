#pragma once
#include <QDialog>
#include <QKeySequence>
#include <QString>

#include <functional>

// What every window of the program shares, below the search and record bases and the other
// dialogs:
// - placement: with guardarPosicao, the size, position and state stored under the window's
//   name are restored on its first show and saved whenever it closes (posicoesFormulario);
// - the standard field behaviour (camposPadrao) applied on every show, so controls made
//   after the constructor get it too; with pintarCampos the fields are coloured at once;
// - window keys: atalho binds a key for the whole window, seen before its controls (the last
//   binding of a key wins);
// - the Enter rule: Enter acts on the focused control only (an auto-default button clicks
//   itself, an edit moves on); it never falls back on a default button of the dialog;
// - the screen: on show, and whenever it grows or its caption changes, the window is kept whole
//   in view and as wide as its caption (posicoesFormulario);
// - the first show: aoPrimeiraExibicao runs once, after the rest of the show; false closes the
//   window (queued, since closing inside the show would leave the modal loop waiting).
class TformDialogoBase : public QDialog
{
    Q_OBJECT
public:
    void done(int resultado) override;

protected:
    struct Opcoes
    {
        bool guardarPosicao = true;
        bool pintarCampos = true;
    };

    // nome: the window's objectName, also the key of its placement.
    TformDialogoBase(const QString& nome, QWidget* pai, Opcoes opcoes, Qt::WindowFlags flags = {});
    TformDialogoBase(const QString& nome, QWidget* pai, Qt::WindowFlags flags = {})
        : TformDialogoBase(nome, pai, Opcoes{}, flags)
    {
    }

    // A key of the whole window (seen before its controls); binding a key again replaces its
    // earlier action (a window taking over a key of its base).
    void atalho(const QKeySequence& tecla, std::function<void()> acao);

    // The checks and first load of the window's first show; false: the window closes.
    virtual bool aoPrimeiraExibicao() { return true; }
    // Whether the window was shown (set before aoPrimeiraExibicao runs).
    bool exibida() const { return m_exibida; }

    // Windows that override these call the base first.
    void showEvent(QShowEvent* e) override;
    // A caption set after the window shows still fits its title bar.
    void changeEvent(QEvent* e) override;
    // A window that grows where it stands (a panel it shows) is brought back whole into view.
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    // Widens the window to its whole caption beside the title bar's buttons, within the screen.
    void caberTitulo();
    Opcoes m_opcoes;
    bool m_posicaoCarregada = false;
    bool m_exibida = false;
};
