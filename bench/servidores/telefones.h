#pragma once
// The phones of an order benchmark are other devices, not the shop's PC. In a run pinned to
// the PC's cores (bench/pinned.sh), each phone's thread moves to the cores the run leaves free
// (QV_BENCH_NUCLEOS_TELEFONES, a list such as "2-14" or "0,3-5"), so that the pinned cores
// serve the server and its database alone, as in the shop. Elsewhere nothing moves.
#include <QByteArray>
#include <QList>

#include <pthread.h>
#include <sched.h>

inline void telefoneForaDoComputadorDaLoja()
{
    const QByteArray lista = qgetenv("QV_BENCH_NUCLEOS_TELEFONES").trimmed();
    if (lista.isEmpty()) return;
    cpu_set_t nucleos;
    CPU_ZERO(&nucleos);
    for (const QByteArray& parte : lista.split(',')) {
        const QList<QByteArray> ab = parte.split('-');
        bool ok = false;
        const int de = ab.value(0).toInt(&ok);
        if (!ok) return;
        const int ate = ab.size() > 1 ? ab[1].toInt(&ok) : de;
        if (!ok) return;
        for (int n = de; n <= ate && n < CPU_SETSIZE; ++n) CPU_SET(n, &nucleos);
    }
    if (CPU_COUNT(&nucleos) > 0) pthread_setaffinity_np(pthread_self(), sizeof nucleos, &nucleos);
}
