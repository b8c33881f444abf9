#include "sync/funcaoSyncRecebe.h"

#include "core/cloud/httpCliente.h"
#include "core/data/blocoInsercao.h"
#include "core/data/funcaoCarimbo.h"
#include "core/data/funcaoSyncConverteTipos.h"
#include "core/data/conexao/uBanco.h"
#include "core/data/conexao/tiposColuna.h"
#include "core/erros.h"
#include "core/settings/funcaoConfigINI.h"
#include "core/text/formato/funcaoDatas.h"
#include "schema/tabelas/dialetoSchema.h"
#include "schema/tabelas/tabelasSchema.h"
#include "sync/estadoSync.h"
#include "sync/funcaoSyncFormato.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QLockFile>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimeZone>
#include <QUrl>

#include <cstdlib>
#include <future>
#include <limits>
#include <memory>
#include <optional>

namespace {
const QString kMarcaPadrao = QStringLiteral("2000-01-01T01:00:00.000Z");
const QString kMarcaEmpresas = QStringLiteral("2022-01-01T15:15:15.000Z");

QString aspas(const QString& n) { return '"' + n + '"'; }

QString secao(const ContextoSync& c) { return "sync" + c.uid; }
QString chave(const QString& tabela, bool nuvem)
{
    return (nuvem ? QStringLiteral("ultimonuvem_") : QStringLiteral("ultimosync_")) + tabela;
}

// The kinds of a table's columns, from a select that reads no row.
QHash<QString, QString> tiposColunas(const QSqlDatabase& db, const QString& tabela, QHash<QString, int>* metaTipos)
{
    QHash<QString, QString> tipos;
    QSqlQuery q(db);
    if (!q.exec("SELECT * FROM " + aspas(tabela) + " WHERE 1 = 0")) return tipos;
    const QSqlRecord r = q.record();
    for (int i = 0; i < r.count(); ++i) {
        tipos.insert(r.fieldName(i), SyncConverteTipos(r.field(i)));
        if (metaTipos) metaTipos->insert(r.fieldName(i), r.field(i).metaType().id());
    }
    return tipos;
}

struct ColunasTabela
{
    QStringList nomes; // in table order
    QHash<QString, QString> tipos;
    QHash<QString, int> metaTipos;
};

const ColunasTabela& colunasDe(const QSqlDatabase& db, const QString& tabela)
{
    // Per connection: a test plays two installations, each with its own connection.
    thread_local QHash<QString, ColunasTabela> cache;
    const QString k = db.connectionName() + '|' + db.databaseName() + '|' + tabela;
    auto it = cache.find(k);
    if (it != cache.end() && !it->nomes.isEmpty()) return *it;
    ColunasTabela c;
    c.tipos = tiposColunas(db, tabela, &c.metaTipos);
    QSqlQuery q(db);
    if (q.exec("SELECT * FROM " + aspas(tabela) + " WHERE 1 = 0")) c.nomes = camposDaConsulta(q);
    return *cache.insert(k, c);
}

QVariant valorParaBanco(const QSqlDatabase& db, const QVariant& v)
{
    if (v.isNull()) return v;
    if (v.metaType().id() == QMetaType::QDateTime) return valorDataHora(db, v.toDateTime());
    if (v.metaType().id() == QMetaType::QDate && !ehFirebird(db))
        return valorDataHora(db, QDateTime(v.toDate(), QTime(0, 0), Qt::UTC));
    return v;
}

bool cabeEm32Bits(const QVariant& v)
{
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    return ok && n >= std::numeric_limits<qint32>::min() && n <= std::numeric_limits<qint32>::max();
}
}

int paginaRecebimento(const ContextoSync& c)
{
    if (c.paginaRecebe > 0) return qMin(c.paginaRecebe, 1000);
    return c.urlConsulta.isEmpty() ? 1000 : 500;
}

QString limitarDataSync(const QString& texto)
{
    const QDateTime d = textoSQLParaData(texto);
    const QDateTime agora = agoraUTC();
    return d.isValid() && d > agora ? dataParaTextoISO(agora) : texto;
}

QString lerUltimoSync(const ContextoSync& c, const QString& tabela, bool nuvem)
{
    const QString t = lerINIString(secao(c), chave(tabela, nuvem), caminhoArquivoINI(c.arquivoSync), kMarcaPadrao).trimmed();
    return limitarDataSync(t.isEmpty() ? kMarcaPadrao : t);
}

bool gravarUltimoSync(const ContextoSync& c, const QString& tabela, const QString& texto, bool nuvem)
{
    try {
        const QString novo = limitarDataSync(texto);
        TravaSyncIni trava(c);
        if (!trava.ok()) return false;
        const QString atual = lerINIString(secao(c), chave(tabela, nuvem), caminhoArquivoINI(c.arquivoSync), QString()).trimmed();
        if (!atual.isEmpty()) {
            try {
                if (textoSQLParaData(atual) >= textoSQLParaData(novo)) return true;
            } catch (const std::exception&) {
                // A damaged value is replaced.
            }
        }
        return gravarINIString(secao(c), chave(tabela, nuvem), novo, c.arquivoSync);
    } catch (const std::exception& e) {
        logSync(QString::fromStdString(e.what()), "erro_gravarUltimoSync", "\\");
        return false;
    }
}

bool recuarUltimoSync(const ContextoSync& c, const QString& tabela, const QString& texto)
{
    try {
        const QString novo = limitarDataSync(texto);
        TravaSyncIni trava(c);
        if (!trava.ok()) return false;
        // Both marks: a document written into the store on that day or later has a store time
        // of that day or later too.
        for (const bool nuvem : {false, true}) {
            const QString atual = lerUltimoSync(c, tabela, nuvem);
            try {
                if (textoSQLParaData(atual) <= textoSQLParaData(novo)) continue;
            } catch (const std::exception&) {
                // A damaged value is replaced.
            }
            if (!gravarINIString(secao(c), chave(tabela, nuvem), novo, c.arquivoSync)) return false;
        }
        return true;
    } catch (const std::exception& e) {
        logSync(QString::fromStdString(e.what()), "erro_recuarUltimoSync", "\\");
        return false;
    }
}

