#pragma once
// The answers of the stand-in scale, shared by the program and the tests' class: the scale
// answers each ENQ with STX, five characters and ETX: the weight in grams, or IIIII (unstable),
// NNNNN (negative), SSSSS (overweight); a mute scale answers nothing.
#include <cmath>
#include <string>

namespace balancafalsa {
inline constexpr char kENQ = 0x05;

enum class Estado { Peso, Instavel, Negativo, Sobrecarga, Mudo };

// The bytes answered for a state (empty for Mudo); gramas is used for Peso only.
inline std::string resposta(Estado e, double kg = 0)
{
    std::string corpo;
    switch (e) {
    case Estado::Peso: {
        const long g = std::lround(kg * 1000);
        corpo = std::to_string(g < 0 ? 0 : g % 100000);
        corpo.insert(0, 5 - corpo.size(), '0');
        break;
    }
    case Estado::Instavel: corpo = "IIIII"; break;
    case Estado::Negativo: corpo = "NNNNN"; break;
    case Estado::Sobrecarga: corpo = "SSSSS"; break;
    case Estado::Mudo: return {};
    }
    return std::string(1, '\x02') + corpo + std::string(1, '\x03');
}
}
