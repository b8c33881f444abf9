#include "servers/zambrel/tabelasZambrel.h"

#include "core/access/funcaoPermissoes.h"
#include "core/access/tabelaPermissoes.h"
#include "core/data/conexao/uBanco.h"
#include "core/data/statusComercio.h"
#include "core/session/uVariaveisGlobais.h"
#include "sales/documento/funcaoComercioDivisao.h"
#include "servers/comum/documentosLinha.h"
#include "servers/comum/gzipHttp.h"
#include "servers/comum/logServidor.h"
#include "servers/comum/parametrosRequisicao.h"
#include "servers/comum/servidorHttp.h"
#include "servers/zambrel/loginZambrel.h"
#include "servers/zambrel/pedidos/impressaoZambrel.h"

#include <QDate>
#include <QHash>
#include <QMutex>
#include <QSqlError>
#include <QSqlQuery>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace {
const QString kQrCode = QStringLiteral("qrcode");
// A company's own rows, and the rows kept without a company.
const QString kEmpresaOuSem = QStringLiteral("(t.\"empresaid\" = ? OR t.\"empresaid\" = '' OR t.\"empresaid\" IS NULL)");

// Columns no answer carries, and those only staff sees (what the shop pays for goods).
const QSet<QString> kOcultasSempre{QStringLiteral("senha")};
QSet<QString> ocultas(bool equipe, std::initializer_list<const char*> deEquipe = {})
{
    QSet<QString> s = kOcultasSempre;
    if (!equipe)
        for (const char* c : deEquipe) s.insert(QString::fromLatin1(c));
    return s;
}

QString empresa() { return lerSessao(&TSessaoGlobal::empresaId); }

// The tab of a table's QR login ("qrcode7_<login>" → 7); -1 for any other person.
int comandaDoQrCode(const DadosToken& t)
{
    if (t.perfil != kQrCode || !t.pessoa.startsWith(kQrCode)) return -1;
    bool ok = false;
    const int n = t.pessoa.mid(kQrCode.size()).section(u'_', 0, 0).toInt(&ok);
    return ok ? n : -1;
}

// The catalogue answers (categories, items, prices, complements, tabs, places) change seldom
// and are read by every phone at every login: the rendered answer is kept per statement,
// values and hidden columns, plain and gzip-compressed, and served again while the rows it was
// made of are the same. What tells it is a stamp over the same rows: their count and a
// checksum of every id with its dataupdate, which every write changes (the stamping helper, a
// pulled document, a soft delete). The stamp scans the rows but encodes none.
//
// A refresher thread asks the stamps of the answers the phones read in the last minute twice
// per validity and renders again what changed, so that no request waits for the database while
// its answer is current; a request finds its answer checked longer ago than the validity (no
// refresher, or one that fell behind) only after a pause, and checks it itself. The writes of
// this server drop the kept answers at once; an answer rendered while they did is not kept.
//
// The open sales the staff's phones poll change at every order: their answers are kept the
// same way with a quarter of the validity, and every write route of this server drops them at
// once (the router calls invalidarVendasZambrel after each), so a phone reads its own order
// back at once and another program's change within the shorter validity.
struct RespostaGuardada
{
    QString banco;
    QString colecao, sql;
    QVariantList valores;
    QSet<QString> fora;
    QString carimbo;
    QByteArray corpo, gzip;
    std::chrono::steady_clock::time_point conferida, pedida;
    bool vendas = false; // an answer of open sales
};
QMutex travaCatalogo;
QHash<QString, RespostaGuardada> respostasCatalogo;
quint64 geracaoCatalogo = 0; // moved by every drop of the kept answers
std::atomic<int> validadeCatalogoMs{1000};
std::chrono::milliseconds validade(bool vendas)
{
    const int ms = validadeCatalogoMs.load();
    return std::chrono::milliseconds(vendas ? ms / 4 : ms);
}
constexpr std::chrono::seconds kCatalogoOcioso{60};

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

// The answer of r's statement, plain and compressed.
RespostaGuardada renderizarCatalogo(RespostaGuardada r)
{
    r.corpo = funcaoTabelaJSON(r.colecao, r.sql, r.valores, r.fora);
    r.gzip = comprimirGzip(r.corpo);
    r.conferida = std::chrono::steady_clock::now();
    return r;
}

