/*
 * A maximised dialog for changing many items or prices at once. Some actions work on the items
 * listed in the search window, read through m_pesquisa when the action runs, so that window must
 * still exist then; two others find prices by a code typed here. The methods count, ask for
 * confirmation, log and then call free functions that do the writing. Those return a
 * ResultadoFerramenta, which concluir turns into log lines or a message.
 */
#include "registers/itens/windows/uItensFerramentas.h"

#include "core/access/funcaoPermissoes.h"
#include "core/text/funcaoSoNumeros.h"
#include "core/mensagens.h"
#include "core/mensagensTitulo.h"
#include "core/data/conexao/uBanco.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/windows/base/acoesControle.h"
#include "core/windows/base/campos/camposFormulario.h"
#include "registers/categorias/windows/uCategoriasPesquisa.h"
#include "registers/itens/windows/uFiscalProdutos.h"
#include "registers/itens/windows/uItensPesquisa.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {
const QString kPermissaoLote = QStringLiteral("Edição de Itens em Lote - (Conta de Administrador)");
}

TformItensFerramentas::TformItensFerramentas(TformItensPesquisa* pesquisa, QWidget* pai)
    : TformDialogoBase(QStringLiteral("formItensFerramentas"), pai)
    , m_pesquisa(pesquisa)
{
    setWindowTitle(QStringLiteral(".:: Ferramentas Avançadas para Edição de Itens em Lote ::."));
    setWindowState(windowState() | Qt::WindowMaximized);
    auto caixa = [this](const QString& nome, const QString& dica) {
        auto* e = new QLineEdit(this);
        e->setObjectName(nome);
        e->setPlaceholderText(dica);
        return e;
    };
    ncm = caixa(QStringLiteral("ncm"), QStringLiteral("Cód. NCM"));
    cest = caixa(QStringLiteral("cest"), QStringLiteral("Cód. CEST"));
    compraunidade = caixa(QStringLiteral("compraunidade"), QStringLiteral("Unidade..."));
    connect(compraunidade, &QLineEdit::textEdited, this, [this](const QString& t) {
        // textEdited is emitted for the user's typing only, so this setText does not call the slot
        // again. The comparison leaves text already in capitals alone, because setText would move
        // the cursor to the end while the user edits in the middle.
        if (t != t.toUpper()) compraunidade->setText(t.toUpper());
    });
    icmsorigem = caixa(QStringLiteral("icmsorigem"), QStringLiteral("Número.."));
    icmsorigem->setMaxLength(1);
    // Together with the length of 1 this lets in a single digit from 0 to 9. An empty box still
    // passes while typing, so validarOrigem judges the value again when the box is left.
    icmsorigem->setValidator(new QIntValidator(0, 9, icmsorigem));
    icmscsosn = caixa(QStringLiteral("icmscsosn"), QStringLiteral("CSOSN"));
    NCM_FOR = caixa(QStringLiteral("NCM_FOR"), QStringLiteral("Cód. NCM"));
    aplicarCSOSN = caixa(QStringLiteral("aplicarCSOSN"), QStringLiteral("CSOSN"));
    forCSOSN = caixa(QStringLiteral("forCSOSN"), QStringLiteral("CSOSN"));
    aplicarNCM = caixa(QStringLiteral("aplicarNCM"), QStringLiteral("Cód. NCM"));
    // The slot runs long after the loop has ended, so e is captured by value; a reference to the
    // loop variable would dangle. The boxes of one kind of code share a validator.
    for (QLineEdit* e : {ncm, NCM_FOR, aplicarNCM}) aoSair(e, [this, e] { conferirCodigo(e, validarNCM); });
    aoSair(cest, [this] { conferirCodigo(cest, validarCEST); });
    for (QLineEdit* e : {icmscsosn, aplicarCSOSN, forCSOSN}) aoSair(e, [this, e] { conferirCodigo(e, validarCSOSNLote); });
    // Goes straight to the warning, without conferirCodigo: the box's validator already keeps out
    // everything but a digit.
    aoSair(icmsorigem, [this] { avisarSeRecusado(icmsorigem, validarOrigem(icmsorigem->text())); });

    auto* grupo1 = new QGroupBox(QStringLiteral("Alteração de Dados em Lote dos Produtos Filtrados na Tela Anterior"), this);
    auto* f1 = new QFormLayout(grupo1);
    f1->addRow(QStringLiteral("NCM"), ncm);
    f1->addRow(QStringLiteral("CEST"), cest);
    f1->addRow(QStringLiteral("UNID COMPRA"), compraunidade);
    f1->addRow(QStringLiteral("ORIGEM"), icmsorigem);
    f1->addRow(QStringLiteral("CSOSN"), icmscsosn);
    btnAlterarFiltrados = new QPushButton(QStringLiteral("Alterar Estes dados Para Todos os Itens Filtrados..."), grupo1);
    btnAlterarFiltrados->setObjectName(QStringLiteral("btnAlterarFiltrados"));
    f1->addRow(btnAlterarFiltrados);
    auto* grupo2 = new QGroupBox(QStringLiteral("Define CSOSN pelo NCM de Tudo"), this);
    auto* f2 = new QFormLayout(grupo2);
    f2->addRow(QStringLiteral("onde o NCM for: "), NCM_FOR);
    f2->addRow(QStringLiteral("Aplicar CSOSN: "), aplicarCSOSN);
    btnAplicarCSOSN = new QPushButton(QStringLiteral("Aplicar"), grupo2);
    btnAplicarCSOSN->setObjectName(QStringLiteral("btnAplicarCSOSN"));
    f2->addRow(btnAplicarCSOSN);
    auto* grupo3 = new QGroupBox(QStringLiteral("Define NCM pelo CSOSN de Tudo"), this);
    auto* f3 = new QFormLayout(grupo3);
    f3->addRow(QStringLiteral("onde o CSOSN for: "), forCSOSN);
    f3->addRow(QStringLiteral("Aplicar NCM: "), aplicarNCM);
    btnAplicarNCM = new QPushButton(QStringLiteral("Aplicar"), grupo3);
    btnAplicarNCM->setObjectName(QStringLiteral("btnAplicarNCM"));
    f3->addRow(btnAplicarNCM);
    connect(btnAlterarFiltrados, &QPushButton::clicked, this, &TformItensFerramentas::alterarFiltrados);
    connect(btnAplicarCSOSN, &QPushButton::clicked, this, &TformItensFerramentas::aplicarCSOSNPeloNCM);
    connect(btnAplicarNCM, &QPushButton::clicked, this, &TformItensFerramentas::aplicarNCMPeloCSOSN);

    log = new QPlainTextEdit(this);
    log->setObjectName(QStringLiteral("log"));
    log->setReadOnly(true);
    liberarEdicaoAoClicar(log);
    btnFechar = new QPushButton(QStringLiteral("Fechar Janela [ESC]"), this);
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);

    menu = new QMenuBar(this);
    QMenu* relatorios = menu->addMenu(QStringLiteral("Relatórios"));
    connect(relatorios->addAction(QStringLiteral("Relatório Fiscal de Todos os Produtos...")), &QAction::triggered, this,
            &TformItensFerramentas::relatorioFiscal);
    QMenu* alterar = menu->addMenu(QStringLiteral("Alterar"));
    connect(alterar->addAction(QStringLiteral("Alterar a \"Categoria\" de Todos os Itens...")), &QAction::triggered, this,
            &TformItensFerramentas::alterarCategoria);
    QMenu* remover = menu->addMenu(QStringLiteral("Remover"));
    connect(remover->addAction(QStringLiteral("Remover o \"Código de Barras\" de Todos os Itens...")), &QAction::triggered,
            this, &TformItensFerramentas::removerCodigoBarras);
    connect(remover->addAction(QStringLiteral("Remover o \"Fabricante\" de Todos os Itens...")), &QAction::triggered, this,
            &TformItensFerramentas::removerFabricante);

    auto* grupos = new QHBoxLayout;
    grupos->addWidget(grupo1, 2);
    auto* direita = new QVBoxLayout;
    direita->addWidget(grupo2);
    direita->addWidget(grupo3);
    direita->addStretch(1);
    grupos->addLayout(direita, 1);
    auto* l = new QVBoxLayout(this);
    // A plain dialog has no place of its own for a menu bar, as a QMainWindow has. Given to the
    // layout, the bar gets its room at the top and the groups start below it.
    l->setMenuBar(menu);
    l->addLayout(grupos);
    l->addWidget(log, 1);
    auto* baixo = new QHBoxLayout;
    baixo->addStretch(1);
    baixo->addWidget(btnFechar);
    l->addLayout(baixo);
}

