/*
 * Builds the one table from URL path to handler that the server answers with. The router receives
 * the web app's files, two small answers made here, the table reads, the login and order handlers,
 * the relayed payment paths and the write routes, and is then returned to the caller. The login
 * failure counter and the catalogue check are handed to the router to keep. Both answers made here
 * read the account id from the session at each request, so a changed login shows without
 * rebuilding the table.
 */
#include "servers/zambrel/rotasZambrel.h"

#include "core/session/uVariaveisGlobais.h"
#include "servers/comum/arquivosEstaticos.h"
#include "core/settings/funcaoConfigINI.h"
#include "servers/comum/limiteTentativas.h"
#include "servers/zambrel/escritasZambrel.h"
#include "servers/zambrel/pedidos/fechamentoZambrel.h"
#include "servers/zambrel/loginZambrel.h"
#include "servers/zambrel/pedidos/pedidoJSONZambrel.h"
#include "servers/zambrel/pedidos/pedidoZambrel.h"
#include "servers/zambrel/repasseZambrel.h"
#include "servers/zambrel/tabelasZambrel.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {
constexpr const char* kJs = "application/javascript";
constexpr const char* kCss = "text/css";
constexpr const char* kHtml = "text/html";

// One row of the table below. Its pointers refer to string literals, so a row owns nothing.
struct ArquivoWeb
{
    const char* caminho;
    const char* arquivo; // inside comandas/
    const char* tipo;
    // PorMarca is used for the start page and the two stylesheets, Utf8 for the other rows.
    LeitorArquivo leitor;
};

// The web app's files; each path answers one file, compressed once while it stays unchanged.
const ArquivoWeb kArquivos[] = {
    {"/", "index.html", kHtml, LeitorArquivo::PorMarca},
    {"/bootstrap/personalizado.css", "bootstrap/personalizado.css", kCss, LeitorArquivo::PorMarca},
    {"/bootstrap/bootstrap.min.css", "bootstrap/bootstrap.min.css", kCss, LeitorArquivo::PorMarca},
    {"/comandasapp.js", "comandasapp.js", kJs, LeitorArquivo::Utf8},
    {"/bootstrap/bootstrap.bundle.min.js", "bootstrap/bootstrap.bundle.min.js", kJs, LeitorArquivo::Utf8},
    {"/bootstrap/bootstrap.bundle.min.js.map", "bootstrap/bootstrap.bundle.min.js.map", kJs, LeitorArquivo::Utf8},
    {"/bootstrap/bootstrap.min.css.map", "bootstrap/bootstrap.min.css.map", kCss, LeitorArquivo::Utf8},
    {"/admin/", "admin/index.html", kHtml, LeitorArquivo::Utf8},
    {"/admin/configuracoes.js", "admin/configuracoes.js", kJs, LeitorArquivo::Utf8},
    {"/admin/fotos", "admin/fotos/index.html", kHtml, LeitorArquivo::Utf8},
    {"/admin/fotos/", "admin/fotos/index.html", kHtml, LeitorArquivo::Utf8},
    {"/admin/fotos/fotos.js", "admin/fotos/fotos.js", kJs, LeitorArquivo::Utf8},
    {"/admin/fotos.js", "admin/fotos/fotos.js", kJs, LeitorArquivo::Utf8},
    {"/admin/site", "admin/site/index.html", kHtml, LeitorArquivo::Utf8},
    {"/admin/site/", "admin/site/index.html", kHtml, LeitorArquivo::Utf8},
};

