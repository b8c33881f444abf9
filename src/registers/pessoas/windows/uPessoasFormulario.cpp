/*
 * Edits one person in tabs: the person's own columns, the delivery address as a child row, and the
 * group memberships. The fields are bound to two records, registro() and endereco.registro(), so
 * code that changes a value writes it to the record and then calls exibirRegistro to redraw the
 * boxes. Leaving a field only warns or tidies; validar decides whether the save goes on and adds
 * the password last. Memberships do not wait for that save: they are written to the database at
 * once, which is why they need a person already stored.
 */
#include "registers/pessoas/windows/uPessoasFormulario.h"

#include "core/cloud/funcaoBuscarCEP.h"
#include "core/access/funcaoPermissoes.h"
#include "core/access/ganchosAcesso.h"
#include "registers/pessoas/ganchosPessoas.h"
#include "core/mensagens.h"
#include "core/data/conexao/uBanco.h"
#include "core/records/funcaoExcluirLinha.h"
#include "core/records/statusRegistro.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/windows/comandos/abrirLink.h"
#include "core/windows/base/uGradeConsulta.h"
#include "registers/categorias/funcaoGrupos.h"
#include "registers/direitosCadastros.h"
#include "registers/pessoas/funcaoPessoas.h"
#include "registers/categorias/windows/uCategoriasPesquisa.h"
#include "registers/categorias/windows/uGruposFuncao.h"
#include "registers/categorias/windows/uGruposPesquisa.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QStyle>
#include <QToolButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// A membership removed from the person's record (the group's window marks its own removals 0).
constexpr int kAssociacaoRemovida = -1;

// The 26 states and the Federal District, in the order of their full names, not of the codes: PB,
// PR, PE stands for Paraíba, Paraná, Pernambuco.
const QStringList kUFs = {"AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO", "MA", "MT", "MS", "MG", "PA",
                          "PB", "PR", "PE", "PI", "RJ", "RN", "RS", "RO", "RR", "SC", "SP", "SE", "TO"};

// Builds the query for the category list: categories of the person type that belong to the
// session's company or to none. The company is read when this runs, in the form's constructor.
ConsultaSQL categoriasDePessoas()
{
    FiltroSQL f;
    f.igual("tipo", kTipoCategoriaPessoas).igualOuVazio("empresaid", lerSessao(&TSessaoGlobal::empresaId));
    return f.montar(QStringLiteral("SELECT \"id\", \"nome\" FROM \"categorias\""), QStringLiteral(" ORDER BY \"nome\""));
}

QVariantMap padroesEndereco()
{
    QVariantMap p = valoresNovoEnderecoPessoa();
    p.remove("status"); // a filter of the child row, set by it
    return p;
}
}

