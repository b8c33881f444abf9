#include "fiscal/certificadosTeste.h"
#include "fiscal/emissor/arquivosEmissor.h"
#include "fiscal/emissor/certificadoDigital.h"
#include "fiscal/emissor/configEmissor.h"
#include "fiscal/emissor/funcaoIniciarACBRMonitor.h"
#include "platform/processos/processos.h"
#include "support/fixtures.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

namespace {
class Certificado : public PastaTesteFixture
{
protected:
    void SetUp() override
    {
        PastaTesteFixture::SetUp();
        certificados = pasta() + "pendrive/";
        valido = criarCertificadoA1(certificados, "valido", "segredo");
        // A fatal failure in SetUp skips the test body, so a missing openssl shows up here and not
        // as a certificate error.
        ASSERT_FALSE(valido.isEmpty()) << "openssl";
    }
    void TearDown() override
    {
        encerrarProcessosDaPasta(pastasEmissor().emissor, {kExecutavelEmissor});
        PastaTesteFixture::TearDown();
    }
    // The stand-in installed as the emitter of the configured folder.
    void instalarEmissor()
    {
        const QString pasta = pastasEmissor().emissor;
        QDir().mkpath(pasta);
        const QString destino = pasta + kExecutavelEmissor;
        // QFile::copy does not overwrite, so this can be called once per test folder.
        ASSERT_TRUE(QFile::copy(caminhoBinario("quorvel-peer-emissor"), destino));
        ASSERT_TRUE(QFile::setPermissions(destino, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    }
    QString certificados, valido;
};

TEST_F(Certificado, LeTitularCNPJEValidadeEAvisaDoVencimento)
{
    const InfoCertificado info = lerCertificadoA1(valido, "segredo");
    ASSERT_TRUE(info.valido()) << info.detalhe.toStdString();
    EXPECT_EQ(info.titular, kTitularCertificado);
    EXPECT_EQ(info.cnpj, kCNPJCertificado);
    // Made for 365 days; the margin allows for the time since its creation and for counting in
    // whole days.
    EXPECT_GE(info.diasRestantes, 363);
    EXPECT_FALSE(info.venceEmBreve());
    EXPECT_TRUE(mensagemCertificado(info).isEmpty());
    EXPECT_TRUE(resumoCertificado(info).contains("CNPJ: 12.345.678/0001-95"));

    // Thirty days before its end it warns, and still serves.
    const InfoCertificado perto = lerCertificadoA1(valido, "segredo", info.validoAte.addDays(-30));
    EXPECT_TRUE(perto.valido());
    EXPECT_TRUE(perto.venceEmBreve());
    EXPECT_TRUE(mensagemCertificado(perto).contains("vence em 30 dia(s)")) << mensagemCertificado(perto).toStdString();
    // With the check above this fixes the limit: 30 days left warns, 31 does not.
    EXPECT_FALSE(lerCertificadoA1(valido, "segredo", info.validoAte.addDays(-31)).venceEmBreve());

    // A wrong password, an empty one and a file that is no PKCS#12 give the same state. valido.crt
    // exists because criarCertificadoA1 removes the key alone and leaves the certificate beside
    // the .pfx.
    const struct
    {
        QString arquivo;
        QString senha;
        EstadoCertificado estado;
    } casos[] = {
        {valido, "errada", EstadoCertificado::SenhaIncorreta},
        {valido, "", EstadoCertificado::SenhaIncorreta},
        {criarCertificadoA1(certificados, "vencido", "segredo", -1), "segredo", EstadoCertificado::Vencido},
        {criarCertificadoA1(certificados, "outra", "outra-senha"), "outra-senha", EstadoCertificado::Valido},
        {certificados + "nada.pfx", "segredo", EstadoCertificado::ArquivoInexistente},
        {certificados + "valido.crt", "segredo", EstadoCertificado::SenhaIncorreta}, // not a PKCS#12 file
    };
    for (const auto& c : casos) EXPECT_EQ(lerCertificadoA1(c.arquivo, c.senha).estado, c.estado) << c.arquivo.toStdString();
    EXPECT_TRUE(mensagemCertificado(lerCertificadoA1(valido, "errada")).contains("senha está incorreta"));
}

TEST_F(Certificado, CopiaPrivadaSoDoDonoESubstituida)
{
    QString erro;
    ASSERT_TRUE(copiarCertificadoPrivado(valido, &erro)) << erro.toStdString();
    const QString copia = caminhoCertificadoPrivado();
    EXPECT_TRUE(copia.startsWith(pasta()));
    // On Unix Qt reports the current user's rights next to the owner's, so a file readable and
    // writable by its owner shows these four flags.
    EXPECT_EQ(QFileInfo(copia).permissions(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                                                  QFileDevice::WriteUser);
    EXPECT_EQ(QFileInfo(QFileInfo(copia).absolutePath()).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                                                          QFileDevice::ExeGroup | QFileDevice::ExeOther),
              QFileDevice::Permissions());
    // The different password tells the two certificates apart: opening the copy with it proves the
    // replacement.
    const QString outro = criarCertificadoA1(certificados, "outra", "outra-senha");
    ASSERT_TRUE(copiarCertificadoPrivado(outro, &erro)) << erro.toStdString();
    EXPECT_TRUE(lerCertificadoA1(copia, "outra-senha").valido());
    // The copy itself chosen again stays as it is.
    ASSERT_TRUE(copiarCertificadoPrivado(copia, &erro));
    EXPECT_TRUE(lerCertificadoA1(copia, "outra-senha").valido());
    // A source that doesn't exist must fail without touching the copy already there.
    EXPECT_FALSE(copiarCertificadoPrivado(certificados + "nada.pfx", &erro));
    EXPECT_TRUE(lerCertificadoA1(copia, "outra-senha").valido());
}

TEST_F(Certificado, StatusDoServicoPeloEmissorComOCertificadoConfigurado)
{
    instalarEmissor();
    QString erro;
    ASSERT_TRUE(copiarCertificadoPrivado(valido, &erro));
    // The emitter is pointed at the private copy, so it does not depend on the file first chosen.
    ASSERT_TRUE(gravarCertificadoEmissor(caminhoCertificadoPrivado(), "segredo", &erro)) << erro.toStdString();
    iniciarACBrMonitor();
    ResultadoStatusServico r = consultarStatusServico(20000);
    ASSERT_TRUE(r.respondeu);
    EXPECT_EQ(r.cStat, "107") << r.resposta.toStdString();

    // The emitter refuses a certificate it cannot open with the password it was given.
    ASSERT_TRUE(gravarCertificadoEmissor(caminhoCertificadoPrivado(), "errada", &erro)) << erro.toStdString();
    iniciarACBrMonitor();
    r = consultarStatusServico(20000);
    // A refusal is still an answer: respondeu stays true while ok() is false, unlike the silence
    // tested below.
    ASSERT_TRUE(r.respondeu);
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(r.resposta.contains("certificado")) << r.resposta.toStdString();
}

TEST_F(Certificado, SemEmissorOTesteTerminaNoPrazoSemResposta)
{
    QElapsedTimer t;
    t.start();
    const ResultadoStatusServico r = consultarStatusServico(300);
    EXPECT_FALSE(r.respondeu);
    // Far above the 300 ms asked for, so a slow machine passes while an endless wait does not.
    EXPECT_LT(t.elapsed(), 10000);
}
}
