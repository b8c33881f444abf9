/*
 * Reads and extends the child rows of one main row, and posts a main row together with its
 * dependent changes. Listing, counting and searching build their conditions in filtro, while
 * incluir writes the same key and fixed columns into a new row, so that what it adds is found by
 * the others. Table names are checked before those reads put them into SQL text; values travel
 * separately for binding.
 */
#include "core/records/conjuntoFilhos.h"

#include "core/data/funcaoCarimbo.h"
#include "core/data/conexao/funcaoExecutarSQL.h"
#include "core/data/conexao/uBanco.h"
#include "core/records/registroBuffer.h"
#include "core/text/codigos/funcaoUUID.h"

#include <QSqlQuery>

ConjuntoFilhos::ConjuntoFilhos(const QString& tabela, const QString& colunaChave, const QVariantMap& filtros)
    : m_tabela(tabela)
    , m_colunaChave(colunaChave)
    , m_filtros(filtros)
{
}

FiltroSQL ConjuntoFilhos::filtro(const QString& mestreId, const QString& alias) const
{
    // With alias "f" and filtros {"status": 1} the conditions fall on f.status and the prefixed
    // key column; contar and procurar pass no alias and get bare column names.
    const QString prefixo = alias.isEmpty() ? QString() : alias + QLatin1Char('.');
    FiltroSQL f;
    f.igual(prefixo + m_colunaChave, mestreId);
    for (auto it = m_filtros.cbegin(); it != m_filtros.cend(); ++it) f.igual(prefixo + it.key(), it.value());
    return f;
}

ConsultaSQL ConjuntoFilhos::consulta(const QString& mestreId, const QString& colunas, const QString& juncoes,
                                     const QString& ordem, const QString& alias, const FiltroSQL& condicoes) const
{
    FiltroSQL f = filtro(mestreId, alias);
    f.algum({condicoes});
    // A bad name gives a statement the database refuses, never one that reads other rows.
    if (!identificadorValido(m_tabela) || !identificadorValido(alias) || !f.valido())
        return {QStringLiteral("SELECT 1 FROM nenhuma_tabela"), {}};
    QString select = QStringLiteral("SELECT ") + alias + QStringLiteral(".*");
    if (!colunas.isEmpty()) select += QStringLiteral(", ") + colunas;
    select += QStringLiteral(" FROM \"") + m_tabela + QStringLiteral("\" ") + alias;
    if (!juncoes.isEmpty()) select += QLatin1Char(' ') + juncoes;
    // ordem is the bare column list, since ORDER BY is added here; juncoes must bring its own JOIN
    // keywords.
    return f.montar(select, ordem.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + ordem);
}

int ConjuntoFilhos::contar(const QSqlDatabase& db, const QString& mestreId, QString* erro) const
{
    const FiltroSQL f = filtro(mestreId, QString());
    if (!identificadorValido(m_tabela) || !f.valido()) {
        if (erro) *erro = QStringLiteral("Nome inválido em ") + m_tabela;
        return -1;
    }
    const ConsultaSQL c = f.montar(QStringLiteral("SELECT COUNT(*) FROM \"") + m_tabela + QLatin1Char('"'));
    QSqlQuery q(db);
    // An empty set answers 0, so -1 can only mean failure.
    if (!executarSQL(q, c.texto, c.valores, erro) || !q.next()) return -1;
    return q.value(0).toInt();
}

std::optional<QString> ConjuntoFilhos::procurar(const QSqlDatabase& db, const QString& mestreId, const QString& coluna,
                                                const QVariant& valor, QString* erro) const
{
    FiltroSQL f = filtro(mestreId, QString());
    f.igual(coluna, valor);
    if (!identificadorValido(m_tabela) || !f.valido()) {
        if (erro) *erro = QStringLiteral("Nome inválido em ") + m_tabela;
        return std::nullopt;
    }
    // The order makes the answer the lowest id when several rows hold the value.
    const ConsultaSQL c = f.montar(QStringLiteral("SELECT \"id\" FROM \"") + m_tabela + QLatin1Char('"'),
                                   QStringLiteral(" ORDER BY \"id\""));
    QSqlQuery q(db);
    if (!executarSQL(q, c.texto, c.valores, erro)) return std::nullopt;
    // No match is an empty text, not nullopt: incluir goes on to insert on the first and stops on
    // the second.
    return q.next() ? q.value(0).toString() : QString();
}

QString ConjuntoFilhos::incluir(const QSqlDatabase& db, const QString& mestreId, const QVariantMap& valores,
                                const QString& unico, bool* incluido, QString* erro) const
{
    if (incluido) *incluido = false;
    if (!unico.isEmpty()) {
        const std::optional<QString> existente = procurar(db, mestreId, unico, valores.value(unico), erro);
        if (!existente) return {};
        if (!existente->isEmpty()) return *existente;
    }
    QVariantMap campos = valores;
    // Inserted after the caller's valores so that they replace equal names there: a "status" of 0
    // in valores becomes 1 under filtros {"status": 1}, and the row cannot land outside the set.
    for (auto it = m_filtros.cbegin(); it != m_filtros.cend(); ++it) campos.insert(it.key(), it.value());
    campos.insert(m_colunaChave, mestreId);
    // An id supplied in valores is kept.
    if (!campos.contains(QStringLiteral("id"))) campos.insert(QStringLiteral("id"), novoId());
    const QString id = inserirLinha(db, m_tabela, campos, erro);
    if (incluido) *incluido = !id.isEmpty();
    return id;
}

bool gravarMestreComFilhos(const QSqlDatabase& db, RegistroBuffer& mestre,
                           const std::function<bool(QSqlDatabase&, QString*)>& passos, QString* erro, int tentativas)
{
    // The copy to go back to: a post that succeeded inside the transaction moved the buffer on
    // to values that the rollback takes away again (also before a run again).
    const RegistroBuffer antes = mestre;
    int corrida = 0;
    const bool ok = Transacao{.tentativas = tentativas}.executar(
        db,
        [&](QSqlDatabase& banco, QString* motivo) {
            // The first run uses the buffer as given. With tentativas 3, the second and third runs
            // would each restore it first.
            if (corrida++ > 0) mestre = antes;
            // The main row goes first, and its failure skips passos; an empty passos counts as
            // success.
            return mestre.gravar(banco, motivo) && (!passos || passos(banco, motivo));
        },
        erro);
    if (!ok) mestre = antes;
    return ok;
}
