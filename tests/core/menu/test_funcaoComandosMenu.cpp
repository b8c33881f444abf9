/*
 * Follows commands of the menu from the click to their effect: the point-of-sale mode, the
 * order-tab server, the web addresses, the clean-ups of the local database and the offline copy.
 * What a user would answer is supplied beforehand, either through msgs, which holds the expected
 * messages and replies, or through functions passed in or set in ganchosInicial(). An expectation
 * therefore has to be registered before the click that triggers it. Results are read from outside
 * the command, as rows left in the tables or files on disk. Hooks, the current folder and the
 * server's folder are shared by the whole process, so the tests put them back.
 */
#include "core/menu/funcaoComandosMenu.h"

#include "core/data/funcaoCarimbo.h"
#include "core/ganchos.h"
#include "core/startup/ganchosInicio.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/settings/funcaoConfigINI.h"
#include "platform/processos/instancia.h"
#include "platform/pastaPrograma.h"
#include "platform/sistema.h"
#include "support/esperarAte.h"
#include "support/fixtures.h"
#include "support/tabelasDeTeste.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QSqlQuery>

#include <atomic>
#include <thread>

using Tipo = MensagensRoteirizadas::Tipo;

namespace {
const QString kAdmin = QStringLiteral("0123456789abcdef0123456789abcdef");
const QString kJoao = QStringLiteral("a1b2c3d4e5f60718293a4b5c6d7e8f90");

// The ids left in a table, sorted, so that one comparison shows both what was deleted and what was
// wrongly kept.
QStringList ids(const QSqlDatabase& db, const QString& tabela)
{
    QStringList r;
    QSqlQuery q(db);
    q.exec("SELECT \"id\" FROM \"" + tabela + "\" ORDER BY \"id\"");
    while (q.next()) r << q.value(0).toString();
    return r;
}
}

TEST(ComandosProprios, BancoDestePCNomesEListaDoPDV)
{
    // An empty host, the loopback names of both IP versions and the machine's own name are this
    // PC. The last two are reserved for examples and cannot belong to it.
    const struct { QString host; bool local; } hosts[] = {
        {"", true}, {"127.0.0.1", true}, {"localhost", true}, {"::1", true}, {obterNomeHost(), true},
        {"192.0.2.10", false}, {"servidor-da-loja.invalid", false}};
    for (const auto& h : hosts) {
        ParametrosBanco p;
        p.host = h.host;
        EXPECT_EQ(bancoServidoPorEstePC(p), h.local) << h.host.toStdString();
    }

    EXPECT_EQ(nomePadraoCopiaOffline(QDate(2025, 3, 5)), "quorvel_backup_2025_03_05");

    // Case and spaces around an entry are ignored, but the whole address must match: one that is
    // merely the start of a listed address is refused. An empty account is refused too, even
    // though ",," contains empty entries.
    const struct { const char* email; const char* lista; bool permitida; } pdv[] = {
        {"caixa@loja.com", "caixa@loja.com", true},
        {"Caixa@Loja.com", " outro@loja.com , caixa@loja.com ", true},
        {"caixa@loja.com", "", false},
        {"", ",,", false},
        {"caixa@loja.co", "caixa@loja.com", false},
        {"caixa@loja.com", "caixa@loja.com.br;gerente@loja.com", false},
    };
    for (const auto& c : pdv) EXPECT_EQ(contaPermitidaModoPDV(c.email, c.lista), c.permitida) << c.email << " / " << c.lista;
}

class ComandosPropriosPasta : public PastaTesteFixture
{
protected:
    void TearDown() override
    {
        // The hooks set by a test hold references to its local variables, which no longer exist by
        // now; left in place, the next test to reach them would use dead memory.
        limparGanchos();
        PastaTesteFixture::TearDown();
    }
};

