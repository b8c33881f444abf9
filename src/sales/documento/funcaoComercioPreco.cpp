#include "sales/documento/funcaoComercioPreco.h"
#include "schema/tabelas/tabelasTrabalho.h"
#include "core/data/conexao/bancoConcorrente.h"
#include "core/data/funcaoTamanhoColunas.h"

#include "core/data/funcaoCarimbo.h"
#include "core/data/conexao/funcaoExecutarSQL.h"
#include "core/data/conexao/uBanco.h"
#include "core/data/statusComercio.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/text/formato/funcaoMoeda.h"
#include "core/text/codigos/funcaoUUID.h"
#include "registers/direitosCadastros.h"
#include "sales/documento/direitosLinhas.h"
#include "sales/documento/funcaoComercioTotais.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace {
const QString kMeioNomePadrao = QStringLiteral("PIZZA");

void definirErro(QString* erro, const QString& texto)
{
    if (erro) *erro = texto;
}

// Sales, quotes and productions are priced at the sale price; the other documents at the
// purchase price.
bool precoDeVenda(int tipo)
{
    return tipo == kTipoComercioVenda || tipo == kTipoComercioOrcamento || tipo == kTipoComercioProducao;
}

struct DadosLinha
{
    int tipoComercio = 0;
    QString nomeItem, categoriaId, nomePreco, meionome;
    double comissaoItem = 0, compra = 0, venda = 0;
    bool controlarEntrega = false;
    int insumobaixa = 0;
    int precosAtivos = 0;
    bool categoriaEncontrada = false;
};

// The item, the price, the item's active price count, its category and the document, in one
// statement: it runs for every line of an order, and for every line the counter shows before
// its write. The document's columns are NULL when it is not stored.
const QString kColunasSqlDadosLinha = QStringLiteral(
    "SELECT c.\"tipo\", c.\"status\", i.\"nome\", i.\"comissao\", i.\"controlarentrega\", "
    "i.\"insumobaixa\", i.\"categoriaid\", p.\"nome\", p.\"compra\", p.\"venda\", "
    "(SELECT COUNT(*) FROM \"itensprecos\" a WHERE a.\"itemid\" = i.\"id\" AND a.\"status\" + 0 = 1), "
    "k.\"id\", k.\"meionome\", c.\"id\"");
const QString kOrigemSqlDadosLinha = QStringLiteral(
    " FROM \"itens\" i JOIN \"itensprecos\" p ON p.\"itemid\" = i.\"id\" "
    "LEFT JOIN \"comercios\" c ON c.\"id\" = ? "
    "LEFT JOIN \"categorias\" k ON k.\"id\" = i.\"categoriaid\" ");
const QString kSqlDadosLinha = kColunasSqlDadosLinha + kOrigemSqlDadosLinha + "WHERE i.\"id\" = ? AND p.\"id\" = ?";
constexpr int kColunasDadosLinha = 14;

// The line's data from the row of kSqlDadosLinha (none: the item or the price is missing).
// With tipoNovo, a document not stored yet (its header still on its way to the database) is
// taken as an open one of that type.
ResultadoLinha dadosDaLinha(const QVector<QVariant>* linha, DadosLinha* d, QString* erro, std::optional<int> tipoNovo)
{
    const bool semDocumento = linha && linha->value(13).isNull();
    if (!linha || (semDocumento && !tipoNovo)) {
        definirErro(erro, QStringLiteral("Negociação, item ou preço não localizado."));
        return ResultadoLinha::NaoEncontrado;
    }
    const QVector<QVariant>& l = *linha;
    if (!semDocumento && l.value(1).toInt() != kStatusComercioAberto) {
        definirErro(erro, mensagemComercioFechado());
        return ResultadoLinha::ComercioFechado;
    }
    d->tipoComercio = semDocumento ? *tipoNovo : l.value(0).toInt();
    d->nomeItem = l.value(2).toString();
    d->comissaoItem = l.value(3).toDouble();
    d->controlarEntrega = l.value(4).toInt() == 1;
    d->insumobaixa = l.value(5).toInt();
    d->categoriaId = l.value(6).toString();
    d->nomePreco = l.value(7).toString();
    d->compra = l.value(8).toDouble();
    d->venda = l.value(9).toDouble();
    d->precosAtivos = l.value(10).toInt();
    d->categoriaEncontrada = !l.value(11).isNull();
    d->meionome = d->categoriaEncontrada ? l.value(12).toString() : kMeioNomePadrao;
    return ResultadoLinha::Gravada;
}

