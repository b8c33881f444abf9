/*
 * Checks, normalises and writes financial entries, and keeps linked entries consistent when one is
 * cancelled. A save goes through podeGravarLancamento for the rules and permissions, then through
 * prepararLancamentosNoCaixa, which locks the registers of new entries and may set their time, and
 * last through escreverLancamento, which inserts or updates. The gravarLancamentos overloads
 * differ in who owns the transaction and in whether the amount due on the sale is checked.
 * Cancelling goes through alterarStatusLancamento, which also takes back the change and frees the
 * settlements. Entries travel as maps keyed by lower-case column name.
 */
#include "finance/lancamentos/funcaoLancamentos.h"
#include "finance/lancamentos/funcaoLancamentosQuitacao.h"
#include "finance/lancamentos/funcaoLancamentosCaixa.h"

#include "core/data/conexao/bancoConcorrente.h"
#include "finance/caixas/funcaoCaixasTrava.h"

#include "core/data/funcaoCarimbo.h"
#include "core/data/funcaoTamanhoColunas.h"
#include "core/text/formato/funcaoMoeda.h"
#include "core/access/funcaoPermissoes.h"
#include "core/data/conexao/uBanco.h"
#include "finance/caixas/funcaoCaixas.h"
#include "finance/pagamentos/funcaoDevidoCartao.h"
#include "schema/tabelas/tiposColunasSchema.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>

namespace {
// Accepts a null erro, so callers that do not need the reason can leave it out.
void definirErro(QString* erro, const QString& t)
{
    if (erro) *erro = t;
}

// The ids a query of one column answers, its values bound in order; false with the reason.
bool lerIds(QSqlQuery& q, const char* sql, const QVariantList& valores, QStringList* ids, QString* erro)
{
    // Values are bound by position and must follow the order of the question marks. Ids are
    // appended, so the caller starts with an empty list.
    q.prepare(QString::fromUtf8(sql));
    for (const QVariant& v : valores) q.addBindValue(v);
    if (!q.exec()) {
        definirErro(erro, q.lastError().text());
        return false;
    }
    while (q.next()) *ids << q.value(0).toString();
    // Releases the result so the caller can prepare the same query object again and update the
    // rows just listed.
    q.finish();
    return true;
}

// Blank text counts as empty, but a zero does not: it reads as "0". That lets validarLancamento
// tell a missing operation from one numbered 0.
bool vazio(const QVariant& v) { return v.isNull() || v.toString().trimmed().isEmpty(); }

// Decides whether a field really changed, by the kind of field, so that a value that merely comes
// back from the form in another shape does not count as an edit.
bool iguaisCampo(const QString& campo, const QVariant& a, const QVariant& b)
{
    if (campo == QLatin1String("valor") || campo == QLatin1String("comissao"))
        return dinheiroIgual(a.toDouble(), b.toDouble());
    // toInt turns null into 0, so the null flags are compared too; otherwise a missing operation
    // would equal operation 0.
    if (campo == QLatin1String("operacao")) return a.toInt() == b.toInt() && a.isNull() == b.isNull();
    if (campo == QLatin1String("emissao")) {
        const QDateTime x = a.toDateTime(), y = b.toDateTime();
        if (!x.isValid() || !y.isValid()) return x.isValid() == y.isValid();
        // Compared in whole seconds: 10:00:00.250 and 10:00:00.900 are the same moment here, so a
        // form that drops the milliseconds does not look like a change of date.
        return x.toSecsSinceEpoch() == y.toSecsSinceEpoch();
    }
    // Surrounding spaces and letter case are ignored: "Pix " equals "PIX", and null equals an
    // empty text.
    return a.toString().trimmed().toUpper() == b.toString().trimmed().toUpper();
}
}

// What a user may pick by hand. Closings are absent because podeGravarLancamento refuses them.
QList<int> operacoesDoFormulario()
{
    return {kOperacaoCredito, kOperacaoDebito, kOperacaoTransferencia, kOperacaoReceber, kOperacaoPagar};
}

