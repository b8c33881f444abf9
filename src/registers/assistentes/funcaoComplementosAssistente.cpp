/*
 * Turns the wizard's text lines into categories, items, prices and links in one transaction.
 * gerarComplementos validates the entry, then GeracaoComplementos writes the groups first and the
 * items after them, each item followed by its price and its links. Ids are MD5 values of the
 * category and the names, which is how a repeated run meets its own earlier rows. The functions at
 * the end save single options of a category outside such a run.
 */
#include "registers/assistentes/funcaoComplementosAssistente.h"

#include "core/data/funcaoCarimbo.h"
#include "core/data/conexao/funcaoExecutarSQL.h"
#include "core/data/conexao/uBanco.h"
#include "core/text/codigos/funcaoMD5.h"
#include "core/text/formato/funcaoMoeda.h"
#include "registers/assistentes/funcaoAssistentesItens.h"
#include "registers/direitosCadastros.h"
#include "registers/itens/funcaoItensLote.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariantMap>

namespace {
// Empty text columns are written as an empty text, not NULL.
const QString kVazio = QStringLiteral("");

// The source of the ids derived here; a change to it would make the next run miss the rows stored
// under the old ids.
QString md5(const QString& texto) { return gerarMD5(texto, 1); }

// Updates the row found (its id stays) or inserts one with the derived id.
bool gravarAchado(const QSqlDatabase& db, const QString& tabela, const QString& achado, const QString& derivado,
                  QVariantMap campos, QString* erro)
{
    if (!achado.isEmpty()) return atualizarLinha(db, tabela, achado, campos, erro);
    // campos is this function's own copy, so the caller's map does not gain the id.
    campos.insert(QStringLiteral("id"), derivado);
    return !inserirLinha(db, tabela, campos, erro).isEmpty();
}

// Does the writing of one run. It holds the connection, the entry and the log by reference, so it
// must not outlive the transaction callback that creates it. The group ids are fixed in the
// constructor, before any row is written, and both the group rows and the links use them.
class GeracaoComplementos
{
public:
    GeracaoComplementos(QSqlDatabase& db, const EntradaComplementos& e, QStringList& log)
        : m_db(db), m_e(e), m_log(log), m_categoriaComplementos(idCategoriaComplementosAssistente(e.categoriaId))
    {
        // An unnamed group gets an id here too, but criarGrupo and grupoNomeado skip it, so no row
        // or link carries it.
        for (int n = 0; n < 3; ++n)
            m_grupos[n] = idGrupoComplementosAssistente(e.categoriaId, e.grupos[n].nome);
    }

    // The right a write of items refused, for the user; empty when none was.
    QString recusa() const { return m_direitos.ultimaRecusa(); }

    // Groups come before items because the items link to their ids. The first step that fails ends
    // the run with false, which makes the transaction fail as a whole.
    bool executar(QString* erro)
    {
        for (int n = 0; n < 3; ++n) {
            const GrupoComplementos& g = m_e.grupos[n];
            if (!criarGrupo(m_grupos[n], g.nome.trimmed().toUpper(), g.nome, g.minimo, g.maximo, g.diversos, n,
                            QStringLiteral("gruposdecomplementos"), erro))
                return false;
        }
        if (!criarGrupo(m_categoriaComplementos, QStringLiteral("COMPLEMENTOS DE ") + m_e.categoriaNome, kVazio, 0, 0,
                        false, 2, QStringLiteral("complementos"), erro))
            return false;
        // Products are tipo 0 and sit in the product category itself; the complements below are
        // tipo 1 and sit in the separate complement category.
        for (const QString& linha : m_e.produtos)
            if (!criarItem(linha, m_e.categoriaId, 0, QString(), erro)) return false;
        for (int n = 0; n < 3; ++n)
            for (const QString& linha : m_e.grupos[n].linhas) {
                // The group number is padded to three digits: the first group is logged as 001.
                m_log << QStringLiteral("Cadastrar Cpl %1 ===> ").arg(n + 1, 3, 10, QChar(u'0')) + linha;
                if (!criarItem(linha, m_categoriaComplementos, 1, m_grupos[n], erro)) return false;
            }
        // For a general complement the product category's id takes the place of the group, so its
        // link hangs on the category.
        for (const QString& linha : m_e.gerais) {
            m_log << QStringLiteral("Cadastrar Cpl CAT ===> ") + linha;
            if (!criarItem(linha, m_categoriaComplementos, 1, m_e.categoriaId, erro)) return false;
        }
        return true;
    }

private:
    // The same test as in criarGrupo, so products link only to groups that have a row.
    bool grupoNomeado(int n) const { return !m_e.grupos[n].nome.trimmed().isEmpty(); }

