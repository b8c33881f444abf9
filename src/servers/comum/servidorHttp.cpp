#include "servers/comum/servidorHttp.h"

#include "servers/comum/gzipHttp.h"
#include "servers/comum/logServidor.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {
using Relogio = std::chrono::steady_clock;
constexpr int kEsperaPreparoMs = 5000;
// A browser sends a few dozen headers; thousands only cost the server memory and time.
constexpr size_t kMaximoCabecalhos = 100;
// An answer leaves in parts of this size, each a step of progress for its deadline.
constexpr size_t kPedacoEscrita = 64 * 1024;
// What a client still sends after a refusal is read and dropped up to this, then the connection closes.
constexpr size_t kMaximoDescarte = 16 * 1024 * 1024;

// A whole request's turn in the queue: waiting, taken by a worker, or given up (its deadline
// passed, or the server stops) and answered 503 by the loop. Whoever moves it from waiting
// owns the request; the other side leaves it alone.
enum EstadoVez : int { kEsperando, kTomada, kDesistida };

// The server's threads. A request goes to the thread that finished its last one most recently,
// not to the one idle the longest: a few phones keep a few threads busy, whose database
// connections hold the statements they keep prepared, instead of every thread of the pool
// taking its turn and compiling them all on its own connection.
class PoolRecentes final
{
public:
    // rodar runs in a worker; recusar (when there is one) instead, on the caller's thread, for a
    // task still queued at the stop or given to a pool already stopping. A task with a turn runs
    // only if the worker takes the turn while it waits.
    struct Tarefa
    {
        std::function<void()> rodar;
        std::function<void()> recusar;
        std::shared_ptr<std::atomic<int>> vez;
    };

    PoolRecentes(size_t n, std::shared_ptr<std::atomic<int>> ociosas) : m_ociosas(std::move(ociosas))
    {
        for (size_t i = 0; i < n; ++i) m_trabalhadores.push_back(std::make_unique<Trabalhador>());
        for (auto& t : m_trabalhadores)
            m_threads.emplace_back([this, t = t.get()] {
                rodar(*t);
                std::lock_guard l(m_trava);
                t->terminou = true;
                ++m_terminadas;
                m_fim.notify_all();
            });
    }
    PoolRecentes(const PoolRecentes&) = delete;
    PoolRecentes& operator=(const PoolRecentes&) = delete;

    void enqueue(std::function<void()> tarefa) { enqueue(Tarefa{std::move(tarefa), {}, {}}); }

    void enqueue(Tarefa tarefa)
    {
        std::unique_lock l(m_trava);
        if (m_parar) {
            l.unlock();
            if (tarefa.recusar && desistir(tarefa)) tarefa.recusar();
            return;
        }
        if (m_ociosos.empty()) {
            m_fila.push_back(std::move(tarefa));
            return;
        }
        Trabalhador* t = m_ociosos.back();
        m_ociosos.pop_back();
        *m_ociosas = int(m_ociosos.size());
        t->tarefa = std::move(tarefa);
        t->tem = true;
        l.unlock();
        t->aviso.notify_one();
    }

    // Drops the queued tasks given up meanwhile from the front of the queue (every turn waits
    // as long, so they are the oldest): the queue keeps no husk of them.
    void descartarDesistidas()
    {
        std::lock_guard l(m_trava);
        while (!m_fila.empty() && m_fila.front().vez && *m_fila.front().vez != kEsperando) m_fila.pop_front();
    }

    // What is queued is refused (or, without a refusal, run); then every thread ends once its
    // present task is done, waited for until prazo: a thread still held then (by a database
    // that does not answer) is left running on its own, and the answer is false. The pool must
    // then outlive it: its owner keeps it.
    bool shutdown(Relogio::time_point prazo)
    {
        std::deque<Tarefa> restantes;
        {
            std::lock_guard l(m_trava);
            m_parar = true;
            std::deque<Tarefa> ficam;
            for (Tarefa& t : m_fila) (t.recusar ? restantes : ficam).push_back(std::move(t));
            m_fila.swap(ficam);
            for (Trabalhador* t : m_ociosos) t->aviso.notify_one();
        }
        for (Tarefa& t : restantes)
            if (desistir(t)) t.recusar();
        bool todas = false;
        {
            std::unique_lock l(m_trava);
            todas = m_fim.wait_until(l, prazo, [&] { return m_terminadas == m_threads.size(); });
        }
        for (size_t i = 0; i < m_threads.size(); ++i) {
            if (!m_threads[i].joinable()) continue;
            bool terminou;
            {
                std::lock_guard l(m_trava);
                terminou = m_trabalhadores[i]->terminou;
            }
            if (terminou) m_threads[i].join();
            else m_threads[i].detach();
        }
        return todas;
    }

private:
    struct Trabalhador
    {
        std::condition_variable aviso;
        Tarefa tarefa;
        bool tem = false;
        bool terminou = false; // under m_trava
    };

    static bool desistir(const Tarefa& t)
    {
        int esperado = kEsperando;
        return !t.vez || t.vez->compare_exchange_strong(esperado, kDesistida);
    }
    static bool tomar(const Tarefa& t)
    {
        int esperado = kEsperando;
        return !t.vez || t.vez->compare_exchange_strong(esperado, kTomada);
    }

    void rodar(Trabalhador& t)
    {
        for (;;) {
            Tarefa tarefa;
            {
                std::unique_lock l(m_trava);
                if (!m_fila.empty()) {
                    tarefa = std::move(m_fila.front());
                    m_fila.pop_front();
                } else {
                    if (m_parar) return;
                    m_ociosos.push_back(&t);
                    *m_ociosas = int(m_ociosos.size());
                    t.aviso.wait(l, [&] { return t.tem || m_parar; });
                    if (!t.tem) {
                        m_ociosos.erase(std::remove(m_ociosos.begin(), m_ociosos.end(), &t), m_ociosos.end());
                        *m_ociosas = int(m_ociosos.size());
                        return;
                    }
                    tarefa = std::move(t.tarefa);
                    t.tarefa = Tarefa{};
                    t.tem = false;
                }
            }
            if (tarefa.rodar && tomar(tarefa)) tarefa.rodar();
        }
    }

