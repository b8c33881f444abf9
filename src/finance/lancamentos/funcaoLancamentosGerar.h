#pragma once
#include "core/data/filtroSQL.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// An instalment series: one amount turned into one entry per instalment, due dates spaced by
// a cycle, all sharing one series id (origemid) from which the payment booklets print.
//
// The instalments add up to the total: the amount is split in cents and the cents left over
// go to the first instalment (100,00 in 3 is 33,34 + 33,33 + 33,33). A series is written in
// one transaction, whole or not at all; cancelling it marks its rows removed (status -1,
// stamped for upload), so the removal reaches the other PCs and the cloud.

// The cycles in the window's order.
enum class CicloPagamento { Nenhum = -1, Anual, Semestral, Trimestral, Bimestral, Mensal, Quinzenal, Semanal, Personalizado };
// "Anual", "Semestral", ... "Personalizado".
const QStringList& nomesCiclosPagamento();

// Due date of instalment number n (1 is due on primeiro, also when a series starts at a later
// number). Months keep the day and fall back to the month's last day; "Quinzenal" is 14 days.
QDate vencimentoParcela(const QDate& primeiro, CicloPagamento ciclo, int numero);

// The value one instalment shows: total / quantidade rounded to the cent (0 for no instalment).
double valorParcela(double total, int quantidade);
// The quantidade values that add up to total exactly; the first takes the cents left over.
QList<double> valoresParcelas(double total, int quantidade);

struct SerieParcelas
{
    int operacao = 0; // 2 receber, -2 pagar, 1 crédito, -1 débito; 0 none chosen
    QString empresaid; // the company selected when the series is made
    QString origemid, caixaid, pessoaid, funcionarioid;
    QString comercioid, contratoid, projetoid, osid, itemid, animalid;
    QString categoria, formadepagamento, documento, descricao;
    QDateTime emissao; // invalid or today: now, the database server's time when the series is written
    QDate primeiroVencimento;
    CicloPagamento ciclo = CicloPagamento::Nenhum;
    int primeiraParcela = 1;
    int ultimaParcela = 0;
    double total = 0;
    double comissaoPercentual = 0;

    int quantidade() const { return ultimaParcela - primeiraParcela + 1; }
};

// The generation's checks in the window's order; each failure names the box to focus.
enum class CampoSerie { Nenhum, Operacao, Ciclo, Quantidade, Categoria, FormaPagamento, Total, Descricao, Comissao };
struct FalhaSerie
{
    CampoSerie campo = CampoSerie::Nenhum;
    QString mensagem;
    explicit operator bool() const { return campo != CampoSerie::Nenhum; }
};
FalhaSerie validarSerie(const SerieParcelas& s);

// The rows of the series, in instalment order (ids new; "parcela" as "3/12").
QList<QVariantMap> montarParcelas(const SerieParcelas& s);

// Checks and writes every instalment in one transaction through the entry writer (each checked
// as any entry is, its register taken and required open); each keeps its own due date, whatever
// the operation. Made now (emissao invalid, or a time of today, by the station's calendar or the
// server's), the series takes the server's time after its register, as a payment does
// (EmissaoLancamento::Agora); only another day is stored as given. The new ids in ids. False with the
// reason in erro; nothing written then.
bool gerarParcelas(const SerieParcelas& s, QStringList* ids, QString* erro = nullptr);

// Marks the rows removed, stamped, in one transaction. False with the reason in erro; none
// changed then.
bool cancelarParcelas(const QStringList& ids, QString* erro = nullptr);

// The active entries of a series, in instalment order (due date, then issue).
ConsultaSQL consultaParcelasSerie(const QString& origemid);
