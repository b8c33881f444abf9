/*
 * Copies an older Firebird database into the current one, keeping relations through text ids
 * instead of numeric codes. executarMigracao drives it: it opens both connections, backs up the
 * source, gives each source row an id, writes the parents' ids beside the children's code
 * references, then runs the table routines. These steps must keep that order, since each reads
 * what the one before wrote. A Contexto carries both handles, the options and the destination
 * company through all steps; SQL and column failures travel as Erro. Ids already present are kept
 * and destination rows already there are skipped, so a run can be repeated.
 */
#include "sync/migracao/funcaoMigracaoLegado.h"

#include "core/data/funcaoCarimbo.h"
#include "core/menu/funcaoComandosMenu.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/settings/funcaoConfigINI.h"
#include "core/text/codigos/funcaoMD5.h"
#include "core/text/codigos/funcaoUUID.h"
#include "platform/pastaPrograma.h"
#include "sync/migracao/migracaoInterno.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include <vector>

namespace {
// Counts runs rather than flagging one, so when two overlap, the end of the first does not report
// the migration as over. It is atomic because the reader may be on another thread than the run.
std::atomic<int> execucoesEmAndamento{0};

const QString kSecaoMigracao = QStringLiteral("Migracao");
const QString kChavePasta = QStringLiteral("PastaOrigem");
const QString kArquivoOrigem = QStringLiteral("BRAVACOR_DADOS.FDB");

// A connection of the run, removed from Qt's list when the run ends.
class Conexao
{
public:
    // Registers the connection without opening it; abrir does that, so a failure can be reported
    // with its text. With an empty host the port is left unset. The character set is fixed to UTF8
    // so that accented text arrives as Unicode.
    Conexao(const ParametrosBanco& p, const QString& nome) : m_nome(nome)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(kDriverFirebird, nome);
        db.setHostName(p.host);
        if (!p.host.isEmpty()) db.setPort(p.porta);
        db.setDatabaseName(p.arquivo);
        db.setUserName(p.usuario);
        db.setPassword(p.senha);
        db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
    }
    ~Conexao()
    {
        {
            // The inner block destroys this handle before removeDatabase runs. Qt requires that no
            // QSqlDatabase copy be alive at that point, so handles taken from abrir must be gone
            // too.
            QSqlDatabase db = QSqlDatabase::database(m_nome, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_nome);
    }
    // Returns the handle whether or not it opened; the caller tests isOpen and finds the reason in
    // erro, which is written only on failure.
    QSqlDatabase abrir(QString* erro) const
    {
        QSqlDatabase db = QSqlDatabase::database(m_nome, false);
        if (!db.open() && erro) *erro = db.lastError().text();
        return db;
    }

private:
    QString m_nome;
};

// The association pairs: box, parent table, its code column, child table, its reference column.
struct Par
{
    const char* caixa;
    const char* pai;
    const char* codigo;
    const char* filho;
    const char* referencia;
};
constexpr Par kPares[] = {
    {"CLIENTES", "CLIENTES_GRUPO", "CLI_GRUPO_ID", "CLIENTES", "CLI_GRUPO"},
    {"PAGAR", "FORNECEDORES", "FOR_CODIGO", "PAGAR", "PAG_FORNECEDOR"},
    // The employee of a payable, so that it becomes the migrated employee's id.
    {"PAGAR", "FUNCIONARIOS", "FUN_CODIGO", "PAGAR", "PAG_FUNCIONARIO"},
    {"CAIXA", "CLIENTES", "CLI_CODIGO", "CAIXA", "CAIXA_CLIENTE"},
    {"CAIXA", "FORNECEDORES", "FOR_CODIGO", "CAIXA", "CAIXA_FORNECEDOR"},
    {"CAIXA", "FUNCIONARIOS", "FUN_CODIGO", "CAIXA_CONTROLE", "CAI_FUNCIONARIOABRIU"},
    {"CAIXA", "FUNCIONARIOS", "FUN_CODIGO", "CAIXA_CONTROLE", "CAI_FUNCIONARIOFECHOU"},
    {"RECEBER", "FUNCIONARIOS", "FUN_CODIGO", "RECEBER", "REC_FUNCIONARIO"},
    {"RECEBER", "FUNCIONARIOS", "FUN_CODIGO", "RECEBER", "REC_VENDEDOR"},
    {"RECEBER", "CLIENTES", "CLI_CODIGO", "RECEBER", "REC_CLIENTE"},
    {"PEDIDOS", "CLIENTES", "CLI_CODIGO", "PEDIDOS", "PED_CLIENTE"},
    {"PEDIDOS", "FUNCIONARIOS", "FUN_CODIGO", "PEDIDOS", "PED_FUNCIONARIO"},
    {"PEDIDOS", "PEDIDOS", "PED_CODIGO", "PEDIDOS_ITENS", "IPED_PEDIDO"},
    {"PEDIDOS", "PRODUTOS_PRECOS", "PRP_CODIGO", "PEDIDOS_ITENS", "IPED_PRECO"},
    {"PEDIDOS", "FUNCIONARIOS", "FUN_CODIGO", "PEDIDOS_ITENS", "IPED_FUNCIONARIO"},
    {"PRODUTOS", "PRODUTOS", "PRO_CODIGO", "PRODUTOS_PRECOS", "PRP_PRODUTO"},
    {"PRODUTOS", "PRODUTOS_PRECOS", "PRP_CODIGO", "ESTOQUE", "EST_PRECO"},
    {"PRODUTOS", "LOCAIS_PRODUCAO", "LOC_CODIGO", "PRODUTOS", "PRO_LOCAL"},
    {"PRODUTOS", "CATEGORIAS", "CAT_CODIGO", "PRODUTOS", "PRO_CATEGORIA"},
    {"ESTOQUE", "FUNCIONARIOS", "FUN_CODIGO", "ESTOQUE", "EST_FUNCIONARIO"},
    {"CAIXA", "FUNCIONARIOS", "FUN_CODIGO", "CAIXA", "CAIXA_FUNCIONARIO"},
    {"CAIXA", "FUNCIONARIOS", "FUN_CODIGO", "CAIXA", "CAIXA_VENDEDOR"},
    {"CATEGORIAS", "CATEGORIAS", "CAT_CODIGO", "CATEGORIAS_COMPLEMENTOS", "COC_CATEGORIA"},
    {"CATEGORIAS", "PRODUTOS", "PRO_CODIGO", "CATEGORIAS_COMPLEMENTOS", "COC_COMPLEMENTO"},
    {"FIADOS", "CLIENTES", "CLI_CODIGO", "FIADOS", "FIA_CLIENTE"},
    {"FIADOS", "FUNCIONARIOS", "FUN_CODIGO", "FIADOS", "FIA_FUNCIONARIO"},
    {"COMPRAS", "FUNCIONARIOS", "FUN_CODIGO", "COMPRAS", "COM_FUNCIONARIO_CREATE"},
    {"COMPRAS", "FORNECEDORES", "FOR_CODIGO", "COMPRAS", "COM_FORNECEDOR"},
    {"COMPRAS", "COMPRAS", "COM_CODIGO", "COMPRAS_ITENS", "ICOM_COMPRA"},
    {"COMPRAS", "PRODUTOS_PRECOS", "PRP_CODIGO", "COMPRAS_ITENS", "ICOM_CODPRECO"},
    {"ORCAMENTOS", "CLIENTES", "CLI_CODIGO", "ORCAMENTOS", "ORC_CLIENTE"},
    {"ORCAMENTOS", "FUNCIONARIOS", "FUN_CODIGO", "ORCAMENTOS", "ORC_VENDEDOR"},
    {"ORCAMENTOS", "ORCAMENTOS", "ORC_CODIGO", "ORCAMENTOS_ITENS", "ORCI_ORCAMENTO"},
    {"ORCAMENTOS", "PRODUTOS_PRECOS", "PRP_CODIGO", "ORCAMENTOS_ITENS", "ORCI_PRECO"},
    {"ORCAMENTOS", "FUNCIONARIOS", "FUN_CODIGO", "ORCAMENTOS_ITENS", "ORC_FUNC_CREATE"},
    {"ORDENS_SERVICO", "CLIENTES", "CLI_CODIGO", "ORDENS_SERVICO", "OS_CLIENTE"},
};

using namespace migracao;

// Matches by substring in any letter case: PRO_CODIGO and CODIGO count, while ID, CLI_GRUPO_ID and
// ICOM_CODPRECO do not. Both criarIdsLegado and gerarIdLegado take the first matching column in
// record order, so they agree on which code identifies a row; changing this rule changes the ids
// generated.
bool ehColunaCodigo(const QString& coluna)
{
    const QString n = coluna.toUpper();
    return n != QLatin1String("ID") && (n.contains(QLatin1String("_CODIGO")) || n == QLatin1String("CODIGO"));
}

// Works on every table of the source that is neither a view nor a system table, whatever was
// marked for migration, because a marked table may refer to an unmarked one. A failed update is
// reported and the loop goes on; a failed read or ALTER TABLE leaves as Erro and ends the run.
void criarIdsLegado(Contexto& c)
{
    c.log(agoraTexto() + " - Começando a Criar as IDs");
    const QList<QSqlRecord> tabelas =
        c.ler(QStringLiteral("SELECT RDB$RELATION_NAME as TABELA FROM RDB$RELATIONS WHERE RDB$VIEW_BLR IS NULL AND "
                             "(RDB$SYSTEM_FLAG = 0 OR RDB$SYSTEM_FLAG IS NULL) ORDER BY RDB$RELATION_NAME"));
    for (const QSqlRecord& t : tabelas) {
        // Firebird's system tables pad names with spaces, which would become part of the quoted
        // identifier if kept.
        const QString tabela = t.value(0).toString().trimmed();
        if (!c.colunaExisteOrigem(tabela, QStringLiteral("ID"))) {
            const QString sql = "ALTER TABLE " + nome(tabela) + " ADD \"ID\" VARCHAR(32)";
            c.log(sql);
            c.executarOrigem(sql);
        }
        // Read after the column is added, so each record has an ID field to test. The whole result
        // is in memory before the first update, so the updates do not disturb the reading.
        const QList<QSqlRecord> linhas = c.ler("SELECT * FROM " + nome(tabela));
        QString codigo;
        if (!linhas.isEmpty())
            for (int i = 0; i < linhas.first().count() && codigo.isEmpty(); ++i)
                if (ehColunaCodigo(linhas.first().fieldName(i))) codigo = linhas.first().fieldName(i).toUpper();
        QSet<QString> feitos;
        for (const QSqlRecord& l : linhas) {
            // A row that already has an id keeps it. This matters most for rows without a code,
            // whose ids are random and would differ on a second run, making the same row look new
            // to the destination.
            if (!textoCodigo(l.value(QStringLiteral("ID"))).isEmpty()) continue;
            const QString id = gerarIdLegado(l, tabela);
            const QString valorCodigo = codigo.isEmpty() ? QString() : textoCodigo(l.value(codigo));
            // Rows of one code share its id, so one statement gives it to all of them; a row
            // without a code is reached by taking one row still without id at a time.
            if (!valorCodigo.isEmpty() && feitos.contains(valorCodigo)) continue;
            try {
                if (valorCodigo.isEmpty())
                    c.executarOrigem(
                        "UPDATE " + nome(tabela) + " SET \"ID\" = ? WHERE (\"ID\" IS NULL OR \"ID\" = '')" +
                            (codigo.isEmpty() ? QString() : " AND " + nome(codigo) + " IS NULL") + " ROWS 1",
                        {id});
                else
                    c.executarOrigem("UPDATE " + nome(tabela) + " SET \"ID\" = ? WHERE " + nome(codigo) +
                                         " = ? AND (\"ID\" IS NULL OR \"ID\" = '')",
                                     {id, l.value(codigo)});
                // Recorded only after the update succeeds, so if it fails, the next row with the
                // same code tries again.
                if (!valorCodigo.isEmpty()) feitos.insert(valorCodigo);
            } catch (const Erro& e) {
                c.erro("Erro Linha: " + tabela + " - " + e.texto());
            }
        }
    }
    c.log(agoraTexto() + " - Criação de IDS Finalizada");
}

// Needs the ids from criarIdsLegado. The child's column is added when absent, then one UPDATE runs
// per parent row, touching all children that carry its code. An Erro abandons the rest of this
// pair only; the following pairs still run. If either table is absent, the pair is skipped.
void associarIdsLegado(Contexto& c, const Par& p)
{
    const QString pai = QLatin1String(p.pai), filho = QLatin1String(p.filho);
    const QString codigo = QLatin1String(p.codigo), referencia = QLatin1String(p.referencia);
    if (!c.existeOrigem(pai) || !c.existeOrigem(filho)) return;
    try {
        const QList<QSqlRecord> pais =
            c.ler("SELECT " + nome(codigo) + ", \"ID\" FROM " + nome(pai) + " WHERE " + nome(codigo) + " IS NOT NULL");
        const QString coluna = referencia + "ID";
        if (!c.colunaExisteOrigem(filho, coluna)) {
            const QString sql = "ALTER TABLE " + nome(filho) + " ADD " + nome(coluna) + " VARCHAR(32)";
            c.log(sql);
            c.executarOrigem(sql);
        }
        const QString sql =
            "UPDATE " + nome(filho) + " SET " + nome(coluna) + " = ? WHERE " + nome(referencia) + " = ?";
        c.log(sql + " (" + QString::number(pais.size()) + " de " + pai + ")");
        for (const QSqlRecord& l : pais) {
            // Code 0 is not treated as a reference, so children holding 0 get no parent id from
            // this pair even when the parent table has a row numbered 0.
            if (textoCodigo(l.value(0)) == QLatin1String("0")) continue;
            // The values follow the placeholders, the id first and the code second, which is the
            // reverse of the order in which the SELECT returned them.
            c.executarOrigem(sql, {l.value(1), l.value(0)});
        }
    } catch (const Erro& e) {
        c.erro("Erro ao associar ID: " + e.texto());
    }
}

// Must run before any row is copied, since copiar and registrarQuitacao stamp this id on what they
// insert. Without an active company in the destination, the id held by the session is used.
void carregarEmpresaDestino(Contexto& c)
{
    const QList<QSqlRecord> r = c.lerDestino(QStringLiteral("SELECT \"id\" FROM \"empresas\" WHERE \"status\" = 1"));
    c.empresaDestinoId = r.isEmpty() ? lerSessao(&TSessaoGlobal::firebaseLocalUID) : r.first().value(0).toString();
}

// Runs before the first change to the source, and throws if the folder or the copy cannot be made,
// so no column is added to a database that has no backup. The time in the name goes down to
// milliseconds, which keeps successive copies apart.
QString copiarOrigem(const OpcoesMigracao& o)
{
    if (!QDir().mkpath(o.pastaBackup))
        throw Erro("Não foi possível criar a pasta da cópia de segurança: " + o.pastaBackup);
    const QString destino =
        QDir(o.pastaBackup)
            .filePath(QFileInfo(o.origem.arquivo).completeBaseName() + "_" +
                      QDateTime::currentDateTime().toString(QStringLiteral("yyyy_MM_dd_HHmmss_zzz")) + ".fbk");
    QString motivo;
    if (!copiarBancoOffline(o.origem, destino, &motivo))
        throw Erro("Não foi possível fazer a cópia de segurança do banco de origem; nada foi alterado nele. " + motivo);
    return destino;
}

struct Passo
{
    QString nome;
    QString caixa; // empty: always runs
    void (*rotina)(Contexto&);
    // Steps with this mark fail together: after one throws, the remaining marked steps are skipped
    // while the unmarked ones still run. An Erro from an unmarked step ends the whole run.
    bool grupo = false;
};

const std::vector<Passo>& passosTabelas()
{
    static const std::vector<Passo> p = {
        {"Produtos", "PRODUTOS", zPRODUTOS},
        {"Preços dos produtos", "PRODUTOS_PRECOS", zPRODUTOS_PRECOS},
        {"Categorias", "CATEGORIAS", zCATEGORIAS},
        {"Comandas", "COMANDAS", zCOMANDAS},
        {"Clientes", "CLIENTES", zCLIENTES},
        {"Alunos", "CLIENTES", zALUNOS, true},
        {"Cursos", "CAIXA", zCURSOS, true},
        {"Matrículas", "CAIXA", zMATRICULAS, true},
        {"Mensalidades", "CAIXA", zMENSALIDADES, true},
        {"Financeiro", "CAIXA", zFINANCEIRO, true},
        {"Caixa", "CAIXA", zCAIXA},
        {"Contas a receber", "RECEBER", zRECEBER},
        {"Contas a pagar", "PAGAR", zPAGAR},
        {"Fiados", "FIADOS", zFIADOS},
        {"Fornecedores", "FORNECEDORES", zFORNECEDORES},
        {"Funcionários", "FUNCIONARIOS", zFUNCIONARIOS},
        {"Locais de produção", "LOCAIS_PRODUCAO", zLOCAIS_PRODUCAO},
        {"Ordens de serviço", "ORDENS_SERVICO", zORDENS_SERVICO},
        {"Orçamentos", "ORCAMENTOS", zORCAMENTOS},
        {"Pedidos", "PEDIDOS", zPEDIDOS},
        {"Compras", "COMPRAS", zCOMPRAS},
        {"Estoque", "ESTOQUE", zESTOQUE},
    };
    return p;
}
} // namespace

