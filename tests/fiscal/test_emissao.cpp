#include "core/data/funcaoCarimbo.h"
#include "core/data/uBanco.h"
#include "core/settings/funcaoConfigINI.h"
#include "fiscal/documento/emissaoFiscal.h"
#include "fiscal/documento/numeracaoFiscal.h"
#include "fiscal/documento/pendenciasFiscais.h"
#include "fiscal/documento/prerequisitosEmissao.h"
#include "fiscal/emissor/arquivosEmissor.h"
#include "platform/pastaPrograma.h"
#include "schema/funcaoNumeracaoFiscal.h"
#include "support/bancoTeste.h"
#include "support/fixtures.h"
#include "support/peerEmissor.h"
#include "support/tabelasDeTeste.h"
#include "fiscal/cenarioEmissao.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QSqlQuery>

#include <cstdio>

namespace {
using Tipo = MensagensRoteirizadas::Tipo;
using C = FalhaPrerequisito::Correcao;

class Prerequisitos : public BancoModeloFixture
{
protected:
    void SetUp() override
    {
        BancoModeloFixture::SetUp();
        c.db = banco();
        prepararEmissorTeste();
        operacaoNFCeTeste(c);
    }
    void preco(const QString& id, const QString& ncm, const QString& csosn, const QString& cst, const QString& cbenef = {})
    {
        c.preco(id, "", "UN", {{"ncm", ncm}, {"icmsorigem", "0"}, {"icmscsosn", csosn}, {"icmscst", cst}, {"cbenef", cbenef}});
    }
    CenarioFiscal c;
};

TEST_F(Prerequisitos, OperacaoNomeiaCadaLinhaSemRegraPeloCRT)
{
    preco("p500", "19059090", "500", "00");
    c.venda("v1", "op65", {{"total", 20}});
    c.linha("v1", "p500", "REFRIGERANTE", 1, 10, 10);
    c.linha("v1", "p500", "SUCO", 1, 10, 10);
    c.linha("v1", "p500", "INSUMO", 1, 0, 0, 3); // ingredient consumption: never examined
    QString m;
    EXPECT_FALSE(funcaoValidarOperacao(banco(), 1, "v1", "op65", &m));
    EXPECT_EQ(m, "Não existem regras de CFOP com CSOSN: #500 para o item: item p500 dentro do estado (1) na operação escolhida "
                 "com o CRT #1!\r\r"
                 "Não existem regras de CFOP com CSOSN: #500 para o item: item p500 dentro do estado (1) na operação escolhida "
                 "com o CRT #1!\r\r");

    // CRT 3 compares the CST; the rule only has a CSOSN.
    gravarINIString("Emitente", "CRT", "3", QLatin1String(kArquivoEmitente));
    c.venda("v2", "op65", {{"total", 10}});
    c.linha("v2", "preco1", "PAO", 1, 10, 10);
    EXPECT_FALSE(funcaoValidarOperacao(banco(), 0, "v2", "op65", &m));
    EXPECT_TRUE(m.startsWith("Não existem regras de CFOP com CST: #00 para o item: item preco1 fora do estado (0)")) << m.toStdString();

    gravarINIString("Emitente", "CRT", "", QLatin1String(kArquivoEmitente));
    EXPECT_FALSE(funcaoValidarOperacao(banco(), 1, "v2", "op65", &m));
    EXPECT_TRUE(m.startsWith("Cadastro do Emitente ainda não foi configurado!"));
    c.venda("vazia", "op65", {{"total", 0}});
    gravarINIString("Emitente", "CRT", "1", QLatin1String(kArquivoEmitente));
    EXPECT_TRUE(funcaoValidarOperacao(banco(), 1, "vazia", "op65", &m));
}

TEST_F(Prerequisitos, ProdutosNaOrdemDosCamposEBeneficio)
{
    const struct
    {
        const char* preco;
        const char* ncm;
        const char* csosn;
        const char* cst;
        const char* cbenef;
        const char* mensagem; // empty: passes
        C correcao;
    } casos[] = {
        {"semncm", "", "102", "00", "", "Você deve informar o campo NCM no cadastro do produto: ", C::Item},
        {"semcsosn", "19059090", "", "00", "", "Você deve informar o campo ICMS CSOSN no cadastro do produto: ", C::Nenhuma},
        {"semcst", "19059090", "102", "", "", "Você deve informar o campo ICMS CST no cadastro do produto: ", C::Nenhuma},
        {"completo", "19059090", "102", "40", "", "", C::Nenhuma},
    };
    for (const auto& k : casos) {
        preco(k.preco, k.ncm, k.csosn, k.cst, k.cbenef);
        c.venda(QString("v") + k.preco, "op65", {{"total", 10}});
        c.linha(QString("v") + k.preco, k.preco, QString("PRODUTO ") + k.preco, 1, 10, 10);
        const FalhaPrerequisito f = funcaoValidarProdutos(banco(), QString("v") + k.preco);
        EXPECT_EQ(f.mensagem, k.mensagem[0] ? QString(k.mensagem) + "PRODUTO " + k.preco : QString()) << k.preco;
        EXPECT_EQ(f.correcao, k.correcao) << k.preco;
        if (f.correcao == C::Item) EXPECT_EQ(f.id, QString("i") + k.preco);
    }
    // The empty CST was mended for every product at once, stamped for the upload.
    EXPECT_EQ(valorSQL(banco(), "SELECT \"icmscst\" FROM \"itensprecos\" WHERE \"id\" = 'semcst'").toString(), "00");
    EXPECT_EQ(valorSQL(banco(), "SELECT \"sincronizado\" FROM \"itensprecos\" WHERE \"id\" = 'semcst'").toInt(), 0);
    EXPECT_TRUE(funcaoValidarProdutos(banco(), "vsemcst").ok());

    // CST 40 carries a benefit: without its code the item register is offered; CST 00 passes.
    const FalhaPrerequisito b = funcaoValidarBeneficioFiscal(banco(), "vcompleto");
    EXPECT_TRUE(b.mensagem.startsWith("Você informou um CST com benefício fiscal")) << b.mensagem.toStdString();
    EXPECT_EQ(b.correcao, C::Item);
    EXPECT_EQ(b.id, "icompleto");
    EXPECT_TRUE(funcaoValidarBeneficioFiscal(banco(), "vsemcst").ok());

    preco("semncm2", "", "102", "00");
    EXPECT_EQ(validarCadastrosProdutos(banco()), "Produto: item semncm não tem NCM\r\r\rProduto: item semncm2 não tem NCM\r\r\r");
}

TEST_F(Prerequisitos, NFCeNaOrdemDaParteComTetoEmitenteEmissorECSC)
{
    auto venda = [&](const QString& id, double total) {
        c.venda(id, "", {{"total", total}});
        c.linha(id, "preco1", "PAO", 1, total, total);
    };
    venda("teto", 9999.00);
    venda("acima", 9999.01);
    EXPECT_TRUE(verificarPrerequisitosNFCe(banco(), "teto", "op65").ok());
    EXPECT_EQ(linhaSQL(banco(), "comercios", "teto").value("operacaoid").toString(), "op65"); // stored, stamped
    EXPECT_EQ(linhaSQL(banco(), "comercios", "teto").value("sincronizado").toInt(), 0);
    EXPECT_TRUE(verificarPrerequisitosNFCe(banco(), "acima", "op65").mensagem.startsWith("NFC-e com valor total superior"));

    gravarINIValores("NFCe", {{"Token", ""}}, caminhoIniACBrMonitor());
    EXPECT_TRUE(verificarPrerequisitosNFCe(banco(), "teto", "op65").mensagem.startsWith("Para emitir o Cupom Fiscal (NFCe)"));
    QFile::remove(pastasEmissor().emissor + QLatin1String(kExecutavelEmissor));
    EXPECT_EQ(verificarPrerequisitosNFCe(banco(), "teto", "op65").correcao, C::Instalador);
    gravarINIString("Emitente", "CNPJCPF", "", QLatin1String(kArquivoEmitente));
    EXPECT_TRUE(verificarPrerequisitosNFCe(banco(), "teto", "op65").mensagem.startsWith("Antes de Emitir Nota Fiscal"));
    EXPECT_TRUE(verificarPrerequisitosNFCe(banco(), "teto", "semregras").mensagem.startsWith("Problema de Validação:\r\r"));

    atualizarLinha(banco(), "comercios", "teto", {{"tipo", 2}});
    EXPECT_EQ(verificarPrerequisitosNFCe(banco(), "teto", "op65").mensagem, "Não permitido neste tipo de negociação.");
}

TEST_F(Prerequisitos, DestinatarioDaNFePrimeiraFalhaNaOrdem)
{
    QFile::copy(caminhoBinario("municipios.db"), pastaPrograma() + "municipios.db");
    int n = 0;
    auto pessoa = [&](QVariantMap p, QVariantMap e, int statusEndereco = 1) {
        const QString id = QStringLiteral("pessoa%1").arg(++n);
        QVariantMap base{{"id", id}, {"nome", "CLIENTE"}, {"docfin", "12345678909"}, {"fone1", "11999990000"}, {"status", 1},
                         {"indiedest", 9}};
        for (auto it = p.begin(); it != p.end(); ++it) base.insert(it.key(), it.value());
        c.inserir("pessoas", base);
        QVariantMap end{{"id", id + "e"}, {"origemid", id}, {"logradouro", "Rua das Flores"}, {"numero", "10"}, {"bairro", "Centro"},
                        {"municipio", "São Paulo"}, {"uf", "SP"}, {"status", statusEndereco}};
        for (auto it = e.begin(); it != e.end(); ++it) end.insert(it.key(), it.value());
        c.inserir("enderecos", end);
        return funcaoValidarDestinatario(banco(), id);
    };
    const struct
    {
        QVariantMap pessoa, endereco;
        int statusEndereco;
        const char* inicio; // empty: passes
    } casos[] = {
        {{}, {}, 0, "Para emitir NFe é necessário cadastrar o endereço completo"},
        {{{"docfin", " "}}, {}, 1, "Não há CPF ou CNPJ"},
        {{{"fone1", ""}}, {}, 1, "Não há Telefone"},
        {{}, {{"municipio", ""}}, 1, "Não há Município"},
        {{}, {{"uf", ""}}, 1, "Não há UF"},
        {{}, {{"logradouro", "Av"}}, 1, "Não há logradouro"},
        {{}, {{"logradouro", "Rua"}, {"numero", ""}}, 1, "Não há numero"},
        {{}, {{"bairro", "Ce"}}, 1, "Não há Bairro"},
        {{{"indiedest", 1}, {"docid", ""}}, {}, 1, "Você deve informar a IE"},
        {{{"indiedest", 9}, {"docid", ""}}, {}, 1, ""},
        {{}, {{"uf", "XX"}}, 1, "A UF informada"},
        {{}, {{"uf", "RJ"}}, 1, "O município informado"},
        {{}, {{"municipio", "SAO PAULO"}}, 1, ""},
    };
    for (const auto& k : casos) {
        const FalhaPrerequisito f = pessoa(k.pessoa, k.endereco, k.statusEndereco);
        if (k.inicio[0]) EXPECT_TRUE(f.mensagem.startsWith(QString::fromUtf8(k.inicio))) << n << ": " << f.mensagem.toStdString();
        EXPECT_EQ(f.ok(), k.inicio[0] == 0) << n;
        if (!f.ok() && k.statusEndereco == 1) EXPECT_EQ(f.correcao, C::Pessoa) << n;
    }
}

// The emission to its end against the stand-in, without a window.
class Emissao : public BancoModeloFixture
{
protected:
    void SetUp() override
    {
        BancoModeloFixture::SetUp();
        c.db = banco();
        prepararEmissorTeste();
        operacaoNFCeTeste(c);
        QString erro;
        ASSERT_TRUE(peer.iniciar(pastasEmissor().emissor, &erro)) << erro.toStdString();
    }
    void TearDown() override
    {
        peer.parar();
        BancoModeloFixture::TearDown();
    }
    static OpcoesEmissaoFiscal opcoes()
    {
        OpcoesEmissaoFiscal o;
        o.iniciarEmissor = [] {};
        o.atrasosEnvio = {100, 100, 100, 100, 100};
        return o;
    }
    CenarioFiscal c;
    PeerEmissor peer;
};

TEST_F(Emissao, AutorizadaGravaAVendaELimpaAPendenciaRecusadaAMantem)
{
    vendaNFCeTeste(c, "v1", 2);
    ASSERT_TRUE(marcarNotaPendente(banco(), "v1", 65));
    QString log;
    ASSERT_TRUE(emitirNotaFiscalSemJanela("v1", 65, opcoes(), &log)) << log.toStdString();
    const QVariantMap v = linhaSQL(banco(), "comercios", "v1");
    EXPECT_EQ(v.value("status").toInt(), 1);
    EXPECT_EQ(v.value("chavenfe").toString().size(), 44);
    EXPECT_EQ(v.value("numeronfe").toInt(), 42);
    EXPECT_EQ(modeloNotaPendente(banco(), "v1"), 0);
    ASSERT_TRUE(peer.esperarComandos(4));
    QStringList nomes;
    for (const QJsonObject& o : peer.comandos()) nomes << o.value("comando").toString();
    EXPECT_EQ(nomes, QStringList({"NFe.CriarNFe", "NFE.ENVIARNFE", "NFE.ImprimirDanfe", "NFe.ImprimirDANFEPDF"}));

    // Refused: told, the sale untouched and still pending with the reason.
    vendaNFCeTeste(c, "v2");
    ASSERT_TRUE(marcarNotaPendente(banco(), "v2", 65));
    peer.roteiro(QJsonArray{QJsonObject{{"comando", "NFE.ENVIARNFE"}, {"cStat", "301"}, {"xMotivo", "Uso Denegado"}}});
    msgs->esperar(Tipo::Informar, "301 - Uso Denegado");
    EXPECT_FALSE(emitirNotaFiscalSemJanela("v2", 65, opcoes(), &log));
    EXPECT_TRUE(linhaSQL(banco(), "comercios", "v2").value("chavenfe").toString().isEmpty());
    EXPECT_EQ(modeloNotaPendente(banco(), "v2"), 65);
    const auto pendentes = vendasComNotaPendente(banco(), QString());
    ASSERT_EQ(pendentes.size(), 1);
    EXPECT_EQ(pendentes[0].motivo, "301 - Uso Denegado");

    // Issued again: the same number is tried, and now authorised.
    ASSERT_TRUE(emitirNotaFiscalSemJanela("v2", 65, opcoes(), &log)) << log.toStdString();
    EXPECT_EQ(linhaSQL(banco(), "comercios", "v2").value("numeronfe").toInt(), 43);
    EXPECT_TRUE(vendasComNotaPendente(banco(), QString()).isEmpty());
}

// One emission run by a child process that the test kills at a random point.
TEST(EmissaoInterrompida, Filho)
{
    const QString arquivo = qEnvironmentVariable("QV_EMISSAO_BANCO");
    if (arquivo.isEmpty()) GTEST_SKIP() << "run by MortaEmPontosAleatoriosNadaSePerde";
    definirPastaPrograma(qEnvironmentVariable("QV_EMISSAO_PASTA"));
    MensagensRoteirizadas msgs;
    formBanco().configurar(parametrosServidorTeste(arquivo));
    QString erro;
    ASSERT_TRUE(formBanco().conectar(&erro)) << erro.toStdString();
    std::fprintf(stdout, "INICIO\n");
    std::fflush(stdout);
    OpcoesEmissaoFiscal o;
    o.iniciarEmissor = [] {};
    emitirNotaFiscalSemJanela(qEnvironmentVariable("QV_EMISSAO_VENDA"), 65, o);
    std::fprintf(stdout, "FIM\n");
    std::fflush(stdout);
}

class EmissaoInterrompidaServidor : public BancoServidorFixture
{
};

TEST_F(EmissaoInterrompidaServidor, MortaEmPontosAleatoriosNadaSePerde)
{
    criarTabelasTeste(banco(), {"comercios", "comerciositens", "itens", "itensprecos", "fiscaloperacoes", "fiscalregrascfops",
                                "lancamentos", "pessoas", "enderecos", "fiscalicms"});
    verificarNumeracaoFiscal(banco());
    CenarioFiscal c;
    c.db = banco();
    prepararEmissorTeste();
    operacaoNFCeTeste(c);
    PeerEmissor peer;
    QString erro;
    ASSERT_TRUE(peer.iniciar(pastasEmissor().emissor, &erro)) << erro.toStdString();
    const int vezes = 20;
    QRandomGenerator sorte(20261217);
    int mortas = 0, assentadas = 0, gravadas = 0;
    for (int i = 0; i < vezes; ++i) {
        const QString id = QStringLiteral("venda%1").arg(i, 2, 10, QChar('0'));
        vendaNFCeTeste(c, id);
        ASSERT_TRUE(marcarNotaPendente(banco(), id, 65));
        // The tax authority takes its time, so that kill points fall between the command and
        // the stored answer too.
        peer.roteiro(QJsonArray{QJsonObject{{"comando", "NFE.ENVIARNFE"}, {"atrasoMs", 250}}});
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QV_EMISSAO_BANCO", arquivoBanco);
        env.insert("QV_EMISSAO_PASTA", pastaPrograma());
        env.insert("QV_EMISSAO_VENDA", id);
        p.setProcessEnvironment(env);
        p.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=EmissaoInterrompida.Filho"});
        ASSERT_TRUE(p.waitForStarted());
        // Started: the emission runs from here; it is killed somewhere along its way.
        QByteArray saida;
        while (!saida.contains("INICIO") && p.state() == QProcess::Running) {
            p.waitForReadyRead(1000);
            saida += p.readAllStandardOutput();
        }
        ASSERT_TRUE(saida.contains("INICIO")) << saida.toStdString();
        QThread::msleep(sorte.bounded(0, 450));
        if (p.state() == QProcess::Running) {
            p.kill();
            ++mortas;
        }
        p.waitForFinished(30000);
        // Whatever the emitter had taken it finishes, as the real one does.
        QElapsedTimer t;
        t.start();
        while (!procurarArquivo(pastasEmissor().emissor, "ENT.TXT").isEmpty() && t.elapsed() < 10000) QThread::msleep(10);

        // The next start: the emitter's files settle the attempt, or it stays for the sale's next try.
        const bool jaGravada = !linhaSQL(banco(), "comercios", id).value("chavenfe").toString().isEmpty();
        if (jaGravada) ++gravadas;
        concluirPendenciasFiscaisAoIniciar();
        if (!jaGravada && !linhaSQL(banco(), "comercios", id).value("chavenfe").toString().isEmpty()) ++assentadas;
        if (linhaSQL(banco(), "comercios", id).value("chavenfe").toString().isEmpty()) {
            OpcoesEmissaoFiscal o;
            o.iniciarEmissor = [] {};
            QString log;
            ASSERT_TRUE(emitirNotaFiscalSemJanela(id, 65, o, &log)) << id.toStdString() << "\n" << log.toStdString();
        }
    }
    std::fprintf(stderr,
                 "%d de %d emissões mortas; %d já gravadas pelo filho, %d autorizadas achadas pela verificação do início, "
                 "%d emitidas de novo\n",
                 mortas, vezes, gravadas, assentadas, vezes - gravadas - assentadas);
    QSqlQuery q(banco());
    ASSERT_TRUE(q.exec("SELECT \"numeronfe\", \"chavenfe\", \"status\" FROM \"comercios\""));
    QSet<int> numeros;
    QSet<QString> chaves;
    while (q.next()) {
        EXPECT_EQ(q.value(2).toInt(), 1);
        numeros.insert(q.value(0).toInt());
        chaves.insert(q.value(1).toString());
    }
    EXPECT_EQ(numeros.size(), vezes);
    EXPECT_EQ(chaves.size(), vezes);
    for (int n = 42; n < 42 + vezes; ++n) EXPECT_TRUE(numeros.contains(n)) << n;
    EXPECT_EQ(valorSQL(banco(), "SELECT COUNT(*) FROM \"fiscaltentativas\" WHERE \"situacao\" <> 1").toInt(), 0);
    EXPECT_EQ(valorSQL(banco(), "SELECT COUNT(*) FROM \"fiscalpendencias\"").toInt(), 0);
    peer.parar();
}
}
