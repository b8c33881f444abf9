#pragma once
#include "sales/documento/funcaoComercioTotais.h"

#include <QSqlDatabase>
#include <QString>

#include <optional>

// The automatic service fee of the selected company and its cover charge: three company
// settings ("configuracoes") that the session mirrors for the sale totals.
//   comercio_taxaservicotipo    "fixo", "porcentagem", or either with "comandas" appended
//                               (only sales made through an order tab)
//   comercio_taxaservicovalor   the fee as typed (decimal comma)
//   comercio_taxaservicocouvert the cover charge as typed; "0" = none

inline const QString kChaveTaxaServicoTipo = QStringLiteral("comercio_taxaservicotipo");
inline const QString kChaveTaxaServicoValor = QStringLiteral("comercio_taxaservicovalor");
inline const QString kChaveTaxaServicoCouvert = QStringLiteral("comercio_taxaservicocouvert");

struct ConfigTaxaServico
{
    bool fixo = false;     // a fixed amount; otherwise a percentage
    bool comandas = false; // only on order-tab sales
    QString valor;         // the texts as typed and stored
    QString couvert;
};

// The stored type text of the choice: "fixo" / "porcentagem", with "comandas" appended.
QString textoTipoTaxaServico(bool fixo, bool comandas);

// The stored settings. A type that is none of the four leaves fixo and comandas unset
// (nothing): the window keeps its own choice then.
struct TaxaServicoGravada
{
    std::optional<bool> fixo;
    bool comandas = false;
    QString valor;
    QString couvert;
};
TaxaServicoGravada lerTaxaServico();

// A number as the shop types it (decimal comma); nothing when it does not convert.
std::optional<double> numeroTaxaServico(const QString& texto);

// Writes the three settings of the selected company in one transaction and then refreshes
// the session's taxaServicoTipo, taxaServicoValor and taxaServicoCouvert from them, so the
// next recalculation uses them. A fee that does not convert is refused ("Informe um valor
// válido.", nothing written); an empty cover charge is stored as "0"; a cover charge that does
// not convert is stored as typed and counts as 0. In the same transaction every open sale of
// the company whose stored fee followed the old rule (taxaSegueRegra) has its totals stored by
// the new one, so the grids, the tab views and the payments read one figure at once; a fee typed
// by hand stays. False when nothing was written (the user was told; a sale held by another
// station past the wait is named, mensagemTaxaNaoAlterada).
bool gravarTaxaServico(const ConfigTaxaServico& c);
// What the user is told when the fee is not changed because another station holds that open
// sale (its tab number, or the sale's short number when it has none).
QString mensagemTaxaNaoAlterada(int comanda, const QString& vendaId);

// The selected company's three settings as they stand now, read on db in one statement (a
// server reads them where it stores a sale's totals, not once at its start). A fee or cover
// that does not convert counts as 0. False with erro on a database error.
bool lerRegraTaxaServico(const QSqlDatabase& db, RegraTaxaServico* regra, QString* erro = nullptr);
// That read for a caller that joins it to a read of its own in one statement: its text (each
// row "chave", "valor"), its values, and each of its rows taken into the rule.
QString consultaRegraTaxaServico();
QVariantList valoresRegraTaxaServico();
void lerLinhaRegraTaxaServico(const QString& chave, const QString& valor, RegraTaxaServico* regra);
