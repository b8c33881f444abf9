#include "servers/comum/servidorHttp.h"

#include "servers/comum/logServidor.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <arpa/inet.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <algorithm>
#include <atomic>
#include <exception>
#include <filesystem>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

namespace {
constexpr int kEsperaPreparoMs = 5000;
// An idle kept-alive connection is closed by the library after this (its default, said here
// because the vigil's deadline after an answer counts on it).
constexpr int kEsperaKeepAliveSegundos = 5;
constexpr size_t kMaximoCabecalhos = 100;

// The server's threads. A request goes to the thread that finished its last one most recently,
// not to the one idle the longest: a few phones keep a few threads busy, whose database
// connections hold the statements they keep prepared, instead of every thread of the pool
// taking its turn and compiling them all on its own connection.
class PoolRecentes final : public httplib::TaskQueue
{
public:
    PoolRecentes(size_t n, std::shared_ptr<std::atomic<int>> ociosas) : m_ociosas(std::move(ociosas))
    {
        for (size_t i = 0; i < n; ++i) m_trabalhadores.push_back(std::make_unique<Trabalhador>());
        for (auto& t : m_trabalhadores) m_threads.emplace_back([this, t = t.get()] { rodar(*t); });
    }
    PoolRecentes(const PoolRecentes&) = delete;
    PoolRecentes& operator=(const PoolRecentes&) = delete;

    void enqueue(std::function<void()> tarefa) override
    {
        std::unique_lock l(m_trava);
        if (m_ociosos.empty()) {
            m_fila.push_back(std::move(tarefa));
            return;
        }
        Trabalhador* t = m_ociosos.back();
        m_ociosos.pop_back();
        *m_ociosas = int(m_ociosos.size());
        t->tarefa = std::move(tarefa);
        l.unlock();
        t->aviso.notify_one();
    }

    // What is queued still runs; then every thread ends.
    void shutdown() override
    {
        {
            std::lock_guard l(m_trava);
            m_parar = true;
            for (Trabalhador* t : m_ociosos) t->aviso.notify_one();
        }
        for (std::thread& t : m_threads) t.join();
    }

private:
    struct Trabalhador
    {
        std::condition_variable aviso;
        std::function<void()> tarefa;
    };

    void rodar(Trabalhador& t)
    {
        for (;;) {
            std::function<void()> tarefa;
            {
                std::unique_lock l(m_trava);
                if (!m_fila.empty()) {
                    tarefa = std::move(m_fila.front());
                    m_fila.pop_front();
                } else {
                    if (m_parar) return;
                    m_ociosos.push_back(&t);
                    *m_ociosas = int(m_ociosos.size());
                    t.aviso.wait(l, [&] { return static_cast<bool>(t.tarefa) || m_parar; });
                    if (!t.tarefa) {
                        m_ociosos.erase(std::remove(m_ociosos.begin(), m_ociosos.end(), &t), m_ociosos.end());
                        *m_ociosas = int(m_ociosos.size());
                        return;
                    }
                    tarefa = std::move(t.tarefa);
                    t.tarefa = nullptr;
                }
            }
            tarefa();
        }
    }

