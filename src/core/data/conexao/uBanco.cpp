#include "core/data/conexao/uBanco.h"
#include "core/data/conexao/bancoConcorrente.h"
#include "core/data/conexao/driverFirebird.h"
#include "core/data/conexao/funcaoExecutarSQL.h"
#include "core/data/funcaoCarimbo.h"

#include "core/text/funcaoRemoverAcentos.h"

#include "core/settings/funcaoConfigINI.h"
#include "core/settings/uCriptografia.h"
#include "platform/pastaPrograma.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QMutex>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QSqlResult>
#include <QThread>
#include <QThreadStorage>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include <ibase.h>

namespace {
// A statement prepared on a connection's attachment with the client library itself, its
// parameters passed as texts (the server converts them to the types it described) and its
// numbers read as doubles.
struct DeclaracaoPreparada
{
    isc_stmt_handle stmt = 0;
    XSQLDA* entrada = nullptr;
    XSQLDA* saida = nullptr;
    std::vector<std::unique_ptr<char[]>> dados; // one buffer per output column
    std::vector<short> nulos;                  // the output columns' NULL flags
    int tipo = 0;                              // isc_info_sql_stmt_select, _insert, _update...
    quint64 execucao = 0;                      // the thread's number of its last run

    DeclaracaoPreparada() = default;
    DeclaracaoPreparada(const DeclaracaoPreparada&) = delete;
    DeclaracaoPreparada& operator=(const DeclaracaoPreparada&) = delete;
    ~DeclaracaoPreparada()
    {
        // On an attachment already gone the client answers an error, nothing more.
        ISC_STATUS_ARRAY st{};
        if (stmt) isc_dsql_free_statement(st, &stmt, DSQL_drop);
        std::free(entrada);
        std::free(saida);
    }
};
}

struct TformBanco::PorThread
{
    // Statements kept prepared on the main connection, by their text, and the attachment they
    // belong to. They go before the connection closes.
    isc_db_handle anexoPreparadas = 0;
    std::map<QString, std::unique_ptr<DeclaracaoPreparada>> preparadas;
    quint64 execucoes = 0; // runs in the data layer's own write transactions, numbered
    // Texts of queries this module does not read itself (a blob column): the Qt driver's.
    std::set<QString> semLeituraPropria;
    void largarPreparadas()
    {
        encerrarLeituraMantida();
        preparadas.clear();
        semLeituraPropria.clear();
        anexoPreparadas = 0;
    }
    // Room for the statement of sql: texts built from values that vary (IN lists of every
    // length) could pile up without end.
    void limitarPreparadas(const QString& sql);

    // On the program's main thread the kept statements share one read transaction, started at
    // the first read and ended once reads stop for kLeituraOciosaMs: a scan at the counter
    // then costs the server its statements alone, not a start and an end of a transaction
    // each, which wait behind the other stations' commits on a busy server. Read-committed,
    // every statement still sees what was committed when it runs.
    isc_tr_handle leituraMantida = 0;
    qint64 ultimaLeituraMantida = 0;
    bool fimLeituraAgendado = false;
    void encerrarLeituraMantida()
    {
        ISC_STATUS_ARRAY st{};
        if (leituraMantida) isc_commit_transaction(st, &leituraMantida);
        if (leituraMantida) isc_rollback_transaction(st, &leituraMantida);
        leituraMantida = 0; // on an attachment already gone, the handle went with it
    }

    QString nomeBanco;
    quint64 geracao = 0;
    // The attachment is checked at most once in kIntervaloVerificacaoMs; a connection that
    // could not open waits proximaTentativa before trying again, longer after each failure.
    qint64 ultimaVerificacao = 0;
    qint64 proximaTentativa = 0;
    int falhasSeguidas = 0;
    QString nomeNF;
    QString arquivoNFAberto;
    QString erro;

    static void remover(QString& nome)
    {
        if (nome.isEmpty()) return;
        {
            QSqlDatabase db = QSqlDatabase::database(nome, false);
            if (db.isValid()) db.close();
        }
        QSqlDatabase::removeDatabase(nome);
        nome.clear();
    }
    ~PorThread()
    {
        largarPreparadas();
        remover(nomeBanco);
        remover(nomeNF);
    }
};

namespace {
// Before any connection of the process is made.
[[maybe_unused]] const bool driverRegistrado = registrarDriverFirebird();
QMutex travaParametros;
ParametrosBanco parametrosAtuais;
QString arquivoNFDefinido;
std::atomic<quint64> geracaoAtual{1};
QThreadStorage<TformBanco::PorThread*>* armazenamento()
{
    static QThreadStorage<TformBanco::PorThread*> s;
    return &s;
}
std::atomic<quint64> contadorNomes{0};

QString nomeConexao(const char* prefixo)
{
    return QStringLiteral("%1_%2").arg(prefixo).arg(++contadorNomes);
}
}

namespace {
constexpr qint64 kIntervaloVerificacaoMs = 1000;
constexpr qint64 kLeituraOciosaMs = 1000;
constexpr qint64 kEsperaMaximaReconexaoMs = 1000;
// Statements kept prepared on one thread's attachment at most.
constexpr size_t kDeclaracoesMantidas = 256;
std::atomic<qint64> desvioEstacaoMs{0};

qint64 relogioMonotonicoMs()
{
    static QElapsedTimer* relogio = [] {
        auto* r = new QElapsedTimer;
        r->start();
        return r;
    }();
    // Never 0, so that a first check is always due.
    return relogio->elapsed() + kIntervaloVerificacaoMs;
}

isc_db_handle anexoDe(const QSqlDatabase& db);

// Asks the server something about the attachment: a dropped one answers with an error.
bool anexoVivo(const QSqlDatabase& db)
{
    isc_db_handle anexo = anexoDe(db);
    if (!anexo) return true; // not a Firebird attachment: nothing to check here
    const char pedido[] = {isc_info_attachment_id, isc_info_end};
    char resposta[32];
    ISC_STATUS_ARRAY st{};
    isc_database_info(st, &anexo, sizeof(pedido), pedido, sizeof(resposta), resposta);
    return !(st[0] == 1 && st[1]);
}

// Server minus station clock, measured when this thread's main connection opened.
thread_local std::optional<qint64> desvioServidorDaThread;

void medirDesvio(const QSqlDatabase& db)
{
    const QDateTime antes = agoraEstacao();
    const std::optional<QDateTime> servidor = horaDoServidor(db);
    const QDateTime depois = agoraEstacao();
    if (!servidor) return;
    // The server answered somewhere between the two readings: its middle.
    const QDateTime meio = antes.addMSecs(antes.msecsTo(depois) / 2);
    desvioServidorDaThread = meio.msecsTo(*servidor);
}
}

QDateTime agoraEstacao() { return QDateTime::currentDateTime().addMSecs(desvioEstacaoMs.load()); }
void definirDesvioRelogioEstacao(qint64 desvioMs) { desvioEstacaoMs = desvioMs; }

std::optional<QDateTime> horaDoServidor(const QSqlDatabase& db, QString* erro)
{
    if (!ehFirebird(db)) return agoraEstacao();
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT CURRENT_TIMESTAMP FROM RDB$DATABASE")) || !q.next()) {
        if (erro) *erro = textoErroBanco(db, q.lastError());
        return std::nullopt;
    }
    return q.value(0).toDateTime();
}

QDateTime agoraDoBanco()
{
    return agoraEstacao().addMSecs(diferencaRelogioServidorMs().value_or(0));
}

std::optional<qint64> diferencaRelogioServidorMs()
{
    formBanco().Banco();
    return desvioServidorDaThread;
}

