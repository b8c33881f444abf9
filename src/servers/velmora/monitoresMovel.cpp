/*
 * Builds the HTML pages on which waiters follow production, open tabs and deliveries, and handles
 * the form posts that change a line or a delivery. A page function runs one query limited to the
 * selected company, turns the rows into cards in a string list, and hands the list to pagina for
 * the common head and foot. The buttons on those cards are small forms whose field names must
 * match what the post functions read. A post function checks the form token first, then the user's
 * right and the submitted values, and writes last. Nothing is kept between requests; what a later
 * step must know travels in hidden fields.
 */
#include "servers/velmora/monitoresMovel.h"

#include "core/access/funcaoPermissoes.h"
#include "core/access/tabelaPermissoes.h"
#include "core/data/conexao/bancoConcorrente.h"
#include "core/data/funcaoCarimbo.h"
#include "core/data/conexao/uBanco.h"
#include "core/data/statusComercio.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/text/formato/funcaoMoeda.h"
#include "sales/documento/funcaoComercioItens.h"
#include "sales/documento/pagamento/funcaoComercioPagamentos.h"
#include "sales/documento/funcaoComercioTotais.h"
#include "sales/entregas/funcaoEntregaComercio.h"
#include "servers/comum/logServidor.h"
#include "servers/comum/parametrosRequisicao.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

namespace {
// These constants are built at program start by calling textoPermissao, so that function must not
// depend on a global of another source file that may be constructed later.
const QString kEnviar = textoPermissao(Permissao::EnviarPedidoMovel);
const QString kTodasEntregas = textoPermissao(Permissao::ConsultarTodasEntregas);
const QString kAssumir = textoPermissao(Permissao::AssumirEntrega);
const QString kStatusEntrega = textoPermissao(Permissao::AlterarStatusEntrega);
// Joined with the requested state it gives the name of the right to ask for, such as "Alterar
// Status para PRODUZIDO". The spelling must therefore match the names the rights are kept under.
const QString kPrefixoStatusItem = QStringLiteral("Alterar Status para ");

// The fragments of corpo are joined as they stand, with no escaping here. Text from the database
// or the request must have gone through html before it is put in the list.
QString pagina(const QStringList& corpo, const UsuarioMovel& u, const QString& cliente)
{
    return juntarLinhas(QStringList{movelCabecalho(), QStringLiteral("<div class=\"container\">")} + corpo
                        + QStringList{QStringLiteral("</div>"), movelRodape(u, cliente)});
}

// Only the value is escaped. The name goes out as given, which is enough while callers pass
// literals such as "pid" or "cid".
QString campoOculto(const QString& nome, const QString& valor)
{
    return "<input type=\"hidden\" name=\"" + nome + "\" value=\"" + html(valor) + "\">";
}

// Makes one complete form per button, so a page can hold many of them and each posts just its own
// fields plus the session's token. conteudo is inserted as markup, because the payment page passes
// an icon in it; text from outside must be escaped by the caller. acao and classe are not escaped
// either.
QString botaoFormulario(const QString& acao, const QList<std::pair<QString, QString>>& campos, const QString& conteudo, const QString& classe,
                        const UsuarioMovel& u)
{
    QString s = "<form method=\"post\" action=\"" + acao + "\" class=\"d-inline\">" + campoTokenFormulario(u);
    for (const auto& [nome, valor] : campos) s += campoOculto(nome, valor);
    return s + "<button type=\"submit\" class=\"" + classe + "\">" + conteudo + "</button></form>";
}

// The link is relative, so from /assumirentrega or /entregastatus it resolves to /monitorentregas
// on the same server.
QString continuarEntregas() { return "<a href=\"monitorentregas?t=" + carimboLink() + "\" class=\"btn btn-primary btn-lg\">Continuar...</a>"; }

// A parameter that was not sent comes back from httplib as an empty string, so callers see missing
// and blank fields alike and need only one test for both.
QString campo(const httplib::Request& req, const char* nome) { return QString::fromStdString(req.get_param_value(nome)).trimmed(); }

// Length is tested before the form of the id, so an empty or overlong text is turned away without
// idValido being called.
bool idAceito(const QString& id) { return !id.isEmpty() && id.size() <= 50 && idValido(id); }

// The database's own error text goes to the server log only. The user sees the code that
// registrarErroServidor returned, which lets support find the log entry.
QString falhaLeitura(const QString& codigo, const QString& erro)
{
    const QString id = registrarErroServidor(codigo + erro);
    return alertaMovel(QStringLiteral("danger"), "Não foi possível ler os dados agora. Tente de novo; persistindo, informe ao suporte o código " + id + ".");
}

// What lerEntrega found. entregador stays a QVariant because movelAssumirEntrega hands it back
// unchanged as the condition of its write; as a QString the difference between null and empty
// would be lost.
struct Entrega
{
    bool encontrada = false;
    QVariant entregador; // as stored: null, empty or a person
    QString nomeEntregador;
};

// The open sale of the selected company with its courier.
bool lerEntrega(const QSqlDatabase& db, const QString& id, Entrega* e, QString* erro)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // The left join keeps a sale that has no courier yet, or whose courier has no row in pessoas;
    // the name is then null and reads as an empty string. The three values below are bound in the
    // order of the question marks.
    q.prepare(QStringLiteral("SELECT c.\"entregadorid\", p.\"nome\" FROM \"comercios\" c LEFT JOIN \"pessoas\" p ON p.\"id\" = c.\"entregadorid\" "
                             "WHERE c.\"id\" = ? AND c.\"status\" = ? AND c.\"empresaid\" = ?"));
    q.addBindValue(id);
    q.addBindValue(kStatusComercioAberto);
    q.addBindValue(lerSessao(&TSessaoGlobal::empresaId));
    if (!q.exec()) {
        *erro = q.lastError().text();
        return false;
    }
    // Finding no row is not an error: the function still returns true with encontrada false.
    // Callers must test the return value first and encontrada second.
    e->encontrada = q.next();
    if (e->encontrada) {
        e->entregador = q.value(0);
        e->nomeEntregador = q.value(1).toString();
    }
    return true;
}

