/*
 * Turns the products of a parsed purchase invoice into rows of a SQLite scratch table and reads
 * them back for editing. linhasDaNota does the arithmetic in memory: it gives each line its part
 * of the invoice's discounts and extras and works out its cost. StagingCompras then stores the
 * result, and recriar must have succeeded before rows are written or read. The column list drives
 * the table's creation, the insert statement and the binding order, so the three stay in step.
 * Errors come back through an optional text pointer beside a false result.
 */
#include "sync/importacoes/funcaoComprasItens.h"

#include "core/data/conexao/funcaoExecutarSQL.h"
#include "core/data/conexao/uBanco.h"
#include "core/data/conexao/tiposColuna.h"
#include "core/text/formato/funcaoMoeda.h"
#include "core/text/codigos/funcaoUUID.h"
#include "platform/pastaPrograma.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <atomic>

namespace {
// Callers may pass no pointer when they only need the true or false result.
void definirErro(QString* erro, const QString& texto)
{
    if (erro) *erro = texto;
}

QString textoErro(const QSqlQuery& q) { return q.lastError().text(); }
}

const QList<ColunaStaging>& colunasStagingCompras()
{
    // A column added here reaches both the CREATE TABLE and the insert; a key set on a line but
    // absent from this list is never stored. SQLite takes the decimal declarations as numeric
    // affinity only, so a value such as 0.123456 is not rounded to the declared places. The
    // primary key on id is what lets a second write of a line replace the first.
    static const QList<ColunaStaging> colunas{
        {"id", "varchar(32) NOT NULL PRIMARY KEY"},
        {"chavenfe", "varchar(254)"},
        {"comercioid", "varchar(100)"},
        {"empresaid", "varchar(100)"},
        {"descricao", "varchar(255)"},
        {"barras", "varchar(255)"},
        {"ncm", "varchar(100)"},
        {"cest", "varchar(100)"},
        {"icmsorigem", "varchar(100)"},
        {"icmscsosn", "varchar(100)"},
        {"compraunidade", "varchar(100)"},
        {"compraquantidade", "decimal(15, 3)"},
        {"compravunitario", "decimal(15, 2)"},
        {"compravtotal", "decimal(15, 2)"},
        {"compravatual", "decimal(15, 2)"},
        {"comprapdescontos", "decimal(15, 2)"},
        {"compravdescontos", "decimal(15, 2)"},
        {"comprapacrescimos", "decimal(15, 3)"},
        {"compravacrescimos", "decimal(15, 3)"},
        {"comprapimpostos", "decimal(15, 3)"},
        {"compravimpostos", "decimal(15, 2)"},
        {"compracunitario", "decimal(15, 2)"},
        {"compractotal", "decimal(15, 2)"},
        {"conversaofator", "decimal (15,3)"},
        {"conversaovunitario", "decimal (15,3)"},
        {"conversaovtotal", "decimal (15,3)"},
        {"vendaunidade", "varchar(32)"},
        {"vendaquantidade", "decimal(15,3)"},
        {"vendavdescontos", "decimal(15, 2)"},
        {"vendavacrescimos", "decimal(15, 2)"},
        {"vendavimpostos", "decimal(15, 2)"},
        {"vendacunitario", "decimal(15, 2)"},
        {"vendactotal", "decimal(15, 2)"},
        {"vendapincidencia", "decimal(15, 2)"},
        {"vendavincidencia", "decimal(15, 2)"},
        {"vendavunitario", "decimal(15, 2)"},
        {"vendavtotal", "decimal(15, 2)"},
        {"vendavatual", "decimal(15, 2)"},
        {"precoid", "varchar(100)"},
        {"itemnome", "varchar(300)"},
        {"categoriaid", "varchar(32)"},
        {"tipo", "integer"},
        {"cfop", "varchar(100)"},
        {"ordemitem", "integer"},
        {"cadastrar", "integer"},
    };
    return colunas;
}