    const std::shared_ptr<std::atomic<int>> m_ociosas; // m_ociosos' size, read without the lock
    std::mutex m_trava;
    std::deque<Tarefa> m_fila;
    std::vector<Trabalhador*> m_ociosos; // the most recently idle last
    std::vector<std::unique_ptr<Trabalhador>> m_trabalhadores;
    std::vector<std::thread> m_threads;
    std::condition_variable m_fim;
    size_t m_terminadas = 0;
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

// Short Portuguese texts for the answers the server itself gives.
QString mensagemStatus(int status)
{
    switch (status) {
    case 400: return QStringLiteral("Requisição inválida.");
    case 404: return QStringLiteral("Endereço não encontrado.");
    case 408: return QStringLiteral("Tempo esgotado ao receber a requisição.");
    case 413: return QStringLiteral("O conteúdo enviado é grande demais.");
    case 414: return QStringLiteral("O endereço pedido é longo demais.");
    case 416: return QStringLiteral("Intervalo pedido inválido.");
    case 431: return QStringLiteral("Cabeçalhos demais na requisição.");
    case 503: return QStringLiteral("O servidor está ocupado; tente de novo em instantes.");
    default: return status >= 500 ? QStringLiteral("Ocorreu um erro no servidor.") : QStringLiteral("Requisição recusada.");
    }
}

const char* fraseStatus(int status)
{
    switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 413: return "Payload Too Large";
    case 414: return "URI Too Long";
    case 415: return "Unsupported Media Type";
    case 416: return "Range Not Satisfiable";
    case 422: return "Unprocessable Entity";
    case 423: return "Locked";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    default: return status < 400 ? "OK" : status < 500 ? "Bad Request" : "Internal Server Error";
    }
}

// The types the server compresses for a client that accepts gzip.
bool comprimivel(const std::string& tipo)
{
    const std::string t = tipo.substr(0, tipo.find(';'));
    return (t.rfind("text/", 0) == 0 && t != "text/event-stream") || t == "image/svg+xml" || t == "application/javascript"
           || t == "application/json" || t == "application/xml" || t == "application/xhtml+xml";
}

// The one range asked for inside an answer of total bytes ((-1, n): the last n); false when it
// starts outside it.
bool faixaDentro(const std::pair<ssize_t, ssize_t>& f, size_t total, size_t& inicio, size_t& tamanho)
{
    const auto [de, ate] = f;
    if (de < 0) {
        if (ate <= 0 || total == 0) return false;
        tamanho = std::min(size_t(ate), total);
        inicio = total - tamanho;
        return true;
    }
    if (size_t(de) >= total || (ate >= 0 && ate < de)) return false;
    inicio = size_t(de);
    tamanho = (ate < 0 ? total - 1 : std::min(size_t(ate), total - 1)) - inicio + 1;
    return true;
}

// An answer as the loop sends it: its header, then either its body or a part of what its
// content provider gives (kept alive with the answer).
struct Saida
{
    std::string cabecalho;
    std::string corpo;
    std::shared_ptr<httplib::Response> resposta;
    size_t inicio = 0;
    size_t tamanho = 0;
    bool fechar = false;
};

// The bytes of an answer. The frame's 200 with one Range asked for sends only the part asked
// for (206), or 416 when it starts outside the answer; an answer of 4xx/5xx without a body gets
// the short JSON one and closes its connection (what was refused may leave unread bytes there).
// A body that is not already compressed nor sent as pieces is gzip-compressed for a client that
// accepts it.
std::shared_ptr<Saida> montarSaida(const httplib::Request& req, std::shared_ptr<httplib::Response> r, bool manterViva, int esperaKeepAlive)
{
    httplib::Response& res = *r;
    if (res.status <= 0) res.status = 200;
    bool provedor = static_cast<bool>(res.content_provider_);
    const size_t total = provedor ? res.content_length_ : res.body.size();
    size_t inicio = 0, tamanho = total;
    if (req.ranges.size() == 1 && res.status == 200) {
        if (faixaDentro(req.ranges.front(), total, inicio, tamanho)) {
            res.status = 206;
            res.set_header("Content-Range", "bytes " + std::to_string(inicio) + "-" + std::to_string(inicio + tamanho - 1) + "/" + std::to_string(total));
        } else {
            res.content_provider_ = nullptr;
            res.content_provider_resource_releaser_ = nullptr;
            res.content_length_ = 0;
            provedor = false;
            res.body.clear();
            res.headers.erase("Content-Encoding");
            res.status = 416;
            res.set_header("Content-Range", "bytes */" + std::to_string(total));
        }
    }
    if (res.status >= 400 && !provedor && res.body.empty()) {
        res.set_header("Connection", "close");
        responderErro(res, res.status, res.status >= 500 ? QStringLiteral("erro_interno") : QStringLiteral("requisicao_invalida"),
                      mensagemStatus(res.status));
    }
    if (!provedor) {
        if (res.status == 206) res.body = res.body.substr(inicio, tamanho);
        else if (!res.body.empty() && !res.has_header("Content-Encoding") && comprimivel(res.get_header_value("Content-Type"))
                 && aceitaGzip(req.get_header_value("Accept-Encoding"))) {
            const QByteArray z = comprimirGzip(QByteArray::fromRawData(res.body.data(), qsizetype(res.body.size())));
            res.body.assign(z.constData(), size_t(z.size()));
            res.set_header("Content-Encoding", "gzip");
        }
        tamanho = res.body.size();
    }
    const bool fechar = !manterViva || res.get_header_value("Connection") == "close";
    res.headers.erase("Connection");
    res.headers.erase("Keep-Alive");
    res.headers.erase("Content-Length");
    res.headers.erase("Transfer-Encoding");
    if (tamanho > 0 && !res.has_header("Content-Type")) res.set_header("Content-Type", "text/plain");
    auto s = std::make_shared<Saida>();
    std::string& h = s->cabecalho;
    h.reserve(512);
    h += "HTTP/1.1 " + std::to_string(res.status) + " " + fraseStatus(res.status) + "\r\n";
    for (const auto& [nome, valor] : res.headers) h += nome + ": " + valor + "\r\n";
    h += fechar ? "Connection: close\r\n" : "Connection: Keep-Alive\r\nKeep-Alive: timeout=" + std::to_string(esperaKeepAlive) + "\r\n";
    h += "Content-Length: " + std::to_string(tamanho) + "\r\n\r\n";
    s->fechar = fechar;
    if (req.method != "HEAD") {
        if (provedor) {
            s->resposta = std::move(r);
            s->inicio = inicio;
            s->tamanho = tamanho;
        } else {
            s->corpo = std::move(res.body);
        }
    }
    return s;
}

// The server's own refusal of what it read (408, 413, 431, 400, 503): the short JSON answer,
// and the connection closed after it. A 503 (no room now) says when to try again.
constexpr int kTenteDeNovoSegundos = 2;
std::shared_ptr<Saida> saidaRecusa(int status)
{
    auto res = std::make_shared<httplib::Response>();
    res->status = status;
    if (status == 503) res->set_header("Retry-After", std::to_string(kTenteDeNovoSegundos));
    httplib::Request req;
    return montarSaida(req, std::move(res), false, 0);
}

bool metodoAceito(const std::string& m)
{
    return m == "GET" || m == "POST" || m == "PUT" || m == "DELETE" || m == "PATCH" || m == "OPTIONS" || m == "HEAD";
}