    const std::shared_ptr<std::atomic<int>> m_ociosas; // m_ociosos' size, read without the lock
    std::mutex m_trava;
    std::deque<std::function<void()>> m_fila;
    std::vector<Trabalhador*> m_ociosos; // the most recently idle last
    std::vector<std::unique_ptr<Trabalhador>> m_trabalhadores;
    std::vector<std::thread> m_threads;
    bool m_parar = false;
};

// The origin of the server as the client addressed it: "http://" + its Host header.
bool origemPropria(const httplib::Request& req, const std::string& origem)
{
    const std::string host = req.get_header_value("Host");
    return !host.empty() && origem == "http://" + host;
}

void definirTipo(httplib::Response& res, const std::string& tipo)
{
    res.headers.erase("Content-Type");
    res.set_header("Content-Type", tipo);
}

void molduraResposta(const httplib::Request& req, httplib::Response& res)
{
    res.status = 200;
    res.body.clear();
    definirTipo(res, kTipoJSON);
    const std::string origem = req.get_header_value("Origin");
    if (!origem.empty() && origemPropria(req, origem)) res.set_header("Access-Control-Allow-Origin", origem);
    res.set_header("Vary", "Origin");
    res.set_header("Access-Control-Allow-Methods", "GET, POST, PUT, DELETE, OPTIONS");
    res.set_header("Access-Control-Allow-Headers", "Content-Type, Authorization");
    res.set_header("Access-Control-Max-Age", "86400");
}

void responderErroInterno(httplib::Response& res, const QString& detalhe)
{
    const QString id = registrarErroServidor(detalhe);
    definirTipo(res, kTipoJSON);
    res.status = 500;
    const QJsonObject o{{"codigo", "erro_interno"},
                        {"mensagem", "Ocorreu um erro no servidor. Informe ao suporte o código " + id + "."},
                        {"log", id}};
    res.body = QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString();
}

// A body that carries its own Content-Encoding is already compressed: sent through a content
// provider, which the library does not compress again (it would, and say gzip twice).
void protegerCodificado(httplib::Response& res)
{
    if (res.body.empty() || !res.has_header("Content-Encoding")) return;
    auto corpo = std::make_shared<const std::string>(std::move(res.body));
    res.body.clear();
    const std::string tipo = res.get_header_value("Content-Type");
    res.headers.erase("Content-Type");
    res.set_content_provider(corpo->size(), tipo, [corpo](size_t inicio, size_t tamanho, httplib::DataSink& saida) {
        return saida.write(corpo->data() + inicio, tamanho);
    });
}

// Whether every range asked for starts inside an answer of tamanho bytes ((-1, n): the last n).
bool faixasCabem(const httplib::Ranges& faixas, size_t tamanho)
{
    for (const auto& [inicio, fim] : faixas) {
        const bool cabe = inicio < 0 ? fim > 0 : (size_t(inicio) < tamanho && (fim < 0 || fim >= inicio));
        if (!cabe) return false;
    }
    return true;
}

// The frame's 200 is set before the library looks at a Range: it then sends only the part
// asked for, which must say so (206), or the client takes the part for the whole. A range
// outside the answer is refused (416), as the library does for a plain body; for an answer
// sent through a content provider it would otherwise wait for bytes that never come.
void ajustarFaixas(const httplib::Request& req, httplib::Response& res)
{
    if (req.ranges.empty() || res.status != 200) return;
    const size_t tamanho = res.content_provider_ ? res.content_length_ : res.body.size();
    if (!res.content_provider_ || faixasCabem(req.ranges, tamanho)) {
        res.status = 206;
        return;
    }
    res.content_provider_ = nullptr;
    res.content_provider_resource_releaser_ = nullptr;
    res.content_length_ = 0;
    res.headers.erase("Content-Encoding");
    res.status = 416;
    res.set_header("Content-Range", "bytes */" + std::to_string(tamanho));
}

int portaDe(const sockaddr_storage& a)
{
    if (a.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in*>(&a)->sin_port);
    if (a.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6*>(&a)->sin6_port);
    return -1;
}

// The process's sockets on a local port, the listening one (ouvindo) or its connections. The
// library hands out neither, so they are found among the process's descriptors.
template <typename F>
void paraCadaSoqueteDaPorta(int porta, bool ouvindo, F&& f)
{
    std::error_code erro;
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd", erro)) {
        int fd = -1;
        try {
            fd = std::stoi(e.path().filename().string());
        } catch (...) {
            continue;
        }
        int escuta = 0;
        socklen_t n = sizeof escuta;
        if (::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &escuta, &n) != 0 || (escuta != 0) != ouvindo) continue;
        sockaddr_storage local{};
        socklen_t t = sizeof local;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &t) != 0 || portaDe(local) != porta) continue;
        f(fd);
    }
}

// The library listens with a queue of five connections waiting to be accepted. A phone's
// browser opens six at once for one page, and a connection beyond the queue is dropped by the
// system until the client sends again (one to three seconds later). Linux takes a second
// listen() on a listening socket as a new length of its queue.
void ampliarFilaDeEspera(int porta)
{
    constexpr int kFila = 256;
    paraCadaSoqueteDaPorta(porta, true, [](int fd) { ::listen(fd, kFila); });
}

// Short Portuguese texts for the answers the library itself gives.
QString mensagemStatus(int status)
{
    switch (status) {
    case 400: return QStringLiteral("Requisição inválida.");
    case 404: return QStringLiteral("Endereço não encontrado.");
    case 408: return QStringLiteral("Tempo esgotado ao receber a requisição.");
    case 413: return QStringLiteral("O conteúdo enviado é grande demais.");
    case 414: return QStringLiteral("O endereço pedido é longo demais.");
    case 416: return QStringLiteral("Intervalo pedido inválido.");
    default: return status >= 500 ? QStringLiteral("Ocorreu um erro no servidor.") : QStringLiteral("Requisição recusada.");
    }
}
}

