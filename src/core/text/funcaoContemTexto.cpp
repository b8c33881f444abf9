#include "core/text/funcaoContemTexto.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {
// The characters between the first and the last of trecho, at t (short: compared in place).
bool meioIgual(const char16_t* t, const char16_t* a, qsizetype k)
{
    for (qsizetype j = 1; j + 1 < k; ++j)
        if (t[j] != a[j]) return false;
    return true;
}
}

bool contemTexto(QStringView texto, QStringView trecho)
{
    const qsizetype k = trecho.size();
    const qsizetype n = texto.size();
    if (k == 0) return true;
    if (k > n) return false;
    const char16_t* t = texto.utf16();
    const char16_t* a = trecho.utf16();
    const char16_t primeiro = a[0];
    const char16_t ultimo = a[k - 1];
    qsizetype i = 0;
#if defined(__SSE2__)
    // Eight starting places at once: only those whose first and last characters both match
    // are compared whole, so a frequent first letter costs little. The last eight places are
    // looked at together too (some of them again) instead of one by one.
    const qsizetype lugares = n - k + 1;
    if (lugares >= 8) {
        const __m128i p = _mm_set1_epi16(static_cast<short>(primeiro));
        const __m128i u = _mm_set1_epi16(static_cast<short>(ultimo));
        for (;;) {
            const __m128i inicio = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i));
            const __m128i fim = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i + k - 1));
            unsigned mascara = static_cast<unsigned>(
                _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi16(inicio, p), _mm_cmpeq_epi16(fim, u))));
            while (mascara) {
                const int bit = __builtin_ctz(mascara); // two bits a character
                if (meioIgual(t + i + bit / 2, a, k)) return true;
                mascara &= ~(3u << bit);
            }
            if (i + 8 >= lugares) return false;
            i = std::min(i + 8, lugares - 8);
        }
    }
#endif
    for (; i + k <= n; ++i)
        if (t[i] == primeiro && t[i + k - 1] == ultimo && meioIgual(t + i, a, k)) return true;
    return false;
}
