/*
 * Shows what an open tab owes and books a payment against it. The page function reads the sale,
 * recalculates its totals with the current service fee, lists lines and entries, and offers a form
 * for the remaining amount. That form carries an entry id chosen when the page is built, and the
 * confirming function uses it to recognise a second submission. Confirming checks token, rights
 * and values first, then books the entry and closes the paid sale in one transaction under a lock
 * on the tab. Refusals, repeats and successes all end in the same small confirmation page.
 */
#include "servers/velmora/pagamentoMovel.h"
#include "finance/pagamentos/funcaoRegraPagamento.h"

#include "core/access/funcaoPermissoes.h"
#include "core/access/tabelaPermissoes.h"
#include "core/data/conexao/bancoConcorrente.h"
#include "core/data/conexao/uBanco.h"
#include "core/data/statusComercio.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/text/formato/funcaoMoeda.h"
#include "core/text/codigos/funcaoUUID.h"
#include "finance/caixas/funcaoCaixas.h"
#include "finance/lancamentos/funcaoLancamentosCaixa.h"
#include "sales/documento/funcaoComercioItens.h"
#include "sales/documento/pagamento/funcaoComercioPagamentos.h"
#include "sales/documento/pagamento/funcaoComercioQuitacao.h"
#include "sales/documento/funcaoComercioTotais.h"
#include "servers/comum/logServidor.h"
#include "servers/velmora/monitoresMovel.h"
#include "servers/velmora/pedidoMovel.h"
#include "servers/comum/parametrosRequisicao.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

namespace {
const QString kAVista = textoPermissao(Permissao::ReceberAVistaMovel);
const QString kAPrazo = textoPermissao(Permissao::ReceberAPrazoMovel);
const QString kEnviar = textoPermissao(Permissao::EnviarPedidoMovel);
const QString kFormaPrazo = QStringLiteral("PRAZO");
// Upper limit for both the amount received and the notes handed over. An amount above it is
// refused, while notes above it are merely ignored.
constexpr double kValorMaximo = 99999999.99;

// The form offers this list and the confirmation checks against it. A submitted value is
// upper-cased before the lookup, so an entry containing lower-case letters would never match.
QStringList formasPagamento(bool aPrazo)
{
    QStringList f{QString::fromUtf8(kFormaDinheiro), QString::fromUtf8(kFormaPix), QString::fromUtf8(kFormaCartaoCredito),
                  QString::fromUtf8(kFormaCartaoDebito), QStringLiteral("OUTRO")};
    if (aPrazo) f << kFormaPrazo;
    return f;
}

QString moeda(double v) { return moedaMovel(v); }

// The confirmation's page: head, one alert, "Continuar" to the tab grid.
QString paginaConfirmacao(const QString& alerta)
{
    return juntarLinhas({movelCabecalho(), QStringLiteral("<div class=\"container\"><!-- container -->"), alerta, QStringLiteral("<hr>"),
                         QStringLiteral("<a href=\"/\" class=\"btn btn-info btn-lg\">Continuar</a>"), QStringLiteral("</div>")});
}
// The text is escaped here, so it must be plain. Messages that need markup are passed to
// alertaMovel directly.
QString recusa(const QString& texto) { return paginaConfirmacao(alertaMovel(QStringLiteral("danger"), html(texto))); }

// The sale's row as it stood when read. The payment page replaces subtotal, servico and total with
// recalculated values; the confirmation uses only id, comanda and pessoaId and leaves the amount
// owed to be read inside its transaction.
struct VendaAberta
{
    QString id, identificacao, cliente, pessoaId;
    int comanda = 0, tipo = 0;
    double subtotal = 0, desconto = 0, acrescimo = 0, servico = 0, frete = 0, total = 0;
};

// The open sale of the selected company with that id; nothing when there is none (erro empty)
// or on a database error (erro set).
std::optional<VendaAberta> lerVendaAberta(const QSqlDatabase& db, const QString& id, QString* erro)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT c.\"id\", c.\"comanda\", c.\"identificacao\", p.\"nome\", c.\"pessoaid\", c.\"tipo\", c.\"subtotal\", "
                             "c.\"desconto\", c.\"acrescimo\", c.\"servico\", c.\"frete\", c.\"total\" FROM \"comercios\" c "
                             "LEFT JOIN \"pessoas\" p ON p.\"id\" = c.\"pessoaid\" "
                             "WHERE c.\"id\" = ? AND c.\"status\" = ? AND c.\"empresaid\" = ?"));
    q.addBindValue(id);
    q.addBindValue(kStatusComercioAberto);
    q.addBindValue(lerSessao(&TSessaoGlobal::empresaId));
    if (!q.exec()) {
        *erro = q.lastError().text();
        return std::nullopt;
    }
    // erro is left untouched here, and that is the only thing that tells a missing sale from a
    // failed query. Callers must pass an empty erro and look at it before they look at the result.
    if (!q.next()) return std::nullopt;
    VendaAberta v;
    v.id = q.value(0).toString();
    v.comanda = q.value(1).toInt();
    v.identificacao = q.value(2).toString();
    v.cliente = q.value(3).toString();
    v.pessoaId = q.value(4).toString();
    v.tipo = q.value(5).toInt();
    v.subtotal = q.value(6).toDouble();
    v.desconto = q.value(7).toDouble();
    v.acrescimo = q.value(8).toDouble();
    v.servico = q.value(9).toDouble();
    v.frete = q.value(10).toDouble();
    v.total = q.value(11).toDouble();
    return v;
}

