/*
 * Edits one appointment and, from two buttons, confirms it and opens its service order or task.
 * The link fields are registered in m_vinculos by column, and this one map serves both the picking
 * (escolher) and the showing of names (mostrarNomes). Values live in the record buffer, not in the
 * widgets: picks and checks go through registro(). Both buttons pass through confirmar(), which
 * raises m_confirmando so that gravarRegistro() writes order, task and appointment in one
 * transaction. The other window opens just when that save succeeded.
 */
#include "modules/servicos/agenda/windows/uAgendaFormulario.h"

#include "core/access/tabelaPermissoes.h"
#include "core/data/conexao/uBanco.h"
#include "core/records/ganchosCadastros.h"
#include "sales/ganchosVendas.h"
#include "core/mensagens.h"
#include "core/records/funcaoObterNomeID.h"
#include "core/session/uVariaveisGlobais.h"
#include "modules/servicos/agenda/funcaoAgendamentos.h"
#include "modules/servicos/windows/campoVinculo.h"
#include "modules/servicos/contratos/windows/uContratosPesquisa.h"
#include "modules/servicos/os/windows/uOsFormulario.h"
#include "modules/servicos/tarefas/windows/uTarefasFormulario.h"
#include "registers/imoveis/windows/uComodosPesquisa.h"
#include "registers/imoveis/windows/uImoveisPesquisa.h"

#include <QButtonGroup>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// Shown in a link field after a pick that came back empty; the column itself is then null, and
// these texts are not stored.
const QString kTodos = QStringLiteral("* Todos *");
const QString kNenhum = QStringLiteral("* Nenhum *");
// The index follows the order of the addTab() calls in the constructor, where the data tab comes
// first.
constexpr int kAbaDados = 0;
}

