#pragma once
#include "core/data/filtroSQL.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>

// The ranking of the priced items sold in a period by quantity, with purchase and sale totals,
// gross profit and current prices. Only finalised sales of the selected company count, and
// only their active lines other than ingredient consumption; lines without price, item,
// category or document are left out.

struct FiltroItensMaisNegociados
{
    QDate inicio;
    QDate fim;
    int limite = 0; // rows kept (10, 20, 50, 100); 0: all
    QString empresaId; // empty: every company
    QString imovelid, pessoaid, funcionarioid;
    // Read the sales summary kept by the database instead of every line of the period
    // (resumoVendasDisponivel says whether it can be); the property, person and employee
    // filters always read the lines.
    bool usarResumo = false;
};

// precoid, categorianome, itemnome, itembarras, fabricante, preconome, quantidade (the largest
// single line), quantidadevendida, compratotal, vendatotal, lucro, compraatual, vendaatual;
// the most sold first.
ConsultaSQL consultaItensMaisNegociados(const FiltroItensMaisNegociados& f);

// Whether the ranking can read the sales summary; when it can, the rows written since the last
// compaction are folded in first. A compaction that fails (another workstation compacting at
// the same time) leaves them pending, and the ranking reads pending rows all the same.
bool prepararResumoMaisNegociados(QSqlDatabase db);

// The limit of each "Limite" choice: 0 "Todos", then 10, 20, 50, 100.
int limiteItensMaisNegociados(int escolha);
// The chart's title for that choice: "Top Itens Mais Vendidos", "Top 10 Itens Mais Vendidos" ...
QString tituloGraficoMaisNegociados(int escolha);

// The search over the loaded rows, case ignored: rows without an item name never show;
// the category contains categoria, the name or barcode contains pesquisa, the manufacturer
// contains fabricante (blank texts add nothing).
bool passaPesquisaMaisNegociados(const QString& categorianome, const QString& itemnome, const QString& itembarras,
                                 const QString& fabricanteLinha, const QString& categoria, const QString& pesquisa,
                                 const QString& fabricante);

// The totals under the printed rows.
QString rodapeItensMaisNegociados(double quantidade, double compra, double venda, double lucro);
