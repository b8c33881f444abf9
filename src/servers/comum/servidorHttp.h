#pragma once
#include <httplib.h>

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// The HTTP side of a server: an event loop in a thread of its own reads each request whole
// (header and body, with deadlines and a minimum rate), and only whole requests go to a pool of
// workers, which run one catch-all handler that frames every answer and routes it by path. The
// loop writes the answers back. Requests and answers are cpp-httplib's types.
//
// The frame, set before any route runs: status 200, "application/json; charset=UTF-8", an
// empty body and the cross-origin headers. Cross-origin reads are allowed only to the
// server's own origin (the page the server itself served): the Origin of a request is echoed
// only when it names the same host and port the request was sent to; any other origin gets
// no Access-Control-Allow-Origin, so a page of another site cannot read the answers.
//
// Routing compares the path exactly (case counts, no query string) with the routes added; any
// method reaches the route; OPTIONS is the preflight and is answered by the frame alone. A path
// without a route keeps the frame: 200 with an empty body.
//
// A route that throws answers 500 with a short JSON text and a log id; the error's own text
// (an exception, SQL) goes only to the server log. Bodies over the size limit are refused with
// 413 before any route runs; every 4xx/5xx answer without a body of its own
// gets a short JSON one, so the web app always reads an object.
//
// The server compresses by itself every body of a "text/..." type (and JSON, JavaScript, SVG,
// XML) for a client that accepts gzip. An answer that is already compressed (it carries its own
// Content-Encoding) or sent as pieces goes out as it is.

using RotaHttp = std::function<void(const httplib::Request&, httplib::Response&)>;

inline constexpr const char* kTipoJSON = "application/json; charset=UTF-8";

class RoteadorHttp
{
public:
    // A route for one exact path. A second route for the same path replaces the first.
    void adicionar(const std::string& caminho, RotaHttp rota);
    const RotaHttp* encontrar(const std::string& caminho) const;

    // Frames and routes one request (what the server calls for every request).
    void atender(const httplib::Request& req, httplib::Response& res) const;

    // Runs acao after every route whose path starts with prefixo has answered (what the writes
    // of a server share, such as dropping the answers it keeps).
    void depoisDe(const std::string& prefixo, std::function<void()> acao) { m_depois.emplace_back(prefixo, std::move(acao)); }

    // Keeps something the routes need alive as long as the router (a background task of theirs).
    void manter(std::shared_ptr<void> recurso) { m_mantidos.push_back(std::move(recurso)); }

private:
    std::map<std::string, RotaHttp> m_rotas;
    std::vector<std::pair<std::string, std::function<void()>>> m_depois;
    std::vector<std::shared_ptr<void>> m_mantidos;
};

// A JSON error answer: {"codigo": codigo, "mensagem": mensagem} with the status.
void responderErro(httplib::Response& res, int status, const QString& codigo, const QString& mensagem);
// A body of UTF-8 text with a content type (the charset is added).
void responderTexto(httplib::Response& res, const QByteArray& corpo, const char* tipo);
// The same body sent as the pieces laid one after another, without copying them into the
// answer: pieces kept in memory and shared by many requests (QByteArray shares its data). With
// gzip the pieces are one gzip member, sent with Content-Encoding: gzip. Either way the answer
// says Vary: Accept-Encoding, as the caller chose by it.
void responderPedacos(httplib::Response& res, QList<QByteArray> pedacos, const char* tipo, bool gzip = false);

