#include "sales/documento/funcaoComercioStatus.h"
#include "finance/pagamentos/funcaoDevidoCartao.h"

#include "core/data/conexao/bancoConcorrente.h"
#include "core/data/funcaoCarimbo.h"
#include "core/data/conexao/funcaoExecutarSQL.h"
#include "core/data/conexao/relogioServidor.h"
#include "core/data/statusComercio.h"
#include "core/text/formato/funcaoMoeda.h"
#include "core/access/funcaoPermissoes.h"
#include "sales/ganchosVendas.h"
#include "core/mensagens.h"
#include "core/mensagensTitulo.h"
#include "core/data/conexao/uBanco.h"
#include "core/session/uVariaveisGlobais.h"
#include "finance/lancamentos/funcaoLancamentos.h"
#include "registers/estoque/funcaoMovimentarEstoque.h"
#include "sales/documento/funcaoComercioTotais.h"
#include "sales/documento/funcaoDocumentoVenda.h"
#include "sales/documento/funcaoComerciosPesquisa.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace {
struct Documento
{
    int tipo = 0;
    int status = 0;
    QString imovelid;
    QString chavenfe;
};

const QString kTabela = QStringLiteral("comercios");

// The document's kind, status, property and invoice key; false (the user told) when it is
// missing or unreadable.
bool lerDocumento(const QSqlDatabase& db, const QString& id, Documento* d)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT \"tipo\", \"status\", \"imovelid\", \"chavenfe\" FROM \"comercios\" WHERE \"id\" = ?"));
    q.addBindValue(id);
    if (!q.exec()) {
        mensagens().erro(comDetalheTecnico(QStringLiteral("Não foi possível ler a negociação."), q.lastError().text()));
        return false;
    }
    if (!q.next()) {
        mensagens().erro(QStringLiteral("Erro: \rNegociação: ") + id + QStringLiteral(" não localizada!"));
        return false;
    }
    d->tipo = q.value(0).toInt();
    d->status = q.value(1).toInt();
    d->imovelid = q.value(2).toString().trimmed();
    d->chavenfe = q.value(3).toString().trimmed();
    return true;
}

int contar(const QSqlDatabase& db, const QString& sql, const QVariantList& valores)
{
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant& v : valores) q.addBindValue(v);
    return q.exec() && q.next() ? q.value(0).toInt() : 0;
}

// A document change that failed rolled back whole: the user is told so.
bool avisarSeFalhou(const QString& acao, bool gravou, const QString& erro)
{
    if (gravou) return true;
    mensagens().erro(comDetalheTecnico(QStringLiteral("Ocorreu um erro ao ") + acao +
                                           QStringLiteral(" a negociação; nada foi alterado."),
                                       erro));
    return false;
}
// The stored recalculation inside a transaction (open documents only; closed ones keep their
// amounts).
bool recalcularNaTransacao(QSqlDatabase& db, const QString& id, QString* erro)
{
    return gravarTotaisComercio(db, id, {}, erro);
}

bool mudarStatus(QSqlDatabase& db, const QString& id, QVariantMap campos, int statusEstoque, QString* erro)
{
    return atualizarLinha(db, kTabela, id, campos, erro) && processarEstoqueNaTransacao(db, id, statusEstoque, erro);
}
}

bool tomarComercio(const QSqlDatabase& db, const QString& id, ComercioTomado* c, QString* erro)
{
    *c = {};
    if (!tomarVenda(db, id, erro)) return false;
    ConsultaPreparada q(db);
    if (!q.executar(QStringLiteral("SELECT \"tipo\", \"status\", \"comanda\", \"imovelid\", \"chavenfe\", \"empresaid\" "
                                   "FROM \"comercios\" WHERE \"id\" = ?"),
                    {id}, erro))
        return false;
    if (!q.next()) return true;
    c->existe = true;
    c->tipo = q.value(0).toInt();
    c->status = q.value(1).toInt();
    c->comanda = q.value(2).toInt();
    c->imovelid = q.value(3).toString().trimmed();
    c->chavenfe = q.value(4).toString().trimmed();
    c->empresaid = q.value(5).toString();
    return true;
}

QString comercioMudouDesde(const ComercioTomado& agora, const ComercioVisto& visto)
{
    if (!agora.existe || agora.status == kStatusComercioRemovido) return QStringLiteral("foi excluída por outra estação");
    if (visto.chavenfe && agora.chavenfe != visto.chavenfe->trimmed())
        return visto.chavenfe->trimmed().isEmpty() ? QStringLiteral("recebeu uma nota fiscal em outra estação")
                                                   : QStringLiteral("teve a nota fiscal alterada em outra estação");
    if (!visto.status || agora.status == *visto.status) return {};
    switch (agora.status) {
    case kStatusComercioCancelado: return QStringLiteral("já foi cancelada por outra estação");
    case kStatusComercioFinalizado: return QStringLiteral("foi finalizada por outra estação");
    case kStatusComercioAberto: return QStringLiteral("foi reaberta por outra estação");
    default: return QStringLiteral("teve a situação alterada por outra estação");
    }
}

namespace {
// The transition itself, once every check passed: status 1, fechamento by the database server's
// clock and the stock movements of its lines made active, the cents let off booked first.
bool transicaoFinalizar(QSqlDatabase& db, const QString& id, const QString& imovelId, double abatimento, QString* erro)
{
    if (abatimento > 0 && !dinheiroZero(abatimento)) {
        ConsultaPreparada q(db);
        if (!q.executar(QStringLiteral("SELECT \"desconto\" FROM \"comercios\" WHERE \"id\" = ?"), {id}, erro) || !q.next())
            return false;
        const double desconto = arredondarDinheiro(q.value(0).toDouble() + abatimento);
        q.finish();
        if (!atualizarLinha(db, kTabela, id, {{"desconto", desconto}}, erro) || !gravarTotaisComercio(db, id, {}, erro))
            return false;
    }
    QVariantMap campos{{"fechamento", valorDataHora(db, agoraDoBanco())}, {"status", kStatusComercioFinalizado}};
    if (!imovelId.isEmpty()) campos.insert("imovelid", imovelId);
    return mudarStatus(db, id, campos, kStatusMovimentoAtivo, erro);
}
}

