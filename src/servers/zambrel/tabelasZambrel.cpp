#include "servers/zambrel/tabelasZambrel.h"

#include "core/data/uBanco.h"
#include "core/session/uVariaveisGlobais.h"
#include "servers/comum/documentosLinha.h"
#include "servers/comum/logServidor.h"
#include "servers/comum/parametrosRequisicao.h"
#include "servers/comum/servidorHttp.h"
#include "servers/zambrel/loginZambrel.h"

#include <QDate>
#include <QHash>
#include <QMutex>
#include <QSqlError>
#include <QSqlQuery>

#include <atomic>
#include <chrono>
#include <stdexcept>

namespace {
const QString kQrCode = QStringLiteral("qrcode");
// A company's own rows, and the rows kept without a company.
const QString kEmpresaOuSem = QStringLiteral("(t.\"empresaid\" = ? OR t.\"empresaid\" = '' OR t.\"empresaid\" IS NULL)");

// Columns no answer carries, and those only staff sees (what the shop pays for goods).
const QSet<QString> kOcultasSempre{QStringLiteral("senha")};
QSet<QString> ocultas(const QString& perfil, std::initializer_list<const char*> deEquipe = {})
{
    QSet<QString> s = kOcultasSempre;
    if (!perfilEquipe(perfil))
        for (const char* c : deEquipe) s.insert(QString::fromLatin1(c));
    return s;
}

QString empresa() { return lerSessao(&TSessaoGlobal::empresaId); }

// The tab of a table's QR login ("qrcode7" → 7); -1 for any other person.
int comandaDoQrCode(const DadosToken& t)
{
    if (t.perfil != kQrCode || !t.pessoa.startsWith(kQrCode)) return -1;
    bool ok = false;
    const int n = t.pessoa.mid(kQrCode.size()).toInt(&ok);
    return ok ? n : -1;
}

// The catalogue answers (categories, items, prices, complements, tabs, places) change seldom
// and are read by every phone at every login: the rendered answer is kept per statement,
// values and hidden columns, and served again while the rows it was made of are the same. What
// tells it is a stamp over the same rows: their count and a checksum of every id with its
// dataupdate, which every write changes (the stamping helper, a pulled document, a soft
// delete). The stamp scans the rows but encodes none, so it is asked at most once a second per
// answer; the writes of this server drop the kept answers at once.
struct RespostaGuardada
{
    QString carimbo;
    QByteArray corpo;
    std::chrono::steady_clock::time_point conferida;
};
QMutex travaCatalogo;
QHash<QString, RespostaGuardada> respostasCatalogo;
std::atomic<int> validadeCatalogoMs{1000};

QString carimboConsulta(const QString& sql, const QVariantList& valores)
{
    // Kept prepared per thread by the data module, each run in a read-committed transaction of
    // its own, so it sees what others committed since the last request.
    const QString texto = "SELECT COUNT(*), SUM(MOD(HASH(x.\"id\" || '|' || COALESCE(CAST(x.\"dataupdate\" AS VARCHAR(32)), '')), "
                          "1000000007)) FROM (" + sql + ") x";
    QVariantList linha;
    QString erro;
    if (!formBanco().linhaPreparada(texto, valores, &linha, &erro) || linha.size() < 2)
        throw std::runtime_error(erro.toStdString());
    return linha[0].toString() + '/' + linha[1].toString();
}

QByteArray catalogoJSON(const QString& colecao, const QString& sql, const QVariantList& valores, const QSet<QString>& fora)
{
    QStringList partes{formBanco().Banco().databaseName(), colecao, sql};
    for (const QVariant& v : valores) partes << v.toString();
    QStringList ocultasOrdenadas(fora.cbegin(), fora.cend());
    ocultasOrdenadas.sort();
    partes << ocultasOrdenadas.join(',');
    const QString chave = partes.join(QChar(0x1f));
    const auto agora = std::chrono::steady_clock::now();
    const auto validade = std::chrono::milliseconds(validadeCatalogoMs.load());
    QString carimboAnterior;
    {
        QMutexLocker l(&travaCatalogo);
        const auto it = respostasCatalogo.find(chave);
        if (it != respostasCatalogo.end()) {
            if (agora - it->conferida < validade) return it->corpo;
            carimboAnterior = it->carimbo;
            // The others go on with the kept answer while this request checks the stamp.
            it->conferida = agora;
        }
    }
    const QString carimbo = carimboConsulta(sql, valores);
    if (carimbo == carimboAnterior) {
        QMutexLocker l(&travaCatalogo);
        const auto it = respostasCatalogo.constFind(chave);
        if (it != respostasCatalogo.cend() && it->carimbo == carimbo) return it->corpo;
    }
    // Rendered outside the lock; two threads that miss at once both render the same rows.
    const QByteArray corpo = funcaoTabelaJSON(colecao, sql, valores, fora);
    QMutexLocker l(&travaCatalogo);
    respostasCatalogo.insert(chave, {carimbo, corpo, std::chrono::steady_clock::now()});
    return corpo;
}
}