bool erroConflitoConcorrente(const QString& erro)
{
    return erro.contains(QLatin1String("update conflicts with concurrent update"), Qt::CaseInsensitive) ||
           erro.contains(QLatin1String("deadlock"), Qt::CaseInsensitive) ||
           erro.contains(QLatin1String("lock conflict"), Qt::CaseInsensitive);
}

bool erroConexaoPerdida(const QSqlError& erro)
{
    // SQLCODE -902: the attachment or the server is gone (network error, shutdown, lost
    // connection); also a connection that could not be opened again.
    if (erro.nativeErrorCode() == QLatin1String("-902")) return true;
    const QString t = erro.text();
    for (const char* m : {"network", "connection lost", "Error reading data from the connection",
                          "Error writing data to the connection", "shutdown", "Unable to complete network request",
                          "connection shutdown", "Connection refused", "Unable to open database",
                          "Could not open database", "Driver not loaded"})
        if (t.contains(QLatin1String(m), Qt::CaseInsensitive)) return true;
    return false;
}

QString mensagemServidorInacessivel()
{
    return QStringLiteral("Não foi possível acessar o servidor do banco de dados. Verifique se o servidor está "
                          "ligado e a rede está funcionando, e tente novamente.");
}

QString textoErroBanco(const QSqlDatabase& db, const QSqlError& erro)
{
    if (!db.isOpen() || erroConexaoPerdida(erro)) return mensagemServidorInacessivel();
    return erro.text();
}

namespace {
// The steps of a transaction just begun on db, its statements kept prepared while they run
// and dropped before the commit or rollback.
bool passosGuardando(QSqlDatabase& db, const std::function<bool(QSqlDatabase&, QString*)>& passos, QString* motivo)
{
    DeclaracoesDaTransacao guardadas(db);
    return passos(db, motivo);
}

// Runs tentar (one whole transaction, undone when it fails) again while it fails because another
// station changed or holds a row it needs, up to tentativas times; *definitivo stops it at once.
bool repetirEmConflito(int tentativas, const std::function<bool(QString*, bool*)>& tentar, QString* erro)
{
    QString motivo;
    for (int i = 0; i < std::max(1, tentativas); ++i) {
        bool definitivo = false;
        if (tentar(&motivo, &definitivo)) return true;
        if (definitivo || !erroConflitoConcorrente(motivo)) break;
        // The other station's transaction has just ended: going again at once takes the row
        // before that station's next transaction does; after a few meetings a short pause
        // keeps the two from meeting again and again.
        if (i >= 2) QThread::msleep(static_cast<unsigned long>(1 + (i % 8)));
    }
    if (erro) *erro = motivo;
    return false;
}
}

namespace {
// Steps asked for a transaction of their own inside the data layer's write transaction on the
// same connection are part of it, as they are of a Qt transaction of the caller's.
bool passosNaNativa(QSqlDatabase& db, const std::function<bool(QSqlDatabase&, QString*)>& passos, QString* erro)
{
    QString motivo;
    if (passos(db, &motivo)) return true;
    if (erro) *erro = motivo;
    return false;
}
}

namespace {
// The driver's own transaction on db, run again after a conflict; a transaction of the
// caller's open on the connection takes the steps once.
bool transacaoDoDriver(QSqlDatabase db, const PassosTransacao& passos, QString* erro, int tentativas)
{
    if (emTransacaoNativa(db)) return passosNaNativa(db, passos, erro);
    return repetirEmConflito(
        tentativas,
        [&](QString* motivo, bool* definitivo) {
            if (!db.transaction()) {
                *definitivo = true;
                if (!db.isOpen()) {
                    *motivo = mensagemServidorInacessivel();
                    return false;
                }
                // A transaction of the caller's is open on the connection: the steps are part
                // of it, run once; its commit or rollback decides.
                return passos(db, motivo);
            }
            if (passosGuardando(db, passos, motivo)) {
                if (db.commit()) return true;
                *motivo = textoErroBanco(db, db.lastError());
            }
            db.rollback();
            return false;
        },
        erro);
}
}

TformBanco& TformBanco::instancia()
{
    static TformBanco* b = new TformBanco; // lives until the process ends
    return *b;
}

TformBanco& formBanco() { return TformBanco::instancia(); }

bool ehFirebird(const QSqlDatabase& db) { return db.driverName() == QLatin1String(kDriverFirebird); }

TformBanco::PorThread& TformBanco::local()
{
    auto* s = armazenamento();
    if (!s->hasLocalData()) s->setLocalData(new PorThread);
    return *s->localData();
}

void TformBanco::configurar(const ParametrosBanco& p)
{
    {
        QMutexLocker l(&travaParametros);
        parametrosAtuais = p;
    }
    ++geracaoAtual;
}

ParametrosBanco TformBanco::parametros() const
{
    QMutexLocker l(&travaParametros);
    return parametrosAtuais;
}

bool TformBanco::configurado() const
{
    QMutexLocker l(&travaParametros);
    return !parametrosAtuais.arquivo.isEmpty();
}

QSqlDatabase TformBanco::Banco()
{
    PorThread& t = local();
    const quint64 g = geracaoAtual.load();
    if (t.nomeBanco.isEmpty() || t.geracao != g) {
        t.largarPreparadas();
        PorThread::remover(t.nomeBanco);
        const ParametrosBanco p = parametros();
        t.nomeBanco = nomeConexao("Banco");
        t.geracao = g;
        // New parameters: the waits earned by the old ones do not apply.
        t.proximaTentativa = 0;
        t.falhasSeguidas = 0;
        QSqlDatabase db = QSqlDatabase::addDatabase(kDriverFirebird, t.nomeBanco);
        db.setHostName(p.host);
        if (!p.host.isEmpty()) db.setPort(p.porta);
        db.setDatabaseName(p.arquivo);
        db.setUserName(p.usuario);
        db.setPassword(p.senha);
        db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
    }
    QSqlDatabase db = QSqlDatabase::database(t.nomeBanco, false);
    if (db.databaseName().isEmpty()) {
        t.erro = QStringLiteral("Banco de dados não configurado.");
        return db;
    }
    const qint64 agora = relogioMonotonicoMs();
    // An attachment the server dropped (it stopped, or the network went) stays "open" on this
    // side and fails every statement: it is closed and opened again, never kept.
    if (db.isOpen() && agora - t.ultimaVerificacao >= kIntervaloVerificacaoMs) {
        t.ultimaVerificacao = agora;
        if (!anexoVivo(db)) {
            t.largarPreparadas();
            db.close();
            t.proximaTentativa = 0;
        }
    }
    if (!db.isOpen()) {
        if (agora < t.proximaTentativa) return db;
        if (db.open()) {
            t.erro.clear();
            t.falhasSeguidas = 0;
            t.ultimaVerificacao = agora;
            medirDesvio(db);
        } else {
            t.erro = db.lastError().text();
            ++t.falhasSeguidas;
            t.proximaTentativa = agora + std::min<qint64>(kEsperaMaximaReconexaoMs, 100LL << std::min(t.falhasSeguidas, 4));
        }
    }
    return db;
}

bool TformBanco::conectar(QString* erro)
{
    // Asked for now: no waiting for the back-off of earlier failures.
    local().proximaTentativa = 0;
    QSqlDatabase db = Banco();
    if (!db.isOpen() && erro) *erro = local().erro;
    return db.isOpen();
}

void TformBanco::desconectar()
{
    {
        QMutexLocker l(&travaParametros);
        parametrosAtuais.arquivo.clear();
    }
    ++geracaoAtual;
    local().largarPreparadas();
    PorThread::remover(local().nomeBanco);
}