namespace migracao {

// Quotes an identifier for SQL and doubles inner quotes, so A"B becomes "A""B". Quoted names are
// case sensitive in Firebird, so the argument must have the exact case stored in the database.
QString nome(const QString& identificador)
{
    return '"' + QString(identificador).replace('"', QLatin1String("\"\"")) + '"';
}

QString agoraTexto() { return QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")); }

namespace {
// Returns a reference into guarda, because the record hands out its value by copy; guarda must
// therefore live as long as the result is used. A missing column throws, unlike a null value,
// which the readers below turn into an empty or zero result.
const QVariant& campo(const QSqlRecord& l, const QString& coluna, QVariant& guarda)
{
    const int i = l.indexOf(coluna);
    if (i < 0) throw Erro("Coluna " + coluna + " não existe na tabela de origem");
    guarda = l.value(i);
    return guarda;
}
} // namespace

// Gives a code one spelling whatever its column type, since the text is hashed into the id and
// compared as a key. A double 12.0 gives "12", the same as an integer 12, while 12.5 stays "12.5";
// "A1" followed by padding spaces gives "A1". Null gives an empty string, which callers read as
// having no code.
QString textoCodigo(const QVariant& v)
{
    if (v.isNull()) return {};
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        if (d == static_cast<double>(static_cast<qint64>(d))) return QString::number(static_cast<qint64>(d));
        return QString::number(d, 'g', 15);
    }
    case QMetaType::QString: {
        QString t = v.toString();
        while (!t.isEmpty() && t.back() == ' ') t.chop(1);
        return t;
    }
    default:
        return v.toString();
    }
}

