/*
 * Maps the main buttons of the sale window to action names kept in an INI file, one section per
 * document type. Reading and writing build the section and the keys with the same two helpers, so
 * they meet on the same entries. The window's read and the editor's read differ in the default
 * they give an absent key.
 */
#include "sales/documento/funcaoComercioBotoes.h"

#include "core/data/statusComercio.h"
#include "core/settings/funcaoConfigINI.h"

#include <QPair>

namespace {
QString chave(int n) { return QStringLiteral("B") + QString::number(n); }
}

QString secaoBotoesPrincipais(int tipoComercio)
{
    // Type 2, for example, gives "Comercio2Botoes".
    return QStringLiteral("Comercio") + QString::number(tipoComercio) + QStringLiteral("Botoes");
}

QList<AcaoBotaoPrincipal> acoesBotoesPrincipais(int tipoComercio)
{
    QList<AcaoBotaoPrincipal> r = {
        {QString(), QString()},
        {QStringLiteral("Finalizar"), QStringLiteral("btnFinalizar")},
        {QStringLiteral("Finalizar e Imprimir Cupom Não Fiscal"), QStringLiteral("btnFinalizarImprimirNaoFiscal")},
        {QStringLiteral("Finalizar e Imprimir NFC-e"), QStringLiteral("MenuImprimirNFCE")},
        {QStringLiteral("Finalizar e Imprimir NF-e"), QStringLiteral("MenuImprimirNFE")},
        {QStringLiteral("Imprimir Cupom Não Fiscal"), QStringLiteral("btnImprimir")},
        {QStringLiteral("Imprimir Fechamento de Conta"), QStringLiteral("MenuFechamentoConta")},
        {QStringLiteral("Imprimir Produção Novos Itens"), QStringLiteral("MenuProducaoNovosItens")},
        {QStringLiteral("Imprimir Produção Todos Itens"), QStringLiteral("MenuProducaoTodosItens")},
        {QStringLiteral("Imprimir Vale Novos Itens"), QStringLiteral("MenuValeNovosItens")},
        {QStringLiteral("Imprimir Vale Todos Itens"), QStringLiteral("MenuValeTodosItens")},
        {QStringLiteral("Imprimir Relatório A4"), QStringLiteral("MenuRelatorioA4")},
    };
    // The two invoice entries are dropped by their stored name, so renaming either action in the
    // list above means changing it here too.
    if (tipoComercio != kTipoComercioVenda)
        r.removeIf([](const AcaoBotaoPrincipal& a) {
            return a.nome == QLatin1String("MenuImprimirNFCE") || a.nome == QLatin1String("MenuImprimirNFE");
        });
    return r;
}

QStringList lerBotoesPrincipais(int tipoComercio)
{
    const ArquivoINI ini(kArquivoBotoes);
    QStringList r;
    for (int n = 1; n <= kBotoesPrincipais; ++n)
        r << ini.lerString(secaoBotoesPrincipais(tipoComercio), chave(n), QString()).trimmed();
    return r;
}

QStringList botoesPrincipaisParaEdicao(int tipoComercio)
{
    const ArquivoINI ini(kArquivoBotoes);
    const QString secao = secaoBotoesPrincipais(tipoComercio);
    // Indexed with n - 1 up to kBotoesPrincipais, so a larger count needs more entries here.
    const QStringList padroes = {QStringLiteral("btnImprimir"), QStringLiteral("btnFinalizarImprimirNaoFiscal"),
                                 QString(), QString()};
    QStringList r;
    for (int n = 1; n <= kBotoesPrincipais; ++n)
        r << ini.lerString(secao, chave(n), padroes[n - 1]).trimmed();
    return r;
}

bool gravarBotoesPrincipais(int tipoComercio, const QStringList& nomes)
{
    QList<QPair<QString, QString>> valores;
    // value() answers an empty string past the end of a short list, so missing names are written
    // as empty; names after the fourth are ignored.
    for (int n = 1; n <= kBotoesPrincipais; ++n) valores.append({chave(n), nomes.value(n - 1)});
    return gravarINIValores(secaoBotoesPrincipais(tipoComercio), valores, kArquivoBotoes);
}
