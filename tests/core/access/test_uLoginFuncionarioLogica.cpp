/*
 * Checks the employee login against an embedded database with a pessoas table and a local INI
 * file. The fixture inserts one active person; a test then calls efetuarLoginFuncionario with a
 * login, a password and the remember tick, and compares the returned result with the session, the
 * stored password and the INI keys. Warnings are announced through msgs->esperar before the call
 * that raises them. SessaoGlobal and the INI file are shared with the code under test, so fields
 * are given known values before the call whose effect on them is checked.
 */
#include "core/access/uLoginFuncionarioLogica.h"

#include "core/data/funcaoCarimbo.h"
#include "core/settings/funcaoConfigINI.h"
#include "core/access/funcaoSenha.h"
#include "core/settings/uCriptografia.h"
#include "core/session/uVariaveisGlobais.h"
#include "support/tabelasDeTeste.h"
#include "support/fixtures.h"

#include <QFile>
#include <QSqlQuery>

namespace {
using R = ResultadoLoginFuncionario;
using Tipo = MensagensRoteirizadas::Tipo;
// Stored as FirebaseLocalUID; an administrator login is expected to put this value in usuarioId,
// where an employee login puts the id of the pessoas row.
const QString kUid = QStringLiteral("0123456789abcdef0123456789abcdef");
const QString kEmailConta = QStringLiteral("dona@loja.com.br");
const QString kSecao = QStringLiteral("Quorvel");
const QString kIni = QStringLiteral("config-local.ini");

// The default text tells a missing key from one stored empty, so a comparison with "" proves that
// the key was written and left blank.
QString ini(const QString& chave) { return lerINIString(kSecao, chave, kIni, QStringLiteral("<ausente>")); }

// Stores the password exactly as given, so the caller decides whether the file holds it encrypted
// or in the clear.
void guardarConta(const QString& senhaGuardada)
{
    gravarINIString(kSecao, "Firebaseemail", kEmailConta, kIni);
    gravarINIString(kSecao, "FirebaseLocalUID", kUid, kIni);
    gravarINIString(kSecao, "SenhaAdministrador", senhaGuardada, kIni);
}
}

// Gives a test one active person, João, and a session that already has a cash box and a property
// chosen.
class LoginFuncionario : public BancoEmbutidoFixture
{
protected:
    void SetUp() override
    {
        BancoEmbutidoFixture::SetUp();
        // Has to come before gerarHashSenha below, so that the hashes made for the test rows are
        // cheap to compute. TearDown turns it off again, because the setting would otherwise
        // outlive the test.
        usarCustoMinimoSenhaEmTestes(true);
        criarTabelasTeste(banco(), {QStringLiteral("pessoas")});
        // Filled in advance so that a successful login can be seen clearing these fields and a
        // failed one leaving them alone.
        SessaoGlobal.caixaId = "caixa1";
        SessaoGlobal.imovelId = "imovel1";
        SessaoGlobal.imovelNome = "SÍTIO";
        // Hashed from "Abc123" while the tests type "aBC123" or "abc123", so a match shows that
        // letter case is ignored.
        joao = pessoa("JOÃO", "12345678909", "joao@loja.com", gerarHashSenha("Abc123"), 1);
    }
    void TearDown() override
    {
        usarCustoMinimoSenhaEmTestes(false);
        BancoEmbutidoFixture::TearDown();
    }
    // Inserts a person and returns the new id. Status 1 lets the person log in; with status 0 the
    // login answers as if the person were not registered.
    QString pessoa(const QString& nome, const QString& docfin, const QString& email, const QString& senha, int status)
    {
        QString erro;
        const QString id = inserirLinha(banco(), "pessoas",
                                        {{"nome", nome}, {"docfin", docfin}, {"email", email}, {"senha", senha}, {"status", status}},
                                        &erro);
        // An EXPECT and not an ASSERT, because ASSERT macros need a function that returns void.
        EXPECT_FALSE(id.isEmpty()) << erro.toStdString();
        return id;
    }
    // Reads the row directly and not through the login code. The out parameter is written only
    // when the row is found, so a caller should start it with a value the column would not hold.
    QString senhaDe(const QString& id, int* sincronizado = nullptr)
    {
        QSqlQuery q(banco());
        q.prepare("SELECT \"senha\", \"sincronizado\" FROM \"pessoas\" WHERE \"id\" = ?");
        q.addBindValue(id);
        // This text equals no stored password, so a missing row shows up as a failed comparison in
        // the caller.
        if (!q.exec() || !q.next()) return "<sem linha>";
        if (sincronizado) *sincronizado = q.value(1).toInt();
        return q.value(0).toString();
    }
    QString joao;
};

