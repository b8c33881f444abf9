/*
 * Gives sales their invoice numbers, builds the 44-character access key and settles the attempts
 * recorded in "fiscaltentativas". reservarNumeroFiscal leaves a pending attempt holding number,
 * code and key, and a later call for the same sale, model and series gets that attempt back until
 * it is settled. An authorisation learned from the emitter's XML or from a consultation goes
 * through registrarNotaAutorizada, which writes the key on the sale or, if the sale has changed,
 * sets the attempt aside for assentarNotaSemVenda. The last number of a model and series is kept
 * in "fiscalnumeracao"; the issuer settings hold a local copy per model, raised after the database
 * has accepted the change.
 */
#include "fiscal/documento/numeracaoFiscal.h"

#include "core/data/conexao/bancoConcorrente.h"
#include "core/data/funcaoCarimbo.h"
#include "core/data/conexao/funcaoExecutarSQL.h"
#include "core/data/conexao/uBanco.h"
#include "core/data/statusComercio.h"
#include "core/funcaoLog.h"
#include "core/mensagensTitulo.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/settings/funcaoConfigINI.h"
#include "core/text/funcaoCNPJCPF.h"
#include "core/text/codigos/funcaoUUID.h"
#include "fiscal/cadastros/funcaoEmitente.h"
#include "fiscal/cadastros/funcaoObterCodigoMunicipio.h"
#include "fiscal/documento/funcaoChaveNFe.h"
#include "fiscal/documento/pendenciasFiscais.h"
#include "core/text/formato/funcaoMoeda.h"
#include "fiscal/emissor/arquivosEmissor.h"
#include "fiscal/emissor/consultaNFe.h"
#include "fiscal/emissor/esperasEmissor.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>

namespace {
// The key has nine places for the number; a larger one would push the body past its 43 characters.
constexpr int kMaiorNumero = 999999999;

// Pads with zeros on the left, so 7 in three places is "007". A value wider than n is not cut,
// which is why montarChaveNFe checks the ranges first and the total length last.
QString digitosFixos(qint64 v, int n) { return QStringLiteral("%1").arg(v, n, 10, QLatin1Char('0')); }


// Writes nothing in production mode, so no caller may count on this log to tell the operator
// something.
void registrarLog(const QString& texto)
{
    if (!SessaoGlobal.modoProducao) gravarLog(texto, QStringLiteral("previnir-duplicidade"), QStringLiteral("\\"));
}

// The issuer settings show the last number issued of each model; it only grows.
void gravarUltimoNumeroLocal(int modelo, int numero)
{
    // Attempts can be settled out of order: with 120 stored, settling 118 late writes nothing,
    // while 121 replaces it.
    if (numero <= ultimoNumeroEmitente(modelo)) return;
    const QString arquivo = QLatin1String(kArquivoEmitente);
    if (modelo == 65) gravarINIString(QStringLiteral("SequenciaNFC"), QStringLiteral("numero"), QString::number(numero), arquivo);
    else if (modelo == 55) gravarINIString(QStringLiteral("SequenciaNF"), QStringLiteral("nNF"), QString::number(numero), arquivo);
}

// Moves one attempt to another situation, finding it by model, number and random code. It opens no
// transaction of its own: inside a caller's transaction the change stands or falls with the rest,
// and on the main connection it stands alone.
bool marcarTentativa(QSqlDatabase& db, int modelo, int codigo, int numero, SituacaoTentativa s, QString* erro)
{
    QSqlQuery q(db);
    return executarSQL(q,
                    QStringLiteral("UPDATE \"fiscaltentativas\" SET \"situacao\" = ? WHERE \"modelo\" = ? AND \"numero\" = ? "
                                   "AND \"codigo\" = ?"),
                    {int(s), modelo, numero, codigo}, erro);
}
}

// Tells whether a random code may go into a key. It refuses a code equal to the invoice number,
// one that does not fit in eight digits, eight equal digits (22222222, and also 0, padded to
// 00000000) and a run rising by one (12345678). A single digit out of step is enough to pass, as
// in 12345679.
bool codigoNumericoNFeAceito(int codigo, int numero)
{
    if (codigo < 0 || codigo > 99999999 || codigo == numero) return false;
    const QString t = digitosFixos(codigo, 8);
    bool repetido = true, sequencia = true;
    for (int i = 1; i < 8; ++i) {
        repetido = repetido && t[i] == t[0];
        // The remainder by 10 lets a run go on from 9 to 0, so 78901234 is a run too.
        sequencia = sequencia && t[i].digitValue() == (t[i - 1].digitValue() + 1) % 10;
    }
    return !repetido && !sequencia;
}

// Draws from 0 to 99999999 until codigoNumericoNFeAceito takes the code. For a given number at
// most 21 values are refused (ten of equal digits, ten runs and the number itself), so a second
// draw is rare.
int sortearCodigoNumericoNFe(int numero)
{
    int codigo;
    do codigo = int(QRandomGenerator::system()->bounded(100000000));
    while (!codigoNumericoNFeAceito(codigo, numero));
    return codigo;
}

