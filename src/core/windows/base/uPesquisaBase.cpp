/*
 * Drives a search dialog: filter boxes, a grid of matches, and buttons to add, edit, remove, print
 * or pick a record. Showing it checks the rights and then reads the rows, on the GUI thread or
 * with both reads moved to the background. Typing restarts a pause that ends in a background
 * query, and a count run beside it can cut the pause short when few rows match; in memory mode the
 * grid narrows its own rows instead. linhaAtual and temLinhas first wait for pending rights and
 * first rows. done stops the pending work before the dialog closes.
 */
#include "core/windows/base/uPesquisaBase.h"

#include "core/records/funcaoExcluirLinha.h"
#include "core/access/funcaoPermissoes.h"
#include "core/text/codigos/funcaoUUID.h"
#include "core/mensagens.h"
#include "core/records/statusRegistro.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/records/modeloConsulta.h"
#include "core/data/conexao/uBanco.h"
#include "core/windows/base/uFormularioBase.h"
#include "core/windows/base/uGradeConsulta.h"
#include "core/windows/relatorios/uRelatorioGenerico.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QButtonGroup>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

TformPesquisaBase::TformPesquisaBase(const QString& nome, QWidget* pai)
    : TformDialogoBase(nome, pai)
{
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    resize(900, 600);

    m_painelFiltros = new QGroupBox(QStringLiteral("Filtros"), this);
    m_painelFiltros->setObjectName(QStringLiteral("PanelFiltros"));
    m_layoutFiltros = new QHBoxLayout(m_painelFiltros);

    m_grade = new TGradeConsulta(QStringLiteral("ExibeDados"), this);
    m_modelo = m_grade->modelo();
    connect(m_grade, &QTableView::doubleClicked, this, [this] { abrirOuSelecionar(); });

    btnCadastrar = new QPushButton(QStringLiteral("Cadastrar"), this);
    btnEditar = new QPushButton(QStringLiteral("Editar"), this);
    btnExcluir = new QPushButton(QStringLiteral("Excluir"), this);
    btnSelecionar = new QPushButton(QStringLiteral("Selecionar"), this);
    btnImprimir = new QPushButton(this);
    btnImprimir->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    btnImprimir->setToolTip(QStringLiteral("Imprimir"));
    btnFechar = new QPushButton(QStringLiteral("Fechar Janela"), this);
    btnCadastrar->setObjectName(QStringLiteral("btnCadastrar"));
    btnEditar->setObjectName(QStringLiteral("btnEditar"));
    btnExcluir->setObjectName(QStringLiteral("btnExcluir"));
    btnSelecionar->setObjectName(QStringLiteral("btnSelecionar"));
    btnImprimir->setObjectName(QStringLiteral("btnImprimir"));
    btnFechar->setObjectName(QStringLiteral("btnFechar"));
    btnSelecionar->hide();
    connect(btnCadastrar, &QPushButton::clicked, this, [this] { cadastrar(); });
    connect(btnEditar, &QPushButton::clicked, this, [this] { editar(); });
    connect(btnExcluir, &QPushButton::clicked, this, [this] { excluir(); });
    connect(btnSelecionar, &QPushButton::clicked, this, &TformPesquisaBase::selecionar);
    connect(btnImprimir, &QPushButton::clicked, this, &TformPesquisaBase::imprimir);
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);

    auto* botoes = new QHBoxLayout;
    botoes->addWidget(btnCadastrar);
    botoes->addWidget(btnEditar);
    botoes->addWidget(btnExcluir);
    botoes->addWidget(btnImprimir);
    botoes->addStretch(1);
    botoes->addWidget(btnSelecionar);
    botoes->addWidget(btnFechar);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_painelFiltros);
    layout->addWidget(m_grade, 1);
    layout->addLayout(botoes);

    atalho(QKeySequence(Qt::Key_F2), [this] { cadastrar(); });
    atalho(QKeySequence(Qt::Key_F3), [this] { teclaF3(); });

    m_espera.setSingleShot(true);
    // A coarse timer may fire 5% late: the pause is part of what the user waits for.
    m_espera.setTimerType(Qt::PreciseTimer);
    connect(&m_espera, &QTimer::timeout, this, [this] { filtrarEmSegundoPlano(); });
    connect(&m_vigiaDireitos, &QFutureWatcherBase::finished, this, &TformPesquisaBase::receberDireitos);
    connect(&m_vigiaCusto, &QFutureWatcherBase::finished, this, &TformPesquisaBase::receberCusto);
    connect(m_grade, &TGradeConsulta::recarregada, this, [this](bool ok, const QString& erro) {
        // A load that fails once the window is hidden stays silent.
        if (!ok && isVisible()) mensagens().erro(comDetalheTecnico(mensagemErroConsulta(), erro));
    });
}