// By CPF (typed with its punctuation), by e-mail in any case, and with the password in
// another case or with blanks around it.
TEST_F(LoginFuncionario, EntraPorCpfOuEmail)
{
    // Four spellings of the same person: the punctuation is dropped to give 12345678909, and the
    // blanks and capitals around the e-mail do not count.
    const char* logins[] = {"123.456.789-09", "12345678909", " JOAO@LOJA.COM ", "joao@loja.com"};
    for (const char* login : logins) {
        // The id is emptied and the box refilled in each round, so the checks below cannot pass on
        // what the round before left.
        SessaoGlobal.usuarioId.clear();
        SessaoGlobal.caixaId = "caixa1";
        EXPECT_EQ(efetuarLoginFuncionario(login, "  aBC123 ", false), R::Funcionario) << login;
        EXPECT_EQ(SessaoGlobal.usuarioId, joao);
        EXPECT_EQ(SessaoGlobal.usuarioNome, "JOÃO");
        EXPECT_TRUE(SessaoGlobal.caixaId.isEmpty());
        EXPECT_TRUE(SessaoGlobal.imovelId.isEmpty());
        EXPECT_TRUE(SessaoGlobal.imovelNome.isEmpty());
    }
    // An e-mail containing digits is looked up by those digits and by the e-mail.
    const QString ana = pessoa("ANA", "98765432100", "ana2024@loja.com", gerarHashSenha("x"), 1);
    // The digits of this login are 2024, which is nobody's docfin here, so the row has to be found
    // by the e-mail.
    EXPECT_EQ(efetuarLoginFuncionario("ana2024@loja.com", "x", false), R::Funcionario);
    EXPECT_EQ(SessaoGlobal.usuarioId, ana);
    // A login longer than any column is simply not registered.
    msgs->esperar(Tipo::Avisar, "não está cadastrado!");
    // 300 digits plus "@x.com" make 306 characters; the expected result is an unknown login and
    // not a database error.
    EXPECT_EQ(efetuarLoginFuncionario(QString(300, u'9') + "@x.com", "x", false), R::NaoCadastrado);
}

// A failed attempt keeps the employee who is working logged in.
TEST_F(LoginFuncionario, FalhasNaoDeslogamQuemTrabalha)
{
    // The password is right and the row exists, yet status 0 gives the same answer as an unknown
    // login, both by e-mail and by CPF below.
    pessoa("INATIVO", "11111111111", "inativo@loja.com", gerarHashSenha("abc123"), 0);
    // Stands for an employee already at work; six failed attempts follow, and these values must
    // come through them unchanged.
    SessaoGlobal.usuarioId = "quemtrabalha";
    SessaoGlobal.usuarioNome = "MARIA";

    msgs->esperar(Tipo::Avisar, "Sua senha está incorreta!");
    EXPECT_EQ(efetuarLoginFuncionario("joao@loja.com", "abc124", false), R::SenhaIncorreta);
    msgs->esperar(Tipo::Avisar, "O Email ou CPF inativo@loja.com não está cadastrado!");
    EXPECT_EQ(efetuarLoginFuncionario("inativo@loja.com", "abc123", false), R::NaoCadastrado);
    msgs->esperar(Tipo::Avisar, "O Email ou CPF 11111111111 não está cadastrado!");
    EXPECT_EQ(efetuarLoginFuncionario("11111111111", "abc123", false), R::NaoCadastrado);
    msgs->esperar(Tipo::Avisar, "Informe o CPF ou E-mail...");
    EXPECT_EQ(efetuarLoginFuncionario("", "abc123", false), R::LoginVazio);
    msgs->esperar(Tipo::Avisar, "Informe o CPF ou E-mail...");
    // Three blanks count as an empty login, so the answer is the same as for "".
    EXPECT_EQ(efetuarLoginFuncionario("   ", "abc123", false), R::LoginVazio);
    msgs->esperar(Tipo::Avisar, "Informe a senha...");
    EXPECT_EQ(efetuarLoginFuncionario("joao@loja.com", "", false), R::SenhaVazia);

    EXPECT_EQ(SessaoGlobal.usuarioId, "quemtrabalha");
    EXPECT_EQ(SessaoGlobal.usuarioNome, "MARIA");
    EXPECT_EQ(SessaoGlobal.caixaId, "caixa1");
}