bool finalizarComercioConferido(QSqlDatabase& db, const QString& id, const ConferenciaFinalizar& c,
                                ResultadoComercio* resultado, QString* erro)
{
    *resultado = ResultadoComercio::Ignorado;
    ComercioTomado documento;
    if (!tomarComercio(db, id, &documento, erro)) return false;
    if (!documento.existe || documento.status != kStatusComercioAberto) return true;
    const int tipo = documento.tipo;
    const QString imovel = documento.imovelid;
    // The stored amounts first, from the lines as this transaction sees them: every check
    // below reads what the document will keep.
    GravacaoTotaisComercio g;
    g.taxaAtual = c.taxaAtual;
    double total = 0;
    bool aberto = false;
    if (!gravarTotaisComercio(db, id, g, erro, &total, &aberto)) return false;
    if (!aberto) return true;
    total = arredondarDinheiro(total);
    if (tipo == kTipoComercioVenda && total < 0) {
        *resultado = ResultadoComercio::TotalNegativo;
        return true;
    }
    double falta = 0;
    bool pagoAcima = false;
    if (tipo == kTipoComercioVenda || tipo == kTipoComercioCompra) {
        bool lidos = true;
        const double lancado = comercioTotalLancado(tipo, lerLancamentosComercio(db, id, &lidos));
        if (!lidos) {
            if (erro) *erro = QStringLiteral("Não foi possível ler os lançamentos da negociação.");
            return false;
        }
        falta = arredondarDinheiro(total - lancado);
        if (!dentroDaTolerancia(falta, c.tolerancia)) {
            *resultado = ResultadoComercio::PagamentoPendente;
            return true;
        }
        // Cash paid above the total is handed back as change; a card's excess is the customer's
        // money charged for nothing, and the sale does not close over it.
        if (tipo == kTipoComercioVenda && falta < 0) {
            QString motivo;
            const std::optional<ExcessoCartao> excesso = excessoCartao(db, id, total, c.tolerancia, &motivo);
            if (!motivo.isEmpty()) {
                if (erro) *erro = motivo;
                return false;
            }
            if (excesso) {
                *resultado = ResultadoComercio::PagoAcimaCartao;
                return true;
            }
            // Cash beyond the total is change only once it is booked as change: an excess
            // left by a line removed after the payment would close the sale over money owed
            // back and its invoice refused (866). The ST an NF-e charges on top is what the
            // buyer owes; the finish with its invoice leaves the exact sum to the assembly.
            const auto totalNota = ganchosVendas().totalNotaFiscal.funcao();
            const double nota = c.modeloNota == 0 && totalNota ? totalNota(id, kModeloNFe) : 0;
            pagoAcima = c.modeloNota == 0 && !dentroDaTolerancia(-falta, c.tolerancia) &&
                        !(nota > total && dentroDaTolerancia(arredondarDinheiro(lancado - nota), c.tolerancia));
        }
        if (c.detalhe) *c.detalhe = {total, lancado, {}};
    }
    const int linhas = contar(db,
                              QStringLiteral("SELECT COUNT(*) FROM \"comerciositens\" WHERE \"comercioid\" = ? "
                                             "AND \"status\" = 1 AND COALESCE(\"tipo\", 0) <> ?"),
                              {id, kTipoLinhaInsumo});
    if (linhas == 0 &&
        contar(db, QStringLiteral("SELECT COUNT(*) FROM \"lancamentos\" WHERE \"comercioid\" = ? AND \"status\" + 0 > -2"),
               {id}) == 0) {
        *resultado = ResultadoComercio::SemItens;
        return true;
    }
    const QString novoImovel = imovel.isEmpty() ? c.imovelId.trimmed() : QString();
    if (c.exigirImovel && imovel.isEmpty() && novoImovel.isEmpty()) {
        *resultado = ResultadoComercio::SemImovel;
        return true;
    }
    // Asked last, on what stands after any question: a document of entries only (no goods)
    // keeps what it received.
    if (pagoAcima && linhas > 0) {
        *resultado = ResultadoComercio::PagoAcima;
        return true;
    }
    // The invoice's assembly on what this transaction holds, and the sale's invoice pending in
    // the finish's own commit: nothing between a finished sale and its document.
    if (c.modeloNota != 0) {
        const auto montagem = ganchosVendas().conferirMontagemNotaFiscal.funcao();
        const QString recusa = montagem ? montagem(db, id, c.modeloNota) : QString();
        if (!recusa.isEmpty()) {
            if (c.detalhe) c.detalhe->recusaNota = recusa;
            *resultado = ResultadoComercio::NotaRecusada;
            return true;
        }
    }
    if (!transicaoFinalizar(db, id, novoImovel, c.abaterFalta && falta > 0 ? falta : 0, erro)) return false;
    if (c.modeloNota != 0) {
        const auto marcar = ganchosVendas().marcarNotaPendente.funcao();
        if (marcar && !marcar(db, id, c.modeloNota, erro)) return false;
    }
    *resultado = ResultadoComercio::Concluido;
    return true;
}

QString mensagemPagoAcima(const DetalheFinalizar& d)
{
    return QStringLiteral("Os pagamentos da venda (%1) passam o seu total (%2) em %3 sem troco lançado: a venda não foi "
                          "finalizada.\r\rLance o troco ou cancele o pagamento excedente no financeiro da venda e finalize "
                          "de novo.")
        .arg(floatParaMoeda(d.lancado), floatParaMoeda(d.total), floatParaMoeda(arredondarDinheiro(d.lancado - d.total)));
}