bool TformBanco::conectado()
{
    return configurado() && Banco().isOpen();
}

void TformBanco::definirArquivoNF(const QString& caminho)
{
    QMutexLocker l(&travaParametros);
    arquivoNFDefinido = caminho;
}

QString TformBanco::arquivoNF() const
{
    QMutexLocker l(&travaParametros);
    return arquivoNFDefinido.isEmpty() ? caminhoPrograma("nfdados.db") : arquivoNFDefinido;
}

QSqlDatabase TformBanco::ConexaNF()
{
    PorThread& t = local();
    const QString arquivo = arquivoNF();
    if (t.nomeNF.isEmpty() || t.arquivoNFAberto != arquivo) {
        PorThread::remover(t.nomeNF);
        t.nomeNF = nomeConexao("ConexaNF");
        t.arquivoNFAberto = arquivo;
        QSqlDatabase db = QSqlDatabase::addDatabase(kDriverSQLite, t.nomeNF);
        db.setDatabaseName(arquivo);
    }
    QSqlDatabase db = QSqlDatabase::database(t.nomeNF, false);
    if (!db.isOpen() && !db.open()) t.erro = db.lastError().text();
    return db;
}

QString TformBanco::ultimoErro() const
{
    return const_cast<TformBanco*>(this)->local().erro;
}

QSqlQuery TformBanco::query() { return QSqlQuery(Banco()); }
QSqlQuery TformBanco::querynf() { return QSqlQuery(ConexaNF()); }

namespace {
QString alvoFirebird(const ParametrosBanco& p)
{
    if (p.host.isEmpty()) return p.arquivo;
    return QStringLiteral("%1/%2:%3").arg(p.host).arg(p.porta).arg(p.arquivo);
}

// The attach parameters with the user and password.
QByteArray dpbComUsuario(const ParametrosBanco& p)
{
    const QByteArray usuario = p.usuario.toUtf8(), senha = p.senha.toUtf8();
    QByteArray dpb;
    dpb.append(char(isc_dpb_version1));
    dpb.append(char(isc_dpb_user_name)).append(char(usuario.size())).append(usuario);
    dpb.append(char(isc_dpb_password)).append(char(senha.size())).append(senha);
    return dpb;
}

QString textoStatus(const ISC_STATUS* st)
{
    QString texto;
    char buf[512];
    const ISC_STATUS* pv = st;
    while (fb_interpret(buf, sizeof(buf), &pv)) {
        if (!texto.isEmpty()) texto += ' ';
        texto += QString::fromUtf8(buf);
    }
    return texto;
}
}

bool definirEscritaForcada(const ParametrosBanco& p, bool ligada, QString* erro)
{
    const QByteArray alvo = alvoFirebird(p).toUtf8();
    QByteArray dpb = dpbComUsuario(p);
    dpb.append(char(isc_dpb_force_write)).append(char(1)).append(char(ligada ? 1 : 0));
    ISC_STATUS_ARRAY st{};
    isc_db_handle db = 0;
    isc_attach_database(st, 0, alvo.constData(), &db, static_cast<short>(dpb.size()), dpb.constData());
    if (st[0] == 1 && st[1]) {
        if (erro) *erro = textoStatus(st);
        return false;
    }
    isc_detach_database(st, &db);
    return true;
}

bool criarBancoFirebirdVazio(const ParametrosBanco& p, QString* erro)
{
    const QString alvo = alvoFirebird(p);
    auto aspas = [](QString t) { return "'" + t.replace('\'', "''") + "'"; };
    // DDL takes no parameters; the path is ours and every text is quoted as a literal.
    const QByteArray sql = ("CREATE DATABASE " + aspas(alvo) + " USER " + aspas(p.usuario) + " PASSWORD "
                            + aspas(p.senha) + " PAGE_SIZE 8192 DEFAULT CHARACTER SET UTF8")
                               .toUtf8();
    ISC_STATUS_ARRAY st{};
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;
    isc_dsql_execute_immediate(st, &db, &tr, 0, sql.constData(), SQL_DIALECT_V6, nullptr);
    if (st[0] == 1 && st[1]) {
        if (erro) *erro = textoStatus(st);
        return false;
    }
    isc_detach_database(st, &db);
    return true;
}

QString senhaAdministradorBanco()
{
    const QString guardada = lerINIString("Banco_Dados", "SenhaSYSDBA", kArquivoConfigLocal, QString());
    if (guardada.isEmpty()) return QString::fromLatin1(kSenhaAdministradorPadrao);
    const QString s = descriptografar(guardada);
    return s.isEmpty() ? QString::fromLatin1(kSenhaAdministradorPadrao) : s;
}

bool gravarSenhaAdministradorBanco(const QString& senha)
{
    return gravarINIString("Banco_Dados", "SenhaSYSDBA", criptografar(senha), kArquivoConfigLocal);
}

EstadoArquivoBanco diagnosticarArquivoBanco(const ParametrosBanco& p, QString* erro)
{
    const QByteArray alvo = alvoFirebird(p).toUtf8();
    const QByteArray dpb = dpbComUsuario(p);
    ISC_STATUS_ARRAY st{};
    isc_db_handle db = 0;
    isc_attach_database(st, 0, alvo.constData(), &db, static_cast<short>(dpb.size()), dpb.constData());
    if (!(st[0] == 1 && st[1])) {
        isc_detach_database(st, &db);
        return EstadoArquivoBanco::Abre;
    }
    if (erro) *erro = textoStatus(st);
    if (st[1] == isc_bad_db_format) return EstadoArquivoBanco::NaoEhBanco;
    // A failed read of the file with no error of the system behind it: the file ends before
    // the database it begins with (an empty or cut copy). A disk error carries the system's
    // error and is left alone, as is a file that cannot be opened at all.
    if (st[1] != isc_io_error || st[2] != isc_arg_string || qstrcmp(reinterpret_cast<const char*>(st[3]), "read") != 0)
        return EstadoArquivoBanco::OutraFalha;
    for (const ISC_STATUS* s = st; *s != isc_arg_end; s += (*s == isc_arg_cstring ? 3 : 2))
        if ((*s == isc_arg_gds && s[1] == isc_io_read_err) || *s == isc_arg_unix) return EstadoArquivoBanco::OutraFalha;
    return EstadoArquivoBanco::NaoEhBanco;
}

namespace {
// "%", "_" and the escape character itself as plain characters of a LIKE pattern (ESCAPE '\').
QString escaparLike(QString texto)
{
    texto.replace(u'\\', QLatin1String("\\\\"));
    texto.replace(u'%', QLatin1String("\\%"));
    texto.replace(u'_', QLatin1String("\\_"));
    return texto;
}

// Every form a letter of the (accent-free) search text may take in a stored value: both cases
// and the accented letters that removerAcentos reduces to it.
QString formasDaLetra(QChar letra)
{
    static const QString acentuadas = QStringLiteral("áàâäãéèêëíìîïóòôöõúùûüñçÁÀÂÄÃÉÈÊËÍÌÎÏÓÒÔÖÕÚÙÛÜÑÇ");
    static const QString semAcento = removerAcentos(acentuadas);
    QString formas = QString(letra.toLower()) + letra.toUpper();
    for (int i = 0; i < acentuadas.size(); ++i)
        if (semAcento[i].toLower() == letra.toLower()) formas += acentuadas[i];
    return formas;
}

// The longest text a cast search value may have (a UTF-8 VARCHAR holds 8191 characters).
constexpr int kTamanhoValorFirebird = 8191;
}

