/*
 * Joins the sync to its callers: hooks the core runs, and an update that reports its failures by
 * exception. Each hook takes the session's context when it runs, not when it is registered, so a
 * later login is seen.
 */
#include "sync/funcaoSyncGanchos.h"

#include "core/cloud/ganchosNuvem.h"
#include "core/startup/ganchosInicio.h"
#include "sync/estadoSync.h"
#include "sync/funcaoSyncEnvia.h"
#include "sync/funcaoSyncRecebe.h"

#include <QStringList>

#include <stdexcept>

void atualizarTabelasDaNuvem(const QStringList& tabelas)
{
    const ContextoSync c = contextoSyncSessao();
    if (!ehServidorBanco(c.db))
        throw std::runtime_error("A atualização online é feita no computador onde está o banco de dados.");
    if (!c.token || c.token().isEmpty())
        throw std::runtime_error("Não foi possível acessar a nuvem: faça o login na conta e tente de novo.");
    // A failed push does not stop the pull; it is remembered and thrown only after every table was
    // received.
    const bool envioOk = SyncEnvia(c) >= 0;
    QString falhaEnvio;
    if (!envioOk) {
        const QMap<QString, EstadoTabelaSync> estados = lerEstadoSync(c);
        for (auto it = estados.cbegin(); it != estados.cend() && falhaEnvio.isEmpty(); ++it)
            if (!it->falhaEnvio.isEmpty()) falhaEnvio = it.key() + ": " + it->falhaEnvio;
    }
    // The first table that fails ends the loop; tables before it stay received.
    for (const QString& t : tabelas)
        if (SyncRecebe(c, t) < 0)
            throw std::runtime_error(
                ("Não foi possível receber os dados online de " + t + " (" + ultimoMotivoSync() + "). Tente novamente.").toStdString());
    if (!envioOk)
        throw std::runtime_error(("Os dados online foram recebidos, mas o envio dos dados pendentes falhou"
                                  + (falhaEnvio.isEmpty() ? QString() : " (" + falhaEnvio + ")") + ". Tente novamente.")
                                     .toStdString());
}

void registrarGanchosSync()
{
    ganchosSincronizacao().passo = [] {
        const ContextoSync c = contextoSyncSessao();
        // Pulled on its own because SyncRecebe accepts this table on any PC, while
        // syncReceberTodasTabelas returns at once where the database is not hosted.
        SyncRecebe(c, QStringLiteral("empresas"));
        syncReceberTodasTabelas(c);
        SyncEnvia(c);
    };
    ganchosInicial().sincronizarEmpresas = [] { SyncRecebe(QStringLiteral("empresas")); };
}