void TformItensFerramentas::showEvent(QShowEvent* e)
{
    TformDialogoBase::showEvent(e);
    // Asked once per opening and not when a minimised window is restored. The writing functions
    // can still refuse on their own account, which concluir handles through recusa.
    if (!e->spontaneous()) exigirPermissao(kPermissaoLote, true, this);
}

// The cleaned text is put back before it is judged, so the box shows exactly what the validator
// saw. The validator is a plain function pointer: a lambda that captures something cannot be
// passed here.
void TformItensFerramentas::conferirCodigo(QLineEdit* caixa, QString (*validar)(const QString& digitos))
{
    caixa->setText(soNumeros(caixa->text()));
    avisarSeRecusado(caixa, validar(caixa->text()));
}

// An empty aviso means the value was accepted. Otherwise the message comes first and the focus
// after it, since a message opened later could take the focus away again; the text stays in the
// box to be corrected.
void TformItensFerramentas::avisarSeRecusado(QLineEdit* caixa, const QString& aviso)
{
    if (aviso.isEmpty()) return;
    mensagens().avisar(aviso);
    caixa->setFocus();
}

// Read from the session by each action rather than kept in a member, so no copy can grow stale
// while the window is open.
QString TformItensFerramentas::empresa() const { return lerSessao(&TSessaoGlobal::empresaId); }

