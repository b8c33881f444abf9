/*
 * Turns a correction letter into an event file for the emitter and reads back what it answers.
 * verificarCartaCorrecao judges the typed data, gravarEventoCartaCorrecao writes it at the path
 * built by caminhoEventoCartaCorrecao, and lerRespostaEvento picks up the reply. Writing checks
 * nothing but the key's length, so the caller has to run the checks first.
 */
#include "fiscal/eventos/cartaCorrecao.h"

#include "core/settings/funcaoConfigINI.h"
#include "core/text/funcaoCNPJCPF.h"
#include "fiscal/documento/documentoINI.h"
#include "fiscal/emissor/arquivosEmissor.h"
#include "fiscal/emissor/esperasEmissor.h"

#include <QDir>

ProblemaCartaCorrecao verificarCartaCorrecao(const DadosCartaCorrecao& d)
{
    using C = CampoCartaCorrecao;
    // A key keeps the letters of an alphanumeric CNPJ: only blanks and marks are dropped.
    const QString chave = caracteresDocumento(d.chNFe);
    // Tests the text as typed, so a key made of marks alone passes here and fails the length test
    // below.
    if (d.chNFe.isEmpty()) return {C::Chave, QStringLiteral("Informe a chave de acesso da NFe a ser corrigida.")};
    if (chave.size() != 44)
        return {C::Chave, QStringLiteral("Chave de acesso inválida. Deve conter exatamente 44 dígitos numéricos.")};
    // In the access key the state (2), year and month (4) and CNPJ (14) fill the first 20 places,
    // so the model starts at index 20.
    if (chave.mid(20, 2) == QLatin1String("65"))
        return {C::Chave, QStringLiteral("ERRO: NFC-e não permite o evento de Carta de Correção.")};
    if (d.xCorrecao.isEmpty()) return {C::Correcao, QStringLiteral("Informe o que está sendo corrigido na NFe")};
    const int tamanho = d.xCorrecao.trimmed().size();
    // Both limits are accepted, 15 and 1000. The field is Nenhum although there is a problem, so
    // callers must go by mensagem and not by campo.
    if (tamanho < kMinimoCorrecao || tamanho > kMaximoCorrecao)
        return {C::Nenhum, QStringLiteral("O texto da correção deve ter entre 15 e 1000 caracteres. (atual: %1)").arg(tamanho)};
    bool ok = false;
    // toInt also fails on overflow: "3000000000" is refused just like "1a" or a blank.
    d.idLote.trimmed().toInt(&ok);
    if (!ok) return {C::Lote, QStringLiteral("Informe um número de lote válido.")};
    return {};
}

QString caminhoEventoCartaCorrecao(const QString& chaveDigitada)
{
    const QString chave = caracteresDocumento(chaveDigitada);
    if (chave.size() != 44) return {};
    return pastasEmissor().trabalho + QStringLiteral("nfini/cce-") + chave + QStringLiteral(".ini");
}

bool gravarEventoCartaCorrecao(const DadosCartaCorrecao& d, QString* caminho, QString* erro)
{
    *caminho = caminhoEventoCartaCorrecao(d.chNFe);
    // caminho must not be null, while erro may be.
    if (caminho->isEmpty()) {
        if (erro) *erro = QStringLiteral("Chave de acesso inválida.");
        return false;
    }
    QDir().mkpath(QFileInfo(*caminho).absolutePath());
    DocumentoINI ini;
    const QString ev = QStringLiteral("EVENTO001");
    // Writes the number and not the typed text: " 007 " becomes "7". An unreadable lot would
    // become 0, which the checks rule out beforehand.
    ini.gravar(QStringLiteral("EVENTO"), QStringLiteral("idLote"), QString::number(d.idLote.trimmed().toInt()));
    ini.gravar(ev, QStringLiteral("cOrgao"), d.cOrgao);
    ini.gravar(ev, QStringLiteral("CNPJ"), d.cnpj);
    ini.gravar(ev, QStringLiteral("chNFe"), caracteresDocumento(d.chNFe));
    ini.gravar(ev, QStringLiteral("dhEvento"), d.dhEvento);
    ini.gravar(ev, QStringLiteral("tpEvento"), d.tpEvento);
    ini.gravar(ev, QStringLiteral("nSeqEvento"), d.nSeqEvento);
    ini.gravar(ev, QStringLiteral("versaoEvento"), d.versaoEvento);
    // A line break would end the INI value, and the rest of the correction would stand as a line
    // of its own.
    ini.gravar(ev, QStringLiteral("xCorrecao"), textoEmUmaLinha(d.xCorrecao));
    return ini.salvar(*caminho, erro);
}

RespostaEventoEmissor lerRespostaEvento()
{
    RespostaEventoEmissor r;
    const QString pasta = pastasEmissor().emissor;
    const QString sai = procurarArquivo(pasta, QLatin1String(kArquivoResposta));
    // chegou stays false when the file is absent or could not be read, so the caller can simply
    // ask again.
    if (sai.isEmpty() || !lerTextoEmissor(sai, &r.texto)) return r;
    r.chegou = true;
    r.cStat = lerRespostaINI(pasta, QStringLiteral("Evento001"), QStringLiteral("CStat"));
    r.xMotivo = lerRespostaINI(pasta, QStringLiteral("Evento001"), QStringLiteral("XMotivo"));
    return r;
}

QString caminhoPDFdaResposta(const QString& resposta)
{
    const QString marca = QStringLiteral("Arquivo criado em:");
    // Lines are split at LF, and trimmed() drops the CR left at the end: "Arquivo criado em:
    // C:/x/a.pdf" with its CR gives "C:/x/a.pdf".
    for (const QString& l : resposta.split(QLatin1Char('\n'))) {
        const int i = l.indexOf(marca);
        if (i >= 0) return l.mid(i + marca.size()).trimmed();
    }
    return {};
}

QString arquivoPedidoEvento() { return pastasEmissor().logs() + QStringLiteral("1-ped-eve.xml"); }

QString enderecoConsultaPortalNFe()
{
    QString base = lerINIString(QLatin1String(kSecaoEmissor), QStringLiteral("PortalNFe"),
                                QLatin1String(kArquivoEmitente), QStringLiteral("https://www.nfe.fazenda.gov.br"))
                       .trimmed();
    while (base.endsWith(QLatin1Char('/'))) base.chop(1);
    return base + QStringLiteral("/portal/consultaRecaptcha.aspx?tipoConsulta=resumo&tipoConteudo=7PhJ+gAVw2g=");
}
