#include "core/ganchos.h"
#include "core/session/uVariaveisGlobais.h"
#include "support/bancoTeste.h"
#include "support/fixtures.h"
#include "support/janelasTeste.h"
#include "sync/importacoes/windows/janelasImportacoes.h"
#include "sync/importacoes/windows/uImportarColagem.h"
#include "sync/importacoes/windows/uImportarListas.h"
#include "sync/importacoes/windows/uImportarXML.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

namespace {
using Tipo = MensagensRoteirizadas::Tipo;

class JanelasImportacoes : public BancoModeloFixture
{
protected:
    void SetUp() override
    {
        BancoModeloFixture::SetUp();
        SessaoGlobal.firebaseLocalUID = "U1";
        SessaoGlobal.usuarioId = "U1";
        SessaoGlobal.empresaId = "E1";
        SessaoGlobal.imovelId = "M1";
        executarSQL(banco(), "INSERT INTO \"imoveis\" (\"id\", \"empresaid\", \"nome\", \"status\") VALUES ('M1', 'E1', 'LOJA', 1)");
    }
    void TearDown() override
    {
        limparGanchos();
        BancoModeloFixture::TearDown();
    }
    static QString nota() { return QStringLiteral(QV_DADOS_TESTES_IMPORTACOES "/nfe_compra.xml"); }
};
}

// Start, load, price and conclude: the purchase is opened in the sale window and the import
// window closes. F4 does nothing before a load.
TEST_F(JanelasImportacoes, ImportarXMLDoInicioAConclusao)
{
    TformImportarXML j;
    ativarJanela(&j);
    teclaJanela(&j, Qt::Key_F4);
    EXPECT_FALSE(j.btnConcluir->isEnabled());
    EXPECT_TRUE(j.abas->isTabVisible(4));

    j.edCaminhoInicio->setText(nota());
    j.edMargemInicio->setText("50");
    j.comecar();
    ASSERT_EQ(j.gradeItens->rowCount(), 2);
    EXPECT_TRUE(j.btnConcluir->isEnabled());
    EXPECT_FALSE(j.abas->isTabVisible(4));
    EXPECT_EQ(j.abas->tabText(1), "Itens da Nota (2)");
    EXPECT_TRUE(QFile::exists(pasta() + "temp_xml.db"));

    // Nothing priced yet: the first line is missing its sale unit.
    msgs->esperar(Tipo::Avisar, "unidade de venda");
    teclaJanela(&j, Qt::Key_F4);
    EXPECT_EQ(j.abas->currentIndex(), 2);

    msgs->esperar(Tipo::Informar, "Unidade de Compra foi aplicada");
    j.aplicarUnidadeCompraEmTodas();
    j.cadastrarNaoVinculados();
    for (int i = 0; i < 2; ++i) {
        j.irParaLinha(i);
        j.recalcularAtual();
    }
    // Cost 18.75 a box (30 + taxes 4.50 + freight share 3 for 2 boxes) plus 50 %.
    EXPECT_DOUBLE_EQ(j.linhas().at(0).numero("vendavunitario"), 28.13);
    QString aberta;
    ganchos().financeiro.abrirVenda = [&](QWidget*, const QString& id) { aberta = id; };
    teclaJanela(&j, Qt::Key_F4);
    EXPECT_FALSE(aberta.isEmpty());
    EXPECT_EQ(aberta, j.comercioid);
    EXPECT_EQ(valorSQL(banco(), "SELECT COUNT(*) FROM \"comerciositens\" WHERE \"comercioid\" = ?", {aberta}).toInt(), 2);
    EXPECT_EQ(j.result(), QDialog::Accepted);
}

// A file that is no authorised NF-e is told, and nothing stays staged to conclude.
TEST_F(JanelasImportacoes, ImportarXMLArquivoRecusado)
{
    const QString ruim = caminho("ruim.xml");
    QFile f(ruim);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\"><NFe><infNFe Id=\"NFe1\">");
    f.close();
    TformImportarXML j;
    j.edCaminhoInicio->setText(ruim);
    msgs->esperar(Tipo::Avisar, "nao contem uma NFe valida");
    j.comecar();
    EXPECT_EQ(j.gradeItens->rowCount(), 0);
    EXPECT_FALSE(j.btnConcluir->isEnabled());
}

// The paste window of people: its result tabs, and the item list's command reaches the
// complete item import through the menu registry.
TEST_F(JanelasImportacoes, ColagemDePessoas)
{
    TformImportarPessoasEnderecos j;
    QStringList colunas(26);
    colunas[1] = "Maria Souza";
    j.MemoDados->setPlainText(colunas.join('\t') + "\nlinha curta");
    msgs->esperar(Tipo::Informar, "Processo Finalizado!");
    j.btnSalvarClick();
    EXPECT_TRUE(j.sucesso->toPlainText().contains("Pessoa: MARIA SOUZA () importado com sucesso!"));
    EXPECT_TRUE(j.logaviso->toPlainText().contains("Linha #2 inválida colunas insuficientes..."));
    EXPECT_EQ(j.abas->currentWidget(), j.sucesso);

    registrarJanelasImportacoes();
    const auto criar = ganchos().menu.janela("TformImportarItensCompleto");
    ASSERT_TRUE(criar);
    std::unique_ptr<QWidget> itens(criar(nullptr, {}, nullptr));
    EXPECT_NE(qobject_cast<TformImportarItensCompleto*>(itens.get()), nullptr);
}

// The item list: validation records its verdict, the import asks for the type first and then
// writes the valid list.
TEST_F(JanelasImportacoes, ListaDeItens)
{
    TformImportarItens j;
    EXPECT_EQ(j.TipoLista->checkedId(), 2);
    j.MemoLista->setPlainText("Arroz\t1\t2\nFeijão\t1");
    j.validar();
    EXPECT_EQ(j.LISTA_VALIDA, 0);
    EXPECT_TRUE(j.logaviso->toPlainText().contains("Erro na linha #2 | 1 tabulações encontradas!"));
    j.MemoLista->setPlainText("Arroz\t1\t2\nFeijão\t1\tR$ 3.50");
    j.validar();
    EXPECT_EQ(j.LISTA_VALIDA, 1);
    msgs->esperar(Tipo::Avisar, "Informe o tipo de item");
    j.iniciar();
    j.TipoItem->setCurrentText("PRODUTOS");
    j.iniciar();
    EXPECT_TRUE(j.logaviso->toPlainText().endsWith(">>> PROCESSO DE IMPORTAÇÃO FINALIZADO <<<"));
    EXPECT_EQ(valorSQL(banco(), "SELECT COUNT(*) FROM \"itensprecos\"").toInt(), 2);
}
