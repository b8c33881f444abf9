#pragma once
#include "core/data/filtroSQL.h"
#include "core/reports/funcaoRelatorio.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// The paper documents of financial entries: payment booklets (one coupon per entry), the
// booklet with a PIX code on each coupon, promissory notes and trade duplicates. Each is an
// HTML template of the "relatorios" folder named after its model, whose data band repeats once
// per entry. Cancelled entries are never printed.
//
// The fields a template reads in its band:
//   the entry's own columns ({{valor}} and {{comissao}} as money, dates as dd/mm/yyyy);
//   {{valorporextenso}}: the amount in words of that entry;
//   {{pessoa_<column>}}: the entry's person with its address (logradouro, numero, bairro,
//   cep, municipio, uf ...); {{empresa_<column>}}: the entry's company with its address;
//   {{pix_codigo}} and {{pix_qrcode}} (the code as an image) on the PIX booklet.
// Outside the band the variables of the first entry are there too, with {{logo}}, the shop's
// logo.jpg when it exists.

enum class ModeloDocumento { Carne01, Carne02, Carne03, CarnePix, Promissoria, Duplicata };
// The model names in their list order ("Carne01" ... "Duplicata"); the template is the name
// with ".html".
QStringList nomesModelosDocumentos();
QString arquivoModeloDocumento(ModeloDocumento m);

// The entries to print: one entry, a series (the entries sharing an origemid) or any query of
// entries; cancelled ones are left out, the rest in order of due date.
ConsultaSQL consultaDocumentoLancamento(const QString& lancamentoId);
ConsultaSQL consultaDocumentoSerie(const QString& origemId);

// The rows of a document: the entries of the query with their persons and companies.
// False with the database's text in erro.
bool carregarLinhasDocumento(const ConsultaSQL& consulta, QList<QVariantMap>* linhas, QString* erro = nullptr);

// The rows as a report source, with the texts described above.
class FonteDocumentos final : public FonteRelatorio
{
public:
    explicit FonteDocumentos(QList<QVariantMap> linhas) : m_linhas(std::move(linhas)) {}
    int linhas() const override { return static_cast<int>(m_linhas.size()); }
    bool temCampo(const QString& campo) const override;
    QString texto(int linha, const QString& campo) const override;
    QVariant valor(int linha, const QString& campo) const override;
    const QList<QVariantMap>& dados() const { return m_linhas; }

private:
    QList<QVariantMap> m_linhas;
};

// The document ready to render; false with a message in Portuguese in erro when the template
// cannot be read.
bool montarDocumento(ModeloDocumento m, const QList<QVariantMap>& linhas, RelatorioPronto* r, QString* erro = nullptr);

// The receiver of the PIX codes, settings of the selected company.
struct DadosPixCarne
{
    QString chave, nome, cidade, uf, cep;
    // Every field is filled.
    bool completo() const;
};
DadosPixCarne carneCarregarDadosPix();
// Stores the five fields (names and places upper-cased, each cut to its box's size; the postal
// code whole). The key is stored as normalizarChavePix gives it; an invalid key, or 11 digits
// that may be a CPF or a phone, is not stored (the other four are) and erro says why.
bool carneSalvarDadosPix(const DadosPixCarne& d, QString* erro = nullptr);

// The PIX booklet: every row gets "pix_codigo", the static PIX code of its entry: the
// receiver's key, name, city and postal code, the entry's amount, the first five characters
// of the entry's id in upper case as transaction id and "Conta de " with the due date as
// additional information. The codes are also kept in the work table codigopix (id, codigo) of
// the SQLite work file arquivo in the program's folder, made anew at every print and never
// synchronised. False, with the reason in Portuguese in erro, when the receiver is incomplete,
// a code cannot be built or the work file cannot be written: then nothing is to be printed.
bool funcaoCarnePix(QList<QVariantMap>* linhas, const DadosPixCarne& d, QString* erro = nullptr,
                    const QString& arquivo = QStringLiteral("temp_pix.db"));
