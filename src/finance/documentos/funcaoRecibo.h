#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <optional>

// Payment receipts: the voucher of one entry (or of data typed by hand) as plain text for the
// receipt printer, and the company data that every printed document of finance heads with.

// A company's row with its address, for the letterhead of receipts and documents: nome,
// apelido, slogan, docfin, fone1, email and logradouro, numero, complemento, bairro, cep,
// municipio, uf of its address (origemtabela 'empresas'). Empty when there is no such company.
QVariantMap dadosEmpresaDocumento(const QString& empresaId);

// What an entry puts on its receipt: payment form, the person's name and document, the
// amount, the issue date and the description.
struct ReciboLancamento
{
    QString formaPagamento;
    QString nome;
    QString docfin;
    double valor = 0;
    QDate data;
    QString referente;
};
// The entry by id; nothing when there is none, with the database's text in erro on a failure.
std::optional<ReciboLancamento> carregarReciboLancamento(const QString& id, QString* erro = nullptr);

// The fields of the plain-text receipt.
struct DadosRecibo
{
    QVariantMap empresa; // dadosEmpresaDocumento
    QString cliente;
    QString linhaCPF;     // "CPF: ..." as it is printed
    QString formaPagamento;
    QString valorPago;    // "R$ 1.500,00"
    QString valorExtenso;
    QString referente;
    QString totalRestante; // printed only when set
    QString atendente;
    QString site;
    QString versao;
    QDateTime impressoEm;
};
// The receipt laid out for a printer of that many columns, lines ended by CR LF: the company's
// header centred, "RECIBO DE PAGAMENTO", the customer, payment, amount and its words, the
// reference, the attendant and the shop's farewell.
QString gerarTextoRecibo(int colunas, const DadosRecibo& d);
