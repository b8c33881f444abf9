#include "core/settings/funcaoConfigINI.h"
#include "core/data/funcaoTamanhoColunas.h"
#include "core/records/modeloConsulta.h"
#include "support/tabelasDeTeste.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/windows/base/uGradeConsulta.h"
#include "registers/pessoas/windows/uEmpresasFormulario.h"
#include "registers/pessoas/windows/uEmpresasPesquisa.h"
#include "schema/tabelas/tabelasSchema.h"
#include "support/fixtures.h"
#include "support/janelasTeste.h"
#include "support/bancoTeste.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QtTest/QTest>

namespace {
class EmpresasJanelas : public BancoEmbutidoFixture
{
protected:
    void SetUp() override
    {
        BancoEmbutidoFixture::SetUp();
        criarTabelasTeste(banco(), {"empresas", "enderecos"});
        SessaoGlobal.firebaseLocalUID = SessaoGlobal.usuarioId = "dono";
        SessaoGlobal.empresaId = "E1";
        SessaoGlobal.empresaNome = "LOJA";
        QSqlQuery q(banco());
        for (const char* sql : {"INSERT INTO \"empresas\" (\"id\", \"descricao\", \"nome\", \"status\") VALUES ('E1', 'Matriz', 'LOJA', 1)",
                                "INSERT INTO \"empresas\" (\"id\", \"descricao\", \"nome\", \"status\") VALUES ('E2', 'Filial', 'FILIAL', 1)",
                                "INSERT INTO \"empresas\" (\"id\", \"descricao\", \"nome\", \"status\") VALUES ('E3', 'Velha', 'VELHA', 0)"})
            ASSERT_TRUE(q.exec(sql)) << sql;
    }
    void TearDown() override
    {
        BancoEmbutidoFixture::TearDown();
    }
    QVariant valor(const QString& sql) { return valorSQL(banco(), sql); }
    static void digitar(TformEmpresasFormulario& f, const QString& coluna, const QString& texto, bool endereco = false)
    {
        auto* e = f.controle<QLineEdit>(coluna, endereco ? &f.endereco : nullptr);
        ASSERT_NE(e, nullptr) << coluna.toStdString();
        e->selectAll();
        e->insert(texto); // as typed or pasted
    }
    // Selects the row of that company in the search's list.
    static void irPara(TformEmpresasPesquisa& p, const QString& id)
    {
        const int linha = p.modelo()->localizar("id", id);
        ASSERT_GE(linha, 0) << id.toStdString();
        p.grade()->definirLinhaAtual(linha);
    }
};
}

