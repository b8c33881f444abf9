// What a login opens ends when it should, at every door: a Zambrel token, a Velmora session and
// the desktop's login, each against the same changes made by another connection (the person set
// inactive, her password changed, the account's password changed), and a login that two active
// people answer to opens for neither. One table per rule: a door is a row.
#include "core/access/uLoginFuncionarioLogica.h"
#include "core/data/conexao/funcaoExecutarSQL.h"
#include "pedidoFixture.h"
#include "servers/comum/logServidor.h"
#include "velmora/velmoraFixture.h"

#include <functional>

namespace {
const std::string kPaginaLogin = "<h1>Comandas Móvel</h1>";
}

class AcessoQueTermina : public PedidoFixture
{
protected:
    void SetUp() override
    {
        PedidoFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(copiarPastaDoBuild(QStringLiteral(QV_PASTA_BINARIOS) + "/movel", caminho("movel/")));
        velmora = std::make_unique<ServidorVelmora>();
        velmora->carregarArquivos();
        QString erro;
        ASSERT_TRUE(velmora->escutar("127.0.0.1", 0, &erro)) << erro.toStdString();
        definirSaidaLogServidor([this](const QString& l) {
            std::lock_guard t(m_travaLog);
            m_log << l;
        });
    }
    void TearDown() override
    {
        definirSaidaLogServidor({});
        velmora.reset();
        PedidoFixture::TearDown();
    }
    std::unique_ptr<Telefone> telefone() { return std::make_unique<Telefone>(velmora->porta()); }
    bool zambrelAtende(const QString& token)
    {
        auto r = get("/tbl_comandas", token);
        return r && r->status == 200;
    }
    static bool velmoraAtende(Telefone& t) { return !contem(t.corpo("/"), kPaginaLogin); }
    void senhaDe(const QString& id, const QString& senha)
    {
        executarSQL(banco(), "UPDATE \"pessoas\" SET \"senha\" = ? WHERE \"id\" = ?", {gerarHashSenha(senha), id});
    }
    void situacao(const QString& id, int status) { executarSQL(banco(), "UPDATE \"pessoas\" SET \"status\" = ? WHERE \"id\" = ?", {status, id}); }
    bool logou(const QString& trecho)
    {
        std::lock_guard t(m_travaLog);
        return std::any_of(m_log.cbegin(), m_log.cend(), [&](const QString& l) { return l.contains(trecho); });
    }

    std::unique_ptr<ServidorVelmora> velmora;
    std::mutex m_travaLog;
    QStringList m_log;
};

// Each door's login, opened before another connection changes what it was opened by, is refused
// at its next use; a new login with what now holds opens again.
TEST_F(AcessoQueTermina, ALoginEndsWithItsPersonAndItsPassword)
{
    // A door: how it logs in (with the password given) and whether it still answers.
    struct Porta
    {
        const char* nome;
        std::function<void(const QString& senha)> entrar;
        std::function<bool()> atende;
    };
    struct Mudanca
    {
        const char* nome;
        std::function<void()> aplicar;
        QString senhaDepois; // what logs in again afterwards; empty: nothing (the person is out)
        std::function<void()> desfazer;
    };
    const QString caixaId = pessoa("CARLA CAIXA", "carla@loja.com", "caixa1");
    ASSERT_TRUE(gravarPermissao(caixaId, "Enviar Pedido do Móvel", true));
    QString token;
    std::unique_ptr<Telefone> fone;
    const Porta daPessoa[] = {
        {"Zambrel token", [&](const QString& s) { token = tokenDe("carla@loja.com", s); }, [&] { return zambrelAtende(token); }},
        {"Velmora session",
         [&](const QString& s) {
             fone = telefone();
             EXPECT_TRUE(fone->entrar("carla@loja.com", s.toStdString()));
         },
         [&] { return velmoraAtende(*fone); }},
    };
    const Mudanca mudancas[] = {
        {"her password changed", [&] { senhaDe(caixaId, "nova#1"); }, "nova#1", [&] { senhaDe(caixaId, "caixa1"); }},
        {"her password set again to the same", [&] { senhaDe(caixaId, "caixa1"); }, "caixa1", [] {}},
        {"set inactive", [&] { situacao(caixaId, 0); }, {}, [&] { situacao(caixaId, 1); }},
    };
    for (const Porta& p : daPessoa)
        for (const Mudanca& m : mudancas) {
            SCOPED_TRACE(std::string(p.nome) + ", " + m.nome);
            p.entrar("caixa1");
            EXPECT_TRUE(p.atende());
            m.aplicar();
            EXPECT_FALSE(p.atende());
            if (!m.senhaDepois.isEmpty()) {
                p.entrar(m.senhaDepois);
                EXPECT_TRUE(p.atende());
            }
            m.desfazer();
        }

    // The administrator is the account: its password in the settings file is what its logins
    // were opened by.
    const Porta doAdministrador[] = {
        {"Zambrel token", [&](const QString& s) { token = tokenDe(kEmailConta, s); }, [&] { return zambrelAtende(token); }},
        {"Velmora session",
         [&](const QString& s) {
             fone = telefone();
             EXPECT_TRUE(fone->entrar(kEmailConta.toStdString(), s.toStdString()));
         },
         [&] { return velmoraAtende(*fone); }},
    };
    const auto senhaDaConta = [](const QString& s) { gravarINIString("Quorvel", "SenhaAdministrador", criptografar(s), kArquivoConfigLocal); };
    for (const Porta& p : doAdministrador) {
        SCOPED_TRACE(std::string("administrator, ") + p.nome);
        p.entrar("Conta#Forte");
        EXPECT_TRUE(p.atende());
        senhaDaConta("Conta#Nova");
        EXPECT_FALSE(p.atende());
        p.entrar("Conta#Nova");
        EXPECT_TRUE(p.atende());
        senhaDaConta("Conta#Forte");
    }
}