// The same read in the caller's transaction on db, or the row the writer read for it beforehand.
ResultadoLinha lerDados(const QSqlDatabase& db, const LinhaPrecoComercio& l, DadosLinha* d, QString* erro)
{
    if (l.dados && l.dados->comercioId == l.comercioId && l.dados->pedidos.contains(l.precoId)) {
        const auto lida = l.dados->linhas.constFind(l.precoId);
        const bool doItem = lida != l.dados->linhas.cend() && lida->value(kColunasDadosLinha).toString() == l.itemId;
        return dadosDaLinha(doItem ? &*lida : nullptr, d, erro, std::nullopt);
    }
    ConsultaPreparada q(db);
    if (!q.executar(kSqlDadosLinha, {l.comercioId, l.itemId, l.precoId}, erro)) return ResultadoLinha::Falhou;
    std::optional<QVector<QVariant>> linha;
    if (q.next()) {
        linha.emplace(kColunasDadosLinha);
        for (int c = 0; c < kColunasDadosLinha; ++c) (*linha)[c] = q.value(c);
    }
    q.finish();
    return dadosDaLinha(linha ? &*linha : nullptr, d, erro, std::nullopt);
}

// Several prices' rows of kSqlDadosLinha in one statement, each with its item's id after them.
const QString kSqlDadosLinhas = kColunasSqlDadosLinha + ", i.\"id\", p.\"id\"" + kOrigemSqlDadosLinha + "WHERE p.\"id\" IN ";
}

bool lerDadosLinhasPreco(const QSqlDatabase& db, const QString& comercioId, const QStringList& precoIds, DadosLinhasLidos* lidos,
                         QString* erro)
{
    lidos->comercioId = comercioId;
    lidos->pedidos.clear();
    lidos->linhas.clear();
    for (qsizetype inicio = 0; inicio < precoIds.size(); inicio += kValoresPorLista) {
        const QStringList parte = precoIds.mid(inicio, kValoresPorLista);
        QVariantList valores{comercioId};
        for (const QString& id : parte) valores << id;
        ConsultaPreparada q(db);
        if (!q.executar(kSqlDadosLinhas + "(" + marcasLista(parte.size()) + ")", valores, erro))
            return false;
        while (q.next()) {
            QVector<QVariant> linha(kColunasDadosLinha + 1);
            for (int c = 0; c <= kColunasDadosLinha; ++c) linha[c] = q.value(c);
            lidos->linhas.insert(q.value(kColunasDadosLinha + 1).toString(), linha);
        }
        q.finish();
        for (const QString& id : parte) lidos->pedidos.insert(id);
    }
    return true;
}