// Builds the two tabs, the description below them and the two extra buttons. A link field has to
// be made through the vinculo lambda, since that is where it enters m_vinculos.
TformAgendaFormulario::TformAgendaFormulario(QWidget* pai)
    : TformFormularioBase(QStringLiteral("formAgendaFormulario"), QStringLiteral("agendamentos"), pai)
{
    setWindowTitle(QStringLiteral(".:: Agenda Formulário ::."));
    resize(820, 560);
    // Kept as a member that escolher() calls at each pick, so replacing it changes the pickers of
    // all link fields at once.
    escolherVinculo = [this](const QString& c) { return escolherVinculoAgendamento(this, c); };

    abas = new QTabWidget(this);
    abas->setObjectName(QStringLiteral("abas"));
    auto* dados = new QWidget(abas);
    auto* ld = new QGridLayout(dados);
    // Makes a link field with its label and registers it under its column, with the table that
    // holds the name and the text for no choice. The label goes in row linha and the field one row
    // below: edContrato, given 2 and 1, has its label at row 2 and its field at row 3 of column 1.
    const auto vinculo = [this](QWidget* pagina, QGridLayout* l, const QString& nome, const QString& rotulo,
                                const QString& col, const QString& tabela, const QString& semEscolha, int linha,
                                int coluna) {
        auto* c = new CampoVinculo(nome, pagina);
        c->setPlaceholderText(QStringLiteral("Selecione..."));
        // The column is captured by value because the parameter ends with this call, while the
        // field keeps the function.
        c->aoEscolher = [this, col] { escolher(col); };
        // A field left out of this map would be ignored by escolher() and never receive its name
        // in mostrarNomes().
        m_vinculos.insert(col, {c, tabela, semEscolha});
        l->addWidget(new QLabel(rotulo, pagina), linha, coluna);
        l->addWidget(c, linha + 1, coluna);
        return c;
    };
    edPrestador = vinculo(dados, ld, QStringLiteral("edPrestador"), QStringLiteral("Profissional [F1]"),
                          QStringLiteral("responsavelid"), QStringLiteral("pessoas"), kTodos, 0, 0);
    edUsuario = vinculo(dados, ld, QStringLiteral("edUsuario"), QStringLiteral("Usuário [F2]"),
                        QStringLiteral("usuarioid"), QStringLiteral("pessoas"), kNenhum, 0, 1);
    edServico = vinculo(dados, ld, QStringLiteral("edServico"), QStringLiteral("Serviço [F3]"),
                        QStringLiteral("servicoid"), QStringLiteral("itens"), kTodos, 0, 2);
    for (CampoVinculo* c : {edPrestador, edUsuario, edServico}) c->teclaAbre = true;
    // criarCampo() ties the widget to the record column. The cast gives null for any other widget
    // class, and validar() uses these pointers directly, so the format must go on producing a
    // QDateTimeEdit.
    edDataInicial = qobject_cast<QDateTimeEdit*>(
        criarCampo(dados, {.coluna = "datainicial", .formato = FormatoEdicao::DataHora, .nome = "edDataInicial"}));
    edDataFinal = qobject_cast<QDateTimeEdit*>(
        criarCampo(dados, {.coluna = "datafinal", .formato = FormatoEdicao::DataHora, .nome = "edDataFinal"}));
    lbDataInicial = criarRotuloClicavel(QStringLiteral("Data/Hora Inicial"), QStringLiteral("lbDataInicial"), dados);
    lbDataFinal = criarRotuloClicavel(QStringLiteral("Data/Hora Final"), QStringLiteral("lbDataFinal"), dados);
    ld->addWidget(lbDataInicial, 2, 0);
    ld->addWidget(edDataInicial, 3, 0);
    ld->addWidget(lbDataFinal, 2, 1);
    ld->addWidget(edDataFinal, 3, 1);
    // The options store the status constants themselves. Removed (-2) has no button, so it cannot
    // be chosen here.
    QWidget* caixaStatus = criarCampo(dados, {.rotulo = "Status", .coluna = "status", .nome = "grupoStatus",
                                              .tipo = TipoCampo::Radios,
                                              .opcoes = {{"Pendente", kAgendamentoPendente},
                                                         {"Confirmado", kAgendamentoConfirmado},
                                                         {"Executado", kAgendamentoExecutado},
                                                         {"Cancelado", kAgendamentoCancelado}}});
    // The group can be asked for just after criarCampo() has made the radios of that column.
    grupoStatus = grupo(QStringLiteral("status"));
    ld->addWidget(caixaStatus, 4, 0, 1, 3);
    abas->addTab(dados, QStringLiteral("Dados Básicos do Agendamento"));

    auto* vinculos = new QWidget(abas);
    auto* lv = new QGridLayout(vinculos);
    edAnimal = vinculo(vinculos, lv, QStringLiteral("edAnimal"), QStringLiteral("Animal"), QStringLiteral("animalid"),
                       QStringLiteral("animais"), kTodos, 0, 0);
    edEquipamento = vinculo(vinculos, lv, QStringLiteral("edEquipamento"), QStringLiteral("Equipamento"),
                            QStringLiteral("equipamentoid"), QStringLiteral("itens"), kTodos, 0, 1);
    edComodo = vinculo(vinculos, lv, QStringLiteral("edComodo"), QStringLiteral("Cômodos"), QStringLiteral("localid"),
                       QStringLiteral("locais"), kTodos, 2, 0);
    edContrato = vinculo(vinculos, lv, QStringLiteral("edContrato"), QStringLiteral("Contrato"),
                         QStringLiteral("contratoid"), QStringLiteral("contratos"), kTodos, 2, 1);
    edImovel = vinculo(vinculos, lv, QStringLiteral("edImovel"), QStringLiteral("Imóvel"), QStringLiteral("imovelid"),
                       QStringLiteral("imoveis"), kTodos, 4, 0);
    // The last field takes rows 4 and 5. Row 6 is empty and takes the spare height, which keeps
    // the fields together at the top.
    lv->setRowStretch(6, 1);
    abas->addTab(vinculos, QStringLiteral("Vínculos do Agendamento"));

    // The description belongs to the window and not to a tab, so it stays in view whichever tab is
    // open.
    edDescricao = qobject_cast<QPlainTextEdit*>(
        criarCampo(this, {.coluna = "descricao", .nome = "edDescricao", .tipo = TipoCampo::Memo,
                          .mensagemTamanho = "A descrição pode ter no máximo %1 caracteres."}));
    QLabel* lbId = rotuloCopiarId(this, QStringLiteral("lbId"));
    lbId->setAlignment(Qt::AlignCenter);

    btnCriarTarefa = criarBotao(QStringLiteral("Acessar Tarefa..."), QStringLiteral("btnCriarTarefa"), barraBotoes());
    btnAcessarOs = criarBotao(QStringLiteral("Acessar Ordem de Serviço..."), QStringLiteral("btnAcessarOs"), barraBotoes());
    barraBotoes()->layout()->addWidget(btnCriarTarefa);
    barraBotoes()->layout()->addWidget(btnAcessarOs);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(abas);
    layout->addWidget(new QLabel(QStringLiteral("Descrição"), this));
    layout->addWidget(edDescricao, 1);
    layout->addWidget(lbId);
    layout->addWidget(barraBotoes());

    connect(btnCriarTarefa, &QPushButton::clicked, this, &TformAgendaFormulario::acessarTarefa);
    connect(btnAcessarOs, &QPushButton::clicked, this, &TformAgendaFormulario::acessarOs);
    // A click on a date label writes the current moment into the record. exibirRegistro() then
    // brings it to the field, which would otherwise go on showing the old value.
    for (const auto& [botao, col] : {std::pair{lbDataInicial, QStringLiteral("datainicial")},
                                     std::pair{lbDataFinal, QStringLiteral("datafinal")}})
        connect(botao, &QPushButton::clicked, this, [this, col] {
            registro().definir(col, QDateTime::currentDateTime());
            exibirRegistro();
        });
    // The keys take the same path as a click on the field, including its check for a disabled
    // field.
    atalho(QKeySequence(Qt::Key_F1), [this] { escolher(QStringLiteral("responsavelid")); });
    atalho(QKeySequence(Qt::Key_F2), [this] { escolher(QStringLiteral("usuarioid")); });
    atalho(QKeySequence(Qt::Key_F3), [this] { escolher(QStringLiteral("servicoid")); });
}

