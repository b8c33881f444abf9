#include "fiscal/documento/documentoFiscal.h"
#include "fiscal/documento/prerequisitosEmissao.h"

#include "core/data/conexao/bancoConcorrente.h"
#include "core/data/conexao/uBanco.h"
#include "core/data/statusComercio.h"
#include "core/mensagens.h"
#include "core/settings/funcaoConfigINI.h"
#include "core/text/funcaoCNPJCPF.h"
#include "core/text/formato/funcaoMoeda.h"
#include "core/text/funcaoRemoverAcentos.h"
#include "core/text/funcaoSoNumeros.h"
#include "fiscal/cadastros/funcaoEmitente.h"
#include "fiscal/cadastros/funcaoObterCodigoMunicipio.h"
#include "fiscal/cadastros/funcaoRegrasICMS.h"
#include "fiscal/documento/regrasDialogosEmissao.h"
#include "fiscal/emissor/arquivosEmissor.h"
#include "finance/fiados/funcaoSaldoPessoa.h"
#include "finance/lancamentos/funcaoLancamentos.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {
using Erro = ErroDocumentoFiscal;

// The sale, its operation and recipient, read once.
struct Venda
{
    QString id, pessoaid, operacaoid;
    double subtotal = 0, desconto = 0, acrescimo = 0, servico = 0, frete = 0, total = 0;
};

struct Operacao
{
    bool existe = false;
    QString id, nome, indpag, indpres, indfinal, finnfe, tipo, modfrete, infadfisco, infcpl, icmsmodbc, icmsmodbcst;
    int iddest = 1, tributada = 1;
    double icmsaliquota = 0, icmsaliquotaexterno = 0, icmsstaliquota = 0, icmspcredsn = 0, pisaliquota = 0,
           cofinsaliquota = 0, tribFedNac = 0, tribFedImp = 0, tribEst = 0, tribMun = 0;
};

struct Destinatario
{
    bool existe = false;
    QString pessoaid;
    QString docfin, nome, indiedest, docid, email, fone1, logradouro, numero, complemento, bairro, municipio, uf, cep, pais;
};

struct Regra
{
    QString cfop, csosn, cst, csosnnovo, cstnovo;
};

struct Linha
{
    QString precoid, descricao, barras, unidade, ncm, cest, cbenef, origem, cst, csosn, piscst, cofinscst, infadfisco,
        infcpl, ibscbscst, cclasstrib;
    double quantidade = 0, vendaunitario = 0, vendatotal = 0;
    double icmsinterno = 0, icmsexterno = 0, icmsreducao = 0, icmspmvast = 0, pisp = 0, cofinsp = 0, ibsp = 0, cbsp = 0;
    // Worked out once for every writer of the line.
    QString cfop, csosnDoc, cstDoc;
    // The line's shares of the sale's freight, other costs (surcharge and service fee) and
    // discount, as its product section writes them.
    double frete = 0, outros = 0, desconto = 0;
    // What the line is sold for: the base the taxes of the operation start from. A sale
    // carries no insurance.
    double valorOperacao() const { return std::max(0.0, vendatotal + frete + outros - desconto); }
    // The line's taxes as its sections carry them (rounded), for the bases built on them.
    double icms = 0, difal = 0, fcpDestino = 0, pis = 0, cofins = 0;
    // IBS and CBS are charged on what the line is sold for less the taxes it carries during
    // the transition (ICMS, the destination's share and its poverty fund, PIS and COFINS);
    // the fuel ICMS, ISSQN and the selective tax this product never writes.
    double baseIBSCBS() const { return std::max(0.0, valorOperacao() - icms - difal - fcpDestino - pis - cofins); }
};

// The assembly's reads, named so that the warm-up prepares the very same statements.
// The sale, its operation and its recipient with the address that counts most, in one read: a
// recipient with several addresses gives one row for each, the first one counts.
const char* const kSqlVenda =
    "SELECT c.\"id\", c.\"pessoaid\", c.\"operacaoid\", c.\"subtotal\", c.\"desconto\", "
    "c.\"acrescimo\", c.\"servico\", c.\"frete\", c.\"total\", "
    "o.\"id\", o.\"nome\", o.\"indpag\", o.\"indpres\", o.\"indfinal\", o.\"finnfe\", o.\"tipo\", "
    "o.\"modfrete\", o.\"infadfisco\", o.\"infcpl\", o.\"icmsmodbc\", o.\"icmsmodbcst\", "
    "o.\"iddest\", o.\"tributada\", o.\"icmsaliquota\", o.\"icmsaliquotaexterno\", "
    "o.\"icmsstaliquota\", o.\"icmspcredsn\", o.\"pisaliquota\", o.\"cofinsaliquota\", "
    "o.\"tributofederalnacional\", o.\"tributofederalimportado\", o.\"tributoestadual\", "
    "o.\"tributomunicipal\", "
    "p.\"id\", p.\"docfin\", p.\"nome\", p.\"indiedest\", p.\"docid\", p.\"email\", p.\"fone1\", "
    "e.\"logradouro\", e.\"numero\", e.\"complemento\", e.\"bairro\", e.\"municipio\", "
    "e.\"uf\", e.\"cep\", e.\"pais\", c.\"status\", c.\"entregastatus\", c.\"entregatipo\" FROM \"comercios\" c "
    "LEFT JOIN \"fiscaloperacoes\" o ON o.\"id\" = c.\"operacaoid\" "
    "LEFT JOIN \"pessoas\" p ON p.\"id\" = c.\"pessoaid\" "
    "LEFT JOIN \"enderecos\" e ON e.\"origemid\" = p.\"id\" "
    "WHERE c.\"id\" = ? ORDER BY e.\"status\" DESC, e.\"id\"";
// The CFOP rules of one side of the border, put in the order of their ids here: sorted by the
// server, the read would walk the whole table in that order instead of the operation's index.
const char* const kSqlRegras =
    "SELECT \"cfop\", \"csosn\", \"cst\", \"csosnnovo\", \"cstnovo\", \"id\" FROM \"fiscalregrascfops\" "
    "WHERE \"operacaoid\" = ? AND \"status\" = 1 AND \"interno\" = ?";
// The lines in the order they were entered (then by id). The server would sort the joined
// rows whole, every text at its declared width: the two keys are read instead and the hundred
// or so lines sorted here.
const char* const kSqlLinhas =
    "SELECT ci.\"precoid\", ci.\"descricao\", ci.\"quantidade\", ci.\"vendaunitario\", "
    "ci.\"vendatotal\", i.\"barras\", i.\"unidade\", p.\"ncm\", p.\"cest\", p.\"cbenef\", "
    "p.\"icmsorigem\", p.\"icmscst\", p.\"icmscsosn\", p.\"piscst\", p.\"cofinscst\", "
    "p.\"infadfisco\", p.\"infcpl\", p.\"icmsinterno\", p.\"icmsexterno\", p.\"icmsreducao\", "
    "p.\"icmspmvast\", p.\"pisp\", p.\"cofinsp\", p.\"ibsp\", p.\"cbsp\", p.\"ibscbscst\", "
    "p.\"cclasstrib\", CAST(ci.\"datainclusao\" AS VARCHAR(24)), ci.\"id\" "
    "FROM \"comerciositens\" ci LEFT JOIN \"itensprecos\" p ON p.\"id\" = "
    "ci.\"precoid\" LEFT JOIN \"itens\" i ON i.\"id\" = p.\"itemid\" WHERE ci.\"comercioid\" = ? "
    "AND ci.\"status\" = 1 AND ci.\"tipo\" IN (0, 1)";
const char* const kSqlPagamentos =
    "SELECT \"operacao\", \"formadepagamento\", \"valor\", \"detalhepagamento\", \"documento\", "
    "\"cnpjcredenciadora\", \"id\", \"categoria\", \"vencimento\" FROM \"lancamentos\" WHERE \"comercioid\" = ? AND \"status\" = 1 "
    "ORDER BY \"emissao\", \"id\"";

// Whether this thread's assembly reads inside the caller's transaction (the finish's check of
// the sale it holds): the prepared reads run in a transaction of their own, which would not see
// what the caller's has written and not committed yet.
thread_local bool lerNaTransacaoDoChamador = false;

// The rows of one read. On the thread's main connection the statement stays prepared between
// documents (preparing costs the server far more than running it); on another connection, or
// inside the caller's transaction, it is an ordinary query.
class Consulta
{
public:
    explicit Consulta(const QSqlDatabase& db)
        : m_db(db)
    {
    }
    bool abrir(const QString& sql, const QVariantList& valores, QString* erro)
    {
        m_linhas.clear();
        m_pos = -1;
        if (!lerNaTransacaoDoChamador && m_db.connectionName() == formBanco().Banco().connectionName())
            return formBanco().linhasPreparadas(sql, valores, nullptr, &m_linhas, erro);
        QSqlQuery q(m_db);
        q.setForwardOnly(true);
        q.prepare(sql);
        for (const QVariant& v : valores) q.addBindValue(v);
        if (!q.exec()) {
            *erro = q.lastError().text();
            return false;
        }
        const int n = q.record().count();
        while (q.next()) {
            QVector<QVariant> l(n);
            for (int i = 0; i < n; ++i) l[i] = q.value(i);
            m_linhas.append(l);
        }
        return true;
    }
    bool next() { return ++m_pos < m_linhas.size(); }
    QVariant value(int i) const { return m_linhas.at(m_pos).value(i); }

private:
    QSqlDatabase m_db;
    QList<QVector<QVariant>> m_linhas;
    qsizetype m_pos = -1;
};

QString texto(const Consulta& q, int i) { return q.value(i).isNull() ? QString() : q.value(i).toString(); }
double numero(const Consulta& q, int i) { return q.value(i).isNull() ? 0.0 : q.value(i).toDouble(); }
QString dec(double v) { return textoDecimalFiscal(v); }
QString maiusculaAparada(const QString& t) { return t.trimmed().toUpper(); }

