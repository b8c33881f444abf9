#include "registers/itens/funcaoItensPesquisa.h"

#include "core/data/funcaoCarimbo.h"
#include "core/data/conexao/funcaoExecutarSQL.h"
#include "core/data/conexao/uBanco.h"
#include "core/settings/funcaoConfigINI.h"
#include "core/records/modeloConsulta.h"
#include "core/records/modeloFiltroMemoria.h"
#include "registers/direitosCadastros.h"
#include "registers/estoque/funcaoEstoqueManutencao.h"
#include "registers/itens/funcaoItens.h"
#include "registers/itens/funcaoItensLote.h"

#include "core/records/statusRegistro.h"
#include "platform/sistema.h"
#include "schema/tabelas/tabelasSchema.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QThreadPool>

#include <algorithm>
#include <array>
#include <future>
#include <memory>

namespace {
// The list holds the rows whose status is above this: active and inactive, never removed.
constexpr int kStatusListado = -1;

// Runs a read-only statement with its values bound.
// id -> nome of every row of the table (a category or place may be inactive and still named).
bool lerNomes(const QSqlDatabase& db, const QString& tabela, QHash<QString, QString>* nomes, QString* erro)
{
    QSqlQuery q(db);
    if (!executarSQL(q, "SELECT \"id\", \"nome\" FROM \"" + tabela + "\"", {}, erro)) return false;
    while (q.next()) nomes->insert(q.value(0).toString(), q.value(1).toString());
    return true;
}

// The parts of the list read beside the items, each on its own connection.
struct Parte
{
    bool ok = false;
    QString erro;
};

struct Nomes : Parte
{
    QHash<QString, QString> categorias, locais;
};

Nomes lerNomesLigados(const QSqlDatabase& db)
{
    Nomes r;
    r.ok = lerNomes(db, QStringLiteral("categorias"), &r.categorias, &r.erro)
           && lerNomes(db, QStringLiteral("locais"), &r.locais, &r.erro);
    return r;
}

// item -> highest active compra and venda: one pass in the item index's order (through the
// status index, "+ 0" keeps it off, the server would first mark nearly every price).
struct Precos : Parte
{
    QHash<QString, QPair<QVariant, QVariant>> porItem;
};

Precos lerPrecos(const QSqlDatabase& db)
{
    Precos r;
    QSqlQuery q(db);
    if (!executarSQL(q,
                  QStringLiteral("SELECT \"itemid\", MAX(\"compra\"), MAX(\"venda\") FROM \"itensprecos\" "
                                 "WHERE \"status\" + 0 = ? GROUP BY \"itemid\""),
                  {kStatusAtivo}, &r.erro))
        return r;
    while (q.next()) r.porItem.insert(q.value(0).toString(), {q.value(1), q.value(2)});
    r.ok = !q.lastError().isValid();
    if (!r.ok) r.erro = q.lastError().text();
    return r;
}

// id, descricao, obs of the listed items that have either text.
struct Textos : Parte
{
    QList<std::array<QVariant, 3>> linhas;
};

Textos lerTextos(const QSqlDatabase& db)
{
    Textos r;
    QSqlQuery q(db);
    if (!executarSQL(q,
                  "SELECT \"id\", \"descricao\", \"obs\" FROM \"itens\" WHERE \"status\" + 0 > ? "
                  "AND (\"descricao\" <> ? OR \"obs\" <> ?)",
                  {kStatusListado, QString(""), QString("")}, &r.erro))
        return r;
    while (q.next()) r.linhas.append({q.value(0), q.value(1), q.value(2)});
    r.ok = !q.lastError().isValid();
    if (!r.ok) r.erro = q.lastError().text();
    return r;
}

// The part on a pool thread, on that thread's own connection; here when no pool thread is
// free (the caller never waits for a full pool). The query threads' pool, at the caller's
// lowered priority: the global one's threads also paint.
template <typename R>
std::future<R> emParalelo(R (*parte)(const QSqlDatabase&))
{
    auto tarefa = std::make_shared<std::packaged_task<R()>>([parte] {
        baixarPrioridadeDaThread();
        return parte(formBanco().Banco());
    });
    std::future<R> resultado = tarefa->get_future();
    if (!poolConsultas()->tryStart([tarefa] { (*tarefa)(); })) (*tarefa)();
    return resultado;
}
}

