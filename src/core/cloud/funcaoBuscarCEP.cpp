/*
 * Looks up a Brazilian postal code at a web service and copies the address into a record.
 * buscarCEP does it while the caller waits: it reduces the code to its digits, asks the service,
 * reads the JSON and throws ErroCEP on failure. buscarCEPEmSegundoPlano runs that same call on a
 * private thread pool and brings the outcome back to the application's thread, where the callbacks
 * run if their context object still exists. preencheCEPDBPadrao joins this to the record filling,
 * which mostly respects what the user has already typed.
 */
#include "core/cloud/funcaoBuscarCEP.h"

#include "core/settings/funcaoConfigINI.h"
#include "core/text/funcaoSoNumeros.h"
#include "core/cloud/httpCliente.h"
#include "core/records/registroBuffer.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QThreadPool>

namespace {
const QString kUrlServicoPadrao = QStringLiteral("https://viacep.com.br/ws/");
constexpr int kTempoLimitePadraoMs = 10000;
constexpr int kPrazoTotalPadraoMs = 15000;
// The service's answers are well under 1 KB.
constexpr qint64 kLimiteResposta = 64 * 1024;

// Thrown before the try in buscarCEP, so it reaches the user without the "Erro ao buscar CEP: "
// prefix.
const QString kMensagemInvalido = QStringLiteral("CEP inválido ou tamanho incorreto.");

QString urlServico()
{
    const ArquivoINI ini(kArquivoConfigLocal);
    QString url = ini.lerString(QStringLiteral("CEP"), QStringLiteral("UrlServico"), QString()).trimmed();
    if (url.isEmpty()) url = kUrlServicoPadrao;
    // The code is appended directly to this address, so it has to end in a slash: a setting ending
    // in "/ws" becomes "/ws/", and code 12345678 then gives "/ws/12345678/json/".
    if (!url.endsWith('/')) url += '/';
    return url;
}

HttpCliente clienteCEP()
{
    const ArquivoINI ini(kArquivoConfigLocal);
    int tempo = ini.lerInteger(QStringLiteral("CEP"), QStringLiteral("TempoLimiteMs"), kTempoLimitePadraoMs);
    int prazo = ini.lerInteger(QStringLiteral("CEP"), QStringLiteral("PrazoTotalMs"), kPrazoTotalPadraoMs);
    // A zero or negative setting falls back to its default, each on its own: TempoLimiteMs 0 with
    // PrazoTotalMs 20000 gives 10000 and 20000.
    if (tempo <= 0) tempo = kTempoLimitePadraoMs;
    if (prazo <= 0) prazo = kPrazoTotalPadraoMs;
    HttpCliente c;
    c.definirTempoLimite(tempo, tempo);
    c.definirPrazoTotal(prazo);
    c.definirLimiteResposta(kLimiteResposta);
    return c;
}

// Lookups run beside each other and never wait behind the program's long background tasks.
QThreadPool& poolCEP()
{
    // Made on first use and never deleted: a QThreadPool's destructor waits for its running tasks,
    // which would hold up the program's exit. A ninth lookup at the same time queues behind the
    // eight running.
    static QThreadPool* p = [] {
        auto* pool = new QThreadPool;
        pool->setMaxThreadCount(8);
        return pool;
    }();
    return *p;
}

// Expects the eight digits already checked by buscarCEP, since the code goes into the address
// unescaped. A failed connection, another status, a body that is not a JSON object and an unknown
// code each throw.
TDadosEndereco consultarServico(const QString& codigo)
{
    const RespostaHttp r = clienteCEP().get(urlServico() + codigo + "/json/");
    if (!r.respondeu()) throw ErroCEP(r.erro);
    if (r.status != 200) throw ErroCEP(QStringLiteral("o serviço de CEP respondeu com o status %1.").arg(r.status));
    QJsonParseError falha;
    const QJsonDocument doc = QJsonDocument::fromJson(r.corpo, &falha);
    if (falha.error != QJsonParseError::NoError || !doc.isObject())
        throw ErroCEP(QStringLiteral("resposta inválida do serviço de CEP."));
    const QJsonObject o = doc.object();
    // The service answers an unknown code with {"erro": true} (or "true").
    const QJsonValue erro = o.value(QStringLiteral("erro"));
    // toBool answers false for the text "true", hence the separate string test. An address without
    // the "erro" key passes both; an empty object counts as not found.
    if (erro.toBool() || erro.toString() == QLatin1String("true") || o.isEmpty())
        throw ErroCEP(QStringLiteral("Nenhum endereço encontrado para este CEP."));
    TDadosEndereco e;
    // A key that is missing or not a string gives empty text, which the record filling later
    // skips.
    e.Logradouro = o.value(QStringLiteral("logradouro")).toString();
    e.Complemento = o.value(QStringLiteral("complemento")).toString();
    e.Bairro = o.value(QStringLiteral("bairro")).toString();
    e.Cidade = o.value(QStringLiteral("localidade")).toString();
    e.UF = o.value(QStringLiteral("uf")).toString();
    e.CEP = o.value(QStringLiteral("cep")).toString();
    return e;
}
}