CondicaoTexto condicaoContem(DialetoSQL dialeto, const QString& coluna, const QString& texto)
{
    const QString simples = removerAcentos(texto);
    if (dialeto == DialetoSQL::Firebird) {
        // Without letters there is no case or accent to ignore, and the plain comparison is
        // many times cheaper than the collation's.
        if (std::none_of(simples.cbegin(), simples.cend(), [](QChar c) { return c.isLetter(); }))
            return condicaoContemExato(dialeto, coluna, simples);
        // Each letter as the class of its forms: SIMILAR TO over the stored text is several
        // times cheaper than folding every value under an accent-insensitive collation, which
        // costs a pass of the table per column. Characters that mean something to SIMILAR TO
        // are escaped; any other may not be.
        static const QString especiais = QStringLiteral("[]()|^-+*%_?{}\\");
        QString padrao = QStringLiteral("%");
        for (const QChar c : simples) {
            if (c.isLetter())
                padrao += '[' + formasDaLetra(c) + ']';
            else
                padrao += especiais.contains(c) ? QString(u'\\') + c : QString(c);
        }
        padrao += '%';
        // A text too long for that (hundreds of letters) keeps the collation, whatever it costs.
        // The value is cast to a text of its own: one longer than the column compares (and
        // finds nothing) instead of raising a truncation error.
        if (padrao.size() > kTamanhoValorFirebird)
            return {coluna + QStringLiteral(" COLLATE UNICODE_CI_AI LIKE CAST(? AS VARCHAR(%1)) ESCAPE '\\'").arg(2002),
                    '%' + escaparLike(simples) + '%'};
        return {coluna + QStringLiteral(" SIMILAR TO CAST(? AS VARCHAR(%1)) ESCAPE '\\'").arg(kTamanhoValorFirebird), padrao};
    }
    QString padrao = QStringLiteral("*");
    for (const QChar c : simples) {
        if (!c.isLetter()) {
            // Inside a class every character is plain, "*", "?" and "[" included.
            padrao += c == u']' ? QString(c) : QStringLiteral("[%1]").arg(c);
            continue;
        }
        padrao += '[' + formasDaLetra(c) + ']';
    }
    return {coluna + QStringLiteral(" GLOB ?"), padrao + '*'};
}

CondicaoTexto condicaoContemExato(DialetoSQL dialeto, const QString& coluna, const QString& texto)
{
    if (dialeto == DialetoSQL::Firebird)
        return {coluna + QStringLiteral(" LIKE CAST(? AS VARCHAR(%1)) ESCAPE '\\'").arg(2002), '%' + escaparLike(texto) + '%'};
    return {QStringLiteral("instr(%1, ?) > 0").arg(coluna), texto};
}

namespace {
bool falhou(const ISC_STATUS* st) { return st[0] == 1 && st[1] != 0; }

XSQLDA* novaDescricao(short colunas)
{
    const short n = std::max<short>(colunas, 1);
    auto* da = static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(n)));
    da->version = SQLDA_VERSION1;
    da->sqln = n;
    return da;
}

// Reading only, each statement seeing what was committed when it runs; such a transaction
// keeps no old record versions alive either.
bool iniciarLeitura(ISC_STATUS* st, isc_db_handle* anexo, isc_tr_handle* tr)
{
    static const char tpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version,
                               isc_tpb_nowait};
    isc_start_transaction(st, tr, 1, anexo, static_cast<unsigned short>(sizeof(tpb)), tpb);
    return !falhou(st);
}

// Reading only, every statement seeing the database as it was when the transaction began: the
// rows of a long list are one consistent picture, as a Qt query's default transaction gives.
bool iniciarLeituraInstantanea(ISC_STATUS* st, isc_db_handle* anexo, isc_tr_handle* tr)
{
    static const char tpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_concurrency, isc_tpb_nowait};
    isc_start_transaction(st, tr, 1, anexo, static_cast<unsigned short>(sizeof(tpb)), tpb);
    return !falhou(st);
}

void encerrarLeitura(isc_tr_handle* tr)
{
    ISC_STATUS_ARRAY st{};
    if (*tr) isc_commit_transaction(st, tr);
    if (*tr) isc_rollback_transaction(st, tr);
}

// The output columns as the program reads them: numbers with decimals (and every float) as
// doubles, whole numbers as 64-bit integers, texts, dates and times as they are; all nullable.
// A column of another type (a blob) fails, *semLeitura then true.
bool prepararSaidas(DeclaracaoPreparada* d, QString* erro, bool* semLeitura)
{
    d->dados.clear();
    for (short i = 0; i < d->saida->sqld; ++i) {
        XSQLVAR& v = d->saida->sqlvar[i];
        const short tipo = v.sqltype & ~1;
        int bytes = v.sqllen;
        switch (tipo) {
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64:
            v.sqltype = static_cast<short>(v.sqlscale < 0 ? SQL_DOUBLE : SQL_INT64);
            v.sqlscale = 0;
            v.sqllen = bytes = 8;
            break;
        case SQL_FLOAT:
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
            v.sqltype = SQL_DOUBLE;
            v.sqllen = bytes = 8;
            break;
        case SQL_VARYING: bytes = v.sqllen + 2; break;
        case SQL_TEXT:
        case SQL_TIMESTAMP:
        case SQL_TYPE_DATE:
        case SQL_TYPE_TIME:
        case SQL_BOOLEAN: break;
        default:
            if (erro) *erro = QStringLiteral("Tipo de coluna sem leitura: %1").arg(tipo);
            if (semLeitura) *semLeitura = true;
            return false;
        }
        v.sqltype |= 1;
        d->dados.push_back(std::make_unique<char[]>(static_cast<size_t>(std::max(bytes, 8))));
    }
    d->nulos.assign(static_cast<size_t>(d->saida->sqld), 0);
    for (short i = 0; i < d->saida->sqld; ++i) {
        d->saida->sqlvar[i].sqldata = d->dados[static_cast<size_t>(i)].get();
        d->saida->sqlvar[i].sqlind = &d->nulos[static_cast<size_t>(i)];
    }
    return true;
}

std::unique_ptr<DeclaracaoPreparada> prepararDeclaracao(isc_db_handle* anexo, const QString& sql, QString* erro,
                                                        isc_tr_handle* naTransacao = nullptr, bool* semLeitura = nullptr)
{
    auto d = std::make_unique<DeclaracaoPreparada>();
    ISC_STATUS_ARRAY st{};
    // A statement is not bound to the transaction it is prepared in: one already open serves,
    // else a short read of its own.
    isc_tr_handle propria = 0;
    isc_tr_handle* tr = naTransacao ? naTransacao : &propria;
    auto falha = [&]() -> std::unique_ptr<DeclaracaoPreparada> {
        if (erro) *erro = textoStatus(st);
        encerrarLeitura(&propria);
        return nullptr;
    };
    if (!naTransacao && !iniciarLeitura(st, anexo, &propria)) return falha();
    isc_dsql_allocate_statement(st, anexo, &d->stmt);
    if (falhou(st)) return falha();
    d->saida = novaDescricao(1);
    const QByteArray texto = sql.toUtf8();
    isc_dsql_prepare(st, tr, &d->stmt, 0, texto.constData(), SQL_DIALECT_V6, d->saida);
    if (falhou(st)) return falha();
    if (d->saida->sqld > d->saida->sqln) {
        const short n = d->saida->sqld;
        std::free(d->saida);
        d->saida = novaDescricao(n);
        isc_dsql_describe(st, &d->stmt, SQL_DIALECT_V6, d->saida);
        if (falhou(st)) return falha();
    }
    d->entrada = novaDescricao(1);
    isc_dsql_describe_bind(st, &d->stmt, SQL_DIALECT_V6, d->entrada);
    if (falhou(st)) return falha();
    if (d->entrada->sqld > d->entrada->sqln) {
        const short n = d->entrada->sqld;
        std::free(d->entrada);
        d->entrada = novaDescricao(n);
        isc_dsql_describe_bind(st, &d->stmt, SQL_DIALECT_V6, d->entrada);
        if (falhou(st)) return falha();
    }
    const char pedido[] = {isc_info_sql_stmt_type};
    char resposta[16] = {};
    isc_dsql_sql_info(st, &d->stmt, sizeof(pedido), pedido, sizeof(resposta), resposta);
    if (falhou(st)) return falha();
    if (resposta[0] == isc_info_sql_stmt_type)
        d->tipo = static_cast<int>(isc_vax_integer(resposta + 3, static_cast<short>(isc_vax_integer(resposta + 1, 2))));
    encerrarLeitura(&propria);
    if (!prepararSaidas(d.get(), erro, semLeitura)) return nullptr;
    return d;
}