QString texto(const QSqlRecord& l, const QString& coluna)
{
    QVariant g;
    const QVariant& v = campo(l, coluna, g);
    return v.isNull() ? QString() : v.toString();
}

double numero(const QSqlRecord& l, const QString& coluna)
{
    QVariant g;
    const QVariant& v = campo(l, coluna, g);
    return v.isNull() ? 0.0 : v.toDouble();
}

int inteiro(const QSqlRecord& l, const QString& coluna)
{
    QVariant g;
    const QVariant& v = campo(l, coluna, g);
    return v.isNull() ? 0 : v.toInt();
}

// Accepts date and timestamp columns; a plain date becomes the start of that day. Null or
// unreadable values come back as a null QVariant that still has the QDateTime type, so the result
// can be tested with isNull and bound as a date.
QVariant dataHora(const QSqlRecord& l, const QString& coluna)
{
    QVariant g;
    const QVariant& v = campo(l, coluna, g);
    QDateTime d;
    if (v.typeId() == QMetaType::QDate)
        d = v.toDate().startOfDay();
    else if (!v.isNull())
        d = v.toDateTime();
    // An unknown date stays unknown rather than becoming a made-up day.
    if (!d.isValid()) return QVariant(QMetaType(QMetaType::QDateTime));
    return d;
}

