#include "core/data/conexao/funcaoExecutarSQL.h"
#include "core/data/conexao/transacaoBanco.h"
#include "core/data/conexao/uBanco.h"
#include "core/data/funcaoCarimbo.h"
#include "core/settings/funcaoConfigINI.h"
#include "fiscal/cadastros/funcaoEmitente.h"
#include "fiscal/arquivo/notaXML.h"
#include "fiscal/documento/documentoFiscal.h"
#include "fiscal/documento/funcaoChaveNFe.h"
#include "fiscal/documento/numeracaoFiscal.h"
#include "fiscal/documento/pendenciasFiscais.h"
#include "fiscal/emissor/consultaNFe.h"
#include "fiscal/emissor/arquivosEmissor.h"
#include "fiscal/emissor/comandosEmissor.h"
#include "fiscal/emissor/esperasEmissor.h"
#include "fiscal/emissor/filaEmissor.h"
#include "platform/pastaPrograma.h"
#include "schema/funcaoNumeracaoFiscal.h"
#include "support/bancoTeste.h"
#include "support/duasEstacoes.h"
#include "support/fixtures.h"
#include "support/mensagensRoteirizadas.h"
#include "support/peers/peerEmissor.h"
#include "support/tabelasDeTeste.h"
#include "fiscal/cenarioFiscal.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSet>

#include <functional>

