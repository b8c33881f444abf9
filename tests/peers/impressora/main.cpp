// Stand-in of a network receipt printer on a loopback port: it takes raw jobs the way such a
// printer takes them on its port 9100 (a connection, the job's bytes, the sender closes) and
// keeps each job it received as one file, for the tests to read back. Shared by the tests (as
// the device of the private print queues that scripts/test sets up) and by local demo runs.
//
// Options: --pasta DIR (where the jobs go: trabalho-<n>.bin, written aside and renamed when
// the job is whole), --porta N (0, the default, takes any free port), --host H (127.0.0.1),
// --sair-com-stdin (ends when its standard input closes, as when the test that started it ends).
// Prints "porta <n>" once it listens.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {
std::atomic<unsigned> sequencia{0};

// Reads the job to its end and stores it whole before closing the connection: a sender that
// waits for the printer to close (as the print system's socket backend does) knows the job is
// kept once it sees the close. A job cut off by an error is kept too (a real printer prints
// what it got).
void receber(int conexao, const std::string& pasta)
{
    std::string dados;
    char b[65536];
    while (true) {
        const ssize_t n = ::recv(conexao, b, sizeof b, 0);
        if (n > 0) dados.append(b, size_t(n));
        else if (n < 0 && errno == EINTR) continue;
        else break;
    }
    if (!dados.empty()) { // an empty connection is a status probe, not a job
        const auto agora = std::chrono::duration_cast<std::chrono::microseconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count();
        const std::string nome = "trabalho-" + std::to_string(agora) + "-" + std::to_string(++sequencia) + ".bin";
        const std::string aparte = pasta + "/." + nome;
        if (FILE* f = std::fopen(aparte.c_str(), "wb")) {
            const bool ok = std::fwrite(dados.data(), 1, dados.size(), f) == dados.size();
            if (std::fclose(f) == 0 && ok) std::rename(aparte.c_str(), (pasta + "/" + nome).c_str());
        }
    }
    ::close(conexao);
}
}

int main(int argc, char** argv)
{
    std::string host = "127.0.0.1", pasta;
    int porta = 0;
    bool sairComStdin = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--porta" && i + 1 < argc) porta = std::atoi(argv[++i]);
        else if (a == "--host" && i + 1 < argc) host = argv[++i];
        else if (a == "--pasta" && i + 1 < argc) pasta = argv[++i];
        else if (a == "--sair-com-stdin") sairComStdin = true;
        else {
            std::fprintf(stderr, "uso: %s --pasta DIR [--porta N] [--host H] [--sair-com-stdin]\n", argv[0]);
            return 2;
        }
    }
    if (pasta.empty()) {
        std::fprintf(stderr, "quorvel-peer-impressora: informe --pasta\n");
        return 2;
    }
    ::mkdir(pasta.c_str(), 0755);

    const int servidor = ::socket(AF_INET, SOCK_STREAM, 0);
    const int um = 1;
    ::setsockopt(servidor, SOL_SOCKET, SO_REUSEADDR, &um, sizeof um);
    sockaddr_in endereco{};
    endereco.sin_family = AF_INET;
    endereco.sin_port = htons(uint16_t(porta));
    if (::inet_pton(AF_INET, host.c_str(), &endereco.sin_addr) != 1 ||
        ::bind(servidor, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco) != 0 || ::listen(servidor, 16) != 0) {
        std::fprintf(stderr, "quorvel-peer-impressora: não foi possível escutar em %s:%d: %s\n", host.c_str(), porta,
                     std::strerror(errno));
        return 1;
    }
    socklen_t tamanho = sizeof endereco;
    ::getsockname(servidor, reinterpret_cast<sockaddr*>(&endereco), &tamanho);
    std::printf("porta %d\n", ntohs(endereco.sin_port));
    std::fflush(stdout);

    if (sairComStdin) {
        std::thread([] {
            char b[256];
            while (true) {
                const ssize_t n = ::read(STDIN_FILENO, b, sizeof b);
                if (n == 0 || (n < 0 && errno != EINTR)) std::_Exit(0);
            }
        }).detach();
    }
    while (true) {
        const int conexao = ::accept(servidor, nullptr, nullptr);
        if (conexao < 0) {
            if (errno == EINTR) continue;
            return 1;
        }
        std::thread(receber, conexao, pasta).detach();
    }
}