ResultadoComercio finalizarComercio(const QString& id, const OpcoesFinalizar& opcoes)
{
    Documento d;
    if (!lerDocumento(formBanco().Banco(), id, &d)) return ResultadoComercio::Falhou;
    if (!verificarPermissao(QStringLiteral("Finalizar ") + tituloComercio(d.tipo), true))
        return ResultadoComercio::Recusado;
    ConferenciaFinalizar c;
    c.tolerancia = opcoes.tolerancia;
    c.imovelId = opcoes.imovelDaEstacao.trimmed();
    c.modeloNota = opcoes.modeloNota;
    DetalheFinalizar detalhe;
    c.detalhe = &detalhe;
    bool perguntado = false;
    for (;;) {
        ResultadoComercio r = ResultadoComercio::Falhou;
        QString erro;
        const bool gravou = Transacao{.ocupada = mensagemVendaOcupada()}.executar(formBanco().Banco(), [&](QSqlDatabase& t, QString* motivo) {
            return finalizarComercioConferido(t, id, c, &r, motivo);
        }, &erro);
        if (!gravou) {
            if (erro == mensagemVendaOcupada()) mensagens().avisar(erro);
            else avisarSeFalhou(QStringLiteral("finalizar"), false, erro);
            return ResultadoComercio::Falhou;
        }
        switch (r) {
        case ResultadoComercio::Ignorado:
            mensagens().avisar(QStringLiteral("Esta negociação não está aberta: reabra-a antes de finalizar."));
            break;
        case ResultadoComercio::TotalNegativo:
            mensagens().avisar(QStringLiteral("O total da venda não pode ser negativo. Revise os itens antes de finalizar."));
            break;
        case ResultadoComercio::PagamentoPendente:
            mensagens().avisar(QStringLiteral("Antes de finalizar você deve concluir os lançamentos financeiro!"));
            break;
        case ResultadoComercio::PagoAcimaCartao:
            mensagens().avisar(QStringLiteral("A venda recebeu em cartão mais do que o seu total. Cancele o lançamento "
                                              "excedente (e estorne o cartão) antes de finalizar."));
            break;
        case ResultadoComercio::PagoAcima: mensagens().avisar(mensagemPagoAcima(detalhe)); break;
        case ResultadoComercio::NotaRecusada: mensagens().avisar(detalhe.recusaNota); break;
        case ResultadoComercio::SemItens:
            mensagens().avisar(QStringLiteral("Ates de finalizar você deve adicionar itens e/ou lançamentos."));
            break;
        case ResultadoComercio::SemImovel:
            // Asked once, outside any transaction: the checks run again on what stands after it.
            if (perguntado) break;
            perguntado = true;
            mensagens().avisar(QStringLiteral("É necessário informar o imóvel onde os itens estão localizado!"));
            c.imovelId = opcoes.escolherImovel ? opcoes.escolherImovel().trimmed() : QString();
            if (c.imovelId.isEmpty()) return ResultadoComercio::SemImovel;
            continue;
        default:
            break;
        }
        return r;
    }
}

bool cancelarLancamentosDoComercio(QSqlDatabase& db, const QString& comercioId, QString* erro)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT \"id\" FROM \"lancamentos\" WHERE \"comercioid\" = ? AND \"status\" <> ?"));
    q.addBindValue(comercioId);
    q.addBindValue(kStatusLancamentoRemovido);
    if (!q.exec()) {
        if (erro) *erro = q.lastError().text();
        return false;
    }
    QStringList ids;
    while (q.next()) ids << q.value(0).toString();
    q.finish();
    for (const QString& l : ids)
        if (!atualizarLinha(db, QStringLiteral("lancamentos"), l, {{"status", kStatusLancamentoRemovido}}, erro))
            return false;
    return true;
}