// A stored 0 is not empty, since its text is "0"; a missing key, a null and an empty string all
// are.
bool LinhaCompra::vazio(const QString& coluna) const
{
    const QVariant v = campos.value(coluna);
    return !v.isValid() || v.isNull() || v.toString().isEmpty();
}

QString descricaoStaging(const QString& xProd)
{
    // The order of the steps matters: pairs of quotes must become a double quote before the single
    // ones are removed, or both would vanish. For example, " cano 3'' d'água " becomes CANO 3"
    // DáGUA, the accented letter keeping its case. Trimming comes before the quotes go, so a space
    // next to a dropped outer quote stays.
    QString d;
    d.reserve(xProd.size());
    for (const QChar c : xProd) d += (c >= u'a' && c <= u'z') ? QChar(c.unicode() - 32) : c;
    d = d.trimmed();
    d.replace(QStringLiteral("''"), QStringLiteral("\""));
    d.remove(QLatin1Char('\''));
    return d;
}

double despesasExtrasDigitadas(const QString& texto) { return moedaDigitada(texto).value_or(0); }

QList<LinhaCompra> linhasDaNota(const NotaCompraXML& nota, const OpcoesCarga& opcoes)
{
    const double descontos = nota.totais.vDesc;
    const double acrescimos =
        nota.totais.vFrete + nota.totais.vSeg + nota.totais.vOutro + despesasExtrasDigitadas(opcoes.despesasExtras);
    // Each line carries its own discount, freight, insurance and other expenses when the file
    // gives them per item (the totals are then their sums); only what the document has beyond
    // its lines' own amounts (and the extra expenses typed) is spread by the line's share of
    // the products total.
    double descontosDasLinhas = 0, acrescimosDasLinhas = 0;
    for (const ProdutoNota& p : nota.itens) {
        descontosDasLinhas += p.vDesc;
        acrescimosDasLinhas += p.vFrete + p.vSeg + p.vOutro;
    }
    // With a document discount of 10 and lines carrying 4 and 3, 3 is left to spread. Rounding
    // drops the residue of adding doubles, and the floor at zero keeps lines that add up to more
    // than the total from spreading a negative amount.
    const double descontosDoDocumento = std::max(0.0, arredondarDinheiro(descontos - descontosDasLinhas));
    const double acrescimosDoDocumento = std::max(0.0, arredondarDinheiro(acrescimos - acrescimosDasLinhas));
    // A line of 50 in a products total of 200 receives 5 of a remainder of 20. When the products
    // total is zero there is no proportion to use, so the remainder goes to no line.
    auto parte = [&](double vProd, double total) {
        return nota.totais.vProd != 0 ? floatLimitarCasas(9, vProd / nota.totais.vProd * total) : 0.0;
    };
    QList<LinhaCompra> linhas;
    linhas.reserve(nota.itens.size());
    for (const ProdutoNota& p : nota.itens) {
        LinhaCompra l;
        l.definir("id", novoId());
        l.definir("chavenfe", nota.id);
        l.definir("comercioid", QStringLiteral("xxxxx"));
        l.definir("empresaid", QStringLiteral("xxxxx"));
        l.definir("descricao", descricaoStaging(p.xProd));
        l.definir("barras", p.cEAN);
        l.definir("ncm", p.NCM);
        l.definir("compraquantidade", p.qCom);
        l.definir("compraunidade", p.uCom);
        l.definir("compravunitario", p.vUnCom);
        const double impostos = p.vICMSST + p.vFCPST + p.vIPI;
        l.definir("compravimpostos", impostos);
        double vAcrescimos = 0, vDescontos = 0;
        // Tested on the whole invoice's extras, so without any the two columns stay unset rather
        // than 0.
        if (acrescimos != 0) {
            vAcrescimos = p.vFrete + p.vSeg + p.vOutro + parte(p.vProd, acrescimosDoDocumento);
            l.definir("compravacrescimos", vAcrescimos);
            // Kept as a fraction of the invoice's extras, not times 100: 5 out of 20 is stored as
            // 0.25. The discount share below follows the same form.
            l.definir("comprapacrescimos", vAcrescimos / acrescimos);
        }
        if (descontos != 0) {
            vDescontos = p.vDesc + parte(p.vProd, descontosDoDocumento);
            l.definir("compravdescontos", vDescontos);
            l.definir("comprapdescontos", vDescontos / descontos);
        }
        l.definir("compravtotal", p.vProd);
        // Products of 100 with taxes of 10, extras of 5 and a discount of 3 cost 112; for a
        // quantity of 4 the unit cost is 28. Neither result is rounded here.
        const double custoTotal = p.vProd + impostos + vAcrescimos - vDescontos;
        l.definir("compractotal", custoTotal);
        l.definir("compracunitario", p.qCom != 0 ? custoTotal / p.qCom : 0.0);
        l.definir("cfop", p.CFOP);
        l.definir("ordemitem", p.nItem);
        l.definir("vendaquantidade", p.qCom);
        l.definir("precoid", QString());
        l.definir("itemnome", kItemSemVinculo);
        l.definir("tipo", opcoes.tipo);
        l.definir("categoriaid", opcoes.categoriaId);
        // Otherwise the column has no value, which the table holds as NULL and not as 0.
        if (opcoes.cadastrarTodos) l.definir("cadastrar", 1);
        linhas.append(l);
    }
    return linhas;
}

