/*
 * Reads cash registers, decides who may see and use them, and keeps their stored status in line
 * with their latest opening or closing entry. The list and the chooser build their SQL from one
 * select and one set of shared conditions. Status repairs start from an unlocked read, then go
 * through the three-argument caixaAlterarStatus, which locks the row and checks both status and
 * entry again before writing. Reads that return an optional use an empty result for a missing row
 * as well as for a failure, so callers look at the error text to tell them apart.
 */
#include "finance/caixas/funcaoCaixas.h"
#include "finance/caixas/funcaoCaixasTrava.h"

#include "core/data/conexao/bancoConcorrente.h"

#include "core/access/funcaoPermissoes.h"
#include "core/data/funcaoCarimbo.h"
#include "core/mensagens.h"
#include "core/data/conexao/uBanco.h"
#include "core/session/uVariaveisGlobais.h"
#include "finance/lancamentos/funcaoLancamentos.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {
// Callers that do not want the reason may pass null.
void definirErro(QString* erro, const QString& t)
{
    if (erro) *erro = t;
}

// The status and kind names repeat those of nomeStatusCaixa and nomeTipoCaixa, so a changed name
// belongs in both places. The text ends at the table alias because the callers append their own
// WHERE and ORDER BY.
const char* const kSelectCaixas =
    "SELECT CASE WHEN c.\"status\" = 1 THEN 'Fechado' WHEN c.\"status\" = 0 THEN 'Aberto' END AS statustexto, "
    "c.\"id\", c.\"empresaid\", c.\"tipo\", c.\"nome\", c.\"descricao\", c.\"caixageralid\", c.\"status\", "
    "CASE c.\"tipo\" WHEN '1' THEN 'Gaveta (Dinheiro)' WHEN '2' THEN 'Cartão' WHEN '3' THEN 'Conta Bancária' "
    "WHEN '4' THEN 'Retirada / Saída' ELSE 'Carteira' END AS tiponome FROM \"caixas\" c";

// The company and link conditions shared by the list and the chooser.
void condicoesComuns(QString& where, QVariantList& valores, bool exigirVinculo)
{
    // Each condition starts with AND, so where must already hold a first one. Values are bound by
    // position and must be appended in the order of their question marks. With no company
    // selected, registers of every company pass.
    const QString empresa = lerSessao(&TSessaoGlobal::empresaId);
    if (!empresa.isEmpty()) {
        where += " AND (c.\"empresaid\" = ? OR c.\"empresaid\" = '' OR c.\"empresaid\" IS NULL)";
        valores << empresa;
    }
    if (exigirVinculo) {
        where += " AND EXISTS (SELECT 1 FROM \"pessoasvinculos\" v WHERE v.\"tabela\" = ? AND v.\"status\" = 1 "
                 "AND v.\"pessoaid\" = ? AND v.\"tabelaid\" = c.\"id\")";
        valores << QString::fromLatin1(kTabelaVinculoCaixas) << lerSessao(&TSessaoGlobal::usuarioId);
    }
}

// This is about the logged user, not about a person id handed to a function here.
bool administrador() { return SessaoGlobal.usuarioEhAdministrador(); }

// Latest active opening or closing of the register up to the given moment.
const char* const kSqlUltimaOperacao =
    "SELECT FIRST 1 \"id\", \"categoria\", \"valor\", \"emissao\" FROM \"lancamentos\" "
    "WHERE \"caixaid\" = ? AND \"operacao\" = 3 AND \"status\" + 0 = 1 AND \"emissao\" <= ? "
    "ORDER BY \"emissao\" DESC";
}

// Any category other than the exact opening text counts as not an opening.
bool OperacaoCaixa::abertura() const { return categoria == QLatin1String(kCategoriaAberturaCaixa); }

// Kind 0, an empty kind and unknown ones all end as Carteira.
QString nomeTipoCaixa(const QString& tipo)
{
    if (tipo == QLatin1String(kTipoCaixaGaveta)) return QStringLiteral("Gaveta (Dinheiro)");
    if (tipo == QLatin1String(kTipoCaixaCartao)) return QStringLiteral("Cartão");
    if (tipo == QLatin1String(kTipoCaixaContaBancaria)) return QStringLiteral("Conta Bancária");
    if (tipo == QLatin1String(kTipoCaixaRetirada)) return QStringLiteral("Retirada / Saída");
    return QStringLiteral("Carteira");
}