// Whether the person may book into the register: linked to it by an active row, or the
// administrator.
bool caixaDoUsuario(const QSqlDatabase& db, const QString& caixaId, const QString& pessoaId, QString* erro)
{
    // For the administrator the link is not looked up, so erro stays as it was. For others a false
    // result may also come from a database error, which is why the caller tests erro before the
    // answer.
    return ehAdministrador(pessoaId) || caixaVinculadoPessoa(db, caixaId, pessoaId, erro);
}

// An empty result stands both for a sale without lines and for a failed query; only the second
// sets erro, so the caller must check it before using the text.
QString tabelaLinhas(const QSqlDatabase& db, const VendaAberta& v, const UsuarioMovel& u, QString* erro)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT \"id\", \"quantidade\", \"descricao\", \"vendaunitario\", \"vendatotal\", \"entrega\" FROM \"comerciositens\" "
                             "WHERE \"comercioid\" = ? AND \"status\" = 1 AND \"tipo\" IN (0, 1) ORDER BY \"datainclusao\", \"id\""));
    q.addBindValue(v.id);
    if (!q.exec()) {
        *erro = q.lastError().text();
        return {};
    }
    QStringList l;
    // This address already starts with a slash and has a single parameter, so it passes
    // enderecoRetornoLocal without needing the asterisk in place of "&".
    const QString retorno = "/pagamento?id=" + v.id;
    while (q.next()) {
        const double unitario = q.value(3).toDouble(), total = q.value(4).toDouble();
        const QString entrega = q.value(5).toString();
        // The colour stays empty for any other state, and the icon is then written without a
        // colour of its own.
        QString cor;
        if (entrega == kEntregaSolicitado) cor = QStringLiteral("#999999");
        else if (entrega == QLatin1String(kEntregaProduzido)) cor = QStringLiteral("#FFCC00");
        else if (entrega == kEntregaEntregue) cor = QStringLiteral("#33CC00");
        QString texto = html(textoValorDigitado(q.value(1).toDouble())) + " x " + html(q.value(2).toString());
        // The unit price is added only when it differs from the line's total. One item at 10.00
        // shows just the total, while two at 10.00 make 20.00 and show the unit price as well.
        if (!dinheiroIgual(unitario, total)) texto += " (" + moeda(unitario) + ") ";
        const QString icone = "<i class=\"bi bi-check-circle-fill\" style=\"font-size: 1.5rem;" + (cor.isEmpty() ? QString() : " color: " + cor + ";")
                              + "\"></i>";
        // The icon is itself the button: pressing it posts the delivered state for this line and
        // then leads back to this tab.
        l << "<tr><td>" + texto + "</td><td>" + moeda(total) + "</td><td>"
                 + botaoStatusItem(q.value(0).toString(), kEntregaEntregue, retorno, icone, QStringLiteral("btn btn-link p-0"), u)
                 + "</td></tr>";
    }
    // Must be tested before the totals are appended, because those rows go into the same list and
    // a sale without lines would then still produce a table.
    if (l.isEmpty()) return {};
    auto linhaValor = [&](const QString& rotulo, double valor, bool negrito = false) {
        const QString a = negrito ? QStringLiteral("<strong>") : QString(), b = negrito ? QStringLiteral("</strong>") : QString();
        l << "<tr><td style=\"text-align: right;\">" + a + rotulo + b + "</td><td>" + a + moeda(valor) + b + "</td><td></td></tr>";
    };
    // The subtotal is shown only when something changed it. With 50.00 in lines and a 5.00 fee the
    // table ends with subtotal, service and a total of 55.00; without extras only the total
    // appears. The amounts below are shown only when positive and not just a rounding remainder.
    if (!dinheiroIgual(v.subtotal, v.total)) linhaValor(QStringLiteral("Sub-total"), v.subtotal);
    if (v.desconto > 0 && !dinheiroZero(v.desconto)) linhaValor(QStringLiteral("( - ) Descontos"), v.desconto);
    if (v.acrescimo > 0 && !dinheiroZero(v.acrescimo)) linhaValor(QStringLiteral("( + ) Acréscimos"), v.acrescimo);
    if (v.servico > 0 && !dinheiroZero(v.servico)) linhaValor(QStringLiteral("( + ) Taxa de Serviço"), v.servico);
    if (v.frete > 0 && !dinheiroZero(v.frete)) linhaValor(QStringLiteral("( + ) Frete"), v.frete);
    if (v.total > 0 && !dinheiroZero(v.total)) linhaValor(QStringLiteral("Total"), v.total, true);
    return "<table class=\"table table-bordered table-responsive\" style=\"background-color: rgb(255, 255, 204);\">" + l.join(QString())
           + "</table>";
}

