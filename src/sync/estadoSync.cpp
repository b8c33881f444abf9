/*
 * Puts failed cloud exchanges into words and keeps the last outcome of each table's push and pull
 * in sync.ini. registrarEstadoSync writes an outcome at once, or hands it to the thread's current
 * LoteEstadoSync, which writes it when destroyed; until then lerEstadoSync does not see it.
 * Reading goes the other way, from key names back to one state per table, which resumoEstadoSync
 * turns into text. The prefixes written by motivoFalhaNuvem are what falhaDeConexaoSync looks for,
 * so the two must change together.
 */
#include "sync/estadoSync.h"

#include "core/settings/funcaoConfigINI.h"

#include <QDateTime>

#include <algorithm>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
QString secao(const ContextoSync& c) { return "estado" + c.uid; }
QString agoraTexto() { return QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")); }
}

QString motivoFalhaNuvem(const RespostaHttp& r)
{
    // The first letter is left out of the search so that "Tempo esgotado" and "tempo esgotado"
    // both match.
    if (!r.respondeu())
        return (r.erro.contains(QLatin1String("empo esgotado")) ? QStringLiteral("tempo esgotado: ")
                                                                 : QStringLiteral("armazém inacessível: "))
            + r.erro;
    // A body that is not JSON, or lacks error.message, yields an empty text here instead of
    // failing, and an excerpt of the raw body is shown in its place.
    const QString mensagem = QJsonDocument::fromJson(r.corpo).object().value("error").toObject().value("message").toString();
    const QString detalhe = mensagem.isEmpty() ? trechoCorpoHttp(r.corpo, 160) : mensagem.left(160);
    if (r.status == 401 || r.status == 403)
        return QStringLiteral("recusado pela nuvem (login): HTTP %1 %2").arg(r.status).arg(detalhe).trimmed();
    return QStringLiteral("recusado pela nuvem: HTTP %1 %2").arg(r.status).arg(detalhe).trimmed();
}

bool falhaDeConexaoSync(const QString& falha)
{
    // A bare reason starts with the prefix; a recorded one has it after the time and " - ".
    for (const QLatin1String tipo : {QLatin1String("tempo esgotado: "), QLatin1String("armazém inacessível: ")})
        if (falha.startsWith(tipo) || falha.contains(QLatin1String(" - ") + tipo)) return true;
    return false;
}

namespace {
thread_local LoteEstadoSync* t_lote = nullptr;
thread_local QString t_ultimoMotivo;
}

QString ultimoMotivoSync() { return t_ultimoMotivo; }

LoteEstadoSync::LoteEstadoSync(const ContextoSync& c)
    : m_c(c)
    , m_anterior(t_lote)
{
    t_lote = this;
}

LoteEstadoSync::~LoteEstadoSync()
{
    // Batches on one thread nest, so they must end in the reverse order of their creation for this
    // pointer to stay valid.
    t_lote = m_anterior;
    if (!m_valores.isEmpty()) gravarINIValores(secao(m_c), m_valores, m_c.arquivoSync);
}

void registrarEstadoSync(const ContextoSync& c, const QString& tabela, bool envio, const QString& motivo)
{
    const QString tipo = envio ? QStringLiteral("envio_") : QStringLiteral("recebimento_");
    const QString falha = envio ? QStringLiteral("falhaenvio_") : QStringLiteral("falharecebimento_");
    t_ultimoMotivo = motivo;
    QList<QPair<QString, QString>> valores;
    // A success also empties the failure key, but a failure leaves the time of the last success
    // alone, so both can be shown together.
    if (motivo.isEmpty()) valores = {{tipo + tabela, agoraTexto()}, {falha + tabela, QString()}};
    else valores = {{falha + tabela, agoraTexto() + " - " + motivo}};
    if (t_lote && t_lote->m_c.arquivoSync == c.arquivoSync && t_lote->m_c.uid == c.uid) {
        for (const auto& v : valores) {
            // A key recorded twice in one batch keeps the later value: a failed push followed by a
            // good one leaves falhaenvio_ empty.
            auto it = std::find_if(t_lote->m_valores.begin(), t_lote->m_valores.end(), [&](const auto& p) { return p.first == v.first; });
            if (it != t_lote->m_valores.end()) it->second = v.second;
            else t_lote->m_valores << v;
        }
        return;
    }
    gravarINIValores(secao(c), valores, c.arquivoSync);
}

QMap<QString, EstadoTabelaSync> lerEstadoSync(const ContextoSync& c)
{
    QMap<QString, EstadoTabelaSync> r;
    const ArquivoINI ini(c.arquivoSync);
    for (const QString& k : ini.chaves(secao(c))) {
        const QString valor = ini.lerString(secao(c), k, QString());
        // Splits at the first underscore because table names may contain more: "falhaenvio_a_b"
        // gives "falhaenvio" and "a_b".
        const int sep = k.indexOf('_');
        if (sep <= 0) continue;
        const QString tipo = k.left(sep), tabela = k.mid(sep + 1);
        EstadoTabelaSync& e = r[tabela];
        if (tipo == QLatin1String("envio")) e.envioOk = valor;
        else if (tipo == QLatin1String("recebimento")) e.recebimentoOk = valor;
        else if (tipo == QLatin1String("falhaenvio")) e.falhaEnvio = valor;
        else if (tipo == QLatin1String("falharecebimento")) e.falhaRecebimento = valor;
    }
    return r;
}

QStringList resumoEstadoSync(const ContextoSync& c)
{
    QStringList falhas, boas;
    const QMap<QString, EstadoTabelaSync> estados = lerEstadoSync(c);
    for (auto it = estados.cbegin(); it != estados.cend(); ++it) {
        const EstadoTabelaSync& e = it.value();
        const QString envio = e.envioOk.isEmpty() ? QStringLiteral("nunca") : e.envioOk;
        const QString recebimento = e.recebimentoOk.isEmpty() ? QStringLiteral("nunca") : e.recebimentoOk;
        const QString linha = it.key() + ": último envio bem-sucedido " + envio + ", último recebimento bem-sucedido " + recebimento;
        if (!e.falhaEnvio.isEmpty() || !e.falhaRecebimento.isEmpty()) {
            QString f = linha;
            if (!e.falhaEnvio.isEmpty()) f += "; envio falhou em " + e.falhaEnvio;
            if (!e.falhaRecebimento.isEmpty()) f += "; recebimento falhou em " + e.falhaRecebimento;
            falhas << f;
        } else {
            boas << linha;
        }
    }
    return falhas + boas;
}
