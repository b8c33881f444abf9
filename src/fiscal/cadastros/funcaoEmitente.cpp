/*
 * Reads, checks and writes the issuer's settings, which live in the sections of one INI file.
 * lerDadosEmitente fills a DadosEmitente with defaults and clamped values, validarDadosEmitente
 * reports the first problem and completes derived codes in the same structure, and
 * gravarDadosEmitente writes it back section by section. Validation has to come before writing,
 * because writing checks nothing and stores the codes as it finds them. The small readers for
 * environment, series and last number serve callers that need a single value and use the same keys
 * and defaults as the full read.
 */
#include "fiscal/cadastros/funcaoEmitente.h"

#include "core/settings/funcaoConfigINI.h"
#include "core/text/funcaoCNPJCPF.h"
#include "core/text/funcaoSoNumeros.h"
#include "fiscal/cadastros/funcaoObterCodigoMunicipio.h"
#include "fiscal/emissor/arquivosEmissor.h"

namespace {
const QString kArquivo = QLatin1String(kArquivoEmitente);
const QString kEmitente = QStringLiteral("Emitente");

QString texto(const ArquivoINI& ini, const QString& secao, const QString& chave, const QString& padrao = {})
{
    return ini.lerString(secao, chave, padrao);
}

// Adds one to a number held as text: "120" gives "121" and "0009" gives "10", since leading zeros
// are not kept. Empty or non-numeric text gives an empty string rather than a made-up number.
QString mais1(const QString& numero)
{
    bool ok = false;
    const qlonglong n = numero.trimmed().toLongLong(&ok);
    return ok ? QString::number(n + 1) : QString();
}

// The states whose tax authority requires the technical responsible in every document.
const QStringList kUFsResponsavelTecnico{"AL", "AM", "MS", "PE", "PR", "SC", "TO"};
}

// These three overloads construct an ArquivoINI on each call; a caller that needs several values
// can build one and pass it to the overloads below.
QString ambienteEmitente() { return ambienteEmitente(ArquivoINI(kArquivo)); }
int ultimoNumeroEmitente(int modelo) { return ultimoNumeroEmitente(ArquivoINI(kArquivo), modelo); }
QString serieEmitente(int modelo) { return serieEmitente(ArquivoINI(kArquivo), modelo); }

QString ambienteEmitente(const ArquivoINI& emitente)
{
    const QString v = emitente.lerString(QStringLiteral("Padroes"), QStringLiteral("tpAmb"), QLatin1String(kAmbientePadrao)).trimmed();
    // Anything other than the exact production value counts as homologation, so a damaged or
    // unknown setting cannot switch on production.
    return v == QLatin1String(kAmbienteProducao) ? v : QLatin1String(kAmbienteHomologacao);
}

int ultimoNumeroEmitente(const ArquivoINI& emitente, int modelo)
{
    // Model 65 has its own section, and every other model uses SequenciaNF. The key differs too:
    // "numero" in the first, "nNF" in the second.
    return modelo == 65 ? emitente.lerInteger(QStringLiteral("SequenciaNFC"), QStringLiteral("numero"), kUltimoNumeroPadrao)
                        : emitente.lerInteger(QStringLiteral("SequenciaNF"), QStringLiteral("nNF"), kUltimoNumeroPadrao);
}

QString serieEmitente(const ArquivoINI& emitente, int modelo)
{
    return emitente.lerString(modelo == 65 ? QStringLiteral("SequenciaNFC") : QStringLiteral("SequenciaNF"),
                              QStringLiteral("serie"), QLatin1String(kSeriePadrao));
}

QStringList opcoesCRT()
{
    // The entries follow the codes 1 to 4, the range lerDadosEmitente clamps CRT to, so the code
    // is the list position plus one.
    return {QStringLiteral("1 - Simples Nacional "),
            QStringLiteral("2 - Simples Nacional – excesso de sublimite da receita bruta "),
            QStringLiteral("3 - Regime Normal"), QStringLiteral("4 - Micro Empreendedor Individual")};
}

QStringList opcoesTipoEmissao()
{
    // Like the CRT list, this one is in code order: position 0 is type 1 and position 8 is type 9,
    // matching the clamp on tpEmis.
    return {QStringLiteral("1 = Emissão normal (não em contingência)"),
            QStringLiteral("2 = Contingência FS-IA, com impressão do DANFE em formulário de segurança"),
            QStringLiteral("3 = Contingência SCAN (Sistema de Contingência do Ambiente Nacional)"),
            QStringLiteral("4 = Contingência DPEC (Declaração Prévia da Emissão em Contingência)"),
            QStringLiteral("5 = Contingência FS-DA, com impressão do DANFE em formulário de segurança"),
            QStringLiteral("6 = Contingência SVC-AN (SEFAZ Virtual de Contingência do AN)"),
            QStringLiteral("7 = Contingência SVC-RS (SEFAZ Virtual de Contingência do RS)"),
            QStringLiteral("8 = SVCSP"), QStringLiteral("9 = OffLine")};
}