void invalidarCatalogoZambrel()
{
    QMutexLocker l(&travaCatalogo);
    respostasCatalogo.clear();
}

void definirValidadeCatalogoZambrel(int ms) { validadeCatalogoMs = std::max(0, ms); }

namespace {
// Answers the table; a wrong query value answers 400 before anything is read.
struct Consulta
{
    const httplib::Request& req;
    httplib::Response& res;
    std::optional<DadosToken> token;
    bool valido = true;

    Consulta(const httplib::Request& r, httplib::Response& s)
        : req(r), res(s), token(exigirLogin(r, s))
    {
        // The keys of every read are checked on each of them: a wrong value is an error
        // wherever it is sent, also where the route does not use it.
        static const std::pair<const char*, TipoParametro> chaves[] = {
            {"comercioid", TipoParametro::Id},   {"status", TipoParametro::Inteiro},  {"caixaid", TipoParametro::Id},
            {"datainicial", TipoParametro::Data}, {"datafinal", TipoParametro::Data}, {"lancamentoid", TipoParametro::Id},
            {"pessoaid", TipoParametro::Id},      {"origemid", TipoParametro::Id}};
        for (const auto& [nome, tipo] : chaves) parametro(req, nome, tipo, &valido);
    }
    bool recusada() const { return !token; }
    QString param(const char* nome, TipoParametro tipo) { return parametro(req, nome, tipo, &valido); }
    bool parametrosRecusados()
    {
        if (valido) return false;
        responderErro(res, 400, QStringLiteral("requisicao_invalida"), QStringLiteral("Parâmetro inválido na consulta."));
        return true;
    }
    void vazio() { responderTexto(res, "[]", "application/json"); }
    void responder(const QString& colecao, const QString& sql, const QVariantList& valores, const QSet<QString>& fora)
    {
        responderTexto(res, funcaoTabelaJSON(colecao, sql, valores, fora), "application/json");
    }
    void responderCatalogo(const QString& colecao, const QString& sql, const QVariantList& valores, const QSet<QString>& fora)
    {
        responderTexto(res, catalogoJSON(colecao, sql, valores, fora), "application/json");
    }
    QString perfil() const { return token->perfil; }
    QString pid() const { return token->pessoa; }
    bool equipe() const { return perfilEquipe(token->perfil); }
};

QString condicaoVendaVisivel(const Consulta& c, QVariantList& valores) { return condicaoVendaVisivelZambrel(*c.token, valores); }
}

QString condicaoVendaVisivelZambrel(const DadosToken& token, QVariantList& valores)
{
    QString sql = QStringLiteral("c.\"empresaid\" = ?");
    valores << empresa();
    if (perfilEquipe(token.perfil)) return sql;
    const int comanda = comandaDoQrCode(token);
    if (comanda >= 0) {
        valores << comanda;
        return sql + QStringLiteral(" AND c.\"status\" = 0 AND c.\"comanda\" = ?");
    }
    valores << token.pessoa;
    return sql + QStringLiteral(" AND c.\"pessoaid\" = ?");
}