StagingCompras::StagingCompras(const QString& arquivo)
{
    // Qt replaces a connection when another is added under the same name, so each instance needs a
    // number of its own; the atomic keeps them distinct across threads.
    static std::atomic<int> contador{0};
    m_conexao = QStringLiteral("staging-compras-%1").arg(++contador);
    QSqlDatabase db = QSqlDatabase::addDatabase(kDriverSQLite, m_conexao);
    db.setDatabaseName(arquivo.isEmpty() ? QDir(pastaPrograma()).filePath(kArquivoStagingCompras) : arquivo);
    // A scratch file, rebuilt at every load: nothing in it is worth a disk flush per write.
    if (db.open()) {
        QSqlQuery q(db);
        // With the journal in memory a failed transaction can still be rolled back, but a crash in
        // the middle of a write may leave the file damaged; the next load has to rebuild it.
        q.exec(QStringLiteral("PRAGMA synchronous = OFF"));
        q.exec(QStringLiteral("PRAGMA journal_mode = MEMORY"));
    }
}

StagingCompras::~StagingCompras()
{
    {
        // The handle lives in an inner block because Qt requires that no copy of the connection
        // remain when removeDatabase runs. Copies obtained from banco() must be gone by then too.
        QSqlDatabase db = QSqlDatabase::database(m_conexao, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_conexao);
}

// Passing false returns the connection as it is, without trying to open it.
QSqlDatabase StagingCompras::banco() const { return QSqlDatabase::database(m_conexao, false); }

bool StagingCompras::recriar(QString* erro)
{
    QSqlDatabase db = banco();
    // The constructor cannot report a failed open, so it is tried again here, where the reason can
    // be returned.
    if (!db.isOpen() && !db.open()) {
        definirErro(erro, db.lastError().text());
        return false;
    }
    QSqlQuery q(db);
    // If the drop is refused the rows are deleted instead, and the CREATE below then leaves the
    // existing table and its columns as they are.
    if (!q.exec(QStringLiteral("DROP TABLE IF EXISTS \"comprasitens\"")) &&
        !q.exec(QStringLiteral("DELETE FROM \"comprasitens\""))) {
        definirErro(erro, QStringLiteral("Erro ao deletar tabela: ") + textoErro(q));
        return false;
    }
    QStringList colunas;
    for (const ColunaStaging& c : colunasStagingCompras())
        colunas << QStringLiteral("\"%1\" %2").arg(QLatin1String(c.nome), QLatin1String(c.tipo));
    if (!q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS \"comprasitens\" (") + colunas.join(", ") + ")")) {
        definirErro(erro, QStringLiteral("Erro ao criar tabela: ") + textoErro(q));
        return false;
    }
    return true;
}

