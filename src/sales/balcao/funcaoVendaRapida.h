#pragma once
#include "core/data/filtroSQL.h"
#include "schema/tabelas/tabelasTrabalho.h"

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <optional>

// The quick counter sale: its cart lives in a work table of its own SQLite file beside the
// program (temp.db, never synchronised), so nothing of an unfinished sale reaches the main
// database. Confirming writes the finished sale, its lines and ingredient lines, its payment
// (and the change handed back) and its stock movements in one transaction: all of it or
// nothing, and the cart stays as it was when the write fails.

inline constexpr const char* kArquivoVendaRapida = "temp.db";
inline constexpr const char* kIdentificacaoVendaRapida = "VENDA-RAPIDA";

struct LinhaVendaRapida
{
    QString id;
    QString descricao;
    QString itemid;
    QString precoid;
    double quantidade = 0;
    double compraunitario = 0;
    double vendaunitario = 0;
    double compratotal = 0;
    double vendatotal = 0;
    double comissao = 0; // the item's commission percentage
    QString entrega;
    int insumobaixa = 0;
    // The price printed on the scale label the line was read from: its sale total, as long as
    // its quantity is the label's.
    std::optional<double> totalEtiqueta;
};

class CarrinhoVendaRapida
{
public:
    explicit CarrinhoVendaRapida(const QString& arquivo = QString::fromLatin1(kArquivoVendaRapida));
    CarrinhoVendaRapida(const CarrinhoVendaRapida&) = delete;
    CarrinhoVendaRapida& operator=(const CarrinhoVendaRapida&) = delete;

    // Drops and creates the work table empty (a new sale). False with the step's message and
    // the database's text in erro.
    bool recriar(QString* erro = nullptr);

    // Adds quantidade of the price (read from the main database): the line of the same price
    // grows by it, at the price's current prices. False with erro (a price not found: erro
    // says so). A scale label's line (totalEtiqueta, the price printed on it) stands on its
    // own and sells for that price.
    bool adicionar(const QString& precoId, double quantidade, QString* erro = nullptr,
                   const std::optional<double>& totalEtiqueta = std::nullopt);
    // One unit less; a line of 1 or less goes. A changed quantity is priced by the unit again,
    // a label's line too.
    bool removerUma(const QString& linhaId, QString* erro = nullptr);
    bool definirQuantidade(const QString& linhaId, double quantidade, QString* erro = nullptr);
    bool excluir(const QString& linhaId, QString* erro = nullptr);

    QList<LinhaVendaRapida> linhas(bool* ok = nullptr, QString* erro = nullptr) const;
    // Sum of the lines' sale totals.
    double total() const;
    // The work table for a grid (this file's connection).
    QSqlDatabase banco() const;
    ConsultaSQL consulta() const;

private:
    ConexaoTrabalho m_trabalho;
    bool abrir(QString* erro);
};

// A confirmation of the quick sale.
struct VendaRapida
{
    QString comercioId;
    QDateTime abertura;
    QString pessoaId;
    QString formaPagamento; // as typed; "RECEBER" books a receivable
    std::optional<double> recebido; // empty: not given
    QString caixaId;
};

// The refusal of the confirmation checks (received value missing or short of the total less
// the tolerance, no lines); empty when it may be written.
QString recusaVendaRapida(const VendaRapida& v, double total, int linhas);

// Writes the sale in one transaction: the finished document, the payment of what was received
// (cash handed over above the total booked with its change row, as the payment dialog does; the
// cents short of it within the tolerance become the sale's discount), the lines with
// their ingredient lines (unless the item's insumobaixa is 1), and the stock movements. False
// with erro; nothing is written then.
bool gravarVendaRapida(const VendaRapida& v, const QList<LinhaVendaRapida>& linhas, QString* erro = nullptr);

// The payment forms offered: the active categories of payment forms, else the built-in list.
QStringList formasPagamentoVendaRapida();

// The category list (active product categories of the company or shared) and the products of
// a category (active prices of active items).
ConsultaSQL consultaCategoriasVendaRapida();
ConsultaSQL consultaProdutosVendaRapida(const QString& categoriaId);

// The price of a code scanned at the quick sale: a scale label's product, the item's or the
// price's barcode; the label's quantity in quantidade when it carried one (else 0), and the
// price a price label printed in totalEtiqueta. Empty when nothing was found; ok false (erro
// set) on a database or label error.
QString precoPorCodigoVendaRapida(const QString& codigo, double* quantidade, bool* ok = nullptr,
                                  QString* erro = nullptr, std::optional<double>* totalEtiqueta = nullptr);

// Whether the session's working register may stay for the quick sale: it exists, is not
// removed, is not a withdrawal register (tipo 4) and belongs to the selected company.
bool caixaValidoVendaRapida(const QString& caixaId);