TEST_F(ComandosPropriosPasta, ModoPDVSoParaContasDaLista)
{
    int aberturas = 0;
    auto abrir = [&] { ++aberturas; };
    SessaoGlobal.firebaseEmail = "caixa@loja.com";
    EXPECT_FALSE(ModoPDVClick(abrir)); // no list: nobody
    // The listed account is in other letter case than the one logged in and must still be
    // accepted.
    gravarINIString("Quorvel", "contasModoPDV", "gerente@loja.com, CAIXA@loja.com", "config-local.ini");
    EXPECT_TRUE(ModoPDVClick(abrir));
    SessaoGlobal.firebaseEmail = "outro@loja.com";
    EXPECT_FALSE(ModoPDVClick(abrir));
    // Of the three attempts just the permitted one called abrir, so a refusal opens nothing.
    EXPECT_EQ(aberturas, 1);
}

// The order-tab server is looked for beside the programs, not in whatever folder is current;
// with no company selected the company picker comes first.
TEST_F(ComandosPropriosPasta, ServidorDeComandasNaPastaDoPrograma)
{
    EXPECT_EQ(caminhoServidorComandas(), pastaExecutaveis() + "zambrel");
    // The real server is installed beside the test programs: the command looks in a folder of
    // the test's own instead, empty at first.
    ASSERT_TRUE(QDir(pasta()).mkpath("programas"));
    definirPastaServidorComandas(caminho("programas"));
    // Makes sure that the first calls really have nothing to find there.
    ASSERT_FALSE(QFile::exists(caminhoServidorComandas()));

    const QString atual = QDir::currentPath();
    QFile falso(caminho("zambrel"));
    ASSERT_TRUE(falso.open(QIODevice::WriteOnly));
    // The script writes its arguments to a file beside itself, so that file shows both that it ran
    // and how it was called.
    falso.write("#!/bin/sh\necho \"$@\" > \"$0.rodou\"\n");
    falso.close();
    falso.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Puts the decoy in the current folder, where a search by bare name would find it.
    QDir::setCurrent(pasta());

    int picker = 0;
    // An empty return stands for a picker closed without a choice, and the command must stop
    // there.
    ganchosInicial().exigirEmpresa = [&] {
        ++picker;
        return QString();
    };
    msgs->esperar(Tipo::Informar, "Informe uma empresa...");
    EXPECT_EQ(MenuVendasSmartphoneTabletClick(), ResultadoServidorComandas::SemEmpresa);
    EXPECT_EQ(picker, 1);

    // This time the choice is also saved, as a real picker would do, so the next click finds a
    // company and does not ask.
    ganchosInicial().exigirEmpresa = [&] {
        gravarINIString("Quorvel", "empresaselecionadaid", "emp1", "config-local.ini");
        return QStringLiteral("emp1");
    };
    msgs->esperar(Tipo::Informar, "Informe uma empresa...");
    // The company is now settled, and the command gets as far as looking for the program, which is
    // missing from its folder.
    EXPECT_EQ(MenuVendasSmartphoneTabletClick(), ResultadoServidorComandas::NaoEncontrado);
    EXPECT_EQ(MenuVendasSmartphoneTabletClick(), ResultadoServidorComandas::NaoEncontrado); // no question now
    // The current folder belongs to the whole process, so it is restored before anything else can
    // fail.
    QDir::setCurrent(atual);
    // The decoy never ran, although it was executable and in the current folder during all three
    // clicks.
    EXPECT_FALSE(QFile::exists(caminho("zambrel.rodou")));

    // Installed in the programs' folder, it is started from there.
    falso.rename(caminhoServidorComandas());
    // The rename kept the contents and the permission to execute, so the script now stands exactly
    // where the command looks.
    EXPECT_EQ(MenuVendasSmartphoneTabletClick(), ResultadoServidorComandas::Iniciado);
    const QString rodou = caminhoServidorComandas() + ".rodou";
    // The program runs on its own after the click returns, so its file is awaited for up to 600 ×
    // 50 ms, or 30 seconds.
    for (int i = 0; i < 600 && !QFile::exists(rodou); ++i) QThread::msleep(50);
    ASSERT_TRUE(QFile::exists(rodou));
    // Started with its window shown: the address and QR code are what the user asked for.
    QFile saida(rodou);
    // The shell creates the file before echo writes to it, so its existence alone does not mean
    // that the arguments are there yet.
    for (int i = 0; i < 600 && saida.size() == 0; ++i) QThread::msleep(50);
    ASSERT_TRUE(saida.open(QIODevice::ReadOnly));
    EXPECT_EQ(saida.readAll().trimmed(), "--mostrar");
    saida.close();
    // Removed so that, further down, its absence proves that no second copy was started.
    QFile::remove(rodou);

    // A server already running from that folder only brings its window forward.
    QLocalServer janela;
    // The channel's name is derived from the instance and its folder, so it must be built from the
    // same folder the command was given.
    const QString canal = canalJanelaInstancia(TravaInstancia(QString::fromLatin1(kInstanciaZambrel), caminho("programas")));
    // Clears a socket left by a run that ended badly, which would make listen() fail.
    QLocalServer::removeServer(canal);
    ASSERT_TRUE(janela.listen(canal));
    QByteArray pedido;
    QObject::connect(&janela, &QLocalServer::newConnection, [&] {
        QLocalSocket* s = janela.nextPendingConnection();
        QObject::connect(s, &QLocalSocket::readyRead, [&pedido, s] { pedido += s->readAll(); });
    });
    // Written by the other thread and polled by this one, hence atomic. r needs no such care,
    // being read after the join.
    std::atomic<bool> feito{false};
    ResultadoServidorComandas r{};
    // The click blocks until the request is taken, and the local server answers through this
    // thread's event loop; called from here, it would wait for itself.
    std::thread t([&] {
        r = MenuVendasSmartphoneTabletClick();
        feito = true;
    });
    // The command waits for the server to take the request; this thread is that server.
    esperarAte([&] { return feito && !pedido.isEmpty(); });
    t.join();
    EXPECT_EQ(r, ResultadoServidorComandas::Mostrado);
    EXPECT_EQ(pedido, "mostrar");
    EXPECT_FALSE(QFile::exists(rodou));
    // An empty folder brings back the default location for the tests that follow.
    definirPastaServidorComandas({});
}

