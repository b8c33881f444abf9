/*
 * Builds the HTML a waiter's phone shows for picking a tab and filling its cart. The grid and the
 * opening by number lead to the same two places: the payment of the tab's open sale, or the
 * catalogue when it has none. CatalogoMovel needs reconstruir to run before the first assembly,
 * because montarPedacos only copies the three blocks it left, which are empty until then. Its
 * three locks guard separate things (the rebuilt blocks, the answers reused for a second, the file
 * writer's state) and no method holds two at once. Database reads, compression and disk writes run
 * with none of them held.
 */
#include "servers/velmora/paginasCatalogo.h"

#include "core/access/funcaoPermissoes.h"
#include "core/access/tabelaPermissoes.h"
#include "core/data/conexao/uBanco.h"
#include "core/data/statusComercio.h"
#include "core/session/uVariaveisGlobais.h"
#include "platform/pastaPrograma.h"
#include "sales/documento/funcaoComercioDivisao.h"
#include "servers/comum/logServidor.h"
#include "servers/velmora/catalogoMovel.h"
#include "servers/velmora/pedidoMovel.h"

#include <QDateTime>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QUrl>
#include <QtConcurrent>

namespace {
// The same right that escreverPedidos checks again when the order is written, so showing the
// button decides only what the page offers.
const QString kPermissaoEnviar = textoPermissao(Permissao::EnviarPedidoMovel);

QString agora() { return QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")); }

// Sends the detail to the server's error log and shows the waiter only the code it was filed
// under, so database messages stay off the phone.
QString erroPagina(const QString& contexto, const QString& detalhe)
{
    const QString id = registrarErroServidor(contexto + ": " + detalhe);
    return alertaMovel(QStringLiteral("danger"), "Não foi possível ler as comandas agora. Informe ao suporte o código " + id + ".");
}
}

QString movelComandas()
{
    QStringList l;
    l << QStringLiteral("<br>") << QStringLiteral("<div id=\"msg\"></div>") << QStringLiteral("<div id=\"comandas\"><div class=\"row\">");
    QSqlDatabase db = formBanco().Banco();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    const QString empresa = lerSessao(&TSessaoGlobal::empresaId);
    // The inner SELECT FIRST 1 picks a single open sale for each tab, so a tab with two open sales
    // still gives one card. Both joins are LEFT: a tab without a sale, or a sale without a person,
    // keeps its row with nulls.
    q.prepare(QStringLiteral(
        "SELECT c.\"numero\", v.\"id\", v.\"identificacao\", p.\"nome\", v.\"total\" FROM \"comandas\" c "
        "LEFT JOIN \"comercios\" v ON v.\"id\" = (SELECT FIRST 1 x.\"id\" FROM \"comercios\" x WHERE x.\"comanda\" = c.\"numero\" "
        "AND x.\"status\" = ? AND x.\"tipo\" = ? AND x.\"empresaid\" = CAST(? AS VARCHAR(32))) "
        "LEFT JOIN \"pessoas\" p ON p.\"id\" = v.\"pessoaid\" "
        "WHERE c.\"status\" = 1 AND c.\"empresaid\" = CAST(? AS VARCHAR(32)) ORDER BY c.\"numero\""));
    // Values bind by position, in the order of the question marks: status and type of the sale,
    // then the company twice, for the sale and for the tab.
    q.addBindValue(kStatusComercioAberto);
    q.addBindValue(kTipoComercioVenda);
    q.addBindValue(empresa);
    q.addBindValue(empresa);
    if (!db.isOpen() || !q.exec()) {
        // A closed connection has no query error to show, so the text then comes from the
        // connection itself. The two divs opened above are closed before returning, as on the
        // normal path.
        l << erroPagina(QStringLiteral("Comandas"), db.isOpen() ? q.lastError().text() : formBanco().ultimoErro());
        l << QStringLiteral("</div></div>");
        return juntarLinhas(l);
    }
    bool alguma = false;
    while (q.next()) {
        alguma = true;
        const int numero = q.value(0).toInt();
        const QString venda = q.value(1).toString();
        // A null sale id from the LEFT JOIN reads as an empty string, which is what marks the tab
        // free.
        const bool ocupada = !venda.isEmpty();
        QString legenda;
        if (ocupada) {
            const QString cliente = q.value(3).toString();
            // The client's name and the free identification are escaped here; moedaMovel already
            // returns escaped text, so it goes in as it is.
            legenda = "<div class=\"legenda\">" + ((cliente.isEmpty() ? QString() : html(cliente) + "<br>") + html(q.value(2).toString().trimmed()))
                      + "</div><div class=\"total\">" + moedaMovel(q.value(4).toDouble()) + "</div>";
        }
        // Free tab 7 gives "produtos?c=7"; a busy tab gives "pagamento?id=" and its sale's id,
        // percent-encoded so that no character of it can start another parameter.
        const QString destino = ocupada ? "pagamento?id=" + QString::fromLatin1(QUrl::toPercentEncoding(venda)) : "produtos?c=" + QString::number(numero);
        // The address is escaped twice because it sits in two languages: jsTexto makes the script
        // literal, quotes included, and html fits that literal into the onclick attribute. The
        // number is padded to three digits, so 7 shows as #007 while 1234 stays whole.
        l << "<div class=\"col-4\"><div class=\"card text-bg-" + QString(ocupada ? "danger" : "success") + "\" onclick=\"window.location="
                 + html(jsTexto(destino + "&t=" + carimboLink())) + "\"><div class=\"card-body\"><h2><i class=\"bi bi-"
                 + QString(ocupada ? "person-lines-fill" : "person-plus-fill") + "\"></i> #" + QStringLiteral("%1").arg(numero, 3, 10, QLatin1Char('0'))
                 + "</h2>" + legenda + "</div></div><p></p></div>";
    }
    if (!alguma)
        l << alertaMovel(QStringLiteral("primary"), QStringLiteral("<strong>Nenhum comanda cadastrada ainda...</strong><br>Cadastre primeiro as comandas pelo "
                                                                   "COMPUTADOR <br>-> Na Tela de Comandas -> Configurações -> Gerar Várias "));
    l << QStringLiteral("</div></div>");
    return juntarLinhas(l);
}

// Answers with a page that redirects after one second: to the payment when the tab has an open
// sale, to the catalogue otherwise. A bad number or a failed query gives a message and no
// redirect.
QString movelAbrirComanda(const QString& numero, const UsuarioMovel& usuario, const QString& enderecoCliente)
{
    QStringList l;
    bool ok = false;
    const int tab = numero.trimmed().toInt(&ok);
    // toInt fails on empty text, on letters and on a number too large for an int, so those cases
    // end here together with negative numbers.
    if (!ok || tab < 0) {
        l << movelCabecalho() << "<div class=\"container\">"
          << alertaMovel(QStringLiteral("warning"), QStringLiteral("Informe o número da comanda."))
          << "<a href=\"/\" class=\"btn btn-info btn-lg\">Continuar</a></div>" << movelRodape(usuario, enderecoCliente);
        return juntarLinhas(l);
    }
    QSqlDatabase db = formBanco().Banco();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT FIRST 1 \"id\" FROM \"comercios\" WHERE \"empresaid\" = CAST(? AS VARCHAR(32)) AND \"status\" = ? AND \"comanda\" = ?"));
    q.addBindValue(lerSessao(&TSessaoGlobal::empresaId));
    q.addBindValue(kStatusComercioAberto);
    q.addBindValue(tab);
    if (!db.isOpen() || !q.exec()) {
        l << erroPagina(QStringLiteral("Abrir comanda"), db.isOpen() ? q.lastError().text() : formBanco().ultimoErro());
    } else if (q.next()) {
        // The ampersand before the stamp is written as an entity because the address stands inside
        // an attribute.
        l << "<meta http-equiv=\"refresh\" content=\"1; url=pagamento?id=" + html(QString::fromLatin1(QUrl::toPercentEncoding(q.value(0).toString())))
                 + "&amp;t=" + carimboLink() + "\">";
    } else {
        l << "<meta http-equiv=\"refresh\" content=\"1; url=produtos?c=" + QString::number(tab) + "&amp;t=" + carimboLink() + "\">"
          << alertaMovel(QStringLiteral("success"), QStringLiteral("Trocando a Comanda..."));
    }
    l << movelRodape(usuario, enderecoCliente);
    return juntarLinhas(l);
}