// Watches the server's connections and closes those that hold a thread without a request
// (OpcoesServidorHttp: slow headers, slow bodies, too many waiting of one address). The HTTP
// library reads a header line by line, each read with its own timeout, and hands out neither
// its connections nor a deadline for the whole header: the vigil finds the connections among
// the process's sockets by the server's port, and learns from the routing which of them are
// inside a request. shutdown() wakes the thread that reads the connection, which then closes it.
class ServidorHttp::VigiaConexoes
{
public:
    explicit VigiaConexoes(const OpcoesServidorHttp& o) : m_opcoes(o) {}

    // The request's header has arrived; its body follows.
    void cabecalhoRecebido(const httplib::Request& req) { marcar(req, Estado::Corpo); }
    void atendendo(const httplib::Request& req) { marcar(req, Estado::Atendendo); }
    void respondida(const httplib::Request& req) { marcar(req, Estado::Respondida); }

    void iniciar(int porta)
    {
        m_porta = porta;
        m_thread = std::thread([this] {
            std::unique_lock l(m_travaParada);
            while (!m_parar) {
                l.unlock();
                varrer();
                l.lock();
                m_avisoParada.wait_for(l, std::chrono::milliseconds(kIntervaloMs), [&] { return m_parar; });
            }
        });
    }
    void parar()
    {
        {
            std::lock_guard l(m_travaParada);
            m_parar = true;
        }
        m_avisoParada.notify_all();
        if (m_thread.joinable()) m_thread.join();
    }
    int encerradas() const { return m_encerradas; }

private:
    static constexpr int kIntervaloMs = 100;
    static constexpr int kToleranciaEsperaMs = 1000; // a waiting connection counts for its address after this
    static constexpr int kToleranciaApertoMs = 300;  // the same while the pool is pressed
    static constexpr size_t kMinimoPorEndereco = 2;  // a phone's page opens a few at once
    using Relogio = std::chrono::steady_clock;

    enum class Estado { Corpo, Atendendo, Respondida };
    struct Marca
    {
        Estado estado;
        Relogio::time_point desde;
    };
    struct Conexao
    {
        std::string par; // "address:port" of the client
        std::string endereco;
        Relogio::time_point vista; // first seen by the vigil
        bool respondida = false;   // has had a request answered: its next header follows a keep-alive wait
    };

    static std::string parDe(const std::string& endereco, int porta) { return endereco + ":" + std::to_string(porta); }

    void marcar(const httplib::Request& req, Estado e)
    {
        std::lock_guard l(m_trava);
        m_marcas[parDe(req.remote_addr, req.remote_port)] = {e, Relogio::now()};
    }

