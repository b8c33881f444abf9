/*
 * Drives the rental and gate passage windows as a user does, through clicks, typed keys and picker
 * callbacks, then checks both what the window shows and which rows are left in the database. The
 * fixture signs in an owner and seeds the rows that the windows turn into names; a test may switch
 * to an employee with few rights before it builds a window. An expected message is queued in msgs
 * before the action that raises it, and the tests that use messages, most of them, end by checking
 * that none is left over.
 */
#include "core/access/funcaoPermissoes.h"
#include "core/records/modeloConsulta.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/windows/base/uGradeConsulta.h"
#include "modules/locacoes/funcaoLocacoes.h"
#include "modules/locacoes/windows/uLocacoesFormulario.h"
#include "modules/locacoes/windows/uLocacoesPesquisa.h"
#include "modules/portaria/funcaoPortarias.h"
#include "modules/portaria/windows/uPortariaFormulario.h"
#include "modules/portaria/windows/uPortariaPesquisa.h"
#include "modules/portaria/windows/uPortariasCodigo.h"
#include "modules/servicos/windows/campoVinculo.h"
#include "support/bancoTeste.h"
#include "support/fixtures.h"
#include "support/janelasTeste.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {
using Tipo = MensagensRoteirizadas::Tipo;

// Gives each test one signed-in user, one company, one property, one item and three people. Their
// ids are fixed, so the tests can write rows by id and expect names such as SEDE or ANA on screen.
class LocacoesPortariaJanelas : public BancoModeloFixture
{
protected:
    void SetUp() override
    {
        // The base set-up has to come first, because the inserts below write to the database it
        // prepares.
        BancoModeloFixture::SetUp();
        SessaoGlobal.firebaseLocalUID = SessaoGlobal.usuarioId = "dono";
        SessaoGlobal.usuarioNome = "DONO";
        SessaoGlobal.empresaId = "E1";
        SessaoGlobal.empresaNome = "LOJA";
        SessaoGlobal.imovelId = "IM";
        executarSQL(banco(), "INSERT INTO \"imoveis\" (\"id\", \"nome\", \"status\") VALUES ('IM', 'SEDE', 1)");
        executarSQL(banco(), "INSERT INTO \"itens\" (\"id\", \"nome\", \"status\") VALUES ('it', 'BETONEIRA', 1)");
        // The reader tests type code 123, which belongs to ANA. The ids dono and func are also the
        // session users, so a window can show the employee's name.
        const std::tuple<const char*, const char*, const char*> pessoas[] = {
            {"dono", "DONO", "1"}, {"p1", "ANA", "123"}, {"func", "FÁBIO", "9"}};
        for (const auto& [id, nome, codigo] : pessoas)
            executarSQL(banco(), "INSERT INTO \"pessoas\" (\"id\", \"nome\", \"codigo\", \"status\") VALUES (?, ?, ?, 1)",
                        {id, nome, codigo});
    }
    // Changes the user and then grants only the listed rights. A failed ASSERT leaves this helper
    // but not the calling test, which would go on with fewer rights.
    void entrarComoFuncionario(const QStringList& direitos)
    {
        SessaoGlobal.usuarioId = "func";
        SessaoGlobal.usuarioNome = "FÁBIO";
        for (const QString& d : direitos) ASSERT_TRUE(gravarPermissao("func", d, true));
    }
    int portarias() { return valorSQL(banco(), "SELECT COUNT(*) FROM \"portarias\"").toInt(); }
};
}

// A rental: the person and item checks open their pickers; "Devolvido" needs the return
// date, which a click on its caption fills with now.
TEST_F(LocacoesPortariaJanelas, LocacaoSalvaComChecagens)
{
    TformLocacoesFormulario f;
    f.id = "L1";
    // The first pick answers with an empty text, as a picker closed without a choice, and the
    // second gives p1. The counter shows that the refused save opened the picker by itself.
    int escolhasPessoa = 0;
    f.escolherPessoa = [&](QWidget*) { return ++escolhasPessoa == 1 ? QString() : QStringLiteral("p1"); };
    f.escolherItem = [](QWidget*) { return QStringLiteral("it"); };
    ativarJanela(&f);
    EXPECT_EQ(f.edFuncionario->text(), "DONO");
    EXPECT_EQ(f.edPessoa->text(), "* Nenhum *");
    msgs->esperar(Tipo::Avisar, "Informe a Pessoa.");
    f.btnSalvar->click();
    EXPECT_EQ(escolhasPessoa, 1);
    // This is the second pick, so it returns p1 and the caption becomes ANA.
    f.edPessoa->aoEscolher();
    EXPECT_EQ(f.edPessoa->text(), "ANA");
    // With the person filled, the save stops at the item. The picker it opens answers at once, so
    // the item is already filled after this click, though the save itself was refused.
    msgs->esperar(Tipo::Avisar, "Informe a Item Locado.");
    f.btnSalvar->click();
    EXPECT_EQ(f.edItem->text(), "BETONEIRA");
    botaoDoValor(f.grupoStatus, kLocacaoDevolvida)->click();
    msgs->esperar(Tipo::Avisar, "É necessário informar a data de devolução");
    f.btnSalvar->click();
    // Three saves have been refused so far, and none may leave a partial row.
    EXPECT_TRUE(linhaSQL(banco(), "locacoes", "L1").isEmpty());
    f.lbDataDevolucao->click();
    // F4 must both save and close: there was no row before it, and afterwards the window is hidden
    // and L1 can be read.
    teclaJanela(&f, Qt::Key_F4);
    EXPECT_FALSE(f.isVisible());
    const QVariantMap l = linhaSQL(banco(), "locacoes", "L1");
    EXPECT_EQ(l.value("status").toInt(), kLocacaoDevolvida);
    EXPECT_FALSE(l.value("datadevolucao").isNull());
    EXPECT_EQ(l.value("funcionarioid").toString(), "dono");
    msgs->verificarConsumidas();
}