QString syncMontarConsulta(const QString& tabela, const QString& desde, int pagina, const QString& cursorData,
                           const QString& cursorNome, const QString& campoData, const QStringList& projecao)
{
    const QJsonObject filtro{{"fieldFilter", QJsonObject{{"field", QJsonObject{{"fieldPath", campoData}}},
                                                       {"op", "GREATER_THAN"},
                                                       {"value", QJsonObject{{"timestampValue", desde}}}}}};
    return syncConsultaPaginada(tabela, filtro, pagina, cursorData, cursorNome, campoData, projecao);
}

QString syncConsultaPaginada(const QString& tabela, const QJsonObject& filtro, int pagina, const QString& cursorData,
                             const QString& cursorNome, const QString& campoData, const QStringList& projecao)
{
    auto campo = [](const QString& nome) { return QJsonObject{{"fieldPath", nome}}; };
    QJsonObject consulta{
        {"from", QJsonArray{QJsonObject{{"collectionId", tabela}}}},
        {"where", filtro},
        {"orderBy", QJsonArray{QJsonObject{{"field", campo(campoData)}, {"direction", "ASCENDING"}},
                               QJsonObject{{"field", campo("__name__")}, {"direction", "ASCENDING"}}}},
        {"limit", pagina},
    };
    if (!projecao.isEmpty()) {
        QJsonArray campos;
        for (const QString& c : projecao) campos.append(campo(c));
        consulta.insert("select", QJsonObject{{"fields", campos}});
    }
    if (!cursorData.isEmpty())
        consulta.insert("startAt", QJsonObject{{"values", QJsonArray{QJsonObject{{"timestampValue", cursorData}},
                                                                      QJsonObject{{"referenceValue", cursorNome}}}},
                                               {"before", false}});
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"structuredQuery", consulta}}).toJson(QJsonDocument::Compact));
}

std::optional<QJsonArray> syncExecutarConsulta(const ContextoSync& c, const QString& tabela, const QString& consulta,
                                               QString* motivo)
{
    const QString token = c.token ? c.token() : QString();
    if (token.isEmpty()) {
        logSync(QStringLiteral("Erro 98 Sync Recebe: Token Firebase não definido!"), "erros", "\\");
        if (motivo) *motivo = QStringLiteral("sem login na nuvem");
        return std::nullopt;
    }
    HttpCliente h;
    h.definirTempoLimite(c.tempoConexaoMs, c.tempoLeituraMs);
    h.definirPrazoTotal(c.tempoLeituraMs);
    h.definirCancelamento(c.cancelado);
    h.definirLimiteResposta(64 * 1024 * 1024);
    // The maker's query function when one is set; otherwise the store's own run-query under the
    // account's document, which takes the same body and gives the same answer.
    const QString url = c.urlConsulta.isEmpty()
        ? c.urlDocumentos + "v1/projects/" + QString::fromLatin1(QUrl::toPercentEncoding(c.projeto))
            + "/databases/(default)/documents/dados/" + QString::fromLatin1(QUrl::toPercentEncoding(c.localId)) + ":runQuery"
        : c.urlConsulta + "sincronizacao_api/firestoreRunQuery";
    const RespostaHttp r = h.post(url, consulta.toUtf8(), "application/json", {{"Authorization", "Bearer " + token.toUtf8()}});
    if (motivo && !r.sucesso()) *motivo = motivoFalhaNuvem(r);
    if (!r.respondeu()) {
        logSync("Erro 262 Sync Recebe - Falha na requisição HTTP: " + r.erro + "\r\nURL: " + url + "\r\nTabela: " + tabela,
                tabela, "recebe_erro_rede");
        return std::nullopt;
    }
    if (!r.sucesso()) {
        logSync(QStringLiteral("Erro HTTP Sync Recebe - Status Code: %1\r\nURL: %2\r\nResponse: %3\r\nTabela: %4")
                    .arg(r.status)
                    .arg(url, trechoCorpoHttp(r.corpo, 2000), tabela),
                tabela, "recebe_erro_http");
        return std::nullopt;
    }
    if (r.corpo.trimmed().isEmpty()) {
        logSync("Erro 278 Sync Recebe - Resposta HTTP vazia. Tabela: " + tabela, tabela, "recebe_resposta_vazia");
        if (motivo) *motivo = QStringLiteral("resposta vazia da nuvem");
        return std::nullopt;
    }
    const QJsonDocument doc = QJsonDocument::fromJson(r.corpo);
    if (!doc.isArray()) {
        logSync("Erro 278 Sync Recebe - Resposta não é uma lista. Tabela: " + tabela + "\r\nResponse: "
                    + trechoCorpoHttp(r.corpo, 2000),
                tabela, "recebe_tipo_incorreto");
        if (motivo) *motivo = "resposta da nuvem não é uma lista: " + trechoCorpoHttp(r.corpo, 160);
        return std::nullopt;
    }
    return doc.array();
}

bool apagarMarcasSync(const ContextoSync& c)
{
    TravaSyncIni trava(c);
    if (!trava.ok()) return false;
    return apagarINISecao(secao(c), c.arquivoSync);
}

