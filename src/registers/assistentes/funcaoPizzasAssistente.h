#pragma once
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The pizza wizard: the pizza menu of one product category described as sizes, and per size
// the flavours with their prices and the crusts ("MASSA") and borders ("BORDA") with their
// extra prices. Generating it writes, for every size and flavour, a product of the category
// with one price per size; per size and kind a complement category and a group of
// complements (minimo 1, maximo 1); per crust or border a complement item with its price and
// its membership of the group; and per flavour price one link that offers the group. Ids are
// derived (lower-case MD5 of their keys), so generating the same menu again rewrites the same
// rows instead of adding new ones. A whole run is one transaction.

inline constexpr int kMaximoTamanhosPizza = 10;
inline const QString kTipoMassa = QStringLiteral("MASSA");
inline const QString kTipoBorda = QStringLiteral("BORDA");

// One list of the wizard: names and, line by line, their prices as typed.
struct ListaPizza
{
    QStringList nomes;
    QStringList precos;
    int linhas() const { return int(nomes.size()); }
};

struct TamanhoPizza
{
    QString nome;
    ListaPizza sabores;
    ListaPizza massas;
    ListaPizza bordas;
};

// The derived ids.
QString idGrupoPizza(const QString& categoriaId, const QString& tamanho, const QString& tipo);
QString idCategoriaComplementosPizza(const QString& categoriaId, const QString& tamanho, const QString& tipo);

// The menu as the database holds it: the sizes (distinct names of the active prices of the
// category's active products, by name, blank names skipped, the first kMaximoTamanhosPizza);
// per size the products with a price of that size, one line per name with its highest price,
// the first "PIZZA DE" and then the first "PIZZA" taken out of the name; and the crusts and
// borders of the size's own groups (the groups this category's wizard wrote for the size).
// consultas collects the statements read, for the wizard's log.
bool carregarPizzasDoBanco(const QSqlDatabase& db, const QString& categoriaId, QList<TamanhoPizza>* tamanhos,
                           QStringList* consultas = nullptr, QString* erro = nullptr);
// The crusts or borders (tipo) of a size, names and prices.
bool carregarComplementosPizza(const QSqlDatabase& db, const QString& categoriaId, const QString& tamanho,
                               const QString& tipo, ListaPizza* lista, QString* erro = nullptr);

struct EntradaPizzas
{
    QString categoriaId;
    QString empresaId;
    QString prefixo = QStringLiteral("PIZZA DE");
    bool controlarEntrega = true;
    QString localId; // empty: none
    QList<TamanhoPizza> tamanhos;
};

// The flavour without the prefix, "PIZZA DE", "PIZZA" and quotes, trimmed, upper case.
QString limparSaborPizza(const QString& sabor, const QString& prefixo);

// The prices of a run, read before anything is written: a flavour price that does not read
// is a warning (the flavour is written without a price); a crust or border price that does
// not read is the error that refuses the whole run.
struct ConferenciaPizzas
{
    QStringList avisos;
    QString erro;
};
ConferenciaPizzas conferirPrecosPizzas(const EntradaPizzas& entrada);

struct ResultadoPizzas
{
    bool ok = false;
    QString erro;
    QString recusa; // a right the run lacks, for the user (nothing was written)
    QStringList log;
};
// Writes the menu in one transaction; a price refused by conferirPrecosPizzas, a right the
// employee lacks (a new product or price "Cadastrar Itens", a stored one "Editar Itens") or any
// database error writes nothing.
ResultadoPizzas gerarPizzas(const QSqlDatabase& db, const EntradaPizzas& entrada);

// The category's half-and-half division, written at once. Ticked: meiominimo 2 and meiomaximo
// at least 2; unticked: both 1.
bool marcarMeioAMeioPizza(const QSqlDatabase& db, const QString& categoriaId, bool dividir, QString* erro = nullptr);
// The two limits as edited; a maximum below the minimum becomes the minimum. The stored
// values come back in minimo and maximo.
bool gravarLimitesMeioAMeio(const QSqlDatabase& db, const QString& categoriaId, int* minimo, int* maximo,
                            QString* erro = nullptr);

// The company's production places offered for the generated items: id and nome of the active
// places of kind 1, in the order read.
struct LocalProducao
{
    QString id;
    QString nome;
};
bool lerLocaisProducaoPizza(const QSqlDatabase& db, const QString& empresaId, QList<LocalProducao>* locais,
                            QString* erro = nullptr);
