/*
 * Lists the numbered cards, generates a range of them and checks that a number is free for a card.
 * Generation derives each id and barcode from the number, looks the card up and then updates or
 * inserts it, all inside one transaction. Generation and the number check both take the company's
 * row in "empresas" before they look for cards, so two writers of the same company go one after
 * the other. The check opens no transaction itself: the row stays held only as long as the
 * caller's transaction does.
 */
#include "sales/comandas/funcaoComandas.h"

#include "core/data/conexao/bancoConcorrente.h"
#include "core/data/funcaoCarimbo.h"
#include "core/data/conexao/uBanco.h"
#include "core/text/codigos/funcaoMD5.h"

#include <QSqlError>
#include <QSqlQuery>

ConsultaSQL consultaComandas(const QString& empresaId, const QString& texto)
{
    FiltroSQL f;
    f.igual("status", kStatusComandaAtiva);
    if (!empresaId.isEmpty()) f.igualOuVazio("empresaid", empresaId);
    const QString t = texto.trimmed();
    if (!t.isEmpty()) {
        // The typed text is tried in several ways at once: "007" finds the barcode "007", a name
        // containing "007" and the card number 7, while "Ana" is not a whole number and looks only
        // at barcode and name.
        QList<FiltroSQL> alternativas;
        alternativas << FiltroSQL().igual("barras", t) << FiltroSQL().contem({"nome"}, t);
        bool inteiro = false;
        const int numero = t.toInt(&inteiro);
        if (inteiro) alternativas << FiltroSQL().igual("numero", numero);
        f.algum(alternativas);
    }
    return f.montar(QStringLiteral("SELECT * FROM \"comandas\""), QStringLiteral(" ORDER BY \"numero\""));
}

QString idComandaGerada(int numero, const QString& empresaId)
{
    // Number and company are joined without a separator, and existing cards were stored under this
    // id. Another order or a separator would stop gerarComandas from recognising them by id.
    return gerarMD5(QString::number(numero) + empresaId, 1);
}

QString barrasComandaGerada(int numero, const QString& formato)
{
    if (formato.isEmpty()) return QString();
    const int digitos = int(formato.count(QLatin1Char('0')));
    // The width is a minimum and never cuts: "00" gives "07" for 7 and "120" for 120. A format
    // without any "0" gives the plain number.
    return QStringLiteral("%1").arg(numero, digitos, 10, QLatin1Char('0'));
}

bool gerarComandas(const QSqlDatabase& banco, const GeracaoComandas& g, int* gravadas, QString* erro)
{
    if (gravadas) *gravadas = 0;
    if (g.inicial < 0 || g.final > kMaiorNumeroComanda || g.final < g.inicial) {
        if (erro) *erro = QStringLiteral("Numeração inválida: informe de 0 até 999, a final não menor que a inicial.");
        return false;
    }
    int n = 0;
    const bool ok = Transacao{}.executar(
        banco,
        [&](QSqlDatabase& db, QString* motivo) {
            // The transaction may run this block again, so the count starts over with it.
            n = 0;
            if (!tomarLinha(db, QStringLiteral("empresas"), g.empresaId, motivo)) return false;
            QSqlQuery busca(db);
            // The id is searched as well as the number because a card can be renumbered after it
            // was generated. If card 5 became 8, generating 5 finds it by its id and numbers it 5
            // again, where an insert would collide with that id.
            busca.prepare(QStringLiteral("SELECT \"id\" FROM \"comandas\" WHERE \"empresaid\" = ? AND (\"numero\" = ? OR \"id\" = ?)"));
            for (int numero = g.inicial; numero <= g.final; ++numero) {
                const QString gerado = idComandaGerada(numero, g.empresaId);
                busca.addBindValue(g.empresaId);
                busca.addBindValue(numero);
                busca.addBindValue(gerado);
                if (!busca.exec()) {
                    *motivo = busca.lastError().text();
                    return false;
                }
                const QString existente = busca.next() ? busca.value(0).toString() : QString();
                busca.finish();
                QVariantMap campos{{"empresaid", g.empresaId},
                                   {"numero", numero},
                                   {"barras", barrasComandaGerada(numero, g.formatoBarras)},
                                   {"nome", QString("")}, // empty, not NULL: the card is unnamed
                                   {"status", kStatusComandaAtiva}};
                if (existente.isEmpty()) {
                    campos.insert("id", gerado);
                    campos.insert("obs", QString(""));
                    if (inserirLinha(db, QStringLiteral("comandas"), campos, motivo).isEmpty()) return false;
                } else if (!atualizarLinha(db, QStringLiteral("comandas"), existente, campos, motivo)) {
                    return false;
                }
                ++n;
            }
            return true;
        },
        erro);
    // Written only after the transaction succeeded, so a failure leaves the caller with 0.
    if (ok && gravadas) *gravadas = n;
    return ok;
}

QString recusaNumeroComanda(const QSqlDatabase& db, const QString& comandaId, bool* erroBanco)
{
    if (erroBanco) *erroBanco = false;
    const auto falha = [&](const QString& e) {
        if (erroBanco) *erroBanco = true;
        return textoConflitoParaUsuario(e);
    };
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT \"empresaid\", \"numero\", \"status\" FROM \"comandas\" WHERE \"id\" = ?"));
    q.addBindValue(comandaId);
    if (!q.exec()) return falha(textoErroBanco(db, q.lastError()));
    if (!q.next() || q.value(1).isNull() || q.value(2).toInt() != kStatusComandaAtiva) return {};
    const QString empresa = q.value(0).toString();
    const int numero = q.value(1).toInt();
    q.finish();
    QString e;
    if (!empresa.isEmpty() && !tomarLinha(db, QStringLiteral("empresas"), empresa, &e)) return falha(e);
    // The card itself is left out by its id, so its own row never counts as the duplicate.
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM \"comandas\" WHERE \"empresaid\" = ? AND \"numero\" = ? "
                             "AND \"status\" = ? AND \"id\" <> ?"));
    q.addBindValue(empresa);
    q.addBindValue(numero);
    q.addBindValue(kStatusComandaAtiva);
    q.addBindValue(comandaId);
    if (!q.exec() || !q.next()) return falha(textoErroBanco(db, q.lastError()));
    if (q.value(0).toInt() == 0) return {};
    return QStringLiteral("Já existe uma comanda ativa com o número %1: escolha outro número ou inative a outra comanda.")
        .arg(numero);
}