namespace {
// Rows new to the local database go several to a statement: an EXECUTE BLOCK that inserts
// kLinhasPorBloco of them costs the server one statement's work and the client one round trip,
// where one insert each costs that many. Firebird 3 keeps a statement's text and its
// parameters within 64 KB each, so a text parameter is declared only as long as the longest
// value of its block needs (a power of two, at most the column's size: a note of 2,500
// characters alone takes 10,000 bytes in UTF-8); the others take their column's own type. A
// block that fails (a row another station inserted meanwhile, a value its column refuses) is
// undone whole by the server, and its rows go one by one through gravarLinha, so each
// document ends as it would alone.
constexpr int kLinhasPorBloco = 32;
constexpr int kBlocosMantidos = 8;

// The statements of one page of the pull, prepared once for all its documents (a prepare costs
// a round trip to the server). Only inside one transaction: a Firebird statement kept past it
// would go on reading its old snapshot.
struct EscritaPagina
{
    explicit EscritaPagina(const QSqlDatabase& banco)
        : db(banco)
    {
    }
    QSqlDatabase db;
    QHash<QString, std::shared_ptr<QSqlQuery>> consultas;
    QString ultimoErro; // the database's text of the last statement that failed
    int linhasPorBloco = kLinhasPorBloco; // new rows a statement inserts (fewer after the server refused)
    QHash<QStringList, QList<int>> tamanhosBloco; // per column set: its blocks' text sizes (see inserirNovas)
    QStringList blocos;                           // the block statements kept, the oldest first
    // The local dataupdate and sincronizado of the page's ids, read in a few statements (lido:
    // this was done).
    bool lido = false;
    QHash<QString, std::pair<QVariant, bool>> locais;
    // How far the store's clock runs ahead of this installation's (0 within
    // kToleranciaRelogioMs): the local rows' stamps are on this clock, the documents' on the
    // store's.
    qint64 desvioMs = 0;

    void lerLocais(const QString& tabela, const QStringList& ids)
    {
        constexpr int kPorComando = 250;
        locais.clear();
        for (qsizetype i = 0; i < ids.size(); i += kPorComando) {
            const QStringList parte = ids.mid(i, kPorComando);
            QSqlQuery q(db);
            q.setForwardOnly(true);
            QStringList marcas;
            for (qsizetype k = 0; k < parte.size(); ++k) marcas << "?";
            if (!q.prepare("SELECT \"id\", \"dataupdate\", \"sincronizado\" FROM " + aspas(tabela) + " WHERE \"id\" IN ("
                           + marcas.join(", ") + ")"))
                return;
            for (int k = 0; k < parte.size(); ++k) q.bindValue(k, parte[k]);
            if (!q.exec()) return; // each document then reads its own row
            while (q.next()) locais.insert(q.value(0).toString(), {q.value(1), q.value(2).toInt() == 1});
        }
        lido = true;
    }

