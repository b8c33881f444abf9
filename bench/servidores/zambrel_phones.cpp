// A bar's waiters' phones on the order-tab server, on loopback against the test database
// server: 50 waiters, each logged in with its own login (staff with the right to send orders
// from the phone), for 60 seconds on 12 tabs, each phone doing what the web app does between
// two orders: the tab grid (the tabs and the open sales), the tab opened (the open sales read
// again for its sale, then its lines, the sale and its entries, read together), an order of
// 1 to 3 lines posted, and the tab's view read again with the sale the answer named. One
// order in ten is posted a second time right after its answer, as the app does when it lost
// the answer and the waiter sends the same cart again. The catalogue is read once, after the
// login, as the app does; the logins and the catalogue come before the measured minute
// (catalogo_sem_resposta_ou_recusado counts the catalogue's failed reads). The counter closes a
// tab once it holds 10 orders (comandas_fechadas), and the tab's next order opens a new sale.
//
// Like a browser, each phone has an address of its own (127.0.0.x), opens a connection for each
// read it sends at once (four at most), asks for gzip (the client inflates it, as a browser
// does), and sends a request again once when a kept-alive connection was closed before any
// answer came. A waiter sends a cart again (at
// most twice more) when its order got no answer of 200.
//
// Pieces can be switched off, to see what each costs (the benchmark's arguments):
//   garcons  1: each phone its waiter's login; 0: every phone the administrator's token;
//   leituras 1: the pages read around each order; 0: orders only, one after another;
//   manter   1: the connections kept alive, as browsers keep them; 0: a connection a request.
//
// Counters: p99_ms_pedido, pior_ms_pedido, media_ms_pedido (an order's answer as the phone sees
// it, re-posts included), p99_ms_pagina, pior_ms_pagina, media_ms_pagina (a page: the grid, the
// opened tab, the tab after its order, from its first request to its last answer), p99_ms_leitura
// (one read request), pedidos_por_segundo, pedidos_gravados_duas_vezes and linhas_faltando (0),
// sem_resposta (requests left without an answer even after the browser's own resend, 0),
// recusados (answers other than 200, 0), comandas_total_errado (open or closed sales whose total
// is not their lines', 0), comandas_abertas_com_venda (tabs opened before an order on a sale the
// list named, whose lines, sale and entries were then read), reenvios_navegador (the
// browser's resends), carrinhos_desistidos (carts given up after three sends), linhas_sem_pedido
// (rows of no cart a phone saw answered), and what the database did for each order: transacoes_por_pedido,
// paginas_gravadas_por_pedido.
// QV_BENCH_SEGUNDOS, QV_BENCH_FONES, QV_BENCH_COMANDAS and QV_BENCH_PEDIDOS_POR_COMANDA change
// the run (60, 50, 12, 10).
// Run with the test server: QV_TESTE_PASTA_SERVIDOR=<build>/servidor-firebird-testes.
// QV_BENCH_LENTOS runs a crowd of slow clients beside the run (multidaoLenta.h has its counters);
// the orders then send their bodies in two segments 1 ms apart, as a phone's Wi-Fi does.
#include "platform/inicioProcesso.h"
#include "cardapioZambrel.h"
#include "multidaoLenta.h"
#include "servidorBench.h"
#include "telefones.h"

#include "core/access/funcaoPermissoes.h"
#include "core/access/funcaoSenha.h"
#include "core/data/funcaoCarimbo.h"
#include "core/text/codigos/funcaoUUID.h"
#include "servers/comum/inicioServidor.h"
#include "servers/comum/servidorHttp.h"
#include "servers/comum/tokensServidor.h"
#include "servers/zambrel/pedidos/pedidoZambrel.h"
#include "servers/zambrel/rotasZambrel.h"
#include "sales/documento/funcaoComercioTotais.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>
#include <QUrlQuery>
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <latch>
#include <memory>
#include <mutex>
#include <numeric>
#include <random>
#include <chrono>
#include <thread>

