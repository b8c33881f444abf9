/*
 * Brings the server up and takes it down. The start goes from session to settings download,
 * database, HTTP port, cloud sync and print queue; only a missing company or a port that does not
 * open ends it early. The stop closes the port first, and its outcome decides whether the print
 * queue is waited for. Two pieces of state cross threads, each under its own mutex: the site
 * identifier, written by a pool task, and the service-fee values in the session.
 */
#include "servers/zambrel/inicioZambrel.h"
#include "servers/comum/inicioServidor.h"

#include "core/cloud/funcaoLoginFirebase.h"
#include "core/cloud/httpCliente.h"
#include "core/data/funcaoConfiguracoes.h"
#include "core/data/conexao/uBanco.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/settings/funcaoConfigINI.h"
#include "core/startup/uConectarBanco.h"
#include "core/text/formato/formatoRegional.h"
#include "core/text/codigos/funcaoMD5.h"
#include "platform/arquivos.h"
#include "platform/pastaPrograma.h"
#include "servers/comum/logServidor.h"
#include "servers/zambrel/rotasZambrel.h"
#include "servers/zambrel/pedidos/impressaoZambrel.h"
#include "servers/zambrel/syncZambrel.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QUrl>
#include <QtConcurrent>

namespace {
const QString kSecaoZambrel = QStringLiteral("formZambrel");

// identificador() hands out a bare reference, so whoever reads or writes through it must hold this
// mutex meanwhile.
QMutex& travaIdentificador()
{
    static QMutex m;
    return m;
}
QString& identificador()
{
    static QString s;
    return s;
}

// Reads the text by Brazilian rules, where the comma is the decimal mark: "12,5" gives 12.5, while
// "abc" leaves ok false and gives 0.
double numeroConfiguracao(const QString& chave)
{
    bool ok = false;
    const double v = localeBR().toDouble(lerConfiguracao(chave, QStringLiteral("*"), QStringLiteral("0")).trimmed(), &ok);
    return ok ? v : 0;
}

// Runs on a pool thread with its own copies of both arguments. The second request goes out only
// once the file is in place, so a failed download also leaves the site identifier as it was.
void atualizarConfiguracoesTarefa(const QString& localId, const QString& base)
{
    HttpCliente cliente;
    cliente.definirTempoLimite(15000, 30000);
    cliente.definirPrazoTotal(60000);
    const QString uid = QString::fromLatin1(QUrl::toPercentEncoding(localId));
    // The hash of the current time changes the URL at each call, so a cache keyed by URL cannot
    // answer with an older copy.
    const QString aleatorio = gerarMD5(QDateTime::currentDateTime().toString(Qt::ISODateWithMs));
    const RespostaHttp r = cliente.get(base + "configuracoes.json?uid=" + uid + "&random=" + aleatorio);
    if (r.status != 200) {
        registrarLogServidor("Erro ao atualizar as configurações: " + (r.respondeu() ? QString::number(r.status) : r.erro));
        return;
    }
    // QSaveFile writes to a temporary file and replaces the real one at commit(); a short write
    // returns before that, and the previous settings stay whole.
    QSaveFile f(caminhoPrograma(QStringLiteral("config-comandas.json")));
    if (!f.open(QIODevice::WriteOnly) || f.write(r.corpo) != r.corpo.size() || !f.commit()) {
        registrarLogServidor("Erro ao gravar config-comandas.json: " + f.errorString());
        return;
    }
    const RespostaHttp s = cliente.get(base + "site_obter?uid=" + uid);
    const QJsonDocument d = QJsonDocument::fromJson(s.corpo);
    if (!s.sucesso() || !d.isObject()) return;
    // Locked only after the network work, so identificadorSite() never waits for a download.
    QMutexLocker l(&travaIdentificador());
    identificador() = d.object().value("identificador").toString();
}
}

int lerPortaServidor(QString* aviso) { return lerPortaINI(kSecaoZambrel, kPortaZambrelPadrao, aviso); }

bool gravarPortaServidor(const QString& texto, QString* erro) { return gravarPortaINI(kSecaoZambrel, texto, 0, erro); }

// The four values are read before the lock is taken, which keeps it short and lets a reader
// holding the same mutex see them all from one load.
void carregarTaxaServico()
{
    const double comissao = numeroConfiguracao(QStringLiteral("financeiro_comissao"));
    const QString tipo = lerConfiguracao(QStringLiteral("comercio_taxaservicotipo"), QStringLiteral("*"), QString());
    const double valor = numeroConfiguracao(QStringLiteral("comercio_taxaservicovalor"));
    const double couvert = numeroConfiguracao(QStringLiteral("comercio_taxaservicocouvert"));
    QMutexLocker l(&travaSessao());
    SessaoGlobal.comissaoPercentual = comissao;
    SessaoGlobal.taxaServicoTipo = tipo;
    SessaoGlobal.taxaServicoValor = valor;
    SessaoGlobal.taxaServicoCouvert = couvert;
}

