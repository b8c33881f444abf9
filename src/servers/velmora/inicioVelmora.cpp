/*
 * Runs the web server of the waiters' pages, from loading its files to answering each path.
 * iniciar sets the session globals, connects the database, fills the static texts and the
 * catalogue, and then calls escutar, whose handler hands requests to atender. There the style
 * sheets and the icon go out without a session, while other paths need one whose access still
 * holds. m_trava guards the notices and static texts; m_travaAssinatura makes catalogue rebuilds
 * take turns. parar also runs before each new listen and on destruction.
 */
#include "servers/velmora/inicioVelmora.h"

#include "core/data/conexao/uBanco.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/settings/funcaoConfigINI.h"
#include "platform/pastaPrograma.h"
#include "servers/comum/arquivosEstaticos.h"
#include "servers/comum/gzipHttp.h"
#include "servers/comum/inicioServidor.h"
#include "servers/comum/logServidor.h"
#include "servers/velmora/monitoresMovel.h"
#include "servers/velmora/pagamentoMovel.h"
#include "servers/velmora/pedidoMovel.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>

namespace {
// Reading and saving the port share this section, so a port saved by gravarPortaVelmora is the one
// lerPortaVelmora finds.
const QString kSecao = QStringLiteral("formStatusServidor");
constexpr const char* kHtml = "text/html";

QString agora() { return QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")); }

void responderHtml(httplib::Response& res, const QString& texto) { responderTexto(res, texto.toUtf8(), kHtml); }

// The browser waits one second and then opens the tabs page. It answers a GET of the paths that
// only make sense as a POST, such as a reload after sending an order.
QString redirecionarInicio() { return QStringLiteral("<meta http-equiv=\"refresh\" content=\"1; url=/\">"); }
}

int lerPortaVelmora(QString* aviso) { return lerPortaINI(kSecao, kPortaVelmoraPadrao, aviso); }

bool gravarPortaVelmora(const QString& texto, QString* erro) { return gravarPortaINI(kSecao, texto, kPortaVelmoraPadrao, erro); }

QString enderecoVelmora(int porta) { return enderecoNaRede(porta); }

ServidorVelmora::ServidorVelmora() = default;

// The request handler holds this object's pointer, so the server is stopped before the members it
// uses are destroyed.
ServidorVelmora::~ServidorVelmora() { parar(); }

// Keeps the notice for avisos and also logs it. The inner block releases the lock before the log
// is written, so readers of the notices do not wait for it.
void ServidorVelmora::avisar(const QString& texto)
{
    {
        QMutexLocker l(&m_trava);
        m_avisos.append(texto);
    }
    registrarLogServidor(texto);
}

QStringList ServidorVelmora::avisos() const
{
    QMutexLocker l(&m_trava);
    return m_avisos;
}

// A file that cannot be read leaves a notice and an empty text in its member, and the loop goes on
// with the others, so the server can still start.
void ServidorVelmora::carregarArquivos()
{
    struct Arquivo
    {
        // Pairs a file with the member that receives its text, so that one loop loads them all.
        const char* nome;
        TextoEstatico ServidorVelmora::*texto;
    };
    static const Arquivo kArquivos[] = {
        {"movel/movel.js", &ServidorVelmora::m_movelJs},
        {"movel/bootstrap.min.css", &ServidorVelmora::m_bootstrapCss},
        {"movel/bootstrap.bundle.min.js", &ServidorVelmora::m_bootstrapJs},
        {"movel/bootstrap-icons.css", &ServidorVelmora::m_iconesCss},
        {"movel/icone.svg", &ServidorVelmora::m_icone},
    };
    for (const Arquivo& a : kArquivos) {
        QByteArray texto;
        try {
            texto = lerArquivoEstatico(caminhoPrograma(QString::fromLatin1(a.nome)), LeitorArquivo::PorMarca);
        } catch (const std::exception&) {
            avisar("Arquivo das páginas não encontrado: " + QString::fromLatin1(a.nome) + ". As páginas que dependem dele não funcionarão.");
        }
        // Reading and compressing happen before the lock is taken; only the final move into the
        // member needs it, so requests being answered meanwhile are held up very briefly.
        TextoEstatico comprimido = comprimirEstatico(std::move(texto));
        QMutexLocker l(&m_trava);
        this->*a.texto = std::move(comprimido);
    }
}

// Gives the six values joined by bars, or an empty string when the database is closed or the query
// fails. The two cannot be confused: even with empty tables, where MAX is null, the counts and the
// five bars remain, as in "0||0||0|".
QString ServidorVelmora::assinaturaCadastros()
{
    QSqlDatabase db = formBanco().Banco();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // Counts and the newest stamp of each table the cached blocks read: any change of a row
    // there moves one of them (a removal is a status change, which stamps the row).
    if (!db.isOpen()
        || !q.exec(QStringLiteral("SELECT (SELECT COUNT(*) FROM \"categorias\"), (SELECT MAX(\"dataupdate\") FROM \"categorias\"), "
                                  "(SELECT COUNT(*) FROM \"itens\"), (SELECT MAX(\"dataupdate\") FROM \"itens\"), "
                                  "(SELECT COUNT(*) FROM \"itensprecos\"), (SELECT MAX(\"dataupdate\") FROM \"itensprecos\") "
                                  "FROM RDB$DATABASE"))
        || !q.next())
        return {};
    QStringList partes;
    for (int i = 0; i < 6; ++i) partes << q.value(i).toString();
    return partes.join(u'|');
}

// Rebuilds the catalogue only when the signature has moved, and tells whether it did. A failed
// reading counts as no change, so the blocks already built stay in use while the database is away.
bool ServidorVelmora::verificarMudancas()
{
    QMutexLocker l(&m_travaAssinatura);
    const QString nova = assinaturaCadastros();
    if (nova.isEmpty() || nova == m_assinatura) return false;
    // The signature is read before the rebuild, not after: a row changed while the blocks are
    // being built then gives a different signature at the next check and causes another rebuild.
    // Read afterwards, that change could be missed.
    m_assinatura = nova;
    m_catalogo.reconstruir();
    return true;
}

// Rebuilds without comparing. If the signature could not be read it is stored empty, so the next
// check that does read one rebuilds again.
void ServidorVelmora::reconstruirCatalogo()
{
    QMutexLocker l(&m_travaAssinatura);
    m_assinatura = assinaturaCadastros();
    m_catalogo.reconstruir();
}

// Only a missing company or a failed listen makes this return false. A database that does not
// connect, an absent page file or a problem with the saved port becomes a notice, and the start
// goes on.
bool ServidorVelmora::iniciar(QString* erro, const QString& host, int porta)
{
    SessaoGlobal.modoProducao = 1;
    definirGlobaisServidor();
    if (lerSessao(&TSessaoGlobal::empresaId).isEmpty()) {
        if (erro) *erro = QStringLiteral("AVISO: Nenhuma empresa padrão selecionada, entre no Quorvel.");
        return false;
    }
    QString erroBanco;
    if (!conectarBancoServidor(&erroBanco)) avisar(erroBanco);
    carregarArquivos();
    // Built before listening, so the first request does not arrive ahead of the catalogue. Without
    // this session value the start skips the build.
    if (!lerSessao(&TSessaoGlobal::firebaseLocalUID).isEmpty()) reconstruirCatalogo();
    QString aviso;
    // A port of zero or more from the caller wins; a negative one means the saved port is read,
    // which may fill aviso.
    const int p = porta >= 0 ? porta : lerPortaVelmora(&aviso);
    if (!aviso.isEmpty()) avisar(aviso);
    return escutar(host, p, erro);
}

bool ServidorVelmora::escutar(const QString& host, int porta, QString* erro)
{
    // An earlier server is stopped first, which frees its port for the new one and, if one was
    // running, ends its sessions.
    parar();
    auto servidor = std::make_unique<ServidorHttp>([this](const httplib::Request& req, httplib::Response& res) { atender(req, res); },
                                                   opcoesServidorComBanco());
    QString motivo;
    // The new server stays in the local pointer until it listens. On failure it is destroyed here
    // and m_servidor remains null, so ativo gives false and porta gives 0.
    if (!servidor->iniciar(host, porta, &motivo)) {
        registrarLogUsuario(agora() + " - " + motivo);
        avisar(motivo);
        if (erro) *erro = motivo;
        return false;
    }
    m_servidor = std::move(servidor);
    registrarLogUsuario(agora() + " - Servidor Iniciado.");
    return true;
}

// Returns true when no worker was left behind. It can be called repeatedly: with no server it only
// reports, without clearing sessions or logging again.
bool ServidorVelmora::parar()
{
    // Stopped before (from the window): a worker that stop left behind still counts.
    if (!m_servidor) return !ServidorHttp::deixouTrabalhadores();
    const bool parado = m_servidor->parar();
    m_servidor.reset();
    // A print in hand waits on the same database as the worker left behind: not waited for.
    if (parado) filaImpressaoMovel().parar();
    // Cleared after the server has been stopped; everyone has to log in again after a restart.
    m_sessoes.limpar();
    registrarLogUsuario(agora() + " - Servidor Parado.");
    return parado;
}

bool ServidorVelmora::ativo() const { return m_servidor && m_servidor->ativo(); }
int ServidorVelmora::porta() const { return m_servidor ? m_servidor->porta() : 0; }

// Answers one request, and the order of its steps is the access rule: public files, logoff,
// session, access, login, then the paths. A path placed above the login check would be served to
// anyone.
void ServidorVelmora::atender(const httplib::Request& req, httplib::Response& res)
{
    res.status = 200;
    // Defaults for the branches below: a path that sets nothing else still answers 200 with an
    // empty HTML body and these headers.
    responderTexto(res, QByteArray(), kHtml);
    res.set_header("Cache-Control", "no-store");
    res.set_header("X-Content-Type-Options", "nosniff");
    const std::string& caminho = req.path;
    const QString cliente = QString::fromStdString(req.remote_addr);

    // The style sheets are what the login page itself needs; nothing in them is the shop's.
    auto estatico = [&](const TextoEstatico ServidorVelmora::*texto, const char* tipo) {
        // The text is copied under the lock and answered after it is released, so building the
        // answer does not block a reload of the files.
        TextoEstatico t;
        {
            QMutexLocker l(&m_trava);
            t = this->*texto;
        }
        responderEstatico(req, res, t, tipo);
    };
    if (caminho == "/bootstrap.min.css") return estatico(&ServidorVelmora::m_bootstrapCss, "text/css");
    if (caminho == "/bootstrap-icons.css") return estatico(&ServidorVelmora::m_iconesCss, "text/css");
    if (caminho == "/icone.svg") return estatico(&ServidorVelmora::m_icone, "image/svg+xml");

    if (caminho == "/efetuarlogoff") movelLogoff(req, res, m_sessoes);
    // After a logoff the token is not looked up again, so the request continues without a user and
    // ends at the login page.
    std::optional<UsuarioMovel> usuario = caminho == "/efetuarlogoff" ? std::nullopt : m_sessoes.conferir(tokenSessaoMovel(req));
    try {
        // A session lives as long as its person's access and its company: asked at every page.
        QString encerrada;
        if (usuario) {
            // An order reads its person with what it writes, in its own transaction.
            const bool pedido = req.method == "POST" && caminho == "/salvarpedido";
            const AcessoMovel acesso = conferirAcessoMovel(*usuario, &encerrada, pedido);
            // The access could not be checked, which is not a refusal: the session is kept, and
            // the person can try again once the check works.
            if (acesso == AcessoMovel::Falhou) {
                res.status = 503;
                return responderHtml(res, movelCabecalho() + "<div class=\"container\">" + alertaMovel(QStringLiteral("danger"), html(encerrada)) + "</div>");
            }
            if (acesso == AcessoMovel::Encerrado) {
                m_sessoes.encerrar(tokenSessaoMovel(req));
                usuario.reset();
                // A login attempt that still carries the ended session's token goes on to the
                // login below; other paths get the page with the reason.
                if (caminho != "/efetuarlogin") return responderHtml(res, movelPaginaLoginAviso(req, encerrada));
            }
        }
        // Without a user, whatever path was asked for gets the login page, which also handles the
        // submitted login and registers it in m_sessoes.
        if (!usuario) {
            responderHtml(res, movelPaginaLogin(req, res, m_sessoes));
            return;
        }
        registrarLogUsuario(agora() + " Conexão recebida...");
        if (caminho == "/movel.js") return estatico(&ServidorVelmora::m_movelJs, "application/javascript");
        if (caminho == "/bootstrap.bundle.min.js") return estatico(&ServidorVelmora::m_bootstrapJs, "application/javascript");
        if (req.method == "GET") {
            if (caminho == "/efetuarlogin" || caminho == "/salvarpedido") return responderHtml(res, redirecionarInicio());
            if (caminho == "/")
                return responderHtml(res, movelCabecalho() + "<div class=\"container\">" + movelComandas() + movelRodape(*usuario, cliente) + "</div>");
            if (caminho == "/produtos") {
                // The same decision goes to the building of the pieces and to their sending, so
                // both agree on whether the body is compressed.
                const bool gzip = aceitaGzip(req.get_header_value("Accept-Encoding"));
                return responderPedacos(res, m_catalogo.montarPedacos(&*usuario, cliente, gzip), kHtml, gzip);
            }
            if (caminho == "/comandaabrir")
                return responderHtml(res, movelAbrirComanda(QString::fromStdString(req.get_param_value("c")), *usuario, cliente));
            if (caminho == "/pagamento")
                return responderHtml(res, movelPaginaPagamento(QString::fromStdString(req.get_param_value("id")).trimmed(), *usuario));
            if (caminho == "/pedidochegou")
                return responderTexto(res, movelPedidoChegou(QString::fromStdString(req.get_param_value("pedidotoken")), *usuario),
                                      "application/json");
            if (caminho == "/locais") return responderHtml(res, movelPaginaLocais(*usuario, cliente));
            if (caminho == "/pedidos")
                return responderHtml(res, movelPaginaPedidos(QString::fromStdString(req.get_param_value("localid")).trimmed(),
                                                             req.get_param_value("agruparporpedido") == "1", *usuario, cliente));
            if (caminho == "/monitorconsumo") return responderHtml(res, movelPaginaMonitorConsumo(*usuario, cliente));
            if (caminho == "/monitorentregas") return responderHtml(res, movelPaginaMonitorEntregas(*usuario, cliente));
            // What changes a line or a delivery is a form with the session's token, never a link.
            if (caminho == "/status" || caminho == "/assumirentrega" || caminho == "/entregastatus")
                return responderHtml(res, movelAlteracaoSemFormulario(caminho, *usuario, cliente));
        }
        if (req.method == "POST") {
            if (caminho == "/salvarpedido") {
                // The order checks its person's access itself. When encerrada comes back filled,
                // the session is ended and the login page with the reason replaces the order's
                // page.
                const QString pagina = uMovelSalvarPedido(req, *usuario, cliente, &encerrada);
                if (encerrada.isEmpty()) return responderHtml(res, pagina);
                m_sessoes.encerrar(tokenSessaoMovel(req));
                return responderHtml(res, movelPaginaLoginAviso(req, encerrada));
            }
            if (caminho == "/pagamentoconfirmar") return responderHtml(res, movelConfirmarPagamento(req, *usuario, cliente));
            if (caminho == "/status") return responderHtml(res, movelAlterarStatusItem(req, *usuario, cliente));
            if (caminho == "/assumirentrega") return responderHtml(res, movelAssumirEntrega(req, *usuario, cliente));
            if (caminho == "/entregastatus") return responderHtml(res, movelAlterarStatusEntrega(req, *usuario, cliente));
        }
        // Nothing of ours: said so, not an empty page that passes for one.
        res.status = 404;
        responderHtml(res, movelCabecalho() + "<div class=\"container\">"
                               + alertaMovel(QStringLiteral("warning"), QStringLiteral("<strong>Página não encontrada.</strong>"))
                               + "<a class=\"btn btn-primary btn-lg\" href=\"/\">Voltar para as comandas</a>" + movelRodape(*usuario, cliente) + "</div>");
    } catch (const std::exception& e) {
        // The details go to the log under a code, and the page shows only that code, so the person
        // can report it without seeing internal text.
        const QString id = registrarErroServidor(QString::fromStdString(caminho) + ": " + QString::fromUtf8(e.what()));
        responderHtml(res, alertaMovel(QStringLiteral("danger"), "Ocorreu um erro no servidor. Informe ao suporte o código " + id + "."));
    }
}
