#pragma once
#include <QDateTime>
#include <QString>
#include <QTime>

#include <optional>

// How a stay is charged: the tariff's price times the number of its time units between the
// effective entry and exit, times the guests when the tariff is per person. The count depends
// only on the two moments and the tariff's unit, rounding and daily turnover time, so it is
// computed here without any window or database.

// Length of a tariff unit in hours ("ocupacoestarifas"."tempo").
inline constexpr int kTempoMinuto = 0;
inline constexpr int kTempoHora = 1;
inline constexpr int kTempoDia = 24;
inline constexpr int kTempoSemana = 168;
inline constexpr int kTempoQuinzena = 336;
inline constexpr int kTempoMes = 720;
inline constexpr int kTempoAno = 8640;

// Rounding of the counted units ("arredondamento"); any other value leaves them exact.
inline constexpr int kArredondarParaBaixo = -1;
inline constexpr int kArredondarExato = 0;
inline constexpr int kArredondarParaCima = 1;
inline constexpr int kArredondarMaisProximo = 2;

// "porpessoa": one charge per room, or one per guest.
inline constexpr int kCobrancaPorComodo = 0;
inline constexpr int kCobrancaPorPessoa = 1;

// The units between two moments, with their fractions; the order of the moments does not
// matter. Months are whole months of 30.4375 days.
struct ContagemOcupacao
{
    double minutos = 0;
    double horas = 0;
    double dias = 0;
    double semanas = 0;
    double quinzenas = 0;
    double meses = 0;
    double anos = 0;
};
ContagemOcupacao contarOcupacao(const QDateTime& entrada, const QDateTime& saida);

// Down, up, to the nearest (a half to the even neighbour), or unchanged.
double arredondarOcupacao(double valor, int arredondamento);

// The tariff values the count needs.
struct RegraTarifa
{
    int tempo = kTempoMinuto;
    int arredondamento = kArredondarExato;
    QString vencimento; // daily turnover time, "12:00"
};

// The tariff units charged for a stay; nullopt for a unit the count does not know (the stored
// quantity then stays). By the day: at least one day, and one more when the guest left after
// the turnover time, hours and minutes compared (leaving at 12:59 with turnover 12:30 counts
// the day); an unreadable turnover time adds no day. Fortnights are rounded like every other
// unit.
std::optional<double> quantidadeOcupacao(const QDateTime& entrada, const QDateTime& saida, const RegraTarifa& tarifa);

// The lodging amount: price × quantity × guests (one person without guests, or for a tariff
// per room), rounded to the cent once.
double valorHospedagem(double valorTarifa, double quantidade, int porPessoa, int hospedes);

// The time of day of a moment, without its milliseconds.
QTime extrairHora(const QDateTime& valor);

// The money boxes of an occupation. hospedagem is the lodging amount computed now; totalVenda
// the stored total of the occupation's sale (nullopt: no sale yet) and linhaHospedagem the
// amount its lodging line holds in it (0 without a line); recebido the net of the settling
// entries. The consumption is what the sale holds besides its lodging line, so what is left
// to receive counts the lodging even before its sale exists.
struct ResumoOcupacao
{
    double hospedagem = 0;
    double consumo = 0;
    double total = 0;
    double recebido = 0;
    double faltaReceber = 0;
};
ResumoOcupacao resumirOcupacao(double hospedagem, std::optional<double> totalVenda, double linhaHospedagem,
                               double recebido);
