#include "registers/estoque/funcaoMovimentarEstoque.h"

#include "core/data/funcaoCarimbo.h"
#include "core/data/conexao/funcaoExecutarSQL.h"
#include "core/data/funcaoTamanhoColunas.h"
#include "core/data/statusComercio.h"
#include "core/text/formato/funcaoExibicaoCampos.h"
#include "core/funcaoLog.h"
#include "core/text/formato/funcaoMoeda.h"
#include "core/text/codigos/funcaoUUID.h"
#include "core/mensagens.h"
#include "core/data/conexao/uBanco.h"
#include "core/data/conexao/bancoConcorrente.h"
#include "core/session/uVariaveisGlobais.h"
#include "schema/derivados/funcaoSaldosEstoque.h"
#include "schema/tabelas/tiposColunasSchema.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace {
bool modoTeste() { return SessaoGlobal.modoProducao.load() == 0; }

void definirErro(QString* erro, const QString& t)
{
    if (erro) *erro = t;
}

QString mensagemFalhaMovimento(const QString& erro)
{
    return QStringLiteral("Ocorreu o seguinte erro ao movimentar o estoque.\r\r") + erro +
           QStringLiteral("\r\rCaso não consiga resolver ou identificar a causa do problema, entre em contato com o suporte.");
}

// A document id names a log file: anything but letters, digits, '-' and '_' stays out of the path.
QString nomeDeLog(const QString& id)
{
    static const QRegularExpression seguro(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
    return seguro.match(id).hasMatch() ? id : QStringLiteral("comercio");
}

// Direction and description prefix of the lines of a document kind; false for kinds that move
// no stock.
bool direcaoDoDocumento(int tipo, int* operacao, QString* prefixo)
{
    switch (tipo) {
    case kTipoComercioVenda:
        *operacao = kOperacaoSaida;
        *prefixo = QStringLiteral("Venda de ");
        return true;
    case kTipoComercioCompra:
        *operacao = kOperacaoEntrada;
        *prefixo = QStringLiteral("Compra de ");
        return true;
    case kTipoComercioConsumo:
        *operacao = kOperacaoSaida;
        *prefixo = QStringLiteral("Consumo / Descarte de ");
        return true;
    case kTipoComercioProducao:
        *operacao = kOperacaoEntrada;
        *prefixo = QStringLiteral("Produção / Fabricação de ");
        return true;
    default:
        return false;
    }
}

const char* const kSqlUpsert = "UPDATE OR INSERT INTO \"estoques\" (%1) VALUES (%2) MATCHING (\"id\")";

// Lines of a document with the stock flag of their item; a missing price or item reads NULL.
const char* const kSqlLinhas =
    "SELECT l.\"id\", l.\"tipo\", l.\"precoid\", l.\"quantidade\", l.\"compratotal\", l.\"descricao\", "
    "l.\"status\", i.\"controlarestoque\" FROM \"comerciositens\" l "
    "LEFT JOIN \"itensprecos\" p ON p.\"id\" = l.\"precoid\" "
    "LEFT JOIN \"itens\" i ON i.\"id\" = p.\"itemid\" "
    "WHERE l.\"comercioid\" = ?";

// One query, bounded below by the last count: the count is found through the index on
// (precoid, operacao, datahora) among the price's few counts, and each sum walks only the
// entries or exits since it. Every part has the same company scope. The plans are fixed: with
// the statistics of indexes created on an empty table the server would rather walk the index
// on datahora over every price, or build the bitmap of the index on status, which covers
// nearly the whole table. It answers one row, 0 for a price that does not qualify.
const char* const kSqlSaldo =
    "WITH ultima AS ("
    " SELECT MAX(c.\"datahora\") AS t0 FROM \"estoques\" c"
    " WHERE c.\"precoid\" = ? AND c.\"operacao\" = 0 AND c.\"status\" + 0 = 1"
    " AND (c.\"empresaid\" = ? OR c.\"empresaid\" = '' OR c.\"empresaid\" IS NULL)"
    " PLAN (C INDEX (IDX_ESTOQUES_PRECO_OPER_DATA))), "
    "contagem AS ("
    " SELECT COALESCE(u.t0, CAST(? AS TIMESTAMP)) AS t0,"
    " (SELECT c.\"quantidade\" FROM \"estoques\" c WHERE c.\"id\" = ("
    "   SELECT MAX(d.\"id\") FROM \"estoques\" d"
    "   WHERE d.\"precoid\" = ? AND d.\"operacao\" = 0 AND d.\"datahora\" = u.t0 AND d.\"status\" + 0 = 1"
    "   AND (d.\"empresaid\" = ? OR d.\"empresaid\" = '' OR d.\"empresaid\" IS NULL)"
    "   PLAN (D INDEX (IDX_ESTOQUES_PRECO_OPER_DATA)))) AS q0"
    " FROM ultima u) "
    "SELECT IIF(EXISTS (SELECT 1 FROM \"itensprecos\" p JOIN \"itens\" i ON i.\"id\" = p.\"itemid\""
    " WHERE p.\"id\" = ? AND i.\"status\" + 0 = 1"
    " AND (i.\"empresaid\" = ? OR i.\"empresaid\" = '' OR i.\"empresaid\" IS NULL)), COALESCE(k.q0, 0)"
    " + COALESCE((SELECT SUM(e.\"quantidade\") FROM \"estoques\" e"
    "   WHERE e.\"precoid\" = ? AND e.\"operacao\" = 1 AND e.\"datahora\" >= k.t0 AND e.\"status\" + 0 = 1"
    "   AND (e.\"empresaid\" = ? OR e.\"empresaid\" = '' OR e.\"empresaid\" IS NULL)"
    "   PLAN (E INDEX (IDX_ESTOQUES_PRECO_OPER_DATA))), 0)"
    " - COALESCE((SELECT SUM(e.\"quantidade\") FROM \"estoques\" e"
    "   WHERE e.\"precoid\" = ? AND e.\"operacao\" = -1 AND e.\"datahora\" >= k.t0 AND e.\"status\" + 0 = 1"
    "   AND (e.\"empresaid\" = ? OR e.\"empresaid\" = '' OR e.\"empresaid\" IS NULL)"
    "   PLAN (E INDEX (IDX_ESTOQUES_PRECO_OPER_DATA))), 0), 0) "
    "FROM contagem k";
}