QString naoLocalizada() { return alertaMovel(QStringLiteral("warning"), QStringLiteral("Venda não localizada. Finalizada ou Cancelada.")); }
}

// The form posts to the absolute path /status, so the button works from any page; both the
// production monitor and the payment page use it. The names pid, status and url are the ones
// movelAlterarStatusItem reads.
QString botaoStatusItem(const QString& linhaId, const QString& estado, const QString& retorno, const QString& conteudo, const QString& classe,
                        const UsuarioMovel& usuario)
{
    return botaoFormulario(QStringLiteral("/status"), {{"pid", linhaId}, {"status", estado}, {"url", retorno}}, conteudo, classe, usuario);
}

QString corMonitorConsumo(qint64 minutos)
{
    // The limits are tested from the highest down and are strict, so each limit itself belongs to
    // the milder colour: 10 minutes is success and 11 primary, 15 is still primary and 16 warning,
    // 25 is warning and 26 danger, 60 is danger and 61 dark. Testing in rising order would give
    // primary to everything above 10.
    if (minutos > 60) return QStringLiteral("dark");
    if (minutos > 25) return QStringLiteral("danger");
    if (minutos > 15) return QStringLiteral("warning");
    if (minutos > 10) return QStringLiteral("primary");
    return QStringLiteral("success");
}

QString enderecoRetornoLocal(const QString& texto)
{
    QString t = texto.trimmed();
    // The buttons write "*" between parameters, so "pedidos?localid=5*agruparporpedido=1" becomes
    // "pedidos?localid=5&agruparporpedido=1" and leaves the function with a leading slash. Every
    // asterisk is converted, so an address that needs a real one must carry it percent-encoded.
    t.replace(u'*', u'&');
    if (t.isEmpty()) return QStringLiteral("/");
    // Browsers read a backslash in an address like a slash, so a slash followed by a backslash
    // would name another host. Control characters are refused too, since browsers may drop them
    // and join what stood around them.
    for (const QChar c : t)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c == u'\\') return QStringLiteral("/");
    if (!t.startsWith(u'/')) {
        // A relative path of ours starts with a letter and has no scheme before its query.
        const qsizetype fim = t.indexOf(QRegularExpression(QStringLiteral("[/?#]")));
        // Only the part before the first slash, question mark or hash is searched for a colon,
        // since that is where a scheme would stand. "pedidos?hora=10:30" is cut to "pedidos" and
        // accepted, while "mailto:x" keeps its colon and yields "/". With no delimiter, fim is -1
        // and the whole text is searched.
        if (!t.front().isLetter() || t.left(fim < 0 ? t.size() : fim).contains(u':')) return QStringLiteral("/");
        t.prepend(u'/');
    }
    // A path with two leading slashes names a host and keeps the current scheme, so it would leave
    // this server although it starts with a slash.
    if (t.startsWith(QLatin1String("//"))) return QStringLiteral("/");
    // The last check asks QUrl whether it sees a scheme or host that the character tests let
    // through. Strict mode makes malformed text invalid instead of repairing it, so the text
    // judged is the text returned.
    const QUrl url(t, QUrl::StrictMode);
    if (!url.isValid() || !url.scheme().isEmpty() || !url.host().isEmpty()) return QStringLiteral("/");
    return t;
}

