/*
 * Removes the grid's current line from a sale document once the operator has confirmed it and
 * holds the right to do so.
 */
#include "sales/documento/windows/uComerciosRemoverLinha.h"

#include "core/access/funcaoPermissoes.h"
#include "core/erros.h"
#include "core/mensagens.h"
#include "core/mensagensTitulo.h"
#include "core/windows/base/uGradeConsulta.h"
#include "sales/documento/funcaoComercioItens.h"

RemocaoLinha removerLinhaSelecionada(const QString& comercioId, const TGradeConsulta& grade)
{
    // Read before the question opens, so the line removed is the one that was current then.
    const QString linhaId = grade.chaveAtual();
    if (!confirmarComTitulo(QStringLiteral("Você tem certeza que deseja remover o item #") +
                                grade.valorAtual("descricao").toString() + QStringLiteral("?"),
                            QStringLiteral("*** CONFIRMAR REMOÇÃO ***")))
        return RemocaoLinha::NaoConfirmada;
    if (!verificarPermissao(QStringLiteral("Remover Item Adicionado"), true)) return RemocaoLinha::SemDireito;
    QString erro;
    const ResultadoLinha r = removerLinhaComercio(comercioId, linhaId, &erro);
    if (r == ResultadoLinha::Falhou)
        mensagens().erro(comDetalheTecnico(QStringLiteral("Não foi possível remover o item."), erro));
    else if (r != ResultadoLinha::Gravada)
        mensagens().avisar(erro);
    // Tentada also covers a removal that failed or was refused; the operator has already seen the
    // message by then.
    return RemocaoLinha::Tentada;
}