// Keeps r, unless the kept answers were dropped since geracao (r may hold rows from before
// the write that dropped them).
void guardarCatalogo(const QString& chave, RespostaGuardada r, quint64 geracao)
{
    QMutexLocker l(&travaCatalogo);
    if (geracao != geracaoCatalogo) return;
    const auto it = respostasCatalogo.constFind(chave);
    if (it != respostasCatalogo.cend()) r.pedida = std::max(r.pedida, it->pedida);
    respostasCatalogo.insert(chave, std::move(r));
}

struct CorpoCatalogo
{
    QByteArray corpo, gzip;
};

CorpoCatalogo catalogoJSON(const QString& colecao, const QString& sql, const QVariantList& valores, const QSet<QString>& fora,
                           bool vendas)
{
    const QString banco = formBanco().Banco().databaseName();
    QStringList partes{banco, colecao, sql};
    for (const QVariant& v : valores) partes << v.toString();
    QStringList ocultasOrdenadas(fora.cbegin(), fora.cend());
    ocultasOrdenadas.sort();
    partes << ocultasOrdenadas.join(',');
    const QString chave = partes.join(QChar(0x1f));
    const auto agora = std::chrono::steady_clock::now();
    const auto valida = validade(vendas);
    QString carimboAnterior;
    quint64 geracao = 0;
    {
        QMutexLocker l(&travaCatalogo);
        geracao = geracaoCatalogo;
        const auto it = respostasCatalogo.find(chave);
        if (it != respostasCatalogo.end()) {
            it->pedida = agora;
            if (agora - it->conferida < valida) return {it->corpo, it->gzip};
            carimboAnterior = it->carimbo;
            // The others go on with the kept answer while this request checks the stamp.
            it->conferida = agora;
        }
    }
    const QString carimbo = carimboConsulta(sql, valores);
    if (carimbo == carimboAnterior) {
        QMutexLocker l(&travaCatalogo);
        const auto it = respostasCatalogo.constFind(chave);
        if (it != respostasCatalogo.cend() && it->carimbo == carimbo) return {it->corpo, it->gzip};
    }
    // Rendered outside the lock; two threads that miss at once both render the same rows.
    RespostaGuardada r = renderizarCatalogo({banco, colecao, sql, valores, fora, carimbo, {}, {}, {}, agora, vendas});
    const CorpoCatalogo c{r.corpo, r.gzip};
    guardarCatalogo(chave, std::move(r), geracao);
    return c;
}

// One pass of the refresher over the answers of this thread's database. A failure is logged
// once until the next pass that does not fail (a database that is down would fill the log).
void conferirCatalogo(QString& ultimoErro)
{
    if (validadeCatalogoMs.load() == 0) return;
    QSqlDatabase db = formBanco().Banco();
    if (!db.isOpen()) return;
    const QString banco = db.databaseName();
    struct Pendente
    {
        QString chave;
        RespostaGuardada r;
    };
    QList<Pendente> pendentes;
    quint64 geracao = 0;
    const auto agora = std::chrono::steady_clock::now();
    {
        QMutexLocker l(&travaCatalogo);
        geracao = geracaoCatalogo;
        for (auto it = respostasCatalogo.cbegin(); it != respostasCatalogo.cend(); ++it) {
            if (it->banco != banco || agora - it->pedida > kCatalogoOcioso || agora - it->conferida < validade(it->vendas) / 2) continue;
            RespostaGuardada r = *it;
            r.corpo.clear();
            r.gzip.clear();
            pendentes.append({it.key(), std::move(r)});
        }
    }
    QString erroDaPassada;
    for (Pendente& p : pendentes) {
        try {
            const QString carimbo = carimboConsulta(p.r.sql, p.r.valores);
            if (carimbo == p.r.carimbo) {
                QMutexLocker l(&travaCatalogo);
                const auto it = respostasCatalogo.find(p.chave);
                if (geracao == geracaoCatalogo && it != respostasCatalogo.end() && it->carimbo == carimbo)
                    it->conferida = std::max(it->conferida, std::chrono::steady_clock::now());
                continue;
            }
            p.r.carimbo = carimbo;
            guardarCatalogo(p.chave, renderizarCatalogo(std::move(p.r)), geracao);
        } catch (const std::exception& e) {
            // The requests check the answer themselves, and tell the phone if it still fails.
            erroDaPassada = QString::fromUtf8(e.what());
        }
    }
    if (!erroDaPassada.isEmpty() && erroDaPassada != ultimoErro) registrarErroServidor("Conferência do catálogo: " + erroDaPassada);
    ultimoErro = erroDaPassada;
}