    bool criarGrupo(const QString& id, const QString& nome, const QString& descricao, int minimo, int maximo,
                    bool diversos, int ordem, const QString& tipo, QString* erro)
    {
        // An unnamed group has no row (nor links).
        if (id.trimmed().isEmpty() || nome.trimmed().isEmpty()) return true;
        // Limits, status and order are all given, so a repeated run sets a group back to what the
        // wizard holds, with status and online at 1.
        const QVariantMap campos{{"empresaid", m_e.empresaId},
                                 {"tipo", tipo},
                                 {"nome", nome.trimmed().toUpper()},
                                 {"descricao", descricao},
                                 {"status", 1},
                                 {"obs", kVazio},
                                 {"meiominimo", 0},
                                 {"meiomaximo", 0},
                                 {"meionome", kVazio},
                                 {"ordem", ordem},
                                 {"online", 1},
                                 {"minimo", minimo},
                                 {"maximo", maximo},
                                 {"diversos", diversos ? 1 : 0}};
        if (!gravarLinha(m_db, "categorias", id, campos, erro)) return false;
        m_log << QStringLiteral("Grupo: ") + id + QStringLiteral(" Nome: ") + nome + QStringLiteral(" criado com sucesso!");
        return true;
    }

    // grupo: the group of a complement, the product category for a general complement, empty
    // for a product.
    bool criarItem(const QString& linha, const QString& categoriaItem, int tipo, const QString& grupo, QString* erro)
    {
        // One line becomes an item, its price and its links, in that order, since each needs the
        // id of the one before.
        m_log << QStringLiteral("Cadastrar ###") + linha;
        const LinhaAssistente l = separarLinhaAssistente(linha);
        // A blank line, or one such as ";10,00", has no name and is skipped without failing the
        // run.
        if (l.nome.isEmpty()) return true;
        const std::optional<double> preco = lerPrecoAssistente(l.preco);
        const QString cat = m_e.categoriaId;
        // The group is part of a complement's id: BACON in two groups makes two items, each with
        // its own price.
        const QString idDerivado = tipo == 0 ? md5(cat + l.nome) : md5(cat + grupo + l.nome);

        QSqlQuery q(m_db);
        // The second condition finds a product already registered under another id with the same
        // category and name, so it is updated instead of doubled.
        q.prepare(QStringLiteral("SELECT \"id\" FROM \"itens\" WHERE \"id\" = ? OR "
                                 "(\"tipo\" = 0 AND \"categoriaid\" = ? AND \"nome\" = ?)"));
        if (!executarSQL(q, {idDerivado, categoriaItem, l.nome}, erro)) return false;
        QString item;
        while (q.next()) {
            const QString id = q.value(0).toString();
            // The derived id wins whatever the row order; otherwise the first row found stays.
            // Rows x1, derived, x2 give the derived one.
            if (item.isEmpty() || id == idDerivado) item = id;
        }
        const QVariantMap campos{{"empresaid", m_e.empresaId}, {"tipo", tipo},           {"nome", l.nome},
                                 {"categoriaid", categoriaItem}, {"controlarestoque", 0}, {"controlarentrega", 1},
                                 {"online", 1},                {"status", 1}};
        // The right is asked before the write and depends on whether a row was found; a refusal
        // stops here through the short-circuit.
        if (!m_direitos.permiteItem(!item.isEmpty(), erro) || !gravarAchado(m_db, "itens", item, idDerivado, campos, erro))
            return false;
        if (item.isEmpty()) item = idDerivado;

        // Derived from the item's final id, not its name, so a product found under an older id
        // gets a price id of its own as well.
        const QString precoDerivado = md5(item);
        QSqlQuery p(m_db);
        p.prepare(QStringLiteral("SELECT \"id\" FROM \"itensprecos\" WHERE \"id\" = ? OR \"itemid\" = ?"));
        if (!executarSQL(p, {precoDerivado, item}, erro)) return false;
        QString precoId;
        while (p.next()) {
            const QString id = p.value(0).toString();
            if (precoId.isEmpty() || id == precoDerivado) precoId = id;
        }
        // No barcode is left NULL: an empty one would be what an empty scan finds, and a price
        // the shop already gave a barcode keeps it.
        QVariantMap cp{{"itemid", item}, {"status", 1}};
        // Without a readable price above zero, venda is left out: the item is still registered,
        // and a stored price keeps its value. "12,50" writes 12.5; "0" writes none.
        if (preco && *preco > 0) cp.insert("venda", arredondarDinheiro(*preco));
        if (!m_direitos.permiteItem(!precoId.isEmpty(), erro) || !gravarAchado(m_db, "itensprecos", precoId, precoDerivado, cp, erro))
            return false;
        if (precoId.isEmpty()) precoId = precoDerivado;

        // A complement's price goes into precoid of its group's link; a product's price goes into
        // produtoprecoid, once for each named group. The other column stays empty.
        if (!grupo.isEmpty() && !vincular(grupo, kVazio, precoId, erro)) return false;
        if (tipo == 0)
            for (int n = 0; n < 3; ++n)
                if (grupoNomeado(n) && !vincular(m_grupos[n], precoId, kVazio, erro)) return false;
        return true;
    }

