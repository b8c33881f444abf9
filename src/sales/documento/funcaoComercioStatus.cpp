#include "sales/documento/funcaoComercioStatus.h"

#include "core/data/conexao/bancoConcorrente.h"
#include "core/data/funcaoCarimbo.h"
#include "core/data/conexao/funcaoExecutarSQL.h"
#include "core/data/conexao/relogioServidor.h"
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

ResultadoComercio finalizarComercio(const QString& id, const OpcoesFinalizar& opcoes)
{
    const QSqlDatabase db = formBanco().Banco();
    Documento d;
    if (!lerDocumento(db, id, &d)) return ResultadoComercio::Falhou;
    if (!verificarPermissao(QStringLiteral("Finalizar ") + tituloComercio(d.tipo), true))
        return ResultadoComercio::Recusado;
    if (d.status != kStatusComercioAberto) {
        mensagens().avisar(QStringLiteral("Esta negociação não está aberta: reabra-a antes de finalizar."));
        return ResultadoComercio::Ignorado;
    }

    // The stored amounts first, so the checks see what the document will keep.
    QString erro;
    double total = 0;
    if (!gravarTotaisComercio(db, id, {}, &erro, &total)) {
        mensagens().erro(comDetalheTecnico(QStringLiteral("Não foi possível calcular os totais da negociação."), erro));
        return ResultadoComercio::Falhou;
    }
    if (d.tipo == kTipoComercioVenda && arredondarDinheiro(total) < 0) {
        mensagens().avisar(QStringLiteral("O total da venda não pode ser negativo. Revise os itens antes de finalizar."));
        return ResultadoComercio::TotalNegativo;
    }
    bool lidos = true;
    const double lancado = comercioTotalLancado(d.tipo, lerLancamentosComercio(db, id, &lidos));
    if (d.tipo == kTipoComercioVenda || d.tipo == kTipoComercioCompra) {
        const double falta = arredondarDinheiro(total - lancado);
        if (!lidos || (!dentroDaTolerancia(falta, kToleranciaQuitacaoDocumento))) {
            mensagens().avisar(QStringLiteral("Antes de finalizar você deve concluir os lançamentos financeiro!"));
            return ResultadoComercio::PagamentoPendente;
        }
    }
    const int linhas = contar(db,
                              QStringLiteral("SELECT COUNT(*) FROM \"comerciositens\" WHERE \"comercioid\" = ? "
                                             "AND \"status\" = 1 AND COALESCE(\"tipo\", 0) <> ?"),
                              {id, kTipoLinhaInsumo});
    const int lancamentos = contar(
        db, QStringLiteral("SELECT COUNT(*) FROM \"lancamentos\" WHERE \"comercioid\" = ? AND \"status\" + 0 > -2"),
        {id});
    if (linhas == 0 && lancamentos == 0) {
        mensagens().avisar(QStringLiteral("Ates de finalizar você deve adicionar itens e/ou lançamentos."));
        return ResultadoComercio::SemItens;
    }
    QString imovel = d.imovelid.isEmpty() ? opcoes.imovelDaEstacao.trimmed() : d.imovelid;
    if (imovel.isEmpty()) {
        mensagens().avisar(QStringLiteral("É necessário informar o imóvel onde os itens estão localizado!"));
        if (opcoes.escolherImovel) imovel = opcoes.escolherImovel().trimmed();
        if (imovel.isEmpty()) return ResultadoComercio::SemImovel;
    }

    QString erroTransacao;
    const bool gravou = avisarSeFalhou(QStringLiteral("finalizar"), Transacao{}.executar(formBanco().Banco(), [&](QSqlDatabase& t, QString* motivo) {
        return finalizarComercioNaTransacao(t, id, {imovel}, motivo);
    }, &erroTransacao), erroTransacao);
    return gravou ? ResultadoComercio::Concluido : ResultadoComercio::Falhou;
}

