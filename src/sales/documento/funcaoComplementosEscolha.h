#pragma once
#include "sales/documento/funcaoComercioPreco.h"

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>

// The complements offered with a product price, as groups to choose from: every active
// category that holds an active link for the price or for the product's category, ordered by
// kind, then order. Each group has its options (its linked complement prices, by item name), a
// minimum and a maximum of choices and a way of choosing. The counts chosen, one per option,
// become the complement lines of the sale line.

enum class ModoGrupoComplemento {
    Radio,      // minimo 1 and maximo 1: one of the options
    Quantidade, // diversos: a number of each, 0 to 99
    Marcar,     // any of the options, once each
};

inline constexpr int kQuantidadeMaximaOpcao = 99;

struct OpcaoComplemento
{
    QString itemid;
    bool controlarEntrega = false;
    QString itemnome;
    QString precoid;
    QString preconome;
    double compra = 0;
    double venda = 0;
    double preconovo = 0; // above 0 replaces the price; below 0 free
    QString nomenovo;     // replaces the item's name when not blank
    double quantidade = 1; // units of the complement per choice

    double preco() const;
    QString descricao() const;
    // The option's caption: "2x " for a quantity above 1, its description and, when it costs
    // something, " (R$ ...)" for the quantity at its price.
    QString texto() const;
};

struct GrupoComplemento
{
    QString id, nome, descricao;
    int tipo = 0, ordem = 0, minimo = 0, maximo = 0, diversos = 0;
    QList<OpcaoComplemento> opcoes;

    ModoGrupoComplemento modo() const;
    // The panel's caption: the description when there is one, else the name; the product's
    // own category is "Complementos".
    QString titulo(const QString& categoriaItem) const;
    bool obrigatorio() const { return minimo > 0 && !opcoes.isEmpty(); }
};

// The groups of the price, read on db (inside a writer's transaction); false with erro on a
// database error (what was read stays).
bool carregarGruposComplementos(const QSqlDatabase& db, const QString& precoId, QList<GrupoComplemento>* grupos,
                                QString* erro = nullptr);
// The groups of each of several prices, read on db as the one price's are, in two statements
// for them all; every price named gets its list (empty: none), and must name a row of the
// prices (a missing one reads as having no groups).
bool carregarGruposComplementosPrecos(const QSqlDatabase& db, const QStringList& precoIds, QHash<QString, QList<GrupoComplemento>>* grupos,
                                      QString* erro = nullptr);
// The same read on this thread's main connection through its statements kept prepared (the
// line dialog's confirmation at the counter: no prepare nor transaction of its own).
bool carregarGruposComplementos(const QString& precoId, QList<GrupoComplemento>* grupos, QString* erro = nullptr);

// Counts chosen: one list per group, one count per option.
using EscolhasComplementos = QList<QList<int>>;

bool complementosObrigatorios(const QList<GrupoComplemento>& grupos);
int totalEscolhidoGrupo(const EscolhasComplementos& escolhas, int grupo);
// Whether the group's count is above its maximum (a maximum of 0 is no limit).
bool excedeMaximo(const GrupoComplemento& grupo, int total);
QString mensagemMaximo(const GrupoComplemento& grupo);
// The first group (in order) below its minimum; -1 when every group passes.
int grupoAbaixoDoMinimo(const QList<GrupoComplemento>& grupos, const EscolhasComplementos& escolhas);
QString mensagemMinimo(const GrupoComplemento& grupo, const QString& categoriaItem);

// What the complement chooser says of these counts, as it says it: the first group above its
// maximum, then the first below its minimum; empty when they pass. categoriaItem: the
// product's category (its group is titled "Complementos").
QString recusaEscolhasComplementos(const QList<GrupoComplemento>& grupos, const EscolhasComplementos& escolhas,
                                   const QString& categoriaItem);

// The choices of an order from a phone: each complement price posted counts one unit of the
// option that offers it (the first group offering it). False with the index in precos of the
// first price no group offers.
bool contarEscolhasComplementos(const QList<GrupoComplemento>& grupos, const QStringList& precos, EscolhasComplementos* escolhas,
                                qsizetype* desconhecido = nullptr);

// The product's category of a price, read on db (for the groups' titles); empty when missing.
QString categoriaDoPreco(const QSqlDatabase& db, const QString& precoId);

// The complement lines of the choices, group by group and option by option, for a main line
// of quantidadePrincipal units.
QList<ComplementoLinha> complementosEscolhidos(const QList<GrupoComplemento>& grupos, const EscolhasComplementos& escolhas,
                                               double quantidadePrincipal);
