/*
 * Drives the fiscal windows through their own widgets and then compares what they did with the
 * rows left in a test database. The tests on the shared fixture start from the tables and the
 * session user and company set before them. A message a window is due to show is announced on msgs
 * before the click or key that raises it, and the stored row is read back by id afterwards. The
 * installer test adds a local HTTP server on its own thread, with its address and digest written
 * to an INI file. The last test, on closing windows by title, uses neither database nor session.
 */
#include "core/access/funcaoPermissoes.h"
#include "core/records/modeloConsulta.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/settings/funcaoConfigINI.h"
#include "core/windows/base/uGradeConsulta.h"
#include "fiscal/cadastros/funcaoOperacoesFiscais.h"
#include "fiscal/cadastros/funcaoRegrasICMS.h"
#include "fiscal/emissor/instaladorEmissor.h"
#include "fiscal/documento/windows/fecharJanelaPeloTitulo.h"
#include "fiscal/emissor/windows/uACBRMonitorDownload.h"
#include "fiscal/cadastros/windows/uFiscalRegrasICMSEstados.h"
#include "fiscal/cadastros/windows/uFiscalRegrasICMSFormulario.h"
#include "fiscal/cadastros/windows/uOperacoesFiscaisFormulario.h"
#include "fiscal/cadastros/windows/uOperacoesFiscaisPesquisa.h"
#include "fiscal/cadastros/windows/uOperacoesFiscaisRegra.h"
#include "support/fixtures.h"
#include "support/janelasTeste.h"
#include "support/tabelasDeTeste.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTableWidget>

#include <httplib.h>
#include <thread>