// Without a user the permission is not queried at all. With one it is queried at every call,
// unlike the catalogue page, which passes in the answer podeEnviar keeps.
QString movelCarrinho(const UsuarioMovel* usuario) { return movelCarrinho(usuario, usuario && verificarPermissao(kPermissaoEnviar, false, usuario->id)); }

QString movelCarrinho(const UsuarioMovel* usuario, bool podeEnviar)
{
    QStringList l;
    // The cart prices a half-and-half by the desktop's rule, read at each page.
    l << QStringLiteral("<!-- comeco-carrinho --><a name=\"carrinho\"></a><br><br><br><div id=\"carrinho\" data-meiomaiorvalor=\"")
             + QLatin1String(divisaoPeloMaiorValor() ? "1" : "0") + QStringLiteral("\" style=\"display:block\">")
      << QStringLiteral("<h1 onclick=\"window.location='#top'\"><i class=\"bi bi-cart-fill\"></i> Itens no Carrinho: <i class=\"bi bi-caret-up\"></i><br>"
                        "<i class=\"bi bi-grid-3x3-gap-fill\"></i><small> Comanda: <span id=\"cescolhida\">#999</span></small></h1>")
      << QStringLiteral("<form method=\"POST\" action=\"/salvarpedido\" id=\"formpedido\">")
      << QStringLiteral("<!-- comeco-carrinhoitens -->")
      << QStringLiteral("<input type=\"hidden\" name=\"idfuncionario\" value=\"aafff-123123-fff\">")
      << QStringLiteral("<input type=\"hidden\" name=\"comandanumero\" id=\"comandanumero\" value=\"0\">")
      << QStringLiteral("<div class=\"mb-3\"><label for=\"identificacao\">Identificação (Campo Livre): </label>"
                        "<input type=\"text\" name=\"identificacao\" class=\"form-control\" id=\"identificacao\" value=\"\"></div>")
      << QStringLiteral("<input type=\"hidden\" name=\"xxxx\" value=\"123\">")
      << QStringLiteral("<div class=\"form-text\">Use para identificar o cliente ou mesa que ele está localizado. Você pode colocar o nome, número ou "
                        "qualquer informação que ajude a identificá-lo depois.</div>")
      << QStringLiteral("<hr><div id=\"carrinhoitens\" style=\"display:none\"><h1>Carrinho Oculto: </h1>DIVISAOCOMPLEMENTOS</div>")
      << QStringLiteral("<div id=\"carrinhoitensv\" style=\"display:block\" class=\"d-grid gap-2\"></div>")
      << QStringLiteral("<hr><div class=\"d-grid gap-2\">");
    // Without the right, the notice takes the button's place and the rest of the form stays, so
    // the cart can still be filled and read.
    if (usuario && podeEnviar)
        l << QStringLiteral("<button type=\"submit\" class=\"btn btn-primary btn-lg\"><i class=\"bi bi-send-fill\" style=\"font-size: 1.5rem;\"></i> "
                            "<strong>Enviar Pedido</strong></button>");
    else
        l << alertaMovel(QStringLiteral("warning"), "<strong>AVISO: Seu login " + html(usuario ? usuario->id : QString()) + "!="
                                                        + html(lerSessao(&TSessaoGlobal::firebaseLocalUID))
                                                        + " não permite Enviar Pedidos.</strong> <br>Caso precise dessa função, converse com o administrador do sistema!");
    // Last in the form, so the order's own fields keep their places.
    if (usuario) l << campoTokenFormulario(*usuario) << campoTokenPedido();
    // The server writes the same form for every tab; the browser fills in the tab from the page's
    // address. With "?c=12" the heading shows #12 and comandanumero posts 12. Without c the field
    // is posted empty, and uMovelSalvarPedido refuses the order for lack of a tab number.
    l << QStringLiteral("</div></form></div>")
      << QStringLiteral("<script>\r\n(function () {\r\n  var p = new URLSearchParams(window.location.search);\r\n"
                        "  var c = p.get('c') || '', i = p.get('i') || '';\r\n"
                        "  document.getElementById('comandanumero').value = c;\r\n"
                        "  document.getElementById('cescolhida').textContent = '#' + c;\r\n"
                        "  document.getElementById('identificacao').value = i;\r\n})();\r\n</script>");
    return juntarLinhas(l);
}

