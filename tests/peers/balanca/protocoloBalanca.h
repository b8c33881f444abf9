#pragma once
// The answers of the stand-in scale, shared by the program and the tests' class. The scale
// speaks one of four wire formats:
// - curto: asked with ENQ, answers STX, five characters and ETX: the weight in grams, or
//   IIIII (unstable), NNNNN (negative), SSSSS (overweight);
// - estado: asked with ENQ, answers STX, status words SWA SWB SWC, six digits of weight, six
//   of tare, CR and a checksum byte (the seven-bit sum of the frame is zero);
// - texto: asked with ENQ, answers "ST,GS,+0001.250kg" CR LF ("US" unstable, "OL" overweight);
// - scanner: asked with "S11" CR, answers "S11" and five digits of grams, or "S14" and a state
//   digit (1 motion, 2 over capacity, 3 under zero), then CR.
// A mute scale answers nothing.
#include <cmath>
#include <cstdio>
#include <string>

namespace balancafalsa {
inline constexpr char kENQ = 0x05;

enum class Estado { Peso, Instavel, Negativo, Sobrecarga, Mudo };
enum class Familia { Curto, Estado, Texto, Scanner };

inline std::string digitos(long v, size_t n)
{
    std::string s = std::to_string(v < 0 ? 0 : v);
    if (s.size() > n) s = s.substr(s.size() - n);
    s.insert(0, n - s.size(), '0');
    return s;
}

// The bytes answered for a state (empty for Mudo); kg is used for Peso only.
inline std::string resposta(Estado e, double kg = 0, Familia f = Familia::Curto)
{
    if (e == Estado::Mudo) return {};
    const long g = std::lround(kg * 1000);
    switch (f) {
    case Familia::Curto: {
        std::string corpo;
        switch (e) {
        case Estado::Peso: corpo = digitos(g % 100000, 5); break;
        case Estado::Instavel: corpo = "IIIII"; break;
        case Estado::Negativo: corpo = "NNNNN"; break;
        default: corpo = "SSSSS"; break;
        }
        return std::string(1, '\x02') + corpo + std::string(1, '\x03');
    }
    case Familia::Estado: {
        // SWA: bit 5 always set, decimal code 5 (three decimals); SWB: bit 5 always set, bit 1
        // negative, bit 2 out of range, bit 3 motion.
        char swb = 0x20;
        if (e == Estado::Negativo) swb |= 0x02;
        if (e == Estado::Sobrecarga) swb |= 0x04;
        if (e == Estado::Instavel) swb |= 0x08;
        std::string q = std::string(1, '\x02') + char(0x20 | 5) + swb + char(0x20);
        q += digitos(e == Estado::Peso ? g : 0, 6) + "000000" + '\r';
        unsigned soma = 0;
        for (const char c : q) soma += static_cast<unsigned char>(c);
        q += char((0x80 - (soma & 0x7F)) & 0x7F);
        return q;
    }
    case Familia::Texto: {
        const char* cab = e == Estado::Instavel ? "US" : e == Estado::Sobrecarga ? "OL" : "ST";
        const double v = e == Estado::Negativo ? -0.5 : kg;
        char linha[64];
        std::snprintf(linha, sizeof linha, "%s,GS,%c%09.3fkg\r\n", cab, v < 0 ? '-' : '+', std::fabs(v));
        return linha;
    }
    case Familia::Scanner:
        switch (e) {
        case Estado::Peso: return "S11" + digitos(g, 5) + '\r';
        case Estado::Instavel: return "S141\r";
        case Estado::Sobrecarga: return "S142\r";
        default: return "S143\r";
        }
    }
    return {};
}

// Counts the requests in bytes that arrived; pendente keeps a request cut across reads.
inline int pedidos(Familia f, const char* dados, size_t n, std::string& pendente)
{
    int total = 0;
    for (size_t i = 0; i < n; ++i) {
        if (f != Familia::Scanner) {
            if (dados[i] == kENQ) ++total;
            continue;
        }
        pendente += dados[i];
        if (pendente.size() > 4) pendente.erase(0, pendente.size() - 4);
        if (pendente == "S11\r") {
            ++total;
            pendente.clear();
        }
    }
    return total;
}
}