namespace {
// The sale cancelled with its stock movements (and, when asked, its entries), and its mark of a
// cancellation waiting on the invoice's removed, in one transaction, decided on the sale's row
// taken there: one that changed since it was seen (visto) is not written, *recusa saying how
// (its mark removed too when desmarcarRecusada: nothing is left to follow).
bool cancelarNaTransacao(const QString& id, bool comLancamentos, const ComercioVisto& visto, QString* recusa, QString* erro,
                         bool desmarcarRecusada = false)
{
    return Transacao{.ocupada = mensagemVendaOcupada()}.executar(formBanco().Banco(), [&](QSqlDatabase& t, QString* motivo) {
        ComercioTomado c;
        if (!tomarComercio(t, id, &c, motivo)) return false;
        *recusa = comercioMudouDesde(c, visto);
        if (recusa->isEmpty() &&
            (!recalcularNaTransacao(t, id, motivo) ||
             !mudarStatus(t, id, {{"status", kStatusComercioCancelado}}, kStatusMovimentoCancelado, motivo) ||
             (comLancamentos && !cancelarLancamentosDoComercio(t, id, motivo))))
            return false;
        if (!recusa->isEmpty() && !desmarcarRecusada) return true;
        // A database without the marks has none to clear; a mark left behind only cancels the
        // cancelled sale again.
        QSqlQuery q(t);
        QString ignorado;
        executarSQL(q, QStringLiteral("DELETE FROM \"fiscalcancelamentos\" WHERE \"comercioid\" = ?"), {id}, &ignorado);
        return true;
    }, erro);
}

// The mark, written only while the sale taken stands as the question saw it (visto; *recusa
// otherwise, nothing written and nothing to send).
bool marcarCancelamentoComNota(const QString& id, const QString& chave, bool comLancamentos, DestinoNotaCancelada destino,
                               const std::optional<ComercioVisto>& visto, QString* recusa, QString* erro)
{
    return Transacao{.ocupada = mensagemVendaOcupada()}.executar(formBanco().Banco(), [&](QSqlDatabase& t, QString* motivo) {
        recusa->clear();
        if (visto) {
            ComercioTomado c;
            if (!tomarComercio(t, id, &c, motivo)) return false;
            *recusa = comercioMudouDesde(c, *visto);
            if (!recusa->isEmpty()) return true;
        }
        QSqlQuery q(t);
        return executarSQL(q, QStringLiteral("DELETE FROM \"fiscalcancelamentos\" WHERE \"comercioid\" = ?"), {id}, motivo) &&
               executarSQL(q,
                           QStringLiteral("INSERT INTO \"fiscalcancelamentos\" (\"comercioid\", \"chavenfe\", \"comlancamentos\", "
                                          "\"datahora\", \"destino\") VALUES (?, ?, ?, ?, ?)"),
                           {id, chave, int(comLancamentos), agoraEstacao(), int(destino)}, motivo);
    }, erro);
}

void desmarcarCancelamentoComNota(const QString& id)
{
    QSqlQuery q(formBanco().Banco());
    executarSQL(q, QStringLiteral("DELETE FROM \"fiscalcancelamentos\" WHERE \"comercioid\" = ?"), {id}, nullptr);
}

// What a confirmed cancellation of the sale's invoice makes of the sale, as its mark says, in
// one transaction with the mark's removal: the sale cancelled, or (a finished sale still
// holding the cancelled key, as it stands in that transaction) the key and numbers taken off it
// and the sale marked for a new document (*novaNota). A sale that is not finished with that key
// (cancelled, reopened, holding another document) only loses the mark: nothing is offered for it.
// A sale to cancel is cancelled only while it still holds that key (and the status it was asked
// on, when visto gives it); otherwise *recusa says how it changed, and it only loses the mark.
bool seguirNotaCancelada(const QString& id, const QString& chave, bool comLancamentos, DestinoNotaCancelada destino,
                         QString* erro, bool* novaNota = nullptr, const std::optional<ComercioVisto>& visto = std::nullopt,
                         QString* recusa = nullptr)
{
    if (novaNota) *novaNota = false;
    if (recusa) recusa->clear();
    if (destino == DestinoNotaCancelada::CancelarVenda) {
        ComercioVisto comChave{visto ? visto->status : std::nullopt, chave};
        QString recusada;
        const bool ok = cancelarNaTransacao(id, comLancamentos, comChave, &recusada, erro, true);
        if (recusa) *recusa = recusada;
        return ok && recusada.isEmpty();
    }
    if (!ganchosVendas().desvincularNotaCancelada) {
        if (erro) *erro = QStringLiteral("Os documentos fiscais não estão disponíveis nesta instalação.");
        return false;
    }
    bool marcada = false;
    const bool ok = Transacao{.ocupada = mensagemVendaOcupada()}.executar(formBanco().Banco(), [&](QSqlDatabase& t, QString* motivo) {
        marcada = false;
        QSqlQuery q(t);
        if (!executarSQL(q, QStringLiteral("SELECT \"chavenfe\", \"status\" FROM \"comercios\" WHERE \"id\" = ?"), {id}, motivo))
            return false;
        marcada = q.next() && q.value(0).toString().trimmed() == chave && q.value(1).toInt() == kStatusComercioFinalizado;
        q.finish();
        if (marcada && !ganchosVendas().desvincularNotaCancelada(t, id, chave.mid(20, 2).toInt(), motivo)) return false;
        return executarSQL(q, QStringLiteral("DELETE FROM \"fiscalcancelamentos\" WHERE \"comercioid\" = ?"), {id}, motivo);
    }, erro);
    if (novaNota) *novaNota = ok && marcada;
    return ok;
}
}

SituacaoNotaVenda cancelarNotaFiscalDaVenda(const QString& id, const QString& chave, DestinoNotaCancelada destino,
                                            bool comLancamentos, bool* seguiu, QString* erro, bool* novaNota,
                                            const std::optional<ComercioVisto>& visto, QString* recusa)
{
    *seguiu = false;
    if (novaNota) *novaNota = false;
    QString recusada;
    if (recusa) recusa->clear();
    if (!ganchosVendas().cancelarNotaFiscal) {
        if (erro) *erro = QStringLiteral("Os documentos fiscais não estão disponíveis nesta instalação.");
        return SituacaoNotaVenda::Autorizada;
    }
    // The mark before the command: a program ended between the authority's cancellation and
    // the sale's part finds it at its next start (or when the sale is opened).
    if (!marcarCancelamentoComNota(id, chave, comLancamentos, destino, visto, &recusada, erro))
        return SituacaoNotaVenda::Autorizada;
    if (!recusada.isEmpty()) {
        if (recusa) *recusa = recusada;
        return SituacaoNotaVenda::Autorizada;
    }
    QString erroVenda;
    const SituacaoNotaVenda s = ganchosVendas().cancelarNotaFiscal(id, chave, [&] {
        *seguiu = seguirNotaCancelada(id, chave, comLancamentos, destino, &erroVenda, novaNota, visto, &recusada);
    });
    if (recusa) *recusa = recusada;
    if (s == SituacaoNotaVenda::Autorizada && !*seguiu) desmarcarCancelamentoComNota(id);
    if (erro) *erro = erroVenda;
    return s;
}