namespace {
using namespace cardapio_zambrel;

int ambiente(const char* nome, int padrao) { return qEnvironmentVariableIntValue(nome) > 0 ? qEnvironmentVariableIntValue(nome) : padrao; }
const int kFones = ambiente("QV_BENCH_FONES", 50);
const int kComandas = ambiente("QV_BENCH_COMANDAS", 12);
const int kSegundos = ambiente("QV_BENCH_SEGUNDOS", 60);
constexpr int kConexoesPorFone = 4; // the catalogue's four reads at once
// A bar's tab holds a few tens of lines when it is paid; 50 phones without a pause would post
// thousands into each of 12 tabs in a minute, and every read of a tab would carry them all.
const int kPedidosPorComanda = ambiente("QV_BENCH_PEDIDOS_POR_COMANDA", 10);

// The counter closes a tab once it holds kPedidosPorComanda orders, on its own connection, under
// the server's lock of the tab (what is measured is the phones, not the counter's close: the
// close is a bare change of the sale's state). The tab's next order opens a new sale.
class Caixa
{
public:
    Caixa()
        : m_linha([this] {
              std::unique_lock l(m_trava);
              while (true) {
                  m_aviso.wait(l, [&] { return m_parar || !m_fila.empty(); });
                  if (m_fila.empty()) break;
                  const auto [comanda, venda] = m_fila.front();
                  m_fila.pop_front();
                  l.unlock();
                  QString erro;
                  {
                      TravaVendaZambrel trava(comanda, venda);
                      if (!atualizarLinha(formBanco().Banco(), "comercios", venda, {{"status", kStatusComercioFinalizado}}, &erro))
                          std::fprintf(stderr, "fechar a comanda %d: %s\n", comanda, qPrintable(erro));
                  }
                  l.lock();
                  ++m_fechadas;
                  --m_pendentes;
                  m_aviso.notify_all();
              }
          })
    {
    }
    ~Caixa()
    {
        {
            std::lock_guard l(m_trava);
            m_parar = true;
        }
        m_aviso.notify_all();
        m_linha.join();
    }
    void fechar(int comanda, const QString& venda)
    {
        {
            std::lock_guard l(m_trava);
            m_fila.emplace_back(comanda, venda);
            ++m_pendentes;
        }
        m_aviso.notify_all();
    }
    // Once every close asked is done.
    int fechadas()
    {
        std::unique_lock l(m_trava);
        m_aviso.wait(l, [&] { return m_pendentes == 0; });
        return m_fechadas;
    }

private:
    std::mutex m_trava;
    std::condition_variable m_aviso;
    std::deque<std::pair<int, QString>> m_fila;
    int m_fechadas = 0, m_pendentes = 0;
    bool m_parar = false;
    std::thread m_linha; // last: starts once the rest is built
};

// What all phones count together.
struct Contas
{
    std::atomic<int> semResposta{0}, recusados{0}, reenviosNavegador{0};
    std::atomic<int> desistidos{0}; // carts the waiter gave up after three sends without an answer of 200
    std::atomic<int> comandasAbertas{0}; // tabs opened before an order whose open sale the list named
    std::mutex trava;
    std::vector<double> pedidos, paginas, leituras;
    // Every product line posted and answered: the rows it must be (itself with its complement
    // or its ingredient); more rows are an order written twice.
    QHash<QString, int> linhasEsperadas;
    QHash<QString, int> pedidosDaVenda; // under trava

