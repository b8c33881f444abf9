/*
 * Loads the groups of complements that go with product prices, checks a set of choices against
 * their limits and turns the choices into complement lines. Loading takes two steps, groups first
 * and then their options, through a LerLinhas function, so the same code works on a caller's
 * connection and on the thread's main one. The choices are bare counts matched by position to the
 * groups and options. Counting, checking and building the lines must therefore all use the same
 * group list in the same order.
 */
#include "sales/documento/funcaoComplementosEscolha.h"

#include "core/data/conexao/funcaoExecutarSQL.h"
#include "core/data/conexao/uBanco.h"
#include "core/erros.h"
#include "core/text/formato/funcaoMoeda.h"
#include "registers/categorias/funcaoComplementos.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

#include <functional>

namespace {
// The one guarded read of a count: a position outside escolhas reads as 0, so choices shorter than
// the group list are accepted, and a negative count also reads as 0, so it cannot lower a group's
// total.
int contagem(const EscolhasComplementos& escolhas, int grupo, int opcao)
{
    if (grupo < 0 || grupo >= escolhas.size() || opcao < 0 || opcao >= escolhas[grupo].size()) return 0;
    return qMax(0, escolhas[grupo][opcao]);
}
}

double OpcaoComplemento::preco() const { return precoDoVinculo(preconovo, venda); }

QString OpcaoComplemento::descricao() const { return nomenovo.trimmed().isEmpty() ? itemnome : nomenovo; }

QString OpcaoComplemento::texto() const
{
    QString t;
    if (quantidade > 1) t = QString::number(quantidade) + QStringLiteral("x ");
    t += descricao();
    // A free option shows no price. Otherwise the amount is for the whole quantity: 2 units at
    // 3.50 show 7.00, not 3.50.
    if (preco() > 0) {
        try {
            // The right-hand side is built before anything is appended, so a conversion error
            // leaves the caption without a price rather than with an open parenthesis.
            t += QStringLiteral(" (") + floatParaMoeda(arredondarDinheiro(quantidade * preco())) + QLatin1Char(')');
        } catch (const ErroConversao&) {
        }
    }
    return t;
}

ModoGrupoComplemento GrupoComplemento::modo() const
{
    // Tested before diversos on purpose: a group with minimo 1, maximo 1 and diversos 1 is a
    // Radio, not a Quantidade.
    if (minimo == 1 && maximo == 1) return ModoGrupoComplemento::Radio;
    if (diversos == 1) return ModoGrupoComplemento::Quantidade;
    return ModoGrupoComplemento::Marcar;
}

QString GrupoComplemento::titulo(const QString& categoriaItem) const
{
    // The empty check matters because categoriaDoPreco gives an empty string when it finds
    // nothing, and that must not match a group whose id is empty too.
    if (!categoriaItem.isEmpty() && id == categoriaItem) return QStringLiteral("Complementos");
    return descricao.trimmed().isEmpty() ? nome : descricao;
}