namespace {
// The product line (or the header of a divided unit) as it is stored.
QVariantMap linhaProduto(const QSqlDatabase& db, const LinhaPrecoComercio& l, const DadosLinha& d, const QDateTime& agora)
{
    const QString nome = l.nomeItem.isEmpty() ? d.nomeItem : l.nomeItem;
    const double qtd = arredondarQuantidade(l.quantidade);
    double compra = d.compra, venda = d.venda;
    if (l.valorUnitario) (precoDeVenda(d.tipoComercio) ? venda : compra) = *l.valorUnitario;
    ValoresLinhaComercio v;
    v.id = l.id;
    v.comercioId = l.comercioId;
    v.precoId = l.precoId;
    v.descricao = (d.precosAtivos < 2 ? nome : nome + QLatin1Char(' ') + d.nomePreco) + l.observacao;
    v.quantidade = qtd;
    v.compraUnitario = compra;
    v.vendaUnitario = venda;
    v.totalEtiqueta = l.totalEtiqueta;
    if (d.tipoComercio == kTipoComercioVenda) v.comissaoPercentual = d.comissaoItem;
    v.entrega = d.controlarEntrega ? kEntregaSolicitado : kEntregaEntregue;
    v.inclusao = agora;
    v.funcionarioId = l.funcionarioId;
    v.origem = l.origem;
    v.outras = {{"animalid", l.animalId}, {"equipamentoid", l.equipamentoId}};
    QVariantMap c = montarLinhaComercio(db, v);
    if (!l.fracoes.isEmpty()) {
        // One unit of several products: the fractions carry the value, the header names them.
        const QString palavra = d.meionome.trimmed().isEmpty() ? kMeioNomePadrao : d.meionome.trimmed();
        c["quantidade"] = 0.0;
        c["agrupamento"] = l.id;
        c["tipo"] = kTipoLinhaDivisao;
        c["descricao"] = ((palavra + QLatin1Char(' ') + d.nomePreco.trimmed()).trimmed() + QLatin1Char(' ') +
                          l.observacao.trimmed())
                             .trimmed();
        for (const char* coluna : {"vendaunitario", "compraunitario", "compratotal", "vendatotal", "comissao"})
            c[coluna] = 0.0;
    }
    return c;
}

// A complement or a fraction of the line: the columns they share.
QVariantMap linhaFilha(const LinhaPrecoComercio& l, const QVariant& agora, const QVariantMap& proprias)
{
    QVariantMap c{{"empresaid", lerSessao(&TSessaoGlobal::empresaId)},
                  {"comercioid", l.comercioId},
                  {"tipo", kTipoLinhaComplemento},
                  {"status", kStatusLinhaAtiva},
                  {"impresso", 0},
                  {"funcionarioid", l.funcionarioId.isEmpty() ? lerSessao(&TSessaoGlobal::usuarioId) : l.funcionarioId},
                  {"agrupamento", l.id},
                  {"linhaorigemid", l.id},
                  {"origem", l.origem},
                  {"animalid", l.animalId},
                  {"datainclusao", agora}};
    for (auto i = proprias.cbegin(); i != proprias.cend(); ++i) c.insert(i.key(), i.value());
    return c;
}

// The rows of the set as they are stored, but for the ingredient lines.
struct ConjuntoLinhas
{
    QVariantMap produto;
    QList<QVariantMap> complementos;
    QList<QVariantMap> fracoes;
};

ConjuntoLinhas montarConjunto(const QSqlDatabase& db, const LinhaPrecoComercio& l, const DadosLinha& d)
{
    // The links keep the set together; the milliseconds added only keep the complements and
    // fractions in the order they were chosen.
    const QDateTime base = QDateTime::currentDateTime();
    int seguinte = 0;
    const auto instante = [&] { return base.addMSecs(seguinte++); };
    const auto momento = [&] { return valorDataHora(db, instante()); };
    ConjuntoLinhas c;
    c.produto = linhaProduto(db, l, d, instante());
    // A complement goes where its line goes: a product waiting for production takes its paid
    // extras to the same ticket; one handed over at once hands them over too, unless the
    // complement's own item waits for production (or the channel asks it to).
    const bool produtoSolicitado = c.produto.value(QStringLiteral("entrega")).toString() == kEntregaSolicitado;
    for (const ComplementoLinha& k : l.complementos) {
        const double qtd = arredondarQuantidade(k.quantidade);
        c.complementos << linhaFilha(l, momento(),
                                     {{"id", novoId()},
                                      {"descricao", k.descricao},
                                      {"precoid", k.precoid},
                                      {"quantidade", qtd},
                                      {"compraunitario", k.compraunitario},
                                      {"compratotal", arredondarDinheiro(qtd * k.compraunitario)},
                                      {"vendaunitario", k.vendaunitario},
                                      {"vendatotal", arredondarDinheiro(qtd * k.vendaunitario)},
                                      {"comissao", 0.0},
                                      {"entrega", produtoSolicitado || k.controlarEntrega || l.complementosSolicitados ? kEntregaSolicitado
                                                                                                     : kEntregaEntregue}});
    }
    QList<FracaoDivisao> fracoes = l.fracoes;
    std::stable_sort(fracoes.begin(), fracoes.end(),
                     [](const FracaoDivisao& a, const FracaoDivisao& b) { return a.descricao < b.descricao; });
    for (const FracaoDivisao& f : fracoes)
        c.fracoes << linhaFilha(l, momento(),
                                {{"id", novoId()},
                                 {"descricao", descricaoFracao(f.descricao, d.meionome)},
                                 {"precoid", f.precoid},
                                 {"quantidade", f.quantidade},
                                 {"compraunitario", f.compra},
                                 {"compratotal", f.compratotal},
                                 {"vendaunitario", f.venda},
                                 {"vendatotal", f.vendatotal},
                                 {"comissao", arredondarDinheiro(f.comissao / 100 * f.vendatotal)},
                                 {"entrega", kEntregaSolicitado}});
    return c;
}

// Whether the set carries a name or a unit price other than the register's: an edit of the line's
// details. A divided unit's header stores neither (its fractions carry the values).
bool detalhesEditados(const LinhaPrecoComercio& l, const DadosLinha& d)
{
    if (!l.fracoes.isEmpty()) return false;
    if (!l.nomeItem.isEmpty() && l.nomeItem != d.nomeItem) return true;
    return l.valorUnitario && !dinheiroIgual(*l.valorUnitario, precoDeVenda(d.tipoComercio) ? d.venda : d.compra);
}

// False with the refusal in erro when the set edits its details and its author lacks the right.
bool detalhesPermitidos(const LinhaPrecoComercio& l, const DadosLinha& d, QString* erro)
{
    if (!detalhesEditados(l, d)) return true;
    const QString recusa = DireitosLinhas(l.funcionarioId).recusaDetalhes();
    if (recusa.isEmpty()) return true;
    definirErro(erro, recusa);
    return false;
}

// The set as the document's lines (adicionarLinhasDocumento): the product or header line with
// its ingredients when the document type consumes them (those the operator kept), each
// complement with its own, the fractions without any. A total its column cannot keep (the
// largest price at a large quantity) is the quantity's to correct, refused as such, not a
// failure of the database.
ResultadoLinha montarLinhasConjunto(const QSqlDatabase& db, const LinhaPrecoComercio& l, QList<LinhaDocumento>* linhas,
                                    int* tipoComercio, QString* erro, bool detalhesDigitados)
{
    DadosLinha d;
    if (const ResultadoLinha r = lerDados(db, l, &d, erro); r != ResultadoLinha::Gravada) return r;
    if (detalhesDigitados && !detalhesPermitidos(l, d, erro)) return ResultadoLinha::SemDireito;
    const ConjuntoLinhas c = montarConjunto(db, l, d);
    if (const QString p = problemaValoresLinha(QStringLiteral("comerciositens"), c.produto); !p.isEmpty()) {
        definirErro(erro, p);
        return ResultadoLinha::QuantidadeInvalida;
    }
    if (tipoComercio) *tipoComercio = d.tipoComercio;
    LinhaDocumento produto{c.produto};
    produto.comInsumos = consomeInsumos(d.insumobaixa, d.tipoComercio);
    if (l.insumosMantidos) {
        produto.insumosMantidos = *l.insumosMantidos;
        produto.somenteMantidos = true;
    }
    produto.quantidadeInsumos = l.quantidade;
    produto.funcionarioInsumos = l.funcionarioId;
    linhas->append(produto);
    for (const QVariantMap& k : c.complementos) {
        LinhaDocumento complemento{k};
        complemento.funcionarioInsumos = l.funcionarioId;
        linhas->append(complemento);
    }
    for (const QVariantMap& f : c.fracoes) {
        LinhaDocumento fracao{f};
        fracao.comInsumos = false;
        linhas->append(fracao);
    }
    return ResultadoLinha::Gravada;
}

bool gravarConjunto(QSqlDatabase& db, const LinhaPrecoComercio& l, ResultadoLinha* r, QString* erro)
{
    QList<LinhaDocumento> linhas;
    int tipoComercio = 0;
    *r = montarLinhasConjunto(db, l, &linhas, &tipoComercio, erro, true);
    if (*r != ResultadoLinha::Gravada) return false;
    OpcoesLinhasDocumento o;
    o.funcionarioId = l.funcionarioId;
    o.ingredientes = l.ingredientes;
    if (!adicionarLinhasDocumento(db, l.comercioId, linhas, o, erro)) return false;
    if (tipoComercio == kTipoComercioCompra) {
        // Each statement of the transaction stands alone: a refused price update leaves the
        // line written and the transaction usable.
        QString ignorado;
        comercioAtualizaPrecoCompra(db, l.precoId, linhas.first().campos.value("compraunitario").toDouble(), &ignorado,
                                    l.funcionarioId);
    }
    return true;
}
}