// A new company with its address: the required fields are told, texts go upper case (the
// e-mail lower case), the CEP is kept as its digits; the address is one row of the company
// with the default label and country. Reopened, both show again; changing the address's
// number writes it into the same row.
TEST_F(EmpresasJanelas, RegistroComEnderecoSalvoEReaberto)
{
    {
        TformEmpresasFormulario f;
        f.id = "N1";
        ativarJanela(&f);
        EXPECT_EQ(valorMarcado(f.grupo("status")).toInt(), 1);
        EXPECT_EQ(f.controle<QLineEdit>("nome")->maxLength(), 100); // from the schema
        msgs->esperar(MensagensRoteirizadas::Tipo::Avisar, "Informe a descrição da Empresa ou Negócio.");
        teclaJanela(&f, Qt::Key_F4);
        ASSERT_TRUE(f.isVisible());
        digitar(f, "descricao", "padaria");
        msgs->esperar(MensagensRoteirizadas::Tipo::Avisar, "Informe o Nome da Empresa ou Negócio.");
        teclaJanela(&f, Qt::Key_F4);
        ASSERT_TRUE(f.isVisible());
        digitar(f, "nome", "padaria pão quente ltda");
        digitar(f, "email", "Contato@Pao.COM");
        digitar(f, "logradouro", "rua das flores", true);
        digitar(f, "cep", "12.345-678", true);
        EXPECT_EQ(f.controle<QLineEdit>("cep", &f.endereco)->text(), "12345-678");
        f.controle<QComboBox>("uf", &f.endereco)->setCurrentText("SP");
        EXPECT_EQ(f.controle("pais", &f.endereco)->focusPolicy(), Qt::ClickFocus);
        teclaJanela(&f, Qt::Key_F5);
        EXPECT_FALSE(f.isVisible());
    }
    EXPECT_EQ(valor("SELECT \"nome\" FROM \"empresas\" WHERE \"id\" = 'N1'").toString(), QStringLiteral("PADARIA PÃO QUENTE LTDA"));
    EXPECT_EQ(valor("SELECT \"email\" FROM \"empresas\" WHERE \"id\" = 'N1'").toString(), "contato@pao.com");
    EXPECT_EQ(valor("SELECT \"status\" FROM \"empresas\" WHERE \"id\" = 'N1'").toInt(), 1);
    const QString onde = " FROM \"enderecos\" WHERE \"origemid\" = 'N1' AND \"origemtabela\" = 'empresas' AND \"status\" = 1";
    EXPECT_EQ(valor("SELECT COUNT(*)" + onde).toInt(), 1);
    EXPECT_EQ(valor("SELECT \"logradouro\"" + onde).toString(), "RUA DAS FLORES");
    EXPECT_EQ(valor("SELECT \"cep\"" + onde).toString(), "12345678");
    EXPECT_EQ(valor("SELECT \"uf\"" + onde).toString(), "SP");
    EXPECT_EQ(valor("SELECT \"nome\"" + onde).toString(), "PRINCIPAL");
    EXPECT_EQ(valor("SELECT \"pais\"" + onde).toString(), "BRASIL");
    EXPECT_EQ(valor("SELECT \"sincronizado\"" + onde).toInt(), 0);

    {
        TformEmpresasFormulario f;
        f.id = "N1";
        ativarJanela(&f);
        EXPECT_EQ(f.controle<QLineEdit>("descricao")->text(), "PADARIA");
        EXPECT_EQ(f.controle<QLineEdit>("logradouro", &f.endereco)->text(), "RUA DAS FLORES");
        EXPECT_EQ(f.controle<QLineEdit>("cep", &f.endereco)->text(), "12345-678");
        EXPECT_EQ(f.controle<QComboBox>("uf", &f.endereco)->currentText(), "SP");
        digitar(f, "numero", "10a", true);
        teclaJanela(&f, Qt::Key_F4);
        EXPECT_FALSE(f.isVisible());
    }
    EXPECT_EQ(valor("SELECT COUNT(*)" + onde).toInt(), 1);
    EXPECT_EQ(valor("SELECT \"numero\"" + onde).toString(), "10A");
    EXPECT_EQ(valor("SELECT \"logradouro\"" + onde).toString(), "RUA DAS FLORES");

    // Esc drops an edit of the address as of the company.
    TformEmpresasFormulario f;
    f.id = "N1";
    ativarJanela(&f);
    digitar(f, "logradouro", "outra", true);
    f.reject();
    EXPECT_EQ(valor("SELECT \"logradouro\"" + onde).toString(), "RUA DAS FLORES");
}

// Turning the only active company inactive is refused and it is saved active; renaming the
// selected company renames the session's and the settings file's selection at once.
TEST_F(EmpresasJanelas, UnicaAtivaERenomearSelecionada)
{
    QSqlQuery q(banco());
    ASSERT_TRUE(q.exec("UPDATE \"empresas\" SET \"status\" = 0 WHERE \"id\" = 'E2'"));
    TformEmpresasFormulario f;
    f.id = "E1";
    ativarJanela(&f);
    botaoDoValor(f.grupo("status"), 0)->setChecked(true);
    digitar(f, "nome", "loja nova");
    msgs->esperar(MensagensRoteirizadas::Tipo::Avisar, "Voce precisa manter pelo menos 1 empresa ativa!");
    teclaJanela(&f, Qt::Key_F4);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(valor("SELECT \"status\" FROM \"empresas\" WHERE \"id\" = 'E1'").toInt(), 1);
    EXPECT_EQ(lerSessao(&TSessaoGlobal::empresaNome), "LOJA NOVA");
    EXPECT_EQ(lerINIString("Quorvel", "empresaselecionadanome", "config-local.ini", ""), "LOJA NOVA");
}

// The picker (search only) hands back the picked company and leaves the selection; an
// inactive company is refused; closed without a pick, nothing.
TEST_F(EmpresasJanelas, SeletorNaoTrocaASelecao)
{
    TformEmpresasPesquisa p;
    p.somentePesquisa = 1;
    ativarJanela(&p);
    ASSERT_EQ(p.modelo()->linhas(), 2);
    irPara(p, "E2");
    p.findChild<QPushButton*>("btnSelecionar")->click();
    EXPECT_FALSE(p.isVisible());
    EXPECT_EQ(p.itemSelecionado, "E2");
    EXPECT_EQ(lerSessao(&TSessaoGlobal::empresaId), "E1");
    EXPECT_EQ(lerINIString("Quorvel", "empresaselecionadaid", "config-local.ini", ""), "");

    ativarJanela(&p);
    p.checkMostrarExcluidas->setChecked(true);
    irPara(p, "E3");
    msgs->esperar(MensagensRoteirizadas::Tipo::Avisar, "Esta empresa não está \"Ativa\"");
    p.findChild<QPushButton*>("btnSelecionar")->click();
    EXPECT_TRUE(p.isVisible());
    EXPECT_TRUE(p.itemSelecionado.isEmpty());
    p.reject();
    EXPECT_TRUE(p.itemSelecionado.isEmpty());
}

