/*
 * Turns a login and password posted from a phone into a session cookie, and that cookie back into
 * a user whose access is checked again. movelPaginaLogin draws the form or runs the login in a
 * fixed order: address limit, person lookup, reservation of the attempt, account password,
 * person's password, staff rights, then the session and its cookie. For a later request
 * tokenSessaoMovel takes the token from the cookie, conferir finds its session, and
 * conferirAcessoMovel compares company, password stamp and rights. The session table, its use
 * counters and the list of ended sessions are shared under m_trava; the file is rewritten when
 * sessions are made or removed, not when they are used.
 */
#include "servers/velmora/loginMovel.h"

#include "core/access/funcaoPermissoes.h"
#include "core/access/funcaoSenha.h"
#include "core/access/uLoginFuncionarioLogica.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/settings/funcaoConfigINI.h"
#include "core/startup/funcaoVersaoExe.h"
#include "servers/comum/acessoServidor.h"
#include "servers/comum/logServidor.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSaveFile>

#include <tuple>

namespace {
// Nothing stored is longer; a longer text is not looked up.
constexpr qsizetype kMaximoLogin = 100;
// Measured after trimming, as the login is. A longer password gets the same answer as an empty
// one, before any lookup or hash.
constexpr qsizetype kMaximoSenha = 200;

// Four 32-bit words are 16 bytes, so the token is 32 lowercase hexadecimal digits.
// tokenSessaoMovel accepts exactly that form: change the two together.
QString novoTokenSessao()
{
    quint32 bits[4];
    QRandomGenerator::system()->fillRange(bits);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(bits), sizeof bits).toHex());
}

// Max-Age=0 makes the browser drop the cookie at once, which is how movelLogoff uses it. Name and
// path must be the same in both uses, or the browser would keep the old cookie beside the new one.
void definirCookie(httplib::Response& res, const QString& token, int segundos)
{
    res.set_header("Set-Cookie", std::string(kCookieSessaoMovel) + "=" + token.toStdString() + "; Path=/; HttpOnly; SameSite=Strict; Max-Age="
                                     + std::to_string(segundos));
}

// The page moves on by itself after one second; the cookie came with the same response, so the
// request for "/" already carries it.
QString sucessoLogin()
{
    return alertaMovel(QStringLiteral("success"), QStringLiteral("<strong>Login Efetuado com Sucesso!</strong><br>Redirecionando..."))
           + "<meta http-equiv=\"refresh\" content=\"1; url=/?t=" + carimboLink() + "\">";
}

// mensagem goes into the page as HTML, so callers escape any outside text in it; login and
// enderecoCliente are escaped here. The password box is always sent back empty.
QString paginaLogin(const QString& login, const QString& mensagem, const QString& enderecoCliente)
{
    // Already escaped here, so the title and the footer use it without a second html().
    const QString site = html(lerSessao(&TSessaoGlobal::sistemaSite));
    QStringList l;
    l << "<!doctype html><html lang=\"pt\">"
      << "<head>"
      << "<meta charset=\"utf-8\">"
      << "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
      << "<title>" + (site.trimmed().isEmpty() ? QString() : site + " - ") + "Comandas - Login</title>"
      << "<link href=\"bootstrap.min.css\" rel=\"stylesheet\">"
      // A thumb taps the fields and the button: at least 44 px.
      << "<style>.form-control,.btn{min-height:44px}</style>"
      << "</head>"
      << "<body style=\"background-color: #F5F5F5;\">"
      << "<br><br><div class=\"card border-info\" style=\"width: 24rem; margin: 0 auto;\"><div class=\"card-body\"><p class=\"card-text\">"
      << "<form action=\"efetuarlogin\" class=\"form-signin\" method=\"post\">"
      << "<img src=\"" + html(enderecoIcone()) + "\" width=\"72\" height=\"72\" alt=\"\">"
      << "<h1>Comandas Móvel</h1>"
      << "<div class=\"mb-3\"><input name=\"login\" type=\"text\" class=\"form-control\" placeholder=\"CPF ou E-mail\" required autofocus value=\""
             + html(login) + "\"></div>"
      << "<div class=\"mb-3\"><input name=\"senha\" type=\"password\" class=\"form-control\" placeholder=\"Senha\" required value=\"\"></div>"
      << mensagem
      << "<p><div class=\"d-grid gap-2\"><button class=\"btn btn-lg btn-primary btn-block\" type=\"submit\">Entrar</button></div></p>"
      << "<p><strong style=\"color: rgb(0, 0, 102);\">" + site + "</strong><br><small>v" + html(obterVersaoExe()) + "  IP: "
             + html(enderecoCliente) + "</small></p>"
      << "</form>"
      << "</p></div></div>"
      << "</body>"
      << "</html>";
    return juntarLinhas(l);
}
}