// Checks the fields one by one and joins them at fixed widths, then adds the check digit. The
// first field out of range ends it with an empty key and a message for the operator; nothing is
// cut or corrected to fit, because a shifted field would still look like a key.
QString montarChaveNFe(const DadosChaveNFe& d, QString* erro)
{
    auto falha = [&](const QString& m) {
        if (erro) *erro = m;
        return QString();
    };
    const QString cuf = d.cUF.trimmed();
    if (cuf.size() != 2 || !codigoUFValido(cuf.toInt()))
        return falha(QStringLiteral("Código da UF do emitente (cUF) inválido no Cadastro do Emitente."));
    if (!d.emissao.isValid()) return falha(QStringLiteral("Data de emissão inválida."));
    if (d.modelo != 55 && d.modelo != 65) return falha(QStringLiteral("Modelo de nota fiscal inválido: %1.").arg(d.modelo));
    // The CNPJ goes into the key as it is, its letters included (the alphanumeric CNPJ).
    const QString cnpj = d.cnpj.trimmed();
    if (!validarCNPJ(cnpj)) return falha(QStringLiteral("O CNPJ do emitente deve ter 14 caracteres válidos no Cadastro do Emitente."));
    if (d.serie < 0 || d.serie > 999) return falha(QStringLiteral("Série da nota fiscal inválida: %1.").arg(d.serie));
    if (d.numero < 1 || d.numero > kMaiorNumero)
        return falha(QStringLiteral("Número da nota fiscal fora do permitido (1 a 999.999.999): %1.").arg(d.numero));
    if (d.tpEmis < 1 || d.tpEmis > 9) return falha(QStringLiteral("Tipo de emissão inválido: %1.").arg(d.tpEmis));
    // The widths are 2 for the state, 4 for year and month, 14 for the CNPJ, 2 for the model, 3
    // for the series, 9 for the number, 1 for the emission type and 8 for the code: 43 in all.
    // Series 1 and number 1234 go in as "001" and "000001234".
    const QString corpo = cuf + d.emissao.toString(QStringLiteral("yyMM")) + cnpj + digitosFixos(d.modelo, 2) +
                          digitosFixos(d.serie, 3) + digitosFixos(d.numero, 9) + QString::number(d.tpEmis) +
                          digitosFixos(d.codigo, 8);
    const QString dv = funcaoModulo11(corpo, 9, ModoModulo11::Digito);
    // The code has no range test of its own above: one with more than eight digits is caught here
    // by the length. An empty check digit means a character that is neither a digit nor a capital
    // letter.
    if (corpo.size() != 43 || dv.isEmpty())
        return falha(QStringLiteral("A chave de acesso não pôde ser gerada: confira o CNPJ e o código da UF do emitente."));
    return corpo + dv;
}

QString recusaVendaNaoFinalizada()
{
    return QStringLiteral("A nota fiscal não foi emitida: a venda não está finalizada (foi reaberta ou cancelada).\r\r"
                          "Finalize a venda antes de emitir a sua nota fiscal.");
}

namespace {
// The purpose of an operation ("fiscaloperacoes"."finnfe") whose document returns goods.
constexpr int kFinalidadeDevolucao = 4;

// Whether a document may be issued for the sale, decided on its row taken in the caller's
// transaction: finished, or open for a return of goods; refused (false, recusaVendaNaoFinalizada()).
bool vendaEmitivel(QSqlDatabase& t, const QString& comercioid, QString* e)
{
    // The row is taken before its status is read, so that the decision still holds when the
    // attempt is written later in the same transaction.
    if (!tomarLinha(t, QStringLiteral("comercios"), comercioid, e)) return false;
    QVariant operacao;
    {
        ConsultaPreparada q(t);
        if (!q.executar(QStringLiteral("SELECT \"status\", \"operacaoid\" FROM \"comercios\" WHERE \"id\" = ?"), {comercioid}, e))
            return false;
        if (!q.next()) return true; // no sale: the attempt alone says what it is for
        const int status = q.value(0).toInt();
        if (status == kStatusComercioFinalizado) return true;
        // A sale neither finished nor open is refused whatever its operation; an open one goes on
        // to the test of the operation's purpose.
        if (status != kStatusComercioAberto) {
            if (e) *e = recusaVendaNaoFinalizada();
            return false;
        }
        operacao = q.value(1);
    }
    ConsultaPreparada o(t);
    if (!o.executar(QStringLiteral("SELECT \"finnfe\" FROM \"fiscaloperacoes\" WHERE \"id\" = ?"), {operacao}, e)) return false;
    // An open sale without an operation finds no row here, since NULL equals no id, and is refused
    // like any open sale that is not a return.
    if (o.next() && o.value(0).toInt() == kFinalidadeDevolucao) return true;
    if (e) *e = recusaVendaNaoFinalizada();
    return false;
}
}

