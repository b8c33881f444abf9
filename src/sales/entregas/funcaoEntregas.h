#pragma once
#include "core/data/filtroSQL.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QVariantMap>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// Delivery management: the open sales to deliver, pick up or consume on the premises, with
// their delivery address, and the deliverer's reports over a period.

// Texts of entregastatus and entregatipo; other values are "Desconhecido".
QString textoStatusEntrega(int status);
QString textoTipoEntrega(int tipo);

// The open sales of the company (tab sales only with comComandas), undelivered and oldest
// first, each once with its delivery address: the document's own address row (the one the
// sale window writes, id = the sale) or else its first by id. Beside every column of the sale:
// "pedidoCodigo", "statusnome", "tiponome", "pessoanome", "entregadornome", "funcionarionome"
// and the address's "logradouro", "endereconumero", "complemento", "bairro", "cep",
// "municipio", "uf" and "link".
ConsultaSQL consultaEntregas(const QString& empresaId, bool comComandas);

// Sets the sale's delivery status (1 waiting, 2 in transit, 3 done), stamped; the sale itself
// stays open. False when the sale is gone or on a database error.
bool entregaDefinirStatus(const QSqlDatabase& db, const QString& comercioId, int status, QString* erro = nullptr);

// One sale of a deliverer's report.
struct VendaEntregador
{
    QString id;
    QString pessoanome;
    QString identificacao;
    double total = 0;
    double frete = 0;
    double pago = 0; // active entries of operacao 1 or 2
};

// The deliverer's sales of the company still open (status 0) and opened in the period (whole
// days), with what was paid on each. False on a database error.
bool lerPendentesEntregador(const QSqlDatabase& db, const QString& empresaId, const QString& entregadorId,
                            const QDate& inicio, const QDate& fim, QList<VendaEntregador>* vendas, QString* erro = nullptr);

// The text lines of the two reports, unwrapped.
QStringList textoEntregadorPendentes(const QString& entregador, const QList<VendaEntregador>& vendas,
                                     const QDateTime& agora);
QStringList textoEntregadorFretes(const QString& entregador, const QList<VendaEntregador>& vendas,
                                  const QDateTime& agora);

inline const QString kOrigemEntregadorPendentes = QStringLiteral("entregadorpendentes");
inline const QString kOrigemEntregadorFretes = QStringLiteral("entregadorfretes");
// Line width of a report's printer settings in config.ini (TamanhoColuna; 20 when missing).
int larguraRelatorioEntregador(const QString& origem);

// The deliverer reports of the sales search: when the deliverer still has open sales in the
// period, the warning and their list; otherwise the list of the given (concluded) sales with
// their freight, or the warning that there is none. The text goes to the plain-text print
// window (ganchosFinanceiro().imprimirTexto) wrapped to the origin's width. Answers the
// origin printed ("" when only a warning was shown).
QString relatorioEntregador(const QString& entregadorId, const QList<VendaEntregador>& vendas, const QDate& inicio,
                            const QDate& fim);

// The delivery note of a sale for the report template Entrega.html: its variables (the sale,
// its address, the derived texts and the company) and its rows, the active lines by inclusion
// then, after a heading row ("secao" "titulo"), the active entries by issue; each row holds
// "secao" ("item", "titulo", "pagamento"), "descricao" and "valor" as printed. False on a
// database error or a missing sale.
struct NotaEntrega
{
    QMap<QString, QString> variaveis;
    QList<QVariantMap> linhas;
    QString link; // the address's map link, for the QR code (empty: none)
};
bool prepararNotaEntrega(const QSqlDatabase& db, const QString& comercioId, NotaEntrega* nota, QString* erro = nullptr);
inline const QString kModeloEntrega = QStringLiteral("Entrega.html");
