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
#include <thread>
#include <vector>

// The HTTP side of a server: one listening socket over cpp-httplib's thread pool and one
// catch-all handler that frames every answer and routes it by path.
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
// (an exception, SQL) goes only to the server log. Bodies over the size limit are refused by
// the library with 413 before any route runs; every 4xx/5xx answer without a body of its own
// gets a short JSON one, so the web app always reads an object.
//
// The HTTP library compresses by itself every body of a "text/..." type (and a few others)
// for a client that accepts it. An answer that is already compressed (it carries its own
// Content-Encoding) goes out as it is: the frame sends it past the library's compression.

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
    // The pool: a kept-alive connection holds its thread, so the pool is larger than the
    // phones and tablets of a shop.
    int threads = 64;
    // Runs once in every thread of the pool when the server starts, before the thread serves
    // anything: the servers open the thread's own database connection there, so that no
    // phone's request waits for a connection to open (a login to the database server costs
    // tens of milliseconds). The start waits for it (five seconds at most); requests that
    // arrive before the pool is ready wait for it.
    std::function<void()> prepararThread;
    int limiteLeituraSegundos = 5;    // a client that stops sending is dropped after this
    // Requests one connection may carry before the server closes it. The library's default, 5,
    // makes every busy client reconnect all the time, and its listening queue holds only five
    // connections waiting to be accepted: a new connection beyond them waits for the client's
    // retry (one to three seconds). So a connection is closed when idle, almost never for its count.
    int requisicoesPorConexao = 100000;
    // Slow clients. A connection gets prazoCabecalhoSegundos for the whole header of its first
    // request, and as long again after an idle keep-alive wait for the next one; a body that
    // has not arrived prazoCorpoSegundos after its header is given up. Either way the
    // connection is closed, so a client that sends a header line every few seconds cannot
    // hold a thread of the pool. One client address may keep at most conexoesPorEndereco
    // connections waiting longer than a second for its client (a header or the rest of a
    // body); the ones beyond are closed, so one client cannot fill the pool while the phones
    // wait. While the waiting connections could take most of the pool, each address gets an
    // equal share of half of it (two at least), so that many addresses together cannot either.
    int prazoCabecalhoSegundos = 5;
    int prazoCorpoSegundos = 30;
    int conexoesPorEndereco = 16;
};

class ServidorHttp
{
public:
    explicit ServidorHttp(std::shared_ptr<RoteadorHttp> roteador, OpcoesServidorHttp opcoes = {});
    // A server whose one handler frames and routes every request itself (pages that are not
    // JSON). Errors the library itself answers (a body too large, a broken request) keep the
    // short JSON answer.
    explicit ServidorHttp(RotaHttp atender, OpcoesServidorHttp opcoes = {});
    ~ServidorHttp();
    ServidorHttp(const ServidorHttp&) = delete;
    ServidorHttp& operator=(const ServidorHttp&) = delete;

    // Listens on host:porta (porta 0: any free port) in a thread of its own. False with the
    // reason in erro when the port cannot be opened.
    bool iniciar(const QString& host, int porta, QString* erro = nullptr);
    void parar();
    bool ativo() const;
    int porta() const { return m_porta; }
    // The threads waiting for a request now (none answering, or keeping a connection open).
    int threadsOciosas() const { return *m_ociosas; }
    // Connections the server closed for being slow or too many of one address, since the start.
    int conexoesEncerradas() const;

private:
    RotaHttp m_atender;
    OpcoesServidorHttp m_opcoes;
    std::unique_ptr<httplib::Server> m_servidor;
    std::thread m_escuta;
    int m_porta = 0;
    std::shared_ptr<std::atomic<int>> m_ociosas = std::make_shared<std::atomic<int>>(0);
    class VigiaConexoes;
    std::shared_ptr<VigiaConexoes> m_vigia;
};