TEST_F(ComandosPropriosPasta, EnderecosDasPaginas)
{
    // The base ends in a slash, and the addresses below must not come out with two.
    SessaoGlobal.siteURL = "https://www.quorvel.com.br/";
    EXPECT_EQ(urlVerificarAtualizacoes("1.2.3.4"),
              "https://www.quorvel.com.br/download/atualizar?va=1.2.3.4&os=linux&dtb=" + dataBuild);
    EXPECT_EQ(urlSuporteRemoto(), "https://www.quorvel.com.br/download/suporteremoto");
    EXPECT_EQ(urlVideosAjuda(), "https://www.quorvel.com.br/videos");
    // The first call stored the address it built in the session; a value already there is returned
    // as it is, which is how a reseller's own address gets through.
    EXPECT_EQ(SessaoGlobal.sistemaVideosAjuda, "https://www.quorvel.com.br/videos");
    SessaoGlobal.sistemaVideosAjuda = "https://videos.revenda.com.br/lista";
    EXPECT_EQ(urlVideosAjuda(), "https://videos.revenda.com.br/lista");

    // A reseller's own site replaces the download page, as typed; without a reseller it does not.
    SessaoGlobal.sistemaSite = "www.revenda.com.br";
    // A different site is not enough on its own: the download page changes once revendaUid is set
    // as well.
    EXPECT_TRUE(urlVerificarAtualizacoes("1.2.3.4").startsWith("https://www.quorvel.com.br/download/"));
    SessaoGlobal.revendaUid = "rev1";
    EXPECT_EQ(urlVerificarAtualizacoes("1.2.3.4"), "www.revenda.com.br");
    // Unlike the update address, this one gets the scheme and the final slash added to what was
    // typed.
    EXPECT_EQ(urlSiteSistema(), "https://www.revenda.com.br/");
}

