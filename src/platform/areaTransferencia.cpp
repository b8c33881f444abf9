/*
 * Reads and writes clipboard text through Qt; without a clipboard, writing does nothing and
 * reading gives empty text.
 */
#include "platform/areaTransferencia.h"

#include <QClipboard>
#include <QGuiApplication>

void copiarTextoAreaTransferencia(const QString& texto)
{
    if (auto* c = QGuiApplication::clipboard()) c->setText(texto);
}

QString lerTextoAreaTransferencia()
{
    if (auto* c = QGuiApplication::clipboard()) return c->text();
    return {};
}
