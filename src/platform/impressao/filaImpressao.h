#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

// The print system's queues (CUPS) without any rendering: whether a queue takes jobs, and a
// job of bytes the printer understands as they are (a receipt printer's ESC/POS).

// Whether the queue exists and takes jobs now; the reason in Portuguese when not.
bool impressoraDisponivel(const QString& nome, QString* motivo = nullptr);

// The bytes as one raw job on the queue. The print system's answer is the job's answer: a
// missing, stopped or refusing queue is a failure with its reason in erro. trabalho, when
// given, gets the job's number, whose fate situacaoTrabalhoImpressao tells.
bool imprimirDadosImpressora(const QString& impressora, const QByteArray& dados, const QString& titulo,
                             QString* erro = nullptr, int* trabalho = nullptr);

// What became of a job the queue took: printed (or no longer kept by the print system, which
// keeps the others), still waiting with the reason the job and its printer give (a printer
// switched off, out of paper, unreachable), or given up (cancelled, aborted).
struct SituacaoTrabalhoImpressao
{
    enum Estado { Impresso, Aguardando, Desistiu } estado = Aguardando;
    QString motivo;
};
SituacaoTrabalhoImpressao situacaoTrabalhoImpressao(const QString& impressora, int trabalho);

// The job of that title on the queue, of any state the print system still keeps (it keeps the
// finished ones too); 0 when it has none. A sender that did not live to note its job's number
// finds it so.
int trabalhoPorTitulo(const QString& impressora, const QString& titulo);

// Which print system this program's job numbers belong to: this machine's and its print
// server's names. Another program of the same print system can ask what became of a job; one
// of another cannot.
QString sistemaImpressao();

// A reason the print system gives (a keyword of the printer's or job's state, or its message
// in English) as the shop's user reads it; empty for a report that says nothing wrong.
QString motivoImpressaoEmPortugues(const QString& motivo);

// The queue names the print system knows, without rendering anything (a program without
// windows resolves its stored printer names against them).
QStringList listarFilasImpressao();