// The entries' table; *recebido: credits and receivables less change and debits.
QString tabelaLancamentos(const QSqlDatabase& db, const QString& comercioId, double* recebido, QString* erro)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT \"formadepagamento\", \"operacao\", \"valor\", \"categoria\" FROM \"lancamentos\" "
                             "WHERE \"comercioid\" = ? AND \"status\" = 1 ORDER BY \"emissao\", \"id\""));
    q.addBindValue(comercioId);
    // On failure the function returns before *recebido is set, so the caller gives it a starting
    // value and checks erro before using it.
    if (!q.exec()) {
        *erro = q.lastError().text();
        return {};
    }
    QStringList l;
    *recebido = 0;
    while (q.next()) {
        const int operacao = q.value(1).toInt();
        // Each value, and the running sum after each step, is rounded to money, so binary
        // fractions do not add up over many entries and leave a false remainder.
        const double valor = arredondarDinheiro(q.value(2).toDouble());
        QString sinal;
        // A receivable counts like cash here, so a term payment lowers what the tab still has to
        // pay. A 50.00 credit followed by a 10.00 debit for change leaves 40.00 received. Entries
        // with any other operation are listed without a sign and do not affect the sum.
        if (operacao == kOperacaoCredito || operacao == kOperacaoReceber) {
            sinal = QStringLiteral("+");
            *recebido = arredondarDinheiro(*recebido + valor);
        } else if (operacao == kOperacaoDebito || operacao == kOperacaoPagar) {
            sinal = QStringLiteral("-");
            *recebido = arredondarDinheiro(*recebido - valor);
        }
        if (q.value(3).toString().trimmed() == QLatin1String(kCategoriaTroco)) sinal = "TROCO: " + sinal;
        l << "<tr><td style=\"text-align: right;\">" + html(q.value(0).toString()) + "</td><td>" + sinal + " " + moeda(valor) + "</td></tr>";
    }
    if (l.isEmpty()) return {};
    if (*recebido > 0 && !dinheiroZero(*recebido))
        l << "<tr><td style=\"text-align: right;\"><strong>Total já Recebido: </strong></td><td><strong>" + moeda(*recebido) + "</strong></td></tr>";
    return "<table class=\"table table-bordered table-responsive\" style=\"background-color: rgb(186, 255, 181);\">" + l.join(QString())
           + "</table>";
}