namespace {
// The key of a session in the table and in the file. The prefix keeps it different from the form
// token made of the same session token, so neither value can stand for the other.
QString hashSessao(const QString& token)
{
    return QString::fromLatin1(QCryptographicHash::hash("sessao:" + token.toLatin1(), QCryptographicHash::Sha256).toHex());
}
// The form token of a session: known only to who holds the session's cookie and its pages.
QString tokenFormularioDaSessao(const QString& token)
{
    // 32 of the 64 digits are kept, that is 128 bits. Nothing is stored: conferir computes it
    // again from the cookie's token.
    return QString::fromLatin1(QCryptographicHash::hash("formulario:" + token.toLatin1(), QCryptographicHash::Sha256).toHex().left(32));
}
}

namespace {
// Sessions ended for that bound that are still told apart, so their phone hears why.
constexpr int kEncerradasLembradas = 4096;
}

// Reads the file without the lock, since no other thread can know the object yet.
SessoesMovel::SessoesMovel() : m_arquivo(caminhoArquivoINI(QStringLiteral("sessoes-velmora.json")))
{
    carregar();
}

// Outside the constructor the caller must hold m_trava. The table is emptied first, so a file that
// cannot be opened leaves no sessions rather than the earlier ones.
void SessoesMovel::carregar()
{
    m_sessoes.clear();
    QFile f(m_arquivo);
    if (!f.open(QIODevice::ReadOnly)) return;
    const QDateTime agora = QDateTime::currentDateTimeUtc();
    // Text that is not valid JSON gives an empty object, and so an empty table.
    const QJsonObject todas = QJsonDocument::fromJson(f.readAll()).object();
    for (auto it = todas.begin(); it != todas.end(); ++it) {
        const QJsonObject o = it.value().toObject();
        const QDateTime validade = QDateTime::fromString(o.value("validade").toString(), Qt::ISODate);
        // A session kept from before its password's stamp was kept is not taken: its phone logs in again.
        if (!validade.isValid() || validade <= agora || o.value("id").toString().isEmpty() || !o.contains("carimbo")) continue;
        // Kept from before the restart: taken as used, none since.
        m_sessoes.insert(it.key(), {UsuarioMovel{o.value("id").toString(), o.value("nome").toString(), {}, o.value("empresa").toString(),
                                                 o.value("carimbo").toString()},
                                    validade, 0, 0, true, o.value("endereco").toString()});
    }
}

// The caller holds m_trava. The whole table is written each time; the order of making and the last
// use are left out, as they count only since the start.
void SessoesMovel::gravar() const
{
    QJsonObject todas;
    for (auto it = m_sessoes.cbegin(); it != m_sessoes.cend(); ++it)
        todas.insert(it.key(), QJsonObject{{"id", it->usuario.id}, {"nome", it->usuario.nome},
                                           {"validade", it->validade.toString(Qt::ISODate)}, {"empresa", it->usuario.empresaId},
                                           {"carimbo", it->usuario.carimbo}, {"endereco", it->endereco}});
    // The text goes to a temporary file that replaces the real one at commit, so an interrupted
    // write leaves the previous sessions readable.
    QSaveFile f(m_arquivo);
    if (!f.open(QIODevice::WriteOnly)) return;
    // Set before the content is written, so names and hashes go into a file already limited to its
    // owner.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    f.write(QJsonDocument(todas).toJson(QJsonDocument::Compact));
    if (!f.commit()) registrarLogServidor(QStringLiteral("Não foi possível gravar as sessões em ") + m_arquivo);
}

