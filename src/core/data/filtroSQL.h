#pragma once
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

// A query and its bound values: the text never carries a value, so whatever the user typed
// reaches the database as data.
struct ConsultaSQL
{
    QString texto;
    QVariantList valores;
};

// The two SQL dialects of the programs: the main database and the work files.
enum class DialetoSQL { Firebird, SQLite };

// The WHERE clause of a search, built from structured predicates. Column names are checked
// (a lower-case identifier, optionally after a table alias: "c.status") and double-quoted;
// every value is bound. A bad column name makes the filter invalid instead of reaching the SQL.
class FiltroSQL
{
public:
    explicit FiltroSQL(DialetoSQL dialeto = DialetoSQL::Firebird) : m_dialeto(dialeto) {}

    FiltroSQL& igual(const QString& coluna, const QVariant& valor);
    FiltroSQL& diferente(const QString& coluna, const QVariant& valor);
    FiltroSQL& maior(const QString& coluna, const QVariant& valor);
    FiltroSQL& maiorOuIgual(const QString& coluna, const QVariant& valor);
    FiltroSQL& menor(const QString& coluna, const QVariant& valor);
    FiltroSQL& menorOuIgual(const QString& coluna, const QVariant& valor);
    // The column equals the value, or is empty or NULL (register rows shared by every company).
    FiltroSQL& igualOuVazio(const QString& coluna, const QVariant& valor);
    // The column differs from the value or is NULL (a kind left blank is no kind to leave out).
    FiltroSQL& diferenteOuNulo(const QString& coluna, const QVariant& valor);
    // Any of the columns contains the text as typed: "%" and "_" are plain characters. A blank
    // text adds nothing. Case and accents are ignored on both sides, as a user types: "pao"
    // finds "PÃO" (see textoComparavel).
    FiltroSQL& contem(const QStringList& colunas, const QString& texto);
    // The same for columns that hold only digits or codes (documents, phones, ids): the text
    // is compared exactly as given, which spares the folding of every row's value.
    FiltroSQL& contemExato(const QStringList& colunas, const QString& texto);
    // The column starts with the text exactly as given (a code typed in part). A blank text
    // adds nothing.
    FiltroSQL& comecaCom(const QString& coluna, const QString& texto);

    // Any of the alternatives holds: each one's conditions joined with AND, the alternatives
    // with OR, their values bound in order. Alternatives without conditions are skipped (none
    // left adds nothing); an invalid one makes this filter invalid.
    FiltroSQL& algum(const QList<FiltroSQL>& alternativas);

    bool valido() const { return m_erro.isEmpty(); }
    QString erro() const { return m_erro; }
    bool vazio() const { return m_condicoes.isEmpty(); }

    // " WHERE a AND b", or an empty text without conditions.
    QString clausula() const;
    const QVariantList& valores() const { return m_valores; }
    // select + clausula + resto (for instance " ORDER BY ..."), with the values.
    ConsultaSQL montar(const QString& select, const QString& resto = QString()) const;

    // A checked, quoted column reference ("c.status" -> c."status"); empty when invalid.
    static QString coluna(const QString& nome);

private:
    FiltroSQL& comparar(const QString& coluna, const char* operador, const QVariant& valor);
    FiltroSQL& conter(const QStringList& colunas, const QString& texto, bool exato);
    QString checar(const QString& nome);

    DialetoSQL m_dialeto;
    QStringList m_condicoes;
    QVariantList m_valores;
    QString m_erro;
};
