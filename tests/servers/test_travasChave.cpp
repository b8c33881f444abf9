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
