/*
 * Builds the two-tab edit window of one company and saves it in two steps. The first tab's widgets
 * are bound to fields of the "empresas" record, while the address tab is unbound: aoCarregar fills
 * it by hand and aposGravar writes it back. The caller has to set id before showing the window,
 * because aoMostrar refuses an empty one. The address map and its new-row flag carry state from
 * the load to the save. validar settles the status first and then checks the required texts.
 */
#include "registers/windows/uEmpresasFormulario.h"

#include "core/funcaoObterNomeID.h"
#include "core/mensagens.h"
#include "core/uVariaveisGlobais.h"
#include "registers/funcaoEmpresas.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

TformEmpresasFormulario::TformEmpresasFormulario(QWidget* pai)
    : TformFormularioBase(QStringLiteral("formEmpresasFormulario"), QStringLiteral("empresas"), pai)
{
    setWindowTitle(QStringLiteral(".:: Empresa - Formulário de Cadastro ::."));
    auto* abas = new QTabWidget(this);
    auto* principal = new QWidget(abas);
    auto* fp = new QFormLayout(principal);
    // The parent passed in owns the edit, so the window never has to delete these fields itself.
    auto campo = [this](QWidget* dono, const QString& nome) {
        auto* e = new QLineEdit(dono);
        e->setObjectName(nome);
        return e;
    };
    edDescricao = campo(principal, "edDescricao");
    edNome = campo(principal, "edNome");
    edApelido = campo(principal, "edApelido");
    edDocfin = campo(principal, "edDocfin");
    edDocid = campo(principal, "edDocid");
    edFone1 = campo(principal, "edFone1");
    edEmail = campo(principal, "edEmail");
    edSlogan = campo(principal, "edSlogan");
    fp->addRow(QStringLiteral("Descrição"), edDescricao);
    fp->addRow(QStringLiteral("Razão Social"), edNome);
    fp->addRow(QStringLiteral("Nome Fantasia"), edApelido);
    fp->addRow(QStringLiteral("CNPJ"), edDocfin);
    fp->addRow(QStringLiteral("Inscrição Estadual"), edDocid);
    fp->addRow(QStringLiteral("Telefone"), edFone1);
    fp->addRow(QStringLiteral("E-mail"), edEmail);
    fp->addRow(QStringLiteral("Slogan"), edSlogan);
    auto* status = new QWidget(principal);
    auto* ls = new QHBoxLayout(status);
    rbAtiva = new QRadioButton(QStringLiteral("Ativa"), status);
    rbDesativada = new QRadioButton(QStringLiteral("Desativada"), status);
    ls->addWidget(rbAtiva);
    ls->addWidget(rbDesativada);
    auto* grupo = new QButtonGroup(this);
    // The button ids are the status values themselves: 1 is active, the same value valoresNovo
    // gives a new company, and 0 is disabled.
    grupo->addButton(rbAtiva, 1);
    grupo->addButton(rbDesativada, 0);
    fp->addRow(QStringLiteral("Status"), status);
    abas->addTab(principal, QStringLiteral("Dados Principais"));

    auto* endereco = new QWidget(abas);
    auto* fe = new QFormLayout(endereco);
    edLogradouro = campo(endereco, "edLogradouro");
    edNumero = campo(endereco, "edNumero");
    edComplemento = campo(endereco, "edComplemento");
    edCep = campo(endereco, "edCep");
    edMunicipio = campo(endereco, "edMunicipio");
    edBairro = campo(endereco, "edBairro");
    cbUf = new QComboBox(endereco);
    cbUf->setObjectName("cbUf");
    cbUf->addItems({"AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO", "MA", "MT", "MS", "MG", "PA",
                    "PB", "PR", "PE", "PI", "RJ", "RN", "RS", "RO", "RR", "SC", "SP", "SE", "TO"});
    // Filling an empty combo box selects its first entry, so without this reset a company with no
    // UF would show "AC".
    cbUf->setCurrentIndex(-1);
    edPais = campo(endereco, "edPais");
    // Tab skips the country, but a click still lets the user change it.
    edPais->setFocusPolicy(Qt::ClickFocus);
    fe->addRow(QStringLiteral("Logradouro"), edLogradouro);
    fe->addRow(QStringLiteral("Número"), edNumero);
    fe->addRow(QStringLiteral("Complemento"), edComplemento);
    fe->addRow(QStringLiteral("CEP"), edCep);
    fe->addRow(QStringLiteral("Município"), edMunicipio);
    fe->addRow(QStringLiteral("Bairro"), edBairro);
    fe->addRow(QStringLiteral("UF"), cbUf);
    fe->addRow(QStringLiteral("País"), edPais);
    abas->addTab(endereco, QStringLiteral("Endereço"));

    auto* l = new QVBoxLayout(this);
    l->addWidget(abas);
    l->addWidget(barraBotoes());

    // These six go in with the uppercase format; e-mail and slogan are bound separately without
    // it. Only the first pair names its type, and the compiler applies that type to the remaining
    // braces.
    for (auto [c, f] : {std::pair{edDescricao, "descricao"}, {edNome, "nome"}, {edApelido, "apelido"},
                        {edDocfin, "docfin"}, {edDocid, "docid"}, {edFone1, "fone1"}})
        vincular(c, f, FormatoEdicao::Maiusculas);
    vincular(edEmail, "email");
    vincular(edSlogan, "slogan");
    vincular(grupo, "status");
    // textEdited fires for typing and not for setText, so rewriting the text here cannot call this
    // handler again. The cursor is saved because setText moves it to the end: typing "A" after
    // "jo" in "jose" leaves the cursor at 3, and without the restore it would jump to 5.
    connect(edEmail, &QLineEdit::textEdited, this, [this](const QString& t) {
        const int p = edEmail->cursorPosition();
        edEmail->setText(t.toLower());
        edEmail->setCursorPosition(p);
    });
    atalho(QKeySequence(Qt::Key_F5), [this] { salvar(); });
}