// A server holds a file descriptor for each connection: the system's default soft limit (1,024)
// would refuse a crowd of waiting connections long before their memory counts.
void ampliarLimiteArquivos(int conexoes)
{
    rlimit l{};
    if (::getrlimit(RLIMIT_NOFILE, &l) != 0) return;
    const rlim_t desejado = std::min<rlim_t>(l.rlim_max, rlim_t(conexoes) * 2 + 1024);
    if (l.rlim_cur >= desejado) return;
    l.rlim_cur = desejado;
    ::setrlimit(RLIMIT_NOFILE, &l);
}
} // namespace

// The event loop (one thread) owns every connection and reads and writes them; the pool runs
// the routes on whole requests only. A connection waiting for its client costs its buffers
// (a header of limiteCabecalhoBytes at most, the part of a body that has arrived), a socket and
// a timer: a few kilobytes, never a worker.
class ServidorHttp::Nucleo : public std::enable_shared_from_this<Nucleo>
{
public:
    Nucleo(RotaHttp atender, const OpcoesServidorHttp& o, std::shared_ptr<std::atomic<int>> ociosas)
        : m_atender(std::move(atender)), m_opcoes(o), m_ociosas(std::move(ociosas))
    {
    }
    ~Nucleo() { parar(); }

    bool abrir(const QString& host, int porta, QString* erro)
    {
        beast::error_code ec;
        tcp::resolver resolvedor(m_io);
        const auto enderecos = resolvedor.resolve(host.toStdString(), std::to_string(porta), tcp::resolver::passive, ec);
        if (!ec && enderecos.empty()) ec = asio::error::host_not_found;
        if (!ec) {
            const tcp::endpoint ponto = *enderecos.begin();
            m_aceitador.open(ponto.protocol(), ec);
            // Only SO_REUSEADDR (a quick restart): with SO_REUSEPORT a second program could bind the
            // same port and silently take part of the phones' requests.
            if (!ec) m_aceitador.set_option(asio::socket_base::reuse_address(true), ec);
            if (!ec) m_aceitador.bind(ponto, ec);
            // A phone's browser opens six connections at once for one page: a long queue of
            // connections waiting to be accepted, so none waits for the client's retry.
            if (!ec) m_aceitador.listen(1024, ec);
        }
        if (ec) {
            if (erro) *erro = QStringLiteral("Não foi possível abrir a porta %1: %2").arg(porta).arg(QString::fromLocal8Bit(ec.message().c_str()));
            beast::error_code ignorado;
            m_aceitador.close(ignorado);
            return false;
        }
        m_porta = m_aceitador.local_endpoint().port();
        return true;
    }

    // Starts the workers (each prepared once, waiting until all have taken theirs so that none
    // takes two) and the loop; returns once the preparation is done (kEsperaPreparoMs at most).
    void comecar()
    {
        ampliarLimiteArquivos(m_opcoes.maximoConexoes);
        const int threads = std::max(1, m_opcoes.threads);
        m_pool = std::make_unique<PoolRecentes>(size_t(threads), m_ociosas);
        struct Preparo
        {
            std::mutex m;
            std::condition_variable cv;
            int faltam = 0;
        };
        auto preparo = std::make_shared<Preparo>();
        if (m_opcoes.prepararThread) {
            preparo->faltam = threads;
            for (int i = 0; i < threads; ++i)
                m_pool->enqueue([preparar = m_opcoes.prepararThread, preparo] {
                    try {
                        preparar();
                    } catch (...) {
                        // What failed here is done again by the first request that needs it.
                    }
                    std::unique_lock l(preparo->m);
                    if (--preparo->faltam == 0) preparo->cv.notify_all();
                    preparo->cv.wait(l, [&] { return preparo->faltam == 0; });
                });
        }
        aceitar();
        vigiarMemoria();
        m_rodando = true;
        m_laco = std::thread([this] {
            for (;;) {
                try {
                    m_io.run();
                    return;
                } catch (const std::exception& e) {
                    registrarErroServidor(QStringLiteral("servidor HTTP: ") + QString::fromUtf8(e.what()));
                }
            }
        });
        std::unique_lock l(preparo->m);
        preparo->cv.wait_for(l, std::chrono::milliseconds(kEsperaPreparoMs), [&] { return preparo->faltam == 0; });
    }

    // No new connection; what waits for a worker is answered 503 at once; the requests being
    // answered are answered (within prazoParadaSegundos), then every connection closes. False
    // when a worker was still held at that bound and was left behind: the core must then
    // outlive it.
    bool parar();

    int porta() const { return m_porta; }
    bool rodando() const { return m_rodando; }
    int encerradas() const { return m_encerradas; }
    int abertas() const { return m_abertas; }
    int fila() const { return m_fila; }
    int devolvida() const { return m_devolvida; }

private:
    class Conexao;
    friend class Conexao;

    std::vector<std::shared_ptr<Conexao>> copiaConexoes() const
    {
        std::vector<std::shared_ptr<Conexao>> v;
        v.reserve(m_conexoes.size());
        for (const auto& [_, c] : m_conexoes) v.push_back(c);
        return v;
    }

    void aceitar();

    // At the limit of connections, one that waits for its client goes (abrirEspaco says which);
    // false when none may.
    bool abrirEspaco();

    // What one client address holds of the shared room: its connections, the bytes of its
    // bodies not yet whole, and its whole requests waiting for a worker with their bytes.
    struct Parte
    {
        int conexoes = 0;
        // Of those, the ones that hold a place without being served: not yet sent a whole
        // request, or refused. A phone kept alive between its answers is not one of them, so
        // twenty phones behind one router's address weigh what they hold, not their number.
        int semPedido = 0;
        size_t corpos = 0;
        int fila = 0;
        size_t filaBytes = 0;
    };
    Parte& parte(const std::string& endereco) { return m_partes[endereco]; }
    void soltarParte(const std::string& endereco)
    {
        const auto it = m_partes.find(endereco);
        if (it != m_partes.end() && it->second.conexoes == 0 && it->second.corpos == 0 && it->second.fila == 0) m_partes.erase(it);
    }
    size_t parteDoEndereco(size_t total) const { return total / size_t(std::max(1, m_opcoes.fracaoPorEndereco)); }

    // The room of the bodies still arriving is past its bound for de's newest bytes: the address
    // holding more of it than de has its largest body refused (503), again until they fit.
    // False when no address holds more than de: de is the one that goes.
    bool abrirEspacoCorpos(const Parte& de);
    // A whole request of de's, of bytes, wants a place in the queue: at the limit of places
    // (or of bytes) the address holding more of them than de gives its newest request up
    // (503, never run), again until it fits. False when no address holds more than de.
    bool abrirEspacoFila(const Parte& de, size_t bytes);

    // After a crowd (bodies or queued requests of many megabytes, or a crowd of connections)
    // the memory freed is handed back to the system once the loop is quiet: the allocator of
    // the C library keeps it otherwise, and the server would stay at its peak for good.
    void notarPico()
    {
        m_picoBytes = std::max(m_picoBytes, m_corposPendentes + m_filaBytes);
        m_picoConexoes = std::max(m_picoConexoes, m_conexoes.size());
    }
    void vigiarMemoria();