// Gives the sale a number and a key, reusing its pending attempt when there is one. The check of
// the sale, the number and the attempt's row share one transaction, so a step that fails leaves no
// number taken without an attempt to account for it. When the model and series have no sequence
// row yet, the row is created and the steps run once more. resultado is written only on success.
bool reservarNumeroFiscal(QSqlDatabase db, const QString& comercioid, const DadosChaveNFe& chave, int ultimoLocal,
                          NumeroFiscal* resultado, QString* erro)
{
    NumeroFiscal r;
    bool semSequencia = false;
    auto passos = [&](QSqlDatabase& t, QString* e) {
        // The steps can run a second time, so what an earlier run left in r and in the flag is
        // cleared first.
        r = {};
        semSequencia = false;
        // Without a sale id there is no sale to judge and the check is left out.
        if (!comercioid.isEmpty() && !vendaEmitivel(t, comercioid, e)) return false;
        DadosChaveNFe d = chave;
        QSqlQuery q(t);
        // One statement finds the sale's pending attempt or, without one, takes the next
        // number: the update holds the sequence row's lock until this transaction ends, so
        // another station's update waits here and then goes on from the number stored by
        // this one. Each statement costs the server a compile and round trips: the number
        // is taken in two of them, with the attempt's row.
        if (!executarSQL(q,
                      QStringLiteral("EXECUTE BLOCK (comercioid VARCHAR(32) = ?, modelo INTEGER = ?, serie INTEGER = ?, "
                                     "pendente INTEGER = ?, ultimo INTEGER = ?) "
                                     "RETURNS (tentativa VARCHAR(32), numero INTEGER, codigo INTEGER) AS BEGIN "
                                     "SELECT FIRST 1 \"id\", \"numero\", \"codigo\" FROM \"fiscaltentativas\" "
                                     "WHERE \"comercioid\" = :comercioid AND \"modelo\" = :modelo AND \"serie\" = :serie "
                                     "AND \"situacao\" = :pendente ORDER BY \"numero\" DESC INTO :tentativa, :numero, :codigo; "
                                     "IF (tentativa IS NULL) THEN "
                                     "UPDATE \"fiscalnumeracao\" SET \"ultimonumero\" = MAXVALUE(\"ultimonumero\", :ultimo) + 1 "
                                     "WHERE \"modelo\" = :modelo AND \"serie\" = :serie RETURNING \"ultimonumero\" INTO :numero; "
                                     "SUSPEND; END"),
                      {comercioid, chave.modelo, chave.serie, int(SituacaoTentativa::Pendente), qMax(0, ultimoLocal)}, e))
            return false;
        // The block runs as its row is read: a lock held by another station shows here.
        if (!q.next()) {
            // Reading the row can fail with a database error, such as a lock conflict, or give no
            // row at all; the second case has no error text of its own and gets one here.
            if (e) *e = q.lastError().isValid() ? q.lastError().text() : QStringLiteral("A sequência da nota fiscal não respondeu.");
            return false;
        }
        // An attempt id in the first column means the number was reused. Otherwise it is new: with
        // 120 in the sequence row and an ultimoLocal of 125 the block answers 126, and with 130 in
        // the row it answers 131, so the larger of the two counts.
        const bool pendente = !q.value(0).isNull();
        // Neither an attempt nor a number: the block's UPDATE matched no row, so this model and
        // series has no sequence yet. The flag takes that reason out of the transaction, where the
        // row can be created.
        if (!pendente && q.value(1).isNull()) {
            semSequencia = true;
            if (e) *e = QStringLiteral("A sequência da nota fiscal não foi encontrada no banco de dados.");
            return false;
        }
        r.tentativaId = q.value(0).toString();
        d.numero = q.value(1).toInt();
        // A repeated attempt keeps its code as well as its number, so its key comes out the same
        // unless the issuer's data, the emission type or the month has changed. That lets a later
        // consultation find the document of the earlier try. A new number gets a new code, never
        // equal to it.
        d.codigo = pendente ? q.value(2).toInt() : sortearCodigoNumericoNFe(d.numero);
        // The block's row has been read in full; its cursor is closed before q carries the next
        // statement.
        q.finish();
        r.repetido = pendente;
        r.chave = montarChaveNFe(d, e);
        // Giving up here also gives back the number just taken, as its update belongs to this
        // transaction.
        if (r.chave.isEmpty()) return false;
        // The attempt keeps the sale as it is made for it (status and total, read in this
        // statement): its authorisation lands only on that sale.
        if (pendente) {
            // The sale may have been corrected between two tries. If its total went from 100 to
            // 120, the attempt must now hold 120, or the authorisation of this try would be turned
            // away as belonging to another sale.
            if (!executarSQL(q,
                          QStringLiteral("UPDATE \"fiscaltentativas\" SET \"chavenfe\" = ?, \"emissao\" = ?, \"datahora\" = ?, "
                                         "\"statusvenda\" = (SELECT \"status\" FROM \"comercios\" WHERE \"id\" = ?), "
                                         "\"totalvenda\" = (SELECT \"total\" FROM \"comercios\" WHERE \"id\" = ?) "
                                         "WHERE \"id\" = ?"),
                          {r.chave, d.emissao, agoraEstacao(), comercioid, comercioid, r.tentativaId}, e))
                return false;
        } else {
            // A new number gets its pending row at once. From then on the number belongs to this
            // sale: the next call finds the row and reuses it until the attempt is settled.
            r.tentativaId = novoId();
            if (!executarSQL(q,
                          QStringLiteral("INSERT INTO \"fiscaltentativas\" (\"id\", \"modelo\", \"serie\", \"numero\", \"codigo\", "
                                         "\"comercioid\", \"chavenfe\", \"emissao\", \"situacao\", \"datahora\", "
                                         "\"statusvenda\", \"totalvenda\") "
                                         "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, (SELECT \"status\" FROM \"comercios\" WHERE \"id\" = ?), "
                                         "(SELECT \"total\" FROM \"comercios\" WHERE \"id\" = ?))"),
                          {r.tentativaId, d.modelo, d.serie, d.numero, d.codigo, comercioid, r.chave, d.emissao,
                           int(SituacaoTentativa::Pendente), agoraEstacao(), comercioid, comercioid},
                          e))
                return false;
        }
        r.numero = d.numero;
        r.codigo = d.codigo;
        return true;
    };
    bool ok = Transacao{}.executar(db, passos, erro);
    if (!ok && semSequencia) {
        // The first number of a model and series: its row is made once, outside the
        // transaction that locks it; two stations that make it at once leave one row (the
        // other insert fails on its key, which is fine).
        QSqlQuery q(db);
        QString e;
        // The row starts at 0, so the second run gives number 1, or ultimoLocal + 1 when the
        // settings are ahead. The insert's own error is left aside because the second run shows
        // whether the row is there.
        executarSQL(q, QStringLiteral("INSERT INTO \"fiscalnumeracao\" (\"modelo\", \"serie\", \"ultimonumero\") VALUES (?, ?, 0)"),
                 {chave.modelo, chave.serie}, &e);
        ok = Transacao{}.executar(db, passos, erro);
    }
    // After a failure r may be half filled, so the caller's structure is left untouched.
    if (ok && resultado) *resultado = r;
    return ok;
}

