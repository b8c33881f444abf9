#include "core/data/conexao/reconexaoBanco.h"
#include "core/data/conexao/bancoInterno.h"

#include <QElapsedTimer>

#include <algorithm>

using namespace bancoInterno;

namespace {
constexpr qint64 kIntervaloVerificacaoMs = 1000;
constexpr qint64 kEsperaMaximaReconexaoMs = 1000;

// Asks the server something about the attachment: a dropped one answers with an error.
bool anexoVivo(const QSqlDatabase& db)
{
    isc_db_handle anexo = anexoDe(db);
    if (!anexo) return true; // not a Firebird attachment: nothing to check here
    const char pedido[] = {isc_info_attachment_id, isc_info_end};
    char resposta[32];
    ISC_STATUS_ARRAY st{};
    isc_database_info(st, &anexo, sizeof(pedido), pedido, sizeof(resposta), resposta);
    return !(st[0] == 1 && st[1]);
}
}

namespace bancoInterno {
qint64 relogioMonotonicoMs()
{
    static QElapsedTimer* relogio = [] {
        auto* r = new QElapsedTimer;
        r->start();
        return r;
    }();
    // Never 0, so that a first check is always due.
    return relogio->elapsed() + kIntervaloVerificacaoMs;
}

void manterConexaoAberta(TformBanco::PorThread& t, QSqlDatabase& db)
{
    const qint64 agora = relogioMonotonicoMs();
    // An attachment the server dropped (it stopped, or the network went) stays "open" on this
    // side and fails every statement: it is closed and opened again, never kept.
    if (db.isOpen() && agora - t.ultimaVerificacao >= kIntervaloVerificacaoMs) {
        t.ultimaVerificacao = agora;
        if (!anexoVivo(db)) {
            t.largarPreparadas();
            db.close();
            t.proximaTentativa = 0;
        }
    }
    if (!db.isOpen()) {
        if (agora < t.proximaTentativa) return;
        if (db.open()) {
            t.erro.clear();
            t.falhasSeguidas = 0;
            t.ultimaVerificacao = agora;
            medirDesvio(db);
        } else {
            t.erro = db.lastError().text();
            ++t.falhasSeguidas;
            t.proximaTentativa = agora + std::min<qint64>(kEsperaMaximaReconexaoMs, 100LL << std::min(t.falhasSeguidas, 4));
        }
    }
}
}

bool erroConexaoPerdida(const QSqlError& erro)
{
    // SQLCODE -902: the attachment or the server is gone (network error, shutdown, lost
    // connection); also a connection that could not be opened again.
    if (erro.nativeErrorCode() == QLatin1String("-902")) return true;
    const QString t = erro.text();
    for (const char* m : {"network", "connection lost", "Error reading data from the connection",
                          "Error writing data to the connection", "shutdown", "Unable to complete network request",
                          "connection shutdown", "Connection refused", "Unable to open database",
                          "Could not open database", "Driver not loaded"})
        if (t.contains(QLatin1String(m), Qt::CaseInsensitive)) return true;
    return false;
}

QString mensagemServidorInacessivel()
{
    return QStringLiteral("Não foi possível acessar o servidor do banco de dados. Verifique se o servidor está "
                          "ligado e a rede está funcionando, e tente novamente.");
}

QString textoErroBanco(const QSqlDatabase& db, const QSqlError& erro)
{
    if (!db.isOpen() || erroConexaoPerdida(erro)) return mensagemServidorInacessivel();
    return erro.text();
}
