/*
 * Reads one opening or closing with the names around it, finds the transfers that belong to its
 * period and lets a permitted user confirm them. A loaded FechamentoRevisao carries the two
 * register ids and the moment from which the period is worked out again on each call. The listing
 * and the confirmation share one SQL condition and one list of bound values, so what is shown and
 * what can be confirmed follow the same limits. Failures travel back through the optional error
 * text, with nullopt, false or -1 as the result.
 */
#include "finance/caixas/funcaoCaixasFechamentoConsulta.h"

#include "core/data/funcaoCarimbo.h"
#include "core/access/funcaoPermissoes.h"
#include "core/data/conexao/uBanco.h"
#include "core/session/uVariaveisGlobais.h"
#include "finance/caixas/funcaoCaixas.h"
#include "finance/caixas/funcaoCaixasFechamento.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {
void definirErro(QString* erro, const QString& t)
{
    if (erro) *erro = t;
}

// The four placeholders are filled by position from valoresTransferencias: general register, this
// register, start, end. A change to their order or number must be made in both places.
const char* const kCondicaoTransferencias =
    "\"caixaid\" = ? AND \"caixaorigemid\" = ? AND \"operacao\" = 0 AND \"status\" >= 0 "
    "AND \"emissao\" >= ? AND \"emissao\" <= ?";

QVariantList valoresTransferencias(const FechamentoRevisao& f)
{
    const QSqlDatabase db = formBanco().Banco();
    // The general register goes first because a transfer is booked in the receiving register and
    // names this one as its origin. An entry at 10:00:00 whose first closing came at 18:00:00
    // gives the window 09:59:59 to 18:00:01.
    return {f.caixaGeralId, f.caixaId, valorDataHora(db, f.emissao.addSecs(-1)),
            valorDataHora(db, obterDataUltimoFechamento(f.caixaId, f.emissao))};
}
}

std::optional<FechamentoRevisao> carregarFechamentoRevisao(const QString& fechamentoId, QString* erro)
{
    QSqlQuery q(formBanco().Banco());
    q.prepare("SELECT l.\"id\", l.\"caixaid\", c.\"nome\", c.\"caixageralid\", g.\"nome\", p.\"nome\", l.\"categoria\", "
              "l.\"descricao\", l.\"valor\", l.\"emissao\" FROM \"lancamentos\" l "
              "LEFT JOIN \"caixas\" c ON c.\"id\" = l.\"caixaid\" LEFT JOIN \"caixas\" g ON g.\"id\" = c.\"caixageralid\" "
              "LEFT JOIN \"pessoas\" p ON p.\"id\" = l.\"funcionarioid\" WHERE l.\"id\" = ?");
    q.addBindValue(fechamentoId);
    if (!q.exec()) {
        definirErro(erro, q.lastError().text());
        return std::nullopt;
    }
    // An unknown id also answers nullopt but leaves erro untouched, which is how a caller can tell
    // it from a failed query.
    if (!q.next()) return std::nullopt;
    FechamentoRevisao f;
    f.id = q.value(0).toString();
    f.caixaId = q.value(1).toString();
    f.caixaNome = q.value(2).toString();
    f.caixaGeralId = q.value(3).toString();
    f.caixaGeralNome = q.value(4).toString();
    f.funcionarioNome = q.value(5).toString();
    f.categoria = q.value(6).toString();
    f.descricao = q.value(7).toString();
    f.valor = q.value(8).toDouble();
    f.emissao = q.value(9).toDateTime();
    return f;
}