namespace {
// The rows of one statement, colunas columns each: read on the caller's connection, or through
// the statements kept prepared on this thread's main connection.
using LerLinhas = std::function<bool(const QString& sql, const QVariantList& valores, int colunas,
                                     QList<QVector<QVariant>>* linhas, QString* erro)>;

// Both placeholders take the same price id: the first finds links made to the price itself, the
// second finds the category of the price's item. EXISTS yields a category once however many links
// it holds. Only the links are checked here, so a group can come back and still end up with no
// options, when its linked prices or items are inactive.
const QString kSqlGrupos = QStringLiteral(
    "SELECT c.\"id\", c.\"nome\", c.\"descricao\", c.\"tipo\", c.\"ordem\", c.\"minimo\", c.\"maximo\", "
    "c.\"diversos\" FROM \"categorias\" c WHERE c.\"status\" = 1 AND EXISTS (SELECT 1 FROM "
    "\"complementos\" k WHERE k.\"categoriaid\" = c.\"id\" AND k.\"status\" = 1 "
    "AND (k.\"produtoprecoid\" = ? OR k.\"categoriaid\" = (SELECT i.\"categoriaid\" FROM "
    "\"itensprecos\" p JOIN \"itens\" i ON i.\"id\" = p.\"itemid\" WHERE p.\"id\" = ?))) "
    "ORDER BY c.\"tipo\", c.\"ordem\", c.\"nome\", c.\"id\"");
// The options of several groups in one statement, each row with its group first.
const QString kSqlOpcoes = QStringLiteral(
    "SELECT k.\"categoriaid\", i.\"id\", i.\"controlarentrega\", i.\"nome\", p.\"id\", p.\"nome\", "
    "p.\"compra\", p.\"venda\", k.\"preconovo\", k.\"nomenovo\", k.\"quantidade\" "
    "FROM \"complementos\" k JOIN \"itensprecos\" p ON p.\"id\" = k.\"precoid\" "
    "JOIN \"itens\" i ON i.\"id\" = p.\"itemid\" WHERE k.\"categoriaid\" IN (%1) "
    "AND k.\"status\" = 1 AND p.\"status\" = 1 AND i.\"status\" = 1 "
    "ORDER BY i.\"nome\", k.\"id\"");

// The groups of several prices in one statement, each row with its price first, each price's
// in the order of kSqlGrupos. A price without a row of its own in the prices has none here.
const QString kSqlGruposPrecos = QStringLiteral(
    "SELECT x.\"id\", c.\"id\", c.\"nome\", c.\"descricao\", c.\"tipo\", c.\"ordem\", c.\"minimo\", c.\"maximo\", "
    "c.\"diversos\" FROM \"itensprecos\" x LEFT JOIN \"itens\" xi ON xi.\"id\" = x.\"itemid\" JOIN \"categorias\" c ON "
    "c.\"status\" = 1 AND EXISTS (SELECT 1 FROM \"complementos\" k WHERE k.\"categoriaid\" = c.\"id\" AND k.\"status\" = 1 "
    "AND (k.\"produtoprecoid\" = x.\"id\" OR k.\"categoriaid\" = xi.\"categoriaid\")) WHERE x.\"id\" IN (%1) "
    "ORDER BY x.\"id\", c.\"tipo\", c.\"ordem\", c.\"nome\", c.\"id\"");

// primeira is the column where the group's fields start: 0 for rows of kSqlGrupos, 1 for
// kSqlGruposPrecos, whose first column is the price.
GrupoComplemento grupoDaLinha(const QVector<QVariant>& l, int primeira)
{
    GrupoComplemento g;
    g.id = l[primeira].toString();
    g.nome = l[primeira + 1].toString();
    g.descricao = l[primeira + 2].toString();
    g.tipo = l[primeira + 3].toInt();
    g.ordem = l[primeira + 4].toInt();
    g.minimo = l[primeira + 5].toInt();
    g.maximo = l[primeira + 6].toInt();
    g.diversos = l[primeira + 7].toInt();
    return g;
}

// The options of the groups named by ids, each added to every group of that id in grupos (the
// groups of one price or of several), in the order of kSqlOpcoes.
bool carregarOpcoes(const LerLinhas& ler, const QStringList& ids, const QList<QList<GrupoComplemento>*>& grupos, QString* erro)
{
    // Holds pointers into the callers' lists. Appending to a group's opcoes is fine, but adding or
    // removing groups while this map is in use would leave the pointers dangling.
    QHash<QString, QList<GrupoComplemento*>> porId;
    for (QList<GrupoComplemento>* lista : grupos)
        for (GrupoComplemento& g : *lista) porId[g.id] << &g;
    QList<QVector<QVariant>> linhas;
    // Ids go in slices of kValoresPorLista. One id's options all come from one slice, so their
    // order by name survives the slicing. With no ids the loop does not run and the result is true
    // without a statement. An id repeated in two slices would get its options twice, so ids must
    // be unique.
    for (qsizetype inicio = 0; inicio < ids.size(); inicio += kValoresPorLista) {
        const QStringList parte = ids.mid(inicio, kValoresPorLista);
        const QVariantList valores(parte.cbegin(), parte.cend());
        if (!ler(kSqlOpcoes.arg(marcasLista(parte.size())), valores, 11, &linhas, erro)) return false;
        for (const QVector<QVariant>& l : std::as_const(linhas)) {
            const auto grupo = porId.constFind(l[0].toString());
            if (grupo == porId.cend()) continue;
            OpcaoComplemento o;
            o.itemid = l[1].toString();
            o.controlarEntrega = l[2].toInt() == 1;
            o.itemnome = l[3].toString();
            o.precoid = l[4].toString();
            o.preconome = l[5].toString();
            o.compra = l[6].toDouble();
            o.venda = l[7].toDouble();
            o.preconovo = l[8].toDouble();
            o.nomenovo = l[9].toString();
            // A link stored without a quantity offers one unit.
            o.quantidade = l[10].isNull() ? 1 : l[10].toDouble();
            // A category offered with several prices is read once and its options are copied into
            // the group of each price.
            for (GrupoComplemento* g : *grupo) g->opcoes.append(o);
        }
    }
    return true;
}

bool carregarGrupos(const LerLinhas& ler, const QString& precoId, QList<GrupoComplemento>* grupos, QString* erro)
{
    grupos->clear();
    QList<QVector<QVariant>> linhas;
    // The price id is passed twice for the two placeholders. If the later read of the options
    // fails, the groups found here stay in the list.
    if (!ler(kSqlGrupos, {precoId, precoId}, 8, &linhas, erro)) return false;
    QStringList ids;
    for (const QVector<QVariant>& l : std::as_const(linhas)) {
        grupos->append(grupoDaLinha(l, 0));
        ids << grupos->last().id;
    }
    return carregarOpcoes(ler, ids, {grupos}, erro);
}

// The returned function keeps a reference to db, not a copy, so it must not outlive the connection
// object it was given.
LerLinhas lerNaConexao(const QSqlDatabase& db)
{
    return [&db](const QString& sql, const QVariantList& valores, int colunas, QList<QVector<QVariant>>* linhas, QString* motivo) {
        // Callers reuse one list across slices, so it has to be emptied here; otherwise rows of an
        // earlier slice would be processed again.
        linhas->clear();
        ConsultaPreparada q(db);
        if (!q.executar(sql, valores, motivo)) return false;
        while (q.next()) {
            QVector<QVariant> l(colunas);
            for (int c = 0; c < colunas; ++c) l[c] = q.value(c);
            linhas->append(std::move(l));
        }
        q.finish();
        return true;
    };
}
}

