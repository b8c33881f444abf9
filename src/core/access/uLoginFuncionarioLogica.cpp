#include "core/access/uLoginFuncionarioLogica.h"

#include "core/text/formato/formatoRegional.h"
#include "core/data/funcaoCarimbo.h"
#include "core/settings/funcaoConfigINI.h"
#include "core/funcaoLog.h"
#include "core/access/funcaoSenha.h"
#include "core/text/funcaoSoNumeros.h"
#include "core/mensagens.h"
#include "core/session/notificacaoSessao.h"
#include "core/data/conexao/uBanco.h"
#include "core/data/conexao/bancoConcorrente.h"
#include "core/settings/uCriptografia.h"
#include "core/session/uVariaveisGlobais.h"

#include <QFile>
#include <QMutex>
#include <QSqlError>
#include <QSqlQuery>

#include <sodium.h>

#include <cstdlib>

#include <sys/stat.h>

namespace {
const QString kArquivo = kArquivoConfigLocal;
const QString kSecao = QString::fromLatin1(kSecaoLoginFuncionario);

// Longest typed login looked up; nothing stored is longer, and Firebird refuses a bound value
// longer than the parameter it compares with.
constexpr qsizetype kTamanhoMaximoLogin = 1000;

// The plain value of a setting that must be stored encrypted; empty when it is not (a value
// in the clear is never trusted as a secret).
QString segredoCifrado(const QString& armazenado)
{
    if (armazenado.isEmpty()) return QString();
    const QString claro = descriptografar(armazenado);
    return claro == armazenado ? QString() : claro;
}

bool iguaisTempoConstante(const QString& a, const QString& b)
{
    const QByteArray x = a.toUtf8(), y = b.toUtf8();
    return x.size() == y.size() && sodium_memcmp(x.constData(), y.constData(), size_t(x.size())) == 0;
}

void lembrarLogin(bool lembrar, const QString& login, const QString& senha)
{
    gravarINIString(kSecao, QStringLiteral("checkLembrarLogin"), lembrar ? QStringLiteral("true") : QStringLiteral("false"), kArquivo);
    gravarINIString(kSecao, QStringLiteral("edLogin"), lembrar ? login : QString(), kArquivo);
    gravarINIString(kSecao, QStringLiteral("edSenha"), lembrar ? criptografar(senha) : QString(), kArquivo);
}

void avisarRelogioDivergente()
{
    const std::optional<qint64> d = diferencaRelogioServidorMs();
    if (!d) return;
    const QString mensagem = mensagemRelogioDivergente(*d);
    if (!mensagem.isEmpty()) mensagens().avisar(mensagem);
}

// senhaGravada: the password's form stored for the person now (empty for the administrator),
// which her session is tied to.
void entrar(const QString& id, const QString& nome, const QString& senhaGravada = QString())
{
    bool tinhaImovel = false;
    {
        QMutexLocker l(&travaSessao());
        SessaoGlobal.usuarioId = id;
        SessaoGlobal.usuarioNome = nome;
        SessaoGlobal.usuarioSenha = senhaGravada;
        // A login always starts without a working cash register or a selected property; the
        // screens that need one ask for it again.
        SessaoGlobal.caixaId.clear();
        tinhaImovel = !SessaoGlobal.imovelId.isEmpty();
        SessaoGlobal.imovelId.clear();
        SessaoGlobal.imovelNome.clear();
    }
    // The administrator's diagnostics are not an employee's.
    if (!ehAdministrador(id)) encerrarModoSuporte();
    // Told outside the session's lock: the windows read the session in their slots.
    notificacaoSessao().avisarUsuarioTrocado(id);
    if (tinhaImovel) notificacaoSessao().avisarImovelTrocado(QString());
    avisarRelogioDivergente();
}

}

