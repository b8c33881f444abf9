#pragma once
#include "core/data/filtroSQL.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include <optional>

class ModeloConsulta;

// The stock position of one property: every listed price with its balance there, filtered in
// memory. A price is listed when its item and price are active, its item's category is active
// and it has an active movement at the property. Its balance is its last count there plus the
// entries and minus the exits at the property since it (any company), with the rule of
// funcaoMovimentarEstoque for two counts at the same instant; a price never counted there
// counts from zero at the item record's start (inicioSemContagem).

// The "Tipo" choice: every item, or the items of one kind ("itens"."tipo" 0, 1, 3).
enum class TipoItemEstoque { Todos, Produtos, Complementos, Insumos };

// The list of the property: precoid, itemid, itemnome, controlarestoque, preconome,
// precobarras, itembarras, venda, compra, minestoque, categorianome, situacao ("CONTROLADO"
// or "SEM CONTROLE"), totalestoque, totalvenda, totalcompra; ordered by item and price name.
// A non-empty company keeps its items and the shared ones.
ConsultaSQL consultaPosicaoEstoque(const QString& imovelid, TipoItemEstoque tipo, const QString& empresaId);

// What the "Situação" column shows of a row.
enum class SituacaoEstoque { Normal, Baixo, Zerado, SemControle };
SituacaoEstoque situacaoEstoque(const QVariant& controlarestoque, double totalestoque, double minestoque);
QString textoSituacaoEstoque(SituacaoEstoque s); // "NORMAL", "BAIXO", "ZERADO", "SEM CONTROLE"

// The "Situação do Estoque" filter.
enum class FiltroSituacaoEstoque { Todos, Baixo, Zerado, Normal };

struct FiltroPosicaoEstoque
{
    FiltroSituacaoEstoque situacao = FiltroSituacaoEstoque::Todos;
    QString barras;    // the item's or the price's barcode equals it
    QString nomeItem;  // the texts below: contained, case-insensitive
    QString categoria;
    QString nomePreco;
    std::optional<double> quantidadeMinima; // balance at least
    std::optional<double> quantidadeMaxima; // balance at most
};

// One listed row as the filter sees it.
struct LinhaPosicaoEstoque
{
    QVariant controlarestoque;
    double totalestoque = 0;
    double minestoque = 0;
    QString itembarras, precobarras, itemnome, categorianome, preconome;
};
LinhaPosicaoEstoque linhaPosicaoEstoque(const ModeloConsulta& modelo, int linha);

bool passaFiltroPosicao(const LinhaPosicaoEstoque& l, const FiltroPosicaoEstoque& f);

// Reads a number box of the filters. An empty text is no limit; a text that is not a number
// answers false with the message for the user in erro (the box's caption in it).
bool lerLimiteQuantidade(const QString& texto, const QString& campo, std::optional<double>* limite, QString* erro);

// The optimisation of the listed rows: a fresh count equal to each balance at the property,
// all in one transaction, with the right "Alterar Estoque" of the logged employee: without it
// nothing is written, false with the refusal in erro and *recusada set. False with erro when
// any fails (then none is written).
bool otimizarSaldos(const QList<QPair<QString, double>>& saldos, const QString& imovelid, QString* erro = nullptr,
                    bool* recusada = nullptr);