bool consultar(Consulta& q, const QString& sql, const QVariantList& valores, QString* erro)
{
    return q.abrir(sql, valores, erro);
}

// Where a line goes in the document: its entry time as the server writes it as text
// ("2026-03-15 10:00:00.0000", fixed width, so the texts sort as the times do; none: first)
// and its id.
struct ChaveOrdem
{
    QString quando, id;
};

// The ids compare as the server compares them: code by code, the shorter one read as if
// padded with blanks.
bool antesNaOrdem(const ChaveOrdem& a, const ChaveOrdem& b)
{
    if (a.quando != b.quando) return a.quando < b.quando;
    const qsizetype n = qMax(a.id.size(), b.id.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = i < a.id.size() ? a.id[i].unicode() : u' ';
        const char16_t y = i < b.id.size() ? b.id[i].unicode() : u' ';
        if (x != y) return x < y;
    }
    return false;
}

void ordenarLinhas(QList<Linha>& linhas, const QList<ChaveOrdem>& ordem)
{
    QList<qsizetype> posicoes(linhas.size());
    std::iota(posicoes.begin(), posicoes.end(), 0);
    std::stable_sort(posicoes.begin(), posicoes.end(),
                     [&](qsizetype a, qsizetype b) { return antesNaOrdem(ordem[a], ordem[b]); });
    QList<Linha> ordenadas;
    ordenadas.reserve(linhas.size());
    for (const qsizetype i : posicoes) ordenadas.append(std::move(linhas[i]));
    linhas = std::move(ordenadas);
}