void tblCaixas(const httplib::Request& req, httplib::Response& res)
{
    Consulta c(req, res);
    if (c.recusada() || c.parametrosRecusados()) return;
    QVariantList v{empresa()};
    QString sql = "SELECT t.* FROM \"caixas\" t WHERE t.\"status\" >= 0 AND " + kEmpresaOuSem;
    if (c.perfil() != QLatin1String("admin")) {
        sql += QStringLiteral(" AND EXISTS (SELECT 1 FROM \"pessoasvinculos\" v WHERE v.\"tabela\" = 'caixas' AND "
                              "v.\"tabelaid\" = t.\"id\" AND v.\"status\" = 1 AND v.\"pessoaid\" = ?)");
        v << c.pid();
    }
    c.responder(QStringLiteral("caixas"), sql, v, ocultas(c.perfil()));
}

void tblCategorias(const httplib::Request& req, httplib::Response& res)
{
    Consulta c(req, res);
    if (c.recusada() || c.parametrosRecusados()) return;
    c.responderCatalogo(QStringLiteral("categorias"), QStringLiteral("SELECT t.* FROM \"categorias\" t WHERE t.\"status\" = 1 AND t.\"empresaid\" = ?"),
                {empresa()}, ocultas(c.perfil()));
}

void tblComandas(const httplib::Request& req, httplib::Response& res)
{
    Consulta c(req, res);
    if (c.recusada() || c.parametrosRecusados()) return;
    c.responderCatalogo(QStringLiteral("comandas"), QStringLiteral("SELECT t.* FROM \"comandas\" t WHERE t.\"status\" > -1 AND t.\"empresaid\" = ?"),
                {empresa()}, ocultas(c.perfil()));
}

void tblComercios(const httplib::Request& req, httplib::Response& res)
{
    Consulta c(req, res);
    if (c.recusada()) return;
    const QString comercioId = c.param("comercioid", TipoParametro::Id);
    const QString status = c.param("status", TipoParametro::Inteiro);
    if (c.parametrosRecusados()) return;
    const QSet<QString> fora = ocultas(c.perfil());
    if (c.pid().isEmpty()) return c.vazio();
    if (!comercioId.isEmpty()) {
        QVariantList v{comercioId};
        const QString sql = "SELECT c.* FROM \"comercios\" c WHERE c.\"id\" = ? AND c.\"status\" > -1 AND " + condicaoVendaVisivel(c, v);
        return c.responder(QStringLiteral("comercios"), sql, v, fora);
    }
    if (c.perfil() == QLatin1String("cliente"))
        return c.responder(QStringLiteral("comercios"),
                           QStringLiteral("SELECT c.* FROM \"comercios\" c WHERE c.\"tipo\" = 0 AND c.\"empresaid\" = ? AND "
                                          "c.\"status\" > -2 AND c.\"pessoaid\" = ?"),
                           {empresa(), c.pid()}, fora);
    if (c.equipe())
        return c.responder(QStringLiteral("comercios"),
                           QStringLiteral("SELECT c.* FROM \"comercios\" c WHERE c.\"tipo\" = 0 AND c.\"empresaid\" = ? AND c.\"status\" = ?"),
                           {empresa(), status == QLatin1String("10") ? 10 : 0}, fora);
    c.vazio();
}

void tblComerciosItens(const httplib::Request& req, httplib::Response& res)
{
    Consulta c(req, res);
    if (c.recusada()) return;
    const QString comercioId = c.param("comercioid", TipoParametro::Id);
    if (c.parametrosRecusados()) return;
    const QSet<QString> fora = ocultas(c.perfil(), {"compraunitario", "compratotal"});
    QVariantList v;
    QString sql = QStringLiteral("SELECT t.* FROM \"comerciositens\" t JOIN \"comercios\" c ON c.\"id\" = t.\"comercioid\" "
                                 "WHERE t.\"status\" = 1 AND ");
    if (!comercioId.isEmpty()) {
        sql += QStringLiteral("t.\"comercioid\" = ? AND ");
        v << comercioId;
    } else {
        if (!c.equipe()) return c.vazio();
        sql += QStringLiteral("c.\"status\" = 0 AND ");
    }
    sql += condicaoVendaVisivel(c, v);
    c.responder(QStringLiteral("comerciositens"), sql, v, fora);
}