// The statement of the text kept on the attachment, prepared now (in tr when given) when there
// is none, which *recente then says; nullptr with the reason when it does not prepare.
DeclaracaoPreparada* declaracaoMantida(std::map<QString, std::unique_ptr<DeclaracaoPreparada>>& preparadas,
                                       isc_db_handle* anexo, const QString& sql, isc_tr_handle* tr, bool* recente,
                                       QString* erro, bool* semLeitura = nullptr)
{
    std::unique_ptr<DeclaracaoPreparada>& d = preparadas[sql];
    *recente = !d;
    if (!d && !(d = prepararDeclaracao(anexo, sql, erro, tr, semLeitura))) {
        preparadas.erase(sql);
        return nullptr;
    }
    return d.get();
}

// A parameter as the text the server converts to the type it described.
QByteArray textoParametro(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::QDateTime: return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toUtf8();
    case QMetaType::QDate: return v.toDate().toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
    case QMetaType::QTime: return v.toTime().toString(QStringLiteral("HH:mm:ss.zzz")).toUtf8();
    case QMetaType::Double:
    case QMetaType::Float: return QByteArray::number(v.toDouble(), 'g', 17);
    case QMetaType::Bool: return v.toBool() ? "TRUE" : "FALSE";
    default: return v.toString().toUtf8();
    }
}

// The values bound to the statement's parameters in order, as texts kept in textos and nulos
// while it runs. False when their number is not the statement's.
bool vincularValores(DeclaracaoPreparada* d, const QVariantList& valores, std::vector<QByteArray>* textos,
                     std::vector<short>* nulos, QString* erro)
{
    if (valores.size() != d->entrada->sqld) {
        if (erro) *erro = QStringLiteral("A consulta espera %1 valores, recebeu %2.").arg(d->entrada->sqld).arg(valores.size());
        return false;
    }
    textos->clear();
    textos->reserve(static_cast<size_t>(valores.size()));
    nulos->assign(static_cast<size_t>(valores.size()), 0);
    for (int i = 0; i < valores.size(); ++i) {
        XSQLVAR& v = d->entrada->sqlvar[i];
        const QVariant& valor = valores[i];
        // A flag into a number column goes as the number, as the Qt driver binds it.
        const bool logico = valor.typeId() == QMetaType::Bool && (v.sqltype & ~1) != SQL_BOOLEAN;
        const QByteArray texto = valor.isNull() ? QByteArray()
                                 : logico       ? QByteArray(valor.toBool() ? "1" : "0")
                                                : textoParametro(valor);
        QByteArray buffer(2 + texto.size(), '\0');
        *reinterpret_cast<short*>(buffer.data()) = static_cast<short>(texto.size());
        std::memcpy(buffer.data() + 2, texto.constData(), static_cast<size_t>(texto.size()));
        textos->push_back(buffer);
        v.sqltype = SQL_VARYING | 1;
        v.sqlscale = 0;
        v.sqlsubtype = 0;
        v.sqllen = static_cast<short>(texto.size());
        v.sqldata = textos->back().data();
        (*nulos)[static_cast<size_t>(i)] = valor.isNull() ? -1 : 0;
        v.sqlind = &(*nulos)[static_cast<size_t>(i)];
    }
    return true;
}

QVariant valorColuna(const XSQLVAR& v)
{
    if (*v.sqlind < 0) return QVariant();
    const char* p = v.sqldata;
    switch (v.sqltype & ~1) {
    case SQL_DOUBLE: return *reinterpret_cast<const double*>(p);
    case SQL_INT64: return static_cast<qlonglong>(*reinterpret_cast<const ISC_INT64*>(p));
    case SQL_VARYING: return QString::fromUtf8(p + 2, *reinterpret_cast<const short*>(p));
    case SQL_TEXT: return QString::fromUtf8(p, v.sqllen);
    case SQL_BOOLEAN: return *p != 0;
    case SQL_TIMESTAMP: {
        tm t{};
        isc_decode_timestamp(reinterpret_cast<const ISC_TIMESTAMP*>(p), &t);
        const int ms = static_cast<int>(reinterpret_cast<const ISC_TIMESTAMP*>(p)->timestamp_time % 10000) / 10;
        return QDateTime(QDate(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday), QTime(t.tm_hour, t.tm_min, t.tm_sec, ms));
    }
    case SQL_TYPE_DATE: {
        tm t{};
        isc_decode_sql_date(reinterpret_cast<const ISC_DATE*>(p), &t);
        return QDate(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
    }
    case SQL_TYPE_TIME: {
        tm t{};
        isc_decode_sql_time(reinterpret_cast<const ISC_TIME*>(p), &t);
        const int ms = static_cast<int>(*reinterpret_cast<const ISC_TIME*>(p) % 10000) / 10;
        return QTime(t.tm_hour, t.tm_min, t.tm_sec, ms);
    }
    }
    return QVariant();
}

// The row a fetch left in the statement's output columns.
QVector<QVariant> linhaDaSaida(const DeclaracaoPreparada* d)
{
    QVector<QVariant> linha;
    linha.reserve(d->saida->sqld);
    for (short i = 0; i < d->saida->sqld; ++i) linha.append(valorColuna(d->saida->sqlvar[i]));
    return linha;
}

// The attachment of a Qt connection, as the client library knows it; 0 when it is not open.
isc_db_handle anexoDe(const QSqlDatabase& db)
{
    if (!db.isOpen() || !db.driver()) return 0;
    const QVariant h = db.driver()->handle();
    if (!h.isValid() || h.metaType().sizeOf() != static_cast<qsizetype>(sizeof(isc_db_handle))) return 0;
    return *static_cast<const isc_db_handle*>(h.constData());
}

// This thread's Firebird attachment, its kept statements dropped when they are not of it; 0 with
// the reason when the connection is not open.
isc_db_handle anexoDasPreparadas(TformBanco& banco, TformBanco::PorThread& t, QString* erro)
{
    const QSqlDatabase db = banco.Banco();
    const isc_db_handle anexo = anexoDe(db);
    if (!anexo) {
        if (erro) *erro = db.isOpen() ? QStringLiteral("Conexão sem anexo do Firebird.") : t.erro;
        return 0;
    }
    // The connection was closed and opened again outside this module: its statements went with it.
    if (t.anexoPreparadas != anexo) t.largarPreparadas();
    t.anexoPreparadas = anexo;
    return anexo;
}
}

