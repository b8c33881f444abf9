/*
 * Edits one gatehouse passage on top of the base form, which holds the record and calls the
 * overrides here. Date, type and observation are columns described to montarCampos; property,
 * room, person and employee are link fields whose ids sit in the record and whose names
 * mostrarNomes looks up. Clicks and function keys run the same aoEscolher actions, which store the
 * picked id and refresh the names. Changing the employee takes an extra right, checked in
 * escolherFuncionario, and the save rules come from validarPortaria.
 */
#include "modules/portaria/windows/uPortariaFormulario.h"

#include "core/access/funcaoPermissoes.h"
#include "core/access/tabelaPermissoes.h"
#include "core/records/ganchosCadastros.h"
#include "core/mensagens.h"
#include "core/records/funcaoObterNomeID.h"
#include "core/session/uVariaveisGlobais.h"
#include "modules/portaria/funcaoPortarias.h"
#include "modules/servicos/windows/campoVinculo.h"
#include "registers/imoveis/windows/uComodosPesquisa.h"
#include "registers/imoveis/windows/uImoveisPesquisa.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Keeps a link without a choice as a null of string type, which is also how valoresNovaPortaria
// stores empty ids.
QVariant textoOuNulo(const QString& s) { return s.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(s); }
}

TformPortariaFormulario::TformPortariaFormulario(QWidget* pai)
    : TformFormularioBase(QStringLiteral("formPortariaFormulario"), QStringLiteral("portarias"), pai)
{
    setWindowTitle(QStringLiteral(".:: Controle de Acesso -  Portaria ::."));
    // Real picker windows by default. The actions below read these members when they run, so
    // assigning another picker later takes effect.
    escolherImovel = [](QWidget* j) { return escolherNaPesquisa<TformImoveisPesquisa>(j); };
    escolherComodo = [](QWidget* j) { return escolherNaPesquisa<TformComodosPesquisa>(j); };
    escolherPessoa = [](QWidget* j) { return ganchosCadastros().escolherPessoa(j); };

    auto* pagina = new QWidget(this);
    edEmpresa = new QLineEdit(pagina);
    edEmpresa->setObjectName(QStringLiteral("edEmpresa"));
    // The company is shown but cannot be picked here; a new passage gets it from the session.
    edEmpresa->setReadOnly(true);
    edImovel = new CampoVinculo(QStringLiteral("edImovel"), pagina);
    edComodo = new CampoVinculo(QStringLiteral("edComodo"), pagina);
    edPessoa = new CampoVinculo(QStringLiteral("edPessoa"), pagina);
    edFuncionario = new CampoVinculo(QStringLiteral("edFuncionario"), pagina);
    auto* f = new QFormLayout;
    f->addRow(QStringLiteral("Empresa"), edEmpresa);
    QPushButton* lbImovel = criarRotuloClicavel(QStringLiteral("Imóvel [F2]"), QStringLiteral("lbImovel"), pagina);
    f->addRow(lbImovel, edImovel);
    f->addRow(QStringLiteral("Cômodo [F3]"), edComodo);
    f->addRow(QStringLiteral("Nome do Pessoa [F9]"), edPessoa);
    f->addRow(QStringLiteral("Nome do Funcionário [F10]"), edFuncionario);
    auto* lp = new QVBoxLayout(pagina);
    lp->addLayout(f);
    montarCampos(pagina, {
        {.rotulo = "Data", .coluna = "data", .formato = FormatoEdicao::DataHora, .nome = "edData"},
        {.rotulo = "Tipo", .coluna = "tipo", .nome = "grupoTipo", .tipo = TipoCampo::Radios,
         .opcoes = {{QStringLiteral("Entrada"), kPortariaEntrada}, {QStringLiteral("Saída"), kPortariaSaida}}},
        {.rotulo = "Registro de Observações", .coluna = "obs", .nome = "edObs", .tipo = TipoCampo::Memo,
         .mensagemTamanho = "As observações podem ter no máximo %1 caracteres."},
    });
    // Works only after montarCampos, which creates the type radios found here by column name.
    grupoTipo = grupo(QStringLiteral("tipo"));
    btnSalvar->setText(QStringLiteral("Salvar [F4]"));
    btnCancelar->setText(QStringLiteral("Cancelar [ESC]"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pagina, 1);
    layout->addWidget(barraBotoes());

    edImovel->aoEscolher = [this] { escolher(QStringLiteral("imovelid"), escolherImovel); };
    edComodo->aoEscolher = [this] { escolher(QStringLiteral("localid"), escolherComodo); };
    edPessoa->aoEscolher = [this] { escolher(QStringLiteral("pessoaid"), escolherPessoa); };
    // Goes through its own method, not straight to escolher, so that the permission check cannot
    // be skipped.
    edFuncionario->aoEscolher = [this] { escolherFuncionario(); };
    // Clicking this label opens no picker; it only looks up and shows the names again from the ids
    // in the record.
    connect(lbImovel, &QPushButton::clicked, this, &TformPortariaFormulario::mostrarNomes);
    // The keys call the fields' own actions, so F10 passes through the same permission check as a
    // click on the employee field.
    atalho(QKeySequence(Qt::Key_F2), [this] { edImovel->aoEscolher(); });
    atalho(QKeySequence(Qt::Key_F3), [this] { edComodo->aoEscolher(); });
    atalho(QKeySequence(Qt::Key_F9), [this] { edPessoa->aoEscolher(); });
    atalho(QKeySequence(Qt::Key_F10), [this] { edFuncionario->aoEscolher(); });
}

// Company, property and user come from the session, but tipo is the form's own value, so it has to
// be set before the base form asks for a new record's values.
QVariantMap TformPortariaFormulario::valoresNovo() const
{
    return valoresNovaPortaria(lerSessao(&TSessaoGlobal::empresaId), lerSessao(&TSessaoGlobal::imovelId),
                               lerSessao(&TSessaoGlobal::usuarioId), tipo, QDateTime::currentDateTime());
}

QString TformPortariaFormulario::permissao() const { return textoPermissao(Permissao::CadastrarRegistrosAcesso); }

// The names are filled in once the record is loaded, as montarCampos does not cover the link
// fields. The cursor then goes to the observation, which can stand in for a person in the checks.
void TformPortariaFormulario::aoCarregar()
{
    mostrarNomes();
    controle(QStringLiteral("obs"))->setFocus();
}

// Only display text is set here; the record is not changed. A link without an id, or without a
// name found, shows an empty field.
void TformPortariaFormulario::mostrarNomes()
{
    const auto nome = [this](const char* tabela, const char* col) {
        return obterNomeID(QString::fromLatin1(tabela), QStringLiteral("nome"),
                           registro().valor(QString::fromLatin1(col)).toString(), QString());
    };
    edEmpresa->setText(nome("empresas", "empresaid"));
    edImovel->setText(nome("imoveis", "imovelid"));
    edComodo->setText(nome("locais", "localid"));
    edPessoa->setText(nome("pessoas", "pessoaid"));
    edFuncionario->setText(nome("pessoas", "funcionarioid"));
}

// An empty pick is stored as null, so closing the picker without a choice clears the link.
void TformPortariaFormulario::escolher(const QString& coluna, const std::function<QString(QWidget*)>& picker)
{
    registro().definir(coluna, textoOuNulo(picker(this)));
    mostrarNomes();
}

void TformPortariaFormulario::escolherFuncionario()
{
    // Another employee's name on a passage only with the right over everybody's passages.
    if (!verificarPermissao(Permissao::ConsultarRegistrosAcessoTodos)) return;
    // Employees are rows of pessoas, so the person picker serves here as well; only the column
    // differs.
    escolher(QStringLiteral("funcionarioid"), escolherPessoa);
}

// Copies the record into a map by column name, the shape validarPortaria takes, and lets the save
// go on only when nothing was refused.
bool TformPortariaFormulario::validar()
{
    QVariantMap campos;
    for (const QString& c : registro().campos()) campos.insert(c, registro().valor(c));
    const RecusaPortaria r = validarPortaria(campos);
    if (!r.recusada()) return true;
    mensagens().avisar(r.mensagem);
    // After the warning, the picker for the refused link opens. A missing type has none, so the
    // user gets just the message.
    if (r.campo == CampoPortaria::Imovel) edImovel->aoEscolher();
    if (r.campo == CampoPortaria::Pessoa) edPessoa->aoEscolher();
    // Without the right to change the employee, this opens no person picker and the column keeps
    // its value.
    if (r.campo == CampoPortaria::Funcionario) escolherFuncionario();
    // Still false after a successful pick: the user saves again, and the checks start over with
    // the new value.
    return false;
}
