#pragma once
// Clients of the servers from other loopback addresses (127.0.0.2 …), as other phones or a
// stranger on the shop's network: Linux answers the whole 127/8 on the loopback.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// A connection to 127.0.0.1:porta from the given loopback address; -1 when it cannot be made.
inline int conectarDe(const char* origem, int porta)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    sockaddr_in de{};
    de.sin_family = AF_INET;
    ::inet_pton(AF_INET, origem, &de.sin_addr);
    sockaddr_in para{};
    para.sin_family = AF_INET;
    para.sin_port = htons(uint16_t(porta));
    ::inet_pton(AF_INET, "127.0.0.1", &para.sin_addr);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&de), sizeof de) != 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&para), sizeof para) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

inline bool enviar(int fd, const std::string& texto) { return ::send(fd, texto.data(), texto.size(), MSG_NOSIGNAL) == ssize_t(texto.size()); }

struct RespostaDeEndereco
{
    int status = 0; // 0: no answer
    std::string corpo;
};

// The parts of one request sent from that address on a connection of its own, a moment apart
// (as a phone's Wi-Fi sends a body in segments), and the raw answer read to the server's close.
// enviados (when given) counts the requests whose every part went out, for a test that must
// know them all in the server's hands before it acts.
inline std::string trocaDe(const char* origem, int porta, const std::vector<std::string>& partes,
                           std::atomic<int>* enviados = nullptr)
{
    const int fd = conectarDe(origem, porta);
    if (fd < 0) return {};
    timeval prazo{60, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &prazo, sizeof prazo);
    std::string tudo;
    bool enviado = true;
    for (size_t i = 0; i < partes.size() && enviado; ++i) {
        if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        enviado = enviar(fd, partes[i]);
    }
    if (enviado) {
        if (enviados) ++*enviados;
        char bloco[4096];
        ssize_t n;
        while ((n = ::recv(fd, bloco, sizeof bloco, 0)) > 0) tudo.append(bloco, size_t(n));
    }
    ::close(fd);
    return tudo;
}

inline RespostaDeEndereco respostaDe(const std::string& tudo)
{
    RespostaDeEndereco r;
    if (tudo.rfind("HTTP/1.1 ", 0) != 0 || tudo.size() < 12) return r;
    r.status = std::stoi(tudo.substr(9, 3));
    const size_t fim = tudo.find("\r\n\r\n");
    if (fim != std::string::npos) r.corpo = tudo.substr(fim + 4);
    return r;
}

// The header of a POST that closes its connection after the answer; cabecalhos: more header
// lines, each ending in CR LF.
inline std::string cabecalhoPost(const std::string& caminho, size_t tamanho, const std::string& tipo, const std::string& cabecalhos)
{
    return "POST " + caminho + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nContent-Type: " + tipo
           + "\r\nContent-Length: " + std::to_string(tamanho) + "\r\n" + cabecalhos + "\r\n";
}

// One POST from that address on a connection of its own, read to the server's close.
inline RespostaDeEndereco postDe(const char* origem, int porta, const std::string& caminho, const std::string& corpo, const std::string& tipo,
                                 const std::string& cabecalhos = {})
{
    return respostaDe(trocaDe(origem, porta, {cabecalhoPost(caminho, corpo.size(), tipo, cabecalhos) + corpo}));
}

// Bytes the server's established connections on that port have received and not read yet: 0
// once its event loop has read every request sent to it.
inline long naoLidosNaPorta(int porta)
{
    std::ifstream f("/proc/net/tcp");
    std::string linha;
    std::getline(f, linha);
    long total = 0;
    while (std::getline(f, linha)) {
        std::istringstream in(linha);
        std::string sl, local, remoto, estado, filas;
        in >> sl >> local >> remoto >> estado >> filas;
        if (estado != "01" || std::stoi(local.substr(local.find(':') + 1), nullptr, 16) != porta) continue;
        total += std::stol(filas.substr(filas.find(':') + 1), nullptr, 16);
    }
    return total;
}
