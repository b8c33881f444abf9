#pragma once
// A crowd of slow clients beside an order benchmark, as a laptop on the shop's Wi-Fi with
// hundreds of addresses would be: QV_BENCH_LENTOS="corpos[,cabecalhos]" opens 2 connections
// from each of that many loopback addresses (127.0.0.10 …) that send the header of a body of
// 100,000 bytes and then one byte every 2 s, and 2 from each of the second number of addresses
// that send a header line every second and never end it; each is opened again as soon as the
// server closes it. A third number, QV_BENCH_LENTOS="corpos,cabecalhos,espaco", adds that many
// connections from one address (127.0.0.9, a laptop) that each send 1,040,000 bytes of a body
// of 1,048,000 at once and then nothing, each opened again a second after the server closed
// it: one address trying to hold the whole room of the bodies not yet whole. A fourth number,
// "corpos,cabecalhos,espaco,enderecos", spreads those connections over that many addresses
// (127.0.1.2 …), each within its share, and adds fillers from twenty more (127.0.2.2 …) that
// send their bodies 2 KB every 5 ms (8 MB/s in all), each opened again a second after the
// server closed it: a few laptops holding the room together. Beside them a
// bystander reads a page once a second on a connection of its own. The crowd's threads run off
// the shop PC's cores, as the phones do.
//
// Counters: lentos_conexoes (slow connections opened, reopenings included), espaco_conexoes (the
// room-holder's, reopenings included), passante_pior_ms
// and passante_falhas (the bystander's slowest answer and its reads without a 200 within 5 s),
// rss_max_mb (the benchmark process's resident memory at its highest during the run: the
// server, the phones and the crowd's own sockets).
#include "servers/clienteDeEndereco.h"
#include "telefones.h"

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class MultidaoLenta
{
public:
    // The crowd QV_BENCH_LENTOS asks for against 127.0.0.1:porta, or none.
    static std::unique_ptr<MultidaoLenta> doAmbiente(int porta, const std::string& pagina)
    {
        const char* texto = std::getenv("QV_BENCH_LENTOS");
        if (!texto || !*texto) return nullptr;
        int corpos = 0, cabecalhos = 0, espaco = 0, enderecos = 1;
        std::sscanf(texto, "%d,%d,%d,%d", &corpos, &cabecalhos, &espaco, &enderecos);
        std::fprintf(stderr, "multidão lenta: %d endereços x 2 corpos lentos, %d x 2 cabeçalhos lentos, %d corpos grandes de %d endereço(s)\n",
                     corpos, cabecalhos, espaco, enderecos);
        return std::make_unique<MultidaoLenta>(porta, pagina, corpos, cabecalhos, espaco, enderecos);
    }

    MultidaoLenta(int porta, std::string pagina, int corpos, int cabecalhos, int espaco = 0, int enderecosEspaco = 1)
        : m_porta(porta), m_pagina(std::move(pagina)), m_espaco(size_t(std::max(0, espaco)), -1), m_enderecosEspaco(std::max(1, enderecosEspaco))
    {
        if (m_enderecosEspaco > 1) m_enchimento.assign(20, Enchimento{});
        if (espaco > 0) m_ocupante = std::thread([this] { ocupar(); });
        for (int i = 0; i < 2 * corpos; ++i) m_lentas.push_back({"127.0.0." + std::to_string(10 + (i / 2) % 240), true, -1});
        for (int i = 0; i < 2 * cabecalhos; ++i) m_lentas.push_back({"127.0.0." + std::to_string(10 + (i / 2) % 240), false, -1});
        m_atacante = std::thread([this] { atacar(); });
        m_passante = std::thread([this] { passar(); });
    }
    ~MultidaoLenta()
    {
        m_parar = true;
        m_atacante.join();
        m_passante.join();
        if (m_ocupante.joinable()) m_ocupante.join();
        for (int fd : m_espaco)
            if (fd >= 0) ::close(fd);
        for (const Enchimento& e : m_enchimento)
            if (e.fd >= 0) ::close(e.fd);
        for (const Lenta& l : m_lentas)
            if (l.fd >= 0) ::close(l.fd);
    }

    void contar(benchmark::State& estado) const
    {
        estado.counters["lentos_conexoes"] = m_abertas.load();
        if (!m_espaco.empty()) estado.counters["espaco_conexoes"] = m_abertasEspaco.load();
        estado.counters["passante_pior_ms"] = double(m_piorMs.load());
        estado.counters["passante_falhas"] = m_falhas.load();
        estado.counters["rss_max_mb"] = double(m_rssMaxKb.load()) / 1024;
    }

private:
    struct Lenta
    {
        std::string origem;
        bool corpo;
        int fd;
    };

    static long rssKb()
    {
        FILE* f = std::fopen("/proc/self/status", "r");
        if (!f) return 0;
        char linha[256];
        long kb = 0;
        while (std::fgets(linha, sizeof linha, f))
            if (std::sscanf(linha, "VmRSS: %ld kB", &kb) == 1) break;
        std::fclose(f);
        return kb;
    }

    static bool enviar(int fd, const std::string& t) { return ::send(fd, t.data(), t.size(), MSG_NOSIGNAL | MSG_DONTWAIT) == ssize_t(t.size()); }

    void atacar()
    {
        telefoneForaDoComputadorDaLoja();
        auto corpo = std::chrono::steady_clock::now(), cabecalho = corpo;
        while (!m_parar) {
            const auto agora = std::chrono::steady_clock::now();
            const bool pingaCorpo = agora >= corpo, pingaCabecalho = agora >= cabecalho;
            if (pingaCorpo) corpo += std::chrono::seconds(2);
            if (pingaCabecalho) cabecalho += std::chrono::seconds(1);
            for (Lenta& l : m_lentas) {
                char lixo[512];
                if (l.fd >= 0 && ::recv(l.fd, lixo, sizeof lixo, MSG_DONTWAIT) >= 0) {
                    ::close(l.fd);
                    l.fd = -1;
                }
                if (l.fd < 0) {
                    l.fd = conectarDe(l.origem.c_str(), m_porta);
                    if (l.fd < 0) continue;
                    ++m_abertas;
                    const bool ok = l.corpo ? enviar(l.fd, "POST " + m_pagina + " HTTP/1.1\r\nHost: loja\r\nContent-Type: text/plain\r\nContent-Length: 100000\r\n\r\nx")
                                            : enviar(l.fd, "GET " + m_pagina + " HTTP/1.1\r\nHost: loja\r\n");
                    if (!ok) {
                        ::close(l.fd);
                        l.fd = -1;
                    }
                } else if ((l.corpo ? pingaCorpo : pingaCabecalho) && !enviar(l.fd, l.corpo ? "x" : "X-Devagar: sim\r\n")) {
                    ::close(l.fd);
                    l.fd = -1;
                }
            }
            m_rssMaxKb = std::max(m_rssMaxKb.load(), rssKb());
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }

    // The room-holder: its connections, each reopened a second after the server closed it.
    void ocupar()
    {
        telefoneForaDoComputadorDaLoja();
        const std::string pedido = "POST " + m_pagina + " HTTP/1.1\r\nHost: loja\r\nContent-Type: text/plain\r\nContent-Length: 1048000\r\n\r\n"
                                   + std::string(1040000, 'x');
        const std::string pedaco(2048, 'x');
        const auto cabecalho = "POST " + m_pagina + " HTTP/1.1\r\nHost: loja\r\nContent-Type: text/plain\r\nContent-Length: 1048000\r\n\r\n";
        auto proxima = std::chrono::steady_clock::now();
        while (!m_parar) {
            proxima += std::chrono::seconds(1);
            for (size_t i = 0; i < m_espaco.size(); ++i) {
                int& fd = m_espaco[i];
                if (m_parar) break;
                char lixo[512];
                if (fd >= 0 && ::recv(fd, lixo, sizeof lixo, MSG_DONTWAIT) >= 0) {
                    ::close(fd);
                    fd = -1;
                }
                if (fd >= 0) continue;
                const std::string origem = m_enderecosEspaco > 1 ? "127.0.1." + std::to_string(2 + int(i) % m_enderecosEspaco) : "127.0.0.9";
                fd = conectarDe(origem.c_str(), m_porta);
                if (fd < 0) continue;
                ++m_abertasEspaco;
                timeval prazo{2, 0};
                ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &prazo, sizeof prazo);
                if (::send(fd, pedido.data(), pedido.size(), MSG_NOSIGNAL) <= 0) {
                    ::close(fd);
                    fd = -1;
                }
            }
            // The fillers: 2 KB each every 5 ms until the next round of the room-holders.
            while (!m_parar && std::chrono::steady_clock::now() < proxima) {
                const auto agora = std::chrono::steady_clock::now();
                for (size_t i = 0; i < m_enchimento.size(); ++i) {
                    Enchimento& e = m_enchimento[i];
                    char lixo[512];
                    if (e.fd >= 0 && ::recv(e.fd, lixo, sizeof lixo, MSG_DONTWAIT) >= 0) {
                        ::close(e.fd);
                        e.fd = -1;
                        e.reabrir = agora + std::chrono::seconds(1);
                    }
                    if (e.fd < 0 && agora >= e.reabrir) {
                        e.fd = conectarDe(("127.0.2." + std::to_string(2 + i)).c_str(), m_porta);
                        e.enviados = 0;
                        if (e.fd >= 0 && !enviar(e.fd, cabecalho)) {
                            ::close(e.fd);
                            e.fd = -1;
                        }
                        if (e.fd >= 0) ++m_abertasEspaco;
                    }
                    if (e.fd < 0 || e.enviados + pedaco.size() >= 1048000) continue;
                    if (enviar(e.fd, pedaco)) e.enviados += pedaco.size();
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
    }

    void passar()
    {
        telefoneForaDoComputadorDaLoja();
        while (!m_parar) {
            httplib::Client c("127.0.0.1", m_porta);
            c.set_connection_timeout(5, 0);
            c.set_read_timeout(5, 0);
            const auto inicio = std::chrono::steady_clock::now();
            const auto r = c.Get(m_pagina.c_str());
            const long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - inicio).count();
            if (!r || r->status != 200) ++m_falhas;
            m_piorMs = std::max(m_piorMs.load(), ms);
            for (int i = 0; i < 10 && !m_parar; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }

    const int m_porta;
    const std::string m_pagina;
    std::vector<Lenta> m_lentas;
    std::atomic<bool> m_parar{false};
    std::vector<int> m_espaco;
    const int m_enderecosEspaco;
    struct Enchimento
    {
        int fd = -1;
        size_t enviados = 0;
        std::chrono::steady_clock::time_point reabrir{};
    };
    std::vector<Enchimento> m_enchimento;
    std::atomic<int> m_abertas{0}, m_falhas{0}, m_abertasEspaco{0};
    std::atomic<long long> m_piorMs{0};
    std::atomic<long> m_rssMaxKb{0};
    std::thread m_atacante, m_passante, m_ocupante;
};
