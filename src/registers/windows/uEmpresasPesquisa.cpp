/*
 * Lists companies by search text, with or without the deleted ones, and lets the user pick one or
 * switch the session to it. Each filter change calls filtrar, and consulta reads the current
 * filter widgets to build the query. Registering and editing are kept for administrators and open
 * the company form, after which the list is filtered again with that company's id.
 */
#include "registers/windows/uEmpresasPesquisa.h"

#include "core/funcaoUUID.h"
#include "core/modeloConsulta.h"
#include "core/mensagens.h"
#include "core/uVariaveisGlobais.h"
#include "registers/funcaoEmpresas.h"
#include "registers/windows/uEmpresasFormulario.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

TformEmpresasPesquisa::TformEmpresasPesquisa(QWidget* pai) : TformPesquisaBase(QStringLiteral("formEmpresasPesquisa"), pai)
{
    setWindowTitle(QStringLiteral(".:: Empresas | Estabelecimentos | Filiais ::."));
    edPesquisa = new QLineEdit(painelFiltros());
    edPesquisa->setObjectName(QStringLiteral("edPesquisa"));
    edPesquisa->setPlaceholderText(QStringLiteral("Termos para pesquisa..."));
    connect(edPesquisa, &QLineEdit::textChanged, this, [this] { filtrar(); });
    connect(edPesquisa, &QLineEdit::returnPressed, this, [this] { abrirOuSelecionar(); });
    auto* btnFiltrar = new QPushButton(QStringLiteral("Filtrar"), painelFiltros());
    btnFiltrar->setObjectName(QStringLiteral("btnFiltrar"));
    // In a dialog an auto-default button reacts to Enter. Turning that off leaves Enter in the
    // search field to returnPressed, which opens or selects the row.
    btnFiltrar->setAutoDefault(false);
    connect(btnFiltrar, &QPushButton::clicked, this, [this] { filtrar(); });
    checkMostrarExcluidas = new QCheckBox(QStringLiteral("Mostrar Excluídas"), painelFiltros());
    checkMostrarExcluidas->setObjectName(QStringLiteral("checkMostrarExcluidas"));
    connect(checkMostrarExcluidas, &QCheckBox::toggled, this, [this] { filtrar(); });
    layoutFiltros()->addWidget(edPesquisa, 1);
    layoutFiltros()->addWidget(btnFiltrar);
    layoutFiltros()->addWidget(checkMostrarExcluidas);
    // F3 filters here and brings the cursor back to the search field.
    atalho(QKeySequence(Qt::Key_F3), [this] {
        filtrar();
        edPesquisa->setFocus();
    });

    modelo()->definirColunas({
        {"descricao", QStringLiteral("Descrição"), 200},
        {"nome", QStringLiteral("Razão Social"), 220},
        {"apelido", QStringLiteral("Nome Fantasia"), 180},
        {"docfin", QStringLiteral("CNPJ"), 130},
        {"docid", QStringLiteral("Inscrição Estadual"), 120},
        {"fone1", QStringLiteral("Telefone"), 110},
        {"email", QStringLiteral("E-mail"), 180},
        {"slogan", QStringLiteral("Slogan"), 180},
        {"status", QStringLiteral("Status"), 60},
    });
}

// The mode fields are read here and not in the constructor, because callers set them on the
// finished object, as the stock window does with modoTroca = 1.
bool TformEmpresasPesquisa::aoMostrar()
{
    // Companies are never deleted from here; a pick (or a switch) is what the callers want.
    if (somentePesquisa == 1 || modoTroca == 1) modoPesquisa = 1;
    btnExcluir->hide();
    btnSelecionar->setVisible(true);
    edPesquisa->setFocus();
    return true;
}

ConsultaSQL TformEmpresasPesquisa::consulta() { return consultaEmpresas(edPesquisa->text(), checkMostrarExcluidas->isChecked()); }

// Passes the current row's id, name and status to the selection rule, together with whether this
// is a company switch. When the rule refuses, its message is shown and false is returned.
bool TformEmpresasPesquisa::aoSelecionar()
{
    QString mensagem;
    const bool ok = selecionarEmpresaDaPesquisa(idAtual(), valorSelecionado("nome").toString(),
                                                valorSelecionado("status").toInt(), modoTroca == 1, &mensagem);
    if (!ok) {
        mensagens().avisar(mensagem);
        return false;
    }
    return true;
}

// The id is created before the form opens, so the same value serves as the new record's key and as
// the argument to filtrar once the form closes.
void TformEmpresasPesquisa::cadastrar()
{
    if (!SessaoGlobal.usuarioEhAdministrador()) {
        mensagens().avisar(QStringLiteral("Você só pode alterar o cadastro das empresa estando logado como ADMINISTRADOR DO SISTEMA."));
        return;
    }
    TformEmpresasFormulario f(this);
    f.id = novoId();
    f.exec();
    filtrar(f.id);
}

// An empty list returns silently before the administrator check, so the warning appears only when
// there is a row to edit.
void TformEmpresasPesquisa::editar()
{
    if (!temLinhas()) return;
    if (!SessaoGlobal.usuarioEhAdministrador()) {
        mensagens().avisar(QStringLiteral("Você só pode alterar o cadastro das empresa estando logado como ADMINISTRADOR"));
        return;
    }
    TformEmpresasFormulario f(this);
    f.id = idAtual();
    f.exec();
    filtrar(f.id);
}