// The order matters here: montarCampos creates the controls, and only afterwards can controle()
// find them for the connections at the end or colocarAoLado put a button next to one. The address
// is a row of "enderecos" tied to the person by "origemid" and limited to status 1.
TformPessoasFormulario::TformPessoasFormulario(QWidget* pai)
    : TformFormularioBase(QStringLiteral("formPessoasFormulario"), QStringLiteral("pessoas"), pai)
    , endereco(QStringLiteral("enderecos"), QStringLiteral("origemid"), {{"status", 1}}, padroesEndereco())
{
    setWindowTitle(QStringLiteral(".:: Pessoas ::."));
    const auto M = FormatoEdicao::Maiusculas;
    abas = new QTabWidget(this);

    auto* basicos = new QWidget(abas);
    // Each entry binds a control to a column of the person's record; .nome is only the object name
    // of the control. The returned layout is kept so that the password row can be added by hand
    // below.
    QFormLayout* fb = montarCampos(basicos, {
        {.rotulo = "CPF / CNPJ", .coluna = "docfin", .mascara = Mascara::CPFouCNPJ, .nome = "eddocfin"},
        {.rotulo = "Nome / Razão Social", .coluna = "nome", .formato = M, .nome = "edNome"},
        {.rotulo = "Apelido / Nome Fantasia", .coluna = "apelido", .formato = M, .nome = "edApelido"},
        {.rotulo = "ID/IE", .coluna = "docid", .formato = M, .nome = "edDocid"},
        {.rotulo = "Data de Nascimento", .coluna = "nascimento", .formato = FormatoEdicao::Data, .nome = "edNascimento"},
        {.rotulo = "Limite de Crédito", .coluna = "limite", .formato = FormatoEdicao::Moeda, .nome = "edLimite"},
        {.rotulo = "Login / E-mail", .coluna = "email", .formato = FormatoEdicao::Minusculas, .nome = "edEmail"},
        {.rotulo = "Telefone Principal", .coluna = "fone1", .mascara = Mascara::Telefone, .nome = "edFone1"},
        {.rotulo = "Telefone Secundário", .coluna = "fone2", .mascara = Mascara::Telefone, .nome = "edFone2"},
        {.rotulo = "Outro Telefone", .coluna = "fone3", .mascara = Mascara::Telefone, .nome = "edFone3"},
        {.rotulo = "Categoria", .coluna = "categoriaid", .nome = "cbCategoria", .opcoesConsulta = categoriasDePessoas()},
        {.rotulo = "Status", .coluna = "status", .nome = "grupoStatus", .tipo = TipoCampo::Radios,
         .opcoes = {{"Ativo", kStatusAtivo}, {"Inativo", kStatusInativo}}},
    });
    // Made by hand instead of through montarCampos, so it is bound to no column: its text reaches
    // the record only through definirSenhaPessoa in validar.
    edSenha = new QLineEdit(basicos);
    edSenha->setObjectName(QStringLiteral("edSenha"));
    edSenha->setEchoMode(QLineEdit::Password); // shown as bullets; never filled from the row
    lbSenha = new QLabel(QStringLiteral("Senha de Acesso"), basicos);
    lbSenha->setObjectName(QStringLiteral("lbSenha"));
    fb->addRow(lbSenha, edSenha);
    // Hidden from the start; aoMostrar shows the pair only to a user with the right to change
    // passwords.
    lbSenha->hide();
    edSenha->hide();
    abas->addTab(basicos, QStringLiteral("Dados Básicos"));
    btnCategorias = new QToolButton(basicos);
    btnCategorias->setObjectName(QStringLiteral("btnCategorias"));
    btnCategorias->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    btnCategorias->setToolTip(QStringLiteral("Categorias de Pessoas"));
    btnCategorias->setAutoRaise(true);
    connect(btnCategorias, &QToolButton::clicked, this, [this] { escolherCategoria(); });
    colocarAoLado(QStringLiteral("categoriaid"), btnCategorias);

    auto* adicionais = new QWidget(abas);
    montarCampos(adicionais, {
        {.rotulo = "Sexo", .coluna = "sexo", .nome = "cbSexo", .opcoes = opcoesDeTextos({"MASCULINO", "FEMININO"})},
        {.rotulo = "Estado Civil", .coluna = "estadocivil", .formato = M, .nome = "edEstadoCivil"},
        {.rotulo = "Tipo de Casa", .coluna = "tipodecasa", .formato = M, .nome = "edTipoDeCasa"},
        {.rotulo = "Profissão", .coluna = "profissao", .formato = M, .nome = "edProfissao"},
        {.rotulo = "Empresa", .coluna = "empresa", .formato = M, .nome = "edEmpresa"},
        {.rotulo = "Salário", .coluna = "salario", .formato = FormatoEdicao::Moeda, .nome = "edSalario"},
        {.rotulo = "Nome da Mãe", .coluna = "nomedamae", .formato = M, .nome = "edNomeDaMae"},
        {.rotulo = "Nome do Pai", .coluna = "nomedopai", .formato = M, .nome = "edNomeDoPai"},
        {.rotulo = "Nome do Cônjuge", .coluna = "nomedoconjuge", .formato = M, .nome = "edNomeDoConjuge"},
        {.rotulo = "Nacionalidade", .coluna = "nacionalidade", .formato = M, .nome = "edNacionalidade"},
        {.rotulo = "Naturalidade", .coluna = "naturalidade", .formato = M, .nome = "edNaturalidade"},
        {.rotulo = "Codigo (Matrícula / Crachá)", .coluna = "codigo", .nome = "edCodigo"},
        {.rotulo = "Indicador da IE do Destinatário (NFe)", .coluna = "indiedest", .nome = "cbIndiedest",
         .opcoes = {{"1=Contribuinte ICMS (informar a IE do destinatário);", 1},
                    {"2=Contribuinte isento de Inscrição no cadastro de Contribuintes do ICMS;", 2},
                    {"9=Não Contribuinte, que pode ou não possuir Inscrição Estadual no Cadastro de Contribuintes do ICMS.", 9}}},
    });
    abas->addTab(adicionais, QStringLiteral("Dados Adicionais"));

    auto* pagEndereco = new QWidget(abas);
    auto* grupoEndereco = new QGroupBox(QStringLiteral("Endereço para Entregas:"), pagEndereco);
    grupoEndereco->setObjectName(QStringLiteral("grupoEndereco"));
    (new QVBoxLayout(pagEndereco))->addWidget(grupoEndereco);
    // The last argument binds these fields to the address record instead of the person's. Code
    // that looks for one of them has to pass &endereco to controle() as well, as the CEP
    // connection does.
    QFormLayout* fe = montarCampos(grupoEndereco, {
        {.rotulo = "Logradouro", .coluna = "logradouro", .formato = M, .nome = "edLogradouro"},
        {.rotulo = "Número", .coluna = "numero", .formato = M, .nome = "edNumero"},
        {.rotulo = "Complemento", .coluna = "complemento", .formato = M, .nome = "edComplemento"},
        {.rotulo = "CEP", .coluna = "cep", .mascara = Mascara::CEP, .nome = "edcep"},
        {.rotulo = "Município", .coluna = "municipio", .formato = M, .nome = "edMunicipio"},
        {.rotulo = "Bairro", .coluna = "bairro", .formato = M, .nome = "edBairro"},
        {.rotulo = "UF", .coluna = "uf", .nome = "cbUf", .opcoes = opcoesDeTextos(kUFs)},
        {.rotulo = "País", .coluna = "pais", .formato = M, .nome = "edPais"},
        {.rotulo = "Link Google Maps", .coluna = "link", .nome = "edLink"},
    }, &endereco);
    btnAbrirLink = new QPushButton(QStringLiteral("Abrir"), grupoEndereco);
    btnAbrirLink->setObjectName(QStringLiteral("btnAbrirLink"));
    fe->addRow(QString(), btnAbrirLink);
    abas->addTab(pagEndereco, QStringLiteral("Endereço"));
    // Hooks the address into the form's loading and saving; the text is the start of the message
    // for a failed load.
    incluirFilho(&endereco, QStringLiteral("Erro ao carregar endereço:\r"));

    auto* observacoes = new QWidget(abas);
    // The %1 in the message is the place for the size limit, which is not written here.
    montarCampos(observacoes, {{.coluna = "obs", .nome = "edObs", .tipo = TipoCampo::Memo,
                                .mensagemTamanho = "As observações aceitam no máximo %1 caracteres."}});
    abas->addTab(observacoes, QStringLiteral("Observações"));

    auto* grupos = new QWidget(abas);
    auto* lg = new QVBoxLayout(grupos);
    auto* botoesGrupos = new QHBoxLayout;
    btnIncluirGrupo = new QPushButton(QStringLiteral("Incluir Grupo"), grupos);
    btnIncluirGrupo->setObjectName(QStringLiteral("btnIncluirGrupo"));
    btnIncluirFuncao = new QPushButton(QStringLiteral("Incluir Função"), grupos);
    btnIncluirFuncao->setObjectName(QStringLiteral("btnIncluirFuncao"));
    btnRemoverAssociacao = new QPushButton(QStringLiteral("Remover Associação"), grupos);
    btnRemoverAssociacao->setObjectName(QStringLiteral("btnRemoverAssociacao"));
    // Enter in this dialog must not press one of these buttons, since they open pickers or remove
    // a membership.
    for (QPushButton* b : {btnIncluirGrupo, btnIncluirFuncao, btnRemoverAssociacao}) {
        b->setAutoDefault(false);
        botoesGrupos->addWidget(b);
    }
    botoesGrupos->addStretch();
    lg->addLayout(botoesGrupos);
    // This grid is not bound to the form's record: carregarGrupos runs its query separately, on
    // loading and after each change of the memberships.
    GridGrupos = new TGradeConsulta(QStringLiteral("GridGrupos"), grupos);
    GridGrupos->definirColunas({
        {"empresanome", QStringLiteral("Empresa"), 160},
        {"gruponome", QStringLiteral("Grupo"), 200},
        {"funcaonome", QStringLiteral("Função"), 160},
        {"imovelnome", QStringLiteral("Imóvel"), 160},
        {"comodonome", QStringLiteral("Cômodo"), 140},
    });
    lg->addWidget(GridGrupos, 1);
    abas->addTab(grupos, QStringLiteral("Grupos"));
    connect(btnIncluirGrupo, &QPushButton::clicked, this, [this] { incluirGrupo(); });
    connect(btnIncluirFuncao, &QPushButton::clicked, this, [this] { incluirFuncao(); });
    connect(btnRemoverAssociacao, &QPushButton::clicked, this, [this] { removerAssociacao(); });

    auto* permissoes = new QWidget(abas);
    auto* lp = new QHBoxLayout(permissoes);
    btnIncluirPermissao = new QPushButton(QStringLiteral("Incluir Permissão"), permissoes);
    btnIncluirPermissao->setObjectName(QStringLiteral("btnIncluirPermissao"));
    btnRemoverPermissao = new QPushButton(QStringLiteral("Remover Permissão"), permissoes);
    btnRemoverPermissao->setObjectName(QStringLiteral("btnRemoverPermissao"));
    lp->addWidget(btnIncluirPermissao);
    lp->addWidget(btnRemoverPermissao);
    lp->addStretch();
    abas->addTab(permissoes, QStringLiteral("Permissões"));

    btnConsultarSaldo = new QPushButton(QStringLiteral("Consultar Saldo"), this);
    btnConsultarSaldo->setObjectName(QStringLiteral("btnConsultarSaldo"));

    auto* l = new QVBoxLayout(this);
    l->addWidget(abas);
    auto* rodape = new QHBoxLayout;
    rodape->addWidget(btnConsultarSaldo);
    rodape->addStretch();
    rodape->addWidget(barraBotoes());
    l->addLayout(rodape);

    // editingFinished comes on Enter and when the field loses the focus. A message box opened by a
    // handler takes the focus away and can fire it again, which is what m_avisando guards against.
    connect(controle<QLineEdit>("docfin"), &QLineEdit::editingFinished, this, [this] { documentoDeixado(); });
    connect(controle<QLineEdit>("nome"), &QLineEdit::editingFinished, this, [this] { nomeDeixado(); });
    connect(controle<QLineEdit>("email"), &QLineEdit::editingFinished, this, [this] { emailDeixado(); });
    connect(controle<QLineEdit>("cep", &endereco), &QLineEdit::editingFinished, this, [this] { cepDeixado(); });
    // The link comes from the address record at the moment of the click, not from the text box.
    connect(btnAbrirLink, &QPushButton::clicked, this,
            [this] { abrirLinkWeb(endereco.registro().valor("link").toString()); });
    // Both buttons open the same editor, where permissions are added and removed alike.
    connect(btnIncluirPermissao, &QPushButton::clicked, this, [this] { editarPermissoes(); });
    connect(btnRemoverPermissao, &QPushButton::clicked, this, [this] { editarPermissoes(); });
    connect(btnConsultarSaldo, &QPushButton::clicked, this, [this] { consultarSaldo(); });
}