    QSqlQuery* preparada(const QString& sql)
    {
        auto& q = consultas[sql];
        if (!q) {
            q = std::make_shared<QSqlQuery>(db);
            if (!q->prepare(sql)) {
                logSync(q->lastError().text(), "erro_FirebaseToDB", "\\");
                consultas.remove(sql);
                return nullptr;
            }
        }
        return q.get();
    }
};

// One received document as the conflict rule writes it: the row's id, the columns the document
// brings (in table order, without id and sincronizado) and their values, whether the local row
// is there, and the document's edit time.
struct LinhaDocumento
{
    QString id;
    QStringList nomes;
    QVariantList valores;
    bool existe = false;
    QDateTime remoto;
};

enum class Decisao { Falhou, Feito, Gravar };

// The conflict rule for one document up to its write: Feito when nothing more is to be written
// (the row is current, or later and now marked for upload), Gravar with linha filled.
Decisao decidirDocumento(EscritaPagina& p, const QString& tabela, const QJsonObject& campos, LinhaDocumento* linha)
{
    if (!ehTabelaSchema(tabela)) return Decisao::Falhou;
    const QSqlDatabase& db = p.db;
    const QString id = campos.value("id").toObject().value("stringValue").toString();
    if (id.isEmpty()) {
        logSync("Erro 31 - ID não encontrado. JSON: " + QString::fromUtf8(QJsonDocument(campos).toJson(QJsonDocument::Compact)),
                tabela, "erro-id-nao-informada");
        return Decisao::Falhou;
    }
    const ColunasTabela& col = colunasDe(db, tabela);
    if (col.nomes.isEmpty()) return Decisao::Falhou;

    bool existe = false;
    bool localEnviado = false; // the local row is in sync: the store has it, or a later copy
    QDateTime local;
    if (p.lido) {
        const auto it = p.locais.constFind(id);
        existe = it != p.locais.constEnd();
        if (existe) {
            local = dataUTC(it->first.toDateTime());
            localEnviado = it->second;
        }
    } else {
        QSqlQuery* q = p.preparada("SELECT \"dataupdate\", \"sincronizado\" FROM " + aspas(tabela) + " WHERE \"id\" = ?");
        if (!q) return Decisao::Falhou;
        q->bindValue(0, id);
        if (!q->exec()) {
            p.ultimoErro = q->lastError().text();
            logSync(p.ultimoErro, "erro_FirebaseToDB", "\\");
            return Decisao::Falhou;
        }
        existe = q->next();
        if (existe) {
            local = dataUTC(q->value(0).toDateTime());
            localEnviado = q->value(1).toInt() == 1;
        }
        q->finish();
    }
    const QDateTime editada = dataupdateDocumento(campos);
    QDateTime remoto = dataupdateEfetivaDocumento(campos);
    if (!remoto.isValid()) remoto = agoraUTC();
    // Compared and kept on this installation's clock, as its own edits are stamped.
    else remoto = remoto.addMSecs(-p.desvioMs);
    if (existe && local.isValid()) {
        // On a clock that runs off, the document's time is moved by the offset read from this
        // page, which is only as exact as the time the page took to arrive: the same copy read
        // again lands a little earlier or later. A row in sync that far from it is that copy:
        // it keeps its stamp and stays in sync, never sent back with a moved one.
        if (localEnviado && p.desvioMs != 0 && local > remoto && remoto.msecsTo(local) <= kToleranciaRelogioMs) remoto = local;
        // Equal stamps: the copy the store received last wins everywhere. The store keeps its
        // last write, so a row in sync takes the store's copy, and a row not sent yet keeps its
        // own, which the store will receive later still.
        if (local == remoto && !localEnviado) return Decisao::Feito;
        if (local > remoto) {
            QSqlQuery* u = p.preparada("UPDATE " + aspas(tabela) + " SET \"sincronizado\" = 0 WHERE \"id\" = ?");
            if (!u) return Decisao::Falhou;
            u->bindValue(0, id);
            if (!u->exec()) {
                p.ultimoErro = u->lastError().text();
                logSync(p.ultimoErro, "erro_FirebaseToDB", "\\");
                return Decisao::Falhou;
            }
            logSync(tabela + '-' + id, "datalocalmaisrecente", "\\");
            return Decisao::Feito;
        }
    }

    linha->id = id;
    linha->existe = existe;
    linha->remoto = remoto;
    for (const QString& coluna : col.nomes) {
        if (coluna == QLatin1String("sincronizado") || coluna == QLatin1String("id")) continue;
        if (!campos.contains(coluna) || !ehColunaSchema(tabela, coluna)) continue;
        const QJsonValue membro = campos.value(coluna);
        if (!membro.isObject()) {
            logSync("Aviso FirebaseToDb: Campo " + coluna + " não é um JSONObject válido. Tabela: " + tabela, tabela,
                    "erro_campo_invalido");
            continue;
        }
        const ValorRecebido v = SyncLerValor(col.tipos.value(coluna), coluna, membro.toObject());
        if (!v.gravar) continue;
        const int meta = col.metaTipos.value(coluna);
        // A value the column cannot hold skips that column only.
        if ((meta == QMetaType::Int || meta == QMetaType::Short) && !v.valor.isNull() && !cabeEm32Bits(v.valor)) continue;
        linha->nomes << coluna;
        // An edit stamped later than its arrival at the store is kept with its arrival.
        linha->valores << (coluna == QLatin1String("dataupdate") && editada.isValid() && remoto != editada ? valorDataHora(db, remoto)
                                                                                                         : valorParaBanco(db, v.valor));
    }
    return Decisao::Gravar;
}

// The row of one document in a statement of its own: an update of the local row unless that
// was edited since it was read (then it is later, or as late and not sent, and stays), or an
// insert.
bool gravarLinha(EscritaPagina& p, const QString& tabela, const LinhaDocumento& l, int sinc)
{
    QSqlQuery* w = nullptr;
    if (l.existe) {
        QStringList sets;
        for (const QString& n : l.nomes) sets << aspas(n) + " = ?";
        sets << "\"sincronizado\" = ?";
        w = p.preparada("UPDATE " + aspas(tabela) + " SET " + sets.join(", ")
                        + " WHERE \"id\" = ? AND (\"dataupdate\" IS NULL OR \"dataupdate\" < ? OR (\"dataupdate\" = ? AND \"sincronizado\" = 1))");
        if (!w) return false;
        int i = 0;
        for (const QVariant& v : l.valores) w->bindValue(i++, v);
        w->bindValue(i++, sinc);
        w->bindValue(i++, l.id);
        w->bindValue(i++, valorDataHora(p.db, l.remoto));
        w->bindValue(i++, valorDataHora(p.db, l.remoto));
    } else {
        QStringList cols{aspas("id")}, marcas{"?"};
        for (const QString& n : l.nomes) {
            cols << aspas(n);
            marcas << "?";
        }
        cols << aspas("sincronizado");
        marcas << "?";
        w = p.preparada("INSERT INTO " + aspas(tabela) + " (" + cols.join(", ") + ") VALUES (" + marcas.join(", ") + ")");
        if (!w) return false;
        int i = 0;
        w->bindValue(i++, l.id);
        for (const QVariant& v : l.valores) w->bindValue(i++, v);
        w->bindValue(i++, sinc);
    }
    if (!w->exec()) {
        p.ultimoErro = w->lastError().text();
        logSync(p.ultimoErro, "erro_FirebaseToDB", "\\");
        return false;
    }
    logSync(l.nomes.join("\r\n"), tabela + '@' + l.id, "recebe_salvos");
    return true;
}

bool escreverDocumento(EscritaPagina& p, const QString& tabela, const QJsonObject& campos, int sinc)
{
    LinhaDocumento l;
    switch (decidirDocumento(p, tabela, campos, &l)) {
    case Decisao::Falhou: return false;
    case Decisao::Feito: return true;
    case Decisao::Gravar: break;
    }
    return gravarLinha(p, tabela, l, sinc);
}

int tamanhoDeclarado(int maior, int tamanhoColuna)
{
    int n = 8;
    while (n < maior) n *= 2;
    return qMin(n, tamanhoColuna);
}

// A row's value of column c: 0 the id, then the columns of its set.
QVariant valorNaLinha(const LinhaDocumento& l, qsizetype c) { return c == 0 ? QVariant(l.id) : l.valores[c - 1]; }

// The new rows indices of linhas, all of one column set, in blocks; what is left over, and the
// rows of a block that failed, one by one. Each row's outcome into ok.
void inserirNovas(EscritaPagina& p, const QString& tabela, const std::vector<LinhaDocumento>& linhas,
                  const QList<qsizetype>& indices, int sinc, QList<bool>* ok)
{
    const QStringList colunas = QStringList{QStringLiteral("id")} + linhas[size_t(indices.first())].nomes;
    const ColunasTabela& col = colunasDe(p.db, tabela);
    QList<int> tamanhos; // the column's characters when it is text, else 0
    for (const QString& c : colunas)
        tamanhos << (col.tipos.value(c) == QLatin1String("varchar") ? tamanhoColunaSchema(tabela, c) : 0);
    const auto sozinha = [&](qsizetype i) { (*ok)[indices[i]] = gravarLinha(p, tabela, linhas[size_t(indices[i])], sinc); };

    // The sizes of every text column, the bytes of a row declared with them, for n rows.
    const auto medir = [&](const QList<int>& maiores, QList<int>* declarados) {
        qsizetype bytes = 0;
        for (qsizetype c = 0; c < colunas.size(); ++c) {
            (*declarados)[c] = tamanhos[c] > 0 ? tamanhoDeclarado(maiores[c], tamanhos[c]) : 0;
            bytes += bytesParametroBloco((*declarados)[c]);
        }
        return bytes;
    };
    // The sizes the blocks of this column set were declared with, which only grow: a new size
    // is a new statement to prepare, so blocks keep the larger one while their rows still fit.
    QList<int>& usados = p.tamanhosBloco[colunas];
    if (usados.isEmpty()) usados = QList<int>(colunas.size(), 0);
    qsizetype i = 0;
    while (p.linhasPorBloco >= 2 && indices.size() - i >= p.linhasPorBloco) {
        qsizetype n = p.linhasPorBloco;
        QList<int> maiores(colunas.size(), 0), declarados(colunas.size(), 0), juntos(colunas.size(), 0);
        for (qsizetype c = 0; c < colunas.size(); ++c) {
            if (tamanhos[c] <= 0) continue;
            for (qsizetype k = i; k < i + n; ++k) {
                const QVariant v = valorNaLinha(linhas[size_t(indices[k])], c);
                if (!v.isNull()) maiores[c] = qMax(maiores[c], int(v.toString().size()));
            }
            juntos[c] = qMax(maiores[c], usados[c]);
        }
        qsizetype bytesLinha = medir(juntos, &declarados);
        if (n * bytesLinha <= kLimiteBlocoInsercao) {
            usados = declarados;
        } else { // long values: sizes of this block's own, and fewer rows when they need it
            bytesLinha = medir(maiores, &declarados);
            n = qMin(n, kLimiteBlocoInsercao / bytesLinha);
        }
        QString sql = n >= 2 ? textoBlocoInsercao(tabela, colunas, declarados, n, {QStringLiteral("sincronizado")}) : QString();
        if (sql.size() > kLimiteBlocoInsercao) {
            n = n * kLimiteBlocoInsercao / sql.size();
            sql = n >= 2 ? textoBlocoInsercao(tabela, colunas, declarados, n, {QStringLiteral("sincronizado")}) : QString();
        }
        if (sql.isEmpty()) { // this row alone
            sozinha(i++);
            continue;
        }
        const bool nova = !p.consultas.contains(sql);
        QSqlQuery* q = p.preparada(sql);
        if (!q) { // more than the server takes in one statement: these rows alone, smaller blocks from now on
            if (n == p.linhasPorBloco) p.linhasPorBloco = int(n / 2);
            while (n-- > 0) sozinha(i++);
            continue;
        }
        if (nova) {
            // A block statement holds many parameters' buffers here and its compiled inserts on
            // the server: only the latest few are kept.
            p.blocos << sql;
            if (p.blocos.size() > kBlocosMantidos) p.consultas.remove(p.blocos.takeFirst());
        }
        int k = 0;
        q->bindValue(k++, sinc);
        for (qsizetype r = i; r < i + n; ++r)
            for (qsizetype c = 0; c < colunas.size(); ++c) q->bindValue(k++, valorNaLinha(linhas[size_t(indices[r])], c));
        if (q->exec()) {
            for (qsizetype r = i; r < i + n; ++r) {
                const LinhaDocumento& l = linhas[size_t(indices[r])];
                logSync(l.nomes.join("\r\n"), tabela + '@' + l.id, "recebe_salvos");
            }
        } else {
            for (qsizetype r = i; r < i + n; ++r) sozinha(r);
        }
        i += n;
    }
    while (i < indices.size()) sozinha(i++);
}

// The documents of one page by the conflict rule (a null entry is left alone), each one's
// outcome as escreverDocumento would give it; the rows new to the local database in blocks.
QList<bool> escreverDocumentos(EscritaPagina& p, const QString& tabela, const QList<const QJsonObject*>& documentos, int sinc)
{
    QList<bool> ok(documentos.size(), true);
    std::vector<LinhaDocumento> linhas(size_t(documentos.size()));
    QHash<QStringList, QList<qsizetype>> novas; // by column set, in the page's order
    QList<QStringList> conjuntos;
    for (qsizetype i = 0; i < documentos.size(); ++i) {
        if (!documentos[i]) continue;
        LinhaDocumento& l = linhas[size_t(i)];
        switch (decidirDocumento(p, tabela, *documentos[i], &l)) {
        case Decisao::Falhou: ok[i] = false; break;
        case Decisao::Feito: break;
        case Decisao::Gravar:
            if (l.existe) {
                ok[i] = gravarLinha(p, tabela, l, sinc);
            } else {
                auto& grupo = novas[l.nomes];
                if (grupo.isEmpty()) conjuntos << l.nomes;
                grupo << i;
            }
            break;
        }
    }
    for (const QStringList& c : conjuntos) inserirNovas(p, tabela, linhas, novas.value(c), sinc, &ok);
    return ok;
}
}

