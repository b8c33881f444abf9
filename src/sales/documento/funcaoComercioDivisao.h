#pragma once
#include "schema/tabelas/tabelasTrabalho.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

// One unit sold as fractions of several products (half one pizza, half another): the candidate
// products, the chosen fractions and each one's share and price, kept in the work tables
// itensdivisaodisponiveis and itensdivisao of a SQLite work file in the program's folder
// (temp_cprecos.db), which the line dialog reads when it writes the lines.
//
// The shares of N fractions are 1/N rounded to 3 places, the last one taking what is left, so
// they always make one whole unit; each total is its share of the price rounded to the cent,
// the last one taking the remaining cents, so the fractions add up to the whole line (the mean
// of the prices, or the highest price when it applies) to the cent.

// The price of one unit divided between fractions of those sale prices, as the line dialog
// prices it: their mean to the cent, or the highest with maiorValor. Every channel that sells a
// half-and-half (the order servers too) prices it here.
double precoUnidadeDividida(const QList<double>& vendas, bool maiorValor);

// One unit written as one line per fraction, as the line dialog writes it: each fraction's
// share of the unit, its sale price (the highest of all with maiorValor, else its own) and its
// purchase and sale totals, which add up to precoUnidadeDividida of the purchase prices (their
// mean) and of the sale prices. compras and vendas: the fractions' prices, in the order of the
// answer.
struct FracoesUnidade
{
    QList<double> quantidades, vendasUnitarias, comprasTotais, vendasTotais;
};
FracoesUnidade dividirUnidade(const QList<double>& compras, const QList<double>& vendas, bool maiorValor);
// The line dialog's "Considerar Maior Valor" as this installation keeps it (config-local.ini,
// [ConfigsCheckboxs] checkMeioAMeioMaiorValor; unticked when never set).
bool divisaoPeloMaiorValor();

inline constexpr int kDivisaoMinimo = 2;
inline constexpr int kDivisaoMaximo = 4;

struct CandidatoDivisao
{
    QString id;
    QString preconome;
    QString itemnome;
    double compra = 0;
    double venda = 0;
    double comissao = 0; // the product's commission percentage
    QString itemid;
    QString precoid;
};

struct FracaoDivisao
{
    QString id; // the candidate's id
    QString ordem; // "1/N"
    double quantidade = 0;
    double compra = 0;
    double venda = 0;
    double comissao = 0;
    double compratotal = 0;
    double vendatotal = 0;
    QString precoid;
    QString descricao;
};

class DivisaoItens
{
public:
    // arquivo: a name in the program's folder.
    explicit DivisaoItens(const QString& arquivo = QStringLiteral("temp_cprecos.db"));
    DivisaoItens(const DivisaoItens&) = delete;
    DivisaoItens& operator=(const DivisaoItens&) = delete;

    // Opens the work file, creating it and its tables when missing. False with the reason.
    bool abrir(QString* erro = nullptr);
    QSqlDatabase banco() const;
    // The work file's full path, once open.
    QString caminho() const { return m_trabalho.caminho(); }

    // Empties both tables (the fractions chosen so far are dropped), then reads the active
    // prices of active products of the selected company or shared ones: of the category, or
    // of every category with todasCategorias. Answers how many; -1 on error.
    int carregarCandidatos(const QString& categoriaId, bool todasCategorias, QString* erro = nullptr);
    // The candidates not chosen yet, by product name: those of the variant name, or all of them
    // with variacoesDiferentes.
    QList<CandidatoDivisao> candidatosVisiveis(const QString& preconome, bool variacoesDiferentes) const;

    enum class Inclusao { Incluida, NaoEncontrada, Maximo, Falhou };
    // A candidate becomes a fraction (unless maximo fractions are there), the shares are
    // recomputed and, with maiorValor, every fraction takes the highest sale price.
    Inclusao incluir(const QString& candidatoId, bool maiorValor, int maximo = kDivisaoMaximo, QString* erro = nullptr);
    // The fraction goes back to the candidates and the shares are recomputed with the prices
    // the others hold.
    bool remover(const QString& fracaoId, QString* erro = nullptr);
    // The chosen fractions by description.
    QList<FracaoDivisao> fracoes() const;
    int quantidadeFracoes() const;
    // After the line dialog wrote the lines. An empty table is left alone: nothing written.
    bool limparFracoes(QString* erro = nullptr);

private:
    bool recalcular(QString* erro);
    bool aplicarMaiorValor(QString* erro);

    ConexaoTrabalho m_trabalho;
};
