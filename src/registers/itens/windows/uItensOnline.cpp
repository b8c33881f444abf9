/*
 * Builds a one-tab form over the "itens" table for an item's online description and visibility;
 * the constructor lays out the fields, and aoCarregar then fills in what depends on the loaded
 * record.
 */
#include "registers/itens/windows/uItensOnline.h"

#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

TformItensOnline::TformItensOnline(QWidget* pai)
    : TformFormularioBase(QStringLiteral("formItensOnline"), QStringLiteral("itens"), pai)
{
    setWindowTitle(QStringLiteral(".:: Descrição do Item no Catálago Online ::."));
    auto* abas = new QTabWidget(this);
    auto* pagina = new QWidget(abas);
    auto* l = new QVBoxLayout(pagina);
    auto* nome = new QLabel(pagina);
    nome->setObjectName(QStringLiteral("lbNome"));
    l->addWidget(nome);
    // The item's name is not among these fields, so it shows as a plain label that cannot be
    // edited here.
    montarCampos(pagina, {
        {.coluna = "descricao", .nome = "edDescricao", .tipo = TipoCampo::Memo},
        {.rotulo = "Mostrar o Produto na Versão Online / Móvel?", .coluna = "online", .nome = "grupoOnline",
         .tipo = TipoCampo::Radios, .opcoes = {{"Sim", 1}, {"Não", 0}, {"Funcionário", 2}}},
    });
    abas->addTab(pagina, QStringLiteral("Descrição Online"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(abas, 1);
    layout->addWidget(barraBotoes());
    // aoCarregar writes through this pointer, so it must be set before any record is loaded.
    m_nome = nome;
}

void TformItensOnline::aoCarregar()
{
    m_nome->setText(registro().valor("nome").toString());
    // Looked up by its column, "descricao", not by the object name "edDescricao".
    controle("descricao")->setFocus();
}
