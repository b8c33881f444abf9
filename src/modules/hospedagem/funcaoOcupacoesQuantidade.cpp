/*
 * Turns the two moments of a stay and its tariff into a quantity and the amounts charged.
 * contarOcupacao measures the stay, quantidadeOcupacao takes the tariff's unit and rounds it,
 * valorHospedagem turns that into money, and resumirOcupacao sets it beside the sale and the
 * receipts. No state is kept between calls.
 */
#include "modules/hospedagem/funcaoOcupacoesQuantidade.h"

#include "core/text/formato/funcaoMoeda.h"
#include "core/text/funcaoSoNumeros.h"

#include <cmath>

namespace {
constexpr qint64 kMsMinuto = 60000;
// A month is a twelfth of the mean year of the calendar.
const qint64 kMsMes = std::llround(30.4375 * 86400000.0);

// The turnover time as hhmm; nullopt when it cannot be read.
std::optional<int> horaVirada(const QString& vencimento)
{
    const QString texto = vencimento.trimmed();
    for (const char* formato : {"H:mm", "HH:mm", "HH:mm:ss", "H:mm:ss"}) {
        const QTime t = QTime::fromString(texto, QString::fromLatin1(formato));
        if (t.isValid()) return t.hour() * 100 + t.minute();
    }
    // Text in none of those formats is judged by its digits: "930" is read as 9:30, while "2460"
    // is refused for hour 24 and "1275" for minute 75.
    const QString digitos = soNumeros(texto);
    if (digitos.isEmpty() || digitos.size() > 4) return std::nullopt;
    bool ok = false;
    const int n = digitos.toInt(&ok);
    if (!ok) return std::nullopt;
    // "12" is an hour; "1230" an hour and its minutes.
    const int hhmm = digitos.size() <= 2 ? n * 100 : n;
    if (hhmm / 100 > 23 || hhmm % 100 > 59) return std::nullopt;
    return hhmm;
}
}

ContagemOcupacao contarOcupacao(const QDateTime& entrada, const QDateTime& saida)
{
    const qint64 ms = std::llabs(entrada.msecsTo(saida));
    ContagemOcupacao c;
    // Whole minutes are the base up to fortnights: 90 min 59 s gives 90 minutes and 1.5 hours.
    // Months are divided from the milliseconds, so 45 days give 1 month and 1/12 of a year.
    c.minutos = static_cast<double>(ms / kMsMinuto);
    c.horas = c.minutos / 60.0;
    c.dias = c.horas / 24.0;
    c.semanas = c.dias / 7.0;
    c.quinzenas = c.dias / 14.0;
    c.meses = static_cast<double>(ms / kMsMes);
    c.anos = c.meses / 12.0;
    return c;
}

double arredondarOcupacao(double valor, int arredondamento)
{
    switch (arredondamento) {
    case kArredondarParaBaixo: return std::floor(valor);
    case kArredondarParaCima: return std::ceil(valor);
    case kArredondarMaisProximo: {
        const double baixo = std::floor(valor);
        const double resto = valor - baixo;
        if (resto > 0.5) return baixo + 1;
        if (resto < 0.5) return baixo;
        // An exact half goes to the even side: 2.5 gives 2, 3.5 gives 4.
        return std::fmod(baixo, 2.0) == 0 ? baixo : baixo + 1;
    }
    default: return valor;
    }
}

std::optional<double> quantidadeOcupacao(const QDateTime& entrada, const QDateTime& saida, const RegraTarifa& tarifa)
{
    const ContagemOcupacao c = contarOcupacao(entrada, saida);
    const auto arredondar = [&tarifa](double v) { return arredondarOcupacao(v, tarifa.arredondamento); };
    switch (tarifa.tempo) {
    case kTempoMinuto: return arredondar(c.minutos);
    case kTempoHora: return arredondar(c.horas);
    case kTempoSemana: return arredondar(c.semanas);
    case kTempoQuinzena: return arredondar(c.quinzenas);
    case kTempoMes: return arredondar(c.meses);
    case kTempoAno: return arredondar(c.anos);
    case kTempoDia: {
        double dias = arredondar(c.dias);
        // A stay is charged at least one day, whatever its length.
        if (dias == 0) dias = 1;
        // The extra day comes after rounding. Day 1 at 14:00 to day 3 at 12:31 is about 1.94 days;
        // rounded down it is 1, and with turnover 12:30 the test 1231 > 1230 makes it 2.
        const std::optional<int> virada = horaVirada(tarifa.vencimento);
        const QTime hora = saida.time();
        if (virada && hora.hour() * 100 + hora.minute() > *virada) dias += 1;
        return dias;
    }
    default: return std::nullopt;
    }
}

double valorHospedagem(double valorTarifa, double quantidade, int porPessoa, int hospedes)
{
    const int pessoas = porPessoa == kCobrancaPorPessoa && hospedes > 0 ? hospedes : 1;
    // Rounded after the whole product: 33.33 × 0.5 × 2 gives 33.33, while rounding each guest's
    // 16.665 first could give 33.34.
    return arredondarDinheiro(valorTarifa * quantidade * pessoas);
}

QTime extrairHora(const QDateTime& valor)
{
    const QTime t = valor.time();
    return QTime(t.hour(), t.minute(), t.second(), 0);
}

ResumoOcupacao resumirOcupacao(double hospedagem, std::optional<double> totalVenda, double linhaHospedagem,
                               double recebido)
{
    ResumoOcupacao r;
    r.hospedagem = hospedagem;
    // A sale of 350 with a lodging line of 300 leaves 50; with lodging now at 320 the total is
    // 370, and 100 received leaves 270. A line above the sale's total counts as 0 consumption.
    if (totalVenda) r.consumo = std::max(arredondarDinheiro(*totalVenda - linhaHospedagem), 0.0);
    r.total = arredondarDinheiro(r.hospedagem + r.consumo);
    r.recebido = arredondarDinheiro(recebido);
    r.faltaReceber = arredondarDinheiro(r.total - r.recebido);
    return r;
}