// The tolerant counterpart of texto: a column the source table lacks gives an empty string instead
// of an Erro, for fields that not every source database has.
QString textoSeHouver(const QSqlRecord& l, const QString& coluna)
{
    return l.indexOf(coluna) < 0 || l.value(coluna).isNull() ? QString() : l.value(coluna).toString();
}

QVariant data(const QSqlRecord& l, const QString& coluna)
{
    const QVariant d = dataHora(l, coluna);
    if (d.isNull()) return QVariant(QMetaType(QMetaType::QDate));
    return d.toDateTime().date();
}

void Contexto::log(const QString& t) const
{
    if (opcoes.log) opcoes.log(t);
}
void Contexto::erro(const QString& t) const
{
    if (opcoes.erro) opcoes.erro(t);
}
// Without a predicate in the options nothing counts as marked, so the association and table steps
// are all skipped.
bool Contexto::marcada(const QString& tabela) const { return opcoes.marcada && opcoes.marcada(tabela); }

namespace {
// Returns all rows at once, so callers can run other statements on the same connection while going
// through them, at the cost of holding the table in memory. Values bind by position, in the order
// of the question marks.
QList<QSqlRecord> lerEm(const QSqlDatabase& db, const QString& sql, const QVariantList& valores)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(sql)) throw Erro(q.lastError().text());
    for (const QVariant& v : valores) q.addBindValue(v);
    if (!q.exec()) throw Erro(q.lastError().text());
    QList<QSqlRecord> r;
    while (q.next()) r << q.record();
    return r;
}
} // namespace

