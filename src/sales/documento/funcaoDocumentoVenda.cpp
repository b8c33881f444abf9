#include "sales/documento/funcaoDocumentoVenda.h"

#include "core/data/conexao/bancoConcorrente.h"
#include "core/data/funcaoCarimbo.h"
#include "core/data/conexao/funcaoExecutarSQL.h"
#include "core/data/conexao/uBanco.h"
#include "sales/ganchosVendas.h"
#include "core/mensagens.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/text/codigos/funcaoUUID.h"
#include "core/text/formato/funcaoMoeda.h"

#include <algorithm>
#include <cmath>

QVariantMap cabecalhoDocumento(const QSqlDatabase& db, const AberturaDocumento& a)
{
    QVariantMap campos{
        {"id", a.id.isEmpty() ? novoId() : a.id},
        {"identificacao", a.identificacao},
        {"empresaid", a.empresaId.value_or(lerSessao(&TSessaoGlobal::empresaId))},
        {"imovelid", a.imovelId.value_or(lerSessao(&TSessaoGlobal::imovelId))},
        {"tipo", a.tipo},
        {"subtipo", a.subtipo},
        {"comanda", a.comanda},
        {"abertura", valorDataHora(db, a.abertura.isValid() ? a.abertura : agoraDoBanco())},
        {"origem", QString::fromLatin1(a.origem)},
        {"subtotal", 0.0},
        {"desconto", 0.0},
        {"acrescimo", 0.0},
        {"servico", 0.0},
        {"frete", 0.0},
        {"total", 0.0},
        {"status", kStatusComercioAberto},
        {"entregatipo", a.entregaTipo},
        {"contratoid", QString()},
        {"projetoid", QString()},
        {"pessoaid", a.pessoaId},
        {"funcionarioid", a.funcionarioId.value_or(lerSessao(&TSessaoGlobal::usuarioId))},
    };
    for (auto it = a.outras.cbegin(); it != a.outras.cend(); ++it) campos.insert(it.key(), it.value());
    return campos;
}

namespace {
// The tab's own row taken in the caller's transaction (made the first time the tab is opened):
// two openings of one tab meet there, openings of other tabs go on. Two first openings of a tab
// at once meet on its key instead: the second runs again, as after any conflict.
bool tomarComanda(const QSqlDatabase& db, const QString& empresaId, int comanda, QString* erro)
{
    if (!ehFirebird(db)) return true;
    ConsultaPreparada q(db);
    QString motivo;
    if (q.executar(QStringLiteral("UPDATE OR INSERT INTO \"comandastravas\" (\"empresaid\", \"comanda\") "
                                  "VALUES (CAST(? AS VARCHAR(32)), ?) MATCHING (\"empresaid\", \"comanda\")"),
                   {empresaId, comanda}, &motivo))
        return true;
    if (erro)
        *erro = falhaDoServidor(motivo).chaveDuplicada ? mensagemRegistroOcupado() : textoConflitoParaUsuario(motivo);
    return false;
}
}

bool outraVendaNaComanda(const QSqlDatabase& db, const QString& empresaId, int comanda, const QString& alemDe,
                         QString* outra, QString* erro)
{
    outra->clear();
    if (comanda <= 0) return true;
    if (!tomarComanda(db, empresaId, comanda, erro)) return false;
    ConsultaPreparada q(db);
    if (!q.executar(QStringLiteral("SELECT \"id\" FROM \"comercios\" WHERE \"status\" = ? AND \"tipo\" = ? "
                                   "AND \"empresaid\" = CAST(? AS VARCHAR(32)) AND \"comanda\" = ? "
                                   "AND \"id\" <> CAST(? AS VARCHAR(32)) ORDER BY \"abertura\", \"id\""),
                    {kStatusComercioAberto, kTipoComercioVenda, empresaId, comanda, alemDe}, erro))
        return false;
    if (q.next()) *outra = q.value(0).toString();
    return true;
}

QString mensagemComandaComVenda(int comanda)
{
    return QStringLiteral("A comanda %1 já tem uma venda aberta.").arg(comanda);
}

QString abrirDocumento(const QSqlDatabase& db, const AberturaDocumento& a, QString* erro, QString* abertaNaComanda)
{
    const QVariantMap campos = cabecalhoDocumento(db, a);
    if (abertaNaComanda) abertaNaComanda->clear();
    if (!a.aguardaAceite && campos.value("tipo").toInt() == kTipoComercioVenda &&
        campos.value("status").toInt() == kStatusComercioAberto) {
        QString outra;
        if (!outraVendaNaComanda(db, campos.value("empresaid").toString(), a.comanda, campos.value("id").toString(), &outra,
                                 erro))
            return {};
        if (!outra.isEmpty()) {
            if (abertaNaComanda) *abertaNaComanda = outra;
            if (erro) *erro = mensagemComandaComVenda(a.comanda);
            return {};
        }
    }
    return inserirLinha(db, QStringLiteral("comercios"), campos, erro);
}

