#include "core/data/funcaoCarimbo.h"
#include "core/access/funcaoPermissoes.h"
#include "core/access/funcaoSenha.h"
#include "support/tabelasDeTeste.h"
#include "core/access/uLoginFuncionarioLogica.h"
#include "core/session/uVariaveisGlobais.h"
#include "registers/pessoas/funcaoPessoas.h"
#include "support/fixtures.h"
#include "support/bancoTeste.h"

#include <QDate>
#include <QSqlError>
#include <QSqlQuery>

namespace {
using Tipo = MensagensRoteirizadas::Tipo;
const QString kUid = QStringLiteral("0123456789abcdef0123456789abcdef");

class Pessoas : public BancoEmbutidoFixture
{
protected:
    void SetUp() override
    {
        BancoEmbutidoFixture::SetUp();
        usarCustoMinimoSenhaEmTestes(true);
        criarTabelasTeste(banco(), {"pessoas", "enderecos", "permissoes"});
    }
    void TearDown() override
    {
        usarCustoMinimoSenhaEmTestes(false);
        BancoEmbutidoFixture::TearDown();
    }
    void pessoa(const QString& id, const QVariantMap& campos)
    {
        QVariantMap c = campos;
        c.insert("id", id);
        if (!c.contains("status")) c.insert("status", 1);
        QString erro;
        ASSERT_FALSE(inserirLinha(banco(), "pessoas", c, &erro).isEmpty()) << erro.toStdString();
    }
    QStringList ids(const FiltroPessoas& f) { return idsDaConsulta(banco(), consultaPessoas(f)); }
    QVariant coluna(const QString& id, const QString& campo)
    {
        return valorSQL(banco(), "SELECT \"" + campo + "\" FROM \"pessoas\" WHERE \"id\" = ?", {id});
    }
};
}

// Only other active people count; an empty value never does; the document is compared by its
// digits and the name trimmed.
TEST_F(Pessoas, Duplicados)
{
    pessoa("a", {{"nome", "MARIA SILVA"}, {"docfin", "52998224725"}, {"email", "maria@x.com"}});
    pessoa("b", {{"nome", "JOSE"}, {"docfin", "11144477735"}, {"email", "jose@x.com"}, {"status", 0}});
    pessoa("c", {{"nome", ""}, {"docfin", ""}, {"email", ""}});
    pessoa("d", {{"nome", "LOJA"}, {"docfin", "12ABC34501DE35"}});
    const struct
    {
        bool (*funcao)(const QString&, const QString&);
        const char *id, *valor;
        bool duplicado;
    } casos[] = {
        {pessoaNomeDuplicado, "novo", "MARIA SILVA", true},
        {pessoaNomeDuplicado, "novo", "  MARIA SILVA ", true},
        {pessoaNomeDuplicado, "a", "MARIA SILVA", false}, // the person itself
        {pessoaNomeDuplicado, "novo", "JOSE", false},     // inactive
        {pessoaNomeDuplicado, "novo", "  ", false},
        {pessoaDocumentoDuplicado, "novo", "529.982.247-25", true},
        {pessoaDocumentoDuplicado, "a", "52998224725", false},
        {pessoaDocumentoDuplicado, "novo", "111.444.777-35", false},
        {pessoaDocumentoDuplicado, "novo", "", false},
        {pessoaDocumentoDuplicado, "novo", "' OR 1=1 --", false},
        {pessoaDocumentoDuplicado, "novo", "12.abc.345/01de-35", true}, // an alphanumeric CNPJ keeps its letters
        {pessoaDocumentoDuplicado, "novo", "12.345.01/35", false},
        {pessoaEmailDuplicado, "novo", "maria@x.com", true},
        {pessoaEmailDuplicado, "novo", "jose@x.com", false},
        {pessoaEmailDuplicado, "novo", "", false},
    };
    for (const auto& c : casos) EXPECT_EQ(c.funcao(c.id, QString::fromUtf8(c.valor)), c.duplicado) << c.id << " " << c.valor;
}

