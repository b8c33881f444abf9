#include "core/access/tabelaPermissoes.h"

#include "core/access/funcaoPermissoes.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {
int contar(PerfilPermissoes perfil)
{
    int n = 0;
    for (const DefinicaoPermissao& d : tabelaPermissoes()) n += perfilMarca(perfil, d.permissao);
    return n;
}
}

// Every right has a row id of its own (two texts with the same key would share one), every
// page holds rights, and the profiles and marks are where the editor and the menu expect them.
TEST(TabelaPermissoes, UmaLinhaPorDireitoEPerfis)
{
    QSet<QString> chaves;
    QSet<PaginaPermissoes> paginasComDireitos;
    int ocultar = 0, caixa = 0;
    for (const DefinicaoPermissao& d : tabelaPermissoes()) {
        const QString texto = textoPermissao(d.permissao);
        EXPECT_FALSE(chaves.contains(chavePermissao(texto))) << texto.toStdString();
        chaves.insert(chavePermissao(texto));
        EXPECT_EQ(permissoesPorTexto(texto), QList<Permissao>{d.permissao});
        paginasComDireitos.insert(d.pagina);
        EXPECT_EQ(ocultaMenu(d.permissao), texto.startsWith("Ocultar Menu")) << texto.toStdString();
        ocultar += ocultaMenu(d.permissao);
        caixa += precisaCaixa(d.permissao);
    }
    EXPECT_EQ(tabelaPermissoes().size(), 202u);
    EXPECT_EQ(paginasComDireitos.size(), qsizetype(paginasEditorPermissoes().size()));
    EXPECT_EQ(ocultar, 14);
    EXPECT_EQ(caixa, 3);
    EXPECT_EQ(contar(PerfilPermissoes::Proprietario), 202 - 14);
    EXPECT_EQ(contar(PerfilPermissoes::VendedorComFinanceiro), 15);
    EXPECT_EQ(contar(PerfilPermissoes::VendedorSemFinanceiro), 11);
    EXPECT_EQ(contar(PerfilPermissoes::MovelComFinanceiro), 5);
    EXPECT_EQ(contar(PerfilPermissoes::MovelSemFinanceiro), 3);
    EXPECT_EQ(contar(PerfilPermissoes::EntregadorMovel), 2);
    EXPECT_FALSE(perfilMarca(PerfilPermissoes::VendedorSemFinanceiro, Permissao::FinalizarVenda));
    EXPECT_EQ(textoPermissao(Permissao::PesquisarEspecies), QStringLiteral("Pesquisar  Espécies"));
}
