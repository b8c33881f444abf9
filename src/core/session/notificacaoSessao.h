#pragma once
#include <QObject>
#include <QString>

// Tells the windows that the session's company, property or employee changed, so that each
// refreshes what it shows (the main window its caption) without reaching into another window.
// One object for the process, living in the GUI thread; the routines that change the session
// announce the change after it is made.
class NotificacaoSessao : public QObject
{
    Q_OBJECT
public:
    static NotificacaoSessao& instancia();

    void avisarEmpresaTrocada(const QString& empresaId) { emit empresaTrocada(empresaId); }
    void avisarImovelTrocado(const QString& imovelId) { emit imovelTrocado(imovelId); }
    void avisarUsuarioTrocado(const QString& usuarioId) { emit usuarioTrocado(usuarioId); }
    void avisarSessaoEncerrada() { emit sessaoEncerrada(); }

signals:
    // Another company selected, or the selected one renamed.
    void empresaTrocada(const QString& empresaId);
    // Another property selected; empty when none is.
    void imovelTrocado(const QString& imovelId);
    // Another employee logged in.
    void usuarioTrocado(const QString& usuarioId);
    // The employee's session ended under her (she was deactivated, or her password changed):
    // nobody is logged in until somebody logs in again.
    void sessaoEncerrada();

private:
    NotificacaoSessao() = default;
};

inline NotificacaoSessao& notificacaoSessao() { return NotificacaoSessao::instancia(); }