bool cancelarNotaFiscalMantendoVenda(const QString& id, const QString& chave)
{
    // A document the authority has cancelled already is not cancelled again, and nothing of the
    // sale changes for it.
    if (ganchosVendas().situacaoNotaFiscal && ganchosVendas().situacaoNotaFiscal(chave, false) == SituacaoNotaVenda::Cancelada) {
        mensagens().informar(QStringLiteral("Esta nota fiscal já foi cancelada."));
        return false;
    }
    bool seguiu = false, novaNota = false;
    QString erro;
    const SituacaoNotaVenda s =
        cancelarNotaFiscalDaVenda(id, chave, DestinoNotaCancelada::NovaNota, false, &seguiu, &erro, &novaNota);
    if (seguiu && novaNota) return true;
    if (seguiu) {
        mensagens().informar(QStringLiteral("A nota fiscal foi cancelada.\r\rA venda desta nota não está finalizada com ela "
                                            "(foi cancelada, reaberta ou tem outra nota): nenhuma nova nota será emitida por "
                                            "aqui para ela."));
        return false;
    }
    if (s == SituacaoNotaVenda::Cancelada)
        mensagens().erro(comDetalheTecnico(QStringLiteral("A nota fiscal foi cancelada, mas não foi possível marcar a venda "
                                                          "para uma nova nota agora: ela será marcada quando for aberta de "
                                                          "novo ou na próxima abertura do sistema."),
                                           erro));
    else if (s == SituacaoNotaVenda::Incerta)
        mensagens().avisar(QStringLiteral("O cancelamento da nota fiscal não foi confirmado.\r\rSe a SEFAZ registrar o "
                                          "cancelamento, a venda será marcada para uma nova nota quando for aberta de novo "
                                          "ou na próxima abertura do sistema."));
    else if (!erro.isEmpty())
        avisarSeFalhou(QStringLiteral("marcar"), false, erro);
    return false;
}

ResultadoComercio cancelarComercio(const QString& id, bool comLancamentos)
{
    Documento d;
    if (!lerDocumento(formBanco().Banco(), id, &d)) return ResultadoComercio::Falhou;
    if (!verificarPermissao(QStringLiteral("Cancelar Negociação"), true)) return ResultadoComercio::Recusado;
    if (!confirmarComTitulo(QStringLiteral("Tem certeza cancelar esta Negociação?\r\rAo fazer isso os itens "
                                              "adicionados serão devolvidos ao Estoque."),
                              QStringLiteral("Confirmar Cancelamento")))
        return ResultadoComercio::Recusado;
    // Decided again on the row taken in each writing transaction: what the question was about.
    const ComercioVisto visto{d.status, d.chavenfe};
    const auto recusada = [](const QString& recusa) {
        mensagens().avisar(QStringLiteral("A Negociação não foi cancelada, pois ") + recusa +
                           QStringLiteral(" depois da pergunta.\r\rConfira a Negociação e tente de novo, se for o caso."));
        return ResultadoComercio::Recusado;
    };
    // A sale whose invoice stands for the tax authority is not cancelled here: its status
    // follows the invoice's cancellation, and only once that was confirmed. One already
    // cancelled (from the invoices' explorer) is not cancelled a second time.
    if (d.tipo == kTipoComercioVenda && !d.chavenfe.isEmpty() &&
        ganchosVendas().situacaoNotaFiscal(d.chavenfe, false) == SituacaoNotaVenda::Cancelada) {
        mensagens().informar(QStringLiteral("A Nota Fiscal desta Negociação já foi cancelada: a Negociação será cancelada "
                                            "sem um novo cancelamento da nota."));
    } else if (d.tipo == kTipoComercioVenda && !d.chavenfe.isEmpty()) {
        mensagens().informar(QStringLiteral("Existe uma Nota Fiscal Emitida para esta Negociação.\r\rA nota fiscal será "
                                            "cancelada primeiro, e a Negociação com ela: só depois que a SEFAZ confirmar o "
                                            "cancelamento da nota. Se ele não for confirmado, a Negociação continua como "
                                            "está."));
        if (!ganchosVendas().cancelarNotaFiscal) {
            mensagens().avisar(QStringLiteral("Os documentos fiscais não estão disponíveis nesta instalação.\r\rA "
                                              "Negociação não foi cancelada."));
            return ResultadoComercio::Recusado;
        }
        bool cancelada = false;
        QString erroVenda, recusa;
        const SituacaoNotaVenda s = cancelarNotaFiscalDaVenda(id, d.chavenfe, DestinoNotaCancelada::CancelarVenda, comLancamentos,
                                                              &cancelada, &erroVenda, nullptr, visto, &recusa);
        if (!recusa.isEmpty() && s == SituacaoNotaVenda::Cancelada) {
            mensagens().avisar(QStringLiteral("A nota fiscal foi cancelada, mas a Negociação não, pois ") + recusa +
                               QStringLiteral(" enquanto a nota era cancelada.\r\rConfira a Negociação."));
            return ResultadoComercio::Recusado;
        }
        if (!recusa.isEmpty()) return recusada(recusa); // nothing was sent
        if (!cancelada && s == SituacaoNotaVenda::Autorizada && !erroVenda.isEmpty()) {
            avisarSeFalhou(QStringLiteral("cancelar"), false, erroVenda);
            return ResultadoComercio::Falhou;
        }
        if (cancelada) {
            mensagens().informar(QStringLiteral("Pedido cancelado com sucesso!") +
                                 (comLancamentos ? QString() : avisoLancamentosMantidos(formBanco().Banco(), id)));
            return ResultadoComercio::Concluido;
        }
        if (s == SituacaoNotaVenda::Cancelada) {
            mensagens().erro(comDetalheTecnico(QStringLiteral("A nota fiscal foi cancelada, mas não foi possível cancelar a "
                                                              "Negociação agora: ela será cancelada quando for aberta de "
                                                              "novo ou na próxima abertura do sistema."),
                                               erroVenda));
            return ResultadoComercio::Falhou;
        }
        if (s == SituacaoNotaVenda::Incerta) {
            mensagens().avisar(QStringLiteral("A Negociação não foi cancelada, pois o cancelamento da nota fiscal não foi "
                                              "confirmado.\r\rSe a SEFAZ registrar o cancelamento, a Negociação será "
                                              "cancelada quando for aberta de novo ou na próxima abertura do sistema."));
            return ResultadoComercio::Recusado;
        }
        mensagens().avisar(QStringLiteral("A Negociação não foi cancelada, pois o cancelamento da nota fiscal não foi "
                                          "confirmado."));
        return ResultadoComercio::Recusado;
    }
    QString erroTransacao, recusa;
    const bool gravou = avisarSeFalhou(QStringLiteral("cancelar"),
                                       cancelarNaTransacao(id, comLancamentos, visto, &recusa, &erroTransacao), erroTransacao);
    if (!gravou) return ResultadoComercio::Falhou;
    if (!recusa.isEmpty()) return recusada(recusa);
    mensagens().informar(QStringLiteral("Pedido cancelado com sucesso!") +
                         (comLancamentos ? QString() : avisoLancamentosMantidos(formBanco().Banco(), id)));
    return ResultadoComercio::Concluido;
}