QDateTime inicioSemContagem() { return QDateTime(QDate(2020, 1, 1), QTime(0, 0)); }

QString textoQuantidadeEstoque(double quantidade)
{
    return textoPadraoCampo(QVariant(arredondarQuantidade(quantidade)));
}

bool gravarMovimentoEstoque(const QSqlDatabase& db, const MovimentoEstoque& m, QString* erro)
{
    QVariantMap campos{
        {"id", m.id.isEmpty() ? novoId() : m.id},
        {"empresaid", m.empresaId.isEmpty() ? lerSessao(&TSessaoGlobal::empresaId) : m.empresaId},
        {"imovelid", m.imovelId == QLatin1String("*") ? lerSessao(&TSessaoGlobal::imovelId) : m.imovelId},
        {"precoid", m.precoId},
        {"operacao", m.operacao},
        {"datahora", valorDataHora(db, agoraDoBanco())},
        {"quantidade", arredondarQuantidade(m.quantidade)},
        {"valor", m.valor},
        {"descricao", m.descricao},
        {"status", m.status},
        {"funcionarioid", lerSessao(&TSessaoGlobal::usuarioId)},
    };
    // A quantity or value past its column would leave the price's balance unreadable.
    if (const QString p = problemaValoresLinha(QStringLiteral("estoques"), campos, tipoColunaSchema); !p.isEmpty()) {
        definirErro(erro, p);
        return false;
    }
    carimbarLinha(campos, db);
    QStringList colunas, marcas;
    for (auto it = campos.cbegin(); it != campos.cend(); ++it) {
        colunas << '"' + it.key() + '"';
        marcas << QStringLiteral("?");
    }
    const QString sql = QString::fromLatin1(kSqlUpsert).arg(colunas.join(", "), marcas.join(", "));
    if (modoTeste()) gravarLog(sql, QStringLiteral("movimentarEstoque"), QStringLiteral("\\"));
    ConsultaPreparada q(db);
    return q.executar(sql, campos.values(), erro);
}