void CatalogoMovel::reconstruir()
{
    const QByteArray categorias = movelCategorias().toUtf8() + "<div id=\"produtoscategorias\"></div><!-- fim da div produtos categorias -->\r\n";
    const FormulariosProdutos f = movelProdutosEditar();
    Bloco c{categorias, comprimirPedaco(categorias)};
    Bloco d{f.divisoes.toUtf8(), {}};
    d.comprimido = comprimirPedaco(d.texto);
    Bloco p{f.produtos.toUtf8(), {}};
    p.comprimido = comprimirPedaco(p.texto);
    // Everything slow is done by now, so requests wait only for three moves. All three blocks
    // change under one lock, so a page never mixes categories of one rebuild with products of
    // another.
    QWriteLocker l(&m_trava);
    m_categorias = std::move(c);
    m_divisoes = std::move(d);
    m_produtos = std::move(p);
}

QList<QByteArray> CatalogoMovel::montarPedacos(const UsuarioMovel* usuario, const QString& enderecoCliente, bool comprimido)
{
    registrarLogUsuario(agora() + " - Carregando os itens cadastrados!");
    Bloco categorias, divisoes, produtos;
    {
        // The copies share their text with the cached blocks, and a rebuild that comes later
        // leaves this page's set as it was.
        QReadLocker l(&m_trava);
        categorias = m_categorias;
        divisoes = m_divisoes;
        produtos = m_produtos;
    }
    // The container div opened here is closed at the end of fim, after the cart and the footer.
    const QByteArray inicio = (movelCabecalho() + "<div class=\"container\">\r\n").toUtf8();
    const Bloco complementosLidos = complementos();
    const QByteArray fim = (movelCarrinho(usuario, podeEnviar(usuario)) + movelRodape(usuario ? *usuario : UsuarioMovel{}, enderecoCliente)
                            + "</div><!-- Container -->\r\n\r\n")
                               .toUtf8();
    // The file takes the plain pieces even when the phone gets the compressed ones.
    gravarArquivo({inicio, complementosLidos.texto, categorias.texto, divisoes.texto, produtos.texto, fim});
    QList<QByteArray> pagina;
    if (comprimido) {
        // The two small pieces of the request at the fastest level: they are a few kilobytes.
        const PedacoComprimido a = comprimirPedaco(inicio, false, 1), z = comprimirPedaco(fim, true, 1);
        // The order must match the plain list below, since the pieces join into one page.
        pagina = pedacosGzip({&a, &complementosLidos.comprimido, &categorias.comprimido, &divisoes.comprimido, &produtos.comprimido, &z});
    } else {
        pagina = {inicio, complementosLidos.texto, categorias.texto, divisoes.texto, produtos.texto, fim};
    }
    registrarLogUsuario(agora() + " - Finalizado o carregamento dos itens!");
    return pagina;
}

