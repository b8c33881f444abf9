#pragma once
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>

struct SituacaoNFe;

// Numbers, check codes and access keys of the invoices, and the record of every emission
// attempt, kept in the main database (tables "fiscalnumeracao" and "fiscaltentativas") so that
// all workstations of the shop share one sequence per model and series.
//
// A number is taken, under the lock of its sequence row, in the same transaction that records
// the attempt with its key: two workstations never hold the same number, and every number
// given out has its attempt row, so a number missing from the issued invoices is explained by
// its attempt (pending, authorised, or used by another document). A sale tried again while its
// attempt is pending keeps its number and check code.
//
// The check code cNF is eight random digits drawn for each new attempt and stored with it, so a
// retry of that attempt keeps them; it is never derived from the number, or one receipt would
// give away the keys of all the others.

// AutorizadaSemVenda: authorised for the sale as it was when the attempt was made, which had
// changed by then (reopened, its total changed, cancelled): the sale did not take it.
enum class SituacaoTentativa { Pendente = 0, Autorizada = 1, NumeroUsado = 2, AutorizadaSemVenda = 3 };

// Eight random digits for the attempt of that number, drawn again until the tax authority
// would take them: never the number itself, one digit repeated eight times or a run of
// ascending digits ("12345678", "90123456").
int sortearCodigoNumericoNFe(int numero);
bool codigoNumericoNFeAceito(int codigo, int numero);

// What the key is made of besides number and check code, as the document writes it.
struct DadosChaveNFe
{
    QString cUF;       // the issuer's state code (2 digits)
    QDateTime emissao; // the emission date written in the document: the key's year and month
    QString cnpj;      // the issuer's 14 digits
    int modelo = 65;
    int serie = 1;
    int numero = 0;
    int tpEmis = 1;
    int codigo = 0;
};
// The 44 digits with the modulus-11 check digit; empty with the reason for data that cannot
// make a key (a CNPJ without 14 digits, a number past 999999999, ...).
QString montarChaveNFe(const DadosChaveNFe& d, QString* erro = nullptr);

// The number of a sale's document, as taken.
struct NumeroFiscal
{
    QString tentativaId;
    int numero = 0;
    int codigo = 0;
    QString chave;
    bool repetido = false; // the sale's pending attempt was tried again under its number
};

// Takes the document's number for the sale and records its attempt, in one transaction:
// the sale's pending attempt of that model and series when it has one (its key rebuilt from
// the new emission date), else the next number of the sequence. The sequence never goes
// below ultimoLocal (the last number this workstation's issuer settings know of, so a shop
// that starts from another program's numbers keeps them). chave holds every field but number
// and check code. False with the message for the operator.
// The first step, on the sale's row taken in that transaction: a document is issued only for a
// finished sale, or for an open one whose operation is a return of goods (issued without
// finishing it); any other (reopened, cancelled, still open) is refused with
// recusaVendaNaoFinalizada() and nothing is taken. Without the sale's row (numbers taken for no
// sale) nothing is checked.
bool reservarNumeroFiscal(QSqlDatabase db, const QString& comercioid, const DadosChaveNFe& chave, int ultimoLocal,
                          NumeroFiscal* resultado, QString* erro = nullptr);

// What the operator is told of a document refused by reservarNumeroFiscal for a sale that is
// not finished.
QString recusaVendaNaoFinalizada();

// The document was authorised: its attempt is marked so and, in the same transaction, on the
// sale's row as it stands then (held): a sale still as the attempt was made for it (the status
// and total recorded with the attempt, no other key) gets the key, number and check code
// (stamped) and loses its pending mark; its status is never written here (a sale is finished
// before its invoice is asked for, through finalizarComercioConferido; a return of goods is
// issued open and stays so). A sale that changed since (reopened, another total, cancelled,
// another key) is left as it is: the attempt becomes AutorizadaSemVenda and the sale's pending
// mark carries the reason, which goes into aviso for the operator (empty otherwise). The issuer
// settings keep the number as the last issued of the model. False with the reason.
bool registrarNotaAutorizada(QSqlDatabase db, const QString& comercioid, int modelo, int codigo, int numero,
                             const QString& chave, QString* erro = nullptr, QString* aviso = nullptr);

// The attempt of that model, number and check code is settled as authorised (the number is
// used) and the issuer settings keep the number; false when nothing could be stored.
bool funcaoFiscalAtualizaSequencia(int modelo, int codigo, int numero);

// Before a new emission: every pending attempt of the model whose document this emitter
// produced (Logs/<key>-nfe.xml) and the tax authority authorised (cStat 100 in it) is settled:
// attempt and sale as registrarNotaAutorizada does. True when one of them is the attempt of
// comercioidJanela, whose key then goes into chave (the window prints it and closes). What the
// operator must be told of a sale that did not take its document goes into avisos. The
// diagnostic lines go to the log "previnir-duplicidade" outside production.
bool fiscalVerificarSequenciaPendente(int modelo, const QString& comercioidJanela, QString* chave = nullptr,
                                      QStringList* avisos = nullptr);

// A pending attempt, as recorded.
struct TentativaFiscal
{
    QString id, comercioid, chave;
    int modelo = 0, numero = 0, codigo = 0;
};
// The pending attempts of the model (0: both) whose sale holds no key, of one sale when
// comercioid is given; oldest number first.
QList<TentativaFiscal> tentativasPendentes(QSqlDatabase db, int modelo, const QString& comercioid = {});

// The authorised documents whose sale did not take them (AutorizadaSemVenda), oldest number first.
QList<TentativaFiscal> tentativasSemVenda(QSqlDatabase db);

// Why the sale does not stand as the document of that attempt describes it (the status and
// total recorded with the attempt, no other key), in the operator's words; empty when it does
// again (reopened and finished back as it was), and the document may be registered on it.
QString vendaDiferenteDaNota(QSqlDatabase db, const TentativaFiscal& t, QString* erro = nullptr);

// How an authorised document its sale did not take is settled, each leaving it out of every
// pending list: registered on the sale (only while the sale stands as the document describes
// it, vendaDiferenteDaNota; the sale takes key, number and code and loses its pending mark, as
// registrarNotaAutorizada lands one), or cancelled with the authority (the attempt's number is
// then used; the sale's mark goes unless the sale is finished without any key, its own
// document still due, whose mark loses the old reason).
enum class DestinoNotaSemVenda { Registrar, Cancelada };
bool assentarNotaSemVenda(QSqlDatabase db, const TentativaFiscal& t, DestinoNotaSemVenda destino, QString* erro = nullptr);

// What a consultation of the attempt's key settled.
enum class DesfechoConsulta {
    Autorizada,  // authorised: recorded on the sale (registrarNotaAutorizada), its XML with the protocol
    NumeroUsado, // the document was cancelled: its number is used, the sale's next try takes a new one
    Livre,       // the authority has no document of that key (217): the same number may be tried again
    Incerta,     // no answer, or an answer that settles nothing (108, 656, ...): nothing changes, erro says which
};
// Authorised: aviso as registrarNotaAutorizada gives it.
DesfechoConsulta assentarTentativaConsultada(QSqlDatabase db, const TentativaFiscal& t, const SituacaoNFe& s,
                                             QString* erro = nullptr, QString* aviso = nullptr);

// After a duplicate-number rejection (539): asks whether to pass to the next
// number; yes settles the attempt as a number used by another document (the sale's next try
// takes a new number), no keeps it pending (the next try uses the same number again).
void funcaoFiscalRecuperarSequencia(int modelo, int codigo, int numero);
