#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

// The print system's queues (CUPS) without any rendering: whether a queue takes jobs, and a
// job of bytes the printer understands as they are (a receipt printer's ESC/POS).

// Whether the queue exists and takes jobs now; the reason in Portuguese when not.
bool impressoraDisponivel(const QString& nome, QString* motivo = nullptr);

// The bytes as one raw job on the queue. The print system's answer is the job's answer: a
// missing, stopped or refusing queue is a failure with its reason in erro.
bool imprimirDadosImpressora(const QString& impressora, const QByteArray& dados, const QString& titulo,
                             QString* erro = nullptr);

// The queue names the print system knows, without rendering anything (a program without
// windows resolves its stored printer names against them).
QStringList listarFilasImpressao();
