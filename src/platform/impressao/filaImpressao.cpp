/*
 * Talks to CUPS directly to send raw bytes to a queue and to find out later what became of the
 * job. Sending checks the queue first, then creates a job, streams one document into it and hands
 * back the job number; that number, or one found again by title, is what the status query takes.
 * CUPS and IPP reports pass through one translation step that turns them into Portuguese or drops
 * them, so an empty string means nothing worth telling. Nothing is cached: each call asks the
 * print server anew.
 */
#include "platform/impressao/filaImpressao.h"
#include "platform/identidadeEstacao.h"

#include <QHostInfo>
#include <QRegularExpression>

#include <cups/cups.h>

namespace {
// Printer states as the print system reports them.
constexpr int kEstadoParada = 5;

// CUPS keeps only the last error, so this must be read before another CUPS call replaces it.
QString erroCups() { return QString::fromUtf8(cupsLastErrorString()); }

// Returns false so that a caller can fill erro and leave in one statement; erro may be null.
bool falhar(QString* erro, const QString& m)
{
    if (erro) *erro = m;
    return false;
}
}

// Looks the name up among the print server's destinations and judges the queue by its reported
// options. motivo, when given, is written in both outcomes and is empty on success, so an old
// reason does not survive.
bool impressoraDisponivel(const QString& nome, QString* motivo)
{
    cups_dest_t* destinos = nullptr;
    const int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &destinos);
    cups_dest_t* d = cupsGetDest(nome.toUtf8().constData(), nullptr, n, destinos);
    QString falha;
    if (!d) {
        falha = "A impressora " + nome + " não foi encontrada.";
    } else {
        // Either option may be absent. A missing one is no ground for refusal: only a state of 5
        // or an explicit "false" makes the queue unavailable.
        const char* estado = cupsGetOption("printer-state", d->num_options, d->options);
        const char* aceitando = cupsGetOption("printer-is-accepting-jobs", d->num_options, d->options);
        if (estado && QByteArray(estado).toInt() == kEstadoParada)
            falha = "A impressora " + nome + " está parada.";
        else if (aceitando && QByteArray(aceitando) == "false")
            falha = "A impressora " + nome + " não está aceitando impressões.";
    }
    // d points into this array, so the options had to be read before it is freed.
    cupsFreeDests(n, destinos);
    if (motivo) *motivo = falha;
    return falha.isEmpty();
}

// Goes through create, start, write and finish, in that order; the job counts as taken only when
// all four succeed. The number is zeroed on entry and set at the very end, so a caller sees 0
// after any failure.
bool imprimirDadosImpressora(const QString& impressora, const QByteArray& dados, const QString& titulo, QString* erro, int* numero)
{
    if (numero) *numero = 0;
    if (impressora.trimmed().isEmpty()) return falhar(erro, QStringLiteral("Nenhuma impressora escolhida."));
    QString motivo;
    if (!impressoraDisponivel(impressora, &motivo)) return falhar(erro, motivo);
    const QByteArray fila = impressora.toUtf8();
    const QByteArray nome = (titulo.isEmpty() ? QStringLiteral("Quorvel") : titulo).toUtf8();
    // The queue can still refuse here, after the check above passed; CUPS then gives no positive
    // job number.
    const int trabalho = cupsCreateJob(CUPS_HTTP_DEFAULT, fila.constData(), nome.constData(), 0, nullptr);
    if (trabalho <= 0)
        return falhar(erro, "A impressora " + impressora + " recusou a impressão: " + erroCups());
    // The raw format makes CUPS pass the bytes on without filtering them, which printer commands
    // need. The last argument, 1, marks this as the job's only document. The conditions stop at
    // the first failing step, so nothing is written to a document that did not start.
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, fila.constData(), trabalho, nome.constData(), CUPS_FORMAT_RAW, 1) !=
            HTTP_STATUS_CONTINUE ||
        cupsWriteRequestData(CUPS_HTTP_DEFAULT, dados.constData(), size_t(dados.size())) != HTTP_STATUS_CONTINUE ||
        cupsFinishDocument(CUPS_HTTP_DEFAULT, fila.constData()) != IPP_STATUS_OK) {
        // Copied before cancelling, because the cancel request sets its own last error and would
        // hide the real cause.
        const QString causa = erroCups();
        // The job already exists on the server by now; without the cancel it would stay in the
        // queue with a missing or partial document.
        cupsCancelJob2(CUPS_HTTP_DEFAULT, fila.constData(), trabalho, 0);
        return falhar(erro, "A impressora " + impressora + " recusou a impressão: " + causa);
    }
    if (numero) *numero = trabalho;
    return true;
}