ResultadoLinha previsaoLinhaPreco(const LinhaPrecoComercio& linha, int tipoNovo, QList<QVariantMap>* linhas,
                                  QString* erro)
{
    if (const QString recusa = recusaQuantidadeLinha(linha.quantidade); !recusa.isEmpty()) {
        definirErro(erro, recusa);
        return ResultadoLinha::QuantidadeInvalida;
    }
    QStringList nomes;
    QList<QVector<QVariant>> lidas;
    if (!formBanco().linhasPreparadas(kSqlDadosLinha, {linha.comercioId, linha.itemId, linha.precoId}, &nomes, &lidas,
                                      erro))
        return ResultadoLinha::Falhou;
    DadosLinha d;
    if (const ResultadoLinha r = dadosDaLinha(lidas.isEmpty() ? nullptr : &lidas.first(), &d, erro, tipoNovo);
        r != ResultadoLinha::Gravada)
        return r;
    // Refused here as its write would refuse it, so the screen never shows a line that is not coming.
    if (!detalhesPermitidos(linha, d, erro)) return ResultadoLinha::SemDireito;
    const ConjuntoLinhas c = montarConjunto(formBanco().Banco(), linha, d);
    linhas->clear();
    *linhas << c.produto << c.complementos << c.fracoes;
    return ResultadoLinha::Gravada;
}

