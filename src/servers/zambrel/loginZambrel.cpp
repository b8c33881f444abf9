#include "servers/zambrel/loginZambrel.h"

#include "core/access/funcaoPermissoes.h"
#include "core/access/funcaoSenha.h"
#include "core/access/uLoginFuncionarioLogica.h"
#include "core/data/conexao/uBanco.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/settings/funcaoConfigINI.h"
#include "core/text/funcaoSoNumeros.h"
#include "core/text/formato/formatoRegional.h"
#include "servers/comum/acessoServidor.h"
#include "servers/comum/inicioServidor.h"
#include "servers/comum/limiteTentativas.h"
#include "servers/comum/logServidor.h"
#include "servers/comum/parametrosRequisicao.h"
#include "servers/comum/servidorHttp.h"
#include "finance/pagamentos/funcaoPix.h"
#include "sync/funcaoSyncFormato.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUrl>

#include <stdexcept>

namespace {
const QString kPerfilAdmin = QStringLiteral("admin");
const QString kPerfilFuncionario = QStringLiteral("funcionario");
const QString kPerfilCliente = QStringLiteral("cliente");
const QString kPerfilQrCode = QStringLiteral("qrcode");
const QString kPerfilPublico = QStringLiteral("publico");
// What a refused login carries in place of a token (the web app's form keeps the member).
const QString kTokenRecusado = QStringLiteral("[mhhcm-bn-kvzzjv-kcvlk-srg-xbaxlxxe]");
// Nothing stored is longer; a longer login is not looked up.
constexpr qsizetype kMaximoLogin = 100;
constexpr qsizetype kMaximoSenha = 200;

// A JSON value as text (QJsonDocument takes only objects and arrays).
QByteArray textoValor(const QJsonValue& v)
{
    const QByteArray a = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
    return a.mid(1, a.size() - 2);
}

// The login answer: one member per line, in the order the web app was written against.
struct MembroResposta
{
    QString nome;
    QByteArray valor; // JSON text
};
QByteArray objetoEmOrdem(const QList<MembroResposta>& membros, bool umPorLinha = true)
{
    const QByteArray quebra = umPorLinha ? "\n" : "";
    QByteArray s("{" + quebra);
    for (qsizetype i = 0; i < membros.size(); ++i) {
        s += textoValor(membros[i].nome) + ": " + membros[i].valor;
        s += i + 1 < membros.size() ? "," + (umPorLinha ? quebra : QByteArray(" ")) : quebra;
    }
    return s + "}";
}

QByteArray pessoaJSON(const QString& id, const QString& nome)
{
    return QJsonDocument(QJsonObject{{"id", QJsonObject{{"stringValue", id}}}, {"nome", QJsonObject{{"stringValue", nome}}}})
        .toJson(QJsonDocument::Compact);
}

QDateTime validadeDe(const QString& perfil)
{
    const int horas = perfil == kPerfilQrCode ? validadeTokenQrCodeHoras() : validadeTokenHoras();
    return QDateTime::currentDateTimeUtc().addSecs(qint64(horas) * 3600);
}

void responderLogin(httplib::Response& res, const QString& perfil, const QString& pessoaId, const QString& nome,
                    const QString& permissoes, const QJsonObject& endereco, const QString& carimbo)
{
    const QDateTime validade = validadeDe(perfil);
    const QString token = gerarTokenLogin({lerSessao(&TSessaoGlobal::firebaseLocalId), pessoaId, perfil, validade, {}, carimbo});
    if (token.isEmpty()) throw std::runtime_error("o segredo dos tokens não pôde ser lido nem criado");
    responderTexto(res,
                   objetoEmOrdem({{"perfil", textoValor(perfil)},
                                  {"codigo", textoValor(QStringLiteral("login_efetuado"))},
                                  {"mensagem", textoValor(QStringLiteral("Login efetuado com sucesso!"))},
                                  {"pessoa", pessoaJSON(pessoaId, nome)},
                                  {"token", textoValor(token)},
                                  {"validade", textoValor(validade.toLocalTime().toString("yyyy-MM-dd hh:mm:ss"))},
                                  {"permissoes", permissoes.toUtf8()},
                                  {"endereco", QJsonDocument(endereco).toJson(QJsonDocument::Compact)}}),
                   "application/json");
}

void recusarLogin(httplib::Response& res, int status, const QString& codigo, const QString& mensagem)
{
    responderTexto(res,
                   objetoEmOrdem({{"perfil", textoValor(kPerfilPublico)},
                                  {"codigo", textoValor(codigo)},
                                  {"mensagem", textoValor(mensagem)},
                                  {"token", textoValor(kTokenRecusado)},
                                  {"validade", textoValor(QString())}}),
                   "application/json");
    res.status = status;
}

int horasDaConfiguracao(const char* chave, int padrao)
{
    const int h = lerINIInteger(QStringLiteral("formZambrel"), QString::fromLatin1(chave), kArquivoConfigLocal, padrao);
    return h > 0 && h <= 24 * 30 ? h : padrao;
}
}

