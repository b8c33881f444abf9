/*
 * Shows the advanced ICMS rules in a grid on top of the common search window. The constructor sets
 * the access rights, the filter button and the columns, while the two functions after it supply
 * the query and the form for editing a rule.
 */
#include "fiscal/cadastros/windows/uFiscalRegrasICMS.h"

#include "core/access/tabelaPermissoes.h"
#include "core/windows/base/uGradeConsulta.h"
#include "fiscal/cadastros/funcaoRegrasICMS.h"
#include "fiscal/cadastros/windows/uFiscalRegrasICMSFormulario.h"

#include <QHBoxLayout>
#include <QPushButton>

TformFiscalRegrasICMS::TformFiscalRegrasICMS(QWidget* pai)
    : TformPesquisaBase(QStringLiteral("formFiscalRegrasICMS"), pai)
{
    setWindowTitle(QStringLiteral(".:: Parametrização de Regras Avançadas de ICMS ::."));
    // Searching and registering depend on the same permission, so whoever can open the list can
    // also add to it.
    direitos.pesquisar = textoPermissao(Permissao::CadastrarOperacoesFiscais);
    direitos.cadastrar = textoPermissao(Permissao::CadastrarOperacoesFiscais);
    auto* btnFiltrar = new QPushButton(QStringLiteral("Filtrar..."), painelFiltros());
    btnFiltrar->setObjectName(QStringLiteral("btnFiltrar"));
    connect(btnFiltrar, &QPushButton::clicked, this, [this] { filtrar(); });
    layoutFiltros()->addStretch(1);
    layoutFiltros()->addWidget(btnFiltrar);
    // Without arguments this drops every connection made to the button's signals, including those
    // of the base class.
    btnImprimir->disconnect();
    grade()->definirColunas({
        {"tipo", QStringLiteral("Tipo"), 50},
        {"uf", QStringLiteral("UF"), 40},
        {"ncm", QStringLiteral("NCM"), 90},
        {"precoid", QStringLiteral("Produto"), 120},
        {"aliquotainterna", QStringLiteral("Alíquota Interna"), 100},
        {"fcp", QStringLiteral("FCP"), 60},
        {"reducaobase", QStringLiteral("Redução de Base"), 100},
        {"mva", QStringLiteral("MVA"), 60},
        {"cst", QStringLiteral("CST"), 50},
        {"cbenef", QStringLiteral("cBenef"), 70},
        {"motivodesoneracao", QStringLiteral("Motivo Desoneração"), 140},
        {"descricao", QStringLiteral("Descrição"), 200},
    });
}

ConsultaSQL TformFiscalRegrasICMS::consulta() { return consultaRegrasICMS(); }

// The argument is ignored, so the same form serves both cases; the caller owns it.
std::unique_ptr<TformFormularioBase> TformFiscalRegrasICMS::criarFormulario(bool)
{
    return std::make_unique<TformFiscalRegrasICMSFormulario>(this);
}
