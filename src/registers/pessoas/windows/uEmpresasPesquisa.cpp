/*
 * Lists the companies with a text filter and a check box for the excluded ones, and hands the
 * chosen row to the session logic or opens it in the company form. Callers set somentePesquisa,
 * modoTroca and ocultarSelecionar on the window before it is shown, because definirModo and
 * aoMostrar read them. Each filtering builds the query again from the search box and the check
 * box, so no copy of the filter is kept here.
 */
#include "registers/pessoas/windows/uEmpresasPesquisa.h"

#include "core/windows/base/campos/delegadoMascara.h"
#include "core/mensagens.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/records/statusRegistro.h"
#include "core/windows/base/uGradeConsulta.h"
#include "registers/pessoas/funcaoEmpresas.h"
#include "registers/pessoas/windows/uEmpresasFormulario.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

TformEmpresasPesquisa::TformEmpresasPesquisa(QWidget* pai) : TformPesquisaBase(QStringLiteral("formEmpresasPesquisa"), pai)
{
    setWindowTitle(QStringLiteral(".:: Empresas | Estabelecimentos | Filiais ::."));
    direitos.somenteAdministrador =
        QStringLiteral("Você só pode alterar o cadastro das empresa estando logado como ADMINISTRADOR DO SISTEMA.");
    criarFiltroTexto(QStringLiteral("Termos para pesquisa..."));
    // Enter goes to abrirOuSelecionar and does not filter; filtering by hand is the button or F3.
    connect(edPesquisa, &QLineEdit::returnPressed, this, [this] { abrirOuSelecionar(); });
    auto* btnFiltrar = new QPushButton(QStringLiteral("Filtrar"), painelFiltros());
    btnFiltrar->setObjectName(QStringLiteral("btnFiltrar"));
    // In a dialog an auto-default button answers Enter, which here belongs to the search box.
    btnFiltrar->setAutoDefault(false);
    connect(btnFiltrar, &QPushButton::clicked, this, [this] { filtrar(); });
    checkMostrarExcluidas = new QCheckBox(QStringLiteral("Mostrar Excluídas"), painelFiltros());
    checkMostrarExcluidas->setObjectName(QStringLiteral("checkMostrarExcluidas"));
    connect(checkMostrarExcluidas, &QCheckBox::toggled, this, [this] { filtrar(); });
    layoutFiltros()->addWidget(btnFiltrar);
    layoutFiltros()->addWidget(checkMostrarExcluidas);

    const QHash<QString, QString> status = {{QString::number(kStatusAtivo), QStringLiteral("Ativa")},
                                            {QString::number(kStatusInativo), QStringLiteral("Inativa")}};
    grade()->definirColunas({
        {"descricao", QStringLiteral("Descrição"), 200},
        {"nome", QStringLiteral("Razão Social"), 220},
        {"apelido", QStringLiteral("Nome Fantasia"), 180},
        {"docfin", QStringLiteral("CNPJ"), 130},
        {"docid", QStringLiteral("Inscrição Estadual"), 120},
        {"fone1", QStringLiteral("Telefone"), 110},
        {"email", QStringLiteral("E-mail"), 180},
        {"slogan", QStringLiteral("Slogan"), 180},
        {"status", QStringLiteral("Status"), 60, FormatoCampo::Padrao, Qt::AlignLeft | Qt::AlignVCenter, status},
    });
    // The view does not take ownership of a delegate, so the grid is also passed as its parent and
    // deletes it.
    grade()->setItemDelegate(new DelegadoMascara({{"docfin", Mascara::CPFouCNPJ}, {"fone1", Mascara::Telefone}}, grade()));
}

void TformEmpresasPesquisa::definirModo()
{
    // A pick (or a switch) is what these callers want.
    if (somentePesquisa == 1 || modoTroca == 1) modoPesquisa = kModoPesquisaSelecao;
}

bool TformEmpresasPesquisa::aoMostrar()
{
    // Companies are never deleted from here, and the register picks too.
    btnExcluir->hide();
    // The button is shown even when the window was not opened as a picker; only ocultarSelecionar
    // removes it.
    btnSelecionar->setVisible(!ocultarSelecionar);
    edPesquisa->setFocus();
    return true;
}

ConsultaSQL TformEmpresasPesquisa::consulta() { return consultaEmpresas(textoPesquisa(), checkMostrarExcluidas->isChecked()); }

bool TformEmpresasPesquisa::aoSelecionar()
{
    QString mensagem;
    // The row's name and status go along with its id, so they are the values of the last listing.
    // The fourth argument tells a switch of company from a plain pick.
    const bool ok = selecionarEmpresaDaPesquisa(idAtual(), valorSelecionado("nome").toString(),
                                                valorSelecionado("status").toInt(), modoTroca == 1, &mensagem);
    // A refusal shows the text filled in by the call and returns false, so the choice is not
    // reported as made.
    if (!ok) {
        mensagens().avisar(mensagem);
        return false;
    }
    return true;
}

std::unique_ptr<TformFormularioBase> TformEmpresasPesquisa::criarFormulario(bool)
{
    // The same form serves new and stored companies, so the flag is ignored. The caller owns the
    // form; having this window as parent too is fine, since a deleted child leaves its parent's
    // list.
    return std::make_unique<TformEmpresasFormulario>(this);
}

void TformEmpresasPesquisa::teclaF3()
{
    // F3 filters here and brings the cursor back to the search field.
    filtrar();
    edPesquisa->setFocus();
}