namespace {
using Tipo = MensagensRoteirizadas::Tipo;

DadosChaveNFe chave65(const QDateTime& emissao)
{
    DadosChaveNFe d;
    d.cUF = "35";
    d.cnpj = "11222333000181";
    d.modelo = 65;
    d.serie = 1;
    d.emissao = emissao;
    return d;
}

class Numeracao : public BancoModeloFixture
{
protected:
    void SetUp() override
    {
        BancoModeloFixture::SetUp();
        gravarEmitenteTeste("1");
        c.db = banco();
    }
    NumeroFiscal reservar(const QString& venda, const QDateTime& quando = QDateTime(QDate(2026, 3, 15), QTime(10, 0)))
    {
        NumeroFiscal n;
        QString erro;
        EXPECT_TRUE(reservarNumeroFiscal(banco(), venda, chave65(quando), ultimoNumeroEmitente(65), &n, &erro))
            << erro.toStdString();
        return n;
    }
    int situacao(int numero)
    {
        return valorSQL(banco(), "SELECT \"situacao\" FROM \"fiscaltentativas\" WHERE \"modelo\" = 65 AND \"numero\" = ?", {numero})
            .toInt();
    }
    CenarioFiscal c;
};

TEST(ChaveNFe, MontadaDaDataDeEmissaoEComDigitoVerificador)
{
    DadosChaveNFe d = chave65(QDateTime(QDate(2026, 3, 15), QTime(10, 0)));
    d.numero = 42;
    d.codigo = 10042;
    const QString k = montarChaveNFe(d);
    EXPECT_EQ(k, "35260311222333000181650010000000421000100426");
    EXPECT_TRUE(funcaoValidarDVChaveNFe(k));
    // Any one digit changed is refused.
    for (int i = 0; i < 44; ++i) {
        QString t = k;
        t[i] = QChar('0' + (t[i].digitValue() + 1) % 10);
        EXPECT_FALSE(funcaoValidarDVChaveNFe(t)) << i;
    }
    QString erro;
    d.numero = 1000000000; // ten digits would make a key of 45
    EXPECT_TRUE(montarChaveNFe(d, &erro).isEmpty());
    EXPECT_TRUE(erro.contains("999.999.999"));
    d.numero = 1;
    d.cnpj = "1122233300018";
    EXPECT_TRUE(montarChaveNFe(d, &erro).isEmpty());
}

// An alphanumeric CNPJ keeps its letters in the key, each worth its code minus 48.
TEST(ChaveNFe, CNPJAlfanumericoEDadosQueOLeiauteRecusa)
{
    DadosChaveNFe d;
    d.cUF = "35";
    d.emissao = QDateTime(QDate(2026, 12, 1), QTime(9, 0));
    d.cnpj = "12ABC34501DE35";
    d.modelo = 65;
    d.serie = 1;
    d.numero = 43;
    d.tpEmis = 1;
    d.codigo = 10043;
    QString erro;
    const QString k = montarChaveNFe(d, &erro);
    EXPECT_EQ(k, "35261212ABC34501DE35650010000000431000100431") << erro.toStdString();
    EXPECT_TRUE(funcaoValidarDVChaveNFe(k));
    EXPECT_EQ(funcaoModulo11(k.left(43)), "1");
    // Any one character of it changed is refused, a letter included.
    for (int i = 0; i < 44; ++i) {
        QString t = k;
        t[i] = t[i].isLetter() ? QChar(t[i].unicode() == 'Z' ? 'A' : t[i].unicode() + 1) : QChar('0' + (t[i].digitValue() + 1) % 10);
        EXPECT_FALSE(funcaoValidarDVChaveNFe(t)) << i;
    }
    // Letters only where the CNPJ root stands, and only capitals.
    EXPECT_FALSE(funcaoValidarDVChaveNFe(QString(k).replace(18, 2, "AB")));
    EXPECT_FALSE(funcaoValidarDVChaveNFe(k.toLower()));

    const struct
    {
        const char* caso;
        std::function<void(DadosChaveNFe&)> mudar;
    } recusados[] = {
        {"UF 00", [](DadosChaveNFe& x) { x.cUF = "00"; }},
        {"UF 10", [](DadosChaveNFe& x) { x.cUF = "10"; }},
        {"UF 99", [](DadosChaveNFe& x) { x.cUF = "99"; }},
        {"modelo 57", [](DadosChaveNFe& x) { x.modelo = 57; }},
        {"modelo 0", [](DadosChaveNFe& x) { x.modelo = 0; }},
        {"série 1000", [](DadosChaveNFe& x) { x.serie = 1000; }},
        {"número 0", [](DadosChaveNFe& x) { x.numero = 0; }},
        {"tpEmis 10", [](DadosChaveNFe& x) { x.tpEmis = 10; }},
        {"CNPJ com dígito errado", [](DadosChaveNFe& x) { x.cnpj = "12ABC34501DE36"; }},
        {"CNPJ em minúsculas", [](DadosChaveNFe& x) { x.cnpj = "12abc34501de35"; }},
    };
    for (const auto& r : recusados) {
        DadosChaveNFe x = d;
        r.mudar(x);
        erro.clear();
        EXPECT_TRUE(montarChaveNFe(x, &erro).isEmpty()) << r.caso;
        EXPECT_FALSE(erro.isEmpty()) << r.caso;
    }
    // Every state of the 27 makes a key.
    for (const int uf : {11, 12, 13, 14, 15, 16, 17, 21, 22, 23, 24, 25, 26, 27, 28, 29, 31, 32, 33, 35, 41, 42, 43, 50, 51, 52, 53}) {
        DadosChaveNFe x = d;
        x.cUF = QString::number(uf);
        EXPECT_TRUE(funcaoValidarDVChaveNFe(montarChaveNFe(x))) << uf;
    }
}

// The check code is drawn, not derived: one receipt must not give away the keys of the others.
// A code the authority refuses is never drawn.
TEST(ChaveNFe, CodigoNumericoSorteadoNuncaDoNumero)
{
    const struct
    {
        int codigo, numero;
        bool aceito;
    } casos[] = {
        {10042, 42, true},     {42, 42, false},       {0, 7, false},         {11111111, 7, false},  {99999999, 7, false},
        {12345678, 7, false},  {90123456, 7, false},  {1234567, 7, false},   {87654321, 7, true},   {12345679, 7, true},
        {100000000, 7, false}, {-1, 7, false},
    };
    for (const auto& k : casos) EXPECT_EQ(codigoNumericoNFeAceito(k.codigo, k.numero), k.aceito) << k.codigo;
    QSet<int> sorteados;
    for (int i = 0; i < 1000; ++i) {
        const int codigo = sortearCodigoNumericoNFe(42);
        EXPECT_TRUE(codigoNumericoNFeAceito(codigo, 42)) << codigo;
        sorteados.insert(codigo);
    }
    EXPECT_GT(sorteados.size(), 990);
}

TEST_F(Numeracao, NumeroDoBancoSeguindoOCadastroERepetidoSoParaAMesmaVenda)
{
    const NumeroFiscal a = reservar("vendaA");
    EXPECT_EQ(a.numero, 42); // the issuer settings' last number is 41
    EXPECT_TRUE(codigoNumericoNFeAceito(a.codigo, 42)) << a.codigo;
    EXPECT_EQ(a.chave.mid(35, 8), QStringLiteral("%1").arg(a.codigo, 8, 10, QLatin1Char('0')));
    EXPECT_FALSE(a.repetido);
    // The attempt tried again keeps the check code drawn for it, and with it the key.
    const NumeroFiscal deNovo = reservar("vendaA");
    EXPECT_EQ(deNovo.numero, 42);
    EXPECT_EQ(deNovo.codigo, a.codigo);
    EXPECT_TRUE(deNovo.repetido);
    EXPECT_EQ(deNovo.chave, a.chave);
    // Another sale never gets a number that is out: not even one whose attempt is pending.
    const NumeroFiscal b = reservar("vendaB");
    EXPECT_EQ(b.numero, 43);
    EXPECT_EQ(valorSQL(banco(), "SELECT \"codigo\" FROM \"fiscaltentativas\" WHERE \"numero\" = 43").toInt(), b.codigo);

    c.venda("vendaA", "op", {{"total", 10}});
    executarSQL(banco(), "UPDATE \"comercios\" SET \"sincronizado\" = 1 WHERE \"id\" = 'vendaA'");
    QString erro;
    ASSERT_TRUE(registrarNotaAutorizada(banco(), "vendaA", 65, a.codigo, a.numero, a.chave, &erro)) << erro.toStdString();
    const QVariantMap venda = linhaSQL(banco(), "comercios", "vendaA");
    EXPECT_EQ(venda.value("status").toInt(), 1);
    EXPECT_EQ(venda.value("chavenfe").toString(), a.chave);
    EXPECT_EQ(venda.value("numeronfe").toInt(), 42);
    EXPECT_EQ(venda.value("codigonfe").toInt(), a.codigo);
    EXPECT_EQ(venda.value("sincronizado").toInt(), 0);
    EXPECT_EQ(situacao(42), int(SituacaoTentativa::Autorizada));
    EXPECT_EQ(ultimoNumeroEmitente(65), 42);
    // An authorised sale that is issued again (another model run) is a new attempt.
    EXPECT_EQ(reservar("vendaA").numero, 44);

    // A number typed further on in the issuer register moves the sequence on; never back.
    gravarINIString("SequenciaNFC", "numero", "100", QLatin1String(kArquivoEmitente));
    EXPECT_EQ(reservar("vendaC").numero, 101);
    gravarINIString("SequenciaNFC", "numero", "10", QLatin1String(kArquivoEmitente));
    EXPECT_EQ(reservar("vendaD").numero, 102);
}

TEST_F(Numeracao, NovaTentativaNoMesSeguinteTemChaveDaDataQueEscreve)
{
    const NumeroFiscal janeiro = reservar("vendaA", QDateTime(QDate(2026, 1, 31), QTime(23, 59, 59)));
    EXPECT_EQ(janeiro.chave.mid(2, 4), "2601");
    const NumeroFiscal fevereiro = reservar("vendaA", QDateTime(QDate(2026, 2, 1), QTime(0, 0, 5)));
    EXPECT_EQ(fevereiro.numero, janeiro.numero);
    EXPECT_EQ(fevereiro.chave.mid(2, 4), "2602");
    EXPECT_TRUE(funcaoValidarDVChaveNFe(fevereiro.chave));
    EXPECT_EQ(valorSQL(banco(), "SELECT \"chavenfe\" FROM \"fiscaltentativas\" WHERE \"id\" = ?", {fevereiro.tentativaId}).toString(),
              fevereiro.chave);
}

TEST_F(Numeracao, TentativaPendenteAutorizadaNoEmissorEhRegistradaAntesDeNovoNumero)
{
    const QString logs = pastasEmissor().logs();
    QDir().mkpath(logs);
    auto xml = [&](const QString& chave, const QString& cStat) {
        QFile f(logs + chave + "-nfe.xml");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(("<?xml version=\"1.0\"?><nfeProc><NFe/><protNFe><infProt><chNFe>" + chave + "</chNFe><cStat>" + cStat +
                 "</cStat><xMotivo>x</xMotivo></infProt></protNFe></nfeProc>").toUtf8());
    };
    c.venda("vendaA", "op", {{"total", 10}});
    c.venda("vendaB", "op", {{"total", 10}});
    const NumeroFiscal a = reservar("vendaA");
    const NumeroFiscal b = reservar("vendaB");
    const NumeroFiscal semArquivo = reservar("vendaC");
    xml(a.chave, "100");
    xml(b.chave, "204");

    // Seen from another sale's window: A is settled, B stays pending, C has no document here.
    QString chave;
    EXPECT_FALSE(fiscalVerificarSequenciaPendente(65, "vendaX", &chave));
    EXPECT_EQ(situacao(a.numero), int(SituacaoTentativa::Autorizada));
    EXPECT_EQ(situacao(b.numero), int(SituacaoTentativa::Pendente));
    EXPECT_EQ(situacao(semArquivo.numero), int(SituacaoTentativa::Pendente));
    EXPECT_EQ(linhaSQL(banco(), "comercios", "vendaA").value("chavenfe").toString(), a.chave);
    EXPECT_EQ(linhaSQL(banco(), "comercios", "vendaB").value("status").toInt(), 1); // as stored: untouched
    EXPECT_TRUE(linhaSQL(banco(), "comercios", "vendaB").value("chavenfe").toString().isEmpty());

    // The window of the sale whose attempt turns out authorised is told so, with its key.
    xml(b.chave, "100");
    EXPECT_TRUE(fiscalVerificarSequenciaPendente(65, "vendaB", &chave));
    EXPECT_EQ(chave, b.chave);
    EXPECT_EQ(linhaSQL(banco(), "comercios", "vendaB").value("numeronfe").toInt(), b.numero);
}

// An authorisation lands only on the sale as its attempt found it, whichever path settles it
// (the send's answer, the emitter's Logs at start or before an emission, a consultation): a
// sale reopened, changed or cancelled since is left as it is, its attempt says so and the
// register's pending list shows it with the reason; its status is never written by it.
TEST_F(Numeracao, AutorizacaoSoNaVendaComoATentativaAEncontrou)
{
    QDir().mkpath(pastasEmissor().logs());
    enum class Caminho { Resposta, Logs, Consulta };
    const struct
    {
        const char* caso;
        int statusNaTentativa;
        std::function<void(const QString&)> depois; // what happened to the sale after the attempt
        bool registrada;
        int status;
        const char* motivo;
        const char* operacao = "op";
    } casos[] = {
        {"finalizada e intacta", 1, {}, true, 1, ""},
        {"reaberta", 1, [this](const QString& v) { executarSQL(banco(), "UPDATE \"comercios\" SET \"status\" = 0 WHERE \"id\" = ?", {v}); },
         false, 0, "reaberta"},
        {"reaberta, com mais um pedido e finalizada de novo", 1,
         [this](const QString& v) { executarSQL(banco(), "UPDATE \"comercios\" SET \"total\" = 80 WHERE \"id\" = ?", {v}); }, false,
         1, "o total da venda mudou de R$ 50,00 para R$ 80,00"},
        {"cancelada", 1, [this](const QString& v) { executarSQL(banco(), "UPDATE \"comercios\" SET \"status\" = -1 WHERE \"id\" = ?", {v}); },
         false, -1, "cancelada"},
        // A return of goods is issued without finishing its document: it stays open.
        {"devolução aberta", 0, {}, true, 0, "", "devolucao"},
    };
    c.operacao("devolucao", {{"finnfe", 4}});
    int n = 0;
    for (const Caminho caminho : {Caminho::Resposta, Caminho::Logs, Caminho::Consulta})
        for (const auto& k : casos) {
            const QString v = QStringLiteral("venda%1").arg(++n);
            SCOPED_TRACE(std::string(k.caso) + " / caminho " + std::to_string(int(caminho)));
            c.venda(v, k.operacao, {{"total", 50}});
            executarSQL(banco(), "UPDATE \"comercios\" SET \"status\" = ? WHERE \"id\" = ?", {k.statusNaTentativa, v});
            ASSERT_TRUE(marcarNotaPendente(banco(), v, 65));
            const NumeroFiscal a = reservar(v);
            if (k.depois) k.depois(v);
            QString erro, aviso;
            switch (caminho) {
            case Caminho::Resposta:
                ASSERT_TRUE(registrarNotaAutorizada(banco(), v, 65, a.codigo, a.numero, a.chave, &erro, &aviso)) << erro.toStdString();
                break;
            case Caminho::Logs: {
                QFile f(pastasEmissor().logs() + a.chave + "-nfe.xml");
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write(("<?xml version=\"1.0\"?><nfeProc><NFe/><protNFe><infProt><chNFe>" + a.chave +
                         "</chNFe><cStat>100</cStat><xMotivo>x</xMotivo></infProt></protNFe></nfeProc>").toUtf8());
                f.close();
                QStringList avisos;
                fiscalVerificarSequenciaPendente(65, QString(), nullptr, &avisos);
                aviso = avisos.join("\n");
                break;
            }
            case Caminho::Consulta: {
                SituacaoNFe s;
                s.respondida = true;
                s.cStat = "100";
                const TentativaFiscal t{a.tentativaId, v, a.chave, 65, a.numero, a.codigo};
                ASSERT_EQ(assentarTentativaConsultada(banco(), t, s, &erro, &aviso), DesfechoConsulta::Autorizada) << erro.toStdString();
                break;
            }
            }
            const QVariantMap venda = linhaSQL(banco(), "comercios", v);
            EXPECT_EQ(venda.value("status").toInt(), k.status);
            EXPECT_EQ(venda.value("chavenfe").toString(), k.registrada ? a.chave : QString());
            EXPECT_EQ(situacao(a.numero), int(k.registrada ? SituacaoTentativa::Autorizada : SituacaoTentativa::AutorizadaSemVenda));
            EXPECT_EQ(aviso.isEmpty(), k.registrada) << aviso.toStdString();
            EXPECT_EQ(modeloNotaPendente(banco(), v), k.registrada ? 0 : 65);
            bool listada = false;
            for (const VendaNotaPendente& p : vendasComNotaPendente(banco(), {}))
                if (p.comercioid == v) {
                    listada = true;
                    EXPECT_TRUE(p.motivo.contains(QString::fromUtf8(k.motivo))) << p.motivo.toStdString();
                    EXPECT_TRUE(p.motivo.contains(a.chave));
                }
            EXPECT_EQ(listada, !k.registrada);
            if (!k.registrada) EXPECT_TRUE(aviso.contains(QString::fromUtf8(k.motivo))) << aviso.toStdString();
        }
    // Those it did not land on are listed, each once, for the operator.
    EXPECT_EQ(tentativasSemVenda(banco()).size(), 9);
}

// An authorised document its sale did not take is shown to the operator with its number and
// key and settled by what the authority allows: a sale finished back as the document describes
// it takes it; another one's document is cancelled (once the authority confirms; a sale still
// finished without a document keeps waiting for its own); one cancelled outside (its event
// archived) is settled at start. Settled, it leaves every pending list; one the operator leaves
// stays listed.
TEST_F(Numeracao, NotaAutorizadaSemVendaCanceladaOuRegistrada)
{
    using Tipo = MensagensRoteirizadas::Tipo;
    const auto tentativa = [&](const QString& v, double totalDepois) {
        c.venda(v, "op", {{"total", 50}});
        executarSQL(banco(), "UPDATE \"comercios\" SET \"status\" = 1 WHERE \"id\" = ?", {v});
        EXPECT_TRUE(marcarNotaPendente(banco(), v, 65));
        const NumeroFiscal a = reservar(v);
        executarSQL(banco(), "UPDATE \"comercios\" SET \"status\" = 0, \"total\" = ? WHERE \"id\" = ?", {totalDepois, v});
        QString erro, aviso;
        EXPECT_TRUE(registrarNotaAutorizada(banco(), v, 65, a.codigo, a.numero, a.chave, &erro, &aviso)) << erro.toStdString();
        EXPECT_FALSE(aviso.isEmpty());
        return a;
    };
    const auto listada = [&](const QString& v) {
        for (const VendaNotaPendente& p : vendasComNotaPendente(banco(), {}))
            if (p.comercioid == v) return true;
        return false;
    };
    const NumeroFiscal volta = tentativa("vvolta", 50), mudou = tentativa("vmudou", 80), deixada = tentativa("vdeixada", 80);
    // The first sale finished back as it was; the second changed for good; the third left.
    executarSQL(banco(), "UPDATE \"comercios\" SET \"status\" = 1 WHERE \"id\" IN ('vvolta', 'vmudou')");
    QStringList canceladas;
    msgs->esperar(Tipo::Confirmar, "A NFC-e N° " + QString::number(volta.numero) + " (chave " + volta.chave +
                                       ") foi autorizada pela SEFAZ para a venda VVOLTA como ela estava na tentativa, e a "
                                       "venda está de novo como a nota a descreve",
                  true)
        .esperar(Tipo::Confirmar, "VMUDOU como ela estava na tentativa, mas o total da venda mudou de R$ 50,00 para R$ 80,00", true)
        .esperar(Tipo::Confirmar, "VDEIXADA como ela estava na tentativa, mas a venda foi reaberta", false);
    EXPECT_EQ(resolverNotasSemVenda([&](const TentativaFiscal& t) {
                  canceladas << t.comercioid;
                  return true;
              }),
              2);
    msgs->verificarConsumidas();
    EXPECT_EQ(canceladas, QStringList{"vmudou"});
    EXPECT_EQ(linhaSQL(banco(), "comercios", "vvolta").value("chavenfe").toString(), volta.chave);
    EXPECT_EQ(situacao(volta.numero), int(SituacaoTentativa::Autorizada));
    EXPECT_EQ(situacao(mudou.numero), int(SituacaoTentativa::NumeroUsado));
    EXPECT_TRUE(linhaSQL(banco(), "comercios", "vmudou").value("chavenfe").toString().isEmpty());
    EXPECT_FALSE(listada("vvolta"));
    // Finished without any document, the changed sale still waits for its own, not that one.
    for (const VendaNotaPendente& p : vendasComNotaPendente(banco(), {}))
        if (p.comercioid == "vmudou") EXPECT_FALSE(p.motivo.contains(mudou.chave)) << p.motivo.toStdString();
    EXPECT_TRUE(listada("vdeixada"));
    // Cancelled outside (the explorer, the authority's portal): settled at start.
    const QString eventos = pastaEventosDaNota(deixada.chave);
    ASSERT_FALSE(eventos.isEmpty());
    QDir().mkpath(eventos);
    QFile f(eventos + "/110111" + deixada.chave + "01-procEventoNFe.xml");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<procEventoNFe/>");
    f.close();
    concluirPendenciasFiscaisAoIniciar(100);
    EXPECT_EQ(situacao(deixada.numero), int(SituacaoTentativa::NumeroUsado));
    EXPECT_FALSE(listada("vdeixada"));
    EXPECT_TRUE(tentativasSemVenda(banco()).isEmpty());
}

// A sale that cannot be read when its authorised document is shown is no reason to cancel the
// document: the operator is told, nothing is asked or cancelled, and it stays listed.
TEST_F(Numeracao, NotaSemVendaComAVendaIlegivelNaoECancelada)
{
    using Tipo = MensagensRoteirizadas::Tipo;
    c.venda("vilegivel", "op", {{"total", 50}});
    executarSQL(banco(), "UPDATE \"comercios\" SET \"status\" = 1 WHERE \"id\" = 'vilegivel'");
    ASSERT_TRUE(marcarNotaPendente(banco(), "vilegivel", 65));
    const NumeroFiscal a = reservar("vilegivel");
    executarSQL(banco(), "UPDATE \"comercios\" SET \"status\" = 0, \"total\" = 80 WHERE \"id\" = 'vilegivel'");
    QString erro, aviso;
    ASSERT_TRUE(registrarNotaAutorizada(banco(), "vilegivel", 65, a.codigo, a.numero, a.chave, &erro, &aviso)) << erro.toStdString();
    ASSERT_EQ(tentativasSemVenda(banco()).size(), 1);
    // The read of the sale beside its attempt fails (a column it reads is gone).
    executarSQL(banco(), "ALTER TABLE \"fiscaltentativas\" DROP \"totalvenda\"");
    msgs->esperar(Tipo::Erro, "mas a venda não pôde ser lida agora: a nota continua na lista");
    int canceladas = 0;
    EXPECT_EQ(resolverNotasSemVenda([&](const TentativaFiscal&) {
                  ++canceladas;
                  return true;
              }),
              0);
    msgs->verificarConsumidas();
    EXPECT_EQ(canceladas, 0);
    EXPECT_EQ(tentativasSemVenda(banco()).size(), 1);
}

TEST_F(Numeracao, RecuperacaoDeNumeroDuplicado)
{
    const NumeroFiscal a = reservar("vendaA");
    msgs->esperar(Tipo::Confirmar, QStringLiteral("Já existe uma nota fiscal N°%1").arg(a.numero), false);
    funcaoFiscalRecuperarSequencia(65, a.codigo, a.numero);
    EXPECT_EQ(reservar("vendaA").numero, a.numero); // no: the same number is tried again

    msgs->esperar(Tipo::Confirmar, "Deseja passar para a numeração seguinte?", true)
        .esperar(Tipo::Informar, QStringLiteral("Sequência atualizada para %1.").arg(a.numero + 1));
    funcaoFiscalRecuperarSequencia(65, a.codigo, a.numero);
    EXPECT_EQ(situacao(a.numero), int(SituacaoTentativa::NumeroUsado));
    EXPECT_EQ(reservar("vendaA").numero, a.numero + 1);
}

// One workstation of the two-station test: its own program folder, issuer settings and
// emitter (the stand-in), the shared database on the server. It issues QV_NUMERACAO_VEZES
// NFC-e of one line each, from the pending check to the authorisation, as the emission does.
TEST(NumeracaoEstacao, Emitir)
{
    const QString arquivo = qEnvironmentVariable("QV_NUMERACAO_BANCO");
    if (arquivo.isEmpty()) GTEST_SKIP() << "run by DuasEstacoesSemNumeroRepetido";
    const QString estacao = qEnvironmentVariable("QV_NUMERACAO_ESTACAO");
    const int vezes = qEnvironmentVariableIntValue("QV_NUMERACAO_VEZES");
    QTemporaryDir pasta(QDir::tempPath() + "/quorvel-estacao-XXXXXX");
    definirPastaPrograma(pasta.path());
    MensagensRoteirizadas msgs;
    formBanco().configurar(parametrosServidorTeste(arquivo));
    QString erro;
    ASSERT_TRUE(formBanco().conectar(&erro)) << erro.toStdString();
    gravarEmitenteTeste("1");
    const PastasEmissor p = pastasEmissor();
    QDir().mkpath(p.emissor);
    PeerEmissor peer;
    ASSERT_TRUE(peer.iniciar(p.emissor, &erro)) << erro.toStdString();
    QElapsedTimer relogio;
    relogio.start();
    for (int i = 0; i < vezes; ++i) {
        const QString id = QStringLiteral("%1%2").arg(estacao).arg(i, 5, 10, QChar('0'));
        ASSERT_FALSE(fiscalVerificarSequenciaPendente(65, id));
        PedidoDocumentoFiscal pedido;
        pedido.comercioid = id;
        DocumentoFiscal d;
        ASSERT_TRUE(montarDocumentoFiscal(formBanco().Banco(), pedido, &d, &erro)) << erro.toStdString();
        ASSERT_TRUE(filaEmissor().enviarEEsperar(comandoCriarNFe(d.caminho)).gravado);
        const QString xml = esperarArquivo(p.logs(), {d.numero.chave + "-nfe.xml"}, 20000);
        ASSERT_FALSE(xml.isEmpty()) << "the emitter made no document for " << d.numero.chave.toStdString();
        ASSERT_TRUE(filaEmissor().enviarEEsperar(comandoEnviarNFe(xml, true)).gravado);
        const QString lote = esperarArquivo(p.logs(), {"1-pro-lot.xml"}, 20000);
        ASSERT_FALSE(lote.isEmpty());
        RespostaProtocolo r;
        ASSERT_TRUE(lerProtocolo(lote, &r, &erro)) << erro.toStdString();
        ASSERT_EQ(r.cStat, kCStatAutorizado);
        ASSERT_TRUE(registrarNotaAutorizada(formBanco().Banco(), id, 65, d.numero.codigo, d.numero.numero, d.numero.chave, &erro))
            << erro.toStdString();
    }
    std::fprintf(stderr, "estacao %s: %d notas em %lld ms\n", qPrintable(estacao), vezes, relogio.elapsed());
    peer.parar();
    formBanco().desconectar();
    definirPastaPrograma(QString());
}

// Two stations asking for one sale's invoice at once, each on its own connection: its number
// taken with its attempt, and the sale's pending mark. A third station holds the row both meet
// at (the sequence; the sale, with a mark of its own) until both have come to it: the sale ends
// with one pending attempt of the model and one mark, and both stations go on with them.
TEST_F(Numeracao, UmaTentativaPendentePorVendaContraUmaSegundaEstacao)
{
    executarSQL(banco(), "INSERT INTO \"comercios\" (\"id\", \"tipo\", \"status\", \"total\") VALUES ('V1', 0, 1, 10)");
    reservar("V0"); // the sequence's row
    const struct
    {
        const char* caminho;
        std::function<bool(QSqlDatabase&, QString*)> segurar;
        std::function<bool(QString*)> escrever;
        const char* contagem;
    } casos[] = {
        {"número reservado",
         [](QSqlDatabase& db, QString* e) {
             QSqlQuery q(db);
             return executarSQL(q, "UPDATE \"fiscalnumeracao\" SET \"ultimonumero\" = \"ultimonumero\" WHERE \"modelo\" = 65", {}, e);
         },
         [](QString* e) {
             NumeroFiscal n;
             return reservarNumeroFiscal(formBanco().Banco(), "V1", chave65(QDateTime(QDate(2026, 3, 15), QTime(10, 0))),
                                         ultimoNumeroEmitente(65), &n, e);
         },
         "SELECT COUNT(*) FROM \"fiscaltentativas\" WHERE \"comercioid\" = 'V1' AND \"modelo\" = 65 AND \"situacao\" = 0"},
        {"venda marcada com a nota pendente",
         [](QSqlDatabase& db, QString* e) {
             return atualizarLinha(db, "comercios", "V1", {{"total", 10}}, e) && marcarNotaPendente(db, "V1", 65, {}, e);
         },
         [](QString* e) { return marcarNotaPendente(formBanco().Banco(), "V1", 65, {}, e); },
         "SELECT COUNT(*) FROM \"fiscalpendencias\" WHERE \"comercioid\" = 'V1' AND \"modelo\" = 65"},
    };
    for (int volta = 0; volta < 3; ++volta)
    for (const auto& k : casos) {
        SCOPED_TRACE(std::string(k.caminho) + ", vez " + std::to_string(volta + 1));
        executarSQL(banco(), "DELETE FROM \"fiscaltentativas\" WHERE \"comercioid\" = 'V1'");
        executarSQL(banco(), "DELETE FROM \"fiscalpendencias\"");
        bool ra = false, rb = false;
        QString ea, eb;
        // Both wait in a statement on the sale: the sequence's block names it, as do the mark's
        // insert and the sale's taking.
        ASSERT_TRUE(duasEstacoesAoMesmoTempo(k.segurar, [&] { ra = k.escrever(&ea); }, [&] { rb = k.escrever(&eb); }, "comercio"));
        EXPECT_TRUE(ra) << ea.toStdString();
        EXPECT_TRUE(rb) << eb.toStdString();
        EXPECT_EQ(valorSQL(banco(), k.contagem).toInt(), 1);
    }
}

class DuasEstacoes : public BancoServidorFixture
{
};

TEST_F(DuasEstacoes, SemNumeroRepetidoNemBuracoSemExplicacao)
{
    criarTabelasTeste(banco(), {"comercios", "comerciositens", "itens", "itensprecos", "fiscaloperacoes", "fiscalregrascfops",
                                "lancamentos", "pessoas", "enderecos", "fiscalicms"});
    verificarNumeracaoFiscal(banco());
    CenarioFiscal c;
    c.db = banco();
    c.operacao("op65", {{"nome", "VENDA"}, {"tipo", 1}, {"nfce", 1}, {"iddest", 1}});
    c.regra("op65", 1, "102", "", "5102");
    c.preco("preco1", "", "UN", {{"ncm", "19059090"}, {"icmsorigem", "0"}, {"icmscsosn", "102"}, {"icmscst", "00"}});
    const int vezes = 300;
    // The sales of both stations, written beforehand in one transaction.
    QString erro;
    ASSERT_TRUE(Transacao{.tentativas = 1}.executar(banco(), [&](QSqlDatabase& t, QString*) {
        c.db = t;
        for (const char* estacao : {"A", "B"})
            for (int i = 0; i < vezes; ++i) {
                const QString id = QStringLiteral("%1%2").arg(QLatin1String(estacao)).arg(i, 5, 10, QChar('0'));
                c.venda(id, "op65", {{"subtotal", 10}, {"total", 10}, {"desconto", 0}, {"servico", 0}, {"acrescimo", 0}, {"frete", 0}});
                c.linha(id, "preco1", "PAO", 1, 10, 10);
                c.lancamento(id, 1, "DINHEIRO", 10);
            }
        return true;
    }, &erro)) << erro.toStdString();
    formBanco().desconectar();
    {
        // Both stations commit twice per invoice: without the flush to disk of every commit
        // the test measures the locking, not the disk. The database is the test's own.
        const ParametrosBanco pb = parametrosServidorTeste(arquivoBanco);
        QProcess gfix;
        gfix.start("gfix", {"-write", "async", "-user", pb.usuario, "-password", pb.senha,
                            QStringLiteral("%1/%2:%3").arg(pb.host).arg(pb.porta).arg(pb.arquivo)});
        gfix.waitForFinished(30000);
    }

    QList<QProcess*> estacoes;
    for (const char* nome : {"A", "B"}) {
        auto* p = new QProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QV_NUMERACAO_BANCO", arquivoBanco);
        env.insert("QV_NUMERACAO_ESTACAO", nome);
        env.insert("QV_NUMERACAO_VEZES", QString::number(vezes));
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(QCoreApplication::applicationFilePath(), {"--gtest_filter=NumeracaoEstacao.Emitir"});
        estacoes << p;
    }
    for (QProcess* p : estacoes) {
        ASSERT_TRUE(p->waitForFinished(240000));
        const QString saida = QString::fromUtf8(p->readAll());
        EXPECT_EQ(p->exitCode(), 0) << saida.toStdString();
        std::fprintf(stderr, "%s\n", qPrintable(saida.section("estacao ", 1).section(QLatin1Char(10), 0, 0)));
        EXPECT_FALSE(saida.contains("SKIPPED")) << saida.toStdString();
        delete p;
    }
    formBanco().configurar(parametrosServidorTeste(arquivoBanco));
    ASSERT_TRUE(formBanco().conectar(&erro)) << erro.toStdString();
    QSqlQuery q(banco());
    ASSERT_TRUE(q.exec("SELECT \"numeronfe\", \"chavenfe\" FROM \"comercios\" WHERE \"status\" = 1"));
    QSet<int> numeros;
    QSet<QString> chaves;
    while (q.next()) {
        numeros.insert(q.value(0).toInt());
        chaves.insert(q.value(1).toString());
    }
    EXPECT_EQ(numeros.size(), 2 * vezes);
    EXPECT_EQ(chaves.size(), 2 * vezes);
    // Every number from the first to the last was given out once, to an authorised invoice.
    for (int n = 42; n < 42 + 2 * vezes; ++n) EXPECT_TRUE(numeros.contains(n)) << n;
    EXPECT_EQ(valorSQL(banco(), "SELECT COUNT(*) FROM \"fiscaltentativas\" WHERE \"situacao\" <> 1").toInt(), 0);
    EXPECT_EQ(valorSQL(banco(), "SELECT COUNT(*) FROM \"fiscaltentativas\"").toInt(), 2 * vezes);
}
}
