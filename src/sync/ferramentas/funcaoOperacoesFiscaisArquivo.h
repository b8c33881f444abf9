#pragma once
#include "schema/tabelas/tabelasSchema.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QSqlDatabase>
#include <QSqlRecord>

// The fiscal operations and their CFOP rules carried between accounts as one JSON file:
// {"fiscaloperacoes": [...], "fiscalregrascfops": [...]}, each element the cloud document of
// one active row as the sync writes it. An import writes each document through the pull's row
// writer with the conflict rule, so it behaves like the arrival of those documents from the
// cloud (a newer local row stays and is queued for upload).

struct OperacoesFiscaisCarregadas
{
    QList<QSqlRecord> operacoes;
    QList<QSqlRecord> regras;
};

// The active rows of both tables, as an export writes them.
bool carregarOperacoesFiscais(const QSqlDatabase& db, OperacoesFiscaisCarregadas* carregadas, QString* erro = nullptr);

// The file object, logging "Operação #<id> <nome> exportada." and "Regra #<id> <cfop> exportada."
QJsonObject montarArquivoOperacoesFiscais(const OperacoesFiscaisCarregadas& carregadas, const EscritorLog& log);

struct ResultadoImportacaoOperacoes
{
    bool lido = false; // the file held the operations array
    int importadas = 0;
    int falhas = 0;    // elements that were broken or could not be written; the others stay written
};

// Reads the file text and writes its documents; every element is reported in the log, a broken
// one ("document" or "fields" missing, or refused by the row writer) with an "Erro" line, and
// the import goes on with the next.
ResultadoImportacaoOperacoes importarOperacoesFiscais(const QSqlDatabase& db, const QByteArray& texto, const EscritorLog& log);
