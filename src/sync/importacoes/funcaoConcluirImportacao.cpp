/*
 * Posts a staged purchase invoice to the registers and opens one purchase document for it.
 * concluirImportacaoCompra checks the user's right, the lines and any earlier import, reads the
 * stock balances, then runs one transaction that updates or creates the price behind each line,
 * tries to register the supplier and opens the purchase. The helpers share a Contexto that refers
 * to a working copy of the lines and to the result being built. Their order matters: criarCompra
 * needs the price ids criarItem puts on the lines and looks up the person cadastrarFornecedor may
 * have just inserted.
 */
#include "sync/importacoes/funcaoConcluirImportacao.h"

#include "core/access/funcaoPermissoes.h"
#include "core/data/funcaoCarimbo.h"
#include "core/data/conexao/funcaoExecutarSQL.h"
#include "core/data/conexao/uBanco.h"
#include "core/data/statusComercio.h"
#include "core/mensagens.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/text/codigos/funcaoMD5.h"
#include "core/text/formato/funcaoMoeda.h"
#include "core/text/funcaoSoNumeros.h"
#include "core/text/codigos/funcaoUUID.h"
#include "registers/direitosCadastros.h"
#include "registers/estoque/funcaoEstoqueManutencao.h"
#include "registers/estoque/funcaoMovimentarEstoque.h"
#include "registers/pessoas/funcaoPessoas.h"
#include "sales/documento/funcaoComercioItens.h"
#include "sales/documento/funcaoComercioTotais.h"
#include "sales/documento/funcaoDocumentoVenda.h"
#include "sync/importacoes/funcaoVinculoCompra.h"

#include <QHash>
#include <QSqlQuery>

