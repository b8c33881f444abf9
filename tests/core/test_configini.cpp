/*
 * Pins down how the INI functions behave: matching of names, defaults, accepted number forms,
 * length limit, paths and writing from two processes. Values are mostly written with one function
 * and read back with another, so both sides must agree on the format. File names are relative to
 * the program's folder, which is the test folder here.
 */
#include "core/funcaoConfigINI.h"
#include "support/fixtures.h"

#include <QFile>
#include <QProcess>

using ConfigINI = PastaTesteFixture;

namespace {
// Puts raw bytes in the file without going through the INI writer, which allows forms such as $1F
// or padded numbers. The file is closed when the function returns.
void escrever(const QString& caminho, const QByteArray& conteudo)
{
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(conteudo);
}
}

TEST_F(ConfigINI, NomesSemDiferencaDeCaixaEValorVazioPresente)
{
    ASSERT_TRUE(gravarINIString("Quorvel", "Firebaseemail", "dono@loja.com.br", "config-local.ini"));
    EXPECT_EQ(lerINIString("QUORVEL", "FirebaseEmail", "config-local.ini", "x"), "dono@loja.com.br");
    // A later write under another case changes the one key, it does not add a second.
    ASSERT_TRUE(gravarINIString("quorvel", "FIREBASEEMAIL", "outro@loja.com.br", "config-local.ini"));
    EXPECT_EQ(ArquivoINI("config-local.ini").chaves("Quorvel").size(), 1);
    EXPECT_EQ(lerINIString("Quorvel", "Firebaseemail", "config-local.ini", "x"), "outro@loja.com.br");

    ASSERT_TRUE(gravarINIString("Banco_Dados", "HostName", "", "config-local.ini"));
    // A key that is present but empty gives the empty text; the default is for a missing key,
    // section or file.
    EXPECT_EQ(lerINIString("Banco_Dados", "HostName", "config-local.ini", "127.0.0.1"), "");
    EXPECT_EQ(lerINIString("Banco_Dados", "Porta", "config-local.ini", "3053"), "3053");
    EXPECT_EQ(lerINIString("Nada", "Nada", "inexistente.ini", "padrão"), "padrão");
}

TEST_F(ConfigINI, FormasDeInteiroEBooleano)
{
    escrever(caminho("formas.ini"),
             "[s]\nzero=0\num=1\nmenos=-1\ndecimal=1.5\nhex=$1F\nhex2=0x1F\ntexto=true\nvazio=\nespacos= 42 \n");
    // The default is 7 for integers and true for booleans, so 7 marks a text that was not accepted
    // as a number. For example $1F gives 7, not 31, and 1.5 is not cut to 1. Blanks around 42 are
    // ignored, and -1 is true because it is not zero.
    const struct { const char* chave; int inteiro; bool booleano; } casos[] = {
        {"zero", 0, false},     {"um", 1, true},     {"menos", -1, true},    {"decimal", 7, true},
        {"hex", 7, true},       {"hex2", 7, true},   {"texto", 7, true},     {"vazio", 7, true},
        {"espacos", 42, true},  {"ausente", 7, true},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(lerINIInteger("s", c.chave, "formas.ini", 7), c.inteiro) << c.chave;
        EXPECT_EQ(lerINIBoolean("s", c.chave, "formas.ini", true), c.booleano) << c.chave;
    }
    ASSERT_TRUE(gravarINIBoolean("s", "b", false, "formas.ini"));
    EXPECT_EQ(lerINIString("s", "b", "formas.ini", ""), "0");
    ASSERT_TRUE(gravarINIInteger("s", "n", -12, "formas.ini"));
    EXPECT_EQ(lerINIInteger("s", "n", "formas.ini", 0), -12);
    // Other sections and keys survive a write.
    EXPECT_EQ(lerINIInteger("s", "espacos", "formas.ini", 0), 42);
}

TEST_F(ConfigINI, ValorLongoECaminhoAbsolutoEAcentos)
{
    const QString longo(3000, 'a');
    ASSERT_TRUE(gravarINIString("s", "longo", longo, "a.ini"));
    // Of the 3000 letters written, the reader returns the first 2047.
    EXPECT_EQ(lerINIString("s", "longo", "a.ini", "").size(), 2047);

    ASSERT_TRUE(gravarINIString("s", "nome", "Padaria São João", "a.ini"));
    EXPECT_EQ(lerINIString("s", "nome", caminho("a.ini"), ""), "Padaria São João");
    // Only the text reader takes an absolute path; the others look in the program's folder.
    EXPECT_EQ(lerINIInteger("s", "x", caminho("a.ini"), 5), 5);

    ArquivoINI ini("a.ini");
    EXPECT_TRUE(ini.existe("S", "NOME"));
    EXPECT_EQ(ini.lerString("s", "nome", ""), "Padaria São João");
}

TEST_F(ConfigINI, EscritaFalhaSemPastaGravavel)
{
    // The missing folder is not created; the write reports failure.
    EXPECT_FALSE(gravarINIString("s", "k", "v", "pasta-que-nao-existe/x.ini"));
}

// Three programs write the same files: two processes writing different keys of one file at
// the same time must lose none.
TEST_F(ConfigINI, DoisProcessosGravandoOMesmoArquivoNaoPerdemChaves)
{
    const int n = 150;
    QProcess a, b;
    // Both processes are started before either is waited for, so their writes can overlap. The
    // prefixes a and b keep the keys apart.
    a.start(caminhoBinario("qv_escritor_ini"), {pasta(), "a", "Comum", QString::number(n)});
    b.start(caminhoBinario("qv_escritor_ini"), {pasta(), "b", "Comum", QString::number(n)});
    ASSERT_TRUE(a.waitForFinished(60000));
    ASSERT_TRUE(b.waitForFinished(60000));
    EXPECT_EQ(a.exitCode(), 0);
    EXPECT_EQ(b.exitCode(), 0);
    ArquivoINI ini("compartilhado.ini");
    // 150 keys from each process make 300; a smaller count means one process wrote over the
    // other's changes.
    EXPECT_EQ(ini.chaves("Comum").size(), 2 * n);
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(ini.lerString("Comum", "a" + QString::number(i), ""), QString::number(i));
        EXPECT_EQ(ini.lerString("Comum", "b" + QString::number(i), ""), QString::number(i));
    }
}