bool movimentarEstoque(const QString& id, const QString& precoid, int operacao, double quantidade, double valor,
                       const QString& descricao, const QString& imovelid, int status)
{
    MovimentoEstoque m;
    m.id = id;
    m.precoId = precoid;
    m.operacao = operacao;
    m.quantidade = quantidade;
    m.valor = valor;
    m.descricao = descricao;
    m.imovelId = imovelid;
    m.status = status;
    QString erro;
    if (gravarMovimentoEstoque(formBanco().Banco(), m, &erro)) return true;
    mensagens().erro(mensagemFalhaMovimento(erro));
    return false;
}

namespace {
// The writes of one document, inside the caller's transaction. False with the reason.
bool movimentarDocumento(QSqlDatabase& db, const QString& comercioid, int status, bool* localizado, QString* erro)
{
    ConsultaPreparada doc(db);
    if (!doc.executar(QStringLiteral("SELECT \"tipo\", \"empresaid\", \"imovelid\" FROM \"comercios\" WHERE \"id\" = ?"),
                      {comercioid}, erro))
        return false;
    *localizado = doc.next();
    if (!*localizado) {
        definirErro(erro, QStringLiteral("Negociação não localizada: ") + comercioid);
        return false;
    }
    int operacaoDoc = 0;
    QString prefixoDoc;
    if (doc.value(0).isNull() || !direcaoDoDocumento(doc.value(0).toInt(), &operacaoDoc, &prefixoDoc)) return true;
    // The movement belongs to the document's company, whichever one is selected now.
    const QString empresaDoc = doc.value(1).toString();
    const QString imovelDoc = doc.value(2).toString();
    doc.finish();

    ConsultaPreparada linhas(db);
    if (modoTeste()) gravarLog(QString::fromLatin1(kSqlLinhas), nomeDeLog(comercioid), QStringLiteral("processarEstoque"));
    if (!linhas.executar(QString::fromLatin1(kSqlLinhas), {comercioid}, erro)) return false;
    // Read every line first: the writes then run on a connection with no open cursor.
    QList<MovimentoEstoque> movimentos;
    while (linhas.next()) {
        if (linhas.value(7).toInt() != 1) continue;
        const bool insumo = linhas.value(1).toInt() == kTipoLinhaInsumo && !linhas.value(1).isNull();
        MovimentoEstoque m;
        m.id = linhas.value(0).toString();
        m.empresaId = empresaDoc; // empty: the selected company
        m.imovelId = imovelDoc;
        m.precoId = linhas.value(2).toString();
        m.operacao = insumo ? kOperacaoSaida : operacaoDoc;
        m.quantidade = linhas.value(3).toDouble();
        m.valor = linhas.value(4).toDouble();
        m.descricao = (insumo ? QStringLiteral("Gasto do Insumo ") : prefixoDoc) + textoQuantidadeEstoque(m.quantidade) +
                      QStringLiteral(" x ") + linhas.value(5).toString();
        m.status = linhas.value(6).toInt() == 1 ? status : linhas.value(6).toInt();
        movimentos << m;
    }
    linhas.finish();
    for (const MovimentoEstoque& m : movimentos)
        if (!gravarMovimentoEstoque(db, m, erro)) return false;
    return true;
}
}

bool processarEstoqueNaTransacao(QSqlDatabase& db, const QString& comercioid, int status, QString* erro)
{
    bool localizado = true;
    return movimentarDocumento(db, comercioid, status, &localizado, erro);
}

