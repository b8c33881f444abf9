#include "core/data/filaGravacao.h"

#include <QObject>
#include <QThread>

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>

struct FilaGravacao::Dados
{
    struct Pedido
    {
        Passo passo;
        Concluido concluido;
    };
    struct Pronto
    {
        Concluido concluido;
        bool ok = false;
        QString erro;
    };

    mutable std::mutex trava;
    std::condition_variable sinal;
    std::condition_variable vazia;
    std::deque<Pedido> fila;
    std::deque<Pronto> prontos;
    bool ocupada = false;
    bool parando = false;
    std::unique_ptr<QThread> trabalhador;
    // Lives on the owner's thread: the outcomes are delivered through its event queue.
    QObject receptor;

    void laco()
    {
        std::unique_lock l(trava);
        for (;;) {
            sinal.wait(l, [this] { return parando || !fila.empty(); });
            if (fila.empty()) break; // parando, with nothing left to write
            Pedido p = std::move(fila.front());
            fila.pop_front();
            ocupada = true;
            l.unlock();
            Pronto r{std::move(p.concluido)};
            try {
                r.ok = p.passo(&r.erro);
            } catch (const std::exception& e) {
                r.ok = false;
                r.erro = QString::fromUtf8(e.what());
            }
            l.lock();
            prontos.push_back(std::move(r));
            ocupada = false;
            vazia.notify_all();
            QMetaObject::invokeMethod(&receptor, [this] { entregar(); }, Qt::QueuedConnection);
        }
    }

    // On the owner's thread. Each outcome is taken off the list before its call, so a call
    // that waits on the queue again (or shows a message with its own event loop) delivers the
    // later ones itself and nothing is delivered twice.
    void entregar()
    {
        for (;;) {
            Pronto r;
            {
                std::lock_guard l(trava);
                if (prontos.empty()) return;
                r = std::move(prontos.front());
                prontos.pop_front();
            }
            if (r.concluido) r.concluido(r.ok, r.erro);
        }
    }
};

FilaGravacao::FilaGravacao() : d(std::make_unique<Dados>()) {}

FilaGravacao::~FilaGravacao() { encerrar(); }

void FilaGravacao::enfileirar(Passo passo, Concluido concluido)
{
    std::lock_guard l(d->trava);
    d->fila.push_back({std::move(passo), std::move(concluido)});
    if (!d->trabalhador) {
        d->parando = false;
        d->trabalhador.reset(QThread::create([this] { d->laco(); }));
        d->trabalhador->start();
    }
    d->sinal.notify_one();
}

void FilaGravacao::aguardar()
{
    {
        std::unique_lock l(d->trava);
        d->vazia.wait(l, [this] { return d->fila.empty() && !d->ocupada; });
    }
    d->entregar();
}

void FilaGravacao::encerrar()
{
    aguardar();
    std::unique_ptr<QThread> t;
    {
        std::lock_guard l(d->trava);
        if (!d->trabalhador) return;
        d->parando = true;
        t = std::move(d->trabalhador);
    }
    d->sinal.notify_all();
    t->wait();
    d->entregar();
}

int FilaGravacao::pendentes() const
{
    std::lock_guard l(d->trava);
    return static_cast<int>(d->fila.size() + d->prontos.size()) + (d->ocupada ? 1 : 0);
}
