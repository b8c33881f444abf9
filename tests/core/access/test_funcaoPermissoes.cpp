#include "core/access/funcaoPermissoes.h"

#include "core/data/funcaoCarimbo.h"
#include "core/session/uVariaveisGlobais.h"
#include "support/tabelasDeTeste.h"
#include "support/fixtures.h"

#include <QSqlQuery>

namespace {
const QString kAdmin = QStringLiteral("0123456789abcdef0123456789abcdef");
const QString kJoao = QStringLiteral("a1b2c3d4e5f60718293a4b5c6d7e8f90");
const QString kMaria = QStringLiteral("b1b2c3d4e5f60718293a4b5c6d7e8f90");
const QString kEmpresa = QStringLiteral("0f0e0d0c0b0a09080706050403020100");
const QString kNegado = QStringLiteral("Você não tem permissão para \"");
}

// Ids and markers travel to the cloud and are read by every PC and both servers: they must
// stay exactly these digests.
TEST(ChavePermissao, IdsEMarcadoresEstaveis)
{
    EXPECT_EQ(chavePermissao(QStringLiteral("Pesquisar  Espécies")), QStringLiteral("pesquisarespecies"));
    EXPECT_EQ(chavePermissao(QStringLiteral("Iniciar Producão de Itens")),
              chavePermissao(QStringLiteral("Iniciar ") + QStringLiteral("Produção de Itens")));
    EXPECT_EQ(chavePermissao(QStringLiteral("Ñ Ç Ü")), QStringLiteral("ncu"));

    const QString id = idLinhaPermissao(kJoao, QStringLiteral("Pesquisar ") + QStringLiteral("Espécies"), kEmpresa);
    EXPECT_EQ(id, QStringLiteral("fa3f0ecc5a4695e51286c97bc0bde982"));
    EXPECT_EQ(marcadorPermissao(id, kJoao), QStringLiteral("3e6febf822b0d6f0b3d5b1b55ae2579a"));
    EXPECT_EQ(idLinhaPermissao(kJoao, QStringLiteral("Pesquisar Espécies"), QString()),
              QStringLiteral("fbdab8a0495941b35eebf3682d9f6084"));
}

class Permissoes : public BancoEmbutidoFixture
{
protected:
    void SetUp() override
    {
        BancoEmbutidoFixture::SetUp();
        criarTabelasTeste(banco(), {QStringLiteral("permissoes")});
        SessaoGlobal.firebaseLocalUID = kAdmin;
        SessaoGlobal.empresaId = kEmpresa;
        SessaoGlobal.usuarioId = kJoao;
    }
    QVariantList linha(const QString& id)
    {
        QSqlQuery q(banco());
        q.prepare("SELECT \"funcionarioid\", \"permissao\", \"sincronizado\", \"dataupdate\" FROM \"permissoes\" WHERE \"id\" = ?");
        q.addBindValue(id);
        if (!q.exec() || !q.next()) return {};
        return {q.value(0), q.value(1), q.value(2), q.value(3)};
    }
    int linhas()
    {
        QSqlQuery q(banco());
        q.exec("SELECT COUNT(*) FROM \"permissoes\"");
        q.next();
        return q.value(0).toInt();
    }
};

