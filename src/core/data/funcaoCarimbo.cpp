#include "core/data/funcaoCarimbo.h"
#include "core/data/blocoInsercao.h"
#include "core/data/conexao/bancoConcorrente.h"
#include "core/data/conexao/funcaoExecutarSQL.h"
#include "core/data/funcaoTamanhoColunas.h"

#include "core/text/formato/funcaoDatas.h"
#include "core/text/codigos/funcaoUUID.h"
#include "core/data/conexao/uBanco.h"

#include <QHash>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace {
void definirErro(QString* erro, const QString& t)
{
    if (erro) *erro = t;
}

// Names checked, then every number against its column's range: a value the column cannot keep
// (1e17 in a price, NaN, a text that is no number) would be stored wrapped around, as 0, or
// refused by the server in its own words.
bool linhaValida(const QString& tabela, const QVariantMap& campos, QString* erro);

bool nomesValidos(const QString& tabela, const QVariantMap& campos, QString* erro)
{
    if (!identificadorValido(tabela)) {
        definirErro(erro, "Nome de tabela inválido: " + tabela);
        return false;
    }
    for (auto it = campos.cbegin(); it != campos.cend(); ++it)
        if (!identificadorValido(it.key())) {
            definirErro(erro, "Nome de coluna inválido: " + it.key());
            return false;
        }
    return true;
}

bool linhaValida(const QString& tabela, const QVariantMap& campos, QString* erro)
{
    if (!nomesValidos(tabela, campos, erro)) return false;
    if (const QString p = problemaValoresLinha(tabela, campos); !p.isEmpty()) {
        definirErro(erro, p);
        return false;
    }
    return true;
}

QString aspas(const QString& nome) { return '"' + nome + '"'; }
}

bool identificadorValido(const QString& nome)
{
    static const QRegularExpression re(QStringLiteral("^[a-z_][a-z0-9_]*$"));
    return re.match(nome).hasMatch();
}

QVariant valorDataHora(const QSqlDatabase& db, const QDateTime& quando)
{
    if (!quando.isValid()) return QVariant(QMetaType(QMetaType::QDateTime));
    if (ehFirebird(db)) return quando;
    return dataParaTextoSQL(quando);
}

void carimbarLinha(QVariantMap& campos, const QSqlDatabase& db)
{
    campos.insert(QStringLiteral("dataupdate"), valorDataHora(db, agoraUTC()));
    campos.insert(QStringLiteral("sincronizado"), 0);
}

bool inserirLinhaSemCarimbo(const QSqlDatabase& db, const QString& tabela, const QVariantMap& campos, QString* erro)
{
    if (!linhaValida(tabela, campos, erro)) return false;
    QStringList colunas, marcas;
    for (auto it = campos.cbegin(); it != campos.cend(); ++it) {
        colunas << aspas(it.key());
        marcas << QStringLiteral("?");
    }
    ConsultaPreparada q(db);
    return q.executar("INSERT INTO " + aspas(tabela) + " (" + colunas.join(", ") + ") VALUES (" + marcas.join(", ") + ")",
                       campos.values(), erro);
}

QString inserirLinha(const QSqlDatabase& db, const QString& tabela, QVariantMap campos, QString* erro)
{
    if (campos.value("id").toString().isEmpty()) campos.insert("id", novoId());
    carimbarLinha(campos, db);
    return inserirLinhaSemCarimbo(db, tabela, campos, erro) ? campos.value("id").toString() : QString();
}

namespace {
// The bytes each row of these columns takes in a block's parameters, declared with the
// columns' own types; 0 when a column's type is unknown or a blob (such rows go one by one).
int bytesLinhaBloco(const QString& tabela, const QStringList& colunas)
{
    int bytes = 0;
    for (const QString& c : colunas) {
        const QString tipo = tipoColuna(tabela, c);
        if (tipo.isEmpty() || tipo.startsWith(QLatin1String("blob"), Qt::CaseInsensitive)) return 0;
        bytes += bytesParametroBloco(tamanhoColuna(tabela, c));
    }
    return bytes;
}

// The text of a block of n rows of these columns, built once per thread: an order's lines are
// mostly the same few blocks.
const QString& textoBlocoMantido(const QString& tabela, const QStringList& colunas, qsizetype n)
{
    thread_local QHash<QStringList, QString> textos;
    const QStringList chave = QStringList(colunas) << tabela << QString::number(n);
    auto i = textos.find(chave);
    if (i == textos.end()) {
        if (textos.size() >= 64) textos.clear();
        i = textos.insert(chave, textoBlocoInsercao(tabela, colunas, {}, n));
    }
    return *i;
}

// Rows of the same columns, in blocks as large as the server takes.
bool inserirMesmasColunas(const QSqlDatabase& db, const QString& tabela, const QList<QVariantMap>& linhas, QString* erro)
{
    const QStringList colunas = linhas.first().keys();
    const int bytesLinha = ehFirebird(db) ? bytesLinhaBloco(tabela, colunas) : 0;
    qsizetype i = 0;
    while (bytesLinha > 0 && linhas.size() - i >= 2) {
        qsizetype n = qMin<qsizetype>(linhas.size() - i, kLimiteBlocoInsercao / bytesLinha);
        while (n >= 2 && textoBlocoMantido(tabela, colunas, n).size() > kLimiteBlocoInsercao) --n;
        if (n < 2) break;
        QVariantList valores;
        valores.reserve(n * colunas.size());
        for (qsizetype r = i; r < i + n; ++r) valores += linhas[r].values();
        ConsultaPreparada q(db);
        if (!q.executar(textoBlocoMantido(tabela, colunas, n), valores, erro)) return false;
        i += n;
    }
    for (; i < linhas.size(); ++i)
        if (!inserirLinhaSemCarimbo(db, tabela, linhas[i], erro)) return false;
    return true;
}
}

