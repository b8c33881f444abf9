#include "sync/funcaoSyncRecebe.h"

#include "core/cloud/httpCliente.h"
#include "core/data/funcaoCarimbo.h"
#include "core/data/funcaoSyncConverteTipos.h"
#include "core/data/uBanco.h"
#include "core/erros.h"
#include "core/settings/funcaoConfigINI.h"
#include "core/text/funcaoDatas.h"
#include "schema/dialetoSchema.h"
#include "schema/tabelasSchema.h"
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

#include <future>
#include <limits>
#include <memory>

namespace {
const QString kMarcaPadrao = QStringLiteral("2000-01-01T01:00:00.000Z");
const QString kMarcaEmpresas = QStringLiteral("2022-01-01T15:15:15.000Z");

QString aspas(const QString& n) { return '"' + n + '"'; }

QString secao(const ContextoSync& c) { return "sync" + c.uid; }
QString chave(const QString& tabela) { return "ultimosync_" + tabela; }

// The lock beside sync.ini that every program of the folder takes around a read and a write of
// a watermark (Quorvel and the order-tab server pull the same tables).
class TravaSyncIni
{
public:
    explicit TravaSyncIni(const ContextoSync& c)
        : m_trava(caminhoArquivoINI(c.arquivoSync) + QStringLiteral(".trava"))
    {
        m_trava.setStaleLockTime(30000);
        m_ok = m_trava.tryLock(30000);
    }
    bool ok() const { return m_ok; }

private:
    QLockFile m_trava;
    bool m_ok = false;
};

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

QString limitarDataSync(const QString& texto)
{
    const QDateTime d = textoSQLParaData(texto);
    const QDateTime agora = agoraUTC();
    return d.isValid() && d > agora ? dataParaTextoISO(agora) : texto;
}

QString lerUltimoSync(const ContextoSync& c, const QString& tabela)
{
    const QString t = lerINIString(secao(c), chave(tabela), caminhoArquivoINI(c.arquivoSync), kMarcaPadrao).trimmed();
    return limitarDataSync(t.isEmpty() ? kMarcaPadrao : t);
}

bool gravarUltimoSync(const ContextoSync& c, const QString& tabela, const QString& texto)
{
    try {
        const QString novo = limitarDataSync(texto);
        TravaSyncIni trava(c);
        if (!trava.ok()) return false;
        const QString atual = lerINIString(secao(c), chave(tabela), caminhoArquivoINI(c.arquivoSync), QString()).trimmed();
        if (!atual.isEmpty()) {
            try {
                if (textoSQLParaData(atual) >= textoSQLParaData(novo)) return true;
            } catch (const std::exception&) {
                // A damaged value is replaced.
            }
        }
        return gravarINIString(secao(c), chave(tabela), novo, c.arquivoSync);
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
        const QString atual = lerUltimoSync(c, tabela);
        try {
            if (textoSQLParaData(atual) <= textoSQLParaData(novo)) return true;
        } catch (const std::exception&) {
            // A damaged value is replaced.
        }
        return gravarINIString(secao(c), chave(tabela), novo, c.arquivoSync);
    } catch (const std::exception& e) {
        logSync(QString::fromStdString(e.what()), "erro_recuarUltimoSync", "\\");
        return false;
    }
}

QString syncMontarConsulta(const QString& tabela, const QString& desde, int pagina, const QString& cursorData,
                           const QString& cursorNome)
{
    const QJsonObject filtro{{"fieldFilter", QJsonObject{{"field", QJsonObject{{"fieldPath", "dataupdate"}}},
                                                       {"op", "GREATER_THAN"},
                                                       {"value", QJsonObject{{"timestampValue", desde}}}}}};
    return syncConsultaPaginada(tabela, filtro, pagina, cursorData, cursorNome);
}

QString syncConsultaPaginada(const QString& tabela, const QJsonObject& filtro, int pagina, const QString& cursorData,
                             const QString& cursorNome)
{
    auto campo = [](const char* nome) { return QJsonObject{{"fieldPath", nome}}; };
    QJsonObject consulta{
        {"from", QJsonArray{QJsonObject{{"collectionId", tabela}}}},
        {"where", filtro},
        {"orderBy", QJsonArray{QJsonObject{{"field", campo("dataupdate")}, {"direction", "ASCENDING"}},
                               QJsonObject{{"field", campo("__name__")}, {"direction", "ASCENDING"}}}},
        {"limit", pagina},
    };
    if (!cursorData.isEmpty())
        consulta.insert("startAt", QJsonObject{{"values", QJsonArray{QJsonObject{{"timestampValue", cursorData}},
                                                                      QJsonObject{{"referenceValue", cursorNome}}}},
                                               {"before", false}});
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"structuredQuery", consulta}}).toJson(QJsonDocument::Compact));
}

