#pragma once
#include "registers/itens/funcaoItemCarregarFoto.h"

#include <QString>

#include <functional>

class QLabel;

// Item photos in a window's picture: the picture is changed on the GUI thread only, and not
// at all once the window's cancel flag is set or the picture is gone. A task that reaches
// ItemCarregarFotoLocal must know the picture still exists (itemCarregarFoto hands it over
// through the GUI thread).

// Shows the cached photo of the item; with limparSemArquivo, a missing file clears the
// picture. Never throws.
void ItemCarregarFotoLocal(const QString& itemId, QLabel* foto, bool limparSemArquivo, const CancelamentoFotos& cancelar);

// On a pool task: downloads the item's photo, then shows the cached file (a missing one
// leaves the picture as it was). Errors are dropped. aoTerminar, when given, runs on the GUI
// thread at the end.
void itemCarregarFoto(const QString& itemId, QLabel* foto, const CancelamentoFotos& cancelar,
                      std::function<void()> aoTerminar = {});
