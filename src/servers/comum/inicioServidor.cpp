/*
 * Prepares a server process from the settings of this PC: it fills the global session, connects
 * the database, and reads, checks and stores the HTTP port. conectarBancoServidor picks the
 * database file from the session, so the session has to be filled before it runs. It also
 * configures formBanco, from which the threads prepared by opcoesServidorComBanco open their own
 * connections. Reading and storing the port share one check of the range.
 */
#include "servers/comum/inicioServidor.h"

#include "sales/comandas/funcaoPedidoComanda.h"
#include "servers/comum/logServidor.h"

#include "core/cloud/funcaoLoginFirebase.h"
#include "core/data/servidor/funcaoServidorBanco.h"
#include "core/data/conexao/uBanco.h"
#include "core/data/conexao/arquivoBanco.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/settings/funcaoConfigINI.h"
#include "core/startup/uConectarBanco.h"
#include "schema/tabelas/tabelasSchema.h"

#include <QHostAddress>
#include <QNetworkInterface>

namespace {
const QString kChavePorta = QStringLiteral("portaservidor");

// Writes porta only for a whole number in range, so the caller's default survives a refused text:
// "8080" with blanks around it gives 8080, while "0", "65536" and "80a" leave porta alone.
bool portaValida(const QString& texto, int* porta)
{
    bool ok = false;
    const int p = texto.trimmed().toInt(&ok);
    if (!ok || p < 1 || p > 65535) return false;
    *porta = p;
    return true;
}
}

void definirGlobaisServidor()
{
    // The routes refuse a text longer than its column with a message, as the desktop's windows
    // do, instead of the database's failure.
    registrarTamanhoColunasSchema();
    carregarVariaveisLocais();
    carregarChaveNuvemNaSessao();
    const ArquivoINI ini(kArquivoConfigLocal);
    // Held to the end, so code that takes the same lock sees the three fields below change
    // together.
    QMutexLocker l(&travaSessao());
    SessaoGlobal.caixaId = ini.lerString("Quorvel", "caixa_selecionado_id", "");
    SessaoGlobal.siteURL = ini.lerString("Nuvem", "SiteURL", "https://www.quorvel.com.br/");
    SessaoGlobal.firebaseProjetoId = ini.lerString("Nuvem", "ProjetoId", "quorvel");
}

OpcoesServidorHttp opcoesServidorComBanco()
{
    OpcoesServidorHttp o;
    o.prepararThread = [] {
        // Runs on the thread being prepared, and does nothing while formBanco is not configured.
        if (formBanco().configurado()) formBanco().Banco();
    };
    return o;
}

bool conectarBancoServidor(QString* erro)
{
    ParametrosBanco p;
    p.host = hostBancoConfigurado();
    p.porta = portaBancoConfigurada();
    p.arquivo = arquivoBancoConta(lerSessao(&TSessaoGlobal::firebaseLocalUID));
    p.usuario = QStringLiteral("SYSDBA");
    p.senha = senhaAdministradorBanco();
    formBanco().configurar(p);
    QString motivo;
    if (formBanco().conectar(&motivo)) {
        // Order tokens of past days: none of their sends is still on its way.
        QString velhos;
        // A failure here is only logged: the connection stands and the function still returns
        // true.
        if (!descartarTokensPedidoAntigos(formBanco().Banco(), &velhos))
            registrarLogServidor("Não foi possível descartar os códigos de pedidos antigos: " + velhos);
        return true;
    }
    if (erro)
        *erro = "Erro ao conectar ao banco de dados: #42\r\r" + motivo
                + "\r\rAbra o Quorvel e vá em: Ferramentas -> Configurações de Conexão.";
    return false;
}

int lerPortaINI(const QString& secao, int padrao, QString* aviso)
{
    const QString texto = lerINIString(secao, kChavePorta, kArquivoConfigLocal, QString());
    int porta = padrao;
    // An empty text leaves porta at padrao without a warning, "8080" gives 8080, and "70000" goes
    // on to the warning.
    if (texto.trimmed().isEmpty() || portaValida(texto, &porta)) return porta;
    if (aviso)
        *aviso = "A porta do servidor \"" + texto + "\" gravada nas configurações não é válida; usando a porta "
                 + QString::number(padrao) + ".";
    return padrao;
}

bool gravarPortaINI(const QString& secao, const QString& texto, int padraoDoVazio, QString* erro)
{
    int porta = padraoDoVazio;
    // A blank text skips the check only when there is a default to store, which porta already
    // holds.
    const bool vazioAceito = padraoDoVazio > 0 && texto.trimmed().isEmpty();
    if (!vazioAceito && !portaValida(texto, &porta)) {
        if (erro) *erro = QStringLiteral("Informe a porta do servidor como um número de 1 a 65535.");
        return false;
    }
    // The number is stored, not the typed text, so "08080" is written as 8080.
    if (!gravarINIString(secao, kChavePorta, QString::number(porta), kArquivoConfigLocal)) {
        if (erro) *erro = QStringLiteral("Não foi possível gravar a porta nas configurações.");
        return false;
    }
    return true;
}

QString enderecoNaRede(int porta)
{
    QString escolhido;
    for (const QHostAddress& a : QNetworkInterface::allAddresses()) {
        if (a.protocol() != QAbstractSocket::IPv4Protocol || a.isLoopback()) continue;
        if (a.toString().startsWith(QLatin1String("192."))) {
            escolhido = a.toString();
            break;
        }
        // The first other IPv4 address is kept while the search goes on, since one starting with
        // 192. may still follow.
        if (escolhido.isEmpty()) escolhido = a.toString();
    }
    if (escolhido.isEmpty()) escolhido = QStringLiteral("127.0.0.1");
    return "http://" + escolhido + ":" + QString::number(porta);
}

QString imovelDaEstacao()
{
    const QString lido = lerINIString(QStringLiteral("Quorvel"), QStringLiteral("imovel_selecionado_id"), kArquivoConfigLocal, QString()).trimmed();
    return lido.isEmpty() ? lerSessao(&TSessaoGlobal::imovelId) : lido;
}