namespace {
// What became of the sale since its attempt was made: empty when it is still that sale (the
// status and total the attempt recorded, no other key), else the reason it does not take the
// authorisation. An attempt recorded before the sale's state was kept was made for a finished sale.
QString vendaMudouDesdeATentativa(const QVariant& statusTentativa, const QVariant& totalTentativa, int status, double total,
                                  const QString& chaveVenda, const QString& chave)
{
    const int esperado = statusTentativa.isNull() ? kStatusComercioFinalizado : statusTentativa.toInt();
    // Another key on the sale is reported before any change of status or total. The same key is no
    // obstacle: the authorisation may be recorded again for a sale that already has it.
    if (!chaveVenda.isEmpty() && chaveVenda != chave) return QStringLiteral("a venda já tem outra nota fiscal");
    if (status == kStatusComercioCancelado) return QStringLiteral("a venda foi cancelada depois da tentativa");
    // The status is compared with the one recorded, not with "finished", because a return of goods
    // may have been issued on an open sale and must be found open.
    if (status != esperado)
        return status == kStatusComercioAberto ? QStringLiteral("a venda foi reaberta depois da tentativa")
                                               : QStringLiteral("a situação da venda mudou depois da tentativa");
    // An attempt without a recorded total is judged by key and status alone.
    if (!totalTentativa.isNull() && !dinheiroIgual(totalTentativa.toDouble(), total))
        return QStringLiteral("o total da venda mudou de %1 para %2 depois da tentativa")
            .arg(floatParaMoeda(totalTentativa.toDouble()), floatParaMoeda(total));
    return {};
}
}

