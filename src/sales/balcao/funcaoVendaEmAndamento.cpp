/*
 * Stores one sale id per screen name in an ini section and, at the screen's next opening, turns it
 * back into a question for the user. Only the id is kept there; whether the sale is still open is
 * read from the database, so a mark whose sale was finished or deleted elsewhere drops itself. The
 * offering step goes through that check first, then clears the mark and asks.
 */
#include "sales/balcao/funcaoVendaEmAndamento.h"

#include "core/data/conexao/uBanco.h"
#include "core/erros.h"
#include "core/mensagensTitulo.h"
#include "core/settings/funcaoConfigINI.h"
#include "core/text/formato/funcaoMoeda.h"
#include "sales/documento/funcaoComercioStatus.h"
#include "sales/documento/funcaoComercioTotais.h"
#include "sales/balcao/funcaoPDV.h"

#include <QSqlQuery>

namespace {
const QString kArquivo = kArquivoConfigLocal;
const QString kSecao = QStringLiteral("VendasEmAndamento");

QString moeda(double v)
{
    try {
        return floatParaMoeda(v);
    } catch (const ErroConversao&) {
        return QString::number(v, 'f', 2);
    }
}
}

void guardarVendaEmAndamento(const QString& tela, const QString& comercioId)
{
    if (comercioId.trimmed().isEmpty()) return;
    // The same id again costs no rewrite of the ini file, so callers can repeat this for one sale.
    if (lerINIString(kSecao, tela, kArquivo, QString()) == comercioId) return;
    gravarINIString(kSecao, tela, comercioId, kArquivo);
}

void esquecerVendaEmAndamento(const QString& tela, const QString& comercioId)
{
    const QString guardada = lerINIString(kSecao, tela, kArquivo, QString());
    // An empty comercioId matches whatever is stored; another sale's id leaves the mark alone.
    if (guardada.isEmpty() || (!comercioId.isEmpty() && guardada != comercioId)) return;
    gravarINIString(kSecao, tela, QString(), kArquivo);
}

QString vendaEmAndamento(const QString& tela)
{
    const QString id = lerINIString(kSecao, tela, kArquivo, QString()).trimmed();
    if (id.isEmpty()) return {};
    QSqlQuery q(formBanco().Banco());
    q.prepare(QStringLiteral("SELECT \"status\" FROM \"comercios\" WHERE \"id\" = ?"));
    q.addBindValue(id);
    // A database that cannot answer now keeps the mark for the next opening.
    if (!q.exec()) return {};
    if (q.next() && q.value(0).toInt() == kStatusComercioAberto) return id;
    esquecerVendaEmAndamento(tela, id);
    return {};
}

QString oferecerVendaEmAndamento(const QString& tela)
{
    const QString id = vendaEmAndamento(tela);
    if (id.isEmpty()) return {};
    const TotaisPDV t = pdvCalcularTotais(id, false);
    const QString texto = QStringLiteral("A venda #") + id.left(5).toUpper() +
                          QStringLiteral(" deste computador ficou aberta quando o sistema foi fechado sem concluí-la.\r\r"
                                         "Total: ") +
                          moeda(t.total) + QStringLiteral("\rRecebido: ") + moeda(t.totallancado) +
                          QStringLiteral("\r\rDeseja abri-la agora para finalizar?\r(Não: a venda será cancelada.)");
    // Cleared before asking: whichever answer comes, and even if the cancel does not go through,
    // this mark is not offered again.
    esquecerVendaEmAndamento(tela, id);
    // Enter keeps the sale: only a deliberate "Não" cancels it.
    if (confirmarComTituloSimPadrao(texto, QStringLiteral("*** VENDA EM ABERTO ***"))) return id;
    cancelarComercio(id);
    return {};
}