    asio::io_context m_io{1};
    // The loop runs until the stop, also while no connection has anything under way (a worker
    // answering one posts its answer later).
    asio::executor_work_guard<asio::io_context::executor_type> m_guarda{m_io.get_executor()};
    tcp::acceptor m_aceitador{m_io};
    asio::steady_timer m_novaTentativa{m_io};
    asio::steady_timer m_fimParada{m_io};
    std::unordered_map<Conexao*, std::shared_ptr<Conexao>> m_conexoes; // the loop's only
    size_t m_corposPendentes = 0;                                      // the loop's only
    std::unordered_map<std::string, Parte> m_partes;                   // the loop's only
    size_t m_filaBytes = 0;                                            // the loop's only
    size_t m_picoBytes = 0, m_picoConexoes = 0;                        // the loop's only
    asio::steady_timer m_vigia{m_io};
    std::atomic<int> m_fila{0}; // written by the loop only
    std::atomic<int> m_devolvida{0};
    bool m_parando = false;                                            // the loop's only
    RotaHttp m_atender;
    const OpcoesServidorHttp m_opcoes;
    const std::shared_ptr<std::atomic<int>> m_ociosas;
    std::unique_ptr<PoolRecentes> m_pool;
    std::thread m_laco;
    int m_porta = 0;
    std::atomic<bool> m_rodando{false};
    std::atomic<int> m_encerradas{0};
    std::atomic<int> m_abertas{0};
};

// One connection, from its accept to its close, always on the loop's thread (a worker only
// posts its answer back). Its states: waiting for a request (new, or kept alive after an
// answer), reading a header, reading a body, being answered by a worker, writing the answer,
// and discarding what the client still sends after a refusal, so that the refusal is read
// before the close.
class ServidorHttp::Nucleo::Conexao : public std::enable_shared_from_this<Conexao>
{
public:
    enum class Estado { Nova, Ociosa, Cabecalho, Corpo, Atendendo, Escrevendo, Descartando, Fechada };

    Conexao(Nucleo& n, tcp::socket s) : m_n(n), m_soquete(std::move(s)), m_relogio(n.m_io) {}

    void comecar()
    {
        beast::error_code ec;
        // Headers and body go out in one write or in several: without this each answer could
        // wait for the client's delayed acknowledgement (tens of milliseconds).
        m_soquete.set_option(tcp::no_delay(true), ec);
        // The watch of a request waiting for its worker reads without waiting (vigiar).
        m_soquete.non_blocking(true, ec);
        const tcp::endpoint remoto = m_soquete.remote_endpoint(ec);
        if (!ec) {
            m_endereco = remoto.address().to_string();
            m_portaCliente = remoto.port();
        }
        // The map's nodes stay where they are while it changes: the address's entry lives as
        // long as one of its connections.
        m_parte = &m_n.parte(m_endereco);
        ++m_parte->conexoes;
        if (semPedido()) ++m_parte->semPedido;
        const tcp::endpoint local = m_soquete.local_endpoint(ec);
        if (!ec) {
            m_local = local.address().to_string();
            m_portaLocal = local.port();
        }
        esperarRequisicao();
    }

    bool ocupada() const { return m_estado == Estado::Atendendo || m_estado == Estado::Escrevendo; }
    Estado estado() const { return m_estado; }
    Relogio::time_point desde() const { return m_desde; }
    // Connections its client address holds now without being served (Parte::semPedido).
    int semPedidoDoEndereco() const { return m_parte ? m_parte->semPedido : 0; }
    // Connections its client address holds now, served or not.
    int conexoesDoEndereco() const { return m_parte ? m_parte->conexoes : 0; }
    // Holds a place without being served: new, sending its request, or refused. Not a phone
    // between two requests (answered, waiting within its keep-alive), nor one being answered.
    static bool semPedido(Estado e) { return e == Estado::Nova || e == Estado::Cabecalho || e == Estado::Corpo || e == Estado::Descartando; }
    bool semPedido() const { return semPedido(m_estado); }

    void fechar()
    {
        if (m_estado == Estado::Fechada) return;
        auto eu = shared_from_this();
        if (semPedido()) --m_parte->semPedido;
        m_estado = Estado::Fechada;
        soltarCorpo();
        soltarFila();
        // A request still queued is given up: no worker runs it for nobody.
        if (m_vez) {
            int esperado = kEsperando;
            const bool desistida = m_vez->estado.compare_exchange_strong(esperado, kDesistida);
            if (desistida) m_vez->req.reset();
            m_vez.reset();
            if (desistida) m_n.m_pool->descartarDesistidas();
        }
        --m_parte->conexoes;
        m_parte = nullptr;
        m_n.soltarParte(m_endereco);
        beast::error_code ec;
        m_relogio.cancel();
        m_soquete.shutdown(tcp::socket::shutdown_both, ec);
        m_soquete.close(ec);
        if (m_saida && m_saida->resposta && m_saida->resposta->content_provider_resource_releaser_)
            m_saida->resposta->content_provider_resource_releaser_(false);
        m_saida.reset();
        m_n.m_conexoes.erase(this);
        m_n.m_abertas = int(m_n.m_conexoes.size());
        if (m_n.m_parando && m_n.m_conexoes.empty()) m_n.m_io.stop();
    }

    // The request still waiting for a worker is given up and answered 503, never run: its
    // deadline passed, or its place goes to another address's. False once a worker took it.
    bool desistirDaVez()
    {
        int esperado = kEsperando;
        if (m_estado != Estado::Atendendo || !m_vez || !m_vez->estado.compare_exchange_strong(esperado, kDesistida)) return false;
        m_vez->req.reset();
        soltarFila();
        m_n.m_pool->descartarDesistidas();
        responder(saidaRecusa(503));
        return true;
    }
    // Bytes of its body still arriving that it holds in the room, and what its address holds.
    size_t retidos() const { return m_estado == Estado::Corpo ? m_retidos : 0; }
    bool esperandoVez() const { return m_estado == Estado::Atendendo && m_vez && m_vez->estado == kEsperando; }
    const Parte* parteDe() const { return m_parte; }

    // Closed by the server for being slow or to make room.
    void encerrar(int status)
    {
        ++m_n.m_encerradas;
        if (status == 0 || m_estado == Estado::Escrevendo || m_estado == Estado::Atendendo) return fechar();
        recusar(status);
    }

private:
    using Leitor = http::request_parser<http::string_body>;

    void mudar(Estado e)
    {
        if (m_parte) m_parte->semPedido += int(semPedido(e)) - int(semPedido());
        m_estado = e;
        m_desde = Relogio::now();
        armar();
    }

