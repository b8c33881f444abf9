/*
 * Builds the emitter's command lines as plain data, each paired with the answer files to clear
 * before it is sent; nothing here touches the disk. Quoted arguments pass through one cleaning
 * step, so a new command should build them the same way. The number invalidation alone sends bare
 * arguments and has to clean more characters.
 */
#include "fiscal/emissor/comandosEmissor.h"

#include "fiscal/emissor/arquivosEmissor.h"

namespace {
// Replaces one character by one blank, so the length is kept and a CR LF pair becomes two blanks;
// textoEmUmaLinha makes it one.
QString semControles(QString t)
{
    for (QChar& c : t)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) c = QLatin1Char(' ');
    return t;
}

QString aspas(const QString& t) { return QLatin1Char('"') + argumentoTextoEmissor(t) + QLatin1Char('"'); }

const QString kLogs = QLatin1String(kPastaLogsEmissor) + QLatin1Char('/');
}

QString argumentoTextoEmissor(const QString& texto)
{
    QString t = semControles(texto);
    t.replace(QLatin1Char('"'), QLatin1Char('\''));
    return t;
}

QString textoEmUmaLinha(const QString& texto)
{
    QString t = texto;
    // The pair must go before the single characters, or each CR LF would leave two blanks. Two
    // line breaks in a row still give two.
    t.replace(QLatin1String("\r\n"), QLatin1String(" "));
    t.replace(QLatin1Char('\r'), QLatin1Char(' '));
    t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return t;
}

ComandoEmissor comandoCriarNFe(const QString& caminhoIni)
{
    return {QStringLiteral("NFe.CriarNFe(%1,1,1)").arg(aspas(caminhoIni)),
            {QLatin1String(kArquivoLogEmissor), QLatin1String(kArquivoResposta)}};
}

ComandoEmissor comandoEnviarNFe(const QString& caminhoXml, bool sincrono)
{
    // Both possible answers are cleared whatever sincrono says, so one left by an earlier sending
    // in the other mode cannot pass for this one's.
    return {QStringLiteral("NFE.ENVIARNFE(%1,1,1,1,\"\",%2)").arg(aspas(caminhoXml), sincrono ? "1" : "0"),
            {QLatin1String(kArquivoLogEmissor), QLatin1String(kArquivoResposta), kLogs + "1-pro-lot.xml",
             kLogs + "1-rec.xml"}};
}

ComandoEmissor comandoImprimirDanfe(const QString& caminhoXml, bool maiusculo)
{
    // The previous answer goes first: the print's own answer tells whether it printed.
    return {QStringLiteral("NFE.%1(%2, , , ,1)").arg(maiusculo ? "ImprimirDANFE" : "ImprimirDanfe", aspas(caminhoXml)),
            {QLatin1String(kArquivoLogEmissor), QLatin1String(kArquivoResposta)}};
}

ComandoEmissor comandoImprimirDanfePDF(const QString& caminhoXml)
{
    // The list is empty: no earlier answer is cleared for this command, so a SAI.TXT found
    // afterwards may belong to a previous one.
    return {QStringLiteral("NFe.ImprimirDANFEPDF(%1)").arg(aspas(caminhoXml)), {}};
}

ComandoEmissor comandoStatusServico() { return {QStringLiteral("NFE.StatusServico()"), {QLatin1String(kArquivoResposta)}}; }

ComandoEmissor comandoCancelarNFe(const QString& chave, const QString& justificativa)
{
    return {QStringLiteral("NFE.CANCELARNFE(%1,%2,\"\")").arg(aspas(chave), aspas(justificativa)),
            {QLatin1String(kArquivoResposta)}};
}

ComandoEmissor comandoConsultarNFe(const QString& caminhoXml)
{
    return {QStringLiteral("NFE.CONSULTARNFE(%1)").arg(aspas(caminhoXml)), {QLatin1String(kArquivoResposta)}};
}

ComandoEmissor comandoEnviarEvento(const QString& caminhoIni)
{
    return {QStringLiteral("NFe.EnviarEvento(%1)").arg(aspas(caminhoIni)), {QLatin1String(kArquivoResposta)}};
}

ComandoEmissor comandoImprimirEventoPDF(const QString& caminhoXml)
{
    return {QStringLiteral("NFe.ImprimirEventoPDF(%1)").arg(aspas(caminhoXml)), {QLatin1String(kArquivoResposta)}};
}

ComandoEmissor comandoInutilizarNFe(const QString& cnpj, const QString& justificativa, const QString& ano,
                                    const QString& modelo, const QString& serie, const QString& numeroInicial,
                                    const QString& numeroFinal)
{
    // Commas and parentheses are the line's own punctuation, and without quotes they would shift
    // or close the arguments. "erro, nota (teste)" becomes "erro  nota  teste": each mark turns
    // into a blank and the ends are trimmed.
    auto bare = [](const QString& t) {
        QString s = argumentoTextoEmissor(t);
        s.replace(QLatin1Char(','), QLatin1Char(' '));
        s.replace(QLatin1Char('('), QLatin1Char(' '));
        s.replace(QLatin1Char(')'), QLatin1Char(' '));
        return s.trimmed();
    };
    // The order is the command's own. An empty value still keeps its place between commas, so
    // those after it do not move.
    const QStringList args{bare(cnpj), bare(justificativa), bare(ano), bare(modelo),
                           bare(serie), bare(numeroInicial), bare(numeroFinal)};
    return {QStringLiteral("NFE.InutilizarNFe( %1)").arg(args.join(QStringLiteral(", "))), {QLatin1String(kArquivoResposta)}};
}