ResumoCancelamentosComNota concluirCancelamentosComNota(const QString& comercioid)
{
    ResumoCancelamentosComNota r;
    QSqlDatabase db = formBanco().Banco();
    struct Marca
    {
        QString id, chave;
        bool comLancamentos;
        DestinoNotaCancelada destino;
    };
    QList<Marca> marcas;
    {
        QSqlQuery q(db);
        QString sql = QStringLiteral("SELECT \"comercioid\", \"chavenfe\", \"comlancamentos\", COALESCE(\"destino\", 0) "
                                     "FROM \"fiscalcancelamentos\"");
        QVariantList valores;
        if (!comercioid.isEmpty()) {
            sql += QStringLiteral(" WHERE \"comercioid\" = ?");
            valores << comercioid;
        }
        if (!executarSQL(q, sql, valores, &r.erro)) return r;
        while (q.next())
            marcas.append({q.value(0).toString(), q.value(1).toString().trimmed(), q.value(2).toInt() != 0,
                           q.value(3).toInt() == int(DestinoNotaCancelada::NovaNota) ? DestinoNotaCancelada::NovaNota
                                                                                     : DestinoNotaCancelada::CancelarVenda});
    }
    for (const Marca& m : marcas) {
        switch (ganchosVendas().situacaoNotaFiscal(m.chave, true)) {
        case SituacaoNotaVenda::Cancelada: {
            bool novaNota = false;
            QString recusa; // the sale no longer holds that document: it stands as it is, without the mark
            if (!seguirNotaCancelada(m.id, m.chave, m.comLancamentos, m.destino, &r.erro, &novaNota, std::nullopt, &recusa)) {
                if (recusa.isEmpty()) ++r.pendentes;
            }
            else if (novaNota) ++r.novasNotas;
            else if (m.destino == DestinoNotaCancelada::CancelarVenda) ++r.concluidos;
            break;
        }
        case SituacaoNotaVenda::Autorizada:
            // The cancellation was never registered: the sale stands, as its window left it.
            desmarcarCancelamentoComNota(m.id);
            break;
        case SituacaoNotaVenda::Incerta: ++r.pendentes; break;
        }
    }
    return r;
}

int numeroNotaSemResposta(const QSqlDatabase& db, const QString& comercioid)
{
    constexpr int kTentativaPendente = 0; // "fiscaltentativas"."situacao" of an attempt not settled
    QSqlQuery q(db);
    return executarSQL(q,
                       QStringLiteral("SELECT MAX(t.\"numero\") FROM \"fiscaltentativas\" t JOIN \"comercios\" c ON "
                                      "c.\"id\" = t.\"comercioid\" WHERE t.\"comercioid\" = ? AND t.\"situacao\" = ? AND "
                                      "(c.\"chavenfe\" IS NULL OR c.\"chavenfe\" = '')"),
                       {comercioid, kTentativaPendente}) &&
                   q.next()
               ? q.value(0).toInt()
               : 0;
}

bool cancelamentoComNotaPendente(const QString& comercioid)
{
    // Asked at every opening of the sale window: a statement kept prepared on the connection.
    QVariantList linha;
    return formBanco().linhaPreparada(QStringLiteral("SELECT COUNT(*) FROM \"fiscalcancelamentos\" WHERE \"comercioid\" = ?"),
                                      {comercioid}, &linha) &&
           !linha.isEmpty() && linha[0].toInt() > 0;
}

QString textoCancelamentosComNota(const ResumoCancelamentosComNota& r)
{
    QStringList partes;
    if (r.concluidos > 0)
        partes << QStringLiteral("%1 negociação(ões) cuja nota fiscal foi cancelada na SEFAZ foi(ram) cancelada(s) agora: o "
                                 "programa foi encerrado antes de concluir o cancelamento.")
                      .arg(r.concluidos);
    if (r.novasNotas > 0)
        partes << QStringLiteral("%1 venda(s) cuja nota fiscal foi cancelada na SEFAZ pelo explorador de notas aguarda(m) "
                                 "uma nova nota fiscal: o programa foi encerrado antes de registrar o cancelamento na venda. "
                                 "Veja as notas pendentes.")
                      .arg(r.novasNotas);
    if (r.pendentes > 0)
        partes << QStringLiteral("%1 negociação(ões) aguarda(m) a confirmação do cancelamento da sua nota fiscal: ela(s) "
                                 "será(ão) cancelada(s) quando a SEFAZ confirmar, ao abrir a venda ou na próxima abertura "
                                 "do sistema.")
                      .arg(r.pendentes);
    return partes.join(QStringLiteral("\r\r"));
}

QString avisoLancamentosMantidos(const QSqlDatabase& db, const QString& id)
{
    // The cancellation changes the status and the stock only: money taken stays counted in the
    // register until its own entries are cancelled, and the cashier is told where.
    bool ok = true;
    const QList<LancamentoComercio> lancamentos = lerLancamentosComercio(db, id, &ok);
    if (!ok || lancamentos.isEmpty()) return {};
    return QStringLiteral("\r\rATENÇÃO: os lançamentos financeiros confirmados desta venda (") +
           floatParaMoeda(comercioTotalLancado(kTipoComercioVenda, lancamentos)) +
           QStringLiteral(") continuam no caixa e contam no saldo esperado do fechamento.\rPara cancelá-los, abra a "
                          "venda e use \"Cancelar Lançamento...\" na aba Financeiro.");
}

