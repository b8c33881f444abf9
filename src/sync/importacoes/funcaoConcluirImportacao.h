#pragma once
#include "sync/importacoes/funcaoComprasItens.h"
#include "sync/importacoes/funcaoNotaCompraXML.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// Concluding a purchase import: the staged lines, linked and priced, become register rows and
// a purchase document, all in one transaction of the main connection. A linked line updates
// its price (cost, optionally averaged with the stock on hand, and sale price) and its item; a
// line marked for creation gets a new item with one price and an initial count; the supplier
// is registered with its address when asked and absent; and the purchase ("comercios" of type
// purchase, open, totals 0) gets one line per staged line. Any failure writes nothing.
// Afterwards every price lacking a count at the property gets one, in a pass of its own.
// Finalising the purchase (stock entries, payments) is the
// sale window's work, which the caller opens on the document afterwards.

inline const QString kIdentificacaoCompraXML = QStringLiteral("XML-NFE");

struct OpcoesConclusao
{
    bool precoMedio = false;          // "Considerar o preço do estoque atual (preço médio)"
    bool cadastrarFornecedor = true;  // "Cadastrar Fornecedor..."
    int controlarEstoque = 1;         // of new items
    int controlarEntrega = 0;         // of new items
    QDate dataEntrada;                // "Data de Entrada:"; not valid: today
    QString cnpjFornecedor;           // the supplier tab's CNPJ; empty: the invoice's issuer
    // Asked before a second purchase of an invoice already imported; without it, refused.
    bool confirmarRepeticao = true;
};

struct ResultadoConclusao
{
    bool ok = false;
    bool cancelado = false; // the user declined a repeated import
    QString comercioId;
    QStringList log;    // the lines of the "Conclusão" memo
    QStringList avisos; // what did not stop the import (supplier, stock counts)
    QString erro;       // why nothing was written
    QString recusa;     // the right the user lacks for a line (also in erro), when that stopped it
};

// The open or finalised purchase already made from the invoice with that key; empty when none.
QString compraDaNota(const QSqlDatabase& db, const QString& chave, QString* erro = nullptr);

// Validates the lines, then writes everything; on success the lines carry the price of their
// new items (precoid, itemnome), for the caller to store in the staging.
ResultadoConclusao concluirImportacaoCompra(const NotaCompraXML& nota, QList<LinhaCompra>& linhas,
                                           const OpcoesConclusao& opcoes);

// The supplier's id, the same for every import of its invoices.
QString idFornecedorNota(const QString& cnpjCpf);
