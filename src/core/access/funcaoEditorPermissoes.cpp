/*
 * Reads, adjusts and saves one person's rights, and lists, makes and removes that person's
 * register links, all on the connection of formBanco(). Rights travel as a set: the read fills it,
 * a profile changes it in memory only, and the save writes it, each walking tabelaPermissoes(), so
 * a right absent from that table is neither loaded nor stored. Links are "pessoasvinculos" rows
 * that change status and are not deleted here.
 */
#include "core/access/funcaoEditorPermissoes.h"

#include "core/access/funcaoPermissoes.h"
#include "core/data/conexao/bancoConcorrente.h"
#include "core/data/funcaoCarimbo.h"
#include "core/data/conexao/uBanco.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/text/codigos/funcaoMD5.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {
const QString kTabelaCaixas = QStringLiteral("caixas");

// The constant false lets a caller record the reason and leave in one return expression; erro may
// be null.
bool falhar(QString* erro, const QString& motivo)
{
    if (erro) *erro = motivo;
    return false;
}
}

ConjuntoPermissoes lerPermissoesPessoa(const QString& pessoaId)
{
    ConjuntoPermissoes r;
    for (const DefinicaoPermissao& d : tabelaPermissoes())
        if (permissaoGravada(pessoaId, d.permissao)) r.insert(d.permissao);
    return r;
}

bool gravarPermissoesPessoa(const QString& pessoaId, const ConjuntoPermissoes& concedidas, QString* erro)
{
    if (pessoaId.isEmpty()) return falhar(erro, QStringLiteral("Nenhuma pessoa selecionada."));
    QSqlDatabase db = formBanco().Banco();
    if (!db.isOpen()) return falhar(erro, formBanco().ultimoErro());
    // The transaction reports into a local string because erro may be null; falhar copies it out
    // only when ok is false.
    QString motivo;
    const bool ok = Transacao{}.executar(
        db,
        [&](QSqlDatabase&, QString* e) {
            for (const DefinicaoPermissao& d : tabelaPermissoes()) {
                QString falha;
                if (!gravarPermissao(pessoaId, d.permissao, concedidas.contains(d.permissao), &falha)) {
                    // A conflict keeps its own text, for the transaction to run again.
                    *e = erroConflitoConcorrente(falha) ? falha : "\"" + textoPermissao(d.permissao) + "\": " + falha;
                    return false;
                }
            }
            return true;
        },
        &motivo);
    return ok || falhar(erro, motivo);
}

ConjuntoPermissoes aplicarPerfil(PerfilPermissoes perfil, ConjuntoPermissoes atuais)
{
    for (const DefinicaoPermissao& d : tabelaPermissoes()) {
        // Profiles add to the current ticks; only Proprietario also clears what it doesn't mark.
        // With A ticked and a profile marking only B, the result is A and B, but just B under
        // Proprietario.
        if (perfilMarca(perfil, d.permissao))
            atuais.insert(d.permissao);
        else if (perfil == PerfilPermissoes::Proprietario)
            atuais.remove(d.permissao);
    }
    return atuais;
}

bool listarCaixasVinculados(const QString& pessoaId, QList<VinculoCaixa>* vinculos, QString* erro)
{
    // Emptied before the query, so a failure leaves no rows of a previously listed person.
    vinculos->clear();
    QSqlQuery q(formBanco().Banco());
    q.setForwardOnly(true);
    // A link whose register row is missing is still listed (with no name), so it can be removed.
    if (!q.prepare(QStringLiteral(
            "SELECT v.\"id\", c.\"nome\" FROM \"pessoasvinculos\" v "
            "LEFT JOIN \"caixas\" c ON c.\"id\" = v.\"tabelaid\" "
            "WHERE v.\"tabela\" = ? AND v.\"status\" = ? AND v.\"pessoaid\" = ? ORDER BY c.\"nome\", v.\"id\"")))
        return falhar(erro, q.lastError().text());
    q.addBindValue(kTabelaCaixas);
    q.addBindValue(kStatusVinculoAtivo);
    q.addBindValue(pessoaId);
    if (!q.exec()) return falhar(erro, q.lastError().text());
    while (q.next()) vinculos->append({q.value(0).toString(), q.value(1).toString()});
    return true;
}

// Person first, then register: swapping them would give another id and miss the links already
// stored.
QString idVinculoCaixa(const QString& pessoaId, const QString& caixaId) { return gerarMD5(pessoaId + caixaId, 1); }

bool vincularCaixa(const QString& pessoaId, const QString& caixaId, QString* erro)
{
    if (pessoaId.isEmpty() || caixaId.isEmpty()) return falhar(erro, QStringLiteral("Pessoa ou caixa não informado."));
    // The id leaves the company out, so linking again under another company addresses the same
    // row. Status must be among the fields, since it is what revives a removed link.
    const QVariantMap campos{{QStringLiteral("tabela"), kTabelaCaixas},
                             {QStringLiteral("empresaid"), lerSessao(&TSessaoGlobal::empresaId)},
                             {QStringLiteral("pessoaid"), pessoaId},
                             {QStringLiteral("tabelaid"), caixaId},
                             {QStringLiteral("status"), kStatusVinculoAtivo}};
    return gravarLinha(formBanco().Banco(), QStringLiteral("pessoasvinculos"), idVinculoCaixa(pessoaId, caixaId), campos,
                       erro);
}

bool desvincularCaixa(const QString& vinculoId, QString* erro)
{
    if (vinculoId.isEmpty()) return falhar(erro, QStringLiteral("Nenhum vínculo selecionado."));
    // Changing the status alone is enough to drop the link from listarCaixasVinculados, which
    // selects active rows.
    return atualizarLinha(formBanco().Banco(), QStringLiteral("pessoasvinculos"), vinculoId,
                          {{QStringLiteral("status"), kStatusVinculoRemovido}}, erro);
}