QString movelPaginaLocais(const UsuarioMovel& usuario, const QString& cliente)
{
    QStringList l;
    QSqlQuery q(formBanco().Banco());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT \"id\", \"nome\" FROM \"locais\" WHERE \"entrega\" = 1 AND \"status\" = 1 AND \"empresaid\" = ? ORDER BY \"nome\""));
    q.addBindValue(lerSessao(&TSessaoGlobal::empresaId));
    // A failed query ends here, so that it is not mistaken further down for a company without
    // delivery places.
    if (!q.exec()) return pagina({falhaLeitura(QStringLiteral("Erro 77 Monitor: "), q.lastError().text())}, usuario, cliente);
    while (q.next()) {
        // Two encodings in this order: percent-encoding makes the id fit a query string, then html
        // makes the result fit the attribute. Percent-encoded output is plain ASCII, so fromLatin1
        // loses nothing.
        const QString id = html(QString::fromLatin1(QUrl::toPercentEncoding(q.value(0).toString()))), nome = html(q.value(1).toString());
        l << "<div class=\"d-grid gap-2\"><a href=\"pedidos?localid=" + id + "&amp;agruparporpedido=1\" class=\"btn btn-primary btn-lg\">Monitorar " + nome
                 + " por Pedidos</a>"
          << "<a href=\"pedidos?localid=" + id + "&amp;agruparporpedido=0\" class=\"btn btn-secondary btn-lg\">Monitorar " + nome + " por Itens</a></div><br>";
    }
    // The list is empty only when the query worked and returned no active delivery place of this
    // company; the page then explains how to register one.
    if (l.isEmpty())
        l << "<p>"
                 + alertaMovel(QStringLiteral("danger"),
                               QStringLiteral("<strong>Nenhum local de \"entrega\" no sistema.</strong><br><br>No computador, abra o <strong>Quorvel</strong> e "
                                              "cadastre os imóveis e cômodos onde você vai produzir e entregar seus produtos. <br><i>Você pode cadastrar "
                                              "cozinhas, depósitos, balcões de entregas. etc!</i>"))
                 + "</p>";
    return pagina(l, usuario, cliente);
}

QString movelPaginaPedidos(const QString& localId, bool agrupar, const UsuarioMovel& usuario, const QString& cliente)
{
    QStringList l;
    QSqlQuery q(formBanco().Banco());
    q.setForwardOnly(true);
    // From the company's open sales (indexed by status) to their lines (indexed by sale).
    q.prepare(QStringLiteral("SELECT l.\"id\", l.\"comercioid\", l.\"quantidade\", l.\"descricao\", l.\"entrega\", c.\"comanda\", c.\"identificacao\", "
                             "f.\"nome\" FROM \"comercios\" c JOIN \"comerciositens\" l ON l.\"comercioid\" = c.\"id\" "
                             "JOIN \"itensprecos\" p ON p.\"id\" = l.\"precoid\" JOIN \"itens\" i ON i.\"id\" = p.\"itemid\" "
                             "LEFT JOIN \"pessoas\" f ON f.\"id\" = l.\"funcionarioid\" "
                             "WHERE c.\"status\" = ? AND c.\"empresaid\" = ? AND l.\"status\" = 1 AND l.\"entrega\" IN (?, ?) AND i.\"localid\" = ? "
                             "ORDER BY l.\"comercioid\", l.\"datainclusao\", l.\"id\""));
    q.addBindValue(kStatusComercioAberto);
    q.addBindValue(lerSessao(&TSessaoGlobal::empresaId));
    q.addBindValue(kEntregaSolicitado);
    q.addBindValue(QString::fromLatin1(kEntregaProduzido));
    q.addBindValue(localId);
    if (!q.exec()) return pagina({falhaLeitura(QStringLiteral("Erro 145 Monitor: "), q.lastError().text())}, usuario, cliente);
    // Asterisks separate the parameters because enderecoRetornoLocal turns them into "&" when the
    // address comes back in the url field. Percent-encoding the place id also turns an asterisk
    // inside it into %2A, so it cannot be taken for a separator.
    const QString retorno = "pedidos?localid=" + QString::fromLatin1(QUrl::toPercentEncoding(localId)) + "*entrega=SOLICITADO*agruparporpedido=1";
    QString vendaAtual;
    bool cartaoAberto = false;
    // Closes the card in progress, if there is one. The flag makes an extra call harmless, which
    // the code relies on: it is called before each new card, after each line in the per-item view,
    // and once more after the loop.
    const auto fecharCartao = [&] {
        if (cartaoAberto) l << QStringLiteral("</div></div></p></div>");
        cartaoAberto = false;
    };
    while (q.next()) {
        const QString linha = q.value(0).toString(), venda = q.value(1).toString(), estado = q.value(4).toString();
        // Grouping works by comparing with the previous row, so it needs the query to order by
        // sale first. For rows of sales A, A, B the grouped view opens one card at the first A and
        // another at B, while the per-item view opens three. vendaAtual starts empty, so the first
        // row opens a card.
        if (!agrupar || venda != vendaAtual) {
            fecharCartao();
            l << "<div class=\"col-md-3\"><p><div class=\"card border-info\"><div class=\"card-body\">"
              << "<h5 class=\"card-title\">#" + QString::number(q.value(5).toInt()) + " - Pedido #" + html(codigoPedido(venda)) + "<br>"
                     + html(q.value(6).toString()) + "</h5>";
            cartaoAberto = true;
            vendaAtual = venda;
        }
        QString selo;
        if (estado == kEntregaSolicitado) selo = QStringLiteral("<span class=\"badge bg-danger\">Solicitado</span>");
        else if (estado == QLatin1String(kEntregaProduzido)) selo = QStringLiteral("<span class=\"badge bg-info\">Produzido</span>");
        QString p = "<p class=\"card-text\">" + html(textoValorDigitado(q.value(2).toDouble())) + " x " + html(q.value(3).toString())
                    + "<br>Funcionário: " + html(q.value(7).toString()) + "<br>Status atual: " + selo + "</p>";
        // A requested line gets both buttons and may go straight to delivered; a produced one is
        // offered only the delivered state.
        if (estado != QLatin1String(kEntregaProduzido))
            p += botaoStatusItem(linha, QString::fromLatin1(kEntregaProduzido), retorno, QStringLiteral("PRODUZIDO"), QStringLiteral("btn btn-warning"), usuario);
        p += " " + botaoStatusItem(linha, kEntregaEntregue, retorno, QStringLiteral("ENTREGUE"), QStringLiteral("btn btn-success"), usuario);
        l << p;
        if (agrupar) l << QStringLiteral("<hr>");
        else fecharCartao();
    }
    fecharCartao();
    // The test must come before the row wrapper and the back link are added, because after either
    // of them the list is no longer empty.
    if (l.isEmpty()) l << alertaMovel(QStringLiteral("success"), QStringLiteral("Nenhum item pendente no momento para este local!"));
    else {
        l.prepend(QStringLiteral("<div class=\"row\">"));
        l << QStringLiteral("</div>");
    }
    l << QStringLiteral("<hr><a href=\"javascript:history.back()\" class=\"btn btn-secondary btn-lg\">Voltar</a>");
    return pagina(l, usuario, cliente);
}