QString rotuloOperacaoFormulario(int operacao)
{
    switch (operacao) {
    case kOperacaoCredito: return QStringLiteral("Crédito");
    case kOperacaoDebito: return QStringLiteral("Débito");
    case kOperacaoTransferencia: return QStringLiteral("Transferência");
    case kOperacaoReceber: return QStringLiteral("Conta a Receber");
    case kOperacaoPagar: return QStringLiteral("Conta a Pagar");
    default: return {};
    }
}

// Unlike the form's labels, this one also names closings and answers "Desconhecido" for the rest,
// so a listed row does not end up with a blank operation.
QString rotuloOperacaoLista(int operacao)
{
    switch (operacao) {
    case kOperacaoCredito: return QStringLiteral("Crédito");
    case kOperacaoDebito: return QStringLiteral("Débito");
    case kOperacaoTransferencia: return QStringLiteral("Transferência");
    case kOperacaoReceber: return QStringLiteral("Contas a Receber");
    case kOperacaoPagar: return QStringLiteral("Contas a Pagar");
    case kOperacaoFechamento: return QStringLiteral("Fechamento");
    default: return QStringLiteral("Desconhecido");
    }
}

// Term entries keep a due date of their own; for the others it is derived from the emission.
// validarLancamento, normalizarLancamento and prepararLancamentosNoCaixa all rely on this test.
bool operacaoAPrazo(int operacao) { return operacao == kOperacaoReceber || operacao == kOperacaoPagar; }

// Templates use the ordinary operation numbers moved up by kDeslocamentoModelo. The range runs
// from payable to receivable, so with -2 and 2 and a shift of S it covers S-2 to S+2. It holds
// only while payable is the lowest and receivable the highest of the form's operations.
bool ehModeloLancamento(int operacao)
{
    return operacao >= kOperacaoPagar + kDeslocamentoModelo && operacao <= kOperacaoReceber + kDeslocamentoModelo;
}

// Written in upper case, the form normalizarLancamento gives to formadepagamento before storing.
QStringList formasPagamentoPadrao()
{
    return {"DINHEIRO", "CARTÃO DE CRÉDITO", "CARTÃO DE DÉBITO", "PIX", "TRANSFERÊNCIA BANCÁRIA",
            "CARNÊ", "BOLETO", "CHEQUE", "VALE"};
}

// Changing one of these on a stored entry needs the edit permission. The description and the due
// date are not in the list. The refusal message in podeGravarLancamento names these fields in
// words, so the two must be kept in step.
QStringList camposProtegidosLancamento()
{
    return {"operacao", "valor", "categoria", "caixaid", "caixaorigemid", "formadepagamento", "emissao", "comissao",
            "funcionarioid"};
}

// A field absent from editado counts as unchanged, so a partial map can be passed. With a stored
// "VENDA" and an edited "venda" the answer is empty; with 10 changed to 12 it is "valor".
QStringList camposProtegidosAlterados(const QVariantMap& gravado, const QVariantMap& editado)
{
    QStringList r;
    for (const QString& c : camposProtegidosLancamento())
        if (editado.contains(c) && !iguaisCampo(c, gravado.value(c), editado.value(c))) r << c;
    return r;
}