QString nomeStatusCaixa(int status)
{
    if (status == kStatusCaixaAberto) return QStringLiteral("Aberto");
    if (status == kStatusCaixaFechado) return QStringLiteral("Fechado");
    return {};
}

ConsultaSQL consultaCaixas(bool todosProfissionais)
{
    QString where = " WHERE c.\"status\" <> -1";
    QVariantList valores;
    condicoesComuns(where, valores, !administrador() && !todosProfissionais);
    return {QString::fromLatin1(kSelectCaixas) + where + " ORDER BY c.\"nome\"", valores};
}

ConsultaSQL consultaCaixasEscolha(bool incluirRetirada)
{
    QString where = " WHERE c.\"status\" > -1";
    QVariantList valores;
    // The null test is needed because in SQL a null kind is neither equal to nor different from
    // the withdrawal kind, and such registers would drop out. This value goes in before
    // condicoesComuns adds its own: for company 5 and a linked employee the order is kind, 5, link
    // table, user id.
    if (!incluirRetirada) {
        where += " AND (c.\"tipo\" <> ? OR c.\"tipo\" IS NULL)";
        valores << QString::fromLatin1(kTipoCaixaRetirada);
    }
    condicoesComuns(where, valores, !administrador());
    return {QString::fromLatin1(kSelectCaixas) + where + " ORDER BY c.\"nome\"", valores};
}

void repararTiposCaixas()
{
    QSqlQuery q(formBanco().Banco());
    // The sincronizado mark is cleared along with the change. A null kind does not match and stays
    // null.
    q.exec("UPDATE \"caixas\" SET \"tipo\" = '0', \"sincronizado\" = 0 WHERE \"tipo\" = ''");
}

bool caixaVinculadoPessoa(const QSqlDatabase& db, const QString& caixaId, const QString& pessoaId, QString* erro)
{
    // A missing id answers no without a query and without an error.
    if (caixaId.isEmpty() || pessoaId.isEmpty()) return false;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare("SELECT 1 FROM \"pessoasvinculos\" WHERE \"tabela\" = ? AND \"status\" = 1 AND \"pessoaid\" = ? "
              "AND \"tabelaid\" = ?");
    q.addBindValue(QString::fromLatin1(kTabelaVinculoCaixas));
    q.addBindValue(pessoaId);
    q.addBindValue(caixaId);
    if (!q.exec()) {
        definirErro(erro, q.lastError().text());
        return false;
    }
    return q.next();
}

bool caixaVerificarPermissao(const QString& caixaId, const QString& pessoaId)
{
    if (administrador()) return true;
    QString erro;
    // The error text separates a failed read, which is shown to the user, from a plain missing
    // link, which is refused silently.
    if (caixaVinculadoPessoa(formBanco().Banco(), caixaId, pessoaId, &erro)) return true;
    if (!erro.isEmpty())
        mensagens().erro(comDetalheTecnico(QStringLiteral("Erro #57 Permissão de Caixa: #\n") + caixaId, erro));
    return false;
}

std::optional<OperacaoCaixa> caixaUltimaOperacaoLancamento(const QSqlDatabase& db, const QString& caixaId,
                                                           const QDateTime& agora, QString* erro)
{
    // Entries dated after agora are ignored: at 17:00 an entry dated 18:00 does not count yet. The
    // "+ 0" in the statement makes the status an expression, so Firebird does not use an index on
    // that column for it.
    QSqlQuery q(db);
    q.prepare(kSqlUltimaOperacao);
    q.addBindValue(caixaId);
    q.addBindValue(valorDataHora(db, agora));
    if (!q.exec()) {
        definirErro(erro, textoErroBanco(db, q.lastError()));
        return std::nullopt;
    }
    if (!q.next()) return std::nullopt;
    return OperacaoCaixa{q.value(0).toString(), q.value(1).toString(), q.value(2).toDouble(), q.value(3).toDateTime()};
}

std::optional<OperacaoCaixa> caixaUltimaOperacaoLancamento(const QString& caixaId, QString* erro)
{
    // The moment comes from agoraDoBanco, as in the repairs, so that both judge the entries by the
    // same clock.
    return caixaUltimaOperacaoLancamento(formBanco().Banco(), caixaId, agoraDoBanco(), erro);
}