// Two active people answer to one login (an import or a register that did not keep the rule
// wrote them): no door picks one of them, whichever password is typed, and the servers tell the
// owner which rows to mend. Once the rows are mended each logs in again.
TEST_F(AcessoQueTermina, ALoginTwoPeopleAnswerToOpensForNeither)
{
    const QString gilId = pessoa("GIL GARCOM", "gil@loja.com", "gil1", "12345678909");
    const QString outraId = pessoa("OUTRA PESSOA", "GIL@loja.com", "outra1");
    const QString foneId = pessoa("TERCEIRA PESSOA", "terceira@loja.com", "terc1", {}, "12345678909");
    for (const QString& id : {gilId, outraId, foneId}) ASSERT_TRUE(gravarPermissao(id, "Enviar Pedido do Móvel", true));
    struct Porta
    {
        const char* nome;
        std::function<bool(const QString& login, const QString& senha)> entra;
    };
    const Porta portas[] = {
        {"Zambrel", [&](const QString& l, const QString& s) { return login(l, s).value("codigo").toString() == "login_efetuado"; }},
        {"Velmora", [&](const QString& l, const QString& s) { return telefone()->entrar(l.toStdString(), s.toStdString()); }},
        {"desktop",
         [&](const QString& l, const QString& s) {
             msgs->tolerarTudo();
             return loginEfetuado(efetuarLoginFuncionario(l, s, false));
         }},
    };
    struct Caso
    {
        const char* login;
        QStringList senhas;
        bool zambrelSo; // the phone is a login of the order-tab app only
    };
    const Caso casos[] = {
        {"gil@loja.com", {"gil1", "outra1"}, false},
        {"123.456.789-09", {"gil1", "terc1"}, true},
    };
    for (const Porta& p : portas)
        for (const Caso& c : casos)
            for (const QString& senha : c.senhas) {
                SCOPED_TRACE(std::string(p.nome) + ", " + c.login + " / " + senha.toStdString());
                const bool entra = p.entra(c.login, senha);
                // The desktop and the waiters' pages do not look a CPF up among the phones.
                if (c.zambrelSo && std::string(p.nome) != "Zambrel") EXPECT_EQ(entra, senha == "gil1");
                else EXPECT_FALSE(entra);
            }
    EXPECT_TRUE(logou(gilId) && logou(outraId)) << m_log.join('\n').toStdString();
    EXPECT_TRUE(msgs->houve("mais de um cadastro"));

    executarSQL(banco(), "UPDATE \"pessoas\" SET \"email\" = 'outra@loja.com' WHERE \"id\" = ?", {outraId});
    executarSQL(banco(), "UPDATE \"pessoas\" SET \"fone1\" = '' WHERE \"id\" = ?", {foneId});
    for (const Porta& p : portas) {
        SCOPED_TRACE(p.nome);
        EXPECT_TRUE(p.entra("gil@loja.com", "gil1"));
        EXPECT_TRUE(p.entra("outra@loja.com", "outra1"));
    }
}
