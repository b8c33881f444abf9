// Preloaded into a test's child process (LD_PRELOAD): once the child armed it, every file event
// it makes (a rename or an unlink that succeeded) is counted, and the child kills itself with
// SIGKILL right after the event QV_MORTE_NO_EVENTO names, as a kill -9 from outside landing at
// that very point would. With QV_MORTE_REGISTRO set each counted event is written on the
// standard error as "EVENTO <n> <call> <path>", for the test to know how many there are.
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <unistd.h>

namespace {
std::atomic<bool> armada{false};
std::atomic<long> contados{0};

long alvo()
{
    static const long a = [] {
        const char* v = std::getenv("QV_MORTE_NO_EVENTO");
        return v ? std::atol(v) : 0L;
    }();
    return a;
}

void contar(const char* chamada, const char* caminho)
{
    if (!armada.load()) return;
    const long n = ++contados;
    if (std::getenv("QV_MORTE_REGISTRO")) {
        char linha[1200];
        const int k = std::snprintf(linha, sizeof linha, "EVENTO %ld %s %s\n", n, chamada, caminho ? caminho : "");
        if (k > 0) {
            const ssize_t escrito = ::write(2, linha, size_t(k < int(sizeof linha) ? k : int(sizeof linha) - 1));
            (void)escrito;
        }
    }
    if (n == alvo()) ::raise(SIGKILL);
}

template <typename F>
F original(const char* nome)
{
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, nome));
}
}

extern "C" {
void qvArmarMorteContada() { armada = true; }

int rename(const char* de, const char* para)
{
    static const auto f = original<int (*)(const char*, const char*)>("rename");
    const int r = f(de, para);
    if (r == 0) contar("rename", para);
    return r;
}

int renameat(int dde, const char* de, int dpara, const char* para)
{
    static const auto f = original<int (*)(int, const char*, int, const char*)>("renameat");
    const int r = f(dde, de, dpara, para);
    if (r == 0) contar("renameat", para);
    return r;
}

int renameat2(int dde, const char* de, int dpara, const char* para, unsigned int opcoes)
{
    static const auto f = original<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
    const int r = f(dde, de, dpara, para, opcoes);
    if (r == 0) contar("renameat2", para);
    return r;
}

int unlink(const char* caminho)
{
    static const auto f = original<int (*)(const char*)>("unlink");
    const int r = f(caminho);
    if (r == 0) contar("unlink", caminho);
    return r;
}

int unlinkat(int d, const char* caminho, int opcoes)
{
    static const auto f = original<int (*)(int, const char*, int)>("unlinkat");
    const int r = f(d, caminho, opcoes);
    if (r == 0) contar("unlinkat", caminho);
    return r;
}
}
