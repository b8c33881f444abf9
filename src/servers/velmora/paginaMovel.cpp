/*
 * Builds the HTML pieces shared by the waiters' pages: the head with its navigation bar, the
 * footer, alerts, money text and the hidden form token field. Text goes through html() for markup
 * and through jsTexto() for script, while the helpers that accept ready markup insert it as given.
 * A page starts with movelCabecalho(), and the caller adds its content and then movelRodape().
 * Links carry a time stamp from carimboLink(). Apart from the page pieces, a mutex-guarded list
 * collects user log lines until retirarLogUsuario() takes them away.
 */
#include "servers/velmora/paginaMovel.h"

#include "core/session/uVariaveisGlobais.h"
#include "core/settings/funcaoConfigINI.h"
#include "core/startup/funcaoVersaoExe.h"
#include "core/text/formato/funcaoExibicaoCampos.h"
#include "core/text/codigos/funcaoMD5.h"
#include "core/text/formato/funcaoMoeda.h"
#include "core/text/funcaoRemoverAcentos.h"

#include <QDateTime>
#include <QMutex>

namespace {
// On reaching this size the list is emptied whole, not trimmed line by line.
constexpr qsizetype kMaximoLogUsuario = 1000;

QMutex& travaLog()
{
    // Built on first use, which C++ makes safe between threads, so logging does not depend on the
    // initialization order of other globals.
    static QMutex m;
    return m;
}
// Returns the shared list itself, so hold travaLog() for as long as the reference is in use.
QStringList& logUsuario()
{
    static QStringList l;
    return l;
}

// The arguments enter the markup unescaped: pass literals or text already run through html().
QString itemNavegacao(const QString& caminho, const QString& icone, const QString& texto)
{
    return "<li class=\"nav-item\"><a class=\"nav-link active\" aria-current=\"page\" href=\"" + caminho + "?t=" + carimboLink()
           + "\"><i class=\"bi bi-" + icone + "\"></i>" + texto + "</a></li>";
}
}

// Escapes in a single pass over the input, so the ampersands it writes are not escaped again: a<b
// becomes a&lt;b. Both quote kinds are covered, so the result also fits inside an attribute value.
QString html(const QString& texto)
{
    QString s;
    s.reserve(texto.size() + 8);
    for (const QChar c : texto) {
        switch (c.unicode()) {
        case '&': s += QLatin1String("&amp;"); break;
        case '<': s += QLatin1String("&lt;"); break;
        case '>': s += QLatin1String("&gt;"); break;
        case '"': s += QLatin1String("&quot;"); break;
        case '\'': s += QLatin1String("&#39;"); break;
        default: s += c;
        }
    }
    return s;
}

// Returns a complete JavaScript literal, single quotes included, so callers must not add their
// own.
QString jsTexto(const QString& texto)
{
    QString s(QLatin1Char('\''));
    for (const QChar c : texto) {
        const ushort u = c.unicode();
        if (u == '\\') s += QLatin1String("\\\\");
        else if (u == '\'' || u == '"' || u == '<' || u == '>' || u == '&' || u < 0x20 || u == 0x2028 || u == 0x2029)
            s += QStringLiteral("\\u%1").arg(u, 4, 16, QLatin1Char('0'));
        else s += c;
    }
    return s + QLatin1Char('\'');
}

// Accents are removed first so that an accented letter survives as its plain form instead of being
// dropped by the filter. Different names can end up equal: X-1 and X1 both give X1.
QString idHTMLDoNome(const QString& texto)
{
    const QString sem = removerAcentos(texto);
    QString s;
    s.reserve(sem.size());
    for (const QChar c : sem) {
        const ushort u = c.unicode();
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == ' ' || u == '(' || u == ','
            || u == '.')
            s += c;
    }
    return s;
}

QString campoTokenFormulario(const UsuarioMovel& usuario)
{
    return "<input type=\"hidden\" name=\"" + QLatin1String(kCampoTokenFormulario) + "\" value=\"" + html(usuario.tokenFormulario) + "\">";
}

bool tokenFormularioValido(const UsuarioMovel& usuario, const QString& recebido)
{
    const QByteArray a = usuario.tokenFormulario.toLatin1(), b = recebido.toLatin1();
    // An empty stored token is refused here; otherwise it would match an empty field.
    if (a.isEmpty() || a.size() != b.size()) return false;
    unsigned char diferenca = 0;
    // Differences are gathered over all bytes without an early exit, so the time taken does not
    // tell where the first mismatch lies.
    for (qsizetype i = 0; i < a.size(); ++i) diferenca |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diferenca == 0;
}

// Rounds before formatting and returns escaped text, which must not go through html() again.
QString moedaMovel(double valor) { return html(textoMoedaRegional(arredondarDinheiro(valor))); }

QString carimboLink()
{
    // A page carries several; within one millisecond they are the same stamp anyway.
    thread_local qint64 ms = -1;
    thread_local QString carimbo;
    // Tests for a different time, not a later one, so a clock set back also renews the stamp.
    // Being thread_local, the cached pair needs no lock.
    if (const qint64 agora = QDateTime::currentMSecsSinceEpoch(); agora != ms) {
        ms = agora;
        carimbo = gerarMD5(QDateTime::fromMSecsSinceEpoch(agora).toString(Qt::ISODateWithMs)).toUpper();
    }
    return carimbo;
}

// The content may hold markup and is inserted as it stands, so the caller escapes any data in it.
// The first argument completes a Bootstrap class: danger gives alert-danger.
QString alertaMovel(const QString& cor, const QString& conteudo)
{
    return "<div class=\"alert alert-" + cor + "\" role=\"alert\">" + conteudo + "</div>";
}