bool TformItensFerramentas::confirmar(int n)
{
    return confirmarComTitulo("Isso vai afetar " + QString::number(n) + " registros...\r\r Deseja continuar?",
                               QStringLiteral("*** CONFIRMAÇÃO ***"));
}

void TformItensFerramentas::registrar(const QString& linha) { log->appendPlainText(linha); }

// The common end of every writing action, with three outcomes. A refusal is only shown; a failure
// is logged and shown; a success logs one line per changed id, with the id in place of %1, so id
// 42 gives "Preço #42 atualizado com sucesso!". The refusal has to be tested first: it also comes
// with ok false and would otherwise be reported as a write error.
void TformItensFerramentas::concluir(const ResultadoFerramenta& r, const QString& sucesso)
{
    if (!r.ok && !r.recusa.isEmpty()) {
        mensagens().avisar(r.recusa);
        return;
    }
    if (!r.ok) {
        registrar("Erro 91: " + r.erro);
        mensagens().erro(comDetalheTecnico(QStringLiteral("Nada foi alterado: houve um erro ao gravar."), r.erro));
        return;
    }
    // The category, barcode and manufacturer actions pass an empty text, so a success adds no line
    // per item to their log.
    if (!sucesso.isEmpty())
        for (const QString& id : r.alterados) registrar(sucesso.arg(id));
}

void TformItensFerramentas::alterarFiltrados()
{
    const int n = m_pesquisa->totalListado();
    // The question stands first in the condition, so it appears even for 0 and shows the user that
    // nothing is listed. Either way out leaves the log and the database untouched.
    if (!confirmar(n) || n == 0) return;
    registrar("Encontrado " + QString::number(n) + " registros...");
    // The order is NCM, CEST, purchase unit, origin, CSOSN. All five are plain texts, so two
    // swapped boxes would still compile and store a code in the wrong field.
    const CodigosFiscais c{ncm->text(), cest->text(), compraunidade->text(), icmsorigem->text(), icmscsosn->text()};
    concluir(::alterarCodigosFiscais(formBanco().Banco(), m_pesquisa->idsListados(), empresa(), c),
             QStringLiteral("Preço #%1 atualizado com sucesso!"));
}

