#include "core/data/funcaoCarimbo.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/data/conexao/uBanco.h"
#include "core/data/conexao/relogioServidor.h"
#include "core/settings/funcaoConfigINI.h"
#include "fiscal/documento/emissaoFiscal.h"
#include "fiscal/documento/numeracaoFiscal.h"
#include "fiscal/documento/pendenciasFiscais.h"
#include "fiscal/documento/prerequisitosEmissao.h"
#include "fiscal/documento/documentoFiscal.h"
#include "sales/balcao/funcaoPDV.h"
#include "sales/documento/funcaoComercioStatus.h"
#include "sales/documento/pagamento/funcaoComercioPagamentos.h"
#include "finance/lancamentos/funcaoLancamentos.h"
#include "sales/documento/funcaoEmitirNFCeComercio.h"
#include "sales/ganchosVendas.h"
#include "core/session/uVariaveisGlobais.h"
#include "fiscal/emissor/arquivosEmissor.h"
#include "fiscal/emissor/esperasEmissor.h"
#include "platform/pastaPrograma.h"
#include "schema/funcaoNumeracaoFiscal.h"
#include "fiscal/arquivo/notaXML.h"
#include "support/bancoTeste.h"
#include "support/esperarAte.h"
#include "support/fixtures.h"
#include "support/peers/peerEmissor.h"
#include "support/peers/peerImpressora.h"
#include "support/tabelasDeTeste.h"
#include "fiscal/cenarioEmissao.h"
#include "fiscal/notasCalculadas.h"
#include "fiscal/esquemasNFe.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QDateTime>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <thread>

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
        // The account's administrator emits (the empty CST is mended with the right to edit items).
        SessaoGlobal.firebaseLocalUID = SessaoGlobal.usuarioId = "dono";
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
    // A line without product register (a stay's lodging line) is named before anything is
    // issued, with the register that gives it its codes.
    c.venda("vlivre", "op65", {{"total", 20}});
    c.linha("vlivre", "completo", "PRODUTO completo", 1, 10, 10);
    c.linha("vlivre", "", "HOSPEDAGEM", 1, 10, 10);
    const FalhaPrerequisito livre = funcaoValidarProdutos(banco(), "vlivre");
    EXPECT_EQ(livre.mensagem, mensagemLinhaSemCadastro("HOSPEDAGEM"));
    EXPECT_TRUE(livre.mensagem.contains("\"Item da Nota Fiscal\" na tarifa")) << livre.mensagem.toStdString();

    // CST 40 carries a benefit: without its code the item register is offered; CST 00 passes.
    const FalhaPrerequisito b = funcaoValidarBeneficioFiscal(banco(), "vcompleto");
    EXPECT_TRUE(b.mensagem.startsWith("Você informou um CST com benefício fiscal")) << b.mensagem.toStdString();
    EXPECT_EQ(b.correcao, C::Item);
    EXPECT_EQ(b.id, "icompleto");
    EXPECT_TRUE(funcaoValidarBeneficioFiscal(banco(), "vsemcst").ok());

    preco("semncm2", "", "102", "00");
    EXPECT_EQ(validarCadastrosProdutos(banco()), "Produto: item semncm não tem NCM\r\r\rProduto: item semncm2 não tem NCM\r\r\r");

    // Labour is a service: without an NCM of eight digits ("00" will not do) the message says it
    // goes on the municipality's service invoice; a service given a real NCM passes.
    const struct
    {
        const char* preco;
        const char* ncm;
        bool recusado;
    } servicos[] = {{"servicosemncm", "", true}, {"serviconcm00", "00", true}, {"servicocomncm", "19059090", false}};
    for (const auto& k : servicos) {
        SCOPED_TRACE(k.preco);
        preco(k.preco, k.ncm, "102", "00");
        executarSQL(banco(), QStringLiteral("UPDATE \"itens\" SET \"tipo\" = 4 WHERE \"id\" = 'i%1'").arg(k.preco));
        c.venda(QString("v") + k.preco, "op65", {{"total", 20}});
        c.linha(QString("v") + k.preco, "completo", "PARAFUSO", 1, 10, 10);
        c.linha(QString("v") + k.preco, k.preco, "MAO DE OBRA HORA TECNICA", 1, 10, 10);
        const FalhaPrerequisito f = funcaoValidarProdutos(banco(), QString("v") + k.preco);
        EXPECT_EQ(f.mensagem, k.recusado ? mensagemLinhaDeServico("MAO DE OBRA HORA TECNICA") : QString());
        EXPECT_EQ(f.correcao, C::Nenhuma);
    }
    const QString servico = mensagemLinhaDeServico("MAO DE OBRA HORA TECNICA");
    for (const char* trecho : {"nota fiscal de serviço (NFS-e) da prefeitura, que este sistema não emite",
                               "As mercadorias desta venda podem sair em NF-e ou NFC-e"})
        EXPECT_TRUE(servico.contains(QString::fromUtf8(trecho))) << servico.toStdString();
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
    // A read that fails is said as it is, not as a rule the sale misses.
    executarSQL(banco(), "DROP INDEX idx_itens_nome");
    executarSQL(banco(), "ALTER TABLE \"itens\" DROP \"nome\"");
    const QString leitura = verificarPrerequisitosNFCe(banco(), "teto", "op65").mensagem;
    EXPECT_TRUE(leitura.startsWith("Erro: 54")) << leitura.toStdString();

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
        {{}, {{"uf", "RJ"}}, 1, "O município \"São Paulo\" (UF \"RJ\") do endereço do cliente não está na tabela"},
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
    // The sale's NFC-e authorised after the program's wait ran out, and its Logs file
    // overwritten by the document made again (another station's re-issue, or the emitter's
    // own): only a consultation knows. chave: the attempt's key.
    void autorizadaDepoisDaEspera(const QString& id, QString* chave)
    {
        ASSERT_TRUE(peer.autoridade({{"reter", true}}));
        QString log;
        EXPECT_FALSE(emitirNotaFiscalSemJanela(id, 65, opcoes(), &log));
        ASSERT_TRUE(peer.autoridade({}));
        ASSERT_TRUE(esperarAte([&] { return peer.autorizadas().size() == 1; }));
        *chave = valorSQL(banco(), "SELECT \"chavenfe\" FROM \"fiscaltentativas\" WHERE \"comercioid\" = '" + id + "'").toString();
        ASSERT_TRUE(esperarAte([&] { return !procurarArquivo(pastasEmissor().emissor, "SAI.TXT").isEmpty(); }));
        ASSERT_TRUE(gravarArquivoInteiro(pastasEmissor().logs() + *chave + "-nfe.xml",
                                         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
                                         "<infNFe Id=\"NFe" + chave->toLatin1() + "\" versao=\"4.00\"/></NFe>"));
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
    ASSERT_TRUE(peer.esperarComandos(5));
    QStringList nomes;
    for (const QJsonObject& o : peer.comandos()) nomes << o.value("comando").toString();
    // The emitter's status is asked before anything is made.
    EXPECT_EQ(nomes, QStringList({"NFE.StatusServico", "NFe.CriarNFe", "NFE.ENVIARNFE", "NFE.ImprimirDanfe",
                                  "NFe.ImprimirDANFEPDF"}));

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

// An authority slower than the program's wait, and a duplicate answer to a re-send: the sale
// ends with its one document, never a second number.
TEST_F(Emissao, RespostaAtrasadaFicaPendenteEA204ConsultaAChaveSemSegundoNumero)
{
    vendaNFCeTeste(c, "v1");
    ASSERT_TRUE(marcarNotaPendente(banco(), "v1", 65));
    ASSERT_TRUE(peer.autoridade({{"reter", true}}));
    QString log;
    EXPECT_FALSE(emitirNotaFiscalSemJanela("v1", 65, opcoes(), &log));
    EXPECT_TRUE(log.contains("a nota fica pendente e será consultada antes de uma nova emissão")) << log.toStdString();
    EXPECT_FALSE(log.contains("Arquivo XML não foi enviado, verifique"));
    EXPECT_EQ(modeloNotaPendente(banco(), "v1"), 65);
    const QString chave = valorSQL(banco(), "SELECT \"chavenfe\" FROM \"fiscaltentativas\" WHERE \"comercioid\" = 'v1'").toString();
    ASSERT_EQ(chave.size(), 44);

    // Issued again while the authority still holds it: the emitter is started (and the
    // authority answers) only after the emitter's files were read, and the consultation, whose
    // answer lags behind the authorisation once, knows nothing yet: the same number goes out
    // again and meets 204, which is settled by consulting the key.
    ASSERT_TRUE(peer.roteiro(QJsonArray{QJsonObject{{"comando", "NFE.CONSULTARNFE"}, {"cStat", "217"}}}));
    OpcoesEmissaoFiscal o = opcoes();
    o.iniciarEmissor = [this] { peer.autoridade({}); };
    log.clear();
    ASSERT_TRUE(emitirNotaFiscalSemJanela("v1", 65, o, &log)) << log.toStdString();
    EXPECT_TRUE(log.contains("Duplicidade")) << log.toStdString();
    const QVariantMap v = linhaSQL(banco(), "comercios", "v1");
    EXPECT_EQ(v.value("chavenfe").toString(), chave);
    EXPECT_EQ(v.value("numeronfe").toInt(), 42);
    EXPECT_EQ(peer.autorizadas(), QStringList{chave});
    EXPECT_EQ(modeloNotaPendente(banco(), "v1"), 0);
    RespostaProtocolo r;
    ASSERT_TRUE(lerProtocolo(pastasEmissor().logs() + chave + "-nfe.xml", &r));
    EXPECT_EQ(r.cStat, "100");
    QStringList nomes;
    for (const QJsonObject& k : peer.comandos()) nomes << k.value("comando").toString();
    EXPECT_EQ(nomes.count("NFE.ENVIARNFE"), 2) << nomes.join(' ').toStdString();
    EXPECT_EQ(nomes.count("NFE.CONSULTARNFE"), 2) << nomes.join(' ').toStdString();

    // The next sale takes the next number.
    vendaNFCeTeste(c, "v2");
    ASSERT_TRUE(emitirNotaFiscalSemJanela("v2", 65, opcoes(), &log));
    EXPECT_EQ(linhaSQL(banco(), "comercios", "v2").value("numeronfe").toInt(), 43);
}

// An emitter that runs but does not answer is told at once, before any number is taken: one
// that takes its status command and never answers, and one frozen (it reads no command).
TEST_F(Emissao, EmissorSemRespostaAvisadoAntesDeTomarONumero)
{
    const struct
    {
        const char* caso;
        bool congelado;
        const char* motivo;
    } casos[] = {
        {"lê e não responde", false, "leu o comando, mas não responde"},
        {"congelado", true, "e nem o leu: está travado"},
    };
    OpcoesEmissaoFiscal o = opcoes();
    // Long enough for a stand-in on a loaded machine to take the command it is given.
    o.prazoStatusEmissorMs = 5000;
    o.prazoRespostaStatusEmissorMs = 6000;
    for (const auto& k : casos) {
        SCOPED_TRACE(k.caso);
        const QString id = QStringLiteral("v%1").arg(k.congelado);
        vendaNFCeTeste(c, id);
        ASSERT_TRUE(marcarNotaPendente(banco(), id, 65));
        if (k.congelado) ASSERT_EQ(::kill(pid_t(peer.pid()), SIGSTOP), 0);
        else ASSERT_TRUE(peer.roteiro(QJsonArray{QJsonObject{{"comando", "NFE.StatusServico"}, {"acao", "semResposta"}}}));
        QString log;
        EXPECT_FALSE(emitirNotaFiscalSemJanela(id, 65, o, &log));
        EXPECT_TRUE(log.contains("não respondeu ao comando de status (NFE.StatusServico())")) << log.toStdString();
        EXPECT_TRUE(log.contains(QString::fromUtf8(k.motivo))) << log.toStdString();
        EXPECT_FALSE(log.contains("Verificação N°")) << log.toStdString();
        EXPECT_EQ(valorSQL(banco(), "SELECT COUNT(*) FROM \"fiscaltentativas\" WHERE \"comercioid\" = '" + id + "'").toInt(), 0);
        const auto pendentes = vendasComNotaPendente(banco(), QString());
        ASSERT_FALSE(pendentes.isEmpty());
        EXPECT_TRUE(pendentes.last().motivo.startsWith("O Emissor Fiscal (ACBrMonitor) não respondeu")) << pendentes.last().motivo.toStdString();
        if (k.congelado) ASSERT_EQ(::kill(pid_t(peer.pid()), SIGCONT), 0);
    }
    QStringList nomes;
    for (const QJsonObject& k : peer.comandos()) nomes << k.value("comando").toString();
    EXPECT_FALSE(nomes.contains("NFe.CriarNFe")) << nomes.join(' ').toStdString();

    // Answering again, the sale gets the first number: none was spent meanwhile.
    QString log;
    ASSERT_TRUE(emitirNotaFiscalSemJanela("v1", 65, opcoes(), &log)) << log.toStdString();
    EXPECT_EQ(linhaSQL(banco(), "comercios", "v1").value("numeronfe").toInt(), 42);

    // An emitter that took the status command and answers it late (its authority slow, or none
    // in contingency) is alive: the document is made once it answers.
    o.prazoRespostaStatusEmissorMs = kGuardaEsperaMs;
    ASSERT_TRUE(peer.roteiro(QJsonArray{QJsonObject{{"comando", "NFE.StatusServico"}, {"atrasoMs", 6000}}}));
    log.clear();
    ASSERT_TRUE(emitirNotaFiscalSemJanela("v0", 65, o, &log)) << log.toStdString();
    EXPECT_EQ(linhaSQL(banco(), "comercios", "v0").value("numeronfe").toInt(), 43);
}

// The emitter killed while it holds the document's generation or its send (it took the
// command and was to answer) is said to have stopped at once, not after the whole schedule;
// the sale stays pending and, the emitter back, is issued with no number lost.
TEST_F(Emissao, EmissorMortoDuranteOComandoDitoNaHora)
{
    // The stand-in as the folder's own emitter program, whose process the waits look at.
    const QString pasta = pastasEmissor().emissor;
    const QString exe = QDir(pasta).filePath(QLatin1String(kExecutavelEmissor));
    QFile::remove(exe); // the mark of the installation, here a program that runs
    ASSERT_TRUE(QFile::copy(caminhoBinario("quorvel-peer-emissor"), exe));
    ASSERT_TRUE(QFile::setPermissions(exe, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    const struct
    {
        const char* comando;
        int tomados; // the commands taken once it holds that one
    } casos[] = {{"NFe.CriarNFe", 2}, {"NFE.ENVIARNFE", 3}};
    OpcoesEmissaoFiscal o = opcoes();
    // Schedules far longer than any machine takes to see a process gone.
    o.atrasosGeracao = {100, 120000};
    o.atrasosEnvio = {100, 120000};
    QStringList vendas;
    for (const auto& k : casos) {
        SCOPED_TRACE(k.comando);
        const QString id = QStringLiteral("v%1").arg(vendas.size() + 1);
        vendas << id;
        vendaNFCeTeste(c, id);
        ASSERT_TRUE(marcarNotaPendente(banco(), id, 65));
        peer.parar();
        QString erro;
        ASSERT_TRUE(peer.iniciar(pasta, &erro, exe)) << erro.toStdString();
        ASSERT_TRUE(peer.roteiro(QJsonArray{QJsonObject{{"comando", k.comando}, {"acao", "semResposta"}}}));
        std::thread matar([&] {
            if (peer.esperarComandos(k.tomados, kGuardaEsperaMs)) ::kill(pid_t(peer.pid()), SIGKILL);
        });
        QElapsedTimer relogio;
        relogio.start();
        QString log;
        EXPECT_FALSE(emitirNotaFiscalSemJanela(id, 65, o, &log));
        matar.join();
        EXPECT_LT(relogio.elapsed(), 120000);
        EXPECT_TRUE(log.contains("parou enquanto atendia o comando")) << log.toStdString();
        EXPECT_FALSE(log.contains("A SEFAZ ainda não respondeu")) << log.toStdString();
        EXPECT_FALSE(log.contains("Verifique sua conexão de Internet")) << log.toStdString();
        EXPECT_EQ(modeloNotaPendente(banco(), id), 65);
    }
    // Back again: each sale is consulted and issued, the numbers without a gap.
    peer.parar();
    QString erro;
    ASSERT_TRUE(peer.iniciar(pasta, &erro, exe)) << erro.toStdString();
    QSet<int> numeros;
    for (const QString& id : vendas) {
        QString log;
        ASSERT_TRUE(emitirNotaFiscalSemJanela(id, 65, opcoes(), &log)) << log.toStdString();
        numeros << linhaSQL(banco(), "comercios", id).value("numeronfe").toInt();
        EXPECT_EQ(modeloNotaPendente(banco(), id), 0);
    }
    EXPECT_EQ(numeros, (QSet<int>{42, 43}));
}

TEST_F(Emissao, NovaEmissaoDeVendaPendenteConsultaAntesEImprimeANotaJaAutorizada)
{
    vendaNFCeTeste(c, "v1");
    QString chave;
    ASSERT_NO_FATAL_FAILURE(autorizadaDepoisDaEspera("v1", &chave));
    QString log;
    ASSERT_TRUE(emitirNotaFiscalSemJanela("v1", 65, opcoes(), &log)) << log.toStdString();
    EXPECT_TRUE(log.contains("Nota fiscal duplicada (já existente)")) << log.toStdString();
    EXPECT_EQ(linhaSQL(banco(), "comercios", "v1").value("chavenfe").toString(), chave);
    EXPECT_EQ(peer.autorizadas().size(), 1);
    QStringList nomes;
    for (const QJsonObject& k : peer.comandos()) nomes << k.value("comando").toString();
    EXPECT_EQ(nomes.count("NFe.CriarNFe"), 1) << nomes.join(' ').toStdString();
    EXPECT_TRUE(nomes.contains("NFE.ImprimirDanfe"));
}

// A new document for a sale whose document was cancelled: the key leaves the sale and the
// pending mark comes in one step; a mark that cannot be written leaves the sale with its key.
TEST_F(Emissao, NovaNotaDeVendaCanceladaDesvinculaEMarcaJuntos)
{
    const QString chave = "35261212345678000195650010000000421000000428";
    for (const char* id : {"v1", "v2"}) {
        vendaNFCeTeste(c, id);
        ASSERT_TRUE(atualizarLinha(banco(), "comercios", id, {{"chavenfe", chave}, {"numeronfe", 42}, {"codigonfe", 7}}));
    }
    ASSERT_TRUE(desvincularNotaCancelada(banco(), "v1", 65));
    EXPECT_TRUE(linhaSQL(banco(), "comercios", "v1").value("chavenfe").toString().isEmpty());
    EXPECT_EQ(modeloNotaPendente(banco(), "v1"), 65);

    QSqlQuery q(banco());
    ASSERT_TRUE(q.exec("DROP TABLE \"fiscalpendencias\"")) << q.lastError().text().toStdString();
    QString erro;
    EXPECT_FALSE(desvincularNotaCancelada(banco(), "v2", 65, &erro));
    EXPECT_FALSE(erro.isEmpty());
    EXPECT_EQ(linhaSQL(banco(), "comercios", "v2").value("chavenfe").toString(), chave);
}

// The explorer's cancellation of a sale's document keeps for a new document only a sale that
// is finished with that key, as it stands when the authority confirms: a cancelled or reopened
// sale gets no pending mark and no new document is offered for it; a document known cancelled
// already is not sent again. Nothing of a cancelled sale is ever issued.
TEST_F(Emissao, CancelamentoPeloExploradorSoOfereceNovaNotaAVendaFinalizadaComAChave)
{
    SituacaoNotaVenda situacao = SituacaoNotaVenda::Autorizada;
    int enviados = 0;
    ganchosVendas().situacaoNotaFiscal = [&](const QString&, bool) { return situacao; };
    ganchosVendas().cancelarNotaFiscal = [&](const QString&, const QString&, const std::function<void()>& aoConfirmar) {
        ++enviados;
        aoConfirmar();
        return SituacaoNotaVenda::Cancelada;
    };
    ganchosVendas().desvincularNotaCancelada = [](QSqlDatabase& db, const QString& id, int modelo, QString* erro) {
        return desvincularNotaCancelada(db, id, modelo, erro);
    };
    const struct
    {
        const char* caso;
        int status;
        SituacaoNotaVenda situacao;
        bool novaNota;
        const char* aviso;
        int enviados;
    } casos[] = {
        {"finalizada com a chave", kStatusComercioFinalizado, SituacaoNotaVenda::Autorizada, true, "", 1},
        {"cancelada pela janela da venda", kStatusComercioCancelado, SituacaoNotaVenda::Autorizada, false, "não está finalizada", 1},
        {"reaberta", kStatusComercioAberto, SituacaoNotaVenda::Autorizada, false, "não está finalizada", 1},
        {"nota já cancelada", kStatusComercioCancelado, SituacaoNotaVenda::Cancelada, false, "já foi cancelada", 0},
    };
    int n = 0;
    for (const auto& k : casos) {
        SCOPED_TRACE(k.caso);
        const QString v = QStringLiteral("vc%1").arg(++n);
        const QString chave = QStringLiteral("3526121234567800019565001000000%1").arg(100 + n, 3, 10, QChar('0')) + "1000000001";
        vendaNFCeTeste(c, v);
        ASSERT_TRUE(atualizarLinha(banco(), "comercios", v, {{"chavenfe", chave}, {"numeronfe", 100 + n}, {"status", k.status}}));
        situacao = k.situacao;
        enviados = 0;
        if (*k.aviso) msgs->esperar(Tipo::Informar, QString::fromUtf8(k.aviso));
        EXPECT_EQ(cancelarNotaFiscalMantendoVenda(v, chave), k.novaNota);
        msgs->verificarConsumidas();
        EXPECT_EQ(enviados, k.enviados);
        const QVariantMap venda = linhaSQL(banco(), "comercios", v);
        EXPECT_EQ(venda.value("status").toInt(), k.status);
        EXPECT_EQ(modeloNotaPendente(banco(), v), k.novaNota ? 65 : 0);
        EXPECT_EQ(venda.value("chavenfe").toString(), k.novaNota ? QString() : chave);
        EXPECT_EQ(valorSQL(banco(), "SELECT COUNT(*) FROM \"fiscalcancelamentos\" WHERE \"comercioid\" = ?", {v}).toInt(), 0);
        EXPECT_FALSE(vendasComNotaPendente(banco(), {}).isEmpty() && k.novaNota);
    }
    // A cancelled sale is never issued, whatever path asks.
    executarSQL(banco(), "UPDATE \"comercios\" SET \"chavenfe\" = NULL WHERE \"id\" = 'vc2'");
    QString log;
    msgs->tolerarTudo(); // the shared emission tells the refusal as the window would
    EXPECT_FALSE(emitirNotaFiscalSemJanela("vc2", 65, opcoes(), &log));
    EXPECT_TRUE(log.contains("está cancelada")) << log.toStdString();
    EXPECT_EQ(valorSQL(banco(), "SELECT COUNT(*) FROM \"fiscaltentativas\" WHERE \"comercioid\" = 'vc2'").toInt(), 0);
    EXPECT_EQ(linhaSQL(banco(), "comercios", "vc2").value("status").toInt(), kStatusComercioCancelado);
    ganchosVendas().limpar();
}

// A pending attempt is free only when the authority says its key is unknown: an answer that
// settles nothing keeps it pending, a month later too, and nothing new goes out for the sale
// until the authority tells what became of it.
TEST_F(Emissao, PendenteSoFicaLivreQuandoASefazDesconheceAChave)
{
    vendaNFCeTeste(c, "v1");
    ASSERT_TRUE(marcarNotaPendente(banco(), "v1", 65));
    QString chave;
    ASSERT_NO_FATAL_FAILURE(autorizadaDepoisDaEspera("v1", &chave));
    QString log;

    // Issued again next month: the key would be another one.
    definirDesvioRelogioEstacao(qint64(32) * 24 * 3600 * 1000);
    struct Relogio
    {
        ~Relogio() { definirDesvioRelogioEstacao(0); }
    } relogio;
    auto envios = [&] {
        qsizetype n = 0;
        for (const QJsonObject& k : peer.comandos()) n += k.value("comando").toString().compare("NFe.CriarNFe", Qt::CaseInsensitive) == 0;
        return n;
    };
    const qsizetype criadas = envios();
    const struct
    {
        QJsonObject resposta;
        const char* motivo;
    } casos[] = {
        {{{"cStat", "108"}}, "a SEFAZ respondeu 108 - Servico Paralisado Momentaneamente"},
        {{{"cStat", "109"}}, "a SEFAZ respondeu 109 - Servico Paralisado sem Previsao"},
        {{{"cStat", "656"}}, "a SEFAZ respondeu 656 - Rejeicao: Consumo Indevido"},
        {{{"cStat", "539"}}, "a SEFAZ respondeu 539"},
        // Cut short after its code: a half-written "unknown" frees nothing.
        {{{"acao", "rasgado"}, {"cStat", "217"}}, "incompleto ou danificado"},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(QJsonDocument(k.resposta).toJson(QJsonDocument::Compact).toStdString());
        QJsonObject r = k.resposta;
        r["comando"] = "NFE.CONSULTARNFE";
        ASSERT_TRUE(peer.roteiro(QJsonArray{r}));
        log.clear();
        EXPECT_FALSE(emitirNotaFiscalSemJanela("v1", 65, opcoes(), &log));
        const auto pendentes = vendasComNotaPendente(banco(), QString());
        ASSERT_EQ(pendentes.size(), 1);
        const QString motivo = pendentes[0].motivo;
        EXPECT_TRUE(motivo.startsWith("Nota pendente: a situação da nota N°42 desta venda não foi confirmada")) << motivo.toStdString();
        EXPECT_TRUE(motivo.contains(QString::fromUtf8(k.motivo))) << motivo.toStdString();
        EXPECT_TRUE(motivo.contains("será consultada de novo na próxima tentativa de emissão")) << motivo.toStdString();
        EXPECT_EQ(envios(), criadas) << log.toStdString();
        EXPECT_EQ(valorSQL(banco(), "SELECT COUNT(*) FROM \"fiscaltentativas\" WHERE \"comercioid\" = 'v1'").toInt(), 1);
        EXPECT_EQ(valorSQL(banco(), "SELECT \"situacao\" FROM \"fiscaltentativas\" WHERE \"comercioid\" = 'v1'").toInt(),
                  int(SituacaoTentativa::Pendente));
    }
    // The start-up pass keeps it pending as well, and says so.
    ASSERT_TRUE(peer.roteiro(QJsonArray{QJsonObject{{"comando", "NFE.CONSULTARNFE"}, {"cStat", "656"}}}));
    const ResumoPendenciasFiscais inicio = concluirPendenciasFiscaisAoIniciar(30000);
    EXPECT_EQ(inicio.pendentes, 1);
    EXPECT_EQ(inicio.registradas, 0);
    EXPECT_TRUE(textoPendenciasFiscais(inicio).contains("a SEFAZ não confirmou a sua situação"));

    // Once the authority answers, the sale gets its first document: one NFC-e, number 42.
    log.clear();
    ASSERT_TRUE(emitirNotaFiscalSemJanela("v1", 65, opcoes(), &log)) << log.toStdString();
    const QVariantMap v = linhaSQL(banco(), "comercios", "v1");
    EXPECT_EQ(v.value("chavenfe").toString(), chave);
    EXPECT_EQ(v.value("numeronfe").toInt(), 42);
    EXPECT_EQ(peer.autorizadas(), QStringList{chave});
    EXPECT_EQ(envios(), criadas);
    EXPECT_TRUE(vendasComNotaPendente(banco(), QString()).isEmpty());
}

// What a customer holds of a printed PDF: its pages' size, the height of its words (the middle
// one of pdftotext's boxes) and the side of its largest picture, from poppler's tools.
struct MedidasPDF
{
    int paginas = 0;
    double larguraMm = 0, alturaMm = 0, alturaPalavraPt = 0, ladoImagemMm = 0;
};

QString saidaDe(const QString& programa, const QStringList& args)
{
    QProcess p;
    p.start(programa, args);
    if (!p.waitForFinished(-1) || p.exitCode() != 0) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

MedidasPDF medirPDF(const QString& arquivo)
{
    MedidasPDF m;
    const QString info = saidaDe("pdfinfo", {arquivo});
    const auto pagina = QRegularExpression("Page size:\\s+([\\d.]+) x ([\\d.]+) pts").match(info);
    m.larguraMm = pagina.captured(1).toDouble() * 25.4 / 72;
    m.alturaMm = pagina.captured(2).toDouble() * 25.4 / 72;
    m.paginas = QRegularExpression("Pages:\\s+(\\d+)").match(info).captured(1).toInt();
    QList<double> alturas;
    static const QRegularExpression palavra("<word xMin=\"[\\d.]+\" yMin=\"([\\d.]+)\" xMax=\"[\\d.]+\" yMax=\"([\\d.]+)\"");
    for (auto it = palavra.globalMatch(saidaDe("pdftotext", {"-bbox", arquivo, "-"})); it.hasNext();) {
        const auto w = it.next();
        alturas << w.captured(2).toDouble() - w.captured(1).toDouble();
    }
    std::sort(alturas.begin(), alturas.end());
    if (!alturas.isEmpty()) m.alturaPalavraPt = alturas.at(alturas.size() / 2);
    // pdfimages -list: page num type width height color comp bpc enc interp object ID x-ppi y-ppi ...
    for (const QString& linha : saidaDe("pdfimages", {"-list", arquivo}).split('\n').mid(2)) {
        const QStringList c = linha.simplified().split(' ');
        if (c.size() < 14 || c.at(13).toDouble() <= 0) continue;
        m.ladoImagemMm = std::max(m.ladoImagemMm, c.at(3).toDouble() / c.at(12).toDouble() * 25.4);
    }
    return m;
}

// The archived document is the national layout (decimal points, the QR code of an NFC-e) and
// its DANFCe reaches the print queue the emitter's settings name, with key, QR code and totals,
// laid out as an 80 mm receipt a customer reads and a phone scans.
// Each NF-e worked out by hand (test_documentoFiscal) goes through the stand-in, which holds it
// to the national schema and to the authority's rules on totals and payments: authorised. One
// that the authority would refuse takes no number, on the shared emission as in the window.
TEST_F(Emissao, NFeCalculadasAMaoAutorizadasERecusadasAntesDoNumero)
{
    const struct
    {
        const char* caso;
        std::function<void()> cenario;
        const char* venda;
        const char* recusa; // empty: authorised
    } casos[] = {
        {"ST paga pelo total da nota", [this] { vendaNFeComST(c, 214.4); }, "vst", ""},
        {"Simples Nacional com ST", [this] { vendaSimplesComST(c, 511.52); }, "vsn", ""},
        {"DIFAL com fundo de pobreza", [this] { vendaConsumidorOutroEstado(c, "vgo", "GOIANIA", "GO", 19, 2, 100, 0, 0); }, "vgo", ""},
        {"base do IBS/CBS", [this] { vendaConsumidorOutroEstado(c, "vba", "SALVADOR", "BA", 20.5, 0, 200, 1.65, 7.6); }, "vba", ""},
        {"PIS e COFINS sem o desconto", [this] { vendaDescontoEFrete(c); }, "vpc", ""},
        // Paid after the emission (91, at 0,00), whole or the rest of what was paid now.
        {"a prazo", [this] {
             vendaNFeComST(c, 214.4, "vpz");
             executarSQL(banco(), "UPDATE \"lancamentos\" SET \"formadepagamento\" = 'A PRAZO' WHERE \"comercioid\" = 'vpz'");
         }, "vpz", ""},
        {"parte à vista e o resto a prazo", [this] {
             vendaNFeComST(c, 100, "vpp");
             c.lancamento("vpp", 1, "A PRAZO", 114.4);
         }, "vpp", ""},
        {"ST paga pelo total da venda", [this] { vendaNFeComST(c, 200, "vst2"); }, "vst2",
         "não alcançam o total da nota fiscal (R$ 214,40"},
        {"município do cliente fora da lista", [this] {
             vendaConsumidorOutroEstado(c, "vmun", "Sao Paulu", "SP", 18, 0, 100, 0, 0);
         }, "vmun", "O município \"Sao Paulu\""},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(k.caso);
        k.cenario();
        QString log;
        const bool autorizada = emitirNotaFiscalSemJanela(k.venda, 55, opcoes(), &log);
        if (!*k.recusa) {
            EXPECT_TRUE(autorizada) << log.toStdString();
            continue;
        }
        EXPECT_FALSE(autorizada);
        EXPECT_TRUE(log.contains(QString::fromUtf8(k.recusa))) << log.toStdString();
        EXPECT_EQ(valorSQL(banco(), QStringLiteral("SELECT COUNT(*) FROM \"fiscaltentativas\" WHERE \"comercioid\" = '%1'")
                                        .arg(k.venda))
                      .toInt(),
                  0);
    }
    EXPECT_EQ(peer.autorizadas().size(), 7);
    // Each is archived with its protocol as the authority archives it.
    for (const QString& chave : peer.autorizadas()) {
        SCOPED_TRACE(chave.toStdString());
        QString arquivado;
        for (QDirIterator i(pastasEmissor().emissor + "Arqs", {chave + "-nfe.xml"}, QDir::Files, QDirIterator::Subdirectories);
             i.hasNext();)
            arquivado = i.next();
        ASSERT_FALSE(arquivado.isEmpty());
        EXPECT_EQ(falhaNoEsquema(arquivado, "procNFe_v4.00.xsd").toStdString(), "");
    }
}

// Every path that finishes a sale with its invoice (the sale window, the point of sale, the
// counter) runs the assembly's refusing checks while the sale is still open: what it refuses
// leaves the sale open, with nothing numbered; a credit sale ("A PRAZO", tPag 91 at 0,00,
// whole or the rest of what was paid now) is finished and authorised by the stand-in.
TEST_F(Emissao, VendaFinalizadaComNotaSoDepoisDaMontagemAceitarEmCadaCaminho)
{
    SessaoGlobal.imovelId = QStringLiteral("M1");
    SessaoGlobal.firebaseLocalUID = SessaoGlobal.usuarioId = QStringLiteral("dono"); // the owner holds every right
    ganchosVendas().prepararNotaFiscal = [](QWidget*, const QString&, int) { return true; };
    ganchosVendas().conferirMontagemNotaFiscal = recusaMontagemNotaFiscalNaTransacao;
    ganchosVendas().marcarNotaPendente = [](QSqlDatabase& db, const QString& id, int modelo, QString* erro) {
        return marcarNotaPendente(db, id, modelo, {}, erro);
    };
    ganchosVendas().totalNotaFiscal = [](const QString& id, int modelo) {
        double total = 0;
        return totalNotaFiscal(formBanco().Banco(), id, modelo, &total) ? total : 0.0;
    };
    ganchosVendas().emitirNotaFiscal = [](QWidget*, const QString& id, int modelo) {
        marcarNotaPendente(formBanco().Banco(), id, modelo);
        return emitirNotaFiscalSemJanela(id, modelo, opcoes());
    };
    enum class Caminho { Janela, PDV, Balcao };
    const auto finalizar = [](const QString& id, int modeloNota) {
        OpcoesFinalizar o;
        o.tolerancia = kToleranciaNotaFiscal;
        o.modeloNota = modeloNota;
        o.imovelDaEstacao = QStringLiteral("M1");
        return finalizarComercio(id, o) == ResultadoComercio::Concluido;
    };
    const struct
    {
        const char* caso;
        Caminho caminho;
        int modelo;
        std::function<void(const QString&)> cenario;
        const char* recusa; // empty: finished and authorised
    } casos[] = {
        {"NFC-e a prazo no PDV", Caminho::PDV, 65, [this](const QString& v) {
             vendaNFCeTeste(c, v, 2, 0);
             c.lancamento(v, 1, "A PRAZO", 20);
         }, ""},
        {"NFC-e parte a prazo no balcão", Caminho::Balcao, 65, [this](const QString& v) {
             vendaNFCeTeste(c, v, 2, 0);
             c.lancamento(v, 1, "DINHEIRO", 5);
             c.lancamento(v, 1, "A PRAZO", 15);
         }, ""},
        {"NFC-e entregue em município fora da lista no balcão", Caminho::Balcao, 65, [this](const QString& v) {
             vendaNFCeTeste(c, v, 1, 0);
             c.lancamento(v, 1, "DINHEIRO", 10);
             clienteTeste(c, "c" + v, 9, "Sao Paulu", "SP");
             executarSQL(banco(), "UPDATE \"comercios\" SET \"pessoaid\" = ?, \"entregastatus\" = 1, \"entregatipo\" = 0 "
                                  "WHERE \"id\" = ?", {"c" + v, v});
         }, "O município \"Sao Paulu\""},
        {"NF-e a prazo na janela", Caminho::Janela, 55, [this](const QString& v) {
             vendaNFeComST(c, 214.4, v);
             executarSQL(banco(), "UPDATE \"lancamentos\" SET \"formadepagamento\" = 'A PRAZO' WHERE \"comercioid\" = ?", {v});
         }, ""},
        {"NF-e com município fora da lista na janela", Caminho::Janela, 55, [this](const QString& v) {
             vendaNFeComST(c, 214.4, v);
             executarSQL(banco(), "UPDATE \"enderecos\" SET \"municipio\" = 'Sao Paulu' WHERE \"origemid\" = ?", {"m" + v});
         }, "O município \"Sao Paulu\""},
    };
    int n = 0;
    for (const auto& k : casos) {
        const QString v = QStringLiteral("vf%1").arg(++n);
        SCOPED_TRACE(k.caso);
        k.cenario(v);
        executarSQL(banco(), "UPDATE \"comercios\" SET \"status\" = 0, \"imovelid\" = 'M1' WHERE \"id\" = ?", {v});
        if (*k.recusa) msgs->esperar(Tipo::Avisar, QString::fromUtf8(k.recusa));
        bool emitida = false;
        switch (k.caminho) {
        case Caminho::Janela: {
            FinalizacaoComNota f;
            f.modelo = k.modelo;
            f.finalizar = [&](int m) { return finalizar(v, m); };
            emitida = finalizarComNotaFiscal(nullptr, v, f) == ResultadoNotaFiscal::Emitida;
            break;
        }
        case Caminho::PDV: emitida = pdvFinalizarNFCe(nullptr, v, {.imovelDaEstacao = QStringLiteral("M1")}); break;
        case Caminho::Balcao: emitida = emitirNFCeComercio(nullptr, v, [&](int m) { return finalizar(v, m); }) == ResultadoNotaFiscal::Emitida; break;
        }
        msgs->verificarConsumidas();
        const QVariantMap venda = linhaSQL(banco(), "comercios", v);
        EXPECT_EQ(emitida, !*k.recusa);
        EXPECT_EQ(venda.value("status").toInt(), *k.recusa ? kStatusComercioAberto : kStatusComercioFinalizado);
        EXPECT_EQ(venda.value("chavenfe").toString().size(), *k.recusa ? 0 : 44);
        if (*k.recusa)
            EXPECT_EQ(valorSQL(banco(), "SELECT COUNT(*) FROM \"fiscaltentativas\" WHERE \"comercioid\" = ?", {v}).toInt(), 0);
    }
    ganchosVendas().limpar();
}

// The finish with its invoice decides on the sale as its own transaction holds it: a line
// another station removes while the finish's question is open (the property asked) leaves a
// sale paid above its total, refused with the amounts; a delivery set meanwhile to an address
// the assembly refuses is refused by the assembly run in that transaction. Nothing is finished
// or numbered then. A sale that is finished carries its pending mark in the finish's own commit:
// the emission finds it, and a mark that cannot be written undoes the finish.
TEST_F(Emissao, FinalizacaoComNotaDecididaNaVendaComoATransacaoATem)
{
    SessaoGlobal.firebaseLocalUID = SessaoGlobal.usuarioId = QStringLiteral("dono");
    ganchosVendas().prepararNotaFiscal = [](QWidget*, const QString&, int) { return true; };
    ganchosVendas().conferirMontagemNotaFiscal = recusaMontagemNotaFiscalNaTransacao;
    ganchosVendas().marcarNotaPendente = [](QSqlDatabase& db, const QString& id, int modelo, QString* erro) {
        return marcarNotaPendente(db, id, modelo, {}, erro);
    };
    int marcadaAoEmitir = -1;
    ganchosVendas().emitirNotaFiscal = [&](QWidget*, const QString& id, int) {
        marcadaAoEmitir = modeloNotaPendente(formBanco().Banco(), id);
        return false; // the program ends here
    };
    QSqlDatabase outra = QSqlDatabase::cloneDatabase(banco(), "segunda-estacao");
    ASSERT_TRUE(outra.open()) << outra.lastError().text().toStdString();
    clienteTeste(c, "fora", 9, "Sao Paulu", "SP");
    const struct
    {
        const char* caso;
        bool pdv;
        const char* durante; // the second station's change, %1 the sale
        const char* aviso;   // empty: finished
    } casos[] = {
        {"linha removida na janela", false, "UPDATE \"comerciositens\" SET \"status\" = -1 WHERE \"id\" = (SELECT MIN(\"id\") FROM "
         "\"comerciositens\" WHERE \"comercioid\" = '%1')",
         "Os pagamentos da venda (R$ 30,00) passam o total da nota fiscal (R$ 20,00) em R$ 10,00 sem troco lançado"},
        {"linha removida no PDV", true, "UPDATE \"comerciositens\" SET \"status\" = -1 WHERE \"id\" = (SELECT MIN(\"id\") FROM "
         "\"comerciositens\" WHERE \"comercioid\" = '%1')",
         "Os pagamentos da venda (R$ 30,00) passam o total da nota fiscal (R$ 20,00) em R$ 10,00 sem troco lançado"},
        {"entrega a um endereço que a nota recusa", false,
         "UPDATE \"comercios\" SET \"pessoaid\" = 'fora', \"entregastatus\" = 1, \"entregatipo\" = 0 WHERE \"id\" = '%1'",
         "O município \"Sao Paulu\""},
        {"nada muda", true, "", ""},
    };
    int n = 0;
    for (const auto& k : casos) {
        const QString v = QStringLiteral("vt%1").arg(++n);
        SCOPED_TRACE(k.caso);
        vendaNFCeTeste(c, v, 3, 0);
        c.lancamento(v, 1, "DINHEIRO", 30);
        OpcoesFinalizar o;
        o.tolerancia = kToleranciaNotaFiscal;
        o.escolherImovel = [&] {
            if (*k.durante) {
                QSqlQuery q(outra);
                EXPECT_TRUE(q.exec(QString::fromUtf8(k.durante).arg(v))) << q.lastError().text().toStdString();
            }
            return QStringLiteral("M1");
        };
        msgs->esperar(Tipo::Avisar, "informar o imóvel");
        if (*k.aviso) msgs->esperar(Tipo::Avisar, QString::fromUtf8(k.aviso));
        marcadaAoEmitir = -1;
        if (k.pdv) {
            pdvFinalizarNFCe(nullptr, v, o);
        } else {
            FinalizacaoComNota f;
            f.finalizar = [&](int modeloNota) {
                o.modeloNota = modeloNota;
                return finalizarComercio(v, o) == ResultadoComercio::Concluido;
            };
            finalizarComNotaFiscal(nullptr, v, f);
        }
        msgs->verificarConsumidas();
        const QVariantMap venda = linhaSQL(banco(), "comercios", v);
        EXPECT_EQ(venda.value("status").toInt(), *k.aviso ? kStatusComercioAberto : kStatusComercioFinalizado);
        EXPECT_EQ(marcadaAoEmitir, *k.aviso ? -1 : 65);
        EXPECT_EQ(modeloNotaPendente(banco(), v), *k.aviso ? 0 : 65);
        EXPECT_EQ(valorSQL(banco(), "SELECT COUNT(*) FROM \"fiscaltentativas\" WHERE \"comercioid\" = ?", {v}).toInt(), 0);
    }
    // A mark that cannot be written leaves the sale open: never finished without it.
    ganchosVendas().marcarNotaPendente = [](QSqlDatabase&, const QString&, int, QString* erro) {
        *erro = QStringLiteral("disco cheio");
        return false;
    };
    vendaNFCeTeste(c, "vsemmarca", 1, 0);
    c.lancamento("vsemmarca", 1, "DINHEIRO", 10);
    executarSQL(banco(), "UPDATE \"comercios\" SET \"imovelid\" = 'M1' WHERE \"id\" = 'vsemmarca'");
    msgs->esperar(Tipo::Erro, "nada foi alterado");
    EXPECT_FALSE(pdvFinalizarNFCe(nullptr, "vsemmarca", {}));
    EXPECT_EQ(linhaSQL(banco(), "comercios", "vsemmarca").value("status").toInt(), kStatusComercioAberto);
    outra.close();
    outra = {};
    QSqlDatabase::removeDatabase("segunda-estacao");
    ganchosVendas().limpar();
}

// Every combination of entries the payment window writes (its rows from linhasPagamento: cash
// with the notes handed over and their change row, the credit button, the card and PIX buttons,
// the customer's balance, instalments) gives a document the authority accepts, with each group
// as the layout names it: what is paid after the emission is tPag 91 at 0,00 and "a prazo"
// (indPag 1), the cash beside it declared net of its change, the balance as store credit (05),
// and an NF-e sold on terms carries its bill.
TEST_F(Emissao, CadaCombinacaoDePagamentosDaJanelaDaSuaNotaAutorizada)
{
    SessaoGlobal.imovelId = QStringLiteral("M1");
    SessaoGlobal.firebaseLocalUID = SessaoGlobal.usuarioId = QStringLiteral("dono");
    struct Pago
    {
        const char* forma;
        double valor;
        std::optional<double> notas = std::nullopt; // cash handed over
        int operacao = 0;               // 0: the window's for the form
        const char* categoria = nullptr; // the window's for the form
        int dias = 0;                   // due after the emission
    };
    executarSQL(banco(), "INSERT INTO \"caixas\" (\"id\", \"tipo\", \"nome\", \"status\") VALUES ('C1', '1', 'CAIXA', 0)");
    const struct
    {
        const char* caso;
        int modelo;
        QList<Pago> pagos;
        const char* grupos; // tPag:vPag:indPag of each detPag
        const char* troco;  // vTroco, empty: none
        int duplicatas;
    } casos[] = {
        {"dinheiro exato", 65, {{"DINHEIRO", 20}}, "01:20.00:0", "", 0},
        {"dinheiro com troco", 65, {{"DINHEIRO", 20, 50.0}}, "01:50.00:0", "30.00", 0},
        {"parte em dinheiro com troco, o resto a prazo", 65,
         {{"DINHEIRO", 10, 15.0}, {"A PRAZO", 10}}, "01:10.00:0 91:0.00:1", "", 0},
        {"troco de todo o dinheiro, o resto a prazo", 65,
         {{"DINHEIRO", 5, 10.0}, {"PIX", 5}, {"A PRAZO", 10}}, "01:5.00:0 20:5.00:0 91:0.00:1", "", 0},
        {"tudo a prazo", 65, {{"A PRAZO", 20}}, "91:0.00:1", "", 0},
        {"cartão e dinheiro com troco", 65, {{"CARTÃO DE DÉBITO", 10}, {"DINHEIRO", 10, 20.0}}, "04:10.00:0 01:20.00:0", "10.00", 0},
        {"saldo do cliente", 65, {{"VALE", 20, std::nullopt, kOperacaoCredito, "CONSUMO DE SALDO"}}, "05:20.00:0", "", 0},
        {"saldo e o resto a prazo", 65,
         {{"VALE", 12, std::nullopt, kOperacaoCredito, "CONSUMO DE SALDO"}, {"A PRAZO", 8}},
         "05:12.00:0 91:0.00:1", "", 0},
        {"parcelas do carnê", 65,
         {{"CARNÊ", 10, std::nullopt, kOperacaoReceber, "VENDAS A PRAZO", 30}, {"CARNÊ", 10, std::nullopt, kOperacaoReceber, "VENDAS A PRAZO", 60}},
         "99:10.00:1 99:10.00:1", "", 0},
        {"NF-e a prazo com duplicatas", 55,
         {{"A PRAZO", 107.2, std::nullopt, 0, nullptr, 30}, {"A PRAZO", 107.2, std::nullopt, 0, nullptr, 60}},
         "91:0.00:1 91:0.00:1", "", 2},
        {"NF-e com dinheiro e troco, o resto a prazo", 55,
         {{"DINHEIRO", 100, 150.0}, {"A PRAZO", 114.4, std::nullopt, 0, nullptr, 30}}, "01:100.00:0 91:0.00:1", "", 1},
    };
    int n = 0;
    for (const auto& k : casos) {
        const QString v = QStringLiteral("vp%1").arg(++n);
        SCOPED_TRACE(k.caso);
        if (k.modelo == 65) {
            vendaNFCeTeste(c, v, 2, 0);
        } else {
            vendaNFeComST(c, 0, v);
            executarSQL(banco(), "DELETE FROM \"lancamentos\" WHERE \"comercioid\" = ?", {v});
            executarSQL(banco(), "UPDATE \"comercios\" SET \"status\" = 0 WHERE \"id\" = ?", {v});
        }
        for (const Pago& p : k.pagos) {
            PagamentoComercio g;
            g.comercioid = v;
            g.formadepagamento = QString::fromUtf8(p.forma);
            const PredefinicaoPagamento pre = predefinicaoPagamento(kTipoComercioVenda, g.formadepagamento);
            g.categoria = p.categoria ? QString::fromUtf8(p.categoria) : pre.categoria;
            g.operacao = p.operacao ? p.operacao : pre.operacao;
            g.caixaid = QStringLiteral("C1");
            g.descricao = descricaoPagamento(g.formadepagamento, v, "CAIXA-01");
            g.valor = p.valor;
            g.notas = p.notas;
            g.vencimento = QDate::currentDate().addDays(p.dias);
            g.acrescimoNota = k.modelo == 55 ? 14.4 : 0; // the NF-e's ST, paid by the buyer
            QString erro;
            ASSERT_TRUE(gravarPagamento(g, &erro)) << erro.toStdString();
        }
        executarSQL(banco(), "UPDATE \"comercios\" SET \"status\" = 1, \"imovelid\" = 'M1' WHERE \"id\" = ?", {v});
        QString log;
        ASSERT_TRUE(emitirNotaFiscalSemJanela(v, k.modelo, opcoes(), &log)) << log.toStdString();
        const QString chave = linhaSQL(banco(), "comercios", v).value("chavenfe").toString();
        QString arquivado;
        for (QDirIterator i(pastasEmissor().emissor + "Arqs", {chave + "-nfe.xml"}, QDir::Files, QDirIterator::Subdirectories);
             i.hasNext();)
            arquivado = i.next();
        ASSERT_FALSE(arquivado.isEmpty());
        EXPECT_EQ(falhaNoEsquema(arquivado, "procNFe_v4.00.xsd").toStdString(), "");
        QFile f(arquivado);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QXmlStreamReader x(&f);
        QStringList grupos;
        QString troco, indPag, tPag;
        int duplicatas = 0;
        while (!x.atEnd()) {
            if (!x.readNextStartElement()) continue;
            const QString nome = x.name().toString();
            if (nome == "indPag") indPag = x.readElementText();
            else if (nome == "tPag") tPag = x.readElementText();
            else if (nome == "vPag") grupos << tPag + ":" + x.readElementText() + ":" + indPag;
            else if (nome == "vTroco") troco = x.readElementText();
            else if (nome == "dup") ++duplicatas;
        }
        EXPECT_EQ(grupos.join(' ').toStdString(), k.grupos);
        EXPECT_EQ(troco.toStdString(), k.troco);
        EXPECT_EQ(duplicatas, k.duplicatas);
    }
}

TEST_F(Emissao, DocumentoArquivadoNoLeiauteEDanfceNaFilaEscolhida)
{
    if (filasImpressaoTeste().isEmpty()) GTEST_SKIP() << "sem o servidor de impressão de scripts/test";
    const QString fila = QStringLiteral("termica-bar");
    ASSERT_TRUE(gravarINIValores("NFCe", {{"ImpressoraPadrao", fila}}, caminhoIniACBrMonitor()));
    const QString marcador = "BOLO" + QString::number(QDateTime::currentMSecsSinceEpoch());
    c.venda("v1", "op65", {{"subtotal", 15.1}, {"total", 15.1}, {"desconto", 0}, {"servico", 0}, {"acrescimo", 0}, {"frete", 0}});
    c.linha("v1", "preco1", marcador, 1, 15.1, 15.1);
    c.lancamento("v1", 1, "DINHEIRO", 15.1);
    QString log;
    ASSERT_TRUE(emitirNotaFiscalSemJanela("v1", 65, opcoes(), &log)) << log.toStdString();
    const QString chave = linhaSQL(banco(), "comercios", "v1").value("chavenfe").toString();
    const QString arquivado = pastaXMLsDoMes(chave.mid(6, 14), "20" + chave.mid(2, 2), chave.mid(4, 2), "NFCe") + "/" + chave + "-nfe.xml";
    ResumoNotaXML r;
    QString erro;
    ASSERT_TRUE(lerResumoNotaXML(arquivado, &r, &erro)) << erro.toStdString();
    EXPECT_TRUE(r.autorizado());
    EXPECT_DOUBLE_EQ(r.total, 15.10);
    QFile f(arquivado);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString xml = QString::fromUtf8(f.readAll());
    QXmlStreamReader leitor(xml);
    while (!leitor.atEnd()) leitor.readNext();
    EXPECT_FALSE(leitor.hasError()) << leitor.errorString().toStdString();
    EXPECT_TRUE(xml.contains("<vNF>15.10</vNF>"));
    EXPECT_TRUE(xml.contains("<vUnCom>15.10</vUnCom>"));
    EXPECT_TRUE(xml.contains("<infNFeSupl><qrCode><![CDATA[https://")) << xml.toStdString();
    EXPECT_TRUE(xml.contains("qrcode?p=" + chave + "|2|")) << xml.toStdString();

    // The print command goes through the emitter's queue after the emission ends: the job
    // reaches the print system only once the emitter has run it.
    QString texto;
    QStringList arquivos;
    ASSERT_TRUE(esperarAte([&] {
        texto = esperarTrabalhosImpressao(fila, marcador, 1, &arquivos).value(0);
        return !texto.isEmpty() || HasFailure(); // a job the print system gave up on
    }));
    QString junto = texto;
    junto.remove(QRegularExpression("\\s"));
    EXPECT_TRUE(junto.contains(chave)) << texto.toStdString();
    EXPECT_TRUE(texto.contains("Valor a Pagar: R$ 15,10")) << texto.toStdString();
    // The payment by the form's name, not its code.
    EXPECT_TRUE(texto.contains("Dinheiro: R$ 15,10")) << texto.toStdString();
    EXPECT_TRUE(junto.contains("QRCode:https://")) << texto.toStdString();

    ASSERT_FALSE(arquivos.isEmpty());
    const MedidasPDF m = medirPDF(arquivos.first());
    EXPECT_NEAR(m.larguraMm, 80, 1);
    // One strip as long as the receipt: no A4 nor a fixed 297 mm page.
    EXPECT_EQ(m.paginas, 1);
    EXPECT_GT(m.alturaMm, 60);
    EXPECT_LT(m.alturaMm, 290);
    EXPECT_GE(m.alturaPalavraPt, 6);
    EXPECT_LE(m.alturaPalavraPt, 12);
    EXPECT_GE(m.ladoImagemMm, 25); // the QR code
    EXPECT_LE(m.ladoImagemMm, 72);
}

// The emission of the interrupted runs: the program's waits shorter than the authority takes.
OpcoesEmissaoFiscal opcoesInterrompida()
{
    OpcoesEmissaoFiscal o;
    o.iniciarEmissor = [] {};
    o.atrasosEnvio = {100, 100, 100};
    o.prazoConsultaMs = 30000;
    return o;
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
    emitirNotaFiscalSemJanela(qEnvironmentVariable("QV_EMISSAO_VENDA"), 65, opcoesInterrompida());
    std::fprintf(stdout, "FIM\n");
    std::fflush(stdout);
}

class EmissaoInterrompidaServidor : public BancoServidorFixture
{
};

// Killed at each step against an authority slower than the program's wait, whose answers
// to the consultation lag behind once in a while (so a re-send meets 204): every sale ends
// with exactly one authorised document. QV_TESTE_EMISSOES_INTERROMPIDAS raises the trials.
TEST_F(EmissaoInterrompidaServidor, MortaEmCadaPassoUmaNotaPorVenda)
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
    const int vezes = qMax(50, qEnvironmentVariableIntValue("QV_TESTE_EMISSOES_INTERROMPIDAS"));
    // The steps a run is killed at: at once, once the emitter took the generation, once it took
    // the send (the authority holds it), once the authority authorised it, and not at all (the
    // program's wait runs out while the authority still holds the send).
    enum Passo { Logo, Gerado, Enviado, Autorizado, Nenhum, Passos };
    const char* const nomesPassos[] = {"logo", "gerado", "enviado", "autorizado", "nenhum"};
    int mortas[Passos] = {}, reenvios = 0;
    QRandomGenerator sorte(20261219);
    // One column read: a whole row of the sales table costs the server seconds to describe.
    auto chaveDaVenda = [&](const QString& id) {
        QSqlQuery q(banco());
        q.prepare("SELECT \"chavenfe\" FROM \"comercios\" WHERE \"id\" = ?");
        q.addBindValue(id);
        return q.exec() && q.next() ? q.value(0).toString().trimmed() : QString();
    };
    for (int i = 0; i < vezes; ++i) {
        const QString id = QStringLiteral("venda%1").arg(i, 3, 10, QChar('0'));
        const Passo passo = Passo(i % Passos);
        // Half the runs are issued again at once, without a restart, while the authority still
        // holds the send and its consultation lags behind: the re-send meets 204.
        const bool deNovoLogo = (i / Passos) % 2 == 1;
        SCOPED_TRACE(QStringLiteral("%1 morta no passo %2").arg(id, nomesPassos[passo]).toStdString());
        vendaNFCeTeste(c, id);
        ASSERT_TRUE(marcarNotaPendente(banco(), id, 65));
        peer.roteiro(deNovoLogo ? QJsonArray{QJsonObject{{"comando", "NFE.CONSULTARNFE"}, {"cStat", "217"}}} : QJsonArray{});
        peer.autoridade({{"reter", true}});
        // The commands of the document itself (its emitter's status is asked first).
        auto comandosDocumento = [&] {
            qsizetype n = 0;
            for (const QJsonObject& k : peer.comandos()) n += k.value("comando").toString() != "NFE.StatusServico";
            return n;
        };
        const qsizetype comandosAntes = comandosDocumento();
        const int autorizadasAntes = int(peer.autorizadas().size());
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QV_EMISSAO_BANCO", arquivoBanco);
        env.insert("QV_EMISSAO_PASTA", pastaPrograma());
        env.insert("QV_EMISSAO_VENDA", id);
        p.setProcessEnvironment(env);
        p.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=EmissaoInterrompida.Filho"});
        ASSERT_TRUE(p.waitForStarted());
        QByteArray saida;
        while (!saida.contains("INICIO") && p.state() == QProcess::Running) {
            p.waitForReadyRead(1000);
            saida += p.readAllStandardOutput();
        }
        ASSERT_TRUE(saida.contains("INICIO")) << saida.toStdString();
        auto ate = [&](const std::function<bool()>& estado) {
            while (!estado() && p.state() == QProcess::Running) QThread::msleep(5);
        };
        switch (passo) {
        case Logo: QThread::msleep(sorte.bounded(0, 40)); break;
        case Gerado: ate([&] { return comandosDocumento() > comandosAntes; }); break;
        case Enviado: ate([&] { return comandosDocumento() > comandosAntes + 1; }); break;
        case Autorizado:
            ate([&] { return comandosDocumento() > comandosAntes + 1; });
            peer.autoridade({});
            ate([&] { return peer.autorizadas().size() > autorizadasAntes; });
            break;
        case Nenhum:
        case Passos: break;
        }
        if (passo != Nenhum && p.state() == QProcess::Running) {
            p.kill();
            ++mortas[passo];
        }
        p.waitForFinished(60000);
        OpcoesEmissaoFiscal o = opcoesInterrompida();
        if (deNovoLogo) {
            // The authority answers what it holds once the emission has read the emitter's files.
            o.iniciarEmissor = [&peer] { peer.autoridade({}); };
        } else {
            // The authority answers what it holds and the emitter finishes it, as the real one
            // does; the next start settles what it can.
            peer.autoridade({});
            concluirPendenciasFiscaisAoIniciar(30000);
        }
        // The sale is issued again until it is done.
        for (int rodada = 0; rodada < 3 && chaveDaVenda(id).isEmpty(); ++rodada) {
            QString log;
            emitirNotaFiscalSemJanela(id, 65, o, &log);
            if (log.contains("Duplicidade")) ++reenvios;
        }
        ASSERT_FALSE(chaveDaVenda(id).isEmpty());
    }
    std::fprintf(stderr, "%d emissões: mortas logo %d, após gerar %d, após enviar %d, após autorizar %d; %d reenvios com 204\n",
                 vezes, mortas[Logo], mortas[Gerado], mortas[Enviado], mortas[Autorizado], reenvios);
    const QStringList autorizadas = peer.autorizadas();
    EXPECT_EQ(autorizadas.size(), vezes);
    EXPECT_EQ(QSet<QString>(autorizadas.begin(), autorizadas.end()).size(), vezes);
    QSet<int> numeros;
    QSqlQuery q(banco());
    ASSERT_TRUE(q.exec("SELECT \"id\", \"status\", \"chavenfe\", \"numeronfe\" FROM \"comercios\""));
    int lidas = 0;
    while (q.next()) {
        ++lidas;
        EXPECT_EQ(q.value(1).toInt(), 1) << q.value(0).toString().toStdString();
        EXPECT_TRUE(autorizadas.contains(q.value(2).toString())) << q.value(0).toString().toStdString();
        numeros.insert(q.value(3).toInt());
    }
    EXPECT_EQ(lidas, vezes);
    EXPECT_EQ(numeros.size(), vezes);
    for (int n = 42; n < 42 + vezes; ++n) EXPECT_TRUE(numeros.contains(n)) << n;
    EXPECT_EQ(valorSQL(banco(), "SELECT COUNT(*) FROM \"fiscaltentativas\" WHERE \"situacao\" <> 1").toInt(), 0);
    EXPECT_EQ(valorSQL(banco(), "SELECT COUNT(*) FROM \"fiscalpendencias\"").toInt(), 0);
    peer.parar();
}
}