// Stops at the first problem and returns it with the field it belongs to; a default
// FalhaLancamento means the entry passed. Nothing is read from the database for the entry itself,
// so it judges the map alone.
FalhaLancamento validarLancamento(const QVariantMap& campos)
{
    const QVariant op = campos.value("operacao");
    if (vazio(op) || op.toInt() == kOperacaoNenhuma)
        return {CampoLancamento::Operacao, QStringLiteral("Você deve informar o tipo Operação!")};
    if (vazio(campos.value("caixaid")))
        return {CampoLancamento::Caixa, QStringLiteral("Você deve informar um caixa destino.")};
    if (!campos.value("emissao").toDateTime().isValid())
        return {CampoLancamento::Emissao, QStringLiteral("Você deve informar a data de emissão.")};
    if (!dataNaFaixa(campos.value("emissao").toDateTime().date()))
        return {CampoLancamento::Emissao, QStringLiteral("A data de emissão deve estar entre 1900 e 2100.")};
    // The due date is demanded of payables and receivables alone, since normalizarLancamento fills
    // it for the rest.
    if (operacaoAPrazo(op.toInt()) && !campos.value("vencimento").toDate().isValid())
        return {CampoLancamento::Vencimento, QStringLiteral("Você deve informar a data de vencimento.")};
    if (operacaoAPrazo(op.toInt()) && !dataNaFaixa(campos.value("vencimento").toDate()))
        return {CampoLancamento::Vencimento, QStringLiteral("A data de vencimento deve estar entre 1900 e 2100.")};
    if (vazio(campos.value("funcionarioid")))
        return {CampoLancamento::Funcionario, QStringLiteral("O campo funcionário não pode ficar em branco!")};
    if (vazio(campos.value("categoria")))
        return {CampoLancamento::Categoria, QStringLiteral("Você deve informar a Categoria!")};
    // Checked as a number first: a text or a value past the column would read as 0 or come
    // back wrapped to a negative amount, slipping past the checks below.
    if (const QString p = problemaValorColuna(QStringLiteral("lancamentos"), QStringLiteral("valor"), campos.value("valor"),
                                              QStringLiteral("Valor"), tipoColunaSchema);
        !p.isEmpty())
        return {CampoLancamento::Valor, p};
    if (const QString p = problemaValorColuna(QStringLiteral("lancamentos"), QStringLiteral("comissao"),
                                              campos.value("comissao"), QStringLiteral("Comissão"), tipoColunaSchema);
        !p.isEmpty())
        return {CampoLancamento::Valor, p};
    const double valor = campos.value("valor").toDouble();
    if (dinheiroZero(valor)) return {CampoLancamento::Valor, QStringLiteral("Você deve informar o valor")};
    // The direction comes from the operation: a negative amount would turn a credit into a
    // hidden debit that every total reads the wrong way.
    if (valor < 0)
        return {CampoLancamento::Valor,
                QStringLiteral("O valor não pode ser negativo: a direção do dinheiro é dada pela Operação.")};
    if (vazio(campos.value("formadepagamento")))
        return {CampoLancamento::FormaPagamento, QStringLiteral("Você deve informar a Forma de Pagamento!")};
    if (vazio(campos.value("descricao")))
        return {CampoLancamento::Descricao, QStringLiteral("Você deve informar a descrição!")};
    return {};
}

// Works on its own copy and touches fields that are present, so a partial map does not gain an
// empty category or a zero amount.
QVariantMap normalizarLancamento(QVariantMap campos)
{
    for (const char* c : {"categoria", "formadepagamento"})
        if (campos.contains(c)) campos.insert(c, campos.value(c).toString().trimmed().toUpper());
    if (campos.contains("valor")) campos.insert("valor", arredondarDinheiro(campos.value("valor").toDouble()));
    if (campos.contains("comissao")) campos.insert("comissao", arredondarDinheiro(campos.value("comissao").toDouble()));
    // An entry that is not on term falls due the day it is issued: one of 5 March at 14:30 gets 5
    // March, replacing a due date that came with it.
    if (!operacaoAPrazo(campos.value("operacao").toInt()) && campos.contains("emissao"))
        campos.insert("vencimento", campos.value("emissao").toDateTime().date());
    return campos;
}

namespace {
// An empty answer has two meanings: with erro filled the reading failed, with erro untouched the
// row does not exist. Callers that must tell them apart pass a string that starts empty.
std::optional<QVariantMap> carregarLancamentoEm(const QSqlDatabase& db, const QString& id, QString* erro)
{
    QSqlQuery q(db);
    q.prepare("SELECT * FROM \"lancamentos\" WHERE \"id\" = ?");
    q.addBindValue(id);
    if (!q.exec()) {
        definirErro(erro, textoErroBanco(db, q.lastError()));
        return std::nullopt;
    }
    if (!q.next()) return std::nullopt;
    QVariantMap r;
    const QSqlRecord rec = q.record();
    // Column names are lowered because the rest of the code looks fields up by lower-case keys.
    for (int i = 0; i < rec.count(); ++i) r.insert(rec.fieldName(i).toLower(), q.value(i));
    return r;
}
}

std::optional<QVariantMap> carregarLancamento(const QString& id, QString* erro)
{
    return carregarLancamentoEm(formBanco().Banco(), id, erro);
}

std::optional<QVariantMap> carregarLancamento(const QSqlDatabase& db, const QString& id, QString* erro)
{
    return carregarLancamentoEm(db, id, erro);
}