namespace {
// The fields of the list and where each part of a row goes.
struct CamposLista
{
    QStringList campos;
    QStringList lidos; // the columns of "itens" read with the items, in their order
    QVector<int> destino; // field of the row for each column read
    QVector<QMetaType> tipos; // the type the Qt driver gives each column read
    int id = -1, categoriaId = -1, localId = -1, descricao = -1, obs = -1, nome = -1;
    int categoria = -1, compra = -1, venda = -1, local = -1;

    // comTextos: the two long texts are read with the items too.
    CamposLista(const TabelaSchema& itens, bool comTextos)
    {
        const QString textoDescricao = QStringLiteral("descricao"), textoObs = QStringLiteral("obs");
        // The fields in the table's order, then the joined ones.
        for (const ColunaSchema& c : itens.colunasNaOrdemDeCriacao()) {
            campos << c.nome;
            if (comTextos || (c.nome != textoDescricao && c.nome != textoObs)) {
                lidos << c.nome;
                tipos << tipoDoDriver(c.tipo);
            }
        }
        categoria = static_cast<int>(campos.size());
        compra = categoria + 1;
        venda = categoria + 2;
        local = categoria + 3;
        campos << QStringLiteral("categorianome") << QStringLiteral("compra") << QStringLiteral("venda")
               << QStringLiteral("localnome");
        for (const QString& c : lidos) destino << static_cast<int>(campos.indexOf(c));
        id = static_cast<int>(campos.indexOf(QStringLiteral("id")));
        categoriaId = static_cast<int>(campos.indexOf(QStringLiteral("categoriaid")));
        localId = static_cast<int>(campos.indexOf(QStringLiteral("localid")));
        descricao = static_cast<int>(campos.indexOf(textoDescricao));
        obs = static_cast<int>(campos.indexOf(textoObs));
        nome = static_cast<int>(campos.indexOf(QStringLiteral("nome")));
    }

    static QMetaType tipoDoDriver(const QString& tipo)
    {
        const QString t = tipo.toLower();
        if (t.startsWith(QLatin1String("integer"))) return QMetaType(QMetaType::Int);
        if (t.startsWith(QLatin1String("decimal"))) return QMetaType(QMetaType::Double);
        if (t.startsWith(QLatin1String("timestamp"))) return QMetaType(QMetaType::QDateTime);
        if (t.startsWith(QLatin1String("varchar"))) return QMetaType(QMetaType::QString);
        return QMetaType();
    }

    // A column read through a kept statement (formBanco().linhasPreparadas) as the Qt driver
    // reads it for the whole list, so both lists hold the same values: NULL of the column's
    // type, integers as int.
    QVariant comoDoDriver(int coluna, const QVariant& lido) const
    {
        const QMetaType tipo = tipos[coluna];
        if (!tipo.isValid()) return lido;
        if (lido.isNull()) return QVariant(tipo);
        return tipo.id() == QMetaType::Int ? QVariant(lido.toInt()) : lido;
    }

    QString colunasLidas(const QString& prefixo = QString()) const
    {
        QString colunas;
        for (const QString& c : lidos) colunas += (colunas.isEmpty() ? "" : ", ") + prefixo + "\"" + c + "\"";
        return colunas;
    }

