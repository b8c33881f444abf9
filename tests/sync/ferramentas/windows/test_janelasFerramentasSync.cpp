/*
 * Drives the sync tool windows through their real widgets and checks the outcome in the local
 * database, the log boxes and the button states. A test builds a window, activates it, and scripts
 * the reply to an expected message with msgs->esperar before the click or key that raises it,
 * because the message appears inside that call. Work that goes on after a click is awaited with
 * esperarQue, which keeps the event loop turning. verificarConsumidas then proves that the
 * scripted messages did appear.
 */
#include "../../syncNuvemFixture.h"

#include "core/startup/ganchosInicio.h"
#include "core/startup/uConectarBanco.h"
#include "support/janelasTeste.h"
#include "support/peers/peerContaDados.h"
#include "sync/ferramentas/funcaoTransferenciaConta.h"
#include "sync/ferramentas/windows/janelasFerramentasSync.h"
#include "sync/ferramentas/windows/uFerramentasSync.h"
#include "sync/funcaoSyncEnvia.h"

#include <QAbstractButton>

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>

namespace {
using Tipo = MensagensRoteirizadas::Tipo;

// Processes events until cond holds (a loaded machine may take its time).
bool esperarQue(const std::function<bool()>& cond, int prazoMs = 60000)
{
    // The condition is tested before the clock, so one that already holds returns true without
    // processing events. The deadline is checked only between passes, so a slow handler can
    // overrun it. A timeout returns false instead of failing, which is why callers wrap the call
    // in ASSERT_TRUE or EXPECT_TRUE.
    QElapsedTimer t;
    t.start();
    while (!cond()) {
        if (t.elapsed() > prazoMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// sinc goes straight into "sincronizado": 0 is a row still to be sent, 1 one already sent.
void inserirItem(const QSqlDatabase& db, const QString& id, const QString& empresa, int sinc)
{
    executarSQL(db,
                "INSERT INTO \"itens\" (\"id\", \"nome\", \"status\", \"empresaid\", \"dataupdate\", \"sincronizado\") "
                "VALUES (?, 'ITEM', 1, ?, CURRENT_TIMESTAMP, ?)",
                {id, empresa, sinc});
}
}

// Starts each test as the administrator; a test that needs a refusal calls administrador(false)
// before opening its windows.
class JanelasFerramentasSync : public SyncNuvemFixture
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because administrador() reads firebaseLocalUID from the
        // session.
        SyncNuvemFixture::SetUp();
        administrador(true);
    }
    void TearDown() override
    {
        // The hook outlives a test, and the transfer test stores a lambda that captures a local by
        // reference. Left in place, it would refer to a dead variable.
        ganchosConexao().loginAdministrador = {};
        SyncNuvemFixture::TearDown();
    }
    void administrador(bool sim)
    {
        // The administrator's id is derived from the account's UID, so a usuarioId that differs
        // from it counts as an employee.
        gravarSessao(&TSessaoGlobal::usuarioId, sim ? idAdministrador(lerSessao(&TSessaoGlobal::firebaseLocalUID)) : "funcionario");
    }
};

TEST_F(JanelasFerramentasSync, JanelasDeDadosRecusamQuemNaoEAdministrador)
{
    administrador(false);
    // The warning is scripted before activation because opening the window is what triggers it.
    // Consumption is checked per window, so a missing refusal is pinned to the right one.
    auto recusa = [&](QDialog& j, const QString& trecho) {
        msgs->esperar(Tipo::Avisar, trecho);
        ativarJanela(&j);
        EXPECT_TRUE(esperarQue([&] { return !j.isVisible(); }, 5000)) << j.objectName().toStdString();
        msgs->verificarConsumidas();
    };
    TformLimparDados limpar;
    recusa(limpar, "Somente o ADMINISTRADOR");
    TformUnificarEmpresa unificar;
    recusa(unificar, "Somente o ADMINISTRADOR");
    TformSincronizacaoManual manual;
    recusa(manual, "Somente o ADMINISTRADOR");
    TformTransferenciaConta transferencia;
    recusa(transferencia, "Somente o ADMINISTRADOR");
    TformMeusDados meus;
    recusa(meus, "Você precisa está logado como ADMINISTRADOR");

    // The status screen opens, but its flag resets refuse.
    inserirItem(a.db, "pendente", "e1", 0);
    TformSincronicaoStatus status;
    ativarJanela(&status);
    msgs->esperar(Tipo::Avisar, "Somente o ADMINISTRADOR");
    status.btnMarcarSincronizado->click();
    msgs->verificarConsumidas();
    EXPECT_EQ(linhaSQL(a.db, "itens", "pendente")["sincronizado"].toInt(), 0);
}

TEST_F(JanelasFerramentasSync, StatusPedeConfirmacaoDoModoUmEUsaCadaBotaoPrincipalUmaVez)
{
    inserirItem(a.db, "pendente", "e1", 0);
    TformSincronicaoStatus status;
    ativarJanela(&status);
    // The last argument is the user's answer: false declines, and the row must stay at 0.
    msgs->esperar(Tipo::Confirmar, "As alterações pendentes NÃO serão enviadas para a nuvem", false);
    status.btnMarcarSincronizado->click();
    EXPECT_EQ(linhaSQL(a.db, "itens", "pendente")["sincronizado"].toInt(), 0);

    // click() returns with the send still under way, so the disabled state and waiting text are
    // checked before any event is processed.
    status.btnEnviarDadosPendentes->click();
    EXPECT_FALSE(status.btnEnviarDadosPendentes->isEnabled());
    EXPECT_EQ(status.btnEnviarDadosPendentes->text(), "Aguarde...");
    ASSERT_TRUE(esperarQue([&] { return status.tarefas() == 0; }));
    EXPECT_TRUE(status.log->toPlainText().contains("Envio terminado."));
    EXPECT_TRUE(status.log->toPlainText().contains("itens: último envio bem-sucedido ")) << "each table's state follows";
    EXPECT_EQ(linhaSQL(a.db, "itens", "pendente")["sincronizado"].toInt(), 1);
    EXPECT_FALSE(status.btnEnviarDadosPendentes->isEnabled()) << "once per opening";

    // The first row was sent and is now 1, so a fresh pending row is needed to show that
    // confirming changes the flag.
    inserirItem(a.db, "outro", "e1", 0);
    msgs->esperar(Tipo::Confirmar, "NÃO serão enviadas", true);
    status.btnMarcarSincronizado->click();
    EXPECT_EQ(linhaSQL(a.db, "itens", "outro")["sincronizado"].toInt(), 1);
    EXPECT_TRUE(status.log->toPlainText().contains("Rotina de ReiniciarSync Terminado!"));
    msgs->verificarConsumidas();
}

TEST_F(JanelasFerramentasSync, UnificarCopiaAIdDaGradeENomeiaOQueMudaAntesDeAplicar)
{
    executarSQL(a.db, "INSERT INTO \"empresas\" (\"id\", \"nome\", \"status\") VALUES ('e2', 'SEGUNDA', 1)");
    inserirItem(a.db, "i1", "e1", 1);
    TformUnificarEmpresa j;
    ativarJanela(&j);
    ASSERT_EQ(j.grade->rowCount(), 1);
    EXPECT_EQ(j.edNovaId->text(), "e2");
    // The same click is made twice: declined, the item stays in e1; confirmed, it moves to e2.
    msgs->esperar(Tipo::Confirmar, "passarão para a empresa ID #e2", false);
    j.btnAplicar->click();
    EXPECT_EQ(linhaSQL(a.db, "itens", "i1")["empresaid"].toString(), "e1");
    msgs->esperar(Tipo::Confirmar, "empresa ID #e2", true);
    j.btnAplicar->click();
    EXPECT_EQ(linhaSQL(a.db, "itens", "i1")["empresaid"].toString(), "e2");
    EXPECT_TRUE(j.log->toPlainText().contains("*** Rotina Finalizada ***"));
    msgs->verificarConsumidas();
}

TEST_F(JanelasFerramentasSync, RecuperacaoManualNaoFechaEnquantoRodaEAbortaEntrePaginas)
{
    TformSincronizacaoManual j;
    ativarJanela(&j);
    j.dataInicial->setDate(QDate(2020, 1, 1));
    j.btnIniciar->click();
    EXPECT_FALSE(j.btnIniciar->isEnabled());
    EXPECT_TRUE(j.btnAbortar->isEnabled());
    // Escape normally rejects a QDialog. While the recovery runs it must only warn and leave the
    // window open.
    msgs->esperar(Tipo::Avisar, "Aborte a sincronização antes de fechar.");
    teclaEvento(&j, Qt::Key_Escape);
    EXPECT_TRUE(j.isVisible());
    j.btnAbortar->click();
    // Abort is only a request: the run is over when the counter is back to 0, and progress then
    // reads 100 even though it was cut short.
    ASSERT_TRUE(esperarQue([&] { return j.syncReceberEmAndamento == 0; }));
    EXPECT_EQ(j.progresso->value(), 100);
    EXPECT_TRUE(j.btnIniciar->isEnabled());
    EXPECT_TRUE(j.log->toPlainText().contains("Sincronização abortada pelo usuário."));
    msgs->verificarConsumidas();
}

TEST_F(JanelasFerramentasSync, ExportaEImportaOperacoesFiscaisPorArquivo)
{
    executarSQL(a.db, "INSERT INTO \"fiscaloperacoes\" (\"id\", \"nome\", \"status\", \"dataupdate\") VALUES ('op1', 'VENDA', 1, CURRENT_TIMESTAMP)");
    TformExportarOperacoesFiscais j;
    ativarJanela(&j);
    j.exportarPara(QString()); // the save dialog cancelled
    EXPECT_TRUE(j.json->toPlainText().contains("fiscaloperacoes/op1"));
    const QString arquivo = caminho("operacoes");
    j.exportarPara(arquivo);
    EXPECT_TRUE(j.log->toPlainText().contains("Arquivo salvo em:\n" + arquivo + ".json"));
    QFile f(arquivo + ".json");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QJsonObject lido = QJsonDocument::fromJson(f.readAll()).object();
    // QJsonObject returns its keys sorted, so the order is fixed. The rules table is present even
    // though this test adds no row to it.
    EXPECT_EQ(lido.keys(), (QStringList{"fiscaloperacoes", "fiscalregrascfops"}));

    // With the table emptied, op1 can only come back through the import.
    executarSQL(a.db, "DELETE FROM \"fiscaloperacoes\"");
    j.importarDe(arquivo + ".json");
    EXPECT_EQ(linhaSQL(a.db, "fiscaloperacoes", "op1")["nome"].toString(), "VENDA");
    EXPECT_TRUE(j.log->toPlainText().contains("Operação #op1 VENDA foi importada com sucesso!"));
}

TEST_F(JanelasFerramentasSync, MeusDadosCarregaConfereESalva)
{
    PeerContaDados contaDados;
    QString erro;
    ASSERT_TRUE(contaDados.iniciar(identidade, &erro)) << erro.toStdString();
    // The address and the profile must be in place before the window is activated, since it loads
    // them on opening.
    gravarSessao(&TSessaoGlobal::siteURL, contaDados.url());
    contaDados.perfil(a.localId, {{"nome", "JOSE"}, {"telefone", "11988887777"}, {"uf", "MG"}, {"municipio", "BELO HORIZONTE"}});
    TformMeusDados j;
    ativarJanela(&j);
    ASSERT_TRUE(esperarQue([&] { return j.carregado; }, 20000));
    EXPECT_EQ(j.nome->text(), "JOSE");
    EXPECT_EQ(j.uf->currentText(), "MG");

    j.docfin->setText("529.982.247-25");
    EXPECT_TRUE(j.conferirDocumento());
    EXPECT_EQ(j.docfin->text(), "52998224725");
    EXPECT_EQ(j.lbdocfin->text(), "CPF");
    // With CPF weights 10 down to 2, 111222333 sums to 90; 90 mod 11 is 2, so the first check
    // digit should be 9, not 0.
    j.docfin->setText("111.222.333-00");
    msgs->esperar(Tipo::Avisar, "CNPJ/CPF inválido");
    EXPECT_FALSE(j.conferirDocumento());
    // The save below succeeds with this field empty, so the document is optional.
    j.docfin->clear();

    // Ten digits are refused; the eleven of the next number pass.
    j.telefone->setText("(11) 8888-7777");
    msgs->esperar(Tipo::Avisar, "Informe o DDD e o número do telefone.");
    j.btnSalvar->click();
    j.telefone->setText("(11) 98888-7777");
    j.nascimento->setDate(QDate(1990, 5, 6));
    msgs->esperar(Tipo::Informar, "Dados atualizados com sucesso!");
    j.btnSalvar->click();
    ASSERT_TRUE(esperarQue([&] { return !j.isVisible(); }, 20000));
    EXPECT_EQ(lerINIString("MeusDados", "atualizado", kArquivoConfigLocal, ""), "sim");
    msgs->verificarConsumidas();
}

TEST_F(JanelasFerramentasSync, LimparDadosApagaAColecaoEscolhidaDepoisDeConfirmar)
{
    inserirItem(a.db, "x1", "e1", 0);
    // Sending first puts the item in the cloud too, so the wipe does not start from a purely local
    // row.
    ASSERT_EQ(SyncEnvia(a), 1);
    TformLimparDados j;
    ativarJanela(&j);
    ASSERT_GT(j.colecao->count(), 10);
    j.colecao->setCurrentText("itens");
    msgs->esperar(Tipo::Confirmar, "Não terá como recuperar seus dados de itens", false);
    j.btnExcluirColecao->click();
    EXPECT_FALSE(j.executando);
    msgs->esperar(Tipo::Confirmar, "Não terá como recuperar seus dados de itens", true);
    j.btnExcluirColecao->click();
    EXPECT_TRUE(j.executando);
    EXPECT_FALSE(j.painelSuperior->isVisible());
    // The key arrives during the wipe; visibility is checked after it ends, so a delayed close
    // would also be caught.
    teclaEvento(&j, Qt::Key_Escape);
    ASSERT_TRUE(esperarQue([&] { return !j.executando; }));
    EXPECT_TRUE(j.isVisible()) << "closing is refused while the wipe runs";
    EXPECT_TRUE(j.relatorio->toPlainText().contains("Registro itens#x1 apagado para sempre..."));
    EXPECT_TRUE(linhaSQL(a.db, "itens", "x1").isEmpty());
    EXPECT_TRUE(j.painelSuperior->isVisible());
    msgs->verificarConsumidas();
}

TEST_F(JanelasFerramentasSync, TransferenciaExigeEscolhaEContaComBancoNestePC)
{
    TformTransferenciaConta j;
    ativarJanela(&j);
    msgs->esperar(Tipo::Avisar, "Escolha o que você quer transferir...");
    j.btnAutorizar->click();
    // The count stays at 1 because the missing choice is caught before any sign-in is tried.
    EXPECT_EQ(identidade.contagem("signInWithPassword"), 1) << "only the fixture's own sign-in";

    const QString email = QUuid::createUuid().toString(QUuid::Id128) + "@outra.com.br";
    identidade.criarConta(email, "senha-outra");
    // The group's button ids are the enum's values; button() returns null for an id it does not
    // hold.
    j.transferir->button(static_cast<int>(EscolhaTransferencia::Itens))->setChecked(true);
    j.edEmail->setText(email);
    j.edSenha->setText("errada");
    identidade.roteiro({{"rota", "signInWithPassword"}, {"erro", "INVALID_LOGIN_CREDENTIALS"}});
    msgs->esperar(Tipo::Avisar, "não está cadastrado ou a senha digitada não está correta");
    j.btnAutorizar->click();
    EXPECT_TRUE(j.isVisible());

    bool login = false;
    ganchosConexao().loginAdministrador = [&] { login = true; };
    j.edSenha->setText("senha-outra");
    // The right password now passes the sign-in, so the next obstacle is reached: this account has
    // no database here. The window warns, calls the login hook and closes.
    msgs->esperar(Tipo::Avisar, "Não existe dados desse usuário neste computador");
    j.btnAutorizar->click();
    EXPECT_TRUE(login);
    EXPECT_FALSE(j.isVisible());
    msgs->verificarConsumidas();
}
