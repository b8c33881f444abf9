/*
 * Stores the amounts typed on an open document and recomputes its totals from the stored lines, in
 * one transaction, so that neither is kept without the other.
 */
#include "sales/documento/funcaoComercioAjustes.h"

#include "core/data/conexao/transacaoBanco.h"
#include "core/data/conexao/uBanco.h"
#include "core/data/funcaoCarimbo.h"
#include "core/text/formato/funcaoMoeda.h"
#include "sales/documento/funcaoComercioItens.h"
#include "sales/documento/funcaoComercioTotais.h"

bool gravarAjustesComercio(const QString& comercioId, const AjustesComercio& a, QString* erro)
{
    return Transacao{.ocupada = mensagemVendaOcupada()}.executar(formBanco().Banco(), [&](QSqlDatabase& db, QString* motivo) {
        if (statusComercio(db, comercioId) != kStatusComercioAberto) {
            if (motivo) *motivo = mensagemComercioFechado();
            return false;
        }
        QVariantMap campos;
        for (const auto& [coluna, valor] : {std::pair{"desconto", a.desconto}, std::pair{"acrescimo", a.acrescimo},
                                            std::pair{"frete", a.frete}, std::pair{"servico", a.servico}})
            if (valor) campos.insert(QString::fromLatin1(coluna), arredondarDinheiro(*valor));
        // With nothing typed this update is skipped, yet the totals below are still recomputed.
        if (!campos.isEmpty() && !atualizarLinha(db, QStringLiteral("comercios"), comercioId, campos, motivo)) return false;
        GravacaoTotaisComercio g;
        // A typed fee wins: with servico given, the automatic fee stays off even when
        // taxaAutomatica is set.
        g.taxaAtual = a.taxaAutomatica && !a.servico;
        return gravarTotaisComercio(db, comercioId, g, motivo);
    }, erro);
}