namespace {
// Whether the sale stands under an authorised document: finished with an access key whose
// document is not known cancelled. Changed, it would no longer be what its document says.
bool sobNotaAutorizada(int status, const QString& chave)
{
    if (status != kStatusComercioFinalizado || chave.trimmed().isEmpty()) return false;
    const auto situacao = ganchosVendas().situacaoNotaFiscal.funcao();
    return !situacao || situacao(chave.trimmed(), false) != SituacaoNotaVenda::Cancelada;
}

QString nomeNotaDaChave(const QString& chave)
{
    return chave.mid(20, 2) == QLatin1String("55") ? QStringLiteral("NF-e") : QStringLiteral("NFC-e");
}
}

QString mensagemVendaSobNota(const QString& chave, int numero)
{
    return QStringLiteral("Esta venda tem a %1 N° %2 autorizada (chave %3): reaberta, a venda mudaria e a nota não.\r\rPara "
                          "alterar a venda, a nota fiscal precisa ser cancelada na SEFAZ (a NFC-e em até 30 minutos da "
                          "autorização, a NF-e em até 24 horas); cancelada, a venda pode ser reaberta e receberá uma nova "
                          "nota ao ser finalizada. Passado o prazo, faça a devolução das mercadorias com uma NF-e de "
                          "devolução.")
        .arg(nomeNotaDaChave(chave), QString::number(numero), chave.trimmed());
}

ResultadoComercio reabrirComercio(const QString& id)
{
    Documento d;
    if (!lerDocumento(formBanco().Banco(), id, &d)) return ResultadoComercio::Falhou;
    if (d.status == kStatusComercioAberto) return ResultadoComercio::Ignorado;
    if (!verificarPermissao(QStringLiteral("Reabrir Negociação"), true)) return ResultadoComercio::Recusado;
    bool perguntado = false;
    // A sale under its authorised document is reopened only once the document is cancelled:
    // the operator is told and offered the cancellation (the authority's own window and limits).
    if (sobNotaAutorizada(d.status, d.chavenfe)) {
        QSqlQuery q(formBanco().Banco());
        const int numero = executarSQL(q, QStringLiteral("SELECT \"numeronfe\" FROM \"comercios\" WHERE \"id\" = ?"), {id}) && q.next()
                               ? q.value(0).toInt()
                               : d.chavenfe.mid(25, 9).toInt();
        q.finish();
        if (!confirmarComTitulo(mensagemVendaSobNota(d.chavenfe, numero) +
                                    QStringLiteral("\r\rDeseja cancelar a nota fiscal agora e reabrir a venda?"),
                                QStringLiteral("Confirmar Reabertura")))
            return ResultadoComercio::Recusado;
        if (!cancelarNotaFiscalMantendoVenda(id, d.chavenfe)) return ResultadoComercio::Recusado;
        if (!lerDocumento(formBanco().Banco(), id, &d)) return ResultadoComercio::Falhou;
        perguntado = true;
    }
    // An invoice sent for the sale as it stands may still be authorised: the operator decides
    // knowing that a reopened sale will not take it.
    const int pendente = numeroNotaSemResposta(formBanco().Banco(), id);
    const QString pergunta =
        pendente > 0 ? QStringLiteral("A nota fiscal N°%1 desta Negociação foi tentada e ainda não foi confirmada pela SEFAZ: "
                                      "se for autorizada, ela vale pela Negociação como está agora.\r\rReaberta, a Negociação "
                                      "não receberá essa nota: ela ficará marcada entre as notas pendentes, para ser "
                                      "conferida e cancelada.\r\rDeseja reabrir esta Negociação mesmo assim?")
                           .arg(pendente)
                     : QStringLiteral("Tem certeza que deseja reabrir esta Negociação?");
    if ((pendente > 0 || !perguntado) && !confirmarComTitulo(pergunta, QStringLiteral("Confirmar Reabertura")))
        return ResultadoComercio::Recusado;
    QString erroTransacao, recusa, outraNaComanda;
    const bool ok = Transacao{.ocupada = mensagemVendaOcupada()}.executar(formBanco().Banco(), [&](QSqlDatabase& t, QString* motivo) {
        outraNaComanda.clear();
        ComercioTomado c;
        if (!tomarComercio(t, id, &c, motivo)) return false;
        recusa = comercioMudouDesde(c, {d.status, d.chavenfe});
        return !recusa.isEmpty() || reabrirComercioNaTransacao(t, id, motivo, &outraNaComanda, d.status);
    }, &erroTransacao);
    if (!ok && !outraNaComanda.isEmpty()) {
        mensagens().avisar(QStringLiteral("A Negociação não foi reaberta: ") + erroTransacao.left(1).toLower() +
                           erroTransacao.mid(1) +
                           QStringLiteral("\r\rFeche essa venda, ou troque o número da comanda dela, e tente de novo."));
        return ResultadoComercio::Recusado;
    }
    if (!avisarSeFalhou(QStringLiteral("reabrir"), ok, erroTransacao)) return ResultadoComercio::Falhou;
    if (!recusa.isEmpty()) {
        mensagens().avisar(QStringLiteral("A Negociação não foi reaberta, pois ") + recusa +
                           QStringLiteral(" depois da pergunta.\r\rConfira a Negociação e tente de novo, se for o caso."));
        return ResultadoComercio::Recusado;
    }
    mensagens().informar(QStringLiteral("Pedido reaberto com sucesso!"));
    return ResultadoComercio::Concluido;
}