QByteArray CatalogoMovel::montar(const UsuarioMovel* usuario, const QString& enderecoCliente, bool comprimido)
{
    return juntarPedacos(montarPedacos(usuario, enderecoCliente, comprimido));
}

CatalogoMovel::Bloco CatalogoMovel::complementos()
{
    {
        QMutexLocker l(&m_travaReuso);
        // With a block finished at 0 ms, a request at 400 ms reuses it and one at 1000 ms reads
        // again. Before the first block exists there is nothing to fall back on, so each request
        // reads for itself.
        const bool novo = m_idadeComplementos.isValid() && m_idadeComplementos.elapsed() < kReusoMs;
        // One request reads again; the others meanwhile keep to the block they have.
        if (novo || (m_lendoComplementos && m_idadeComplementos.isValid())) return m_complementos;
        m_lendoComplementos = true;
    }
    Bloco bloco{funcaoMovelGerar().toUtf8(), {}};
    bloco.comprimido = comprimirPedaco(bloco.texto);
    QMutexLocker l(&m_travaReuso);
    m_complementos = bloco;
    // The age counts from the end of the read, so a slow read does not use up its own second of
    // reuse.
    m_idadeComplementos.start();
    m_lendoComplementos = false;
    return bloco;
}

bool CatalogoMovel::podeEnviar(const UsuarioMovel* usuario)
{
    if (!usuario) return false;
    {
        QMutexLocker l(&m_travaReuso);
        // The lookup creates the entry of a user seen for the first time; its timer is not valid
        // yet, so the test below falls through to the query.
        Direito& d = m_direitos[usuario->id];
        if (d.idade.isValid() && (d.idade.elapsed() < kReusoMs || d.lendo)) return d.concedido;
        d.lendo = true;
    }
    const bool concedido = verificarPermissao(kPermissaoEnviar, false, usuario->id);
    QMutexLocker l(&m_travaReuso);
    // Looked up again because the lock was released during the query: another user's entry may
    // have been inserted meanwhile, and a growing QHash moves its entries, which would leave the
    // earlier reference dangling.
    Direito& d = m_direitos[usuario->id];
    d.concedido = concedido;
    d.idade.start();
    d.lendo = false;
    return concedido;
}

