/*
 * Ends the session of an employee who may no longer use it and tells the user why.
 * encerrarSessaoFuncionario clears the session fields under the session lock and, once that is
 * released, has the message shown and the two session notifications sent, on the application's
 * thread when there is an application.
 */
#include "core/access/funcaoSessaoFuncionario.h"

#include "core/mensagens.h"
#include "core/session/notificacaoSessao.h"
#include "core/session/uVariaveisGlobais.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

QString mensagemFimSessao(FimSessao motivo)
{
    const QString causa = motivo == FimSessao::SenhaAlterada
                              ? QStringLiteral("A sua senha de acesso foi alterada.")
                              : QStringLiteral("O seu cadastro de funcionário foi desativado.");
    return causa + QStringLiteral("\r\rA sua sessão neste computador foi encerrada: efetue o login novamente.");
}

bool encerrarSessaoFuncionario(const QString& pessoaId, FimSessao motivo)
{
    if (pessoaId.isEmpty()) return false;
    {
        QMutexLocker l(&travaSessao());
        // Compared and cleared under one lock: of two checks ending the same session at once, the
        // second finds the id empty and returns false, so the user is told once.
        if (SessaoGlobal.usuarioId != pessoaId) return false;
        SessaoGlobal.usuarioId.clear();
        SessaoGlobal.usuarioNome.clear();
        SessaoGlobal.usuarioSenha.clear();
        SessaoGlobal.caixaId.clear();
    }
    const QString texto = mensagemFimSessao(motivo);
    const auto contar = [texto] {
        mensagens().avisar(texto);
        notificacaoSessao().avisarUsuarioTrocado(QString());
        notificacaoSessao().avisarSessaoEncerrada();
    };
    // Told where the windows live; a check on a task's thread does not wait for it.
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread())
        contar();
    else
        QMetaObject::invokeMethod(app, contar, Qt::QueuedConnection);
    return true;
}