    // The moment the connection's present state runs out (none while a worker answers it).
    Relogio::time_point prazo() const
    {
        const OpcoesServidorHttp& o = m_n.m_opcoes;
        const auto s = [](int n) { return std::chrono::seconds(std::max(1, n)); };
        switch (m_estado) {
        case Estado::Cabecalho: return m_desde + s(o.prazoCabecalhoSegundos);
        // A browser opens connections ahead of its requests: one that has sent nothing yet waits
        // as a kept-alive one does.
        case Estado::Nova:
        case Estado::Ociosa: return m_desde + s(o.esperaKeepAliveSegundos);
        case Estado::Corpo: {
            // Never behind the minimum rate after a first prazoCabecalhoSegundos, and whole at that
            // rate for the size it declared: a body that sends most of itself at once and then
            // stalls lives as long as its bytes earned, not a fixed time.
            const size_t taxa = size_t(std::max(1, o.taxaMinimaCorpo));
            const auto ms = [&](size_t bytes) { return std::chrono::milliseconds(uint64_t(bytes) * 1000 / taxa); };
            const auto declarado = m_leitor && m_leitor->content_length() ? size_t(*m_leitor->content_length()) : o.maximoCorpo;
            const auto inicio = m_desde + s(o.prazoCabecalhoSegundos);
            return std::min(inicio + ms(declarado), inicio + ms(m_retidos));
        }
        case Estado::Escrevendo: return m_progresso + s(o.limiteLeituraSegundos);
        case Estado::Descartando: return m_desde + s(o.prazoCabecalhoSegundos);
        // Waiting for a worker, up to the queue's deadline; once taken, as long as the route runs.
        case Estado::Atendendo:
            if (m_vez && m_vez->estado == kEsperando) return m_desde + s(o.prazoFilaSegundos);
            break;
        case Estado::Fechada: break;
        }
        return Relogio::time_point::max();
    }

    void armar()
    {
        const Relogio::time_point quando = prazo();
        if (quando == Relogio::time_point::max()) {
            m_relogio.cancel();
            return;
        }
        m_relogio.expires_at(quando);
        m_relogio.async_wait([eu = shared_from_this()](beast::error_code ec) {
            if (!ec) eu->vencer();
        });
    }

    void vencer()
    {
        if (m_estado == Estado::Fechada) return;
        // Progress since the timer was set moves the deadline on.
        if (Relogio::now() < prazo()) return armar();
        switch (m_estado) {
        case Estado::Nova:
        case Estado::Ociosa: return fechar(); // the wait is over and nothing was asked: nothing to answer
        case Estado::Descartando: return fechar();
        case Estado::Cabecalho:
        case Estado::Corpo: return encerrar(408);
        case Estado::Atendendo:
            if (!desistirDaVez()) return armar();
            return;
        default: return encerrar(0);
        }
    }

    void esperarRequisicao()
    {
        m_leitor.emplace();
        m_leitor->eager(true);
        m_leitor->header_limit(std::uint32_t(std::min<size_t>(m_n.m_opcoes.limiteCabecalhoBytes, UINT32_MAX)));
        m_leitor->body_limit(std::uint64_t(m_n.m_opcoes.maximoCorpo));
        m_continuar = false;
        mudar(m_atendidas == 0 ? Estado::Nova : Estado::Ociosa);
        // A request sent right behind the last one is already in the buffer.
        if (m_buffer.size() > 0) {
            mudar(Estado::Cabecalho);
            return processar();
        }
        ler();
    }

    void ler()
    {
        if (m_lendo) return;
        m_lendo = true;
        m_soquete.async_read_some(m_buffer.prepare(16 * 1024), [eu = shared_from_this()](beast::error_code ec, size_t n) { eu->lido(ec, n); });
    }

    void lido(beast::error_code ec, size_t n)
    {
        m_lendo = false;
        if (m_estado == Estado::Fechada) return;
        if (ec) return fechar(); // the client closed, or the connection broke: nobody to answer
        if (m_estado == Estado::Descartando) {
            m_descartados += n;
            if (m_descartados > kMaximoDescarte) return fechar();
            return ler();
        }
        m_buffer.commit(n);
        if (m_estado == Estado::Nova || m_estado == Estado::Ociosa) mudar(Estado::Cabecalho);
        processar();
    }

    void processar()
    {
        while (m_buffer.size() > 0 && !m_leitor->is_done()) {
            beast::error_code ec;
            const size_t usados = m_leitor->put(m_buffer.data(), ec);
            m_buffer.consume(usados);
            if (ec == http::error::need_more) break;
            if (ec == http::error::header_limit) return recusar(431);
            if (ec == http::error::body_limit) return recusar(413);
            if (ec) return recusar(400);
            if (usados == 0) break;
        }
        // What the parser cannot use yet waits in the buffer: a header, or inside a body sent in
        // pieces a piece's size line (with its extensions) or the trailer. Each is bounded alike.
        if (!m_leitor->is_done() && m_buffer.size() > m_n.m_opcoes.limiteCabecalhoBytes)
            return recusar(m_leitor->is_header_done() ? 400 : 431);
        if (m_leitor->is_header_done() && m_estado == Estado::Cabecalho) {
            const auto& cabecalho = m_leitor->get();
            if (size_t(std::distance(cabecalho.begin(), cabecalho.end())) > kMaximoCabecalhos) return recusar(431);
            const auto metodo = cabecalho.method_string();
            if (!metodoAceito(std::string(metodo.data(), metodo.size()))) return recusar(400);
            mudar(Estado::Corpo);
            const auto espera = cabecalho[http::field::expect];
            m_continuar = !m_leitor->is_done() && beast::iequals(espera, "100-continue");
        }
        if (m_estado == Estado::Corpo) {
            // A body whole by now goes to the queue (which counts it); only one still arriving
            // holds the bodies' room, and one address holds at most its share of it.
            if (m_leitor->is_done()) return despachar();
            const size_t retidos = m_leitor->get().body().size();
            Parte& p = *m_parte;
            m_n.m_corposPendentes += retidos - m_retidos;
            p.corpos += retidos - m_retidos;
            m_retidos = retidos;
            m_n.notarPico();
            if (p.corpos > m_n.parteDoEndereco(m_n.m_opcoes.maximoCorposPendentes)) return recusar(503);
            if (m_n.m_corposPendentes > m_n.m_opcoes.maximoCorposPendentes && !m_n.abrirEspacoCorpos(p)) return recusar(503);
            if (m_continuar) {
                m_continuar = false;
                // Never a write that waits on the loop's thread: a client that reads nothing
                // keeps its socket full, and the whole server would wait for it.
                static const std::string kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
                m_continueSaindo = true;
                asio::async_write(m_soquete, asio::buffer(kContinue), [eu = shared_from_this()](beast::error_code ec, size_t) {
                    eu->m_continueSaindo = false;
                    if (eu->m_estado == Estado::Fechada) return;
                    if (ec) return eu->fechar();
                    // An answer (a refusal) that came meanwhile waited for it.
                    if (eu->m_saida) eu->escreverMais();
                });
            }
        }
        ler();
    }

