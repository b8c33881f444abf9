#include "core/access/funcaoEditorPermissoes.h"
#include "core/access/funcaoPermissoes.h"
#include "core/access/funcaoSenha.h"
#include "core/access/uLoginFuncionarioLogica.h"

#include "core/data/funcaoCarimbo.h"
#include "core/session/uVariaveisGlobais.h"
#include "support/fixtures.h"
#include "support/outraEstacao.h"
#include "support/tabelasDeTeste.h"

#include <QSqlError>
#include <QSqlQuery>


namespace {
using Tipo = MensagensRoteirizadas::Tipo;
const QString kAdmin = QStringLiteral("0123456789abcdef0123456789abcdef");
const QString kEmpresa = QStringLiteral("0f0e0d0c0b0a09080706050403020100");
const QString kDireito = QStringLiteral("Cadastrar Itens");

// Changes a person's column from another station.
void alterarPessoa(const QString& id, const QString& coluna, const QVariant& valor)
{
    OutraEstacao outra;
    QSqlQuery q(outra.db);
    ASSERT_TRUE(q.prepare("UPDATE \"pessoas\" SET \"" + coluna + "\" = ? WHERE \"id\" = ?"));
    q.addBindValue(valor);
    q.addBindValue(id);
    ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
}
}

// The desktop's session on the test server, with a second station changing the people.
class SessaoFuncionario : public BancoServidorFixture
{
protected:
    void SetUp() override
    {
        BancoServidorFixture::SetUp();
        usarCustoMinimoSenhaEmTestes(true);
        criarTabelasTeste(banco(), {"pessoas", "permissoes"});
        SessaoGlobal.firebaseLocalUID = kAdmin;
        SessaoGlobal.empresaId = kEmpresa;
        joao = pessoa("JOÃO", "joao@loja.com", gerarHashSenha("abc123"));
        maria = pessoa("MARIA", "maria@loja.com", gerarHashSenha("xyz789"));
        ASSERT_TRUE(gravarPermissao(joao, kDireito, true));
        ASSERT_TRUE(gravarPermissao(maria, kDireito, true));
    }
    void TearDown() override
    {
        usarCustoMinimoSenhaEmTestes(false);
        BancoServidorFixture::TearDown();
    }
    QString pessoa(const QString& nome, const QString& email, const QString& senha)
    {
        QString erro;
        const QString id =
            inserirLinha(banco(), "pessoas", {{"nome", nome}, {"email", email}, {"senha", senha}, {"status", 1}}, &erro);
        EXPECT_FALSE(id.isEmpty()) << erro.toStdString();
        return id;
    }
    void entrar(const QString& login, const QString& senha)
    {
        ASSERT_EQ(efetuarLoginFuncionario(login, senha, false), ResultadoLoginFuncionario::Funcionario);
    }
    QString joao, maria;
};

// A session lasts while its person is active and her password is the one she logged in with:
// another station deactivating, removing or re-passwording her ends it at the next check,
// which refuses and tells her; a change to somebody else, or to the same values, does not.
TEST_F(SessaoFuncionario, TerminaComAPessoaDesativadaOuComASenhaTrocada)
{
    const QString novaSenha = gerarHashSenha("nova-senha");
    const struct
    {
        const char* caso;
        bool outraPessoa; // the station changes Maria's row, not the logged João's
        const char* coluna;
        QVariant valor;
        const char* mensagem; // the session ends with this told; null: it goes on
    } casos[] = {
        {"nada muda", false, "nome", QStringLiteral("JOÃO"), nullptr},
        {"desativada", false, "status", 0, "desativado"},
        {"excluída", false, "status", -2, "desativado"},
        {"senha trocada", false, "senha", novaSenha, "senha de acesso"},
        {"outra pessoa desativada", true, "status", 0, nullptr},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        entrar("joao@loja.com", "abc123");
        ASSERT_TRUE(verificarPermissao(kDireito, true));
        alterarPessoa(c.outraPessoa ? maria : joao, c.coluna, c.valor);
        if (c.mensagem) msgs->esperar(Tipo::Avisar, QString::fromUtf8(c.mensagem));
        EXPECT_EQ(verificarPermissao(kDireito, true), c.mensagem == nullptr);
        msgs->verificarConsumidas();
        EXPECT_EQ(lerSessao(&TSessaoGlobal::usuarioId).isEmpty(), c.mensagem != nullptr);
        // Ended once: the next check has nobody logged, refused without another message.
        EXPECT_EQ(permissoesConcedidas({kDireito}).contains(kDireito), c.mensagem == nullptr);

        // Back as it was for the next case.
        alterarPessoa(c.outraPessoa ? maria : joao, "status", 1);
        alterarPessoa(joao, "senha", gerarHashSenha("abc123"));
    }
}

// The several-rights read of the logged user meets the same rule, and ends the session too.
TEST_F(SessaoFuncionario, LeituraDeVariosDireitosTambemEncerra)
{
    entrar("maria@loja.com", "xyz789");
    ASSERT_EQ(permissoesConcedidas({kDireito, "Editar Itens"}), QSet<QString>{kDireito});
    alterarPessoa(maria, "status", 0);
    msgs->esperar(Tipo::Avisar, "desativado");
    bool lido = false;
    EXPECT_TRUE(permissoesConcedidas({kDireito, "Editar Itens"}, QString(), &lido).isEmpty());
    EXPECT_TRUE(lido);
    EXPECT_TRUE(lerSessao(&TSessaoGlobal::usuarioId).isEmpty());
}

// Another person's rights (a server's token, the several waiters of an order) follow her own
// register: none while she is inactive, without touching the session of whoever is logged.
// The permission editor still shows what is stored for her, so saving it keeps her rights.
TEST_F(SessaoFuncionario, DireitosDeOutraPessoaInativaEEditorDePermissoes)
{
    entrar("joao@loja.com", "abc123");
    alterarPessoa(maria, "status", 0);
    EXPECT_FALSE(verificarPermissao(kDireito, false, maria));
    EXPECT_TRUE(permissoesConcedidas({kDireito}, maria).isEmpty());
    QSet<QString> podem;
    ASSERT_TRUE(pessoasComPermissao(banco(), kDireito, {joao, maria}, &podem));
    EXPECT_EQ(podem, QSet<QString>{joao});
    EXPECT_EQ(lerSessao(&TSessaoGlobal::usuarioId), joao);
    EXPECT_TRUE(lerPermissoesPessoa(maria).contains(Permissao::CadastrarItens));

    // The administrator holds every right, whatever a row of people says of her id.
    SessaoGlobal.usuarioId = kAdmin;
    EXPECT_TRUE(verificarPermissao(kDireito, true));
}

// A login whose password was stored in an older form stores its hash: the session is tied to
// that hash, not to the form it found, so it is not ended by its own upgrade.
TEST_F(SessaoFuncionario, SenhaAntigaConvertidaNoLoginNaoEncerraASessao)
{
    alterarPessoa(joao, "senha", "abc123");
    entrar("joao@loja.com", "abc123");
    EXPECT_TRUE(verificarPermissao(kDireito, true));
    EXPECT_EQ(lerSessao(&TSessaoGlobal::usuarioId), joao);
}