TEST_F(Permissoes, ConcederRevogarEPorEmpresa)
{
    const QString direito = QStringLiteral("Cadastrar Comandas");
    EXPECT_FALSE(verificarPermissao(direito, false));

    ASSERT_TRUE(gravarPermissao(kJoao, direito, true));
    const QString id = idLinhaPermissao(kJoao, direito, kEmpresa);
    QVariantList l = linha(id);
    ASSERT_EQ(l.size(), 4);
    EXPECT_EQ(l[0].toString(), kJoao);
    EXPECT_EQ(l[1].toString(), marcadorPermissao(id, kJoao));
    EXPECT_EQ(l[2].toInt(), 0);
    EXPECT_TRUE(l[3].toDateTime().isValid());

    EXPECT_TRUE(verificarPermissao(direito, false));
    EXPECT_TRUE(verificarPermissao(QStringLiteral("cadastrar  comandas"), true)); // only the key matters
    EXPECT_TRUE(verificarPermissao(direito, false, kJoao));
    EXPECT_FALSE(verificarPermissao(direito, false, kMaria));
    EXPECT_FALSE(verificarPermissao(QStringLiteral("Excluir Comandas"), false));

    // Another company, or none selected, is another right.
    SessaoGlobal.empresaId = QStringLiteral("outra");
    EXPECT_FALSE(verificarPermissao(direito, false));
    SessaoGlobal.empresaId.clear();
    EXPECT_FALSE(verificarPermissao(direito, false));
    SessaoGlobal.empresaId = kEmpresa;

    // Revoking keeps the row (it travels) with the revoked value, marked for upload again.
    QSqlQuery q(banco());
    ASSERT_TRUE(q.exec("UPDATE \"permissoes\" SET \"sincronizado\" = 1"));
    ASSERT_TRUE(gravarPermissao(kJoao, direito, false));
    l = linha(id);
    ASSERT_EQ(l.size(), 4);
    EXPECT_EQ(l[1].toString(), QString::fromLatin1(kPermissaoRevogada));
    EXPECT_EQ(l[2].toInt(), 0);
    EXPECT_FALSE(verificarPermissao(direito, false));

    // A right never granted writes nothing when revoked.
    ASSERT_TRUE(gravarPermissao(kJoao, QStringLiteral("Iniciar Venda"), false));
    EXPECT_EQ(linhas(), 1);
}

// A row copied from another person or company is not a grant: the marker includes the
// person and the id includes the company.
TEST_F(Permissoes, LinhaCopiadaNaoConcede)
{
    const QString direito = QStringLiteral("Iniciar Venda");
    ASSERT_TRUE(gravarPermissao(kMaria, direito, true));
    const QString idMaria = idLinhaPermissao(kMaria, direito, kEmpresa);
    const QString idJoao = idLinhaPermissao(kJoao, direito, kEmpresa);
    QSqlQuery q(banco());
    q.prepare("INSERT INTO \"permissoes\" (\"id\", \"funcionarioid\", \"permissao\") VALUES (?, ?, ?)");
    q.addBindValue(idJoao);
    q.addBindValue(kJoao);
    q.addBindValue(marcadorPermissao(idMaria, kMaria));
    ASSERT_TRUE(q.exec());
    EXPECT_FALSE(verificarPermissao(direito, false));
    EXPECT_TRUE(verificarPermissao(direito, false, kMaria));
}

TEST_F(Permissoes, MensagemDeNegacaoSoComOIndicador)
{
    msgs->esperar(MensagensRoteirizadas::Tipo::Avisar,
                  kNegado + "Excluir Comandas\"\r\rCaso precise dessa permissão fale com o Administrador do Sistema!");
    EXPECT_FALSE(verificarPermissao(QStringLiteral("Excluir Comandas")));
    EXPECT_FALSE(verificarPermissao(QStringLiteral("Excluir Comandas"), false));
}

TEST_F(Permissoes, AdministradorPassaEmTudo)
{
    SessaoGlobal.usuarioId = kAdmin;
    const char* direitos[] = {"ADMINISTRADOR: PERSONALIZAR RODAPE",
                              "Cadastrar Emitente - (Administrador)",
                              "Somente o Administrador Pode Limpar Dados",
                              "Excluir Comandas",
                              "Excluir Tarefas",
                              "Pesquisar Qualquer Coisa Composta"};
    for (const char* d : direitos) EXPECT_TRUE(verificarPermissao(QString::fromUtf8(d))) << d;
    // The account key may carry more than the 32 digits of the user id.
    SessaoGlobal.firebaseLocalUID = kAdmin + "zz";
    EXPECT_TRUE(verificarPermissao(QStringLiteral("Excluir Tarefas"), false));
}