namespace {
// Bar code text that criarItem stores as an empty bar code on the item row; it is compared after
// trimming and in exactly this case.
const QString kSemGTIN = QStringLiteral("SEM GTIN");

// a-z upper-cased, trimmed: how the invoice's names are stored.
QString maiusculasAscii(const QString& texto)
{
    QString r;
    r.reserve(texto.size());
    // Only unaccented letters change, so "Pão" becomes "PãO".
    for (const QChar c : texto) r += (c >= u'a' && c <= u'z') ? QChar(c.unicode() - 32) : c;
    return r.trimmed();
}

QString textoQuantidade(double v) { return floatParaTextoSQL(v); }

// State shared by the steps of one import. Its references point at parameters and locals of
// concluirImportacaoCompra, so it must not outlive that call.
struct Contexto
{
    const NotaCompraXML& nota;
    // The working copy, not the caller's list: new ids written here reach the caller only when the
    // transaction has succeeded.
    QList<LinhaCompra>& linhas;
    const OpcoesConclusao& opcoes;
    // Stock on hand by price id, filled only when averaging is asked for; a price that is absent
    // reads as 0.
    const QHash<QString, double>& saldos;
    // Collects log lines and warnings while the steps run; it is emptied if the transaction fails.
    ResultadoConclusao& r;
    QString empresa, imovel, usuario;
    // One moment for the whole import: the purchase's opening, its closing field and its lines all
    // carry it.
    QDateTime quando;
};

// Brings a stored price and its item up to date from a linked line. Cost, sale price and status
// are overwritten, while a bar code, name or tax code already on the price wins over the
// invoice's. Returning false with a reason ends the whole import.
bool atualizarVinculada(QSqlDatabase& db, Contexto& c, const LinhaCompra& l, QString* motivo)
{
    const QString precoId = l.texto("precoid");
    double custo = l.numero("vendacunitario");
    if (c.opcoes.precoMedio) {
        const double saldo = c.saldos.value(precoId);
        const double entrada = l.numero("vendaquantidade");
        // Weighted average of the stock on hand and the quantity coming in: 10 in stock at 4.00
        // plus 5 bought at 7.00 gives (40 + 35) / 15 = 5.00. A zero or negative balance skips this
        // and keeps the invoice's cost, which also keeps a balance of -5 with an entry of 5 from
        // dividing by zero.
        if (saldo > 0)
            custo = arredondarDinheiro((saldo * l.numero("compravatual") + entrada * custo) / (saldo + entrada));
    }
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // The indexes used below depend on this column order: 0 to 3 for vazio, 4 and 5 for the tax
    // codes, 6 for the item.
    if (!executarSQL(q,
                     QStringLiteral("SELECT \"barras\", \"nome\", \"ncm\", \"cest\", \"icmscsosn\", \"icmsorigem\", "
                                    "\"itemid\" FROM \"itensprecos\" WHERE \"id\" = ?"),
                     {precoId}, motivo))
        return false;
    // A price id with no row behind it stops the import instead of updating nothing unnoticed.
    if (!q.next()) {
        *motivo = QStringLiteral("Erro #638 ao atualizar preço do item: ") + l.texto("descricao");
        return false;
    }
    // NULL, empty and blank-only values all count as empty. It reads the query's current row, so
    // it works only before q.finish().
    auto vazio = [&](int i) { return q.value(i).toString().trimmed().isEmpty(); };
    QVariantMap p{{"compra", custo}, {"venda", l.numero("vendavunitario")}, {"status", 1}};
    if (vazio(0)) p.insert("barras", l.texto("barras"));
    if (vazio(1)) p.insert("nome", QStringLiteral("UNICO"));
    // The price keeps the unit it is bought in, with the factor that turns it into sale units.
    if (!l.vazio("compraunidade")) p.insert("compraunidade", l.texto("compraunidade"));
    // A factor of 0 is not written, so the stored one stays.
    if (l.numero("conversaofator") != 0) p.insert("compraconversao", l.numero("conversaofator"));
    if (!l.vazio("barras")) p.insert("comprabarras", l.texto("barras"));
    if (vazio(2)) p.insert("ncm", soNumeros(l.texto("ncm")));
    if (vazio(3)) p.insert("cest", soNumeros(l.texto("cest")));
    // Order of preference for both codes: the stored value, then the digits of the invoice's
    // value, then the fixed default, 102 or 0.
    QString csosn = q.value(4).toString().trimmed(), origem = q.value(5).toString().trimmed();
    if (csosn.isEmpty()) csosn = soNumeros(l.texto("icmscsosn"));
    if (origem.isEmpty()) origem = soNumeros(l.texto("icmsorigem"));
    p.insert("icmscsosn", csosn.isEmpty() ? QStringLiteral("102") : csosn);
    p.insert("icmsorigem", origem.isEmpty() ? QStringLiteral("0") : origem);
    // Copied out before finish() releases the row.
    const QString itemId = q.value(6).toString();
    q.finish();
    QString e;
    if (!atualizarLinha(db, QStringLiteral("itensprecos"), precoId, p, &e)) {
        *motivo = QStringLiteral("ERRO #635 AO ATUALIZAR PREÇO: ") + e + "\n\n" + l.texto("descricao");
        return false;
    }
    QVariantMap item{{"tipo", l.valor("tipo").toInt()}};
    if (!l.vazio("categoriaid")) item.insert("categoriaid", l.texto("categoriaid"));
    QSqlQuery existe(db);
    if (!executarSQL(existe, QStringLiteral("SELECT 1 FROM \"itens\" WHERE \"id\" = ?"), {itemId}, motivo)) return false;
    // A missing item row is no error: the price update stands and the item step is skipped. Only a
    // failed query or update returns false.
    if (existe.next() && !atualizarLinha(db, QStringLiteral("itens"), itemId, item, motivo)) return false;
    c.r.log << QStringLiteral("Preço do item %1 atualizado.").arg(l.texto("itemnome"));
    return true;
}

// Creates an item, its single price and a starting stock of 0 for a line without a price id. Item
// and price share the id n, and the line is then filled in as if it had been linked from the
// start.
bool criarItem(QSqlDatabase& db, Contexto& c, LinhaCompra& l, QString* motivo)
{
    const QString n = novoId();
    const QString barras = l.texto("barras");
    const QString nome = maiusculasAscii(l.texto("descricao"));
    // The hash at the end is taken from the description as it stands on the line, not from the
    // upper-cased name, so anything comparing against it must hash the untouched text.
    QVariantMap item{{"id", n},
                     {"empresaid", c.empresa},
                     {"tipo", l.valor("tipo").toInt()},
                     {"barras", barras.trimmed() == kSemGTIN ? QString() : barras},
                     {"nome", nome},
                     {"descricao", QString()},
                     {"fabricante", QString()},
                     {"foto", QString()},
                     {"obs", QString()},
                     {"localid", QString()},
                     {"unidade", l.texto("vendaunidade")},
                     {"comissao", 0},
                     {"minestoque", 0},
                     {"controlarestoque", c.opcoes.controlarEstoque},
                     {"controlarentrega", c.opcoes.controlarEntrega},
                     {"insumobaixa", 0},
                     {"imovelid", c.imovel},
                     {"online", 0},
                     {"status", 1},
                     {"compradescricaomd5", gerarMD5(l.texto("descricao"), 1)}};
    if (!l.vazio("categoriaid")) item.insert("categoriaid", l.texto("categoriaid"));
    QString e;
    if (inserirLinha(db, QStringLiteral("itens"), item, &e).isEmpty()) {
        *motivo = QStringLiteral("ERRO AO SALVAR ITEM ") + nome + ": " + e;
        return false;
    }
    c.r.log << QStringLiteral("Item #%1 cadastro no Sistema").arg(nome);
    // No averaging here: a new item has no earlier stock, so the line's cost is taken as it is.
    const double compra = l.numero("vendacunitario");
    const QString origem = l.texto("icmsorigem"), csosn = l.texto("icmscsosn");
    QVariantMap preco{{"id", n},
                      {"itemid", n},
                      {"barras", barras},
                      {"compra", compra},
                      {"venda", l.numero("vendavunitario")},
                      {"nome", QStringLiteral("UNICO")},
                      {"status", 1},
                      {"ncm", l.texto("ncm")},
                      {"cest", l.texto("cest")},
                      {"compraunidade", l.texto("compraunidade")},
                      {"compraconversao", l.numero("conversaofator")},
                      {"comprabarras", barras},
                      {"icmsorigem", origem.isEmpty() ? QStringLiteral("0") : origem},
                      {"icmscsosn", csosn.isEmpty() ? QStringLiteral("102") : csosn}};
    // The starting stock is tried only once the price row is in; a failure of either leaves its
    // reason in e and is reported the same way.
    if (inserirLinha(db, QStringLiteral("itensprecos"), preco, &e).isEmpty() ||
        !estoqueSaldoInicial(QStringLiteral("0"), n, c.imovel, compra, &e)) {
        *motivo = QStringLiteral("ERRO #681 AO SALVAR PREÇO ") + nome + ": " + e;
        return false;
    }
    // criarCompra reads both fields from the line; without them a new item's purchase line would
    // have no price id and no description.
    l.definir("precoid", n);
    l.definir("itemnome", l.texto("descricao"));
    return true;
}

// Registers the invoice's issuer unless an active person has its document. Its failures do not
// stop the import: the purchase is then made without a supplier.
void cadastrarFornecedor(QSqlDatabase& db, Contexto& c)
{
    const ParticipanteNota& emitente = c.nota.emitente;
    const QString doc = emitente.cnpjCpf;
    c.r.log << QStringLiteral("Fornecedor CNPJ/CPF: ") + doc;
    QString e;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // Returns nothing, so a failed step can warn and leave with "return falhou(e)" without making
    // the transaction's function return false.
    auto falhou = [&](const QString& motivo) {
        c.r.avisos << QStringLiteral("ERRO AO CADASTRAR FORNECEDOR #957 => ") + motivo;
    };
    if (!executarSQL(q, QStringLiteral("SELECT FIRST 1 \"id\" FROM \"pessoas\" WHERE \"docfin\" = ? AND \"status\" = 1"),
                     {doc}, &e))
        return falhou(e);
    if (q.next()) return;
    q.finish();
    // The id depends on the document alone, so a person stored by an earlier import is found here
    // even when the search above, limited to status 1, passed over it.
    const QString id = idFornecedorNota(doc);
    // An inactive person under the same id keeps it: it is not brought back or overwritten.
    if (!executarSQL(q, QStringLiteral("SELECT \"nome\" FROM \"pessoas\" WHERE \"id\" = ?"), {id}, &e)) return falhou(e);
    if (q.next())
        return falhou(QStringLiteral("o fornecedor %1 (%2) já está cadastrado, mas inativo.")
                          .arg(q.value(0).toString(), doc));
    q.finish();
    // The register's defaults come first, so that the inserts below replace them with the
    // invoice's values.
    QVariantMap pessoa = valoresNovaPessoa();
    pessoa.insert("id", id);
    pessoa.insert("empresaid", c.empresa);
    pessoa.insert("docfin", doc);
    pessoa.insert("nome", maiusculasAscii(emitente.xNome));
    pessoa.insert("apelido", maiusculasAscii(emitente.xFant));
    pessoa.insert("docid", maiusculasAscii(emitente.IE));
    pessoa.insert("fone1", soNumeros(emitente.endereco.fone));
    pessoa.insert("fone2", QString());
    pessoa.insert("fone3", QString());
    if (inserirLinha(db, QStringLiteral("pessoas"), pessoa, &e).isEmpty()) return falhou(e);
    c.r.log << QStringLiteral("Fornecedor: %1 cadastrado com sucesso!").arg(pessoa.value("nome").toString());
    // The address takes the person's id. One already stored under it is kept as it is.
    if (!executarSQL(q, QStringLiteral("SELECT 1 FROM \"enderecos\" WHERE \"id\" = ? AND \"origemtabela\" = 'pessoas'"),
                     {id}, &e))
        return falhou(e);
    if (q.next()) return;
    q.finish();
    const EnderecoNota& en = emitente.endereco;
    QVariantMap endereco = valoresNovoEnderecoPessoa();
    endereco.insert("id", id);
    endereco.insert("origemid", id);
    endereco.insert("logradouro", maiusculasAscii(en.xLgr));
    endereco.insert("numero", en.nro);
    endereco.insert("complemento", maiusculasAscii(en.xCpl));
    endereco.insert("bairro", maiusculasAscii(en.xBairro));
    endereco.insert("pais", maiusculasAscii(en.xPais));
    endereco.insert("municipio", maiusculasAscii(en.xMun));
    // A postal code is a code, not a quantity: its leading zero stays.
    endereco.insert("cep", soNumeros(en.CEP));
    endereco.insert("uf", en.UF);
    if (inserirLinha(db, QStringLiteral("enderecos"), endereco, &e).isEmpty()) return falhou(e);
    c.r.log << QStringLiteral("Endereço: %1 cadastrado com sucesso!").arg(endereco.value("logradouro").toString());
}

// Opens the purchase and adds one line per staged line, using the price ids the earlier steps left
// there. r.comercioId is set only when every line is in.
bool criarCompra(QSqlDatabase& db, Contexto& c, QString* motivo)
{
    const QString id = novoId();
    // A CNPJ given in the options wins over the issuer's, so the purchase may belong to a person
    // other than the one cadastrarFornecedor registers.
    const QString cnpj = c.opcoes.cnpjFornecedor.isEmpty() ? c.nota.emitente.cnpjCpf : c.opcoes.cnpjFornecedor;
    QString pessoaId;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // Searched on the transaction's own connection, so a person inserted a moment ago is found as
    // well as an older one. With no match pessoaId stays empty and the purchase goes on without a
    // supplier.
    if (!executarSQL(q, QStringLiteral("SELECT FIRST 1 \"id\" FROM \"pessoas\" WHERE \"docfin\" = ? AND \"status\" = 1"),
                     {cnpj}, motivo))
        return false;
    if (q.next()) pessoaId = q.value(0).toString();
    q.finish();
    AberturaDocumento a;
    a.id = id;
    a.tipo = kTipoComercioCompra;
    a.identificacao = kIdentificacaoCompraXML;
    a.pessoaId = pessoaId;
    a.empresaId = c.empresa;
    a.imovelId = c.imovel;
    a.funcionarioId = c.usuario;
    a.abertura = c.quando;
    // chavenfe is the column compraDaNota searches, so storing the key here is what lets a later
    // import of the same invoice be noticed.
    a.outras = {{"numero", QString()},
                {"senha", QString()},
                {"fechamento", valorDataHora(db, c.quando)},
                {"entregastatus", 0},
                {"entregacontatos", QString()},
                {"totalpessoas", 1},
                {"chavenfe", c.nota.chave},
                {"obs", QStringLiteral("Venda criada automaticamente pela importação do XML da NF-e.")},
                {"entregadorid", QString()},
                {"operacaoid", QString()}};
    if (abrirDocumento(db, a, motivo).isEmpty()) return false;
    for (const LinhaCompra& l : c.linhas) {
        ValoresLinhaComercio v;
        // A line of its own: the staged id stays with the staging, so importing the same
        // staged lines again makes a second purchase instead of meeting the first one's lines.
        v.comercioId = id;
        v.precoId = l.texto("precoid");
        v.descricao = l.texto("itemnome");
        v.quantidade = l.numero("vendaquantidade");
        v.compraUnitario = l.numero("vendacunitario");
        // The sale price is already on the price row, written by atualizarVinculada or criarItem;
        // the purchase line brings the cost.
        v.vendaUnitario = 0;
        v.funcionarioId = c.usuario;
        v.inclusao = c.quando;
        v.outras = {{"impresso", 1},
                    {"comissao", 0},
                    {"imovelid", c.imovel},
                    {"animalid", QString()},
                    {"equipamentoid", QString()},
                    {"localid", QString()}};
        LinhaDocumento linha;
        linha.campos = montarLinhaComercio(db, v);
        // A purchase brings its items in; it consumes no ingredients.
        linha.comInsumos = false;
        QString e;
        // Lines go in one call at a time, so the message can name the one that failed.
        if (!adicionarLinhasDocumento(db, id, {linha}, {}, &e)) {
            *motivo = QStringLiteral("Erro ao criar item na compra: ") + l.texto("descricao") + "\n" + e;
            return false;
        }
        c.r.log << QStringLiteral("%1x %2 %3 adicionado ao pedido #%4")
                       .arg(textoQuantidade(linha.campos.value("quantidade").toDouble()), l.texto("vendaunidade"),
                            l.texto("itemnome"), id);
    }
    c.r.comercioId = id;
    return true;
}
}

