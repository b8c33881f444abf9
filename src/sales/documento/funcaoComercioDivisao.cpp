/*
 * Splits one sold unit between several products and prices the shares, keeping candidates and
 * chosen fractions in a work file apart from the main database. After abrir, carregarCandidatos
 * copies prices from the main database into the work file; incluir and remover then move a product
 * between the two tables, using the incluido mark and a fraction row of the same id. Both end in
 * recalcular, which rewrites the share and totals of the remaining fractions inside the same
 * transaction. The free functions hold the arithmetic and need no work file.
 */
#include "sales/documento/funcaoComercioDivisao.h"
#include "sales/documento/funcaoComercioTotais.h"
#include "schema/tabelas/tabelasTrabalho.h"

#include "core/data/conexao/funcaoExecutarSQL.h"
#include "core/data/conexao/uBanco.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/settings/funcaoConfigINI.h"
#include "core/text/formato/funcaoMoeda.h"
#include "core/text/codigos/funcaoUUID.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace {
const TabelaTrabalho kTabelas[] = {TabelaTrabalho::ItensDivisaoDisponiveis, TabelaTrabalho::ItensDivisao};

void definirErro(QString* erro, const QString& texto)
{
    if (erro) *erro = texto;
}

// Shares of a whole, each rounded with arredondar, the last taking what is left so that they
// add up to the whole exactly.
QList<double> repartir(double inteiro, const QList<double>& partes, double (*arredondar)(double))
{
    QList<double> r;
    double soma = 0;
    for (int i = 0; i < partes.size(); ++i) {
        // Three thirds of one unit give 0.333, 0.333 and then 1 - 0.666 = 0.334. The last share is
        // rounded as well, to drop the floating-point residue of the subtraction, so inteiro has
        // to come in already rounded for the sum to match it.
        const double v = i + 1 < partes.size() ? arredondar(partes[i]) : arredondar(inteiro - soma);
        soma += v;
        r << v;
    }
    return r;
}
}

DivisaoItens::DivisaoItens(const QString& arquivo)
    : m_trabalho(QStringLiteral("divisaoitens"), arquivo)
{
}

QSqlDatabase DivisaoItens::banco() const { return m_trabalho.banco(); }

bool DivisaoItens::abrir(QString* erro)
{
    if (!m_trabalho.abrir(erro)) return false;
    QSqlDatabase db = banco();
    // A new file gets its tables in one commit (one flush of the file instead of one a table).
    return Transacao{.tentativas = 1, .ocupada = mensagemVendaOcupada()}.executar(
        db,
        [](QSqlDatabase& banco, QString* motivo) {
            QSqlQuery q(banco);
            for (const TabelaTrabalho tabela : kTabelas)
                if (!executarSQL(q, comandoCriarTabelaTrabalho(tabela), {}, motivo)) return false;
            return true;
        },
        erro);
}

