#pragma once
#include "platform/impressao/filaImpressao.h"

#include <QFont>
#include <QString>
#include <QStringList>

// The system's printers: its print queues (CUPS), listed and chosen by name. A text goes out as
// one job in the chosen font, line by line as given (widths and margins are the text's own);
// the job is rendered by Qt Print Support and handed to the print system, which answers
// whether it took it, so a refused or stopped queue is a failure the caller can report.

// The queue names, in the system's order.
QStringList listarImpressoras();
// The system's default queue; empty when none.
QString impressoraPadraoSistema();

// One job holding the text in the font, on a page as wide as the longest line and tall enough
// for all of them (a receipt roll). False with the reason in erro. trabalho, when given, gets
// the job's number, whose fate situacaoTrabalhoImpressao tells, as for a raw job.
bool imprimirTextoImpressora(const QString& impressora, const QString& texto, const QFont& fonte,
                             const QString& titulo, QString* erro = nullptr, int* trabalho = nullptr);
// The same page written as a PDF file instead.
bool salvarTextoPDFRolo(const QString& caminho, const QString& texto, const QFont& fonte, QString* erro = nullptr);
// A ready PDF file as one job; its number in trabalho, when given.
bool imprimirArquivoImpressora(const QString& impressora, const QString& arquivo, const QString& titulo,
                               QString* erro = nullptr, int* trabalho = nullptr);