QVariantMap TformPessoasFormulario::valoresNovo() const { return valoresNovaPessoa(); }

// Finds the caption beside a column's control by asking the form layout of the control's parent.
// The result is null when there is no such control or its parent has no form layout, so callers
// test it before setting a text. Only the person's own columns are looked up, not the address
// ones.
QLabel* TformPessoasFormulario::rotulo(const QString& coluna) const
{
    QWidget* c = controle(coluna);
    auto* fl = c ? qobject_cast<QFormLayout*>(c->parentWidget()->layout()) : nullptr;
    return fl ? qobject_cast<QLabel*>(fl->labelForField(c)) : nullptr;
}

bool TformPessoasFormulario::aoMostrar()
{
    abas->setCurrentIndex(0);
    // Only the administrator may open the administrator's own record.
    if (ehAdministrador(id) && !SessaoGlobal.usuarioEhAdministrador()) {
        mensagens().avisar(QStringLiteral("Você não pode editar estes os dados com seu login atual."));
        // A zero timer runs reject when control is back in the event loop, so the window closes
        // after this method has returned false and not in the middle of being shown.
        QTimer::singleShot(0, this, &QDialog::reject);
        return false;
    }
    const bool senha = verificarPermissao(Permissao::AlterarSenha, false);
    // Label and field follow the right together. validar later uses the hidden state of the field
    // to decide whether a password is passed on.
    lbSenha->setVisible(senha);
    edSenha->setVisible(senha);
    // Commands whose windows are not in the program stay disabled.
    btnIncluirPermissao->setEnabled(ganchosPermissoes().abrirPermissoes.definido());
    btnRemoverPermissao->setEnabled(ganchosPermissoes().abrirPermissoes.definido());
    btnConsultarSaldo->setEnabled(ganchosPessoas().consultarSaldo.definido());
    return true;
}