// The main database is queried before the work file is touched, so a failure there leaves the
// earlier candidates and fractions in place. The deletes and the copy share one transaction: an
// error halfway brings the old rows back.
int DivisaoItens::carregarCandidatos(const QString& categoriaId, bool todasCategorias, QString* erro)
{
    QSqlQuery p(formBanco().Banco());
    p.setForwardOnly(true);
    QString sql = QStringLiteral(
        "SELECT p.\"nome\", i.\"nome\", p.\"compra\", p.\"venda\", i.\"comissao\", i.\"id\", p.\"id\" "
        "FROM \"itensprecos\" p JOIN \"itens\" i ON i.\"id\" = p.\"itemid\" "
        "WHERE p.\"status\" = 1 AND i.\"status\" = 1 "
        "AND (i.\"empresaid\" = ? OR i.\"empresaid\" = '' OR i.\"empresaid\" IS NULL)");
    // The values follow the order of the ? marks: the company first, then the category when one is
    // asked for.
    QVariantList valores{lerSessao(&TSessaoGlobal::empresaId)};
    if (!todasCategorias) {
        sql += QStringLiteral(" AND i.\"categoriaid\" = ?");
        valores << categoriaId;
    }
    if (!executarSQL(p, sql, valores, erro)) return -1;
    // The list is read once, as it goes: the work file is this station's alone, nobody to conflict with.
    int n = 0;
    QString motivo;
    const bool ok = Transacao{.tentativas = 1, .ocupada = mensagemVendaOcupada()}.executar(
        banco(),
        [&](QSqlDatabase& db, QString* e) {
            QSqlQuery q(db);
            if (!executarSQL(q, QStringLiteral("DELETE FROM \"itensdivisao\""), {}, e) ||
                !executarSQL(q, QStringLiteral("DELETE FROM \"itensdivisaodisponiveis\""), {}, e))
                return false;
            if (!q.prepare(QStringLiteral("INSERT INTO \"itensdivisaodisponiveis\" (\"id\", \"preconome\", \"itemnome\", "
                                          "\"compra\", \"venda\", \"comissao\", \"itemid\", \"precoid\", \"incluido\") "
                                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0)"))) {
                *e = q.lastError().text();
                return false;
            }
            // A second attempt would go on reading p from where the first one stopped and lose
            // rows, so tentativas has to stay at 1 while the copy streams like this.
            while (p.next()) {
                q.addBindValue(novoId());
                // Columns 0 to 6 of the query are in the insert's order after the new id. Columns
                // 2 to 4 are purchase, sale and commission, bound as numbers, so a NULL among them
                // is stored as 0; the others are bound as text.
                for (int c = 0; c < 7; ++c)
                    q.addBindValue(c >= 2 && c <= 4 ? QVariant(p.value(c).toDouble()) : QVariant(p.value(c).toString()));
                if (!q.exec()) {
                    *e = q.lastError().text();
                    return false;
                }
                ++n;
            }
            return true;
        },
        &motivo);
    if (ok) return n;
    definirErro(erro, motivo);
    return -1;
}

// A failed query answers an empty list, just as when no candidate is left.
QList<CandidatoDivisao> DivisaoItens::candidatosVisiveis(const QString& preconome, bool variacoesDiferentes) const
{
    QList<CandidatoDivisao> r;
    QSqlQuery q(banco());
    QString sql = QStringLiteral("SELECT \"id\", \"preconome\", \"itemnome\", \"compra\", \"venda\", \"comissao\", "
                                 "\"itemid\", \"precoid\" FROM \"itensdivisaodisponiveis\" WHERE \"incluido\" = 0");
    QVariantList valores;
    if (!variacoesDiferentes) {
        sql += QStringLiteral(" AND \"preconome\" = ?");
        valores << preconome;
    }
    if (!executarSQL(q, sql + QStringLiteral(" ORDER BY \"itemnome\", \"id\""), valores, nullptr)) return r;
    while (q.next())
        r.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toDouble(),
                  q.value(4).toDouble(), q.value(5).toDouble(), q.value(6).toString(), q.value(7).toString()});
    return r;
}

// The order matters beyond display: recalcular gives the remainder of the shares and cents to the
// last row of this list. The id after the description keeps that choice stable when two fractions
// have the same description.
QList<FracaoDivisao> DivisaoItens::fracoes() const
{
    QList<FracaoDivisao> r;
    QSqlQuery q(banco());
    if (!executarSQL(q,
                  QStringLiteral("SELECT \"id\", \"ordem\", \"quantidade\", \"compra\", \"venda\", \"comissao\", "
                                 "\"compratotal\", \"vendatotal\", \"precoid\", \"descricao\" FROM \"itensdivisao\" "
                                 "ORDER BY \"descricao\", \"id\""),
                  {}, nullptr))
        return r;
    while (q.next())
        r.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toDouble(), q.value(3).toDouble(),
                  q.value(4).toDouble(), q.value(5).toDouble(), q.value(6).toDouble(), q.value(7).toDouble(),
                  q.value(8).toString(), q.value(9).toString()});
    return r;
}

int DivisaoItens::quantidadeFracoes() const
{
    QSqlQuery q(banco());
    return executarSQL(q, QStringLiteral("SELECT COUNT(*) FROM \"itensdivisao\""), {}, nullptr) && q.next() ? q.value(0).toInt()
                                                                                                   : 0;
}

