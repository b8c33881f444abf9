/*
 * Lists the cash registers of the session's company and starts the work on the selected one:
 * editing, deletion, statement, and opening or closing. The company lives in the session, not in
 * this window; the company box changes it there, and the caption and list are then refreshed from
 * it. Opening or closing runs in TformCaixasFechamento, and its result decides whether this list
 * closes too or is filtered again on the same register.
 */
#include "finance/caixas/windows/uCaixasPesquisa.h"

#include "core/access/funcaoPermissoes.h"
#include "finance/ganchosFinanceiro.h"
#include "core/records/statusRegistro.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/windows/base/campos/camposFormulario.h"
#include "core/windows/base/uGradeConsulta.h"
#include "finance/caixas/funcaoCaixas.h"
#include "finance/caixas/funcaoCaixasTrava.h"
#include "finance/caixas/windows/uCaixasFechamento.h"
#include "finance/caixas/windows/uCaixasFormulario.h"
#include "registers/pessoas/windows/uEmpresasPesquisa.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

TformCaixasPesquisa::TformCaixasPesquisa(QWidget* pai) : TformPesquisaBase(QStringLiteral("formCaixasPesquisa"), pai)
{
    setWindowTitle(QStringLiteral(".:: Caixas ::."));
    tituloCadastro = QStringLiteral("Caixas");
    tabela = QStringLiteral("caixas");
    rotuloRegistro = QStringLiteral("Caixa");
    direitos.cadastrar = QString::fromUtf8(kPermissaoCadastrarCaixas);
    direitos.excluir = QString::fromUtf8(kPermissaoCadastrarCaixas);
    btnCadastrar->setToolTip(QStringLiteral("Cadastrar um novo Caixa"));
    btnEditar->setToolTip(QStringLiteral("Editar Caixa Selecionado"));
    btnExcluir->setToolTip(QStringLiteral("Excluir Caixa Selecionado"));
    // The company box: a double click switches the program's company, and the list follows.
    PesquisaCampo empresa{.escolher = [](QWidget* p) {
                              // The company window is modal and lives on the stack, so its
                              // selection is copied out before it is destroyed.
                              TformEmpresasPesquisa e(p);
                              e.modoTroca = 1;
                              e.exec();
                              return e.itemSelecionado;
                          },
                          .tabela = QStringLiteral("empresas")};
    edEmpresa = new CampoPesquisa(empresa, painelFiltros());
    edEmpresa->setObjectName(QStringLiteral("edEmpresa"));
    // The chosen id is ignored on purpose: legendarEmpresa reads the company back from the
    // session, so box and title show the company the program is really using.
    connect(edEmpresa, &CampoPesquisa::idEscolhido, this, [this](const QString&) {
        legendarEmpresa();
        filtrar();
    });
    layoutFiltros()->addWidget(new QLabel(QStringLiteral("Empresa:"), painelFiltros()));
    layoutFiltros()->addWidget(edEmpresa);
    layoutFiltros()->addWidget(new QLabel(QStringLiteral("Clique em \"Cadastrar\" para cadastrar um novo Caixa."),
                                          painelFiltros()));
    btnExtrato = new QPushButton(QStringLiteral("Extrato"), painelFiltros());
    btnExtrato->setObjectName(QStringLiteral("btnExtrato"));
    btnAbrirFechar = new QPushButton(QStringLiteral("Abrir / Fechar Caixa"), painelFiltros());
    btnAbrirFechar->setObjectName(QStringLiteral("btnAbrirFechar"));
    for (QPushButton* b : {btnExtrato, btnAbrirFechar}) {
        // Without this, Enter in the dialog could press one of these buttons, as Qt makes push
        // buttons in a dialog auto-default.
        b->setAutoDefault(false);
        layoutFiltros()->addWidget(b);
    }
    connect(btnAbrirFechar, &QPushButton::clicked, this, [this] { abrirFecharCaixa(); });
    connect(btnExtrato, &QPushButton::clicked, this, [this] {
        // The statement needs a selected register, so a click on an empty list does nothing.
        if (temLinhas()) ganchosFinanceiro().abrirExtrato(this, idAtual(), valorSelecionado("nome").toString());
    });
    grade()->definirColunas({{"tiponome", QStringLiteral("Tipo"), 140},
                             {"nome", QStringLiteral("Nome"), 260},
                             {"statustexto", QStringLiteral("Status"), 90}});
}

void TformCaixasPesquisa::legendarEmpresa()
{
    edEmpresa->definirId(lerSessao(&TSessaoGlobal::empresaId));
    setWindowTitle(QStringLiteral(".:: ") + lerSessao(&TSessaoGlobal::empresaNome) + QStringLiteral(" - Caixas ::."));
}

// Any one of the three rights, to open, close or consult, is enough to use the list. The loop
// tests them with false; when all are missing, the consult right is asked for once more with true
// before the method returns false.
bool TformCaixasPesquisa::aoMostrar()
{
    legendarEmpresa();
    btnExtrato->setEnabled(ganchosFinanceiro().abrirExtrato.definido());
    btnAbrirFechar->setVisible(modoPesquisa != kModoPesquisaSelecao);
    for (const char* p : {kPermissaoAbrirCaixas, kPermissaoFecharCaixas, kPermissaoConsultarCaixas})
        if (verificarPermissao(QString::fromUtf8(p), false)) return true;
    verificarPermissao(QString::fromUtf8(kPermissaoConsultarCaixas), true);
    return false;
}

// Both upkeep calls run before the query is built, each time the list asks for it, so the rows
// reflect whatever they changed.
ConsultaSQL TformCaixasPesquisa::consulta()
{
    validarStatusCaixas();
    repararTiposCaixas();
    return consultaCaixas(verificarPermissao(QString::fromUtf8(kPermissaoCaixasTodosProfissionais), false));
}

std::unique_ptr<TformFormularioBase> TformCaixasPesquisa::criarFormulario(bool)
{
    return std::make_unique<TformCaixasFormulario>(this);
}

void TformCaixasPesquisa::excluir()
{
    // The list is filtered again only after a deletion that succeeded; otherwise it stays as it
    // is.
    if (temLinhas() && excluirCaixa(idAtual())) filtrar();
}

// On an empty list this closes the window as rejected. Otherwise the register is checked, handed
// to the closing window, and the list is accepted only if that window was.
void TformCaixasPesquisa::abrirFecharCaixa()
{
    if (!temLinhas()) return reject();
    const QString id = idAtual();
    // The check receives the status as listed, which may be older than the stored one. If it
    // fails, the list is read again with the same register passed along.
    if (!validarCaixaFechamento(id, valorSelecionado("status").toInt())) {
        filtrar(id);
        return;
    }
    // The starting balance is the value of the register's last operation: a last value of 150
    // starts at 150, and a register with none starts at 0.
    const auto ultima = caixaUltimaOperacaoLancamento(id);
    {
        // The three fields must be set before exec, because the window works from them:
        // calcularEsperados starts from saldoinicial, and done looks the register up by caixaid.
        // The inner block destroys the window before this list accepts.
        TformCaixasFechamento f(this);
        f.caixaid = id;
        f.caixanome = valorSelecionado("nome").toString();
        f.saldoinicial = ultima ? ultima->valor : 0;
        // The list closes with a register opened or closed, not when the closing was left.
        if (f.exec() != QDialog::Accepted) {
            filtrar(id);
            return;
        }
    }
    accept();
}
