/*
 * Edits one row of "tarefas" that records a handling of an animal. Declared fields are tied to
 * their columns by montarCampos, while the type combo and the animal's name are filled by hand in
 * aoCarregar, and the combo writes its text back to the record as it changes. Both action buttons
 * save the record first and only then open the next window, handing it the id of this handling.
 */
#include "modules/fazenda/windows/uAnimaisManejos.h"

#include "core/access/tabelaPermissoes.h"
#include "core/records/funcaoObterNomeID.h"
#include "core/windows/categoriasCombo.h"
#include "modules/fazenda/funcaoAnimais.h"
#include "modules/servicos/windows/campoVinculo.h"
#include "modules/servicos/os/windows/uOsFormulario.h"
#include "modules/servicos/tarefas/windows/uTarefasFormulario.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TformAnimaisManejos::TformAnimaisManejos(QWidget* pai)
    : TformFormularioBase(QStringLiteral("formAnimaisManejos"), QStringLiteral("tarefas"), pai)
{
    setWindowTitle(QStringLiteral(".:: Registro de Manejo Animal ::."));
    auto* pagina = new QWidget(this);
    auto* topo = new QFormLayout;
    edAnimal = new QLineEdit(pagina);
    edAnimal->setObjectName(QStringLiteral("edAnimal"));
    edAnimal->setReadOnly(true);
    cbTipo = new QComboBox(pagina);
    cbTipo->setObjectName(QStringLiteral("cbTipo"));
    cbTipo->setEditable(true);
    cbTipo->addItems(manejosPadrao());
    topo->addRow(QStringLiteral("Animal"), edAnimal);
    topo->addRow(QStringLiteral("Tipo"), cbTipo);
    auto* lp = new QVBoxLayout(pagina);
    lp->addLayout(topo);
    montarCampos(pagina, {
        {.rotulo = "Data e Hora", .coluna = "conclusaoefetiva", .formato = FormatoEdicao::DataHora, .nome = "edData"},
        {.rotulo = "Peso (KG)", .coluna = "peso", .formato = FormatoEdicao::Quantidade, .nome = "edPeso"},
        {.rotulo = "Descrição do Manejo", .coluna = "descricao", .nome = "edDescricao", .tipo = TipoCampo::Memo,
         .mensagemTamanho = "A descrição pode ter no máximo %1 caracteres."},
        {.rotulo = "Status", .coluna = "status", .nome = "grupoStatus", .tipo = TipoCampo::Radios,
         .opcoes = {{QStringLiteral("Pendente"), kManejoPendente},
                    {QStringLiteral("Cancelado"), kManejoCancelado},
                    {QStringLiteral("Concluído"), kManejoConcluido}}},
    });
    // The radio group is built by montarCampos from the "status" field, so this lookup has to stay
    // below that call.
    grupoStatus = grupo(QStringLiteral("status"));
    btnAbrirOs = criarBotao(QStringLiteral("Abrir Ordem de Serviço"), QStringLiteral("btnAbrirOs"), pagina);
    btnAcessarTarefa = criarBotao(QStringLiteral("Acessar Tarefa..."), QStringLiteral("btnAcessarTarefa"), pagina);
    auto* acoes = new QHBoxLayout;
    acoes->addWidget(btnAbrirOs);
    acoes->addWidget(btnAcessarTarefa);
    acoes->addStretch(1);
    lp->addLayout(acoes);
    btnSalvar->setText(QStringLiteral("Salvar"));
    btnCancelar->setText(QStringLiteral("Cancelar"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pagina, 1);
    layout->addWidget(barraBotoes());

    // Typing and picking from the list both change the edit text, so one signal covers both. It
    // can also fire while no record is open, as when the list is filled, hence the test for
    // Fechado. The category is kept in capitals: "Vacina" is stored as "VACINA".
    connect(cbTipo, &QComboBox::editTextChanged, this, [this](const QString& t) {
        if (registro().estado() != RegistroBuffer::Estado::Fechado) registro().definir(QStringLiteral("categoria"), t.toUpper());
    });
    connect(btnAbrirOs, &QPushButton::clicked, this, &TformAnimaisManejos::abrirOs);
    connect(btnAcessarTarefa, &QPushButton::clicked, this, &TformAnimaisManejos::acessarTarefa);
}

QVariantMap TformAnimaisManejos::valoresNovo() const { return valoresNovoManejo(animalid, QDateTime::currentDateTime()); }

QString TformAnimaisManejos::permissao() const { return textoPermissao(Permissao::RegistrarManejosAnimais); }

bool TformAnimaisManejos::aoMostrar()
{
    carregarCategoriasDBComboBox(QStringLiteral("manejos"), cbTipo);
    return true;
}

void TformAnimaisManejos::aoCarregar()
{
    // When this changes the combo's text the connected lambda runs too, and writes the category
    // back to the record in capitals.
    cbTipo->setEditText(registro().valor(QStringLiteral("categoria")).toString());
    // The id comes from the loaded record and not from the member animalid, so an existing
    // handling shows its animal even when the opener set only id.
    edAnimal->setText(obterNomeID(QStringLiteral("animais"), QStringLiteral("nome"),
                                  registro().valor(QStringLiteral("animalid")).toString(), QString()));
    cbTipo->setFocus();
}

void TformAnimaisManejos::abrirOs()
{
    // The order carries the handling's id, so opening it again reaches the same order.
    if (registro().estado() == RegistroBuffer::Estado::Navegando) registro().editar();
    // A refused or failed save stops here; the order would otherwise carry the id of a handling
    // that was not stored.
    if (!gravar()) return;
    TformOsFormulario o(this);
    o.id = id;
    o.descricao = registro().valor(QStringLiteral("descricao")).toString();
    o.exec();
    // The window stays open after the order closes, so the record goes back to edit for the user
    // to continue.
    registro().editar();
}

void TformAnimaisManejos::acessarTarefa()
{
    if (registro().estado() == RegistroBuffer::Estado::Navegando) registro().editar();
    if (!gravar()) return;
    TformTarefasFormulario t(this);
    t.id = id;
    // The handling's id serves both as the task to open and as its osid.
    t.osid = id;
    t.descricao = registro().valor(QStringLiteral("descricao")).toString();
    t.exec();
    // Unlike abrirOs, this closes the window once the task window returns, so the record is not
    // put back in edit.
    accept();
}