    bool vincular(const QString& grupo, const QString& produtoPreco, const QString& preco, QString* erro)
    {
        // The id covers the group and both price ids, so making the same link again rewrites one
        // row instead of adding another.
        const QString id = md5(grupo + produtoPreco + preco);
        m_log << QStringLiteral("vinculoId: #") + id + QStringLiteral("Vincula Preço: ") + preco +
                     QStringLiteral(" ao grupo ") + grupo;
        const QVariantMap campos{{"categoriaid", grupo}, {"produtoprecoid", produtoPreco}, {"precoid", preco},
                                 {"preconovo", 0},       {"nomenovo", kVazio},         {"quantidade", 1},
                                 {"status", 1}};
        return gravarLinha(m_db, "complementos", id, campos, erro);
    }

    QSqlDatabase& m_db;
    const EntradaComplementos& m_e;
    QStringList& m_log;
    QString m_categoriaComplementos;
    QString m_grupos[3];
    // A new product or price needs "Cadastrar Itens", rewriting a stored one "Editar Itens".
    DireitosCadastros m_direitos;
};
}

// Brings the separators down to ";" and then splits. "Pizza | R$ 35,00" becomes "Pizza ; ; 35,00",
// then "Pizza ; 35,00", and gives PIZZA and "35,00". The two collapsing steps must follow the R$
// replacement, which is what creates the doubled separators; without them the price would land in
// the third part.
LinhaAssistente separarLinhaAssistente(const QString& linha)
{
    QString s = linha;
    s.replace(u'\t', u';');
    s.replace(u'|', u';');
    s.replace(QStringLiteral("R$"), QStringLiteral(";"), Qt::CaseInsensitive);
    s.replace(QStringLiteral(";;"), QStringLiteral(";"));
    s.replace(QStringLiteral("; ;"), QStringLiteral(";"));
    const QStringList partes = s.split(u';');
    LinhaAssistente l;
    // Trimmed again at the end, because removing a mark can bare a space: "* Bacon" turns into "
    // Bacon" before it becomes BACON.
    QString nome = partes.value(0).trimmed();
    nome.remove(u'*');
    nome.remove(u'\'');
    nome.remove(u'"');
    l.nome = nome.toUpper().trimmed();
    // A line without a separator has an empty price text, and parts after the second are ignored.
    l.preco = partes.value(1).trimmed();
    return l;
}

QString separarNomeProduto(const QString& linha, int parte)
{
    const LinhaAssistente l = separarLinhaAssistente(linha);
    return parte == 0 ? l.nome : l.preco;
}

