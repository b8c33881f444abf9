#include "core/data/conexao/reconexaoBanco.h"
#include "core/session/uVariaveisGlobais.h"

#include <gtest/gtest.h>

// The server's texts as they come (a full disk and a lost connection both carry SQLCODE -902):
// each is told by what happened, in Portuguese, the server's own text only as technical detail.
TEST(FalhaBancoTexto, CadaErroDitoPeloQueAconteceu)
{
    struct Caso
    {
        const char* codigo;
        const char* texto;
        FalhaBanco tipo;
        const char* mensagem; // how the user's message starts (another error: the server's text)
    };
    const Caso casos[] = {
        {"-902", "I/O error during \"write\" operation for file \"/dados/loja.fdb\"\nError while trying to write to file\n"
                 "No space left on device Unable to execute query",
         FalhaBanco::DiscoCheio, "Não foi possível gravar no banco de dados: o disco do servidor está cheio"},
        {"-902", "Disk quota exceeded", FalhaBanco::DiscoCheio, "Não foi possível gravar no banco de dados: o disco"},
        {"-902", "no permission for read-write access to database /dados/loja.fdb Error opening database",
         FalhaBanco::SemGravacao, "Não foi possível gravar no banco de dados: o arquivo do banco de dados"},
        {"-902", "I/O error during \"open\" operation for file \"/dados/loja.fdb\" Permission denied", FalhaBanco::SemGravacao,
         "Não foi possível gravar no banco de dados: o arquivo"},
        {"-817", "attempted update on read-only database", FalhaBanco::SemGravacao, "Não foi possível gravar"},
        {"-902", "I/O error during \"read\" operation for file \"/dados/loja.fdb\" Input/output error", FalhaBanco::ErroDisco,
         "Não foi possível gravar no banco de dados: o disco do servidor falhou"},
        {"-902", "Error reading data from the connection.", FalhaBanco::ConexaoPerdida, "Não foi possível acessar o servidor"},
        {"-904", "invalid database handle (no active connection) Could not start transaction", FalhaBanco::ConexaoPerdida,
         "Não foi possível acessar o servidor"},
        {"-803", "violation of PRIMARY or UNIQUE KEY constraint \"PK_X\" on table \"x\"", FalhaBanco::Outra, nullptr},
    };
    SessaoGlobal.modoProducao = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        const QSqlError e(QStringLiteral("driver"), QString::fromUtf8(c.texto), QSqlError::StatementError, QString::fromLatin1(c.codigo));
        EXPECT_EQ(tipoFalhaBanco(e), c.tipo);
        EXPECT_EQ(erroConexaoPerdida(e), c.tipo == FalhaBanco::ConexaoPerdida);
        if (!c.mensagem) continue;
        const QString texto = textoErroBanco(QSqlDatabase(), e);
        EXPECT_TRUE(texto.startsWith(QString::fromUtf8(c.mensagem))) << texto.toStdString();
    }
    // Opening the file: what to do, without an operation that was refused.
    const QString aoAbrir = mensagemFalhaDiscoBanco(FalhaBanco::SemGravacao, QStringLiteral("no permission"), true);
    EXPECT_TRUE(aoAbrir.startsWith(QStringLiteral("Não foi possível abrir o banco de dados para gravação"))) << aoAbrir.toStdString();
    EXPECT_FALSE(aoAbrir.contains(QStringLiteral("Nada desta operação")));
    // The full disk's words of the system reach the detail in Portuguese.
    EXPECT_TRUE(textoErroBanco(QSqlDatabase(), QSqlError({}, "Error while trying to write to file\nNo space left on device"))
                    .contains(QStringLiteral("o disco está cheio (não há espaço livre)")));
}
