/*
 * Writes the stock counts and the general category that the stock lists rely on. Counts are built
 * by linhaContagem and take one of two paths: initial counts get an id derived from price,
 * property and company, so a price has one per property and company, while estoqueOtimizar adds a
 * further row on each call. Typed counts and the bulk correction ask DireitosCadastros first; the
 * other routines leave that check to their callers. Company, employee and default property come
 * from the session, which must be filled beforehand.
 */
#include "registers/estoque/funcaoEstoqueManutencao.h"

#include "core/erros.h"
#include "core/data/funcaoCarimbo.h"
#include "core/funcaoLog.h"
#include "core/text/codigos/funcaoMD5.h"
#include "core/text/formato/funcaoMoeda.h"
#include "core/text/codigos/funcaoUUID.h"
#include "core/mensagens.h"
#include "core/data/conexao/uBanco.h"
#include "core/data/conexao/bancoConcorrente.h"
#include "core/session/uVariaveisGlobais.h"
#include "registers/direitosCadastros.h"
#include "registers/estoque/funcaoMovimentarEstoque.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {
void definirErro(QString* erro, const QString& t)
{
    if (erro) *erro = t;
}

// The date lies far in the past so that the movements recorded since then come after this count
// and still enter the balance.
QDateTime inicioContagemAutomatica() { return QDateTime(QDate(2000, 1, 1), QTime(0, 0)); }

// The quantity as a user or an import typed it ("1.500" kg is 1,5); what does not read as a
// number counts 0.
double quantidadeDoTexto(const QString& texto) { return quantidadeDigitada(texto).value_or(0); }

// A count row of this unit: the employee, active, stamped by the insert or update helper.
QVariantMap linhaContagem(const QSqlDatabase& db, const QString& empresa, const QString& imovel, const QString& preco,
                          const QDateTime& quando, double quantidade, double valor, const QString& descricao)
{
    // The row has no id on purpose: the initial counts supply their fixed one, and estoqueOtimizar
    // inserts without it.
    return {
        {"empresaid", empresa},
        {"imovelid", imovel},
        {"precoid", preco},
        {"operacao", kOperacaoContagem},
        {"datahora", valorDataHora(db, quando)},
        {"quantidade", arredondarQuantidade(quantidade)},
        {"valor", valor},
        {"descricao", descricao},
        {"funcionarioid", lerSessao(&TSessaoGlobal::usuarioId)},
        {"status", kStatusMovimentoAtivo},
    };
}


// Creates the general category of the company (empty: the shared one) when it is missing.
bool garantirCategoriaGeral(const QSqlDatabase& db, const QString& empresa)
{
    // The test goes by the derived id alone, whatever the row's status, so a general category that
    // was deactivated counts as present and is neither recreated nor reactivated.
    const QString id = idCategoriaGeral(empresa);
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM \"categorias\" WHERE \"id\" = ?"));
    q.addBindValue(id);
    if (!q.exec() || !q.next()) return false;
    if (q.value(0).toInt() > 0) return true;
    return !inserirLinha(db, QStringLiteral("categorias"),
                         {{"id", id},
                          {"empresaid", empresa},
                          {"tipo", "produtosoculto"},
                          {"nome", "SEM CATEGORIA"},
                          {"status", 1},
                          {"obs", ""},
                          {"meionome", ""},
                          {"descricao", ""},
                          {"meiominimo", 1},
                          {"meiomaximo", 1},
                          {"ordem", 0},
                          {"online", 0}})
                .isEmpty();
}

// Gives the category to the items without one of that company (empty: the shared items).
bool moverParaCategoriaGeral(const QSqlDatabase& db, const QString& empresa)
{
    // This update is plain SQL and does not pass through the row helpers, so the stamp is produced
    // in a map and bound by hand. Without it the moved items would keep their old dataupdate and
    // sincronizado.
    QVariantMap carimbo;
    carimbarLinha(carimbo, db);
    QSqlQuery q(db);
    // Shared items may hold either an empty text or NULL as their company, and "= ?" would miss
    // the NULL ones. That form has no marker, so the statement takes three values for the shared
    // items and four for a company; the last bind below follows the same condition.
    const QString daEmpresa = empresa.isEmpty() ? QStringLiteral("(\"empresaid\" = '' OR \"empresaid\" IS NULL)")
                                                : QStringLiteral("\"empresaid\" = ?");
    q.prepare(QStringLiteral("UPDATE \"itens\" SET \"categoriaid\" = ?, \"dataupdate\" = ?, \"sincronizado\" = ? "
                             "WHERE (\"categoriaid\" IS NULL OR \"categoriaid\" = '') AND ") + daEmpresa);
    q.addBindValue(idCategoriaGeral(empresa));
    q.addBindValue(carimbo.value("dataupdate"));
    q.addBindValue(carimbo.value("sincronizado"));
    if (!empresa.isEmpty()) q.addBindValue(empresa);
    return q.exec();
}