namespace {
using Tipo = MensagensRoteirizadas::Tipo;

class JanelasFiscais : public BancoEmbutidoFixture
{
protected:
    // The base SetUp has to come first, because criarTabelasTeste already works on banco(). The
    // session is filled here as the windows under test read it; DireitosRecusadosFecham later
    // swaps usuarioId for a user with fewer rights.
    void SetUp() override
    {
        BancoEmbutidoFixture::SetUp();
        criarTabelasTeste(banco(), {"fiscaloperacoes", "fiscalregrascfops", "fiscalicms", "permissoes", "itens",
                                    "itensprecos", "categorias"});
        SessaoGlobal.firebaseLocalUID = SessaoGlobal.usuarioId = "dono";
        SessaoGlobal.empresaId = "E1";
        SessaoGlobal.empresaNome = "LOJA";
    }
    // ASSERT_TRUE in a helper returns from the helper alone, so after a failed statement the
    // calling test is marked as failed but still runs on.
    void executar(const QString& sql)
    {
        QSqlQuery q(banco());
        ASSERT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
    }
    // Table and column names are joined into the text because SQL placeholders stand for values,
    // not identifiers; the id is bound. A missing row and a failed query both give an invalid
    // QVariant, which converts to 0 or an empty string. To prove that a row is absent, test
    // isValid() as the CFOP test does.
    QVariant coluna(const QString& tabela, const QString& id, const QString& c)
    {
        QSqlQuery q(banco());
        q.prepare("SELECT \"" + c + "\" FROM \"" + tabela + "\" WHERE \"id\" = ?");
        q.addBindValue(id);
        return q.exec() && q.next() ? q.value(0) : QVariant();
    }
};

TEST_F(JanelasFiscais, SeletorDeNFCeComUmaSoOperacaoAEscolheSozinho)
{
    ASSERT_TRUE(cadastrarOperacoesPadrao());
    ASSERT_TRUE(cadastrarOperacaoDevolucaoFornecedor());
    TformOperacoesFiscaisPesquisa lista;
    ativarJanela(&lista);
    // Both registered operations are listed here, so the choice made further down comes from the
    // filters set on the second window and not from a table with one row.
    EXPECT_EQ(lista.modelo()->linhas(), 2);
    lista.reject();

    TformOperacoesFiscaisPesquisa p;
    p.modoPesquisa = 1;
    p.nfce = 1;
    p.comerciotipo = 0;
    // exec() blocks until the dialog closes. If the window did not pick by itself, this timer
    // would reject it after 5 seconds and the checks below would fail instead of the run hanging.
    QTimer::singleShot(5000, &p, &QDialog::reject);
    p.exec();
    EXPECT_EQ(p.itemSelecionado, kOperacaoVendaId);
    EXPECT_EQ(p.valorSelecionado("nfce").toInt(), 1);
}

TEST_F(JanelasFiscais, NovaOperacaoSemRegrasAteSerGravadaENomeCortado)
{
    TformOperacoesFiscaisFormulario f;
    f.id = "op1";
    ativarJanela(&f);
    EXPECT_EQ(f.abas->tabText(f.abas->currentIndex()), "Regras");
    // A rule belongs to an operation by its id, and op1 has no row yet, so the button for adding
    // rules stays hidden until the first save.
    EXPECT_FALSE(f.btnCadastrarRegra->isVisible());
    msgs->esperar(Tipo::Avisar, "Informe o nome");
    // F4 takes the same path as saving: with no name it warns and leaves the window open.
    teclaJanela(&f, Qt::Key_F4);
    EXPECT_TRUE(f.isVisible());
    f.findChild<QLineEdit*>("edNome")->setText(QString(80, 'A'));
    f.btnPadraoTributos->click();
    msgs->esperar(Tipo::Informar, "Operação salva com sucesso");
    f.btnSalvar->click();
    EXPECT_FALSE(f.isVisible());
    // 80 letters go in and 59 are stored, so the name is cut without a message and the save still
    // succeeds.
    EXPECT_EQ(coluna("fiscaloperacoes", "op1", "nome").toString(), QString(59, 'A'));
    EXPECT_EQ(coluna("fiscaloperacoes", "op1", "nfe").toInt(), 1);
    EXPECT_EQ(coluna("fiscaloperacoes", "op1", "nfce").toInt(), 0);
    EXPECT_TRUE(coluna("fiscaloperacoes", "op1", "infcpl").toString().startsWith("Tributos Aproximado:"));

    // A second window on the same id now finds the stored row, which is what makes the rule button
    // appear.
    TformOperacoesFiscaisFormulario g;
    g.id = "op1";
    ativarJanela(&g);
    EXPECT_TRUE(g.btnCadastrarRegra->isVisible());
    g.reject();
}

TEST_F(JanelasFiscais, RegraDeEntradaForaDoEstadoExigeCFOPComDois)
{
    executar("INSERT INTO \"fiscaloperacoes\" (\"id\", \"nome\", \"tipo\", \"status\") VALUES ('ent', 'COMPRA', 0, 1)");
    TformOperacoesFiscaisRegra r;
    r.id = "r1";
    r.operacaoid = "ent";
    ativarJanela(&r);
    EXPECT_EQ(r.cbCST->currentData().toString(), "00");
    r.findChild<QLineEdit*>("edCFOP")->setText("1102");
    r.cbCSOSN->setCurrentIndex(2);
    r.cbOrigem->setCurrentIndex(1);
    r.ckForaDoEstado->setChecked(true);
    // 1102 starts with 1 while the out-of-state box is checked, so the save is refused, the window
    // stays open and no row r1 is written.
    msgs->esperar(Tipo::Avisar, "Para operação de venda fora do estado o CFOP deve começar com número 2.");
    r.btnSalvar->click();
    EXPECT_TRUE(r.isVisible());
    EXPECT_FALSE(coluna("fiscalregrascfops", "r1", "id").isValid());
    // The dot is dropped on the way to the table: 2.102 passes the check on the first digit and is
    // stored as 2102.
    r.findChild<QLineEdit*>("edCFOP")->setText("2.102");
    r.cbCSOSNNovo->setCurrentIndex(10);
    r.btnSalvar->click();
    EXPECT_FALSE(r.isVisible());
    EXPECT_EQ(coluna("fiscalregrascfops", "r1", "cfop").toString(), "2102");
    // The combo boxes store codes and not positions: index 2 chosen above gives 102 here, and
    // index 10 of the other box gives 900.
    EXPECT_EQ(coluna("fiscalregrascfops", "r1", "csosn").toString(), "102");
    EXPECT_EQ(coluna("fiscalregrascfops", "r1", "csosnnovo").toString(), "900");
    EXPECT_EQ(coluna("fiscalregrascfops", "r1", "interno").toInt(), 0);
    EXPECT_EQ(coluna("fiscalregrascfops", "r1", "operacaoid").toString(), "ent");

    // Edited and saved again, it is marked for upload again.
    executar("UPDATE \"fiscalregrascfops\" SET \"sincronizado\" = 1");
    TformOperacoesFiscaisRegra e;
    e.id = "r1";
    e.operacaoid = "ent";
    ativarJanela(&e);
    EXPECT_TRUE(e.ckForaDoEstado->isChecked());
    EXPECT_EQ(e.cbCSOSNNovo->currentIndex(), 10);
    // Nothing was edited in this window, yet the save puts sincronizado back from 1 to 0.
    e.btnSalvar->click();
    EXPECT_EQ(coluna("fiscalregrascfops", "r1", "sincronizado").toInt(), 0);
}

TEST_F(JanelasFiscais, DireitosRecusadosFecham)
{
    SessaoGlobal.usuarioId = "func";
    // The user gets one right that has nothing to do with these windows, so the refusals below are
    // for a user who does hold a permission.
    ASSERT_TRUE(gravarPermissao("func", Permissao::FinalizarVenda, true));
    TformOperacoesFiscaisPesquisa p;
    ativarJanela(&p);
    msgs->esperar(Tipo::Avisar, "Cadastrar Operações Fiscais - (Administrador)");
    p.findChild<QPushButton*>("btnCadastrar")->click();
    // The refusal has to come before the form is created; a form left open as a modal window would
    // show up here.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    msgs->esperar(Tipo::Avisar, "Cadastrar Operações Fiscais - (Administrador)");
    p.acOperacoesPadrao->trigger();
    // The refused action must not have stored the default operations, so the list is still empty.
    EXPECT_EQ(p.modelo()->linhas(), 0);
    p.reject();

    // This window checks the right while it opens, so the warning is announced before the form is
    // even constructed.
    msgs->esperar(Tipo::Avisar, "Cadastrar Operações Fiscais - (Administrador)");
    TformOperacoesFiscaisFormulario f;
    f.id = "x";
    f.show();
    // No exec() loop runs here, so events are processed by hand; a close posted during the opening
    // could not take effect otherwise.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(f.isVisible());

    msgs->esperar(Tipo::Avisar, "Fazer Download do Emissor Fiscal");
    TformACBRMonitorDownload d;
    d.show();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(d.isVisible());
}

TEST_F(JanelasFiscais, RegraICMSEsvaziaOsCamposDosOutrosTiposEEstadosCriadosUmaVez)
{
    TformFiscalRegrasICMSFormulario f;
    f.id = "regra";
    ativarJanela(&f);
    EXPECT_FALSE(f.edNCM->isEnabled());
    f.cbTipo->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, which Qt reserves for a choice made by the user, so
    // the test emits it to run the window's reaction to a new kind.
    emit f.cbTipo->activated(1);
    EXPECT_TRUE(f.edNCM->isEnabled());
    EXPECT_FALSE(f.btnProduto->isEnabled());
    f.edNCM->setText("2203");
    f.cbUF->setCurrentIndex(f.cbUF->findText("SP"));
    msgs->esperar(Tipo::Informar, "Regra ICMS salva com sucesso");
    f.btnSalvar->click();
    EXPECT_EQ(coluna("fiscalicms", "regra", "tipo").toInt(), 1);
    EXPECT_EQ(coluna("fiscalicms", "regra", "ncm").toString(), "2203");
    EXPECT_EQ(coluna("fiscalicms", "regra", "precoid").toString(), "");

    // An older row with its state in lower case still selects it; kind 0 empties the NCM.
    executar("UPDATE \"fiscalicms\" SET \"uf\" = 'sp', \"tipo\" = 0 WHERE \"id\" = 'regra'");
    TformFiscalRegrasICMSFormulario g;
    g.id = "regra";
    ativarJanela(&g);
    EXPECT_EQ(g.cbUF->currentText(), "SP");
    EXPECT_EQ(g.cbTipo->currentIndex(), 0);
    msgs->esperar(Tipo::Informar, "Regra ICMS salva com sucesso");
    g.btnSalvar->click();
    EXPECT_EQ(coluna("fiscalicms", "regra", "ncm").toString(), "");

    // The states are filled in when the window opens, so it is opened twice: 27 states plus the
    // row saved above for SP make 28, and a second fill would raise that count.
    for (int vez = 0; vez < 2; ++vez) {
        TformFiscalRegrasICMSEstados e;
        ativarJanela(&e);
        // The earlier state default of SP shows beside its derived twin.
        EXPECT_EQ(e.grade->rowCount(), 28);
        e.reject();
    }
    TformFiscalRegrasICMSEstados e;
    ativarJanela(&e);
    int linhaAC = -1;
    for (int i = 0; i < e.grade->rowCount(); ++i)
        if (e.grade->item(i, 0)->text() == "AC") linhaAC = i;
    // Stops the test if AC is not listed; item(-1, 1) would return a null pointer and the loop
    // below would crash on it.
    ASSERT_GE(linhaAC, 0);
    // The regional comma and a decimal point both mean the same rate (a point was once dropped:
    // "17.5" became 175).
    for (const auto& [digitado, esperado] : {std::pair{"19,5", 19.5}, std::pair{"17.5", 17.5}, std::pair{"12", 12.0}}) {
        // Changing the cell text is enough to store the rate: no save button is pressed before the
        // row is read back.
        e.grade->item(linhaAC, 1)->setText(digitado);
        EXPECT_DOUBLE_EQ(coluna("fiscalicms", idRegraICMSEstado("AC"), "aliquotainterna").toDouble(), esperado) << digitado;
    }
}

// A local file server for the installer download.
class ServidorArquivo
{
public:
    // The port is bound before the thread starts, so endereco() is already correct when the
    // constructor returns. The handler reads m_corpo from the server thread, which works without a
    // lock because the body is not changed after construction.
    explicit ServidorArquivo(QByteArray corpo)
        : m_corpo(std::move(corpo))
    {
        m_servidor.Get("/download/instalador_acbr.exe", [this](const httplib::Request&, httplib::Response& r) {
            r.set_content(m_corpo.toStdString(), "application/octet-stream");
        });
        m_porta = m_servidor.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_servidor.listen_after_bind(); });
    }
    ~ServidorArquivo()
    {
        // listen_after_bind keeps the thread busy until stop() is called, so joining first would
        // wait forever, and destroying a thread that was not joined ends the program.
        m_servidor.stop();
        m_thread.join();
    }
    QString endereco() const { return QStringLiteral("http://127.0.0.1:%1/").arg(m_porta); }