QString movelAlterarStatusItem(const httplib::Request& req, const UsuarioMovel& usuario, const QString& cliente)
{
    // The return address is reduced to a local path at the moment it is read, so the links below
    // can use retorno and need only escape it for the attribute. The state is upper-cased so that
    // it can be compared with the constants.
    const QString linhaId = campo(req, "pid"), estado = campo(req, "status").toUpper(), retorno = enderecoRetornoLocal(campo(req, "url"));
    const QString voltarInicio = QStringLiteral("<hr><a href=\"/\" class=\"btn btn-secondary btn-lg\">Voltar</a>");
    if (!tokenFormularioValido(usuario, campo(req, kCampoTokenFormulario)))
        return pagina({alertaMovel(QStringLiteral("danger"), QStringLiteral("A página expirou. Abra o monitor de novo e repita a alteração.")), voltarInicio},
                      usuario, cliente);
    // The state is held to the three known values before anything else uses it, because it becomes
    // part of the right's name in the next check and is later stored in the line as it is.
    if (estado != kEntregaSolicitado && estado != QLatin1String(kEntregaProduzido) && estado != kEntregaEntregue)
        return pagina({alertaMovel(QStringLiteral("danger"), QStringLiteral("Status de produção inválido.")), voltarInicio}, usuario, cliente);
    if (!verificarPermissao(kPrefixoStatusItem + estado, false, usuario.id))
        return pagina({alertaMovel(QStringLiteral("danger"),
                                   "Você não possui permissão no sistema para alterar o Status para <strong>" + html(estado) + "</strong>."),
                       voltarInicio},
                      usuario, cliente);
    QSqlDatabase db = formBanco().Banco();
    QString erro;
    // Only an active line of a sale of the selected company.
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT l.\"id\" FROM \"comerciositens\" l JOIN \"comercios\" c ON c.\"id\" = l.\"comercioid\" "
                             "WHERE l.\"id\" = ? AND l.\"status\" = 1 AND c.\"empresaid\" = ?"));
    q.addBindValue(linhaId);
    q.addBindValue(lerSessao(&TSessaoGlobal::empresaId));
    // The order inside the condition matters. A malformed id skips the query altogether, and a
    // query that ran without finding a row is reported as a missing item. When exec itself fails,
    // the condition is false and control goes on to the lastError test below, which logs the
    // failure.
    if (!idAceito(linhaId) || (q.exec() && !q.next()))
        return pagina({alertaMovel(QStringLiteral("danger"), QStringLiteral("Erro: Item não mais encontrado no Sistema.")),
                       "<hr><a href=\"" + html(retorno) + "\" class=\"btn btn-secondary btn-lg\">Voltar</a>"},
                      usuario, cliente);
    if (q.lastError().isValid()) return pagina({falhaLeitura(QStringLiteral("Status do item: "), q.lastError().text()), voltarInicio}, usuario, cliente);
    // Ends the read before the same connection is used to update the line.
    q.finish();
    // The update is given only the line's id. That the line is active and belongs to the selected
    // company was established by the query above, so that query must stay ahead of the write.
    if (!atualizarLinha(db, QStringLiteral("comerciositens"), linhaId, {{"entrega", estado}}, &erro)) {
        const QString id = registrarErroServidor("Status do item " + linhaId + ": " + erro);
        return pagina({alertaMovel(QStringLiteral("danger"), "Erro: o status não foi alterado. Tente de novo; persistindo, informe ao suporte o código " + id + "."),
                       voltarInicio},
                      usuario, cliente);
    }
    return pagina({alertaMovel(QStringLiteral("success"), "Status alterado para <strong>" + html(estado) + "</strong> com sucesso!"),
                   "<hr><a href=\"" + html(retorno) + "\" class=\"btn btn-secondary btn-lg\">Voltar</a>"},
                  usuario, cliente);
}