class ConferenciaCatalogo
{
public:
    ConferenciaCatalogo()
        : m_linha([this] {
              QString ultimoErro;
              std::unique_lock l(m_trava);
              while (!m_parar) {
                  const int ms = validadeCatalogoMs.load();
                  // Twice per validity of the sales, the shorter one.
                  m_acordar.wait_for(l, std::chrono::milliseconds(ms > 0 ? std::max(ms / 8, 20) : 500));
                  if (m_parar) break;
                  l.unlock();
                  conferirCatalogo(ultimoErro);
                  l.lock();
              }
          })
    {
    }
    ~ConferenciaCatalogo()
    {
        {
            std::lock_guard l(m_trava);
            m_parar = true;
        }
        m_acordar.notify_all();
        m_linha.join();
    }

private:
    std::mutex m_trava;
    std::condition_variable m_acordar;
    bool m_parar = false;
    std::thread m_linha; // last: starts once the rest is built
};
}

void invalidarCatalogoZambrel()
{
    QMutexLocker l(&travaCatalogo);
    respostasCatalogo.clear();
    ++geracaoCatalogo;
}

void invalidarVendasZambrel()
{
    QMutexLocker l(&travaCatalogo);
    respostasCatalogo.removeIf([](const auto& r) { return r.value().vendas; });
    ++geracaoCatalogo;
}

void definirValidadeCatalogoZambrel(int ms) { validadeCatalogoMs = std::max(0, ms); }

std::shared_ptr<void> iniciarConferenciaCatalogoZambrel() { return std::make_shared<ConferenciaCatalogo>(); }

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
    void responderCatalogo(const QString& colecao, const QString& sql, const QVariantList& valores, const QSet<QString>& fora,
                           bool vendas = false)
    {
        const CorpoCatalogo c = catalogoJSON(colecao, sql, valores, fora, vendas);
        const bool gzip = aceitaGzip(req.get_header_value("Accept-Encoding"));
        responderPedacos(res, {gzip ? c.gzip : c.corpo}, "application/json", gzip);
    }
    QString perfil() const { return token->perfil; }
    QString pid() const { return token->pessoa; }
    // Staff by the rights held at this request (exigirLogin), not the profile of the login.
    bool equipe() const { return token->equipe; }
    // Staff holding the desktop's right (the administrator holds every right). A read that
    // fails answers 503 and *falhou: the request answers nothing more.
    bool equipeCom(Permissao direito, bool* falhou)
    {
        *falhou = false;
        if (token->perfil == QLatin1String("admin")) return true;
        if (token->perfil != QLatin1String("funcionario")) return false;
        const QString texto = textoPermissao(direito);
        bool lido = true;
        const bool concedido = permissoesConcedidas({texto}, token->pessoa, &lido).contains(texto);
        if (!lido) {
            *falhou = true;
            responderErro(res, 503, QStringLiteral("banco_indisponivel"), QStringLiteral("Não foi possível conferir suas permissões. Tente novamente."));
        }
        return concedido;
    }
};

QString condicaoVendaVisivel(const Consulta& c, QVariantList& valores) { return condicaoVendaVisivelZambrel(*c.token, valores); }
}

