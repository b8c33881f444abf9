/*
 * Checks the issuer's record in emitente.ini from its defaults through validation to a save and
 * re-read, then the helpers used around an emission: the emitter's own INI, the access key's check
 * digit, card brands and additional text. Validation also changes the record: it fills in state
 * and municipality codes and can copy the issuer's CNPJ to the technical contact, so it has to run
 * before saving. Tests that touch settings run on the folder fixture; the others call plain
 * functions.
 */
#include "core/settings/funcaoConfigINI.h"
#include "fiscal/cadastros/funcaoEmitente.h"
#include "fiscal/documento/funcaoChaveNFe.h"
#include "fiscal/documento/regrasDialogosEmissao.h"
#include "fiscal/emissor/configEmissor.h"
#include "fiscal/emissor/funcaoACBrCertificadoCriptografiaBruta.h"
#include "fiscal/emissor/funcaoIniciarACBRMonitor.h"
#include "support/fixtures.h"

#include <QFile>
#include <QFileInfo>

namespace {
using Emitente = PastaTesteFixture;

// Passes validation as it stands. A caller that changes the state must also give a municipality of
// that state, and the codes are left empty for validation to fill.
DadosEmitente emitenteCompleto(const QString& uf = "SP", const QString& municipio = "São Paulo")
{
    DadosEmitente d;
    d.cnpj = "12345678000195";
    d.razao = "PADARIA SAO JOAO LTDA";
    d.fantasia = "PADARIA";
    d.fone = "1133334444";
    d.ie = "ISENTO";
    d.logradouro = "RUA A";
    d.numero = "10";
    d.bairro = "CENTRO";
    d.municipio = municipio;
    d.uf = uf;
    d.cep = "01001000";
    return d;
}

// With no settings file, the environment is homologation and no number has been used yet.
TEST_F(Emitente, SemArquivoOPadraoEHomologacaoEONumeroUm)
{
    EXPECT_EQ(ambienteEmitente(), "2");
    EXPECT_EQ(ultimoNumeroEmitente(55), 0);
    EXPECT_EQ(ultimoNumeroEmitente(65), 0);
    const DadosEmitente d = lerDadosEmitente();
    EXPECT_TRUE(d.homologacao);
    EXPECT_EQ(d.numeroNFC, "0");
    EXPECT_EQ(d.nNF, "0");
    // In this record nNF is the last number used and cNF the next one, so 0 gives 1.
    EXPECT_EQ(d.cNF, "1");
    EXPECT_EQ(d.codigoPais, "1058");
    EXPECT_EQ(d.pais, "BRASIL");
    // Only "1" is production.
    ASSERT_TRUE(gravarINIString("Padroes", "tpAmb", "3", "emitente.ini"));
    EXPECT_EQ(ambienteEmitente(), "2");
    EXPECT_TRUE(lerDadosEmitente().homologacao);
    ASSERT_TRUE(gravarINIString("Padroes", "tpAmb", "1", "emitente.ini"));
    EXPECT_FALSE(lerDadosEmitente().homologacao);
    // The stored next NF-e number is replaced by the last plus 1.
    ASSERT_TRUE(gravarINIValores("SequenciaNF", {{"nNF", "41"}, {"cNF", "7"}}, "emitente.ini"));
    EXPECT_EQ(lerDadosEmitente().cNF, "42");
}

// Which fields are required depends on the state: BA needs the accountant's CNPJ and PR a
// responsible contact, while SP needs neither. An accountant's CNPJ that is given must be valid
// even where it is optional.
TEST_F(Emitente, RegrasDosEstadosNaOrdemDoSalvar)
{
    struct Caso
    {
        const char* uf;
        const char* municipio;
        const char* contador;
        const char* contato;
        const char* problema; // part of the message, empty when it saves
    };
    const Caso casos[] = {
        {"SP", "São Paulo", "", "", ""},
        {"BA", "Salvador", "", "", "exige o CNPJ do Escritório de Contabilidade"},
        {"BA", "Salvador", "13937073000156", "", ""},
        {"PR", "Curitiba", "", "", "Informe o \"Nome Completo\" do(a) dono(a)"},
        {"XX", "Curitiba", "", "", "não pertence a nenhum dos 27 estados"},
        {"SP", "Sao Paulinho Inexistente", "", "", "não está cadastrado no IBGE"},
        {"SP", "São Paulo", "11111111111111", "", "CNPJ do Contador Inválido"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.uf) + " " + c.municipio);
        // A fresh record for each case, because validation writes into the one it receives.
        DadosEmitente d = emitenteCompleto(c.uf, QString::fromUtf8(c.municipio));
        d.contadorCNPJ = c.contador;
        d.respTecContato = c.contato;
        const ProblemaEmitente p = validarDadosEmitente(d, false, "");
        // A problem converts to true when there is one. An empty expected text means that the
        // record must be accepted.
        if (*c.problema) EXPECT_TRUE(p.mensagem.contains(QString::fromUtf8(c.problema))) << p.mensagem.toStdString();
        else EXPECT_FALSE(p) << p.mensagem.toStdString();
    }
    // In PR an empty responsible's CNPJ takes the issuer's; then name, e-mail and phone are due.
    DadosEmitente pr = emitenteCompleto("PR", "Curitiba");
    pr.respTecContato = "ANA";
    pr.respTecEmail = "ana@loja.com";
    // Name and e-mail are given, so the phone is the first field found missing.
    ProblemaEmitente p = validarDadosEmitente(pr, false, "");
    EXPECT_EQ(p.campo, CampoEmitente::RespTecFone);
    EXPECT_EQ(pr.respTecCNPJ, "12345678000195");
    pr.respTecFone = "41999998888";
    // The second argument turns on the CSC check. A blank identifier then counts as missing, while
    // the calls passing false accept an empty one.
    EXPECT_EQ(validarDadosEmitente(pr, true, " ").campo, CampoEmitente::IdCSC);
    EXPECT_FALSE(validarDadosEmitente(pr, true, "1"));
    EXPECT_EQ(pr.codigoUF, "41");
    EXPECT_EQ(pr.codigoMunicipio, "4106902");
    // The taxable event's municipality follows the issuer's, unless it names another one.
    EXPECT_EQ(pr.cMunFG, "4106902");
    pr.municipio = "Londrina";
    // The field still held 4106902, the code of the previous municipality, so it moves along with
    // the issuer to 4113700.
    ASSERT_FALSE(validarDadosEmitente(pr, true, "1"));
    EXPECT_EQ(pr.cMunFG, "4113700");
    // Now 4106902 differs from the issuer's own 4113700, so it counts as a deliberate choice and
    // survives validation.
    pr.cMunFG = "4106902";
    ASSERT_FALSE(validarDadosEmitente(pr, true, "1"));
    EXPECT_EQ(pr.cMunFG, "4106902");