// A register with no entry yet may be opened but not closed. After an opening only a closing is
// allowed, and after a closing only an opening.
bool operacaoCaixaPermitida(const std::optional<OperacaoCaixa>& ultima, bool abrir)
{
    if (!abrir) return ultima && ultima->abertura();
    return !ultima || !ultima->abertura();
}

bool caixaUltimaOperacao(const QString& caixaId, int statusCaixa)
{
    QString erro;
    const auto ultima = caixaUltimaOperacaoLancamento(caixaId, &erro);
    if (!erro.isEmpty()) return false;
    // statusCaixa is the present status, so the change asked for is its opposite: 0 asks for a
    // closing, and any other value for an opening.
    return operacaoCaixaPermitida(ultima, statusCaixa != kStatusCaixaAberto);
}

// Writes without looking at the present status or the latest entry; the overload below checks
// both.
bool caixaAlterarStatus(const QString& caixaId, int novoStatus)
{
    return atualizarLinha(formBanco().Banco(), "caixas", caixaId, {{"status", novoStatus}});
}

bool caixaAlterarStatus(const QString& caixaId, int novoStatus, int statusAtual)
{
    bool mudou = false;
    const bool ok = Transacao{}.executar(formBanco().Banco(), [&](QSqlDatabase& db, QString* e) {
        // Cleared inside the block, so that a result from an earlier run could not count if the
        // block were run again.
        mudou = false;
        const std::optional<DadosCaixa> caixa = travarCaixa(db, caixaId, e);
        // A missing register or one whose status has moved on is no failure: the block ends well
        // with nothing written. Only an error text makes it fail.
        if (!caixa || caixa->status != statusAtual) return e->isEmpty();
        // The entry read again with the row taken: an opening or closing made since the
        // caller's read decides, not the status the caller saw.
        const std::optional<OperacaoCaixa> ultima = caixaUltimaOperacaoLancamento(db, caixaId, agoraDoBanco(), e);
        if (!e->isEmpty()) return false;
        // The latest entry must support the new status. If a closing was wanted but an opening has
        // been booked since, true differs from false and the row is left alone.
        if ((ultima && ultima->abertura()) != (novoStatus == kStatusCaixaAberto)) return true;
        mudou = atualizarLinha(db, "caixas", caixaId, {{"status", novoStatus}}, e);
        return mudou;
    });
    // ok alone is also true when nothing needed changing, and mudou alone does not show that the
    // transaction succeeded.
    return ok && mudou;
}

void validarStatusCaixas()
{
    const QString empresa = lerSessao(&TSessaoGlobal::empresaId);
    const QSqlDatabase db = formBanco().Banco();
    QSqlQuery q(db);
    q.prepare("SELECT c.\"id\", c.\"status\", (SELECT FIRST 1 l.\"categoria\" FROM \"lancamentos\" l "
              "WHERE l.\"caixaid\" = c.\"id\" AND l.\"operacao\" = 3 AND l.\"status\" + 0 = 1 AND l.\"emissao\" <= ? "
              "ORDER BY l.\"emissao\" DESC) "
              "FROM \"caixas\" c WHERE c.\"status\" > -1 AND c.\"empresaid\" = ?");
    // The moment is bound first because its question mark, inside the subselect, comes before the
    // company's.
    q.addBindValue(valorDataHora(db, agoraDoBanco()));
    q.addBindValue(empresa);
    if (!q.exec()) return;
    QList<std::pair<QString, int>> desencontrados; // each repaired once the list is read
    while (q.next()) {
        const int status = q.value(1).toInt();
        // A register without entries gives a null category, which reads as not opened, so an open
        // one with no entry is listed for closing.
        const bool ultimaAbertura = q.value(2).toString() == QLatin1String(kCategoriaAberturaCaixa);
        if ((status == kStatusCaixaAberto && !ultimaAbertura) || (status == kStatusCaixaFechado && ultimaAbertura))
            desencontrados.append({q.value(0).toString(), status});
    }
    // The read is ended before the repairs start their own transactions.
    q.finish();
    // The status read above is passed as the expected one, so a register changed by another
    // station in the meantime is skipped.
    for (const auto& [id, status] : desencontrados)
        caixaAlterarStatus(id, status == kStatusCaixaAberto ? kStatusCaixaFechado : kStatusCaixaAberto, status);
}

