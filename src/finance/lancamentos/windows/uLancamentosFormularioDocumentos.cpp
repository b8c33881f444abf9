// The entry form's links to other records and the documents printed from it.
#include "finance/lancamentos/windows/uLancamentosFormulario.h"

#include "finance/ganchosFinanceiro.h"
#include "core/mensagens.h"
#include "core/windows/base/posicoes/configINIJanelas.h"
#include "core/windows/base/uGradeConsulta.h"
#include "core/windows/comandos/abrirComandoMenu.h"
#include "core/windows/comandos/escolherRegistrada.h"
#include "finance/lancamentos/funcaoLancamentosVinculos.h"
#include "finance/documentos/windows/uCarnes.h"
#include "finance/documentos/windows/uRecibo.h"
#include "registers/imoveis/windows/escolherPatrimonio.h"
#include "registers/pessoas/windows/uEmpresasPesquisa.h"

#include <QAction>
#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace {
// Both the availability test in atualizarDocumentos and the opening in abrirCategorias use this
// one name, so the button is enabled for exactly the command it runs.
const char* const kItemCategoriasLancamentos = "MenuCategoriasLancamentos";

// The text is escaped, so a caption holding & or < shows as typed instead of being read as markup.
// The "#" target leads nowhere: the caller must connect linkActivated, and only the mouse can
// follow the link.
QLabel* rotuloLink(const QString& texto, const QString& nome, QWidget* pai)
{
    auto* l = new QLabel(QStringLiteral("<a href=\"#\">%1</a>").arg(texto.toHtmlEscaped()), pai);
    l->setObjectName(nome);
    l->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    return l;
}
}

// Each link is described by a search (how to choose, which table names the id) and bound to its
// column by montarCampos. Only after that do the controls exist, so switching off the ones that
// cannot be used comes at the end.
void TformLancamentosFormulario::montarVinculos(QWidget* pagina)
{
    PesquisaCampo empresa{.escolher = [](QWidget* p) {
                              // The company switcher: the pick becomes the session's company too.
                              TformEmpresasPesquisa e(p);
                              // The mode is set before exec and the pick is read after it, while
                              // the dialog object is still alive. This search is the only one here
                              // that leaves cancelarLimpa unset.
                              e.modoTroca = 1;
                              e.exec();
                              return e.itemSelecionado;
                          },
                          .tabela = QStringLiteral("empresas"),
                          .teclaAbre = true};
    // The hook is looked up when the user searches, not when the page is built. The field is
    // disabled below when no hook is defined. A sale gets its caption from textoComercioLancamento
    // instead of relying on the table alone.
    PesquisaCampo comercio{.escolher = [](QWidget* p) { return ganchosFinanceiro().escolherComercio(p); },
                           .tabela = QStringLiteral("comercios"),
                           .texto = [](const QString& id) { return textoComercioLancamento(id); },
                           .teclaAbre = true,
                           .cancelarLimpa = true};
    PesquisaCampo item{.escolher = [](QWidget* p) { return escolherItemPatrimonial(p); },
                       .tabela = QStringLiteral("itens"),
                       .teclaAbre = true,
                       .cancelarLimpa = true};
    // The contract and project searches belong to the services module, reached by their names.
    const auto registrada = [](const QString& janela) {
        // The window name is captured by copy because the search outlives this call. The table
        // follows from the name, and a name that is neither contracts nor animals falls through to
        // "projetos", so a further registered search needs its own branch here.
        return PesquisaCampo{.escolher = [janela](QWidget* p) { return escolherNaJanelaRegistrada(p, janela); },
                             .tabela = janela == QLatin1String("TformContratosPesquisa")  ? QStringLiteral("contratos")
                                       : janela == QLatin1String("TformAnimaisPesquisa") ? QStringLiteral("animais")
                                                                                         : QStringLiteral("projetos"),
                             .teclaAbre = true,
                             .cancelarLimpa = true};
    };
    QFormLayout* f = montarCampos(pagina, {
        {.rotulo = "Empresa", .coluna = "empresaid", .nome = "edEmpresa", .pesquisa = empresa},
        {.rotulo = "Contrato", .coluna = "contratoid", .nome = "edContrato", .pesquisa = registrada("TformContratosPesquisa")},
        {.rotulo = "Projeto", .coluna = "projetoid", .nome = "edProjeto", .pesquisa = registrada("TformProjetosPesquisa")},
        {.rotulo = "Negociação", .coluna = "comercioid", .nome = "edComercio", .pesquisa = comercio},
        {.rotulo = "Item (Patrimônio)", .coluna = "itemid", .nome = "edItem", .pesquisa = item},
        {.rotulo = "Animal", .coluna = "animalid", .nome = "edAnimal", .pesquisa = registrada("TformAnimaisPesquisa")},
    });
    // These four tests run once, while the page is built. A hook or search window registered after
    // the form is constructed does not enable its field.
    controle("comercioid")->setEnabled(ganchosFinanceiro().escolherComercio.definido());
    controle("contratoid")->setEnabled(janelaEscolhaRegistrada(QStringLiteral("TformContratosPesquisa")));
    controle("projetoid")->setEnabled(janelaEscolhaRegistrada(QStringLiteral("TformProjetosPesquisa")));
    controle("animalid")->setEnabled(janelaEscolhaRegistrada(QStringLiteral("TformAnimaisPesquisa")));
    lbVerNegociacao = rotuloLink(QStringLiteral("Ver Negociação"), QStringLiteral("lbVerNegociacao"), pagina);
    connect(lbVerNegociacao, &QLabel::linkActivated, this, [this] { verNegociacao(); });
    f->addRow(QString(), lbVerNegociacao);
}

