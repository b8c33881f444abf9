#pragma once
#include <QString>
#include <QStringList>

// Imports of rows copied out of a spreadsheet and pasted as text: one record per line,
// columns separated by TAB. A line that cannot be imported is reported in the warnings with
// its number (from 1) and the run goes on; each imported line is written in one transaction,
// so a line is never half stored. Both need the register's right of the logged employee.

struct ResultadoColagem
{
    QStringList avisos;
    QStringList sucessos;
    bool concluido = false; // every line was examined ("Processo Finalizado!")
    QString erro;           // why the run did not start or stopped (shown to the user)
};

// The header row, one text per column, in the column order.
const QStringList& cabecalhoPessoasEnderecos();
const QStringList& cabecalhoItensCompleto();
// The header as it goes to the clipboard: the texts joined by TAB, no line break at the end.
QString textoCabecalho(const QStringList& cabecalho);
// The template workbook: one sheet whose first row is the header, written through the
// project's spreadsheet writer (false with erro when there is none or it failed).
bool gravarPlanilhaModelo(const QString& caminho, const QStringList& cabecalho, QString* erro = nullptr);

// People with their main address, 26 columns. The password column is never read: a password
// is set by its owner, never carried in a spreadsheet. With substituir an existing active
// person (same document or, without one, same name) is overwritten in the sheet's columns only,
// keeping its id, its password and every column the sheet does not carry; that needs "Editar
// Pessoas" (else the line is reported). Without substituir the line is reported. A person that exists under the line's id but is
// inactive is reported on its line, never overwritten.
ResultadoColagem importarPessoasEnderecos(const QString& texto, bool substituir);

// Items with their category, price row and initial count, 20 columns. Replacing a stored item
// needs "Editar Itens" (else the line is reported); the count "Alterar Estoque" (else the item
// is written uncounted and the line says so).
ResultadoColagem importarItensCompleto(const QString& texto, bool substituir);

// The rules of the item columns, shared with the tests.
// Type column: "produto" 0, then "complemento" 1, "servi" 4, "insumo" 3, "patrim" 5 (the last
// match wins); any other text read as an integer (0 when not one).
int tipoItemColado(const QString& texto);
// Money columns: points become commas, "R" and "$" are dropped, then read as a regional
// number; nothing for a text that is no number.
bool lerDinheiroColado(const QString& texto, double* valor);