// "12.345-678" becomes "12345678". The length is left to the callers, which require eight
// characters.
QString limparCEP(const QString& cep)
{
    QString t = cep;
    t.remove('-').remove('.');
    return soNumeros(t).trimmed();
}

TDadosEndereco buscarCEP(const QString& cep)
{
    const QString codigo = limparCEP(cep);
    if (codigo.size() != 8) throw ErroCEP(kMensagemInvalido);
    try {
        return consultarServico(codigo);
    } catch (const std::exception& e) {
        throw ErroCEP("Erro ao buscar CEP: " + QString::fromUtf8(e.what()));
    }
}

// False means nothing was started and neither callback will run, which includes a malformed code:
// the caller has to tell the user itself. True means only that the lookup was queued; its outcome
// comes later.
bool buscarCEPEmSegundoPlano(QObject* contexto, const QString& cep,
                             std::function<void(const TDadosEndereco&)> aoEncontrar,
                             std::function<void(const QString&)> aoFalhar)
{
    if (!contexto || !QCoreApplication::instance() || limparCEP(cep).size() != 8) return false;
    // Made and read only on the GUI thread: whether the window still exists is decided there.
    QPointer<QObject> guarda(contexto);
    // Captures by value, because this function returns before the task runs.
    poolCEP().start([guarda, cep, aoEncontrar = std::move(aoEncontrar), aoFalhar = std::move(aoFalhar)]() {
        bool achou = false;
        TDadosEndereco endereco;
        QString mensagem;
        try {
            endereco = buscarCEP(cep);
            achou = true;
        } catch (const std::exception& e) {
            mensagem = QString::fromUtf8(e.what());
        }
        // Posted to the application object rather than to the context, which may be destroyed
        // while the service is answering.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guarda, achou, endereco, mensagem, aoEncontrar, aoFalhar]() {
                // Once the context is gone neither callback runs, so they may use what lives as
                // long as it does.
                if (!guarda) return;
                try {
                    if (achou && aoEncontrar) aoEncontrar(endereco);
                    else if (!achou && aoFalhar) aoFalhar(mensagem);
                } catch (...) {
                    // A fill that fails leaves the row as the user left it.
                }
            },
            Qt::QueuedConnection);
    });
    return true;
}

bool preencheCEPDBPadrao(QObject* contexto, RegistroBuffer* registro, const QString& cep)
{
    if (!registro) return false;
    // Only contexto is watched, so the record must live at least as long as it does.
    return buscarCEPEmSegundoPlano(contexto, cep,
                                   [registro](const TDadosEndereco& e) { preencherEnderecoDataSet(e, *registro); });
}

void preencherCampoEndereco(const QString& campo, const QString& valor, RegistroBuffer& registro)
{
    const QString nome = campo.trimmed();
    const QString v = valor.trimmed();
    // An empty answer never erases a field: a code that comes without a street leaves the typed
    // street alone.
    if (nome.isEmpty() || v.isEmpty()) return;
    // State and city are replaced even when filled, while the other fields are filled only when
    // blank: "SP" becomes "RJ" if the service says so, but a typed district stays.
    const bool sempre = campo == QLatin1String("uf") || campo == QLatin1String("municipio");
    if (sempre || registro.valor(nome).toString().trimmed().isEmpty()) registro.definir(nome, v);
}

void preencherEnderecoDataSet(const TDadosEndereco& endereco, RegistroBuffer& registro)
{
    if (registro.estado() == RegistroBuffer::Estado::Fechado) return;
    // A record being browsed is put into editing first; one already being changed keeps its state.
    // Nothing is saved here.
    if (registro.estado() == RegistroBuffer::Estado::Navegando) registro.editar();
    const QList<QPair<QString, QString>> campos = {
        {QStringLiteral("logradouro"), endereco.Logradouro},
        {QStringLiteral("complemento"), endereco.Complemento},
        {QStringLiteral("municipio"), endereco.Cidade},
        {QStringLiteral("uf"), endereco.UF},
        {QStringLiteral("bairro"), endereco.Bairro},
    };
    for (const auto& [campo, valor] : campos) {
        // The first field the record lacks ends the filling, so the list's order matters: without
        // "municipio", street and complement are filled but state, district and country are not.
        if (!registro.temCampo(campo)) return;
        preencherCampoEndereco(campo, valor, registro);
    }
    // The country is set only when a state came back, and a country already filled in is kept.
    if (!endereco.UF.trimmed().isEmpty()) {
        if (!registro.temCampo(QStringLiteral("pais"))) return;
        preencherCampoEndereco(QStringLiteral("pais"), QStringLiteral("BRASIL"), registro);
    }
}
