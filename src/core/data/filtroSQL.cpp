/*
 * Collects conditions through chained calls and joins them with AND into a WHERE clause. Condition
 * texts and bound values sit in two lists filled together, since each placeholder takes its value
 * by position. The first bad column name is kept as the error and its condition left out; clausula
 * and montar do not look at that error, so valido() must be asked before the query is run.
 */
#include "core/data/filtroSQL.h"

#include "core/data/funcaoCarimbo.h"
#include "core/text/funcaoRemoverAcentos.h"
#include "core/data/conexao/uBanco.h"
#include "core/data/conexao/condicaoTexto.h"

namespace {
// Longest search text compared.
constexpr int kTamanhoBusca = 1000;
}

// Splits at the first dot, so "a.b.c" fails: "b.c" is no identifier. The column is quoted because
// Firebird turns unquoted names to upper case; the alias stays bare, to match one written unquoted
// in the select.
QString FiltroSQL::coluna(const QString& nome)
{
    const qsizetype ponto = nome.indexOf(u'.');
    if (ponto < 0) return identificadorValido(nome) ? '"' + nome + '"' : QString();
    const QString alias = nome.left(ponto);
    const QString col = nome.mid(ponto + 1);
    if (!identificadorValido(alias) || !identificadorValido(col)) return QString();
    return alias + ".\"" + col + '"';
}

QString FiltroSQL::checar(const QString& nome)
{
    const QString c = coluna(nome);
    if (c.isEmpty() && m_erro.isEmpty()) m_erro = "Nome de coluna inválido: " + nome;
    return c;
}

// The operator enters the text as it is, so it must be a literal, as in the six callers below. A
// NULL value matches no row with any of them, since SQL compares NULL as unknown.
FiltroSQL& FiltroSQL::comparar(const QString& nome, const char* operador, const QVariant& valor)
{
    const QString c = checar(nome);
    if (c.isEmpty()) return *this;
    m_condicoes << c + ' ' + QLatin1String(operador) + " ?";
    m_valores << valor;
    return *this;
}

FiltroSQL& FiltroSQL::igual(const QString& c, const QVariant& v) { return comparar(c, "=", v); }
FiltroSQL& FiltroSQL::diferente(const QString& c, const QVariant& v) { return comparar(c, "<>", v); }
FiltroSQL& FiltroSQL::maior(const QString& c, const QVariant& v) { return comparar(c, ">", v); }
FiltroSQL& FiltroSQL::maiorOuIgual(const QString& c, const QVariant& v) { return comparar(c, ">=", v); }
FiltroSQL& FiltroSQL::menor(const QString& c, const QVariant& v) { return comparar(c, "<", v); }
FiltroSQL& FiltroSQL::menorOuIgual(const QString& c, const QVariant& v) { return comparar(c, "<=", v); }

FiltroSQL& FiltroSQL::igualOuVazio(const QString& nome, const QVariant& valor)
{
    const QString c = checar(nome);
    if (c.isEmpty()) return *this;
    // The parentheses keep the OR from spreading over conditions joined later with AND. The column
    // appears three times but only one value is bound.
    m_condicoes << "(" + c + " = ? OR " + c + " = '' OR " + c + " IS NULL)";
    m_valores << valor;
    return *this;
}

FiltroSQL& FiltroSQL::diferenteOuNulo(const QString& nome, const QVariant& valor)
{
    const QString c = checar(nome);
    if (c.isEmpty()) return *this;
    // A plain <> is unknown for a NULL column and would leave the row out.
    m_condicoes << "(" + c + " <> ? OR " + c + " IS NULL)";
    m_valores << valor;
    return *this;
}

FiltroSQL& FiltroSQL::contem(const QStringList& colunas, const QString& texto) { return conter(colunas, texto, false); }

FiltroSQL& FiltroSQL::contemExato(const QStringList& colunas, const QString& texto) { return conter(colunas, texto, true); }

// In SQLite, instr counts from 1, so a result of 1 means the text stands at the start: "78" in
// "7891" gives 1, "89" gives 2.
FiltroSQL& FiltroSQL::comecaCom(const QString& nome, const QString& texto)
{
    const QString t = texto.trimmed().left(kTamanhoBusca);
    // A blank text leaves before the name is checked, so a bad column name shows only when there
    // is something to search.
    if (t.isEmpty()) return *this;
    const QString c = checar(nome);
    if (c.isEmpty()) return *this;
    // No pattern: the text is compared as a value, wildcards and all.
    m_condicoes << (m_dialeto == DialetoSQL::Firebird ? c + QStringLiteral(" STARTING WITH CAST(? AS VARCHAR(1000))")
                                                      : QStringLiteral("instr(") + c + QStringLiteral(", ?) = 1"));
    m_valores << t;
    return *this;
}

FiltroSQL& FiltroSQL::conter(const QStringList& colunas, const QString& texto, bool exato)
{
    const QString t = texto.trimmed().left(kTamanhoBusca);
    if (t.isEmpty() || colunas.isEmpty()) return *this;
    // All names are checked before any value is added: stopping halfway through the second loop
    // would leave values without their placeholders.
    QStringList citadas;
    for (const QString& nome : colunas) {
        const QString c = checar(nome);
        if (c.isEmpty()) return *this;
        citadas << c;
    }
    QStringList partes;
    for (const QString& c : citadas) {
        const CondicaoTexto condicao = exato ? condicaoContemExato(m_dialeto, c, t) : condicaoContem(m_dialeto, c, t);
        partes << condicao.sql;
        m_valores << condicao.valor;
    }
    m_condicoes << "(" + partes.join(QStringLiteral(" OR ")) + ")";
    return *this;
}

FiltroSQL& FiltroSQL::algum(const QList<FiltroSQL>& alternativas)
{
    // Gathered apart, so an invalid alternative met late leaves this filter's conditions and
    // values as they were. An alternative's text is already written in its own dialect, which must
    // be this filter's too. After status = 'A', the alternatives (tipo = 1 AND ativo = 2) and
    // (tipo = 3) give status = ? AND ((tipo = ? AND ativo = ?) OR (tipo = ?)), with the values
    // 'A', 1, 2, 3.
    QStringList partes;
    QVariantList valores;
    for (const FiltroSQL& a : alternativas) {
        if (!a.valido()) {
            if (m_erro.isEmpty()) m_erro = a.erro();
            return *this;
        }
        if (a.vazio()) continue;
        partes << "(" + a.m_condicoes.join(QStringLiteral(" AND ")) + ")";
        valores << a.m_valores;
    }
    if (partes.isEmpty()) return *this;
    m_condicoes << "(" + partes.join(QStringLiteral(" OR ")) + ")";
    m_valores << valores;
    return *this;
}

QString FiltroSQL::clausula() const
{
    if (m_condicoes.isEmpty()) return QString();
    return " WHERE " + m_condicoes.join(QStringLiteral(" AND "));
}

// Only the filter's values are returned: a placeholder in select or resto needs its value added by
// the caller at the matching position. resto must bring its own leading space.
ConsultaSQL FiltroSQL::montar(const QString& select, const QString& resto) const
{
    return {select + clausula() + resto, m_valores};
}