QString TformAgendaFormulario::permissao() const { return textoPermissao(Permissao::CadastrarAgendamentos); }

// The member responsavelid is the professional proposed for a new appointment. When it is empty,
// the logged employee takes that place.
QVariantMap TformAgendaFormulario::valoresNovo() const
{
    return valoresNovoAgendamento(responsavelid, lerSessao(&TSessaoGlobal::usuarioId),
                                  lerSessao(&TSessaoGlobal::empresaId));
}

// Returns to the data tab at each showing and decides whether the animal field can be used.
// Disabling it is enough to stop the pick, because escolher() leaves disabled fields alone.
bool TformAgendaFormulario::aoMostrar()
{
    abas->setCurrentIndex(kAbaDados);
    // Without the farm module there is no animal to pick.
    edAnimal->setEnabled(ganchosVendas().escolherAnimal.definido());
    return true;
}

// The record holds ids, so the names have to be looked up once it has been loaded.
void TformAgendaFormulario::aoCarregar() { mostrarNomes(); }

// registro() is not const, hence the cast; the record is just read here. A null column comes back
// as an empty string.
QString TformAgendaFormulario::coluna(const QString& nome) const
{
    return const_cast<TformAgendaFormulario*>(this)->registro().valor(nome).toString();
}

// Goes through the registered links and replaces each field's text with the name behind the id in
// the record. It reads the record and does not change it.
void TformAgendaFormulario::mostrarNomes()
{
    for (auto it = m_vinculos.cbegin(); it != m_vinculos.cend(); ++it)
        it->campo->setText(obterNomeID(it->tabela, QStringLiteral("nome"), coluna(it.key()), QString()));
}

// Maps a link column to the search window that fills it and returns the picked id. A column not
// known here gives an empty string, which escolher() treats as no choice.
QString escolherVinculoAgendamento(QWidget* pai, const QString& col)
{
    if (col == QLatin1String("responsavelid") || col == QLatin1String("usuarioid"))
        return ganchosCadastros().escolherPessoa(pai);
    // Services and equipment live in the same table of items, and the flag tells the picker which
    // of the two is wanted.
    if (col == QLatin1String("servicoid")) return escolherItemServicos(pai, true);
    if (col == QLatin1String("equipamentoid")) return escolherItemServicos(pai, false);
    // The animal picker comes through a hook that may be undefined, so it is tested before the
    // call. The text it fills in is dropped, because escolher() reads the name from the table by
    // id.
    if (col == QLatin1String("animalid")) {
        QString texto;
        return ganchosVendas().escolherAnimal.definido() ? ganchosVendas().escolherAnimal(pai, &texto) : QString();
    }
    if (col == QLatin1String("localid")) return escolherNaPesquisa<TformComodosPesquisa>(pai);
    if (col == QLatin1String("contratoid")) return escolherNaPesquisa<TformContratosPesquisa>(pai);
    if (col == QLatin1String("imovelid")) return escolherNaPesquisa<TformImoveisPesquisa>(pai);
    return {};
}

// Runs the pick for one column and brings record and field up to date together. The change stays
// in the buffer until the record is saved.
void TformAgendaFormulario::escolher(const QString& col)
{
    const Vinculo v = m_vinculos.value(col);
    // value() returns an empty Vinculo for an unregistered column, so a null campo means there is
    // no such link.
    if (!v.campo || !v.campo->isEnabled()) return;
    const QString escolhido = escolherVinculo(col);
    // An empty answer removes the link. The column gets a null of type QString rather than empty
    // text, and the field shows its own text for no choice.
    if (escolhido.isEmpty()) {
        registro().definir(col, QVariant(QMetaType(QMetaType::QString)));
        v.campo->setText(v.semEscolha);
        return;
    }
    registro().definir(col, escolhido);
    QString texto = obterNomeID(v.tabela, QStringLiteral("nome"), escolhido, QString());
    // A picked contract shows its number beside the name.
    if (col == QLatin1String("contratoid"))
        texto += QStringLiteral(" - ") + obterNomeID(v.tabela, QStringLiteral("numero"), escolhido, QString());
    v.campo->setText(texto);
}