// "Excluir" on a pending rental cancels it; on the cancelled list it removes it for good.
TEST_F(LocacoesPortariaJanelas, LocacaoExcluirCancelaDepoisRemove)
{
    // Status 0 is a pending rental. The row is written before the window is created, so the
    // opening search already finds it.
    executarSQL(banco(), "INSERT INTO \"locacoes\" (\"id\", \"empresaid\", \"itemid\", \"pessoaid\", \"datalocacao\", "
                         "\"status\") VALUES ('L1', 'E1', 'it', 'p1', ?, 0)",
                {QDateTime::currentDateTime()});
    TformLocacoesPesquisa p;
    ativarJanela(&p);
    ASSERT_EQ(p.modelo()->linhas(), 1);
    EXPECT_EQ(p.modelo()->valor(0, "itemnome").toString(), "BETONEIRA");
    auto* excluir = p.findChild<QPushButton*>("btnExcluir");
    msgs->esperar(Tipo::Confirmar, "Locação");
    excluir->click();
    // The test asks for no new search here: the list has to refresh itself after the cancelling.
    EXPECT_EQ(p.modelo()->linhas(), 0);
    EXPECT_EQ(linhaSQL(banco(), "locacoes", "L1").value("status").toInt(), kLocacaoCancelada);
    // QButtonGroup looks buttons up by id, not by position; id 2 is the one that lists cancelled
    // rentals.
    p.grupoStatus->button(2)->click();
    ASSERT_EQ(p.modelo()->linhas(), 1);
    msgs->esperar(Tipo::Confirmar, "Locação");
    excluir->click();
    // The row is still in the table after the second step. Removal is a status, and the searches
    // hide it.
    EXPECT_EQ(linhaSQL(banco(), "locacoes", "L1").value("status").toInt(), kLocacaoRemovida);
    p.grupoStatus->button(2)->click();
    EXPECT_EQ(p.modelo()->linhas(), 0);
    msgs->verificarConsumidas();
}

// A passage: the checks in their order, each opening its picker; a room and an observation
// are enough; the employee without the right over everybody's passages cannot change the
// employee, and the search shows only his own passages.
TEST_F(LocacoesPortariaJanelas, PassagemEPesquisaDoFuncionario)
{
    entrarComoFuncionario({"Consultar Registros de Acesso", "Cadastrar Registros de Acesso"});
    // Same company and current time, so only the employee sets this passage apart. An empty list
    // therefore shows that the employee filter worked.
    executarSQL(banco(), "INSERT INTO \"portarias\" (\"id\", \"empresaid\", \"tipo\", \"imovelid\", \"funcionarioid\", "
                         "\"data\", \"status\") VALUES ('alheia', 'E1', 0, 'IM', 'dono', ?, 1)",
                {QDateTime::currentDateTime()});
    TformPortariaPesquisa p;
    ativarJanela(&p);
    EXPECT_EQ(p.modelo()->linhas(), 0);
    EXPECT_EQ(p.edFuncionario->text(), "FÁBIO");

    int escolhasImovel = 0;
    // The handler must be registered before F10, because the form is modal and the lines after the
    // key press run only once it is finished.
    quandoAbrirModal<TformPortariaFormulario>([&](TformPortariaFormulario* f) {
        EXPECT_EQ(valorMarcado(f->grupoTipo).toInt(), kPortariaSaida);
        EXPECT_EQ(f->edImovel->text(), "SEDE");
        EXPECT_EQ(f->edFuncionario->text(), "FÁBIO");
        f->escolherImovel = [&](QWidget*) {
            ++escolhasImovel;
            return QString();
        };
        // The empty pick replaces SEDE, which is why the save below finds no property and calls
        // the picker a second time.
        f->edImovel->aoEscolher();
        msgs->esperar(Tipo::Avisar, "Você deve informar um imóvel ou cômodo");
        f->btnSalvar->click();
        EXPECT_EQ(escolhasImovel, 2);
        // The room is written straight into the record. With it the save passes the property check
        // while the property is still empty, and stops at the person.
        f->registro().definir("localid", "L9");
        msgs->esperar(Tipo::Avisar, "Você deve informar a pessoa ou escrever uma observação.");
        f->btnSalvar->click();
        msgs->esperar(Tipo::Avisar, "Consultar Registros de Acesso de Todos Profissionais");
        f->edFuncionario->aoEscolher();
        f->findChild<QPlainTextEdit*>("edObs")->setPlainText("Entrega de gás");
        f->btnSalvar->click();
    });
    teclaJanela(&p, Qt::Key_F10);
    // The table now holds two passages, but the search still shows only the employee's own.
    ASSERT_EQ(p.modelo()->linhas(), 1);
    EXPECT_EQ(p.modelo()->valor(0, "tiponome").toString(), "Saída");
    EXPECT_EQ(p.modelo()->valor(0, "funcionarionome").toString(), "FÁBIO");
    msgs->esperar(Tipo::Avisar, "Consultar Registros de Acesso de Todos Profissionais");
    p.edFuncionario->aoEscolher();
    msgs->verificarConsumidas();
}

