/*
 * Keeps a thread's database connection usable and turns database errors into messages for the
 * user. manterConexaoAberta probes an open connection at intervals, closes it if the server no
 * longer answers, and reopens it with growing pauses between failures; its timing state lives in
 * the PorThread it is given. On the error side, tipoFalhaBanco sorts an error into a kind, and the
 * message functions choose their wording from that kind.
 */
#include "core/data/conexao/reconexaoBanco.h"
#include "core/data/conexao/bancoConcorrente.h"
#include "core/data/conexao/bancoInterno.h"
#include "core/mensagens.h"

#include <QElapsedTimer>

#include <algorithm>

using namespace bancoInterno;

namespace {
// Shortest time between two probes of one connection, so that frequent calls do not each cost a
// round trip. It is also the starting value of the clock below.
constexpr qint64 kIntervaloVerificacaoMs = 1000;
constexpr qint64 kEsperaMaximaReconexaoMs = 1000;

// Asks the server something about the attachment: a dropped one answers with an error.
bool anexoVivo(const QSqlDatabase& db)
{
    isc_db_handle anexo = anexoDe(db);
    if (!anexo) return true; // not a Firebird attachment: nothing to check here
    // The attachment id is requested only to force a round trip. The reply is never read; the
    // status vector alone decides.
    const char pedido[] = {isc_info_attachment_id, isc_info_end};
    char resposta[32];
    ISC_STATUS_ARRAY st{};
    isc_database_info(st, &anexo, sizeof(pedido), pedido, sizeof(resposta), resposta);
    // A Firebird status vector reports an error when its first element is 1 and the second is a
    // nonzero code.
    return !(st[0] == 1 && st[1]);
}
}

namespace bancoInterno {
qint64 relogioMonotonicoMs()
{
    // Shared by all threads and never freed, so it stays usable while the program's statics are
    // destroyed. Being an elapsed timer, it does not follow changes to the system date.
    static QElapsedTimer* relogio = [] {
        auto* r = new QElapsedTimer;
        r->start();
        return r;
    }();
    // Never 0, so that a first check is always due.
    return relogio->elapsed() + kIntervaloVerificacaoMs;
}

// Reports nothing to the caller: afterwards db.isOpen() tells whether the connection can be used,
// and t.erro holds the reason of the last failed open.
void manterConexaoAberta(TformBanco::PorThread& t, QSqlDatabase& db)
{
    const qint64 agora = relogioMonotonicoMs();
    // An attachment the server dropped (it stopped, or the network went) stays "open" on this
    // side and fails every statement: it is closed and opened again, never kept.
    if (db.isOpen() && agora - t.ultimaVerificacao >= kIntervaloVerificacaoMs) {
        t.ultimaVerificacao = agora;
        if (!anexoVivo(db)) {
            // Comes before the close, while the connection's handle still exists.
            t.largarPreparadas();
            db.close();
            // Cancels any remaining pause, so the block below reopens the connection within this
            // same call.
            t.proximaTentativa = 0;
        }
    }
    if (!db.isOpen()) {
        // Still pausing after a failure: returns at once with the connection closed and the
        // earlier t.erro in place, sparing the caller another connection attempt.
        if (agora < t.proximaTentativa) return;
        if (db.open()) {
            t.erro.clear();
            t.falhasSeguidas = 0;
            // A successful open counts as a check, so the next probe is due one interval later.
            t.ultimaVerificacao = agora;
            medirDesvio(db);
        } else {
            t.erro = db.lastError().text();
            ++t.falhasSeguidas;
            // The pause doubles and is then capped: 200 ms after the first failure, 400, 800, then
            // 1000 instead of 1600. The inner min stops the shift at 4, so a long outage cannot
            // overflow it. The pause counts from the start of the attempt.
            t.proximaTentativa = agora + std::min<qint64>(kEsperaMaximaReconexaoMs, 100LL << std::min(t.falhasSeguidas, 4));
        }
    }
}
}