// Every failure denies, the administrator included; nobody logged in without an account is
// not the administrator.
TEST_F(Permissoes, FalhaNega)
{
    SessaoGlobal.usuarioId.clear();
    SessaoGlobal.firebaseLocalUID.clear();
    EXPECT_FALSE(verificarPermissao(QStringLiteral("Iniciar Venda"), false));

    SessaoGlobal.usuarioId = kAdmin;
    SessaoGlobal.firebaseLocalUID = kAdmin;
    // The check's kept statement holds the table: the connection opens afresh before it goes.
    formBanco().configurar(formBanco().parametros());
    QSqlQuery q(banco());
    ASSERT_TRUE(q.exec("DROP TABLE \"permissoes\""));
    logAtivo = 1;
    EXPECT_FALSE(verificarPermissao(QStringLiteral("Iniciar Venda")));
    EXPECT_FALSE(gravarPermissao(kJoao, QStringLiteral("Iniciar Venda"), true));
    EXPECT_FALSE(QDir(caminho("logs")).entryList({"erro_63_permissao_idLog_*.txt"}, QDir::Files).isEmpty());
}

TEST_F(Permissoes, SemBancoAvisaForaDeProducao)
{
    formBanco().desconectar();
    msgs->esperar(MensagensRoteirizadas::Tipo::Avisar, "Banco de Dados não carregado..\rIniciar Venda");
    EXPECT_FALSE(verificarPermissao(QStringLiteral("Iniciar Venda")));
    SessaoGlobal.modoProducao = 1;
    EXPECT_FALSE(verificarPermissao(QStringLiteral("Iniciar Venda")));
}

// Several rights read at once answer each one as its own check does: granted, revoked, never
// granted, another person's, a spelling that shares the row; the administrator holds all,
// nobody logged in none, and a failed read none, told apart from rights not held.
TEST_F(Permissoes, VariasDeUmaVezComoUmaAUma)
{
    ASSERT_TRUE(gravarPermissao(kJoao, QStringLiteral("Cadastrar Comandas"), true));
    ASSERT_TRUE(gravarPermissao(kJoao, QStringLiteral("Excluir Comandas"), true));
    ASSERT_TRUE(gravarPermissao(kJoao, QStringLiteral("Excluir Comandas"), false));
    ASSERT_TRUE(gravarPermissao(kMaria, QStringLiteral("Iniciar Venda"), true));
    const QStringList direitos = {QStringLiteral("Cadastrar Comandas"), QStringLiteral("cadastrar  COMANDAS"),
                                  QStringLiteral("Excluir Comandas"), QStringLiteral("Iniciar Venda"),
                                  QStringLiteral("Pesquisar Espécies")};
    for (const QString& pessoa : {kJoao, kMaria, kAdmin, QString()}) {
        SessaoGlobal.usuarioId = pessoa;
        bool lido = false;
        const QSet<QString> concedidas = permissoesConcedidas(direitos, QString(), &lido);
        EXPECT_TRUE(lido);
        for (const QString& d : direitos)
            EXPECT_EQ(concedidas.contains(d), verificarPermissao(d, false)) << pessoa.toStdString() << " " << d.toStdString();
    }
    SessaoGlobal.usuarioId = kJoao;
    EXPECT_EQ(permissoesConcedidas(direitos),
              QSet<QString>({QStringLiteral("Cadastrar Comandas"), QStringLiteral("cadastrar  COMANDAS")}));
    EXPECT_EQ(permissoesConcedidas(direitos, kMaria), QSet<QString>({QStringLiteral("Iniciar Venda")}));

    SessaoGlobal.usuarioId = kAdmin;
    // The checks' kept statement holds the table: the connection opens afresh before it goes.
    formBanco().configurar(formBanco().parametros());
    QSqlQuery q(banco());
    ASSERT_TRUE(q.exec("DROP TABLE \"permissoes\""));
    bool lido = true;
    EXPECT_TRUE(permissoesConcedidas(direitos, QString(), &lido).isEmpty());
    EXPECT_FALSE(lido);
}