bool validarCaixaFechamento(const QString& caixaId, int statusCaixa)
{
    // Only a closed register whose latest entry is an opening leads to the question. Without an
    // entry, or when the read fails, the answer is true and the caller goes on.
    const auto ultima = caixaUltimaOperacaoLancamento(caixaId);
    if (!ultima || !ultima->abertura() || statusCaixa != kStatusCaixaFechado) return true;
    if (!mensagens().confirmar(QStringLiteral("Atenção! Não foi encontrado o lançamento de fechamento deste Caixa.\n\n"
                                              "Deseja mantê-lo aberto?")))
        return true;
    // The answer is false whether or not this write took effect, as the caller must read the
    // register again either way.
    caixaAlterarStatus(caixaId, kStatusCaixaAberto, kStatusCaixaFechado);
    return false;
}

namespace {
// The positions follow the column order of kSqlCaixa, so the two must change together. A null
// status is read as open.
DadosCaixa caixaDaLinha(const QSqlQuery& q)
{
    return DadosCaixa{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                      q.value(4).toString(), q.value(5).toString(),
                      q.value(6).isNull() ? kStatusCaixaAberto : q.value(6).toInt()};
}
// travarCaixa appends the lock clause to this text, so nothing may follow the WHERE condition
// here.
const char* const kSqlCaixa = "SELECT \"id\", \"empresaid\", \"tipo\", \"nome\", \"descricao\", \"caixageralid\", "
                              "\"status\" FROM \"caixas\" WHERE \"id\" = ?";
}

// A removed register is still returned, with status -1; callers that must refuse it test the
// status.
std::optional<DadosCaixa> carregarCaixa(const QString& caixaId, QString* erro)
{
    const QSqlDatabase db = formBanco().Banco();
    QSqlQuery q(db);
    q.prepare(kSqlCaixa);
    q.addBindValue(caixaId);
    if (!q.exec()) {
        definirErro(erro, textoErroBanco(db, q.lastError()));
        return std::nullopt;
    }
    if (!q.next()) {
        // A read cut off (the server stopped) is not a register that is gone.
        if (q.lastError().isValid()) definirErro(erro, textoErroBanco(db, q.lastError()));
        return std::nullopt;
    }
    return caixaDaLinha(q);
}

// Call this inside a transaction on db, since the lock lasts only as long as that transaction. On
// a database other than Firebird the row is read without the lock clause.
std::optional<DadosCaixa> travarCaixa(const QSqlDatabase& db, const QString& caixaId, QString* erro)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // The row is taken as it is read (a write lock until the transaction ends).
    q.prepare(QString::fromLatin1(kSqlCaixa) + (ehFirebird(db) ? QStringLiteral(" WITH LOCK") : QString()));
    q.addBindValue(caixaId);
    const bool leu = q.exec();
    if (!leu || (!q.next() && q.lastError().isValid())) {
        const QString e = textoErroBanco(db, q.lastError());
        // A station stopped in the middle of a payment keeps the row: the others are told when
        // their transaction's bounded wait runs out, not kept waiting behind it.
        if (erroConflitoConcorrente(e)) {
            // The name is only for the message, so it comes from a plain read that asks for no
            // lock; if that fails too, the id stands in for it.
            const std::optional<DadosCaixa> c = carregarCaixa(caixaId);
            definirErro(erro, QStringLiteral("O caixa %1 está ocupado por outra estação (um pagamento, abertura ou "
                                             "fechamento em andamento). Aguarde a outra estação concluir e tente novamente.")
                                  .arg(c ? c->nome : caixaId));
        } else {
            definirErro(erro, e);
        }
        return std::nullopt;
    }
    // The test above has already called next, so the query stands on the row if there is one.
    // Empty with no error text means the register does not exist.
    if (!q.isValid()) return std::nullopt;
    return caixaDaLinha(q);
}

// Meant for a register already known not to be open: any status but removed is described as
// closed.
QString mensagemCaixaNaoRecebe(const DadosCaixa& caixa)
{
    if (caixa.status == kStatusCaixaRemovido) return QStringLiteral("O caixa informado não existe mais.");
    return QStringLiteral("O caixa ") + caixa.nome +
           QStringLiteral(" está fechado: ele deve ser aberto antes de receber lançamentos.");
}