class LimpezasLocais : public BancoEmbutidoFixture
{
protected:
    void SetUp() override
    {
        BancoEmbutidoFixture::SetUp();
        criarTabelasTeste(banco(), {"permissoes", "comercios", "comerciositens", "estoques", "lancamentos"});
        // Equal ids make the current user the administrator, so the tests need to write no rights;
        // the menu test changes usuarioId to lose them.
        SessaoGlobal.firebaseLocalUID = kAdmin;
        SessaoGlobal.usuarioId = kAdmin;
        SessaoGlobal.empresaId = "emp1";
    }
    // Inserts without the stamp, which would set sincronizado to 0 and make every row look unsent.
    // A null value can be passed too.
    void linha(const QString& tabela, QVariantMap campos, QVariant sincronizado = 1)
    {
        campos.insert("sincronizado", sincronizado);
        QString erro;
        ASSERT_TRUE(inserirLinhaSemCarimbo(banco(), tabela, campos, &erro)) << erro.toStdString();
    }
    // The date goes in the form this database expects. Noon is the default hour, and the case on
    // the limit passes 0 to fall exactly on midnight.
    QVariant quando(int a, int m, int d, int h = 12) { return valorDataHora(banco(), QDateTime(QDate(a, m, d), QTime(h, 0))); }

    // Five documents cover each status, sent, plus a final one not yet sent, each with one sent
    // item. "d-final" also gets an unsent item and one with a null mark, and "orfao-i1" points to
    // a document that does not exist.
    void documentos()
    {
        // id: status, in sync
        const struct { const char* id; int status; QVariant sinc; } docs[] = {
            {"d-aberto", 0, 1}, {"d-online", 10, 1}, {"d-final", 1, 1}, {"d-cancel", -1, 1}, {"d-nao-enviado", 1, 0}};
        for (const auto& d : docs) {
            linha("comercios", {{"id", d.id}, {"status", d.status}}, d.sinc);
            linha("comerciositens", {{"id", QString(d.id) + "-i1"}, {"comercioid", d.id}});
        }
        linha("comerciositens", {{"id", "d-final-i2"}, {"comercioid", "d-final"}}, 0);
        linha("comerciositens", {{"id", "d-final-i3"}, {"comercioid", "d-final"}}, QVariant());
        linha("comerciositens", {{"id", "orfao-i1"}, {"comercioid", "sumiu"}});
        const struct { const char* id; int status; QVariant sinc; } movs[] = {
            {"e-valido", 1, 1}, {"e-cancelado", -1, 1}, {"e-nao-enviado", 1, 0}, {"e-aberto", 0, 1}};
        for (const auto& e : movs) linha("estoques", {{"id", e.id}, {"status", e.status}}, e.sinc);
    }
};