TEST_F(Pessoas, FiltrosDaPesquisa)
{
    pessoa("pa", {{"nome", "ANA PAULA"}, {"docfin", "52998224725"}, {"fone1", "11987654321"}, {"email", "ana@loja.com"},
                  {"nascimento", QDate(1990, 3, 15)}, {"categoriaid", "vip"}});
    pessoa("pb", {{"nome", "BRUNO"}, {"apelido", "BETO 11"}, {"fone3", "2133334444"}, {"nascimento", QDate(1985, 3, 1)}});
    pessoa("pc", {{"nome", "CARLA"}, {"docid", "MG123"}, {"nascimento", QDate(1990, 12, 3)}, {"categoriaid", "vip"}});
    pessoa("pd", {{"nome", "DANIEL"}, {"status", 0}, {"nascimento", QDate(2000, 3, 9)}});
    pessoa("pe", {{"nome", "EDU"}, {"status", -2}});
    pessoa("fa", {{"nome", "FUNCIONARIO"}});
    pessoa("fb", {{"nome", "EX FUNCIONARIO"}});
    SessaoGlobal.empresaId = "E1";
    ASSERT_TRUE(gravarPermissao("fa", "Abrir Caixa", true));
    ASSERT_TRUE(gravarPermissao("fb", "Abrir Caixa", true));
    ASSERT_TRUE(gravarPermissao("fb", "Abrir Caixa", false)); // only a revoked row left

    const struct
    {
        FiltroPessoas f;
        QStringList ids;
    } casos[] = {
        {{}, {"pa", "pb", "pc", "fb", "fa"}},
        {{0}, {"pd"}},
        {{-2}, {}},
        // Letters only: never the document or phone columns.
        {{1, "ana"}, {"pa"}},
        {{1, "BETO"}, {"pb"}},
        {{1, "MG"}, {"pc"}},
        {{1, "MG1"}, {"pa", "pb", "pc"}}, // its digit "1" is in the others' phones
        {{1, "pc"}, {"pc"}}, // the id
        // Case and accents are ignored in the texts, the identity number and e-mail included.
        {{1, "mg123"}, {"pc"}},
        {{1, "ÂNA@LOJA"}, {"pa"}},
        // Digits however they are punctuated match documents and phones, and texts as typed.
        {{1, "529.982"}, {"pa"}},
        {{1, "(11) 98765-4321"}, {"pa"}},
        {{1, "3333-4444"}, {"pb"}},
        {{1, "11"}, {"pa", "pb"}}, // p2's nickname holds "11"
        {{1, "%"}, {}},
        {{1, "' OR ''='"}, {}},
        {{1, "' OR 1=1 --"}, {"pa"}}, // only its digits "11" match, in a phone
        {{1, "", "vip"}, {"pa", "pc"}},
        {{1, "", "", 3}, {"pa", "pb"}},
        {{0, "", "", 3}, {"pd"}},
        {{1, "", "vip", 3}, {"pa"}},
        {{1, "carla", "vip", 3}, {}},
        {{1, "", "", 13}, {"pa", "pb", "pc", "fb", "fa"}}, // no such month: no month filter
        {{1, "", "", 0, true}, {"fa"}},
    };
    for (const auto& c : casos)
        EXPECT_EQ(ids(c.f), c.ids) << c.f.texto.toStdString() << " status " << c.f.status << " mes " << c.f.mesAniversario;
}

// The password is stored only as its hash; the employee login accepts it; an empty field keeps
// the stored hash.
TEST_F(Pessoas, SenhaGravadaComoHashEntraNoLogin)
{
    RegistroBuffer p("pessoas");
    ASSERT_TRUE(p.abrirParaEdicao(banco(), "pessoa1", valoresNovaPessoa()));
    p.definir("nome", "CAIXA UM");
    p.definir("docfin", "529.982.247-25");
    EXPECT_EQ(definirSenhaPessoa(p, "Segredo 42"), ResultadoSenha::Trocada);
    ASSERT_EQ(validarGravacaoPessoa(p, nullptr), ValidacaoPessoa::Ok);
    QString erro;
    ASSERT_TRUE(p.gravar(banco(), &erro)) << erro.toStdString();

    const QString guardada = coluna("pessoa1", "senha").toString();
    EXPECT_TRUE(ehHashSenha(guardada)) << guardada.toStdString();
    EXPECT_FALSE(guardada.contains("egredo", Qt::CaseInsensitive));
    EXPECT_LE(guardada.size(), 50);
    EXPECT_EQ(coluna("pessoa1", "docfin").toString(), "52998224725");
    EXPECT_EQ(efetuarLoginFuncionario("529.982.247-25", " segredo 42", false), ResultadoLoginFuncionario::Funcionario);
    EXPECT_EQ(SessaoGlobal.usuarioId, "pessoa1");

    // Reopened: an empty or blank field leaves the hash as it is.
    RegistroBuffer outra("pessoas");
    ASSERT_TRUE(outra.abrirParaEdicao(banco(), "pessoa1", valoresNovaPessoa()));
    EXPECT_EQ(definirSenhaPessoa(outra, "   "), ResultadoSenha::Mantida);
    EXPECT_FALSE(outra.alterado());
}

