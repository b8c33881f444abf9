#include "servers/comum/servidorHttp.h"

#include "servers/comum/logServidor.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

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
#include <thread>
#include <vector>

namespace {
constexpr int kEsperaPreparoMs = 5000;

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

// The library listens with a queue of five connections waiting to be accepted. A phone's
// browser opens six at once for one page, and a connection beyond the queue is dropped by the
// system until the client sends again (one to three seconds later). Linux takes a second
// listen() on a listening socket as a new length of its queue; the library does not hand out
// its socket, so it is found among the process's sockets by its port.
void ampliarFilaDeEspera(int porta)
{
    constexpr int kFila = 256;
    std::error_code erro;
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd", erro)) {
        int fd = -1;
        try {
            fd = std::stoi(e.path().filename().string());
        } catch (...) {
            continue;
        }
        int ouvindo = 0;
        socklen_t n = sizeof ouvindo;
        if (::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &ouvindo, &n) != 0 || !ouvindo) continue;
        sockaddr_storage endereco{};
        socklen_t t = sizeof endereco;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&endereco), &t) != 0) continue;
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(&endereco);
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&endereco);
        const int p = endereco.ss_family == AF_INET ? ntohs(v4->sin_port) : endereco.ss_family == AF_INET6 ? ntohs(v6->sin6_port) : -1;
        if (p == porta) ::listen(fd, kFila);
    }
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
    if (!rota) return;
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
    const RotaHttp atender = [rota = m_atender](const httplib::Request& req, httplib::Response& res) {
        rota(req, res);
        protegerCodificado(res);
        ajustarFaixas(req, res);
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
    m_servidor.reset();
    m_porta = 0;
}

bool ServidorHttp::ativo() const { return m_servidor && m_servidor->is_running(); }