bool adicionarLinhasDocumento(QSqlDatabase& db, const QString& comercioId, const QList<LinhaDocumento>& linhas,
                              const OpcoesLinhasDocumento& opcoes, QString* erro)
{
    GravacaoTotaisComercio totais;
    totais.base = opcoes.base;
    totais.taxaAtual = opcoes.taxaAtual;
    QList<LinhaTotalComercio>* escritas = &totais.novas;
    const QString funcionario =
        opcoes.funcionarioId.isEmpty() ? lerSessao(&TSessaoGlobal::usuarioId) : opcoes.funcionarioId;
    QList<QVariantMap> novas;
    struct Insumos
    {
        QString precoId;
        qsizetype inicio, fim; // its ingredient lines in novas
    };
    QList<Insumos> insumos;
    for (const LinhaDocumento& l : linhas) {
        novas << camposLinhaComercio(l.campos);
        const QString linhaId = novas.last().value("id").toString();
        if (l.campos.value("tipo").toInt() != kTipoLinhaInsumo)
            escritas->append({l.campos.value("vendatotal").toDouble(), l.campos.value("compratotal").toDouble()});
        if (!l.comInsumos) continue;
        const QString precoId = l.campos.value("precoid").toString();
        const qsizetype inicio = novas.size();
        if (!montarInsumos(db, comercioId, precoId, l.funcionarioInsumos.isEmpty() ? funcionario : l.funcionarioInsumos,
                           l.quantidadeInsumos.value_or(l.campos.value("quantidade").toDouble()), linhaId, &novas, erro,
                           l.somenteMantidos ? &l.insumosMantidos : nullptr, opcoes.ingredientes))
            return false;
        insumos.append({precoId, inicio, novas.size()});
    }
    if (!inserirLinhasComercio(db, novas, erro)) return false;
    for (const Insumos& i : insumos) registrarInsumosGravados(i.precoId, novas.mid(i.inicio, i.fim - i.inicio));
    // Only a line of a registered item moves stock; a stay or a free-text line never does, nor
    // one whose item keeps no stock and whose ingredients (the only ones written are those that
    // keep stock) were read without any.
    const auto moveEstoque = [&](const LinhaDocumento& l) {
        const QString precoId = l.campos.value("precoid").toString();
        if (precoId.isEmpty()) return false;
        if (l.controlaEstoque.value_or(true)) return true;
        if (!l.comInsumos) return false;
        if (!opcoes.ingredientes) return true;
        const auto i = opcoes.ingredientes->precos.constFind(precoId);
        return i == opcoes.ingredientes->precos.cend() ||
               std::any_of(i->cbegin(), i->cend(), [](const IngredientesLidos::Ingrediente& g) { return g.controlaEstoque; });
    };
    const bool movemEstoque = std::any_of(linhas.cbegin(), linhas.cend(), moveEstoque);
    if (opcoes.acompanharEstoqueReaberto && movemEstoque) {
        // The fee's rule for the totals comes with the stock's question, in one statement.
        if (opcoes.taxaAtual) {
            RegraTaxaServico regra;
            if (!comercioAtualizarEstoqueLinhas(db, comercioId, &regra, erro)) return false;
            totais.regraLida = regra;
        } else if (!comercioAtualizarEstoqueLinhas(db, comercioId, erro))
            return false;
    }
    return gravarTotaisComercio(db, comercioId, totais, erro);
}

RecusaNotaFiscal conferirNotaFiscal(const SituacaoNotaFiscal& s, QString* mensagem)
{
    const auto recusar = [&](RecusaNotaFiscal r, const char* texto) {
        if (mensagem) *mensagem = QString::fromUtf8(texto);
        return r;
    };
    if (s.linhas == 0) return recusar(RecusaNotaFiscal::SemItens, "Não existem itens adicionados...");
    if (s.tipo != kTipoComercioVenda) return RecusaNotaFiscal::Nenhuma;
    // The buyer pays what the invoice charges: an NF-e's ST comes on top of the sale's total.
    const double total = s.totalNota > 0 ? s.totalNota : s.total;
    // To the cent, as the assembly holds the payments against vNF: a sale this check passes is
    // never refused for its payments after it was finished.
    const double falta = arredondarDinheiro(total - s.totallancado);
    const auto comNota = [&](RecusaNotaFiscal r) {
        if (mensagem && s.totalNota > 0 && !dinheiroIgual(s.totalNota, s.total))
            *mensagem += QStringLiteral("\r\rO total da nota fiscal é %1: o total da venda (%2) e %3 de ICMS-ST, cobrado do "
                                        "comprador. Lance os pagamentos por esse total (%4 %5).")
                             .arg(floatParaMoeda(s.totalNota), floatParaMoeda(s.total),
                                  floatParaMoeda(arredondarDinheiro(s.totalNota - s.total)),
                                  falta > 0 ? QStringLiteral("faltam") : QStringLiteral("sobram"),
                                  floatParaMoeda(std::abs(falta)));
        return r;
    };
    if (falta > 0 && !dinheiroZero(falta))
        return comNota(recusar(RecusaNotaFiscal::PagamentoIncompleto, "Você ainda não fez todos os lançamentos financeiros."));
    if (s.chavenfe.trimmed().isEmpty() && falta < 0 && !dinheiroZero(falta))
        return comNota(recusar(RecusaNotaFiscal::PagamentoExcedente, "O somatório dos pagamentos não podem ser maiores que o total."));
    return RecusaNotaFiscal::Nenhuma;
}