// Fills the groups grid for every person, then changes the form further only for the
// administrator's record.
void TformPessoasFormulario::aoCarregar()
{
    carregarGrupos();
    if (!ehAdministrador(id)) return;
    // The owner's login is the account's e-mail; the password is the account's too.
    registro().definir("email", lerSessao(&TSessaoGlobal::firebaseEmail));
    // The e-mail was written to the record only; this brings it to the box, which is then locked
    // because it is not edited here.
    exibirRegistro();
    controle("email")->setEnabled(false);
    // The field goes away but its label stays, reused as a red notice that this is the
    // administrator's record. With the field hidden, validar passes an empty password.
    edSenha->hide();
    lbSenha->setText(QStringLiteral("Cadastro do Administrador"));
    lbSenha->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    lbSenha->show();
}

// Sorts the typed text into a document type and makes the caption from it. An empty text only
// resets the caption, an invalid one warns and takes the focus back, and a valid one is searched
// among the other people. Nothing is refused here; a duplicate stops the save in validar.
void TformPessoasFormulario::documentoDeixado()
{
    // Leaving the field because of this form's own message box must not start another check and a
    // second box.
    if (m_avisando) return;
    auto* ed = controle<QLineEdit>("docfin");
    const TipoDocumento tipo = tipoDocumento(ed->text());
    QString caption = rotuloDocumento(tipo);
    // Raised before either message and lowered after both branches, so it also covers the setFocus
    // call.
    m_avisando = true;
    if (tipo == TipoDocumento::Invalido) {
        mensagens().avisar(QStringLiteral("CNPJ ou CPF inválidos"));
        ed->setFocus();
    } else if (tipo != TipoDocumento::Vazio && pessoaDocumentoDuplicado(id, ed->text())) {
        mensagens().avisar(QStringLiteral("AVISO: CNPJ ou CPF já está cadastrado.\r\r"
                                          "Altere  o documento ou cancele o cadastro atual!"));
        caption += QStringLiteral(" (Duplicado)");
    }
    m_avisando = false;
    // The caption is set last because the duplicate branch may have added " (Duplicado)" to it.
    if (QLabel* r = rotulo("docfin")) r->setText(caption);
}