private:
    QByteArray m_corpo;
    httplib::Server m_servidor;
    std::thread m_thread;
    int m_porta = 0;
};

TEST_F(JanelasFiscais, InstaladorSoFicaComODigestoConfiguradoESemEnderecoOBotaoDiz)
{
    {
        TformACBRMonitorDownload d;
        ativarJanela(&d);
        EXPECT_FALSE(d.btnDownload->isEnabled());
        EXPECT_EQ(d.btnDownload->text(), "Endereço de download não configurado");
        EXPECT_FALSE(d.btnInstalar->isEnabled());
        d.reject();
    }
    const QByteArray instalador = "#!/bin/sh\nexit 0\n";
    ServidorArquivo servidor(instalador);
    // 64 letters have the length of a SHA-256 in hex but do not match the file, so the download
    // itself works and the digest check is what refuses it. No installer may remain afterwards.
    ASSERT_TRUE(gravarINIValores("EmissorFiscal",
                                 {{"EnderecoDownload", servidor.endereco()},
                                  {"SHA256Instalador", QString::fromLatin1(QByteArray(64, 'a'))}},
                                 "emitente.ini"));
    QString erro;
    EXPECT_FALSE(baixarInstalador(&erro));
    EXPECT_TRUE(erro.contains("não confere")) << erro.toStdString();
    EXPECT_FALSE(instaladorPresente());

    // The digest is written in upper case on purpose: the comparison must not depend on letter
    // case. The address is not repeated, so this also relies on the write keeping the other key of
    // the section.
    ASSERT_TRUE(gravarINIValores("EmissorFiscal",
                                 {{"SHA256Instalador", QString::fromLatin1(QCryptographicHash::hash(instalador, QCryptographicHash::Sha256).toHex().toUpper())}},
                                 "emitente.ini"));
    TformACBRMonitorDownload d;
    ativarJanela(&d);
    ASSERT_TRUE(d.btnDownload->isEnabled());
    msgs->esperar(Tipo::Informar, "Download concluído!");
    // The download ends in the background, so the spy is attached before the click; attached later
    // it could miss the signal and wait the full 10 seconds.
    QSignalSpy fim(&d.download(), &QFutureWatcherBase::finished);
    d.btnDownload->click();
    ASSERT_TRUE(fim.wait(10000));
    EXPECT_TRUE(d.btnInstalar->isEnabled());
    EXPECT_TRUE(instaladorPresente());
    EXPECT_TRUE(arquivoInstalador().startsWith(pasta() + "instalador_acbr_v"));
    // A file changed after the download is not started.
    {
        // The inner block closes the file, and so flushes the added bytes, before instalar()
        // computes the digest again.
        QFile f(arquivoInstalador());
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("rm -rf /tmp/nada\n");
    }
    msgs->esperar(Tipo::Erro, "não confere");
    d.instalar();
    d.reject();
}

TEST(FecharJanela, DuasChamadasFechamDuasJanelasESemJanelaNadaAcontece)
{
    // With no window of that title open, the call must simply return.
    funcaoFecharJanelaPeloTitulo("Pré-visualização");
    QWidget a, b, c;
    a.setWindowTitle("Pré-visualização");
    b.setWindowTitle("Pré-visualização");
    c.setWindowTitle("Outra");
    for (QWidget* w : {&a, &b, &c}) w->show();
    // Each call closes one match, so two calls are needed for a and b, and c with its other title
    // stays open.
    funcaoFecharJanelaPeloTitulo("Pré-visualização");
    funcaoFecharJanelaPeloTitulo("Pré-visualização");
    QCoreApplication::processEvents();
    EXPECT_FALSE(a.isVisible());
    EXPECT_FALSE(b.isVisible());
    EXPECT_TRUE(c.isVisible());
}
}