// Name required; the account's e-mail only for the administrator; a duplicate document only
// when confirmed; digits only in the document, phones and CEP, the e-mail trimmed.
// An alphanumeric CNPJ is stored with its letters, in capitals, like a numeric one its digits.
TEST_F(Pessoas, CNPJAlfanumericoGuardado)
{
    for (const auto& [digitado, guardado] : {std::pair{"12.abc.345/01de-35", "12ABC34501DE35"},
                                             std::pair{"11.222.333/0001-81", "11222333000181"}}) {
        RegistroBuffer p("pessoas");
        ASSERT_TRUE(p.abrirParaEdicao(banco(), QString("p-") + guardado, valoresNovaPessoa()));
        p.definir("nome", "LOJA");
        p.definir("docfin", digitado);
        ASSERT_EQ(validarGravacaoPessoa(p, nullptr), ValidacaoPessoa::Ok) << digitado;
        EXPECT_EQ(p.valor("docfin").toString(), guardado);
    }
}

TEST_F(Pessoas, ValidacaoAoGravar)
{
    SessaoGlobal.firebaseLocalUID = kUid;
    SessaoGlobal.firebaseEmail = "dono@loja.com";
    pessoa("existente", {{"nome", "OUTRA"}, {"docfin", "52998224725"}});

    RegistroBuffer p("pessoas");
    ASSERT_TRUE(p.abrirParaEdicao(banco(), "nova", valoresNovaPessoa()));
    RegistroBuffer e("enderecos");
    ASSERT_TRUE(e.abrirParaEdicao(banco(), "end1", valoresNovoEnderecoPessoa()));

    p.definir("nome", "   ");
    msgs->esperar(Tipo::Avisar, "necessário informar o nome");
    EXPECT_EQ(validarGravacaoPessoa(p, &e), ValidacaoPessoa::NomeVazio);

    p.definir("nome", "NOVA");
    p.definir("email", " DONO@loja.com ");
    msgs->esperar(Tipo::Avisar, "e-mail do Administrador");
    EXPECT_EQ(validarGravacaoPessoa(p, &e), ValidacaoPessoa::EmailDaConta);
    EXPECT_EQ(p.valor("email").toString(), "");

    p.definir("email", "  nova@loja.com ");
    p.definir("docfin", "529.982.247-25");
    p.definir("fone1", "(11) 9 8765-4321");
    p.definir("fone2", "+55 21 3333 4444");
    e.definir("cep", "01.310-100");
    msgs->esperar(Tipo::Confirmar, "mesmo CPF/CNPJ", false);
    EXPECT_EQ(validarGravacaoPessoa(p, &e), ValidacaoPessoa::DocumentoDuplicado);
    EXPECT_EQ(p.valor("docfin").toString(), "529.982.247-25"); // nothing changed on a refusal

    msgs->esperar(Tipo::Confirmar, "mesmo CPF/CNPJ", true);
    ASSERT_EQ(validarGravacaoPessoa(p, &e), ValidacaoPessoa::Ok);
    EXPECT_EQ(p.valor("docfin").toString(), "52998224725");
    EXPECT_EQ(p.valor("fone1").toString(), "11987654321");
    EXPECT_EQ(p.valor("fone2").toString(), "552133334444");
    EXPECT_EQ(p.valor("email").toString(), "nova@loja.com");
    EXPECT_EQ(e.valor("cep").toString(), "01310100");

    // The administrator's own row keeps the account's e-mail.
    RegistroBuffer adm("pessoas");
    ASSERT_TRUE(adm.abrirParaEdicao(banco(), kUid, valoresNovaPessoa()));
    adm.definir("nome", "ADMINISTRADOR");
    adm.definir("email", "dono@loja.com");
    EXPECT_EQ(validarGravacaoPessoa(adm, nullptr), ValidacaoPessoa::Ok);
    EXPECT_EQ(adm.valor("email").toString(), "dono@loja.com");
}
