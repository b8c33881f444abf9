/*
 * Turns the active fiscal operations and their rules into one JSON object, and writes such an
 * object back into a database. An export first loads both tables into memory and then builds the
 * object without touching the database. An import checks the file, takes the sync lock and hands
 * the elements one by one to the pull's row writer, operations before rules. There is no
 * transaction around the whole import here, so a later failure does not undo earlier rows.
 */
#include "sync/ferramentas/funcaoOperacoesFiscaisArquivo.h"

#include "schema/tabelas/dialetoSchema.h"
#include "sync/contextoSync.h"
#include "sync/funcaoSyncFormato.h"
#include "sync/funcaoSyncRecebe.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QMutexLocker>
#include <QSqlQuery>

namespace {
// These names serve both as table names and as keys of the file, so changing one would make files
// already exported unreadable.
const QString kOperacoes = QStringLiteral("fiscaloperacoes");
const QString kRegras = QStringLiteral("fiscalregrascfops");

// Rows are appended, so the caller has to start with an empty list.
bool carregar(const QSqlDatabase& db, const QString& tabela, QList<QSqlRecord>* linhas, QString* erro)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!executarSchema(q, "SELECT * FROM \"" + tabela + "\" WHERE \"status\" = ?", {1}, erro)) return false;
    while (q.next()) linhas->append(q.record());
    return true;
}

// Text of a field for the log lines. Cloud integers travel as text, so {"integerValue": "5102"}
// gives "5102"; a plain JSON number is accepted too, and a missing field gives "0".
QString texto(const QJsonObject& campos, const QString& nome)
{
    const QJsonObject m = campos.value(nome).toObject();
    if (m.contains("stringValue")) return m.value("stringValue").toString();
    const QJsonValue n = m.value("integerValue");
    return n.isString() ? n.toString() : QString::number(n.toInteger());
}
}

bool carregarOperacoesFiscais(const QSqlDatabase& db, OperacoesFiscaisCarregadas* c, QString* erro)
{
    *c = {};
    // A failed first read skips the second, so the lists are complete only when this returns true.
    return carregar(db, kOperacoes, &c->operacoes, erro) && carregar(db, kRegras, &c->regras, erro);
}

QJsonObject montarArquivoOperacoesFiscais(const OperacoesFiscaisCarregadas& c, const EscritorLog& log)
{
    auto escrever = [&](const QString& l) {
        if (log) log(l);
    };
    QJsonArray operacoes;
    for (const QSqlRecord& r : c.operacoes) {
        operacoes.append(SyncDbToFirebase(kOperacoes, r));
        escrever("Operação #" + r.value("id").toString() + " " + r.value("nome").toString() + " exportada.");
    }
    QJsonArray regras;
    for (const QSqlRecord& r : c.regras) {
        regras.append(SyncDbToFirebase(kRegras, r));
        escrever("Regra #" + r.value("id").toString() + " " + r.value("cfop").toString() + " exportada.");
    }
    return QJsonObject{{kOperacoes, operacoes}, {kRegras, regras}};
}

ResultadoImportacaoOperacoes importarOperacoesFiscais(const QSqlDatabase& db, const QByteArray& conteudo, const EscritorLog& log)
{
    auto escrever = [&](const QString& l) {
        if (log) log(l);
    };
    ResultadoImportacaoOperacoes res;
    QJsonParseError falha{};
    const QJsonDocument doc = QJsonDocument::fromJson(conteudo, &falha);
    // Both a syntax error and a root that is an array end here, before the lock is taken.
    if (!doc.isObject()) {
        escrever("Erro: o arquivo não é um objeto JSON (" + falha.errorString() + ").");
        return res;
    }
    const QJsonObject arquivo = doc.object();
    if (!arquivo.value(kOperacoes).isArray()) {
        escrever(QStringLiteral("Erro: o arquivo não tem a lista \"fiscaloperacoes\"."));
        return res;
    }
    res.lido = true;

    // The row writer is the pull's: the import must not interleave with a pull of this database.
    TravaSync trava(db);
    // Both tables add to the same two counters. The position in the log starts at 1 and counts
    // broken elements too, so it matches the place in the file.
    auto importar = [&](const QString& tabela, const QJsonArray& elementos) {
        escrever(QStringLiteral("O objeto será percorrido agora..."));
        int indice = 0;
        for (const QJsonValue& v : elementos) {
            ++indice;
            // toObject gives an empty object for a wrong type, so a break at either level ends in
            // the one check below.
            const QJsonValue campos = v.toObject().value("document").toObject().value("fields");
            if (!campos.isObject()) {
                ++res.falhas;
                escrever("Erro: o elemento " + QString::number(indice) + " de \"" + tabela
                         + "\" não tem um documento válido e foi ignorado.");
                continue;
            }
            const QJsonObject f = campos.toObject();
            // The manual sync passes 1 here for rows that came from this account's cloud; 0 leaves
            // an imported row marked as not yet synchronised.
            const bool ok = FirebaseToDb(db, tabela, f, 0);
            if (!ok) ++res.falhas;
            else ++res.importadas;
            if (tabela == kOperacoes) {
                escrever(ok ? "Operação #" + texto(f, "id") + " " + texto(f, "nome") + " foi importada com sucesso!"
                            : "Erro: a operação #" + texto(f, "id") + " " + texto(f, "nome") + " não pôde ser importada.");
            } else {
                escrever(ok ? "Regra #" + texto(f, "id") + " com CFOP " + texto(f, "cfop") + " e CSOSN " + texto(f, "csosn")
                                  + " foi importada com sucesso!"
                            : "Erro: a regra #" + texto(f, "id") + " com CFOP " + texto(f, "cfop") + " não pôde ser importada.");
            }
        }
    };
    importar(kOperacoes, arquivo.value(kOperacoes).toArray());
    // Checked only after the operations were written, so a file without rules still delivers them
    // and lido stays true.
    if (!arquivo.value(kRegras).isArray()) {
        escrever(QStringLiteral("Erro: o arquivo não tem a lista \"fiscalregrascfops\"; as operações acima foram importadas."));
        return res;
    }
    importar(kRegras, arquivo.value(kRegras).toArray());
    return res;
}