DadosEmitente lerDadosEmitente()
{
    const ArquivoINI ini(kArquivo);
    DadosEmitente d;
    // An out-of-range value is pulled to the nearest valid code: 0 becomes 1 and 7 becomes 4.
    d.crt = qBound(1, ini.lerInteger(kEmitente, QStringLiteral("CRT"), 1), 4);
    d.cnpj = texto(ini, kEmitente, QStringLiteral("CNPJCPF"));
    d.razao = texto(ini, kEmitente, QStringLiteral("xNome"));
    d.fantasia = texto(ini, kEmitente, QStringLiteral("xFant"));
    d.ie = texto(ini, kEmitente, QStringLiteral("IE"));
    d.iest = texto(ini, kEmitente, QStringLiteral("IEST"));
    d.im = texto(ini, kEmitente, QStringLiteral("IM"));
    d.cnae = texto(ini, kEmitente, QStringLiteral("CNAE"));
    d.logradouro = texto(ini, kEmitente, QStringLiteral("xLgr"));
    d.numero = texto(ini, kEmitente, QStringLiteral("nro"));
    d.complemento = texto(ini, kEmitente, QStringLiteral("xCpl"));
    d.bairro = texto(ini, kEmitente, QStringLiteral("xBairro"));
    d.codigoMunicipio = texto(ini, kEmitente, QStringLiteral("cMun"));
    d.municipio = texto(ini, kEmitente, QStringLiteral("xMun"));
    d.codigoUF = texto(ini, kEmitente, QStringLiteral("cUF"));
    d.uf = texto(ini, kEmitente, QStringLiteral("UF"));
    d.cep = texto(ini, kEmitente, QStringLiteral("CEP"));
    d.codigoPais = texto(ini, kEmitente, QStringLiteral("cPais"), QStringLiteral("1058"));
    d.pais = texto(ini, kEmitente, QStringLiteral("xPais"), QStringLiteral("BRASIL"));
    d.fone = texto(ini, kEmitente, QStringLiteral("Fone"));
    d.cMunFG = texto(ini, kEmitente, QStringLiteral("cMunFG"));
    // Only "0" turns synchronous sending off; a missing key, or any other text, leaves it on.
    d.sincrono = texto(ini, kEmitente, QStringLiteral("bSincrono"), QStringLiteral("1")).trimmed() != QLatin1String("0");
    d.pisCST = texto(ini, QStringLiteral("Impostos"), QStringLiteral("PISCST"), QStringLiteral("99"));
    d.cofinsCST = texto(ini, QStringLiteral("Impostos"), QStringLiteral("COFINSCST"), QStringLiteral("99"));
    const QString ultimo = QString::number(kUltimoNumeroPadrao);
    d.serieNFC = texto(ini, QStringLiteral("SequenciaNFC"), QStringLiteral("serie"), QLatin1String(kSeriePadrao));
    d.numeroNFC = texto(ini, QStringLiteral("SequenciaNFC"), QStringLiteral("numero"), ultimo);
    d.serieNF = texto(ini, QStringLiteral("SequenciaNF"), QStringLiteral("serie"), QLatin1String(kSeriePadrao));
    d.nNF = texto(ini, QStringLiteral("SequenciaNF"), QStringLiteral("nNF"), ultimo);
    // cNF is not read from the file, although gravarDadosEmitente stores it; it is derived as the
    // number after nNF, so a last number of 120 gives "121".
    d.cNF = mais1(d.nNF);
    // The same rule as in ambienteEmitente: whatever is not the production value is homologation.
    d.homologacao = texto(ini, QStringLiteral("Padroes"), QStringLiteral("tpAmb"), QLatin1String(kAmbientePadrao)).trimmed() !=
                    QLatin1String(kAmbienteProducao);
    d.tipoEmissao = qBound(1, ini.lerInteger(QStringLiteral("Padroes"), QStringLiteral("tpEmis"), 1), 9);
    d.respTecCNPJ = texto(ini, QStringLiteral("infRespTec"), QStringLiteral("CNPJ"));
    d.respTecContato = texto(ini, QStringLiteral("infRespTec"), QStringLiteral("xContato"));
    d.respTecEmail = texto(ini, QStringLiteral("infRespTec"), QStringLiteral("email"));
    d.respTecFone = texto(ini, QStringLiteral("infRespTec"), QStringLiteral("fone"));
    d.contadorCNPJ = texto(ini, QStringLiteral("autXML01"), QStringLiteral("CNPJCPF"));
    return d;
}