QStringList camposDaConsulta(const QSqlQuery& q)
{
    QStringList campos;
    // On Firebird the statement describes its own columns; record() would also ask the
    // catalogue for the precision of every decimal column, one query each, at every open.
    const QVariant h = q.result() ? q.result()->handle() : QVariant();
    if (q.isActive() && q.driver() && q.driver()->dbmsType() == QSqlDriver::Interbase && h.isValid() &&
        h.metaType().sizeOf() == static_cast<int>(sizeof(isc_stmt_handle))) {
        isc_stmt_handle stmt = *static_cast<const isc_stmt_handle*>(h.constData());
        ISC_STATUS_ARRAY st{};
        std::unique_ptr<XSQLDA, decltype(&std::free)> da(novaDescricao(32), &std::free);
        isc_dsql_describe(st, &stmt, SQLDA_VERSION1, da.get());
        if (!falhou(st) && da->sqld > da->sqln) {
            da.reset(novaDescricao(da->sqld));
            isc_dsql_describe(st, &stmt, SQLDA_VERSION1, da.get());
        }
        if (stmt && !falhou(st)) {
            for (short i = 0; i < da->sqld; ++i)
                campos << QString::fromUtf8(da->sqlvar[i].aliasname, da->sqlvar[i].aliasname_length).simplified();
            return campos;
        }
    }
    const QSqlRecord registro = q.record();
    for (int i = 0; i < registro.count(); ++i) campos << registro.fieldName(i);
    return campos;
}

bool TformBanco::linhaPreparada(const QString& sql, const QVariantList& valores, QVariantList* linha, QString* erro)
{
    linha->clear();
    QList<QVector<QVariant>> linhas;
    if (!executarPreparada(sql, valores, false, nullptr, &linhas, erro)) return false;
    if (!linhas.isEmpty()) *linha = QVariantList(linhas.first().cbegin(), linhas.first().cend());
    return true;
}

bool TformBanco::linhasPreparadas(const QString& sql, const QVariantList& valores, QStringList* campos,
                                  QList<QVector<QVariant>>* linhas, QString* erro)
{
    return executarPreparada(sql, valores, true, campos, linhas, erro);
}


bool TformBanco::percorrerPreparada(const QString& sql, const QVariantList& valores,
                                    const std::function<void(const QStringList&)>& aoAbrir,
                                    const std::function<bool(QVector<QVariant>&)>& aoLer, QString* erro,
                                    bool* semLeitura)
{
    if (semLeitura) *semLeitura = false;
    PorThread& t = local();
    isc_db_handle anexo = anexoDasPreparadas(*this, t, erro);
    if (!anexo) return false;
    if (t.semLeituraPropria.count(sql)) {
        if (semLeitura) *semLeitura = true;
        if (erro) *erro = QStringLiteral("Consulta com colunas sem leitura própria.");
        return false;
    }
    t.limitarPreparadas(sql);

    for (int tentativa = 0;; ++tentativa) {
        ISC_STATUS_ARRAY st{};
        isc_tr_handle tr = 0;
        if (!iniciarLeituraInstantanea(st, &anexo, &tr)) {
            if (erro) *erro = textoStatus(st);
            return false;
        }
        // A new statement is prepared in the reading's own transaction.
        bool recente = false, semColunas = false;
        DeclaracaoPreparada* d = declaracaoMantida(t.preparadas, &anexo, sql, &tr, &recente, erro, &semColunas);
        // What opens no cursor (a procedure's single row) is the driver's to run.
        if (d && d->tipo != isc_info_sql_stmt_select && d->tipo != isc_info_sql_stmt_select_for_upd) {
            t.preparadas.erase(sql);
            d = nullptr;
            semColunas = true;
            if (erro) *erro = QStringLiteral("Instrução sem cursor.");
        }
        std::vector<QByteArray> textos;
        std::vector<short> nulos;
        if (!d || !vincularValores(d, valores, &textos, &nulos, erro)) {
            encerrarLeitura(&tr);
            if (semColunas) t.semLeituraPropria.insert(sql);
            if (semLeitura) *semLeitura = semColunas;
            return false;
        }
        isc_dsql_execute(st, &tr, &d->stmt, SQL_DIALECT_V6, d->entrada);
        if (falhou(st)) {
            const QString texto = textoStatus(st);
            encerrarLeitura(&tr);
            // A statement kept from before may have lost its attachment: prepared again once.
            if (!recente && tentativa == 0) {
                t.preparadas.erase(sql);
                continue;
            }
            if (erro) *erro = texto;
            return false;
        }
        QStringList campos;
        for (short i = 0; i < d->saida->sqld; ++i) {
            const XSQLVAR& v = d->saida->sqlvar[i];
            campos << QString::fromUtf8(v.aliasname, v.aliasname_length).simplified();
        }
        aoAbrir(campos);
        ISC_STATUS f = 0;
        bool parou = false;
        while (!parou && (f = isc_dsql_fetch(st, &d->stmt, SQLDA_VERSION1, d->saida)) == 0) {
            QVector<QVariant> linha = linhaDaSaida(d);
            parou = !aoLer(linha);
        }
        const bool leu = parou || (f == 100 && !falhou(st));
        const QString texto = leu ? QString() : textoStatus(st);
        ISC_STATUS_ARRAY fechar{};
        isc_dsql_free_statement(fechar, &d->stmt, DSQL_close);
        encerrarLeitura(&tr);
        if (!leu && erro) *erro = texto;
        return leu;
    }
}

bool TformBanco::naThreadPrincipal()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void TformBanco::agendarFimLeitura(PorThread& t)
{
    t.ultimaLeituraMantida = relogioMonotonicoMs();
    if (t.fimLeituraAgendado) return;
    t.fimLeituraAgendado = true;
    QTimer::singleShot(kLeituraOciosaMs, QCoreApplication::instance(), [this] { conferirFimLeitura(); });
}

void TformBanco::conferirFimLeitura()
{
    PorThread& t = local();
    const qint64 ociosa = relogioMonotonicoMs() - t.ultimaLeituraMantida;
    if (t.leituraMantida && ociosa < kLeituraOciosaMs) {
        QTimer::singleShot(kLeituraOciosaMs - ociosa, QCoreApplication::instance(), [this] { conferirFimLeitura(); });
        return;
    }
    t.fimLeituraAgendado = false;
    t.encerrarLeituraMantida();
}