QList<QSqlRecord> Contexto::ler(const QString& sql, const QVariantList& valores) const
{
    return lerEm(origem, sql, valores);
}
QList<QSqlRecord> Contexto::lerDestino(const QString& sql, const QVariantList& valores) const
{
    return lerEm(destino, sql, valores);
}

void Contexto::executarOrigem(const QString& sql, const QVariantList& valores) const
{
    QSqlQuery q(origem);
    if (!q.prepare(sql)) throw Erro(q.lastError().text());
    for (const QVariant& v : valores) q.addBindValue(v);
    if (!q.exec()) throw Erro(q.lastError().text());
}

// A failed query is reported and then counts as absent, so a caller that gets false leaves the
// table out instead of stopping.
bool Contexto::existeOrigem(const QString& tabela) const
{
    QString motivo;
    const bool existe = tabelaFirebirdExiste(origem, tabela, &motivo);
    if (!motivo.isEmpty()) erro("Erro 35" + motivo);
    return existe;
}

bool Contexto::colunaExisteOrigem(const QString& tabela, const QString& coluna) const
{
    return !lerEm(
                origem,
                QStringLiteral("SELECT 1 FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = ? AND RDB$FIELD_NAME = ?"),
                {tabela, coluna})
                .isEmpty();
}

bool Contexto::existeDestino(const QString& tabela, const QString& id) const
{
    // The table name is joined into the SQL because identifiers cannot be bound, so it has to pass
    // this check first; the id is bound as a value.
    if (!identificadorValido(tabela)) throw Erro("Nome de tabela inválido: " + tabela);
    return !lerEm(destino, "SELECT 1 FROM \"" + tabela + "\" WHERE \"id\" = ?", {id}).isEmpty();
}