// Records an authorisation on the attempt and, if the sale is still the one it was made for, on
// the sale. True means the database accepted the outcome, not that the sale has the key: when the
// sale has changed, the answer is still true and aviso holds the reason, so a caller must look at
// both. On false the reason is in erro and aviso is not written.
bool registrarNotaAutorizada(QSqlDatabase db, const QString& comercioid, int modelo, int codigo, int numero,
                             const QString& chave, QString* erro, QString* aviso)
{
    QString divergencia;
    const bool ok = Transacao{.tentativas = 1}.executar(db, [&](QSqlDatabase& t, QString* e) {
        divergencia.clear();
        if (!marcarTentativa(t, modelo, codigo, numero, SituacaoTentativa::Autorizada, e)) return false;
        // With no sale given, marking the attempt is all there is to do; the local last number is
        // still raised below.
        if (comercioid.isEmpty()) return true;
        // The sale as it stands now, its row held until this transaction ends: decided on it.
        QVariant statusTentativa, totalTentativa;
        {
            ConsultaPreparada q(t);
            if (!q.executar(QStringLiteral("SELECT \"statusvenda\", \"totalvenda\" FROM \"fiscaltentativas\" WHERE \"modelo\" = ? "
                                           "AND \"numero\" = ? AND \"codigo\" = ?"),
                            {modelo, numero, codigo}, e))
                return false;
            if (q.next()) {
                statusTentativa = q.value(0);
                totalTentativa = q.value(1);
            }
        }
        ConsultaPreparada venda(t);
        // WITH LOCK is Firebird's own clause for holding the rows a SELECT reads; on another
        // database the statement goes without it.
        if (!venda.executar(QStringLiteral("SELECT \"status\", \"total\", \"chavenfe\" FROM \"comercios\" WHERE \"id\" = ?") +
                                (ehFirebird(t) ? QStringLiteral(" WITH LOCK") : QString()),
                            {comercioid}, e))
            return false;
        if (!venda.next()) return true; // the sale is gone: the attempt alone says what was issued
        const int status = venda.value(0).toInt();
        const double total = venda.value(1).toDouble();
        const QString chaveVenda = venda.value(2).toString().trimmed();
        venda.finish();
        divergencia = vendaMudouDesdeATentativa(statusTentativa, totalTentativa, status, total, chaveVenda, chave);
        if (!divergencia.isEmpty()) {
            // The document stands for the sale as it was: the sale is left as it is, the attempt
            // says so and the sale's mark shows it to the operator.
            divergencia = QStringLiteral("A nota fiscal N°%1 (chave %2) foi autorizada pela SEFAZ, mas %3: ela não foi "
                                         "registrada na venda, que ficou como está.\r\rConfira a venda e cancele essa nota "
                                         "se ela não vale mais.")
                              .arg(numero)
                              .arg(chave, divergencia);
            // This replaces the Autorizada written at the start of the same transaction, so others
            // see only the final situation. It is the one tentativasSemVenda lists, and so the way
            // this document comes back to the operator.
            if (!marcarTentativa(t, modelo, codigo, numero, SituacaoTentativa::AutorizadaSemVenda, e) ||
                !marcarNotaPendente(t, comercioid, modelo, divergencia, e))
                return false;
            motivoNotaPendente(t, comercioid, modelo, divergencia);
            return true;
        }
        // The sale is as the attempt found it: finished (its finish checked and made before the
        // invoice was asked for) or an open document issued without finishing it (a return of
        // goods). Its status is not written here.
        if (chaveVenda != chave &&
            !atualizarLinha(t, QStringLiteral("comercios"), comercioid, {{"chavenfe", chave}, {"numeronfe", numero}, {"codigonfe", codigo}}, e))
            return false;
        // The sale's invoice is no longer pending. A database without the marks has none to clear.
        QSqlQuery pendencia(t);
        QString ignorado;
        executarSQL(pendencia, QStringLiteral("DELETE FROM \"fiscalpendencias\" WHERE \"comercioid\" = ?"), {comercioid}, &ignorado);
        return true;
    }, erro);
    // The settings file is not part of the transaction, so it is written once the outcome is
    // certain. A document its sale did not take raises it too, because its number has been used
    // all the same.
    if (ok) gravarUltimoNumeroLocal(modelo, numero);
    if (ok && aviso) *aviso = divergencia;
    if (ok && !divergencia.isEmpty()) registrarLog(divergencia);
    return ok;
}

// Lists, for both models and by number, the authorised documents whose sale had changed. A query
// that fails gives an empty list, the same as having none.
QList<TentativaFiscal> tentativasSemVenda(QSqlDatabase db)
{
    QList<TentativaFiscal> r;
    QSqlQuery q(db);
    QString erro;
    if (!executarSQL(q,
                     QStringLiteral("SELECT \"id\", \"comercioid\", \"chavenfe\", \"modelo\", \"numero\", \"codigo\" FROM "
                                    "\"fiscaltentativas\" WHERE \"situacao\" = ? ORDER BY \"numero\""),
                     {int(SituacaoTentativa::AutorizadaSemVenda)}, &erro))
        return r;
    while (q.next())
        r.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString().trimmed(), q.value(3).toInt(),
                  q.value(4).toInt(), q.value(5).toInt()});
    return r;
}