// The code reader as a barcode reader types: each code a burst of keys ended by Enter. A known
// code registers an entry and empties the box for the next one; an unknown one says so; the
// label goes back to waiting on the timer.
TEST_F(LocacoesPortariaJanelas, LeitorDigitadoComoTeclado)
{
    TformPortariasCodigo leitor;
    leitor.imovelid = "IM";
    ativarJanela(&leitor);
    EXPECT_EQ(leitor.edImovel->text(), "SEDE");
    EXPECT_EQ(leitor.lbStatus->text(), "Aguardando Leitura");
    // The same code is read twice on purpose. If the box kept its text, the second burst would
    // read 123123 and find nobody.
    for (const char* codigo : {"123", "123"}) {
        digitarTexto(leitor.edCodigo, QString::fromLatin1(codigo));
        teclaEnter(leitor.edCodigo);
        EXPECT_EQ(leitor.lbStatus->text(), "*** ANA REGISTRADO ***");
        EXPECT_TRUE(leitor.edCodigo->text().isEmpty());
    }
    digitarTexto(leitor.edCodigo, "777");
    teclaEnter(leitor.edCodigo);
    EXPECT_EQ(leitor.lbStatus->text(), QStringLiteral("*** CÓDIGO #777 NÃO CADASTRADO ***"));
    // The unknown code added no row, so the count is still the two entries of ANA.
    EXPECT_EQ(portarias(), 2);
    EXPECT_EQ(valorSQL(banco(), "SELECT COUNT(*) FROM \"portarias\" WHERE \"pessoaid\" = 'p1' AND \"tipo\" = 0 AND "
                                "\"imovelid\" = 'IM' AND \"funcionarioid\" = 'dono'")
                  .toInt(),
              2);
    // The interval is checked before the restart, because start(5) replaces the 10000 ms with 5
    // and spares the test the real wait.
    EXPECT_EQ(leitor.Timer1.interval(), 10000);
    leitor.Timer1.start(5);
    QElapsedTimer espera;
    espera.start();
    // The timer fires only while events are processed. The 30 second limit ends the loop if the
    // label never changes, and the check below then fails.
    while (leitor.lbStatus->text() != "Aguardando Leitura" && espera.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(leitor.lbStatus->text(), "Aguardando Leitura");
    EXPECT_TRUE(leitor.lbStatus->styleSheet().contains("red"));
    teclaEvento(&leitor, Qt::Key_Escape);
    EXPECT_FALSE(leitor.isVisible());
}

// Without the right to register passages the reader closes and a reading writes nothing.
TEST_F(LocacoesPortariaJanelas, LeitorExigeCadastrarRegistros)
{
    entrarComoFuncionario({"Consultar Registros de Acesso"});
    TformPortariasCodigo leitor;
    leitor.imovelid = "IM";
    // Queued before the window is activated, since the refusal comes on opening and not on the
    // reading.
    msgs->esperar(Tipo::Avisar, "Cadastrar Registros de Acesso");
    ativarJanela(&leitor);
    digitarTexto(leitor.edCodigo, "123");
    teclaEnter(leitor.edCodigo);
    EXPECT_EQ(portarias(), 0);
    // The closing may still be waiting in the event queue, so events are processed before
    // visibility is checked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(leitor.isVisible());
    msgs->verificarConsumidas();
}