// The switcher makes the picked company the program's selection, in the session and in
// config-local.ini.
TEST_F(EmpresasJanelas, TrocaASelecao)
{
    TformEmpresasPesquisa p;
    p.modoTroca = 1;
    ativarJanela(&p);
    irPara(p, "E2");
    emit p.grade()->doubleClicked(p.grade()->currentIndex());
    EXPECT_FALSE(p.isVisible());
    EXPECT_EQ(p.itemSelecionado, "E2");
    EXPECT_EQ(lerSessao(&TSessaoGlobal::empresaId), "E2");
    EXPECT_EQ(lerSessao(&TSessaoGlobal::empresaNome), "FILIAL");
    EXPECT_EQ(lerINIString("Quorvel", "empresaselecionadaid", "config-local.ini", ""), "E2");
    EXPECT_EQ(lerINIString("Quorvel", "empresaselecionadanome", "config-local.ini", ""), "FILIAL");
}

// The company's CNPJ gets the same check as a person's document: "123" is refused and nothing
// is stored; a right CNPJ typed with its mask is stored as its digits.
TEST_F(EmpresasJanelas, CnpjConferido)
{
    TformEmpresasFormulario f;
    f.id = "N2";
    ativarJanela(&f);
    digitar(f, "descricao", "Padaria");
    digitar(f, "nome", "Padaria Ltda");
    digitar(f, "docfin", "123");
    msgs->esperar(MensagensRoteirizadas::Tipo::Avisar, "CNPJ ou CPF inválidos");
    EXPECT_FALSE(f.salvar());
    EXPECT_EQ(valor("SELECT COUNT(*) FROM \"empresas\" WHERE \"id\" = 'N2'").toInt(), 0);
    digitar(f, "docfin", "11.222.333/0001-81");
    EXPECT_TRUE(f.salvar());
    EXPECT_EQ(valor("SELECT \"docfin\" FROM \"empresas\" WHERE \"id\" = 'N2'").toString(), "11222333000181");
}

// The document field takes an alphanumeric CNPJ as it takes a numeric one: masked as typed,
// stored with its letters, shown again masked; wrong check digits are refused.
TEST_F(EmpresasJanelas, CNPJAlfanumericoGuardadoComAsLetras)
{
    const struct
    {
        const char* digitado;
        const char* naCaixa;
        const char* guardado; // nullptr: refused
    } casos[] = {
        {"12.abc.345/01de-35", "12.ABC.345/01DE-35", "12ABC34501DE35"},
        {"12ABC34501DE35", "12.ABC.345/01DE-35", "12ABC34501DE35"},
        {"11222333000181", "11.222.333/0001-81", "11222333000181"},
        {"12.ABC.345/01DE-36", "12.ABC.345/01DE-36", nullptr},
    };
    int n = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.digitado);
        const QString id = QString("D%1").arg(++n);
        {
            TformEmpresasFormulario f;
            f.id = id;
            ativarJanela(&f);
            digitar(f, "descricao", "padaria");
            digitar(f, "nome", "padaria ltda");
            digitar(f, "docfin", c.digitado);
            EXPECT_EQ(f.controle<QLineEdit>("docfin")->text(), c.naCaixa);
            if (!c.guardado) msgs->esperar(MensagensRoteirizadas::Tipo::Avisar, "CNPJ ou CPF inválidos");
            teclaJanela(&f, Qt::Key_F4);
            msgs->verificarConsumidas();
            EXPECT_EQ(f.isVisible(), c.guardado == nullptr);
            if (f.isVisible()) f.reject();
        }
        if (!c.guardado) {
            EXPECT_EQ(valor("SELECT COUNT(*) FROM \"empresas\" WHERE \"id\" = '" + id + "'").toInt(), 0);
            continue;
        }
        EXPECT_EQ(valor("SELECT \"docfin\" FROM \"empresas\" WHERE \"id\" = '" + id + "'").toString(), c.guardado);
        TformEmpresasFormulario f;
        f.id = id;
        ativarJanela(&f);
        EXPECT_EQ(f.controle<QLineEdit>("docfin")->text(), c.naCaixa);
        f.reject();
    }
}
