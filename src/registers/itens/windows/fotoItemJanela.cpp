#include "registers/itens/windows/fotoItemJanela.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QThread>
#include <QThreadPool>

namespace {
// Runs acao on the GUI thread (at once when already there).
void naThreadDaJanela(std::function<void()> acao)
{
    if (QThread::currentThread() == qApp->thread()) acao();
    else QMetaObject::invokeMethod(qApp, std::move(acao), Qt::QueuedConnection);
}
}

void ItemCarregarFotoLocal(const QString& itemId, QLabel* foto, bool limparSemArquivo, const CancelamentoFotos& cancelar)
{
    if (!foto || (cancelar && cancelar->load())) return;
    const QString caminho = itemCaminhoFoto(itemId);
    const bool existe = !caminho.isEmpty() && QFile::exists(caminho);
    if (!existe && !limparSemArquivo) return;
    // Decoding needs no widget, so it is done where the call came from.
    QImage imagem;
    if (existe) imagem.load(caminho);
    QPointer<QLabel> alvo(foto);
    naThreadDaJanela([alvo, imagem, cancelar] {
        if (!alvo || (cancelar && cancelar->load())) return;
        alvo->clear();
        if (!imagem.isNull()) alvo->setPixmap(QPixmap::fromImage(imagem));
    });
}

void itemCarregarFoto(const QString& itemId, QLabel* foto, const CancelamentoFotos& cancelar, std::function<void()> aoTerminar)
{
    QPointer<QLabel> alvo(foto);
    QThreadPool::globalInstance()->start([itemId, alvo, cancelar, aoTerminar = std::move(aoTerminar)] {
        try {
            if (baixarFotoDoItem(itemId, cancelar.get()) != ResultadoFoto::Cancelada) {
                // The label is only read on the GUI thread; here it is passed on as it was.
                naThreadDaJanela([itemId, alvo, cancelar] {
                    if (alvo) ItemCarregarFotoLocal(itemId, alvo, false, cancelar);
                });
            }
        } catch (const std::exception&) {
            // The window shows whatever it had; the next opening tries again.
        }
        if (aoTerminar) naThreadDaJanela(aoTerminar);
    });
}
