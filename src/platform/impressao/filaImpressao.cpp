#include "platform/impressao/filaImpressao.h"

#include <cups/cups.h>

namespace {
// Printer states as the print system reports them.
constexpr int kEstadoParada = 5;

QString erroCups() { return QString::fromUtf8(cupsLastErrorString()); }

bool falhar(QString* erro, const QString& m)
{
    if (erro) *erro = m;
    return false;
}
}

bool impressoraDisponivel(const QString& nome, QString* motivo)
{
    cups_dest_t* destinos = nullptr;
    const int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &destinos);
    cups_dest_t* d = cupsGetDest(nome.toUtf8().constData(), nullptr, n, destinos);
    QString falha;
    if (!d) {
        falha = "A impressora " + nome + " não foi encontrada.";
    } else {
        const char* estado = cupsGetOption("printer-state", d->num_options, d->options);
        const char* aceitando = cupsGetOption("printer-is-accepting-jobs", d->num_options, d->options);
        if (estado && QByteArray(estado).toInt() == kEstadoParada)
            falha = "A impressora " + nome + " está parada.";
        else if (aceitando && QByteArray(aceitando) == "false")
            falha = "A impressora " + nome + " não está aceitando impressões.";
    }
    cupsFreeDests(n, destinos);
    if (motivo) *motivo = falha;
    return falha.isEmpty();
}

bool imprimirDadosImpressora(const QString& impressora, const QByteArray& dados, const QString& titulo, QString* erro, int* numero)
{
    if (numero) *numero = 0;
    if (impressora.trimmed().isEmpty()) return falhar(erro, QStringLiteral("Nenhuma impressora escolhida."));
    QString motivo;
    if (!impressoraDisponivel(impressora, &motivo)) return falhar(erro, motivo);
    const QByteArray fila = impressora.toUtf8();
    const QByteArray nome = (titulo.isEmpty() ? QStringLiteral("Quorvel") : titulo).toUtf8();
    const int trabalho = cupsCreateJob(CUPS_HTTP_DEFAULT, fila.constData(), nome.constData(), 0, nullptr);
    if (trabalho <= 0)
        return falhar(erro, "A impressora " + impressora + " recusou a impressão: " + erroCups());
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, fila.constData(), trabalho, nome.constData(), CUPS_FORMAT_RAW, 1) !=
            HTTP_STATUS_CONTINUE ||
        cupsWriteRequestData(CUPS_HTTP_DEFAULT, dados.constData(), size_t(dados.size())) != HTTP_STATUS_CONTINUE ||
        cupsFinishDocument(CUPS_HTTP_DEFAULT, fila.constData()) != IPP_STATUS_OK) {
        const QString causa = erroCups();
        cupsCancelJob2(CUPS_HTTP_DEFAULT, fila.constData(), trabalho, 0);
        return falhar(erro, "A impressora " + impressora + " recusou a impressão: " + causa);
    }
    if (numero) *numero = trabalho;
    return true;
}

namespace {
QStringList textosAtributo(ipp_t* resposta, const char* nome)
{
    QStringList r;
    if (ipp_attribute_t* a = ippFindAttribute(resposta, nome, IPP_TAG_ZERO))
        for (int i = 0; i < ippGetCount(a); ++i) r << QString::fromUtf8(ippGetString(a, i, nullptr));
    return r;
}

// The printer's reasons worth telling: "none" and the reports of a queue that works are not.
QStringList motivosImpressora(const QString& impressora)
{
    ipp_t* pedido = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    const QByteArray uri = "ipp://localhost/printers/" + impressora.toUtf8();
    ippAddString(pedido, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.constData());
    static const char* const atributos[] = {"printer-state-reasons", "printer-state-message"};
    ippAddStrings(pedido, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr, atributos);
    ipp_t* resposta = cupsDoRequest(CUPS_HTTP_DEFAULT, pedido, "/");
    QStringList r;
    if (resposta && ippGetStatusCode(resposta) < IPP_STATUS_REDIRECTION_OTHER_SITE) {
        r << textosAtributo(resposta, "printer-state-message");
        for (const QString& m : textosAtributo(resposta, "printer-state-reasons"))
            if (m != QLatin1String("none")) r << m;
    }
    ippDelete(resposta);
    r.removeAll(QString());
    return r;
}
}

SituacaoTrabalhoImpressao situacaoTrabalhoImpressao(const QString& impressora, int trabalho)
{
    SituacaoTrabalhoImpressao s;
    ipp_t* pedido = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    const QByteArray uri = "ipp://localhost/jobs/" + QByteArray::number(trabalho);
    ippAddString(pedido, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.constData());
    static const char* const atributos[] = {"job-state", "job-state-reasons", "job-printer-state-message"};
    ippAddStrings(pedido, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3, nullptr, atributos);
    ipp_t* resposta = cupsDoRequest(CUPS_HTTP_DEFAULT, pedido, "/jobs/");
    const int status = resposta ? ippGetStatusCode(resposta) : IPP_STATUS_ERROR_SERVICE_UNAVAILABLE;
    int estado = 0;
    QStringList motivos;
    if (status < IPP_STATUS_REDIRECTION_OTHER_SITE) {
        if (ipp_attribute_t* a = ippFindAttribute(resposta, "job-state", IPP_TAG_ENUM)) estado = ippGetInteger(a, 0);
        motivos << textosAtributo(resposta, "job-printer-state-message");
        for (const QString& m : textosAtributo(resposta, "job-state-reasons"))
            if (m != QLatin1String("none") && m != QLatin1String("job-printing") && m != QLatin1String("job-queued")) motivos << m;
    }
    ippDelete(resposta);
    if (status == IPP_STATUS_ERROR_NOT_FOUND || estado == IPP_JSTATE_COMPLETED) {
        s.estado = SituacaoTrabalhoImpressao::Impresso;
        return s;
    }
    if (estado == IPP_JSTATE_CANCELED || estado == IPP_JSTATE_ABORTED) s.estado = SituacaoTrabalhoImpressao::Desistiu;
    if (status >= IPP_STATUS_REDIRECTION_OTHER_SITE) motivos << QStringLiteral("o servidor de impressão não respondeu");
    else motivos << motivosImpressora(impressora);
    motivos.removeAll(QString());
    motivos.removeDuplicates();
    s.motivo = "A impressora " + impressora + " ainda não imprimiu o pedido"
               + (motivos.isEmpty() ? QString() : " (" + motivos.join(QStringLiteral("; ")) + ")");
    return s;
}

QStringList listarFilasImpressao()
{
    QStringList r;
    cups_dest_t* destinos = nullptr;
    const int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &destinos);
    for (int i = 0; i < n; ++i)
        if (!destinos[i].instance) r << QString::fromUtf8(destinos[i].name);
    cupsFreeDests(n, destinos);
    return r;
}