bool FirebaseToDb(const QSqlDatabase& db, const QString& tabela, const QJsonObject& campos, int sinc, QString* erro)
{
    EscritaPagina p(db);
    const bool ok = escreverDocumento(p, tabela, campos, sinc);
    if (!ok && erro) *erro = p.ultimoErro;
    return ok;
}

namespace {
// One way of selecting a table's changed documents, with its own watermark.
using Resposta = std::pair<std::optional<QJsonArray>, QString>; // a page, or the reason it failed

struct Passe
{
    QString campo;        // the time field selected and ordered by
    bool nuvem = false;   // the store's time of the write (else the edit's dataupdate)
    qint64 janelaMs = 0;  // how far behind the watermark the query starts
    // The pages already asked for, in order (the last one short, or failed); none: asked here.
    std::shared_future<std::vector<Resposta>> paginas;
};

// How far the store's clock ran ahead of this installation's when it answered the page (its
// readTime); 0 within kToleranciaRelogioMs or without a time to read.
qint64 desvioRelogioNuvem(const ContextoSync& c, const QJsonArray& elementos)
{
    for (const QJsonValue& e : elementos) {
        const QDateTime lida = instanteNuvem(e.toObject().value(QStringLiteral("readTime")).toString());
        if (!lida.isValid()) continue;
        const qint64 desvio = agoraSync(c).msecsTo(lida);
        return std::abs(desvio) > kToleranciaRelogioMs ? desvio : 0;
    }
    return 0;
}

// The documents of one pass's query: the fields of the pass by the edit's time (the two times).
QStringList projecaoDoPasse(const Passe& p)
{
    return p.nuvem ? QStringList() : QStringList{QStringLiteral("dataupdate"), kCampoDataNuvem};
}

// Where the pass starts; empty with the reason when the watermark cannot be read.
QString filtroDoPasse(const ContextoSync& c, const QString& tabela, const Passe& passe, QString* motivo)
{
    QString marca;
    try {
        marca = tabela == QLatin1String("empresas") ? kMarcaEmpresas : lerUltimoSync(c, tabela, passe.nuvem);
        return dataParaTextoISO(textoSQLParaData(marca).addMSecs(-passe.janelaMs));
    } catch (const std::exception& e) {
        logSync("Erro syncReceberTodasTabelas na tabela " + tabela + ": " + QString::fromStdString(e.what()), "sync",
                "recebe_todas_erro");
        *motivo = "marca de sync.ini ilegível: " + marca;
        return {};
    }
}

// A copy of the context for another thread: no connection, the token already taken.
ContextoSync contextoPedido(const ContextoSync& c)
{
    ContextoSync pedido = c;
    pedido.db = QSqlDatabase();
    pedido.aoConfirmarLote = {};
    pedido.token = [t = c.token ? c.token() : QString()] { return t; };
    return pedido;
}

// The cursor after a page: its last document's time field and name.
void cursorDaPagina(const QJsonArray& elementos, const QString& campo, QString* data, QString* nome)
{
    for (const QJsonValue& e : elementos) {
        const QJsonObject doc = e.toObject().value("document").toObject();
        if (doc.isEmpty()) continue;
        *data = doc.value("fields").toObject().value(campo).toObject().value("timestampValue").toString();
        *nome = doc.value("name").toString();
    }
}

// Every page of a pass's query, one after the other (run beside the other pass).
std::vector<Resposta> listarPaginas(const ContextoSync& pedido, const QString& tabela, const QString& filtro, const Passe& passe)
{
    std::vector<Resposta> paginas;
    const int pagina = paginaRecebimento(pedido);
    QString data, nome;
    for (;;) {
        QString motivo;
        auto r = syncExecutarConsulta(pedido, tabela, syncMontarConsulta(tabela, filtro, pagina, data, nome, passe.campo, projecaoDoPasse(passe)),
                                      &motivo);
        const bool seguir = r && r->size() >= pagina;
        if (r) cursorDaPagina(*r, passe.campo, &data, &nome);
        paginas.push_back({std::move(r), motivo});
        if (!seguir || data.isEmpty()) return paginas;
    }
}

// The store's time of the write: a microsecond text; read to the millisecond.
QDateTime lerInstante(const QString& texto) { return instanteNuvem(texto); }

QString nomeFalhas(const QString& tabela, bool nuvem) { return "falha_" + chave(tabela, nuvem); }

// The documents of these names, whole, from the store (a batch get under the account).
std::optional<QHash<QString, QJsonObject>> buscarDocumentos(const ContextoSync& c, const QString& tabela, const QStringList& nomes,
                                                           QString* motivo)
{
    QHash<QString, QJsonObject> r;
    if (nomes.isEmpty()) return r;
    const QString token = c.token ? c.token() : QString();
    if (token.isEmpty()) {
        *motivo = QStringLiteral("sem login na nuvem");
        return std::nullopt;
    }
    HttpCliente h;
    h.definirTempoLimite(c.tempoConexaoMs, c.tempoLeituraMs);
    h.definirPrazoTotal(c.tempoLeituraMs);
    h.definirCancelamento(c.cancelado);
    h.definirLimiteResposta(64 * 1024 * 1024);
    const QString url = c.urlDocumentos + "v1/projects/" + QString::fromLatin1(QUrl::toPercentEncoding(c.projeto))
        + "/databases/(default)/documents:batchGet";
    QJsonArray lista;
    for (const QString& n : nomes) lista.append(n);
    const RespostaHttp resp = h.post(url, QJsonDocument(QJsonObject{{"documents", lista}}).toJson(QJsonDocument::Compact),
                                     "application/json", {{"Authorization", "Bearer " + token.toUtf8()}});
    if (!resp.sucesso()) {
        *motivo = motivoFalhaNuvem(resp);
        logSync(*motivo, tabela, "recebe_erro_http");
        return std::nullopt;
    }
    const QJsonDocument doc = QJsonDocument::fromJson(resp.corpo);
    if (!doc.isArray()) {
        *motivo = "resposta da nuvem não é uma lista: " + trechoCorpoHttp(resp.corpo, 160);
        return std::nullopt;
    }
    for (const QJsonValue& e : doc.array()) {
        const QJsonObject achado = e.toObject().value("found").toObject();
        if (!achado.isEmpty()) r.insert(achado.value("name").toString(), achado.value("fields").toObject());
    }
    return r;
}

struct ResultadoPasse
{
    int tratados = 0;
    QString motivo;           // empty: the pass went through
    bool soDocumentos = false; // it went through, but some documents could not be written
};

ResultadoPasse receberPasse(const ContextoSync& c, const QString& tabela, const Passe& passe)
{
    ResultadoPasse res;
    const QString filtro = filtroDoPasse(c, tabela, passe, &res.motivo);
    if (filtro.isEmpty()) return res;
    const QString prefixo = "projects/" + c.projeto + "/databases/(default)/documents/dados/" + c.localId + '/' + tabela + '/';
    // The pass by the edit's time is for the documents no push of ours wrote (an older version,
    // the shop's web app and the payment relays writing in the cloud): it reads only the two
    // times of each document, and fetches whole the few that lack the store's time.
    QString cursorData, cursorNome;
    // The watermark stops before the first document not handled; a document that keeps failing
    // is passed over after kTentativasDocumento pulls, so it cannot hold the table for good.
    struct Falha
    {
        QString nome;
        QString marcaAntes; // the watermark just before it
    };
    QList<Falha> falhas;
    QString ultimaBoa, ultima;
    const int pagina = paginaRecebimento(c);
    // The next page is asked for while this one is written: its cursor is this page's last
    // document, known before any row is written. The token is taken here, on this thread.
    const auto pedirPagina = [&](const QString& data, const QString& nome) {
        const QString consulta = syncMontarConsulta(tabela, filtro, pagina, data, nome, passe.campo, projecaoDoPasse(passe));
        return std::async(std::launch::async, [pedido = contextoPedido(c), tabela, consulta] {
            QString motivo;
            auto r = syncExecutarConsulta(pedido, tabela, consulta, &motivo);
            return Resposta{std::move(r), motivo};
        });
    };
    std::future<Resposta> proxima;
    size_t indicePagina = 0;
    std::optional<qint64> desvio; // read from the pass's first page
    if (passe.paginas.valid()) {
        if (passe.paginas.get().empty()) return res;
    } else {
        proxima = pedirPagina(cursorData, cursorNome);
    }
    const auto tomarPagina = [&]() -> Resposta {
        if (passe.paginas.valid()) return passe.paginas.get()[indicePagina++];
        return proxima.get();
    };
    // Several pages go into one transaction: its commit costs less than the pages' own. The
    // pages are read as they come, so a transaction is not run again: a batch that fails to
    // commit ends the pass with the watermark where the last good batch left it.
    QSqlDatabase db = c.db;
    bool ultimaTransacao = false; // the pass ends with this batch
    bool sairDepois = false;      // and returns at once, without the failed documents' count
    while (!ultimaTransacao) {
        QString erroBanco;
        const bool gravou = Transacao{.tentativas = 1}.executar(db, [&](QSqlDatabase&, QString*) {
            EscritaPagina escrita(c.db);
            int naTransacao = 0;
            for (;;) {
                const Resposta resposta = tomarPagina();
                if (!resposta.first) {
                    res.motivo = resposta.second.isEmpty() ? QStringLiteral("consulta à nuvem falhou") : resposta.second;
                    ultimaTransacao = sairDepois = true;
                    return true;
                }
                const QJsonArray& elementos = *resposta.first;
                if (!desvio) desvio = desvioRelogioNuvem(c, elementos);
                escrita.desvioMs = *desvio;
                // (name, time field text, fields to write; empty when the pass leaves it to the other)
                struct Documento
                {
                    QString nome, quando;
                    QJsonObject campos;
                    bool escrever = true;
                };
                QList<Documento> docs;
                QStringList faltam;
                for (const QJsonValue& e : elementos) {
                    const QJsonObject doc = e.toObject().value("document").toObject();
                    if (doc.isEmpty()) continue;
                    Documento d;
                    d.nome = doc.value("name").toString();
                    d.campos = doc.value("fields").toObject();
                    d.quando = d.campos.value(passe.campo).toObject().value("timestampValue").toString();
                    if (!passe.nuvem) {
                        d.escrever = !d.campos.contains(kCampoDataNuvem);
                        // Only documents of this account's table are fetched by name.
                        if (d.escrever && d.nome.startsWith(prefixo)) faltam << d.nome;
                        else if (d.escrever) d.escrever = false;
                    }
                    docs << d;
                }
                if (!docs.isEmpty()) {
                    cursorData = docs.last().quando;
                    cursorNome = docs.last().nome;
                }
                const bool cheia = elementos.size() >= pagina && !docs.isEmpty()
                    && (!passe.paginas.valid() || indicePagina < passe.paginas.get().size());
                if (cheia && !passe.paginas.valid()) proxima = pedirPagina(cursorData, cursorNome);
                if (!faltam.isEmpty()) {
                    QString motivo;
                    const auto inteiros = buscarDocumentos(c, tabela, faltam, &motivo);
                    if (!inteiros) {
                        if (proxima.valid()) proxima.wait();
                        res.motivo = motivo;
                        ultimaTransacao = sairDepois = true;
                        return true;
                    }
                    for (Documento& d : docs)
                        if (d.escrever) d.campos = inteiros->value(d.nome);
                }
                QStringList ids;
                for (const Documento& d : docs) {
                    const QString id = d.campos.value("id").toObject().value("stringValue").toString();
                    if (d.escrever && !id.isEmpty()) ids << id;
                }
                escrita.lerLocais(tabela, ids);
                // A document deleted between the query and the fetch has nothing to write.
                QList<const QJsonObject*> aEscrever;
                for (const Documento& d : docs) aEscrever << (d.escrever && !d.campos.isEmpty() ? &d.campos : nullptr);
                const QList<bool> escritos = escreverDocumentos(escrita, tabela, aEscrever, 1);
                for (qsizetype i = 0; i < docs.size(); ++i) {
                    const Documento& d = docs[i];
                    const QDateTime quando = passe.nuvem ? lerInstante(d.quando) : dataupdateDocumento(d.campos);
                    const bool ok = escritos[i];
                    if (!ok) {
                        logSync("Aviso SyncRecebe: Falha ao salvar documento no DB. Tabela: " + tabela, tabela, "recebe_falha_salvar");
                        falhas << Falha{d.nome, ultimaBoa};
                    } else if (d.escrever && !d.campos.isEmpty()) {
                        ++res.tratados;
                    }
                    if (quando.isValid()) {
                        ultima = dataParaTextoISO(quando);
                        if (ok && falhas.isEmpty()) ultimaBoa = ultima;
                    }
                }
                naTransacao += int(docs.size());
                if (!docs.isEmpty())
                    logSync(QStringLiteral("Recebendo %1 documento(s) da tabela: %2").arg(docs.size()).arg(tabela), tabela, "recebe_dados");
                if (!cheia) ultimaTransacao = true;
                if (!cheia || naTransacao >= kDocumentosPorTransacao) return true;
            }
        }, &erroBanco);
        if (!gravou) {
            logSync(erroBanco, "erro_FirebaseToDB", "\\");
            res.motivo = "banco local: " + erroBanco;
            if (proxima.valid()) proxima.wait();
            return res;
        }
        // Committed: the watermark moves over what was written.
        if (!ultimaBoa.isEmpty()) gravarUltimoSync(c, tabela, ultimaBoa, passe.nuvem);
        if (sairDepois) return res;
    }

    // The count of pulls that met the same first failed document.
    const QString chaveFalhas = nomeFalhas(tabela, passe.nuvem);
    const QString guardada = lerINIString(secao(c), chaveFalhas, caminhoArquivoINI(c.arquivoSync), QString());
    if (falhas.isEmpty()) {
        if (!guardada.isEmpty()) gravarINIString(secao(c), chaveFalhas, QString(), c.arquivoSync);
        return res;
    }
    const int sep = guardada.lastIndexOf('|');
    int vezes = (sep > 0 && guardada.left(sep) == falhas.first().nome) ? guardada.mid(sep + 1).toInt() + 1 : 1;
    if (vezes >= kTentativasDocumento) {
        logSync(QStringLiteral("Documento %1 não pôde ser gravado em %2 recebimentos e foi deixado de lado.")
                    .arg(falhas.first().nome)
                    .arg(vezes),
                tabela, "recebe_falha_salvar");
        falhas.removeFirst();
        const QString ate = falhas.isEmpty() ? ultima : falhas.first().marcaAntes;
        if (!ate.isEmpty()) gravarUltimoSync(c, tabela, ate, passe.nuvem);
        vezes = 1;
    }
    gravarINIString(secao(c), chaveFalhas, falhas.isEmpty() ? QString() : falhas.first().nome + '|' + QString::number(vezes),
                    c.arquivoSync);
    if (!falhas.isEmpty()) {
        res.motivo = QStringLiteral("%1 documento(s) não puderam ser gravados no banco local").arg(falhas.size());
        res.soDocumentos = true;
    }
    return res;
}
}