// Needs m_principal and the category control in place, since both are used at once; the tabs and
// the settlements grid are touched only when the link is clicked.
void TformLancamentosFormulario::montarExtrasPrincipais()
{
    // The category picture beside the category box.
    QWidget* edCategoria = controle("categoria");
    btnCategorias = new QToolButton(edCategoria->parentWidget());
    btnCategorias->setObjectName(QStringLiteral("btnCategorias"));
    btnCategorias->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    btnCategorias->setToolTip(QStringLiteral("Categorias de Lançamentos"));
    btnCategorias->setAutoRaise(true);
    connect(btnCategorias, &QToolButton::clicked, this, [this] { abrirCategorias(); });
    colocarAoLado(QStringLiteral("categoria"), btnCategorias);
    lbRelatorioQuitacoes = rotuloLink(QStringLiteral("Relatório de todas as quitações realizadas..."),
                                      QStringLiteral("lbCarregarQuitacoes"), edCategoria->parentWidget());
    // The settlements are reloaded before the tab is looked up. indexOf gives -1 when the grid's
    // parent is not a page of the tabs, and the current tab then stays as it is.
    connect(lbRelatorioQuitacoes, &QLabel::linkActivated, this, [this] {
        carregarQuitacoes();
        const int i = abas->indexOf(gradeQuitacoes->parentWidget());
        if (i >= 0) abas->setCurrentIndex(i);
    });
    m_principal->addRow(QString(), lbRelatorioQuitacoes);
}

// The receipt has its own path, while the other three items differ only in the model they hand to
// imprimirDocumento. The actions belong to the menu passed in and are kept in fields so
// atualizarDocumentos can switch them.
void TformLancamentosFormulario::montarDocumentos(QMenu* documentos)
{
    MenuRecibo = documentos->addAction(QStringLiteral("Recibo..."), this, [this] { imprimirRecibo(); });
    MenuRecibo->setObjectName(QStringLiteral("MenuRecibo"));
    MenuCarne = documentos->addAction(QStringLiteral("Carnê..."), this,
                                      [this] { imprimirDocumento(ModeloDocumento::Carne01); });
    MenuCarne->setObjectName(QStringLiteral("MenuCarne"));
    MenuPromissoria = documentos->addAction(QStringLiteral("Promissória..."), this,
                                            [this] { imprimirDocumento(ModeloDocumento::Promissoria); });
    MenuPromissoria->setObjectName(QStringLiteral("MenuPromissoria"));
    MenuDuplicata = documentos->addAction(QStringLiteral("Duplicata..."), this,
                                          [this] { imprimirDocumento(ModeloDocumento::Duplicata); });
    MenuDuplicata->setObjectName(QStringLiteral("MenuDuplicata"));
    // Refreshed each time the menu opens, so the items follow the operation the record holds at
    // that moment and not the one it was loaded with.
    connect(documentos, &QMenu::aboutToShow, this, [this] { atualizarDocumentos(); });

    checkRecibo = new QCheckBox(QStringLiteral("Imprimir Recibo?"), this);
    checkRecibo->setObjectName(QStringLiteral("formLancamentosFormularioCheckRecibo"));
    carregarCheckBox(checkRecibo, false);
    // clicked comes from the user's action and not from setChecked, so restoring the remembered
    // state above does not write it back.
    connect(checkRecibo, &QCheckBox::clicked, this, [this] { salvarCheckBox(checkRecibo); });

    auto* memo = controle<QPlainTextEdit>("descricao");
    acaoImprimirDescricao = new QAction(QStringLiteral("Imprimir..."), this);
    acaoImprimirDescricao->setObjectName(QStringLiteral("Imprimir1"));
    connect(acaoImprimirDescricao, &QAction::triggered, this, [this] { imprimirDescricao(); });
    if (memo) {
        memo->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(memo, &QWidget::customContextMenuRequested, this, [this, memo](const QPoint& p) {
            // The caller owns the standard menu, hence the delete after exec. The print action
            // belongs to the form and survives it, ready for the next right click.
            QMenu* m = memo->createStandardContextMenu();
            m->addSeparator();
            m->addAction(acaoImprimirDescricao);
            m->exec(memo->mapToGlobal(p));
            delete m;
        });
    }
}