// The token returned is the only copy of it: the table gets its hash. The lock is held until the
// file is written, so two logins cannot write over each other.
QString SessoesMovel::criar(UsuarioMovel usuario, const QString& endereco)
{
    const QString token = novoTokenSessao();
    usuario.tokenFormulario.clear();
    const QDateTime agora = QDateTime::currentDateTimeUtc();
    QMutexLocker l(&m_trava);
    // Expired sessions go as new ones come, so the table holds only living logins.
    for (auto it = m_sessoes.begin(); it != m_sessoes.end();)
        it = it->validade <= agora ? m_sessoes.erase(it) : std::next(it);
    // Logging in again and again cannot grow the table and its file without end: past the
    // person's bound a session never used after its login ends first (the oldest), then the one
    // idle longest of the address that holds the most of the person's sessions, so a flood of
    // logins ends its own sessions before a table phone's; its phone is told why at its next
    // request. A session kept from before addresses were noted counts alone.
    const auto maisOciosa = [](const Sessao& a, const Sessao& b) {
        // false sorts before true, so a session not used since its login comes first. Sessions
        // read from the file all have uso 0; among them the one that expires sooner goes first.
        return std::tie(a.usada, a.uso, a.validade, a.ordem) < std::tie(b.usada, b.uso, b.validade, b.ordem);
    };
    // Each turn ends one session, until the person is below the bound. With 256 sessions one is
    // ended, and the new one makes 256 again. The counts per address are made anew each turn
    // because ending a session changes them.
    for (;;) {
        QHash<QString, int> porEndereco;
        int doUsuario = 0;
        for (auto it = m_sessoes.cbegin(); it != m_sessoes.cend(); ++it)
            if (it->usuario.id == usuario.id) {
                ++doUsuario;
                if (!it->endereco.isEmpty()) ++porEndereco[it->endereco];
            }
        if (doUsuario < kSessoesPorPessoaMovel) break;
        const auto peso = [&](const Sessao& s) { return s.endereco.isEmpty() ? 1 : porEndereco.value(s.endereco); };
        auto ociosa = m_sessoes.end();
        for (auto it = m_sessoes.begin(); it != m_sessoes.end(); ++it) {
            if (it->usuario.id != usuario.id) continue;
            if (ociosa == m_sessoes.end()) {
                ociosa = it;
                continue;
            }
            // Never used first; then the busiest address; then the one idle longest.
            const auto chave = [&](const Sessao& s) { return std::make_tuple(s.usada, -peso(s)); };
            // The weight is negated so that the busiest address sorts first. With three used
            // sessions on one address and one on another the keys are (true, -3) and (true, -1),
            // and one of the three ends; a key (false, -1) would go before both.
            if (chave(*it) < chave(*ociosa) || (chave(*it) == chave(*ociosa) && maisOciosa(*it, *ociosa))) ociosa = it;
        }
        // Noted before the erase, which makes the iterator invalid. This record is in memory only,
        // so a restart forgets it.
        m_encerradas.insert(ociosa.key(), ociosa->ordem);
        m_ordemEncerradas.push_back(ociosa.key());
        // The queue holds the order the hash table lacks; both lose the same key, so they keep the
        // same size.
        while (int(m_ordemEncerradas.size()) > kEncerradasLembradas) {
            m_encerradas.remove(m_ordemEncerradas.front());
            m_ordemEncerradas.pop_front();
        }
        m_sessoes.erase(ociosa);
    }
    // Both counters start at 1 here, so any session made since the start ranks as more recent than
    // those read from the file with 0. The login sets uso but leaves usada false until conferir
    // first finds the session.
    m_sessoes.insert(hashSessao(token), {usuario, agora.addSecs(qint64(validadeSessaoHoras()) * 3600), ++m_feitas, ++m_usos, false, endereco});
    gravar();
    return token;
}

