#pragma once
#include "sync/importacoes/funcaoNotaCompraXML.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

// The staging of a purchase invoice: every product line of the loaded NF-e becomes one row of
// "comprasitens" in the work file temp_xml.db beside the program, with its share of the
// invoice's extras and discount and its cost. The file holds the lines of one invoice only
// and is never synchronised; each load builds the table again, so whatever was linked or
// priced for an earlier load is gone.

inline const QString kArquivoStagingCompras = QStringLiteral("temp_xml.db");
inline const QString kTabelaStagingCompras = QStringLiteral("comprasitens");
// What an unlinked line shows as its register name.
inline const QString kItemSemVinculo = QStringLiteral("- SEM VÍNCULO ATUALMENTE - ");

// The staged columns, in table order, with their declared types.
struct ColunaStaging
{
    const char* nome;
    const char* tipo;
};
const QList<ColunaStaging>& colunasStagingCompras();

// One staged line: its columns by name. A column never written is empty (no value), which
// is not the same as 0: a line of an invoice without discount has no discount share.
struct LinhaCompra
{
    QVariantMap campos;

    QVariant valor(const QString& coluna) const { return campos.value(coluna); }
    double numero(const QString& coluna) const { return campos.value(coluna).toDouble(); }
    QString texto(const QString& coluna) const { return campos.value(coluna).toString(); }
    bool vazio(const QString& coluna) const;
    void definir(const QString& coluna, const QVariant& v) { campos.insert(coluna, v); }
};

// What the start page sets for the lines of a load.
struct OpcoesCarga
{
    QString despesasExtras = QStringLiteral("0"); // "Despesas Extras (R$)" as typed
    int tipo = 0;                                 // default item type of new items
    QString categoriaId;                          // default category of new items
    bool cadastrarTodos = false;                  // every line marked for creation
};

// The description as staged: a-z upper-cased (other letters keep their case), trimmed; two
// single quotes in a row become one double quote and any other single quote is dropped.
QString descricaoStaging(const QString& xProd);
// The extra expenses typed in the start page: a number in the regional format, 0 otherwise.
double despesasExtrasDigitadas(const QString& texto);

// The staged lines of the invoice, in document order (ids new).
QList<LinhaCompra> linhasDaNota(const NotaCompraXML& nota, const OpcoesCarga& opcoes);

// The work file's table. Each instance opens its own SQLite connection to the file (named
// after the instance), since the staging belongs to the window that loads it.
class StagingCompras
{
public:
    explicit StagingCompras(const QString& arquivo = {}); // empty: temp_xml.db beside the program
    ~StagingCompras();
    StagingCompras(const StagingCompras&) = delete;
    StagingCompras& operator=(const StagingCompras&) = delete;

    QSqlDatabase banco() const;
    // Drops and creates the table again (empties it when it cannot be dropped).
    bool recriar(QString* erro = nullptr);
    // Writes the lines, all or none.
    bool inserir(const QList<LinhaCompra>& linhas, QString* erro = nullptr);
    // The lines of the invoice with that key, by their order on the invoice.
    bool ler(const QString& chave, QList<LinhaCompra>* linhas, QString* erro = nullptr);
    // Stores every column of a line already staged.
    bool gravar(const LinhaCompra& linha, QString* erro = nullptr);
    // The same for several lines, all or none.
    bool gravarTodas(const QList<LinhaCompra>& linhas, QString* erro = nullptr);

private:
    QString m_conexao;
};