int validadeTokenHoras() { return horasDaConfiguracao("validadetokenhoras", 12); }
int validadeTokenQrCodeHoras() { return horasDaConfiguracao("validadetokenqrcodehoras", 4); }

bool perfilEquipe(const QString& perfil) { return perfil == kPerfilAdmin || perfil == kPerfilFuncionario; }

QString funcaoTokenLogin(const QString& pessoaId, const QString& perfil)
{
    QString carimbo;
    if (perfil == kPerfilAdmin) carimbo = carimboAcessoConta();
    else if (perfil != kPerfilQrCode) {
        QString erro;
        const PessoaAcesso p = lerPessoaAcesso(pessoaId, &erro);
        if (p.situacao != SituacaoPessoa::Ativa) return {};
        carimbo = p.carimbo;
    }
    return gerarTokenLogin({lerSessao(&TSessaoGlobal::firebaseLocalId), pessoaId, perfil, validadeDe(perfil), {}, carimbo});
}

QString funcaoObterPermissoes(const QString& pessoaIdOuAdmin)
{
    const bool admin = pessoaIdOuAdmin == kPerfilAdmin;
    QSet<QString> concedidas;
    if (!admin) {
        bool lido = false;
        concedidas = permissoesConcedidas(permissoesMovel(), pessoaIdOuAdmin, &lido);
        if (!lido) {
            registrarLogServidor("Erro Permissão 176: não foi possível ler as permissões da pessoa " + pessoaIdOuAdmin);
            return QStringLiteral("{\"erropermissoes\": \"erro\"}");
        }
    }
    QList<MembroResposta> membros;
    for (const QString& p : permissoesMovel())
        membros.append({p, admin || concedidas.contains(p) ? QByteArray("true") : QByteArray("false")});
    return QString::fromUtf8(objetoEmOrdem(membros, false));
}

QJsonObject funcaoObterEndereco(const QString& origemId)
{
    QSqlDatabase db = formBanco().Banco();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT FIRST 1 * FROM \"enderecos\" WHERE \"origemid\" = ?"));
    q.addBindValue(origemId);
    if (!db.isOpen() || !q.exec()) {
        const QString id = registrarErroServidor("Endereço de " + origemId + ": " + (db.isOpen() ? q.lastError().text() : formBanco().ultimoErro()));
        return QJsonObject{{"msg", "Erro ao ler o endereço (log " + id + ")."}};
    }
    if (!q.next()) return {};
    return SyncCamposDocumento(q.record());
}

bool funcaoQrCodeLogin(const QString& comanda, const QString& codigo)
{
    bool numero = false;
    const int tab = comanda.toInt(&numero);
    if (!numero || tab <= 0) return false;
    return conferirCodigoQrComanda(codigo, lerSessao(&TSessaoGlobal::firebaseLocalId), lerSessao(&TSessaoGlobal::empresaId), tab);
}

