#include "core/access/funcaoSenha.h"
#include "core/settings/uCriptografia.h"
#include "support/fixtures.h"

#include <sodium.h>

class Senha : public PastaTesteFixture {};

// The stored form fits the 50 characters of pessoas.senha, carries a fresh salt and
// compares without regard to case and surrounding blanks.
TEST_F(Senha, HashCabeNaColunaEConfereSemCaixaNemBrancos)
{
    const QString h1 = gerarHashSenha(QStringLiteral("Maçã 123")); // the production cost
    ASSERT_TRUE(h1.startsWith(QLatin1String("$qv1$")));
    EXPECT_LE(h1.size(), 50);
    EXPECT_TRUE(ehHashSenha(h1));
    EXPECT_FALSE(h1.contains(QStringLiteral("123")));
    bool antiga = true;
    EXPECT_TRUE(conferirSenha(QStringLiteral("  MAÇÃ 123 "), h1, &antiga));
    EXPECT_FALSE(antiga);
    EXPECT_FALSE(conferirSenha(QStringLiteral("maca 123"), h1));

    usarCustoMinimoSenhaEmTestes(true);
    const QString h2 = gerarHashSenha(QStringLiteral("Maçã 123"));
    const QString h3 = gerarHashSenha(QStringLiteral("Maçã 123"));
    usarCustoMinimoSenhaEmTestes(false);
    EXPECT_NE(h2.mid(5), h3.mid(5));
    EXPECT_TRUE(conferirSenha(QStringLiteral("maçã 123"), h2));
    EXPECT_FALSE(conferirSenha(QStringLiteral("maçã 1234"), h2));
    // A damaged hash never falls back to a plain comparison.
    EXPECT_FALSE(conferirSenha(h2, h2));
    EXPECT_FALSE(conferirSenha(QStringLiteral("maçã 123"), h2.left(h2.size() - 2)));
}

TEST_F(Senha, FormasAntigasConferemEPedemAtualizacao)
{
    struct Caso
    {
        const char* nome;
        QString armazenada;
        QString digitada;
        bool confere;
        bool atualizar;
    };
    const Caso casos[] = {
        {"plana", QStringLiteral("Segredo"), QStringLiteral(" segredo "), true, true},
        {"cifrada", criptografar(QStringLiteral("segredo")), QStringLiteral("SEGREDO"), true, true},
        {"plana errada", QStringLiteral("segredo"), QStringLiteral("segredo2"), false, false},
        {"sem senha guardada", QString(), QStringLiteral("x"), false, false},
        {"brancos contra vazia", QStringLiteral("  "), QStringLiteral("   "), false, false},
        {"cifrada ilegível", QStringLiteral("qv1:AAAA"), QStringLiteral("qv1:AAAA"), false, false},
    };
    for (const Caso& c : casos) {
        bool atualizar = !c.atualizar;
        EXPECT_EQ(conferirSenha(c.digitada, c.armazenada, &atualizar), c.confere) << c.nome;
        EXPECT_EQ(atualizar, c.atualizar) << c.nome;
    }
    EXPECT_TRUE(gerarHashSenha(QStringLiteral("   ")).isEmpty());
}

// A standard Argon2 string (e.g. written by another tool of the account) is checked as such.
TEST_F(Senha, StringArgon2PadraoConfere)
{
    ASSERT_GE(sodium_init(), 0);
    char h[crypto_pwhash_STRBYTES];
    ASSERT_EQ(crypto_pwhash_str(h, "abc", 3, crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN), 0);
    bool atualizar = true;
    EXPECT_TRUE(conferirSenha(QStringLiteral("ABC"), QString::fromLatin1(h), &atualizar));
    EXPECT_FALSE(atualizar);
    EXPECT_FALSE(conferirSenha(QStringLiteral("abd"), QString::fromLatin1(h)));
}

// Hashes made at the tests' minimum cost stay readable, and a production login replaces them.
TEST_F(Senha, CustoMinimoDosTestes)
{
    usarCustoMinimoSenhaEmTestes(true);
    const QString h = gerarHashSenha(QStringLiteral("abc"));
    usarCustoMinimoSenhaEmTestes(false);
    ASSERT_TRUE(h.startsWith(QLatin1String("$qv0$")));
    EXPECT_LE(h.size(), 50);
    bool atualizar = false;
    EXPECT_TRUE(conferirSenha(QStringLiteral("abc"), h, &atualizar));
    EXPECT_TRUE(atualizar);
    EXPECT_TRUE(gerarHashSenha(QStringLiteral("abc")).startsWith(QLatin1String("$qv1$")));
}
