/*
 * Swaps each accented letter for the plain one at the same index of two parallel tables, working
 * on a copy.
 */
#include "core/text/funcaoRemoverAcentos.h"

namespace {
constexpr char16_t acentuadas[] = u"áàâäãéèêëíìîïóòôöõúùûüñçÁÀÂÄÃÉÈÊËÍÌÎÏÓÒÔÖÕÚÙÛÜÑÇ";
constexpr char16_t simples[] = u"aaaaaeeeeiiiiooooouuuuncAAAAAEEEEIIIIOOOOOUUUUNC";
static_assert(sizeof(acentuadas) == sizeof(simples));
static_assert(sizeof(acentuadas) / sizeof(char16_t) - 1 == 48);
constexpr int quantidade = int(sizeof(acentuadas) / sizeof(char16_t)) - 1;
}

QString removerAcentos(const QString& texto)
{
    QString r = texto;
    for (QChar& c : r) {
        const char16_t u = c.unicode();
        // The lowest entry in the table is À, 0xC0, so plain ASCII skips the search.
        if (u < 0xC0) continue;
        for (int i = 0; i < quantidade; ++i) {
            if (acentuadas[i] == u) {
                c = QChar(simples[i]);
                break;
            }
        }
    }
    return r;
}