bool TformBanco::executarPreparada(const QString& sql, const QVariantList& valores, bool varias, QStringList* campos,
                                   QList<QVector<QVariant>>* linhas, QString* erro)
{
    linhas->clear();
    if (campos) campos->clear();
    PorThread& t = local();
    isc_db_handle anexo = anexoDasPreparadas(*this, t, erro);
    if (!anexo) return false;
    const bool mantida = naThreadPrincipal();

    for (int tentativa = 0;; ++tentativa) {
        bool recente = false;
        DeclaracaoPreparada* d = declaracaoMantida(t.preparadas, &anexo, sql, nullptr, &recente, erro);
        if (!d) return false;
        std::vector<QByteArray> textos;
        std::vector<short> nulos;
        if (!vincularValores(d, valores, &textos, &nulos, erro)) return false;
        ISC_STATUS_ARRAY st{};
        isc_tr_handle propria = 0;
        isc_tr_handle& tr = mantida ? t.leituraMantida : propria;
        if (!tr && !iniciarLeitura(st, &anexo, &tr)) {
            if (erro) *erro = textoStatus(st);
            return false;
        }
        // A kept transaction that saw a failure is not trusted with the next read.
        const auto fecharLeitura = [&](bool falha) {
            if (!mantida) encerrarLeitura(&propria);
            else if (falha) t.encerrarLeituraMantida();
            else agendarFimLeitura(t);
        };
        // One row: a singleton read in the same call; several: a cursor read to its end.
        const ISC_STATUS r = varias ? isc_dsql_execute(st, &tr, &d->stmt, SQL_DIALECT_V6, d->entrada)
                                    : isc_dsql_execute2(st, &tr, &d->stmt, SQL_DIALECT_V6, d->entrada, d->saida);
        // A singleton read of no row answers 100 with "fetch past the last record" in the
        // status: that is the empty answer, not an error.
        if (!varias && (r == 100 || (st[0] == 1 && st[1] == isc_stream_eof))) {
            fecharLeitura(false);
            return true;
        }
        if (falhou(st)) {
            const QString texto = textoStatus(st);
            fecharLeitura(true);
            // A statement kept from before may have lost its attachment: prepared again once.
            if (!recente && tentativa == 0) {
                t.preparadas.erase(sql);
                continue;
            }
            if (erro) *erro = texto;
            return false;
        }
        const auto lerLinha = [&] { linhas->append(linhaDaSaida(d)); };
        if (!varias) {
            if (r != 100) lerLinha();
            fecharLeitura(false);
            return true;
        }
        if (campos)
            for (short i = 0; i < d->saida->sqld; ++i) {
                const XSQLVAR& v = d->saida->sqlvar[i];
                *campos << QString::fromUtf8(v.aliasname, v.aliasname_length);
            }
        ISC_STATUS f = 0;
        while ((f = isc_dsql_fetch(st, &d->stmt, SQLDA_VERSION1, d->saida)) == 0) lerLinha();
        const bool leu = f == 100 && !falhou(st);
        const QString texto = leu ? QString() : textoStatus(st);
        ISC_STATUS_ARRAY fechar{};
        isc_dsql_free_statement(fechar, &d->stmt, DSQL_close);
        fecharLeitura(!leu);
        if (!leu) {
            linhas->clear();
            if (erro) *erro = texto;
            return false;
        }
        return true;
    }
}

QString TformBanco::planoPreparada(const QString& sql, QString* erro)
{
    isc_db_handle anexo = anexoDe(Banco());
    if (!anexo) {
        if (erro) *erro = local().erro;
        return {};
    }
    std::unique_ptr<DeclaracaoPreparada> d = prepararDeclaracao(&anexo, sql, erro);
    if (!d) return {};
    const char pedido[] = {isc_info_sql_get_plan};
    std::vector<char> resposta(16384);
    ISC_STATUS_ARRAY st{};
    isc_dsql_sql_info(st, &d->stmt, sizeof(pedido), pedido, static_cast<short>(resposta.size()), resposta.data());
    if (falhou(st) || resposta[0] != isc_info_sql_get_plan) {
        if (erro) *erro = textoStatus(st);
        return {};
    }
    const int tamanho = isc_vax_integer(resposta.data() + 1, 2);
    return QString::fromUtf8(resposta.data() + 3, tamanho).trimmed();
}

namespace {
// The write transaction of the data layer's own open on this thread while its steps run: the
// connection it belongs to (by its driver) and the attachment it was started on.
struct TransacaoNativa
{
    const QSqlDriver* driver = nullptr;
    isc_db_handle anexo = 0;
    isc_tr_handle tr = 0;
};
thread_local TransacaoNativa* nativaDaThread = nullptr;

// Reads and writes with the isolation and the waits of the Qt driver's own transactions
// (concurrency, waiting for a row another transaction holds), so that conflicts, and what is
// done again after them, go the same way.
bool iniciarEscrita(ISC_STATUS* st, isc_db_handle* anexo, isc_tr_handle* tr)
{
    static const char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_concurrency, isc_tpb_wait};
    isc_start_transaction(st, tr, 1, anexo, static_cast<unsigned short>(sizeof(tpb)), tpb);
    return !falhou(st);
}

// The server's failure as the user reads it: the unreachable server's message when the
// connection went, else the server's text.
QString textoFalhaNativa(const ISC_STATUS* st)
{
    const QString texto = textoStatus(st);
    if (erroConexaoPerdida(QSqlError(QString(), texto))) return mensagemServidorInacessivel();
    return texto.trimmed().isEmpty() ? QStringLiteral("Erro desconhecido no banco de dados.") : texto;
}

// Rows of a run, as the Qt driver counts them for the statement's kind.
int contarLinhasAfetadas(DeclaracaoPreparada* d)
{
    char item = 0;
    switch (d->tipo) {
    case isc_info_sql_stmt_update: item = isc_info_req_update_count; break;
    case isc_info_sql_stmt_delete: item = isc_info_req_delete_count; break;
    case isc_info_sql_stmt_insert: item = isc_info_req_insert_count; break;
    default: return -1;
    }
    const char pedido[] = {isc_info_sql_records};
    char resposta[64] = {};
    ISC_STATUS_ARRAY st{};
    isc_dsql_sql_info(st, &d->stmt, sizeof(pedido), pedido, sizeof(resposta), resposta);
    if (falhou(st) || resposta[0] != isc_info_sql_records) return -1;
    const char* p = resposta + 3;
    const char* fim = resposta + sizeof(resposta);
    while (p < fim && *p != isc_info_end) {
        const char codigo = *p;
        const short tamanho = static_cast<short>(isc_vax_integer(p + 1, 2));
        if (p + 3 + tamanho > fim) break;
        if (codigo == item) return static_cast<int>(isc_vax_integer(p + 3, tamanho));
        p += 3 + tamanho;
    }
    return 0;
}
}

// The connection's driver, or the Qt driver inside it that its Qt statements answer.
bool emTransacaoNativa(const QSqlDriver* driver)
{
    return nativaDaThread && driver && (nativaDaThread->driver == driver || driverDoQt(nativaDaThread->driver) == driver);
}
bool emTransacaoNativa(const QSqlDatabase& db) { return emTransacaoNativa(db.driver()); }

namespace {
// The data layer's own write transaction on db's Firebird attachment (the driver's elsewhere).
bool transacaoPropria(QSqlDatabase db, const PassosTransacao& passos, QString* erro, int tentativas)
{
    if (emTransacaoNativa(db)) return passosNaNativa(db, passos, erro);
    // Another database (SQLite), a closed connection or a Qt transaction of the caller's open
    // on it: the driver's own transaction, whose behaviour for those cases is the known one.
    // Only where a Qt statement on the connection is refused while it runs (driverFirebird.h).
    isc_db_handle anexo = ehFirebird(db) && ehDriverFirebirdGuardado(db.driver()) ? anexoDe(db) : 0;
    if (!anexo || DeclaracoesDaTransacao::abertaEm(db)) return transacaoDoDriver(db, passos, erro, tentativas);
    return repetirEmConflito(
        tentativas,
        [&](QString* motivo, bool*) {
            ISC_STATUS_ARRAY st{};
            TransacaoNativa n{db.driver(), anexo, 0};
            if (!iniciarEscrita(st, &n.anexo, &n.tr)) {
                *motivo = textoFalhaNativa(st);
                return false;
            }
            // Whatever leaves the steps (an exception included), the transaction ends undone.
            struct Fim
            {
                TransacaoNativa& n;
                ~Fim()
                {
                    nativaDaThread = nullptr;
                    ISC_STATUS_ARRAY r{};
                    if (n.tr) isc_rollback_transaction(r, &n.tr);
                }
            } fim{n};
            nativaDaThread = &n;
            if (!passos(db, motivo)) return false;
            nativaDaThread = nullptr;
            isc_commit_transaction(st, &n.tr);
            if (!falhou(st)) return true;
            *motivo = textoFalhaNativa(st);
            return false;
        },
        erro);
}
}

