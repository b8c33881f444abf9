#pragma once
#include "core/data/filtroSQL.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// Rooms and places: "locais" of kind 1 of a property. A row is a room for rent ("locacao" 1),
// a place where ordered items are produced or handed out ("entrega" 1), or both.

// Which rooms the list shows by their use.
enum class UsoComodo { Todos, Entrega, Locacao };

struct FiltroComodos
{
    QString empresaId; // the selected company's rows only (rooms are never shared)
    QString imovelId;  // one property; empty: every property
    int status = 1;
    UsoComodo uso = UsoComodo::Todos;
    QString texto; // part of the code, the name or the description
    // The room's state as "statuscomodo": an expression over the room aliased l, written by the
    // module that knows the states (never typed by anyone); empty: no state column.
    QString expressaoEstado;
};

// "entreganome", "locacaonome" ("Sim", "Não" or a blank), "statusnome", "tarifanome" and every
// column of the rooms, by code and name.
ConsultaSQL consultaComodos(const FiltroComodos& f);

// Sets the default tariff of every room in ids, stamped, in one transaction: all or none.
bool alterarTarifaComodos(const QSqlDatabase& db, const QStringList& ids, const QString& tarifaId,
                          QString* erro = nullptr);

// The production-ticket printer of one place, in impressoracupom.ini under the place's id.
inline constexpr int kColunasImpressaoPadrao = 42;
inline constexpr int kColunasImpressaoMinimo = 20;
inline constexpr int kColunasImpressaoMaximo = 80;
struct ImpressoraLocal
{
    int indice = -1; // position in the printer list; -1: the place's tickets are not printed
    QString nome;    // the printer's queue name; empty: none
    int colunas = kColunasImpressaoPadrao;
};
// The ticket font of a place, as the INI keeps fonts (style bits: bold 1, italic 2,
// underline 4, strike-out 8).
struct FonteLocal
{
    QString nome;
    int conjunto = 1;
    int cor = 0;
    int tamanho = 8;
    int estilo = 0;
};

// The stored settings of the place, the printer resolved against the installed printers: a
// printer whose name equals the stored name (upper case, trimmed) wins over the stored
// position; a position outside the list is none. A stored width outside 20 to 99 is ignored
// (42); a width above 80 is 80.
ImpressoraLocal lerImpressoraLocal(const QString& localId, const QStringList& impressoras);
// The chosen printer (indice -1 and an empty name: "Não Imprimir"). False when not written.
bool gravarImpressoraLocal(const QString& localId, int indice, const QString& nome);
bool gravarColunasImpressaoLocal(const QString& localId, int colunas);
// padrao: the font's values where the file has none.
FonteLocal lerFonteLocal(const QString& localId, const FonteLocal& padrao);
bool gravarFonteLocal(const QString& localId, const FonteLocal& fonte);

// Numbered room generation: a run of rooms of one property, codes first to last.
inline constexpr int kLimiteGeracaoComodos = 100; // largest difference between the codes
struct GeracaoComodos
{
    QString empresaId;
    QString imovelId;
    QString codigoInicial; // as typed
    QString codigoFinal;
    QString nome;
    bool codigoNoNome = false; // "QUARTO 008"
    bool locacao = true;
    bool entrega = false;
    QString descricao;
    double largura = 0;
    double comprimento = 0;
    double altura = 0;
    QString tarifaId; // empty: none
};

// The field a refusal points at.
enum class CampoGeracao { Nenhum, Empresa, Imovel, CodigoInicial, CodigoFinal, Nome };
struct RecusaGeracao
{
    CampoGeracao campo = CampoGeracao::Nenhum;
    QString mensagem;
    bool recusada() const { return campo != CampoGeracao::Nenhum; }
};
// The checks before anything is written, in the order the user meets them.
RecusaGeracao validarGeracaoComodos(const GeracaoComodos& g);

// The code of room n: at least three digits, zero-padded (7 gives "007", 1234 stays "1234").
QString codigoComodo(int n);

struct ResultadoGeracao
{
    bool ok = false;
    QString erro;          // the refusal's message or the database's text
    int criados = 0;
    QStringList existentes; // codes the property already had: not generated again
};
// Checks, then writes the rooms in one transaction (a failure writes none). A code the
// property already has among its rooms that are not removed (the same number, whatever its
// padding) is skipped, so running the same range twice creates no second room.
ResultadoGeracao gerarComodos(const QSqlDatabase& db, const GeracaoComodos& g);