QLineEdit* TformPesquisaBase::criarFiltroTexto(const QString& dica, int esticar)
{
    edPesquisa = new QLineEdit(m_painelFiltros);
    edPesquisa->setObjectName(QStringLiteral("edPesquisa"));
    edPesquisa->setPlaceholderText(dica);
    m_layoutFiltros->addWidget(edPesquisa, esticar);
    connect(edPesquisa, &QLineEdit::textChanged, this, &TformPesquisaBase::textoDigitado);
    return edPesquisa;
}

QGroupBox* TformPesquisaBase::criarFiltroStatus(bool comExcluidos)
{
    grupoStatus = new QGroupBox(QStringLiteral("Status"), m_painelFiltros);
    grupoStatus->setObjectName(QStringLiteral("Status"));
    auto* layout = new QHBoxLayout(grupoStatus);
    auto* grupo = new QButtonGroup(this);
    auto opcao = [&](const QString& texto, int status) {
        auto* rb = new QRadioButton(texto, grupoStatus);
        layout->addWidget(rb);
        grupo->addButton(rb, status);
        return rb;
    };
    rbAtivo = opcao(QStringLiteral("Ativo"), kStatusAtivo);
    rbInativo = opcao(QStringLiteral("Inativo"), kStatusInativo);
    if (comExcluidos) rbExcluido = opcao(QStringLiteral("Excluído"), kStatusExcluido);
    rbAtivo->setChecked(true);
    // idToggled fires for the button that goes off as well as the one that goes on; testing
    // marcado gives one query per change. The setChecked above comes before this connection and so
    // starts none.
    connect(grupo, &QButtonGroup::idToggled, this, [this](int, bool marcado) {
        if (marcado && isVisible()) filtrar();
    });
    m_layoutFiltros->addWidget(grupoStatus);
    return grupoStatus;
}

QString TformPesquisaBase::textoPesquisa() const { return edPesquisa ? edPesquisa->text().trimmed() : QString(); }

int TformPesquisaBase::statusFiltrado() const
{
    // The buttons may not exist: a window without the status group, or without its Excluído
    // option, falls through to kStatusAtivo.
    if (rbExcluido && rbExcluido->isChecked()) return kStatusExcluido;
    if (rbInativo && rbInativo->isChecked()) return kStatusInativo;
    return kStatusAtivo;
}

void TformPesquisaBase::textoDigitado()
{
    if (!isVisible()) return;
    if (modoFiltro == ModoFiltro::Memoria) {
        m_grade->filtrarEmMemoriaEmEtapas(edPesquisa->text());
        return;
    }
    // The first key of a text: the query thread connects while the rest is typed.
    if (!m_espera.isActive()) abrirConexaoConsultas();
    m_espera.start(esperaDigitacaoMs);
    // Numbers the text being typed, even when no count follows, so an answer to an earlier text no
    // longer matches: after the third key only the answer numbered 3 counts.
    const quint64 pedido = ++m_pedidoCusto;
    std::function<FiltroSemPausa()> montar = filtroSemPausa();
    if (!montar) return;
    // montar is obtained on the GUI thread but called on a pool thread, so it must carry its own
    // copies of the widgets' values. The timer is already running: an early return in here just
    // lets the pause run out and filter as usual.
    m_vigiaCusto.setFuture(QtConcurrent::run(poolConsultas(), [montar = std::move(montar), pedido] {
        FiltroBarato r;
        if (!formBanco().configurado()) return r;
        const FiltroSemPausa f = montar();
        if (f.custo.texto.isEmpty() || f.consulta.texto.isEmpty()) return r;
        QVariantList linha;
        // A count that fails leaves the filter to the pause, as without one.
        if (!formBanco().linhaPreparada(f.custo.texto, f.custo.valores, &linha) || linha.isEmpty()) return r;
        bool numero = false;
        const qlonglong linhas = linha.first().toLongLong(&numero);
        if (!numero || linhas > kLinhasSemPausa) return r;
        r.pedido = pedido;
        r.consulta = f.consulta;
        return r;
    }));
}