    // The names joined into a row; a missing price is 0.
    void juntar(QVector<QVariant>& linha, const QString& categoriaNome, const QString& localNome,
                const QVariant& compraLida, const QVariant& vendaLida) const
    {
        static const QVariant zero(0.0);
        linha[categoria] = categoriaNome;
        linha[local] = localNome;
        linha[compra] = compraLida.isNull() ? zero : compraLida;
        linha[venda] = vendaLida.isNull() ? zero : vendaLida;
    }
    void juntar(QVector<QVariant>& linha, const Nomes& n, const QVariant& compraLida, const QVariant& vendaLida) const
    {
        juntar(linha, n.categorias.value(linha[categoriaId].toString()), n.locais.value(linha[localId].toString()),
               compraLida, vendaLida);
    }
};

bool cancelado(const std::atomic_bool* cancelada) { return cancelada && cancelada->load(std::memory_order_relaxed); }
}

bool lerListaItens(ListaItens* lista, QString* erro, const std::atomic_bool* cancelada)
{
    *lista = {};
    const TabelaSchema* itens = tabelaSchema(QStringLiteral("itens"));
    if (!itens) return false;
    std::future<Nomes> nomes = emParalelo(&lerNomesLigados);
    std::future<Precos> precos = emParalelo(&lerPrecos);
    std::future<Textos> textos = emParalelo(&lerTextos);

    const CamposLista c(*itens, false);
    QList<QVector<QVariant>> linhas;
    QString erroItens;
    bool ok = false;
    {
        QSqlQuery q(formBanco().Banco());
        // Nearly every row passes: a walk of the status index would only add work ("+ 0").
        ok = executarSQL(q, "SELECT " + c.colunasLidas() + " FROM \"itens\" WHERE \"status\" + 0 > ?", {kStatusListado},
                         &erroItens);
        const int n = static_cast<int>(c.campos.size()), lidas = static_cast<int>(c.lidos.size());
        while (ok && q.next()) {
            QVector<QVariant> linha(n);
            for (int i = 0; i < lidas; ++i) linha[c.destino[i]] = q.value(i);
            linhas << std::move(linha);
            if (linhas.size() % 1024 == 0 && cancelado(cancelada)) break;
        }
        if (ok && q.lastError().isValid()) {
            ok = false;
            erroItens = q.lastError().text();
        }
    }
    // Every part has ended before this returns, whatever failed.
    const Nomes n = nomes.get();
    const Precos p = precos.get();
    const Textos t = textos.get();
    if (cancelado(cancelada)) return false;
    for (const Parte* parte : {static_cast<const Parte*>(&n), static_cast<const Parte*>(&p), static_cast<const Parte*>(&t)})
        if (ok && !parte->ok) {
            ok = false;
            erroItens = parte->erro;
        }
    if (!ok) {
        if (erro) *erro = erroItens;
        return false;
    }

    QHash<QString, int> linhaDoId;
    linhaDoId.reserve(linhas.size());
    for (int l = 0; l < linhas.size(); ++l) {
        QVector<QVariant>& linha = linhas[l];
        const QString id = linha[c.id].toString();
        const auto preco = p.porItem.constFind(id);
        if (preco == p.porItem.cend())
            c.juntar(linha, n, QVariant(), QVariant());
        else
            c.juntar(linha, n, preco->first, preco->second);
        linhaDoId.insert(id, l);
    }
    for (const auto& [id, textoDescricao, textoObs] : t.linhas) {
        const int l = linhaDoId.value(id.toString(), -1);
        if (l < 0) continue; // an item made between the two reads: the next load lists it
        linhas[l][c.descricao] = textoDescricao;
        linhas[l][c.obs] = textoObs;
    }
    ModeloConsulta::ordenarLinhas(linhas, c.nome);
    lista->campos = c.campos;
    lista->linhas = std::move(linhas);
    return true;
}

