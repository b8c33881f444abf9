/*
 * Changes one instalment's value in two phases inside one transaction: the lambda first reads the
 * entry, its series and any settlements and works out every new value, and only then updates rows.
 * Refusals therefore come before the first write, with their reason passed out through erro. The
 * order of the rows from consultaParcelasSerie decides which instalments absorb the difference,
 * and valoresParcelas splits it so that no cent is lost.
 */
#include "finance/lancamentos/funcaoLancamentosGerarEditar.h"

#include "core/data/funcaoCarimbo.h"
#include "core/data/conexao/uBanco.h"
#include "core/text/formato/funcaoMoeda.h"
#include "finance/lancamentos/funcaoLancamentos.h"
#include "finance/lancamentos/funcaoLancamentosGerar.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {
void falha(QString* erro, const QString& texto)
{
    if (erro) *erro = texto;
}
}

bool alterarValorParcelaSerie(const QString& lancamentoId, double novoValor, QString* erro)
{
    // Rounded before anything else, so the check below, the difference and the stored value all
    // work with the same amount.
    novoValor = arredondarDinheiro(novoValor);
    if (novoValor <= 0 || dinheiroZero(novoValor)) {
        falha(erro, QStringLiteral("Você deve informar o valor"));
        return false;
    }
    const auto passos = [&](QSqlDatabase& db, QString* e) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT \"origemid\" FROM \"lancamentos\" WHERE \"id\" = ? AND \"status\" = ?"));
        q.addBindValue(lancamentoId);
        q.addBindValue(kStatusLancamentoAtivo);
        // falha returns nothing; the comma operator makes the whole expression yield false, so the
        // message is set and the step fails in one statement.
        if (!q.exec()) return falha(e, q.lastError().text()), false;
        // An unknown id, an entry that is not active and an entry without origemid all end up as
        // an empty serie and get the same message.
        const QString serie = q.next() ? q.value(0).toString() : QString();
        if (serie.isEmpty()) return falha(e, QStringLiteral("Este lançamento não pertence a uma série de parcelas.")), false;
        // The series in its order.
        const ConsultaSQL c = consultaParcelasSerie(serie);
        QSqlQuery s(db);
        s.prepare(c.texto);
        for (const QVariant& v : c.valores) s.addBindValue(v);
        if (!s.exec()) return falha(e, s.lastError().text()), false;
        QStringList ids;
        QList<double> valores;
        while (s.next()) {
            ids << s.value("id").toString();
            valores << arredondarDinheiro(s.value("valor").toDouble());
        }
        // ids and valores run in parallel, so this position also finds the instalment's current
        // value.
        const int atual = ids.indexOf(lancamentoId);
        if (atual < 0) return falha(e, QStringLiteral("Este lançamento não pertence a uma série de parcelas.")), false;
        // In a series of four, changing the 2nd touches the 3rd and 4th; changing the 4th finds
        // nothing after it and falls back to the 1st to 3rd.
        QStringList outros = ids.mid(atual + 1);
        QList<double> valoresOutros = valores.mid(atual + 1);
        if (outros.isEmpty()) {
            outros = ids.mid(0, atual);
            valoresOutros = valores.mid(0, atual);
        }
        if (outros.isEmpty()) return falha(e, QStringLiteral("A série tem uma só parcela: altere o lançamento.")), false;
        // One active settlement on any instalment blocks the whole series, not just the entry
        // being changed, because the difference would also alter the others.
        QSqlQuery k(db);
        k.prepare(QStringLiteral("SELECT COUNT(*) FROM \"lancamentos\" WHERE \"status\" = ? AND \"quitacaoid\" IN "
                                 "(SELECT \"id\" FROM \"lancamentos\" WHERE \"origemid\" = ?)"));
        k.addBindValue(kStatusLancamentoAtivo);
        k.addBindValue(serie);
        if (!k.exec() || !k.next()) return falha(e, k.lastError().text()), false;
        if (k.value(0).toInt() > 0)
            return falha(e, QStringLiteral("Há parcelas desta série com quitações: altere-as pelo lançamento.")), false;
        // Positive when the instalment shrinks, negative when it grows. With three of 100,00 and
        // the first set to 69,99 the difference is 30,01, split as 15,01 + 15,00; the others
        // become 115,01 and 115,00, and the total stays 300,00.
        const double diferenca = arredondarDinheiro(valores[atual] - novoValor);
        const QList<double> partes = valoresParcelas(diferenca, static_cast<int>(outros.size()));
        // Runs through all the others before any update, so a value that would leave one of them
        // at zero or below is refused with no row touched.
        for (int i = 0; i < outros.size(); ++i) {
            valoresOutros[i] = arredondarDinheiro(valoresOutros[i] + partes[i]);
            if (valoresOutros[i] <= 0 || dinheiroZero(valoresOutros[i]))
                return falha(e, QStringLiteral("O valor informado deixaria outra parcela sem valor.")), false;
        }
        if (!atualizarLinha(db, QStringLiteral("lancamentos"), lancamentoId, {{"valor", novoValor}}, e)) return false;
        for (int i = 0; i < outros.size(); ++i)
            if (!atualizarLinha(db, QStringLiteral("lancamentos"), outros[i], {{"valor", valoresOutros[i]}}, e))
                return false;
        return true;
    };
    return Transacao{.tentativas = 1}.executar(formBanco().Banco(), passos, erro);
}