void TformPesquisaBase::receberCusto()
{
    const QFuture<FiltroBarato> futuro = m_vigiaCusto.future();
    if (!futuro.isFinished() || futuro.isCanceled() || futuro.resultCount() == 0) return;
    const FiltroBarato r = futuro.result();
    // Cheap, for the text still typed and not yet filtered (Enter may have filtered it).
    if (r.pedido == m_pedidoCusto && m_espera.isActive() && isVisible()) filtrarEmSegundoPlano(r.consulta);
}

void TformPesquisaBase::filtrarEmSegundoPlano() { filtrarEmSegundoPlano(consulta()); }

void TformPesquisaBase::filtrarEmSegundoPlano(const ConsultaSQL& c)
{
    m_lidoNestaExibicao = true;
    // Stopping the pause also voids a count still running, as receberCusto acts only while the
    // timer is active.
    m_espera.stop();
    atualizarTitulo();
    m_grade->recarregarEmSegundoPlano(c, carregarEmSegundoPlano ? ModeloConsulta::Entrega::EmLotes
                                                                : ModeloConsulta::Entrega::Inteira);
}

// Gives code that needs a row now the first rows of a background load, by blocking the calling
// thread. The rights come first because receberDireitos may start, through concluirExibicao, the
// very load the last line waits for.
void TformPesquisaBase::esperarPrimeirasLinhas() const
{
    if (m_direitosPendentes) {
        // What the answer would have done on its arrival happens now (the queued signal then
        // finds nothing pending).
        auto* eu = const_cast<TformPesquisaBase*>(this);
        eu->m_vigiaDireitos.future().waitForFinished();
        eu->receberDireitos();
    }
    if (m_modelo->carregando() && !m_modelo->aberto()) m_modelo->esperarAbertura();
}

void TformPesquisaBase::lerDireitosEmSegundoPlano()
{
    // The rights the window is known to need are gathered into one request, so that temDireito can
    // later answer from the stored lists without going to the database on the GUI thread.
    QStringList pedidos = direitosAoMostrar;
    pedidos << direitos.pesquisar << direitos.cadastrar << direitos.excluir;
    pedidos.removeAll(QString());
    pedidos.removeDuplicates();
    m_direitosPendentes = true;
    m_vigiaDireitos.setFuture(QtConcurrent::run(poolConsultas(), [pedidos] {
        DireitosLidos r;
        r.pedidos = pedidos;
        // Without a working connection here the GUI thread reads them, telling the user why
        // they cannot be read as it always does.
        if (formBanco().configurado() && formBanco().Banco().isOpen()) {
            r.concedidas = permissoesConcedidas(pedidos, QString(), &r.lido);
            r.feito = true;
        }
        return r;
    }));
}

void TformPesquisaBase::receberDireitos()
{
    const QFuture<DireitosLidos> futuro = m_vigiaDireitos.future();
    // Runs from the watcher's signal, or earlier from esperarPrimeirasLinhas; the flag lets only
    // the first of them through. done clears it too, so a late answer does nothing to a closed
    // window.
    if (!m_direitosPendentes || !futuro.isFinished()) return;
    m_direitosPendentes = false;
    const DireitosLidos r = futuro.result();
    // When the pool thread could not read, the stored lists stay as they were, and temDireito asks
    // for whatever is not in them.
    if (r.feito) {
        m_direitosPedidos = r.pedidos;
        m_direitosConcedidos = r.concedidas;
        m_direitosLidos = r.lido;
    }
    if (isVisible()) concluirExibicao();
}

void TformPesquisaBase::atualizarTitulo()
{
    if (!tituloCadastro.isEmpty())
        setWindowTitle(".:: " + lerSessao(&TSessaoGlobal::empresaNome) + ": " + tituloCadastro + " - Pesquisa ::.");
}

QString TformPesquisaBase::tituloRelatorio() const
{
    if (tituloCadastro.isEmpty()) return windowTitle();
    return (lerSessao(&TSessaoGlobal::empresaNome) + " - Relatório de " + tituloCadastro).toUpper();
}