    // The connections of the server now: socket inode → fd, client address and port.
    struct Soquete
    {
        int fd;
        ino_t inode;
        std::string endereco;
        int portaCliente;
    };
    std::vector<Soquete> soquetes() const
    {
        std::vector<Soquete> lista;
        paraCadaSoqueteDaPorta(m_porta, false, [&lista](int fd) {
            sockaddr_storage par{};
            socklen_t tp = sizeof par;
            if (::getpeername(fd, reinterpret_cast<sockaddr*>(&par), &tp) != 0) return;
            struct stat st{};
            if (::fstat(fd, &st) != 0) return;
            lista.push_back({fd, st.st_ino, enderecoDe(par), portaDe(par)});
        });
        return lista;
    }
    // As the library gives it in remote_addr.
    static std::string enderecoDe(const sockaddr_storage& a)
    {
        char texto[INET6_ADDRSTRLEN] = {};
        if (a.ss_family == AF_INET) ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(&a)->sin_addr, texto, sizeof texto);
        else if (a.ss_family == AF_INET6) ::inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(&a)->sin6_addr, texto, sizeof texto);
        return texto;
    }
    // What a waiting connection holds in its socket, not yet read by a thread.
    enum class Entrada { Nada, Parte, Cabecalho };
    static Entrada entrada(int fd)
    {
        char bloco[4096];
        const ssize_t n = ::recv(fd, bloco, sizeof bloco, MSG_PEEK | MSG_DONTWAIT);
        if (n <= 0) return Entrada::Nada;
        return std::string_view(bloco, size_t(n)).find("\r\n\r\n") != std::string_view::npos ? Entrada::Cabecalho : Entrada::Parte;
    }
    // Bytes of an answer still to leave: its writing is under way.
    static bool escrevendo(int fd)
    {
        int n = 0;
        return ::ioctl(fd, SIOCOUTQ, &n) == 0 && n > 0;
    }

    // Closes the connection after a short answer that says why (408: too slow, 429: too many
    // of one address). The thread reading it is inside a read, not a write, so the answer
    // cannot mix with one of its own. A connection kept alive between two requests goes without
    // an answer: a browser sends again a request that met a closed kept-alive connection, where
    // it would take the 429 for the answer of a request that was just leaving.
    void encerrar(const Soquete& s, int status, bool semResposta = false)
    {
        struct stat st{};
        // The fd may have been closed and reused since the listing: only the same socket goes.
        if (::fstat(s.fd, &st) != 0 || st.st_ino != s.inode) return;
        // Counted before the shutdown frees the thread: whoever that thread answers next sees it.
        ++m_encerradas;
        if (semResposta) {
            ::shutdown(s.fd, SHUT_RDWR);
            return;
        }
        const std::string corpo = status == 429 ? R"({"codigo":"requisicao_invalida","mensagem":"Conexões demais deste endereço."})"
                                                : R"({"codigo":"requisicao_invalida","mensagem":"Tempo esgotado ao receber a requisição."})";
        const std::string resposta = "HTTP/1.1 " + std::string(status == 429 ? "429 Too Many Requests" : "408 Request Timeout")
                                     + "\r\nContent-Type: application/json; charset=UTF-8\r\nContent-Length: " + std::to_string(corpo.size())
                                     + "\r\nConnection: close\r\n\r\n" + corpo;
        (void)!::send(s.fd, resposta.data(), resposta.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        ::shutdown(s.fd, SHUT_RDWR);
    }

    void varrer()
    {
        const Relogio::time_point inicio = Relogio::now();
        const std::vector<Soquete> atuais = soquetes();
        const auto segundos = [](int s) { return std::chrono::seconds(std::max(1, s)); };
        // The connections waiting for their client (a header or a body), since when.
        struct Espera
        {
            std::string endereco;
            Relogio::time_point desde;
            const Soquete* soquete;
            bool entreRequisicoes; // kept alive after an answer, no new request begun
        };
        std::vector<Espera> esperando;
        int naFila = 0;
        std::unordered_map<ino_t, Conexao> vistas;
        {
            std::lock_guard l(m_trava);
            for (const Soquete& s : atuais) {
                const std::string par = parDe(s.endereco, s.portaCliente);
                const auto m = m_marcas.find(par);
                auto it = m_conexoes.find(s.inode);
                Conexao c;
                if (it != m_conexoes.end() && it->second.par == par) {
                    c = it->second;
                } else {
                    // New to the vigil; a request it already began counts from then.
                    c = Conexao{par, s.endereco, inicio};
                    if (m != m_marcas.end()) c.vista = std::min(c.vista, m->second.desde);
                }
                // Waiting for a request since: the connection's start, or its last answer.
                Relogio::time_point esperaDesde = c.vista;
                bool encerra = false;
                bool saindo = false; // its last answer still leaving
                if (m != m_marcas.end() && m->second.desde >= c.vista) {
                    const Marca& marca = m->second;
                    if (marca.estado == Estado::Atendendo) {
                        vistas.emplace(s.inode, c);
                        continue;
                    }
                    if (marca.estado == Estado::Corpo) {
                        encerra = inicio - marca.desde > segundos(m_opcoes.prazoCorpoSegundos);
                        if (!encerra) {
                            // A body that trickles in holds its thread as a slow header does.
                            vistas.emplace(s.inode, c);
                            esperando.push_back({s.endereco, marca.desde, &s, false});
                            continue;
                        }
                    } else {
                        c.respondida = true;
                        saindo = escrevendo(s.fd);
                        if (saindo) m->second.desde = inicio;
                        esperaDesde = m->second.desde;
                    }
                }
                // A whole header no thread has read yet waits for a thread, not for its client
                // (a phone's reads queued behind a busy pool): neither late nor its address's. Its
                // wait counts from the last look that found it so: a thread that has just read it
                // has not yet told the routing.
                const Entrada e = entrada(s.fd);
                if (!encerra && e == Entrada::Cabecalho) {
                    if (m != m_marcas.end() && m->second.desde >= c.vista) m->second.desde = inicio;
                    c.vista = inicio;
                    vistas.emplace(s.inode, c);
                    ++naFila;
                    continue;
                }
                const auto prazo = segundos(m_opcoes.prazoCabecalhoSegundos) * (c.respondida ? 2 : 1);
                if (encerra || inicio - esperaDesde > prazo) {
                    encerrar(s, 408);
                    continue;
                }
                vistas.emplace(s.inode, c);
                esperando.push_back({s.endereco, esperaDesde, &s, c.respondida && !saindo && e == Entrada::Nada});
            }
            m_conexoes = std::move(vistas);
            // Marks of connections that are gone; one made since the listing stays for the next look.
            for (auto it = m_marcas.begin(); it != m_marcas.end();) {
                bool viva = it->second.desde >= inicio;
                for (const auto& [_, c] : m_conexoes) viva = viva || c.par == it->first;
                it = viva ? std::next(it) : m_marcas.erase(it);
            }
        }
        // The pool is pressed when the connections not being answered could take most of its
        // threads (a connection waiting in the pool's queue holds no thread yet, but will). Then
        // every address gets an equal share of half the pool, and a connection counts for its
        // address sooner: many addresses at once cannot fill the pool either, and the other
        // half stays for the phones' requests. A kept-alive connection with no new request
        // holds a thread for nothing while others wait for one: pressed, each goes (without an
        // answer, which a browser meets as a closed connection and sends again), whatever its
        // address's share; phones that keep a few connections each would otherwise hold the
        // pool until their keep-alive waits end. While whole requests wait for a thread, as many
        // of those go at once, the longest idle first, so a request waits for no tolerance.
        const int threads = std::max(1, m_opcoes.threads);
        const bool apertado = (int(esperando.size()) + naFila) * 4 >= threads * 3;
        std::unordered_map<std::string, std::vector<const Espera*>> porEndereco;
        std::vector<const Espera*> ociosas;
        const auto tolerancia = std::chrono::milliseconds(apertado ? kToleranciaApertoMs : kToleranciaEsperaMs);
        for (const Espera& e : esperando) {
            if (apertado && e.entreRequisicoes) ociosas.push_back(&e);
            else if (inicio - e.desde > tolerancia) porEndereco[e.endereco].push_back(&e);
        }
        std::sort(ociosas.begin(), ociosas.end(), [](const Espera* a, const Espera* b) { return a->desde < b->desde; });
        int semThread = naFila;
        for (const Espera* e : ociosas) {
            if (inicio - e->desde <= tolerancia && semThread <= 0) break;
            encerrar(*e->soquete, 429, true);
            --semThread;
        }
        size_t limite = size_t(std::max(1, m_opcoes.conexoesPorEndereco));
        if (apertado && !porEndereco.empty())
            limite = std::min(limite, std::max<size_t>(kMinimoPorEndereco, size_t(threads / 2) / porEndereco.size()));
        for (auto& [_, lista] : porEndereco) {
            if (lista.size() <= limite) continue;
            // The address keeps the ones waiting longest: they reach their deadline first.
            std::sort(lista.begin(), lista.end(), [](const Espera* a, const Espera* b) { return a->desde < b->desde; });
            for (size_t i = limite; i < lista.size(); ++i) encerrar(*lista[i]->soquete, 429, lista[i]->entreRequisicoes);
        }
    }

    int m_porta = -1;
    const OpcoesServidorHttp m_opcoes;
    std::mutex m_trava;
    std::unordered_map<std::string, Marca> m_marcas;
    std::unordered_map<ino_t, Conexao> m_conexoes;
    std::atomic<int> m_encerradas{0};
    std::mutex m_travaParada;
    std::condition_variable m_avisoParada;
    bool m_parar = false;
    std::thread m_thread;
};