ResultadoLinha montarLinhasPreco(const QSqlDatabase& db, const LinhaPrecoComercio& linha, QList<LinhaDocumento>* linhas,
                                 QString* erro)
{
    if (const QString recusa = recusaQuantidadeLinha(linha.quantidade); !recusa.isEmpty()) {
        definirErro(erro, recusa);
        return ResultadoLinha::QuantidadeInvalida;
    }
    const qsizetype antes = linhas->size();
    const ResultadoLinha r = montarLinhasConjunto(db, linha, linhas, nullptr, erro, false);
    if (r != ResultadoLinha::Gravada) linhas->resize(antes);
    return r;
}

ResultadoLinha comercioGravarLinhaPrecoNaTransacao(QSqlDatabase& db, const LinhaPrecoComercio& linha, QString* erro)
{
    if (const QString recusa = recusaQuantidadeLinha(linha.quantidade); !recusa.isEmpty()) {
        definirErro(erro, recusa);
        return ResultadoLinha::QuantidadeInvalida;
    }
    ResultadoLinha r = ResultadoLinha::Falhou;
    if (gravarConjunto(db, linha, &r, erro)) return ResultadoLinha::Gravada;
    return r == ResultadoLinha::Gravada ? ResultadoLinha::Falhou : r;
}

ResultadoLinha comercioGravarLinhaPreco(const LinhaPrecoComercio& linha, QString* erro)
{
    if (const QString recusa = recusaQuantidadeLinha(linha.quantidade); !recusa.isEmpty()) {
        definirErro(erro, recusa);
        return ResultadoLinha::QuantidadeInvalida;
    }
    ResultadoLinha r = ResultadoLinha::Falhou;
    QString motivo;
    // Another station holding a row the line needs (the sale's totals) runs it again from the start.
    if (Transacao{}.executar(formBanco().Banco(), [&](QSqlDatabase& db, QString* falha) {
            r = ResultadoLinha::Falhou;
            return gravarConjunto(db, linha, &r, falha);
        }, &motivo))
        return ResultadoLinha::Gravada;
    if (r == ResultadoLinha::Gravada) r = ResultadoLinha::Falhou;
    if (motivo.trimmed().isEmpty()) motivo = QStringLiteral("Não foi possível gravar os itens da negociação.");
    definirErro(erro, motivo);
    return r;
}

