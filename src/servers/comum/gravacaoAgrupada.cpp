/*
 * Runs the caller's steps in a transaction shared with waiting writers, or finds them already run
 * by another writer.
 */
#include "servers/comum/gravacaoAgrupada.h"

bool gravarAgrupado(TravasPorChave& travas, const QString& chave, QSqlDatabase db, const PassosTransacao& passos, QString* erro)
{
    UnidadeTransacao minha{passos};
    {
        TravasPorChave::Guarda guarda(travas, chave, &minha);
        if (guarda.tomada()) {
            std::vector<UnidadeTransacao*> unidades{&minha};
            // The writer's own unit takes one place, so at most seven others join it.
            for (void* outra : guarda.levarSeguintes(kMaximoAgrupado - 1)) unidades.push_back(static_cast<UnidadeTransacao*>(outra));
            Transacao{.propria = true}.executarUnidades(db, unidades);
        }
    }
    if (!minha.ok && erro) *erro = minha.erro;
    return minha.ok;
}
