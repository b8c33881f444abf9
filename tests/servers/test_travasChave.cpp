// Locks by name that both servers take around the writes of one tab or sale.
#include "servers/comum/travasChave.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

TEST(TravasPorChave, AWriterOfOneNameNeverWaitsForAnotherName)
{
    TravasPorChave travas;
    auto primeira = std::make_unique<TravasPorChave::Guarda>(travas, QStringLiteral("comanda:1"));
    auto outra = std::async(std::launch::async, [&] { TravasPorChave::Guarda g(travas, QStringLiteral("comanda:2")); });
    EXPECT_EQ(outra.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    primeira.reset();
    outra.get();
}

TEST(TravasPorChave, OneNameIsHeldByOneWriterAtATimeAlsoWhileItsLockComesAndGoes)
{
    TravasPorChave travas;
    std::atomic<int> dentro{0}, maximo{0};
    std::vector<std::thread> escritores;
    for (int t = 0; t < 8; ++t)
        escritores.emplace_back([&] {
            for (int i = 0; i < 300; ++i) {
                TravasPorChave::Guarda g(travas, QStringLiteral("comanda:7"));
                const int agora = ++dentro;
                int visto = maximo.load();
                while (agora > visto && !maximo.compare_exchange_weak(visto, agora)) {
                }
                std::this_thread::yield();
                --dentro;
            }
        });
    for (std::thread& t : escritores) t.join();
    EXPECT_EQ(maximo.load(), 1);
}

// Each writer of a name that waits goes in when those that asked before it are done, so a
// tab's phones wait for those ahead of them only.
TEST(TravasPorChave, WritersOfOneNameGoInInTheOrderTheyAsked)
{
    TravasPorChave travas;
    const QString chave = QStringLiteral("comanda:3");
    auto primeira = std::make_unique<TravasPorChave::Guarda>(travas, chave);
    std::mutex m;
    std::vector<int> ordem;
    std::vector<std::thread> escritores;
    for (int t = 0; t < 6; ++t) {
        escritores.emplace_back([&, t] {
            TravasPorChave::Guarda g(travas, chave);
            std::lock_guard l(m);
            ordem.push_back(t);
        });
        // The next one asks only once this one waits.
        while (travas.usuarios(chave) < t + 2) std::this_thread::yield();
    }
    primeira.reset();
    for (std::thread& t : escritores) t.join();
    EXPECT_EQ(ordem, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(travas.usuarios(chave), 0);
}

// The holder takes the work of the writers right behind it that wait with theirs, in their
// order and up to its limit, never past one waiting without work (a payment of the tab): those
// it took wake without the lock, the next one takes it.
TEST(TravasPorChave, TheHolderTakesTheWorkWaitingRightBehindItUpToOneWithout)
{
    TravasPorChave travas;
    const QString chave = QStringLiteral("comanda:4");
    auto primeira = std::make_unique<TravasPorChave::Guarda>(travas, chave);
    int trabalhos[4] = {0, 1, 2, 3};
    std::mutex m;
    std::vector<std::pair<int, bool>> vistos; // writer, whether it held the lock
    std::vector<std::thread> escritores;
    for (int t = 0; t < 4; ++t) {
        // Writer 2 waits without work of its own.
        escritores.emplace_back([&, t] {
            TravasPorChave::Guarda g(travas, chave, t == 2 ? nullptr : &trabalhos[t]);
            std::lock_guard l(m);
            vistos.emplace_back(t, g.tomada());
        });
        while (travas.usuarios(chave) < t + 2) std::this_thread::yield();
    }
    const std::vector<void*> levados = primeira->levarSeguintes(8);
    ASSERT_EQ(levados.size(), 2u);
    EXPECT_EQ(levados[0], &trabalhos[0]);
    EXPECT_EQ(levados[1], &trabalhos[1]);
    primeira.reset();
    for (std::thread& t : escritores) t.join();
    std::sort(vistos.begin(), vistos.end());
    EXPECT_EQ(vistos, (std::vector<std::pair<int, bool>>{{0, false}, {1, false}, {2, true}, {3, true}}));
    EXPECT_EQ(travas.usuarios(chave), 0);

    // At most the limit.
    auto outra = std::make_unique<TravasPorChave::Guarda>(travas, chave);
    std::thread a([&] { TravasPorChave::Guarda g(travas, chave, &trabalhos[0]); });
    while (travas.usuarios(chave) < 2) std::this_thread::yield();
    std::thread b([&] { TravasPorChave::Guarda g(travas, chave, &trabalhos[1]); });
    while (travas.usuarios(chave) < 3) std::this_thread::yield();
    EXPECT_EQ(outra->levarSeguintes(1).size(), 1u);
    outra.reset();
    a.join();
    b.join();
    EXPECT_EQ(travas.usuarios(chave), 0);
}