// Checks the values in the record, not those in the widgets, and moves the focus to the first
// field refused. The data tab is opened first, since the dates and the status sit on it and could
// not take the focus while hidden.
bool TformAgendaFormulario::validar()
{
    abas->setCurrentIndex(kAbaDados);
    const RecusaAgendamento r = validarAgendamento(coluna(QStringLiteral("descricao")),
                                                   registro().valor(QStringLiteral("datainicial")),
                                                   registro().valor(QStringLiteral("datafinal")),
                                                   registro().valor(QStringLiteral("status")));
    if (!r.recusada()) return true;
    mensagens().avisar(r.mensagem);
    switch (r.campo) {
    case CampoAgendamento::Descricao: edDescricao->setFocus(); break;
    case CampoAgendamento::DataInicial: edDataInicial->setFocus(); break;
    case CampoAgendamento::DataFinal: edDataFinal->setFocus(); break;
    // A button group cannot take the focus itself, so it goes to the first radio. The test covers
    // a group that is absent or has no buttons.
    case CampoAgendamento::Status:
        if (grupoStatus && !grupoStatus->buttons().isEmpty()) grupoStatus->buttons().first()->setFocus();
        break;
    case CampoAgendamento::Nenhum: break;
    }
    return false;
}

// An ordinary save goes straight to the base and creates neither order nor task. That extra work
// belongs to a save started by confirmar().
bool TformAgendaFormulario::gravarRegistro(QString* erro)
{
    if (!m_confirmando) return TformFormularioBase::gravarRegistro(erro);
    // Copies the values from the record before the transaction starts. The appointment's id goes
    // along because the order and the task are written under the same one.
    const AgendamentoConfirmado a{id, coluna(QStringLiteral("empresaid")), coluna(QStringLiteral("responsavelid")),
                                  coluna(QStringLiteral("usuarioid")), coluna(QStringLiteral("descricao"))};
    // The order and the task first: when the appointment's write fails, all of it rolls back
    // and the window keeps what was typed.
    return Transacao{.tentativas = 1}.executar(
        formBanco().Banco(),
        [&](QSqlDatabase& db, QString* e) {
            // The three writes use the db of the transaction. The && stops at the first failure,
            // so the appointment is not written when the order or the task failed, and the false
            // result reaches the caller.
            return criarOsETarefaDoAgendamento(db, a, lerSessao(&TSessaoGlobal::usuarioId),
                                               QDateTime::currentDateTime(), e) &&
                   registro().gravar(db, e);
        },
        erro);
}

// Saves the appointment as confirmed and tells whether that worked. Any other status chosen in the
// window is replaced by Confirmado.
bool TformAgendaFormulario::confirmar()
{
    // A record that is only being browsed has to enter editing before its status is set. One
    // already being edited or inserted stays as it is.
    if (registro().estado() == RegistroBuffer::Estado::Navegando) registro().editar();
    registro().definir(QStringLiteral("status"), kAgendamentoConfirmado);
    exibirRegistro();
    // The flag must be up before gravar(), which leads to gravarRegistro(), and is lowered on
    // success and failure alike. Left up, it would make a later ordinary save create the order and
    // the task.
    m_confirmando = true;
    const bool ok = gravar();
    m_confirmando = false;
    return ok;
}

// When the confirmation fails, this window stays open and the order is not opened. Otherwise the
// order form receives the appointment's own id, under which the order was saved, and this window
// closes after it.
void TformAgendaFormulario::acessarOs()
{
    if (!confirmar()) return;
    TformOsFormulario os(this);
    os.id = id;
    os.pessoaid = coluna(QStringLiteral("usuarioid"));
    os.exec();
    accept();
}

// Works like acessarOs(), but for the task. Both id and osid get the appointment's id, because
// order and task share it. The confirmation has by then created the order as well, so the task has
// one to point to.
void TformAgendaFormulario::acessarTarefa()
{
    if (!confirmar()) return;
    TformTarefasFormulario t(this);
    t.id = id;
    t.osid = id;
    t.descricao = coluna(QStringLiteral("descricao"));
    t.responsavelid = coluna(QStringLiteral("responsavelid"));
    t.exec();
    accept();
}