// Copies one row and tells whether it was inserted, was already there or failed. An Erro raised by
// mapear, such as a missing column, costs only this row. The optional depois runs only after a
// real insertion and outside the try block, so an Erro from it reaches the caller.
Desfecho Contexto::copiar(const Copia& c, const QString& id, const QString& rotulo,
                          const std::function<QVariantMap()>& mapear, bool comEmpresa,
                          const std::function<void()>& depois, const QString& idMostrado) const
{
    const auto falhar = [&](const QString& motivo) {
        const QString linha = c.prefixoErro + motivo;
        c.falhaNoResultado ? log(linha) : erro(linha);
        return Desfecho::Falhou;
    };
    const QString registro = c.tabela + "#" + (idMostrado.isEmpty() ? id : idMostrado) + " " + rotulo;
    // A legacy row whose id could not be written is not copied: a new id would duplicate it.
    if (id.isEmpty()) return falhar("registro " + c.tabela + " " + rotulo + " sem ID na origem");
    try {
        if (existeDestino(c.destino, id)) {
            log("AVISO: Registro " + registro + " já existe no destino.");
            return Desfecho::Existia;
        }
        QVariantMap campos = mapear();
        // Set after mapear, so the id, and the company when asked for, replace whatever the
        // mapping put under those keys.
        campos.insert(QStringLiteral("id"), id);
        if (comEmpresa) campos.insert(QStringLiteral("empresaid"), empresaDestinoId);
        QString motivo;
        const bool ok = c.carimbo ? !inserirLinha(destino, c.destino, campos, &motivo).isEmpty()
                                  : inserirLinhaSemCarimbo(destino, c.destino, campos, &motivo);
        if (!ok) throw Erro(motivo);
    } catch (const Erro& e) {
        return falhar(e.texto());
    }
    if (depois) depois();
    log("Registro " + registro + " inserido com sucesso!");
    return Desfecho::Inserida;
}

// Writes the settlement entry for an account that was already paid. Failures are reported and not
// thrown, so the account's own migration carries on. Both origemid and quitacaoid point to the
// account it settles.
void Contexto::registrarQuitacao(const QString& contaId, const QString& pessoaId, int operacao, double valor,
                                 const QVariant& emissao, const QVariant& vencimento) const
{
    log(QStringLiteral("Quitação iniciada"));
    // Derived from the account id instead of drawn at random, so a repeated run finds the entry
    // already there and does not settle the account twice.
    const QString id = gerarMD5("quitacao" + contaId, 1);
    bool existe = false;
    try {
        existe = existeDestino(QStringLiteral("lancamentos"), id);
    } catch (const Erro& e) {
        erro("Erro Registro de Quitação#" + contaId + " - " + e.texto());
        log(QStringLiteral("Quitação finalizada"));
        return;
    }
    if (existe) {
        log("AVISO: Já foi identificado um registro de quitação da conta #" + contaId);
    } else {
        const QVariant dia =
            vencimento.isNull() ? QVariant(QMetaType(QMetaType::QDate)) : QVariant(vencimento.toDateTime().date());
        const QVariantMap campos{
            {"id", id},
            {"empresaid", empresaDestinoId},
            {"operacao", operacao},
            {"categoria", QStringLiteral("QUITAÇÃO")},
            {"parcela", QStringLiteral("1")},
            {"documento", QStringLiteral("*")},
            {"emissao", emissao},
            {"vencimento", dia},
            {"valor", valor},
            {"comissao", 0},
            {"descricao",
             "Registro de quitação da importação feita do Bravacor 2.0 ou afins. Lancamento ID original: " + contaId},
            {"formadepagamento", QStringLiteral("QUITACAO")},
            {"pessoaid", pessoaId},
            {"funcionarioid", opcoes.usuarioId},
            {"origemid", contaId},
            {"quitacaoid", contaId},
            {"status", 1},
        };
        QString motivo;
        if (inserirLinha(destino, QStringLiteral("lancamentos"), campos, &motivo).isEmpty())
            erro("Erro Registro de Quitação#" + contaId + " - " + motivo);
        else
            log("Quitação no valor " + QString::number(valor, 'g', 15).replace('.', ',') + " para o lançamento #" +
                contaId + " registrado com sucesso!");
    }
    log(QStringLiteral("Quitação finalizada"));
}