bool finalizarComercioNaTransacao(QSqlDatabase& db, const QString& id, const TransicaoFinalizar& t, QString* erro)
{
    if (t.abatimento > 0 && !dinheiroZero(t.abatimento)) {
        ConsultaPreparada q(db);
        if (!q.executar(QStringLiteral("SELECT \"desconto\" FROM \"comercios\" WHERE \"id\" = ?"), {id}, erro) || !q.next())
            return false;
        const double desconto = arredondarDinheiro(q.value(0).toDouble() + t.abatimento);
        q.finish();
        if (!atualizarLinha(db, kTabela, id, {{"desconto", desconto}}, erro) || !gravarTotaisComercio(db, id, {}, erro))
            return false;
    }
    QVariantMap campos{{"fechamento", valorDataHora(db, agoraDoBanco())}, {"status", kStatusComercioFinalizado}};
    if (!t.imovelId.isEmpty()) campos.insert("imovelid", t.imovelId);
    return mudarStatus(db, id, campos, kStatusMovimentoAtivo, erro);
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
// cancellation waiting on the invoice's removed, in one transaction.
bool cancelarNaTransacao(const QString& id, bool comLancamentos, QString* erro)
{
    return Transacao{}.executar(formBanco().Banco(), [&](QSqlDatabase& t, QString* motivo) {
        if (!recalcularNaTransacao(t, id, motivo) ||
            !mudarStatus(t, id, {{"status", kStatusComercioCancelado}}, kStatusMovimentoCancelado, motivo) ||
            (comLancamentos && !cancelarLancamentosDoComercio(t, id, motivo)))
            return false;
        // A database without the marks has none to clear; a mark left behind only cancels the
        // cancelled sale again.
        QSqlQuery q(t);
        QString ignorado;
        executarSQL(q, QStringLiteral("DELETE FROM \"fiscalcancelamentos\" WHERE \"comercioid\" = ?"), {id}, &ignorado);
        return true;
    }, erro);
}

bool marcarCancelamentoComNota(const QString& id, const QString& chave, bool comLancamentos, QString* erro)
{
    return Transacao{}.executar(formBanco().Banco(), [&](QSqlDatabase& t, QString* motivo) {
        QSqlQuery q(t);
        return executarSQL(q, QStringLiteral("DELETE FROM \"fiscalcancelamentos\" WHERE \"comercioid\" = ?"), {id}, motivo) &&
               executarSQL(q,
                           QStringLiteral("INSERT INTO \"fiscalcancelamentos\" (\"comercioid\", \"chavenfe\", \"comlancamentos\", "
                                          "\"datahora\") VALUES (?, ?, ?, ?)"),
                           {id, chave, int(comLancamentos), agoraEstacao()}, motivo);
    }, erro);
}

void desmarcarCancelamentoComNota(const QString& id)
{
    QSqlQuery q(formBanco().Banco());
    executarSQL(q, QStringLiteral("DELETE FROM \"fiscalcancelamentos\" WHERE \"comercioid\" = ?"), {id}, nullptr);
}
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
    // A sale whose invoice stands for the tax authority is not cancelled here: its status
    // follows the invoice's cancellation, and only once that was confirmed. One already
    // cancelled (from the invoices' explorer) is not cancelled a second time.
    if (d.tipo == kTipoComercioVenda && !d.chavenfe.isEmpty() &&
        ganchosVendas().situacaoNotaFiscal(d.chavenfe, false) == SituacaoNotaVenda::Cancelada) {
        mensagens().informar(QStringLiteral("A Nota Fiscal desta Negociação já foi cancelada: a Negociação será cancelada "
                                            "sem um novo cancelamento da nota."));
    } else if (d.tipo == kTipoComercioVenda && !d.chavenfe.isEmpty()) {
        mensagens().informar(QStringLiteral("Existe uma Nota Fiscal Emitida para esta Negociação\r\rCaso queira pode "
                                            "efetuar o cancelamento também na nota fiscal!"));
        if (!ganchosVendas().cancelarNotaFiscal) {
            mensagens().avisar(QStringLiteral("Os documentos fiscais não estão disponíveis nesta instalação.\r\rA "
                                              "Negociação não foi cancelada."));
            return ResultadoComercio::Recusado;
        }
        // The mark before the invoice's cancellation: a program ended between the authority's
        // cancellation and the sale's finds it at its next start (or when the sale is opened).
        QString erro;
        if (!marcarCancelamentoComNota(id, d.chavenfe, comLancamentos, &erro)) {
            avisarSeFalhou(QStringLiteral("cancelar"), false, erro);
            return ResultadoComercio::Falhou;
        }
        bool cancelada = false;
        QString erroVenda;
        const SituacaoNotaVenda s = ganchosVendas().cancelarNotaFiscal(id, d.chavenfe, [&] {
            cancelada = cancelarNaTransacao(id, comLancamentos, &erroVenda);
        });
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
        desmarcarCancelamentoComNota(id);
        mensagens().avisar(QStringLiteral("A Negociação não foi cancelada, pois o cancelamento da nota fiscal não foi "
                                          "confirmado."));
        return ResultadoComercio::Recusado;
    }
    QString erroTransacao;
    const bool gravou = avisarSeFalhou(QStringLiteral("cancelar"), cancelarNaTransacao(id, comLancamentos, &erroTransacao),
                                       erroTransacao);
    if (!gravou) return ResultadoComercio::Falhou;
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
    };
    QList<Marca> marcas;
    {
        QSqlQuery q(db);
        QString sql = QStringLiteral("SELECT \"comercioid\", \"chavenfe\", \"comlancamentos\" FROM \"fiscalcancelamentos\"");
        QVariantList valores;
        if (!comercioid.isEmpty()) {
            sql += QStringLiteral(" WHERE \"comercioid\" = ?");
            valores << comercioid;
        }
        if (!executarSQL(q, sql, valores, &r.erro)) return r;
        while (q.next()) marcas.append({q.value(0).toString(), q.value(1).toString().trimmed(), q.value(2).toInt() != 0});
    }
    for (const Marca& m : marcas) {
        switch (ganchosVendas().situacaoNotaFiscal(m.chave, true)) {
        case SituacaoNotaVenda::Cancelada:
            if (cancelarNaTransacao(m.id, m.comLancamentos, &r.erro)) ++r.concluidos;
            else ++r.pendentes;
            break;
        case SituacaoNotaVenda::Autorizada:
            // The cancellation was never registered: the sale stands, as its window left it.
            desmarcarCancelamentoComNota(m.id);
            break;
        case SituacaoNotaVenda::Incerta: ++r.pendentes; break;
        }
    }
    return r;
}

