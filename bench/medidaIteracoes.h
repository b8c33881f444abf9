#pragma once
// The times of a benchmark's iterations, told as counters: the mean (<nome>), the worst
// (<nome>_pior), the first iteration alone (<nome>_primeira: the statements prepared and the
// files read for the first time) and the worst of the others (<nome>_pior_demais), so that a
// worst case can be told apart from the first run's costs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

class MedidaIteracoes
{
public:
    void somar(double ms) { m_ms.push_back(ms); }
    void contar(benchmark::State& estado, const std::string& nome) const
    {
        if (m_ms.empty()) return;
        double total = 0, pior = 0, piorDemais = 0;
        for (size_t i = 0; i < m_ms.size(); ++i) {
            total += m_ms[i];
            pior = std::max(pior, m_ms[i]);
            if (i > 0) piorDemais = std::max(piorDemais, m_ms[i]);
        }
        estado.counters[nome] = total / double(m_ms.size());
        estado.counters[nome + "_pior"] = pior;
        estado.counters[nome + "_primeira"] = m_ms.front();
        estado.counters[nome + "_pior_demais"] = piorDemais;
    }

private:
    std::vector<double> m_ms;
};