TEST_F(LimpezasLocais, NegociacoesEEstoquesGuardamAbertosEPedidosOnline)
{
    documentos();
    QList<PassoLimpeza> passos;
    QString erro;
    ASSERT_TRUE(executarLimpezaLocal(LimpezaLocal::Negociacoes, QDate(2025, 3, 15), &passos, &erro)) << erro.toStdString();
    ASSERT_EQ(passos.size(), 3);
    // Items go first: d-final-i1 and d-cancel-i1. An item whose document is missing is kept, as
    // "orfao-i1" shows, so deleting the documents first would leave these two behind.
    EXPECT_EQ(passos[0].removidos, 2);
    // "d-final" and "d-cancel". Status 0 and 10 stay, and so does the final document that was not
    // sent.
    EXPECT_EQ(passos[1].removidos, 2);
    EXPECT_EQ(passos[2].removidos, 2);
    EXPECT_EQ(passos[1].texto, " registros de negociações do banco de dados local.");
    // "d-final" is gone although two of its items remain: each row is judged by its own mark, and
    // 0 or null means not sent.
    EXPECT_EQ(ids(banco(), "comercios"), (QStringList{"d-aberto", "d-nao-enviado", "d-online"}));
    EXPECT_EQ(ids(banco(), "comerciositens"),
              (QStringList{"d-aberto-i1", "d-final-i2", "d-final-i3", "d-nao-enviado-i1", "d-online-i1", "orfao-i1"}));
    EXPECT_EQ(ids(banco(), "estoques"), (QStringList{"e-aberto", "e-nao-enviado"}));

    // Run again: nothing more.
    ASSERT_TRUE(executarLimpezaLocal(LimpezaLocal::Negociacoes, QDate(2025, 3, 15), &passos));
    for (const PassoLimpeza& p : passos) EXPECT_EQ(p.removidos, 0);

    linha("estoques", {{"id", "e-outro"}, {"status", 1}});
    // The stock clean-up on its own takes a single step and finds just the row added above.
    ASSERT_TRUE(executarLimpezaLocal(LimpezaLocal::Estoques, QDate(2025, 3, 15), &passos));
    ASSERT_EQ(passos.size(), 1);
    EXPECT_EQ(passos[0].removidos, 1);
}

// A row goes when it is sent, older than the limit and tied to no account that still matters. One
// day on the limit decides: an entry of 15/02 at 00:00 stays, one of 10/01 goes.
TEST_F(LimpezasLocais, FinanceiroGuardaContasAbertasEQuitacoes)
{
    // Today 15/03/2025: the limit is 15/02/2025 00:00.
    const struct { const char* id; int operacao; int status; QVariant emissao; QVariant sinc; const char* quitacao; } l[] = {
        {"credito-antigo", 1, 1, quando(2025, 1, 10), 1, nullptr},
        {"credito-no-limite", 1, 1, quando(2025, 2, 15, 0), 1, nullptr},
        {"credito-recente", 1, 1, quando(2025, 2, 20), 1, nullptr},
        {"credito-nao-enviado", 1, 1, quando(2025, 1, 10), 0, nullptr},
        {"receber-aberta", 2, 0, quando(2024, 11, 1), 1, nullptr},
        {"pagar-aberta", -2, 0, quando(2024, 11, 1), 1, nullptr},
        {"receber-quitada", 2, 1, quando(2024, 10, 1), 1, nullptr},
        {"quitacao-1", 1, 1, quando(2024, 10, 5), 1, "receber-quitada"},
        {"quitacao-aberta", 1, 1, quando(2024, 11, 5), 1, "receber-aberta"},
        {"credito-fiado", 1, 1, quando(2024, 11, 5), 1, "credito-fiados"},
        {"pagar-cancelada", -2, -1, quando(2024, 11, 1), 1, nullptr},
    };
    for (const auto& e : l) {
        QVariantMap c{{"id", e.id}, {"operacao", e.operacao}, {"status", e.status}, {"emissao", e.emissao}};
        // Rows without a settlement leave quitacaoid null instead of storing an empty text.
        if (e.quitacao) c.insert("quitacaoid", e.quitacao);
        linha("lancamentos", c, e.sinc);
    }
    QList<PassoLimpeza> passos;
    QString erro;
    ASSERT_TRUE(executarLimpezaLocal(LimpezaLocal::Financeiro, QDate(2025, 3, 15), &passos, &erro)) << erro.toStdString();
    ASSERT_EQ(passos.size(), 1);
    // These are "credito-antigo", "pagar-cancelada" and "credito-fiado", whose quitacaoid names no
    // existing row. "quitacao-1" is as old but stays, because the account it settles is there.
    EXPECT_EQ(passos[0].removidos, 3);
    EXPECT_EQ(passos[0].texto, " lançamentos do banco de dados local.");
    EXPECT_EQ(ids(banco(), "lancamentos"),
              (QStringList{"credito-nao-enviado", "credito-no-limite", "credito-recente", "pagar-aberta", "quitacao-1",
                           "quitacao-aberta", "receber-aberta", "receber-quitada"}));
}