// A sale amount spread over the lines by their share of the subtotal, in cents, so that the
// lines' parts add up to the amount itself: each line gets its share rounded down and the
// cents left go to the lines with the largest remainders (the emitter writes two decimals,
// and the tax authority checks the sum of the lines against the total).
QList<double> ratear(double valor, const QList<Linha>& linhas, double subtotal)
{
    QList<double> partes(linhas.size(), 0.0);
    const qint64 total = centavos(valor);
    if (total <= 0 || subtotal <= 0 || linhas.isEmpty()) return partes;
    QList<QPair<double, int>> restos;
    qint64 dados = 0;
    for (int i = 0; i < linhas.size(); ++i) {
        const double exato = double(total) * linhas[i].vendatotal / subtotal;
        const qint64 inteiro = qint64(std::floor(exato + 1e-9));
        partes[i] = double(inteiro);
        dados += inteiro;
        restos.append({exato - double(inteiro), i});
    }
    std::stable_sort(restos.begin(), restos.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (int k = 0; dados < total && k < restos.size(); ++k, ++dados) partes[restos[k].second] += 1;
    for (double& p : partes) p /= 100.0;
    return partes;
}

struct Montagem
{
    QSqlDatabase db;
    const PedidoDocumentoFiscal& pedido;
    DocumentoINI& ini;
    EstadoEmissao& e;
    const ArquivoINI& emitente; // read once for the whole document
    Venda venda;
    Operacao op;
    Destinatario dest;
    bool entrega = false; // the goods go to the recipient's address
    QList<Regra> regras;
    QList<Linha> linhas;
    RegrasAliquotaICMS aliquotas;
    QDateTime emissao;
    int modelo = 65;
    bool silencioso = false; // worked out for a figure only: nothing is asked or told
    bool m55() const { return modelo == 55; }

    void registrar(const QString& t) const
    {
        if (pedido.registrar) pedido.registrar(t);
    }
    void g(const QString& s, const QString& k, const QString& v) { ini.gravar(s, k, v); }
    // A key spelled in the code is turned into text once per run, not once per line.
    void g(const QString& s, const char* k, const QString& v) { ini.gravar(s, nomeChave(k), v); }
    void g(const QString& s, const char* k, const char* v) { ini.gravar(s, nomeChave(k), QString::fromLatin1(v)); }
    static const QString& nomeChave(const char* k)
    {
        thread_local QHash<const char*, QString> nomes;
        auto it = nomes.find(k);
        if (it == nomes.end()) it = nomes.insert(k, QString::fromLatin1(k));
        return *it;
    }
    QString em(const QString& secao, const QString& chave, const QString& padrao = {}) const
    {
        return emitente.lerString(secao, chave, padrao);
    }

    void carregar();
    void decidirDestino();
    void prepararLinhas();
    void cabecalho() { g("infNFe", "versao", "4.00"); }
    void emitenteSecao();
    void destinatario();
    void identificacao();
    void transportador();
    void produtos();
    void icms();
    void pisCofins(bool pis);
    void ibs();
    void cbs();
    void total();
    void pagamentos();
    void conferirPagamentos(qint64 pago, qint64 troco, bool aPrazo) const;
    void dadosAdicionais();
};

void Montagem::carregar()
{
    QString erro;
    Consulta q(db);
    if (!consultar(q,
                   QString::fromLatin1(kSqlVenda),
                   {pedido.comercioid}, &erro))
        throw Erro(QStringLiteral("Erro ao ler a negociação: ") + erro);
    if (!q.next()) throw Erro(QStringLiteral("Erro: Negociação não localizada no seu banco de dados"));
    // A cancelled sale has returned its stock and its money: no document may say it was sold.
    if (q.value(48).toInt() == kStatusComercioCancelado)
        throw Erro(QStringLiteral("Esta negociação está cancelada: não se emite nota fiscal para ela."));
    // Goods taken to an address: the document carries where they go ("sem entrega" is 0, an
    // address delivery type 0).
    entrega = q.value(49).toInt() != 0 && q.value(50).toInt() == 0;
    venda = {texto(q, 0), texto(q, 1), texto(q, 2), numero(q, 3), numero(q, 4), numero(q, 5), numero(q, 6), numero(q, 7),
             numero(q, 8)};

    constexpr int o = 9; // the operation's columns
    if (q.value(o).isNull()) throw Erro(QStringLiteral("Erro: Operação não localizada no seu banco de dados"));
    op.existe = true;
    op.id = texto(q, o);
    op.nome = texto(q, o + 1);
    auto ou = [&](int i, const char* padrao) { return q.value(o + i).isNull() ? QString::fromLatin1(padrao) : texto(q, o + i); };
    op.indpag = ou(2, "0");
    op.indpres = ou(3, "0");
    op.indfinal = ou(4, "1");
    op.finnfe = ou(5, "0");
    op.tipo = ou(6, "1");
    op.modfrete = ou(7, "0");
    op.infadfisco = texto(q, o + 8);
    op.infcpl = texto(q, o + 9);
    op.icmsmodbc = ou(10, "0");
    op.icmsmodbcst = texto(q, o + 11);
    op.iddest = q.value(o + 12).isNull() ? 1 : q.value(o + 12).toInt();
    op.tributada = q.value(o + 13).isNull() ? 1 : q.value(o + 13).toInt();
    op.icmsaliquota = numero(q, o + 14);
    op.icmsaliquotaexterno = numero(q, o + 15);
    op.icmsstaliquota = numero(q, o + 16);
    op.icmspcredsn = numero(q, o + 17);
    op.pisaliquota = numero(q, o + 18);
    op.cofinsaliquota = numero(q, o + 19);
    op.tribFedNac = numero(q, o + 20);
    op.tribFedImp = numero(q, o + 21);
    op.tribEst = numero(q, o + 22);
    op.tribMun = numero(q, o + 23);

    constexpr int p = o + 24; // the recipient's columns
    if (!venda.pessoaid.isEmpty() && !q.value(p).isNull()) {
        dest.existe = true;
        dest.pessoaid = venda.pessoaid;
        dest.docfin = texto(q, p + 1);
        dest.nome = texto(q, p + 2);
        dest.indiedest = q.value(p + 3).isNull() ? QStringLiteral("9") : QString::number(q.value(p + 3).toInt());
        dest.docid = texto(q, p + 4);
        dest.email = texto(q, p + 5);
        dest.fone1 = texto(q, p + 6);
        dest.logradouro = texto(q, p + 7);
        dest.numero = texto(q, p + 8);
        dest.complemento = texto(q, p + 9);
        dest.bairro = texto(q, p + 10);
        dest.municipio = texto(q, p + 11);
        dest.uf = texto(q, p + 12);
        dest.cep = texto(q, p + 13);
        dest.pais = texto(q, p + 14);
    }
    e.ufDestinatario = dest.uf;
    e.indIEDest = dest.existe ? dest.indiedest : QString();
    e.crt = em("Emitente", "CRT", "1");
    e.ufEmitente = em("Emitente", "UF");
    decidirDestino();

    // The rules of the one side of the border the document is on: an operation abroad takes
    // those of outside the state, for the CFOP and for the codes alike.
    Consulta r(db);
    if (!consultar(r,
                   QString::fromLatin1(kSqlRegras),
                   {op.id, e.interno == 1 ? 1 : 0}, &erro))
        throw Erro(QStringLiteral("Erro: 1029 ") + erro);
    QList<std::pair<ChaveOrdem, Regra>> lidas;
    while (r.next()) lidas.append({{QString(), texto(r, 5)}, {texto(r, 0), texto(r, 1), texto(r, 2), texto(r, 3), texto(r, 4)}});
    std::stable_sort(lidas.begin(), lidas.end(), [](const auto& a, const auto& b) { return antesNaOrdem(a.first, b.first); });
    for (auto& l : lidas) regras.append(std::move(l.second));

    QList<ChaveOrdem> ordem;
    Consulta l(db);
    if (!consultar(l,
                   QString::fromLatin1(kSqlLinhas),
                   {venda.id}, &erro))
        throw Erro(QStringLiteral("Erro comerciositens.queryse: ") + erro);
    while (l.next()) {
        Linha x;
        x.precoid = texto(l, 0);
        x.descricao = texto(l, 1);
        x.quantidade = numero(l, 2);
        x.vendaunitario = numero(l, 3);
        x.vendatotal = numero(l, 4);
        x.barras = texto(l, 5);
        x.unidade = texto(l, 6);
        x.ncm = texto(l, 7);
        x.cest = texto(l, 8);
        x.cbenef = texto(l, 9);
        x.origem = texto(l, 10);
        x.cst = texto(l, 11);
        x.csosn = texto(l, 12);
        x.piscst = texto(l, 13);
        x.cofinscst = texto(l, 14);
        x.infadfisco = texto(l, 15);
        x.infcpl = texto(l, 16);
        x.icmsinterno = numero(l, 17);
        x.icmsexterno = numero(l, 18);
        x.icmsreducao = numero(l, 19);
        x.icmspmvast = numero(l, 20);
        x.pisp = numero(l, 21);
        x.cofinsp = numero(l, 22);
        x.ibsp = numero(l, 23);
        x.cbsp = numero(l, 24);
        x.ibscbscst = texto(l, 25);
        x.cclasstrib = texto(l, 26);
        linhas.append(x);
        ordem.append({texto(l, 27), texto(l, 28)});
    }
    ordenarLinhas(linhas, ordem);
    // The document's products total is the sum of its lines (the tax authority refuses it
    // otherwise): a sale whose stored total says something else is not issued as it stands.
    qint64 somaLinhas = 0;
    for (const Linha& x : linhas) somaLinhas += centavos(x.vendatotal);
    if (centavos(venda.subtotal) != somaLinhas)
        throw Erro(QStringLiteral("O total dos produtos gravado na negociação (%1) difere da soma dos seus itens (%2).\r\r"
                                  "Confira os itens da negociação antes de emitir a nota fiscal.")
                       .arg(floatParaMoeda(venda.subtotal), floatParaMoeda(double(somaLinhas) / 100)));
    const QList<double> fretes = ratear(venda.frete, linhas, venda.subtotal);
    const QList<double> descontos = ratear(venda.desconto, linhas, venda.subtotal);
    const QList<double> outros = ratear(venda.acrescimo + venda.servico, linhas, venda.subtotal);
    for (qsizetype i = 0; i < linhas.size(); ++i) {
        linhas[i].frete = fretes[i];
        linhas[i].desconto = descontos[i];
        linhas[i].outros = outros[i];
    }
    if (e.calculaDIFAL() && !linhas.isEmpty()) {
        bool ok = false;
        aliquotas = carregarRegrasAliquotaICMS(db, &ok, &erro);
        if (!ok) throw Erro(QStringLiteral("AVISO: Erro ao calcular o DIFAL\r") + erro);
    }
}

void Montagem::decidirDestino()
{
    const QString ufDest = maiusculaAparada(dest.uf);
    const QString ufEmit = maiusculaAparada(e.ufEmitente);
    if (!m55()) {
        e.interno = 1;
        return;
    }
    switch (op.iddest) {
    case 2: e.interno = 0; break;
    case 3:
        e.interno = -1;
        if (!silencioso) mensagens().avisar(QStringLiteral("AVISO: O cadastro dessa operação está como externa (fora do País)."));
        break;
    case 0:
        // Automatic: the recipient's state decides; without one nothing is guessed.
        if (ufDest.isEmpty()) throw Erro(mensagemDestinoSemUF());
        e.interno = ufDest == ufEmit ? 1 : 0;
        break;
    default: e.interno = 1; break;
    }
}

// The CFOP and the codes a line carries: the first rule of the document's side for the
// item's code of the issuer's regime. A line no rule covers cannot be issued.
void Montagem::prepararLinhas()
{
    const bool porCSOSN = e.crt == QLatin1String("1") || e.crt == QLatin1String("2") || e.crt == QLatin1String("4");
    const bool porCST = e.crt == QLatin1String("3");
    for (Linha& x : linhas) {
        if (porCSOSN && x.csosn.trimmed().isEmpty())
            throw Erro(QStringLiteral("Você deve informar o campo ICMS CSOSN no cadastro do produto: ") + x.descricao);
        if (porCST && x.cst.trimmed().isEmpty())
            throw Erro(QStringLiteral("Você deve informar o campo ICMS CST no cadastro do produto: ") + x.descricao);
        x.csosnDoc = x.csosn;
        x.cstDoc = x.cst;
        bool achouCSOSN = false, achouCST = false;
        for (const Regra& r : regras) {
            if (x.cfop.isEmpty() && ((porCSOSN && r.csosn == x.csosn) || (porCST && r.cst == x.cst))) x.cfop = r.cfop;
            if (!achouCSOSN && r.csosn == x.csosn) {
                achouCSOSN = true;
                if (!r.csosnnovo.trimmed().isEmpty()) x.csosnDoc = r.csosnnovo;
            }
            if (!achouCST && r.cst == x.cst) {
                achouCST = true;
                if (!r.cstnovo.trimmed().isEmpty()) x.cstDoc = r.cstnovo;
            }
        }
        if (x.cfop.trimmed().isEmpty()) {
            const QString tipo = porCST ? QStringLiteral("CST") : QStringLiteral("CSOSN");
            throw Erro(QStringLiteral("Não existe regra de CFOP na operação fiscal \"%1\" para o item: %2 (%3 %4, %5).\r\r"
                                      "Cadastre a regra em Operações Fiscais por CFOP antes de emitir a nota.")
                           .arg(op.nome, x.descricao, tipo, porCST ? x.cst : x.csosn,
                                e.interno == 1 ? QStringLiteral("dentro do estado") : QStringLiteral("fora do estado")));
        }
    }
}

void Montagem::emitenteSecao()
{
    auto c = [&](const char* chave) { return em("Emitente", chave); };
    const QString s = QStringLiteral("Emitente");
    if (m55()) {
        // The municipality of the taxable event: an NF-e without it is refused by the tax
        // authority, so it is asked for here, where the operator can still mend the register.
        if (c("cMunFG").trimmed().isEmpty())
            throw Erro(QStringLiteral("Informe o código do município do emitente (cMunFG) no Cadastro do Emitente antes de "
                                      "emitir a NF-e.\r\rMenu Ferramentas -> Configurações Fiscais -> Cadastro do Emitente"));
        g(s, "CRT", e.crt);
        g(s, "CNPJCPF", c("CNPJCPF"));
        g(s, "xNome", c("xNome").left(60));
        g(s, "xFant", c("xFant").left(60));
        for (const char* k : {"IE", "IEST", "IM", "CNAE", "xLgr", "nro", "xCpl", "xBairro", "cMun", "xMun", "cUF", "UF", "CEP",
                              "cPais", "xPais", "Fone", "cMunFG"})
            g(s, k, c(k));
    } else {
        g(s, "CRT", e.crt);
        g(s, "CNPJ", c("CNPJCPF"));
        g(s, "IE", c("IE"));
        g(s, "Razao", c("xNome").left(60));
        g(s, "Fantasia", c("xFant").left(60));
        g(s, "Fone", c("Fone"));
        g(s, "CEP", c("CEP"));
        g(s, "Logradouro", c("xLgr"));
        g(s, "Numero", c("nro"));
        g(s, "Complemento", c("xCpl"));
        g(s, "Bairro", c("xBairro"));
        g(s, "CidadeCod", c("cMun"));
        g(s, "Cidade", c("xMun"));
        g(s, "UF", c("UF"));
        g(s, "cUF", c("cUF"));
    }
    for (const char* k : {"CNPJ", "xContato", "email", "fone"}) g("infRespTec", k, em("infRespTec", k));
    g("autXML01", "CNPJCPF", em("autXML01", "CNPJCPF"));
}

void Montagem::destinatario()
{
    const QString s = QStringLiteral("Destinatario");
    // What goes out of the recipient is decided where the window's checks decide it: an NF-e
    // refused without the complete address, an NFC-e's address only when it can go valid.
    DestinatarioNota d;
    d.existe = dest.existe;
    d.pessoaid = dest.pessoaid;
    d.docfin = dest.docfin;
    d.fone1 = dest.fone1;
    d.indiedest = dest.indiedest;
    d.docid = dest.docid;
    d.logradouro = dest.logradouro;
    d.numero = dest.numero;
    d.bairro = dest.bairro;
    d.municipio = dest.municipio;
    d.uf = dest.uf;
    const DecisaoDestinatario decisao = decidirDestinatario(d, modelo, entrega, e.interno == -1);
    if (dest.existe && !decisao.falha.ok())
        throw Erro(QStringLiteral("Cliente %1: ").arg(dest.nome.trimmed()) + decisao.falha.mensagem);
    const QString codigo = decisao.cMun ? QString::number(decisao.cMun) : QString();
    if (m55()) {
        g(s, "idEstrangeiro", QString());
        if (!dest.existe) return;
        g(s, "CNPJCPF", dest.docfin);
        g(s, "xNome", dest.nome);
        g(s, "indIEDest", dest.indiedest);
        g(s, "IE", dest.docfin.size() == 11 && dest.indiedest == QLatin1String("9") ? QString() : dest.docid);
        g(s, "ISUF", QString());
        g(s, "Email", dest.email);
        g(s, "xLgr", dest.logradouro);
        g(s, "nro", dest.numero);
        g(s, "xCpl", dest.complemento);
        g(s, "xBairro", dest.bairro);
        g(s, "cMun", codigo);
        g(s, "xMun", dest.municipio);
        g(s, "UF", dest.uf);
        g(s, "CEP", dest.cep);
        g(s, "cPais", "1058");
        g(s, "xPais", dest.pais.trimmed().isEmpty() ? QStringLiteral("BRASIL") : dest.pais);
        g(s, "Fone", dest.fone1);
    } else {
        g(s, "indIEDest", "9");
        if (!dest.existe) return;
        if (!dest.docfin.isEmpty()) g(s, "CNPJ", dest.docfin);
        g(s, "IE", QString());
        g(s, "NomeRazao", dest.nome);
        g(s, "Fone", dest.fone1);
        if (!decisao.comEndereco) return;
        g(s, "CEP", dest.cep);
        g(s, "Logradouro", dest.logradouro);
        g(s, "Numero", dest.numero);
        g(s, "Complemento", dest.complemento);
        g(s, "Bairro", dest.bairro);
        g(s, "CidadeCod", codigo);
        g(s, "Cidade", dest.municipio);
        g(s, "UF", dest.uf);
    }
}

void Montagem::identificacao()
{
    const QString s = QStringLiteral("Identificacao");
    e.devolucao = op.nome.toUpper().contains(QLatin1String("DEVOLU")) || op.indfinal == QLatin1String("4");
    if (e.devolucao && !silencioso)
        mensagens().informar(QStringLiteral("Vamos iniciar uma operação para emissão de nota de devolução de mercadorias!"));
    const QString tpAmb = ambienteEmitente(emitente);
    const QString tpEmis = em("Padroes", "tpEmis", "1");
    const QString dataEmissao = textoDataHoraFiscal(emissao);
    // The number and its check code are put in place once every writer has succeeded.
    if (m55()) {
        g(s, "cNF", QString());
        g(s, "natOp", op.nome);
        g(s, "indPag", op.indpag);
        g(s, "mod", "55");
        g(s, "serie", serieEmitente(emitente, 55));
        g(s, "nNF", QString());
        g(s, "dhEmi", dataEmissao);
        g(s, "dhSaiEnt", QString());
        g(s, "tpNF", op.tipo);
        if (op.iddest == 1) g(s, "idDest", "1");
        else if (op.iddest == 2) g(s, "idDest", "2");
        else if (op.iddest == 3) g(s, "idDest", "3");
        else if (op.iddest == 0 && e.interno == 0) g(s, "idDest", "2");
        g(s, "tpAmb", tpAmb);
        g(s, "tpImp", "1");
        g(s, "tpEmis", tpEmis);
        g(s, "finNFe", op.finnfe);
        g(s, "indFinal", dest.existe && dest.indiedest != QLatin1String("9") ? QStringLiteral("0") : QStringLiteral("1"));
        g(s, "indPres", op.indpres);
        g(s, "procEmi", "0");
        g(s, "indIntermed", "0");
        g(s, "verProc", "Quorvel");
        g(s, "dhCont", "0");
        g(s, "xJust", QString());
    } else {
        g(s, "natOp", op.nome);
        g(s, "indPag", "0");
        g(s, "mod", "65");
        g(s, "serie", serieEmitente(emitente, 65));
        g(s, "nNF", QString());
        g(s, "cNF", QString());
        g(s, "dEmi", dataEmissao);
        g(s, "tpNF", "1");
        g(s, "Finalidade", "0");
        g(s, "idDest", "1");
        g(s, "indFinal", "1");
        g(s, "indPres", "1");
        g(s, "tpimp", "4");
        g(s, "tpAmb", tpAmb);
        g(s, "tpEmis", tpEmis);
    }
    if (textoINIParaInteger(tpEmis, 1) > 1) {
        g(s, "xJust", QStringLiteral("Operação realizada em contingência offline devido a queda de conexao."));
        g(s, "dhCont", dataEmissao);
    }
    if (e.devolucao && m55()) g(s, "finNFe", "4");
}

void Montagem::transportador()
{
    const QString s = QStringLiteral("Transportador");
    if (!m55()) {
        g(s, "modFrete", "9");
        return;
    }
    g(s, "modFrete", op.modfrete);
    for (const char* k : {"CNPJCPF", "xNome", "IE", "xEnder", "xMun", "UF", "vServ", "vBCRet", "pICMSRet", "vICMSRet", "CFOP",
                          "cMunFG", "Placa", "UFPlaca", "RNTC", "vagao", "balsa"})
        g(s, k, QString());
}

void Montagem::produtos()
{
    const QString pisPadrao = em("Impostos", "PISCST", "99");
    const QString cofinsPadrao = em("Impostos", "COFINSCST", "99");
    auto parte = [](double valorVenda, double p) { return valorVenda > 0 ? dec(p) : QString(); };
    for (int i = 0; i < linhas.size(); ++i) {
        const Linha& x = linhas[i];
        const QString n = numeroSecaoFiscal(i + 1);
        // The line's texts and approximate taxes.
        e.infAdFisco = (e.infAdFisco + QLatin1Char(' ') + x.infadfisco).trimmed();
        e.infCpl = (e.infCpl + QLatin1Char(' ') + x.infcpl).trimmed();
        bool numeroOk = false;
        const int origem = x.origem.trimmed().toInt(&numeroOk);
        if (numeroOk && (origem == 1 || origem == 2 || origem == 6 || origem == 7))
            e.tributoFederalImportado += x.vendatotal * op.tribFedImp / 100;
        else e.tributoFederalNacional += x.vendatotal * op.tribFedNac / 100;
        e.tributoEstadual += x.vendatotal * op.tribEst / 100;
        e.tributoMunicipal += x.vendatotal * op.tribMun / 100;

        const int tb = int(x.barras.size());
        const QString barras = tb == 8 || tb == 12 || tb == 13 || tb == 14 ? x.barras : QStringLiteral("SEM GTIN");
        const QString unidade = (x.unidade.isEmpty() ? QStringLiteral("UNID") : x.unidade).left(6);
        const QString codigo = fiscalFuncaoIdToNumero(x.precoid, 60);
        const QString frete = parte(venda.frete, x.frete);
        const QString desconto = parte(venda.desconto, x.desconto);
        const QString outro = parte(venda.acrescimo + venda.servico, x.outros);
        const QString pisCST = x.piscst.isEmpty() ? pisPadrao : x.piscst;
        const QString cofinsCST = x.cofinscst.isEmpty() ? cofinsPadrao : x.cofinscst;
        const QString ncm = soNumeros(x.ncm);
        const QString unitario = dec(valorUnitarioFiscal(x.quantidade, x.vendatotal, x.vendaunitario));
        const QString p = QStringLiteral("Produto") + n, icmsS = QStringLiteral("ICMS") + n;
        const QString iiS = QStringLiteral("II") + n, pisS = QStringLiteral("PIS") + n, pisstS = QStringLiteral("PISST") + n,
                      cofinsS = QStringLiteral("COFINS") + n, cofinsstS = QStringLiteral("COFINSST") + n,
                      issqnS = QStringLiteral("ISSQN") + n, ipiS = QStringLiteral("IPI") + n;
        if (m55()) {
            g(p, "cProd", codigo);
            g(p, "cEAN", barras);
            g(p, "cEANTrib", barras);
            g(p, "cBarra", barras);
            g(p, "xProd", x.descricao);
            g(p, "NCM", ncm);
            g(p, "CEST", x.cest);
            g(p, "EXTIPI", QString());
            g(p, "CFOP", x.cfop);
            g(p, "uCom", unidade);
            g(p, "qCom", dec(x.quantidade));
            g(p, "vUnCom", unitario);
            g(p, "vProd", dec(x.vendatotal));
            g(p, "cBarraTrib", QString());
            g(p, "uTrib", unidade);
            g(p, "qTrib", dec(x.quantidade));
            g(p, "vUnTrib", QString());
            g(p, "vFrete", frete);
            g(p, "vSeg", QString());
            g(p, "vDesc", desconto);
            g(p, "vOutro", outro);
            g(p, "indTot", "1");
            for (const char* k : {"xPed", "nItemPed", "nFCI", "nRECOPI", "pDevol", "vIPIDevol", "vTotTrib", "infAdProd", "indEscala",
                                  "CNPJFab"})
                g(p, k, QString());
            g(p, "cBenef", x.cbenef);

            g(icmsS, "CSOSN", x.csosnDoc);
            g(icmsS, "orig", x.origem);
            g(icmsS, "CST", x.cstDoc);
            g(icmsS, "modBC", "0");
            for (const char* k :
                 {"pRedBC", "vBC", "pICMS", "vICMS", "modBCST", "pMVAST", "pRedBCST", "vBCST", "pICMSST", "vICMSST", "UFST",
                  "pBCOp", "vBCSTRet", "vICMSSTRet", "motDesICMS", "pCredSN", "vCredICMSSN", "vBCSTDest", "vICMSSTDest",
                  "vICMSDeson", "vICMSOp", "pDif", "vICMSDif", "pST", "vBCFCP", "pFCP", "vFCP", "vBCFCPST", "pFCPST", "vFCPST",
                  "vBCFCPSTRet", "pFCPSTRet", "vFCPSTRet", "pRedBCEfet", "vBCEfet", "pICMSEfet", "vICMSEfet", "vICMSSubstituto",
                  "vICMSSTDeson", "motDesICMSST", "pFCPDif", "vFCPDif", "vFCPEfet"})
                g(icmsS, k, QString());
            for (const char* k : {"vBC", "vDespAdu", "vII", "vIOF"}) g(iiS, k, QString());
            g(ipiS, "CST", "99");
            for (const char* k : {"clEnq", "CNPJProd", "cSelo", "qSelo"}) g(ipiS, k, QString());
            g(ipiS, "cEnq", "999");
            for (const char* k : {"vBC", "qUnid", "vUnid", "pIPI", "vIPI"}) g(ipiS, k, QString());
            g(pisS, "CST", pisCST);
            for (const char* k : {"vBC", "pPIS", "qBCProd", "vAliqProd", "vPIS"}) g(pisS, k, QString());
            for (const char* k : {"vBC", "pPis", "qBCProd", "vAliqProd", "vPIS", "indSomaPISST"}) g(pisstS, k, QString());
            g(cofinsS, "CST", cofinsCST);
            for (const char* k : {"vBC", "pCOFINS", "qBCProd", "vAliqProd", "vCOFINS"}) g(cofinsS, k, QString());
            for (const char* k : {"vBC", "pCOFINS", "qBCProd", "vAliqProd", "vCOFINS", "indSomaCOFINSST"})
                g(cofinsstS, k, QString());
            for (const char* k : {"vBC", "vAliq", "vISSQN", "cMunFG", "cListServ", "cSitTrib", "vDeducao", "vOutro", "vDescIncond",
                                  "vDescCond", "vISSRet", "indISS", "cServico", "cMun", "cPais", "nProcesso", "indIncentivo"})
                g(issqnS, k, QString());
        } else {
            g(p, "CFOP", x.cfop);
            g(p, "Codigo", codigo);
            g(p, "cEAN", barras);
            g(p, "Descricao", x.descricao);
            g(p, "NCM", ncm);
            g(p, "CEST", x.cest);
            g(p, "Unidade", unidade);
            g(p, "Quantidade", dec(x.quantidade));
            g(p, "ValorUnitario", unitario);
            g(p, "ValorTotal", dec(x.vendatotal));
            g(p, "ValorDesconto", desconto);
            g(p, "vFrete", frete);
            g(p, "vSeg", QString());
            g(p, "vOutro", outro);
            g(p, "indEscala", QString());
            g(p, "CNPJFab", QString());
            g(p, "uTrib", unidade);
            g(p, "cEANTrib", barras);

            g(icmsS, "CST", x.cstDoc);
            g(icmsS, "CSOSN", x.csosnDoc);
            g(icmsS, "Origem", x.origem);
            for (const char* k : {"ValorBase", "Aliquota", "Valor", "pCredSN", "vCredICMSSN", "ModalidadeST", "ValorBaseST",
                                  "AliquotaST", "ValorST", "PercentualReducao", "vBCFCP", "pFCP", "vFCP"})
                g(icmsS, k, QString());
            g(pisS, "CST", pisCST);
            for (const char* k : {"ValorBase", "Aliquota", "Valor"}) g(pisS, k, QString());
            g(cofinsS, "CST", cofinsCST);
            for (const char* k : {"ValorBase", "Aliquota", "Valor"}) g(cofinsS, k, QString());
            g(ipiS, "CST", "99");
            for (const char* k : {"ValorBase", "Aliquota", "Valor"}) g(ipiS, k, QString());
        }
    }
}

void Montagem::icms()
{
    const double padrao = e.interno == 1 ? op.icmsaliquota : op.icmsaliquotaexterno;
    e.aliquotaST = op.icmsstaliquota;
    e.percentualCreditoSN = op.icmspcredsn;
    e.icmsBase = e.icmsValor = e.stBase = e.stValor = e.creditoSN = e.difalValor = e.fcpValor = 0;
    // Which codes write their own base and value on the line and in the totals: the layout's
    // groups for CSOSN 201 and 202 and for CST 30 have none, their own ICMS is only what the
    // substitution deducts. The Simples Nacional credit is carried by CSOSN 101, 201 and 900.
    static const QStringList cstProprio{"00", "10", "20", "70", "90"};
    static const QStringList csosnDeduzido{"201", "202"};
    static const QStringList csosnCredito{"101", "201", "900"};
    static const QStringList csosnST{"201", "202", "203"};
    static const QStringList cstST{"10", "30", "70"};
    for (int i = 0; i < linhas.size(); ++i) {
        Linha& x = linhas[i];
        x.icms = x.difal = x.fcpDestino = 0;
        const QString n = numeroSecaoFiscal(i + 1);
        const QString s = QStringLiteral("ICMS") + n;
        double aliquota = padrao;
        if (e.interno == 1 && x.icmsinterno > 0) aliquota = x.icmsinterno;
        if (e.interno == 0 && x.icmsexterno > 0) aliquota = x.icmsexterno;
        // The effective rate after the reduction is a share of the full one. An effective rate
        // not below the full one (or no full rate) reduces nothing: the base stays the line's
        // value, never more, never below zero.
        double fator = 1;
        if (x.icmsreducao > 0 && aliquota > 0) {
            if (x.icmsreducao < aliquota) fator = x.icmsreducao / aliquota;
            const QString reducao = dec((1 - fator) * 100);
            g(s, "pRedBC", reducao);
            g(s, "PercentualReducao", reducao);
        }
        // Each amount of the line is rounded (NBR 5891) before it is written and before it is
        // summed: the tax authority holds the totals to the sum of the lines as they stand in
        // the document, two decimals each. What is built on the base (the substitution's)
        // starts from it unrounded.
        double baseExata = x.valorOperacao() * fator;
        if (op.tributada == 0) aliquota = baseExata = 0;
        const double base = arredondarValor(baseExata);
        const bool sn = e.simplesNacional();
        const bool proprio = sn ? x.csosnDoc == QLatin1String("900") : cstProprio.contains(x.cstDoc);
        g(s, "modBC", op.icmsmodbc);
        g(s, "modBCST", op.icmsmodbcst);
        double valorProprio = 0;
        if (proprio || (sn && csosnDeduzido.contains(x.csosnDoc))) valorProprio = arredondarValor(base * aliquota / 100);
        if (sn ? csosnCredito.contains(x.csosnDoc) : proprio) {
            const double credito = arredondarValor(base * e.percentualCreditoSN / 100);
            g(s, "pCredSN", dec(e.percentualCreditoSN));
            g(s, "vCredICMSSN", dec(credito));
            e.creditoSN += credito;
        }
        if (proprio) {
            g(s, "vBC", dec(base));
            g(s, "pICMS", dec(aliquota));
            g(s, "vICMS", dec(valorProprio));
            g(s, "ValorBase", dec(base));
            g(s, "Aliquota", dec(aliquota));
            g(s, "Valor", dec(valorProprio));
            x.icms = valorProprio;
            e.icmsBase += base;
            e.icmsValor += valorProprio;
        }
        const QString cst = sn ? QString() : x.cstDoc;
        if (!sn) g(s, "CST", cst);
        if (op.tributada == 1) {
            if ((sn && csosnST.contains(x.csosnDoc)) || (!sn && cstST.contains(cst))) {
                const double baseST = arredondarValor((x.icmspmvast / 100 + 1) * baseExata);
                // The substitution pays what the own ICMS does not already cover, never less
                // than nothing (an operation without an ST rate).
                const double valorST = std::max(0.0, arredondarValor(baseST * e.aliquotaST / 100 - valorProprio));
                g(s, "vBCST", dec(baseST));
                g(s, "pICMSST", dec(e.aliquotaST));
                g(s, "vICMSST", dec(valorST));
                g(s, "pMVAST", dec(x.icmspmvast));
                e.stBase += baseST;
                e.stValor += valorST;
            }
            if ((sn && x.csosnDoc == QLatin1String("500")) || cst == QLatin1String("60")) {
                const double retido = arredondarValor(base * e.aliquotaST / 100);
                g(s, "vBCSTRet", dec(base));
                g(s, "pICMSSTRet", dec(e.aliquotaST));
                g(s, "vICMSSTRet", dec(retido));
                g(s, "ValorBaseST", dec(base));
                g(s, "AliquotaST", dec(e.aliquotaST));
                g(s, "ValorST", dec(retido));
                g("Produto" + n, "infAdProd",
                  QStringLiteral("Base ICMS ST Ret: ") + floatParaMoeda(base) + QStringLiteral(" | ICMS ST Ret: ") +
                      floatParaMoeda(retido));
            }
        }
        if (!x.cbenef.isEmpty()) g("Produto" + n, "cBenef", x.cbenef);
        if (e.calculaDIFAL()) {
            double baseDestino = 0;
            if (x.cst == QLatin1String("00") || x.cst == QLatin1String("10") || x.cst == QLatin1String("60") ||
                x.cst == QLatin1String("90"))
                baseDestino = arredondarValor(x.valorOperacao());
            else if (x.cst == QLatin1String("20") || x.cst == QLatin1String("70")) baseDestino = base;
            // The interstate rate is the one the line's own ICMS went out at; the layout knows
            // only 4 % (imported goods), 7 % and 12 %.
            const double interestadual = x.icmsexterno > 0 ? x.icmsexterno : op.icmsaliquotaexterno;
            if (!dinheiroIgual(interestadual, 4) && !dinheiroIgual(interestadual, 7) && !dinheiroIgual(interestadual, 12))
                throw Erro(QStringLiteral("A alíquota interestadual de ICMS do item %1 é %2%: na venda a consumidor de outro "
                                          "estado ela deve ser de 4%, 7% ou 12%.\r\rInforme-a na operação fiscal (alíquota "
                                          "fora do estado) ou no cadastro do produto.")
                               .arg(x.descricao, dec(interestadual)));
            const double destino = aliquotaInternaICMS(aliquotas, x.precoid, x.ncm, e.ufDestinatario);
            // The destination's share is the rate it charges above the interstate one; a
            // destination rate not above it leaves nothing to share.
            const double difal = arredondarValor(std::max(0.0, destino - interestadual) / 100 * baseDestino);
            // The destination's poverty fund is charged on the same base, at its state's rate.
            const double aliquotaFCP = fcpDestinoICMS(aliquotas, e.ufDestinatario);
            const double fcp = arredondarValor(aliquotaFCP / 100 * baseDestino);
            const QString d = QStringLiteral("ICMSUFDEST") + n;
            g(d, "vBCUFDest", dec(baseDestino));
            g(d, "vBCFCPUFDest", dec(baseDestino));
            g(d, "pFCPUFDest", dec(aliquotaFCP));
            g(d, "pICMSUFDest", dec(destino));
            g(d, "pICMSInter", dec(interestadual));
            g(d, "pICMSInterPart", "100");
            g(d, "vFCPUFDest", dec(fcp));
            g(d, "vICMSUFDest", dec(difal));
            g(d, "vICMSUFRemet", "0");
            x.difal = difal;
            x.fcpDestino = fcp;
            e.difalValor += difal;
            e.fcpValor += fcp;
        }
    }
}

void Montagem::pisCofins(bool pis)
{
    double& soma = pis ? e.pisSoma : e.cofinsSoma;
    soma = 0;
    if (op.tributada == 0) return;
    static const QStringList semValor{"04", "06", "07", "08", "09"};
    const double padrao = pis ? op.pisaliquota : op.cofinsaliquota;
    for (int i = 0; i < linhas.size(); ++i) {
        Linha& x = linhas[i];
        (pis ? x.pis : x.cofins) = 0;
        const double propria = pis ? x.pisp : x.cofinsp;
        const QString& cst = pis ? x.piscst : x.cofinscst;
        const double aliquota = propria > 0 ? propria : padrao;
        if (aliquota <= 0 || semValor.contains(cst)) continue;
        // The contributions fall on the revenue of the sale: the line's value with what the
        // invoice charges the buyer with it (its freight and other costs), less the discount
        // given unconditionally, which the laws leave out of the base, and less the line's own
        // ICMS highlighted in the document, which is the state's revenue and not the seller's
        // (the substitution's ICMS is not the seller's to deduct). The ICMS is reckoned before.
        const double base = arredondarValor(std::max(0.0, x.valorOperacao() - x.icms));
        const double valor = arredondarValor(aliquota * base / 100);
        const QString s = (pis ? QStringLiteral("PIS") : QStringLiteral("COFINS")) + numeroSecaoFiscal(i + 1);
        g(s, "vBC", dec(base));
        g(s, pis ? "pPIS" : "pCOFINS", dec(aliquota));
        g(s, pis ? "vPIS" : "vCOFINS", dec(valor));
        g(s, "ValorBase", dec(base));
        g(s, "Aliquota", dec(aliquota));
        g(s, "Valor", dec(valor));
        if (!cst.isEmpty()) g(s, "CST", cst);
        (pis ? x.pis : x.cofins) = valor;
        soma += valor;
    }
}

// IBS and CBS are charged on what the line is sold for (its value with its shares of freight and
// other costs, less its share of the discount, which the sale gives unconditionally) less the
// taxes the line carries (baseIBSCBS). The IBS has a state and a municipal part; the municipal
// rate is 0 for now, and the layout wants its group all the same.
void Montagem::ibs()
{
    e.ibsValor = e.ibsUFValor = e.ibsMunValor = e.ibsBase = 0;
    constexpr double aliquotaMunicipal = 0;
    for (int i = 0; i < linhas.size(); ++i) {
        const Linha& x = linhas[i];
        const QString n = numeroSecaoFiscal(i + 1);
        const double base = arredondarValor(x.baseIBSCBS());
        const double aliquota = x.ibsp > 0 ? x.ibsp : 0.1;
        const double valorUF = arredondarValor(base / 100 * aliquota);
        const double valorMun = arredondarValor(base / 100 * aliquotaMunicipal);
        const QString s = QStringLiteral("IBSCBS") + n;
        g(s, "CST", x.ibscbscst.isEmpty() ? QStringLiteral("000") : x.ibscbscst);
        g(s, "cClassTrib", x.cclasstrib.isEmpty() ? QStringLiteral("000001") : x.cclasstrib);
        g("gIBSCBS" + n, "vBC", dec(base));
        g("gIBSCBS" + n, "vIBS", dec(valorUF + valorMun));
        g("gIBSUF" + n, "pIBSUF", dec(aliquota));
        g("gIBSUF" + n, "vIBSUF", dec(valorUF));
        g("gIBSMun" + n, "pIBSMun", dec(aliquotaMunicipal));
        g("gIBSMun" + n, "vIBSMun", dec(valorMun));
        e.ibsUFValor += valorUF;
        e.ibsMunValor += valorMun;
        e.ibsValor += valorUF + valorMun;
        e.ibsBase += base;
    }
    g("gIBS", "vIBS", dec(arredondarValor(e.ibsValor)));
    g("gIBSUFTot", "vIBSUF", dec(arredondarValor(e.ibsUFValor)));
    g("gIBSMunTot", "vIBSMun", dec(arredondarValor(e.ibsMunValor)));
}

void Montagem::cbs()
{
    e.cbsValor = e.cbsBase = 0;
    for (int i = 0; i < linhas.size(); ++i) {
        const Linha& x = linhas[i];
        const double base = arredondarValor(x.baseIBSCBS());
        const double aliquota = x.cbsp > 0 ? x.cbsp : 0.9;
        const double valor = arredondarValor(base / 100 * aliquota);
        const QString s = QStringLiteral("gCBS") + numeroSecaoFiscal(i + 1);
        g(s, "pCBS", dec(aliquota));
        g(s, "vCBS", dec(valor));
        e.cbsValor += valor;
        e.cbsBase += base;
    }
    g("gCBSTot", "vCBS", dec(arredondarValor(e.cbsValor)));
    g("IBSCBSTot", "vBCIBSCBS", dec(arredondarValor((e.ibsBase + e.cbsBase) / 2)));
}

void Montagem::total()
{
    const QString s = QStringLiteral("Total");
    if (m55()) {
        for (const char* k : {"vBC", "vICMS", "vICMSDeson", "vBCST", "vST"}) g(s, k, "0");
        g(s, "vProd", dec(venda.subtotal));
        g(s, "vFrete", dec(venda.frete));
        g(s, "vSeg", "0");
        g(s, "vDesc", dec(venda.desconto));
        for (const char* k : {"vII", "vIPI", "vPIS", "vCOFINS"}) g(s, k, "0");
        g(s, "vOutro", dec(venda.acrescimo + venda.servico));
        e.totalNota = arredondarValor(venda.total + e.stValor);
        g(s, "vNF", dec(e.totalNota));
        for (const char* k : {"vTotTrib", "vFCP", "vFCPST", "vFCPSTRet", "vIPIDevol"}) g(s, k, "0");
        // Sums of two-decimal values, written as the two-decimal values they are.
        g(s, "vBC", dec(arredondarValor(e.icmsBase)));
        g(s, "vICMS", dec(arredondarValor(e.icmsValor)));
        g(s, "vBCST", dec(arredondarValor(e.stBase)));
        g(s, "vST", dec(arredondarValor(e.stValor)));
    } else {
        g(s, "BaseICMS", "0");
        g(s, "ValorICMS", "0");
        g(s, "vICMSDeson", "0.00");
        g(s, "BaseICMSSubstituicao", "0");
        g(s, "ValorICMSSubstituicao", "0");
        g(s, "ValorProduto", dec(venda.subtotal));
        g(s, "ValorFrete", dec(venda.frete));
        g(s, "ValorSeguro", "0,00");
        g(s, "ValorDesconto", dec(venda.desconto));
        for (const char* k : {"ValorIPI", "ValorPIS", "ValorCOFINS"}) g(s, k, "0,00");
        g(s, "ValorOutrasDespesas", dec(venda.acrescimo + venda.servico));
        e.totalNota = arredondarValor(venda.total);
        g(s, "ValorNota", dec(venda.total));
        g(s, "vFCP", "0");
        g(s, "BaseICMS", dec(arredondarValor(e.icmsBase)));
        g(s, "ValorICMS", dec(arredondarValor(e.icmsValor)));
    }
    if (e.calculaDIFAL()) {
        g(s, "vFCPUFDest", dec(arredondarValor(e.fcpValor)));
        g(s, "vICMSUFDest", dec(arredondarValor(e.difalValor)));
        g(s, "vICMSUFRemet", "0");
    }
    if (!e.simplesNacional()) {
        g(s, m55() ? "vCOFINS" : "ValorCOFINS", dec(arredondarValor(e.cofinsSoma)));
        g(s, m55() ? "vPIS" : "ValorPIS", dec(arredondarValor(e.pisSoma)));
    }
}

void Montagem::pagamentos()
{
    QString erro;
    Consulta q(db);
    if (!consultar(q,
                   QString::fromLatin1(kSqlPagamentos),
                   {venda.id}, &erro))
        throw Erro(QStringLiteral("Erro \"lancamentos\".\"queryse\": ") + erro);
    // The brand is asked of the card groups only; store credit (05) is the shop's own money.
    static const QStringList cartoes{"03", "04", "10", "11", "12", "13"};
    const bool devolucao55 = e.devolucao && m55();
    struct Pagamento
    {
        QString codigo, forma, detalhe, documento, credenciadora, lancamentoId;
        qint64 valor = 0; // in cents; what the group declares (nothing for 90 and 91)
        bool posterior = false;
        QDate vencimento;
        double valorLancado = 0;
    };
    QList<Pagamento> pagamentos;
    qint64 troco = 0;
    while (q.next()) {
        const int operacao = q.value(0).toInt();
        const double valor = numero(q, 2);
        if (operacao == kOperacaoDebito || operacao == kOperacaoPagar) {
            troco += centavos(valor);
            continue;
        }
        if (operacao != kOperacaoCredito && operacao != kOperacaoReceber) continue;
        Pagamento p;
        p.forma = texto(q, 1);
        p.detalhe = texto(q, 3);
        p.documento = texto(q, 4);
        p.credenciadora = texto(q, 5);
        p.lancamentoId = texto(q, 6);
        // What the customer's balance pays is the shop's own credit, whatever form filled it.
        p.codigo = devolucao55 ? QStringLiteral("90")
                   : texto(q, 7) == QLatin1String(kCategoriaConsumoSaldo) ? QStringLiteral("05")
                                                                          : codigoPagamentoFiscal(p.forma, p.credenciadora);
        p.valorLancado = valor;
        const bool valorZero = p.codigo == QLatin1String("90") || p.codigo == QLatin1String("91");
        p.valor = valorZero ? 0 : centavos(valor);
        // Paid after the emission: the layout's "a prazo" (indPag 1).
        p.posterior = p.codigo == QLatin1String("91") || operacao == kOperacaoReceber;
        p.vencimento = q.value(8).toDate();
        pagamentos.append(p);
    }
    const bool semPagamento = std::any_of(pagamentos.cbegin(), pagamentos.cend(),
                                          [](const Pagamento& p) { return p.codigo == QLatin1String("90"); });
    const bool aPrazo = std::any_of(pagamentos.cbegin(), pagamentos.cend(),
                                    [](const Pagamento& p) { return p.codigo == QLatin1String("91"); });
    // A credit line carries the rest: what was paid now is declared as it stayed in the drawer,
    // the cash net of the change handed back, with no change. Cash with change beside a group
    // declared at 0,00 would be refused whichever way (865 for the net, 869 for the change).
    if (aPrazo && troco > 0)
        for (Pagamento& p : pagamentos) {
            if (p.codigo != QLatin1String("01") || troco == 0) continue;
            const qint64 tirado = std::min(p.valor, troco);
            p.valor -= tirado;
            troco -= tirado;
        }
    // A cash entry its change used up whole declares nothing.
    pagamentos.erase(std::remove_if(pagamentos.begin(), pagamentos.end(),
                                    [](const Pagamento& p) { return p.codigo == QLatin1String("01") && p.valor == 0; }),
                     pagamentos.end());
    int pagos = 0;
    qint64 pagoCentavos = 0;
    for (const Pagamento& p : pagamentos) {
        const QString s = QStringLiteral("pag") + numeroSecaoFiscal(++pagos);
        if (cartoes.contains(p.codigo)) {
            registrar(textoDataHoraFiscal(QDateTime::currentDateTime()) + QStringLiteral(" - Verificando bandeira do cartão..."));
            QString bandeira;
            if (pedido.dialogos.escolherBandeira)
                bandeira = pedido.dialogos.escolherBandeira(p.valorLancado, p.detalhe, p.lancamentoId);
            else {
                bool achou = false;
                bandeira = codigoBandeira(bandeirasCartao().value(reconhecerBandeira(p.detalhe, &achou)));
            }
            g(s, "tpIntegra", "2");
            g(s, "tBand", soNumeros(bandeira));
        }
        if (p.credenciadora.size() == 14 && (cartoes.contains(p.codigo) || p.codigo == QLatin1String("17"))) {
            g(s, "tpIntegra", "1");
            g(s, "cAut", p.documento);
            g(s, "CNPJ", p.credenciadora);
        }
        if (p.codigo == QLatin1String("99")) g(s, "xPag", p.forma);
        g(s, "tPag", p.codigo);
        g(s, "vPag", p.codigo == QLatin1String("90") || p.codigo == QLatin1String("91") ? QStringLiteral("0")
                                                                                        : dec(double(p.valor) / 100));
        g(s, "indPag", p.posterior ? QStringLiteral("1") : QStringLiteral("0"));
        pagoCentavos += p.valor;
    }
    if (pagos > 0 && !semPagamento) conferirPagamentos(pagoCentavos, troco, aPrazo);
    // Change belongs to a payment: with no paying entry there is no group to carry it.
    if (pagos > 0) g("pag001", "vTroco", dec(double(troco) / 100));
    // The layout requires a payment group: an NF-e of a sale that received nothing (a shipment,
    // a bonus) says "no payment" instead of leaving it out.
    if (pagos == 0 && m55() && !devolucao55) {
        g("pag001", "tPag", "90");
        g("pag001", "vPag", "0");
        g("pag001", "indPag", "0");
    }
    if (devolucao55) {
        g("pag001", "tPag", "90");
        g("pag001", "vPag", QString());
        g("pag001", "xPag", QString());
        const QString chave = pedido.dialogos.chaveReferencia ? caracteresDocumento(pedido.dialogos.chaveReferencia()) : QString();
        if (!chave.isEmpty()) g("NFRef001", "refNFe", chave);
    }
    // An NF-e sold on terms carries its bill: each receivable with its due date.
    if (m55() && !devolucao55) {
        QList<const Pagamento*> duplicatas;
        qint64 soma = 0;
        for (const Pagamento& p : pagamentos)
            if (p.posterior && p.vencimento.isValid() && !dinheiroZero(p.valorLancado)) {
                duplicatas << &p;
                soma += centavos(p.valorLancado);
            }
        if (!duplicatas.isEmpty()) {
            g("Fatura", "nFat", numeroSecaoFiscal(1));
            g("Fatura", "vOrig", dec(double(soma) / 100));
            g("Fatura", "vDesc", "0");
            g("Fatura", "vLiq", dec(double(soma) / 100));
        }
        int n = 0;
        for (const Pagamento* p : duplicatas) {
            const QString s = QStringLiteral("Duplicata") + numeroSecaoFiscal(++n);
            g(s, "nDup", numeroSecaoFiscal(n));
            g(s, "dVenc", p->vencimento.toString(QStringLiteral("dd/MM/yyyy")));
            g(s, "vDup", dec(p->valorLancado));
        }
    }
}

// The payments the document declares must close its total as the tax authority adds them up
// (865, 866, 869): a document they do not close is refused here, before it takes a number. The
// ST an NF-e charges is part of what the buyer pays. What is paid after the emission (tPag 91,
// declared at 0,00) is excepted from 865 as "no payment" is: the rest of a credit sale, with
// what was paid now declared net of its change (pagamentos).
void Montagem::conferirPagamentos(qint64 pago, qint64 troco, bool aPrazo) const
{
    const qint64 total = centavos(e.totalNota);
    if (pago - troco == total || (aPrazo && pago <= total && troco == 0)) return;
    const QString st = m55() && !dinheiroZero(e.stValor)
                           ? QStringLiteral(", dos quais %1 de ICMS-ST cobrado do comprador").arg(floatParaMoeda(arredondarValor(e.stValor)))
                           : QString();
    const QString nota = QStringLiteral("o total da nota fiscal (%1%2)").arg(floatParaMoeda(e.totalNota), st);
    const QString pagos = floatParaMoeda(double(pago) / 100);
    QString m;
    if (pago < total)
        m = QStringLiteral("Os pagamentos da venda (%1) não alcançam %2: a SEFAZ recusaria a nota (865).\r\rLance o valor que "
                           "falta (%3) no financeiro da venda antes de emitir a nota.")
                .arg(pagos, nota, floatParaMoeda(double(total - pago) / 100));
    else if (troco == 0)
        m = QStringLiteral("Os pagamentos da venda (%1) passam %2 em %3 sem troco lançado: a SEFAZ recusaria a nota (866).\r\r"
                           "Lance o troco ou corrija os pagamentos no financeiro da venda antes de emitir a nota.")
                .arg(pagos, nota, floatParaMoeda(double(pago - total) / 100));
    else
        m = QStringLiteral("O troco lançado (%1) não é a diferença entre os pagamentos da venda (%2) e %3 (%4): a SEFAZ "
                           "recusaria a nota (869).\r\rCorrija o troco no financeiro da venda antes de emitir a nota.")
                .arg(floatParaMoeda(double(troco) / 100), pagos, nota, floatParaMoeda(double(pago - total) / 100));
    throw Erro(m);
}

void Montagem::dadosAdicionais()
{
    if (m55()) {
        QString fisco = (e.infAdFisco + QLatin1Char(' ') + op.infadfisco).trimmed();
        QString cpl = (e.infCpl + QLatin1Char(' ') + op.infcpl).trimmed();
        const double federal = e.tributoFederalNacional + e.tributoFederalImportado;
        const QList<QPair<QString, QString>> marcas{
            {"[vCredICMSSN]", floatParaMoeda(e.creditoSN)},
            {"[pCredSN]", dec(e.percentualCreditoSN)},
            {"[tributofederaltotal]", floatParaMoeda(federal)},
            {"[tributofederalnacionaltotal]", floatParaMoeda(e.tributoFederalNacional)},
            {"[tributofederalimportadototal]", floatParaMoeda(e.tributoFederalImportado)},
            {"[tributoestadualtotal]", floatParaMoeda(e.tributoEstadual)},
            {"[tributomunicipaltotal]", floatParaMoeda(e.tributoMunicipal)},
            {"[tributototal]", floatParaMoeda(federal + e.tributoEstadual + e.tributoMunicipal)},
        };
        for (const auto& [marca, valor] : marcas) cpl.replace(marca, valor, Qt::CaseInsensitive);
        if (pedido.dialogos.dadosAdicionais && !pedido.dialogos.dadosAdicionais(fisco, cpl))
            throw Erro(QStringLiteral("Dados adicionais cancelados pelo operador."));
        e.infAdFisco = juntarLinhasDadosAdicionais(fisco);
        e.infCpl = juntarLinhasDadosAdicionais(cpl);
    }
    g("DadosAdicionais", "infAdFisco", e.infAdFisco);
    g("DadosAdicionais", "infCpl", e.infCpl);
}

QString caminhoDocumento(const PastasEmissor& pastas, const QString& comercioid)
{
    static const QRegularExpression valido(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
    if (!valido.match(comercioid).hasMatch()) return {};
    return pastas.trabalho + QStringLiteral("nfini/") + comercioid + QStringLiteral(".ini");
}

bool montar(QSqlDatabase db, const PedidoDocumentoFiscal& pedido, DocumentoFiscal* doc, bool numerar, QString* erro,
            bool silencioso = false)
{
    auto falha = [&](const QString& m) {
        if (erro) *erro = m;
        if (pedido.registrar) pedido.registrar(m);
        return false;
    };
    if (pedido.modelo != 55 && pedido.modelo != 65) return falha(QStringLiteral("Modelo de nota fiscal inválido: %1").arg(pedido.modelo));
    const ArquivoINI emitente{QLatin1String(kArquivoEmitente)};
    DocumentoFiscal d;
    d.caminho = caminhoDocumento(pastasEmissor(emitente), pedido.comercioid);
    if (d.caminho.isEmpty()) return falha(QStringLiteral("Identificação da negociação inválida para a nota fiscal."));
    if (numerar && QFile::exists(d.caminho) && !QFile::remove(d.caminho))
        return falha(QStringLiteral("Não foi possível apagar o arquivo anterior da nota: ") + d.caminho);
    Montagem m{db, pedido, d.ini, d.estado, emitente};
    m.modelo = pedido.modelo;
    m.silencioso = silencioso;
    QDateTime quando = pedido.emissao.isValid() ? pedido.emissao : agoraDoBanco();
    m.emissao = quando.addMSecs(-quando.time().msec());

    const struct
    {
        const char* rotulo;
        std::function<void()> passo;
    } passos[] = {
        {"Erro #916: ", [&] { m.carregar(); m.prepararLinhas(); }},
        {"Erro #81 ", [&] { m.cabecalho(); }},
        {"Erro #82 ", [&] { m.emitenteSecao(); }},
        {"Erro #84 ", [&] { m.destinatario(); }},
        {"Erro #83 ", [&] { m.identificacao(); }},
        {"Erro #85 ", [&] { m.transportador(); }},
        {"Erro #88 (Produtos) ", [&] { m.produtos(); }},
        {"Erro #466 [CALCULO DOS IMPOSTOS] ", [&] {
             if (m.linhas.isEmpty()) return;
             m.icms();
             m.pisCofins(false);
             m.pisCofins(true);
             m.ibs();
             m.cbs();
         }},
        {"Erro #87 ", [&] { m.total(); }},
        {"Erro #89 ", [&] { m.pagamentos(); }},
        {"Emissão Cancelada: ", [&] { m.dadosAdicionais(); }},
    };
    for (const auto& p : passos) {
        try {
            p.passo();
        } catch (const ErroDocumentoFiscal& x) {
            return falha(QString::fromLatin1(p.rotulo) + x.mensagem());
        } catch (const std::exception& x) {
            return falha(QString::fromLatin1(p.rotulo) + QString::fromUtf8(x.what()));
        }
    }
    if (numerar) {
        const QString s = QStringLiteral("Identificacao");
        DadosChaveNFe c;
        c.cUF = d.ini.ler(QStringLiteral("Emitente"), QStringLiteral("cUF"));
        c.cnpj = d.ini.ler(QStringLiteral("Emitente"), m.m55() ? QStringLiteral("CNPJCPF") : QStringLiteral("CNPJ"));
        c.emissao = m.emissao;
        c.modelo = m.modelo;
        c.serie = textoINIParaInteger(d.ini.ler(s, QStringLiteral("serie")), 1);
        c.tpEmis = textoINIParaInteger(d.ini.ler(s, QStringLiteral("tpEmis")), 1);
        QString e;
        if (!reservarNumeroFiscal(db, pedido.comercioid, c, ultimoNumeroEmitente(emitente, m.modelo), &d.numero, &e))
            return falha(e == recusaVendaNaoFinalizada() ? e : QStringLiteral("Erro ao obter o número da nota fiscal: ") + e);
        d.ini.gravar(s, QStringLiteral("cNF"), QString::number(d.numero.codigo));
        d.ini.gravar(s, QStringLiteral("nNF"), QString::number(d.numero.numero));
        QDir().mkpath(QFileInfo(d.caminho).absolutePath());
        if (!d.ini.salvar(d.caminho, &e)) return falha(QStringLiteral("Erro ao gravar o arquivo da nota fiscal: ") + e);
    }
    if (doc) *doc = std::move(d);
    return true;
}
}

QString caminhoDocumentoFiscal(const QString& comercioid) { return caminhoDocumento(pastasEmissor(), comercioid); }

bool totalNotaFiscal(QSqlDatabase db, const QString& comercioid, int modelo, double* total, QString* erro)
{
    if (modelo != 55 && modelo != 65) {
        if (erro) *erro = QStringLiteral("Modelo de nota fiscal inválido: %1").arg(modelo);
        return false;
    }
    const ArquivoINI emitente{QLatin1String(kArquivoEmitente)};
    PedidoDocumentoFiscal pedido;
    pedido.comercioid = comercioid;
    pedido.modelo = modelo;
    DocumentoINI ini;
    EstadoEmissao estado;
    Montagem m{db, pedido, ini, estado, emitente};
    m.modelo = modelo;
    m.silencioso = true;
    try {
        m.carregar();
        m.prepararLinhas();
        if (m.m55() && !m.linhas.isEmpty()) m.icms();
        m.total();
    } catch (const ErroDocumentoFiscal& x) {
        if (erro) *erro = x.mensagem();
        return false;
    } catch (const std::exception& x) {
        if (erro) *erro = QString::fromUtf8(x.what());
        return false;
    }
    if (total) *total = estado.totalNota;
    return true;
}

bool montarDocumentoFiscal(QSqlDatabase db, const PedidoDocumentoFiscal& pedido, DocumentoFiscal* documento, QString* erro)
{
    return montar(db, pedido, documento, true, erro);
}

bool montarDocumentoFiscalSemNumero(QSqlDatabase db, const PedidoDocumentoFiscal& pedido, DocumentoFiscal* documento,
                                    QString* erro)
{
    return montar(db, pedido, documento, false, erro);
}

QString recusaMontagemNotaFiscal(QSqlDatabase db, const QString& comercioid, int modelo)
{
    PedidoDocumentoFiscal pedido;
    pedido.comercioid = comercioid;
    pedido.modelo = modelo;
    DocumentoFiscal d;
    QString erro;
    if (montar(db, pedido, &d, false, &erro, true)) return {};
    return erro.isEmpty() ? QStringLiteral("A nota fiscal não pôde ser montada.") : erro;
}

QString recusaMontagemNotaFiscalNaTransacao(QSqlDatabase& db, const QString& comercioid, int modelo)
{
    struct Leitura
    {
        bool antes = lerNaTransacaoDoChamador;
        Leitura() { lerNaTransacaoDoChamador = true; }
        ~Leitura() { lerNaTransacaoDoChamador = antes; }
    } leitura;
    return recusaMontagemNotaFiscal(db, comercioid, modelo);
}

bool prepararMontagemDocumentoFiscal(QSqlDatabase db, QString* erro)
{
    const QVariantList nenhumaVenda{QString()};
    const struct
    {
        const char* sql;
        QVariantList valores;
    } leituras[] = {{kSqlVenda, nenhumaVenda}, {kSqlRegras, {QString(), 1}}, {kSqlLinhas, nenhumaVenda},
                    {kSqlPagamentos, nenhumaVenda}};
    QString e;
    for (const auto& l : leituras) {
        Consulta q(db);
        if (!consultar(q, QString::fromLatin1(l.sql), l.valores, &e)) {
            if (erro) *erro = e;
            return false;
        }
    }
    bool ok = false;
    carregarRegrasAliquotaICMS(db, &ok, &e);
    if (!ok) {
        if (erro) *erro = e;
        return false;
    }
    const ArquivoINI emitente{QLatin1String(kArquivoEmitente)};
    obterCodigoMunicipio(emitente.lerString(QStringLiteral("Emitente"), QStringLiteral("xMun"), {}),
                         emitente.lerString(QStringLiteral("Emitente"), QStringLiteral("UF"), {}));
    return true;
}

QStringList planosMontagemDocumentoFiscal(QString* erro)
{
    QStringList planos;
    for (const char* sql : {kSqlVenda, kSqlRegras, kSqlLinhas, kSqlPagamentos}) {
        const QString plano = formBanco().planoPreparada(QString::fromLatin1(sql), erro);
        if (plano.isEmpty()) return {};
        planos << plano;
    }
    return planos;
}

QString fiscalFuncaoIdToNumero(const QString& texto, int maximo)
{
    QString r;
    r.reserve(texto.size() * 2);
    for (const QChar c : texto) {
        const ushort u = c.toLower().unicode();
        if (u >= '0' && u <= '9') {
            r += QLatin1Char('0');
            r += QChar(u);
        }
        else if (u >= 'a' && u <= 'z') r += QString::number(11 + (u - 'a'));
    }
    if (r.isEmpty()) r = QStringLiteral("0");
    if (maximo > 0) r = r.left(maximo);
    return r;
}

double valorUnitarioFiscal(double quantidade, double valorTotal, double valorUnitario)
{
    if (quantidade <= 0) return valorUnitario;
    // Under a cent off is what the tax authority takes; the price the shop charges stays.
    if (std::fabs(quantidade * valorUnitario - valorTotal) < 0.01 - 1e-9) return valorUnitario;
    return arredondarValor(valorTotal / quantidade, 10);
}

QString codigoPagamentoFiscal(const QString& formadepagamento, const QString& cnpjCredenciadora)
{
    static const QHash<QString, QString> codigos{
        {"DINHEIRO", "01"},          {"CHEQUE", "02"},           {"CARTAO DE CREDITO", "03"},  {"CARTAO DE DEBITO", "04"},
        {"CREDITO LOJA", "05"},      {"VALE ALIMENTACAO", "10"}, {"VALE REFEICAO", "11"},      {"VALE PRESENTE", "12"},
        {"VALE COMBUSTIVEL", "13"},  {"DUPLICATA MERCANTIL", "14"}, {"BOLETO BANCARIO", "15"}, {"BOLETO", "15"},
        {"SEM PAGAMENTO", "90"},     {"A PRAZO", "91"},          {"OUTROS", "99"},
    };
    const QString nome = removerAcentos(formadepagamento.trimmed());
    if (nome == QLatin1String("PIX")) return cnpjCredenciadora.size() == 14 ? QStringLiteral("17") : QStringLiteral("20");
    return codigos.value(nome, QStringLiteral("99"));
}