// Reads the record buffer, and a closed one counts as no operation and no sale. With
// kOperacaoReceber the booklet, promissory note and duplicate are enabled and the receipt is not;
// with kOperacaoCredito only the receipt is; a payable or a debit offers none of the four.
void TformLancamentosFormulario::atualizarDocumentos()
{
    const bool carregado = registro().estado() != RegistroBuffer::Estado::Fechado;
    const int op = carregado ? registro().valor("operacao").toInt() : kOperacaoNenhuma;
    for (QAction* a : {MenuCarne, MenuPromissoria, MenuDuplicata}) a->setEnabled(carregado && op == kOperacaoReceber);
    MenuRecibo->setEnabled(carregado && op == kOperacaoCredito);
    const bool temComercio = carregado && !registro().valor("comercioid").toString().isEmpty();
    // Needs both a linked sale and a hook to open it. verNegociacao tests only the sale, so this
    // hiding is what keeps the link from calling an undefined hook.
    lbVerNegociacao->setVisible(temComercio && ganchosFinanceiro().abrirVenda.definido());
    btnCategorias->setEnabled(comandoMenuDisponivel(QString::fromLatin1(kItemCategoriasLancamentos)));
    acaoImprimirDescricao->setEnabled(ganchosFinanceiro().imprimirTexto.definido());
}

void TformLancamentosFormulario::verNegociacao()
{
    const QString comercio = registro().valor("comercioid").toString();
    if (comercio.isEmpty()) return;
    ganchosFinanceiro().abrirVenda(this, comercio);
}

// The lists are reloaded only when the command reports success; otherwise the form keeps the ones
// it has.
void TformLancamentosFormulario::abrirCategorias()
{
    if (!abrirComandoMenu(this, QString::fromLatin1(kItemCategoriasLancamentos))) return;
    carregarListas();
}

// Takes the text as it stands in the memo, saved or not. The hook is called without a test, so the
// action must stay disabled while imprimirTexto is undefined, as atualizarDocumentos arranges.
void TformLancamentosFormulario::imprimirDescricao()
{
    auto* memo = controle<QPlainTextEdit>("descricao");
    ganchosFinanceiro().imprimirTexto(this, memo ? memo->toPlainText() : QString(),
                                       QStringLiteral("lancamentosformulario"));
}

// Returns true on every path: a receipt that throws is reported to the user, but it must not make
// a finished save look refused.
bool TformLancamentosFormulario::aposGravar()
{
    if (!checkRecibo->isChecked()) return true;
    // The entry is stored whatever the receipt does.
    try {
        TformRecibo r(this);
        r.lancamentoid = id;
        r.exec();
    } catch (const std::exception& e) {
        mensagens().erro(QStringLiteral("Erro ao gerar recibo\n") + QString::fromUtf8(e.what()));
    }
    return true;
}

// The button is tested first, so when saving is disabled no save is even tried and no receipt
// opens. The id is read after salvar, when the entry it names has been stored.
void TformLancamentosFormulario::imprimirRecibo()
{
    if (!btnSalvar->isEnabled() || !salvar()) return;
    TformRecibo r(this);
    r.lancamentoid = id;
    r.exec();
}

// Same gate as the receipt: the document is made from the stored entry, so it cannot show values
// that exist only on the screen.
void TformLancamentosFormulario::imprimirDocumento(ModeloDocumento modelo)
{
    if (!btnSalvar->isEnabled() || !salvar()) return;
    abrirDocumentoLancamentos(this, modelo, id, QString());
}