// Makes the same comparison as registrarNotaAutorizada without writing anything: an empty answer
// means the sale would take the document now. A failed reading answers a text as well, so it
// cannot pass for a match.
QString vendaDiferenteDaNota(QSqlDatabase db, const TentativaFiscal& t, QString* erro)
{
    ConsultaPreparada q(db);
    if (!q.executar(QStringLiteral("SELECT t.\"statusvenda\", t.\"totalvenda\", c.\"status\", c.\"total\", c.\"chavenfe\" FROM "
                                   "\"fiscaltentativas\" t LEFT JOIN \"comercios\" c ON c.\"id\" = t.\"comercioid\" WHERE "
                                   "t.\"modelo\" = ? AND t.\"numero\" = ? AND t.\"codigo\" = ?"),
                    {t.modelo, t.numero, t.codigo}, erro))
        return QStringLiteral("não foi possível ler a venda");
    // The LEFT JOIN keeps the attempt's row when its sale is gone; the sale's status is then NULL.
    if (!q.next() || q.value(2).isNull()) return QStringLiteral("a venda não existe mais");
    return vendaMudouDesdeATentativa(q.value(0), q.value(1), q.value(2).toInt(), q.value(3).toDouble(),
                                     q.value(4).toString().trimmed(), t.chave);
}

// Settles a document its sale did not take. Registrar tries to record it again, which works once
// the sale is back as the attempt found it: a document made for 100 is refused while the sale
// stands at 120 and accepted when it returns to 100. Any other destination marks the number as
// used and leaves the sale itself unchanged.
bool assentarNotaSemVenda(QSqlDatabase db, const TentativaFiscal& t, DestinoNotaSemVenda destino, QString* erro)
{
    if (destino == DestinoNotaSemVenda::Registrar) {
        QString aviso;
        if (!registrarNotaAutorizada(db, t.comercioid, t.modelo, t.codigo, t.numero, t.chave, erro, &aviso)) return false;
        if (aviso.isEmpty()) return true;
        // The notice means the sale still differs. The attempt has been put back among those
        // without a sale, and the caller gets the notice as the reason for the failure.
        if (erro) *erro = aviso;
        return false;
    }
    return Transacao{}.executar(db, [&](QSqlDatabase& tr, QString* e) {
        if (!marcarTentativa(tr, t.modelo, t.codigo, t.numero, SituacaoTentativa::NumeroUsado, e)) return false;
        if (t.comercioid.isEmpty()) return true;
        // The sale is held while it is decided whether it still needs an invoice, so that the
        // pending mark agrees with its status and key.
        if (!tomarLinha(tr, QStringLiteral("comercios"), t.comercioid, e)) return false;
        ConsultaPreparada q(tr);
        if (!q.executar(QStringLiteral("SELECT \"status\", \"chavenfe\" FROM \"comercios\" WHERE \"id\" = ?"), {t.comercioid}, e))
            return false;
        // A finished sale without a key still needs an invoice: its pending mark stays, with the
        // old reason emptied. In the other cases, such as a sale reopened, cancelled or already
        // with a key, the mark is deleted.
        const bool devida = q.next() && q.value(0).toInt() == kStatusComercioFinalizado && q.value(1).toString().trimmed().isEmpty();
        q.finish();
        QSqlQuery m(tr);
        QString ignorado; // a database without the marks has none to clear
        if (devida)
            executarSQL(m, QStringLiteral("UPDATE \"fiscalpendencias\" SET \"motivo\" = '' WHERE \"comercioid\" = ? AND \"modelo\" = ?"),
                        {t.comercioid, t.modelo}, &ignorado);
        else
            executarSQL(m, QStringLiteral("DELETE FROM \"fiscalpendencias\" WHERE \"comercioid\" = ?"), {t.comercioid}, &ignorado);
        return true;
    }, erro);
}

// Marks the attempt as authorised and raises the local last number without touching the sale; the
// sale's key, number and code are written by registrarNotaAutorizada. Models other than 55 and 65
// are refused before the database is reached.
bool funcaoFiscalAtualizaSequencia(int modelo, int codigo, int numero)
{
    if (modelo != 55 && modelo != 65) return false;
    QSqlDatabase db = formBanco().Banco();
    QString erro;
    if (!marcarTentativa(db, modelo, codigo, numero, SituacaoTentativa::Autorizada, &erro)) return false;
    gravarUltimoNumeroLocal(modelo, numero);
    return true;
}