bool reabrirComercioNaTransacao(QSqlDatabase& db, const QString& id, QString* erro, QString* outraNaComanda,
                                int statusVisto)
{
    ComercioTomado c;
    if (!tomarComercio(db, id, &c, erro)) return false;
    // Decided on the row as taken here: only the status the caller saw (a sale cancelled or
    // reopened by another station meanwhile stays so), and never under its authorised document.
    if (!c.existe || c.status != statusVisto) {
        if (erro)
            *erro = QStringLiteral("A Negociação não foi reaberta, pois ") + comercioMudouDesde(c, {statusVisto, {}}) +
                    QStringLiteral(".");
        return false;
    }
    if (sobNotaAutorizada(c.status, c.chavenfe)) {
        if (erro) *erro = mensagemVendaSobNota(c.chavenfe, c.chavenfe.mid(25, 9).toInt());
        return false;
    }
    // Reopened, a sale on a tab is the tab's open sale again: the tab's rule decides.
    if (c.tipo == kTipoComercioVenda) {
        QString outra;
        if (!outraVendaNaComanda(db, c.empresaid, c.comanda, id, &outra, erro)) return false;
        if (!outra.isEmpty()) {
            if (outraNaComanda) *outraNaComanda = outra;
            if (erro) *erro = mensagemComandaComVenda(c.comanda);
            return false;
        }
    }
    return mudarStatus(db, id, {{"status", kStatusComercioAberto}}, kStatusMovimentoAtivo, erro);
}

int converterComercio(const QString& id)
{
    Documento d;
    if (!lerDocumento(formBanco().Banco(), id, &d)) return -1;
    int novo = -1;
    QString pergunta;
    if (d.tipo == kTipoComercioOrcamento) {
        novo = kTipoComercioVenda;
        pergunta = QStringLiteral("Deseja transformar este Orçamento em uma Venda?");
    } else if (d.tipo == kTipoComercioPedidoCompra) {
        novo = kTipoComercioCompra;
        pergunta = QStringLiteral("Deseja transformar esta Solicitação em uma Compra?");
    } else {
        return -1;
    }
    // A closed quote turned into a sale would be a finished sale without its finish (payment,
    // checks, right): only an open one is converted, and finished as any sale is.
    const QString fechada = QStringLiteral("Somente uma negociação aberta pode ser transformada.\r\r"
                                           "Você pode ir no Menu -> Opções -> Reabrir Negociação...");
    if (d.status != kStatusComercioAberto) {
        mensagens().avisar(fechada);
        return -1;
    }
    if (!verificarPermissao(QStringLiteral("Iniciar ") + tituloComercio(novo), true)) return -1;
    // Asked by the user's own command: Enter carries it out.
    if (!confirmarComTituloSimPadrao(pergunta, QStringLiteral("Confirmar Transformação"))) return -1;
    QString erroTransacao, outraNaComanda;
    bool fechouAntes = false;
    const bool gravou = Transacao{.ocupada = mensagemVendaOcupada()}.executar(formBanco().Banco(), [&](QSqlDatabase& t, QString* motivo) {
        outraNaComanda.clear();
        // The document as it stands now, held until the change is written: another station may
        // have finished it since it was read.
        ConsultaPreparada q(t);
        const QString sql = QStringLiteral("SELECT \"status\", \"tipo\", \"comanda\", \"empresaid\" FROM \"comercios\" "
                                           "WHERE \"id\" = ?") +
                            (ehFirebird(t) ? QStringLiteral(" WITH LOCK") : QString());
        if (!q.executar(sql, {id}, motivo)) return false;
        const bool achou = q.next();
        // Through the Qt driver another station's hold is met at the fetch: not a closed sale.
        if (!achou && q.q().lastError().isValid()) {
            if (motivo) *motivo = textoErroBanco(t, q.q().lastError());
            return false;
        }
        fechouAntes = !achou || q.value(0).toInt() != kStatusComercioAberto || q.value(1).toInt() != d.tipo;
        const int comanda = achou ? q.value(2).toInt() : 0;
        const QString empresa = achou ? q.value(3).toString() : QString();
        q.finish();
        if (fechouAntes) {
            if (motivo) *motivo = fechada;
            return false;
        }
        // A quote on a tab becomes the tab's open sale: only while the tab has none.
        if (novo == kTipoComercioVenda) {
            if (!outraVendaNaComanda(t, empresa, comanda, id, &outraNaComanda, motivo)) return false;
            if (!outraNaComanda.isEmpty()) {
                if (motivo) *motivo = mensagemComandaComVenda(comanda);
                return false;
            }
        }
        return atualizarLinha(t, kTabela, id, {{"tipo", novo}}, motivo);
    }, &erroTransacao);
    if (!gravou && fechouAntes) {
        mensagens().avisar(fechada);
        return -1;
    }
    if (!gravou && !outraNaComanda.isEmpty()) {
        mensagens().avisar(QStringLiteral("O Orçamento não foi transformado em Venda: ") + erroTransacao.left(1).toLower() +
                           erroTransacao.mid(1));
        return -1;
    }
    return avisarSeFalhou(QStringLiteral("transformar"), gravou, erroTransacao) ? novo : -1;
}

void marcarComercioParaEnvio(const QString& id)
{
    atualizarLinha(formBanco().Banco(), kTabela, id, {});
}

bool verificarCaixaSelecionado()
{
    return SessaoGlobal.usuarioEhAdministrador() ||
           exigirCaixaDaSessao([] { return ganchosVendas().escolherCaixa().trimmed(); });
}

bool exigirCaixaDaSessao(const std::function<QString()>& escolherCaixa)
{
    if (!lerSessao(&TSessaoGlobal::caixaId).isEmpty()) return true;
    const QString caixa = escolherCaixa();
    if (!caixa.isEmpty()) {
        gravarSessao(&TSessaoGlobal::caixaId, caixa);
        return true;
    }
    mensagens().avisar(QStringLiteral("Você precisa escolher um Caixa para registrar os lançamentos financeiros.\rSe "
                                      "você for o administrador principal, cadastre pelo menos um caixa, ou fale com o "
                                      "administrador do sistema."));
    return false;
}