void RoteadorHttp::adicionar(const std::string& caminho, RotaHttp rota) { m_rotas[caminho] = std::move(rota); }

const RotaHttp* RoteadorHttp::encontrar(const std::string& caminho) const
{
    const auto it = m_rotas.find(caminho);
    return it == m_rotas.end() ? nullptr : &it->second;
}

void RoteadorHttp::atender(const httplib::Request& req, httplib::Response& res) const
{
    molduraResposta(req, res);
    if (req.method == "OPTIONS") {
        res.body = "OPTIONS...";
        return;
    }
    const RotaHttp* rota = encontrar(req.path);
    if (!rota) return responderErro(res, 404, QStringLiteral("nao_encontrado"), QStringLiteral("Endereço não encontrado."));
    try {
        (*rota)(req, res);
    } catch (const std::exception& e) {
        responderErroInterno(res, QString::fromStdString(req.path) + ": " + QString::fromUtf8(e.what()));
    } catch (...) {
        responderErroInterno(res, QString::fromStdString(req.path) + ": erro desconhecido");
    }
    // Also after a failure: a write may have committed part of its work before it threw.
    for (const auto& [prefixo, acao] : m_depois)
        if (req.path.rfind(prefixo, 0) == 0) acao();
}

void responderErro(httplib::Response& res, int status, const QString& codigo, const QString& mensagem)
{
    res.status = status;
    definirTipo(res, kTipoJSON);
    res.body = QJsonDocument(QJsonObject{{"codigo", codigo}, {"mensagem", mensagem}}).toJson(QJsonDocument::Compact).toStdString();
}

