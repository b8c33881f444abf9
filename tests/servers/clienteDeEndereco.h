#pragma once
// Clients of the servers from other loopback addresses (127.0.0.2 …), as other phones or a
// stranger on the shop's network: Linux answers the whole 127/8 on the loopback.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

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

// One POST from that address on a connection of its own, read to the server's close; cabecalhos:
// more header lines, each ending in CR LF.
inline RespostaDeEndereco postDe(const char* origem, int porta, const std::string& caminho, const std::string& corpo, const std::string& tipo,
                                 const std::string& cabecalhos = {})
{
    RespostaDeEndereco r;
    const int fd = conectarDe(origem, porta);
    if (fd < 0) return r;
    timeval prazo{30, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &prazo, sizeof prazo);
    const std::string pedido = "POST " + caminho + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nContent-Type: " + tipo
                               + "\r\nContent-Length: " + std::to_string(corpo.size()) + "\r\n" + cabecalhos + "\r\n" + corpo;
    std::string tudo;
    if (enviar(fd, pedido)) {
        char bloco[4096];
        ssize_t n;
        while ((n = ::recv(fd, bloco, sizeof bloco, 0)) > 0) tudo.append(bloco, size_t(n));
    }
    ::close(fd);
    if (tudo.rfind("HTTP/1.1 ", 0) != 0 || tudo.size() < 12) return r;
    r.status = std::stoi(tudo.substr(9, 3));
    const size_t fim = tudo.find("\r\n\r\n");
    if (fim != std::string::npos) r.corpo = tudo.substr(fim + 4);
    return r;
}