namespace {
// One statement for every column, the values bound by position.
QString comandoGravar()
{
    QStringList nomes, marcas;
    for (const ColunaStaging& c : colunasStagingCompras()) {
        nomes << QStringLiteral("\"%1\"").arg(QLatin1String(c.nome));
        marcas << QStringLiteral("?");
    }
    // Replacing removes the old row and inserts a new one, so a column absent from the line ends
    // as NULL instead of keeping its value. Lines to be saved again should therefore hold all
    // their columns, as those from ler do. The row also gets a new rowid.
    return QStringLiteral("INSERT OR REPLACE INTO \"comprasitens\" (") + nomes.join(", ") + ") VALUES (" +
           marcas.join(", ") + ")";
}

bool gravarLinhas(QSqlDatabase db, const QList<LinhaCompra>& linhas, QString* erro)
{
    return Transacao{.tentativas = 1}.executar(db, [&](QSqlDatabase& t, QString* motivo) {
        QSqlQuery q(t);
        if (!q.prepare(comandoGravar())) {
            definirErro(motivo, textoErro(q));
            return false;
        }
        // The column names as the lines' keys, made once rather than for every value.
        static const QStringList colunas = [] {
            QStringList r;
            for (const ColunaStaging& c : colunasStagingCompras()) r << QLatin1String(c.nome);
            return r;
        }();
        for (const LinhaCompra& l : linhas) {
            for (int i = 0; i < colunas.size(); ++i) {
                // Every position is bound again for each line, a missing column as NULL, so no
                // value of the previous line carries over in the reused statement.
                const QVariant v = l.valor(colunas.at(i));
                q.bindValue(i, v.isValid() ? v : QVariant());
            }
            if (!q.exec()) {
                definirErro(motivo, QStringLiteral("Erro #833 ao carregar item ") + textoErro(q));
                return false;
            }
        }
        return true;
    }, erro);
}
}

// Shares the replacing insert with the two methods below, so an id already in the table is
// overwritten, not refused.
bool StagingCompras::inserir(const QList<LinhaCompra>& linhas, QString* erro) { return gravarLinhas(banco(), linhas, erro); }

bool StagingCompras::gravar(const LinhaCompra& linha, QString* erro) { return gravarLinhas(banco(), {linha}, erro); }

bool StagingCompras::gravarTodas(const QList<LinhaCompra>& linhas, QString* erro)
{
    return gravarLinhas(banco(), linhas, erro);
}

bool StagingCompras::ler(const QString& chave, QList<LinhaCompra>* linhas, QString* erro)
{
    // Cleared first, so a failure leaves an empty list and not an earlier invoice's lines. A key
    // with no rows also gives an empty list, but with true.
    linhas->clear();
    QSqlQuery q(banco());
    q.setForwardOnly(true);
    // The rowid only settles ties between lines with the same ordemitem; a line saved again moves
    // after its equals.
    if (!q.prepare(QStringLiteral("SELECT * FROM \"comprasitens\" WHERE \"chavenfe\" = ? ORDER BY \"ordemitem\", \"rowid\""))) {
        definirErro(erro, QStringLiteral("Erro: #1343 ao obter chave da nota: ") + textoErro(q));
        return false;
    }
    if (!executarSQL(q, {chave}, erro)) return false;
    const QStringList nomes = camposDaConsulta(q);
    while (q.next()) {
        LinhaCompra l;
        // NULL columns are left out of the line, so a value never written is still absent after a
        // save and a read, and vazio answers the same.
        for (int i = 0; i < nomes.size(); ++i)
            if (!q.value(i).isNull()) l.definir(nomes.at(i), q.value(i));
        linhas->append(l);
    }
    return true;
}
