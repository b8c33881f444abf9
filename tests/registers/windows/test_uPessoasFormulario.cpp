#include "core/data/funcaoCarimbo.h"
#include "core/access/funcaoSenha.h"
#include "core/data/funcaoTamanhoColunas.h"
#include "core/ganchos.h"
#include "core/access/ganchosAcesso.h"
#include "registers/pessoas/ganchosPessoas.h"
#include "core/records/modeloConsulta.h"
#include "support/tabelasDeTeste.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/windows/base/uGradeConsulta.h"
#include "core/windows/base/campos/camposValor.h"
#include "registers/categorias/windows/uCategoriasPesquisa.h"
#include "registers/pessoas/windows/uPessoasFormulario.h"
#include "registers/pessoas/windows/uPessoasPesquisa.h"
#include "registers/categorias/windows/uGruposFuncao.h"
#include "registers/categorias/windows/uGruposPesquisa.h"
#include "schema/tabelas/tabelasSchema.h"
#include "support/fixtures.h"
#include "support/janelasTeste.h"
#include "support/bancoTeste.h"
#include "support/esperarAte.h"
#include "schema/derivados/funcaoBuscaTexto.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDesktopServices>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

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
        criarTabelasTeste(banco(), {"pessoas", "enderecos", "permissoes", "categorias", "pessoasgrupos", "grupos",
                                    "empresas", "imoveis", "locais"});
        SessaoGlobal.firebaseLocalUID = SessaoGlobal.usuarioId = kDono;
        SessaoGlobal.firebaseEmail = "dono@loja.com";
        SessaoGlobal.empresaId = "E1";
    }
    void TearDown() override
    {
        limparGanchos();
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
    // F5 saves (a second shortcut on the same key once left Qt firing neither).
    teclaJanela(&f, Qt::Key_F5);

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
    ganchosPermissoes().abrirPermissoes = [&](QWidget*, const QString&, const QString&) { ++aberturas; };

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
        p.esperarPrimeirasLinhas();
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

// The list is read off the GUI thread: the window is up before its rows are, and a pick or
// Enter made before they arrive waits for the first rows instead of finding an empty list.
TEST_F(PessoasJanelas, ListaLidaForaDaJanela)
{
    for (const auto& [id, nome] : {std::pair{"ana", "ANA"}, {"bruno", "BRUNO"}})
        ASSERT_FALSE(inserirLinha(banco(), "pessoas", {{"id", id}, {"nome", nome}, {"status", 1}}).isEmpty());
    {
        TformPessoasPesquisa p;
        p.modoPesquisa = 1;
        p.show();
        EXPECT_FALSE(p.modelo()->aberto());
        EXPECT_EQ(p.modelo()->linhas(), 0);
        teclaJanela(&p, Qt::Key_F3);
        EXPECT_EQ(p.itemSelecionado, "ana");
    }
    TformPessoasPesquisa p;
    p.modoPesquisa = 1;
    p.edPesquisa->setText("BRU");
    p.show();
    teclaEnter(p.grade());
    EXPECT_EQ(p.itemSelecionado, "bruno");
}

// The list reads only the columns it shows: each of them comes filled, with and without a
// typed text, and a pick still answers with the person's id and name.
TEST_F(PessoasJanelas, ListaLeAsColunasDaGrade)
{
    ASSERT_FALSE(inserirLinha(banco(), "pessoas",
                              {{"id", "ana"}, {"nome", "ANA LIMA"}, {"docfin", "52998224725"}, {"apelido", "ANINHA"},
                               {"docid", "MG-12.345"}, {"fone1", "11987654321"}, {"fone2", "2133334444"},
                               {"fone3", "3133335555"}, {"email", "ana@loja.com"}, {"nascimento", QDate(1990, 5, 17)},
                               {"obs", "nota longa"}, {"status", 1}})
                     .isEmpty());
    TformPessoasPesquisa p;
    p.modoPesquisa = 1;
    ativarJanela(&p);
    for (const QString& texto : {QString(), QStringLiteral("lima")}) {
        p.edPesquisa->setText(texto);
        p.filtrar();
        ASSERT_EQ(p.modelo()->linhas(), 1) << texto.toStdString();
        for (const ColunaGrade& c : p.modelo()->colunas())
            EXPECT_FALSE(p.modelo()->texto(0, c.campo).trimmed().isEmpty()) << c.campo.toStdString();
    }
    teclaJanela(&p, Qt::Key_F3);
    EXPECT_EQ(p.itemSelecionado, "ana");
    EXPECT_EQ(p.valorSelecionado("nome").toString(), "ANA LIMA");
}

// A typed text whose rows the trigrams narrow to a few is filtered as it is typed, without
// waiting for the pause in typing; a newer text then wins over it.
TEST_F(PessoasJanelas, TextoBaratoFiltraSemEsperarAPausa)
{
    for (const auto& [id, nome] : {std::pair{"ana", "ANA LIMA"}, {"bruno", "BRUNO LIMEIRA"}, {"caio", "CAIO"}})
        ASSERT_FALSE(inserirLinha(banco(), "pessoas", {{"id", id}, {"nome", nome}, {"status", 1}}).isEmpty());
    verificarBuscaTexto(banco());
    ASSERT_TRUE(buscaTextoDisponivel(banco(), "pessoas"));
    TformPessoasPesquisa p;
    p.esperaDigitacaoMs = 600000; // a pause this test never sees end
    ativarJanela(&p);
    p.esperarPrimeirasLinhas();
    ASSERT_TRUE(esperarAte([&] { return !p.modelo()->carregando() && p.modelo()->completo(); }));
    ASSERT_EQ(p.modelo()->linhas(), 3);
    for (const auto& [texto, linhas] : {std::pair{"lim", 2}, {"lima", 1}}) {
        p.edPesquisa->setText(texto);
        EXPECT_TRUE(esperarAte([&, l = linhas] {
            return !p.filtroAguardandoDigitacao() && !p.modelo()->carregando() && p.modelo()->linhas() == l;
        })) << texto;
    }
    EXPECT_EQ(p.modelo()->texto(0, "id"), "ana");
    p.reject();
}

// Enter on a list of one row acts as a double click in each mode (with two rows it picks
// nothing); in the credit-sales list a double click shows the account instead of the record.
TEST_F(PessoasJanelas, EnterNaLinhaUnicaEDuploCliqueNosFiados)
{
    for (const auto& [id, nome] : {std::pair{"ana", "ANA"}, {"bruno", "BRUNO"}})
        ASSERT_FALSE(inserirLinha(banco(), "pessoas", {{"id", id}, {"nome", nome}, {"status", 1}}).isEmpty());
    {
        TformPessoasPesquisa p;
        p.modoPesquisa = 1;
        ativarJanela(&p);
        teclaEnter(p.grade());
        EXPECT_TRUE(p.isVisible());
        EXPECT_TRUE(p.itemSelecionado.isEmpty());
        // Enter right after typing: the list of the typed text, not the one before the pause.
        p.edPesquisa->setText("BRU");
        teclaEnter(p.edPesquisa);
        EXPECT_FALSE(p.isVisible());
        EXPECT_EQ(p.itemSelecionado, "bruno");
    }
    {
        TformPessoasPesquisa p;
        ativarJanela(&p);
        p.edPesquisa->setText("ANA");
        QString aberta;
        quandoAbrirModal<TformPessoasFormulario>([&](TformPessoasFormulario* f) { aberta = f->id; });
        teclaEnter(p.edPesquisa);
        EXPECT_EQ(aberta, "ana");
        p.reject();
    }
    TformPessoasPesquisa p;
    p.modoFiados = 1;
    ativarJanela(&p);
    p.esperarPrimeirasLinhas();
    // Without the ledger the button is disabled and a double click opens nothing.
    EXPECT_FALSE(p.btnVerConta->isEnabled());
    emit p.grade()->doubleClicked(p.grade()->model()->index(0, 0));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    QString conta;
    ganchosPessoas().verConta.definir([&](QWidget*, const QString& pessoa) { conta = pessoa; });
    p.grade()->definirLinhaAtual(p.modelo()->localizar("id", "bruno"));
    emit p.grade()->doubleClicked(p.grade()->currentIndex());
    EXPECT_EQ(conta, "bruno");
    p.edPesquisa->setText("ANA");
    teclaEnter(p.edPesquisa);
    EXPECT_EQ(conta, "ana");
    p.reject();
}

// The groups tab: "Incluir Grupo" adds a stamped membership in the selected company, the same
// group twice is refused, "Remover Associação" takes it out; a person never saved is saved
// (and the window closes) instead of opening the groups.
TEST_F(PessoasJanelas, GruposDaPessoa)
{
    ASSERT_FALSE(inserirLinha(banco(), "pessoas", {{"id", "p1"}, {"nome", "ANA"}, {"status", 1}}).isEmpty());
    ASSERT_FALSE(inserirLinha(banco(), "empresas", {{"id", "E1"}, {"nome", "LOJA"}, {"status", 1}}).isEmpty());
    ASSERT_FALSE(
        inserirLinha(banco(), "grupos", {{"id", "g1"}, {"empresaid", "E1"}, {"nome", "VIP"}, {"tipo", 0}, {"status", 1}})
            .isEmpty());
    auto escolherGrupo = [] {
        quandoAbrirModal<TformGruposPesquisa>([](TformGruposPesquisa* g) {
            EXPECT_EQ(g->tipo, 0);
            g->grade()->definirLinhaAtual(g->modelo()->localizar("id", "g1"));
            g->selecionar();
        });
    };
    TformPessoasFormulario f;
    f.id = "p1";
    ativarJanela(&f);
    EXPECT_FALSE(f.GridGrupos->temLinhas());
    escolherGrupo();
    quandoAbrirModal<TformGruposFuncao>([](TformGruposFuncao* d) {
        EXPECT_EQ(d->pessoaid, "p1");
        d->confirmar();
    });
    f.btnIncluirGrupo->click();
    EXPECT_EQ(valor("SELECT COUNT(*) FROM \"pessoasgrupos\" WHERE \"pessoaid\" = 'p1' AND \"grupoid\" = 'g1' AND "
                    "\"empresaid\" = 'E1' AND \"status\" = 1 AND \"sincronizado\" = 0 AND \"dataupdate\" IS NOT NULL")
                  .toInt(),
              1);
    ASSERT_EQ(f.GridGrupos->modelo()->linhas(), 1);
    EXPECT_EQ(f.GridGrupos->valorAtual("gruponome").toString(), "VIP");
    EXPECT_EQ(f.GridGrupos->valorAtual("empresanome").toString(), "LOJA");

    escolherGrupo();
    msgs->esperar(Tipo::Avisar, "Esta pessoa já está adicionada na lista");
    f.btnIncluirGrupo->click();
    EXPECT_EQ(valor("SELECT COUNT(*) FROM \"pessoasgrupos\"").toInt(), 1);

    msgs->esperar(Tipo::Confirmar, "Registro de Associação ao Grupo");
    f.btnRemoverAssociacao->click();
    EXPECT_EQ(valor("SELECT \"status\" FROM \"pessoasgrupos\"").toInt(), -1);
    EXPECT_FALSE(f.GridGrupos->temLinhas());
    f.reject();

    TformPessoasFormulario nova;
    nova.id = "nova";
    ativarJanela(&nova);
    digitar(nova, "nome", "carla");
    nova.btnIncluirFuncao->click(); // nothing for a person never saved
    EXPECT_EQ(valor("SELECT COUNT(*) FROM \"pessoas\" WHERE \"id\" = 'nova'").toInt(), 0);
    nova.btnIncluirGrupo->click();
    EXPECT_FALSE(nova.isVisible());
    EXPECT_EQ(valor("SELECT \"nome\" FROM \"pessoas\" WHERE \"id\" = 'nova'").toString(), "CARLA");
}

// The delivery address sits in its group box; the category picture picks from the person
// categories, offers a category added there at once, and a picker closed without a pick
// leaves the person with no category.
TEST_F(PessoasJanelas, FiguraDaCategoriaEEnderecoDeEntrega)
{
    executarSQL(banco(), "INSERT INTO \"categorias\" (\"id\", \"nome\", \"tipo\", \"status\") VALUES "
                      "('K1', 'ATACADO', 'pessoascategorias', 1)");
    TformPessoasFormulario f;
    f.id = "nova";
    ativarJanela(&f);
    auto* grupo = f.findChild<QGroupBox*>("grupoEndereco");
    ASSERT_TRUE(grupo);
    EXPECT_EQ(grupo->title(), "Endereço para Entregas:");
    EXPECT_EQ(f.controle("logradouro", &f.endereco)->parentWidget(), grupo);

    quandoAbrirModal<TformCategoriasPesquisa>([&](TformCategoriasPesquisa* p) {
        EXPECT_EQ(p->tipodecategoria, "pessoascategorias");
        executarSQL(banco(), "INSERT INTO \"categorias\" (\"id\", \"nome\", \"tipo\", \"status\") VALUES "
                          "('K2', 'VAREJO', 'pessoascategorias', 1)");
        p->itemSelecionado = "K2";
        p->accept();
    });
    f.btnCategorias->click();
    auto* cb = f.controle<QComboBox>("categoriaid");
    ASSERT_TRUE(cb);
    EXPECT_EQ(cb->count(), 2);
    EXPECT_EQ(cb->currentText(), "VAREJO");
    EXPECT_EQ(f.registro().valor("categoriaid").toString(), "K2");

    quandoAbrirModal<TformCategoriasPesquisa>([](TformCategoriasPesquisa* p) { p->reject(); });
    f.btnCategorias->click();
    EXPECT_TRUE(f.registro().valor("categoriaid").isNull());
    EXPECT_EQ(cb->currentIndex(), -1);
    f.reject();
}

// Tab leaves "Data de Nascimento" for the next field, empty or filled, and what is typed next is
// that field's: the phone digits of a company never become its birth date.
TEST_F(PessoasJanelas, TabSaiDaDataDeNascimento)
{
    TformPessoasFormulario f;
    f.id = "nova";
    ativarJanela(&f);
    auto* nascimento = f.controle<CampoData>("nascimento");
    auto* limite = f.controle<QLineEdit>("limite");
    ASSERT_TRUE(nascimento && limite);
    for (const char* digitado : {"", "15031985"}) {
        SCOPED_TRACE(digitado);
        nascimento->setFocus();
        QTest::keyClicks(nascimento, QString::fromLatin1(digitado));
        QTest::keyClick(nascimento, Qt::Key_Tab);
        EXPECT_TRUE(limite->hasFocus());
        QTest::keyClicks(QApplication::focusWidget(), "1103");
        EXPECT_EQ(nascimento->data(), *digitado ? QDate(1985, 3, 15) : QDate()) << nascimento->text().toStdString();
        limite->clear();
    }
}
