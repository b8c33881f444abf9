#include "sales/documento/funcaoDocumentoVenda.h"

#include "core/data/conexao/bancoConcorrente.h"
#include "core/data/funcaoCarimbo.h"
#include "core/data/conexao/funcaoExecutarSQL.h"
#include "core/data/conexao/uBanco.h"
#include "sales/ganchosVendas.h"
#include "core/mensagens.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/text/codigos/funcaoUUID.h"

#include <algorithm>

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

QString abrirDocumento(const QSqlDatabase& db, const AberturaDocumento& a, QString* erro)
{
    return inserirLinha(db, QStringLiteral("comercios"), cabecalhoDocumento(db, a), erro);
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
    if (opcoes.acompanharEstoqueReaberto && movemEstoque && !comercioAtualizarEstoqueLinhas(db, comercioId, erro))
        return false;
    return gravarTotaisComercio(db, comercioId, totais, erro);
}

ResultadoNotaFiscal finalizarComNotaFiscal(QWidget* pai, const QString& comercioId, const FinalizacaoComNota& f)
{
    const auto emitir = ganchosVendas().emitirNotaFiscal.funcao();
    if (!emitir) {
        mensagens().avisar(QStringLiteral("Os documentos fiscais não estão disponíveis nesta instalação."));
        return ResultadoNotaFiscal::Parada;
    }
    const QSqlDatabase db = formBanco().Banco();
    ConsultaPreparada q(db);
    QString erro;
    if (!q.executar(QStringLiteral("SELECT \"status\", \"chavenfe\" FROM \"comercios\" WHERE \"id\" = ?"), {comercioId}, &erro) ||
        !q.next()) {
        mensagens().erro(erro.isEmpty() ? QStringLiteral("Erro: \rNegociação: ") + comercioId + QStringLiteral(" não localizada!")
                                        : comDetalheTecnico(QStringLiteral("Não foi possível ler a negociação."), erro));
        return ResultadoNotaFiscal::Parada;
    }
    const int status = q.value(0).toInt();
    const bool temChave = !q.value(1).toString().trimmed().isEmpty();
    q.finish();
    if (!temChave) {
        const auto preparar = ganchosVendas().prepararNotaFiscal.funcao();
        const bool aprovada = !preparar || preparar(pai, comercioId, f.modelo);
        if (f.aposVerificacoes) f.aposVerificacoes();
        if (!aprovada) return ResultadoNotaFiscal::Parada;
        if (status == kStatusComercioAberto && f.finalizar && !f.finalizar()) return ResultadoNotaFiscal::Parada;
    }
    const bool emitida = emitir(pai, comercioId, f.modelo);
    atualizarLinha(db, QStringLiteral("comercios"), comercioId, {}); // stamped for the upload; a failure changes nothing here
    return emitida ? ResultadoNotaFiscal::Emitida : ResultadoNotaFiscal::NaoEmitida;
}
