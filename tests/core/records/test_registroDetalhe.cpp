#include "core/records/registroDetalhe.h"
#include "support/tabelasDeTeste.h"
#include "support/fixtures.h"
#include "support/bancoTeste.h"

#include <QSqlQuery>

namespace {
// A company and its address on Firebird.
class RegistroDetalhe : public BancoEmbutidoFixture
{
protected:
    void SetUp() override
    {
        BancoEmbutidoFixture::SetUp();
        criarTabelasTeste(banco(), {"empresas", "enderecos"});
    }
    QVariant valor(const QString& tabela, const QString& coluna, const QString& condicao)
    {
        return valorSQL(banco(), "SELECT \"" + coluna + "\" FROM \"" + tabela + "\" WHERE " + condicao);
    }
    int contar(const QString& tabela) { return valorSQL(banco(), "SELECT COUNT(*) FROM \"" + tabela + "\"").toInt(); }
    static RegistroFilho endereco()
    {
        return RegistroFilho("enderecos", "origemid", {{"origemtabela", "empresas"}, {"status", 1}}, {{"pais", "BRASIL"}});
    }
};
}

// A new company and its new address are written together; reopened, the child is the same
// row; an edit writes only the changed column, so another machine's change to the other
// column survives; a row of another owner table or an inactive one is not the child.
TEST_F(RegistroDetalhe, FilhoGravadoComOMestreSoOAlterado)
{
    QSqlQuery q(banco());
    ASSERT_TRUE(q.exec("INSERT INTO \"enderecos\" (\"id\", \"origemid\", \"origemtabela\", \"status\", \"logradouro\") "
                       "VALUES ('outro', 'e1', 'pessoas', 1, 'DE UMA PESSOA')"));
    ASSERT_TRUE(q.exec("INSERT INTO \"enderecos\" (\"id\", \"origemid\", \"origemtabela\", \"status\", \"logradouro\") "
                       "VALUES ('velho', 'e1', 'empresas', 0, 'ANTIGO')"));
    RegistroBuffer empresa("empresas");
    ASSERT_TRUE(empresa.abrirParaEdicao(banco(), "e1", {{"status", 1}}));
    RegistroFilho e = endereco();
    ASSERT_TRUE(e.abrir(banco(), "e1"));
    ASSERT_EQ(e.registro().estado(), RegistroBuffer::Estado::Inserindo);
    EXPECT_EQ(e.registro().valor("origemid").toString(), "e1");
    empresa.definir("nome", "LOJA");
    e.registro().definir("logradouro", "RUA A");
    e.registro().definir("bairro", "CENTRO");
    QString erro;
    ASSERT_TRUE(gravarMestreDetalhe(banco(), empresa, {&e}, &erro)) << erro.toStdString();
    EXPECT_EQ(valor("empresas", "nome", "\"id\" = 'e1'").toString(), "LOJA");
    const QString endId = e.registro().id();
    EXPECT_EQ(valor("enderecos", "pais", "\"id\" = '" + endId + "'").toString(), "BRASIL");
    EXPECT_EQ(valor("enderecos", "sincronizado", "\"id\" = '" + endId + "'").toInt(), 0);

    RegistroFilho reaberto = endereco();
    ASSERT_TRUE(reaberto.abrir(banco(), "e1"));
    EXPECT_EQ(reaberto.registro().id(), endId);
    EXPECT_EQ(reaberto.registro().estado(), RegistroBuffer::Estado::Editando);
    ASSERT_TRUE(q.exec("UPDATE \"enderecos\" SET \"bairro\" = 'OUTRO PC' WHERE \"id\" = '" + endId + "'"));
    reaberto.registro().definir("logradouro", "RUA B");
    ASSERT_TRUE(gravarMestreDetalhe(banco(), empresa, {&reaberto}));
    EXPECT_EQ(valor("enderecos", "logradouro", "\"id\" = '" + endId + "'").toString(), "RUA B");
    EXPECT_EQ(valor("enderecos", "bairro", "\"id\" = '" + endId + "'").toString(), "OUTRO PC");
    EXPECT_EQ(contar("enderecos"), 3);
}

// A child that cannot be written (a text longer than its column) rolls the main row back,
// new or edited; the buffers keep their state and changes, so fixing the value and saving
// again writes both.
TEST_F(RegistroDetalhe, FalhaNoFilhoDesfazOMestre)
{
    for (const bool existente : {false, true}) {
        SCOPED_TRACE(existente);
        const QString id = existente ? "e2" : "e3";
        QSqlQuery q(banco());
        if (existente)
            ASSERT_TRUE(q.exec("INSERT INTO \"empresas\" (\"id\", \"nome\", \"sincronizado\") VALUES ('e2', 'ANTES', 1)"));
        RegistroBuffer empresa("empresas");
        ASSERT_TRUE(empresa.abrirParaEdicao(banco(), id, {{"status", 1}}));
        const RegistroBuffer::Estado estado = empresa.estado();
        RegistroFilho e = endereco();
        ASSERT_TRUE(e.abrir(banco(), id));
        empresa.definir("nome", "DEPOIS");
        e.registro().definir("cep", "123456789012345"); // varchar(11)
        QString erro;
        EXPECT_FALSE(gravarMestreDetalhe(banco(), empresa, {&e}, &erro));
        EXPECT_FALSE(erro.isEmpty());
        EXPECT_EQ(valor("empresas", "nome", "\"id\" = '" + id + "'"), existente ? QVariant("ANTES") : QVariant());
        EXPECT_EQ(valor("empresas", "sincronizado", "\"id\" = '" + id + "'"), existente ? QVariant(1) : QVariant());
        EXPECT_FALSE(valor("enderecos", "id", "\"origemid\" = '" + id + "'").isValid());
        EXPECT_EQ(empresa.estado(), estado);
        EXPECT_EQ(empresa.valor("nome").toString(), "DEPOIS");
        EXPECT_EQ(e.registro().estado(), RegistroBuffer::Estado::Inserindo);

        e.registro().definir("cep", "12345678");
        ASSERT_TRUE(gravarMestreDetalhe(banco(), empresa, {&e}, &erro)) << erro.toStdString();
        EXPECT_EQ(valor("empresas", "nome", "\"id\" = '" + id + "'").toString(), "DEPOIS");
        EXPECT_EQ(valor("enderecos", "cep", "\"origemid\" = '" + id + "'").toString(), "12345678");
    }
}
