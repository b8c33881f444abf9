#pragma once
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <array>

// The products-with-complements wizard: for one product category, products with their
// prices, up to three groups of complements with their options and prices, and complements
// offered for the whole category, all given as lines "NAME;PRICE". Every product offers each
// group that has a name. Ids are derived from the category and the names (lower-case MD5), so
// a second run with the same lines rewrites the rows of the first. A run is one transaction.

// A line split into name and price text: tab, "|" and "R$" count as the separator ";"; the
// name loses "*" and quotes, upper case, trimmed; the price text is trimmed.
struct LinhaAssistente
{
    QString nome;
    QString preco;
};
LinhaAssistente separarLinhaAssistente(const QString& linha);
// Part 0 (name) or 1 (price text) of the line.
QString separarNomeProduto(const QString& linha, int parte);

struct GrupoComplementos
{
    QString nome; // as typed
    int minimo = 0;
    int maximo = 0;
    bool diversos = false;
    QStringList linhas;
};

struct EntradaComplementos
{
    QString categoriaId;
    QString categoriaNome;
    QString empresaId;
    QStringList produtos;
    std::array<GrupoComplementos, 3> grupos;
    QStringList gerais; // complements of the whole category
};

// Why a run cannot start: the message and the list or group name to focus (-1 the product
// list, 0..2 the group's name); empty message: it may start.
struct RecusaComplementos
{
    QString mensagem;
    int campo = -1;
    bool recusada() const { return !mensagem.isEmpty(); }
};
RecusaComplementos validarComplementos(const EntradaComplementos& entrada);

// "Preço: <text> inválido!" for every line whose price does not read (written without a price).
QStringList avisosPrecosComplementos(const EntradaComplementos& entrada);

QString idCategoriaComplementosAssistente(const QString& categoriaId);
QString idGrupoComplementosAssistente(const QString& categoriaId, const QString& nomeGrupo);

struct ResultadoComplementos
{
    bool ok = false;
    QString erro;
    QString recusa; // a right the run lacks, for the user (nothing was written)
    QStringList log;
};
// The run: groups, the complement category, products, the groups' complements and the
// general ones, with their prices and links; nothing is written when any step fails, nor when
// the employee lacks a right of it (a new product or price "Cadastrar Itens", a stored one
// "Editar Itens").
ResultadoComplementos gerarComplementos(const QSqlDatabase& db, const EntradaComplementos& entrada);

// The category's own options for its general complements, written at once. A new minimum
// raises a lower maximum to it; a new maximum lowers a higher minimum to it. The stored
// values come back in minimo and maximo.
bool gravarMinimoCategoria(const QSqlDatabase& db, const QString& categoriaId, int* minimo, int* maximo,
                           QString* erro = nullptr);
bool gravarMaximoCategoria(const QSqlDatabase& db, const QString& categoriaId, int* minimo, int* maximo,
                           QString* erro = nullptr);
bool gravarDiversosCategoria(const QSqlDatabase& db, const QString& categoriaId, bool diversos, QString* erro = nullptr);