// The limit is tested before the candidate is looked up. Since the lookup asks for incluido = 0,
// choosing the same candidate twice answers NaoEncontrada instead of adding a second row with its
// id.
DivisaoItens::Inclusao DivisaoItens::incluir(const QString& candidatoId, bool maiorValor, int maximo, QString* erro)
{
    if (quantidadeFracoes() >= maximo) return Inclusao::Maximo;
    QSqlDatabase db = banco();
    QSqlQuery q(db);
    if (!executarSQL(q,
                  QStringLiteral("SELECT \"compra\", \"venda\", \"comissao\", \"precoid\", \"itemnome\" FROM "
                                 "\"itensdivisaodisponiveis\" WHERE \"id\" = ? AND \"incluido\" = 0"),
                  {candidatoId}, erro))
        return Inclusao::Falhou;
    if (!q.next()) return Inclusao::NaoEncontrada;
    // The fraction takes over the candidate's id, which is how remover reaches both rows with a
    // single id.
    const QVariantList valores{candidatoId, q.value(0).toDouble(), q.value(1).toDouble(), q.value(2).toDouble(),
                               q.value(3).toString(), q.value(4).toString()};
    // The values are copied out above, so the read can be closed before the transaction writes to
    // the same table.
    q.finish();
    QString motivo;
    const bool ok = Transacao{.ocupada = mensagemVendaOcupada()}.executar(
        db,
        [&](QSqlDatabase& t, QString* e) {
            QSqlQuery w(t);
            // The last step runs on banco(), the connection this transaction was opened on, so a
            // failed recalculation also undoes the new fraction and its mark.
            return executarSQL(w,
                               QStringLiteral("INSERT INTO \"itensdivisao\" (\"id\", \"compra\", \"venda\", \"comissao\", "
                                              "\"precoid\", \"descricao\") VALUES (?, ?, ?, ?, ?, ?)"),
                               valores, e) &&
                   executarSQL(w, QStringLiteral("UPDATE \"itensdivisaodisponiveis\" SET \"incluido\" = 1 WHERE \"id\" = ?"),
                               {candidatoId}, e) &&
                   (maiorValor ? aplicarMaiorValor(e) : recalcular(e));
        },
        &motivo);
    if (ok) return Inclusao::Incluida;
    definirErro(erro, motivo);
    return Inclusao::Falhou;
}

// The prices left in the other rows are used as they stand. With the highest value applied,
// fractions of 30 and 40 are both stored at 40; removing the second leaves the first at 40, now as
// a whole unit. Removing the last fraction leaves nothing to recompute and still succeeds.
bool DivisaoItens::remover(const QString& fracaoId, QString* erro)
{
    QString motivo;
    const bool ok = Transacao{.ocupada = mensagemVendaOcupada()}.executar(
        banco(),
        [&](QSqlDatabase& t, QString* e) {
            QSqlQuery q(t);
            return executarSQL(q, QStringLiteral("UPDATE \"itensdivisaodisponiveis\" SET \"incluido\" = 0 WHERE \"id\" = ?"),
                               {fracaoId}, e) &&
                   executarSQL(q, QStringLiteral("DELETE FROM \"itensdivisao\" WHERE \"id\" = ?"), {fracaoId}, e) &&
                   recalcular(e);
        },
        &motivo);
    if (ok) return true;
    definirErro(erro, motivo);
    return false;
}

bool DivisaoItens::limparFracoes(QString* erro)
{
    // Every line the dialog confirms clears the table, most of them over an empty one: a delete
    // that finds nothing would still commit (and flush) the work file.
    QSqlQuery q(banco());
    if (!executarSQL(q, QStringLiteral("SELECT 1 FROM \"itensdivisao\" LIMIT 1"), {}, erro)) return false;
    const bool vazia = !q.next();
    q.finish();
    // Just the fractions go: the candidates chosen earlier keep incluido = 1 in their own table,
    // which carregarCandidatos rebuilds.
    return vazia || executarSQL(q, QStringLiteral("DELETE FROM \"itensdivisao\""), {}, erro);
}

double precoUnidadeDividida(const QList<double>& vendas, bool maiorValor)
{
    // Without this test an empty list would mean a division by zero below, or reading past the end
    // of the list for the highest price.
    if (vendas.isEmpty()) return 0;
    if (maiorValor) return arredondarDinheiro(*std::max_element(vendas.cbegin(), vendas.cend()));
    double soma = 0;
    for (const double v : vendas) soma += v;
    return arredondarDinheiro(soma / double(vendas.size()));
}

