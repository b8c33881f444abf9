#pragma once
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// Whether a sale line's production ticket is in a print system belongs to the line's row in
// the database ("impressoesproducao"), never to one program's memory: every program that sends
// tickets (both order servers, the desktop) reads and writes it, so a ticket one of them handed
// to a printer that is switched off is not printed again by another, and is marked printed by
// whichever of them sees it printed. A line's row says the ticket is
// - being sent: reserved by a program (its print system and process) that has not noted the
//   job's number yet;
// - held: the print system took it (its queue and job number) and has not printed it yet, or
//   its printer does not answer (falha says why);
// - failed: no print system holds it (refused, given up); falha says why, and any sender may
//   reserve it again.
// A printed line has no row: it is marked printed (impresso 1) and its row removed in one
// transaction.

struct TicketProducao
{
    QString reserva;
    QString localId;
    QString sistema;   // the print system that sends or holds it (sistemaImpressao())
    qint64 processo = 0;
    QString fila;
    int trabalho = 0;  // the job's number; 0: being sent, or failed
    QString falha;
    QStringList linhas;
    bool enviando() const { return trabalho == 0 && falha.isEmpty(); }
    bool retido() const { return trabalho > 0; }
};

// The job name of a ticket in the print system, whichever program sends it: the order's code and
// its reservation's, by which a sender that did not live to note the job's number finds it.
QString tituloTicketProducao(const QString& comercioId, const QString& reserva);

// The sale's tickets as the rows hold them, one per reservation.
bool ticketsProducaoDaVenda(const QSqlDatabase& db, const QString& comercioId, QList<TicketProducao>* tickets,
                            QString* erro = nullptr);

// Reserves for one ticket of this program the lines among ids that are still unprinted and that
// no other ticket is sending or holding (a failed one's lines are taken over), in one
// transaction; reservadas gets those ids (empty: another sender has them all).
bool reservarTicketProducao(const QSqlDatabase& db, const QString& comercioId, const QString& localId,
                            const QStringList& ids, const QString& fila, const QString& reserva, QStringList* reservadas,
                            QString* erro = nullptr);

// The job's number the print system gave the ticket.
bool anotarTrabalhoProducao(const QSqlDatabase& db, const QString& reserva, int trabalho, QString* erro = nullptr);

// What became of a ticket: printed (its lines marked printed, its rows gone, in one
// transaction), still held by the print system (why, for the waiters and the counter's card),
// or failed and free to be sent again (why).
enum class DestinoTicketProducao
{
    Impresso,
    Retido,
    Falhou
};
bool concluirTicketProducao(const QSqlDatabase& db, const TicketProducao& ticket, DestinoTicketProducao destino,
                            const QString& motivo, QString* erro = nullptr);

// Whether that process of this machine still runs (the sender of a ticket being sent).
bool processoVivo(qint64 processo);
