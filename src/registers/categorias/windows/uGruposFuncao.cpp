/*
 * Runs the modal dialog that gathers the references of one membership. A pick in a search field
 * arrives through idEscolhido and is copied into the matching public string, so the strings, not
 * the widgets, carry the result. Showing the dialog works the other way round and loads the fields
 * from the strings, so the caller has to set them, and tipo, before opening it. Confirming checks
 * the function where the group's kind demands one and then accepts; cancelling rejects.
 */
#include "registers/categorias/windows/uGruposFuncao.h"

#include "core/records/ganchosCadastros.h"
#include "core/mensagens.h"
#include "core/windows/base/campos/camposFormulario.h"
#include "registers/categorias/funcaoGrupos.h"
#include "registers/categorias/windows/uCategoriasPesquisa.h"
#include "registers/imoveis/windows/uComodosPesquisa.h"
#include "registers/imoveis/windows/uImoveisPesquisa.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

TformGruposFuncao::TformGruposFuncao(QWidget* pai) : TformDialogoBase(QStringLiteral("formGruposFuncao"), pai)
{
    setWindowTitle(QStringLiteral(".:: Informe a Função ::."));
    const QString selecione = QStringLiteral("Selecione...");
    // The callback sets tipodecategoria and titulo on the search window before a choice is made,
    // because the same category search serves other kinds too; without this it would not be told
    // to offer functions.
    edFuncao = new CampoPesquisa({[](QWidget* pai) {
                                      return escolherNaPesquisa<TformCategoriasPesquisa>(pai, [](TformCategoriasPesquisa& p) {
                                          p.tipodecategoria = QStringLiteral("funcoes");
                                          p.titulo = QStringLiteral("Funções");
                                      });
                                  },
                                  "categorias", "nome", selecione},
                                 this);
    // People are picked through the hook in ganchosCadastros(), so unlike the other three fields
    // this one needs no search window class or header of its own here.
    edPessoa = new CampoPesquisa({[](QWidget* pai) { return ganchosCadastros().escolherPessoa(pai); }, "pessoas", "nome",
                                  selecione},
                                 this);
    edImovel = new CampoPesquisa({[](QWidget* pai) { return escolherNaPesquisa<TformImoveisPesquisa>(pai); }, "imoveis",
                                  "nome", selecione},
                                 this);
    edComodo = new CampoPesquisa({[](QWidget* pai) { return escolherNaPesquisa<TformComodosPesquisa>(pai); }, "locais",
                                  "nome", selecione},
                                 this);
    edFuncao->setObjectName(QStringLiteral("edFuncao"));
    edPessoa->setObjectName(QStringLiteral("edPessoa"));
    edImovel->setObjectName(QStringLiteral("edImovel"));
    edComodo->setObjectName(QStringLiteral("edComodo"));
    connect(edFuncao, &CampoPesquisa::idEscolhido, this, [this](const QString& id) { funcaoid = id; });
    connect(edPessoa, &CampoPesquisa::idEscolhido, this, [this](const QString& id) { pessoaid = id; });
    connect(edImovel, &CampoPesquisa::idEscolhido, this, [this](const QString& id) { imovelid = id; });
    connect(edComodo, &CampoPesquisa::idEscolhido, this, [this](const QString& id) { localid = id; });

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Função"), edFuncao);
    form->addRow(QStringLiteral("Nome da Pessoa"), edPessoa);
    form->addRow(QStringLiteral("Imóvel"), edImovel);
    form->addRow(QStringLiteral("Cômodo"), edComodo);
    auto* btnConfirmar = new QPushButton(QStringLiteral("Confirmar [F4]"), this);
    btnConfirmar->setObjectName(QStringLiteral("btnConfirmar"));
    auto* btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    connect(btnConfirmar, &QPushButton::clicked, this, &TformGruposFuncao::confirmar);
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    botoes->addWidget(btnConfirmar);
    botoes->addWidget(btnCancelar);
    auto* l = new QVBoxLayout(this);
    l->addLayout(form);
    l->addLayout(botoes);
    // F5 confirms exactly as F4 does, though the button's caption names F4 alone.
    atalho(QKeySequence(Qt::Key_F4), [this] { confirmar(); });
    atalho(QKeySequence(Qt::Key_F5), [this] { confirmar(); });
}

void TformGruposFuncao::showEvent(QShowEvent* e)
{
    TformDialogoBase::showEvent(e);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored. Loading the fields belongs to the moment the program itself shows the dialog, so
    // those events stop here.
    if (e->spontaneous()) return;
    edFuncao->definirId(funcaoid);
    edPessoa->definirId(pessoaid);
    edImovel->definirId(imovelid);
    edComodo->definirId(localid);
}

void TformGruposFuncao::confirmar()
{
    // This is the one mandatory choice, and just for administrative groups. A group of another
    // kind can be confirmed with all four ids empty.
    if (tipo == kGrupoAdministrativo && funcaoid.isEmpty()) {
        mensagens().avisar(QStringLiteral("Informe a função"));
        // After the warning the function search opens at once, and a pick there reaches funcaoid
        // through the connection made in the constructor. The return keeps the dialog open either
        // way, so the user still has to confirm again.
        edFuncao->escolher();
        edFuncao->setFocus();
        return;
    }
    accept();
}