QString enderecoIcone()
{
    // Read once: the head of every page carries it.
    static const QString endereco = lerINIString(QStringLiteral("formStatusServidor"), QStringLiteral("enderecoicone"), kArquivoConfigLocal,
                        QStringLiteral("/icone.svg"));
    return endereco;
}

QString movelCabecalho()
{
    // Comes from a configuration file and lands in a src attribute, hence the escaping.
    const QString icone = html(enderecoIcone());
    // The style and script addresses are relative, so they resolve beside the page: one served
    // under a deeper path would look for them there.
    QString s = QStringLiteral("<html lang=\"pt\"><meta charset=\"utf-8\"><meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
                               "<title>Quorvel - Comandas</title>\r\n"
                               "<link href=\"bootstrap.min.css\" rel=\"stylesheet\">\r\n"
                               "<link href=\"bootstrap-icons.css\" rel=\"stylesheet\">\r\n"
                               "<script src=\"bootstrap.bundle.min.js\"></script>\r\n"
                               "<script src=\"movel.js\"></script>\r\n"
                               // A waiter taps with a thumb: every control at least 44 px; a tab's caption wraps
                               // between words, never inside one.
                               "<style>.btn,.form-control,.form-select,.nav-link,.navbar-toggler{min-height:44px}.btn{min-width:44px}"
                               "a.sair{display:inline-block;min-height:44px;min-width:44px;padding:.7rem .75rem}"
                               "#comandas .card-body{padding:.5rem}#comandas .legenda{font-size:.8rem;overflow-wrap:normal;word-break:normal;hyphens:none}"
                               "#comandas .total{font-weight:bold;white-space:nowrap}"
                               // Tick boxes of notes and complements: the box and its label fill a 44-px row.
                               ".form-check{display:flex;align-items:center;gap:.5rem;min-height:44px;padding-left:0}"
                               ".form-check .form-check-input{width:28px;height:28px;margin:0;flex:none}"
                               ".form-check-label{display:flex;align-items:center;min-height:44px;flex:1}"
                               // A category's name wraps between words, never inside one.
                               "#categorias .card-header h5{font-size:1rem;overflow-wrap:normal;word-break:normal;hyphens:none}</style>\r\n\r\n\r\n\r\n");
    s += "<a name=\"top\"><nav class=\"navbar navbar-expand-lg bg-info\"><div class=\"container-fluid\">";
    s += "<a class=\"navbar-brand\" href=\"/?t=" + carimboLink() + "\"><img src=\"" + icone + "\" width=\"48\" height=\"48\" alt=\"\"> Comandas</a>";
    s += QStringLiteral("<button class=\"navbar-toggler\" type=\"button\" data-bs-toggle=\"collapse\" data-bs-target=\"#navbarSupportedContent\" "
                        "aria-controls=\"navbarSupportedContent\" aria-expanded=\"false\" aria-label=\"Menu\"><span class=\"navbar-toggler-icon\"></span></button>");
    // This id must stay equal to the button's data-bs-target, or the menu will not open on narrow
    // screens.
    s += "<div class=\"collapse navbar-collapse\" id=\"navbarSupportedContent\"><ul class=\"navbar-nav me-auto mb-2 mb-lg-0\">";
    s += itemNavegacao(QStringLiteral("/locais"), QStringLiteral("cart-check"), QStringLiteral(" Monitor de Pedidos"));
    s += itemNavegacao(QStringLiteral("/monitorentregas"), QStringLiteral("pin-map-fill"), QStringLiteral(" Monitor de Entregas"));
    s += itemNavegacao(QStringLiteral("/monitorconsumo"), QStringLiteral("person-exclamation"), QStringLiteral(" Monitor de Consumo"));
    s += "</ul><form class=\"d-flex\" role=\"search\" action=\"comandaabrir\" method=\"GET\">"
         "<input name=\"c\" class=\"form-control me-2\" type=\"search\" placeholder=\"N° Comanda\" aria-label=\"N° Comanda\">"
         "<button class=\"btn btn-outline-dark\" type=\"submit\">Abrir</button></form></div></div></nav></a>";
    return s;
}

QString movelRodape(const UsuarioMovel& usuario, const QString& enderecoCliente)
{
    return "<br><hr><center><small><strong>" + html(lerSessao(&TSessaoGlobal::empresaNome)) + " <br> " + html(usuario.nome)
           + " <a class=\"sair\" href=\"efetuarlogoff\">Sair</a><br><span style=\"color: rgb(0, 0, 102)\">" + html(lerSessao(&TSessaoGlobal::sistemaSite))
           + "</span></strong><br><small style=\"color: rgb(102, 102, 102)\">v" + html(obterVersaoExe()) + "<br>" + html(enderecoCliente)
           + "</small></small></center>";
}

// The last line also gets its line break, and an empty list gives an empty string.
QString juntarLinhas(const QStringList& linhas)
{
    QString s;
    for (const QString& l : linhas) s += l + QLatin1String("\r\n");
    return s;
}

void registrarLogUsuario(const QString& texto)
{
    QMutexLocker l(&travaLog());
    // Checked before appending, so the newest line is always kept: with 1000 lines stored, the
    // next call leaves just its own.
    if (logUsuario().size() >= kMaximoLogUsuario) logUsuario().clear();
    logUsuario().append(texto);
}

QStringList retirarLogUsuario()
{
    QMutexLocker l(&travaLog());
    QStringList linhas;
    // Swapping under the lock hands over the lines and empties the list in one step, so a line
    // logged meanwhile is neither lost nor returned twice.
    linhas.swap(logUsuario());
    return linhas;
}