// The comparison is exact, so "isento" in small letters goes through soNumeros like any number.
// That is why the message in validarDadosEmitente asks for exactly "ISENTO".
QString normalizarIE(const QString& ie) { return ie == QLatin1String("ISENTO") ? ie : soNumeros(ie); }

// An empty document is accepted because the accountant's CNPJ is optional; the issuer's own is
// already caught by the required fields when blank.
bool cnpjAceito(const QString& cnpj)
{
    const QString c = caracteresDocumento(cnpj);
    return c.isEmpty() || validarCNPJ(c);
}

// Returns the first problem found, with the field it belongs to, or a default ProblemaEmitente
// when there is none. It also changes d: the state and municipality codes, cMunFG and the
// technical responsible's CNPJ may be filled or cleared, even when a later check then fails.
ProblemaEmitente validarDadosEmitente(DadosEmitente& d, bool cscPreenchido, const QString& idCSC)
{
    using C = CampoEmitente;
    // The row order decides which message the operator sees first. valor is a reference into d, so
    // the table copies no field text and must not outlive d.
    const struct
    {
        const QString& valor;
        C campo;
        QString mensagem;
    } obrigatorios[] = {
        {d.cnpj, C::CNPJ, QStringLiteral("Informe o CNPJ")},
        {d.razao, C::Razao, QStringLiteral("Informe o Razão Social")},
        {d.fantasia, C::Fantasia, QStringLiteral("Informe o Nome Fantasia")},
        {d.fone, C::Fone, QStringLiteral("Informe o Telefone")},
        {d.ie, C::IE, QStringLiteral("Informe o número da sua Inscrição Estadual. \r\rCaso seja isento, escreva exatamente \"ISENTO\"")},
        {d.logradouro, C::Logradouro, QStringLiteral("Informe o Logradouro")},
        {d.numero, C::Numero, QStringLiteral("Informe o Número")},
        {d.bairro, C::Bairro, QStringLiteral("Informe o Bairro")},
        {d.municipio, C::Municipio, QStringLiteral("Informe o Município")},
        {d.uf, C::UF, QStringLiteral("Informe a UF")},
        {d.cep, C::CEP, QStringLiteral("Informe o CEP")},
        {d.pais, C::Pais, QStringLiteral("Informe o País")},
    };
    for (const auto& o : obrigatorios)
        if (o.valor.trimmed().isEmpty()) return {o.campo, o.mensagem};
    // A CNPJ typed past its field's check (the field was never left) is still refused.
    if (!cnpjAceito(d.cnpj)) return {C::CNPJ, QStringLiteral("CNPJ Inválido")};
    // Only a filled-in number is checked here; whether it may be blank depends on the state and is
    // settled further down.
    if (!cnpjAceito(d.contadorCNPJ)) return {C::ContadorCNPJ, QStringLiteral("CNPJ do Contador Inválido")};

    // A code of 0 means the state was not found. codigoUF is then emptied before returning, so the
    // code of a previously chosen state does not remain beside an unknown one.
    const int cUF = obterCodigoUF(d.uf);
    d.codigoUF = cUF ? QString::number(cUF) : QString();
    if (!cUF)
        return {C::UF, QStringLiteral("A UF informada não pertence a nenhum dos 27 estados brasileiros.\rQualquer dúvida, "
                                      "entre em contato com o suporte!")};
    // The state takes part in the lookup because municipalities in different states can share a
    // name, so it is resolved first.
    const int cMun = obterCodigoMunicipio(d.municipio, d.uf);
    // The taxable event happens where the shop is: cMunFG follows the municipality unless it
    // was set to another one.
    if (d.cMunFG.trimmed().isEmpty() || d.cMunFG.trimmed() == d.codigoMunicipio.trimmed())
        d.cMunFG = cMun ? QString::number(cMun) : QString();
    // This must come after the cMunFG test, which compares with the old code. If both held 3550308
    // and the new municipality is 3509502, both become 3509502; a cMunFG of 3304557 would have
    // been kept. Assigned earlier, the old code would be lost and cMunFG would stay at 3550308.
    d.codigoMunicipio = cMun ? QString::number(cMun) : QString();
    if (!cMun)
        return {C::Municipio, QStringLiteral("O municipio informado não está cadastrado no IBGE. Verifique se não esqueceu "
                                             "alguma letra.\rQualquer dúvida, entre em contato com o suporte!")};

    // The state comparisons below are exact, so " ba " has to become "BA" first; d.uf itself keeps
    // what was typed.
    const QString uf = d.uf.trimmed().toUpper();
    if (uf == QLatin1String("BA") && d.contadorCNPJ.trimmed().isEmpty())
        return {C::ContadorCNPJ,
                QStringLiteral("A SEFAZ do estado da Bahia, exige o CNPJ do Escritório de Contabilidade!\r\rCaso a empresa "
                               "emitente não tenha um prestador de serviço de contabilidade deverá ser informado o CNPJ da "
                               "SEFAZ\rNo caso da Bahia, este CNPJ é 13.937.073/0001-56.")};
    if (kUFsResponsavelTecnico.contains(uf)) {
        // Only the CNPJ has a fallback, the issuer's own; name, email and telephone must be typed.
        if (d.respTecCNPJ.trimmed().isEmpty()) d.respTecCNPJ = d.cnpj;
        const QString fim = QStringLiteral(" do(a) dono(a) ou pessoa responsável pelo Sistema dentro da empresa.");
        if (d.respTecContato.trimmed().isEmpty()) return {C::RespTecContato, QStringLiteral("Informe o \"Nome Completo\"") + fim};
        if (d.respTecEmail.trimmed().isEmpty()) return {C::RespTecEmail, QStringLiteral("Informe o \"Email\"") + fim};
        if (d.respTecFone.trimmed().isEmpty()) return {C::RespTecFone, QStringLiteral("Informe o \"Telefone\"") + fim};
    }
    // The rule works one way: a CSC needs its ID, but an ID without a CSC passes.
    if (cscPreenchido && idCSC.trimmed().isEmpty())
        return {C::IdCSC, QStringLiteral("Ao informar o código CSC é obrigatório informar também a ID / Versão do CSC.")};
    return {};
}