// Answers a copy, usable after the lock is released. It tests only the token and the validity;
// company, stamp and rights are for conferirAcessoMovel.
std::optional<UsuarioMovel> SessoesMovel::conferir(const QString& token)
{
    if (token.isEmpty()) return std::nullopt;
    QMutexLocker l(&m_trava);
    const auto it = m_sessoes.find(hashSessao(token));
    if (it == m_sessoes.end()) return std::nullopt;
    if (it->validade <= QDateTime::currentDateTimeUtc()) {
        m_sessoes.erase(it);
        gravar();
        return std::nullopt;
    }
    // Noted in memory only, so an ordinary request writes no file. The validity is not extended:
    // it runs from the login.
    it->uso = ++m_usos;
    it->usada = true;
    UsuarioMovel u = it->usuario;
    u.tokenFormulario = tokenFormularioDaSessao(token);
    return u;
}

// True only for sessions ended by criar's bound; one that expired or was logged off gives false.
bool SessoesMovel::encerradaPeloLimite(const QString& token)
{
    if (token.isEmpty()) return false;
    QMutexLocker l(&m_trava);
    return m_encerradas.contains(hashSessao(token));
}

// An unknown or empty token removes nothing, and the file is then not rewritten.
void SessoesMovel::encerrar(const QString& token)
{
    QMutexLocker l(&m_trava);
    if (m_sessoes.remove(hashSessao(token))) gravar();
}

// The file is read at once, under the lock. Sessions come back as used, with their last use at 0.
void SessoesMovel::limpar()
{
    QMutexLocker l(&m_trava);
    carregar();
}

int validadeSessaoHoras()
{
    const int h = lerINIInteger(QStringLiteral("formStatusServidor"), QStringLiteral("validadesessaohoras"), kArquivoConfigLocal, 12);
    // Accepts 1 to 720 hours (30 days); 0, -5 or 721 give 12. A change leaves the sessions already
    // made with the end they were given.
    return h > 0 && h <= 24 * 30 ? h : 12;
}

// Walks the pairs of the header. In "a=1; qvmovel=..." the first pair ends at 3, the separators
// are skipped to 5, and the name is compared there; comparing only at the start of a pair keeps
// "xqvmovel=" from matching.
QString tokenSessaoMovel(const httplib::Request& req)
{
    const std::string cookies = req.get_header_value("Cookie");
    const std::string nome = std::string(kCookieSessaoMovel) + "=";
    size_t pos = 0;
    while (pos < cookies.size()) {
        while (pos < cookies.size() && (cookies[pos] == ' ' || cookies[pos] == ';')) ++pos;
        size_t fim = cookies.find(';', pos);
        if (fim == std::string::npos) fim = cookies.size();
        if (cookies.compare(pos, nome.size(), nome) == 0) {
            const std::string valor = cookies.substr(pos + nome.size(), fim - pos - nome.size());
            // Our tokens are 32 hexadecimal digits; anything else is not looked up.
            if (valor.size() == 32 && valor.find_first_not_of("0123456789abcdef") == std::string::npos) return QString::fromStdString(valor);
            // The first cookie of this name decides; a malformed value ends the search.
            return {};
        }
        pos = fim;
    }
    return {};
}