// From the menu: the right, the question ("Não" deletes nothing), then one message per
// statement; a client PC is refused before anything runs.
TEST_F(LimpezasLocais, PeloMenuEComoClienteRecusada)
{
    documentos();
    SessaoGlobal.usuarioId = kJoao;
    // Without the right, the warning replaces the question, and the five documents are still there
    // afterwards.
    msgs->esperar(Tipo::Avisar, "Você não tem permissão para \"Otimização\"");
    MenuLimparHistoricoNegociacoesClick();
    EXPECT_EQ(ids(banco(), "comercios").size(), 5);

    SessaoGlobal.usuarioId = kAdmin;
    // The last argument is the reply given to the question, here a refusal.
    msgs->esperar(Tipo::Confirmar, "Remover Histórico de Negociações", false);
    MenuLimparHistoricoNegociacoesClick();
    EXPECT_EQ(ids(banco(), "comercios").size(), 5);

    // After the confirmation the messages must come in the order of the steps: items, documents,
    // stock.
    msgs->esperar(Tipo::Confirmar, "Isso vai remover todas as vendas", true)
        .esperar(Tipo::Informar, "Foram removidos 2 registros de itens negociados do banco de dados local.")
        .esperar(Tipo::Informar, "Foram removidos 2 registros de negociações do banco de dados local.")
        .esperar(Tipo::Informar, "Foram removidos 2 registros de movimentações de estoque do banco de dados local.");
    MenuLimparHistoricoNegociacoesClick();
    // Fails if an expected message never appeared, which the row counts alone would not reveal.
    msgs->verificarConsumidas();
    EXPECT_EQ(ids(banco(), "comercios").size(), 3);

    // The same database reached as another PC's server: refused, for every clean-up.
    linha("estoques", {{"id", "e-outro"}, {"status", 1}});
    // The host alone changes, so the refusal depends on where the server is and not on the
    // database being different.
    ParametrosBanco cliente = formBanco().parametros();
    cliente.host = "192.0.2.10";
    formBanco().configurar(cliente);
    for (LimpezaLocal limpeza : {LimpezaLocal::Negociacoes, LimpezaLocal::Estoques, LimpezaLocal::Financeiro}) {
        QList<PassoLimpeza> passos;
        QString erro;
        EXPECT_FALSE(executarLimpezaLocal(limpeza, QDate(2025, 3, 15), &passos, &erro));
        EXPECT_TRUE(erro.contains("outro computador"));
        // No step was recorded, so the check came before the first statement and not halfway
        // through.
        EXPECT_TRUE(passos.isEmpty());
    }
    for (int i = 0; i < 3; ++i) msgs->esperar(Tipo::Avisar, "Este computador usa o banco de dados de outro computador");
    MenuLimparHistoricoNegociacoesClick();
    LimparHistoricoEstoquesNestaMaquinaClick();
    LimparLancamentosFinanceirosNestaMaquinaClick();
    msgs->verificarConsumidas();

    // Goes back to the local database to look at the rows, since the other address cannot be
    // reached.
    cliente.host.clear();
    formBanco().configurar(cliente);
    // "e-outro" is sent and final, so a clean-up that had run would have deleted it.
    EXPECT_EQ(ids(banco(), "estoques"), (QStringList{"e-aberto", "e-nao-enviado", "e-outro"}));
}

// The offline copy is a backup of the tool that restores; it never overwrites, and a failed
// one leaves no file behind.
class CopiaOffline : public BancoServidorFixture {};