bool buscarPessoaLogin(const QString& login, PessoaDoLogin& p, QString* erro, bool comTelefone)
{
    p = PessoaDoLogin();
    QSqlDatabase db = formBanco().Banco();
    if (!db.isOpen()) {
        *erro = formBanco().ultimoErro();
        return false;
    }
    // An e-mail is the same address in any case, typed or stored.
    const QString email = localeBR().toLower(login.trimmed());
    const QString digitos = soNumeros(login);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    QStringList condicoes{QStringLiteral("LOWER(\"email\") = CAST(? AS VARCHAR(1000))")};
    QVariantList valores{email};
    if (!digitos.isEmpty()) {
        condicoes << QStringLiteral("\"docfin\" = CAST(? AS VARCHAR(1000))");
        valores << digitos;
        if (comTelefone) {
            condicoes << QStringLiteral("\"fone1\" = CAST(? AS VARCHAR(1000))");
            valores << digitos;
        }
    }
    // A few rows are enough to tell one person from several.
    const QString sql = "SELECT FIRST 5 \"id\", \"nome\", \"senha\" FROM \"pessoas\" WHERE \"status\" = 1 AND ("
                        + condicoes.join(QStringLiteral(" OR ")) + ") ORDER BY \"id\"";
    if (!q.prepare(sql)) {
        *erro = q.lastError().text();
        return false;
    }
    for (const QVariant& v : valores) q.addBindValue(v);
    if (!q.exec()) {
        *erro = q.lastError().text();
        return false;
    }
    QStringList ids;
    while (q.next()) {
        ids << q.value(0).toString();
        if (ids.size() > 1) continue;
        p.id = q.value(0).toString();
        p.nome = q.value(1).toString();
        p.senha = q.value(2).toString();
    }
    if (ids.size() > 1) {
        p.id.clear();
        p.nome.clear();
        p.senha.clear();
        p.ambiguos = ids;
        return true;
    }
    p.encontrada = ids.size() == 1;
    return true;
}

QString mensagemLoginAmbiguo()
{
    return QStringLiteral("Este login pertence a mais de um cadastro ativo e por isso não pode entrar. Peça ao administrador "
                          "do sistema para deixar o CPF/CNPJ, o telefone e o e-mail de cada cadastro somente dele.");
}

QString textoLoginAmbiguoParaDono(const PessoaDoLogin& p)
{
    return "Login recusado: " + QString::number(p.ambiguos.size())
           + " cadastros ativos de pessoas respondem ao mesmo login (ids " + p.ambiguos.join(QStringLiteral(", "))
           + "). Corrija o CPF/CNPJ, o telefone ou o e-mail repetido para que cada um volte a entrar.";
}

QString carimboSenhaConta()
{
    static QMutex trava;
    static QByteArray arquivo;
    static struct stat visto{};
    static QString carimbo;
    // Read again only when the file is another one or was written since (inode, size and the
    // time to the nanosecond): the servers ask at every request of the administrator.
    const QByteArray caminho = QFile::encodeName(caminhoArquivoINI(kArquivo));
    struct stat agora{};
    const bool existe = ::stat(caminho.constData(), &agora) == 0;
    QMutexLocker l(&trava);
    if (existe && caminho == arquivo && agora.st_ino == visto.st_ino && agora.st_size == visto.st_size
        && agora.st_mtim.tv_sec == visto.st_mtim.tv_sec && agora.st_mtim.tv_nsec == visto.st_mtim.tv_nsec)
        return carimbo;
    carimbo = carimboSenha(segredoCifrado(ArquivoINI(kArquivo).lerString(kSecao, QStringLiteral("SenhaAdministrador"), QString())));
    arquivo = existe ? caminho : QByteArray();
    visto = agora;
    return carimbo;
}

bool ehLoginDaConta(const QString& login)
{
    const QString emailConta = ArquivoINI(kArquivo).lerString(kSecao, QStringLiteral("Firebaseemail"), QString()).trimmed();
    return !emailConta.isEmpty() && localeBR().toLower(login.trimmed()) == localeBR().toLower(emailConta);
}

QString conferirSenhaConta(const QString& login, const QString& senha)
{
    ArquivoINI ini(kArquivo);
    const QString emailConta = ini.lerString(kSecao, QStringLiteral("Firebaseemail"), QString()).trimmed();
    const QString uid = idAdministrador(ini.lerString(kSecao, QStringLiteral("FirebaseLocalUID"), QString()));
    const QString senhaConta = segredoCifrado(ini.lerString(kSecao, QStringLiteral("SenhaAdministrador"), QString()));
    if (emailConta.isEmpty() || uid.isEmpty() || senhaConta.isEmpty()) return {};
    if (localeBR().toLower(login.trimmed()) != localeBR().toLower(emailConta)) return {};
    return iguaisTempoConstante(senha, senhaConta) ? uid : QString();
}

// The password was right but stored in an older form: from now on only its hash is kept.
// A failure here does not stop the login; the next login tries again.
QString atualizarSenhaPessoa(const QString& pessoaId, const QString& senha)
{
    const QString hash = gerarHashSenha(senha);
    QString erro = QStringLiteral("hash não gerado");
    if (!hash.isEmpty()
        && atualizarLinha(formBanco().Banco(), QStringLiteral("pessoas"), pessoaId, {{QStringLiteral("senha"), hash}}, &erro))
        return hash;
    if (SessaoGlobal.modoProducao.load() != 1)
        gravarLog("Senha de acesso não convertida para o formato protegido (pessoa " + pessoaId + "): " + erro,
                  QStringLiteral("erro_senha_funcionario"), QStringLiteral("\\"));
    return QString();
}