bool TformPesquisaBase::podeCadastrar()
{
    // somenteAdministrador is both switch and message: when filled, only an administrator passes
    // and others are shown its text. An empty direitos.cadastrar needs no permission.
    if (!direitos.somenteAdministrador.isEmpty() && !SessaoGlobal.usuarioEhAdministrador()) {
        mensagens().avisar(direitos.somenteAdministrador);
        return false;
    }
    return direitos.cadastrar.isEmpty() || verificarPermissao(direitos.cadastrar, true);
}

// Answers from the rights read for this showing. A name not asked for yet is read together with
// the earlier ones, because the new lists replace the old: with A and B stored, asking for C reads
// A, B and C. The names are kept even when the read fails, so asking for the same one again does
// not repeat it until the next show.
bool TformPesquisaBase::temDireito(const QString& permissao)
{
    if (!m_direitosPedidos.contains(permissao)) {
        QStringList pedidos = direitosAoMostrar;
        pedidos << direitos.pesquisar << direitos.cadastrar << direitos.excluir << permissao << m_direitosPedidos;
        pedidos.removeAll(QString());
        pedidos.removeDuplicates();
        m_direitosConcedidos = permissoesConcedidas(pedidos, QString(), &m_direitosLidos);
        m_direitosPedidos = pedidos;
    }
    return m_direitosConcedidos.contains(permissao);
}

void TformPesquisaBase::cadastrar() { abrirFormulario(true); }

void TformPesquisaBase::editar()
{
    if (temLinhas()) abrirFormulario(false);
}

// New and existing records pass the same check. The rows are read again however the form ends,
// with f->id as the row to keep; if that id is not listed, as for a new record that was never
// saved, the cursor falls back to the same row number.
void TformPesquisaBase::abrirFormulario(bool novo)
{
    if (!podeCadastrar()) return;
    std::unique_ptr<TformFormularioBase> f = criarFormulario(novo);
    if (!f) return;
    f->id = novo ? novoId() : idAtual();
    f->exec();
    filtrar(f->id);
}

void TformPesquisaBase::excluir()
{
    if (tabela.isEmpty()) return;
    // A first removal deactivates; removing from the inactive list takes the row off every list.
    excluirAtual(tabela, direitos.excluir, rotuloRegistro, statusFiltrado() == kStatusAtivo ? kStatusInativo : kStatusExcluido);
}

void TformPesquisaBase::showEvent(QShowEvent* e)
{
    TformDialogoBase::showEvent(e);
    // A spontaneous show comes from the window system, for example when a minimised window is
    // restored; the pick, the rights and the rows then stay as they are.
    if (e->spontaneous()) return;
    itemSelecionado.clear();
    m_direitosPedidos.clear();
    m_direitosConcedidos.clear();
    if (!m_preparado) {
        m_preparado = true;
        // The proxy replaces the grid's model, so it goes in before the widths and the saved
        // layout are applied to the columns.
        if (modoFiltro == ModoFiltro::Memoria) m_grade->usarFiltroEmMemoria();
        m_grade->aplicarLarguras();
    }
    definirModo();
    aplicarModoPesquisa();
    m_lidoNestaExibicao = false;
    // Returning here lets the window appear before the rights are known; receberDireitos goes on
    // with concluirExibicao when they arrive.
    if (carregarEmSegundoPlano) {
        m_grade->carregarLayout();
        lerDireitosEmSegundoPlano();
        return;
    }
    concluirExibicao();
    m_grade->carregarLayout();
}

void TformPesquisaBase::concluirExibicao()
{
    if (!aoMostrar()) return;
    if (!direitos.pesquisar.isEmpty() && !temDireito(direitos.pesquisar)) {
        // m_direitosLidos being false means the rights could not be read, which is not a refusal,
        // so the message is left out; the window closes either way.
        if (m_direitosLidos) avisarSemPermissao(direitos.pesquisar);
        // Queued because this can run inside showEvent: the close waits until the show is
        // complete.
        QMetaObject::invokeMethod(this, "close", Qt::QueuedConnection);
        return;
    }
    // A picker lists active rows only.
    bool statusMudou = false;
    if (modoPesquisa == kModoPesquisaSelecao && grupoStatus) {
        grupoStatus->hide();
        statusMudou = !rbAtivo->isChecked();
        rbAtivo->setChecked(true);
    }
    // With recarregarAoMostrar on, this reads unless the showing already has rows of the right
    // status; with it off, only a model that is not open is read.
    if ((recarregarAoMostrar && (!m_lidoNestaExibicao || statusMudou)) || !m_modelo->aberto()) {
        if (carregarEmSegundoPlano) {
            m_modelo->fechar(); // nothing of an earlier showing stays listed as current
            filtrarEmSegundoPlano();
        } else {
            filtrar();
        }
    }
    if (modoFiltro == ModoFiltro::Memoria && edPesquisa) m_grade->filtrarEmMemoria(edPesquisa->text());
}