bool carregarGruposComplementos(const QSqlDatabase& db, const QString& precoId, QList<GrupoComplemento>* grupos,
                                QString* erro)
{
    return carregarGrupos(lerNaConexao(db), precoId, grupos, erro);
}

bool carregarGruposComplementosPrecos(const QSqlDatabase& db, const QStringList& precoIds, QHash<QString, QList<GrupoComplemento>>* grupos,
                                      QString* erro)
{
    const LerLinhas ler = lerNaConexao(db);
    QHash<QString, QList<GrupoComplemento>> lidos;
    // Gives each requested price an entry up front, so one without groups still ends with an empty
    // list.
    for (const QString& id : precoIds) lidos.insert(id, {});
    QList<QVector<QVariant>> linhas;
    QStringList ids;
    for (qsizetype inicio = 0; inicio < precoIds.size(); inicio += kValoresPorLista) {
        const QStringList parte = precoIds.mid(inicio, kValoresPorLista);
        if (!ler(kSqlGruposPrecos.arg(marcasLista(parte.size())), QVariantList(parte.cbegin(), parte.cend()), 9, &linhas, erro))
            return false;
        for (const QVector<QVariant>& l : std::as_const(linhas)) {
            lidos[l[0].toString()].append(grupoDaLinha(l, 1));
            // Keeps each category id once, as carregarOpcoes needs. If prices A and B both offer
            // category C, ids holds C once while both lists hold their own group C.
            if (!ids.contains(lidos[l[0].toString()].last().id)) ids << lidos[l[0].toString()].last().id;
        }
    }
    QList<QList<GrupoComplemento>*> listas;
    // Takes addresses of the hash's values, so nothing may be inserted into lidos from here until
    // the options are loaded.
    for (auto i = lidos.begin(); i != lidos.end(); ++i) listas << &i.value();
    if (!carregarOpcoes(ler, ids, listas, erro)) return false;
    // The result is handed over only after all reads succeeded: a failure leaves the caller's hash
    // as it was. Entries for other prices already in it are kept, and those for the same price are
    // replaced.
    for (auto i = lidos.cbegin(); i != lidos.cend(); ++i) grupos->insert(i.key(), i.value());
    return true;
}

bool carregarGruposComplementos(const QString& precoId, QList<GrupoComplemento>* grupos, QString* erro)
{
    return carregarGrupos(
        [](const QString& sql, const QVariantList& valores, int, QList<QVector<QVariant>>* linhas, QString* motivo) {
            return formBanco().linhasPreparadas(sql, valores, nullptr, linhas, motivo);
        },
        precoId, grupos, erro);
}

bool complementosObrigatorios(const QList<GrupoComplemento>& grupos)
{
    for (const GrupoComplemento& g : grupos)
        if (g.obrigatorio()) return true;
    return false;
}

// Adds up choices, not units: an option with quantidade 2 chosen once counts 1 towards the group's
// minimum and maximum.
int totalEscolhidoGrupo(const EscolhasComplementos& escolhas, int grupo)
{
    if (grupo < 0 || grupo >= escolhas.size()) return 0;
    int total = 0;
    for (int i = 0; i < escolhas[grupo].size(); ++i) total += contagem(escolhas, grupo, i);
    return total;
}