    void soltarCorpo()
    {
        if (m_retidos == 0 || !m_parte) return;
        Parte& p = *m_parte;
        m_n.m_corposPendentes -= std::min(m_n.m_corposPendentes, m_retidos);
        p.corpos -= std::min(p.corpos, m_retidos);
        m_retidos = 0;
    }

    // The request is no longer waiting for a worker (taken, given up or closed).
    void soltarFila()
    {
        if (!m_naFila || !m_parte) return;
        m_naFila = false;
        Parte& p = *m_parte;
        m_n.m_fila = m_n.m_fila - 1;
        m_n.m_filaBytes -= std::min(m_n.m_filaBytes, m_bytesFila);
        --p.fila;
        p.filaBytes -= std::min(p.filaBytes, m_bytesFila);
        m_bytesFila = 0;
    }

    // The server's refusal, then what the client still sends is read and dropped for a while, so
    // that the client reads the answer instead of a reset connection.
    void recusar(int status)
    {
        soltarCorpo();
        m_leitor.reset();
        m_buffer.consume(m_buffer.size());
        mudar(Estado::Descartando);
        m_recusada = saidaRecusa(status);
        m_saida = m_recusada;
        escreverMais();
        ler();
    }

    void despachar()
    {
        soltarCorpo();
        auto mensagem = m_leitor->release();
        m_leitor.reset();
        auto req = std::make_shared<httplib::Request>();
        req->method.assign(mensagem.method_string().data(), mensagem.method_string().size());
        req->target.assign(mensagem.target().data(), mensagem.target().size());
        req->version = mensagem.version() == 10 ? "HTTP/1.0" : "HTTP/1.1";
        const size_t q = req->target.find('?');
        req->path = httplib::detail::decode_url(req->target.substr(0, q), false);
        if (q != std::string::npos) httplib::detail::parse_query_text(req->target.substr(q + 1), req->params);
        for (const auto& campo : mensagem)
            req->headers.emplace(std::string(campo.name_string().data(), campo.name_string().size()),
                                 std::string(campo.value().data(), campo.value().size()));
        req->body = std::move(mensagem.body());
        req->remote_addr = m_endereco;
        req->remote_port = m_portaCliente;
        req->local_addr = m_local;
        req->local_port = m_portaLocal;
        // A form's fields are parameters as the query's are (a form body is small: a larger one is refused).
        if (req->get_header_value("Content-Type").rfind("application/x-www-form-urlencoded", 0) == 0) {
            if (req->body.size() > CPPHTTPLIB_FORM_URL_ENCODED_PAYLOAD_MAX_LENGTH) return recusar(413);
            httplib::detail::parse_query_text(req->body, req->params);
        }
        if (req->has_header("Range") && !httplib::detail::parse_range_header(req->get_header_value("Range"), req->ranges)) {
            return recusar(416);
        }
        // The queue's room: the request's bytes count from here until a worker takes it.
        const OpcoesServidorHttp& o = m_n.m_opcoes;
        size_t bytes = req->target.size() + req->body.size();
        for (const auto& [nome, valor] : req->headers) bytes += nome.size() + valor.size() + 4;
        Parte& p = *m_parte;
        const int filaDoEndereco = std::max(1, int(m_n.parteDoEndereco(size_t(std::max(1, o.maximoFila)))));
        if (p.fila >= filaDoEndereco || (p.fila > 0 && p.filaBytes + bytes > m_n.parteDoEndereco(o.maximoFilaBytes))) return recusar(503);
        if (!m_n.abrirEspacoFila(p, bytes)) return recusar(503);
        m_n.m_fila = m_n.m_fila + 1;
        m_n.m_filaBytes += bytes;
        ++p.fila;
        p.filaBytes += bytes;
        m_naFila = true;
        m_bytesFila = bytes;
        m_n.notarPico();
        auto vez = std::make_shared<Vez>();
        vez->req = req;
        m_vez = vez;

        const bool manterViva = mensagem.keep_alive() && ++m_atendidas < std::max(1, o.requisicoesPorConexao) && !m_n.m_parando;
        mudar(Estado::Atendendo);
        const int esperaKeepAlive = std::max(1, o.esperaKeepAliveSegundos);
        Nucleo* n = &m_n;
        PoolRecentes::Tarefa tarefa;
        tarefa.vez = std::shared_ptr<std::atomic<int>>(vez, &vez->estado);
        // At a stop, or to a pool already stopping: answered 503, never run.
        tarefa.recusar = [eu = shared_from_this(), n] {
            asio::post(n->m_io, [eu] {
                if (eu->m_estado != Estado::Atendendo) return;
                eu->m_vez.reset();
                eu->soltarFila();
                eu->responder(saidaRecusa(503));
            });
        };
        tarefa.rodar = [eu = shared_from_this(), n, vez, manterViva, esperaKeepAlive] {
            const std::shared_ptr<httplib::Request> req = std::move(vez->req);
            asio::post(n->m_io, [eu] { eu->soltarFila(); });
            auto res = std::make_shared<httplib::Response>();
            try {
                n->m_atender(*req, *res);
            } catch (const std::exception& e) {
                *res = httplib::Response();
                responderErroInterno(*res, QString::fromStdString(req->path) + ": " + QString::fromUtf8(e.what()));
            } catch (...) {
                *res = httplib::Response();
                responderErroInterno(*res, QString::fromStdString(req->path) + ": erro desconhecido");
            }
            std::shared_ptr<Saida> saida = montarSaida(*req, std::move(res), manterViva, esperaKeepAlive);
            asio::post(n->m_io, [eu, saida = std::move(saida)]() mutable { eu->responder(std::move(saida)); });
        };
        m_n.m_pool->enqueue(std::move(tarefa));
        vigiar();
    }

    // While its request waits for a worker (and while one answers it) the connection is
    // watched, as nothing else reads it then: a client that hangs up gives its turn up and its
    // place in the queue, so no worker runs a request for nobody. What it sends behind the
    // request (its next one) is kept for later, a header's bound at most; past that the rest
    // waits in the socket until the answer is out.
    void vigiar()
    {
        if (m_vigiando || m_lendo || m_estado != Estado::Atendendo) return;
        m_vigiando = true;
        m_soquete.async_wait(tcp::socket::wait_read, [eu = shared_from_this()](beast::error_code ec) {
            eu->m_vigiando = false;
            if (!ec) eu->vigiado();
        });
    }