// Tells a routine whether it can read a detail table. When it cannot, a warning is given and the
// routine may still migrate the main records, so an absent detail table need not end the run.
bool detalheExiste(const Contexto& c, const QString& principal, const QString& detalhe)
{
    if (c.existeOrigem(detalhe)) return true;
    c.erro("AVISO: A tabela " + detalhe + " não existe no banco de origem: seus registros não foram migrados; " +
           principal + " e as demais tabelas seguem.");
    return false;
}

} // namespace migracao

// The box names that kPares and passosTabelas pass to marcada are taken from this list, so
// renaming one means changing it in all three places.
const QStringList& tabelasMigracao()
{
    static const QStringList t = {"PRODUTOS",     "PRODUTOS_PRECOS", "CATEGORIAS",     "COMANDAS",    "CLIENTES",
                                  "CAIXA",        "RECEBER",         "PAGAR",          "FIADOS",      "FORNECEDORES",
                                  "FUNCIONARIOS", "LOCAIS_PRODUCAO", "ORDENS_SERVICO", "PATRIMONIOS", "ORCAMENTOS",
                                  "PEDIDOS",      "COMPRAS",         "ESTOQUE"};
    return t;
}

QString pastaOrigemMigracao()
{
    return lerINIString(kSecaoMigracao, kChavePasta, kArquivoConfigLocal, caminhoPrograma(QStringLiteral("Bravacor")));
}

void definirPastaOrigemMigracao(const QString& pasta)
{
    gravarINIString(kSecaoMigracao, kChavePasta, pasta, kArquivoConfigLocal);
}

ParametrosBanco parametrosOrigemMigracao(const QString& usuario, const QString& senha)
{
    const QDir pasta(pastaOrigemMigracao());
    ParametrosBanco p;
    p.host = QStringLiteral("127.0.0.1");
    p.usuario = usuario;
    p.senha = senha;
    // The default name stands if the folder has no match. The loop then replaces it with the
    // spelling found on disk, which matters on file systems that distinguish case; if several
    // names differ only in case, the last one listed wins.
    p.arquivo = pasta.filePath(kArquivoOrigem);
    // The older product wrote its file names in any case.
    for (const QString& n : pasta.entryList(QDir::Files))
        if (n.compare(kArquivoOrigem, Qt::CaseInsensitive) == 0) p.arquivo = pasta.filePath(n);
    const QString ini = pasta.filePath(kArquivoConfigLocal);
    // This port applies when the source folder has no settings file, and is also the default
    // passed when reading the file.
    p.porta = 3053;
    if (QFileInfo::exists(ini))
        p.porta = lerINIInteger(QStringLiteral("Banco_Dados"), QStringLiteral("Port"), ini, 3053);
    return p;
}

// The id is the MD5 of the upper-cased table name followed by the code: code 12 of produtos hashes
// "PRODUTOS12". The same row therefore gets the same id on each run, and equal codes in different
// tables get different ids. Only the first code column counts; if it is empty, or there is none, a
// new id is drawn.
QString gerarIdLegado(const QSqlRecord& linha, const QString& tabela)
{
    for (int i = 0; i < linha.count(); ++i) {
        if (!ehColunaCodigo(linha.fieldName(i))) continue;
        const QString codigo = textoCodigo(linha.value(i));
        if (codigo.isEmpty()) break;
        QString t = tabela;
        // Only the letters a to z are raised, so the hashed text does not depend on locale or on
        // Unicode case rules.
        for (QChar& ch : t)
            if (ch >= 'a' && ch <= 'z') ch = QChar(ch.unicode() - 32);
        return QString::fromLatin1(QCryptographicHash::hash((t + codigo).toUtf8(), QCryptographicHash::Md5).toHex());
    }
    return novoId();
}

// False has two meanings: the table is absent, or the query failed, in which case erro is filled.
// On success erro is left untouched, so the caller must pass an empty string to tell them apart.
// The name must match the stored case exactly.
bool tabelaFirebirdExiste(const QSqlDatabase& db, const QString& tabela, QString* erro)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = ?"));
    q.addBindValue(tabela);
    if (!q.exec()) {
        if (erro) *erro = q.lastError().text();
        return false;
    }
    return q.next();
}

