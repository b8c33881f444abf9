/*
 * Names the SQLite work tables, writes their create statements and manages a private connection to
 * a work file. The name and the statement both come from one switch, so they can't drift apart. A
 * connection object fixes its connection name when built, registers it with Qt at the first
 * abrir() and unregisters it when destroyed. abrir() has to come before banco(), which only looks
 * the name up.
 */
#include "schema/tabelas/tabelasTrabalho.h"

#include "platform/pastaPrograma.h"

#include <QAtomicInt>
#include <QSqlError>

namespace {
struct Definicao
{
    const char* nome;
    const char* colunas;
};

// Both members point to string literals, so the returned copy can be kept freely. A value outside
// the enum gives two empty strings, not null pointers.
Definicao definicao(TabelaTrabalho t)
{
    switch (t) {
    case TabelaTrabalho::ItensVendaRapida:
        return {"tempcomerciositens",
                "\"id\" varchar(32) NOT NULL PRIMARY KEY, \"descricao\" varchar(2500), \"itemid\" varchar(32), "
                "\"precoid\" varchar(32), \"tipo\" integer, \"quantidade\" decimal(15,3), \"compraunitario\" decimal(15,2), "
                "\"vendaunitario\" decimal(15,2), \"compratotal\" decimal(15,2), \"vendatotal\" decimal(15,2), "
                "\"comissao\" decimal(15,3), \"entrega\" varchar(50), \"insumobaixa\" integer, \"totaletiqueta\" decimal(15,2)"};
    case TabelaTrabalho::ItensDivisaoDisponiveis:
        return {"itensdivisaodisponiveis",
                "\"id\" TEXT PRIMARY KEY, \"preconome\" TEXT, \"itemnome\" TEXT, \"compra\" REAL, \"venda\" REAL, "
                "\"comissao\" REAL, \"itemid\" TEXT, \"precoid\" TEXT, \"incluido\" INTEGER"};
    case TabelaTrabalho::ItensDivisao:
        return {"itensdivisao",
                "\"id\" TEXT PRIMARY KEY, \"ordem\" TEXT, \"quantidade\" REAL, \"compra\" REAL, \"venda\" REAL, "
                "\"comissao\" REAL, \"compratotal\" REAL, \"vendatotal\" REAL, \"precoid\" TEXT, \"descricao\" TEXT, "
                "\"agrupamento\" TEXT"};
    case TabelaTrabalho::InsumosPreco:
        return {"insumostemp", "\"id\" TEXT PRIMARY KEY, \"quantidade\" REAL, \"insumoid\" TEXT, \"insumonome\" TEXT"};
    case TabelaTrabalho::CodigosPix:
        return {"codigopix", "\"id\" varchar(32) NOT NULL PRIMARY KEY, \"codigo\" varchar(1000)"};
    }
    return {"", ""};
}
}

QString nomeTabelaTrabalho(TabelaTrabalho t) { return QString::fromLatin1(definicao(t).nome); }

QString comandoCriarTabelaTrabalho(TabelaTrabalho t)
{
    const Definicao d = definicao(t);
    // The two-argument arg fills both places in one pass, so a "%" sequence in the column text
    // would stay as it is. InsumosPreco starts as CREATE TABLE IF NOT EXISTS "insumostemp" ("id"
    // TEXT PRIMARY KEY, ...
    return QStringLiteral("CREATE TABLE IF NOT EXISTS \"%1\" (%2)").arg(QLatin1String(d.nome), QLatin1String(d.colunas));
}

namespace {
// Shared by every prefix: if the first object built has "vendarapida" it becomes "vendarapida_0",
// and the next one ends in "_1" whatever its prefix. Relaxed order is enough because only
// uniqueness matters.
QAtomicInt g_conexoesTrabalho;
}

ConexaoTrabalho::ConexaoTrabalho(const QString& prefixo, const QString& arquivo)
    : m_conexao(prefixo + QStringLiteral("_%1").arg(g_conexoesTrabalho.fetchAndAddRelaxed(1)))
    , m_arquivo(arquivo)
{
}

ConexaoTrabalho::~ConexaoTrabalho()
{
    if (QSqlDatabase::contains(m_conexao)) {
        // With false, a closed connection is not opened just to be closed. The handle is a
        // temporary that is gone before removeDatabase runs; copies taken from banco() and their
        // queries must be gone by then too.
        QSqlDatabase::database(m_conexao, false).close();
        QSqlDatabase::removeDatabase(m_conexao);
    }
}

QSqlDatabase ConexaoTrabalho::banco() const { return QSqlDatabase::database(m_conexao, false); }

bool ConexaoTrabalho::abrir(QString* erro)
{
    // After a failed open the name is already registered, so a second try reuses it; addDatabase
    // with the same name would replace the connection.
    QSqlDatabase db = QSqlDatabase::contains(m_conexao) ? banco() : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_conexao);
    if (db.isOpen()) return true;
    m_caminho = caminhoPrograma(m_arquivo); // the program's folder, whatever the current one
    db.setDatabaseName(m_caminho);
    if (db.open()) return true;
    if (erro) *erro = db.lastError().text();
    return false;
}
