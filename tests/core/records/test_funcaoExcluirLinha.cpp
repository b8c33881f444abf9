#include "core/records/funcaoExcluirLinha.h"
#include "core/records/funcaoObterNomeID.h"

#include "core/data/funcaoCarimbo.h"
#include "core/access/funcaoPermissoes.h"
#include "core/session/uVariaveisGlobais.h"
#include "support/tabelasDeTeste.h"
#include "support/fixtures.h"

#include <QSqlQuery>

#include <cstdlib>
#include <ctime>

namespace {
using Tipo = MensagensRoteirizadas::Tipo;
const QString kAdmin = QStringLiteral("0123456789abcdef0123456789abcdef");
const QString kJoao = QStringLiteral("a1b2c3d4e5f60718293a4b5c6d7e8f90");
const QString kDireito = QStringLiteral("Excluir Pessoas");

// The workstation's time zone for one test (POSIX TZ), restored afterwards.
class FusoHorario
{
public:
    explicit FusoHorario(const char* tz)
    {
        const char* a = std::getenv("TZ");
        m_tinha = a != nullptr;
        if (a) m_antigo = a;
        setenv("TZ", tz, 1);
        tzset();
    }
    ~FusoHorario()
    {
        if (m_tinha)
            setenv("TZ", m_antigo.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    bool m_tinha = false;
    std::string m_antigo;
};
}

class ExcluirLinha : public BancoEmbutidoFixture
{
protected:
    void SetUp() override
    {
        BancoEmbutidoFixture::SetUp();
        criarTabelasTeste(banco(), {QStringLiteral("pessoas"), QStringLiteral("permissoes")});
        SessaoGlobal.firebaseLocalUID = kAdmin;
        SessaoGlobal.empresaId = QStringLiteral("E1");
        SessaoGlobal.usuarioId = kJoao;
        ASSERT_TRUE(gravarPermissao(kJoao, kDireito, true));
        QString erro;
        id = inserirLinha(banco(), "pessoas", {{"nome", "ANA"}, {"status", 1}}, &erro);
        ASSERT_FALSE(id.isEmpty()) << erro.toStdString();
        QSqlQuery q(banco());
        ASSERT_TRUE(q.exec("UPDATE \"pessoas\" SET \"sincronizado\" = 1, \"dataupdate\" = NULL"));
    }
    struct Linha
    {
        int status = 99, sincronizado = 99;
        QDateTime dataupdate;
    };
    Linha linha()
    {
        Linha l;
        QSqlQuery q(banco());
        q.prepare("SELECT \"status\", \"sincronizado\", \"dataupdate\" FROM \"pessoas\" WHERE \"id\" = ?");
        q.addBindValue(id);
        if (q.exec() && q.next()) l = {q.value(0).toInt(), q.value(1).toInt(), q.value(2).toDateTime()};
        return l;
    }
    QString id;
};

// The change is stamped: sincronizado back to 0 and dataupdate in UTC, here at a workstation
// three hours behind UTC.
TEST_F(ExcluirLinha, ConfirmadoMudaStatusECarimba)
{
    FusoHorario fuso("BRT3");
    msgs->esperar(Tipo::Confirmar, "Tem certeza que deseja excluir Pessoa?", true);
    const QDateTime antes = QDateTime::currentDateTimeUtc();
    ASSERT_TRUE(excluirLinha("pessoas", id, kDireito, "Pessoa", 1, 0, "excluir"));
    const Linha l = linha();
    EXPECT_EQ(l.status, 0);
    EXPECT_EQ(l.sincronizado, 0);
    // The stored fields are UTC's, whatever time zone the driver tags them with.
    const QDateTime gravado(l.dataupdate.date(), l.dataupdate.time(), Qt::UTC);
    EXPECT_LE(qAbs(gravado.secsTo(antes)), 60) << gravado.toString(Qt::ISODate).toStdString();
}

TEST_F(ExcluirLinha, CasosQueNaoMudam)
{
    // Empty grid: nothing happens, nothing is said.
    EXPECT_FALSE(excluirLinha("pessoas", QString(), kDireito, "Pessoa", 1, 0, "excluir"));

    // No to the question.
    msgs->esperar(Tipo::Confirmar, "Tem certeza que deseja cancelar Registro?", false);
    EXPECT_FALSE(excluirLinha("pessoas", id, kDireito, QString(), 1, -1, "cancelar"));

    // Without the right: the check tells, nothing is asked.
    msgs->esperar(Tipo::Avisar, "Você não tem permissão para \"Remover Pessoas\"");
    EXPECT_FALSE(excluirLinha("pessoas", id, "Remover Pessoas", "Pessoa", 1, -2, "remover"));
    EXPECT_EQ(linha().status, 1);
    EXPECT_EQ(linha().sincronizado, 1);

    // Removed by another PC since the grid was loaded.
    msgs->esperar(Tipo::Avisar, "AVISO: O Pessoa não foi localizado no banco de dados.");
    EXPECT_FALSE(excluirLinha("pessoas", "naoexiste", kDireito, "Pessoa", 0, 0, "excluir"));

    // A table that does not exist, or a name that is not one.
    msgs->esperar(Tipo::Erro, "Erro ao excluir Item.");
    EXPECT_FALSE(excluirLinha("itens_inexistentes", id, kDireito, "Item", 0, 0, "excluir"));
    msgs->esperar(Tipo::Erro, "Erro ao excluir Item.");
    EXPECT_FALSE(excluirLinha("pessoas\" --", id, kDireito, "Item", 0, 0, "excluir"));
}

TEST_F(ExcluirLinha, SemConfirmacaoAindaExigeODireito)
{
    EXPECT_TRUE(excluirLinha("pessoas", id, kDireito, "Pessoa", 0, -2, "remover"));
    EXPECT_EQ(linha().status, -2);
}

// The options form: its defaults ask before making the row inactive with the verb "excluir";
// each option named changes only itself.
TEST_F(ExcluirLinha, FormaDeOpcoes)
{
    msgs->esperar(Tipo::Confirmar, "Tem certeza que deseja excluir Pessoa?", true);
    ASSERT_TRUE(excluirLinha({.tabela = "pessoas", .id = id, .permissao = kDireito, .rotulo = "Pessoa"}));
    EXPECT_EQ(linha().status, kStatusInativo);
    EXPECT_EQ(linha().sincronizado, 0);

    ASSERT_TRUE(excluirLinha({.tabela = "pessoas", .id = id, .permissao = kDireito, .novoStatus = kStatusExcluido,
                              .confirmar = false}));
    EXPECT_EQ(linha().status, kStatusExcluido);

    msgs->esperar(Tipo::Confirmar, "Tem certeza que deseja remover Registro?", false);
    EXPECT_FALSE(excluirLinha({.tabela = "pessoas", .id = id, .permissao = kDireito, .verbo = "remover",
                               .novoStatus = kStatusAtivo}));
    EXPECT_EQ(linha().status, kStatusExcluido);
    EXPECT_FALSE(excluirLinha({.tabela = "pessoas", .permissao = kDireito}));
}

TEST_F(ExcluirLinha, ObterNomeID)
{
    QSqlQuery q(banco());
    ASSERT_TRUE(q.exec("UPDATE \"pessoas\" SET \"apelido\" = NULL"));
    struct Caso
    {
        const char* tabela;
        const char* coluna;
        QString id;
        const char* padrao;
        QString esperado;
    };
    const Caso casos[] = {
        {"pessoas", "nome", id, "0", "ANA"},
        {"pessoas", "status", id, "0", "1"},
        {"pessoas", "apelido", id, "0", ""},       // NULL is empty, not the default
        {"pessoas", "nome", "", "1", "1"},         // empty id
        {"pessoas", "nome", "outro", "", ""},      // no such row
        {"pessoas", "nome", "outro", "0", "0"},
        {"naoexiste", "nome", id, "0", "0"},       // errors give the default, silently
        {"pessoas", "naoexiste", id, "0", "0"},
        {"pessoas", "nome\" FROM \"pessoas\" --", id, "0", "0"},
        {"Pessoas", "nome", id, "0", "0"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(obterNomeID(c.tabela, c.coluna, c.id, c.padrao), c.esperado) << c.tabela << "." << c.coluna;
}