TEST_F(CopiaOffline, BackupQueRestauraSemSobrescrever)
{
    QSqlQuery q(banco());
    ASSERT_TRUE(q.exec("CREATE TABLE \"t\" (\"id\" varchar(32) NOT NULL PRIMARY KEY, \"nome\" varchar(50))"));
    ASSERT_TRUE(q.exec("INSERT INTO \"t\" VALUES ('1', 'Pão de Queijo')"));
    const ParametrosBanco p = formBanco().parametros();
    const QString destino = caminho("quorvel_backup_2025_03_05.backup");
    QString erro;
    ASSERT_TRUE(copiarBancoOffline(p, destino, &erro)) << erro.toStdString();

    // Keeps the bytes of the first copy, to show that the refused second one did not touch the
    // file.
    const QByteArray conteudo = [&] {
        QFile f(destino);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    EXPECT_FALSE(copiarBancoOffline(p, destino, &erro));
    QFile f(destino);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), conteudo);

    QProcess restaura;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // gbak reads the user and the password from these variables, which keeps the password off the
    // command line.
    env.insert("ISC_USER", "SYSDBA");
    env.insert("ISC_PASSWORD", p.senha);
    restaura.setProcessEnvironment(env);
    const QString restaurado = caminho("restaurado.fdb");
    // With -c gbak creates a new database from the backup, here through the server, as
    // host/port:file.
    restaura.start("gbak", {"-c", destino, p.host + "/" + QString::number(p.porta) + ":" + restaurado});
    ASSERT_TRUE(restaura.waitForFinished(60000));
    ASSERT_EQ(restaura.exitCode(), 0) << restaura.readAllStandardError().toStdString();
    ParametrosBanco r = p;
    r.arquivo = restaurado;
    // The data module is pointed at the restored file: reading the accented text there shows that
    // the backup is complete and usable.
    formBanco().configurar(r);
    QSqlQuery q2(formBanco().Banco());
    ASSERT_TRUE(q2.exec("SELECT \"nome\" FROM \"t\""));
    ASSERT_TRUE(q2.next());
    EXPECT_EQ(q2.value(0).toString(), "Pão de Queijo");

    // The source does not exist, so the copy fails partway, and the file it was to write must not
    // remain.
    ParametrosBanco ruim = p;
    ruim.arquivo = caminho("nao-existe.fdb");
    EXPECT_FALSE(copiarBancoOffline(ruim, caminho("falhou.backup"), &erro));
    EXPECT_FALSE(erro.isEmpty());
    EXPECT_FALSE(QFile::exists(caminho("falhou.backup")));
}

TEST_F(CopiaOffline, PeloMenu)
{
    SessaoGlobal.firebaseLocalUID = kAdmin;
    SessaoGlobal.usuarioId = kAdmin;
    criarTabelasTeste(banco(), {"permissoes"});
    const QString destino = caminho("copia.backup");
    QString nomeSugerido;
    // Stands in for the save dialog: it records the name suggested and returns the same path both
    // times.
    auto dialogo = [&](const QString& nome, const QString& filtro) {
        nomeSugerido = nome;
        EXPECT_TRUE(filtro.endsWith("(*.backup)"));
        return destino;
    };
    // Each click first shows the notice; the first then reports success, and the second fails
    // because the file is already there.
    msgs->esperar(Tipo::Informar, "Esta copia serve apenas como segurança adicional.")
        .esperar(Tipo::Informar, "Copia de Segurança Adicional Realizada Com Sucesso!")
        .esperar(Tipo::Informar, "Esta copia serve apenas como segurança adicional.")
        .esperar(Tipo::Avisar, "Houve um falha ao copiar arquivo, tente novamente...");
    MenuExportarCopiaOfflineClick(dialogo);
    EXPECT_TRUE(QFile::exists(destino));
    MenuExportarCopiaOfflineClick(dialogo); // the file exists now
    EXPECT_EQ(nomeSugerido, nomePadraoCopiaOffline(QDate::currentDate()));
}