// An equal name is only announced in the caption, since two people may share one; validar has no
// case for it. When the name is unique again the usual caption returns. A blank name leaves the
// caption as it was.
void TformPessoasFormulario::nomeDeixado()
{
    const QString nome = controle<QLineEdit>("nome")->text();
    if (nome.trimmed().isEmpty()) return;
    if (QLabel* r = rotulo("nome"))
        r->setText(pessoaNomeDuplicado(id, nome) ? QStringLiteral("Nome (AVISO: nome igual já cadastrado)")
                                                 : QStringLiteral("Nome / Razão Social"));
}

// Does three things in order: marks an address already used by someone else in the caption,
// refuses the account's own address on any record but the administrator's, and stores the text
// without outer blanks.
void TformPessoasFormulario::emailDeixado()
{
    if (m_avisando) return;
    auto* ed = controle<QLineEdit>("email");
    const QString email = ed->text().trimmed();
    if (!email.isEmpty())
        if (QLabel* r = rotulo("email"))
            r->setText(pessoaEmailDuplicado(id, email) ? QStringLiteral("E-mail (AVISO: email já cadastrado)")
                                                       : QStringLiteral("E-mail"));
    if (!ehAdministrador(id) && emailDaConta(email)) {
        // The flag is up only while the message is open, because losing the focus to it would run
        // this method again.
        m_avisando = true;
        mensagens().avisar(QStringLiteral("Você não pode usar o e-mail do Administrador no cadastro de outras pessoas."));
        m_avisando = false;
        // The record is emptied before the redraw; clearing only the box would let exibirRegistro
        // bring the old value back.
        registro().definir("email", QString());
        exibirRegistro();
        ed->setFocus();
        return;
    }
    // Only a text with outer blanks needs this: " ana " gives "ana", which differs from the box,
    // so record and box are both set. An already trimmed text causes no redraw.
    if (email != ed->text()) {
        registro().definir("email", email);
        exibirRegistro();
    }
}