int SyncRecebe(const ContextoSync& c, const QString& tabela)
{
    const bool empresas = tabela == QLatin1String("empresas");
    if (!ehTabelaSchema(tabela) || (!empresas && !ehServidorBanco(c.db))) return 0;
    TravaSync execucao(c);
    if (!execucao.ok()) {
        registrarEstadoSync(c, tabela, false, kMotivoSyncOcupado);
        return -1;
    }
    // By the store's time of the write first (every push of ours), then by the edit's time
    // (documents written otherwise); the conflict rule drops what the first already brought.
    // The second pass's pages (two times a document) are asked for while the first one writes.
    Passe porEdicao{QStringLiteral("dataupdate"), false, kJanelaRelogioMs, {}};
    QString motivoEdicao;
    const QString filtroEdicao = filtroDoPasse(c, tabela, porEdicao, &motivoEdicao);
    if (!filtroEdicao.isEmpty())
        porEdicao.paginas = std::async(std::launch::async, [pedido = contextoPedido(c), tabela, filtroEdicao, porEdicao] {
                                return listarPaginas(pedido, tabela, filtroEdicao, porEdicao);
                            }).share();
    const ResultadoPasse nuvem = receberPasse(c, tabela, Passe{kCampoDataNuvem, true, kJanelaNuvemMs, {}});
    ResultadoPasse edicao;
    if (!motivoEdicao.isEmpty()) edicao.motivo = motivoEdicao;
    else if (nuvem.motivo.isEmpty() || nuvem.soDocumentos) edicao = receberPasse(c, tabela, porEdicao);
    if (porEdicao.paginas.valid()) porEdicao.paginas.wait();
    const QString motivo = !nuvem.motivo.isEmpty() ? nuvem.motivo : edicao.motivo;
    registrarEstadoSync(c, tabela, false, motivo);
    const int tratados = nuvem.tratados + edicao.tratados;
    return motivo.isEmpty() ? tratados : -1;
}

