/*
 * Changes a record's status after a fixed series of checks: the row is counted, the right
 * verified, the question asked, and only then is the change written. The positional overload just
 * fills the options and calls the other one. The row is counted again if the write fails, because
 * it may have vanished meanwhile, and that decides which message the user sees.
 */
#include "core/records/funcaoExcluirLinha.h"
#include "core/data/conexao/bancoConcorrente.h"

#include "core/data/funcaoCarimbo.h"
#include "core/access/funcaoPermissoes.h"
#include "core/mensagens.h"
#include "core/data/conexao/uBanco.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {
void mostrarErro(const QString& verbo, const QString& rotulo, const QString& erro)
{
    mensagens().erro(comDetalheTecnico("Erro ao " + verbo + " " + rotulo + ".",
                                       "Dados técnicos do erro: \" " + erro + "\""));
}

// 1 row, 0 rows, -1 error (erro set).
int contarLinha(const QSqlDatabase& db, const QString& tabela, const QString& id, QString* erro)
{
    // The table name becomes part of the SQL text and cannot be bound like the id, so it is
    // checked first.
    if (!identificadorValido(tabela)) {
        *erro = "Nome de tabela inválido: " + tabela;
        return -1;
    }
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare("SELECT COUNT(*) FROM \"" + tabela + "\" WHERE \"id\" = ?")) {
        *erro = q.lastError().text();
        return -1;
    }
    q.addBindValue(id);
    if (!q.exec() || !q.next()) {
        *erro = q.lastError().text();
        return -1;
    }
    return q.value(0).toInt() > 0 ? 1 : 0;
}
}

bool excluirLinha(const QString& tabela, const QString& id, const QString& permissao, const QString& rotulo,
                  int confirmar, int novoStatus, const QString& verbo)
{
    // Only 1 asks the question; any other value of confirmar goes ahead without it.
    return excluirLinha(OpcoesExcluirLinha{tabela, id, permissao, rotulo, verbo, novoStatus, confirmar == 1});
}

bool excluirLinha(const OpcoesExcluirLinha& o)
{
    if (o.id.isEmpty()) return false;
    const QString& tabela = o.tabela;
    const QString& id = o.id;
    const QString& verbo = o.verbo;
    const QString r = o.rotulo.isEmpty() ? QStringLiteral("Registro") : o.rotulo;
    const QString naoLocalizado = "AVISO: O " + r + " não foi localizado no banco de dados.";

    QSqlDatabase db = formBanco().Banco();
    QString erro;
    // A database error ends the call before any question, but a count of 0 is held until the right
    // and the confirmation have passed.
    const int antes = contarLinha(db, tabela, id, &erro);
    if (antes < 0) {
        mostrarErro(verbo, r, erro);
        return false;
    }
    if (!verificarPermissao(o.permissao, true)) return false;
    if (o.confirmar && !mensagens().confirmar("Tem certeza que deseja " + verbo + " " + r + "?")) return false;
    if (antes == 0) {
        mensagens().avisar(naoLocalizado);
        return false;
    }

    // One statement: status, dataupdate (UTC) and sincronizado = 0.
    const bool gravou = o.gravar ? Transacao{}.executar(db, [&](QSqlDatabase& t, QString* e) {
        return o.gravar(t, id, o.novoStatus, e);
    }, &erro)
                                 : atualizarLinha(db, tabela, id, {{QStringLiteral("status"), o.novoStatus}}, &erro);
    if (gravou) return true;
    // Removed by another PC while the question was open?
    QString erroContagem;
    // Only a certain 0 gives the "not found" notice. With 1, or -1 when this count fails too, the
    // user gets the write's own error and erroContagem is dropped.
    if (contarLinha(db, tabela, id, &erroContagem) == 0)
        mensagens().avisar(naoLocalizado);
    else
        mostrarErro(verbo, r, erro);
    return false;
}
