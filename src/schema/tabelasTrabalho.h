#pragma once
#include <QString>

// The tables of the SQLite work files beside the program (a cart being typed, a split bill, the
// ingredients of the price on screen, the PIX codes of a booklet). They hold a screen's state for
// a while and are made again when it starts, so they have no column passes: each is created
// whole by the statement here, the one place that names their columns.
enum class TabelaTrabalho {
    ItensVendaRapida,       // "tempcomerciositens": the quick sale's cart
    ItensDivisaoDisponiveis, // "itensdivisaodisponiveis": the lines of a bill still to split
    ItensDivisao,           // "itensdivisao": the lines of the part being paid
    InsumosPreco,           // "insumostemp": the ingredients of the price being typed
    CodigosPix,             // "codigopix": a booklet's PIX codes for its report
};

// CREATE TABLE IF NOT EXISTS for the table.
QString comandoCriarTabelaTrabalho(TabelaTrabalho t);
// Its name.
QString nomeTabelaTrabalho(TabelaTrabalho t);