struct OpcoesServidorHttp
{
    size_t maximoCorpo = 1024 * 1024; // bytes of a request body
    // The workers that run the routes. Only whole requests reach them: a connection that is
    // slow, idle between two requests or still sending costs the event loop some memory, never
    // a worker. Routes wait on the database and on the print queue, so there are more workers
    // than cores.
    int threads = 64;
    // Runs once in every worker when the server starts, before it serves anything: the servers
    // open the thread's own database connection there, so that no phone's request waits for a
    // connection to open (a login to the database server costs tens of milliseconds). The start
    // waits for it (five seconds at most); requests that arrive before then wait for it.
    std::function<void()> prepararThread;
    // An answer that makes no progress towards its client for this long is given up.
    int limiteLeituraSegundos = 5;
    // Requests one connection may carry before the server closes it (almost never: a busy
    // phone would otherwise reconnect all the time).
    int requisicoesPorConexao = 100000;
    // Slow clients. The whole header of a request must arrive within prazoCabecalhoSegundos of
    // its first byte. A body must keep up a minimum rate: after a first prazoCabecalhoSegundos,
    // taxaMinimaCorpo bytes a second of what has arrived, and it is whole by then for the size
    // it declared (a body sent in pieces, for the largest allowed). A connection that misses
    // either is answered 408 and closed.
    int prazoCabecalhoSegundos = 5;
    int taxaMinimaCorpo = 64 * 1024;
    // An idle kept-alive connection is kept this long for its next request (the time the answers
    // announce in Keep-Alive), whatever the number of others; so is a new one that has sent
    // nothing yet (a browser opens some ahead of its requests). Either is then closed without
    // an answer, as nothing was asked.
    int esperaKeepAliveSegundos = 30;
    // The memory bound of the waiting side: open connections at most; at the limit a new one
    // takes the place of one of the address that holds the most connections not being served
    // (the one waiting longest for its client), never a phone's idle kept-alive connection
    // after answers, however many phones share its address; with no such place the new one is
    // closed. The bytes of the bodies not yet whole, all connections together (a body that
    // arrives whole at once is never counted, it goes to the queue): when a body's bytes would
    // pass it, the address that holds more of the room than the body's has its largest body
    // answered 503, until they fit; the body of the address that holds the most is the one
    // refused. So a body whose address holds no more than maximoCorposPendentes /
    // maximoConexoes (16 KiB: an order of dozens of lines) always finds room, whatever
    // strangers hold. A waiting connection holds at most limiteCabecalhoBytes of its header,
    // or of a line of a body sent in pieces.
    int maximoConexoes = 4096;
    size_t maximoCorposPendentes = 64 * 1024 * 1024;
    size_t limiteCabecalhoBytes = 16 * 1024;
    // Whole requests waiting for a worker: at most maximoFila of them and maximoFilaBytes of
    // their bytes; at either limit the address that holds more of them than the newcomer's
    // would gives its newest request up (503, never run), and only the one of the address
    // holding the most is refused with 503 and Retry-After: an address's first request finds
    // a place unless a thousand addresses wait with one each. One that waits prazoFilaSegundos is answered 503 too (its client has given up by
    // then or will try again); one whose client hangs up meanwhile is dropped, never run; at a
    // stop, what is still waiting is answered 503 at once and never run.
    int maximoFila = 1024;
    size_t maximoFilaBytes = 64 * 1024 * 1024;
    int prazoFilaSegundos = 20;
    // One client address holds at most 1/fracaoPorEndereco of the bodies' room and of the
    // queue (requests and bytes), static files included: one laptop cannot take them all.
    int fracaoPorEndereco = 8;
    // At a stop, the requests being answered get this long to end; a worker still held then
    // (a route waiting on a database that does not answer) is left behind, so the stop ends
    // in a bounded time whatever the database does.
    int prazoParadaSegundos = 5;
};

class ServidorHttp
{
public:
    explicit ServidorHttp(std::shared_ptr<RoteadorHttp> roteador, OpcoesServidorHttp opcoes = {});
    // A server whose one handler frames and routes every request itself (pages that are not
    // JSON). Errors the server itself answers (a body too large, a broken request) keep the
    // short JSON answer.
    explicit ServidorHttp(RotaHttp atender, OpcoesServidorHttp opcoes = {});
    ~ServidorHttp();
    ServidorHttp(const ServidorHttp&) = delete;
    ServidorHttp& operator=(const ServidorHttp&) = delete;

    // Listens on host:porta (porta 0: any free port). False with the reason in erro when the
    // port cannot be opened.
    bool iniciar(const QString& host, int porta, QString* erro = nullptr);
    // Stops listening, closes every connection and waits for the requests being answered
    // (prazoParadaSegundos at most); the ones still waiting for a worker are answered 503 at
    // once and never run. False when a worker was still held at the bound and was left behind
    // (the program is ending, and must not wait for it either: its workers may still use
    // what it would destroy), and from then on at every stop of any server of the process
    // (deixouTrabalhadores): a worker left by a stop from the window outlives it too.
    bool parar();
    // Whether a stop of this process left a worker behind: the process must then end without
    // running its destructors.
    static bool deixouTrabalhadores();
    bool ativo() const;
    int porta() const { return m_porta; }
    // The workers waiting for a request now.
    int threadsOciosas() const { return *m_ociosas; }
    // Connections the server closed for being slow, or to make room, since the start.
    int conexoesEncerradas() const;
    // Connections open now (waiting for their client, being answered or kept alive).
    int conexoesAbertas() const;
    // Whole requests waiting for a worker now.
    int pedidosNaFila() const;
    // Times the server gave the memory freed after a crowd back to the system since the start.
    int memoriaDevolvida() const;

private:
    RotaHttp m_atender;
    OpcoesServidorHttp m_opcoes;
    int m_porta = 0;
    std::shared_ptr<std::atomic<int>> m_ociosas = std::make_shared<std::atomic<int>>(0);
    class Nucleo;
    std::shared_ptr<Nucleo> m_nucleo;
};