// The document comes first and its hash fills the rest up to 32 characters: a 14-digit CNPJ is
// followed by the first 18 characters of the hash.
QString idFornecedorNota(const QString& cnpjCpf) { return (cnpjCpf + gerarMD5(cnpjCpf)).left(32).toLower(); }

QString compraDaNota(const QSqlDatabase& db, const QString& chave, QString* erro)
{
    // An empty key would match purchases stored with an empty chavenfe, so it is answered without
    // a search.
    if (chave.isEmpty()) return {};
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!executarSQL(q,
                     QStringLiteral("SELECT FIRST 1 \"id\" FROM \"comercios\" WHERE \"chavenfe\" = ? AND \"tipo\" = ? "
                                    "AND \"status\" >= 0"),
                     {chave, kTipoComercioCompra}, erro))
        return {};
    // A failed query also gives an empty id; a caller tells the two apart by looking at erro.
    return q.next() ? q.value(0).toString() : QString();
}

ResultadoConclusao concluirImportacaoCompra(const NotaCompraXML& nota, QList<LinhaCompra>& linhas,
                                           const OpcoesConclusao& opcoes)
{
    ResultadoConclusao r;
    if (!verificarPermissao(Permissao::ImportarXMLNFe, true)) {
        r.erro = QStringLiteral("Sem permissão para importar XML de NF-e.");
        return r;
    }
    if (const ValidacaoCompra v = validarLinhasCompra(linhas); !v.ok) {
        r.erro = v.mensagem;
        return r;
    }
    QSqlDatabase banco = formBanco().Banco();
    QString erro;
    const QString anterior = compraDaNota(banco, nota.chave, &erro);
    // Tested before the id, because a failed search must not pass for an invoice that was never
    // imported.
    if (!erro.isEmpty()) {
        r.erro = erro;
        return r;
    }
    if (!anterior.isEmpty()) {
        const QString pergunta = QStringLiteral("A NF-e %1 já foi importada (compra #%2).\r\rDeseja importar a mesma nota "
                                                "novamente? Os preços e o estoque serão lançados outra vez.")
                                     .arg(nota.chave, anterior);
        // With confirmarRepeticao off the question is not asked and the repeat is refused; both
        // ways out set cancelado.
        if (!opcoes.confirmarRepeticao || !mensagens().confirmar(pergunta)) {
            r.cancelado = true;
            r.erro = QStringLiteral("A NF-e %1 já foi importada (compra #%2).").arg(nota.chave, anterior);
            return r;
        }
    }
    // The balances are read committed, before anything of this import is written.
    QHash<QString, double> saldos;
    if (opcoes.precoMedio) {
        for (const LinhaCompra& l : linhas) {
            const QString p = l.texto("precoid");
            // A line without a price is a new item and has no balance; a price used by several
            // lines is read once.
            if (p.isEmpty() || saldos.contains(p)) continue;
            const std::optional<double> s = obterSaldoEstoque(p, &erro);
            if (!s) {
                r.erro = erro;
                return r;
            }
            saldos.insert(p, *s);
        }
    }
    // The steps change this copy, so a failed import leaves the caller's lines without ids of
    // items that were never stored.
    QList<LinhaCompra> copia = linhas;
    const QDate data = opcoes.dataEntrada.isValid() ? opcoes.dataEntrada : QDate::currentDate();
    QTime agora = QTime::currentTime();
    // Drops the milliseconds, leaving whole seconds.
    agora.setHMS(agora.hour(), agora.minute(), agora.second());
    Contexto c{nota, copia, opcoes, saldos, r, lerSessao(&TSessaoGlobal::empresaId), lerSessao(&TSessaoGlobal::imovelId),
               lerSessao(&TSessaoGlobal::usuarioId), QDateTime(data, agora)};
    // A linked line rewrites a stored price (costs, sale price, codes) and its item; a line
    // without one registers a new item: each with its right, read once for the whole invoice.
    DireitosCadastros direitos;
    // Meant to run once: criarItem has already put price ids on copia, so a second run would take
    // those lines for linked ones and look for prices that were undone.
    const bool ok = Transacao{.tentativas = 1}.executar(banco, [&](QSqlDatabase& db, QString* motivo) {
        for (LinhaCompra& l : copia) {
            // Decided before the call, since criarItem fills precoid.
            const bool vinculada = !l.vazio("precoid");
            if (!direitos.permiteItem(vinculada, motivo)) return false;
            if (!(vinculada ? atualizarVinculada(db, c, l, motivo) : criarItem(db, c, l, motivo))) return false;
        }
        if (opcoes.cadastrarFornecedor) cadastrarFornecedor(db, c);
        return criarCompra(db, c, motivo);
    }, &erro);
    if (!ok) {
        // Throws away the log, warnings and purchase id gathered so far, as they describe rows
        // that were not kept.
        r = ResultadoConclusao{};
        r.erro = erro;
        r.recusa = direitos.ultimaRecusa();
        return r;
    }
    // The counts every other price lacks at the property: a pass of its own (one transaction),
    // whose failure leaves the purchase as it is.
    bool recusada = false;
    // A refused right is reported in its own words, and other failures get the error prefix.
    // Either way it is a warning, because the purchase is already stored.
    if (!estoqueCorrigirContagem(&erro, c.imovel, &recusada)) r.avisos << (recusada ? erro : QStringLiteral("ERRO 962 => ") + erro);
    // Only now does the caller see the price ids and names of the new items.
    linhas = copia;
    r.ok = true;
    return r;
}