bool Transacao::executar(QSqlDatabase db, const PassosTransacao& passos, QString* erro) const
{
    // Inside the data layer's transaction on this connection, of either kind: part of it.
    if (emTransacaoNativa(db) || DeclaracoesDaTransacao::abertaEm(db)) return passosNaNativa(db, passos, erro);
    return propria ? transacaoPropria(db, passos, erro, tentativas) : transacaoDoDriver(db, passos, erro, tentativas);
}

void TformBanco::PorThread::limitarPreparadas(const QString& sql)
{
    if (preparadas.size() >= kDeclaracoesMantidas && !preparadas.count(sql)) preparadas.clear();
    if (semLeituraPropria.size() >= kDeclaracoesMantidas) semLeituraPropria.clear();
}

bool TformBanco::executarNaTransacaoNativa(const QString& sql, const QVariantList& valores, QList<QVector<QVariant>>* linhas,
                                           quint64* execucao, QString* erro)
{
    linhas->clear();
    *execucao = 0;
    TransacaoNativa* n = nativaDaThread;
    if (!n) {
        if (erro) *erro = QStringLiteral("Nenhuma transação aberta para a instrução.");
        return false;
    }
    PorThread& t = local();
    // Statements of another attachment (the connection was opened again) are gone with it.
    if (t.anexoPreparadas != n->anexo) t.largarPreparadas();
    t.anexoPreparadas = n->anexo;
    t.limitarPreparadas(sql);

    for (int tentativa = 0;; ++tentativa) {
        bool recente = false;
        DeclaracaoPreparada* d = declaracaoMantida(t.preparadas, &n->anexo, sql, &n->tr, &recente, erro);
        if (!d) return false;
        std::vector<QByteArray> textos;
        std::vector<short> nulos;
        if (!vincularValores(d, valores, &textos, &nulos, erro)) return false;
        ISC_STATUS_ARRAY st{};
        const bool cursor = d->tipo == isc_info_sql_stmt_select || d->tipo == isc_info_sql_stmt_select_for_upd;
        // A statement that answers one row without a cursor (RETURNING, a procedure) answers it
        // in the same call.
        const bool umaLinha = !cursor && d->saida->sqld > 0;
        const ISC_STATUS r = umaLinha ? isc_dsql_execute2(st, &n->tr, &d->stmt, SQL_DIALECT_V6, d->entrada, d->saida)
                                      : isc_dsql_execute(st, &n->tr, &d->stmt, SQL_DIALECT_V6, d->entrada);
        bool ok = !falhou(st);
        const auto lerLinha = [&] { linhas->append(linhaDaSaida(d)); };
        if (ok && umaLinha && r != 100) lerLinha();
        if (ok && cursor) {
            ISC_STATUS f = 0;
            while ((f = isc_dsql_fetch(st, &d->stmt, SQLDA_VERSION1, d->saida)) == 0) lerLinha();
            ok = f == 100 && !falhou(st);
            ISC_STATUS_ARRAY fechar{};
            isc_dsql_free_statement(fechar, &d->stmt, DSQL_close);
        }
        if (!ok) {
            linhas->clear();
            const QString texto = textoFalhaNativa(st);
            // The failed statement undid only itself. One kept from before may have gone stale
            // (its request released by the server): prepared again once. A conflict with
            // another transaction stays what it is, for the transaction to be run again.
            if (!recente && tentativa == 0 && !erroConflitoConcorrente(texto) && texto != mensagemServidorInacessivel()) {
                t.preparadas.erase(sql);
                continue;
            }
            if (erro) *erro = texto;
            return false;
        }
        d->execucao = *execucao = ++t.execucoes;
        return true;
    }
}

int TformBanco::linhasAfetadasNativa(const QString& sql, quint64 execucao)
{
    PorThread& t = local();
    const auto d = t.preparadas.find(sql);
    if (execucao == 0 || d == t.preparadas.end() || d->second->execucao != execucao) return -1;
    return contarLinhasAfetadas(d->second.get());
}

bool linhaLivreEm(const QSqlDatabase& db, const QString& tabela, const QString& id, int limiteMs, bool* ocupada,
                  QString* erro)
{
    *ocupada = false;
    isc_db_handle anexo = ehFirebird(db) ? anexoDe(db) : 0;
    if (!anexo || !identificadorValido(tabela)) return true;
    // A row the caller's own transaction took already is its own: asked again (a second entry
    // of the same document on the register), it is free, and the probe below would wait for it.
    thread_local QHash<QString, qint64> tomadas;
    qint64 transacao = 0;
    {
        ConsultaPreparada q(db);
        if (!q.executar(QStringLiteral("SELECT CURRENT_TRANSACTION FROM RDB$DATABASE"), {}, erro) || !q.next()) return false;
        transacao = q.value(0).toLongLong();
    }
    const QString chave = db.connectionName() + QLatin1Char('|') + tabela + QLatin1Char('|') + id;
    if (tomadas.value(chave, -1) == transacao) return true;
    if (tomadas.size() > 64) tomadas.clear();
    // A transaction of its own on the same attachment, waiting at most the limit for the row
    // and ended at once: it takes nothing the caller's transaction will need.
    const int segundos = std::max(1, (limiteMs + 999) / 1000);
    const char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version, isc_tpb_wait,
                        isc_tpb_lock_timeout, 1, static_cast<char>(std::min(segundos, 127))};
    ISC_STATUS_ARRAY st{};
    isc_tr_handle tr = 0;
    isc_start_transaction(st, &tr, 1, &anexo, static_cast<unsigned short>(sizeof(tpb)), tpb);
    if (falhou(st)) {
        if (erro) *erro = textoFalhaNativa(st);
        return false;
    }
    const QString sql = QStringLiteral("SELECT \"id\" FROM \"%1\" WHERE \"id\" = ? WITH LOCK").arg(tabela);
    std::unique_ptr<DeclaracaoPreparada> d = prepararDeclaracao(&anexo, sql, erro, &tr);
    bool ok = false;
    if (d) {
        std::vector<QByteArray> textos;
        std::vector<short> nulos;
        if (vincularValores(d.get(), {id}, &textos, &nulos, erro)) {
            ISC_STATUS_ARRAY ex{};
            // The row is taken as it is fetched: that is where another station's hold is met.
            isc_dsql_execute(ex, &tr, &d->stmt, SQL_DIALECT_V6, d->entrada);
            ISC_STATUS f = falhou(ex) ? 1 : 0;
            while (f == 0) f = isc_dsql_fetch(ex, &d->stmt, SQLDA_VERSION1, d->saida);
            const QString t = falhou(ex) ? textoStatus(ex) : QString();
            if (f == 100 && !falhou(ex)) {
                ok = true;
            } else if (erroConflitoConcorrente(t) || t.contains(QLatin1String("time-out"), Qt::CaseInsensitive)) {
                *ocupada = true;
                ok = true;
            } else if (erro) {
                *erro = textoFalhaNativa(ex);
            }
            ISC_STATUS_ARRAY fechar{};
            isc_dsql_free_statement(fechar, &d->stmt, DSQL_close);
        }
        d.reset();
    }
    ISC_STATUS_ARRAY fim{};
    isc_rollback_transaction(fim, &tr);
    if (ok && !*ocupada) tomadas.insert(chave, transacao); // the caller takes it next
    return ok;
}