QString enderecoQrComanda(const QString& origem, int comanda)
{
    const QString codigo = codigoQrComanda(lerSessao(&TSessaoGlobal::firebaseLocalId), lerSessao(&TSessaoGlobal::empresaId), comanda);
    if (codigo.isEmpty()) return {};
    return origem + "/?comanda=" + QString::number(comanda) + "&codigo=" + codigo;
}

void uSetLogin(const httplib::Request& req, httplib::Response& res, LimiteLogin& falhas)
{
    const std::optional<QJsonObject> corpo = funcaoJSONBodyFromRequestInfo(req);
    const QJsonValue vUsuario = corpo ? corpo->value("usuario") : QJsonValue();
    const QJsonValue vSenha = corpo ? corpo->value("senha") : QJsonValue();
    if (!corpo || !vUsuario.isString() || !vSenha.isString() || vUsuario.toString().size() > kMaximoLogin
        || vSenha.toString().size() > kMaximoSenha) {
        recusarLogin(res, 400, QStringLiteral("requisicao_invalida"), QStringLiteral("Informe o usuário e a senha."));
        return;
    }
    const QString usuario = vUsuario.toString();
    const QString senha = vSenha.toString();
    const QString endereco = QString::fromStdString(req.remote_addr);
    const auto aguarde = [&res](int espera) {
        res.set_header("Retry-After", std::to_string(espera));
        recusarLogin(res, 429, QStringLiteral("tentativas_excedidas"), mensagemAguardeTentativas(espera));
    };
    // An address that failed too often is not even looked up.
    if (const int espera = falhas.esperaEndereco(endereco)) return aguarde(espera);

    if (usuario == kPerfilQrCode) {
        const QJsonValue vComanda = corpo->value("comanda");
        QString comanda = vComanda.isString() ? vComanda.toString() : vComanda.isDouble() ? QString::number(vComanda.toInt()) : QString();
        bool numero = false;
        comanda.toInt(&numero);
        if (!numero || comanda.size() > 9 || comanda.toInt() < 0) {
            recusarLogin(res, 400, QStringLiteral("requisicao_invalida"), QStringLiteral("Informe o número da comanda."));
            return;
        }
        comanda = QString::number(comanda.toInt());
        // A table's wrong codes count for the address with that tab only: the real code of the
        // table goes on working for every other phone.
        const QString conta = kPerfilQrCode + comanda;
        if (const int espera = falhas.reservar(endereco, conta, false)) return aguarde(espera);
        // The table's QR carries the signed code that proves the customer read it at that table.
        if (!funcaoQrCodeLogin(comanda, senha.trimmed())) {
            recusarLogin(res, 200, QStringLiteral("senha_incorreta"),
                         QStringLiteral("Código da mesa inválido. Leia novamente o QR Code da sua mesa."));
            return;
        }
        falhas.acertou(endereco, conta);
        // Each login at the table is a customer of its own ("qrcode7_<random>"): two phones that
        // read the QR in the same second never share a token nor its waiting orders.
        const QString deste = QString::fromLatin1(QByteArray::number(QRandomGenerator::system()->generate64(), 16).rightJustified(16, '0'));
        responderLogin(res, kPerfilQrCode, kPerfilQrCode + comanda + u'_' + deste, "QR CODE #" + comanda, QStringLiteral("{}"), {}, {});
        return;
    }

    // A person: by e-mail, by the digits as CPF/CNPJ or as phone, in one lookup; its failures
    // count under it however its login was spelled. Two active people behind one login are
    // never told apart by a guess: the login is refused and the owner told.
    PessoaDoLogin p;
    if (!usuario.trimmed().isEmpty()) {
        QString erro;
        if (!buscarPessoaLogin(usuario, p, &erro, true)) throw std::runtime_error(erro.toStdString());
    }
    // A login that names nobody counts for its address only: a flood of made-up logins makes no
    // entry of its own.
    const QString conta = p.encontrada ? "pessoa:" + p.id : ehLoginDaConta(usuario) ? "conta:" + chaveContaLogin(usuario) : QString();
    if (const int espera = falhas.reservar(endereco, conta)) return aguarde(espera);

    // The administrator; a wrong password goes on to the other kinds of login.
    const QString uidAdmin = conferirSenhaConta(usuario, senha);
    if (!uidAdmin.isEmpty()) {
        falhas.acertou(endereco, conta);
        const QString uidConta = lerINIString("Quorvel", "FirebaseLocalUID", kArquivoConfigLocal, QString());
        responderLogin(res, kPerfilAdmin, uidConta, QStringLiteral("ADMINISTRADOR"), funcaoObterPermissoes(kPerfilAdmin),
                       funcaoObterEndereco(uidConta), carimboAcessoConta());
        return;
    }
    if (!p.ambiguos.isEmpty()) {
        registrarLogServidor(textoLoginAmbiguoParaDono(p));
        recusarLogin(res, 200, QStringLiteral("login_ambiguo"), mensagemLoginAmbiguo());
        return;
    }
    if (!p.encontrada) {
        recusarLogin(res, 200, QStringLiteral("usuario_inexistente"), QStringLiteral("Usuário inexistente."));
        return;
    }
    // A thread waits for a hash's turn only briefly; a burst of logins is told to try again.
    const VezSenha vez(kEsperaVezSenhaServidorMs);
    if (!vez.obtida()) {
        falhas.desfazer(endereco, conta);
        res.set_header("Retry-After", "2");
        recusarLogin(res, 429, QStringLiteral("servidor_ocupado"), QStringLiteral("O servidor está ocupado. Tente entrar novamente em instantes."));
        return;
    }
    bool antiga = false;
    if (!conferirSenha(senha, p.senha, &antiga)) {
        recusarLogin(res, 200, QStringLiteral("senha_incorreta"), QStringLiteral("Senha Incorreta!"));
        return;
    }
    falhas.acertou(endereco, conta);
    // The token keeps the stamp of the password as stored once this login is done.
    QString guardada = p.senha;
    if (antiga)
        if (const QString hash = atualizarSenhaPessoa(p.id, senha); !hash.isEmpty()) guardada = hash;
    const QString permissoes = funcaoObterPermissoes(p.id);
    const QString perfil = permissoes.contains(QLatin1String("true")) ? kPerfilFuncionario : kPerfilCliente;
    responderLogin(res, perfil, p.id, p.nome, permissoes, funcaoObterEndereco(p.id), carimboAcesso(carimboSenha(guardada)));
}

