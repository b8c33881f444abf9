#pragma once
#include "core/data/filtroSQL.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

// The balance sheet of the entries list's current filter: the entries summed per category (or
// per payment form) and operation, and the totals of credits, debits, their difference,
// receivables and payables. It takes the list's conditions as they are, company included.

// Per group: categoria (the category, or the payment form under that name), operacaonome,
// valor and comissao (sums).
ConsultaSQL consultaBalanco(const FiltroSQL& condicoes, bool porFormaPagamento);

struct TotaisBalanco
{
    double credito = 0, debito = 0, receber = 0, pagar = 0;
    double diferenca() const;
};
// The totals of the rows (operacaonome and valor of each).
TotaisBalanco somarBalanco(const QList<QPair<QString, double>>& linhas);
// "Crédito: R$ 150,00", "Débito: ...", "Diferença: ...", "Contas a Receber: ...",
// "Contas a Pagar: ...", in that order.
QStringList textosTotaisBalanco(const TotaisBalanco& t);

// The monthly gross-revenue report of an individual micro-entrepreneur: the header the
// entries list fills from the selected company, the ten amounts the user types.
struct CabecalhoMEI
{
    QString cnpj, razao, periodo, localdata;
};
// From the company's row and its address's municipality, what they lack from the issuer
// register: the document masked, the name, the period ("dezembro/2026") and the place and date
// ("SÃO PAULO, 17 de dezembro de 2026").
// False with the database's text in erro (the header then holds the dates only).
bool cabecalhoMEI(const QString& empresaId, const QDate& hoje, CabecalhoMEI* cabecalho, QString* erro = nullptr);