void TformItensFerramentas::alterarCategoria()
{
    const int n = m_pesquisa->totalListado();
    if (!confirmar(n) || n == 0) return;
    // When escolherCategoria is set it takes the place of the search window, so a category can be
    // supplied without opening one. Otherwise the lambda sets the search window up for product
    // categories.
    const QString categoria = escolherCategoria ? escolherCategoria(this)
                                                : escolherNaPesquisa<TformCategoriasPesquisa>(this, [](TformCategoriasPesquisa& p) {
                                                      p.tipodecategoria = QStringLiteral("produtos");
                                                      p.titulo = QStringLiteral("Categorias de Produtos");
                                                  });
    // An empty category means none was chosen. Returning before the log line keeps a cancelled
    // choice out of the log, and keeps an empty category from being written to all the items.
    if (categoria.isEmpty()) return;
    registrar("Encontrado " + QString::number(n) + " registros...");
    // The :: is needed here: without it the name means this class's own method, which hides the
    // free function and takes no arguments.
    concluir(::alterarCategoria(formBanco().Banco(), m_pesquisa->idsListados(), empresa(), categoria), QString());
}

void TformItensFerramentas::removerCodigoBarras()
{
    const int n = m_pesquisa->totalListado();
    if (!confirmar(n) || n == 0) return;
    registrar("Encontrado " + QString::number(n) + " registros...");
    // Here too the :: picks the free function over the method of the same name.
    concluir(::removerCodigoBarras(formBanco().Banco(), m_pesquisa->idsListados(), empresa()), QString());
}

void TformItensFerramentas::removerFabricante()
{
    const int n = m_pesquisa->totalListado();
    if (!confirmar(n) || n == 0) return;
    registrar("Encontrado " + QString::number(n) + " registros...");
    // As in the other actions on listed items, the ids come from the search window and the company
    // from the session; the :: again avoids this very method.
    concluir(::removerFabricante(formBanco().Banco(), m_pesquisa->idsListados(), empresa()), QString());
}

// Takes no ids from the search window: the prices are found by the NCM typed in NCM_FOR and the
// company. The same pair is used for the count in the question and for the change itself, so both
// must be edited together.
void TformItensFerramentas::aplicarCSOSNPeloNCM()
{
    const int n = contarPrecosComCodigo(formBanco().Banco(), CodigoPreco::NCM, NCM_FOR->text(), empresa());
    if (!confirmar(n)) return;
    registrar("Encontrado " + QString::number(n) + " registros...");
    // Stopping only after the log line leaves a record that 0 prices were found; the actions on
    // listed items stop before it.
    if (n == 0) return;
    concluir(aplicarCodigoPorCodigo(formBanco().Banco(), CodigoPreco::NCM, NCM_FOR->text(), aplicarCSOSN->text(), empresa()),
             QStringLiteral("Preço #%1 atualizado com sucesso..."));
}

// The mirror of aplicarCSOSNPeloNCM. The CodigoPreco value names the code that is searched for,
// the first text is its value, and the second is the other code to be set; all three have to
// change together.
void TformItensFerramentas::aplicarNCMPeloCSOSN()
{
    const int n = contarPrecosComCodigo(formBanco().Banco(), CodigoPreco::CSOSN, forCSOSN->text(), empresa());
    if (!confirmar(n)) return;
    registrar("Encontrado " + QString::number(n) + " registros...");
    if (n == 0) return;
    concluir(aplicarCodigoPorCodigo(formBanco().Banco(), CodigoPreco::CSOSN, forCSOSN->text(), aplicarNCM->text(), empresa()),
             QStringLiteral("Preço #%1 atualizado com sucesso..."));
}

void TformItensFerramentas::relatorioFiscal()
{
    // The window lives on the stack and exec returns when it is closed, so its rows are freed then
    // and each opening loads them anew.
    TformFiscalProdutos f(this);
    f.exec();
}