void tblComplementos(const httplib::Request& req, httplib::Response& res)
{
    Consulta c(req, res);
    if (c.recusada() || c.parametrosRecusados()) return;
    c.responderCatalogo(QStringLiteral("complementos"),
                QStringLiteral("SELECT t.* FROM \"complementos\" t WHERE t.\"status\" = 1 AND EXISTS (SELECT 1 FROM \"categorias\" g "
                               "WHERE g.\"id\" = t.\"categoriaid\" AND g.\"empresaid\" = ?)"),
                {empresa()}, ocultas(c.perfil()));
}

void tblItens(const httplib::Request& req, httplib::Response& res)
{
    Consulta c(req, res);
    if (c.recusada() || c.parametrosRecusados()) return;
    c.responderCatalogo(QStringLiteral("itens"), QStringLiteral("SELECT t.* FROM \"itens\" t WHERE t.\"status\" = 1 AND t.\"empresaid\" = ?"),
                {empresa()}, ocultas(c.perfil()));
}

void tblItensPrecos(const httplib::Request& req, httplib::Response& res)
{
    Consulta c(req, res);
    if (c.recusada() || c.parametrosRecusados()) return;
    c.responderCatalogo(QStringLiteral("itensprecos"),
                QStringLiteral("SELECT t.* FROM \"itensprecos\" t WHERE t.\"status\" = 1 AND EXISTS (SELECT 1 FROM \"itens\" i "
                               "WHERE i.\"id\" = t.\"itemid\" AND i.\"empresaid\" = ?)"),
                {empresa()}, ocultas(c.perfil(), {"compra"}));
}

QString funcaoCaixaUltimaAbertura(const QString& caixaId)
{
    const QString inicioDoAno = QDateTime(QDate(QDate::currentDate().year(), 1, 1), QTime(0, 0)).toString("yyyy-MM-dd hh:mm:ss.zzz");
    QSqlDatabase db = formBanco().Banco();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT MAX(\"emissao\") FROM \"lancamentos\" WHERE \"caixaid\" = ? AND \"operacao\" = 3 AND \"status\" = 1"));
    q.addBindValue(caixaId);
    if (!db.isOpen() || !q.exec()) {
        registrarErroServidor("Erro data: " + (db.isOpen() ? q.lastError().text() : formBanco().ultimoErro()));
        return inicioDoAno;
    }
    if (!q.next() || q.value(0).isNull()) return inicioDoAno;
    return q.value(0).toDateTime().toString("yyyy-MM-dd hh:mm:ss.zzz");
}