// The web app's start script: which environment it runs in and whose account it serves.
// Nothing secret: the account id is what the phones already see in the server's answers.
void utilsServidor(const httplib::Request&, httplib::Response& res)
{
    // Wrapping the id in a one-key object lets Qt do the quoting and escaping. Compact output
    // matters, since the cut below counts characters: for the id ab1 the text {"v":"ab1"} has 11,
    // and mid(5, 5) leaves "ab1" with its quotes. An empty id leaves "".
    const QByteArray id = QJsonDocument(QJsonObject{{"v", lerSessao(&TSessaoGlobal::firebaseLocalId)}}).toJson(QJsonDocument::Compact);
    // {"v":"..."} → the quoted, escaped text
    const QByteArray texto = id.mid(5, id.size() - 6);
    // The text already carries its quotes, so none are added. AMBIENTES must be defined in the
    // page before this script runs.
    responderTexto(res, "var AMBIENTE = AMBIENTES[0];USUARIO_ID = " + texto + ";", kJs);
}

void siteObter(const httplib::Request&, httplib::Response& res)
{
    // Both keys carry the same id; with no account in the session they are empty strings, not an
    // error.
    const QString id = lerSessao(&TSessaoGlobal::firebaseLocalId);
    responderTexto(res, QJsonDocument(QJsonObject{{"uid", id}, {"identificador", id}}).toJson(QJsonDocument::Compact), "application/json");
}
}

std::shared_ptr<RoteadorHttp> montarRoteadorZambrel()
{
    auto r = std::make_shared<RoteadorHttp>();
    // Paths are matched exactly, so "/admin/fotos" and "/admin/fotos/" need a row each for the
    // same file.
    for (const ArquivoWeb& a : kArquivos)
        r->adicionar(a.caminho, rotaArquivo(QStringLiteral("comandas/") + QLatin1String(a.arquivo), a.tipo, a.leitor));
    r->adicionar("/utils_servidor.js", utilsServidor);
    r->adicionar("/site_obter", siteObter);
    r->adicionar("/tbl_caixas", tblCaixas);
    r->adicionar("/tbl_categorias", tblCategorias);
    r->adicionar("/tbl_comandas", tblComandas);
    r->adicionar("/tbl_comercios", tblComercios);
    r->adicionar("/tbl_comerciositens", tblComerciosItens);
    r->adicionar("/tbl_complementos", tblComplementos);
    r->adicionar("/tbl_itens", tblItens);
    r->adicionar("/tbl_itensprecos", tblItensPrecos);
    r->adicionar("/tbl_lancamentos", tblLancamentos);
    r->adicionar("/tbl_pessoas", tblPessoas);
    r->adicionar("/tbl_enderecos", tblEnderecos);
    r->adicionar("/tbl_locais", tblLocais);
    // Kept beside the settings, so that a restart does not give a guesser a fresh start.
    auto falhasLogin = std::make_shared<LimiteLogin>(caminhoArquivoINI(QStringLiteral("tentativas-login-zambrel.json")));
    r->manter(falhasLogin);
    // The lambda is needed because uSetLogin takes the counter as a third argument. It holds its
    // own shared pointer, so the reference stays valid as long as the route exists.
    r->adicionar("/set_login", [falhasLogin](const httplib::Request& req, httplib::Response& res) { uSetLogin(req, res, *falhasLogin); });
    r->adicionar("/qrcode_comandas", qrCodesComandas);
    r->adicionar("/set_pedido", uSetPedido);
    r->adicionar("/pedido_chegou", uPedidoChegou);
    r->adicionar("/set_lancamento", usetLancamento);
    r->adicionar("/obterPedido", obterPedidoZambrel);
    // A path added to kCaminhosRepasse is relayed, with its login check, without a change here.
    for (const char* caminho : kCaminhosRepasse) r->adicionar(caminho, repassarPagamentoZambrel);
    // The write routes go into this same router, so they are in the table before it is handed out.
    adicionarEscritasZambrel(*r);
    // What a phone wrote it reads back at once in the lists of open sales.
    r->depoisDe("/set_", invalidarVendasZambrel);
    // Nothing else in this function holds the returned object; the router is what keeps it.
    r->manter(iniciarConferenciaCatalogoZambrel());
    return r;
}