// Goes through the model's pending attempts and settles those whose XML in the emitter's logs
// carries an authorisation. It covers a document that was authorised before the program could
// record it. True means the window's own sale is among them, so it must not be issued again, and
// chaveEncontrada then has its key. A problem with one attempt is logged and the next is taken.
bool fiscalVerificarSequenciaPendente(int modelo, const QString& comercioidJanela, QString* chaveEncontrada, QStringList* avisos)
{
    registrarLog(QStringLiteral("Verifica se há sequências pendentes de atualização..."));
    QSqlDatabase db = formBanco().Banco();
    struct Pendente
    {
        QString comercioid, chave;
        int numero, codigo;
    };
    // The attempts are collected first because settling one updates the very table this query
    // reads.
    QList<Pendente> pendentes;
    {
        QSqlQuery q(db);
        QString erro;
        if (!executarSQL(q,
                      QStringLiteral("SELECT \"comercioid\", \"chavenfe\", \"numero\", \"codigo\" FROM \"fiscaltentativas\" "
                                     "WHERE \"situacao\" = ? AND \"modelo\" = ? ORDER BY \"numero\""),
                      {int(SituacaoTentativa::Pendente), modelo}, &erro)) {
            registrarLog(QStringLiteral("Erro 125: ") + erro);
            return false;
        }
        while (q.next())
            pendentes.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toInt(), q.value(3).toInt()});
    }
    bool daJanela = false;
    const QString logs = pastasEmissor().logs();
    for (const Pendente& p : pendentes) {
        registrarLog(QStringLiteral("Há uma verificação de pendencia por fazer no modelo %1, vamos fazê-la agora...").arg(modelo));
        const QString xml = procurarArquivo(logs, p.chave + QStringLiteral("-nfe.xml"));
        // Another workstation's attempt has its document in that station's emitter: it is
        // settled there.
        if (xml.isEmpty()) {
            registrarLog(QStringLiteral("Arquivo XML não existe, sendo assim, não precisa atualizar a sequência..."));
            continue;
        }
        QString texto;
        // A document the emitter generated but got no answer for has no cStat; its attempt stays
        // pending and keeps its number.
        if (!lerTextoEmissor(xml, &texto) || !texto.contains(QLatin1String("<cStat>"))) {
            registrarLog(QStringLiteral("XML não tem um protocolo de resposta..."));
            continue;
        }
        RespostaProtocolo resposta;
        QString erro;
        if (!lerProtocolo(xml, &resposta, &erro)) {
            registrarLog(QStringLiteral("Erro 125: ") + erro);
            continue;
        }
        registrarLog(QStringLiteral("Achou protocolo de resposta\rcStat=") + resposta.cStat);
        // Any other status means this file proves no authorisation. The attempt stays pending, so
        // the sale's next try uses the same number.
        if (resposta.cStat != QLatin1String(kCStatAutorizado)) {
            registrarLog(QStringLiteral("O XML foi gerado, porém a nota não foi emitida... mantemos a sequencia!"));
            continue;
        }
        registrarLog(QStringLiteral("Nota Emitida pelo ACBr.. vamos atualizar no programa!!!"));
        QSqlQuery existe(db);
        const bool temVenda = executarSQL(existe, QStringLiteral("SELECT 1 FROM \"comercios\" WHERE \"id\" = ?"), {p.comercioid}, &erro) &&
                              existe.next();
        existe.finish();
        if (!temVenda) registrarLog(QStringLiteral("Erro 88: Nota Emitida, porém comercio não mais encontrado!\r") + p.comercioid);
        QString aviso;
        // When the sale no longer exists the document is recorded on its attempt alone, so that
        // its number is not handed out again.
        if (!registrarNotaAutorizada(db, temVenda ? p.comercioid : QString(), modelo, p.codigo, p.numero, p.chave, &erro, &aviso)) {
            registrarLog(QStringLiteral("Erro 125: ") + erro);
            continue;
        }
        if (!aviso.isEmpty() && avisos) avisos->append(aviso);
        // This holds even when the sale did not take the document: the authority has authorised
        // one for it, and another must not be sent now.
        if (temVenda && p.comercioid == comercioidJanela) {
            registrarLog(QStringLiteral("Há uma tentativa de re-emissão da mesma nota... abortaremos o processo!!"));
            daJanela = true;
            if (chaveEncontrada) *chaveEncontrada = p.chave;
        }
    }
    return daJanela;
}

// Lists pending attempts by number, leaving out those whose sale already has a key. A modelo of 0
// means both models, and an empty comercioid means all sales. Because of the LEFT JOIN an attempt
// whose sale is gone is listed too, its missing key being NULL.
QList<TentativaFiscal> tentativasPendentes(QSqlDatabase db, int modelo, const QString& comercioid)
{
    QList<TentativaFiscal> r;
    QString sql = QStringLiteral("SELECT t.\"id\", t.\"comercioid\", t.\"chavenfe\", t.\"modelo\", t.\"numero\", t.\"codigo\" "
                                 "FROM \"fiscaltentativas\" t LEFT JOIN \"comercios\" c ON c.\"id\" = t.\"comercioid\" "
                                 "WHERE t.\"situacao\" = ? AND (c.\"chavenfe\" IS NULL OR c.\"chavenfe\" = '') ");
    // The values are added in the order of the question marks in the text, so a new condition must
    // add its text and its value at the same point.
    QVariantList valores{int(SituacaoTentativa::Pendente)};
    if (modelo) {
        sql += QStringLiteral("AND t.\"modelo\" = ? ");
        valores << modelo;
    }
    if (!comercioid.isEmpty()) {
        sql += QStringLiteral("AND t.\"comercioid\" = ? ");
        valores << comercioid;
    }
    sql += QStringLiteral("ORDER BY t.\"numero\"");
    QSqlQuery q(db);
    QString erro;
    if (!executarSQL(q, sql, valores, &erro)) {
        registrarLog(QStringLiteral("Erro 125: ") + erro);
        return r;
    }
    while (q.next())
        r.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString().trimmed(), q.value(3).toInt(),
                  q.value(4).toInt(), q.value(5).toInt()});
    return r;
}