// A password kept in the clear is accepted once and replaced by its hash, marked for upload;
// a person without a password never logs in.
TEST_F(LoginFuncionario, SenhaAntigaViraHash)
{
    const QString plana = pessoa("PLANA", "22222222222", "plana@loja.com", "Segredo", 1);
    QSqlQuery q(banco());
    // Marks the rows as already synchronised, so that the 0 read later can only come from the
    // login that replaced the password.
    ASSERT_TRUE(q.exec("UPDATE \"pessoas\" SET \"sincronizado\" = 1"));
    // Typed in capitals against "Segredo" in the table: the comparison with a plain password
    // ignores case as well.
    ASSERT_EQ(efetuarLoginFuncionario("plana@loja.com", "SEGREDO", false), R::Funcionario);
    int sincronizado = -1;
    const QString guardada = senhaDe(plana, &sincronizado);
    EXPECT_TRUE(ehHashSenha(guardada)) << guardada.toStdString();
    // The hash now answers to the lower-case spelling, although the text stored was "Segredo" and
    // the text typed was "SEGREDO".
    EXPECT_TRUE(conferirSenha("segredo", guardada));
    EXPECT_EQ(sincronizado, 0);
    // This second login is checked against the hash and must leave the stored text exactly as the
    // first one wrote it.
    EXPECT_EQ(efetuarLoginFuncionario("plana@loja.com", "segredo", false), R::Funcionario);
    EXPECT_EQ(senhaDe(plana), guardada);

    pessoa("SEM SENHA", "44444444444", "semsenha@loja.com", "", 1);
    msgs->esperar(Tipo::Avisar, "Sua senha está incorreta!");
    // Blanks around a password are ignored, so this one shrinks to the same empty text as the
    // stored one. The two must still not match, and the answer is a wrong password, not the
    // SenhaVazia given for "".
    EXPECT_EQ(efetuarLoginFuncionario("semsenha@loja.com", "   ", false), R::SenhaIncorreta);
}

// Follows the three INI keys of the remembered login through a ticked login, a failed one, an
// unticked one and a password planted in the clear.
TEST_F(LoginFuncionario, LembrarOuEsquecerLogin)
{
    ASSERT_EQ(efetuarLoginFuncionario("joao@loja.com", "abc123", true), R::Funcionario);
    EXPECT_EQ(ini("checkLembrarLogin"), "true");
    EXPECT_EQ(ini("edLogin"), "joao@loja.com");
    // The stored text must differ from the password and still decrypt back to it.
    EXPECT_NE(ini("edSenha"), "abc123");
    EXPECT_EQ(descriptografar(ini("edSenha")), "abc123");
    // Searches the raw bytes of the file, so the password would also be found under another key or
    // section.
    QFile f(caminho(kIni));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_FALSE(f.readAll().contains("abc123"));
    f.close();
    LoginLembrado l = lerLoginLembrado();
    EXPECT_TRUE(l.lembrar);
    EXPECT_EQ(l.login, "joao@loja.com");
    EXPECT_EQ(l.senha, "abc123");

    // A failed attempt erases the remembered login.
    msgs->esperar(Tipo::Avisar, "Sua senha está incorreta!");
    // The tick is on here, yet the failure blanks the login and password stored by the success
    // above.
    EXPECT_EQ(efetuarLoginFuncionario("joao@loja.com", "errada", true), R::SenhaIncorreta);
    EXPECT_EQ(ini("checkLembrarLogin"), "false");
    EXPECT_EQ(ini("edLogin"), "");
    EXPECT_EQ(ini("edSenha"), "");

    // Unticked: a successful login stores nothing.
    EXPECT_EQ(efetuarLoginFuncionario("joao@loja.com", "abc123", false), R::Funcionario);
    EXPECT_EQ(ini("checkLembrarLogin"), "false");
    EXPECT_EQ(ini("edSenha"), "");
    l = lerLoginLembrado();
    EXPECT_FALSE(l.lembrar);
    EXPECT_TRUE(l.login.isEmpty() && l.senha.isEmpty());

    // A remembered password found in the clear is neither used nor kept.
    gravarINIString(kSecao, "edSenha", "abc123", kIni);
    // The read itself blanks the stored key, which is why the INI is inspected after the call.
    EXPECT_TRUE(lerLoginLembrado().senha.isEmpty());
    EXPECT_EQ(ini("edSenha"), "");
}