// Takes a read already made, so the same rule serves a plain read and one made by travarCaixa.
// erroLeitura keeps a failed read from being told as a register that no longer exists.
bool caixaRecebeLancamentos(const std::optional<DadosCaixa>& caixa, const QString& erroLeitura, QString* motivo)
{
    if (!caixa) {
        definirErro(motivo, erroLeitura.isEmpty() ? QStringLiteral("O caixa informado não existe mais.") : erroLeitura);
        return false;
    }
    if (caixa->status != kStatusCaixaAberto) {
        definirErro(motivo, mensagemCaixaNaoRecebe(*caixa));
        return false;
    }
    return true;
}

bool caixaPodeReceberLancamentos(const QString& caixaId, QString* motivo)
{
    QString erro;
    // This read takes no lock, so the answer holds only for the moment it is made.
    const auto caixa = carregarCaixa(caixaId, &erro);
    return caixaRecebeLancamentos(caixa, erro, motivo);
}

bool excluirCaixa(const QString& caixaId)
{
    if (caixaId.isEmpty()) return false;
    if (!verificarPermissao(QString::fromUtf8(kPermissaoCadastrarCaixas), true)) return false;
    QString erro;
    const auto caixa = carregarCaixa(caixaId, &erro);
    // An already removed register is treated like one that was not found.
    if (!caixa || caixa->status == kStatusCaixaRemovido) {
        if (!erro.isEmpty())
            mensagens().erro(comDetalheTecnico(QStringLiteral("Erro ao excluir Caixa."), erro));
        else
            mensagens().avisar(QStringLiteral("AVISO: O Caixa não foi localizado no banco de dados."));
        return false;
    }
    if (caixa->status == kStatusCaixaAberto) {
        mensagens().avisar(QStringLiteral("O caixa ") + caixa->nome +
                           QStringLiteral(" está aberto e não pode ser excluído: faça o fechamento antes."));
        return false;
    }
    if (!mensagens().confirmar(QStringLiteral("Tem certeza que deseja excluir Caixa?"))) return false;
    // The row is kept and only marked removed, and only while its status is still the one read
    // before the question. If another station opens a closed register while the question is on
    // screen, 1 no longer matches 0, no row changes and the result is 0; a negative result is an
    // error.
    const int mudou = atualizarLinhaSe(formBanco().Banco(), "caixas", caixaId, {{"status", kStatusCaixaRemovido}},
                                       {{"status", caixa->status}}, &erro);
    if (mudou < 0) {
        mensagens().erro(comDetalheTecnico(QStringLiteral("Erro ao excluir Caixa."), erro));
        return false;
    }
    if (mudou == 0) {
        mensagens().avisar(QStringLiteral("O caixa ") + caixa->nome +
                           QStringLiteral(" foi alterado em outro computador enquanto isso; ele não foi excluído."));
        return false;
    }
    return true;
}

EscolhaCaixa confirmarEscolhaCaixa(const QString& caixaId, int statusCaixa, bool somentePesquisa)
{
    // A lookup returns before the status test, so it may pick a closed register too.
    if (somentePesquisa) return EscolhaCaixa::Escolhido;
    if (statusCaixa != kStatusCaixaAberto) return EscolhaCaixa::PrecisaAbrir;
    gravarSessao(&TSessaoGlobal::caixaId, caixaId);
    return EscolhaCaixa::Escolhido;
}

QString escolherCaixaAposAbertura(const QString& caixaId)
{
    // The status is read afresh, unlike in confirmarEscolhaCaixa, which uses the one its caller
    // hands over. A failed read gives the same empty answer as a register still closed, and the
    // session keeps its register.
    const auto caixa = carregarCaixa(caixaId);
    if (!caixa || caixa->status != kStatusCaixaAberto) return {};
    gravarSessao(&TSessaoGlobal::caixaId, caixaId);
    return caixaId;
}

QString mensagemCaixaNaoEscolhido()
{
    return QStringLiteral("Você precisa escolher um Caixa para registrar os lançamentos financeiros.\n"
                          "Se você for o administrador principal, cadastre pelo menos um caixa, ou fale com o "
                          "administrador do sistema.");
}
