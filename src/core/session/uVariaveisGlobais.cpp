/*
 * Holds the process-wide session block and the one mutex that guards its text fields. Reads and
 * writes by member pointer take that lock for a single field, while the reset takes it once for
 * the whole block. The administrator test compares a person's id with a prefix of the account UID,
 * read afresh on each call.
 */
#include "core/session/uVariaveisGlobais.h"

TSessaoGlobal SessaoGlobal;
std::atomic<uint8_t> logAtivo{0};
const QString dataBuild = QStringLiteral("2026-08-20");

QMutex& travaSessao()
{
    static QMutex trava;
    return trava;
}

void TSessaoGlobal::limpar()
{
    QMutexLocker l(&travaSessao());
    modoProducao = 0;
    telaVendaAberta = 0;
    usuarioId.clear();
    usuarioNome.clear();
    usuarioSenha.clear();
    empresaId.clear();
    empresaNome.clear();
    caixaId.clear();
    imovelId.clear();
    imovelNome.clear();
    firebaseApiKey.clear();
    firebaseProjetoId.clear();
    firebaseLocalId.clear();
    firebaseIdToken.clear();
    firebaseRefreshToken.clear();
    firebaseLocalUID.clear();
    firebaseEmail.clear();
    firebaseEmailVerificado.clear();
    firebaseTokenValidade = QDateTime();
    siteURL.clear();
    comissaoPercentual = 0;
    taxaServicoTipo.clear();
    taxaServicoValor = 0;
    taxaServicoCouvert = 0;
    proximaSenha = 0;
    revendaUid.clear();
    sistemaNome.clear();
    sistemaTitulo.clear();
    sistemaSite.clear();
    sistemaVideosAjuda.clear();
}

bool TSessaoGlobal::usuarioEhAdministrador() const
{
    QString usuario;
    {
        // The inner block frees the mutex before ehAdministrador, which locks it again through
        // lerSessao; QMutex is not recursive, so holding it across the call would deadlock.
        QMutexLocker l(&travaSessao());
        usuario = usuarioId;
    }
    return ehAdministrador(usuario);
}

QString idAdministrador(const QString& uidConta) { return uidConta.left(32); }

void ativarModoSuporte()
{
    logAtivo = 1;
    SessaoGlobal.modoProducao = 0;
}

void encerrarModoSuporte()
{
    logAtivo = 0;
    SessaoGlobal.modoProducao = 1;
}

bool ehAdministrador(const QString& pessoaId)
{
    const QString administrador = idAdministrador(lerSessao(&TSessaoGlobal::firebaseLocalUID));
    // Without an account both ids could be empty and compare equal, hence the first test.
    return !administrador.isEmpty() && pessoaId == administrador;
}

QString lerSessao(const QString TSessaoGlobal::*campo)
{
    // The returned copy is built before the lock is released.
    QMutexLocker l(&travaSessao());
    return SessaoGlobal.*campo;
}

void gravarSessao(QString TSessaoGlobal::*campo, const QString& valor)
{
    QMutexLocker l(&travaSessao());
    SessaoGlobal.*campo = valor;
}