void SyncRecebe(const QString& tabela) { SyncRecebe(contextoSyncSessao(), tabela); }

void syncReceberTodasTabelas(const ContextoSync& c)
{
    if (!ehServidorBanco(c.db)) return;
    QStringList tabelas;
    if (!lerTabelasUsuario(c.db, &tabelas)) return;
    LoteEstadoSync lote(c);
    for (const QString& t : tabelas) {
        if (!ehTabelaSchema(t)) continue;
        try {
            // The cloud out of reach: the other tables would only wait for the same time-out.
            if (SyncRecebe(c, t) < 0 && falhaDeConexaoSync(ultimoMotivoSync())) return;
        } catch (const std::exception& e) {
            logSync("Erro syncReceberTodasTabelas na tabela " + t + ": " + QString::fromStdString(e.what()), "sync",
                    "recebe_todas_erro");
        }
    }
}

void syncReceberTodasTabelas() { syncReceberTodasTabelas(contextoSyncSessao()); }

int syncReceberLancamentosComercio(const ContextoSync& c, const QString& comercioId)
{
    if (comercioId.isEmpty()) return -1;
    TravaSync execucao(c);
    if (!execucao.ok()) return -1;
    const QJsonObject consulta{
        {"from", QJsonArray{QJsonObject{{"collectionId", "lancamentos"}}}},
        {"where", QJsonObject{{"fieldFilter", QJsonObject{{"field", QJsonObject{{"fieldPath", "comercioid"}}},
                                                           {"op", "EQUAL"},
                                                           {"value", QJsonObject{{"stringValue", comercioId}}}}}}},
    };
    const auto resposta = syncExecutarConsulta(
        c, "lancamentos", QString::fromUtf8(QJsonDocument(QJsonObject{{"structuredQuery", consulta}}).toJson(QJsonDocument::Compact)));
    if (!resposta) return -1;
    int n = 0;
    bool tudo = true;
    for (const QJsonValue& e : *resposta) {
        const QJsonObject doc = e.toObject().value("document").toObject();
        if (doc.isEmpty()) continue;
        ++n;
        tudo = FirebaseToDb(c.db, "lancamentos", doc.value("fields").toObject(), 1) && tudo;
    }
    return tudo ? n : -1;
}
