/*
 * Builds the setup questions, gathers the answers into one RespostasAssistente and hands it to the
 * routines that store it. The constructor files each radio group and check box by name in m_grupos
 * and m_caixas, and respostas() reads them back by the same names, so both sides must change
 * together. showEvent() decides from the session whether the company name can be typed or is
 * locked. Saving validates first and writes afterwards. The double-click on the name and the
 * migration button go out through ganchosAssistente() and can close the window without storing the
 * answers.
 */
#include "core/windows/inicio/uAssistenteInicial.h"

#include "core/startup/funcaoEmpresaImovel.h"
#include "core/startup/ganchosInicio.h"
#include "core/windows/base/acoesControle.h"
#include "core/windows/base/posicoes/posicoesFormulario.h"
#include "core/mensagens.h"
#include "core/data/conexao/uBanco.h"
#include "core/session/uVariaveisGlobais.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSqlQuery>
#include <QVBoxLayout>


TformAssistenteInicial::TformAssistenteInicial(QWidget* parent)
    : TformDialogoBase("formAssistenteInicial", parent, Opcoes{.guardarPosicao = false, .pintarCampos = false})
{
    // The questions scroll on a short screen; the buttons below them stay in view.
    auto* externo = new QVBoxLayout(this);
    // Created without a parent because rolagem->setWidget() below takes ownership. The widgets
    // made with this as parent move under conteudo when its layout receives them, so they scroll
    // with it.
    auto* conteudo = new QWidget;
    auto* l = new QVBoxLayout(conteudo);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(new QLabel("Nome da sua empresa ou negócio...", this));
    m_nome = new QLineEdit(this);
    m_nome->setObjectName("edNomeEmpresa");
    m_nome->setPlaceholderText("Digite o nome da sua empresa ou negócio...");
    aoDuploClique(m_nome, [this] {
        edNomeEmpresaDblClick();
        return true;
    });
    // textEdited fires for typing but not for setText(), so the upper-casing does not trigger
    // itself again. setText() sends the cursor to the end, hence the saved position: without it,
    // typing in the middle of the name would throw the cursor to the end after each letter.
    connect(m_nome, &QLineEdit::textEdited, this, [this](const QString& t) {
        const int pos = m_nome->cursorPosition();
        m_nome->setText(t.toUpper());
        m_nome->setCursorPosition(pos);
    });
    l->addWidget(m_nome);
    // Only the name is asked here: the rest of the company is filled where documents read it.
    auto* dicaEndereco = new QLabel(QStringLiteral("O endereço, o telefone e o CNPJ da empresa (usados nas notas "
                                                   "fiscais e na ficha de hóspedes) são informados depois em Ferramentas -> "
                                                   "Configurações Fiscais -> \"Cadastro do Emitente...\"."),
                                    this);
    dicaEndereco->setObjectName(QStringLiteral("lbDicaEndereco"));
    dicaEndereco->setWordWrap(true);
    l->addWidget(dicaEndereco);

    auto* grade = new QGridLayout;
    int linha = 0;
    // An option's place in the list becomes its button id, and that id is the number respostas()
    // hands on. Reordering or inserting options therefore changes what the answers mean.
    auto pergunta = [&](const QString& nome, const QString& rotulo, const QStringList& opcoes) {
        auto* g = new QGroupBox(rotulo, this);
        g->setObjectName(nome);
        auto* gl = new QVBoxLayout(g);
        auto* bg = new QButtonGroup(g);
        bg->setObjectName(nome);
        for (int i = 0; i < opcoes.size(); ++i) {
            auto* r = new QRadioButton(opcoes[i], g);
            bg->addButton(r, i);
            gl->addWidget(r);
        }
        m_grupos.insert(nome, bg);
        // Fills two columns row by row: Producao, the sixth question, has linha 5 and lands in row
        // 2, column 1.
        grade->addWidget(g, linha / 2, linha % 2);
        ++linha;
    };
    // Sim gets id 0 and Não id 1, whereas in Hospedagem and Producao below id 0 is the negative
    // answer. No option is ticked beforehand.
    const QStringList simNao = {"Sim", "Não"};
    pergunta("VendeProdutos", "Você vende produtos?", simNao);
    pergunta("VendeServicos", "Você vende Serviços?", simNao);
    pergunta("MenuAlugueis", "Você aluga imóveis ou itens?", simNao);
    pergunta("ModuloAgro", "Usar Módulo Agro (animais)", simNao);
    pergunta("Hospedagem", "Usar Módulo Hospedagem?",
             {"- Não preciso!", "Sim... Hotel!", "Sim... Motel!", "Sim... Pousada!", "Sim... Pensão!", "Sim... Outros!"});
    pergunta("Producao", "Você produz/fabrica alguns de seus produto?",
             {"Não produzo, apenas compro do fornecedor...", "Sim, eu produzo tudo que vendo...",
              "Sim, eu produzo alguns dos itens que vendo..."});
    pergunta("ModuloContratos", "Usar módulo de Contratos?", simNao);
    pergunta("ModuloProjetos", "Usar módulo de Projetos?", simNao);
    l->addLayout(grade);

    auto* operacional = new QGroupBox("Módulo Operacional", this);
    auto* ol = new QVBoxLayout(operacional);
    auto caixa = [&](const QString& nome, const QString& rotulo, bool ativa) {
        auto* c = new QCheckBox(rotulo, operacional);
        c->setObjectName(nome);
        c->setEnabled(ativa);
        ol->addWidget(c);
        m_caixas.insert(nome, c);
        return c;
    };
    QCheckBox* mestre = caixa("MenuOperacional", "Ativar Módulo Operacional", true);
    const QStringList subordinadas = {"MenuAgendamento", "MenuOrdensServico", "MenuTarefas", "MenuQuadroHorarios", "MenuAbrirChamado"};
    const QStringList rotulos = {"Agendamento", "Ordens de Serviço", "Tarefas", "Quadro de Horários", "Chamados"};
    // The two lists are paired by index, so they must keep the same length and order. The boxes
    // start disabled because the master starts unticked.
    for (int i = 0; i < subordinadas.size(); ++i) caixa(subordinadas[i], rotulos[i], false);
    // Ticking the master ticks and unlocks the subordinate boxes, which can then be unticked one
    // by one. Unticking it clears them as well as locking them, so respostas() does not report a
    // submodule while the master is off.
    connect(mestre, &QCheckBox::toggled, this, [this, subordinadas](bool v) {
        for (const QString& n : subordinadas) {
            m_caixas[n]->setChecked(v);
            m_caixas[n]->setEnabled(v);
        }
    });
    l->addWidget(operacional);

    auto* botoes = new QHBoxLayout;
    m_migracao = new QPushButton(this);
    m_migracao->setObjectName("btnMigracao");
    m_migracao->setToolTip("Migrar dados dos programas anteriores");
    m_migracao->setText("Migrar dados...");
    // Read once, at construction: the migration hook has to be registered before this window is
    // made. btnMigracaoClick() calls the hook without a test of its own and relies on this line.
    m_migracao->setEnabled(ganchosAssistente().abrirMigracao.definido());
    connect(m_migracao, &QPushButton::clicked, this, &TformAssistenteInicial::btnMigracaoClick);
    m_salvar = new QPushButton("Salvar Informações", this);
    m_salvar->setObjectName("btnSalvar");
    m_salvar->setAutoDefault(false);
    connect(m_salvar, &QPushButton::clicked, this, &TformAssistenteInicial::btnSalvarClick);
    botoes->addWidget(m_migracao);
    botoes->addStretch();
    botoes->addWidget(m_salvar);
    auto* rolagem = new QScrollArea(this);
    rolagem->setObjectName("rolagemPerguntas");
    rolagem->setFrameShape(QFrame::NoFrame);
    rolagem->setWidgetResizable(true);
    rolagem->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rolagem->setWidget(conteudo);
    externo->addWidget(rolagem, 1);
    externo->addLayout(botoes);

    const QMargins m = externo->contentsMargins();
    // A scroll area limits its own size hint, so the full size is added up from the parts. The
    // vertical bar's width is counted because horizontal scrolling is off and the bar would
    // otherwise cover part of the questions' width. With content of 700x600, a bar of 15, spacing
    // of 6, buttons 30 high and margins of 9, the total is 733x654.
    const QSize inteiro(conteudo->sizeHint().width() + rolagem->verticalScrollBar()->sizeHint().width(),
                        conteudo->sizeHint().height() + externo->spacing() + botoes->sizeHint().height());
    limitarATela(this, inteiro + QSize(m.left() + m.right(), m.top() + m.bottom()));
}