namespace {
// All the values of one attribute as text. IPP_TAG_ZERO accepts any value type, since the messages
// are text and the reasons are keywords; an absent attribute gives an empty list.
QStringList textosAtributo(ipp_t* resposta, const char* nome)
{
    QStringList r;
    if (ipp_attribute_t* a = ippFindAttribute(resposta, nome, IPP_TAG_ZERO))
        for (int i = 0; i < ippGetCount(a); ++i) r << QString::fromUtf8(ippGetString(a, i, nullptr));
    return r;
}

// The printer's reasons worth telling, in Portuguese: "none" and the reports of a queue that
// works are not.
QStringList motivosImpressora(const QString& impressora)
{
    ipp_t* pedido = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    const QByteArray uri = "ipp://localhost/printers/" + impressora.toUtf8();
    ippAddString(pedido, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.constData());
    static const char* const atributos[] = {"printer-state-reasons", "printer-state-message"};
    ippAddStrings(pedido, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr, atributos);
    // cupsDoRequest frees the request itself, so only the answer is deleted below. The answer can
    // be null, which ippDelete accepts.
    ipp_t* resposta = cupsDoRequest(CUPS_HTTP_DEFAULT, pedido, "/");
    QStringList r;
    // IPP success codes all lie below the redirection range, so this takes every kind of success
    // and leaves out redirections and errors.
    if (resposta && ippGetStatusCode(resposta) < IPP_STATUS_REDIRECTION_OTHER_SITE) {
        for (const QString& m : textosAtributo(resposta, "printer-state-message")) r << motivoImpressaoEmPortugues(m);
        for (const QString& m : textosAtributo(resposta, "printer-state-reasons")) r << motivoImpressaoEmPortugues(m);
    }
    ippDelete(resposta);
    r.removeAll(QString());
    return r;
}
}

// Tries the text as a state keyword first, which must match whole, and then as a message, where a
// fragment is enough. For example "media-empty-error" loses its suffix and gives "a impressora
// está sem papel", while "media-low-warning" becomes "media-low", matches neither table and gives
// an empty string.
QString motivoImpressaoEmPortugues(const QString& motivo)
{
    QString m = motivo.trimmed();
    // A state keyword may carry its severity: "media-empty-error", "offline-report".
    m.remove(QRegularExpression(QStringLiteral("-(error|warning|report)$")));
    static const struct
    {
        const char* chave;
        const char* texto;
    } palavras[] = {
        {"none", ""},
        {"job-printing", ""},
        {"job-queued", ""},
        {"job-incoming", ""},
        {"job-completed-successfully", ""},
        {"cups-waiting-for-job-completed", ""},
        {"processing-to-stop-point", ""},
        {"connecting-to-device", "tentando conectar à impressora"},
        {"offline", "a impressora está desligada ou fora da rede"},
        {"shutdown", "a impressora está desligada ou fora da rede"},
        {"timed-out", "a impressora não respondeu"},
        {"paused", "a impressora está pausada"},
        {"printer-stopped", "a impressora está parada"},
        {"printer-stopped-partly", "a impressora está parada"},
        {"stopped", "a impressora está parada"},
        {"media-empty", "a impressora está sem papel"},
        {"media-needed", "a impressora está sem papel"},
        {"media-jam", "o papel enroscou na impressora"},
        {"door-open", "a tampa da impressora está aberta"},
        {"cover-open", "a tampa da impressora está aberta"},
        {"toner-empty", "a impressora está sem tinta"},
        {"marker-supply-empty", "a impressora está sem tinta"},
        {"job-hold-until-specified", "a impressão está retida na fila"},
        {"job-canceled-by-user", "a impressão foi cancelada"},
        {"job-canceled-by-operator", "a impressão foi cancelada"},
        {"aborted-by-system", "o servidor de impressão desistiu da impressão"},
        {"document-format-error", "a impressora não aceitou o formato do documento"},
    };
    // An entry with empty text also ends the search here, so a harmless keyword is silenced
    // without reaching the phrases.
    for (const auto& p : palavras)
        if (m.compare(QLatin1String(p.chave), Qt::CaseInsensitive) == 0) return QString::fromUtf8(p.texto);
    // The messages the print system's backends write, in its own language.
    static const struct
    {
        const char* trecho;
        const char* texto;
    } frases[] = {
        {"may not exist or is unavailable", "a impressora não responde (desligada, fora da rede ou inexistente)"},
        {"unable to connect", "não foi possível conectar à impressora"},
        {"unable to locate printer", "a impressora não foi encontrada na rede"},
        {"waiting for printer to become available", "aguardando a impressora ficar disponível"},
        {"connection refused", "a impressora recusou a conexão"},
        {"network host", "a impressora não foi encontrada na rede"},
        {"is busy", "a impressora está ocupada"},
        {"out of paper", "a impressora está sem papel"},
        {"paused", "a impressora está pausada"},
        {"stopped", "a impressora está parada"},
        {"ready to print", ""},
        {"waiting for job to complete", ""},
        {"sending data to printer", ""},
        {"connected to printer", ""},
        {"connecting to printer", "tentando conectar à impressora"},
    };
    // The first fragment found wins, so the order of the table matters: the causes stand before
    // the general "paused" and "stopped". A message holding both "connection refused" and
    // "stopped" is told as the refused connection.
    for (const auto& f : frases)
        if (m.contains(QLatin1String(f.trecho), Qt::CaseInsensitive)) return QString::fromUtf8(f.texto);
    // Any other report of the print system is not shown in a language the shop does not read:
    // the job's state (it waits, or was given up) already says what matters.
    return {};
}

