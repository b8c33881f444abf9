/*
 * Asks a web service for the latest version, remembers its answer in an INI file and turns the
 * result into a prompt. verificarAtualizacoes runs executarVerificacaoAtualizacao on a pool thread
 * and posts the result back to the application's thread, where avisoAtualizacao can show its
 * dialogs. The stored answer is the starting value and a fresh one replaces it only when it is
 * complete, so a failed query leaves the earlier outcome standing.
 */
#include "core/startup/funcaoAtualizacao.h"

#include "core/cloud/httpCliente.h"
#include "core/mensagens.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/settings/funcaoConfigINI.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaObject>
#include <QThreadPool>
#include <QUrl>

namespace {
const QString kArquivo = QStringLiteral("config-global.ini");
const QString kSecao = QStringLiteral("versao");

// Accepts only digits between points, so "1..2", "1.2b" and the empty text fail. On failure partes
// may already hold the first numbers and must not be used.
bool partesVersao(const QString& v, QList<qulonglong>* partes)
{
    const QStringList textos = v.trimmed().split(u'.');
    for (const QString& t : textos) {
        // Eighteen digits always fit in an unsigned 64-bit number, so toULongLong() below cannot
        // overflow.
        if (t.isEmpty() || t.size() > 18) return false;
        for (QChar c : t)
            if (c < u'0' || c > u'9') return false;
        partes->append(t.toULongLong());
    }
    return !partes->isEmpty();
}

// Percent-encoding yields plain ASCII, so reading it as Latin-1 loses nothing.
QString codificar(const QString& valor) { return QString::fromLatin1(QUrl::toPercentEncoding(valor)); }

struct RespostaServico
{
    QString ultima;
    bool bloqueada = false;
};

// Fills r only after the status, the JSON and "ultimaversao" have all been accepted; on false r is
// as the caller made it.
bool consultarServico(const QString& versao, RespostaServico* r)
{
    HttpCliente c;
    // One value serves as both limits of definirTempoLimite, while the deadline for the whole
    // request is set apart from it.
    const int limite = lerINIInteger("Atualizacao", "TempoLimiteMs", kArquivoConfigLocal, 5000);
    c.definirTempoLimite(limite, limite);
    c.definirPrazoTotal(lerINIInteger("Atualizacao", "PrazoTotalMs", kArquivoConfigLocal, 15000));
    c.definirLimiteResposta(256 * 1024);
    const RespostaHttp resp = c.get(urlConsultaAtualizacao(lerSessao(&TSessaoGlobal::siteURL), versao,
                                                           lerSessao(&TSessaoGlobal::firebaseLocalId)));
    if (!resp.sucesso()) return false;
    const QJsonDocument doc = QJsonDocument::fromJson(resp.corpo);
    if (!doc.isObject()) return false;
    const QJsonValue ultima = doc.object().value("ultimaversao");
    if (!ultima.isString()) return false;
    r->ultima = ultima.toString();
    // A missing or non-array list becomes an empty one and blocks nothing. The match is on exact
    // text, unlike compararVersoes: "1.2" in the list does not block "1.2.0".
    for (const QJsonValue& v : doc.object().value("versoesbloqueadas").toArray())
        if (v.isString() && v.toString() == versao) r->bloqueada = true;
    return true;
}
}