bool haItensCompartilhadosSemCategoria(const QSqlDatabase& db)
{
    QSqlQuery q(db);
    // FIRST 1 is Firebird's row limit: one match is enough. A failed query also gives false, which
    // the caller reads as no shared items waiting.
    return q.exec(QStringLiteral("SELECT FIRST 1 1 FROM \"itens\" WHERE (\"categoriaid\" IS NULL OR \"categoriaid\" = '') "
                                 "AND (\"empresaid\" = '' OR \"empresaid\" IS NULL)")) &&
           q.next();
}
}

QString idContagemInicial(const QString& precoid, const QString& imovelid, const QString& empresaid)
{
    // The order of the three parts is part of the id. Changing it would give new ids to counts
    // already stored, and estoqueCorrigirContagem could no longer overwrite the existing row.
    return gerarMD5(precoid + imovelid + empresaid, 1);
}

QString idCategoriaGeral(const QString& empresaid) { return gerarMD5(empresaid + QStringLiteral("categoriageral"), 1); }

bool estoqueSaldoInicialEm(QSqlDatabase& db, const QString& quantidade, const QString& precoid,
                           const QString& imovelid, double valor, QString* erro)
{
    const QString empresa = lerSessao(&TSessaoGlobal::empresaId);
    // Having nothing to count is a success, so a save that calls this inside its own transaction
    // is not undone because the user left the quantity blank.
    if (quantidade.isEmpty() || precoid.isEmpty() || imovelid.isEmpty() || empresa.isEmpty()) return true;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM \"estoques\" WHERE \"precoid\" = ? AND \"imovelid\" = ? "
                             "AND \"operacao\" = 0 AND \"status\" = 1"));
    q.addBindValue(precoid);
    q.addBindValue(imovelid);
    if (!q.exec() || !q.next()) {
        definirErro(erro, q.lastError().text());
        return false;
    }
    // An active count at this property is enough to stop, even one of quantity 0, so a later
    // initial quantity never replaces it.
    if (q.value(0).toInt() > 0) return true;
    QVariantMap linha = linhaContagem(db, empresa, imovelid, precoid, agoraDoBanco(),
                                      quantidadeDoTexto(quantidade), valor, QStringLiteral("Contagem Inicial de Estoque."));
    linha.insert("id", idContagemInicial(precoid, imovelid, empresa));
    return !inserirLinha(db, QStringLiteral("estoques"), linha, erro).isEmpty();
}

bool estoqueSaldoInicial(const QString& quantidade, const QString& precoid, const QString& imovelid, double valor,
                         QString* erro)
{
    // A single insert needs no transaction of its own here; callers that write more in one go use
    // estoqueSaldoInicialEm with their connection.
    QSqlDatabase db = formBanco().Banco();
    return estoqueSaldoInicialEm(db, quantidade, precoid, imovelid, valor, erro);
}

bool estoqueSaldoInicialItem(const QString& quantidade, const QString& itemid, const QString& imovelid, QString* erro)
{
    if (quantidade.isEmpty() || itemid.isEmpty() || imovelid.isEmpty()) return true;
    return Transacao{.tentativas = 1}.executar(formBanco().Banco(), [&](QSqlDatabase& db, QString* motivo) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT \"id\", \"compra\" FROM \"itensprecos\" WHERE \"itemid\" = ?"));
        q.addBindValue(itemid);
        if (!q.exec()) {
            definirErro(motivo, q.lastError().text());
            return false;
        }
        // The prices are read into a list and the query is finished before the first insert, so no
        // open cursor is left on the connection while the loop runs its own statements.
        QList<QPair<QString, double>> precos;
        while (q.next()) precos.append({q.value(0).toString(), q.value(1).toDouble()});
        q.finish();
        // The quantity is not shared out among the prices: "10" for an item with three prices
        // writes a count of 10 for each. Prices already counted are skipped as successes, and an
        // item without prices also ends in true.
        for (const auto& [preco, compra] : precos)
            if (!estoqueSaldoInicialEm(db, quantidade, preco, imovelid, compra, motivo)) return false;
        return true;
    }, erro);
}