QButtonGroup* TformAssistenteInicial::grupo(const QString& nome) const { return m_grupos.value(nome); }
QCheckBox* TformAssistenteInicial::caixa(const QString& nome) const { return m_caixas.value(nome); }

void TformAssistenteInicial::showEvent(QShowEvent* e)
{
    TformDialogoBase::showEvent(e);
    setWindowTitle(".:: Bem vindo ao " + lerSessao(&TSessaoGlobal::sistemaNome)
                   + " :: Vamos começar com algumas configurações básicas ::.");
    m_empresaValida = empresaValida(lerSessao(&TSessaoGlobal::empresaId));
    // The name of an existing company is changed in its own record, not here. ClickFocus takes the
    // field out of the Tab order but leaves it reachable by mouse for the double-click that opens
    // that record.
    if (m_empresaValida) {
        m_nome->setReadOnly(true);
        m_nome->setFocusPolicy(Qt::ClickFocus);
        m_nome->setStyleSheet("background-color: palette(button);");
    }
    m_nome->setText(lerSessao(&TSessaoGlobal::empresaNome));
}

// A group with nothing ticked gives -1, which validation has to tell apart from the valid id 0. On
// a const map, operator[] returns a null pointer for an unknown key and it is dereferenced at
// once, so each name must exist in the constructor.
RespostasAssistente TformAssistenteInicial::respostas() const
{
    RespostasAssistente r;
    r.nomeEmpresa = m_nome->text();
    r.vendeProdutos = m_grupos["VendeProdutos"]->checkedId();
    r.vendeServicos = m_grupos["VendeServicos"]->checkedId();
    r.alugueis = m_grupos["MenuAlugueis"]->checkedId();
    r.agro = m_grupos["ModuloAgro"]->checkedId();
    r.hospedagem = m_grupos["Hospedagem"]->checkedId();
    r.producao = m_grupos["Producao"]->checkedId();
    r.contratos = m_grupos["ModuloContratos"]->checkedId();
    r.projetos = m_grupos["ModuloProjetos"]->checkedId();
    r.operacional = m_caixas["MenuOperacional"]->isChecked();
    r.agendamento = m_caixas["MenuAgendamento"]->isChecked();
    r.ordensServico = m_caixas["MenuOrdensServico"]->isChecked();
    r.tarefas = m_caixas["MenuTarefas"]->isChecked();
    r.quadroHorarios = m_caixas["MenuQuadroHorarios"]->isChecked();
    r.chamados = m_caixas["MenuAbrirChamado"]->isChecked();
    return r;
}