QString movelPaginaMonitorConsumo(const UsuarioMovel& usuario, const QString& cliente)
{
    QSqlQuery q(formBanco().Banco());
    q.setForwardOnly(true);
    // The latest active product line of each open tab (ingredient lines are no order).
    const QString ultima = QStringLiteral("SELECT FIRST 1 %1 FROM \"comerciositens\" l WHERE l.\"comercioid\" = c.\"id\" AND l.\"status\" = 1 "
                                          "AND l.\"tipo\" <> 3 ORDER BY l.\"datainclusao\" DESC");
    // The subquery picks the id of a single line, so the join adds at most one line to each tab.
    // Being a left join, it keeps tabs without lines, whose date is null; NULLS FIRST puts those
    // at the top, followed by the tabs whose last line is oldest. Sales without a tab number are
    // left out by the test on comanda.
    q.prepare("SELECT c.\"id\", c.\"comanda\", c.\"identificacao\", p.\"nome\", u.\"datainclusao\", u.\"descricao\" FROM \"comercios\" c "
              "LEFT JOIN \"pessoas\" p ON p.\"id\" = c.\"pessoaid\" "
              "LEFT JOIN \"comerciositens\" u ON u.\"id\" = (" + ultima.arg(QStringLiteral("l.\"id\"")) + ") "
              "WHERE c.\"status\" = ? AND c.\"comanda\" > 0 AND c.\"empresaid\" = ? ORDER BY u.\"datainclusao\" NULLS FIRST");
    q.addBindValue(kStatusComercioAberto);
    q.addBindValue(lerSessao(&TSessaoGlobal::empresaId));
    QStringList l{QStringLiteral("<br>")};
    if (!q.exec()) {
        l << falhaLeitura(QStringLiteral("Erro 130 Consumo: "), q.lastError().text());
        return pagina(l, usuario, cliente);
    }
    // The right and the current time are read once before the loop, so all cards follow the same
    // answer and are measured from the same moment.
    const bool podeAtender = verificarPermissao(kEnviar, false, usuario.id);
    const QDateTime agora = QDateTime::currentDateTime();
    QStringList cartoes;
    while (q.next()) {
        const QDateTime ultimaLinha = q.value(4).toDateTime();
        const bool semLinhas = q.value(4).isNull() || !ultimaLinha.isValid();
        // Integer division drops the seconds: 659 seconds give 10 minutes and the success colour,
        // 660 give 11 and primary. A line dated ahead of this machine's clock would give a
        // negative wait, which is raised to 0.
        const qint64 minutos = semLinhas ? 0 : std::max<qint64>(0, ultimaLinha.secsTo(agora) / 60);
        // A tab without lines has waited longest of all.
        const QString cor = semLinhas ? QStringLiteral("dark") : corMonitorConsumo(minutos);
        const int comanda = q.value(1).toInt();
        const QString identificacao = q.value(2).toString(), nome = q.value(3).toString();
        QString c = "<div class=\"col-md-3\"><br><div class=\"card border-" + cor + "\"><div class=\"card-header  text-bg-" + cor + "\"><h3>"
                    + (semLinhas ? QStringLiteral("Sem itens") : QString::number(minutos) + " minutos") + "</h3></div><div class=\"card-body\">"
                    + "<h5 class=\"card-title\">#" + QString::number(comanda) + " - Pedido #" + html(codigoPedido(q.value(0).toString())) + " | "
                    + html(identificacao) + "</h5><p class=\"card-text\">";
        if (!nome.trimmed().isEmpty()) c += "<p>Cliente: <span class=\"card bg-danger px-3 text-light\">" + html(nome) + "</span></p>";
        c += "<div><span class=\"card bg-secondary px-3 text-light\"><strong>Último Item:</strong>" + html(q.value(5).toString()) + "</span></div>";
        c += "</p><hr><div class=\"d-grid gap-2\">";
        // The link hands the tab's number and identification to the order page, so it is shown
        // only to users who may send orders. The identification is free text and is therefore
        // percent-encoded and then escaped.
        if (podeAtender)
            c += "<a href=\"produtos?c=" + QString::number(comanda) + "&amp;i=" + html(QString::fromLatin1(QUrl::toPercentEncoding(identificacao)))
                 + "&amp;t=" + carimboLink() + "\" class=\"btn btn-primary\">Atender</a>";
        c += "</div></div></div></div>";
        cartoes << c;
    }
    if (cartoes.isEmpty()) l << alertaMovel(QStringLiteral("info"), QStringLiteral("Nenhuma venda por Comanda em andamento no momento..."));
    else l << "<div class=\"row\">" + cartoes.join(QStringLiteral("\r\n")) + "</div>";
    return pagina(l, usuario, cliente);
}

