/*
 * Takes weights through a reader owned by the caller and leaves the result in one process-wide
 * state. balancaConfigurar() comes first, since it hands the reader its settings; balancaLerPeso()
 * then reads on demand and deactivates the reader. caminhoLogBalanca() stands apart and only
 * checks a file name.
 */
#include "devices/funcaoBalancaPesar.h"

#include "core/funcaoLog.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/text/formato/formatoRegional.h"
#include "platform/pastaPrograma.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace {
const QString kLogBalanca = QStringLiteral("logs/log_balanca.txt");
}

// Built at the first call; callers get a reference and change the shared object itself.
EstadoBalanca& estadoBalanca()
{
    static EstadoBalanca e;
    return e;
}

bool balancaConfigurar(LeitorBalanca& balanca, const QString& secao)
{
    const ConfiguracaoBalanca c = lerConfiguracaoBalanca(secao);
    if (c.modelo <= 0) return false;
    balanca.desativar();
    balanca.definirArquivoLog(SessaoGlobal.modoProducao.load() == 0 ? caminhoPrograma(kLogBalanca) : QString());
    estadoBalanca().pesoManualBalanca = c.pesoManual;
    if (c.pesoManual)
        balanca.configurar(c); // the port is opened only to read
    else
        balanca.ativar(c);
    return true;
}

bool balancaLerPeso(LeitorBalanca& balanca, QString* erro)
{
    EstadoBalanca& e = estadoBalanca();
    // Fallback for a port that does not open: the stored weight then comes from this reader, not
    // from one used earlier.
    e.pesoBalanca = balanca.ultimoValor();
    QStringList log{QStringLiteral("Iniciar leitura do peso....")};
    bool ok = balanca.ativo() || balanca.reabrir(erro);
    if (ok) {
        log << QStringLiteral("Balança ativa....");
        e.pesoBalanca = valorLeituraBalanca(balanca.lerPeso(kTempoLeituraBalancaMs));
        log << QStringLiteral("Peso Lido: ") + localeBR().toString(e.pesoBalanca, 'g', QLocale::FloatingPointShortest);
    }
    // Also stops a reader that was already active, so polling started by balancaConfigurar() ends
    // here and the next call goes through reabrir().
    balanca.desativar();
    if (SessaoGlobal.modoProducao.load() == 0)
        gravarLog(log.join(QStringLiteral("\r\n")), QStringLiteral("balanca"), QStringLiteral("balanca"));
    return ok;
}

void balancaGuardarUltimoPeso(const LeitorBalanca& balanca) { estadoBalanca().pesoBalanca = balanca.ultimoValor(); }

void balancaLimparLeitura() { estadoBalanca().leituraBalanca = false; }

QString caminhoLogBalanca(const QString& nome, QString* erro)
{
    const auto recusar = [&](const QString& motivo) {
        if (erro) *erro = motivo;
        return QString();
    };
    const QString n = nome.trimmed();
    if (n.isEmpty()) return recusar(QStringLiteral("Informe o nome do arquivo de log."));
    if (QDir::isAbsolutePath(n) || n.startsWith(QLatin1Char('\\')) || n.contains(QLatin1Char(':')))
        return recusar(QStringLiteral("O arquivo de log deve ficar na pasta do programa."));
    const QString pasta = QDir::cleanPath(pastaPrograma());
    // Backslashes are converted before cleaning so that ".." is resolved in either style:
    // "logs\..\..\x.txt" ends in the parent folder and fails the prefix test. The slash in that
    // test keeps a sibling such as "app2" from matching "app".
    const QString caminho = QDir::cleanPath(pasta + QLatin1Char('/') + QString(n).replace(QLatin1Char('\\'), QLatin1Char('/')));
    if (!caminho.startsWith(pasta + QLatin1Char('/')))
        return recusar(QStringLiteral("O arquivo de log deve ficar na pasta do programa."));
    const QString sufixo = QFileInfo(caminho).suffix().toLower();
    if (sufixo != QLatin1String("txt") && sufixo != QLatin1String("log"))
        return recusar(QStringLiteral("O arquivo de log deve ter a extensão .txt ou .log."));
    // A link inside the folder could still point anywhere.
    const QFileInfo info(caminho);
    // A file that does not exist yet is accepted; a folder named "x.log" is not.
    if (info.isSymLink() || (info.exists() && !info.isFile()))
        return recusar(QStringLiteral("O arquivo de log deve ser um arquivo comum na pasta do programa."));
    return caminho;
}
