/*
 * Exercises text encryption whose key lives in a file in the program folder, created by the first
 * encryption. Encrypted values start with "qv1:", and decryption returns text without that prefix
 * unchanged. Failures in both directions come back as an empty string, so the tests compare
 * against QString() instead of expecting an error.
 */
#include "core/settings/uCriptografia.h"
#include "support/fixtures.h"
#include "platform/pastaPrograma.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <sys/stat.h>

#include <gtest/gtest.h>

class Criptografia : public PastaTesteFixture
{
protected:
    QString arquivoChave() { return caminho(QStringLiteral("chave-segredos.key")); }
};

TEST_F(Criptografia, IdaEVoltaIncluindoAcentosEVazio)
{
    // The value that already starts with "qv1:" must be encrypted like the others; taking it for
    // an encrypted one would break its round trip.
    const QString valores[] = {
        QStringLiteral("a"),
        QStringLiteral("senha123"),
        QStringLiteral("Açaí com pão — ñ ü"),
        QString::fromUtf8("emoji \xF0\x9F\x98\x80 e\ttab\r\nlinha"),
        QStringLiteral("qv1:parece cifrado"),
        QString(5000, u'x'),
    };
    for (const QString& v : valores) {
        const QString c = criptografar(v);
        EXPECT_TRUE(c.startsWith(u"qv1:"));
        if (v.size() > 3) EXPECT_FALSE(c.contains(v)); // a single letter may well occur in base64
        EXPECT_EQ(descriptografar(c), v);
    }
    EXPECT_EQ(criptografar(QString()), QString());
    EXPECT_EQ(descriptografar(QString()), QString());
}

TEST_F(Criptografia, MesmoValorCifraDiferenteACadaVez)
{
    const QString a = criptografar(QStringLiteral("token-secreto"));
    const QString b = criptografar(QStringLiteral("token-secreto"));
    EXPECT_NE(a, b);
    // The two encrypted texts differ for equal input, so equality can be judged only after
    // decryption.
    EXPECT_EQ(descriptografar(a), descriptografar(b));
}

TEST_F(Criptografia, ArquivoDeChaveCriadoNoPrimeiroUsoComModo0600)
{
    EXPECT_FALSE(QFile::exists(arquivoChave()));
    // Reading alone does not create a key.
    EXPECT_EQ(descriptografar(QStringLiteral("qv1:AAAA")), QString());
    EXPECT_FALSE(QFile::exists(arquivoChave()));

    const QString c = criptografar(QStringLiteral("x"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(arquivoChave()).constData(), &st), 0);
    // The mask drops the file type bits that st_mode also carries, leaving the permissions: read
    // and write for the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 32);
    // The key is kept, not replaced, by later calls.
    QFile f(arquivoChave());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray chave = f.readAll();
    f.close();
    criptografar(QStringLiteral("y"));
    // Reopening reads from the start what is on disk now, after the second encryption had its
    // chance to rewrite the key.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), chave);
    EXPECT_EQ(descriptografar(c), u"x");
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(pasta()).entryList(QDir::Files | QDir::Hidden), QStringList{"chave-segredos.key"});
}

TEST_F(Criptografia, ValorDeOutraChaveOuDanificadoDaVazio)
{
    const QString c = criptografar(QStringLiteral("segredo"));
    ASSERT_FALSE(c.isEmpty());

    QTemporaryDir outra;
    definirPastaPrograma(outra.path());
    // This creates a key in the other folder; without it the next check would meet a missing key
    // instead of a different one.
    criptografar(QStringLiteral("cria a outra chave"));
    EXPECT_EQ(descriptografar(c), QString());
    // Back to the first folder, so the damaged values below are tried with the key that encrypted
    // them.
    definirPastaPrograma(pasta());

    QString alterado = c;
    const qsizetype meio = alterado.size() / 2;
    // An 'A' becomes 'B' and anything else becomes 'A', so the character is certain to change.
    alterado[meio] = alterado[meio] == u'A' ? u'B' : u'A';
    for (const QString& danificado : {alterado, c.left(c.size() - 4), QStringLiteral("qv1:"),
                                      QStringLiteral("qv1:não é base64!"), c.left(20)})
        EXPECT_EQ(descriptografar(danificado), QString()) << danificado.toStdString();
    // The intact value still decrypts, which shows that the damage, not the key, caused the empty
    // results above.
    EXPECT_EQ(descriptografar(c), u"segredo");
}

TEST_F(Criptografia, ArquivoDeChaveDanificadoNaoEhSubstituido)
{
    QFile f(arquivoChave());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("curta");
    f.close();
    // Five bytes are not a valid key, so encryption gives up with an empty result. Writing a new
    // key over the file would make everything encrypted with the old one unreadable.
    EXPECT_EQ(criptografar(QStringLiteral("x")), QString());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "curta");
}

TEST_F(Criptografia, TextoSemPrefixoPassaComoEsta)
{
    // The prefix counts only in lower case and at the very start: "QV1:abc" and " qv1:x" are
    // returned as plain text.
    for (const QString& t : {QStringLiteral("senha digitada"), QStringLiteral("QV1:abc"),
                             QStringLiteral("123#456#"), QStringLiteral(" qv1:x")})
        EXPECT_EQ(descriptografar(t), t);
}

TEST_F(Criptografia, ThreadsNoPrimeiroUsoFicamComUmaSoChave)
{
    constexpr int n = 8;
    QString cifrados[n];
    QList<QThread*> threads;
    for (int i = 0; i < n; ++i) {
        // Each thread writes only its own slot, so the array needs no lock; i is captured by copy
        // because the loop goes on changing it.
        threads << QThread::create([&cifrados, i] { cifrados[i] = criptografar(QString::number(i)); });
    }
    // Starting them together, after all are created, makes the first uses overlap while no key
    // exists yet.
    for (QThread* t : threads) t->start();
    for (QThread* t : threads) {
        t->wait();
        delete t;
    }
    // Had two threads kept different keys, the values encrypted with the one not left on disk
    // would decrypt to empty here.
    for (int i = 0; i < n; ++i) EXPECT_EQ(descriptografar(cifrados[i]), QString::number(i));
}
