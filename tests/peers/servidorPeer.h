#pragma once
// What the simple stand-in peers share: their command line (--porta N, --host H,
// --sair-com-stdin), one catch-all handler for GET and POST, "porta <n>" printed once they
// listen, and the end when the test that started them goes away. PATCH reaches the same
// handler, for the services whose protocol uses it, and so do PUT and DELETE.
#include <httplib.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <unistd.h>

// Stops the server when the test that started it goes away (its end of our stdin closes).
inline void encerrarComStdin(httplib::Server& servidor)
{
    std::thread([&servidor] {
        char b[256];
        while (true) {
            const ssize_t n = ::read(STDIN_FILENO, b, sizeof b);
            if (n == 0 || (n < 0 && errno != EINTR)) break;
        }
        servidor.stop();
    }).detach();
}

inline int executarPeer(int argc, char** argv, const char* nome,
                        const std::function<void(const httplib::Request&, httplib::Response&)>& atender)
{
    std::string host = "127.0.0.1";
    int portaPedida = 0;
    bool sairComStdin = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if ((a == "--porta" || a == "--host") && i + 1 < argc) {
            if (a == "--porta") portaPedida = std::atoi(argv[++i]);
            else host = argv[++i];
        } else if (a == "--sair-com-stdin") {
            sairComStdin = true;
        } else {
            std::fprintf(stderr, "uso: %s [--porta N] [--host H] [--sair-com-stdin]\n", nome);
            return 2;
        }
    }

    httplib::Server servidor;
    servidor.Get(".*", atender);
    servidor.Post(".*", atender);
    servidor.Patch(".*", atender);
    servidor.Put(".*", atender);
    servidor.Delete(".*", atender);
    const int porta = portaPedida > 0 ? (servidor.bind_to_port(host, portaPedida) ? portaPedida : -1)
                                      : servidor.bind_to_any_port(host);
    if (porta <= 0) {
        std::fprintf(stderr, "%s: não foi possível escutar em %s:%d\n", nome, host.c_str(), portaPedida);
        return 1;
    }
    std::printf("porta %d\n", porta);
    std::fflush(stdout);

    if (sairComStdin) encerrarComStdin(servidor);
    return servidor.listen_after_bind() ? 0 : 1;
}