QString movelPaginaMonitorEntregas(const UsuarioMovel& usuario, const QString& cliente)
{
    // The three rights are fetched together, because they decide both which deliveries the query
    // returns and which buttons the cards carry.
    const QSet<QString> direitos = permissoesConcedidas({kTodasEntregas, kAssumir, kStatusEntrega}, usuario.id);
    QSqlQuery q(formBanco().Banco());
    q.setForwardOnly(true);
    // Left joins keep a delivery that lacks a customer, courier or address. Its missing columns
    // read as empty text, and the tests further down leave those parts off the card.
    QString sql = QStringLiteral("SELECT c.\"id\", c.\"identificacao\", c.\"entregastatus\", c.\"entregadorid\", pc.\"nome\", pe.\"nome\", e.\"logradouro\", "
                                 "e.\"numero\", e.\"complemento\", e.\"bairro\", e.\"municipio\", e.\"uf\", e.\"cep\" FROM \"comercios\" c "
                                 "LEFT JOIN \"pessoas\" pc ON pc.\"id\" = c.\"pessoaid\" LEFT JOIN \"pessoas\" pe ON pe.\"id\" = c.\"entregadorid\" "
                                 "LEFT JOIN \"enderecos\" e ON e.\"origemid\" = c.\"id\" AND (e.\"status\" = 1 OR e.\"status\" IS NULL) "
                                 "WHERE c.\"status\" = ? AND c.\"empresaid\" = ? AND c.\"entregastatus\" BETWEEN ? AND ?");
    // Without the right to see all deliveries, a user gets the unassigned ones and their own. Null
    // and empty both count as unassigned, in line with the semEntregador test below.
    if (!direitos.contains(kTodasEntregas)) sql += QStringLiteral(" AND (c.\"entregadorid\" IS NULL OR c.\"entregadorid\" = '' OR c.\"entregadorid\" = ?)");
    q.prepare(sql + QStringLiteral(" ORDER BY c.\"entregastatus\", c.\"abertura\""));
    q.addBindValue(kStatusComercioAberto);
    q.addBindValue(lerSessao(&TSessaoGlobal::empresaId));
    // BETWEEN includes both ends, so waiting, in transit and concluded deliveries are all listed
    // as long as the sale is open.
    q.addBindValue(kEntregaIniciada);
    q.addBindValue(kEntregaConcluida);
    // Bound under the same condition that added its question mark, and last because that mark is
    // last in the text. Changing one of the two tests alone would leave the number of marks and
    // values unequal.
    if (!direitos.contains(kTodasEntregas)) q.addBindValue(usuario.id);
    QStringList l{QStringLiteral("<br>")};
    if (!q.exec()) {
        l << falhaLeitura(QStringLiteral("Erro 163 Entregas: "), q.lastError().text());
        return pagina(l, usuario, cliente);
    }
    QStringList cartoes;
    while (q.next()) {
        const QString venda = q.value(0).toString();
        const int estado = q.value(2).toInt();
        const bool semEntregador = q.value(3).toString().trimmed().isEmpty();
        QString cor, legenda;
        // A missing courier outranks the state, so a delivery in transit that nobody has taken
        // still shows "Sem Entregador" in red. The final else can stand for concluded because the
        // query returns no state outside the range.
        if (semEntregador) cor = QStringLiteral("danger"), legenda = QStringLiteral("Sem Entregador");
        else if (estado == kEntregaIniciada) cor = QStringLiteral("warning"), legenda = QStringLiteral("Aguardando");
        else if (estado == kEntregaEmTransito) cor = QStringLiteral("primary"), legenda = QStringLiteral("Em Trânsito");
        else cor = QStringLiteral("success"), legenda = QStringLiteral("Concluída");
        // The numbers passed to texto are column positions in the select above: 4 is the customer,
        // 5 the courier, and 6 to 12 the address from street to postal code. A column inserted in
        // the middle of the select shifts all of them.
        auto texto = [&](int i) { return q.value(i).toString().trimmed(); };
        QString c = "<div class=\"col-md-3\"><br><div class=\"card border-" + cor + "\"><div class=\"card-header  text-bg-" + cor + "\">" + legenda
                    + "</div><div class=\"card-body\"><h5 class=\"card-title\">Pedido #" + html(codigoPedido(venda)) + " | " + html(texto(1))
                    + "</h5><p class=\"card-text\">";
        if (!texto(4).isEmpty()) c += "Cliente: <br><span class=\"badge bg-secondary\">" + html(texto(4)) + "</span>";
        if (!texto(6).isEmpty()) c += "<hr>" + html(texto(6)) + " N° " + html(texto(7)) + " " + html(texto(8));
        if (!texto(9).isEmpty()) c += " Bairro: " + html(texto(9));
        if (!texto(10).isEmpty()) c += " " + html(texto(10)) + "/" + html(texto(11));
        if (!texto(12).isEmpty()) c += " CEP: " + html(texto(12));
        if (!texto(5).isEmpty()) c += "<hr>Entregador: <br><span class=\"badge bg-primary\">" + html(texto(5)) + "</span>";
        c += "</p><hr><div class=\"d-grid gap-2\">";
        // The button appears only on deliveries without a courier. Whether that is still true when
        // the button is pressed is checked again by movelAssumirEntrega.
        if (semEntregador && direitos.contains(kAssumir))
            c += botaoFormulario(QStringLiteral("assumirentrega"), {{"cid", venda}}, QStringLiteral("Assumir Entrega"), QStringLiteral("btn btn-danger w-100"), usuario);
        if (direitos.contains(kStatusEntrega)) {
            c += botaoFormulario(QStringLiteral("entregastatus"), {{"status", QString::number(kEntregaEmTransito)}, {"cid", venda}}, QStringLiteral("Em Trânsito"),
                                 QStringLiteral("btn btn-primary w-100"), usuario);
            c += botaoFormulario(QStringLiteral("entregastatus"), {{"status", QString::number(kEntregaConcluida)}, {"cid", venda}},
                                 QStringLiteral("Concluir Entrega"), QStringLiteral("btn btn-success w-100"), usuario);
        }
        c += "</div></div></div></div>";
        cartoes << c;
    }
    if (cartoes.isEmpty()) l << alertaMovel(QStringLiteral("info"), QStringLiteral("Nenhuma entrega em andamento no momento..."));
    else l << "<div class=\"row\">" + cartoes.join(QStringLiteral("\r\n")) + "</div>";
    return pagina(l, usuario, cliente);
}