// Sale prices of 30 and 45 give shares of 0.5 each and totals of 15.00 and 22.50, together the
// mean of 37.50. With maiorValor both are sold at 45 and the totals are 22.50 each. Three products
// at 10.00 get 0.333, 0.333 and 0.334 of the unit and totals of 3.33, 3.33 and 3.34.
FracoesUnidade dividirUnidade(const QList<double>& compras, const QList<double>& vendas, bool maiorValor)
{
    FracoesUnidade f;
    const qsizetype n = vendas.size();
    // Empty lists, or lists of different lengths, answer four empty lists, so a caller has to
    // check the size before indexing.
    if (n == 0 || compras.size() != n) return f;
    QList<double> partes;
    for (qsizetype i = 0; i < n; ++i) partes << 1.0 / double(n);
    f.quantidades = repartir(1.0, partes, arredondarQuantidade);
    const double maior = *std::max_element(vendas.cbegin(), vendas.cend());
    QList<double> comprasPartes, vendasPartes;
    for (qsizetype i = 0; i < n; ++i) {
        f.vendasUnitarias << (maiorValor ? maior : vendas[i]);
        // The totals start from the rounded share, not from 1/N, so that each one matches the
        // quantity written on its line.
        comprasPartes << compras[i] * f.quantidades[i];
        vendasPartes << f.vendasUnitarias[i] * f.quantidades[i];
    }
    // The whole line is one unit at the mean of the prices, to the cent (with the highest
    // value every fraction holds the highest price).
    f.comprasTotais = repartir(precoUnidadeDividida(compras, false), comprasPartes, arredondarDinheiro);
    // maiorValor affects the sale side alone; the purchase totals above add up to the mean cost in
    // both cases.
    f.vendasTotais = repartir(precoUnidadeDividida(vendas, maiorValor), vendasPartes, arredondarDinheiro);
    return f;
}

bool divisaoPeloMaiorValor()
{
    return lerINIBoolean(QStringLiteral("ConfigsCheckboxs"), QStringLiteral("checkMeioAMeioMaiorValor"), kArquivoConfigLocal, false);
}

// A change in the number of fractions changes every share, so all rows are rewritten: a third
// fraction turns 0.5 and 0.5 into 0.333, 0.333 and 0.334, and ordem from "1/2" into "1/3". The
// unit prices are not written here. It opens no transaction of its own; incluir and remover call
// it inside theirs.
bool DivisaoItens::recalcular(QString* erro)
{
    const QList<FracaoDivisao> lista = fracoes();
    const int n = lista.size();
    if (n == 0) return true;
    QList<double> precosCompra, precosVenda;
    for (int i = 0; i < n; ++i) {
        precosCompra << lista[i].compra;
        precosVenda << lista[i].venda;
    }
    // With the highest value every fraction already holds the highest price.
    const FracoesUnidade f = dividirUnidade(precosCompra, precosVenda, false);
    const QList<double>& quantidades = f.quantidades;
    const QList<double>& comprasTotais = f.comprasTotais;
    const QList<double>& vendasTotais = f.vendasTotais;
    QSqlQuery q(banco());
    if (!q.prepare(QStringLiteral("UPDATE \"itensdivisao\" SET \"ordem\" = ?, \"quantidade\" = ?, \"compratotal\" = ?, "
                                  "\"vendatotal\" = ? WHERE \"id\" = ?"))) {
        definirErro(erro, q.lastError().text());
        return false;
    }
    const QString ordem = QStringLiteral("1/") + QString::number(n);
    for (int i = 0; i < n; ++i) {
        // The five values follow the order of the ? marks, the id last; after each exec the
        // positional binding starts again at the first mark.
        for (const QVariant& v :
             QVariantList{ordem, quantidades[i], comprasTotais[i], vendasTotais[i], lista[i].id})
            q.addBindValue(v);
        if (!q.exec()) {
            definirErro(erro, q.lastError().text());
            return false;
        }
    }
    return true;
}

// Raises every fraction to the highest price now in the table, then recomputes the totals from it.
// The raised price replaces the fraction's own, so a product added later at a higher price lifts
// the earlier ones again, and a cheaper one is lifted to theirs.
bool DivisaoItens::aplicarMaiorValor(QString* erro)
{
    QSqlQuery q(banco());
    return executarSQL(q,
                    QStringLiteral("UPDATE \"itensdivisao\" SET \"venda\" = (SELECT MAX(\"venda\") FROM \"itensdivisao\")"),
                    {}, erro) &&
           recalcular(erro);
}
