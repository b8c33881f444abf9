// A checkout scale on a pseudo-terminal, for the scale windows and the self-service station in
// local demo runs. It prints the terminal's path (the port to type in the scale settings; with
// --link <path> it also makes a symbolic link there) and reads commands on standard input, one
// a line: "peso <kg>" (e.g. "peso 0,350"), "instavel", "negativo", "sobrecarga", "mudo",
// "sair". Every request from the program is answered with the current state, in the wire
// format given by --familia (curto, the default; estado, texto or scanner).
#include "protocoloBalanca.h"

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

using balancafalsa::Estado;
using balancafalsa::Familia;

int main(int argc, char** argv)
{
    std::string link;
    Familia familia = Familia::Curto;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--link") == 0) link = argv[i + 1];
        if (std::strcmp(argv[i], "--familia") == 0) {
            const std::string f = argv[i + 1];
            if (f == "estado") familia = Familia::Estado;
            else if (f == "texto") familia = Familia::Texto;
            else if (f == "scanner") familia = Familia::Scanner;
            else if (f != "curto") {
                std::fprintf(stderr, "familia desconhecida: %s\n", f.c_str());
                return 2;
            }
        }
    }
    int mestre = -1, escravo = -1;
    char nome[256] = {};
    termios modo{};
    cfmakeraw(&modo);
    if (openpty(&mestre, &escravo, nome, &modo, nullptr) != 0) {
        std::perror("openpty");
        return 1;
    }
    if (!link.empty()) {
        ::unlink(link.c_str());
        if (::symlink(nome, link.c_str()) != 0) std::perror("symlink");
    }
    std::printf("%s\n", nome);
    std::fflush(stdout);

    Estado estado = Estado::Peso;
    double kg = 0;
    std::string linha, pendente;
    for (;;) {
        pollfd fds[2] = {{mestre, POLLIN, 0}, {0, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) break;
        if (fds[0].revents & POLLIN) {
            char buf[64];
            const ssize_t n = ::read(mestre, buf, sizeof buf);
            const int pedidos = n > 0 ? balancafalsa::pedidos(familia, buf, size_t(n), pendente) : 0;
            for (int i = 0; i < pedidos; ++i) {
                const std::string r = balancafalsa::resposta(estado, kg, familia);
                if (!r.empty() && ::write(mestre, r.data(), r.size()) < 0) std::perror("write");
            }
        }
        if (fds[1].revents & (POLLIN | POLLHUP)) {
            if (!std::getline(std::cin, linha) || linha == "sair") break;
            if (linha.rfind("peso ", 0) == 0) {
                std::string v = linha.substr(5);
                for (char& c : v)
                    if (c == ',') c = '.';
                estado = Estado::Peso;
                kg = std::atof(v.c_str());
            } else if (linha == "instavel") {
                estado = Estado::Instavel;
            } else if (linha == "negativo") {
                estado = Estado::Negativo;
            } else if (linha == "sobrecarga") {
                estado = Estado::Sobrecarga;
            } else if (linha == "mudo") {
                estado = Estado::Mudo;
            } else {
                std::fprintf(stderr, "comando desconhecido: %s\n", linha.c_str());
            }
        }
    }
    if (!link.empty()) ::unlink(link.c_str());
    ::close(escravo);
    ::close(mestre);
    return 0;
}