// Works on the message text, ignoring case, and the first match wins, so the order of the tests is
// part of the result. An error that matches nothing is Outra.
FalhaBanco tipoFalhaBanco(const QSqlError& erro)
{
    const QString t = erro.text();
    const auto tem = [&](const char* m) { return t.contains(QLatin1String(m), Qt::CaseInsensitive); };
    // The disk first: the server answers its I/O errors with SQLCODE -902 too.
    if (tem("No space left on device") || tem("Disk quota exceeded")) return FalhaBanco::DiscoCheio;
    // "Permission denied" counts only together with "I/O error". This test must precede the
    // general I/O one, which would otherwise report such a message as ErroDisco.
    if (tem("Read-only file system") || tem("no permission for read-write access") || tem("read-only database") ||
        (tem("I/O error") && tem("Permission denied")))
        return FalhaBanco::SemGravacao;
    if (tem("I/O error during")) return FalhaBanco::ErroDisco;
    // SQLCODE -902: the attachment or the server is gone (network error, shutdown, lost
    // connection); also a connection that could not be opened again, or one already dropped.
    if (erro.nativeErrorCode() == QLatin1String("-902")) return FalhaBanco::ConexaoPerdida;
    // Catches lost connections whose error does not carry the code -902, by fragments of their
    // text.
    for (const char* m : {"network", "connection lost", "Error reading data from the connection",
                          "Error writing data to the connection", "shutdown", "Unable to complete network request",
                          "connection shutdown", "Connection refused", "Unable to open database",
                          "Could not open database", "Driver not loaded", "invalid database handle"})
        if (tem(m)) return FalhaBanco::ConexaoPerdida;
    return FalhaBanco::Outra;
}

// False for a disk failure even when its code is -902: with "I/O error during" in the text, the
// kind is already ErroDisco.
bool erroConexaoPerdida(const QSqlError& erro) { return tipoFalhaBanco(erro) == FalhaBanco::ConexaoPerdida; }

// An empty result means the kind is not a disk failure; callers test for that and go on to their
// other messages.
QString mensagemFalhaDiscoBanco(FalhaBanco tipo, const QString& detalhe, bool aoAbrir)
{
    QString motivo, conselho;
    switch (tipo) {
    case FalhaBanco::DiscoCheio:
        motivo = QStringLiteral("o disco do servidor está cheio (não há espaço livre)");
        conselho = QStringLiteral("Libere espaço no disco do computador do servidor e tente novamente.");
        break;
    case FalhaBanco::SemGravacao:
        motivo = QStringLiteral("o arquivo do banco de dados, ou o disco ou a pasta onde ele fica, está somente leitura "
                                "ou sem permissão de gravação");
        conselho = QStringLiteral("Peça ao responsável pelo computador do servidor que libere a gravação do arquivo do "
                                  "banco de dados e tente novamente.");
        break;
    case FalhaBanco::ErroDisco:
        motivo = QStringLiteral("o disco do servidor falhou ao ler ou gravar o arquivo do banco de dados");
        conselho = QStringLiteral("Verifique o disco do computador do servidor e tente novamente.");
        break;
    default: return {};
    }
    const QString texto = aoAbrir ? QStringLiteral("Não foi possível abrir o banco de dados para gravação: %1. %2").arg(motivo, conselho)
                                  : QStringLiteral("Não foi possível gravar no banco de dados: %1. Nada desta operação foi "
                                                   "gravado. %2")
                                        .arg(motivo, conselho);
    return comDetalheTecnico(texto, detalhe);
}

QString mensagemServidorInacessivel()
{
    return QStringLiteral("Não foi possível acessar o servidor do banco de dados. Verifique se o servidor está "
                          "ligado e a rede está funcionando, e tente novamente.");
}

QString textoErroBanco(const QSqlDatabase& db, const QSqlError& erro)
{
    // The disk message takes precedence even if the connection is closed. A closed connection
    // comes next, whatever the error says, and only what remains is passed to the conflict
    // wording.
    const FalhaBanco tipo = tipoFalhaBanco(erro);
    if (const QString disco = mensagemFalhaDiscoBanco(tipo, erro.text()); !disco.isEmpty()) return disco;
    if (!db.isOpen() || tipo == FalhaBanco::ConexaoPerdida) return mensagemServidorInacessivel();
    return textoConflitoParaUsuario(erro.text());
}