// Turns the authority's answer about a pending key into what may be done with its number.
// Autorizada and NumeroUsado are recorded here. Livre writes nothing: the attempt stays pending,
// and reservarNumeroFiscal will give its number and code again. Incerta means nothing may be sent
// for the sale yet, because its document could already be authorised.
DesfechoConsulta assentarTentativaConsultada(QSqlDatabase db, const TentativaFiscal& t, const SituacaoNFe& s, QString* erro,
                                             QString* aviso)
{
    // This test comes first: without an answer there is no status to judge, and silence must not
    // be read as an unknown key.
    if (!s.respondida) {
        if (erro) *erro = s.erro;
        return DesfechoConsulta::Incerta;
    }
    if (s.autorizada()) {
        registrarLog(QStringLiteral("Consulta: nota %1 autorizada, vamos atualizar no programa!!!").arg(t.chave));
        // The emitter may hold the document without its protocol (created again after it was
        // authorised): the consulted protocol goes into it, for the print and the archive.
        QString semXML;
        // A failure to store the document is logged and no more; the authorisation is a fact and
        // still has to reach the database.
        if (!guardarDocumentoAutorizado(t.chave, s, &semXML)) registrarLog(semXML);
        QSqlQuery existe(db);
        const bool temVenda = !t.comercioid.isEmpty() &&
                              executarSQL(existe, QStringLiteral("SELECT 1 FROM \"comercios\" WHERE \"id\" = ?"), {t.comercioid}, erro) &&
                              existe.next();
        existe.finish();
        // The document is authorised but the database did not take it. Answering Incerta stops a
        // new emission, and the attempt, still pending, can be consulted again.
        if (!registrarNotaAutorizada(db, temVenda ? t.comercioid : QString(), t.modelo, t.codigo, t.numero, t.chave, erro, aviso))
            return DesfechoConsulta::Incerta;
        return DesfechoConsulta::Autorizada;
    }
    // With the attempt no longer pending, the next reservation for this sale finds none to reuse
    // and takes a new number and code.
    if (cStatCancelada(s.cStat)) {
        // Authorised and then cancelled: that number is spent.
        if (!marcarTentativa(db, t.modelo, t.codigo, t.numero, SituacaoTentativa::NumeroUsado, erro))
            return DesfechoConsulta::Incerta;
        gravarUltimoNumeroLocal(t.modelo, t.numero);
        return DesfechoConsulta::NumeroUsado;
    }
    // Only "unknown key" frees the number: a service stopped (108, 109), a use limit (656) or
    // any other answer says nothing of the document, which may be authorised already.
    if (s.naoConsta()) return DesfechoConsulta::Livre;
    if (erro) *erro = QStringLiteral("a SEFAZ respondeu %1 - %2").arg(s.cStat, s.xMotivo);
    return DesfechoConsulta::Incerta;
}

// Asks the operator whether to leave behind a number that already belongs to another document. On
// agreement the attempt is marked as used, which is what makes reservarNumeroFiscal move on; the
// sale is not changed and nothing is sent from here.
void funcaoFiscalRecuperarSequencia(int modelo, int codigo, int numero)
{
    const QString pergunta = QStringLiteral("Já existe uma nota fiscal N°%1 emitida para seu CNPJ.\r\rNão será possível emitir "
                                            "outra nota com este mesmo número.\r\rDeseja passar para a numeração seguinte?")
                                 .arg(numero);
    // Declining changes nothing: the attempt stays pending and the next try gets the same number.
    if (!confirmarComTitulo(pergunta, QStringLiteral("Recuperar Sequência de Nota Fiscal"))) return;
    QSqlDatabase db = formBanco().Banco();
    QString erro;
    // The local number is raised and success announced only after the mark is stored; otherwise
    // the operator would be told to try again with the old number still in place.
    if (!marcarTentativa(db, modelo, codigo, numero, SituacaoTentativa::NumeroUsado, &erro)) {
        mensagens().erro(comDetalheTecnico(QStringLiteral("Não foi possível atualizar a sequência da nota fiscal."), erro));
        return;
    }
    gravarUltimoNumeroLocal(modelo, numero);
    // After number 150 the message says 151. No number is taken here: the next reservation draws
    // it from the sequence and may get a higher one if another station was faster.
    mensagens().informar(QStringLiteral("Sequência atualizada para %1.\r\rFaça uma nova tentativa!").arg(numero + 1));
}