QString movelAssumirEntrega(const httplib::Request& req, const UsuarioMovel& usuario, const QString& cliente)
{
    const QString venda = campo(req, "cid");
    if (!tokenFormularioValido(usuario, campo(req, kCampoTokenFormulario)))
        return pagina({alertaMovel(QStringLiteral("danger"), QStringLiteral("A página expirou. Abra o monitor de entregas de novo.")), continuarEntregas()},
                      usuario, cliente);
    if (!verificarPermissao(kAssumir, false, usuario.id))
        return pagina({alertaMovel(QStringLiteral("danger"), QStringLiteral("Seu login não permite assumir entregas.")), continuarEntregas()}, usuario, cliente);
    if (!idAceito(venda)) return pagina({"<p>" + naoLocalizada(), continuarEntregas()}, usuario, cliente);
    QSqlDatabase db = formBanco().Banco();
    // The confirmation counts only together with the courier it was given for, so the form sends
    // back both the flag and that courier's id.
    const bool confirmado = campo(req, "confirmar") == QLatin1String("1");
    const QString anterior = campo(req, "anterior");
    // The write holds only while the courier is the one read, so two couriers at the same
    // moment cannot both take it: the later one reads the new courier and is asked.
    for (int tentativa = 0; tentativa < 3; ++tentativa) {
        // A new Entrega is filled in each round, since a round that follows a failed write must
        // judge the courier who is there now.
        Entrega e;
        QString erro;
        if (!lerEntrega(db, venda, &e, &erro)) return pagina({falhaLeitura(QStringLiteral("Assumir entrega: "), erro), continuarEntregas()}, usuario, cliente);
        if (!e.encontrada) return pagina({"<p>" + naoLocalizada(), continuarEntregas()}, usuario, cliente);
        const QString atual = e.entregador.toString().trimmed();
        // A free delivery, or one the user already holds, goes straight to the write. If A holds
        // it, B is asked and the form carries anterior = A; when B confirms and A is still there,
        // the write goes ahead. If C took it in the meantime, A no longer equals C and B is asked
        // again, this time about C.
        if (!atual.isEmpty() && atual != usuario.id && !(confirmado && anterior == atual)) {
            const QString nome = e.nomeEntregador.trimmed().isEmpty() ? QStringLiteral("outro entregador") : e.nomeEntregador.trimmed();
            return pagina({"<p>" + alertaMovel(QStringLiteral("warning"), "Esta entrega já foi assumida por <strong>" + html(nome) + "</strong>. Deseja assumi-la mesmo assim?"),
                           "<div class=\"d-grid gap-2\">"
                               + botaoFormulario(QStringLiteral("assumirentrega"), {{"cid", venda}, {"confirmar", QStringLiteral("1")}, {"anterior", atual}},
                                                 QStringLiteral("Assumir Mesmo Assim"), QStringLiteral("btn btn-danger btn-lg w-100"), usuario)
                               + continuarEntregas() + "</div>"},
                          usuario, cliente);
        }
        // The condition uses the courier exactly as read, null or empty included. A result of 1
        // means the delivery was taken, 0 that the sale no longer matched, which leads to another
        // reading, and a negative number is a database error. The company is not part of the
        // condition because lerEntrega has already checked it.
        const int feitas = atualizarLinhaSe(db, QStringLiteral("comercios"), venda, {{"entregadorid", usuario.id}},
                                            {{"status", kStatusComercioAberto}, {"entregadorid", e.entregador}}, &erro);
        if (feitas < 0) {
            const QString id = registrarErroServidor("Assumir entrega " + venda + ": " + erro);
            return pagina({alertaMovel(QStringLiteral("danger"), "A entrega não foi atualizada. Tente de novo; persistindo, informe ao suporte o código " + id + "."),
                           continuarEntregas()},
                          usuario, cliente);
        }
        if (feitas == 1)
            return pagina({"<p>" + alertaMovel(QStringLiteral("success"), QStringLiteral("Entrega atualizada com sucesso!")), continuarEntregas()}, usuario, cliente);
    }
    // Reached only when three rounds in a row read the sale and then found it changed at the
    // write. The limit keeps a request from circling for as long as others keep changing the row.
    return pagina({alertaMovel(QStringLiteral("warning"), QStringLiteral("A entrega está sendo alterada por outro aparelho. Tente de novo.")), continuarEntregas()},
                  usuario, cliente);
}

