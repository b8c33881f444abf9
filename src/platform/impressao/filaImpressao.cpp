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

bool imprimirDadosImpressora(const QString& impressora, const QByteArray& dados, const QString& titulo, QString* erro)
{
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
    return true;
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
