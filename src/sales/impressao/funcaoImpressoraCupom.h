#pragma once
#include "devices/impressoraPos.h"

#include <QString>
#include <QStringList>

// The printer settings of each kind of print, by origin (OrigemID): "CupomNaoFiscal0",
// "FechamentoConta0", a production place's id, "Entrega"... in impressoracupom.ini beside the
// program, and the generic thermal prints' in config.ini. The three programs and the place
// register share these keys.

inline const QString kArquivoImpressoraCupom = QStringLiteral("impressoracupom.ini");
inline const QString kArquivoImpressoraTermica = QStringLiteral("config.ini");

inline constexpr int kColunasCupomPadrao = 32;
inline constexpr int kColunasCupomMinimo = 20;
inline constexpr int kColunasCupomMaximo = 119;
inline constexpr int kColunasTermicaMaximo = 99;
inline constexpr int kMargemMaxima = 5;

QString secaoImpressoraPadrao(const QString& origem); // "ImpressoraTermicaPadrao" + origem
QString secaoImpressoraFonte(const QString& origem);  // "ImpressoraTermicaFonte" + origem
QString secaoImpressoraOpcoes(const QString& origem); // "Impressora" + origem

// A font as the INI files keep it (style bits: bold 1, italic 2, underline 4, strike-out 8).
struct FonteINI
{
    QString nome = QStringLiteral("Courier New");
    int conjunto = 0;
    int cor = 0;
    int tamanho = 10;
    int estilo = 1;
};
// Each key defaults to padrao's value.
FonteINI carregarFonteINI(const QString& arquivo, const QString& secao, const FonteINI& padrao);
bool salvarFonteINI(const QString& arquivo, const QString& secao, const FonteINI& fonte);

// The printer among the installed ones: a printer whose name (upper case, trimmed) equals the
// stored name wins; otherwise the stored position, when it is in the list. -1: none.
int resolverImpressora(const QString& indiceGuardado, const QString& nomeGuardado, const QStringList& impressoras);

// The settings of one origin, the printer resolved against the installed printers.
struct ConfigImpressoraCupom
{
    int indice = -1; // position in the printer list; -1: none chosen
    QString nome;    // its queue name
    bool guardada = false; // a position was stored (PrinterIndex 0 or more)
    QString nomeGuardado;  // the queue name stored with it (PrinterNome)
    int colunas = kColunasCupomPadrao;
    int margem = -1; // -1: none stored
    bool agruparItens = false;
    bool mostrarValorUnitario = true;
    bool mostrarFuncionario = true;
    bool mostrarTempo = true;
    bool mostrarDataAbertura = true;
    bool mostrarDataImpressao = true;
};
// Receipts and tickets (impressoracupom.ini): no stored position means none chosen; a width
// from 20 to 119, read from its digits, else 32.
ConfigImpressoraCupom lerConfigImpressoraCupom(const QString& origem, const QStringList& impressoras);
// True when some origin (a production place, a station) has a printer stored there, as
// lerConfigImpressoraCupom's "guardada": one read of the file, no printer looked up.
bool algumaImpressoraCupomGuardada();
// Thermal prints (config.ini): no stored position means the first printer; widths 20 to 99.
ConfigImpressoraCupom lerConfigImpressoraTermica(const QString& origem, const QStringList& impressoras);
// True when [ImpressoraTermicaPadrao] auto of config.ini reads "true": print without asking.
bool impressaoTermicaAutomatica();

bool gravarImpressoraEscolhida(const QString& arquivo, const QString& origem, int indice, const QString& nome);
bool gravarColunasImpressora(const QString& arquivo, const QString& origem, int colunas);
bool gravarMargemImpressora(const QString& arquivo, const QString& origem, int margem);
bool gravarAgruparItens(const QString& origem, bool agrupar);
// A display option of [Impressora<origem>] ("-1" on, "0" off).
bool gravarOpcaoImpressora(const QString& origem, const QString& chave, bool ligada);

// Custom receipt header and footer of a document type, beside the program; a missing file is
// no custom text. Read with trailing blanks and line ends removed.
QString arquivoCabecalhoCupom(int tipo); // "cupom-cabecalho<tipo>.txt"
QString arquivoRodapeCupom(int tipo);    // "cupom-rodape<tipo>.txt"
QString lerTextoPersonalizado(const QString& arquivo);
// An empty text deletes the file.
bool gravarTextoPersonalizado(const QString& arquivo, const QString& texto);

// A queue marked as a thermal receipt printer: receipts, tickets and the thermal prints sent
// to it go as ESC/POS text through our writer (its model, code page and the lines fed before
// the cut) instead of a rendered page, which such a raw queue would print as page source.
// Kept per queue, whatever the kind of print, in impressoracupom.ini [ImpressoraEscPos<queue>].
struct ConfigFilaTermica
{
    bool escPos = false;
    int modelo = kModeloPosEpson;
    int paginaCodigo = kPaginaCodigoPadrao;
    int linhasEntreCupons = 4;
};
QString secaoFilaTermica(const QString& fila); // "ImpressoraEscPos" + fila
ConfigFilaTermica lerFilaTermica(const QString& fila);
bool gravarFilaTermica(const QString& fila, const ConfigFilaTermica& c);
// The writer's settings for a text of that width on the queue.
ConfigImpressoraPos configPosFila(const QString& fila, const ConfigFilaTermica& c, int colunas);