// Reaching the maximum is allowed: with maximo 3, a total of 3 passes and 4 exceeds.
bool excedeMaximo(const GrupoComplemento& grupo, int total) { return grupo.maximo > 0 && total > grupo.maximo; }

QString mensagemMaximo(const GrupoComplemento& grupo)
{
    return QStringLiteral("Você pode escolher no máximo ") + QString::number(grupo.maximo) + QStringLiteral(" opções...");
}

int grupoAbaixoDoMinimo(const QList<GrupoComplemento>& grupos, const EscolhasComplementos& escolhas)
{
    // obrigatorio() is false for a group without options, so a minimum that nothing could satisfy
    // does not block the sale.
    for (int g = 0; g < grupos.size(); ++g)
        if (grupos[g].obrigatorio() && totalEscolhidoGrupo(escolhas, g) < grupos[g].minimo) return g;
    return -1;
}

QString mensagemMinimo(const GrupoComplemento& grupo, const QString& categoriaItem)
{
    return QStringLiteral("Ainda falta escolher algumas opções:\r *** ") + grupo.titulo(categoriaItem) +
           QStringLiteral(" *** \rMínimo: #") + QString::number(grupo.minimo);
}

QString recusaEscolhasComplementos(const QList<GrupoComplemento>& grupos, const EscolhasComplementos& escolhas,
                                   const QString& categoriaItem)
{
    for (int g = 0; g < grupos.size(); ++g)
        if (excedeMaximo(grupos[g], totalEscolhidoGrupo(escolhas, g))) return mensagemMaximo(grupos[g]);
    const int falta = grupoAbaixoDoMinimo(grupos, escolhas);
    return falta < 0 ? QString() : mensagemMinimo(grupos[falta], categoriaItem);
}

// Only counts, without applying any limit; recusaEscolhasComplementos does that on the result.
// Repeated prices add up: P1, P1, P2 gives 2 for P1 and 1 for P2. On false, escolhas keeps the
// counts made before the unknown price.
bool contarEscolhasComplementos(const QList<GrupoComplemento>& grupos, const QStringList& precos, EscolhasComplementos* escolhas,
                                qsizetype* desconhecido)
{
    escolhas->clear();
    for (const GrupoComplemento& g : grupos) *escolhas << QList<int>(g.opcoes.size(), 0);
    for (qsizetype i = 0; i < precos.size(); ++i) {
        bool achou = false;
        // achou ends both loops, so a price offered by two groups is counted in the first one
        // only, even if that group is already at its maximum.
        for (int g = 0; g < grupos.size() && !achou; ++g)
            for (int o = 0; o < grupos[g].opcoes.size() && !achou; ++o)
                if (grupos[g].opcoes[o].precoid == precos[i]) {
                    ++(*escolhas)[g][o];
                    achou = true;
                }
        if (!achou) {
            if (desconhecido) *desconhecido = i;
            return false;
        }
    }
    return true;
}

// A failed query and a missing price both give an empty string, and no error text is passed on.
QString categoriaDoPreco(const QSqlDatabase& db, const QString& precoId)
{
    ConsultaPreparada q(db);
    if (!q.executar(QStringLiteral("SELECT i.\"categoriaid\" FROM \"itensprecos\" p JOIN \"itens\" i ON i.\"id\" = p.\"itemid\" "
                                   "WHERE p.\"id\" = ?"),
                    {precoId}) ||
        !q.next())
        return {};
    const QString r = q.value(0).toString();
    q.finish();
    return r;
}

QList<ComplementoLinha> complementosEscolhidos(const QList<GrupoComplemento>& grupos, const EscolhasComplementos& escolhas,
                                               double quantidadePrincipal)
{
    QList<ComplementoLinha> r;
    for (int g = 0; g < grupos.size(); ++g) {
        for (int o = 0; o < grupos[g].opcoes.size(); ++o) {
            const int n = contagem(escolhas, g, o);
            if (n <= 0) continue;
            const OpcaoComplemento& op = grupos[g].opcoes[o];
            // The quantity covers the whole main line while the price stays per unit: 2 choices of
            // an option with quantidade 1.5, on a main line of 3 units, give 2 * 1.5 * 3 = 9 units
            // at op.preco() each. The sale price is rounded as money here; compra is passed on as
            // read.
            r.append({op.precoid, op.descricao(), arredondarQuantidade(n * op.quantidade * quantidadePrincipal),
                      op.compra, arredondarDinheiro(op.preco()), op.controlarEntrega});
        }
    }
    return r;
}
