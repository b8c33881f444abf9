#pragma once
#include <QList>
#include <QString>
#include <QStringList>

// A workbook of one sheet written as an Office Open XML spreadsheet (.xlsx): the first row in
// bold on a light grey background (red, green and blue 224), then the rows as text cells
// (line breaks kept inside a cell), each column about as wide as its longest text. Written
// to a temporary file beside the target and renamed over it, so a failure leaves no half file.
bool gravarPlanilhaXlsx(const QString& caminho, const QString& nomePlanilha, const QList<QStringList>& linhas,
                        QString* erro = nullptr);

// The column letters of a 0-based column: 0 -> "A", 25 -> "Z", 26 -> "AA".
QString letrasColunaPlanilha(int coluna);