bool lerInicioListaItens(ListaItens* lista, int quantas, bool* completa, QString* erro)
{
    *lista = {};
    *completa = false;
    // A first screen, never a whole list.
    quantas = std::clamp(quantas, 1, 1500);
    const TabelaSchema* itens = tabelaSchema(QStringLiteral("itens"));
    if (!itens) return false;
    const CamposLista c(*itens, false);
    // Both statements stay prepared on the connection (the window opens at every sale). The rows
    // come in the name index's order, so only these are read, without their two long texts (a
    // row's declared size on the wire sets how many rows come per round trip); each one's names
    // through the primary keys and its highest active prices through the price index by item
    // ("+ 0" keeps the status index off).
    const QString maior = QStringLiteral("(SELECT MAX(p.\"%1\") FROM \"itensprecos\" p WHERE p.\"itemid\" = i.\"id\" "
                                         "AND p.\"status\" + 0 = ?)");
    const QString sqlItens = "SELECT FIRST (?) " + c.colunasLidas(QStringLiteral("i.")) + ", ca.\"nome\", lo.\"nome\", "
                             + maior.arg(QStringLiteral("compra")) + ", " + maior.arg(QStringLiteral("venda"))
                             + " FROM \"itens\" i LEFT JOIN \"categorias\" ca ON ca.\"id\" = i.\"categoriaid\" "
                               "LEFT JOIN \"locais\" lo ON lo.\"id\" = i.\"localid\" "
                               "WHERE i.\"status\" + 0 > ? ORDER BY i.\"nome\"";
    // The long texts of those of the same rows that have any.
    const QString sqlTextos = QStringLiteral(
        "SELECT x.\"id\", x.\"descricao\", x.\"obs\" FROM (SELECT FIRST (?) \"id\", \"descricao\", \"obs\" FROM \"itens\" "
        "WHERE \"status\" + 0 > ? ORDER BY \"nome\") x WHERE x.\"descricao\" <> ? OR x.\"obs\" <> ?");
    QStringList lidos;
    QList<QVector<QVariant>> lidas, textos;
    if (!formBanco().linhasPreparadas(sqlItens, {quantas, kStatusAtivo, kStatusAtivo, kStatusListado}, &lidos, &lidas, erro)
        || !formBanco().linhasPreparadas(sqlTextos, {quantas, kStatusListado, QString(""), QString("")}, &lidos, &textos,
                                         erro))
        return false;
    const int total = static_cast<int>(c.campos.size()), colunas = static_cast<int>(c.lidos.size());
    QList<QVector<QVariant>> linhas;
    linhas.reserve(lidas.size());
    QHash<QString, int> linhaDoId;
    for (const QVector<QVariant>& lida : std::as_const(lidas)) {
        if (lida.size() < colunas + 4) continue;
        QVector<QVariant> linha(total);
        for (int i = 0; i < colunas; ++i) linha[c.destino[i]] = c.comoDoDriver(i, lida[i]);
        c.juntar(linha, lida[colunas].toString(), lida[colunas + 1].toString(), lida[colunas + 2], lida[colunas + 3]);
        linhaDoId.insert(linha[c.id].toString(), static_cast<int>(linhas.size()));
        linhas << std::move(linha);
    }
    for (const QVector<QVariant>& t : std::as_const(textos)) {
        const int l = t.size() == 3 ? linhaDoId.value(t[0].toString(), -1) : -1;
        if (l < 0) continue; // renamed between the two reads: the whole list brings it
        const QMetaType texto(QMetaType::QString);
        linhas[l][c.descricao] = t[1].isNull() ? QVariant(texto) : t[1];
        linhas[l][c.obs] = t[2].isNull() ? QVariant(texto) : t[2];
    }
    *completa = lidas.size() < quantas;
    ModeloConsulta::ordenarLinhas(linhas, c.nome);
    lista->campos = c.campos;
    lista->linhas = std::move(linhas);
    return true;
}

QStringList camposListaItens()
{
    const TabelaSchema* itens = tabelaSchema(QStringLiteral("itens"));
    return itens ? CamposLista(*itens, false).campos : QStringList();
}