LoginLembrado lerLoginLembrado()
{
    LoginLembrado r;
    ArquivoINI ini(kArquivo);
    r.lembrar = ini.lerString(kSecao, QStringLiteral("checkLembrarLogin"), QStringLiteral("true")) == QLatin1String("true");
    r.login = ini.lerString(kSecao, QStringLiteral("edLogin"), QString());
    const QString armazenada = ini.lerString(kSecao, QStringLiteral("edSenha"), QString());
    r.senha = segredoCifrado(armazenada);
    if (!armazenada.isEmpty() && descriptografar(armazenada) == armazenada)
        gravarINIString(kSecao, QStringLiteral("edSenha"), QString(), kArquivo); // found in the clear
    return r;
}

QString mensagemRelogioDivergente(qint64 servidorMenosEstacaoMs)
{
    if (std::llabs(servidorMenosEstacaoMs) <= kDiferencaRelogioAvisoMs) return {};
    const qint64 segundos = std::llabs(servidorMenosEstacaoMs) / 1000;
    return QStringLiteral("Atenção: o relógio deste computador está %1 segundos %2 em relação ao servidor do banco de "
                          "dados.\n\nAcerte a data e a hora deste computador: os lançamentos e o estoque usam a hora "
                          "do servidor.")
        .arg(segundos)
        .arg(servidorMenosEstacaoMs > 0 ? QStringLiteral("atrasado") : QStringLiteral("adiantado"));
}

ResultadoLoginFuncionario efetuarLoginFuncionario(const QString& loginDigitado, const QString& senha, bool lembrar)
{
    using R = ResultadoLoginFuncionario;
    if (loginDigitado.trimmed().isEmpty()) { // blanks alone would match people without an e-mail
        mensagens().avisar(QStringLiteral("Informe o CPF ou E-mail..."));
        return R::LoginVazio;
    }
    if (senha.isEmpty()) {
        mensagens().avisar(QStringLiteral("Informe a senha..."));
        return R::SenhaVazia;
    }
    const QString login = loginDigitado.trimmed();

    {
        const QString uid = conferirSenhaConta(login, senha);
        if (!uid.isEmpty()) {
            entrar(uid, QStringLiteral("Administrador"));
            lembrarLogin(lembrar, login, senha);
            return R::Administrador;
        }
    }

    PessoaDoLogin p;
    QString erro;
    if (login.size() <= kTamanhoMaximoLogin && !buscarPessoaLogin(login, p, &erro)) {
        mensagens().erro(comDetalheTecnico(QStringLiteral("Não foi possível consultar o cadastro de pessoas."), erro));
        return R::ErroBanco;
    }

    R r;
    if (!p.ambiguos.isEmpty()) {
        // Nobody is picked among them; whoever reads the message takes it to the owner.
        gravarLog(textoLoginAmbiguoParaDono(p), QStringLiteral("login_ambiguo"), QStringLiteral("\\"));
        mensagens().avisar(comDetalheTecnico(mensagemLoginAmbiguo(), textoLoginAmbiguoParaDono(p)));
        r = R::LoginAmbiguo;
    } else if (!p.encontrada) {
        if (localeBR().toLower(login) == lerSessao(&TSessaoGlobal::firebaseEmail)) {
            mensagens().avisar(QStringLiteral("Sua senha está incorreta!"));
            r = R::SenhaContaIncorreta;
        } else if (login == lerINIString(kSecao, QStringLiteral("Firebaseemail"), kArquivo, QString())) {
            r = R::LoginNuvem;
        } else {
            mensagens().avisar("O Email ou CPF " + login + " não está cadastrado!");
            r = R::NaoCadastrado;
        }
    } else {
        bool antiga = false;
        if (conferirSenha(senha, p.senha, &antiga)) {
            QString gravada = p.senha;
            if (antiga) {
                const QString hash = atualizarSenhaPessoa(p.id, senha);
                if (!hash.isEmpty()) gravada = hash;
            }
            entrar(p.id, p.nome, gravada);
            r = R::Funcionario;
        } else {
            mensagens().avisar(QStringLiteral("Sua senha está incorreta!"));
            r = R::SenhaIncorreta;
        }
    }
    lembrarLogin(lembrar && loginEfetuado(r), login, senha);
    return r;
}
