#pragma once
#include "core/data/filtroSQL.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The batch tools of the items: fiscal codes, category, barcode and manufacturer changed on many
// rows at once. A tool run is one transaction: it writes everything or, on any failure, nothing.
// Each run rewrites stored items, so it needs the right to edit them (DireitosCadastros), asked
// inside its transaction; without it nothing is written and recusa says why.
// Only rows of the selected company's items and of shared items (empresaid empty or NULL) are
// touched, whatever the list or the codes say.

// The fiscal codes typed in the tool's boxes; an empty box leaves its column as it is.
struct CodigosFiscais
{
    QString ncm, cest, compraunidade, icmsorigem, icmscsosn;
};

// The box rules, as the user leaves a box: empty when it may be kept, else the message.
// The codes are kept as their digits (soNumeros) before the check.
QString validarNCM(const QString& digitos);
QString validarCEST(const QString& digitos);
QString validarCSOSNLote(const QString& digitos);
QString validarOrigem(const QString& texto);

struct ResultadoFerramenta
{
    bool ok = false;
    QStringList alterados; // ids of the rows written (prices or items)
    QString erro;          // the database's text when nothing was written
    QString recusa;        // the refusal for the user's rights when nothing was written
};

// Active prices of the listed items that belong to the company (own or shared items).
int contarPrecosAtivos(const QSqlDatabase& db, const QStringList& itens, const QString& empresaId);
// The non-empty codes on every active price of the listed items; every such price is written
// (with its stamp) even when all boxes are empty.
ResultadoFerramenta alterarCodigosFiscais(const QSqlDatabase& db, const QStringList& itens, const QString& empresaId,
                                          const CodigosFiscais& codigos);
// The category on the listed items that have another one; the others stay untouched.
ResultadoFerramenta alterarCategoria(const QSqlDatabase& db, const QStringList& itens, const QString& empresaId,
                                     const QString& categoriaId);
// Empties the barcode of the listed items and of all their prices (of any status).
ResultadoFerramenta removerCodigoBarras(const QSqlDatabase& db, const QStringList& itens, const QString& empresaId);
// Empties the manufacturer of the listed items.
ResultadoFerramenta removerFabricante(const QSqlDatabase& db, const QStringList& itens, const QString& empresaId);

// Tools over every active price of the company: the prices whose column (ncm or icmscsosn)
// equals the text exactly, and the change of the other column to the new text (also empty).
enum class CodigoPreco { NCM, CSOSN };
int contarPrecosComCodigo(const QSqlDatabase& db, CodigoPreco coluna, const QString& valor, const QString& empresaId);
ResultadoFerramenta aplicarCodigoPorCodigo(const QSqlDatabase& db, CodigoPreco onde, const QString& valor,
                                           const QString& novo, const QString& empresaId);

// --- Fiscal report of the items: one row per active price of an active item, of every
// company: every column of "itens", then every column of "itensprecos", a name the item
// already used taking "_1" after it ("id_1", "nome_1").
ConsultaSQL consultaRelatorioFiscal();
// The labels of its columns, in order.
QStringList colunasRelatorioFiscal();

class ModeloConsulta;
// The report as tab-separated text for the clipboard or a file: the labels, then one line per
// row, a value's line breaks turned into a blank; every line ends with CR LF. Reads every row.
QString textoTabelaFiscal(ModeloConsulta& modelo);
// The header and rows for the spreadsheet, values unchanged (line breaks kept).
QList<QStringList> linhasTabelaFiscal(ModeloConsulta& modelo);
