#pragma once
#include <QList>
#include <QString>
#include <QStringList>

// The four main buttons of the sale window, per document type, in botoes.ini beside the
// program: section "Comercio" + type + "Botoes", keys B1 to B4, each the name of the window's
// action the button takes over ("btnImprimir", "MenuImprimirNFCE", ...) or empty for none.

inline constexpr int kBotoesPrincipais = 4;
inline const QString kArquivoBotoes = QStringLiteral("botoes.ini");

QString secaoBotoesPrincipais(int tipoComercio);

// An action the editor offers: the caption in its lists and the name stored.
struct AcaoBotaoPrincipal
{
    QString legenda;
    QString nome;
};

// In list order, starting with the empty entry; the invoice actions only for sales.
QList<AcaoBotaoPrincipal> acoesBotoesPrincipais(int tipoComercio);

// B1 to B4 as stored; an absent key reads as empty (the window keeps its designed button).
QStringList lerBotoesPrincipais(int tipoComercio);

// B1 to B4 as the editor preselects them: an absent B1 is "btnImprimir", an absent B2
// "btnFinalizarImprimirNaoFiscal" (what the designed buttons do), absent B3 and B4 none.
QStringList botoesPrincipaisParaEdicao(int tipoComercio);

// Writes B1 to B4 (four names, empty for none) in one write. False when the file could not be
// written.
bool gravarBotoesPrincipais(int tipoComercio, const QStringList& nomes);