    void vigiado()
    {
        if (m_estado != Estado::Atendendo || m_lendo) return;
        const size_t limite = m_n.m_opcoes.limiteCabecalhoBytes;
        if (m_buffer.size() >= limite) return;
        beast::error_code ec;
        const size_t n = m_soquete.read_some(m_buffer.prepare(std::min<size_t>(limite - m_buffer.size(), 4096)), ec);
        if (ec == asio::error::would_block || ec == asio::error::try_again) return vigiar();
        if (ec) return fechar(); // the client hung up (or the connection broke): nobody to answer
        m_buffer.commit(n);
        vigiar();
    }

    void responder(std::shared_ptr<Saida> saida)
    {
        if (m_estado != Estado::Atendendo) return;
        m_vez.reset();
        soltarFila();
        m_saida = std::move(saida);
        m_progresso = Relogio::now();
        mudar(Estado::Escrevendo);
        escreverMais();
    }

    // The next part of the answer, 64 KB at most (with the header before the first): what a
    // content provider gives is asked for part by part, so that an answer made of pieces kept in
    // memory is not copied whole for each slow client.
    void escreverMais()
    {
        if (m_continueSaindo) return; // its end goes on with this answer
        Saida& s = *m_saida;
        m_pedaco.clear();
        if (!s.cabecalho.empty()) m_pedaco.swap(s.cabecalho);
        const size_t cabe = kPedacoEscrita > m_pedaco.size() ? kPedacoEscrita - m_pedaco.size() : 0;
        if (!s.corpo.empty() && m_enviados < s.corpo.size()) {
            const size_t n = std::min(cabe, s.corpo.size() - m_enviados);
            m_pedaco.append(s.corpo, m_enviados, n);
            m_enviados += n;
        } else if (s.resposta && m_enviados < s.tamanho) {
            const size_t n = std::min(cabe, s.tamanho - m_enviados);
            httplib::DataSink saida;
            saida.write = [this](const char* d, size_t k) {
                m_pedaco.append(d, k);
                return true;
            };
            saida.is_writable = [] { return true; };
            saida.done = [] {};
            const size_t antes = m_pedaco.size();
            if (!s.resposta->content_provider_(s.inicio + m_enviados, n, saida) || m_pedaco.size() == antes) return fechar();
            m_enviados += m_pedaco.size() - antes;
        }
        if (m_pedaco.empty()) return escrito();
        asio::async_write(m_soquete, asio::buffer(m_pedaco), [eu = shared_from_this()](beast::error_code ec, size_t) {
            if (eu->m_estado == Estado::Fechada) return;
            if (ec) return eu->fechar();
            eu->m_progresso = Relogio::now();
            eu->escreverMais();
        });
    }

    void escrito()
    {
        const std::shared_ptr<Saida> s = std::move(m_saida);
        m_enviados = 0;
        m_pedaco.clear();
        m_pedaco.shrink_to_fit();
        if (s->resposta && s->resposta->content_provider_resource_releaser_) s->resposta->content_provider_resource_releaser_(true);
        beast::error_code ec;
        if (m_estado == Estado::Descartando) {
            m_soquete.shutdown(tcp::socket::shutdown_send, ec);
            return ler();
        }
        if (m_n.m_parando) return fechar();
        if (s->fechar) {
            // The client closes once it has read the answer; what it may still send is dropped.
            m_soquete.shutdown(tcp::socket::shutdown_send, ec);
            mudar(Estado::Descartando);
            return ler();
        }
        if (m_buffer.capacity() > 64 * 1024 && m_buffer.size() == 0) m_buffer.shrink_to_fit();
        esperarRequisicao();
    }

    Nucleo& m_n;
    tcp::socket m_soquete;
    asio::steady_timer m_relogio;
    beast::flat_buffer m_buffer;
    std::optional<Leitor> m_leitor;
    Estado m_estado = Estado::Nova;
    Relogio::time_point m_desde;
    Relogio::time_point m_progresso;
    size_t m_retidos = 0; // body bytes counted in the loop's pending bodies
    // A whole request's turn for a worker, its bytes counted in the queue until it is taken.
    struct Vez
    {
        std::atomic<int> estado{kEsperando};
        std::shared_ptr<httplib::Request> req;
    };
    std::shared_ptr<Vez> m_vez;
    Parte* m_parte = nullptr; // what its client address holds (the loop's map)
    bool m_naFila = false;
    size_t m_bytesFila = 0;
    size_t m_descartados = 0;
    int m_atendidas = 0;
    bool m_lendo = false;
    bool m_vigiando = false;
    bool m_continuar = false;
    bool m_continueSaindo = false; // a "100 Continue" still being written
    std::shared_ptr<Saida> m_saida;
    std::shared_ptr<Saida> m_recusada;
    std::string m_pedaco;
    size_t m_enviados = 0;
    std::string m_endereco;
    std::string m_local;
    unsigned short m_portaCliente = 0;
    unsigned short m_portaLocal = 0;
};

bool ServidorHttp::Nucleo::parar()
{
    if (!m_rodando.exchange(false)) return true;
    const auto prazo = Relogio::now() + std::chrono::seconds(std::max(0, m_opcoes.prazoParadaSegundos));
    asio::post(m_io, [this] {
        m_parando = true;
        beast::error_code ec;
        m_aceitador.close(ec);
        m_novaTentativa.cancel();
        m_vigia.cancel();
        for (const auto& c : copiaConexoes())
            if (!c->ocupada()) c->fechar();
    });
    const bool todas = m_pool->shutdown(prazo);
    // The answers the workers gave go out (a second at most), then the loop ends.
    asio::post(m_io, [this] {
        for (const auto& c : copiaConexoes())
            if (!c->ocupada()) c->fechar();
        if (m_conexoes.empty()) return m_io.stop();
        m_fimParada.expires_after(std::chrono::seconds(1));
        m_fimParada.async_wait([this](beast::error_code) {
            for (const auto& c : copiaConexoes()) c->fechar();
            m_io.stop();
        });
    });
    if (m_laco.joinable()) m_laco.join();
    m_conexoes.clear();
    m_abertas = 0;
    return todas;
}


void ServidorHttp::Nucleo::aceitar()
{
    m_aceitador.async_accept([this](beast::error_code ec, tcp::socket s) {
        if (m_parando || !m_aceitador.is_open()) return;
        if (ec) {
            // Out of descriptors (or a connection reset before its accept): room is made, and
            // the accept tried again a moment later instead of at once, over and over.
            if (ec == asio::error::no_descriptors) abrirEspaco();
            m_novaTentativa.expires_after(std::chrono::milliseconds(50));
            m_novaTentativa.async_wait([this](beast::error_code e) {
                if (!e && !m_parando) aceitar();
            });
            return;
        }
        if (int(m_conexoes.size()) >= std::max(1, m_opcoes.maximoConexoes) && !abrirEspaco()) {
            // No place may be taken: the new connection is the one that goes.
            ++m_encerradas;
            beast::error_code ignorado;
            s.close(ignorado);
            return aceitar();
        }
        auto c = std::make_shared<Conexao>(*this, std::move(s));
        m_conexoes.emplace(c.get(), c);
        m_abertas = int(m_conexoes.size());
        notarPico();
        c->comecar();
        aceitar();
    });
}