void responderTexto(httplib::Response& res, const QByteArray& corpo, const char* tipo)
{
    definirTipo(res, std::string(tipo) + "; charset=UTF-8");
    res.body.assign(corpo.constData(), size_t(corpo.size()));
}

void responderPedacos(httplib::Response& res, QList<QByteArray> pedacos, const char* tipo, bool gzip)
{
    size_t total = 0;
    for (const QByteArray& p : pedacos) total += size_t(p.size());
    res.body.clear();
    res.headers.erase("Content-Type");
    res.headers.erase("Content-Encoding");
    if (gzip) res.set_header("Content-Encoding", "gzip");
    res.set_header("Vary", "Accept-Encoding");
    // The library asks for [inicio, inicio + tamanho) of the whole (a range request asks for a
    // part of it).
    res.set_content_provider(total, std::string(tipo) + "; charset=UTF-8",
                             [pedacos = std::move(pedacos)](size_t inicio, size_t tamanho, httplib::DataSink& saida) {
                                 size_t base = 0;
                                 for (const QByteArray& p : pedacos) {
                                     const size_t n = size_t(p.size());
                                     if (tamanho > 0 && inicio < base + n) {
                                         const size_t de = inicio - base;
                                         const size_t parte = std::min(n - de, tamanho);
                                         if (!saida.write(p.constData() + de, parte)) return false;
                                         inicio += parte;
                                         tamanho -= parte;
                                     }
                                     base += n;
                                 }
                                 return true;
                             });
}

ServidorHttp::ServidorHttp(std::shared_ptr<RoteadorHttp> roteador, OpcoesServidorHttp opcoes)
    : m_atender([roteador = std::move(roteador)](const httplib::Request& req, httplib::Response& res) { roteador->atender(req, res); }),
      m_opcoes(opcoes)
{
}

ServidorHttp::ServidorHttp(RotaHttp atender, OpcoesServidorHttp opcoes) : m_atender(std::move(atender)), m_opcoes(opcoes) {}

ServidorHttp::~ServidorHttp() { parar(); }

