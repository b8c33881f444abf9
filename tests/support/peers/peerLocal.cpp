#include "support/peers/peerLocal.h"

#include "support/fixtures.h"

#include <QElapsedTimer>
#include <QRegularExpression>

bool iniciarPeerLocal(QProcess& processo, const QString& binario, quint16* porta, QString* erro, const QStringList& opcoes)
{
    *porta = 0;
    processo.start(caminhoBinario(binario), QStringList{"--porta", "0", "--sair-com-stdin"} + opcoes);
    QString motivo;
    if (!processo.waitForStarted(5000)) {
        motivo = processo.errorString();
    } else {
        static const QRegularExpression re(QStringLiteral("porta (\\d+)"));
        QElapsedTimer relogio;
        relogio.start();
        // Output is gathered across reads, so "por" in one read and "ta 41234" in the next still
        // match.
        QByteArray saida;
        while (relogio.elapsed() < 5000 && *porta == 0) {
            // A silent but running peer gets another 200 ms round; one that exited ends the wait
            // early.
            if (!processo.waitForReadyRead(200) && processo.state() != QProcess::Running) break;
            saida += processo.readAllStandardOutput();
            const auto m = re.match(QString::fromUtf8(saida));
            if (m.hasMatch()) *porta = quint16(m.captured(1).toUInt());
        }
        if (*porta == 0) motivo = "sem porta: " + QString::fromUtf8(processo.readAllStandardError());
    }
    if (erro) *erro = motivo;
    return *porta != 0;
}

void pararPeerLocal(QProcess& processo)
{
    if (processo.state() == QProcess::NotRunning) return;
    processo.terminate();
    if (!processo.waitForFinished(2000)) {
        processo.kill();
        processo.waitForFinished(2000);
    }
}