bool migracaoEmAndamento() { return execucoesEmAndamento.load() > 0; }

// Returns Falhou with the reason in erro, Interrompida or Concluida. A stop request is honoured
// only between steps, so a running routine finishes first. Stopping undoes nothing: ids added to
// the source and rows already copied remain, and the next run skips them.
ResultadoMigracao executarMigracao(const OpcoesMigracao& opcoes, QString* erro)
{
    // Declared first and so destroyed last: the run still counts as in progress until both
    // connections are closed and removed, on every way out of the function.
    struct Marca
    {
        Marca() { ++execucoesEmAndamento; }
        ~Marca() { --execucoesEmAndamento; }
    } marca;
    static std::atomic<quint64> sequencia{0};
    // Qt identifies connections by name, and adding one under a name in use replaces the old one.
    // A fresh number per run keeps simultaneous runs apart.
    const QString sufixo = QString::number(++sequencia);
    // Declared before the context, so that they outlive its handles.
    Conexao destino(opcoes.destino, "migracaoDestino" + sufixo);
    Conexao origem(opcoes.origem, "migracaoOrigem" + sufixo);
    Contexto c(opcoes);
    c.log(agoraTexto() + " - Processo de migração iniciado...");
    const auto falhar = [&](const QString& motivo) {
        c.log("Erro ao Migrar Dados #281\r" + motivo);
        if (erro) *erro = motivo;
        return ResultadoMigracao::Falhou;
    };
    const auto interromper = [&]() {
        c.log(agoraTexto() + " - Migração interrompida pelo usuário.");
        return ResultadoMigracao::Interrompida;
    };
    const auto pedidoParar = [&]() { return opcoes.parar && opcoes.parar->load(); };

    const std::vector<Passo>& tabelas = passosTabelas();
    // The four fixed steps are backup, ids, company and association. With the 22 table steps the
    // total is 26: the first call reports 0 of 26, the last table 25, and the closing call 26.
    const int total = 4 + static_cast<int>(tabelas.size());
    int feitos = 0;
    const auto progresso = [&](const QString& passo) {
        if (opcoes.progresso) opcoes.progresso(passo, feitos, total);
        ++feitos;
    };
    try {
        QString motivo;
        c.destino = destino.abrir(&motivo);
        if (!c.destino.isOpen()) return falhar("Não foi possível abrir o banco de destino: " + motivo);
        c.origem = origem.abrir(&motivo);
        if (!c.origem.isOpen()) {
            c.log("Erro 290:" + motivo);
            return falhar("Não foi possível abrir o banco de origem " + opcoes.origem.arquivo + ": " + motivo);
        }
        progresso(QStringLiteral("Cópia de segurança do banco de origem"));
        c.log("Cópia de segurança do banco de origem gravada em: " + copiarOrigem(opcoes));
        if (pedidoParar()) return interromper();
        progresso(QStringLiteral("Criação das IDs"));
        criarIdsLegado(c);
        carregarEmpresaDestino(c);
        if (pedidoParar()) return interromper();
        progresso(QStringLiteral("Empresa"));
        zEMPRESA(c);
        if (pedidoParar()) return interromper();
        progresso(QStringLiteral("Associação das IDs"));
        c.log(agoraTexto() + " - Comeando a Associar as IDs");
        for (const Par& p : kPares)
            if (c.marcada(QLatin1String(p.caixa))) associarIdsLegado(c, p);
        c.log(agoraTexto() + " - Associação de IDs Finalizada");
        bool grupoInterrompido = false;
        for (const Passo& p : tabelas) {
            if (pedidoParar()) return interromper();
            // Reported before the marks are tested, so skipped steps still advance the count and
            // the bar reaches its total.
            progresso(p.nome);
            if (!c.marcada(p.caixa)) continue;
            if (!p.grupo) {
                p.rotina(c);
                continue;
            }
            if (grupoInterrompido) continue;
            try {
                p.rotina(c);
            } catch (const Erro& e) {
                // If Alunos throws, for example, Cursos, Matrículas, Mensalidades and Financeiro
                // are passed over, and the run resumes with Caixa. The failure goes to the log
                // only, and the run can still end as Concluida.
                c.log("Erro 225: " + e.texto());
                grupoInterrompido = true;
            }
        }
    } catch (const Erro& e) {
        return falhar(e.texto());
    }
    if (opcoes.progresso) opcoes.progresso(QStringLiteral("Concluída"), total, total);
    c.log(agoraTexto() + " - Processo de Migração Finalizado...");
    return ResultadoMigracao::Concluida;
}