void TformPesquisaBase::aplicarModoPesquisa()
{
    const bool picker = modoPesquisa == kModoPesquisaSelecao;
    btnSelecionar->setVisible(picker);
    btnExcluir->setVisible(!picker);
    btnImprimir->setVisible(!picker);
    for (QPushButton* b : {btnCadastrar, btnEditar})
        if (semFerramentas) b->setVisible(false);
}

// QDialog's accept and reject both end here, and closing the window goes through reject, so each
// of these ways out cancels the background work and saves the layout before the base class hides
// the window.
void TformPesquisaBase::done(int resultado)
{
    // A result still on its way would replace the rows the caller reads after a pick.
    m_espera.stop();
    m_direitosPendentes = false; // a show still reading its rights goes no further
    m_modelo->cancelarSegundoPlano();
    m_grade->salvarLayout();
    TformDialogoBase::done(resultado);
}

void TformPesquisaBase::keyPressEvent(QKeyEvent* e)
{
    // Keys a filter box leaves unused reach the window: they move the grid's row.
    if (e->modifiers() == Qt::NoModifier && (e->key() == Qt::Key_Up || e->key() == Qt::Key_Down)) {
        moverLinha(e->key() == Qt::Key_Up ? -1 : 1);
        return;
    }
    TformDialogoBase::keyPressEvent(e);
}

// The blocking counterpart of filtrarEmSegundoPlano. Stopping the pause keeps a key typed just
// before from starting a second query behind this one.
void TformPesquisaBase::filtrar(const QString& manterId)
{
    m_lidoNestaExibicao = true;
    m_espera.stop();
    atualizarTitulo();
    QString erro;
    if (!m_grade->recarregar(consulta(), manterId, &erro)) mensagens().erro(comDetalheTecnico(mensagemErroConsulta(), erro));
}

int TformPesquisaBase::linhaAtual() const
{
    esperarPrimeirasLinhas();
    return m_grade->linhaAtual();
}

bool TformPesquisaBase::temLinhas() const
{
    esperarPrimeirasLinhas();
    return m_modelo->linhas() > 0;
}

QVariant TformPesquisaBase::valorSelecionado(const QString& campo) const { return m_modelo->valor(linhaAtual(), campo); }

QString TformPesquisaBase::idAtual() const { return valorSelecionado(QStringLiteral("id")).toString(); }

void TformPesquisaBase::moverLinha(int passo) { m_grade->moverLinha(passo); }

void TformPesquisaBase::selecionar()
{
    if (!temLinhas()) return;
    if (!aoSelecionar()) return;
    // Set before accept, so the caller finds the key once exec returns. showEvent emptied it, so a
    // window closed without a pick leaves it empty.
    itemSelecionado = idAtual();
    accept();
}

void TformPesquisaBase::abrirOuSelecionar()
{
    if (modoPesquisa == kModoPesquisaSelecao)
        selecionar();
    else
        editar();
}

void TformPesquisaBase::imprimir()
{
    TformRelatorioGenerico relatorio(this);
    relatorio.titulorelatorio = tituloRelatorio();
    relatorio.dbgridRecebida = m_grade;
    relatorio.queryRecebida = m_modelo;
    relatorio.exec();
}

bool TformPesquisaBase::excluirAtual(const QString& tabela, const QString& permissao, const QString& rotulo,
                                     int novoStatus, const QString& verbo, int confirmar)
{
    if (!temLinhas()) return false;
    if (!excluirLinha(tabela, idAtual(), permissao, rotulo, confirmar, novoStatus, verbo)) return false;
    // No key is passed, so the cursor keeps its row number and falls on the successor once the
    // removed row leaves the list: removing row 3 of 10 leaves it on the former row 4, and
    // removing the last puts it on the new last row.
    filtrar();
    return true;
}
