// A flood of made-up logins from thousands of addresses of the shop's network (loopback
// 127.1.0.0/16 here: Linux answers the whole 127/8), against Zambrel (argument 0) or Velmora
// (1) running in this process, while a real waiter logs in every 200 ms (each time from a
// phone of its own); then 20 more logins of hers at rest.
//
// Counters: mb_antes and mb_depois (the process's resident memory before the flood and after
// it), mb_pico (the most it held while the flood ran), ms_login_durante_p50 and _max (the real
// logins during the flood), ms_login_depois_max (20 of them after it), logins_falsos (the
// attempts the flood sent) and logins_reais_recusados (the waiter's logins not let in, 0).
// QV_BENCH_ENDERECOS (4,000) and QV_BENCH_TENTATIVAS (3 per address) change the flood.
// Run with the test server: QV_TESTE_PASTA_SERVIDOR=<build>/servidor-firebird-testes.
#include "platform/inicioProcesso.h"
#include "servidorBench.h"
#include "telefones.h"
#include "servers/clienteDeEndereco.h"

#include "core/access/funcaoPermissoes.h"
#include "core/access/funcaoSenha.h"
#include "core/session/uVariaveisGlobais.h"
#include "schema/funcaoCriarIndices.h"
#include "servers/comum/inicioServidor.h"
#include "servers/comum/servidorHttp.h"
#include "servers/velmora/inicioVelmora.h"
#include "servers/zambrel/rotasZambrel.h"
#include "support/tabelasDeTeste.h"
#include "bancoDoPrograma.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>

namespace {
const QString kEmpresa = QStringLiteral("e0000000000000000000000000000001");

double memoriaMb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& l : f.readAll().split('\n'))
        if (l.startsWith("VmRSS:")) return l.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    return 0;
}

int variavel(const char* nome, int padrao)
{
    const int v = qEnvironmentVariableIntValue(nome);
    return v > 0 ? v : padrao;
}

void BM_LoginFlood(benchmark::State& estado)
{
    const bool velmora = estado.range(0) != 0;
    const int enderecos = variavel("QV_BENCH_ENDERECOS", 4000);
    const int tentativas = variavel("QV_BENCH_TENTATIVAS", 3);
    Servidor s;
    s.preparar();
    QSqlDatabase db = s.db();
    criarBancoDoPrograma(db);
    usarCustoMinimoSenhaEmTestes(true);
    const QString garcom = QStringLiteral("9000000000000000000000000000000a");
    QSqlQuery p(db);
    p.prepare(QStringLiteral("INSERT INTO \"pessoas\" (\"id\", \"empresaid\", \"nome\", \"email\", \"senha\", \"status\", \"dataupdate\") "
                             "VALUES (?, ?, 'GARCOM', 'garcom@loja.com', ?, 1, CURRENT_TIMESTAMP)"));
    p.addBindValue(garcom);
    p.addBindValue(kEmpresa);
    p.addBindValue(gerarHashSenha(QStringLiteral("mesa123")));
    p.exec();
    p.finish();
    SessaoGlobal.empresaId = kEmpresa;
    gravarPermissao(garcom, QStringLiteral("Enviar Pedido do Móvel"), true);

    std::unique_ptr<ServidorVelmora> v;
    std::unique_ptr<ServidorHttp> z;
    int porta = 0;
    QString erro;
    if (velmora) {
        v = std::make_unique<ServidorVelmora>();
        if (v->escutar("127.0.0.1", 0, &erro)) porta = v->porta();
    } else {
        z = std::make_unique<ServidorHttp>(montarRoteadorZambrel(), opcoesServidorComBanco());
        if (z->iniciar("127.0.0.1", 0, &erro)) porta = z->porta();
    }
    if (porta == 0) {
        estado.SkipWithError(qPrintable("o servidor não subiu: " + erro));
        usarCustoMinimoSenhaEmTestes(false);
        s.encerrar();
        return;
    }
    const std::string rota = velmora ? "/efetuarlogin" : "/set_login";
    const std::string tipo = velmora ? "application/x-www-form-urlencoded" : "application/json";
    const auto corpo = [&](const std::string& usuario, const std::string& senha) {
        return velmora ? "login=" + usuario + "&senha=" + senha : R"({"usuario":")" + usuario + R"(","senha":")" + senha + R"("})";
    };
    // The real waiters, each login from a phone of its own (one phone logging in again and
    // again is held up by design); true when the answer let her in.
    int fone = 0;
    const auto entrar = [&](double* ms) {
        const std::string origem = "127.2." + std::to_string(fone / 250) + "." + std::to_string(1 + fone % 250);
        ++fone;
        QElapsedTimer t;
        t.start();
        const RespostaDeEndereco r = postDe(origem.c_str(), porta, rota, corpo("garcom@loja.com", "mesa123"), tipo);
        *ms = double(t.nsecsElapsed()) / 1e6;
        return velmora ? r.corpo.find("refresh") != std::string::npos : r.corpo.find("login_efetuado") != std::string::npos;
    };
    double ms = 0;
    entrar(&ms);

    for (auto _ : estado) {
        const double antes = memoriaMb();
        std::atomic<double> pico{antes};
        std::atomic<int> proximo{0}, enviados{0};
        std::atomic<bool> fim{false};
        std::vector<std::thread> fios;
        for (int f = 0; f < 32; ++f)
            fios.emplace_back([&] {
                telefoneForaDoComputadorDaLoja();
                for (int i; (i = proximo++) < enderecos;) {
                    const std::string origem = "127.1." + std::to_string(i / 250) + "." + std::to_string(1 + i % 250);
                    for (int k = 0; k < tentativas; ++k) {
                        postDe(origem.c_str(), porta, rota, corpo("ninguem" + std::to_string(i) + "x" + std::to_string(k) + "@lugar.com", "x"), tipo);
                        ++enviados;
                    }
                }
            });
        std::vector<double> durante;
        int recusadas = 0;
        std::thread medidor([&] {
            telefoneForaDoComputadorDaLoja();
            while (!fim) {
                double um = 0;
                if (!entrar(&um)) ++recusadas;
                durante.push_back(um);
                pico = std::max(pico.load(), memoriaMb());
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
            }
        });
        for (auto& f : fios) f.join();
        fim = true;
        medidor.join();
        std::vector<double> depois;
        for (int i = 0; i < 20; ++i) {
            double um = 0;
            if (!entrar(&um)) ++recusadas;
            depois.push_back(um);
        }
        std::sort(durante.begin(), durante.end());
        std::sort(depois.begin(), depois.end());
        estado.counters["mb_antes"] = antes;
        estado.counters["mb_depois"] = memoriaMb();
        estado.counters["mb_pico"] = pico.load();
        estado.counters["ms_login_durante_p50"] = durante.empty() ? 0 : durante[durante.size() / 2];
        estado.counters["ms_login_durante_max"] = durante.empty() ? 0 : durante.back();
        estado.counters["ms_login_depois_max"] = depois.back();
        estado.counters["logins_falsos"] = enviados.load();
        estado.counters["logins_reais_recusados"] = recusadas;
    }
    if (v) v->parar();
    if (z) z->parar();
    usarCustoMinimoSenhaEmTestes(false);
    s.encerrar();
}
BENCHMARK(BM_LoginFlood)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);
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