QVariantMap TformEmpresasFormulario::valoresNovo() const { return {{"status", 1}}; }

// The search window supplies either a fresh id from novoId or the id of the current row. The
// address functions use the same id as their key, so the window does not go on without one.
bool TformEmpresasFormulario::aoMostrar()
{
    if (id.isEmpty()) {
        mensagens().erro(QStringLiteral("Erro: ID não informada"));
        return false;
    }
    return true;
}

// Copies the address into the unbound tab. The whole map stays in m_endereco because aposGravar
// starts from it. A key absent from the map shows as empty text, and a failed load leaves the
// tab's fields as they were.
void TformEmpresasFormulario::aoCarregar()
{
    QString erro;
    if (!carregarEnderecoEmpresa(id, m_endereco, &m_enderecoNovo, &erro)) {
        mensagens().erro("Erro ao carregar endereço:\r" + erro);
        return;
    }
    edLogradouro->setText(m_endereco.value("logradouro").toString());
    edNumero->setText(m_endereco.value("numero").toString());
    edComplemento->setText(m_endereco.value("complemento").toString());
    edCep->setText(m_endereco.value("cep").toString());
    edMunicipio->setText(m_endereco.value("municipio").toString());
    edBairro->setText(m_endereco.value("bairro").toString());
    // findText gives -1 for a text that is not in the list, and index -1 shows no selection. The
    // match is case sensitive, so "sp" would not find "SP".
    cbUf->setCurrentIndex(cbUf->findText(m_endereco.value("uf").toString()));
    edPais->setText(m_endereco.value("pais").toString());
}

bool TformEmpresasFormulario::validar()
{
    QString mensagem;
    // The rule below receives both the stored status and the one chosen on screen. A record still
    // being inserted has nothing stored, so it counts as 0.
    const int gravado = registro().estado() == RegistroBuffer::Estado::Inserindo
                            ? 0
                            : obterNomeID(QStringLiteral("empresas"), QStringLiteral("status"), id, QStringLiteral("0")).toInt();
    const int status = statusEmpresaAoSalvar(id, gravado, rbAtiva->isChecked(), &mensagem);
    // A message here is a warning and does not stop the save. The active button is marked again
    // and the checks go on.
    if (!mensagem.isEmpty()) {
        mensagens().avisar(mensagem);
        rbAtiva->setChecked(true);
    }
    // Comes after the radio button may have changed, so the status returned by the rule is the
    // last one put in the record.
    registro().definir("status", status);
    // Trimming is only for the test: a text of nothing but spaces counts as empty, while the field
    // itself is left as typed.
    if (edDescricao->text().trimmed().isEmpty()) {
        mensagens().avisar(QStringLiteral("Informe a descrição da Empresa ou Negócio."));
        edDescricao->setFocus();
        return false;
    }
    if (edNome->text().trimmed().isEmpty()) {
        mensagens().avisar(QStringLiteral("Informe o Nome da Empresa ou Negócio."));
        edNome->setFocus();
        return false;
    }
    return true;
}

// Starts from the loaded map, so address values with no field on this tab are passed on unchanged.
// The tab has no uppercase binding, so the texts are converted here; the CEP and the UF go in as
// they stand.
bool TformEmpresasFormulario::aposGravar()
{
    QVariantMap e = m_endereco;
    e.insert("logradouro", edLogradouro->text().toUpper());
    e.insert("numero", edNumero->text().toUpper());
    e.insert("complemento", edComplemento->text().toUpper());
    e.insert("cep", edCep->text());
    e.insert("municipio", edMunicipio->text().toUpper());
    e.insert("bairro", edBairro->text().toUpper());
    e.insert("uf", cbUf->currentText());
    e.insert("pais", edPais->text().toUpper());
    QString erro;
    if (!gravarEnderecoEmpresa(id, e, m_enderecoNovo, &erro)) {
        mensagens().erro(comDetalheTecnico(QStringLiteral("Erro ao salvar o endereço da empresa."), erro));
        return false;
    }
    // From now on the address exists. Without this, a second save from the same window would again
    // present it as new.
    m_enderecoNovo = false;
    atualizarNomeEmpresaSelecionada(id, registro().valor("nome").toString());
    return true;
}
