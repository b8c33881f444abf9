// A station's identity: made once per installation, kept in its program folder, its own on each
// machine even when the folder came with a copied image.
#include "platform/identidadeEstacao.h"
#include "platform/pastaPrograma.h"
#include "platform/sistema.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

TEST(IdentidadeEstacao, FeitaUmaVezGuardadaNaPastaEPropriaDeCadaInstalacao)
{
    const QString antes = pastaPrograma();
    QTemporaryDir a, b, c;
    ASSERT_TRUE(a.isValid() && b.isValid() && c.isValid());

    // Two installations of one image: the same host name, two stations.
    definirPastaPrograma(a.path());
    const QString primeira = identidadeEstacao();
    EXPECT_TRUE(primeira.startsWith(obterNomeHost() + "-")) << primeira.toStdString();
    EXPECT_EQ(identidadeEstacao(), primeira);
    definirPastaPrograma(b.path());
    const QString segunda = identidadeEstacao();
    EXPECT_NE(segunda, primeira);

    // Kept in the folder: the file holds it, and a folder holding it answers it.
    QFile arquivo(a.filePath(kArquivoIdentidadeEstacao));
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(arquivo.readLine()).trimmed(), primeira);
    arquivo.close();
    ASSERT_TRUE(QFile::copy(a.filePath(kArquivoIdentidadeEstacao), c.filePath(kArquivoIdentidadeEstacao)));
    definirPastaPrograma(c.path());
    EXPECT_EQ(identidadeEstacao(), primeira);

    // A folder copied with its file from another machine makes its own there.
    QTemporaryDir d;
    QFile copiada(d.filePath(kArquivoIdentidadeEstacao));
    ASSERT_TRUE(copiada.open(QIODevice::WriteOnly));
    copiada.write("CAIXA1-00000000\noutra-maquina-0123456789abcdef\n");
    copiada.close();
    definirPastaPrograma(d.path());
    const QString propria = identidadeEstacao();
    EXPECT_NE(propria, QStringLiteral("CAIXA1-00000000"));
    QFile refeita(d.filePath(kArquivoIdentidadeEstacao));
    ASSERT_TRUE(refeita.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(refeita.readLine()).trimmed(), propria);

    definirPastaPrograma(antes);
}