bool inserirLinhas(const QSqlDatabase& db, const QString& tabela, QList<QVariantMap> linhas, QString* erro)
{
    QList<QStringList> conjuntos;
    QHash<QStringList, QList<QVariantMap>> porColunas;
    for (QVariantMap& l : linhas) {
        if (l.value("id").toString().isEmpty()) l.insert("id", novoId());
        carimbarLinha(l, db);
        const QStringList colunas = l.keys();
        QList<QVariantMap>& grupo = porColunas[colunas];
        // The names once for each set of columns, every row's numbers.
        if (grupo.isEmpty()) {
            if (!nomesValidos(tabela, l, erro)) return false;
            conjuntos << colunas;
        }
        if (const QString p = problemaValoresLinha(tabela, l); !p.isEmpty()) {
            definirErro(erro, p);
            return false;
        }
        grupo << l;
    }
    for (const QStringList& c : conjuntos)
        if (!inserirMesmasColunas(db, tabela, porColunas.value(c), erro)) return false;
    return true;
}

namespace {
// Whether the update of one row by its id changed it. In the data layer's own transaction the
// row's id comes back with the statement's answer; asking the server afterwards how many rows
// it changed would be one more trip to it, on every order a phone sends.
QString retornoAlterada(const QSqlDatabase& db) { return emTransacaoNativa(db) ? QStringLiteral(" RETURNING \"id\"") : QString(); }

// The rows changed: 1 or 0 in that transaction, else as the driver counts them (-1 unknown).
int alteradas(const QSqlDatabase& db, ConsultaPreparada& q)
{
    if (emTransacaoNativa(db)) return q.next() && !q.value(0).isNull() ? 1 : 0;
    return q.numRowsAffected();
}
}

QString clausulaTravarLinhas(const QSqlDatabase& db) { return ehFirebird(db) ? QStringLiteral(" WITH LOCK") : QString(); }

bool atualizarLinha(const QSqlDatabase& db, const QString& tabela, const QString& id, QVariantMap campos, QString* erro)
{
    campos.remove("id");
    carimbarLinha(campos, db);
    if (!linhaValida(tabela, campos, erro)) return false;
    QStringList sets;
    for (auto it = campos.cbegin(); it != campos.cend(); ++it) sets << aspas(it.key()) + " = ?";
    ConsultaPreparada q(db);
    if (!q.executar("UPDATE " + aspas(tabela) + " SET " + sets.join(", ") + " WHERE \"id\" = ?" + retornoAlterada(db),
                     QVariantList(campos.values()) << id, erro))
        return false;
    if (alteradas(db, q) == 0) {
        definirErro(erro, "Registro não encontrado: " + id);
        return false;
    }
    return true;
}

int atualizarLinhaSe(const QSqlDatabase& db, const QString& tabela, const QString& id, QVariantMap campos,
                     const QVariantMap& condicoes, QString* erro)
{
    campos.remove("id");
    carimbarLinha(campos, db);
    if (!linhaValida(tabela, campos, erro) || !nomesValidos(tabela, condicoes, erro)) return -1;
    QStringList sets, onde;
    for (auto it = campos.cbegin(); it != campos.cend(); ++it) sets << aspas(it.key()) + " = ?";
    for (auto it = condicoes.cbegin(); it != condicoes.cend(); ++it)
        onde << (it.value().isNull() ? aspas(it.key()) + " IS NULL" : aspas(it.key()) + " = ?");
    QVariantList valores = campos.values();
    valores << id;
    for (auto it = condicoes.cbegin(); it != condicoes.cend(); ++it)
        if (!it.value().isNull()) valores << it.value();
    ConsultaPreparada q(db);
    if (!q.executar("UPDATE " + aspas(tabela) + " SET " + sets.join(", ") + " WHERE \"id\" = ?" +
                            (onde.isEmpty() ? QString() : " AND " + onde.join(" AND ")) + retornoAlterada(db),
                     valores, erro))
        return -1;
    return alteradas(db, q) > 0 ? 1 : 0;
}

bool gravarLinha(const QSqlDatabase& db, const QString& tabela, const QString& id, QVariantMap campos, QString* erro)
{
    if (!identificadorValido(tabela)) {
        definirErro(erro, "Nome de tabela inválido: " + tabela);
        return false;
    }
    ConsultaPreparada q(db);
    if (!q.executar("SELECT COUNT(*) FROM " + aspas(tabela) + " WHERE \"id\" = ?", {id}, erro)) return false;
    if (!q.next()) {
        definirErro(erro, QStringLiteral("Erro desconhecido no banco de dados."));
        return false;
    }
    const bool existe = q.value(0).toInt() > 0;
    q.finish();
    if (existe) return atualizarLinha(db, tabela, id, campos, erro);
    campos.insert("id", id);
    return !inserirLinha(db, tabela, campos, erro).isEmpty();
}
