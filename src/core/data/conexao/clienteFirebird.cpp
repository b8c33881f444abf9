#include "core/data/conexao/bancoInterno.h"

#include <QSqlDriver>

#include <algorithm>
#include <cstdlib>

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
    QString texto;
    char buf[512];
    const ISC_STATUS* pv = st;
    while (fb_interpret(buf, sizeof(buf), &pv)) {
        if (!texto.isEmpty()) texto += ' ';
        texto += QString::fromUtf8(buf);
    }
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