bool consomeInsumos(int insumobaixa, int comercioTipo)
{
    if (insumobaixa == 1) return comercioTipo == kTipoComercioProducao;
    if (insumobaixa == 0) return comercioTipo == kTipoComercioVenda || comercioTipo == kTipoComercioCompra;
    return false;
}

QString descricaoFracao(const QString& descricao, const QString& meionome)
{
    QString d = descricao.trimmed();
    const QString palavra = meionome.trimmed();
    if (!palavra.isEmpty()) d.remove(palavra, Qt::CaseInsensitive);
    return d.trimmed();
}

QStringList quebraAsterisco(const QString& texto) { return texto.split(QLatin1Char('*'), Qt::KeepEmptyParts); }

QStringList opcoesObservacao(const QString& obs)
{
    static const QRegularExpression separadores(QStringLiteral("\r\n|[,#.|\r\n]"));
    QString t = obs;
    t.replace(separadores, QStringLiteral("*"));
    QStringList r;
    if (t.trimmed().isEmpty()) return r;
    for (const QString& peca : quebraAsterisco(t))
        if (!peca.trimmed().isEmpty()) r << peca.trimmed();
    return r;
}

bool comercioAtualizaPrecoCompra(const QSqlDatabase& db, const QString& precoId, double compra, QString* erro,
                                 const QString& autor)
{
    QSqlQuery q(db);
    if (!executarSQL(q, QStringLiteral("SELECT 1 FROM \"itensprecos\" WHERE \"id\" = ?"), {precoId}, erro)) return false;
    if (!q.next()) return true;
    q.finish();
    if (const QString recusa = DireitosCadastros(autor).recusaItem(true); !recusa.isEmpty()) {
        definirErro(erro, recusa);
        return false;
    }
    return atualizarLinha(db, QStringLiteral("itensprecos"), precoId, {{"compra", arredondarDinheiro(compra)}}, erro);
}

bool carregarItemLinha(const QString& itemId, ItemLinhaPreco* item, QString* erro)
{
    *item = ItemLinhaPreco{};
    // The item with its active prices in one statement: one row per price, the item's columns
    // on each; an item without an active price answers one row without a price. Each price
    // tells whether it or the item's category has an active complement link.
    QList<QVector<QVariant>> linhas;
    if (!formBanco().linhasPreparadas(
            QStringLiteral("SELECT i.\"nome\", i.\"unidade\", i.\"barras\", i.\"categoriaid\", i.\"comissao\", "
                           "i.\"insumobaixa\", c.\"obs\", c.\"meiominimo\", p.\"id\", p.\"nome\", p.\"barras\", "
                           "p.\"compra\", p.\"venda\", (SELECT FIRST 1 1 FROM \"complementos\" k "
                           "WHERE k.\"status\" = 1 AND (k.\"produtoprecoid\" = p.\"id\" "
                           "OR k.\"categoriaid\" = i.\"categoriaid\")) "
                           "FROM \"itens\" i "
                           "LEFT JOIN \"categorias\" c ON c.\"id\" = i.\"categoriaid\" "
                           "LEFT JOIN \"itensprecos\" p ON p.\"itemid\" = i.\"id\" AND p.\"status\" + 0 = 1 "
                           "WHERE i.\"id\" = ? ORDER BY p.\"nome\", p.\"id\""),
            {itemId}, nullptr, &linhas, erro))
        return false;
    if (linhas.isEmpty()) return true;
    const QVector<QVariant>& l = linhas.first();
    item->encontrado = true;
    item->nome = l[0].toString();
    item->unidade = l[1].toString();
    item->barras = l[2].toString();
    item->categoriaId = l[3].toString();
    item->comissao = l[4].toDouble();
    item->insumobaixa = l[5].toInt();
    item->obs = l[6].toString();
    item->meiominimo = l[7].toInt();
    for (const QVector<QVariant>& p : std::as_const(linhas))
        if (!p[8].isNull())
            item->precos.append({p[8].toString(), p[9].toString(), p[10].toString(), p[11].toDouble(),
                                 p[12].toDouble(), !p[13].isNull()});
    return true;
}