// The INI values are read on the calling thread and captured by copy, so the task may outlive this
// call. Dropping the returned QFuture neither waits for the task nor cancels it.
void AtualizarConfiguracoes()
{
    const QString localId = lerINIString("Quorvel", "FirebaseLocalId", kArquivoConfigLocal, QString());
    if (localId.isEmpty()) return;
    const QString base = lerINIString("Nuvem", "UrlComandas", kArquivoConfigLocal, "https://www.quorvel.com.br/Zambrel/");
    (void)QtConcurrent::run([localId, base] { atualizarConfiguracoesTarefa(localId, base); });
}

// Returns a copy made under the lock; it is empty until a download has brought an identifier.
QString identificadorSite()
{
    QMutexLocker l(&travaIdentificador());
    return identificador();
}

// The result speaks of the HTTP workers only. When z holds no server, as after a start refused for
// lack of a company, it comes from the static deixouTrabalhadores().
bool encerrarZambrel(ZambrelIniciado& z)
{
    // The phones waiting are answered at once and the port closes first: a stop asked for
    // while the database does not answer must not keep them until their deadline behind a
    // sync step that waits for it too.
    const bool servidorParado = z.servidor ? z.servidor->parar() : !ServidorHttp::deixouTrabalhadores();
    pararSincronizacao();
    // A print in hand waits on the same database: with a worker left behind, nothing more is
    // waited for (what is still queued is found again by the next start's print finder).
    if (servidorParado) FilaImpressaoZambrel::instancia().parar();
    return servidorParado;
}

InicioSyncZambrel iniciarSyncZambrel(bool silencioso)
{
    // Only the database-server PC logs in to the cloud (the sync runs there).
    if (hostBancoConfigurado() != QLatin1String("127.0.0.1")) {
        registrarLogServidor(QStringLiteral("Sincronização em Nuvem não está Habilitada em Máquina Cliente."));
        definirSituacaoSincronizacaoZambrel(
            QStringLiteral("Sincronização desabilitada: o banco de dados está em outro computador, que sincroniza."));
        return InicioSyncZambrel::ClienteDaRede;
    }
    // A repeated call, such as one after the login window, stops here if the sync already runs,
    // with no second login or thread.
    if (sincronizacaoIniciada()) return InicioSyncZambrel::Iniciada;
    if (silencioso) loginFirebaseAutomatico();
    // The token in the session decides, not the login call's own result, so one obtained through
    // the login window counts just the same.
    const bool logado = !lerSessao(&TSessaoGlobal::firebaseIdToken).isEmpty();
    registrarLogServidor(logado ? QStringLiteral("Login na Nuvem Efetuado com Sucesso!") : QStringLiteral("Falha ao Efetuar Login na Nuvem..."));
    if (!logado) {
        definirSituacaoSincronizacaoZambrel(kSyncZambrelSemLogin);
        return InicioSyncZambrel::SemLogin;
    }
    // Set before the thread starts, so this text cannot overwrite one set during the first cycle.
    definirSituacaoSincronizacaoZambrel(QStringLiteral("Sincronização ativa: primeiro ciclo em andamento."));
    iniciarSincronizacao(60);
    return InicioSyncZambrel::Iniciada;
}

// True means the port is listening, not that the database or the cloud login worked; the caller
// finds the sync's outcome in z.sync.
bool iniciarZambrel(ZambrelIniciado& z, QString* erro, const QString& host)
{
    SessaoGlobal.modoProducao = 1;
    definirGlobaisServidor();
    if (lerSessao(&TSessaoGlobal::empresaId).isEmpty()) {
        if (erro) *erro = QStringLiteral("AVISO: Empresa ainda não configurada, acesse o programa Quorvel para configurar a empresa.");
        return false;
    }
    AtualizarConfiguracoes();

    QString erroBanco;
    const bool conectado = conectarBancoServidor(&erroBanco);
    if (!conectado) registrarLogServidor(erroBanco);

    QString aviso;
    const int porta = lerPortaServidor(&aviso);
    if (!aviso.isEmpty()) registrarLogServidor(aviso);

    z.servidor = std::make_unique<ServidorHttp>(montarRoteadorZambrel(), opcoesServidorComBanco());
    QString erroPorta;
    const bool ouvindo = z.servidor->iniciar(host, porta, &erroPorta);
    registrarLogServidor(ouvindo ? "Servidor Iniciado na porta: " + QString::number(z.servidor->porta()) : erroPorta);
    const QDateTime agora = QDateTime::currentDateTime();
    // Both texts come from one reading of the clock, so they differ by the UTC offset alone: at
    // UTC-3, 10:00:00 is logged beside 13:00:00.
    registrarLogServidor("Data Local: " + agora.toString("dd/MM/yyyy hh:mm:ss") + " | Data UTC-0:00: "
                         + agora.toUTC().toString("dd/MM/yyyy hh:mm:ss"));
    // Leaves before the sync and the print queue start; z.servidor stays set, so encerrarZambrel()
    // still goes through its parar().
    if (!ouvindo) {
        if (erro) *erro = erroPorta;
        return false;
    }
    z.enderecoLocal = enderecoNaRede(z.servidor->porta());

    z.sync = iniciarSyncZambrel(true);
    // Without a connection the session keeps the fee values it already had.
    if (conectado) carregarTaxaServico();
    // The print queue's thread; nothing waits for it.
    FilaImpressaoZambrel::instancia().iniciar();
    return true;
}