void tblLancamentos(const httplib::Request& req, httplib::Response& res)
{
    Consulta c(req, res);
    if (c.recusada()) return;
    const QString caixaId = c.param("caixaid", TipoParametro::Id);
    const QString inicio = c.param("datainicial", TipoParametro::Data);
    const QString fim = c.param("datafinal", TipoParametro::Data);
    const QString comercioId = c.param("comercioid", TipoParametro::Id);
    const QString lancamentoId = c.param("lancamentoid", TipoParametro::Id);
    if (c.parametrosRecusados()) return;
    QVariantList v{empresa()};
    QString sql = QStringLiteral("SELECT t.* FROM \"lancamentos\" t WHERE t.\"status\" = 1 AND t.\"empresaid\" = ?");
    if (!c.equipe()) {
        // Outside the staff, only the entries of a sale the login may see.
        if (comercioId.isEmpty()) return c.vazio();
        QVariantList w;
        const QString visivel = condicaoVendaVisivel(c, w);
        sql += " AND EXISTS (SELECT 1 FROM \"comercios\" c WHERE c.\"id\" = t.\"comercioid\" AND " + visivel + ")";
        v << w;
    }
    if (!caixaId.isEmpty()) {
        const QString de = inicio.isEmpty() ? funcaoCaixaUltimaAbertura(caixaId) : inicio;
        const QString ate = fim.isEmpty() ? QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm:ss.zzz") : fim;
        sql += QStringLiteral(" AND t.\"caixaid\" = ? AND t.\"emissao\" BETWEEN CAST(? AS TIMESTAMP) AND CAST(? AS TIMESTAMP)");
        v << caixaId << de << (fim.size() == 10 ? fim + " 23:59:59.999" : ate);
    }
    if (!comercioId.isEmpty()) {
        sql += QStringLiteral(" AND t.\"comercioid\" = ?");
        v << comercioId;
    }
    if (!lancamentoId.isEmpty()) {
        sql += QStringLiteral(" AND t.\"id\" = ?");
        v << lancamentoId;
    }
    c.responder(QStringLiteral("lancamentos"), sql, v, ocultas(c.perfil()));
}

void tblPessoas(const httplib::Request& req, httplib::Response& res)
{
    Consulta c(req, res);
    if (c.recusada()) return;
    const QString pessoaId = c.param("pessoaid", TipoParametro::Id);
    if (c.parametrosRecusados()) return;
    QVariantList v{empresa()};
    QString sql = "SELECT t.* FROM \"pessoas\" t WHERE t.\"status\" = 1 AND " + kEmpresaOuSem;
    if (!c.equipe()) {
        if (comandaDoQrCode(*c.token) >= 0) return c.vazio();
        if (!pessoaId.isEmpty() && pessoaId != c.pid()) return c.vazio();
        sql += QStringLiteral(" AND t.\"id\" = ?");
        v << c.pid();
    } else if (!pessoaId.isEmpty()) {
        sql += QStringLiteral(" AND t.\"id\" = ?");
        v << pessoaId;
    }
    c.responder(QStringLiteral("pessoas"), sql, v, ocultas(c.perfil()));
}

void tblEnderecos(const httplib::Request& req, httplib::Response& res)
{
    Consulta c(req, res);
    if (c.recusada()) return;
    const QString origemId = c.param("origemid", TipoParametro::Id);
    if (c.parametrosRecusados()) return;
    QVariantList v;
    QString sql = QStringLiteral("SELECT t.* FROM \"enderecos\" t WHERE t.\"status\" = 1");
    if (!c.equipe()) {
        if (comandaDoQrCode(*c.token) >= 0) return c.vazio();
        if (!origemId.isEmpty() && origemId != c.pid()) return c.vazio();
        sql += QStringLiteral(" AND t.\"origemid\" = ?");
        v << c.pid();
    } else {
        // The addresses of the company's people (or of people kept without a company).
        sql += QStringLiteral(" AND EXISTS (SELECT 1 FROM \"pessoas\" p WHERE p.\"id\" = t.\"origemid\" AND "
                              "(p.\"empresaid\" = ? OR p.\"empresaid\" = '' OR p.\"empresaid\" IS NULL))");
        v << empresa();
        if (!origemId.isEmpty()) {
            sql += QStringLiteral(" AND t.\"origemid\" = ?");
            v << origemId;
        }
    }
    c.responder(QStringLiteral("enderecos"), sql, v, ocultas(c.perfil()));
}

void tblLocais(const httplib::Request& req, httplib::Response& res)
{
    Consulta c(req, res);
    if (c.recusada() || c.parametrosRecusados()) return;
    c.responderCatalogo(QStringLiteral("locais"), QStringLiteral("SELECT t.* FROM \"locais\" t WHERE t.\"status\" = 1 AND t.\"empresaid\" = ?"),
                {empresa()}, ocultas(c.perfil()));
}