// Writes seven sections with separate calls, so false means at least one failed, while others may
// already have been stored.
bool gravarDadosEmitente(const DadosEmitente& d)
{
    bool ok = gravarINIValores(kEmitente,
                               {{"CRT", QString::number(d.crt)},
                                {"CNPJCPF", d.cnpj},
                                {"xNome", d.razao},
                                {"xFant", d.fantasia},
                                {"IE", d.ie},
                                {"IEST", d.iest},
                                {"IM", d.im},
                                {"CNAE", d.cnae},
                                {"xLgr", d.logradouro},
                                {"nro", d.numero},
                                {"xCpl", d.complemento},
                                {"xBairro", d.bairro},
                                {"cMun", d.codigoMunicipio},
                                {"xMun", d.municipio},
                                {"cUF", d.codigoUF},
                                {"UF", d.uf},
                                {"CEP", d.cep},
                                {"cPais", d.codigoPais},
                                {"xPais", d.pais},
                                {"Fone", d.fone},
                                {"cMunFG", d.cMunFG},
                                {"bSincrono", d.sincrono ? "1" : "0"}},
                               kArquivo);
    // The call stands before "&& ok" on purpose: with the operands swapped, one failure would
    // short-circuit and the remaining sections would never be written.
    ok = gravarINIValores(QStringLiteral("Impostos"), {{"PISCST", d.pisCST}, {"COFINSCST", d.cofinsCST}}, kArquivo) && ok;
    ok = gravarINIValores(QStringLiteral("SequenciaNFC"), {{"serie", d.serieNFC}, {"numero", d.numeroNFC}}, kArquivo) && ok;
    ok = gravarINIValores(QStringLiteral("SequenciaNF"), {{"serie", d.serieNF}, {"cNF", d.cNF}, {"nNF", d.nNF}}, kArquivo) && ok;
    // The flag is turned back into the tpAmb value that lerDadosEmitente and ambienteEmitente
    // compare with.
    ok = gravarINIValores(QStringLiteral("Padroes"),
                          {{"tpAmb", QLatin1String(d.homologacao ? kAmbienteHomologacao : kAmbienteProducao)},
                           {"tpEmis", QString::number(d.tipoEmissao)}},
                          kArquivo) && ok;
    // The CNPJ and telephone are normalised only on the way to the file, including a CNPJ that
    // validation copied from the issuer. d is const and keeps its formatting, so a later read may
    // return different text from what d holds.
    ok = gravarINIValores(QStringLiteral("infRespTec"),
                          {{"CNPJ", caracteresDocumento(d.respTecCNPJ)},
                           {"xContato", d.respTecContato},
                           {"email", d.respTecEmail},
                           {"fone", soNumeros(d.respTecFone)}},
                          kArquivo) && ok;
    ok = gravarINIValores(QStringLiteral("autXML01"), {{"CNPJCPF", d.contadorCNPJ}}, kArquivo) && ok;
    return ok;
}
