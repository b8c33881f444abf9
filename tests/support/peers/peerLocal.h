#pragma once
#include <QProcess>
#include <QString>
#include <QStringList>

// Starts a stand-in peer of the build's bin folder on a free loopback port and reads the port
// it prints ("porta <n>"). False, with the reason, when it did not come up within five seconds.
bool iniciarPeerLocal(QProcess& processo, const QString& binario, quint16* porta, QString* erro,
                      const QStringList& opcoes = {});
// Ends it (terminate, then kill).
void pararPeerLocal(QProcess& processo);
