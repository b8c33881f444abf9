#pragma once
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// The tables of the main database, written into the program: the create statements, the column
// completion, the index pass and the cloud sync all read this one list. A table or column name
// that varies at run time is taken only from here (ehTabelaSchema / ehColunaSchema), never from
// outside text.

// One column: its name and its type text as the add statement writes it
// (e.g. "varchar(32)NOT NULL PRIMARY KEY", "integer DEFAULT 9").
struct ColunaSchema
{
    QString nome;
    QString tipo;
};

struct TabelaSchema
{
    QString nome;
    // In the order of the column checks (it starts with "id").
    QList<ColunaSchema> colunas;
    // Positions in colunas, in the order of the create statement.
    QList<int> ordemCriacao;

    QList<ColunaSchema> colunasNaOrdemDeCriacao() const;
    const ColunaSchema* coluna(const QString& nome) const;
};

// An ascending, non-unique index. Single-column indexes are named idx_<table>_<column>.
struct IndiceSchema
{
    QString nome;
    QString tabela;
    QStringList colunas;
};

// The 43 tables in alphabetical order: the order of both passes.
const QList<TabelaSchema>& tabelasSchema();
// The table of that name, or nullptr.
const TabelaSchema* tabelaSchema(const QString& nome);
QStringList nomesTabelasSchema();
// The columns of a table in the order of the checks; empty for an unknown table.
QStringList colunasTabelaSchema(const QString& tabela);
bool ehTabelaSchema(const QString& nome);
bool ehColunaSchema(const QString& tabela, const QString& coluna);

// The indexes of the index pass, in the order it asks for them.
const QList<IndiceSchema>& indicesSchema();

// Where the passes and the sync tools write their progress lines (a memo, a list, nothing).
using EscritorLog = std::function<void(const QString&)>;

// Characters a text column keeps: N of "varchar(N)" or "char(N)"; 0 for other types and
// unknown names.
int tamanhoColunaSchema(const QString& tabela, const QString& coluna);
// Gives core this lookup (tamanhoColuna) and tipoColunaSchema (tipoColuna). It is done when the
// program loads; a test that replaced the lookups calls it to put them back.
void registrarTamanhoColunasSchema();