    // Required fields first, in their order.
    DadosEmitente vazio;
    // Everything is missing here, and only the first problem in the order is reported.
    EXPECT_EQ(validarDadosEmitente(vazio, false, "").mensagem, "Informe o CNPJ");
    DadosEmitente semIE = emitenteCompleto();
    semIE.ie.clear();
    EXPECT_TRUE(validarDadosEmitente(semIE, false, "").mensagem.endsWith("escreva exatamente \"ISENTO\""));
    // An alphanumeric CNPJ is a CNPJ.
    DadosEmitente alfa = emitenteCompleto();
    alfa.cnpj = "12ABC34501DE35";
    EXPECT_FALSE(validarDadosEmitente(alfa, false, "")) << "12ABC34501DE35";
}

// Values are compared in the file as well as after reading, because some change on the way: the
// phone (41) 99999-8888 is stored as digits only, and the booleans as 0 or 1.
TEST_F(Emitente, GravaEReleCadaChave)
{
    DadosEmitente d = emitenteCompleto("PR", "Curitiba");
    d.ie = normalizarIE("123.456.78-9");
    d.respTecContato = "ANA";
    d.respTecEmail = "ana@loja.com";
    d.respTecFone = "(41) 99999-8888";
    d.numeroNFC = "41";
    d.nNF = "9";
    d.cNF = "10";
    d.homologacao = false;
    d.tipoEmissao = 9;
    d.crt = 3;
    d.sincrono = false;
    // Must come before the save: it supplies the municipality code and the contact's CNPJ that are
    // checked in the file below.
    ASSERT_FALSE(validarDadosEmitente(d, false, ""));
    ASSERT_TRUE(gravarDadosEmitente(d));
    EXPECT_EQ(lerINIString("Emitente", "IE", "emitente.ini", ""), "123456789");
    EXPECT_EQ(normalizarIE("ISENTO"), "ISENTO");
    EXPECT_EQ(lerINIString("infRespTec", "CNPJ", "emitente.ini", ""), "12345678000195");
    EXPECT_EQ(lerINIString("infRespTec", "fone", "emitente.ini", ""), "41999998888");
    EXPECT_EQ(lerINIString("Padroes", "tpAmb", "emitente.ini", ""), "1");
    EXPECT_EQ(lerINIString("Emitente", "bSincrono", "emitente.ini", ""), "0");
    EXPECT_EQ(lerINIString("Emitente", "cMun", "emitente.ini", ""), "4106902");
    // Each model has its own counter: 65 reads what was saved from numeroNFC, and 55 what was
    // saved from nNF.
    EXPECT_EQ(ultimoNumeroEmitente(65), 41);
    EXPECT_EQ(ultimoNumeroEmitente(55), 9);
    const DadosEmitente r = lerDadosEmitente();
    EXPECT_EQ(r.crt, 3);
    EXPECT_EQ(r.tipoEmissao, 9);
    EXPECT_FALSE(r.homologacao);
    EXPECT_FALSE(r.sincrono);
    EXPECT_EQ(r.municipio, "Curitiba");
}