QString movelAlterarStatusEntrega(const httplib::Request& req, const UsuarioMovel& usuario, const QString& cliente)
{
    const QString venda = campo(req, "cid");
    if (!tokenFormularioValido(usuario, campo(req, kCampoTokenFormulario)))
        return pagina({alertaMovel(QStringLiteral("danger"), QStringLiteral("A página expirou. Abra o monitor de entregas de novo.")), continuarEntregas()},
                      usuario, cliente);
    if (!verificarPermissao(kStatusEntrega, false, usuario.id))
        return pagina({alertaMovel(QStringLiteral("danger"), QStringLiteral("Seu login não permite alterar o status das entregas.")), continuarEntregas()},
                      usuario, cliente);
    bool numero = false;
    // The flag is needed because toInt returns 0 for empty or non-numeric text; with it, such
    // input is refused for not being a number, whatever the range allows.
    const int estado = campo(req, "status").toInt(&numero);
    if (!numero || estado < kEntregaIniciada || estado > kEntregaConcluida)
        return pagina({alertaMovel(QStringLiteral("danger"), QStringLiteral("Status de entrega inválido.")), continuarEntregas()}, usuario, cliente);
    if (!idAceito(venda)) return pagina({"<p>" + naoLocalizada(), continuarEntregas()}, usuario, cliente);
    QString erro;
    // The open status and the company are part of the write's own condition, so no reading is
    // needed beforehand and a sale closed a moment ago is not touched. A result of 0 then means
    // there is no such open sale here, which is reported as not found.
    const int feitas = atualizarLinhaSe(formBanco().Banco(), QStringLiteral("comercios"), venda, {{"entregastatus", estado}},
                                        {{"status", kStatusComercioAberto}, {"empresaid", lerSessao(&TSessaoGlobal::empresaId)}}, &erro);
    if (feitas < 0) {
        const QString id = registrarErroServidor("Status da entrega " + venda + ": " + erro);
        return pagina({alertaMovel(QStringLiteral("danger"), "A entrega não foi atualizada. Tente de novo; persistindo, informe ao suporte o código " + id + "."),
                       continuarEntregas()},
                      usuario, cliente);
    }
    if (feitas == 0) return pagina({"<p>" + naoLocalizada(), continuarEntregas()}, usuario, cliente);
    return pagina({"<p>" + alertaMovel(QStringLiteral("success"), QStringLiteral("Entrega atualizada com sucesso!")), continuarEntregas()}, usuario, cliente);
}

// Changes nothing in the database: opening one of the post addresses as a link only shows this
// notice.
QString movelAlteracaoSemFormulario(const std::string& caminho, const UsuarioMovel& usuario, const QString& cliente)
{
    // Only /status belongs to the production monitor and leads back to the places; any other path
    // given here is treated as a delivery route.
    const bool entregas = caminho != "/status";
    return pagina({alertaMovel(QStringLiteral("warning"), QStringLiteral("Use os botões do monitor para fazer esta alteração.")),
                   entregas ? continuarEntregas() : QStringLiteral("<hr><a href=\"/locais\" class=\"btn btn-secondary btn-lg\">Voltar</a>")},
                  usuario, cliente);
}