bool lerCategoriasItens(const QSqlDatabase& db, const QStringList& tipos, const QString& empresaId, QStringList* nomes,
                        QString* erro)
{
    nomes->clear();
    if (tipos.isEmpty()) return true;
    FiltroSQL f;
    f.igual(QStringLiteral("status"), kStatusAtivo);
    QList<FiltroSQL> alternativas;
    for (const QString& t : tipos) alternativas << FiltroSQL().igual(QStringLiteral("tipo"), t);
    f.algum(alternativas);
    if (!empresaId.isEmpty()) f.igualOuVazio(QStringLiteral("empresaid"), empresaId);
    const ConsultaSQL c =
        f.montar(QStringLiteral("SELECT \"nome\" FROM \"categorias\""), QStringLiteral(" ORDER BY \"ordem\", \"nome\""));
    QSqlQuery q(db);
    if (!executarSQL(q, c.texto, c.valores, erro)) return false;
    while (q.next()) *nomes << q.value(0).toString();
    if (q.lastError().isValid()) {
        if (erro) *erro = q.lastError().text();
        nomes->clear();
        return false;
    }
    return true;
}

QString padraoPesquisaItens(const QString& texto, bool buscaParcial)
{
    QString t = texto.trimmed();
    if (!buscaParcial) return t;
    for (int passo = 0; passo < 2; ++passo) t.replace(QStringLiteral("  "), QString());
    t.replace(QLatin1Char(' '), QLatin1Char('*'));
    return t;
}

namespace {
QStringList pedacos(const QString& padrao)
{
    return ModeloFiltroMemoria::dobrar(padrao).split(QLatin1Char('*'), Qt::SkipEmptyParts);
}
}

bool contemPadrao(const QString& textoDobrado, const QStringList& pedacosDobrados)
{
    qsizetype de = 0;
    for (const QString& p : pedacosDobrados) {
        const qsizetype i = textoDobrado.indexOf(p, de);
        if (i < 0) return false;
        de = i + p.size();
    }
    return true;
}

void CondicaoItens::definir(const FiltroItens& filtro)
{
    m_filtro = filtro;
    m_tipos = QSet<int>(filtro.tipos.cbegin(), filtro.tipos.cend());
    const QString padrao = padraoPesquisaItens(filtro.texto, filtro.buscaParcial);
    m_texto = pedacos(padrao);
    m_idTexto = padrao.toLower();
    m_categoria = pedacos(filtro.categoria.trimmed());
    m_fabricante = pedacos(filtro.fabricante.trimmed());
}

namespace {
// A long index is let go on a pool thread: freeing 100,000 rows' texts is tens of milliseconds.
template <typename T>
void liberarNoPool(T& velho)
{
    if (velho.isEmpty()) return;
    poolConsultas()->start([v = std::move(velho)] { Q_UNUSED(v); });
    velho = T();
}
}

template <typename Indice, typename Valor>
void CondicaoItens::indexarLinhas(int n, int primeira, Indice indiceCampo, Valor valor)
{
    if (primeira <= 0) {
        liberarNoPool(m_linhas);
        liberarNoPool(m_linhaDoId);
    }
    m_linhas.resize(n);
    const int tipo = indiceCampo(QStringLiteral("tipo")), status = indiceCampo(QStringLiteral("status")),
              estoque = indiceCampo(QStringLiteral("controlarestoque")),
              entrega = indiceCampo(QStringLiteral("controlarentrega")), empresa = indiceCampo(QStringLiteral("empresaid")),
              id = indiceCampo(QStringLiteral("id")), nome = indiceCampo(QStringLiteral("nome")),
              barras = indiceCampo(QStringLiteral("barras")), descricao = indiceCampo(QStringLiteral("descricao")),
              obs = indiceCampo(QStringLiteral("obs")), categoria = indiceCampo(QStringLiteral("categorianome")),
              fabricante = indiceCampo(QStringLiteral("fabricante"));
    auto texto = [&](int l, int campo) { return campo < 0 ? QString() : valor(l, campo).toString(); };
    for (int l = std::max(0, primeira); l < n; ++l) {
        Linha& r = m_linhas[l];
        r.tipo = valor(l, tipo).toInt();
        r.status = valor(l, status).toInt();
        // NULL flags pass no "1" or "0" condition.
        const QVariant e = valor(l, estoque), d = valor(l, entrega);
        r.controlarestoque = e.isNull() ? QString() : QString::number(e.toInt());
        r.controlarentrega = d.isNull() ? QString() : QString::number(d.toInt());
        r.empresaid = texto(l, empresa);
        r.id = texto(l, id);
        m_linhaDoId.insert(r.id, l);
        r.nome = ModeloFiltroMemoria::dobrar(texto(l, nome));
        r.barras = ModeloFiltroMemoria::dobrar(texto(l, barras));
        r.descricao = ModeloFiltroMemoria::dobrar(texto(l, descricao));
        r.obs = ModeloFiltroMemoria::dobrar(texto(l, obs));
        r.categoria = ModeloFiltroMemoria::dobrar(texto(l, categoria));
        r.fabricante = ModeloFiltroMemoria::dobrar(texto(l, fabricante));
    }
}