// Any request other than the login's POST gets the empty form, so it can answer whatever page was
// asked for without a session.
QString movelPaginaLogin(const httplib::Request& req, httplib::Response& res, SessoesMovel& sessoes)
{
    const QString cliente = QString::fromStdString(req.remote_addr);
    if (req.path != "/efetuarlogin" || req.method != "POST") {
        const QString aviso = sessoes.encerradaPeloLimite(tokenSessaoMovel(req))
                                  ? alertaMovel(QStringLiteral("warning"), QStringLiteral("A sessão deste aparelho foi encerrada porque o mesmo login entrou "
                                                                                           "em muitos outros aparelhos. Entre novamente."))
                                  : QString();
        return paginaLogin(QString(), aviso, cliente);
    }

    const QString login = QString::fromStdString(req.get_param_value("login")).trimmed();
    const QString senha = QString::fromStdString(req.get_param_value("senha")).trimmed();
    if (login.isEmpty() || senha.isEmpty() || login.size() > kMaximoLogin || senha.size() > kMaximoSenha)
        return paginaLogin(login.left(kMaximoLogin), alertaMovel(QStringLiteral("danger"), QStringLiteral("Informe o CPF ou E-mail e a senha.")),
                           cliente);

    LimiteLogin& falhas = sessoes.falhas();
    const auto aguarde = [&](int espera) {
        res.status = 429;
        res.set_header("Retry-After", std::to_string(espera));
        return paginaLogin(login, alertaMovel(QStringLiteral("warning"), html(mensagemAguardeTentativas(espera))), cliente);
    };
    // An address that failed too often is not even looked up.
    if (const int espera = falhas.esperaEndereco(cliente)) return aguarde(espera);

    PessoaDoLogin p;
    QString erro;
    // False means the query failed, not that nobody was found (p.encontrada tells that). It
    // returns before reservar, so a database failure reserves no attempt.
    if (!buscarPessoaLogin(login, p, &erro)) {
        const QString id = registrarErroServidor("Login do móvel: " + erro);
        return paginaLogin(login, alertaMovel(QStringLiteral("danger"), "Não foi possível consultar o cadastro agora. Informe ao suporte o código "
                                                                             + id + "."),
                           cliente);
    }
    // The person's failures count under the person however the login was spelled.
    // A login that names nobody counts for its address only.
    const QString conta = p.encontrada ? "pessoa:" + p.id : ehLoginDaConta(login) ? "conta:" + chaveContaLogin(login) : QString();
    // The attempt is reserved before any password is compared. A wrong password leaves it
    // standing, a right one calls acertou, and a check that never took place calls desfazer; a new
    // exit below must choose among these.
    if (const int espera = falhas.reservar(cliente, conta)) return aguarde(espera);

    const QString empresa = lerSessao(&TSessaoGlobal::empresaId);
    // Tried before the person's result is looked at, so the administrator gets in even when the
    // login names nobody, or two people, in the register.
    const QString admin = conferirSenhaConta(login, senha);
    if (!admin.isEmpty()) {
        falhas.acertou(cliente, conta);
        definirCookie(res, sessoes.criar({admin, QStringLiteral("ADMINISTRADOR"), {}, empresa, carimboAcessoConta()}, cliente),
                      validadeSessaoHoras() * 3600);
        return sucessoLogin();
    }
    // Two active people behind one login: nobody is picked, and the owner is told.
    if (!p.ambiguos.isEmpty()) {
        registrarLogServidor(textoLoginAmbiguoParaDono(p));
        return paginaLogin(login, alertaMovel(QStringLiteral("danger"), html(mensagemLoginAmbiguo())), cliente);
    }
    if (!p.encontrada) return paginaLogin(login, alertaMovel(QStringLiteral("danger"), QStringLiteral("CPF ou Email não cadastrado!")), cliente);
    // A thread waits for a hash's turn only briefly; a burst of logins is told to try again.
    const VezSenha vez(kEsperaVezSenhaServidorMs);
    // The password was not compared, so the attempt is taken back. Once obtained, vez lives until
    // the function returns, covering both the check and the new hash below.
    if (!vez.obtida()) {
        falhas.desfazer(cliente, conta);
        res.status = 429;
        res.set_header("Retry-After", "2");
        return paginaLogin(login, alertaMovel(QStringLiteral("warning"), QStringLiteral("O servidor está ocupado. Tente entrar novamente em instantes.")),
                           cliente);
    }
    bool antiga = false;
    if (!conferirSenha(senha, p.senha, &antiga)) return paginaLogin(login, alertaMovel(QStringLiteral("danger"), QStringLiteral("Senha Incorreta!")), cliente);
    falhas.acertou(cliente, conta);
    // The session keeps the stamp of the password as stored once this login is done.
    QString guardada = p.senha;
    // The stamp must come from the password as it is now stored: one made from the replaced value
    // would no longer match at the next check, and the new session would end as if the password
    // had been changed. An empty answer keeps the old value.
    if (antiga)
        if (const QString hash = atualizarSenhaPessoa(p.id, senha); !hash.isEmpty()) guardada = hash;
    // The waiters' pages are the staff's: a customer's password opens none of them.
    const UsuarioMovel usuario{p.id, p.nome, {}, empresa, carimboAcesso(carimboSenha(guardada))};
    QString motivo;
    // The same check that later requests get, made before criar, so a refused person leaves no
    // session and gets no cookie. A check that failed refuses too.
    if (conferirAcessoMovel(usuario, &motivo) != AcessoMovel::Valido)
        return paginaLogin(login, alertaMovel(QStringLiteral("danger"), html(motivo)), cliente);
    definirCookie(res, sessoes.criar(usuario, cliente), validadeSessaoHoras() * 3600);
    return paginaLogin(login, html(login) + sucessoLogin(), cliente);
}