QString sistemaImpressao()
{
    // The installation's own identity, not the host name two PCs of one image share: a process
    // id is only this station's to test.
    return identidadeEstacao() + QLatin1Char('/') + QString::fromUtf8(cupsServer());
}

// Compares the whole title, case included, over the jobs of every user. Titles may repeat, and the
// highest number is taken: with jobs 41 and 57 under one title the result is 57.
int trabalhoPorTitulo(const QString& impressora, const QString& titulo)
{
    cups_job_t* trabalhos = nullptr;
    const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &trabalhos, impressora.toUtf8().constData(), 0, CUPS_WHICHJOBS_ALL);
    int achado = 0;
    for (int i = 0; i < n; ++i)
        if (trabalhos[i].title && QString::fromUtf8(trabalhos[i].title) == titulo) achado = std::max(achado, trabalhos[i].id);
    cupsFreeJobs(n, trabalhos);
    return achado;
}

// Starts from the default state, waiting, and leaves it only on a definite answer, so a print
// server that does not respond leaves the job waiting. motivo stays empty for a printed job and is
// filled for the other two states.
SituacaoTrabalhoImpressao situacaoTrabalhoImpressao(const QString& impressora, int trabalho)
{
    SituacaoTrabalhoImpressao s;
    ipp_t* pedido = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    const QByteArray uri = "ipp://localhost/jobs/" + QByteArray::number(trabalho);
    ippAddString(pedido, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.constData());
    static const char* const atributos[] = {"job-state", "job-state-reasons", "job-printer-state-message"};
    ippAddStrings(pedido, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3, nullptr, atributos);
    ipp_t* resposta = cupsDoRequest(CUPS_HTTP_DEFAULT, pedido, "/jobs/");
    // No answer at all is treated as an unavailable service, so the tests below need only the
    // status. It is copied out because the answer is freed before they run.
    const int status = resposta ? ippGetStatusCode(resposta) : IPP_STATUS_ERROR_SERVICE_UNAVAILABLE;
    // Zero is no IPP job state, so it matches none of the comparisons below when the attribute is
    // missing.
    int estado = 0;
    QStringList motivos;
    if (status < IPP_STATUS_REDIRECTION_OTHER_SITE) {
        if (ipp_attribute_t* a = ippFindAttribute(resposta, "job-state", IPP_TAG_ENUM)) estado = ippGetInteger(a, 0);
        for (const QString& m : textosAtributo(resposta, "job-printer-state-message")) motivos << motivoImpressaoEmPortugues(m);
        for (const QString& m : textosAtributo(resposta, "job-state-reasons")) motivos << motivoImpressaoEmPortugues(m);
    }
    ippDelete(resposta);
    // A job the server no longer knows counts as printed, the same as a completed one.
    if (status == IPP_STATUS_ERROR_NOT_FOUND || estado == IPP_JSTATE_COMPLETED) {
        s.estado = SituacaoTrabalhoImpressao::Impresso;
        return s;
    }
    if (estado == IPP_JSTATE_CANCELED || estado == IPP_JSTATE_ABORTED) s.estado = SituacaoTrabalhoImpressao::Desistiu;
    // The printer is asked for its own reasons only when the server answered the job query.
    if (status >= IPP_STATUS_REDIRECTION_OTHER_SITE) motivos << QStringLiteral("o servidor de impressão não respondeu");
    else motivos << motivosImpressora(impressora);
    motivos.removeAll(QString());
    // The job and its printer often report one cause in different words. "media-empty" from one
    // and an "out of paper" message from the other translate to the same sentence, which is then
    // shown once.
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