void CondicaoItens::indexar(const ModeloConsulta& modelo, int primeira)
{
    indexarLinhas(
        modelo.linhas(), primeira, [&](const QString& campo) { return modelo.indiceCampo(campo); },
        [&](int l, int campo) { return modelo.valor(l, campo); });
}

void CondicaoItens::indexar(const ListaItens& lista)
{
    static const QVariant nenhum;
    indexarLinhas(
        static_cast<int>(lista.linhas.size()), 0,
        [&](const QString& campo) { return static_cast<int>(lista.campos.indexOf(campo)); },
        [&](int l, int campo) -> const QVariant& { return campo < 0 ? nenhum : lista.linhas[l][campo]; });
}

void CondicaoItens::adotarIndice(CondicaoItens&& indexada)
{
    liberarNoPool(m_linhas);
    liberarNoPool(m_linhaDoId);
    m_linhas = std::move(indexada.m_linhas);
    m_linhaDoId = std::move(indexada.m_linhaDoId);
}

bool CondicaoItens::estreitaDe(const FiltroItens& anterior) const
{
    const FiltroItens& f = m_filtro;
    if (QSet<int>(anterior.tipos.cbegin(), anterior.tipos.cend()) != m_tipos || anterior.buscaParcial != f.buscaParcial
        || anterior.categoria != f.categoria || anterior.fabricante != f.fabricante || anterior.status != f.status
        || anterior.controlarestoque != f.controlarestoque || anterior.controlarentrega != f.controlarentrega
        || anterior.empresaId != f.empresaId)
        return false;
    const QStringList antes = pedacos(padraoPesquisaItens(anterior.texto, anterior.buscaParcial));
    if (antes.isEmpty()) return true;
    if (antes.size() != m_texto.size()) return false;
    // A text holding each earlier piece in its own piece holds them all in order.
    for (int i = 0; i < antes.size(); ++i)
        if (!m_texto[i].contains(antes[i])) return false;
    return true;
}

bool CondicaoItens::aceita(int linha) const
{
    if (linha < 0 || linha >= m_linhas.size()) return false;
    const Linha& r = m_linhas[linha];
    if (r.status != m_filtro.status) return false;
    if (!m_tipos.isEmpty() && !m_tipos.contains(r.tipo)) return false;
    if (!m_filtro.controlarestoque.isEmpty() && r.controlarestoque != m_filtro.controlarestoque) return false;
    if (!m_filtro.controlarentrega.isEmpty() && r.controlarentrega != m_filtro.controlarentrega) return false;
    if (!m_filtro.empresaId.isEmpty() && !r.empresaid.isEmpty() && r.empresaid != m_filtro.empresaId) return false;
    if (!m_categoria.isEmpty() && !contemPadrao(r.categoria, m_categoria)) return false;
    if (!m_fabricante.isEmpty() && !contemPadrao(r.fabricante, m_fabricante)) return false;
    if (m_texto.isEmpty()) return true;
    return contemPadrao(r.nome, m_texto) || contemPadrao(r.barras, m_texto) || r.id == m_idTexto
           || contemPadrao(r.descricao, m_texto) || contemPadrao(r.obs, m_texto);
}