bool cancelamentoComNotaPendente(const QSqlDatabase& db, const QString& comercioid)
{
    QSqlQuery q(db);
    return executarSQL(q, QStringLiteral("SELECT 1 FROM \"fiscalcancelamentos\" WHERE \"comercioid\" = ?"), {comercioid}) &&
           q.next();
}

QString textoCancelamentosComNota(const ResumoCancelamentosComNota& r)
{
    QStringList partes;
    if (r.concluidos > 0)
        partes << QStringLiteral("%1 negociação(ões) cuja nota fiscal foi cancelada na SEFAZ foi(ram) cancelada(s) agora: o "
                                 "programa foi encerrado antes de concluir o cancelamento.")
                      .arg(r.concluidos);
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

ResultadoComercio reabrirComercio(const QString& id)
{
    Documento d;
    if (!lerDocumento(formBanco().Banco(), id, &d)) return ResultadoComercio::Falhou;
    if (d.status == kStatusComercioAberto) return ResultadoComercio::Ignorado;
    if (!verificarPermissao(QStringLiteral("Reabrir Negociação"), true)) return ResultadoComercio::Recusado;
    if (!confirmarComTitulo(QStringLiteral("Tem certeza que deseja reabrir esta Negociação?"),
                              QStringLiteral("Confirmar Reabertura")))
        return ResultadoComercio::Recusado;
    QString erroTransacao;
    const bool gravou = avisarSeFalhou(QStringLiteral("reabrir"), Transacao{}.executar(formBanco().Banco(), [&](QSqlDatabase& t, QString* motivo) {
        return reabrirComercioNaTransacao(t, id, motivo);
    }, &erroTransacao), erroTransacao);
    if (!gravou) return ResultadoComercio::Falhou;
    mensagens().informar(QStringLiteral("Pedido reaberto com sucesso!"));
    return ResultadoComercio::Concluido;
}

bool reabrirComercioNaTransacao(QSqlDatabase& db, const QString& id, QString* erro)
{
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
    if (!verificarPermissao(QStringLiteral("Iniciar ") + tituloComercio(novo), true)) return -1;
    // Asked by the user's own command: Enter carries it out.
    if (!confirmarComTituloSimPadrao(pergunta, QStringLiteral("Confirmar Transformação"))) return -1;
    QString erroTransacao;
    const bool gravou = avisarSeFalhou(QStringLiteral("transformar"), Transacao{}.executar(formBanco().Banco(), [&](QSqlDatabase& t, QString* motivo) {
        if (!atualizarLinha(t, kTabela, id, {{"tipo", novo}}, motivo)) return false;
        if (d.status == kStatusComercioAberto) return true;
        return processarEstoqueNaTransacao(
            t, id, d.status == kStatusComercioFinalizado ? kStatusMovimentoAtivo : kStatusMovimentoCancelado, motivo);
    }, &erroTransacao), erroTransacao);
    return gravou ? novo : -1;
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