std::optional<QJsonArray> syncExecutarConsulta(const ContextoSync& c, const QString& tabela, const QString& consulta)
{
    const QString token = c.token ? c.token() : QString();
    if (token.isEmpty()) {
        logSync(QStringLiteral("Erro 98 Sync Recebe: Token Firebase não definido!"), "erros", "\\");
        return std::nullopt;
    }
    HttpCliente h;
    h.definirTempoLimite(15000, 60000);
    h.definirPrazoTotal(60000);
    h.definirLimiteResposta(64 * 1024 * 1024);
    const QString url = c.urlConsulta + "sincronizacao_api/firestoreRunQuery";
    const RespostaHttp r = h.post(url, consulta.toUtf8(), "application/json", {{"Authorization", "Bearer " + token.toUtf8()}});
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
        return std::nullopt;
    }
    const QJsonDocument doc = QJsonDocument::fromJson(r.corpo);
    if (!doc.isArray()) {
        logSync("Erro 278 Sync Recebe - Resposta não é uma lista. Tabela: " + tabela + "\r\nResponse: "
                    + trechoCorpoHttp(r.corpo, 2000),
                tabela, "recebe_tipo_incorreto");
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
    // The local dataupdate of the page's ids, read in a few statements (lido: this was done).
    bool lido = false;
    QHash<QString, QVariant> locais;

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
            if (!q.prepare("SELECT \"id\", \"dataupdate\" FROM " + aspas(tabela) + " WHERE \"id\" IN (" + marcas.join(", ") + ")"))
                return;
            for (int k = 0; k < parte.size(); ++k) q.bindValue(k, parte[k]);
            if (!q.exec()) return; // each document then reads its own row
            while (q.next()) locais.insert(q.value(0).toString(), q.value(1));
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

bool escreverDocumento(EscritaPagina& p, const QString& tabela, const QJsonObject& campos, int sinc)
{
    if (!ehTabelaSchema(tabela)) return false;
    const QSqlDatabase& db = p.db;
    const QString id = campos.value("id").toObject().value("stringValue").toString();
    if (id.isEmpty()) {
        logSync("Erro 31 - ID não encontrado. JSON: " + QString::fromUtf8(QJsonDocument(campos).toJson(QJsonDocument::Compact)),
                tabela, "erro-id-nao-informada");
        return false;
    }
    const ColunasTabela& col = colunasDe(db, tabela);
    if (col.nomes.isEmpty()) return false;

    bool existe = false;
    QDateTime local;
    if (p.lido) {
        const auto it = p.locais.constFind(id);
        existe = it != p.locais.constEnd();
        if (existe) local = dataUTC(it->toDateTime());
    } else {
        QSqlQuery* q = p.preparada("SELECT \"dataupdate\" FROM " + aspas(tabela) + " WHERE \"id\" = ?");
        if (!q) return false;
        q->bindValue(0, id);
        if (!q->exec()) {
            p.ultimoErro = q->lastError().text();
            logSync(p.ultimoErro, "erro_FirebaseToDB", "\\");
            return false;
        }
        existe = q->next();
        if (existe) local = dataUTC(q->value(0).toDateTime());
        q->finish();
    }
    QDateTime remoto = dataupdateDocumento(campos);
    if (!remoto.isValid()) remoto = agoraUTC();
    if (existe && local.isValid()) {
        if (local == remoto) return true; // already current, to the millisecond
        if (local > remoto) {
            QSqlQuery* u = p.preparada("UPDATE " + aspas(tabela) + " SET \"sincronizado\" = 0 WHERE \"id\" = ?");
            if (!u) return false;
            u->bindValue(0, id);
            if (!u->exec()) {
                p.ultimoErro = u->lastError().text();
                logSync(p.ultimoErro, "erro_FirebaseToDB", "\\");
                return false;
            }
            logSync(tabela + '-' + id, "datalocalmaisrecente", "\\");
            return true;
        }
    }

    QStringList nomes;
    QVariantList valores;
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
        nomes << coluna;
        valores << valorParaBanco(db, v.valor);
    }
    QSqlQuery* w = nullptr;
    if (existe) {
        QStringList sets;
        for (const QString& n : nomes) sets << aspas(n) + " = ?";
        sets << "\"sincronizado\" = ?";
        // The local row may have been edited since it was read: then it is later and stays.
        w = p.preparada("UPDATE " + aspas(tabela) + " SET " + sets.join(", ")
                        + " WHERE \"id\" = ? AND (\"dataupdate\" IS NULL OR \"dataupdate\" < ?)");
        if (!w) return false;
        int i = 0;
        for (const QVariant& v : valores) w->bindValue(i++, v);
        w->bindValue(i++, sinc);
        w->bindValue(i++, id);
        w->bindValue(i++, valorDataHora(db, remoto));
    } else {
        QStringList cols{aspas("id")}, marcas{"?"};
        for (const QString& n : nomes) {
            cols << aspas(n);
            marcas << "?";
        }
        cols << aspas("sincronizado");
        marcas << "?";
        w = p.preparada("INSERT INTO " + aspas(tabela) + " (" + cols.join(", ") + ") VALUES (" + marcas.join(", ") + ")");
        if (!w) return false;
        int i = 0;
        w->bindValue(i++, id);
        for (const QVariant& v : valores) w->bindValue(i++, v);
        w->bindValue(i++, sinc);
    }
    if (!w->exec()) {
        p.ultimoErro = w->lastError().text();
        logSync(p.ultimoErro, "erro_FirebaseToDB", "\\");
        return false;
    }
    logSync(nomes.join("\r\n"), tabela + '@' + id, "recebe_salvos");
    return true;
}
}

