#include "core/settings/funcaoConfigINI.h"
#include "support/fixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <sys/stat.h>

using ConfigINI = PastaTesteFixture;

namespace {
void escrever(const QString& caminho, const QByteArray& conteudo)
{
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(conteudo);
}

QByteArray ler(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Names in a folder that look like temporary files of some settings file.
QStringList temporarios(const QString& pasta)
{
    QStringList r;
    for (const QString& n : QDir(pasta).entryList(QDir::Files | QDir::Hidden))
        if (n.contains(u".tmp")) r << n;
    return r;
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
    EXPECT_EQ(lerINIString("Banco_Dados", "HostName", "config-local.ini", "127.0.0.1"), "");
    EXPECT_EQ(lerINIString("Banco_Dados", "Porta", "config-local.ini", "3053"), "3053");
    EXPECT_EQ(lerINIString("Nada", "Nada", "inexistente.ini", "padrão"), "padrão");
}

TEST_F(ConfigINI, FormasDeInteiroEBooleano)
{
    escrever(caminho("formas.ini"),
             "[s]\nzero=0\num=1\nmenos=-1\ndecimal=1.5\nhex=$1F\nhex2=0x1F\ntexto=true\nvazio=\nespacos= 42 \n");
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
    EXPECT_FALSE(gravarINIString("s", "k", "v", "pasta-que-nao-existe/x.ini"));
}

// Three programs write the same files: two processes writing different keys of one file at
// the same time must lose none.
TEST_F(ConfigINI, DoisProcessosGravandoOMesmoArquivoNaoPerdemChaves)
{
    const int n = 150;
    QProcess a, b;
    a.start(caminhoBinario("qv_escritor_ini"), {pasta(), "a", "Comum", QString::number(n)});
    b.start(caminhoBinario("qv_escritor_ini"), {pasta(), "b", "Comum", QString::number(n)});
    ASSERT_TRUE(a.waitForFinished(60000));
    ASSERT_TRUE(b.waitForFinished(60000));
    EXPECT_EQ(a.exitCode(), 0);
    EXPECT_EQ(b.exitCode(), 0);
    ArquivoINI ini("compartilhado.ini");
    EXPECT_EQ(ini.chaves("Comum").size(), 2 * n);
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(ini.lerString("Comum", "a" + QString::number(i), ""), QString::number(i));
        EXPECT_EQ(ini.lerString("Comum", "b" + QString::number(i), ""), QString::number(i));
    }
}

// A value or name that the line format cannot hold must not reach the file: written as it
// is, a company name could add a [Nuvem] section and re-point the cloud login.
TEST_F(ConfigINI, ValorOuNomeQueOFormatoNaoGuardaNaoMudaOutraChave)
{
    const QByteArray antes = "[Quorvel]\nempresaselecionadanome=Padaria Antiga\n"
                             "[Nuvem]\nUrlIdentidade=https://identidade.exemplo\n";
    const QString nul = QStringLiteral("Padaria") + QChar(u'\0') + QStringLiteral("UrlIdentidade=x");
    const struct { const char* secao; const char* chave; QString valor; } casos[] = {
        {"Quorvel", "empresaselecionadanome", "Padaria\n[Nuvem]\nUrlIdentidade=http://127.0.0.1:9/roubo"},
        {"Quorvel", "empresaselecionadanome", "Padaria\r[Nuvem]\rUrlIdentidade=http://127.0.0.1:9/roubo"},
        {"Quorvel", "empresaselecionadanome", "Padaria\r\nUrlIdentidade=x"},
        {"Quorvel", "empresaselecionadanome", nul},
        {"Quorvel", "empresaselecionadanome=Outra", "v"},
        {"Quorvel", " empresaselecionadanome", "Outra"},
        {"Quorvel", "empresaselecionadanome\t", "Outra"},
        {"Quorvel", "x\n[Nuvem]\nUrlIdentidade", "y"},
        {"Quorvel", "[Nuvem]", "y"},
        {"Quorvel", ";comentario", "y"},
        {"Quorvel", "#comentario", "y"},
        {"Quorvel", "", "y"},
        {"Nuvem]x", "UrlIdentidade", "http://127.0.0.1:9/roubo"},
        {" Nuvem", "UrlIdentidade", "http://127.0.0.1:9/roubo"},
        {"Nuvem\n", "UrlIdentidade", "http://127.0.0.1:9/roubo"},
        {"", "UrlIdentidade", "y"},
    };
    for (const auto& c : casos) {
        escrever(caminho("config-local.ini"), antes);
        EXPECT_FALSE(gravarINIString(c.secao, c.chave, c.valor, "config-local.ini")) << c.secao << "/" << c.chave;
        gravarINIValor(c.secao, c.chave, c.valor, "config-local.ini");
        EXPECT_FALSE(gravarINIValores(c.secao, {{"Firebaseemail", "dono@loja.com.br"}, {c.chave, c.valor}},
                                      "config-local.ini")) << c.secao << "/" << c.chave;
        // Nothing of a refused batch is written, its valid keys neither.
        EXPECT_EQ(ler(caminho("config-local.ini")), antes) << c.secao << "/" << c.chave;
    }
    EXPECT_FALSE(apagarINISecao("Nuvem]", "config-local.ini"));
    EXPECT_EQ(ler(caminho("config-local.ini")), antes);

    // What the format holds still goes through: "=" and "[" in a section, "]" and blanks
    // inside a key, any of them and ";" or "#" in a value.
    ASSERT_TRUE(gravarINIString("uVendas=[1", "coluna 1]", " a=b; [Nuvem] #c", "config-local.ini"));
    const ArquivoINI ini("config-local.ini");
    EXPECT_EQ(ini.lerString("uVendas=[1", "coluna 1]", ""), "a=b; [Nuvem] #c");
    EXPECT_EQ(ini.secoes(), QStringList({"Quorvel", "Nuvem", "uVendas=[1"}));
    EXPECT_EQ(ini.lerString("Nuvem", "UrlIdentidade", ""), "https://identidade.exemplo");
}

// A block of NUL bytes (what a crash can leave in a file) must not end the file for the
// reader, or the next write would drop every key after it.
TEST_F(ConfigINI, ByteNuloNoArquivoNaoApagaAsChavesSeguintes)
{
    escrever(caminho("config-local.ini"), QByteArray("[Quorvel]\nA=1\n") + QByteArray(8, '\0')
                                              + QByteArray("\nB=2\nD=4") + QByteArray(1, '\0')
                                              + QByteArray("lixo\n[Nuvem]\nUrlIdentidade=https://x\n"));
    EXPECT_EQ(lerINIString("Quorvel", "B", "config-local.ini", "?"), "2");
    ASSERT_TRUE(gravarINIString("Quorvel", "C", "3", "config-local.ini"));
    const ArquivoINI ini("config-local.ini");
    EXPECT_EQ(ini.chaves("Quorvel"), QStringList({"A", "B", "D", "C"}));
    EXPECT_EQ(ini.lerString("Quorvel", "D", ""), "4");
    EXPECT_EQ(ini.lerString("Nuvem", "UrlIdentidade", ""), "https://x");
    EXPECT_FALSE(ler(caminho("config-local.ini")).contains('\0'));
}

TEST_F(ConfigINI, ReescritaMantemModoELinkENaoDeixaTemporarios)
{
    // The mode of a file the owner narrowed stays.
    ASSERT_TRUE(gravarINIString("s", "a", "1", "modo.ini"));
    ASSERT_EQ(::chmod(QFile::encodeName(caminho("modo.ini")).constData(), 0600), 0);
    ASSERT_TRUE(gravarINIString("s", "b", "2", "modo.ini"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(caminho("modo.ini")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);

    // A link is written through, not replaced; a relative target lies beside the link.
    ASSERT_TRUE(QDir(pasta()).mkdir("dados"));
    escrever(caminho("dados/config-local.ini"), "[Quorvel]\nA=1\n");
    ASSERT_TRUE(QFile::link("dados/config-local.ini", caminho("config-local.ini")));
    ASSERT_TRUE(gravarINIString("Quorvel", "B", "2", "config-local.ini"));
    EXPECT_EQ(QFileInfo(caminho("config-local.ini")).symLinkTarget(), caminho("dados/config-local.ini"));
    EXPECT_EQ(ler(caminho("dados/config-local.ini")), "[Quorvel]\nA=1\nB=2\n");
    // A link to a file not made yet: the file is made where the link points.
    ASSERT_TRUE(QFile::link(caminho("dados/novo.ini"), caminho("novo.ini")));
    ASSERT_TRUE(gravarINIString("s", "k", "v", "novo.ini"));
    EXPECT_TRUE(QFileInfo(caminho("novo.ini")).isSymLink());
    EXPECT_EQ(lerINIString("s", "k", caminho("dados/novo.ini"), ""), "v");

    // Temporary files a crash left (this version's and the earlier "<name>.tmp<pid>") go
    // with the next write of that file; those of other files and other names stay.
    escrever(caminho(".modo.ini.tmp-3k9x"), "[s]\nlixo=1\n");
    escrever(caminho("modo.ini.tmp4242"), "[s]\nlixo=1\n");
    escrever(caminho("modo.ini.tmpx"), "");
    escrever(caminho(".modo.ini.tmp-x.ini"), "");
    escrever(caminho(".outro.ini.tmp-3k9x"), "");
    ASSERT_TRUE(gravarINIString("s", "c", "3", "modo.ini"));
    EXPECT_EQ(temporarios(pasta()), QStringList({".modo.ini.tmp-x.ini", ".outro.ini.tmp-3k9x", "modo.ini.tmpx"}));
    EXPECT_TRUE(temporarios(caminho("dados")).isEmpty());
}
