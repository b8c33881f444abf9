#pragma once
// Strangers holding the servers' room of bodies not yet whole. Orders sent meanwhile in two
// segments (the header with half the body, then the rest) meet that room; orders sent whole at
// once never do.
#include "clienteDeEndereco.h"

#include <chrono>
#include <string>
#include <thread>
#include <vector>

// The servers' room of bodies not yet whole filled to its last byte by strangers, as a few
// laptops on the shop's Wi-Fi can: eight addresses at their share (eight bodies of about 1 MB
// each, that stop short of their end) and fillers from twenty more for the rest. Each body lives
// what its bytes earn at the minimum rate: the eight about 20 s, the fillers about 5 s.
class MultidaoCorpos
{
public:
    static constexpr size_t kEspaco = 64 * 1024 * 1024; // the servers' room (OpcoesServidorHttp)
    static constexpr size_t kDeclarado = 1024 * 1024;   // what each body says it is
    static constexpr size_t kGrande = 1048000;          // of each of the eight's: 8 x 8 of them stay within an address's 8 MiB

    explicit MultidaoCorpos(int porta) : m_porta(porta)
    {
        const std::string bytes(kGrande, 'x');
        for (int e = 0; e < 8; ++e)
            for (int i = 0; i < 8; ++i) abrir("127.0.1." + std::to_string(2 + e), bytes.substr(0, kGrande));
        const size_t resto = kEspaco - 64 * kGrande;
        for (size_t e = 0; e < 20; ++e) abrir("127.0.2." + std::to_string(2 + e), bytes.substr(0, resto / 20 + (e < resto % 20 ? 1 : 0)));
    }
    ~MultidaoCorpos()
    {
        for (int fd : m_fds) ::close(fd);
    }
    MultidaoCorpos(const MultidaoCorpos&) = delete;
    MultidaoCorpos& operator=(const MultidaoCorpos&) = delete;
    // Every connection made and every byte read by the server: the room is full.
    bool cheio() const { return int(m_fds.size()) == 84 && naoLidosNaPorta(m_porta) == 0; }
private:
    void abrir(const std::string& origem, const std::string& corpo)
    {
        const int fd = conectarDe(origem.c_str(), m_porta);
        if (fd < 0) return;
        const std::string cabecalho = "POST /set_pedido HTTP/1.1\r\nHost: loja\r\nContent-Type: application/json\r\nContent-Length: "
                                      + std::to_string(kDeclarado) + "\r\n\r\n";
        if (!enviar(fd, cabecalho + corpo)) {
            ::close(fd);
            return;
        }
        m_fds.push_back(fd);
    }
    const int m_porta;
    std::vector<int> m_fds;
};

// One POST from that address in two segments a moment apart (the header with the first half
// of the body, then the rest), as a phone's Wi-Fi sends a body of a few kilobytes.
inline RespostaDeEndereco postEmDoisSegmentosDe(const char* origem, int porta, const std::string& caminho, const std::string& corpo,
                                                const std::string& tipo, const std::string& cabecalhos = {},
                                                std::atomic<int>* enviados = nullptr)
{
    const size_t metade = corpo.size() / 2;
    return respostaDe(trocaDe(origem, porta, {cabecalhoPost(caminho, corpo.size(), tipo, cabecalhos) + corpo.substr(0, metade), corpo.substr(metade)},
                              enviados));
}