QVector<int> CondicaoItens::aceitas() const
{
    QVector<int> r;
    for (int l = 0; l < m_linhas.size(); ++l)
        if (aceita(l)) r << l;
    return r;
}

// --- Batch updates

namespace {
// Walks the listed items of the company in one transaction; mudar gives the columns to write
// for an item's current row (empty: leave it). Any failure undoes the whole walk.
template <typename Mudar>
ResultadoLote percorrerItens(const QSqlDatabase& db, const QStringList& itens, const QString& empresaId, Mudar mudar)
{
    ResultadoLote r;
    r.ok = Transacao{.tentativas = 1}.executar(db, [&](QSqlDatabase& banco, QString* motivo) {
        if (r.recusa = DireitosCadastros().recusaItem(true); !r.recusa.isEmpty()) {
            *motivo = r.recusa;
            return false;
        }
        for (const QString& id : itens) {
            QVariantMap atual;
            if (!lerItemDaEmpresa(banco, id, empresaId, &atual, motivo)) return false;
            if (atual.isEmpty()) continue; // removed meanwhile, or another company's
            const QVariantMap campos = mudar(atual);
            if (campos.isEmpty()) continue;
            if (!atualizarLinha(banco, QStringLiteral("itens"), id, campos, motivo)) return false;
            ++r.alterados;
        }
        return true;
    }, &r.erro);
    if (!r.ok) r.alterados = 0;
    return r;
}
}

ResultadoLote loteControlarEstoque(const QSqlDatabase& db, const QStringList& itens, const QString& empresaId,
                                   const QString& imovelId)
{
    QStringList alterados;
    ResultadoLote r = percorrerItens(db, itens, empresaId, [&](const QVariantMap& atual) {
        alterados << atual.value(QStringLiteral("id")).toString();
        return QVariantMap{{QStringLiteral("controlarestoque"), 1}};
    });
    if (!r.ok) return r;
    // Each item's counts are all or none; the flag is stored either way, as the user asked.
    for (const QString& id : alterados) {
        QString erro;
        if (!estoqueSaldoInicialItem(QStringLiteral("0"), id, imovelId, &erro)) r.avisos << erro;
    }
    return r;
}

ResultadoLote loteNaoControlarEstoque(const QSqlDatabase& db, const QStringList& itens, const QString& empresaId)
{
    return percorrerItens(db, itens, empresaId,
                          [](const QVariantMap&) { return QVariantMap{{QStringLiteral("controlarestoque"), 0}}; });
}

ResultadoLote loteLocalEntrega(const QSqlDatabase& db, const QStringList& itens, const QString& empresaId,
                               const QString& localId)
{
    return percorrerItens(db, itens, empresaId, [&](const QVariantMap&) {
        return QVariantMap{{QStringLiteral("controlarentrega"), localId.isEmpty() ? 0 : 1},
                           {QStringLiteral("localid"), localId.isEmpty() ? QVariant(QString()) : QVariant(localId)}};
    });
}

ResultadoLote loteRemoverAcentos(const QSqlDatabase& db, const QStringList& itens, const QString& empresaId)
{
    return percorrerItens(db, itens, empresaId, [](const QVariantMap& atual) {
        return QVariantMap{{QStringLiteral("nome"), limparNomeItem(atual.value(QStringLiteral("nome")).toString(), true)}};
    });
}

QStringList tabelasAtualizacaoItens()
{
    return {QStringLiteral("itens"), QStringLiteral("itensprecos"), QStringLiteral("itensinsumos"),
            QStringLiteral("categorias"), QStringLiteral("complementos")};
}

bool reiniciarMarcasSincronizacaoItens(const QString& uid)
{
    bool ok = true;
    for (const QString& t : tabelasAtualizacaoItens())
        ok = gravarINIString(QStringLiteral("sync") + uid, QStringLiteral("ultimosync_") + t,
                             QString::fromLatin1(kMarcaSincronizacaoInicial), QStringLiteral("sync.ini"))
             && ok;
    return ok;
}
