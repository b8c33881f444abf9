#pragma once
#include <QString>

// The HTML report of the XML files of one folder (relatorionotas.html beside the program,
// rewritten on each run): one row per file with its emission, key, number, recipient's name
// and document and total, and the sum of the totals after the table. The file is written in
// Windows-1252 without a character-set declaration, the form the shop's browser opens it in.
// Every value taken from an XML file is escaped: a recipient's name is text, never markup.

QString caminhoRelatorioXMLs();

struct RelatorioXMLs
{
    double total = 0; // the sum of the rows written
    int linhas = 0;
};

// The eight lines of the file's row (each followed by a line break) and its total added to the
// report's. False with the reason when the file cannot be read; the total is then unchanged.
bool relatorioXMLAdicionarLinha(const QString& caminhoXml, RelatorioXMLs* relatorio, QString* linhas,
                                QString* erro = nullptr);

// Writes the report for the folder's "*.xml" files. Tells the operator where it starts and each
// file it could not read (that file is left out); false when the report could not be written.
bool gerarRelatorioXMLs(const QString& pasta, RelatorioXMLs* resultado = nullptr);
