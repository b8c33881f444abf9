#pragma once
// A child process of a test that dies (SIGKILL) right after its nth file event, through the
// preloaded library of support/preload: the kill lands exactly at each event in turn, where a
// kill -9 from outside lands only now and then.
#include "support/fixtures.h"

#include <QByteArray>
#include <QProcessEnvironment>

#include <dlfcn.h>

// The child's environment: it dies after its evento-th file event once armed (0: never, and
// every event is listed on its standard error).
inline void prepararMorteContada(QProcessEnvironment& env, int evento)
{
    env.insert("LD_PRELOAD", caminhoBinario("libqv_morte_contada.so"));
    env.insert("QV_MORTE_NO_EVENTO", QString::number(evento));
    if (evento == 0) env.insert("QV_MORTE_REGISTRO", "1");
}

// In the child: the events count from here on (nothing without the library).
inline void armarMorteContada()
{
    using Armar = void (*)();
    if (auto armar = reinterpret_cast<Armar>(::dlsym(RTLD_DEFAULT, "qvArmarMorteContada"))) armar();
}

// How many events a child run with evento 0 made.
inline int eventosContados(const QByteArray& saidaErro)
{
    int n = 0;
    for (const QByteArray& l : saidaErro.split('\n')) n += l.startsWith("EVENTO ");
    return n;
}
