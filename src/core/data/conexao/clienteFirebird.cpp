#include "core/data/conexao/bancoInterno.h"
#include "core/data/conexao/bancoConcorrente.h"

#include <QMutex>
#include <QSqlDriver>

#include <algorithm>
#include <array>
#include <cstdlib>

namespace {
// The codes of the status vector that tell another transaction's row or key apart.
FalhaServidor codigosDoStatus(const ISC_STATUS* st)
{
    FalhaServidor f;
    if (!st || st[0] != isc_arg_gds || st[1] == 0) return f;
    for (const ISC_STATUS* s = st; *s != isc_arg_end;) {
        if (s[0] == isc_arg_gds) {
            switch (s[1]) {
            case isc_update_conflict: f.conflito = true; break;
            case isc_deadlock: f.impasse = true; break;
            case isc_lock_conflict: f.travada = true; break;
            case isc_lock_timeout: f.esperaEsgotada = true; break;
            case isc_unique_key_violation:
            case isc_no_dup: f.chaveDuplicada = true; break;
            default: break;
            }
        }
        s += s[0] == isc_arg_cstring ? 3 : 2;
    }
    return f;
}

bool algumaFalha(const FalhaServidor& f) { return f.concorrencia() || f.chaveDuplicada; }

// The last failures reported with one of those codes, whichever thread met them (a worker's
// error may be told on another thread), each with the text it was reported in. The text of such
// a report names its transaction or its constraint, so it stands for that one failure; a few
// dozen outlast every caller's look at its error.
struct FalhaRegistrada
{
    QString texto;
    FalhaServidor falha;
};
QMutex mutexFalhas;
std::array<FalhaRegistrada, 64> falhas;
size_t proximaFalha = 0;

void registrarFalha(const QString& texto, const FalhaServidor& f)
{
    if (texto.isEmpty() || !algumaFalha(f)) return;
    QMutexLocker l(&mutexFalhas);
    falhas[proximaFalha % falhas.size()] = {texto, f};
    ++proximaFalha;
}

QString juntarStatus(const ISC_STATUS* st, const QString& separador)
{
    QString texto;
    char buf[512];
    const ISC_STATUS* pv = st;
    while (fb_interpret(buf, sizeof(buf), &pv)) {
        if (!texto.isEmpty()) texto += separador;
        texto += QString::fromUtf8(buf);
    }
    return texto;
}
}

FalhaServidor falhaDoServidor(const QString& erro)
{
    if (erro.isEmpty()) return {};
    QMutexLocker l(&mutexFalhas);
    const size_t n = std::min(proximaFalha, falhas.size());
    for (size_t i = 1; i <= n; ++i) {
        const FalhaRegistrada& r = falhas[(proximaFalha - i) % falhas.size()];
        if (erro.contains(r.texto)) return r.falha;
    }
    return {};
}

namespace bancoInterno {
bool falhou(const ISC_STATUS* st) { return st[0] == 1 && st[1] != 0; }

XSQLDA* novaDescricao(short colunas)
{
    const short n = std::max<short>(colunas, 1);
    auto* da = static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(n)));
    da->version = SQLDA_VERSION1;
    da->sqln = n;
    return da;
}

QString textoStatus(const ISC_STATUS* st)
{
    const QString texto = juntarStatus(st, QStringLiteral(" "));
    registrarFalha(texto, codigosDoStatus(st));
    return texto;
}

QString textoStatusDoDriverQt(const ISC_STATUS* st)
{
    const FalhaServidor f = codigosDoStatus(st);
    if (!algumaFalha(f)) return {};
    const QString texto = juntarStatus(st, QStringLiteral(" - "));
    registrarFalha(texto, f);
    return texto;
}

// The attachment of a Qt connection, as the client library knows it; 0 when it is not open.
isc_db_handle anexoDe(const QSqlDatabase& db)
{
    if (!db.isOpen() || !db.driver()) return 0;
    const QVariant h = db.driver()->handle();
    if (!h.isValid() || h.metaType().sizeOf() != static_cast<qsizetype>(sizeof(isc_db_handle))) return 0;
    return *static_cast<const isc_db_handle*>(h.constData());
}
}