bool ServidorHttp::iniciar(const QString& host, int porta, QString* erro)
{
    parar();
    auto s = std::make_unique<httplib::Server>();
    const int threads = std::max(1, m_opcoes.threads);
    // Every thread of the pool runs the preparation once, each waiting until all have taken
    // theirs, so that no thread takes two and none is left out.
    struct Preparo
    {
        std::mutex m;
        std::condition_variable cv;
        int faltam = 0;
    };
    auto preparo = std::make_shared<Preparo>();
    preparo->faltam = m_opcoes.prepararThread ? threads : 0;
    s->new_task_queue = [threads, preparo, preparar = m_opcoes.prepararThread, ociosas = m_ociosas] {
        auto* pool = new PoolRecentes(size_t(threads), ociosas);
        if (preparar)
            for (int i = 0; i < threads; ++i)
                pool->enqueue([preparar, preparo] {
                    try {
                        preparar();
                    } catch (...) {
                        // What failed here is done again by the first request that needs it.
                    }
                    std::unique_lock l(preparo->m);
                    if (--preparo->faltam == 0) preparo->cv.notify_all();
                    preparo->cv.wait(l, [&] { return preparo->faltam == 0; });
                });
        return pool;
    };
    // The library's default also sets SO_REUSEPORT, with which a second program binds the same
    // port and silently takes part of the phones' requests: only a quick restart is allowed.
    s->set_socket_options([](socket_t sock) {
        int sim = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &sim, sizeof sim);
    });
    s->set_payload_max_length(m_opcoes.maximoCorpo);
    // Headers and body go out in separate writes: without this each answer waits for the
    // client's delayed acknowledgement (tens of milliseconds).
    s->set_tcp_nodelay(true);
    s->set_read_timeout(m_opcoes.limiteLeituraSegundos, 0);
    s->set_write_timeout(m_opcoes.limiteLeituraSegundos, 0);
    s->set_keep_alive_max_count(size_t(std::max(1, m_opcoes.requisicoesPorConexao)));
    s->set_keep_alive_timeout(kEsperaKeepAliveSegundos);
    auto vigia = std::make_shared<VigiaConexoes>(m_opcoes);
    s->set_pre_routing_handler([vigia](const httplib::Request& req, httplib::Response& res) {
        vigia->cabecalhoRecebido(req);
        // A browser sends a few dozen headers; thousands only cost the server memory and time.
        if (req.headers.size() > kMaximoCabecalhos) {
            res.set_header("Connection", "close");
            responderErro(res, 431, QStringLiteral("requisicao_invalida"), QStringLiteral("Cabeçalhos demais na requisição."));
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    const RotaHttp atender = [rota = m_atender, vigia](const httplib::Request& req, httplib::Response& res) {
        vigia->atendendo(req);
        rota(req, res);
        protegerCodificado(res);
        ajustarFaixas(req, res);
        vigia->respondida(req);
    };
    s->Get(".*", atender);
    s->Post(".*", atender);
    s->Put(".*", atender);
    s->Delete(".*", atender);
    s->Patch(".*", atender);
    s->Options(".*", atender);
    s->set_exception_handler([](const httplib::Request& req, httplib::Response& res, std::exception_ptr ep) {
        QString texto = QStringLiteral("erro desconhecido");
        try {
            if (ep) std::rethrow_exception(ep);
        } catch (const std::exception& e) {
            texto = QString::fromUtf8(e.what());
        } catch (...) {
        }
        responderErroInterno(res, QString::fromStdString(req.path) + ": " + texto);
    });
    s->set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
        if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        // What the library refused (a body too large, a broken request) may leave unread bytes
        // on the connection: it is closed after the answer.
        res.set_header("Connection", "close");
        responderErro(res, res.status, res.status >= 500 ? QStringLiteral("erro_interno") : QStringLiteral("requisicao_invalida"),
                      mensagemStatus(res.status));
        return httplib::Server::HandlerResponse::Handled;
    }));

    const std::string h = host.toStdString();
    int aberta = -1;
    if (porta == 0) aberta = s->bind_to_any_port(h);
    else if (s->bind_to_port(h, porta)) aberta = porta;
    if (aberta <= 0) {
        if (erro) *erro = QStringLiteral("Não foi possível abrir a porta %1: %2").arg(porta).arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    ampliarFilaDeEspera(aberta);
    m_porta = aberta;
    vigia->iniciar(aberta);
    m_vigia = vigia;
    m_servidor = std::move(s);
    httplib::Server* servidor = m_servidor.get();
    auto terminou = std::make_shared<std::atomic<bool>>(false);
    m_escuta = std::thread([servidor, terminou] {
        servidor->listen_after_bind();
        *terminou = true;
    });
    // A stop that comes before the accept loop runs would be lost (the loop would then wait
    // forever): the start returns only once the loop is running.
    while (!servidor->is_running() && !*terminou) std::this_thread::yield();
    // The first requests would otherwise wait for the pool's preparation; a database server
    // that does not answer only delays the start by this much.
    if (servidor->is_running()) {
        std::unique_lock l(preparo->m);
        preparo->cv.wait_for(l, std::chrono::milliseconds(kEsperaPreparoMs), [&] { return preparo->faltam == 0; });
    }
    return true;
}

void ServidorHttp::parar()
{
    if (m_servidor) m_servidor->stop();
    if (m_escuta.joinable()) m_escuta.join();
    if (m_vigia) m_vigia->parar();
    m_servidor.reset();
    m_porta = 0;
}

int ServidorHttp::conexoesEncerradas() const { return m_vigia ? m_vigia->encerradas() : 0; }

bool ServidorHttp::ativo() const { return m_servidor && m_servidor->is_running(); }