bool ServidorHttp::Nucleo::abrirEspaco()
{
    // A connection being closed goes first; then one of the address that holds the most
    // connections without being served, past what one browser opens (the one waiting longest
    // for its client), so a flood of connections from a few addresses makes room among its
    // own; then one that has not sent a whole request yet (the one waiting longest). A phone's
    // idle kept-alive connection after answers does not go, nor one being answered: an address
    // is judged by what it holds unserved, so phones behind one router's address are not a flood.
    // Only an address holding more than its share of the room (fracaoPorEndereco, and never
    // less than what one browser opens) gives up its idle connections last, the one idle
    // longest first: one laptop keeping thousands of answered connections alive cannot keep
    // every phone out.
    constexpr int kConexoesDeUmNavegador = 6;
    const int parteDeUm =
        std::max(kConexoesDeUmNavegador, int(parteDoEndereco(size_t(std::max(1, m_opcoes.maximoConexoes)))));
    const auto ordem = [parteDeUm](const Conexao& c) -> int {
        if (!c.semPedido())
            return c.estado() == Conexao::Estado::Ociosa && c.conexoesDoEndereco() > parteDeUm ? 3 : -1;
        if (c.estado() == Conexao::Estado::Descartando) return 0;
        return c.semPedidoDoEndereco() > kConexoesDeUmNavegador ? 1 : 2;
    };
    std::shared_ptr<Conexao> escolhida;
    int ordemEscolhida = -1;
    for (const auto& [_, c] : m_conexoes) {
        const int o = ordem(*c);
        if (o < 0) continue;
        bool melhor = !escolhida || o < ordemEscolhida;
        if (escolhida && o == ordemEscolhida) {
            const auto peso = [o](const Conexao& x) { return o == 1 ? x.semPedidoDoEndereco() : o == 3 ? x.conexoesDoEndereco() : 0; };
            const int a = peso(*c), b = peso(*escolhida);
            melhor = a > b || (a == b && c->desde() < escolhida->desde());
        }
        if (melhor) {
            escolhida = c;
            ordemEscolhida = o;
        }
    }
    if (!escolhida) return false;
    escolhida->encerrar(0);
    return true;
}

bool ServidorHttp::Nucleo::abrirEspacoCorpos(const Parte& de)
{
    while (m_corposPendentes > m_opcoes.maximoCorposPendentes) {
        const Parte* maior = nullptr;
        for (const auto& [_, p] : m_partes)
            if (&p != &de && p.corpos > de.corpos && (!maior || p.corpos > maior->corpos)) maior = &p;
        if (!maior) return false;
        Conexao* alvo = nullptr;
        for (const auto& [c, _] : m_conexoes)
            if (c->parteDe() == maior && c->retidos() > 0 && (!alvo || c->retidos() > alvo->retidos())) alvo = c;
        if (!alvo) return false;
        alvo->encerrar(503);
    }
    return true;
}

bool ServidorHttp::Nucleo::abrirEspacoFila(const Parte& de, size_t bytes)
{
    const int maximo = std::max(1, m_opcoes.maximoFila);
    for (;;) {
        const bool lugares = m_fila >= maximo;
        if (!lugares && m_filaBytes + bytes <= m_opcoes.maximoFilaBytes) return true;
        // By places when they are what is short (an address holding one more than de would
        // after its place: giving one up only evens them), else by bytes.
        const auto peso = [&](const Parte& p) { return lugares ? size_t(p.fila) : p.filaBytes; };
        const size_t meu = lugares ? size_t(de.fila) + 1 : de.filaBytes + bytes;
        const Parte* maior = nullptr;
        for (const auto& [_, p] : m_partes)
            if (&p != &de && p.fila > 0 && peso(p) > meu && (!maior || peso(p) > peso(*maior))) maior = &p;
        if (!maior) return false;
        // Its newest: every turn waits as long, so the one that came last has waited least.
        Conexao* alvo = nullptr;
        for (const auto& [c, _] : m_conexoes)
            if (c->parteDe() == maior && c->esperandoVez() && (!alvo || c->desde() > alvo->desde())) alvo = c;
        if (!alvo || !alvo->desistirDaVez()) return false;
        ++m_encerradas;
    }
}

void ServidorHttp::Nucleo::vigiarMemoria()
{
    constexpr size_t kMultidaoBytes = 8 * 1024 * 1024;
    constexpr size_t kMultidaoConexoes = 512;
    m_vigia.expires_after(std::chrono::seconds(2));
    m_vigia.async_wait([this](beast::error_code ec) {
        if (ec || m_parando) return;
        notarPico();
        const bool houve = m_picoBytes >= kMultidaoBytes || m_picoConexoes >= kMultidaoConexoes;
        const bool quieto = m_corposPendentes == 0 && m_filaBytes == 0 && m_conexoes.size() < kMultidaoConexoes;
        if (houve && quieto) {
            ::malloc_trim(0);
            ++m_devolvida;
            m_picoBytes = 0;
            m_picoConexoes = m_conexoes.size();
        }
        vigiarMemoria();
    });
}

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
    auto nucleo = std::make_shared<Nucleo>(m_atender, m_opcoes, m_ociosas);
    if (!nucleo->abrir(host, porta, erro)) return false;
    nucleo->comecar();
    m_porta = nucleo->porta();
    m_nucleo = std::move(nucleo);
    return true;
}

namespace {
std::atomic<bool> trabalhadoresDeixados{false};
}

bool ServidorHttp::deixouTrabalhadores() { return trabalhadoresDeixados; }

bool ServidorHttp::parar()
{
    if (m_nucleo && !m_nucleo->parar()) {
        // A worker left behind still holds the core (its pool, its loop): it is kept for the
        // rest of the process, which must end without destroying what the worker may use.
        static std::mutex trava;
        static auto* abandonados = new std::vector<std::shared_ptr<Nucleo>>();
        std::lock_guard l(trava);
        abandonados->push_back(m_nucleo);
        trabalhadoresDeixados = true;
        registrarErroServidor(QStringLiteral("servidor HTTP: a parada não esperou por pedidos presos (o banco de dados não respondeu)"));
    }
    m_nucleo.reset();
    m_porta = 0;
    return !trabalhadoresDeixados;
}

int ServidorHttp::conexoesEncerradas() const { return m_nucleo ? m_nucleo->encerradas() : 0; }

int ServidorHttp::conexoesAbertas() const { return m_nucleo ? m_nucleo->abertas() : 0; }

int ServidorHttp::pedidosNaFila() const { return m_nucleo ? m_nucleo->fila() : 0; }

int ServidorHttp::memoriaDevolvida() const { return m_nucleo ? m_nucleo->devolvida() : 0; }

bool ServidorHttp::ativo() const { return m_nucleo && m_nucleo->rodando(); }