void TformAssistenteInicial::btnSalvarClick()
{
    const RespostasAssistente r = respostas();
    bool campoNome = false;
    const QString falta = validarRespostasAssistente(r, &campoNome);
    if (!falta.isEmpty()) {
        mensagens().avisar(falta);
        if (campoNome) m_nome->setFocus();
        return;
    }
    QString erro;
    // A failure here is reported but does not stop the save: the first records are still
    // attempted. Only a failure of those keeps the window open, with the answers in place for
    // another try.
    if (!gravarBotoesEMenusAssistente(r, &erro)) mensagens().erro(erro);
    if (!criarPrimeirosRegistrosAssistente(r, &erro)) {
        mensagens().erro(comDetalheTecnico("Não foi possível concluir a configuração inicial.", erro));
        return;
    }
    accept();
}

void TformAssistenteInicial::edNomeEmpresaDblClick()
{
    // Until showEvent() has found a valid company there is no record to open, so the double-click
    // does nothing.
    if (!m_empresaValida) return;
    if (!SessaoGlobal.usuarioEhAdministrador()) {
        mensagens().avisar("Você só pode alterar o cadastro das empresa estando logado como ADMINISTRADOR");
        return;
    }
    ganchosAssistente().abrirEmpresa(lerSessao(&TSessaoGlobal::empresaId));
    // The wizard closes with its answers unsaved. MenuAssistenteClick() in the main window reloads
    // buttons and menus whichever way it ends.
    reject();
}

void TformAssistenteInicial::btnMigracaoClick()
{
    ganchosAssistente().abrirMigracao();
    QSqlQuery q(formBanco().Banco());
    // An active company found after the migration leaves no first company to ask about, so the
    // wizard closes. If the query fails or finds none, it stays open for the questions. During the
    // start-up, inicio() checks the session again afterwards and asks for a company if it holds no
    // valid one.
    if (q.exec("SELECT \"id\" FROM \"empresas\" WHERE \"status\" = 1") && q.next()) reject();
}
