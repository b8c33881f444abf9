#pragma once
#include "sync/importacoes/funcaoComprasItens.h"

#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>

// Linking and pricing of the staged lines of a purchase: each line is tied to one of the
// shop's prices or marked for creation, gets a sale unit, a conversion factor from purchase
// unit to sale unit, incidences on its cost and a sale price. Everything here changes the
// staged lines only; the main database is read, never written.

// How the new sale price is set ("Aplicar margem no preço de:").
enum class BasePreco { Custo = 0, Compra = 1, Manter = 2 };

// The margin edit's text as a fraction: the number (regional format) / 100, 0 when not one.
double margemDigitada(const QString& texto);

// Links every line that matches an active price of an active item (any company): by the
// item's name equal to the staged description, by the item's description digest equal to the
// description's, or, for a line with a real barcode (not "SEM GTIN"), by the item's, the
// price's or the price's purchase barcode. A line matched by several rules takes the name
// first, then the digest, then the barcode (the item's, the price's, the purchase barcode);
// within a rule the first price read wins. Only the prices holding one of the invoice's keys
// are read, a batch of keys per statement. False with erro when they cannot be read (the
// lines are left as they were).
bool vincularAutomaticamente(const QSqlDatabase& db, QList<LinhaCompra>& linhas, BasePreco base, QString* erro = nullptr);

// Links the line to the price picked by hand; vendaquantidade is left for the next
// recomputation. False when the price cannot be read (erro says why).
bool vincularPreco(const QSqlDatabase& db, LinhaCompra& linha, const QString& precoId, BasePreco base,
                   QString* erro = nullptr);

// Recomputes the line's sale quantity, converted values, costs and sale price from its factor,
// incidences and the window's margin (a fraction). A factor of 0 computes nothing.
void recalcularLinha(LinhaCompra& linha, double margem, BasePreco base);

// Adds the typed percentage ("+ (%)") to the line's percentage incidence; a text that is not
// a number adds nothing. True when something was added.
bool somarIncidencia(LinhaCompra& linha, const QString& digitado);

// The hand-typed sale price: its total for the entry quantity.
void definirPrecoVenda(LinhaCompra& linha, double preco);

// The first line's incidences on every line, each recomputed when it has a factor.
void aplicarIncidenciasDaPrimeira(QList<LinhaCompra>& linhas, double margem, BasePreco base);
// Lines without factor get 1 and lines without a sale unit their purchase unit; not recomputed.
void aplicarUnidadeCompra(QList<LinhaCompra>& linhas);
// Factor 1 on every line, each recomputed.
void redefinirConversao(QList<LinhaCompra>& linhas, double margem, BasePreco base);
// Marks every unlinked line for creation.
void marcarNaoVinculados(QList<LinhaCompra>& linhas);

// The check that guards the concluding step: the first line without a sale unit, with a
// factor of 0, unlinked and not marked for creation, or without a sale price.
struct ValidacaoCompra
{
    bool ok = true;
    int linha = -1;   // index of the failing line
    QString mensagem; // for the box titled "Validação"
    QString log;      // "Erro de validação no produto: ..." (empty for a missing sale price)
};
ValidacaoCompra validarLinhasCompra(const QList<LinhaCompra>& linhas);

// The sum of one staged column over every line (the figures behind a caption click).
double somaDasLinhas(const QList<LinhaCompra>& linhas, const QString& coluna);
// The sum as the message shows it: cents, decimal comma, no thousands separator, no trailing zeros.
QString textoSomaDasLinhas(double soma);

// The categories a line may take: the active ones of the company of the four kinds of items the
// pricing page offers, in their own order, then by name; (id, name). Empty with erro on failure.
QList<QPair<QString, QString>> categoriasPrecificacao(const QSqlDatabase& db, const QString& empresaId,
                                                      QString* erro = nullptr);

// The national portal's public query page of an invoice summary, where the user fetches a
// supplier's XML by hand: a setting of this workstation ("ImportarXML", "EnderecoConsultaOnline").
QString enderecoConsultaNFeOnline();
