#pragma once
// What the walks over the program's windows share: a watch over the application that sees each
// window while it opens, and the program's own main window on a database with one row in each
// table, built once per test program.
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class QTemporaryDir;
class MensagensRoteirizadas;
class TformInicial;

// Sees every top-level window or dialog the moment it is shown (whether it frees itself on
// closing or is kept), hands it to conferir, and then closes it: a modal dialog's own event loop
// ends there, so nothing a command opens can block the walk. Menus and tooltips are not windows
// here. A window that refuses to close is hidden, which ends its event loop too, and noted.
class VigiaJanelas : public QObject
{
public:
    using Conferir = std::function<void(QWidget* janela)>;
    VigiaJanelas();
    ~VigiaJanelas() override;

    Conferir conferir;
    // Windows left alone (the main window, the window a walk is looking at).
    QList<QPointer<QWidget>> poupadas;
    // What opened since the last limpar, by class name, and those that had to be hidden.
    QStringList abertas;
    QStringList recusaramFechar;
    void limpar();
    // Closes what is pending now (the queued handling does it on its own as well).
    void tratarPendentes();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    // Closes the last window shown whose show has returned; false when there is none.
    bool tratarUma();
    void fechar(QWidget* w);
    QList<QPointer<QWidget>> m_pendentes;
    QList<QPointer<QWidget>> m_emExibicao;
};

// Waits (on the models' state) until every grid of the window has its rows in.
bool esperarGrades(QWidget* janela);

// The shared ground of the walks: a program folder, the model database with one active row of
// the selected company and property in every table, the session of the account owner, scripted
// messages that answer "no" to everything, and the main window with the windows wired as the
// program wires them. Made on first use, kept for the whole test program.
struct AmbientePasseio
{
    static AmbientePasseio& obter();
    // Ids of the rows the walks rely on.
    static const QString kAdministrador; // the account owner's person (and account uid)
    static const QString kFuncionario;   // an employee holding every right
    static const QString kEmpresa;
    static const QString kImovel;
    static const QString kCaixa;

    std::unique_ptr<QTemporaryDir> pasta;
    std::unique_ptr<MensagensRoteirizadas> msgs;
    std::unique_ptr<TformInicial> inicial;
    QString erro; // what went wrong in the set-up, empty when it is sound
    QString arquivoUrls; // where the stand-in desktop opener writes each address it is given

    // The session as the owner or as the employee.
    void entrarComo(const QString& pessoaId);

private:
    AmbientePasseio();
    bool montar();
};
