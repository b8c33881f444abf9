#include "core/data/funcaoCarimbo.h"
#include "core/access/funcaoSenha.h"
#include "core/data/funcaoTamanhoColunas.h"
#include "core/ganchos.h"
#include "core/records/modeloConsulta.h"
#include "support/tabelasDeTeste.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/windows/base/uGradeConsulta.h"
#include "registers/windows/uPessoasFormulario.h"
#include "registers/windows/uPessoasPesquisa.h"
#include "schema/tabelasSchema.h"
#include "support/fixtures.h"
#include "support/janelasTeste.h"
#include "support/bancoTeste.h"

#include <QDesktopServices>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>

namespace {
using Tipo = MensagensRoteirizadas::Tipo;
const QString kDono = QStringLiteral("0123456789abcdef0123456789abcdef");

class PessoasJanelas : public BancoEmbutidoFixture
{
protected:
    void SetUp() override
    {
        BancoEmbutidoFixture::SetUp();
        usarCustoMinimoSenhaEmTestes(true);
        criarTabelasTeste(banco(), {"pessoas", "enderecos", "permissoes", "categorias"});
        registrarTamanhoColunasSchema();
        SessaoGlobal.firebaseLocalUID = SessaoGlobal.usuarioId = kDono;
        SessaoGlobal.firebaseEmail = "dono@loja.com";
        SessaoGlobal.empresaId = "E1";
    }
    void TearDown() override
    {
        limparGanchos();
        definirFonteTamanhoColunas({});
        usarCustoMinimoSenhaEmTestes(false);
        BancoEmbutidoFixture::TearDown();
    }
    QVariant valor(const QString& sql, const QVariantList& valores = {}) { return valorSQL(banco(), sql, valores); }
    static void digitar(TformPessoasFormulario& f, const QString& coluna, const QString& texto, bool endereco = false)
    {
        auto* e = f.controle<QLineEdit>(coluna, endereco ? &f.endereco : nullptr);
        ASSERT_NE(e, nullptr) << coluna.toStdString();
        e->selectAll();
        e->insert(texto);
    }
};
}

// A new person: Esc stores nothing; saved, the person is active with digits only in the
// document, phone and CEP, the password only as its hash (which the employee login takes),
// and one main address in Brazil.
TEST_F(PessoasJanelas, NovaPessoaSalvaComEnderecoESenhaEmHash)
{
    {
        TformPessoasFormulario f;
        f.id = "nova";
        ativarJanela(&f);
        digitar(f, "nome", "fulano");
        teclaJanela(&f, Qt::Key_Escape);
    }
    EXPECT_EQ(valor("SELECT COUNT(*) FROM \"pessoas\"").toInt(), 0);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM \"enderecos\"").toInt(), 0);

    TformPessoasFormulario f;
    f.id = "nova";
    ativarJanela(&f);
    ASSERT_FALSE(f.edSenha->isHidden()); // the administrator holds "Alterar Senha"
    digitar(f, "nome", "fulano de tal");
    digitar(f, "docfin", "529.982.247-25");
    digitar(f, "fone1", "(11) 98765-4321");
    digitar(f, "cep", "01310-100", true);
    f.edSenha->setText("Senha Nova");
    EXPECT_TRUE(f.salvar());

    EXPECT_EQ(valor("SELECT \"nome\" FROM \"pessoas\" WHERE \"id\" = 'nova'").toString(), "FULANO DE TAL");
    EXPECT_EQ(valor("SELECT \"docfin\" FROM \"pessoas\" WHERE \"id\" = 'nova'").toString(), "52998224725");
    EXPECT_EQ(valor("SELECT \"fone1\" FROM \"pessoas\" WHERE \"id\" = 'nova'").toString(), "11987654321");
    EXPECT_EQ(valor("SELECT \"status\" FROM \"pessoas\" WHERE \"id\" = 'nova'").toInt(), 1);
    const QString senha = valor("SELECT \"senha\" FROM \"pessoas\" WHERE \"id\" = 'nova'").toString();
    EXPECT_TRUE(ehHashSenha(senha));
    EXPECT_TRUE(conferirSenha("senha nova", senha));
    EXPECT_EQ(valor("SELECT \"cep\" || '/' || \"nome\" || '/' || \"pais\" || '/' || \"origemtabela\" FROM \"enderecos\" "
                    "WHERE \"origemid\" = 'nova' AND \"status\" = 1").toString(),
              "01310100/PRINCIPAL/BRASIL/pessoas");
}