int precoInicialLinha(const QList<PrecoItemLinha>& precos, const QString& barras)
{
    if (precos.isEmpty()) return -1;
    if (!barras.isEmpty())
        for (int i = 0; i < precos.size(); ++i)
            if (!precos[i].barras.isEmpty() && precos[i].barras.contains(barras, Qt::CaseInsensitive)) return i;
    return 0;
}

bool lerInsumosDoPreco(const QString& precoId, QList<InsumoTemp>* insumos, QString* erro)
{
    insumos->clear();
    QList<QVector<QVariant>> lidos;
    if (!formBanco().linhasPreparadas(
            QStringLiteral("SELECT ii.\"quantidade\", ii.\"insumoid\", i.\"nome\" FROM \"itensinsumos\" ii "
                           "LEFT JOIN \"itensprecos\" p ON p.\"id\" = ii.\"insumoid\" "
                           "LEFT JOIN \"itens\" i ON i.\"id\" = p.\"itemid\" "
                           "WHERE ii.\"precoid\" = ? AND ii.\"status\" = 1"),
            {precoId}, nullptr, &lidos, erro))
        return false;
    for (const QVector<QVariant>& l : std::as_const(lidos))
        insumos->append({QString(), arredondarQuantidade(l[0].toDouble()), l[1].toString(), l[2].toString()});
    return true;
}

bool criarInsumosTemp(const QSqlDatabase& trabalho, QString* erro)
{
    QSqlQuery t(trabalho);
    return executarSQL(t,
                       comandoCriarTabelaTrabalho(TabelaTrabalho::InsumosPreco),
                       {}, erro);
}

bool carregarInsumosTemp(const QSqlDatabase& trabalho, const QString& precoId, QString* erro)
{
    QList<InsumoTemp> novos;
    if (!lerInsumosDoPreco(precoId, &novos, erro)) return false;
    for (InsumoTemp& i : novos) i.id = novoId();
    // The work table is made once and emptied at each load, in one commit of the work file; a
    // load that finds it empty and the price without ingredients (most items at the counter)
    // writes nothing at all.
    QSqlQuery t(trabalho);
    if (!criarInsumosTemp(trabalho, erro) ||
        !executarSQL(t, QStringLiteral("SELECT 1 FROM \"insumostemp\" LIMIT 1"), {}, erro))
        return false;
    const bool vazia = !t.next();
    t.finish();
    if (vazia && novos.isEmpty()) return true;
    return Transacao{.tentativas = 1}.executar(
        trabalho,
        [&](QSqlDatabase& db, QString* motivo) {
            QSqlQuery w(db);
            if (!executarSQL(w, QStringLiteral("DELETE FROM \"insumostemp\""), {}, motivo)) return false;
            for (const InsumoTemp& i : std::as_const(novos))
                if (!executarSQL(w,
                                 QStringLiteral("INSERT INTO \"insumostemp\" (\"id\", \"quantidade\", \"insumoid\", "
                                                "\"insumonome\") VALUES (?, ?, ?, ?)"),
                                 {i.id, i.quantidade, i.insumoid, i.insumonome}, motivo))
                    return false;
            return true;
        },
        erro);
}

QList<InsumoTemp> lerInsumosTemp(const QSqlDatabase& trabalho)
{
    QList<InsumoTemp> r;
    QSqlQuery q(trabalho);
    if (!executarSQL(q,
                  QStringLiteral("SELECT \"id\", \"quantidade\", \"insumoid\", \"insumonome\" FROM \"insumostemp\" "
                                 "ORDER BY \"insumonome\", \"id\""),
                  {}, nullptr))
        return r;
    while (q.next())
        r.append({q.value(0).toString(), q.value(1).toDouble(), q.value(2).toString(), q.value(3).toString()});
    return r;
}

bool removerInsumoTemp(const QSqlDatabase& trabalho, const QString& id, QString* erro)
{
    QSqlQuery q(trabalho);
    return executarSQL(q, QStringLiteral("DELETE FROM \"insumostemp\" WHERE \"id\" = ?"), {id}, erro);
}
