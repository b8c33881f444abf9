/*
 * Holds the rules of a stock movement typed by hand: starting values, checks and the description
 * text. The first function reads the session, while the others work only on their arguments. A
 * movement is meant to pass validarMovimentoManual before its description is built, because the
 * description does not recognise an invalid operation.
 */
#include "registers/estoque/funcaoEstoqueMovimentoManual.h"

#include "core/data/funcaoCarimbo.h"
#include "core/text/formato/funcaoExibicaoCampos.h"
#include "core/text/formato/funcaoMoeda.h"
#include "core/data/conexao/uBanco.h"
#include "core/session/uVariaveisGlobais.h"
#include "registers/estoque/funcaoMovimentarEstoque.h"

#include <QDateTime>

QVariantMap valoresNovoMovimentoManual(const QString& precoid)
{
    // The operation and the quantity are left out, so the user has to supply them and the
    // validation can catch a missing choice.
    return {
        {"empresaid", lerSessao(&TSessaoGlobal::empresaId)},
        {"imovelid", lerSessao(&TSessaoGlobal::imovelId)},
        {"precoid", precoid},
        {"valor", 0},
        {"datahora", valorDataHora(formBanco().Banco(), QDateTime::currentDateTime())},
        {"funcionarioid", lerSessao(&TSessaoGlobal::usuarioId)},
        {"status", kStatusMovimentoAtivo},
    };
}

FalhaMovimentoManual validarMovimentoManual(int operacao, double quantidade, const QString& imovelid)
{
    if (operacao != kOperacaoEntrada && operacao != kOperacaoSaida && operacao != kOperacaoContagem)
        return FalhaMovimentoManual::SemOperacao;
    // The quantity is rounded before the comparison, so a tiny amount that would be stored as 0 is
    // refused too. A count skips this test because 0 is a valid result: nothing is left on the
    // shelf.
    if (operacao != kOperacaoContagem && arredondarQuantidade(quantidade) <= 0)
        return FalhaMovimentoManual::QuantidadeInvalida;
    if (imovelid.trimmed().isEmpty()) return FalhaMovimentoManual::SemImovel;
    return FalhaMovimentoManual::Nenhuma;
}

QString mensagemFalhaMovimentoManual(FalhaMovimentoManual f)
{
    switch (f) {
    case FalhaMovimentoManual::SemOperacao: return QStringLiteral("Informa a Operação");
    case FalhaMovimentoManual::QuantidadeInvalida:
        return QStringLiteral("A quantidade movimentada deve ser um valor maior que zero.");
    case FalhaMovimentoManual::SemImovel:
        return QStringLiteral("É necessário informar o local (imóvel) onde esssa movimentação está ocorrendo.");
    // Nenhuma leaves the switch and ends in the empty text, so a caller can test the message
    // itself for emptiness.
    case FalhaMovimentoManual::Nenhuma: break;
    }
    return QString();
}

QString descricaoMovimentoManual(int operacao, double quantidade, const QString& unidade, double valor)
{
    // Whatever is neither an entry nor an exit is worded as a count.
    QString t = operacao == kOperacaoEntrada ? QStringLiteral("Entrada Manual de ")
                : operacao == kOperacaoSaida ? QStringLiteral("Saída Manual de ")
                                             : QStringLiteral("Contagem de ");
    t += textoQuantidadeEstoque(quantidade) + u' ' + unidade + u'.';
    // The value is tested after rounding, so an amount that rounds to zero adds no price to the
    // text instead of showing a zero.
    if (arredondarDinheiro(valor) > 0) t += QStringLiteral(" no valor de ") + textoPadraoCampo(QVariant(arredondarDinheiro(valor))) + u'.';
    return t;
}

// The comparison is strict: a rounded weight equal to kPesoMinimoBalanca does not replace the
// quantity.
bool pesoSubstituiQuantidade(double peso) { return arredondarQuantidade(peso) > kPesoMinimoBalanca; }