void TformPessoasFormulario::cepDeixado()
{
    // The address fills in when the answer comes; a failed lookup changes nothing.
    buscarCEPEmSegundoPlano(this, controle<QLineEdit>("cep", &endereco)->text(), [this](const TDadosEndereco& dados) {
        // The answer goes into the address record, not into the boxes, so the fields it fills are
        // posted with the person; the redraw then shows them.
        preencherEnderecoDataSet(dados, endereco.registro());
        exibirRegistro();
    });
}

// Runs the person's rules on both records and, if they pass, adds the password. Each refusal
// switches to the first tab before setting the focus, because the field at fault is there and the
// user may be on another tab. Returning false stops the save.
bool TformPessoasFormulario::validar()
{
    switch (validarGravacaoPessoa(registro(), &endereco.registro())) {
    case ValidacaoPessoa::Ok: break;
    case ValidacaoPessoa::NomeVazio:
        abas->setCurrentIndex(0);
        controle("nome")->setFocus();
        return false;
    case ValidacaoPessoa::EmailDaConta:
        // Redraws first, so the box shows the e-mail as the record holds it after the check.
        exibirRegistro();
        abas->setCurrentIndex(0);
        controle("email")->setFocus();
        return false;
    case ValidacaoPessoa::DocumentoDuplicado:
        abas->setCurrentIndex(0);
        controle("docfin")->setFocus();
        return false;
    }
    // Done after the other checks, so a refused person gets no password. isHidden() tells whether
    // the field itself was hidden; isVisible() would also be false while another tab is in front,
    // and a typed password would be lost. If the hash fails the save stops, instead of storing the
    // person without the new password.
    if (definirSenhaPessoa(registro(), !edSenha->isHidden() ? edSenha->text() : QString()) == ResultadoSenha::Falhou) {
        mensagens().erro(QStringLiteral("Não foi possível proteger a senha de acesso. A pessoa não foi salva."));
        return false;
    }
    // The checks and the password step work on the record, so the boxes are brought in line with
    // it before the save.
    exibirRegistro();
    return true;
}

void TformPessoasFormulario::consultarSaldo()
{
    // The balance is the saved one: save first, staying open, so nothing typed is lost.
    if (!ganchosPessoas().consultarSaldo || !gravar()) return;
    // The password went out with this save; left in the box, it would be handed over again by the
    // next one.
    edSenha->clear();
    ganchosPessoas().consultarSaldo(this, id);
}

void TformPessoasFormulario::editarPermissoes()
{
    // Three steps in order: without a registered editor nothing happens, then the user's right is
    // asked, and only then does the editor open. The name passed on is the one now in the record,
    // saved or not.
    if (!ganchosPermissoes().abrirPermissoes) return;
    if (!verificarPermissao(Permissao::AlterarPermissoes, true)) return;
    ganchosPermissoes().abrirPermissoes(this, id, registro().valor("nome").toString());
}

// Reads the memberships again and keeps the row manterId current; the default empty id asks for no
// row in particular.
void TformPessoasFormulario::carregarGrupos(const QString& manterId)
{
    QString erro;
    if (!GridGrupos->recarregar(consultaGruposDaPessoa(id), manterId, &erro))
        mensagens().erro(comDetalheTecnico(QStringLiteral("Erro ao carregar membros:"), erro));
}

void TformPessoasFormulario::incluirGrupo()
{
    // A membership points at a stored person.
    if (registro().estado() == RegistroBuffer::Estado::Inserindo) {
        // A person still being inserted is only saved by this click. The group picker does not
        // open, so the button has to be used again on the stored person.
        salvar();
        return;
    }
    tipo = kGrupoComum;
    adicionarAssociacao();
}