QString formularioPagamento(const VendaAberta& v, double restante, const UsuarioMovel& u, bool aPrazo)
{
    QStringList l;
    // The click on the remaining amount calls receberTudo, which movelPaginaPagamento defines, so
    // the form works only inside that page. The change field is disabled and therefore not sent by
    // the browser; only the notes travel, as "n", and the server works out the change itself. The
    // notes field is inside the form even while hidden, so it is sent empty when the calculator
    // was not used.
    l << "<form method=\"POST\" action=\"pagamentoconfirmar\">" << campoTokenFormulario(u)
      // The entry's id, chosen now: the same form sent twice books once.
      << "<input type=\"hidden\" name=\"lid\" value=\"" + novoId() + "\">"
      << "<div style=\"text-align: center; cursor: pointer;\" onclick=\"receberTudo()\"><h1><span class=\"badge text-bg-danger text-wrap\">(+) Valor Restante: "
             + moeda(restante) + "</span></h1><small>Clique no valor restante para preencher automaticamente abaixo <i class=\"bi bi-arrow-down\"></i></small></div>"
      << movelGerarHTMLCaixaSelect(u) << "<input type=\"hidden\" name=\"id\" value=\"" + html(v.id) + "\">"
      << "<div class=\"mb-3\"><select name=\"f\" class=\"form-select\" required><option value=\"\" selected>Escolha a Forma de Pagamento</option>";
    for (const QString& f : formasPagamento(aPrazo)) l << "<option value=\"" + html(f) + "\">" + html(f) + "</option>";
    l << "</select></div>"
      << "<div class=\"mb-3\"><label for=\"valorrecebido\">Valor</label><input type=\"number\" name=\"v\" id=\"valorrecebido\" min=\"0.05\" step=\"0.01\" "
         "class=\"form-control\" required></div>"
      << "<div class=\"d-grid gap-2\"><button type=\"submit\" class=\"btn btn-success btn-lg\"><i class=\"bi bi-cash-coin\" style=\"font-size: 2rem;\"></i> "
         "Receber</button></div>"
      << "<script>"
         "function mostrarCamposTroco() { document.getElementById('trococampos').style.display = 'block'; }"
         "function calcularTroco() { var n = parseFloat(String(document.getElementById('notasrecebidas').value).replace(',', '.')) || 0;"
         " var v = parseFloat(document.getElementById('valorrecebido').value) || 0;"
         " document.getElementById('valordotroco').value = (n - v).toFixed(2).replace('.', ','); }"
         "function defineNotasRecebidas(valor) { document.getElementById('notasrecebidas').value = valor; calcularTroco(); }"
         "function defineValorRestante(valor) { document.getElementById('valorrecebido').value = valor; }"
         "</script>"
      << "<div id=\"trococampos\" style=\"display:none\"><div class=\"row\">"
         "<div class=\"col\"><label for=\"notasrecebidas\">Notas Recebidas</label><input type=\"text\" class=\"form-control\" placeholder=\"Notas Recebidas\" "
         "id=\"notasrecebidas\" name=\"n\" inputmode=\"decimal\" onchange=\"calcularTroco()\"></div>"
         "<div class=\"col\"><label for=\"valordotroco\">Troco</label><input type=\"text\" class=\"form-control\" placeholder=\"Troco\" id=\"valordotroco\" "
         "disabled></div></div>"
         "<div class=\"btn-group\" role=\"group\">"
         "<button type=\"button\" class=\"btn btn-primary\" onclick=\"defineNotasRecebidas(20)\">R$20</button>"
         "<button type=\"button\" class=\"btn btn-secondary\" onclick=\"defineNotasRecebidas(30)\">R$30</button>"
         "<button type=\"button\" class=\"btn btn-danger\" onclick=\"defineNotasRecebidas(50)\">R$50</button>"
         "<button type=\"button\" class=\"btn btn-info\" onclick=\"defineNotasRecebidas(100)\">R$100</button></div></div>"
      << "<span class=\"badge text-bg-dark\" style=\"cursor: pointer;\" onclick=\"mostrarCamposTroco()\">Calcular Troco?</span>"
      << "</form>";
    return l.join(QStringLiteral("\r\n"));
}

}