// Opening a person with several active addresses writes nothing: every address stays as it
// was, and the window edits the first one.
TEST_F(PessoasJanelas, AbrirNaoGravaNada)
{
    ASSERT_FALSE(inserirLinha(banco(), "pessoas", {{"id", "p1"}, {"nome", "ANA"}, {"status", 1}}).isEmpty());
    for (const char* e : {"e1", "e2", "e3"})
        ASSERT_FALSE(inserirLinha(banco(), "enderecos", {{"id", e}, {"origemid", "p1"}, {"logradouro", QString("RUA ") + e}, {"status", 1}})
                         .isEmpty());
    QSqlQuery q(banco());
    ASSERT_TRUE(q.exec("UPDATE \"enderecos\" SET \"sincronizado\" = 1"));
    ASSERT_TRUE(q.exec("UPDATE \"pessoas\" SET \"sincronizado\" = 1"));
    {
        TformPessoasFormulario f;
        f.id = "p1";
        ativarJanela(&f);
        EXPECT_EQ(f.controle<QLineEdit>("logradouro", &f.endereco)->text(), "RUA E1");
        f.reject();
    }
    EXPECT_EQ(valor("SELECT COUNT(*) FROM \"enderecos\" WHERE \"status\" = 1 AND \"sincronizado\" = 1").toInt(), 3);
    EXPECT_EQ(valor("SELECT \"sincronizado\" FROM \"pessoas\" WHERE \"id\" = 'p1'").toInt(), 1);
}

// The administrator's row only for the administrator; another employee is told and the
// window closes. For the administrator the e-mail is the account's and is not editable.
TEST_F(PessoasJanelas, CadastroDoAdministrador)
{
    ASSERT_FALSE(inserirLinha(banco(), "pessoas", {{"id", kDono}, {"nome", "ADMINISTRADOR"}, {"status", 1}}).isEmpty());
    {
        TformPessoasFormulario f;
        f.id = kDono;
        ativarJanela(&f);
        EXPECT_EQ(f.controle<QLineEdit>("email")->text(), "dono@loja.com");
        EXPECT_FALSE(f.controle("email")->isEnabled());
        EXPECT_TRUE(f.edSenha->isHidden());
        EXPECT_EQ(f.lbSenha->text(), "Cadastro do Administrador");
        f.reject();
    }
    SessaoGlobal.usuarioId = "funcionario";
    TformPessoasFormulario f;
    f.id = kDono;
    msgs->esperar(Tipo::Avisar, "Você não pode editar estes os dados com seu login atual.");
    ativarJanela(&f);
    QCoreApplication::processEvents();
    EXPECT_FALSE(f.isVisible());
}

// The map link opens only a web address; the rights editor needs "Alterar Permissões" and
// the commands whose windows are missing stay disabled.
TEST_F(PessoasJanelas, LinkDoMapaEPermissoes)
{
    int aberturas = 0;
    ganchos().pessoas.abrirPermissoes = [&](QWidget*, const QString&, const QString&) { ++aberturas; };

    ASSERT_FALSE(inserirLinha(banco(), "pessoas", {{"id", "p1"}, {"nome", "ANA"}, {"status", 1}}).isEmpty());
    SessaoGlobal.usuarioId = "p1"; // holds no right
    TformPessoasFormulario f;
    f.id = "p1";
    ativarJanela(&f);
    EXPECT_TRUE(f.edSenha->isHidden()); // no "Alterar Senha"
    EXPECT_FALSE(f.btnConsultarSaldo->isEnabled());
    digitar(f, "link", "file:///etc/passwd", true);
    msgs->esperar(Tipo::Avisar, "não é um endereço da internet");
    f.btnAbrirLink->click();

    ASSERT_TRUE(f.btnIncluirPermissao->isEnabled());
    msgs->esperar(Tipo::Avisar, "Alterar Permissões");
    f.btnIncluirPermissao->click();
    EXPECT_EQ(aberturas, 0);
    SessaoGlobal.usuarioId = kDono;
    f.btnRemoverPermissao->click();
    EXPECT_EQ(aberturas, 1);
    f.reject();
}

// In a picker, a person registered with "Cadastrar" and saved is the pick; the
// administrator's row cannot be removed; the cloud refresh waits for its hook.
TEST_F(PessoasJanelas, PesquisaSelecionaNovoENaoExcluiAdministrador)
{
    ASSERT_FALSE(inserirLinha(banco(), "pessoas", {{"id", kDono}, {"nome", "ADMINISTRADOR"}, {"status", 1}}).isEmpty());
    {
        TformPessoasPesquisa p;
        ativarJanela(&p);
        EXPECT_FALSE(p.acaoAtualizarOnline->isEnabled());
        EXPECT_EQ(p.lbTotal->text(), "Total: 1");
        msgs->esperar(Tipo::Avisar, "pois ele é do Administrador");
        for (QPushButton* b : p.findChildren<QPushButton*>())
            if (b->text() == "Excluir") b->click();
        EXPECT_EQ(valor("SELECT \"status\" FROM \"pessoas\"").toInt(), 1);
        p.reject();
    }
    TformPessoasPesquisa p;
    p.modoPesquisa = 1;
    quandoAbrirModal<TformPessoasFormulario>([](TformPessoasFormulario* f) {
        auto* e = f->controle<QLineEdit>("nome");
        e->insert("beltrano");
        f->salvar();
    });
    ativarJanela(&p);
    teclaJanela(&p, Qt::Key_F2);
    EXPECT_FALSE(p.itemSelecionado.isEmpty());
    EXPECT_EQ(p.valorSelecionado("nome").toString(), "BELTRANO");
}