QString condicaoVendaVisivelZambrel(const DadosToken& token, QVariantList& valores)
{
    QString sql = QStringLiteral("c.\"empresaid\" = ?");
    valores << empresa();
    if (token.equipe) return sql;
    const int comanda = comandaDoQrCode(token);
    if (comanda >= 0) {
        // The table's tab, and the table's orders waiting, refused or accepted into it (asked
        // by their ids, which only the phone that sent them knows): the customer sees what
        // became of an order.
        valores << kStatusComercioAberto << kStatusComercioAguardando << kStatusComercioCancelado << kStatusComercioRemovido
                << comanda;
        return sql + QStringLiteral(" AND c.\"status\" IN (?, ?, ?, ?) AND c.\"comanda\" = ?");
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
    c.responder(QStringLiteral("caixas"), sql, v, ocultas(c.equipe()));
}

void tblCategorias(const httplib::Request& req, httplib::Response& res)
{
    Consulta c(req, res);
    if (c.recusada() || c.parametrosRecusados()) return;
    // With the rule a half-and-half is priced by here (meiomaiorvalor 1: the dearest half, 0:
    // their mean), so the web app's cart shows what the tab will hold.
    c.responderCatalogo(QStringLiteral("categorias"),
                        QStringLiteral("SELECT t.*, CAST(? AS INTEGER) AS \"meiomaiorvalor\" FROM \"categorias\" t "
                                       "WHERE t.\"status\" = 1 AND t.\"empresaid\" = ?"),
                        {divisaoPeloMaiorValor() ? 1 : 0, empresa()}, ocultas(c.equipe()));
}

void tblComandas(const httplib::Request& req, httplib::Response& res)
{
    Consulta c(req, res);
    if (c.recusada() || c.parametrosRecusados()) return;
    c.responderCatalogo(QStringLiteral("comandas"), QStringLiteral("SELECT t.* FROM \"comandas\" t WHERE t.\"status\" > -1 AND t.\"empresaid\" = ?"),
                {empresa()}, ocultas(c.equipe()));
}

void tblComercios(const httplib::Request& req, httplib::Response& res)
{
    Consulta c(req, res);
    if (c.recusada()) return;
    const QString comercioId = c.param("comercioid", TipoParametro::Id);
    const QString status = c.param("status", TipoParametro::Inteiro);
    if (c.parametrosRecusados()) return;
    const QSet<QString> fora = ocultas(c.equipe());
    if (c.pid().isEmpty()) return c.vazio();
    if (!comercioId.isEmpty()) {
        // The staff's view of one tab says when the kitchen did not get its last order (the
        // print failed and waits for its retry) or its print is still being tried.
        SituacaoImpressao impressao =
            c.equipe() ? FilaImpressaoZambrel::instancia().situacao(int(TipoImpressaoZambrel::Producao), comercioId) : SituacaoImpressao{};
        nomearLocaisRetidos(&impressao, comercioId);
        // A customer asks by id for an order of its own also once refused or accepted into the
        // table's tab (removed): the page says what became of it.
        QVariantList v{avisoImpressaoPedido(impressao, false), impressao.aguardando ? 1 : 0, comercioId,
                       c.equipe() ? kStatusComercioAberto : kStatusComercioRemovido};
        const QString sql = "SELECT c.*, CAST(? AS VARCHAR(1000)) AS \"avisoimpressao\", CAST(? AS INTEGER) AS \"imprimindo\" "
                            "FROM \"comercios\" c WHERE c.\"id\" = ? AND c.\"status\" >= ? AND "
                            + condicaoVendaVisivel(c, v);
        return c.responder(QStringLiteral("comercios"), sql, v, fora);
    }
    if (c.perfil() == QLatin1String("cliente"))
        return c.responder(QStringLiteral("comercios"),
                           QStringLiteral("SELECT c.* FROM \"comercios\" c WHERE c.\"tipo\" = ? AND c.\"empresaid\" = ? AND "
                                          "c.\"status\" >= ? AND c.\"pessoaid\" = ?"),
                           {kTipoComercioVenda, empresa(), kStatusComercioCancelado, c.pid()}, fora);
    if (const int comanda = comandaDoQrCode(*c.token); comanda >= 0)
        return c.responder(QStringLiteral("comercios"),
                           QStringLiteral("SELECT c.* FROM \"comercios\" c WHERE c.\"tipo\" = ? AND c.\"empresaid\" = ? AND "
                                          "c.\"status\" = ? AND c.\"comanda\" = ?"),
                           {kTipoComercioVenda, empresa(), kStatusComercioAberto, comanda}, fora);
    if (c.equipe())
        return c.responderCatalogo(QStringLiteral("comercios"),
                                   QStringLiteral("SELECT c.* FROM \"comercios\" c WHERE c.\"tipo\" = ? AND c.\"empresaid\" = ? AND c.\"status\" = ?"),
                                   {kTipoComercioVenda, empresa(),
                                    status == QString::number(kStatusComercioAguardando) ? kStatusComercioAguardando : kStatusComercioAberto},
                                   fora, true);
    c.vazio();
}

void tblComerciosItens(const httplib::Request& req, httplib::Response& res)
{
    Consulta c(req, res);
    if (c.recusada()) return;
    const QString comercioId = c.param("comercioid", TipoParametro::Id);
    if (c.parametrosRecusados()) return;
    const QSet<QString> fora = ocultas(c.equipe(), {"compraunitario", "compratotal"});
    QVariantList v;
    QString sql = QStringLiteral("SELECT t.* FROM \"comerciositens\" t JOIN \"comercios\" c ON c.\"id\" = t.\"comercioid\" "
                                 "WHERE t.\"status\" = 1 AND ");
    if (!comercioId.isEmpty()) {
        sql += QStringLiteral("t.\"comercioid\" = ? AND ");
        v << comercioId;
    } else {
        if (!c.equipe()) return c.vazio();
        sql += QStringLiteral("c.\"status\" = ? AND ");
        v << kStatusComercioAberto;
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
                {empresa()}, ocultas(c.equipe()));
}

void tblItens(const httplib::Request& req, httplib::Response& res)
{
    Consulta c(req, res);
    if (c.recusada() || c.parametrosRecusados()) return;
    c.responderCatalogo(QStringLiteral("itens"), QStringLiteral("SELECT t.* FROM \"itens\" t WHERE t.\"status\" = 1 AND t.\"empresaid\" = ?"),
                {empresa()}, ocultas(c.equipe()));
}

void tblItensPrecos(const httplib::Request& req, httplib::Response& res)
{
    Consulta c(req, res);
    if (c.recusada() || c.parametrosRecusados()) return;
    c.responderCatalogo(QStringLiteral("itensprecos"),
                QStringLiteral("SELECT t.* FROM \"itensprecos\" t WHERE t.\"status\" = 1 AND EXISTS (SELECT 1 FROM \"itens\" i "
                               "WHERE i.\"id\" = t.\"itemid\" AND i.\"empresaid\" = ?)"),
                {empresa()}, ocultas(c.equipe(), {"compra"}));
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
    bool falhou = false;
    // The company's entries are the desktop's search of them; without its right a login reads
    // the entries of one sale it may see (what a tab's page shows paid). Staff asking for one
    // sale's entries reads the same rows either way: the right is not read for them.
    const bool todas = c.equipe() && !comercioId.isEmpty() ? true : c.equipeCom(Permissao::PesquisarLancamentosFinanceiros, &falhou);
    if (falhou) return;
    QVariantList v{empresa()};
    QString sql = QStringLiteral("SELECT t.* FROM \"lancamentos\" t WHERE t.\"status\" = 1 AND t.\"empresaid\" = ?");
    if (!todas) {
        // Only the entries of a sale the login may see.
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
    c.responder(QStringLiteral("lancamentos"), sql, v, ocultas(c.equipe()));
}

void tblPessoas(const httplib::Request& req, httplib::Response& res)
{
    Consulta c(req, res);
    if (c.recusada()) return;
    const QString pessoaId = c.param("pessoaid", TipoParametro::Id);
    if (c.parametrosRecusados()) return;
    bool falhou = false;
    // The company's people are the desktop's search of them; without its right a login reads
    // its own row.
    const bool todas = c.equipeCom(Permissao::PesquisarPessoas, &falhou);
    if (falhou) return;
    QVariantList v{empresa()};
    QString sql = "SELECT t.* FROM \"pessoas\" t WHERE t.\"status\" = 1 AND " + kEmpresaOuSem;
    if (!todas) {
        if (comandaDoQrCode(*c.token) >= 0) return c.vazio();
        if (!pessoaId.isEmpty() && pessoaId != c.pid()) return c.vazio();
        sql += QStringLiteral(" AND t.\"id\" = ?");
        v << c.pid();
    } else if (!pessoaId.isEmpty()) {
        sql += QStringLiteral(" AND t.\"id\" = ?");
        v << pessoaId;
    }
    c.responder(QStringLiteral("pessoas"), sql, v, ocultas(c.equipe()));
}

void tblEnderecos(const httplib::Request& req, httplib::Response& res)
{
    Consulta c(req, res);
    if (c.recusada()) return;
    const QString origemId = c.param("origemid", TipoParametro::Id);
    if (c.parametrosRecusados()) return;
    // The people's addresses are part of their register: the same right as their rows.
    bool falhou = false;
    const bool todas = c.equipeCom(Permissao::PesquisarPessoas, &falhou);
    if (falhou) return;
    QVariantList v;
    QString sql = QStringLiteral("SELECT t.* FROM \"enderecos\" t WHERE t.\"status\" = 1");
    if (!todas) {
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
    c.responder(QStringLiteral("enderecos"), sql, v, ocultas(c.equipe()));
}

void tblLocais(const httplib::Request& req, httplib::Response& res)
{
    Consulta c(req, res);
    if (c.recusada() || c.parametrosRecusados()) return;
    c.responderCatalogo(QStringLiteral("locais"), QStringLiteral("SELECT t.* FROM \"locais\" t WHERE t.\"status\" = 1 AND t.\"empresaid\" = ?"),
                {empresa()}, ocultas(c.equipe()));
}