QString movelGerarHTMLCaixaSelect(const UsuarioMovel& usuario)
{
    const QString empresa = lerSessao(&TSessaoGlobal::empresaId);
    QSqlQuery q(formBanco().Banco());
    q.setForwardOnly(true);
    // Withdrawal registers and other companies' registers take no payment (caixaDestinoPagamento).
    const QString condicaoCaixa = QStringLiteral("(c.\"empresaid\" = ? OR c.\"empresaid\" = '' OR c.\"empresaid\" IS NULL) "
                                                 "AND (c.\"tipo\" <> ? OR c.\"tipo\" IS NULL)");
    const bool administrador = ehAdministrador(usuario.id);
    if (administrador) {
        // The administrator is not bound to registers through links, so the open registers are
        // read directly from caixas.
        q.prepare("SELECT c.\"id\", c.\"nome\", c.\"status\" FROM \"caixas\" c WHERE c.\"status\" = 0 AND " + condicaoCaixa + " ORDER BY c.\"nome\" DESC");
    } else {
        // The register's conditions stand in the join and not in the where clause. A link to a
        // register that may not take payments thus still returns a row, with null register
        // columns. That lets the code below tell a user with no linked register from one whose
        // registers are unusable or closed.
        q.prepare("SELECT c.\"id\", c.\"nome\", c.\"status\" FROM \"pessoasvinculos\" v LEFT JOIN \"caixas\" c ON c.\"id\" = v.\"tabelaid\" AND "
                  + condicaoCaixa + " WHERE v.\"tabela\" = ? AND v.\"status\" = 1 AND v.\"pessoaid\" = ? ORDER BY c.\"nome\" DESC");
    }
    // These two values come first in both queries, because the shared condition stands before any
    // other question mark. In the second query it belongs to the join, ahead of the where clause
    // that takes the next two.
    q.addBindValue(empresa);
    q.addBindValue(QString::fromLatin1(kTipoCaixaRetirada));
    if (!administrador) {
        q.addBindValue(QString::fromLatin1(kTabelaVinculoCaixas));
        q.addBindValue(usuario.id);
    }
    if (!q.exec()) {
        registrarErroServidor("Erro 73 Caixa Select: " + q.lastError().text());
        return alertaMovel(QStringLiteral("danger"), QStringLiteral("Não foi possível ler os caixas agora. Tente de novo."));
    }
    bool vinculo = false;
    QList<std::pair<QString, QString>> abertos;
    while (q.next()) {
        vinculo = true;
        // The null test is needed because a link without a usable register has a null status,
        // which toInt reads as 0 and which could pass for a real state.
        if (!q.value(0).isNull() && q.value(2).toInt() == kStatusCaixaAberto) abertos.append({q.value(0).toString(), q.value(1).toString()});
    }
    // No row at all means no link or, for the administrator, no open register that fits. The empty
    // hidden field keeps caixaid in the form, and the confirmation then refuses the payment for
    // lack of a register.
    if (!vinculo)
        return alertaMovel(QStringLiteral("danger"), QStringLiteral("<strong>AVISO:</strong> Nenhum caixa associado à esse funcionário!"))
               + "<input type=\"hidden\" name=\"caixaid\" value=\"\">";
    // With exactly one open register it is preselected and the user need not choose. With none or
    // several the empty option is selected, and "required" makes the browser ask for a choice
    // before sending.
    QString s = "<div class=\"mb-3\"><select name=\"caixaid\" class=\"form-select\" required><option value=\"\""
                + QString(abertos.size() == 1 ? QString() : QStringLiteral(" selected")) + ">Escolha um Caixa Aberto</option>";
    for (const auto& [id, nome] : abertos)
        s += "<option value=\"" + html(id) + "\"" + (abertos.size() == 1 ? QStringLiteral(" selected") : QString()) + ">" + html(nome) + "</option>";
    return s + "</select></div>";
}

