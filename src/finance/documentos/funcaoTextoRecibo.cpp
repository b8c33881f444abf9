/*
 * Builds the text of a payment receipt for a fixed-width printer. One query reads the session's
 * company with its address, the lines are then appended to a list in the order they print, and the
 * list is joined at the end. Long texts are wrapped to one column less than the width, while short
 * fixed lines are only centred.
 */
#include "finance/documentos/funcaoTextoRecibo.h"

#include "core/session/uVariaveisGlobais.h"
#include "core/startup/funcaoVersaoExe.h"
#include "core/text/formatoRegional.h"
#include "core/text/funcaoQuebraLinha.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

QString gerarTextoRecibo(const QSqlDatabase& db, const DadosReciboPagamento& r, int W, const QDateTime& agora)
{
    // Stays empty when the query fails or finds no company. The receipt is still built then, with
    // its labels followed by blanks.
    QVariantMap e;
    QSqlQuery q(db);
    // The table name is tested in the ON clause, not in WHERE, so a company with no address still
    // gives its row.
    q.prepare(QStringLiteral("SELECT e.\"nome\", e.\"docfin\", e.\"fone1\", d.\"logradouro\", d.\"numero\", d.\"bairro\", "
                             "d.\"cep\", d.\"municipio\", d.\"uf\" FROM \"empresas\" e LEFT JOIN \"enderecos\" d "
                             "ON d.\"origemid\" = e.\"id\" AND d.\"origemtabela\" = ? WHERE e.\"id\" = ?"));
    q.addBindValue(QStringLiteral("empresas"));
    q.addBindValue(lerSessao(&TSessaoGlobal::empresaId));
    if (q.exec() && q.next())
        for (int i = 0; i < q.record().count(); ++i) e.insert(q.record().fieldName(i).toLower(), q.value(i));
    // Keys were lowered when inserted, so campo must be written in lower case.
    const auto c = [&e](const char* campo) { return e.value(QLatin1String(campo)).toString(); };
    const QString branco = QStringLiteral(" ");
    // Wrapped at blanks, each line centred on its own.
    const auto centrada = [W](const QString& t) { return centralizarLinhas(W, quebrarLinhaPalavras(W - 1, t)); };
    const auto quebrada = [W](const QString& t) { return quebrarLinhaPalavras(W - 1, t); };
    const QString tracos = repetirTexto(W, QStringLiteral("-"));
    const QDateTime quando = agora.isValid() ? agora : QDateTime::currentDateTime();

    QStringList l;
    // The empty first item makes the text begin with a blank line.
    l << QString() << centrada(c("nome"));
    // Only the document line is left out when blank; the address and phone lines print their
    // labels in any case.
    if (!c("docfin").isEmpty()) l << centrada("CNPJ: " + c("docfin"));
    l << centrada(c("logradouro") + ", N°" + c("numero"));
    l << centrada("Bairro: " + c("bairro") + " - CEP: " + c("cep"));
    l << centrada(c("municipio") + "/" + c("uf"));
    l << centralizarTexto(W, "Fone: " + c("fone1"), branco);
    l << quebrada("IMPRESSO EM " + localeBR().toString(quando, QStringLiteral("dd/MM/yyyy hh:mm:ss")));
    l << centralizarTexto(W, QStringLiteral("RECIBO DE PAGAMENTO"), branco) << tracos;
    l << quebrada("Cliente: " + r.reciboCliente) << r.reciboDocumento;
    l << quebrada("Forma: " + r.reciboForma) << quebrada("Valor Pago: " + semQuebra(r.reciboValorPago.trimmed()));
    l << quebrada(r.reciboValorExtenso) << tracos << quebrada(r.reciboReferente.trimmed()) << tracos;
    l << quebrada("Atendente: " + lerSessao(&TSessaoGlobal::usuarioNome)) << tracos;
    l << quebrada(QStringLiteral("* Obrigado pela Preferência! *"));
    l << centralizarTexto(W, QStringLiteral("Volte Sempre!"), branco) << tracos;
    l << centralizarTexto(W, lerSessao(&TSessaoGlobal::sistemaSite), branco);
    l << centralizarTexto(W, "v" + obterVersaoExe(), branco);
    // join puts the separator between lines only, so the last line needs its own.
    return l.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}