TEST(MargensEmissor, TextoDoEmissorEmCentesimosEDeVolta)
{
    const struct
    {
        const char* texto;
        int centesimos;
    } casos[] = {{"0,80", 80}, {"0,8", 80}, {"0,51", 51}, {"7,00", 700}, {"7.5", 750}, {"0,125", 12}, {"0,135", 14},
                 {"abc", 0}, {"", 0}};
    for (const auto& c : casos) EXPECT_EQ(margemDoTexto(c.texto), c.centesimos) << c.texto;
    // Trailing zeros are dropped on the way back, so 0,80 returns as 0,8: the value is kept, not
    // the spelling.
    EXPECT_EQ(textoDaMargem(80), "0,8");
    EXPECT_EQ(textoDaMargem(51), "0,51");
    EXPECT_EQ(textoDaMargem(700), "7");
    EXPECT_EQ(textoDaMargem(123456), "1234,56");
}

// A width such as 80mm leaves out the printing section without failing the save; the certificate,
// mode, web service and token are still written.
TEST_F(Emitente, LarguraQueNaoEInteiraPulaMargensMasGravaCertificadoEModo)
{
    ConfigEmissor c;
    c.largura = "80mm";
    c.arquivoPFX = "/certificado.pfx";
    c.senhaCertificado = "segredo";
    c.csc = "ABC123";
    c.idCSC = "2";
    QString erro;
    ASSERT_TRUE(gravarConfigEmissorEmitente(c, true, "sp", &erro)) << erro.toStdString();
    const auto ini = abrirIniACBrMonitor();
    EXPECT_FALSE(ini->existe("DANFCe", "LarguraBobina"));
    EXPECT_FALSE(ini->existe("DANFCe", "MargemInf"));
    EXPECT_FALSE(ini->existe("Geral", "Logomarca"));
    EXPECT_EQ(ini->lerString("Certificado", "ArquivoPFX", ""), "/certificado.pfx");
    EXPECT_EQ(ini->lerString("ACBrMonitor", "Modo_TXT", ""), "1");
    EXPECT_EQ(ini->lerString("WebService", "Ambiente", ""), "1");
    // The state was passed in lower case and is stored in upper case.
    EXPECT_EQ(ini->lerString("WebService", "UF", ""), "SP");
    EXPECT_EQ(ini->lerString("NFCe", "Token", ""), "ABC123");
    // The password is never in the file as typed, and the file is its owner's only.
    const QString senha = ini->lerString("Certificado", "Senha", "");
    EXPECT_NE(senha, "segredo");
    EXPECT_EQ(descriptografarSenhaCertificado(senha), "segredo");
    // On Unix Qt reports the current user's rights next to the owner's, so an owner-only file
    // shows both pairs of flags.
    EXPECT_EQ(QFileInfo(caminhoIniACBrMonitor()).permissions(),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);

    // A whole width writes it with the margins; a stored "0,51" reads 51 and goes back as it was.
    c.largura = "80";
    c.nfceDireita = lerConfigEmissor().nfceDireita;
    EXPECT_EQ(c.nfceDireita, 51);
    // The second argument selects the environment: true stored 1 above, and false must store 0
    // here.
    ASSERT_TRUE(gravarConfigEmissorEmitente(c, false, "SP", &erro));
    const auto outro = abrirIniACBrMonitor();
    EXPECT_EQ(outro->lerString("DANFCe", "LarguraBobina", ""), "80");
    EXPECT_EQ(outro->lerString("DANFCe", "MargemDir", ""), "0,51");
    EXPECT_EQ(outro->lerString("DANFE", "Margem", ""), "7");
    EXPECT_EQ(outro->lerString("WebService", "Ambiente", ""), "0");
    const ConfigEmissor lido = lerConfigEmissor();
    EXPECT_EQ(lido.senhaCertificado, "segredo");
    EXPECT_EQ(lido.largura, "80");
}

