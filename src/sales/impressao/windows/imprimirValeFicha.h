#pragma once
#include <QList>
#include <QString>
#include <QVariantMap>

class QWidget;

inline const QString kModeloValeFicha = QStringLiteral("ValeFicha.html");

// Prints the vouchers of the sale lines (one per whole unit, see expandirValesPorQuantidade)
// through the report template ValeFicha.html; each page of the prepared report goes to the
// printer as a print job of its own. Without a printer name the print dialog asks; cancelling
// prints nothing. A missing template prints nothing and says nothing. False with the reason
// in erro when a job could not be printed (the pages before it were); paginas tells how many
// pages went out.
bool imprimirValeFicha(const QList<QVariantMap>& linhas, const QString& impressora, QWidget* pai,
                       QString* erro = nullptr, int* paginas = nullptr);