// The account owner logs in with the e-mail and password kept on this computer, not with a row of
// pessoas.
TEST_F(LoginFuncionario, AdministradorDaConta)
{
    guardarConta(criptografar("Conta#Forte"));
    SessaoGlobal.firebaseEmail = kEmailConta;

    // Wrong password with the account's e-mail: told as a wrong password.
    msgs->esperar(Tipo::Avisar, "Sua senha está incorreta!");
    // Only the case differs from "Conta#Forte": unlike an employee's password, the account
    // password is case sensitive.
    EXPECT_EQ(efetuarLoginFuncionario(kEmailConta, "conta#forte", false), R::SenhaContaIncorreta);
    EXPECT_TRUE(SessaoGlobal.usuarioId.isEmpty());

    // The right one logs in without the database.
    formBanco().desconectar();
    // The leading blank is ignored, and edLogin below holds the e-mail without it. Success with
    // the database disconnected shows that this path does not depend on a query.
    EXPECT_EQ(efetuarLoginFuncionario(" " + kEmailConta, "Conta#Forte", true), R::Administrador);
    EXPECT_EQ(SessaoGlobal.usuarioId, kUid);
    EXPECT_EQ(SessaoGlobal.usuarioNome, "Administrador");
    EXPECT_TRUE(SessaoGlobal.caixaId.isEmpty());
    EXPECT_EQ(ini("edLogin"), kEmailConta);
}

// The account password must be stored encrypted; a plain one is no offline proof, and the
// account e-mail then goes to the cloud login.
TEST_F(LoginFuncionario, SenhaDaContaEmClaroNaoVale)
{
    guardarConta("Conta#Forte");
    // LoginNuvem hands the decision to the caller: no user is set in the session yet and, although
    // the tick is on, no password is remembered.
    EXPECT_EQ(efetuarLoginFuncionario(kEmailConta, "Conta#Forte", true), R::LoginNuvem);
    EXPECT_TRUE(SessaoGlobal.usuarioId.isEmpty());
    EXPECT_EQ(ini("edSenha"), "");
}

// A database error says nothing about the password, so unlike a refused login it must keep the
// remembered login.
TEST_F(LoginFuncionario, ErroDeBancoNaoMudaNada)
{
    SessaoGlobal.usuarioId = "quemtrabalha";
    gravarINIString(kSecao, "edLogin", "lembrado", kIni);
    QSqlQuery q(banco());
    // Without the table the query fails while the connection stays open, which leads to ErroBanco.
    ASSERT_TRUE(q.exec("DROP TABLE \"pessoas\""));
    msgs->esperar(Tipo::Erro, "Não foi possível consultar o cadastro de pessoas.");
    EXPECT_EQ(efetuarLoginFuncionario("joao@loja.com", "abc123", true), R::ErroBanco);
    EXPECT_EQ(SessaoGlobal.usuarioId, "quemtrabalha");
    EXPECT_EQ(ini("edLogin"), "lembrado");
}