QString movelPaginaPagamento(const QString& comercioId, const UsuarioMovel& usuario)
{
    QStringList l{movelCabecalho(), QStringLiteral("<div class=\"container\"><!-- container -->")};
    QSqlDatabase db = formBanco().Banco();
    QString erro;
    // Captures erro by reference, so it logs whatever the step just before it reported. Each
    // reading step below is followed by a test of erro for that reason.
    const auto falha = [&]() {
        registrarErroServidor("Erro 354 Pagamento: " + erro);
        l << alertaMovel(QStringLiteral("danger"), QStringLiteral("Não foi possível ler a comanda agora. Tente de novo."));
        return juntarLinhas(l);
    };
    // An empty id is not looked up and ends in the same notice as a sale that is no longer open.
    // The error test comes before the test of v, since both cases leave v empty.
    std::optional<VendaAberta> v = comercioId.isEmpty() ? std::nullopt : lerVendaAberta(db, comercioId, &erro);
    if (!erro.isEmpty()) return falha();
    if (!v) {
        l << QStringLiteral("<h1>Esta negociação já foi finalizada!</h1>") << QStringLiteral("</div>");
        return juntarLinhas(l);
    }
    // What the sale owes now: its lines with the fee of the settings as they stand, as the
    // payment stores it, whatever the last order stored.
    EntradaTotaisComercio e;
    // The second call runs only if the first succeeded, and the totals are replaced only if both
    // did. An error from either ends the page at the test below instead of showing an outdated
    // debt. Discount, surcharge and freight keep their stored values.
    if (lerTotaisComercio(db, v->id, &e, &erro) && aplicarTaxaServicoAtual(db, &e, &erro)) {
        const TotaisComercio t = calcularTotaisComercio(e);
        v->subtotal = arredondarDinheiro(t.subtotal);
        v->servico = arredondarDinheiro(t.servico);
        v->total = arredondarDinheiro(t.total);
    }
    if (!erro.isEmpty()) return falha();
    const QSet<QString> direitos = permissoesConcedidas({kAVista, kAPrazo, kEnviar}, usuario.id);
    l << "<p><div class=\"card border-info\"><div class=\"card-body\">"
      << "<h3 class=\"card-title\">#" + QString::number(v->comanda) + " - Pedido: #" + html(codigoPedido(v->id)) + "</h3>"
      << "<h5 class=\"card-title\">" + html(v->cliente)
             + (v->identificacao.trimmed().isEmpty() ? QString() : " (" + html(v->identificacao) + ")") + "</h5>";
    const QString linhas = tabelaLinhas(db, *v, usuario, &erro);
    if (!erro.isEmpty()) return falha();
    l << linhas;
    double recebido = 0;
    const QString lancamentos = tabelaLancamentos(db, v->id, &recebido, &erro);
    if (!erro.isEmpty()) return falha();
    l << lancamentos;
    // What the form proposes to collect: with a total of 55.00 and 40.00 received, 15.00 remains.
    // It is only a proposal, because the confirmation reads the debt again.
    const double restante = arredondarDinheiro(v->total - recebido);
    // QString::number writes a point as decimal separator whatever the locale, giving "15.00". A
    // number input accepts only that form; the amount as formatted for reading would leave the
    // field empty.
    l << "<script>function receberTudo() { document.getElementById('valorrecebido').value = '" + QString::number(restante, 'f', 2) + "'; }</script>";
    // The form is left out entirely without the right to receive payments, and the term option
    // appears only with the second right. Both are checked again on confirmation, since the page
    // may be old by then.
    if (direitos.contains(kAVista)) l << formularioPagamento(*v, restante, usuario, direitos.contains(kAPrazo));
    l << "<hr><div class=\"d-grid gap-2\">";
    if (direitos.contains(kEnviar))
        l << "<a href=\"produtos?c=" + QString::number(v->comanda) + "&amp;i=" + html(QString::fromLatin1(QUrl::toPercentEncoding(v->identificacao)))
                 + "\" class=\"btn btn-info btn-lg\"><i class=\"bi bi-cart-plus-fill\" style=\"font-size: 2rem;\"></i> Adicionar</a>";
    l << "<br><a href=\"/?t=" + carimboLink()
             + "\" class=\"btn btn-secondary btn-lg\"><i class=\"bi bi-skip-backward-fill\" style=\"font-size: 2rem;\"></i> Voltar</a></div>"
      << "</div></div></p>" << "</div>";
    return juntarLinhas(l);
}