// Answers whether the entry may be saved, without writing. It reads through the session's
// connection and before any lock, so for new entries the register is tested again in
// prepararLancamentosNoCaixa, under the lock.
bool podeGravarLancamento(const QVariantMap& entrada, QString* erro)
{
    if (const FalhaLancamento f = validarLancamento(entrada)) {
        definirErro(erro, f.mensagem);
        return false;
    }
    const QVariantMap campos = normalizarLancamento(entrada);
    const QString id = campos.value("id").toString();
    if (id.isEmpty()) {
        definirErro(erro, QStringLiteral("Lançamento sem identificação."));
        return false;
    }
    QString erroLeitura;
    const std::optional<QVariantMap> gravado = carregarLancamento(id, &erroLeitura);
    // A failed reading must not pass for a new entry, or the checks on the stored row would be
    // skipped.
    if (!gravado && !erroLeitura.isEmpty()) {
        definirErro(erro, erroLeitura);
        return false;
    }
    const int operacao = campos.value("operacao").toInt();
    if (gravado) {
        // Judged by the stored row, not the edited one, so changing the operation in the form does
        // not unlock a closing.
        if (gravado->value("operacao").toInt() == kOperacaoFechamento ||
            gravado->value("status").toInt() == kStatusLancamentoRemovido) {
            definirErro(erro, QStringLiteral("Este lançamento não pode ser alterado."));
            return false;
        }
        // The permission is asked for only when a protected field differs; correcting a
        // description goes through without it.
        if (!camposProtegidosAlterados(*gravado, campos).isEmpty() &&
            !verificarPermissao(kPermissaoEditarLancamentos, false)) {
            definirErro(erro, QStringLiteral("Você não tem permissão para \"") +
                                  QString::fromUtf8(kPermissaoEditarLancamentos) +
                                  QStringLiteral("\": valor, categoria, caixa, operação, forma de pagamento, "
                                                 "emissão, comissão e funcionário não podem ser alterados."));
            return false;
        }
    }
    // Covers both a new entry booked as a closing and an existing one being turned into a closing.
    if (operacao == kOperacaoFechamento) {
        definirErro(erro, QStringLiteral("Aberturas e fechamentos são gravados pelo caixa."));
        return false;
    }
    // The register has to be open for a new entry or one that changes register or operation.
    // Otherwise the test is skipped, so an entry of a register closed since can still have its
    // description corrected.
    const bool caixaMudou = !gravado || !iguaisCampo("caixaid", gravado->value("caixaid"), campos.value("caixaid")) ||
                            !iguaisCampo("caixaorigemid", gravado->value("caixaorigemid"), campos.value("caixaorigemid")) ||
                            !iguaisCampo("operacao", gravado->value("operacao"), campos.value("operacao"));
    if (caixaMudou) {
        // For a transfer the register tested is the one the money leaves; caixaid is then the
        // destination.
        const QString caixa = operacao == kOperacaoTransferencia ? campos.value("caixaorigemid").toString()
                                                                  : campos.value("caixaid").toString();
        if (operacao == kOperacaoTransferencia && caixa.isEmpty()) {
            definirErro(erro, QStringLiteral("Você deve informar o caixa de origem da transferência."));
            return false;
        }
        QString motivo;
        if (!caixaPodeReceberLancamentos(caixa, &motivo)) {
            definirErro(erro, motivo);
            return false;
        }
    }
    return true;
}

namespace {
// The write itself, after podeGravarLancamento: insert for a new id, update otherwise.
bool escreverLancamento(const QSqlDatabase& db, const QVariantMap& entrada, VencimentoLancamento vencimento,
                        QString* erro)
{
    QVariantMap campos = normalizarLancamento(entrada);
    // normalizarLancamento has just replaced the due date of an entry not on term, so with Proprio
    // the caller's date is put back from the untouched input.
    if (vencimento == VencimentoLancamento::Proprio) campos.insert("vencimento", entrada.value("vencimento"));
    const QString id = campos.value("id").toString();
    campos.insert("emissao", valorDataHora(db, campos.value("emissao").toDateTime()));
    if (!carregarLancamentoEm(db, id, nullptr)) {
        // Only a new row gets the default status, and a status given by the caller is respected.
        // An update leaves the stored one alone unless the map brings it.
        if (!campos.contains("status")) campos.insert("status", kStatusLancamentoAtivo);
        return !inserirLinha(db, "lancamentos", campos, erro).isEmpty();
    }
    // The id selects the row to update and is not one of the columns to set.
    campos.remove("id");
    return atualizarLinha(db, "lancamentos", id, campos, erro);
}
}