// Without a cookie nothing is removed, and the browser is still told to drop it.
void movelLogoff(const httplib::Request& req, httplib::Response& res, SessoesMovel& sessoes)
{
    sessoes.encerrar(tokenSessaoMovel(req));
    definirCookie(res, QString(), 0);
}

// Goes from what needs no read of the person to what does: company, administrator's stamp, then
// the database. motivo may be null and is written only on a refusal.
AcessoMovel conferirAcessoMovel(const UsuarioMovel& usuario, QString* motivo, bool pessoaNaGravacao)
{
    const auto recusar = [&](AcessoMovel a, const QString& m) {
        if (motivo) *motivo = m;
        return a;
    };
    if (usuario.empresaId.isEmpty() || usuario.empresaId != lerSessao(&TSessaoGlobal::empresaId))
        return recusar(AcessoMovel::Encerrado, mensagemAcessoEncerrado());
    // The administrator is no person of the register, so the account's own stamp is compared and
    // the method ends here.
    if (ehAdministrador(usuario.id)) {
        if (usuario.carimbo != carimboAcessoConta()) return recusar(AcessoMovel::Encerrado, mensagemSenhaAlterada());
        return AcessoMovel::Valido;
    }
    // Must stay below the two checks above. Valido here means only that those passed; the person
    // is still to be checked by the write itself.
    if (pessoaNaGravacao) return AcessoMovel::Valido;
    // The person, her password's stamp and her rights in one read.
    QString erro;
    bool equipe = false;
    switch (conferirAcessoPessoa(usuario.id, usuario.carimbo, &equipe, &erro)) {
    // Kept apart from Encerrado because it says nothing about the person. The error goes to the
    // log and the user gets only its code.
    case AcessoPessoa::Falhou: {
        const QString id = registrarErroServidor("Situação da pessoa " + usuario.id + ": " + erro);
        return recusar(AcessoMovel::Falhou, "Não foi possível conferir o seu login agora. Tente de novo; persistindo, informe ao suporte o código " + id + ".");
    }
    case AcessoPessoa::Inativa:
        return recusar(AcessoMovel::Encerrado, mensagemAcessoEncerrado());
    case AcessoPessoa::SenhaTrocada:
        return recusar(AcessoMovel::Encerrado, mensagemSenhaAlterada());
    case AcessoPessoa::Valido:
        break;
    }
    // Active and with the right password, but holding none of the phones' rights, as a customer
    // would be.
    if (!equipe)
        return recusar(AcessoMovel::Encerrado,
                       QStringLiteral("Seu login não tem acesso às comandas. Converse com o administrador do sistema."));
    return AcessoMovel::Valido;
}

// Takes plain text and escapes it, unlike paginaLogin, which expects HTML.
QString movelPaginaLoginAviso(const httplib::Request& req, const QString& mensagem)
{
    return paginaLogin(QString(), alertaMovel(QStringLiteral("warning"), html(mensagem)), QString::fromStdString(req.remote_addr));
}