void TformPessoasFormulario::incluirFuncao()
{
    // Unlike "Incluir Grupo", this does not save a new person: the click does nothing.
    if (registro().estado() == RegistroBuffer::Estado::Inserindo) return;
    tipo = kGrupoAdministrativo;
    adicionarAssociacao();
}

// Adds the person to a group in four steps: pick the group, check for an active membership in the
// session's company, ask for the function and place, insert the row. Each step can end it, and
// nothing is written before the last. Both callers set tipo first, which decides the groups
// offered and the dialog's kind.
void TformPessoasFormulario::adicionarAssociacao()
{
    const int tipoGrupo = tipo;
    const QString grupo = escolherNaPesquisa<TformGruposPesquisa>(this, [tipoGrupo](TformGruposPesquisa& p) {
        p.titulo = QStringLiteral("Grupos de Pessoas");
        p.tipo = tipoGrupo;
    });
    // The grid is read again even without a pick, since groups may have been changed in the
    // picker.
    if (grupo.isEmpty()) {
        carregarGrupos();
        return;
    }
    const QSqlDatabase db = formBanco().Banco();
    const QString empresa = lerSessao(&TSessaoGlobal::empresaId);
    QString erro;
    if (membroAtivo(db, id, grupo, empresa, &erro)) {
        mensagens().avisar(QStringLiteral("Esta pessoa já está adicionada na lista"));
        carregarGrupos();
        return;
    }
    // membroAtivo also returns false when its query fails, so an empty error text is what proves
    // the person is not in the group yet. Without this test a failed check would lead on to the
    // insert.
    if (!erro.isEmpty()) {
        mensagens().erro(comDetalheTecnico(QStringLiteral("Erro ao verificar os grupos da pessoa."), erro));
        return;
    }
    // As in the group's own window, a cancelled dialog adds nothing.
    TformGruposFuncao dialogo(this);
    dialogo.pessoaid = id;
    dialogo.tipo = tipoGrupo;
    if (dialogo.exec() != QDialog::Accepted || dialogo.pessoaid.isEmpty()) return;
    // The person is taken from the dialog and not from id, so what was confirmed there is what
    // gets inserted.
    const QString membro = incluirMembro(db, grupo, empresa,
                                         {dialogo.pessoaid, dialogo.funcaoid, dialogo.imovelid, dialogo.localid}, &erro);
    // An empty id means the insert failed. The grid is reloaded either way; after a success the
    // new membership becomes the current row.
    if (membro.isEmpty()) mensagens().erro(comDetalheTecnico(QStringLiteral("Erro ao incluir o grupo."), erro));
    carregarGrupos(membro);
}

void TformPessoasFormulario::removerAssociacao()
{
    if (!GridGrupos->temLinhas()) return;
    // The membership row is not erased but given the status -1. The call asks for the right named
    // here, and the grid is read again only if it reports success.
    if (excluirLinha({.tabela = "pessoasgrupos",
                      .id = GridGrupos->chaveAtual(),
                      .permissao = textoPermissao(Permissao::ExcluirGruposPessoas),
                      .rotulo = "Registro de Associação ao Grupo",
                      .novoStatus = kAssociacaoRemovida}))
        carregarGrupos();
}

void TformPessoasFormulario::escolherCategoria()
{
    const QString escolhida = escolherNaPesquisa<TformCategoriasPesquisa>(this, [](TformCategoriasPesquisa& p) {
        p.tipodecategoria = kTipoCategoriaPessoas;
        p.titulo = QStringLiteral("Categorias de Pessoas");
    });
    // The register may have changed the list; closing it without a pick leaves no category.
    carregarOpcoes();
    // The options are reloaded before this, so a category just created in the picker is already in
    // the list when the redraw looks for it. No pick is stored as a null value, not as an empty
    // text.
    registro().definir(QStringLiteral("categoriaid"), escolhida.isEmpty() ? QVariant() : QVariant(escolhida));
    exibirRegistro();
}

// Whoever opened the record, the save itself asks the person's right (her own register is free).
QString TformPessoasFormulario::recusaDaGravacao(bool gravado)
{
    // A stored person is judged by her id, a new one by the general right to register people.
    DireitosCadastros direitos;
    return gravado ? direitos.recusaPessoa(id) : direitos.recusaPessoaNova();
}