namespace {
// Takes the registers of the new entries, refuses a register that is not open, and with Agora
// sets their emissao (and the due date of those that are not term entries).
bool prepararLancamentosNoCaixa(const QSqlDatabase& db, QList<QVariantMap>& entradas, EmissaoLancamento emissao,
                                VencimentoLancamento vencimento, QString* erro)
{
    QStringList caixas;
    QList<int> novas;
    for (int i = 0; i < entradas.size(); ++i) {
        const QVariantMap& e = entradas[i];
        QString erroLeitura;
        // Entries already stored are skipped: they take no lock here and keep their own emission
        // even with Agora.
        if (carregarLancamentoEm(db, e.value("id").toString(), &erroLeitura)) continue;
        if (!erroLeitura.isEmpty()) {
            definirErro(erro, erroLeitura);
            return false;
        }
        novas << i;
        const QString caixa = (e.value("operacao").toInt() == kOperacaoTransferencia ? e.value("caixaorigemid")
                                                                                       : e.value("caixaid"))
                                  .toString();
        // Each register is listed once, so several entries on one register lock it a single time.
        if (!caixa.isEmpty() && !caixas.contains(caixa)) caixas << caixa;
    }
    // Always in the same order, so two documents on two registers never wait on each other.
    std::sort(caixas.begin(), caixas.end());
    // The state is judged from what travarCaixa returns, read with the lock held, so a closing
    // cannot slip in between this test and the write.
    for (const QString& id : caixas) {
        QString e;
        const std::optional<DadosCaixa> c = travarCaixa(db, id, &e);
        if (!caixaRecebeLancamentos(c, e, erro)) return false;
    }
    if (emissao != EmissaoLancamento::Agora || novas.isEmpty()) return true;
    QString e;
    std::optional<QDateTime> agora = horaDoServidor(db, &e);
    if (!agora) {
        definirErro(erro, e);
        return false;
    }
    // Never at or before the period's start: the server's clock has a millisecond's grain, and
    // an opening committed in the same millisecond must stay before the entry.
    // An opening stamped ahead of the server by an older station's clock still comes first.
    for (const QString& id : caixas) {
        // The search reaches one day past the server's time, so that an opening stamped slightly
        // in the future is found too.
        const std::optional<OperacaoCaixa> ultima = caixaUltimaOperacaoLancamento(db, id, agora->addDays(1), &e);
        if (!e.isEmpty()) {
            definirErro(erro, e);
            return false;
        }
        // With the server at 10:00:00.500, an opening at the same instant moves the entry to
        // 10:00:00.501, and one at 10:02:00.000 moves it to 10:02:00.001. The time only goes
        // forward through the loop, so the final value is later than the last operation of each
        // register.
        if (ultima && ultima->emissao >= *agora) agora = ultima->emissao.addMSecs(1);
    }
    // All new entries of the call share one moment. alterarStatusLancamento depends on that: it
    // finds a payment's change by an equal emission.
    for (int i : novas) {
        entradas[i].insert("emissao", *agora);
        if (vencimento == VencimentoLancamento::DaOperacao && !operacaoAPrazo(entradas[i].value("operacao").toInt()))
            entradas[i].insert("vencimento", agora->date());
    }
    return true;
}

// Takes the list by value because the preparation writes times into it. The first failure ends the
// loop with earlier rows already written, so it must run inside a transaction that the caller
// rolls back.
bool escreverLancamentos(const QSqlDatabase& db, QList<QVariantMap> entradas, EmissaoLancamento emissao,
                         VencimentoLancamento vencimento, QString* erro)
{
    if (!prepararLancamentosNoCaixa(db, entradas, emissao, vencimento, erro)) return false;
    for (const QVariantMap& e : entradas)
        if (!escreverLancamento(db, e, vencimento, erro)) return false;
    return true;
}
}

