#pragma once
#include "core/data/filtroSQL.h"
#include "sales/documento/funcaoComercioItens.h"

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// The plain text of a sale document for a narrow printer: the non-fiscal receipt ("cupom") or
// a production ticket of one place ("entregatodos": every requested line, "entreganovos": the
// requested lines not printed yet). No printer commands: blanks align, dashes separate, the
// printer's font decides the look. Lines end in CR LF. Everything is read from the database
// when loaded; building the text writes nothing.

inline const QString kImpressaoCupom = QStringLiteral("cupom");
inline const QString kImpressaoEntregaTodos = QStringLiteral("entregatodos");
inline const QString kImpressaoEntregaNovos = QStringLiteral("entreganovos");
// Pick-up vouchers of the order pages (their own variant only).
inline const QString kImpressaoValeTodos = QStringLiteral("valetodos");
inline const QString kImpressaoValeNovos = QStringLiteral("valenovos");

// The desktop's receipt, or the order pages' own, which differs in a few blocks and reads no
// display options.
enum class VarianteCupom { Desktop, Paginas };

bool ehImpressaoProducao(const QString& tipodeimpressao);

// What the opener and the printer settings decide.
struct OpcoesCupom
{
    QString tipodeimpressao = kImpressaoCupom;
    QString personalizadocabecalho; // not blank: replaces the generated header
    QString personalizadorodape;    // not blank: replaces the thank-you lines
    int ocultarfuncionario = 0;     // 1: no employee block
    double total = 0;               // the opener's total (read by the order pages' variant only)
    double totallancado = 0;        // net amount of the sale's entries
    int qtdcolunas = 32;            // W
    int margem = 0;                 // 0 to 5 blanks at both ends of every line
    bool mostrarDataAbertura = true;
    bool mostrarValorUnitario = true;
    bool mostrarFuncionario = true;
    bool mostrarTempo = true;
    bool mostrarDataImpressao = true;
    bool quebrarLinhasAsterisco = false; // tickets
    QString sistemaSite;
    QDateTime agora; // null: the current time
    VarianteCupom variante = VarianteCupom::Desktop;
};

// The rows of one sale, as read for its text. Column names in lower case.
struct DadosCupom
{
    bool encontrado = false;
    QVariantMap comercio;
    QList<QVariantMap> itens; // with "entregalocalid" (the item's place) and "funcionarionome"
    QList<QVariantMap> lancamentos;
    QVariantMap endereco;  // the delivery address; empty when none
    QVariantMap empresa;   // the company with its address columns; empty when none
    bool temCliente = false;
    QString clienteNome;
    QString funcionarioNome;
    QString entregadorNome;
};

// Reads the sale. With agrupar (receipts only) equal descriptions come as one line. False with
// the database's text in erro on a failed query; a missing sale is no error (encontrado false).
bool carregarDadosCupom(const QSqlDatabase& db, const QString& comercioId, bool agrupar, VarianteCupom variante,
                        DadosCupom* dados, QString* erro = nullptr);
// The same for the tickets of the lines not printed yet ("entreganovos"): only the requested
// lines not printed are read, and no payments, so a tab of hundreds of lines costs what its
// new ones cost.
bool carregarDadosProducaoNovos(const QSqlDatabase& db, const QString& comercioId, DadosCupom* dados, QString* erro = nullptr);

// The production places of the sale: the places of its lines whose item controls production;
// for "entreganovos" only through lines still requested and not printed (the order pages'
// variant takes every such place). Sorted by id, so every run walks them alike.
QStringList locaisProducaoComercio(const QSqlDatabase& db, const QString& comercioId, const QString& tipodeimpressao,
                                   VarianteCupom variante = VarianteCupom::Desktop, QString* erro = nullptr);
// The lines of one place on its ticket: requested, of that place (ignoring case) and, for
// "entreganovos", not printed yet. An empty place id has none.
QList<QVariantMap> itensDoLocal(const QList<QVariantMap>& itens, const QString& localId, const QString& tipodeimpressao);
// The lines a ticket of the new lines ("entreganovos") prints and that are not printed yet, as a
// piece of a statement over the lines ci: "FROM ... WHERE ..." (requested, not printed, not an
// ingredient, of a place whose item controls production: a complement without a place of its
// own counts with its line's), to which a caller adds its own conditions after AND, binding
// these values first. Whoever asks which sales wait for a ticket asks it this way, as the
// ticket reads them.
ConsultaSQL linhasProducaoNovasSQL();
QString nomeLocal(const QSqlDatabase& db, const QString& localId);

// The whole text for the given lines (all the sale's lines for a receipt, one place's for a
// ticket).
QString gerarTextoCupom(const DadosCupom& dados, const QList<QVariantMap>& itens, const OpcoesCupom& opcoes);

// "2 X-Burger*sem cebola" -> "2 X-Burger", " *sem cebola": split at every asterisk, each piece
// cut to W columns.
QString quebrarLinhasAsterisco(const QString& texto, int largura);
// The money form of these texts: symbol, a blank and "#,##0.00", as on the other receipts (R$ 1.234,50).
QString moedaCupom(double valor, const QString& simbolo);
// k blanks at both ends of every line.
QString aplicarMargemTexto(const QString& texto, int margem);

// Marks the given lines printed (impresso 1), stamped, and removes their tickets' rows
// (funcaoImpressoesProducao.h), in one transaction. Only lines that really went to a printer
// are given: a ticket that failed leaves its lines for the next send.
bool marcarItensImpressos(const QSqlDatabase& db, const QStringList& itemIds, QString* erro = nullptr);