TEST(ChaveNFe, DigitoVerificadorPorModulo11)
{
    const QString chave = "35261212345678000195550010000000421000100423";
    EXPECT_TRUE(funcaoValidarDVChaveNFe(chave));
    // With weights 2 to 9 repeating from the right, the 43 digits sum to 514; 514 % 11 is 8, and
    // 11 - 8 gives 3.
    EXPECT_EQ(funcaoModulo11(chave.left(43)), "3");
    // Any one digit changed makes it invalid.
    for (int i = 0; i < 44; ++i) {
        QString outra = chave;
        // Adds one to the digit at i, with 9 wrapping to 0, so the text stays 44 digits long and
        // only the check can reject it.
        outra[i] = QChar('0' + (chave.at(i).digitValue() + 1) % 10);
        EXPECT_FALSE(funcaoValidarDVChaveNFe(outra)) << i;
    }
    EXPECT_FALSE(funcaoValidarDVChaveNFe(chave.left(43)));
    // The arithmetic alone would accept 44 zeros, since a sum of 0 gives the digit 0, so they need
    // a refusal of their own.
    EXPECT_FALSE(funcaoValidarDVChaveNFe(QString(44, '0')));
    // An inner space is not stripped: the key has to be exactly 44 digits.
    EXPECT_FALSE(funcaoValidarDVChaveNFe(chave.left(20) + " " + chave.mid(20)));
    EXPECT_FALSE(funcaoValidarDVChaveNFe(chave.left(43) + "x"));
    // Remainders 0 and 1 give the digit 0: "0" sums to 0, "5" to 10 (remainder 10 gives 1).
    EXPECT_EQ(funcaoModulo11("0"), "0");
    EXPECT_EQ(funcaoModulo11("6"), "0"); // 12 % 11 = 1
    EXPECT_EQ(funcaoModulo11("5"), "1");
    // In this mode the remainder itself is returned: 5 times 2 is 10, so the result can have two
    // characters.
    EXPECT_EQ(funcaoModulo11("5", 9, ModoModulo11::Resto), "10");
    EXPECT_EQ(funcaoModulo11("1a"), "");
}

// The brand is found from free text, whatever its case and outer spaces, or from its number with
// or without leading zeros. Unknown text gives the last entry and a false flag.
TEST(BandeiraCartao, ReconhecidaPeloDetalheDoPagamento)
{
    ASSERT_EQ(bandeirasCartao().size(), 28);
    EXPECT_EQ(bandeirasCartao().last(), "99 - Outros");
    // Whole words count, so ELOGIO is not Elo. HIPER alone means Hipercard, but HIPER GOLD means
    // Hiper, so a shortcut for the exact text must not be applied to longer ones.
    const struct
    {
        const char* detalhe;
        const char* linha;
        bool encontrada;
    } casos[] = {
        {"VISA", "01 - Visa", true},          {"VISA D", "01 - Visa", true},
        {" Master D ", "02 - Mastercard", true}, {"HIPER", "07 - Hipercard", true},
        {"007", "07 - Hipercard", true},      {"7", "07 - Hipercard", true},
        {"27", "27 - Ticket", true},          {"amex", "99 - Outros", false},
        {"", "99 - Outros", false},           {"55", "99 - Outros", false},
        {"elo", "06 - Elo", true},            {"sodexo", "23 - Sodexo", true},
        {"Diners", "05 - Diners Club", true}, {"jcb", "18 - JcB", true},
        {"MASTERCARD BLACK", "02 - Mastercard", true}, {"Visa Infinite D", "01 - Visa", true},
        {"HIPERCARD GOLD", "07 - Hipercard", true}, {"HIPER GOLD", "17 - Hiper", true},
        {"ELOGIO", "99 - Outros", false},
    };
    for (const auto& c : casos) {
        // Starts as the opposite of the expected value, so the check fails if the function leaves
        // the flag unset.
        bool encontrada = !c.encontrada;
        const int i = reconhecerBandeira(c.detalhe, &encontrada);
        // value() returns an empty string for an index out of range, which fails the comparison
        // instead of crashing the test.
        EXPECT_EQ(bandeirasCartao().value(i), c.linha) << c.detalhe;
        EXPECT_EQ(encontrada, c.encontrada) << c.detalhe;
    }
    EXPECT_EQ(codigoBandeira("06 - Elo"), "06");
    EXPECT_EQ(nomeBandeira("03 - American Express"), "American Express");
}

// Each line feed becomes a semicolon and a space, even at the end of the text, while a carriage
// return is dropped. A lone one therefore joins its neighbours, and A\rB gives AB.
TEST(DadosAdicionais, QuebrasDeLinhaViramPontoEVirgula)
{
    EXPECT_EQ(juntarLinhasDadosAdicionais("A\r\nB"), "A; B");
    EXPECT_EQ(juntarLinhasDadosAdicionais("A\nB\n"), "A; B; ");
    EXPECT_EQ(juntarLinhasDadosAdicionais("A\rB"), "AB");
    EXPECT_EQ(juntarLinhasDadosAdicionais(""), "");
}
}