bool gravarLancamento(const QVariantMap& entrada, QString* erro) { return gravarLancamentos({entrada}, erro); }

namespace {
bool gravarNumaTransacao(const QList<QVariantMap>& entradas, QString* erro, EmissaoLancamento emissao, bool devidoVenda,
                         QString* recusa = nullptr)
{
    // Every entry is checked before the transaction opens, so a refused one costs no lock and
    // leaves nothing half written.
    for (const QVariantMap& e : entradas)
        if (!podeGravarLancamento(e, erro)) return false;
    return Transacao{}.executar(formBanco().Banco(), [&](QSqlDatabase& db, QString* motivo) {
        // Separates a refusal by the check of the amount due from a database failure: both return
        // false, but recusa is filled for the refusal alone. The check runs in the same
        // transaction as the write.
        bool recusada = false;
        if (devidoVenda && !conferirDevidoVenda(db, entradas, motivo, &recusada)) {
            if (recusada && recusa) *recusa = *motivo;
            return false;
        }
        return escreverLancamentos(db, entradas, emissao, VencimentoLancamento::DaOperacao, motivo);
    }, erro);
}
}

// Keeps the emission given in each entry and does not check the amount due on a sale; the overload
// that takes an emissao does that check.
bool gravarLancamentos(const QList<QVariantMap>& entradas, QString* erro)
{
    return gravarNumaTransacao(entradas, erro, EmissaoLancamento::Informada, false);
}

bool gravarLancamento(const QVariantMap& entrada, QString* erro, EmissaoLancamento emissao, QString* recusa)
{
    return gravarLancamentos({entrada}, erro, emissao, recusa);
}

bool gravarLancamentos(const QList<QVariantMap>& entradas, QString* erro, EmissaoLancamento emissao, QString* recusa)
{
    return gravarNumaTransacao(entradas, erro, emissao, true, recusa);
}

// For callers that already have a transaction on db: none is opened here, and undoing a partial
// write is up to them. The amount due on the sale is not checked either, so that stays with the
// caller.
bool gravarLancamentos(const QSqlDatabase& db, const QList<QVariantMap>& entradas, EmissaoLancamento emissao,
                       QString* erro, VencimentoLancamento vencimento)
{
    for (const QVariantMap& e : entradas)
        if (!podeGravarLancamento(e, erro)) return false;
    return escreverLancamentos(db, entradas, emissao, vencimento, erro);
}

// Changes the status of an entry and, when this cancels it, of what hangs on it. Several rows may
// be written, so db should be in a transaction for them to stand or fall together.
bool alterarStatusLancamento(const QSqlDatabase& db, const QString& id, int novoStatus, QString* erro)
{
    QString e;
    const std::optional<QVariantMap> l = carregarLancamentoEm(db, id, &e);
    if (!l) {
        definirErro(erro, e.isEmpty() ? QStringLiteral("Registro não encontrado: ") + id : e);
        return false;
    }
    const int operacao = l->value("operacao").toInt();
    // True only on the step from an active status to a negative one. Moving an already cancelled
    // entry to another negative status writes its own row and does not touch change or settlements
    // a second time.
    const bool cancela = novoStatus < 0 && l->value("status").toInt() >= 0;
    // A receivable cancelled gives back what settled it (below): the person's row first, as
    // every write of her settlements takes it, so a payment onto it at that instant waits.
    if (cancela && operacao == kOperacaoReceber && !tomarContasDaPessoa(db, l->value("pessoaid").toString(), id, erro))
        return false;
    if (!atualizarLinha(db, "lancamentos", id, {{"status", novoStatus}}, erro)) return false;
    if (!cancela) return true;
    QSqlQuery q(db);
    // The change handed back with this payment: written with it, in the same register, at the
    // same moment, for the same document, with the opposite operation.
    if ((operacao == kOperacaoCredito || operacao == kOperacaoDebito) &&
        l->value("categoria").toString() != QLatin1String("TROCO") && !l->value("comercioid").toString().isEmpty()) {
        // Example: a sale paid with a credit of 100 and 10 handed back has a TROCO debit beside
        // it, and cancelling the credit cancels that debit. An entry that is itself TROCO is
        // excluded above, so cancelling the change leaves the payment standing.
        QStringList trocos;
        if (!lerIds(q,
                    "SELECT \"id\" FROM \"lancamentos\" WHERE \"comercioid\" = ? AND \"categoria\" = 'TROCO' "
                    "AND \"operacao\" = ? AND \"caixaid\" = ? AND \"emissao\" = ? AND \"status\" >= 0 "
                    "AND \"formadepagamento\" = ?",
                    {l->value("comercioid"), -operacao, l->value("caixaid"),
                     valorDataHora(db, l->value("emissao").toDateTime()), l->value("formadepagamento")},
                    &trocos, erro))
            return false;
        // One change row per payment: when two equal payments share a moment, one change each.
        if (!trocos.isEmpty() && !atualizarLinha(db, "lancamentos", trocos.first(), {{"status", novoStatus}}, erro))
            return false;
    }
    // A receivable that goes away gives back what settled it as the customer's credit.
    if (operacao == kOperacaoReceber) {
        // The credits stay active and only their link moves from the receivable to
        // kQuitacaoCreditoFiados. The money stays in the register's entries, and valorQuitado no
        // longer counts it for the cancelled receivable.
        QStringList creditos;
        if (!lerIds(q, "SELECT \"id\" FROM \"lancamentos\" WHERE \"quitacaoid\" = ? AND \"status\" = 1 AND \"operacao\" = ?",
                    {id, kOperacaoCredito}, &creditos, erro))
            return false;
        for (const QString& c : creditos)
            if (!atualizarLinha(db, "lancamentos", c, {{"quitacaoid", QString::fromLatin1(kQuitacaoCreditoFiados)}}, erro))
                return false;
    }
    return true;
}