void CatalogoMovel::gravarArquivo(const QList<QByteArray>& pedacos)
{
    QMutexLocker l(&m_travaArquivo);
    // Replaces a page still waiting. If A is being written when B and then C arrive, B is dropped
    // and C is written next.
    m_pendente = pedacos;
    if (m_gravando) return; // the writer running takes the newest page next
    m_gravando = true;
    (void)QtConcurrent::run([this] {
        for (;;) {
            QList<QByteArray> p;
            qint64 espera = 0;
            {
                QMutexLocker t(&m_travaArquivo);
                if (m_pendente.isEmpty()) {
                    // Cleared under the same lock that found nothing pending, so a page arriving
                    // at that moment is either seen by this loop or starts a new writer.
                    m_gravando = false;
                    return;
                }
                // When the last write ended 300 ms ago the wait is 700 ms. The page stays in
                // m_pendente during the wait, so a newer one can still take its place.
                if (m_ultimaGravacao.isValid() && m_ultimaGravacao.elapsed() < 1000) espera = 1000 - m_ultimaGravacao.elapsed();
                else p.swap(m_pendente);
            }
            if (espera > 0) {
                QThread::msleep(quint64(espera));
                continue;
            }
            // QSaveFile writes to a temporary file and replaces the real one only on commit, so a
            // reader finds the old page or the new one whole. A failed write skips the commit and
            // leaves the old page.
            QSaveFile f(caminhoPrograma(QStringLiteral("qvvendas.html")));
            bool ok = f.open(QIODevice::WriteOnly) && f.write("\xEF\xBB\xBF", 3) == 3;
            for (const QByteArray& pedaco : p) ok = ok && f.write(pedaco) == pedaco.size();
            if (!ok || !f.commit()) registrarLogServidor("Erro ao gravar qvvendas.html: " + f.errorString());
            QMutexLocker t(&m_travaArquivo);
            // Restarted after a failure too, so a disk that refuses writes is not tried more than
            // once a second.
            m_ultimaGravacao.start();
        }
    });
}

// The writer uses this object's members from another thread, so the destructor has to wait here.
// The wait can last about a second when a page is held back by the spacing between writes.
void CatalogoMovel::aguardarArquivo()
{
    for (;;) {
        {
            QMutexLocker l(&m_travaArquivo);
            if (!m_gravando) return;
        }
        // Sleeps with the lock released, since the writer needs it to finish.
        QThread::msleep(5);
    }
}
