#include "devices/impressoraPos.h"

#include <gtest/gtest.h>

namespace {
ConfigImpressoraPos config(int modelo, int pagina)
{
    ConfigImpressoraPos c;
    c.modelo = modelo;
    c.paginaCodigo = pagina;
    c.linhasEntreCupons = 2;
    return c;
}
constexpr int kModeloBematech = 2;
}

// Each code page keeps the letters it has and folds only the missing ones; pcUTF8 switches a
// model with a UTF-8 mode into it and falls back to the default table, with a warning, on one
// without.
TEST(PaginaCodigoPos, LetrasDaPaginaEDobraDasQueFaltam)
{
    const QString texto = QString::fromUtf8("ÇÃé€ª");
    struct Caso
    {
        int modelo, pagina;
        QByteArray inicio, letras;
        bool aviso;
    };
    const QList<Caso> casos = {
        // PC437 has Ç and é, not Ã or €.
        {kModeloPosEpson, kPaginaCodigo437, QByteArray("\x1b@\x1bt\x00", 5), QByteArray("\x80" "A\x82?\xa6"), false},
        {kModeloPosEpson, kPaginaCodigo850, QByteArray("\x1b@\x1bt\x02", 5), QByteArray("\x80\xc7\x82?\xa6"), false},
        {kModeloPosEpson, kPaginaCodigo1252, QByteArray("\x1b@\x1bt\x10", 5), QByteArray("\xc7\xc3\xe9\x80\xaa"), false},
        {kModeloPosEpson, kPaginaCodigoUTF8, QByteArray("\x1b@\x1c(C\x02\x00\x30\x02", 9), texto.toUtf8(), false},
        {kModeloBematech, kPaginaCodigoUTF8, QByteArray("\x1b@\x1bt\x02", 5), QByteArray("\x80\xc7\x82?\xa6"), true},
        {kModeloPosEpson, kPaginaCodigoNenhuma, QByteArray("\x1b@", 2), QByteArray("CAe?a"), false},
        {kModeloPosTexto, kPaginaCodigoUTF8, QByteArray(), texto.toUtf8(), false},
    };
    for (const Caso& c : casos) {
        const ConfigImpressoraPos cfg = config(c.modelo, c.pagina);
        const QByteArray job = gerarEscPos("</zera>" + texto, cfg);
        EXPECT_EQ(job.toHex(), (c.inicio + c.letras).toHex()) << c.modelo << " " << c.pagina;
        EXPECT_EQ(!avisoPaginaCodigoPos(cfg).isEmpty(), c.aviso) << c.modelo << " " << c.pagina;
    }
    EXPECT_TRUE(avisoPaginaCodigoPos(config(kModeloBematech, kPaginaCodigoUTF8)).contains("pc850"));
}

// A receipt's text goes as it is: no tag is read in it, lines end in LF, then the feed and the cut.
TEST(PaginaCodigoPos, TextoDeCupomSemEtiquetas)
{
    const QByteArray job = gerarEscPosTexto(QStringLiteral(" <n>X-BURGER</n>\r\nR$ 1,00\r\n"), config(kModeloPosEpson, kPaginaCodigo850));
    EXPECT_EQ(job.toHex(), QByteArray("\x1b@\x1bt\x02 <n>X-BURGER</n>\nR$ 1,00\n\n\n\x1dV\x00", 35).toHex());
    EXPECT_EQ(gerarEscPosTexto(QStringLiteral("A"), config(kModeloPosTexto, kPaginaCodigo850)), QByteArray("A\n\n\n"));
}