QDateTime obterDataUltimoFechamento(const QString& caixaId, const QDateTime& dataAbertura)
{
    const QSqlDatabase db = formBanco().Banco();
    QSqlQuery q(db);
    q.prepare("SELECT MIN(\"emissao\") FROM \"lancamentos\" WHERE \"caixaid\" = ? AND \"operacao\" = 3 "
              "AND \"status\" + 0 >= 1 AND \"emissao\" >= ? AND \"categoria\" = ?");
    q.addBindValue(caixaId);
    q.addBindValue(valorDataHora(db, dataAbertura));
    q.addBindValue(QString::fromLatin1(kCategoriaFechamentoCaixa));
    // MIN without matching rows still returns one row holding NULL, hence the isNull test besides
    // next(). When the date given is that of a matching closing, that closing itself is the
    // minimum and the end is one second after it.
    if (q.exec() && q.next() && !q.value(0).isNull()) return q.value(0).toDateTime().addSecs(1);
    return QDateTime::currentDateTime();
}

ConsultaSQL consultaTransferenciasFechamento(const FechamentoRevisao& f)
{
    // Without a general register there is nowhere a transfer could have gone. The query then
    // matches no row but keeps the table's columns, so a grid can still be built from it.
    if (f.caixaGeralId.isEmpty()) return {QStringLiteral("SELECT * FROM \"lancamentos\" WHERE 1 = 0"), {}};
    return {QStringLiteral("SELECT * FROM \"lancamentos\" WHERE ") + kCondicaoTransferencias +
                " ORDER BY \"status\", \"formadepagamento\"",
            valoresTransferencias(f)};
}

bool podeAlterarCaixaGeral(const FechamentoRevisao& f, QString* erro)
{
    if (f.caixaGeralId.isEmpty() ||
        !caixaVerificarPermissao(f.caixaGeralId, lerSessao(&TSessaoGlobal::usuarioId))) {
        definirErro(erro, QStringLiteral("Você não tem permissões para modificar o caixa geral."));
        return false;
    }
    return true;
}

int confirmarTransferenciasFechamento(const FechamentoRevisao& f, const QStringList& ids, QString* erro)
{
    // The right is checked before anything is read, and erro already holds the refusal message.
    if (!podeAlterarCaixaGeral(f, erro)) return -1;
    QSqlDatabase db = formBanco().Banco();
    QStringList pendentes;
    {
        // The ids are gathered first and the query goes out of scope before the transaction starts
        // writing on the same connection.
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT \"id\" FROM \"lancamentos\" WHERE ") + kCondicaoTransferencias +
                  " AND \"status\" <> 1");
        for (const QVariant& v : valoresTransferencias(f)) q.addBindValue(v);
        if (!q.exec()) {
            definirErro(erro, q.lastError().text());
            return -1;
        }
        // Only the transfers of this entry's window are confirmed, whatever ids were given.
        while (q.next())
            if (ids.isEmpty() || ids.contains(q.value(0).toString())) pendentes << q.value(0).toString();
    }
    // Nothing left to confirm is a success with a count of zero, so repeating a confirmation
    // returns 0 and not -1.
    if (pendentes.isEmpty()) return 0;
    QString motivo;
    const bool ok = Transacao{}.executar(
        db,
        [&](QSqlDatabase& t, QString* e) {
            // The first row that fails stops the loop, and the whole call then answers -1 with the
            // reason in erro, not a partial count.
            for (const QString& id : pendentes)
                if (!atualizarLinha(t, "lancamentos", id, {{"status", 1}}, e)) return false;
            return true;
        },
        &motivo);
    if (!ok) {
        definirErro(erro, motivo);
        return -1;
    }
    return static_cast<int>(pendentes.size());
}

bool alterarSaldoConferido(bool conferido, QString* erro)
{
    if (!verificarPermissao(kPermissaoCadastrarCaixas, false)) {
        definirErro(erro, QStringLiteral("Você não tem permissão para \"") + QString::fromUtf8(kPermissaoCadastrarCaixas) +
                              QStringLiteral("\"\n\nCaso precise dessa permissão fale com o Administrador do Sistema!"));
        return false;
    }
    if (!gravarSaldoConferido(conferido)) {
        definirErro(erro, QStringLiteral("Não foi possível gravar a configuração."));
        return false;
    }
    return true;
}