    void falha(const std::string& caminho, const httplib::Result& r)
    {
        const int n = r ? recusados++ : semResposta++;
        if (n < 5)
            std::fprintf(stderr, "%s: %s\n", caminho.c_str(), r ? (std::to_string(r->status) + " " + r->body.substr(0, 300)).c_str()
                                                               : ("sem resposta: " + httplib::to_string(r.error())).c_str());
    }
};

double msDesde(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

class Telefone
{
public:
    Telefone(int porta, const std::string& endereco, bool manter, Contas& contas) : m_contas(contas), m_manter(manter)
    {
        for (auto& c : m_conexoes) {
            c = std::make_unique<httplib::Client>("127.0.0.1", porta);
            c->set_interface(endereco);
            c->set_keep_alive(manter);
            c->set_tcp_nodelay(true);
            c->set_read_timeout(60, 0);
        }
    }
    std::string token, pessoa, perfil;
    std::vector<double> pedidos, paginas, leituras;
    // Bodies in two segments 1 ms apart (the header with half the body, then the rest), as a
    // phone's Wi-Fi sends an order: they meet the server's room of bodies not yet whole.
    bool doisSegmentos = false;

    // A request on connection i; the body, empty when it failed (counted).
    std::string pedir(int i, const std::string& caminho, const std::string* corpo = nullptr)
    {
        httplib::Headers h{{"Accept-Encoding", "gzip, deflate"}};
        if (!token.empty()) h.emplace("Authorization", "Bearer " + token);
        QElapsedTimer t;
        t.start();
        const auto emDoisSegmentos = [corpo](size_t inicio, size_t tamanho, httplib::DataSink& saida) {
            const size_t metade = corpo->size() / 2;
            if (inicio < metade) {
                const bool ok = saida.write(corpo->data() + inicio, metade - inicio);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                return ok;
            }
            return saida.write(corpo->data() + inicio, tamanho);
        };
        auto enviar = [&] {
            if (corpo && doisSegmentos)
                return m_conexoes[size_t(i)]->Post(caminho.c_str(), h, corpo->size(), emDoisSegmentos, "application/json");
            return corpo ? m_conexoes[size_t(i)]->Post(caminho.c_str(), h, *corpo, "application/json")
                         : m_conexoes[size_t(i)]->Get(caminho.c_str(), h);
        };
        auto r = enviar();
        if (!r && m_manter && (r.error() == httplib::Error::Read || r.error() == httplib::Error::Write)) {
            // A kept-alive connection closed before any answer: the browser sends again.
            ++m_contas.reenviosNavegador;
            r = enviar();
        }
        if (!corpo) {
            std::lock_guard l(m_travaLeituras);
            leituras.push_back(msDesde(t));
        }
        if (!r || r->status != 200) {
            m_contas.falha(caminho, r);
            return {};
        }
        return r->body; // the client inflates a gzip answer, as a browser does
    }

    // Reads sent at once, one connection each, as the app's Promise.all does.
    std::vector<std::string> juntos(const std::vector<std::string>& caminhos)
    {
        std::vector<std::string> corpos(caminhos.size());
        std::vector<std::thread> outras;
        for (size_t i = 1; i < caminhos.size(); ++i) outras.emplace_back([&, i] { corpos[i] = pedir(int(i), caminhos[i]); });
        corpos[0] = pedir(0, caminhos[0]);
        for (std::thread& t : outras) t.join();
        return corpos;
    }

private:
    Contas& m_contas;
    const bool m_manter;
    std::mutex m_travaLeituras; // the reads sent at once count from their own threads
    std::array<std::unique_ptr<httplib::Client>, kConexoesPorFone> m_conexoes;
};

QString campoTexto(const QJsonObject& doc, const char* nome)
{
    const QJsonObject f = doc.value("document").toObject().value("fields").toObject().value(nome).toObject();
    if (f.contains("stringValue")) return f.value("stringValue").toString();
    if (f.contains("integerValue")) return f.value("integerValue").toVariant().toString();
    return {};
}

// The open sale of the tab in the staff's list of open sales.
QString vendaDaComanda(const std::string& lista, int comanda)
{
    for (const QJsonValue& v : QJsonDocument::fromJson(QByteArray::fromStdString(lista)).array())
        if (campoTexto(v.toObject(), "comanda") == QString::number(comanda)) return campoTexto(v.toObject(), "id");
    return {};
}

std::string consulta(const char* rota, std::initializer_list<std::pair<const char*, QString>> parametros)
{
    QUrlQuery q;
    for (const auto& [nome, valor] : parametros) q.addQueryItem(QString::fromLatin1(nome), QString::fromUtf8(QUrl::toPercentEncoding(valor)));
    return std::string(rota) + (q.isEmpty() ? "" : "?" + q.toString(QUrl::FullyEncoded).toStdString());
}

struct Carrinho
{
    std::string corpo;
    QList<std::pair<QString, int>> linhas; // product line id, the rows it makes
};

// 1 to 3 lines, as a waiter adds them: a half-and-half pizza with its border (two rows), a
// caipirinha (its row and its ingredient's), a water or a juice.
Carrinho montarCarrinho(const Cardapio& c, std::mt19937& sorte, int comanda, const QString& venda, const Telefone& f)
{
    const QString funcionario = f.perfil == "funcionario" ? QString::fromStdString(f.pessoa) : QString();
    const QVariantMap extras{{"comercioid", venda}, {"funcionarioid", funcionario}};
    Carrinho k;
    QJsonArray linhas;
    const int n = 1 + int(sorte() % 3);
    for (int i = 0; i < n; ++i) {
        const QString id = novoId();
        switch (sorte() % 4) {
        case 0:
            linhas.append(linha(id, c.calabresa, 1, {}, {c.calabresa, c.mussarela}, extras));
            linhas.append(linha(novoId(), c.borda, 1, id, {}, extras));
            k.linhas.append({id, 2});
            break;
        case 1:
            linhas.append(linha(id, c.caipirinha, 1 + double(sorte() % 2), {}, {}, extras));
            k.linhas.append({id, 2});
            break;
        case 2:
            linhas.append(linha(id, c.agua, 1, {}, {}, extras));
            k.linhas.append({id, 1});
            break;
        default:
            linhas.append(linha(id, c.suco, 1, {}, {}, extras));
            k.linhas.append({id, 1});
        }
    }
    const QJsonObject corpo{{"comercio", QJsonObject{{"id", QJsonObject{{"stringValue", venda}}},
                                                     {"comanda", QJsonObject{{"integerValue", QString::number(comanda)}}},
                                                     {"identificacao", QJsonObject{{"stringValue", "COMANDA " + QString::number(comanda)}}},
                                                     {"tipo", QJsonObject{{"integerValue", "0"}}},
                                                     {"status", QJsonObject{{"integerValue", "0"}}},
                                                     {"origem", QJsonObject{{"stringValue", "MOVEL"}}}}},
                            {"comerciositens", linhas}};
    k.corpo = QJsonDocument(corpo).toJson(QJsonDocument::Compact).toStdString();
    return k;
}

double percentil(std::vector<double>& v, double p)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[size_t(double(v.size() - 1) * p)];
}

void BM_ZambrelTelefones(benchmark::State& estado)
{
    const bool garcons = estado.range(0) != 0;
    const bool leituras = estado.range(1) != 0;
    const bool manter = estado.range(2) != 0;
    Servidor s;
    s.preparar();
    QSqlDatabase db = s.db();
    const Cardapio cardapio = prepararLoja(db);
    for (int n = 1; n <= kComandas; ++n) inserir(db, "comandas", {{"empresaid", kEmpresa}, {"numero", n}, {"status", 1}});
    // The waiters: staff with the right to send orders from the phone. Their logins are not
    // what is measured: the hashes take the least cost.
    usarCustoMinimoSenhaEmTestes(true);
    for (int f = 0; f < kFones; ++f) {
        const QString id = inserir(db, "pessoas", {{"empresaid", kEmpresa}, {"nome", "GARCOM " + QString::number(f + 1)},
                                                  {"email", QStringLiteral("garcom%1@bar.com").arg(f + 1)},
                                                  {"senha", gerarHashSenha(QStringLiteral("mesa%1").arg(f + 1))}, {"status", 1}});
        gravarPermissao(id, QStringLiteral("Enviar Pedido do Móvel"), true);
    }
    const std::string tokenAdmin =
        gerarTokenLogin({"contaBench", "admin1", "admin", QDateTime::currentDateTimeUtc().addSecs(3600)}).toStdString();

    ServidorHttp zambrel(montarRoteadorZambrel(), opcoesServidorComBanco());
    QString erro;
    if (!zambrel.iniciar("127.0.0.1", 0, &erro)) {
        estado.SkipWithError(qPrintable(erro));
        usarCustoMinimoSenhaEmTestes(false);
        s.encerrar();
        return;
    }
    Contas contas;
    std::vector<std::unique_ptr<Telefone>> fones;
    for (int f = 0; f < kFones; ++f) {
        auto t = std::make_unique<Telefone>(zambrel.porta(), "127.0.0." + std::to_string(10 + f), manter, contas);
        if (garcons) {
            const std::string login = QJsonDocument(QJsonObject{{"usuario", QStringLiteral("garcom%1@bar.com").arg(f + 1)},
                                                                {"senha", QStringLiteral("mesa%1").arg(f + 1)}})
                                          .toJson(QJsonDocument::Compact)
                                          .toStdString();
            const QJsonObject r = QJsonDocument::fromJson(QByteArray::fromStdString(t->pedir(0, "/set_login", &login))).object();
            t->token = r.value("token").toString().toStdString();
            t->perfil = r.value("perfil").toString().toStdString();
            t->pessoa = r.value("pessoa").toObject().value("id").toObject().value("stringValue").toString().toStdString();
            if (t->perfil != "funcionario") {
                estado.SkipWithError("o login do garçom não deu o perfil de funcionário");
                break;
            }
        } else {
            t->token = tokenAdmin;
            t->perfil = "admin";
            t->pessoa = "admin1";
        }
        fones.push_back(std::move(t));
    }
    if (int(fones.size()) < kFones) {
        zambrel.parar();
        usarCustoMinimoSenhaEmTestes(false);
        s.encerrar();
        return;
    }

    auto multidao = MultidaoLenta::doAmbiente(zambrel.porta(), "/utils_servidor.js");
    // Beside a crowd, the orders' bodies come in two segments, as over the shop's Wi-Fi.
    for (auto& t : fones) t->doisSegmentos = multidao != nullptr;
    for (auto _ : estado) {
        const Servidor::Contagem antes = s.contagem();
        std::atomic<int> pedidos{0};
        Caixa caixa;
        QElapsedTimer relogio;
        // The minute starts once every phone has its catalogue.
        std::latch comCatalogo(kFones), largada(1);
        std::vector<std::thread> linhas;
        for (int f = 0; f < kFones; ++f)
            linhas.emplace_back([&, f] {
                telefoneForaDoComputadorDaLoja();
                Telefone& t = *fones[size_t(f)];
                std::mt19937 sorte(uint32_t(1000 + f));
                const QString perfil = QString::fromStdString(t.perfil), pid = QString::fromStdString(t.pessoa);
                const std::string lista = consulta("/tbl_comercios", {{"perfil", perfil}, {"pid", pid}});
                const auto comanda = [&](const QString& venda) {
                    return std::vector<std::string>{consulta("/tbl_comerciositens", {{"comercioid", venda}}),
                                                    consulta("/tbl_comercios", {{"comercioid", venda}, {"perfil", perfil}, {"pid", pid}}),
                                                    consulta("/tbl_lancamentos", {{"comercioid", venda}})};
                };
                // The catalogue, once after the login.
                t.juntos({"/tbl_categorias", "/tbl_itens", "/tbl_itensprecos", "/tbl_complementos"});
                t.leituras.clear();
                comCatalogo.count_down();
                largada.wait();
                QList<std::pair<QString, int>> minhas;
                for (int i = 0; relogio.elapsed() < kSegundos * 1000; ++i) {
                    const int n = 1 + int(sorte() % uint32_t(kComandas));
                    QString venda;
                    if (leituras) {
                        QElapsedTimer p;
                        p.start();
                        t.juntos({"/tbl_comandas", lista});
                        t.paginas.push_back(msDesde(p));
                        p.start();
                        venda = vendaDaComanda(t.pedir(0, lista), n);
                        if (!venda.isEmpty()) {
                            ++contas.comandasAbertas;
                            t.juntos(comanda(venda));
                        }
                        t.paginas.push_back(msDesde(p));
                    }
                    const Carrinho k = montarCarrinho(cardapio, sorte, n, venda, t);
                    QString gravadaEm;
                    for (int vez = 0; vez < (i % 10 == 9 ? 2 : 1); ++vez) {
                        // No answer at all: the waiter sends the same cart again (at most twice more).
                        std::string r;
                        for (int tentativa = 0; tentativa < 3 && r.empty(); ++tentativa) {
                            QElapsedTimer p;
                            p.start();
                            r = t.pedir(0, "/set_pedido", &k.corpo);
                            t.pedidos.push_back(msDesde(p));
                        }
                        const QString id = QJsonDocument::fromJson(QByteArray::fromStdString(r)).object().value("comercioid").toString();
                        if (!id.isEmpty()) gravadaEm = id;
                    }
                    if (gravadaEm.isEmpty()) {
                        ++contas.desistidos;
                        continue;
                    }
                    ++pedidos;
                    minhas << k.linhas;
                    bool cheia = false;
                    {
                        std::lock_guard l(contas.trava);
                        cheia = ++contas.pedidosDaVenda[gravadaEm] == kPedidosPorComanda;
                    }
                    if (cheia) caixa.fechar(n, gravadaEm);
                    if (leituras) {
                        QElapsedTimer p;
                        p.start();
                        t.juntos(comanda(gravadaEm));
                        t.paginas.push_back(msDesde(p));
                    }
                }
                std::lock_guard l(contas.trava);
                contas.pedidos.insert(contas.pedidos.end(), t.pedidos.begin(), t.pedidos.end());
                contas.paginas.insert(contas.paginas.end(), t.paginas.begin(), t.paginas.end());
                contas.leituras.insert(contas.leituras.end(), t.leituras.begin(), t.leituras.end());
                for (const auto& [id, n] : minhas) contas.linhasEsperadas.insert(id, n);
            });
        comCatalogo.wait();
        const int recusadosCatalogo = contas.recusados.exchange(0), semRespostaCatalogo = contas.semResposta.exchange(0);
        relogio.start();
        largada.count_down();
        for (std::thread& t : linhas) t.join();
        const double segundos = double(relogio.elapsed()) / 1000;
        const int fechadas = caixa.fechadas();
        const Servidor::Contagem depois = s.contagem();

        // Each product line with its complement or ingredient, by the line they name.
        QHash<QString, int> gravadas;
        QSqlQuery q(db);
        if (q.exec(QStringLiteral("SELECT COALESCE(NULLIF(\"linhaorigemid\", ''), \"id\"), COUNT(*) FROM \"comerciositens\" "
                                  "WHERE \"status\" = 1 GROUP BY 1")))
            while (q.next()) gravadas.insert(q.value(0).toString(), q.value(1).toInt());
        q.finish();
        int faltando = 0, duasVezes = 0, sobrando = 0;
        for (auto it = contas.linhasEsperadas.cbegin(); it != contas.linhasEsperadas.cend(); ++it) {
            const int n = gravadas.take(it.key());
            faltando += std::max(0, it.value() - n);
            if (n > it.value()) ++duasVezes;
        }
        for (int n : std::as_const(gravadas)) sobrando += n; // rows of no line posted
        const int tabsErradas = comandasComTotalErrado(db, "0, 1");
        estado.counters["media_ms_pedido"] = contas.pedidos.empty() ? 0
                                                                    : std::accumulate(contas.pedidos.begin(), contas.pedidos.end(), 0.0) / double(contas.pedidos.size());
        estado.counters["p50_ms_pedido"] = percentil(contas.pedidos, 0.5);
        estado.counters["p99_ms_pedido"] = percentil(contas.pedidos, 0.99);
        estado.counters["pior_ms_pedido"] = contas.pedidos.empty() ? 0 : contas.pedidos.back();
        estado.counters["media_ms_pagina"] = contas.paginas.empty() ? 0
                                                                    : std::accumulate(contas.paginas.begin(), contas.paginas.end(), 0.0) / double(contas.paginas.size());
        estado.counters["p99_ms_pagina"] = percentil(contas.paginas, 0.99);
        estado.counters["pior_ms_pagina"] = contas.paginas.empty() ? 0 : contas.paginas.back();
        estado.counters["p99_ms_leitura"] = percentil(contas.leituras, 0.99);
        estado.counters["pedidos_por_segundo"] = pedidos.load() / segundos;
        estado.counters["pedidos_gravados_duas_vezes"] = duasVezes;
        estado.counters["linhas_faltando"] = faltando;
        estado.counters["linhas_sem_pedido"] = sobrando;
        estado.counters["sem_resposta"] = contas.semResposta.load();
        estado.counters["recusados"] = contas.recusados.load();
        estado.counters["catalogo_sem_resposta_ou_recusado"] = recusadosCatalogo + semRespostaCatalogo;
        estado.counters["reenvios_navegador"] = contas.reenviosNavegador.load();
        estado.counters["carrinhos_desistidos"] = contas.desistidos.load();
        estado.counters["comandas_total_errado"] = tabsErradas;
        estado.counters["comandas_fechadas"] = fechadas;
        estado.counters["comandas_abertas_com_venda"] = contas.comandasAbertas.load();
        depois.contarPorPedido(estado, antes, contas.pedidos.size());
    }
    if (multidao) multidao->contar(estado);
    multidao.reset();
    zambrel.parar();
    usarCustoMinimoSenhaEmTestes(false);
    s.encerrar();
}
BENCHMARK(BM_ZambrelTelefones)
    ->ArgNames({"garcons", "leituras", "manter"})
    ->Args({1, 1, 1})
    ->Args({1, 1, 0})
    ->Args({0, 1, 0})
    ->Args({1, 0, 0})
    ->Args({0, 0, 0})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
}

int main(int argc, char** argv)
{
    prepararProcesso(); // as the programs run
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
