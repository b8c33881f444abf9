/*
 * Checks a request to void a range of invoice numbers and builds the emitter's command for it.
 * comandoInutilizacao does not run verificarInutilizacao itself, so the caller must do that first;
 * it cleans the justification and passes the other fields on as typed.
 */
#include "fiscal/eventos/inutilizacaoNFe.h"

ProblemaInutilizacao verificarInutilizacao(const DadosInutilizacao& d)
{
    using C = CampoInutilizacao;
    if (d.cnpj.isEmpty()) return {C::CNPJ, QStringLiteral("Informe o CNPJ")};
    if (d.ano.isEmpty()) return {C::Ano, QStringLiteral("Informe o Ano")};
    if (d.ano.size() != 4) return {C::Ano, QStringLiteral("Informe o ano corretamente.")};
    if (d.modelo.isEmpty()) return {C::Modelo, QStringLiteral("Informe o Modelo")};
    if (d.serie.isEmpty()) return {C::Serie, QStringLiteral("Informe a Série")};
    if (d.numeroInicial.isEmpty()) return {C::NumeroInicial, QStringLiteral("Informe o Número Inicial")};
    if (d.numeroFinal.isEmpty()) return {C::NumeroFinal, QStringLiteral("Informe o Número Final")};
    bool okInicial = false, okFinal = false;
    // The flags also catch numbers too large for an int, which would otherwise be compared as 0.
    const int inicial = d.numeroInicial.toInt(&okInicial);
    const int final_ = d.numeroFinal.toInt(&okFinal);
    if (!okInicial) return {C::NumeroInicial, QStringLiteral("O Número Inicial não é um número válido.")};
    if (!okFinal) return {C::NumeroFinal, QStringLiteral("O Número Final não é um número válido.")};
    // Equal numbers pass, which is how a single number is voided: 10 to 10 is accepted, 10 to 9 is
    // refused.
    if (final_ < inicial) return {C::NumeroFinal, QStringLiteral("O Número Final deve ser maior que o número inicial.")};
    if (d.justificativa.isEmpty()) return {C::Justificativa, QStringLiteral("Informe a Justificativa")};
    if (d.justificativa.size() < kMinimoJustificativaInutilizacao)
        return {C::Justificativa, QStringLiteral("A justificativa precisa ter no mínimo 15 caracteres.")};
    return {};
}

QString limparJustificativaInutilizacao(const QString& texto)
{
    QString t = textoEmUmaLinha(texto);
    // Removes these characters without putting a blank in their place: Erro (serie 1), "teste"
    // becomes Erro serie 1 teste.
    for (const QChar c : {QLatin1Char('\''), QLatin1Char(','), QLatin1Char('"'), QLatin1Char('('), QLatin1Char(')')}) t.remove(c);
    return t;
}

ComandoEmissor comandoInutilizacao(const DadosInutilizacao& d)
{
    return comandoInutilizarNFe(d.cnpj, limparJustificativaInutilizacao(d.justificativa), d.ano, d.modelo, d.serie,
                                d.numeroInicial, d.numeroFinal);
}
