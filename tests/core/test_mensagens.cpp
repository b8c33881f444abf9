#include "core/data/conexao/bancoConcorrente.h"
#include "core/data/conexao/funcaoExecutarSQL.h"
#include "core/mensagens.h"
#include "core/session/uVariaveisGlobais.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <gtest/gtest.h>

// What the system says in English reaches the user in Portuguese; the rest of a message, its
// own words and its line breaks, stays. (The database's conflicts, known by the server's codes,
// are told in test_funcaoExecutarSQL.cpp, FalhasConhecidasPelosCodigosDoServidor.)
TEST(TextoParaUsuario, TraduzOQueOUsuarioNaoEntende)
{
    const struct
    {
        const char* texto;
        QString esperado;
    } casos[] = {
        {"Não foi possível gravar /tmp/x.xml: No space left on device",
         QStringLiteral("Não foi possível gravar /tmp/x.xml: o disco está cheio (não há espaço livre)")},
        {"Não foi possível gravar /mnt/cd/a.ini: Read-only file system",
         QStringLiteral("Não foi possível gravar /mnt/cd/a.ini: o disco ou a pasta é somente leitura")},
        {"Não foi possível gravar /root/a: Permission denied",
         QStringLiteral("Não foi possível gravar /root/a: sem permissão de acesso ao arquivo ou à pasta")},
        {"Pedido reaberto com sucesso!", QStringLiteral("Pedido reaberto com sucesso!")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(textoParaUsuario(QString::fromUtf8(c.texto)), c.esperado);
    }
    // The technical detail of a message goes the same way.
    const int producao = SessaoGlobal.modoProducao;
    SessaoGlobal.modoProducao = 0;
    EXPECT_EQ(comDetalheTecnico("Erro ao gravar.", "Não foi possível gravar /tmp/x.xml: No space left on device"),
              QStringLiteral("Erro ao gravar.\r\rNão foi possível gravar /tmp/x.xml: o disco está cheio (não há espaço livre)"));
    SessaoGlobal.modoProducao = producao;
}

// A statement on a connection that is gone tells that the server cannot be reached, never an
// unknown error.
TEST(TextoParaUsuario, ServidorForaDoAr)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fora-do-ar"));
        QSqlQuery q(db);
        QString erro;
        EXPECT_FALSE(executarSQL(q, QStringLiteral("SELECT 1"), {}, &erro));
        EXPECT_EQ(erro, mensagemServidorInacessivel());
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fora-do-ar"));
}