OpcoesExcluirLinha opcoesExcluirLancamento(const QString& id, int novoStatus, const QString& verbo)
{
    OpcoesExcluirLinha o;
    o.tabela = QStringLiteral("lancamentos");
    o.id = id;
    o.permissao = QString::fromUtf8(kPermissaoExcluirLancamentos);
    o.rotulo = QStringLiteral("Lançamento");
    o.verbo = verbo;
    o.novoStatus = novoStatus;
    // Replaces a plain status update in the deletion routine, so an entry deleted from a list also
    // gives back its change and settlements.
    o.gravar = [](QSqlDatabase& db, const QString& linha, int status, QString* erro) {
        return alterarStatusLancamento(db, linha, status, erro);
    };
    return o;
}

// The left join keeps a settlement whose employee has no row in pessoas. The filter matches the
// one in valorQuitado, so the listed rows add up to its total.
ConsultaSQL consultaQuitacoes(const QString& lancamentoId)
{
    return {QStringLiteral("SELECT l.*, p.\"nome\" AS funcionarionome FROM \"lancamentos\" l "
                           "LEFT JOIN \"pessoas\" p ON p.\"id\" = l.\"funcionarioid\" "
                           "WHERE l.\"quitacaoid\" = ? AND l.\"status\" = 1 ORDER BY l.\"emissao\" DESC"),
            {lancamentoId}};
}

// With no settlements the answer is 0, thanks to COALESCE; an empty optional means the query
// failed. Callers must not read the latter as nothing paid.
std::optional<double> valorQuitado(const QString& lancamentoId, QString* erro)
{
    QSqlQuery q(formBanco().Banco());
    q.prepare("SELECT COALESCE(SUM(\"valor\"), 0) FROM \"lancamentos\" WHERE \"quitacaoid\" = ? AND \"status\" = 1");
    q.addBindValue(lancamentoId);
    if (!q.exec() || !q.next()) {
        definirErro(erro, q.lastError().text());
        return std::nullopt;
    }
    // Amounts are summed as floating point, where 0.1 plus 0.2 is not exactly 0.3, so the total is
    // rounded before it is compared or shown.
    return arredondarDinheiro(q.value(0).toDouble());
}

// Paying more than the value also settles it: 120 against 100 is settled, 50 is not. dinheiroIgual
// covers a total that falls a hair short through binary fractions, such as 0.9999999999999999
// against 1.
bool lancamentoQuitado(double valor, double quitado)
{
    return dinheiroIgual(quitado, valor) || quitado > valor;
}