bool FirebaseToDb(const QSqlDatabase& db, const QString& tabela, const QJsonObject& campos, int sinc, QString* erro)
{
    EscritaPagina p(db);
    const bool ok = escreverDocumento(p, tabela, campos, sinc);
    if (!ok && erro) *erro = p.ultimoErro;
    return ok;
}

int SyncRecebe(const ContextoSync& c, const QString& tabela)
{
    const bool empresas = tabela == QLatin1String("empresas");
    if (!ehTabelaSchema(tabela) || (!empresas && !ehServidorBanco(c.db))) return 0;
    QMutexLocker trava(&travaSync(c.db, false));

    QString marca;
    QDateTime desde;
    try {
        marca = empresas ? kMarcaEmpresas : lerUltimoSync(c, tabela);
        desde = textoSQLParaData(marca);
    } catch (const std::exception& e) {
        logSync("Erro syncReceberTodasTabelas na tabela " + tabela + ": " + QString::fromStdString(e.what()), "sync",
                "recebe_todas_erro");
        return -1;
    }
    const QString filtro = dataParaTextoISO(desde.addMSecs(-kJanelaRelogioMs));
    QString cursorData, cursorNome;
    bool falhou = false; // the watermark stops at the first document not handled
    QString ultimaBoa;
    int tratados = 0;
    const int pagina = qBound(1, c.paginaRecebe, 1000);
    // The next page is asked for while this one is written: its cursor is this page's last
    // document, known before any row is written. The token is taken here, on this thread.
    const auto pedirPagina = [&](const QString& data, const QString& nome) {
        ContextoSync pedido = c;
        pedido.db = QSqlDatabase(); // the connection stays on this thread
        pedido.aoConfirmarLote = {};
        pedido.token = [t = c.token ? c.token() : QString()] { return t; };
        const QString consulta = syncMontarConsulta(tabela, filtro, pagina, data, nome);
        return std::async(std::launch::async, [pedido = std::move(pedido), tabela, consulta] {
            return syncExecutarConsulta(pedido, tabela, consulta);
        });
    };
    std::future<std::optional<QJsonArray>> proxima = pedirPagina(cursorData, cursorNome);
    for (;;) {
        const auto resposta = proxima.get();
        if (!resposta) return tratados > 0 ? tratados : -1;
        for (const QJsonValue& e : *resposta) {
            const QJsonObject doc = e.toObject().value("document").toObject();
            if (doc.isEmpty()) continue;
            const QDateTime quando = dataupdateDocumento(doc.value("fields").toObject());
            if (quando.isValid()) cursorData = dataParaTextoISO(quando);
            cursorNome = doc.value("name").toString();
        }
        const bool cheia = resposta->size() >= pagina;
        if (cheia) proxima = pedirPagina(cursorData, cursorNome);
        int documentos = 0;
        QString erroPagina;
        QSqlDatabase db = c.db;
        const bool emPagina = db.transaction();
        EscritaPagina escrita(c.db);
        QStringList ids;
        for (const QJsonValue& e : *resposta) {
            const QString id = e.toObject()["document"].toObject()["fields"].toObject()["id"].toObject()["stringValue"].toString();
            if (!id.isEmpty()) ids << id;
        }
        escrita.lerLocais(tabela, ids);
        for (const QJsonValue& e : *resposta) {
            const QJsonObject doc = e.toObject().value("document").toObject();
            if (doc.isEmpty()) continue;
            ++documentos;
            const QJsonObject campos = doc.value("fields").toObject();
            const QDateTime quando = dataupdateDocumento(campos);
            const bool ok = escreverDocumento(escrita, tabela, campos, 1);
            if (!ok) {
                falhou = true;
                logSync("Aviso SyncRecebe: Falha ao salvar documento no DB. Tabela: " + tabela, tabela, "recebe_falha_salvar");
            } else {
                ++tratados;
                if (!falhou && quando.isValid()) ultimaBoa = dataParaTextoISO(quando);
            }
        }
        escrita.consultas.clear();
        if (emPagina && !db.commit()) {
            erroPagina = db.lastError().text();
            db.rollback();
            logSync(erroPagina, "erro_FirebaseToDB", "\\");
            return -1;
        }
        if (documentos == 0) break;
        logSync(QStringLiteral("Recebendo %1 documento(s) da tabela: %2").arg(documentos).arg(tabela), tabela, "recebe_dados");
        if (!ultimaBoa.isEmpty()) gravarUltimoSync(c, tabela, ultimaBoa);
        if (!cheia) break;
    }
    return tratados;
}

void SyncRecebe(const QString& tabela) { SyncRecebe(contextoSyncSessao(), tabela); }

void syncReceberTodasTabelas(const ContextoSync& c)
{
    if (!ehServidorBanco(c.db)) return;
    QStringList tabelas;
    if (!lerTabelasUsuario(c.db, &tabelas)) return;
    for (const QString& t : tabelas) {
        if (!ehTabelaSchema(t)) continue;
        try {
            SyncRecebe(c, t);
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
    QMutexLocker trava(&travaSync(c.db, false));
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