namespace {
// The QR code as an SVG drawing: one path of the dark modules, a quiet zone of four.
QString svgQRCode(const MatrizQR& m)
{
    if (m.vazia()) return {};
    const int lado = m.lado + 8;
    QString caminho;
    for (int y = 0; y < m.lado; ++y)
        for (int x = 0; x < m.lado; ++x)
            if (m.escuro(x, y)) caminho += QStringLiteral("M%1 %2h1v1h-1z").arg(x + 4).arg(y + 4);
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 %1 %1\" shape-rendering=\"crispEdges\">"
                          "<rect width=\"%1\" height=\"%1\" fill=\"#fff\"/><path d=\"%2\" fill=\"#000\"/></svg>")
        .arg(lado)
        .arg(caminho);
}
}

void qrCodesComandas(const httplib::Request& req, httplib::Response& res)
{
    const std::optional<DadosToken> quem = exigirLogin(req, res);
    if (!quem) return;
    if (quem->perfil != kPerfilAdmin)
        return responderErro(res, 403, QStringLiteral("acesso_negado"), QStringLiteral("Somente o administrador vê os QR Codes das mesas."));
    QSqlDatabase db = formBanco().Banco();
    if (!db.isOpen()) return responderErro(res, 503, QStringLiteral("banco_indisponivel"), QStringLiteral("Banco de dados não conectado."));
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT \"numero\" FROM \"comandas\" WHERE \"status\" = 1 AND \"empresaid\" = ? ORDER BY \"numero\""));
    q.addBindValue(lerSessao(&TSessaoGlobal::empresaId));
    if (!q.exec()) throw std::runtime_error(q.lastError().text().toStdString());
    // The address the administrator's browser reached the server by is the one the phones use,
    // unless it is this PC's own (127.0.0.1, localhost), which no phone reaches: then the PC's
    // address on the shop's network.
    QString origem = "http://" + QString::fromStdString(req.get_header_value("Host"));
    const QUrl pedida(origem);
    const QHostAddress ip(pedida.host());
    if (pedida.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 || ip.isLoopback())
        origem = enderecoNaRede(pedida.port(80));
    QJsonArray lista;
    while (q.next()) {
        const int numero = q.value(0).toInt();
        if (numero <= 0) continue;
        const QString endereco = enderecoQrComanda(origem, numero);
        if (endereco.isEmpty()) throw std::runtime_error("o segredo dos tokens não pôde ser lido nem criado");
        lista.append(QJsonObject{{"numero", numero}, {"endereco", endereco}, {"svg", svgQRCode(codificarQRCode(endereco))}});
    }
    responderTexto(res, QJsonDocument(lista).toJson(QJsonDocument::Compact), "application/json");
}

