#include "sales/comercioDeTeste.h"
#include "sales/entregas/funcaoEntregaComercio.h"

namespace {
class EntregaComercio : public ComercioFixture
{
protected:
    void endereco(const QString& id, const QString& pessoa, const QString& rua, int status)
    {
        executar("INSERT INTO \"enderecos\" (\"id\", \"origemid\", \"logradouro\", \"cep\", \"status\", \"link\") "
                 "VALUES (?, ?, ?, '11000000', ?, ?)",
                 {id, pessoa, rua, status, "https://maps.example/" + id});
    }
};
}

// The typed phone is matched exactly against the three phones of active people, as a bound
// value; of two matches the first by id wins.
TEST_F(EntregaComercio, PessoaPorTelefone)
{
    pessoa("P2", 0, "13 3333-1111");
    pessoa("P1", 0, "x");
    pessoa("P9", 0, "y");
    executar("UPDATE \"pessoas\" SET \"fone3\" = '13 3333-1111' WHERE \"id\" = 'P1'");
    executar("UPDATE \"pessoas\" SET \"fone2\" = '55', \"status\" = 0 WHERE \"id\" = 'P9'");
    const struct
    {
        QString fone;
        QString id;
    } casos[] = {{"13 3333-1111", "P1"}, {"13 3333-111", ""}, {"55", ""}, {"", ""}, {"' OR 1=1 --", ""}};
    for (const auto& c : casos) {
        const PessoaEncontrada p = pessoaPorTelefone(c.fone);
        EXPECT_EQ(p.id, c.id) << c.fone.toStdString();
        if (!c.id.isEmpty()) EXPECT_EQ(p.nome, "PESSOA " + c.id);
    }
}

// A new delivery row carries the document's id and the person's first address of any status;
// the customer copy takes active addresses only, with or without the link; an existing row is
// opened as stored; a row without a street is not worth storing.
TEST_F(EntregaComercio, EnderecoDaEntrega)
{
    endereco("A0", "P1", "RUA INATIVA", 0);
    endereco("A1", "P1", "RUA ATIVA", 1);
    RegistroBuffer e(QStringLiteral("enderecos"));
    ASSERT_TRUE(abrirEnderecoEntrega(e, "c1", "P1"));
    EXPECT_EQ(e.estado(), RegistroBuffer::Estado::Inserindo);
    EXPECT_EQ(e.valor("origemid").toString(), "c1");
    EXPECT_EQ(e.valor("origemtabela").toString(), "comercios");
    EXPECT_EQ(e.valor("logradouro").toString(), "RUA INATIVA");
    EXPECT_EQ(e.valor("cep").toString(), "11000000");
    EXPECT_TRUE(e.valor("link").isNull());

    EXPECT_TRUE(copiarEnderecoPessoa(e, "P1", true, true));
    EXPECT_EQ(e.valor("logradouro").toString(), "RUA ATIVA");
    EXPECT_EQ(e.valor("link").toString(), "https://maps.example/A1");
    EXPECT_FALSE(copiarEnderecoPessoa(e, "NINGUEM", true, true));
    EXPECT_EQ(e.valor("logradouro").toString(), "RUA ATIVA");
    EXPECT_TRUE(enderecoEntregaGravavel(e));
    ASSERT_TRUE(e.gravar(banco()));

    RegistroBuffer outra(QStringLiteral("enderecos"));
    ASSERT_TRUE(abrirEnderecoEntrega(outra, "c1", "P2"));
    EXPECT_EQ(outra.estado(), RegistroBuffer::Estado::Editando);
    EXPECT_EQ(outra.valor("logradouro").toString(), "RUA ATIVA");

    RegistroBuffer vazia(QStringLiteral("enderecos"));
    ASSERT_TRUE(abrirEnderecoEntrega(vazia, "c2", ""));
    EXPECT_FALSE(enderecoEntregaGravavel(vazia));
    vazia.definir("logradouro", "   ");
    EXPECT_FALSE(enderecoEntregaGravavel(vazia));
}