QString movelConfirmarPagamento(const httplib::Request& req, const UsuarioMovel& usuario, const QString& enderecoCliente)
{
    Q_UNUSED(enderecoCliente);
    auto campo = [&](const char* nome) { return QString::fromStdString(req.get_param_value(nome)).trimmed(); };
    // Checked before any other field is read, so a request without the session's token leads to no
    // query on the sale and no entry.
    if (!tokenFormularioValido(usuario, campo(kCampoTokenFormulario)))
        return recusa(QStringLiteral("A página de pagamento expirou. Abra a comanda de novo e repita o recebimento."));
    const QString caixaId = campo("caixaid"), comercioId = campo("id"), forma = campo("f").toUpper(), lancamentoId = campo("lid");
    const QSet<QString> direitos = permissoesConcedidas({kAVista, kAPrazo}, usuario.id);
    // This right is required for every form of payment; a term payment needs the other one in
    // addition.
    if (!direitos.contains(kAVista)) return recusa(QStringLiteral("Seu login não permite receber valores. Converse com o administrador do sistema."));
    const bool prazo = forma == kFormaPrazo;
    if (prazo && !direitos.contains(kAPrazo))
        return recusa(QStringLiteral("Seu login não permite receber valores a prazo. Converse com o administrador do sistema."));
    // The full list is used, with the term form included, because the right to it has just been
    // checked and has its own message.
    if (!formasPagamento(true).contains(forma)) return recusa(QStringLiteral("Escolha a forma de pagamento."));
    const std::optional<double> lido = numeroDeFormulario(campo("v"), 2);
    if (!lido) return recusa(QStringLiteral("O valor informado não é um número. Informe o valor recebido."));
    const double valor = arredondarDinheiro(*lido);
    // Written as a negated comparison so that a value that is not a number, for which every
    // comparison is false, is refused too. The second test catches amounts that count as zero in
    // money.
    if (!(valor > 0) || dinheiroZero(valor)) {
        registrarLogUsuario(QStringLiteral("StrToFloat(valor)<=0"));
        return recusa(QStringLiteral("Informe um valor maior que zero."));
    }
    if (valor > kValorMaximo) return recusa(QStringLiteral("O valor informado é grande demais."));
    // The entry id may be empty, in which case the check for a repeated submission is skipped, but
    // if present it must be well formed because it becomes the id of the new entry.
    if (comercioId.isEmpty() || comercioId.size() > 32 || !idValido(comercioId) || (!lancamentoId.isEmpty() && (lancamentoId.size() > 32 || !idValido(lancamentoId))))
        return recusa(QStringLiteral("Esta negociação já foi finalizada!"));

    QSqlDatabase db = formBanco().Banco();
    QString erro;
    const std::optional<VendaAberta> v = lerVendaAberta(db, comercioId, &erro);
    if (!erro.isEmpty()) {
        const QString id = registrarErroServidor("Erro 486 Pagamento: " + erro);
        return recusa("O pagamento não foi gravado. Tente de novo; persistindo, informe ao suporte o código " + id + ".");
    }
    // The sale may have been closed while the form was open. This early answer spares the
    // remaining checks; the decisive test is repeated inside the transaction.
    if (!v) return paginaConfirmacao(alertaMovel(QStringLiteral("warning"), QStringLiteral("Esta negociação já foi finalizada! Nenhum valor foi recebido.")));
    // A term payment is a debt of someone: without the tab's customer it would be in no credit
    // ledger and no debtors report.
    if (prazo && v->pessoaId.trimmed().isEmpty()) return recusa(QStringLiteral("Informe o cliente do pagamento a prazo."));
    if (caixaId.isEmpty() || caixaId.size() > 32 || !idValido(caixaId))
        return recusa(QStringLiteral("Escolha um caixa aberto para receber o pagamento."));
    // The register comes from the request, so the link to this user is checked again even though
    // the form listed only linked registers.
    const bool permitido = caixaDoUsuario(db, caixaId, usuario.id, &erro);
    if (!erro.isEmpty()) {
        const QString id = registrarErroServidor("Erro 486 Pagamento: " + erro);
        return recusa("O pagamento não foi gravado. Tente de novo; persistindo, informe ao suporte o código " + id + ".");
    }
    if (!permitido || caixaDestinoPagamento(caixaId, QString()).isEmpty())
        return recusa(QStringLiteral("Este caixa não pode receber o pagamento: escolha um dos caixas abertos associados ao seu login."));
    // Told here in plain words; the write takes the register and checks it again.
    const std::optional<DadosCaixa> caixa = carregarCaixa(caixaId);
    if (!caixa || caixa->status != kStatusCaixaAberto)
        return recusa(QStringLiteral("Este caixa está fechado: abra o caixa ou escolha outro caixa aberto."));

    PagamentoComercio p;
    p.comercioid = v->id;
    p.pessoaid = v->pessoaId;
    p.formadepagamento = forma;
    p.categoria = "VENDAS " + forma;
    // A term payment is booked as a receivable and every other form as a credit. tabelaLancamentos
    // adds up both as received.
    p.operacao = prazo ? kOperacaoReceber : kOperacaoCredito;
    p.valor = valor;
    p.caixaid = caixaId;
    p.documento = codigoPedido(v->id);
    p.descricao = "Recebimento de valores no pedido #" + p.documento + ".";
    p.funcionarioid = usuario.id;
    // The id chosen when the form was built becomes the entry's own id. The repeat check in the
    // transaction looks for exactly this id, so giving the entry another one here would make a
    // second submission book again.
    p.id = lancamentoId;
    // The notes the change calculator was given: cash handed over beside the amount.
    if (const std::optional<double> n = numeroDeFormulario(campo("n"), 2); n && *n > 0 && *n <= kValorMaximo) p.notas = arredondarDinheiro(*n);

    // These are outcomes in which the transaction body ends normally and returns true. A false
    // return is kept for database failures, which are logged and shown with a code.
    enum class Resultado { Gravado, Repetido, NaoAberta, Recusado };
    QString recusaTexto;
    Resultado resultado = Resultado::Gravado;
    FechamentoVendaPaga fechamento = FechamentoVendaPaga::NaoAberta;
    PagamentoLancado lancado;
    bool ok = false;
    {
        // The lock on this company's tab is taken before the transaction starts and held until the
        // block ends, after it has finished. Building the answer pages lies outside the block, so
        // the lock is not kept for that.
        TravaComandaMovel trava(lerSessao(&TSessaoGlobal::empresaId), v->comanda);
        ok = Transacao{}.executar(
            db,
            [&](QSqlDatabase& b, QString* e) {
                // Set again at the start of the body, so that the outcome belongs to this run even
                // if the body should be executed more than once.
                resultado = Resultado::Gravado;
                QSqlQuery q(b);
                q.setForwardOnly(true);
                // The same form again: its entry is there, and nothing more is booked.
                if (!lancamentoId.isEmpty()) {
                    q.prepare(QStringLiteral("SELECT \"comercioid\" FROM \"lancamentos\" WHERE \"id\" = ?"));
                    q.addBindValue(lancamentoId);
                    if (!q.exec()) {
                        *e = q.lastError().text();
                        return false;
                    }
                    // The lookup runs under the tab's lock: a second submission of the same form
                    // waits for the first, then finds its entry and ends here without booking
                    // anything.
                    if (q.next()) {
                        resultado = Resultado::Repetido;
                        return true;
                    }
                }
                q.finish();
                // What the tab owes now, on its row taken, with its fee as its closing reads it.
                const std::optional<DevidoComercio> d = lerDevidoComercio(b, v->id, true, 0, e);
                // Nothing came back, so the amount owed is unknown; returning false treats this as
                // a failure, with the reason already in e.
                if (!d) return false;
                // Closed or cancelled since the page was read: no entry, and its stock stays as it is.
                if (!d->aberto) {
                    resultado = Resultado::NaoAberta;
                    return true;
                }
                // Cash above the tab is booked with its change; any other form only up to what it owes.
                if (!lancarPagamento(b, p, *d, &lancado, e)) return false;
                // A refusal by the payment rules is not a database failure. Its text is carried
                // out of the body so that the user reads the reason itself instead of a support
                // code.
                if (lancado.recusa) {
                    recusaTexto = *lancado.recusa;
                    resultado = Resultado::Recusado;
                    return true;
                }
                // Closing happens in the same transaction as the entry, so a failure here is
                // reported as a payment that was not recorded. A sale that is only partly paid is
                // a normal result, told through fechamento.
                return fecharVendaPagaNaTransacao(b, v->id, kToleranciaQuitacaoDocumento, &fechamento, e);
            },
            &erro);
    }
    // Tested before resultado, which may still hold its starting value Gravado after a failure and
    // would then be read as a success.
    if (!ok) {
        const QString id = registrarErroServidor("Erro 486 Pagamento da venda " + v->id + ": " + erro);
        registrarLogUsuario("Erro ao gravar o pagamento da comanda " + QString::number(v->comanda) + " (log " + id + ").");
        return recusa("O pagamento não foi gravado; confira se o caixa está aberto e tente de novo (código " + id + ").");
    }
    if (resultado == Resultado::Recusado) return recusa(recusaTexto + QStringLiteral(" Nenhum valor foi lançado."));
    if (resultado == Resultado::NaoAberta)
        return paginaConfirmacao(alertaMovel(QStringLiteral("warning"), QStringLiteral("Esta negociação já foi finalizada! Nenhum valor foi recebido.")));
    if (resultado == Resultado::Repetido)
        return paginaConfirmacao(alertaMovel(QStringLiteral("info"), QStringLiteral("Este recebimento já tinha sido registrado; nada foi lançado de novo.")));
    // The finishing is logged only when this payment settled the sale; after a partial payment the
    // tab stays open and nothing is logged here.
    if (fechamento == FechamentoVendaPaga::Fechada)
        registrarLogUsuario("Pedido #" + codigoPedido(v->id) + " pago e finalizado.");
    // The amount confirmed is what the customer handed over, not what was kept. For a debt of
    // 35.00 paid with 50.00 in cash, valor is 35.00 and troco 15.00, so the page confirms 50.00
    // and then shows the change separately.
    const QString entregue = moeda(lancado.troco > 0 ? lancado.valor + lancado.troco : lancado.valor);
    QString alerta = alertaMovel(QStringLiteral("success"), "Confirmado o recebimento de <strong>" + entregue + "</strong>!");
    // The change booked with the cash, for the waiter to hand back.
    if (lancado.troco > 0)
        alerta += alertaMovel(QStringLiteral("warning"), "<h2 id=\"troco\">" + html(textoTroco(lancado.troco)) + "</h2>");
    return paginaConfirmacao(alerta);
}
