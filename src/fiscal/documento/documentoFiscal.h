#pragma once
#include "fiscal/documento/documentoINI.h"
#include "fiscal/documento/numeracaoFiscal.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

#include <functional>

// The invoice of a sale (NF-e, model 55, or NFC-e, model 65) as one document INI in the fiscal
// emitter's format. Every value of it, every tax included, is worked out here from the sale as
// stored (its lines and totals as the sale routines left them, its entries), the fiscal
// operation, its CFOP rules, the ICMS rate rules and the issuer settings; the emitter only
// signs it. The writers run in the emitter's section order: infNFe, Emitente (with infRespTec
// and autXML01), Destinatario, Identificacao, Transportador, the lines with their tax sections
// and the tax writers (ICMS with ST and DIFAL, COFINS, PIS, IBS, CBS, IS), Total, the payments
// (pag001 ... and NFRef001) and DadosAdicionais.
//
// A writer that cannot do its part stops the document: nothing is written to disk, no number
// is taken, and the message says what to mend. Only a document whose every writer succeeded
// takes its number (numeracaoFiscal.h) and is written.

// What the writers share during one assembly; cleared at its start.
struct EstadoEmissao
{
    int interno = 1; // 1 inside the issuer's state, 0 outside, -1 abroad
    QString crt;     // "1" and "4": the Simples Nacional side
    QString ufEmitente, ufDestinatario, indIEDest;
    bool devolucao = false;
    QString infAdFisco, infCpl;
    double tributoFederalNacional = 0, tributoFederalImportado = 0, tributoEstadual = 0, tributoMunicipal = 0;
    double icmsBase = 0, icmsValor = 0, stBase = 0, stValor = 0, creditoSN = 0, difalValor = 0, fcpValor = 0;
    double aliquotaST = 0, percentualCreditoSN = 0;
    double pisSoma = 0, cofinsSoma = 0;
    double ibsValor = 0, ibsUFValor = 0, ibsMunValor = 0, ibsBase = 0, cbsValor = 0, cbsBase = 0;
    double totalNota = 0; // vNF: the sale's total and the ST charged to the buyer

    bool simplesNacional() const { return crt == QLatin1String("1") || crt == QLatin1String("4"); }
    // DIFAL goes to the destination state: a sale to another state (not abroad) to someone who
    // pays no ICMS.
    bool calculaDIFAL() const { return interno == 0 && !simplesNacional() && indIEDest == QLatin1String("9"); }
};

// The operator's answers the document needs; each has a default that takes what the dialog
// would preselect, so that a document can be built without windows.
struct DialogosDocumentoFiscal
{
    // The card brand of a card or voucher entry: a brand code ("01" ...). Default: the brand
    // the entry's detail names.
    std::function<QString(double valor, const QString& detalhe, const QString& lancamentoId)> escolherBandeira;
    // The key of the invoice a return of goods refers to; empty: none.
    std::function<QString()> chaveReferencia;
    // The additional data of an NF-e, seeded with the document's texts; false: cancelled.
    std::function<bool(QString& infAdFisco, QString& infCpl)> dadosAdicionais;
};

struct PedidoDocumentoFiscal
{
    QString comercioid;
    int modelo = 65;
    QDateTime emissao; // invalid: now (server-corrected clock), to the second
    DialogosDocumentoFiscal dialogos;
    std::function<void(const QString& linha)> registrar; // the emission's log lines
};

struct DocumentoFiscal
{
    DocumentoINI ini;
    EstadoEmissao estado;
    NumeroFiscal numero;
    QString caminho; // <working folder>/nfini/<comercioid>.ini
};

// <working folder>/nfini/<comercioid>.ini; empty for an id that cannot name a file.
QString caminhoDocumentoFiscal(const QString& comercioid);

// Builds the whole document, takes its number and records its attempt (in one transaction),
// and writes the file. An old file of the sale is removed first, so a failed assembly leaves
// none behind. False with the message for the operator.
bool montarDocumentoFiscal(QSqlDatabase db, const PedidoDocumentoFiscal& pedido, DocumentoFiscal* documento,
                           QString* erro = nullptr);

// The same without number or file: the document as the writers build it, with cNF and nNF
// empty. For checks and the benchmark.
bool montarDocumentoFiscalSemNumero(QSqlDatabase db, const PedidoDocumentoFiscal& pedido, DocumentoFiscal* documento,
                                    QString* erro = nullptr);

// The assembly's refusal of the sale's document as it stands, without number, file or
// questions (montarDocumentoFiscalSemNumero): empty when it would be assembled. What runs
// before a sale is finished for its invoice, so that nothing the assembly refuses is found
// only after the sale can no longer be mended.
QString recusaMontagemNotaFiscal(QSqlDatabase db, const QString& comercioid, int modelo);
// The same read inside the caller's transaction on db (the finish's, a driver transaction): the
// sale as that transaction holds it, what it wrote and has not committed included.
QString recusaMontagemNotaFiscalNaTransacao(QSqlDatabase& db, const QString& comercioid, int modelo);

// What the document of the sale charges (vNF), worked out as the assembly works it out, without
// number, file or questions: for an NF-e the sale's total and the ICMS withheld by substitution,
// which the buyer pays; for an NFC-e the sale's total. The sale's payments must reach it before
// an invoice takes its number. False with the reason (no operation on the sale yet, a line no
// rule covers ...).
bool totalNotaFiscal(QSqlDatabase db, const QString& comercioid, int modelo, double* total, QString* erro = nullptr);

// Prepares on this thread's main connection the statements an assembly reads with (each run
// once for a sale that does not exist: nothing is read or changed), reads the ICMS rate rules
// and looks up the issuer's municipality, so that the first invoice after the program starts
// costs what the later ones cost: preparing a statement costs the server far more than running
// it. The program calls it at start-up on the thread that issues. False with the reason when a
// read failed.
bool prepararMontagemDocumentoFiscal(QSqlDatabase db, QString* erro = nullptr);
// The server's plans of the assembly's reads of the sale, its rules, lines and payments, in
// that order (the check that they go by index); empty with erro when one cannot be prepared.
QStringList planosMontagemDocumentoFiscal(QString* erro = nullptr);

// Product code of a line: each digit of the id becomes two digits ("00" to "09"), each letter
// two digits from "11" (a) to "36" (z), other characters are dropped; "0" when nothing is left;
// at most maximo digits when maximo > 0.
QString fiscalFuncaoIdToNumero(const QString& texto, int maximo);

// The unit price a line carries in the document: the sale's unit price when quantity x that
// price comes within a cent of the line's value (0,347 kg at 19,90 for 6,91), else the value
// divided by the quantity, to the 10 decimals the layout allows, so that quantity x unit price
// gives the line's value (the tax authority refuses a line off by more than a cent). A
// price-label line keeps its weight and its total; the sale and the receipt keep the price
// they show. A line without quantity keeps the sale's unit price.
double valorUnitarioFiscal(double quantidade, double valorTotal, double valorUnitario);

// Payment type code (tPag) of a payment name, accents ignored and case counting; a PIX through
// an acquirer (CNPJ of 14 characters) is "17".
QString codigoPagamentoFiscal(const QString& formadepagamento, const QString& cnpjCredenciadora);