int compararVersoes(const QString& a, const QString& b, bool* ok)
{
    QList<qulonglong> pa, pb;
    const bool validas = partesVersao(a, &pa) && partesVersao(b, &pb);
    if (ok) *ok = validas;
    // Callers that pass no ok cannot tell this 0 from equality.
    if (!validas) return 0;
    for (qsizetype i = 0; i < qMax(pa.size(), pb.size()); ++i) {
        // The shorter version is padded with zeros, so "1.2" equals "1.2.0". Parts compare as
        // numbers: for "1.10" and "1.9" the second part decides, 10 against 9, and the answer is
        // 1.
        const qulonglong x = i < pa.size() ? pa[i] : 0, y = i < pb.size() ? pb[i] : 0;
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

QString urlConsultaAtualizacao(const QString& siteURL, const QString& versao, const QString& contaId)
{
    // siteURL goes in unencoded and needs its final slash, because "central/" is joined straight
    // onto it.
    return siteURL + "central/atualizar.php?windowsauto=true&va=" + codificar(versao) + "&uid=" + codificar(contaId);
}

bool ResultadoAtualizacao::haNovaVersao() const
{
    bool ok = false;
    // The comparison is the left operand, so ok is set before && reads it. A version that cannot
    // be parsed on either side means no prompt.
    return compararVersoes(ultimaVersao, versaoAtual, &ok) > 0 && ok;
}

ResultadoAtualizacao executarVerificacaoAtualizacao(const QString& versao, const QDate& hoje)
{
    ResultadoAtualizacao r;
    r.versaoAtual = versao;
    r.ultimaVersao = versao;
    if (versao.isEmpty()) return r; // a build without a version has nothing to compare
    try {
        // Day and version in one text: a new day or a newly installed version makes it differ from
        // the stored one, and the service is asked again.
        const QString carimbo = hoje.toString("yyyy-MM-dd") + versao;
        QString verificacao;
        bool bloqueadaAntes = false;
        {
            // The block releases ini before the request, which may take seconds, and before
            // gravarINIValores writes to the same file.
            ArquivoINI ini(kArquivo);
            verificacao = ini.lerString(kSecao, "verificacao", QString());
            r.ultimaVersao = ini.lerString(kSecao, "ultima", versao);
            bloqueadaAntes = ini.lerBoolean(kSecao, "bloqueada", false);
        }
        r.bloqueada = bloqueadaAntes;
        if (verificacao != carimbo || bloqueadaAntes) {
            RespostaServico s;
            // Without an answer nothing is written. The old stamp stays, so the next start tries
            // again instead of waiting for the next day.
            if (consultarServico(versao, &s)) {
                r.consultouServico = true;
                r.ultimaVersao = s.ultima;
                r.bloqueada = s.bloqueada;
                gravarINIValores(kSecao,
                                 {{"ultima", s.ultima}, {"verificacao", carimbo}, {"bloqueada", s.bloqueada ? "1" : "0"}},
                                 kArquivo);
            }
        }
    } catch (...) {
        // An unreadable file or any other failure: the stored values, or the defaults, apply.
    }
    return r;
}

void verificarAtualizacoes(std::function<void(const ResultadoAtualizacao&)> aoTerminar, const QString& versao)
{
    // The lambda owns copies of the version and the callback, as the caller will have returned by
    // the time it runs. The result is copied again into the queued call, which outlives this task.
    QThreadPool::globalInstance()->start([versao, aoTerminar = std::move(aoTerminar)] {
        const ResultadoAtualizacao r = executarVerificacaoAtualizacao(versao, QDate::currentDate());
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                app, [r, aoTerminar] {
                    if (aoTerminar) aoTerminar(r);
                },
                Qt::QueuedConnection);
    });
}

bool avisoAtualizacao(const ResultadoAtualizacao& r, const std::function<void()>& abrirDownload)
{
    if (!r.haNovaVersao()) return false;
    const QString texto =
        "Atualização Disponível - Versão Atual: " + r.versaoAtual + "\r\r"
        + "NOVA ATUALIZAÇÃO DO QUORVEL DISPONÍVEL!\r\rRecomendamos atualizar agora para versão: " + r.ultimaVersao
        + "\r\rA atualização é rápida e garante que você esteja usando sempre a versão mais recente, sempre com os "
          "melhores recursos, mais leve e livre de erros!"
        + "\r\rPara atualizar basta abrir o instalador baixado e seguir todos os passos de instalação."
        + "\r\rA atualização NÃO alterará seus dados já cadastrados!"
        + "\r\rDeseja baixar a nova versão e atualizar agora?";
    // The answer does not affect what follows: a blocked version gets the mandatory notice and
    // returns true whether the download was accepted or declined.
    if (mensagens().confirmar(texto) && abrirDownload) abrirDownload();
    if (!r.atualizacaoObrigatoria()) return false;
    mensagens().avisar("Atualização Obrigatória - Versão: " + r.versaoAtual + "\r\r"
                       + "ESTA VERSÃO PRECISA SER ATUALIZADA! A atualização é obrigatória. Por favor, baixe a versão "
                         "mais recente.");
    return true;
}