bool estoqueOtimizar(const QString& precoid, double saldo, QString* erro, const QString& imovelid)
{
    const QSqlDatabase db = formBanco().Banco();
    const QString imovel = imovelid.isEmpty() ? lerSessao(&TSessaoGlobal::imovelId) : imovelid;
    // The value is 0 because this count fixes a quantity, not a cost.
    QVariantMap linha = linhaContagem(db, lerSessao(&TSessaoGlobal::empresaId), imovel, precoid,
                                      agoraDoBanco(), saldo, 0,
                                      QStringLiteral("Contagem de ") + textoQuantidadeEstoque(saldo) +
                                          QStringLiteral(" na Otimização do Estoque"));
    return !inserirLinha(db, QStringLiteral("estoques"), linha, erro).isEmpty();
}

bool estoqueContar(const QString& precoid, double quantidade, QString* erro, bool* recusada)
{
    // Cleared at the start so that the caller can tell a refusal from a database error, even when
    // it reuses the variable from an earlier call.
    if (recusada) *recusada = false;
    if (const QString recusa = DireitosCadastros().recusaContagem(); !recusa.isEmpty()) {
        if (recusada) *recusada = true;
        definirErro(erro, recusa);
        return false;
    }
    // No property is passed on, so the count lands at the one selected in the session.
    return estoqueOtimizar(precoid, quantidade, erro);
}

bool estoqueCorrigirContagem(QString* erro, const QString& imovelid, bool* recusada)
{
    if (recusada) *recusada = false;
    const QString imovel = imovelid.isEmpty() ? lerSessao(&TSessaoGlobal::imovelId) : imovelid;
    // This comes before the right is asked, so with no property selected the result is true even
    // for an employee without the right.
    if (imovel.isEmpty()) return true;
    if (const QString recusa = DireitosCadastros().recusaContagem(); !recusa.isEmpty()) {
        if (recusada) *recusada = true;
        definirErro(erro, recusa);
        return false;
    }
    // The join on one fixed property pairs every price with that property's company; an unknown
    // property therefore yields no rows and nothing is written. Only active counts exclude a
    // price: one that has entries and sales but no count is still selected. The property is bound
    // twice, once for the join and once for the subquery.
    const QString sql = QStringLiteral(
        "SELECT p.\"id\", m.\"empresaid\" FROM \"itensprecos\" p JOIN \"imoveis\" m ON m.\"id\" = ? "
        "WHERE p.\"status\" = 1 AND NOT EXISTS (SELECT 1 FROM \"estoques\" e WHERE e.\"precoid\" = p.\"id\" "
        "AND e.\"operacao\" = 0 AND e.\"status\" = 1 AND e.\"imovelid\" = ?)");
    if (SessaoGlobal.modoProducao.load() == 0)
        gravarLog(sql, QStringLiteral("sql-corrigir-estoque"), QStringLiteral("estoque"));
    return Transacao{.tentativas = 1}.executar(formBanco().Banco(), [&](QSqlDatabase& db, QString* motivo) {
        QSqlQuery q(db);
        q.prepare(sql);
        q.addBindValue(imovel);
        q.addBindValue(imovel);
        if (!q.exec()) {
            definirErro(motivo, q.lastError().text());
            return false;
        }
        // Collected first for the same reason as in estoqueSaldoInicialItem: the loop writes on
        // this same connection.
        QList<QPair<QString, QString>> faltando;
        while (q.next()) faltando.append({q.value(0).toString(), q.value(1).toString()});
        q.finish();
        // A failed statement is undone alone; the transaction keeps the others.
        for (const auto& [preco, empresa] : faltando) {
            const QVariantMap linha =
                linhaContagem(db, empresa, imovel, preco, inicioContagemAutomatica(), 0, 0,
                              QStringLiteral("Inicio do estoque, contagem registrada automaticamente."));
            // A failure here is shown to the user but does not change the result, so true means
            // the selection worked, not that every price received its count.
            if (!gravarLinha(db, QStringLiteral("estoques"), idContagemInicial(preco, imovel, empresa), linha))
                mensagens().erro(QStringLiteral("ERRO #65 => Problemas ao ajustar contagem do preço/item: ") + preco);
        }
        return true;
    }, erro);
}

bool estoqueCategoriaGeral()
{
    const QSqlDatabase db = formBanco().Banco();
    const QString empresa = lerSessao(&TSessaoGlobal::empresaId);
    // The category has to exist before items are pointed at it; if creating it fails, the move is
    // skipped and the items stay without a category.
    bool ok = garantirCategoriaGeral(db, empresa) && moverParaCategoriaGeral(db, empresa);
    // The shared items are handled even when the company's step failed. Keeping ok last in the
    // expression lets both calls run and still carries the earlier failure into the result. With
    // no company selected, the line above has already dealt with them.
    if (!empresa.isEmpty() && haItensCompartilhadosSemCategoria(db))
        ok = garantirCategoriaGeral(db, QString()) && moverParaCategoriaGeral(db, QString()) && ok;
    return ok;
}