bool lerSituacaoNotaFiscal(const QSqlDatabase& db, const QString& comercioId, SituacaoNotaFiscal* s, QString* erro)
{
    ConsultaPreparada q(db);
    s->existe = false;
    if (!q.executar(QStringLiteral("SELECT c.\"tipo\", c.\"total\", c.\"chavenfe\", c.\"status\", (SELECT COUNT(*) FROM \"comerciositens\" l "
                                   "WHERE l.\"comercioid\" = c.\"id\" AND l.\"status\" = 1 AND COALESCE(l.\"tipo\", 0) <> ?) "
                                   "FROM \"comercios\" c WHERE c.\"id\" = ?"),
                    {kTipoLinhaInsumo, comercioId}, erro))
        return false;
    if (!q.next()) {
        if (erro) *erro = QStringLiteral("Erro: \rNegociação: ") + comercioId + QStringLiteral(" não localizada!");
        return false;
    }
    s->existe = true;
    s->tipo = q.value(0).toInt();
    s->total = q.value(1).toDouble();
    s->chavenfe = q.value(2).toString().trimmed();
    s->status = q.value(3).toInt();
    s->linhas = q.value(4).toInt();
    q.finish();
    bool lidos = true;
    s->totallancado = comercioTotalLancado(s->tipo, lerLancamentosComercio(db, comercioId, &lidos));
    if (!lidos && erro) *erro = QStringLiteral("Não foi possível ler os lançamentos da venda.");
    return lidos;
}

ResultadoNotaFiscal finalizarComNotaFiscal(QWidget* pai, const QString& comercioId, const FinalizacaoComNota& f)
{
    const auto emitir = ganchosVendas().emitirNotaFiscal.funcao();
    if (!emitir) {
        mensagens().avisar(QStringLiteral("Os documentos fiscais não estão disponíveis nesta instalação."));
        return ResultadoNotaFiscal::Parada;
    }
    const QSqlDatabase db = formBanco().Banco();
    QString erro;
    SituacaoNotaFiscal situacao;
    if (!lerSituacaoNotaFiscal(db, comercioId, &situacao, &erro)) {
        mensagens().erro(situacao.existe ? comDetalheTecnico(QStringLiteral("Não foi possível ler a negociação."), erro) : erro);
        return ResultadoNotaFiscal::Parada;
    }
    const int status = situacao.status;
    const bool temChave = !situacao.chavenfe.isEmpty();
    // An NF-e not issued yet is paid for what it will charge (its ST on top), with the operation
    // the sale holds now and again with the one the fiscal checks store on it; an NFC-e charges
    // the sale's total.
    // Before an operation is chosen an NF-e's total is not known yet: a payment above the sale's
    // total may be its ST, and waits for the check after the fiscal ones.
    const bool totalDaNFe = !temChave && f.modelo == kModeloNFe;
    const auto conferir = [&](bool antesDaOperacao) {
        if (totalDaNFe) situacao.totalNota = ganchosVendas().totalNotaFiscal(comercioId, f.modelo);
        QString recusa;
        const RecusaNotaFiscal r = conferirNotaFiscal(situacao, &recusa);
        if (r == RecusaNotaFiscal::Nenhuma) return true;
        if (r == RecusaNotaFiscal::PagamentoExcedente && antesDaOperacao && totalDaNFe && situacao.totalNota <= 0) return true;
        mensagens().avisar(recusa);
        if (f.recusada) f.recusada(r);
        return false;
    };
    if (!conferir(true)) return ResultadoNotaFiscal::Parada;
    if (!temChave) {
        const auto preparar = ganchosVendas().prepararNotaFiscal.funcao();
        const bool aprovada = !preparar || preparar(pai, comercioId, f.modelo);
        if (f.aposVerificacoes) f.aposVerificacoes();
        if (!aprovada || !conferir(false)) return ResultadoNotaFiscal::Parada;
        // Whatever the assembly would refuse is told while the sale is still open (the finish
        // checks it as it holds the sale): once finished, a sale takes no new entry to mend it.
        if (status == kStatusComercioAberto && f.finalizar && !f.finalizar(f.modelo)) return ResultadoNotaFiscal::Parada;
    }
    const bool emitida = emitir(pai, comercioId, f.modelo);
    atualizarLinha(db, QStringLiteral("comercios"), comercioId, {}); // stamped for the upload; a failure changes nothing here
    return emitida ? ResultadoNotaFiscal::Emitida : ResultadoNotaFiscal::NaoEmitida;
}
