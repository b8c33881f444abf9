#include "core/settings/funcaoConfigINI.h"
#include "fiscal/emissor/arquivosEmissor.h"
#include "fiscal/emissor/esperasEmissor.h"
#include "fiscal/emissor/filaEmissor.h"
#include "fiscal/emissor/funcaoIniciarACBRMonitor.h"
#include "platform/processos/processos.h"
#include "support/fixtures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

namespace {
using Tipo = MensagensRoteirizadas::Tipo;

// The stand-in installed as the emitter: a copy of its executable in the folder, which it
// watches as its own when started without options.
bool instalarEmissor(const QString& pasta, const QString& nome = QLatin1String(kExecutavelEmissor))
{
    QDir().mkpath(pasta);
    const QString destino = QDir(pasta).filePath(nome);
    return QFile::copy(caminhoBinario("quorvel-peer-emissor"), destino) &&
           QFile::setPermissions(destino, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

bool esperarProcessos(const QString& pasta, const QString& nome, int n)
{
    QElapsedTimer t;
    t.start();
    while (processosDaPasta(pasta, {nome}).size() != n) {
        if (t.elapsed() > 10000) return false;
        QThread::msleep(20);
    }
    return true;
}

class ProcessoEmissor : public PastaTesteFixture
{
protected:
    void TearDown() override
    {
        for (const QString& p : pastas) encerrarProcessosDaPasta(p, {kExecutavelEmissor, "acbrmonitor"});
        PastaTesteFixture::TearDown();
    }
    QStringList pastas;
};

TEST_F(ProcessoEmissor, IniciaSoUmaVezDaPastaConfiguradaEParaAntesDeGravarOIni)
{
    const QString pasta = pastasEmissor().emissor;
    const QString outra = this->pasta() + "outra/";
    pastas << pasta << outra;
    ASSERT_TRUE(instalarEmissor(pasta));
    ASSERT_TRUE(instalarEmissor(outra));
    EXPECT_TRUE(emissorInstalado());
    EXPECT_FALSE(verificarProcessoAberto(pasta, "acbrmonitor"));
    qint64 pidOutra = 0;
    ASSERT_TRUE(iniciarProcessoDesanexado(outra + kExecutavelEmissor, {}, outra, &pidOutra));

    iniciarACBrMonitor();
    ASSERT_TRUE(esperarProcessos(pasta, kExecutavelEmissor, 1));
    // The name compares without regard to case; a second start starts nothing.
    EXPECT_TRUE(verificarProcessoAberto(pasta, "acbrmonitor"));
    iniciarACBrMonitor();
    QThread::msleep(200);
    EXPECT_EQ(processosDaPasta(pasta, {kExecutavelEmissor}).size(), 1);

    // The started emitter answers through its folder.
    ASSERT_TRUE(FilaEmissor::daPasta(pasta).enviarEEsperar({"NFE.StatusServico()", {"SAI.TXT"}}).gravado);
    ASSERT_FALSE(esperarArquivo(pasta, {"SAI.TXT"}, 10000).isEmpty());
    EXPECT_EQ(lerRespostaINI(pasta, "Status", "CStat"), "107");

    QString erro;
    ASSERT_TRUE(gravarIniACBrMonitor("ACBrMonitor", {{"Modo_TXT", "1"}}, &erro)) << erro.toStdString();
    EXPECT_FALSE(verificarProcessoAberto(pasta, kExecutavelEmissor));
    EXPECT_EQ(abrirIniACBrMonitor()->lerString("ACBrMonitor", "Modo_TXT", ""), "1");
    // The copy of another folder was left alone.
    EXPECT_EQ(processosDaPasta(outra, {kExecutavelEmissor}), QList<qint64>{pidOutra});

    // With its emitter gone, a command is refused at once with the reason, never left in
    // ENT.TXT for an answer that cannot come.
    ASSERT_TRUE(emissorParado(pasta).has_value());
    EXPECT_FALSE(emissorParado(outra).has_value());
    const ResultadoEnvioEmissor parado = FilaEmissor::daPasta(pasta).enviarEEsperar({"NFE.StatusServico()", {"SAI.TXT"}});
    EXPECT_FALSE(parado.gravado);
    EXPECT_TRUE(parado.erro.contains("não está aberto")) << parado.erro.toStdString();
    EXPECT_TRUE(procurarArquivo(pasta, "ENT.TXT").isEmpty());
}

TEST_F(ProcessoEmissor, SemExecutavelAvisaESegue)
{
    EXPECT_FALSE(emissorInstalado());
    msgs->esperar(Tipo::Erro, "Erro ao iniciar o ACBrMonitor: Erro: Arquivo ACBrMonitor.exe não encontrado");
    iniciarACBrMonitor();
}
}