QString idCategoriaComplementosAssistente(const QString& categoriaId)
{
    // The fixed suffix is part of stored ids; another text would make the next run create a second
    // complement category.
    return md5(categoriaId + QStringLiteral("categoriacomplementos"));
}

QString idGrupoComplementosAssistente(const QString& categoriaId, const QString& nomeGrupo)
{
    // Uses the name as typed, with its case and spaces: "Bordas" and "BORDAS" give different ids
    // although both rows store the name BORDAS.
    return md5(categoriaId + nomeGrupo);
}

RecusaComplementos validarComplementos(const EntradaComplementos& e)
{
    // Joining before trimming makes a list of blank lines count as empty.
    if (e.produtos.join(QString()).trimmed().isEmpty())
        return {QStringLiteral("Informe a lista de produtos que quer cadastrar, nomes e preços, separados por \";\" "
                               "(ponto e vírgula)."),
                -1};
    // A group with lines needs a name, since its row and links are skipped without one. The first
    // such group is reported, numbered from 1 in the message and from 0 in campo.
    for (int n = 0; n < 3; ++n)
        if (e.grupos[n].nome.trimmed().isEmpty() && !e.grupos[n].linhas.join(QString()).trimmed().isEmpty())
            return {QStringLiteral("Você deve informar o nome do Grupo %1").arg(n + 1), n};
    return {};
}

QStringList avisosPrecosComplementos(const EntradaComplementos& e)
{
    QStringList avisos;
    // Pointers avoid copying the lists; their order sets the order of the warnings: products,
    // groups, general ones.
    QList<const QStringList*> listas{&e.produtos};
    for (const GrupoComplementos& g : e.grupos) listas << &g.linhas;
    listas << &e.gerais;
    for (const QStringList* l : std::as_const(listas))
        for (const QString& linha : *l) {
            const LinhaAssistente s = separarLinhaAssistente(linha);
            // Lines without a name are passed over, as criarItem does. An empty price text reads
            // as 0 and raises no warning.
            if (!s.nome.isEmpty() && !lerPrecoAssistente(s.preco))
                avisos << QStringLiteral("Preço: ") + s.preco + QStringLiteral(" inválido!");
        }
    return avisos;
}

ResultadoComplementos gerarComplementos(const QSqlDatabase& db, const EntradaComplementos& entrada)
{
    ResultadoComplementos r;
    const RecusaComplementos recusa = validarComplementos(entrada);
    if (recusa.recusada()) {
        r.erro = recusa.mensagem;
        return r;
    }
    // The callback appends to r.log, so raising tentativas would call for clearing the log at its
    // start. Its false return is what makes the transaction fail.
    r.ok = Transacao{.tentativas = 1}.executar(db, [&](QSqlDatabase& banco, QString* motivo) {
        GeracaoComplementos g(banco, entrada, r.log);
        const bool ok = g.executar(motivo);
        // Taken after executar and before g is destroyed, as the refusal lives in its rights
        // object.
        r.recusa = g.recusa();
        return ok;
    }, &r.erro);
    if (r.ok) r.recusa.clear();
    return r;
}

bool gravarMinimoCategoria(const QSqlDatabase& db, const QString& categoriaId, int* minimo, int* maximo, QString* erro)
{
    // The limit just edited wins: minimum 3 with maximum 2 stores 3 and 3. Both pointers must be
    // valid, and the caller's value changes even if the update then fails.
    if (*maximo < *minimo) *maximo = *minimo;
    return atualizarLinha(db, "categorias", categoriaId, {{"minimo", *minimo}, {"maximo", *maximo}}, erro);
}

bool gravarMaximoCategoria(const QSqlDatabase& db, const QString& categoriaId, int* minimo, int* maximo, QString* erro)
{
    // The mirror case: minimum 3 with maximum 2 stores 2 and 2.
    if (*minimo > *maximo) *minimo = *maximo;
    return atualizarLinha(db, "categorias", categoriaId, {{"minimo", *minimo}, {"maximo", *maximo}}, erro);
}

bool gravarDiversosCategoria(const QSqlDatabase& db, const QString& categoriaId, bool diversos, QString* erro)
{
    return atualizarLinha(db, "categorias", categoriaId, {{"diversos", diversos ? 1 : 0}}, erro);
}