bool processarEstoque(const QString& comercioid, int status, QString* erro)
{
    QString motivo;
    bool localizado = true;
    const bool ok = Transacao{}.executar(
        formBanco().Banco(),
        [&](QSqlDatabase& db, QString* e) {
            localizado = true;
            return movimentarDocumento(db, comercioid, status, &localizado, e);
        },
        &motivo);
    if (ok) return true;
    if (motivo.trimmed().isEmpty()) motivo = QStringLiteral("Não foi possível iniciar a transação do estoque.");
    definirErro(erro, motivo);
    if (!localizado)
        mensagens().erro(QStringLiteral("Erro: \rNegociação: ") + comercioid + QStringLiteral(" não localizada!"));
    else
        mensagens().erro(mensagemFalhaMovimento(motivo));
    return false;
}

namespace {
// The read of the kept rows, with the price's qualification in front.
QString sqlSaldoMantido()
{
    return consultaSaldosEstoque(QStringLiteral(
        "IIF(EXISTS (SELECT 1 FROM \"itensprecos\" p JOIN \"itens\" i ON i.\"id\" = p.\"itemid\""
        " WHERE p.\"id\" = ? AND i.\"status\" + 0 = 1"
        " AND (i.\"empresaid\" = ? OR i.\"empresaid\" = '' OR i.\"empresaid\" IS NULL)), 1, 0)"));
}

// The balance from the kept rows of the company and of no company. Nothing when they cannot
// answer: not built, or both rows exist and were counted from different instants (the older
// one's movements since the newer count are not kept); the caller then sums the movements.
std::optional<double> saldoMantido(const QVariantList& l)
{
    if (l.size() < 10 || l[1].toInt() != 1) return std::nullopt;
    if (l[0].toInt() != 1) return 0.0;
    const bool temA = !l[5].isNull(), temB = !l[9].isNull();
    if (!temA && !temB) return 0.0;
    if (temA != temB) {
        const int i = temA ? 2 : 6;
        return l[i + 2].toDouble() + l[i + 3].toDouble();
    }
    const QDateTime ta = l[2].isNull() ? inicioSemContagem() : l[2].toDateTime();
    const QDateTime tb = l[6].isNull() ? inicioSemContagem() : l[6].toDateTime();
    if (ta != tb) return std::nullopt;
    // Counts of one instant on both sides: the greater id is the count.
    const double contagem = l[3].toString() >= l[7].toString() ? l[4].toDouble() : l[8].toDouble();
    return contagem + l[5].toDouble() + l[9].toDouble();
}
}

std::optional<double> obterSaldoEstoque(const QString& precoid, QString* erro)
{
    const QString empresa = lerSessao(&TSessaoGlobal::empresaId);
    if (formBanco().Banco().driverName() == QLatin1String("QIBASE")) {
        // A database without the kept rows (not upgraded yet) fails this read: the sum answers.
        QVariantList linha;
        if (formBanco().linhaPreparada(sqlSaldoMantido(), {precoid, empresa, precoid, empresa, precoid}, &linha))
            if (const std::optional<double> s = saldoMantido(linha)) return s;
    }
    return recontarSaldoEstoque(precoid, erro);
}

std::optional<double> recontarSaldoEstoque(const QString& precoid, QString* erro)
{
    const QString empresa = lerSessao(&TSessaoGlobal::empresaId);
    QVariantList linha;
    if (!formBanco().linhaPreparada(QString::fromLatin1(kSqlSaldo),
                                    {precoid, empresa, inicioSemContagem(), precoid, empresa, precoid, empresa, precoid,
                                     empresa, precoid, empresa},
                                    &linha, erro))
        return std::nullopt;
    return linha.isEmpty() ? 0.0 : linha[0].toDouble();
}

QString planoSaldoEstoque(QString* erro) { return formBanco().planoPreparada(QString::fromLatin1(kSqlSaldo), erro); }
