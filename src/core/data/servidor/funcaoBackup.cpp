/*
 * Writes a shell script that backs the database up with gbak, and starts it detached when the
 * program exits. backupAoSair takes the connection parameters and the account key, has
 * escreverScriptBackup build the script, and runs it with the credentials in its environment. The
 * paths come from pastaBackup and arquivoBackup, so a caller that runs the backup itself gets the
 * same names. The script handles gbak's failure on its own, because the program does not wait for
 * its result.
 */
#include "core/data/servidor/funcaoBackup.h"

#include "core/data/conexao/uBanco.h"
#include "core/session/uVariaveisGlobais.h"
#include "platform/firebird/ferramentasFirebird.h"
#include "platform/pastaPrograma.h"
#include "platform/processos/processos.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSaveFile>

QString pastaBackup(const QDate& dia)
{
    // For 5 March 2024 this is backups/2024/2024-03/ under the program's folder.
    return caminhoPrograma("backups/" + dia.toString("yyyy") + "/" + dia.toString("yyyy-MM") + "/");
}

QString arquivoBackup(const QDate& dia, const QString& uidConta)
{
    // The name holds the day but no time, so a second backup of the same account on one day has
    // the same path.
    return pastaBackup(dia) + "backup_" + dia.toString("yyyy_MM_dd") + "_" + uidConta + ".qvfbak";
}

QString escreverScriptBackup(const QDate& dia, const QString& host, int porta, const QString& banco,
                             const QString& uidConta, bool apagarSeAoFinal, const QStringList& nomesImagem)
{
    const QString pasta = pastaBackup(dia);
    if (!QDir().mkpath(pasta) || !QDir(pasta).exists()) return {};
    QString gbak = localizarGbak();
    // Without a located tool the bare name is left for the shell to find in PATH.
    if (gbak.isEmpty()) gbak = QStringLiteral("gbak");

    // The backup must reach the same server as the program: the port goes into the address.
    QString alvo = banco;
    // For example "servidor/3050:/dados/base.fdb"; with an empty host the database path is used
    // alone and porta is ignored.
    if (!host.isEmpty()) alvo = host + "/" + QString::number(porta) + ":" + banco;
    const QString destino = arquivoBackup(dia, uidConta);
    const QString script = caminhoPrograma("comando.sh");
    const QString logFalha = caminhoPrograma("logs/backup_falhas.txt");

    QString s;
    s += "#!/bin/sh\n";
    s += linhasEncerrarCopias(pastaExecutaveis(), nomesImagem);
    // User and password come from the environment (ISC_USER / ISC_PASSWORD); the file holds none.
    s += "if ! " + aspasShell(gbak) + " -b -v -t " + aspasShell(alvo) + " " + aspasShell(destino)
         + " >/dev/null 2>" + aspasShell(destino + ".erro") + "; then\n";
    // Runs only when gbak fails: the date, the target and gbak's error text are appended to the
    // log. The .erro file is removed afterwards in either case.
    s += "  mkdir -p " + aspasShell(caminhoPrograma("logs")) + "\n";
    s += "  { date '+%Y-%m-%d %H:%M:%S'; echo " + aspasShell("Falha no backup de " + alvo + " para " + destino)
         + "; cat " + aspasShell(destino + ".erro") + "; } >> " + aspasShell(logFalha) + "\n";
    s += "fi\n";
    s += "rm -f " + aspasShell(destino + ".erro") + "\n";
    // Comes last, so the script deletes itself only after the failure has been logged.
    if (apagarSeAoFinal) s += "rm -f -- " + aspasShell(script) + "\n";

    // QSaveFile puts the new content in place only on commit, so a failed write leaves an earlier
    // script whole.
    QSaveFile f(script);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return {};
    f.write(s.toUtf8());
    if (!f.commit()) return {};
    // Only the owner may read, change or run it.
    QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return script;
}

void backupAoSair()
{
    try {
        const ParametrosBanco p = formBanco().parametros();
        const QString uid = lerSessao(&TSessaoGlobal::firebaseLocalUID);
        // Without a database file there is nothing to back up, and without the account key the
        // file has no name.
        if (p.arquivo.isEmpty() || uid.isEmpty()) return;
        const QString script = escreverScriptBackup(QDate::currentDate(), p.host, p.porta, p.arquivo, uid,
                                                    SessaoGlobal.modoProducao == 0);
        if (script.isEmpty()) return;
        QProcess proc;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ISC_USER", p.usuario.isEmpty() ? QStringLiteral("SYSDBA") : p.usuario);
        // The environment passes through setsid and sh to gbak, which keeps the password out of
        // the script and the command line.
        env.insert("ISC_PASSWORD", p.senha);
        proc.setProcessEnvironment(env);
        // setsid gives the shell a session of its own, so it does not end with the session the
        // program was started from.
        proc.setProgram("setsid");
        proc.setArguments({"/bin/sh", script});
        proc.setWorkingDirectory(pastaPrograma());
        // With all three streams on the null device, the detached script holds none of the
        // program's own.
        proc.setStandardInputFile(QProcess::nullDevice());
        proc.setStandardOutputFile(QProcess::nullDevice());
        proc.setStandardErrorFile(QProcess::nullDevice());
        proc.startDetached();
    } catch (...) {
    }
}