namespace {
void recusarToken(httplib::Response& res, const QString& mensagem)
{
    res.status = 401;
    res.set_header("WWW-Authenticate", "Bearer");
    responderErro(res, 401, QStringLiteral("token_invalido"), QString());
    res.body = QJsonDocument(QJsonObject{{"codigo", "token_invalido"}, {"mensagem", mensagem}, {"perfil", kPerfilPublico}})
                   .toJson(QJsonDocument::Compact)
                   .toStdString();
}
}

std::optional<DadosToken> exigirLogin(const httplib::Request& req, httplib::Response& res)
{
    // The token's company is the server's (conferirTokenLogin).
    std::optional<DadosToken> t = conferirTokenLogin(tokenDaRequisicao(req), lerSessao(&TSessaoGlobal::firebaseLocalId));
    if (!t) {
        recusarToken(res, QStringLiteral("Sessão expirada ou inválida. Faça o login novamente."));
        return std::nullopt;
    }
    // A person's token lives as long as the person is active and her password the one it was
    // opened with, read in the one read of her row; the administrator is the account (its
    // password's stamp is the settings file's) and a table's login the table.
    if (t->perfil == kPerfilAdmin) {
        if (t->carimbo != carimboAcessoConta()) {
            recusarToken(res, mensagemSenhaAlterada());
            return std::nullopt;
        }
        t->equipe = true;
    } else if (t->perfil == kPerfilFuncionario || t->perfil == kPerfilCliente) {
        QString erro;
        bool equipe = false;
        switch (conferirAcessoPessoa(t->pessoa, t->carimbo, &equipe, &erro)) {
        case AcessoPessoa::Falhou:
            registrarErroServidor("Situação da pessoa " + t->pessoa + ": " + erro);
            responderErro(res, 503, QStringLiteral("banco_indisponivel"), QStringLiteral("Não foi possível conferir o seu login agora. Tente novamente."));
            return std::nullopt;
        case AcessoPessoa::Inativa:
            recusarToken(res, mensagemAcessoEncerrado());
            return std::nullopt;
        case AcessoPessoa::SenhaTrocada:
            recusarToken(res, mensagemSenhaAlterada());
            return std::nullopt;
        case AcessoPessoa::Valido:
            break;
        }
        // Staff by the rights held now, not the profile the login found.
        t->equipe = t->perfil == kPerfilFuncionario && equipe;
    }
    bool valido = true;
    const QString perfil = parametro(req, "perfil", TipoParametro::Palavra, &valido);
    const QString pid = parametro(req, "pid", TipoParametro::Id, &valido);
    if (!valido) {
        responderErro(res, 400, QStringLiteral("requisicao_invalida"), QStringLiteral("Perfil ou pessoa inválidos na requisição."));
        return std::nullopt;
    }
    if ((!perfil.isEmpty() && perfil != t->perfil) || (!pid.isEmpty() && pid != t->pessoa)) {
        responderErro(res, 403, QStringLiteral("acesso_negado"), QStringLiteral("Este login não permite esta consulta."));
        return std::nullopt;
    }
    return t;
}
