/*
 * Builds the issuer window, fills it from two stored groups of settings (the issuer's data and the
 * emitter's configuration) and writes both back. The constructor creates the four pages and only
 * then connects the rules between fields. Each time the program shows the window, carregar and
 * carregarEmissor copy the stored values to the screen; salvar goes the other way through
 * dadosDaTela and configDaTela, with the checks placed before the first write. Fields made by
 * novoCampo are found by a text key in m_campos, so a key must be spelled alike when built,
 * loaded, read and focused.
 */
#include "fiscal/cadastros/windows/uEmitente.h"
#include "core/windows/base/campos/camposFormulario.h"
#include "core/windows/base/acoesControle.h"
#include "core/windows/base/controlesJanela.h"
#include "core/windows/base/posicoes/posicoesFormulario.h"

#include "core/access/funcaoPermissoes.h"
#include "core/data/conexao/uBanco.h"
#include "core/mensagens.h"
#include "core/text/funcaoCNPJCPF.h"
#include "core/text/funcaoSoNumeros.h"
#include "fiscal/cadastros/funcaoCriarTabelasNotas.h"
#include "fiscal/cadastros/funcaoObterCodigoMunicipio.h"
#include "fiscal/cadastros/funcaoOperacoesFiscais.h"
#include "fiscal/emissor/arquivosEmissor.h"
#include "fiscal/emissor/certificadoDigital.h"
#include "fiscal/emissor/funcaoIniciarACBRMonitor.h"
#include "fiscal/emissor/windows/impressorasEmissor.h"
#include "fiscal/emissor/windows/uACBRMonitorDownload.h"
#include "fiscal/emissor/windows/uCertificadoConfiguracao.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTabWidget>
#include <QVBoxLayout>

#include <array>

namespace {
// The codes of municipality and state come from the names typed beside them (looked up in
// the IBGE list when those are left, and again on saving): shown, never typed.
const QStringList kCodigosDaConsulta{"cMun", "cUF"};

// The four print margins of a kind of document ("nfceInferior" ...), one row each.
void linhasMargens(QFormLayout* f, QWidget* pai, const QString& prefixo, const std::array<QSpinBox**, 4>& margens)
{
    // This order is a contract with the callers: the pointer at position 0 receives the "Inferior"
    // box, 1 "Superior", 2 "Direita" and 3 "Esquerda". Changing it here alone would swap the
    // margins that are loaded and saved.
    static const char* const kLados[] = {"Inferior", "Superior", "Direita", "Esquerda"};
    for (int i = 0; i < 4; ++i) {
        auto* s = new QSpinBox(pai);
        s->setObjectName(prefixo + QLatin1String(kLados[i]));
        // A QSpinBox stops at 99 by default; without the wider range a stored margin of 150 would
        // be cut to 99 on loading and saved back as 99.
        s->setRange(0, 99999);
        *margens[i] = s;
    }
    for (int i = 0; i < 4; ++i) f->addRow(QLatin1String(kLados[i]), *margens[i]);
}

// With n = 9 the pattern is \d{0,9}: nothing at all, or up to nine digits. The validator restrains
// typing only, so text put in by setText is not held back by it. The object given as pai owns it
// and deletes it.
QValidator* soDigitos(int n, QObject* pai)
{
    return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,%1}").arg(n)), pai);
}
}

// Only builds the window: the stored values arrive in showEvent. The widget members have no
// initial value in the header, so each must be created here or in a function called from here
// before anything uses it.
TformEmitente::TformEmitente(QWidget* pai)
    : TformDialogoBase(QStringLiteral("formEmitente"), pai, Opcoes{.guardarPosicao = true, .pintarCampos = false})
{
    setWindowTitle(QStringLiteral(".:: Cadastro de Emitente ::."));
    abas = new QTabWidget(this);
    abas->setObjectName(QStringLiteral("abas"));
    // This page has to stay first, because carregar and salvar go back to it by index 0 and not by
    // its pointer.
    abas->addTab(montarAbaDados(), QStringLiteral("Dados do Emitente"));
    abas->addTab(montarAbaResponsavel(), QStringLiteral("Responsável Técnico"));
    abas->addTab(montarAbaConfiguracoes(), QStringLiteral("Configurações"));
    abas->addTab(montarAbaAvancado(), QStringLiteral("Avançado"));

    btnSalvar = new QPushButton(QStringLiteral("Salvar [F4]"), this);
    btnSalvar->setObjectName(QStringLiteral("btnSalvar"));
    btnCancelar = new QPushButton(QStringLiteral("Cancelar [ESC]"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    btnConfigurarEmissor = new QPushButton(QStringLiteral("Configurações do Emitente"), this);
    btnConfigurarEmissor->setObjectName(QStringLiteral("btnConfigurarEmissor"));
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(btnConfigurarEmissor);
    botoes->addStretch(1);
    botoes->addWidget(btnSalvar);
    botoes->addWidget(btnCancelar);
    auto* layout = new QVBoxLayout(this);
    // The pages scroll: the Save and Cancel buttons stay in view on the smallest screen.
    layout->addWidget(areaRolavel(abas, this), 1);
    layout->addLayout(botoes);

    connect(btnSalvar, &QPushButton::clicked, this, [this] { salvar(); });
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnConfigurarEmissor, &QPushButton::clicked, this, &TformEmitente::configurarEmissor);
    atalho(QKeySequence(Qt::Key_F4), [this] { salvar(); });
    // F5 saves just as F4 does, although the button's caption names only F4.
    atalho(QKeySequence(Qt::Key_F5), [this] { salvar(); });
    // Has to come after the four pages are built: the rules look the fields up by key, and campo
    // returns null for a key that is not registered yet.
    ligarRegrasDosCampos();
}

// Who the invoices name, the numbering of the last documents issued, the environment and the
// tax regime.
QWidget* TformEmitente::montarAbaDados()
{
    abaDados = new QWidget(abas);
    auto* fd = new QFormLayout(abaDados);
    // Caption, key and maximum length, one form row per entry in this order. The key is also the
    // object name and the way carregar, dadosDaTela and the rules reach the field, so renaming one
    // here means renaming it there too.
    const struct
    {
        const char* rotulo;
        const char* nome;
        int tamanho;
    } dados[] = {{"CNPJ", "CNPJCPF", 18},       {"Razão Social", "xNome", 60},   {"Nome Fantasia", "xFant", 60},
                 {"IE", "IE", 20},               {"IEST", "IEST", 20},            {"IM", "IM", 20},
                 {"CNAE", "CNAE", 10},           {"Logradouro", "xLgr", 60},      {"Número", "nro", 60},
                 {"Complemento", "xCpl", 60},    {"Bairro", "xBairro", 60},       {"Cód. Munícipio", "cMun", 7},
                 {"Nome do Município", "xMun", 60}, {"Cód. UF", "cUF", 2},         {"UF", "UF", 2},
                 {"CEP", "CEP", 8},              {"Cód. País", "cPais", 4},       {"Nome País", "xPais", 60},
                 {"Telefone", "Fone", 14},       {"cMunFG", "cMunFG", 7}};
    // Captions hold accented letters and are read as UTF-8; the keys are plain ASCII, for which
    // Latin-1 is enough.
    for (const auto& d : dados) fd->addRow(QString::fromUtf8(d.rotulo), novoCampo(abaDados, QString::fromLatin1(d.nome), d.tamanho));
    // Read-only stops the user, not the code: setText still works, so these fields are loaded and
    // saved like the others.
    for (const char* n : {"cPais", "xPais"}) campo(QLatin1String(n))->setReadOnly(true);
    for (const QString& n : kCodigosDaConsulta) {
        campo(n)->setReadOnly(true);
        campo(n)->setToolTip(QStringLiteral("Preenchido pelo código do IBGE do município e da UF informados."));
    }
    // For CNAE this is the tighter of two limits: the table lets in 10 characters, but the
    // validator allows only 7 digits to be typed. Each validator is owned by the field it serves.
    for (const char* n : {"CNAE", "cMunFG"}) campo(QLatin1String(n))->setValidator(soDigitos(7, campo(QLatin1String(n))));
    campo(QStringLiteral("cMunFG"))->setToolTip(QStringLiteral("Código do IBGE do município onde ocorre o fato gerador; "
                                                              "preenchido pelo município do emitente."));
    auto* sequencias = new QGroupBox(QStringLiteral("Sequências (Informe a numeração dos últimos documentos emitidos)"), abaDados);
    auto* fs = new QFormLayout(sequencias);
    // The part before the slash sets apart the numbering of the two kinds of document, which would
    // otherwise both have a "serie" key. The last column gives both the maximum length and the
    // digits the validator accepts.
    const struct
    {
        const char* rotulo;
        const char* nome;
        int digitos;
    } seq[] = {{"Série NFC-e", "SequenciaNFC/serie", 3}, {"Última NFCe", "SequenciaNFC/numero", 9},
               {"Série NF-e", "SequenciaNF/serie", 3}, {"Última NF-e", "SequenciaNF/nNF", 9},
               {"Próxima NF-e", "SequenciaNF/cNF", 9}};
    for (const auto& s : seq) {
        QLineEdit* e = novoCampo(sequencias, QString::fromLatin1(s.nome), s.digitos, false);
        e->setValidator(soDigitos(s.digitos, e));
        fs->addRow(QString::fromUtf8(s.rotulo), e);
        // The box for the next NFC-e goes right below the last one. It is created without
        // novoCampo, so it is not in m_campos and dadosDaTela does not read it: it only displays
        // the last number plus one, whereas the next NF-e is a stored field of its own.
        if (QLatin1String(s.nome) == QLatin1String("SequenciaNFC/numero")) {
            edProximaNFCe = new QLineEdit(sequencias);
            edProximaNFCe->setObjectName(QStringLiteral("edProximaNFCe"));
            edProximaNFCe->setReadOnly(true);
            fs->addRow(QStringLiteral("Próxima NFC-e"), edProximaNFCe);
        }
    }
    // Starts locked because its value normally follows the last NF-e, through the rule set in
    // ligarRegrasDosCampos.
    campo(QStringLiteral("SequenciaNF/cNF"))->setReadOnly(true);
    liberarEdicaoAoClicar(campo(QStringLiteral("SequenciaNF/cNF")));
    fd->addRow(sequencias);
    cbAmbiente = new QComboBox(abaDados);
    cbAmbiente->setObjectName(QStringLiteral("cbAmbiente"));
    // The position carries the meaning: carregar picks index 1 for homologation and 0 for
    // production, and dadosDaTela takes any index other than 0 as homologation. Keep production
    // first.
    cbAmbiente->addItems({QStringLiteral("1 – Produção"), QStringLiteral("2 - Homologação")});
    fd->addRow(QStringLiteral("Tipo de Ambiente"), cbAmbiente);
    cbCRT = new QComboBox(abaDados);
    cbCRT->setObjectName(QStringLiteral("cbCRT"));
    // The stored CRT is the position plus one, so the list must start with the option for 1 and
    // follow without gaps.
    cbCRT->addItems(opcoesCRT());
    fd->addRow(QStringLiteral("CRT"), cbCRT);
    return abaDados;
}

// The technical contact the invoices name, and the accountant allowed to read them.
QWidget* TformEmitente::montarAbaResponsavel()
{
    abaResponsavel = new QWidget(abas);
    auto* fr = new QFormLayout(abaResponsavel);
    fr->addRow(QStringLiteral("CNPJ"), novoCampo(abaResponsavel, QStringLiteral("infRespTec/CNPJ"), 18));
    fr->addRow(QStringLiteral("Nome do Responsável Técnico (TI)"), novoCampo(abaResponsavel, QStringLiteral("infRespTec/xContato"), 100));
    // A length of 0 makes novoCampo skip setMaxLength, leaving just Qt's own default limit, and
    // false leaves out the upper-case treatment that the fields beside it get.
    fr->addRow(QStringLiteral("E-mail do Responsável Técnico"), novoCampo(abaResponsavel, QStringLiteral("infRespTec/email"), 0, false));
    caixaDoCampo(campo(QStringLiteral("infRespTec/email")), false);
    fr->addRow(QStringLiteral("Telefone"), novoCampo(abaResponsavel, QStringLiteral("infRespTec/fone"), 14));
    fr->addRow(QStringLiteral("CNPJ do Contador (autXML)"), novoCampo(abaResponsavel, QStringLiteral("autXML01"), 18));
    campo(QStringLiteral("infRespTec/CNPJ"))->setToolTip(QStringLiteral("Apenas Se Exigido"));
    campo(QStringLiteral("autXML01"))->setToolTip(QStringLiteral("Apenas Se Exigido"));
    return abaResponsavel;
}

// The emitter's settings: certificate, CSC, and how each kind of document is printed.
QWidget* TformEmitente::montarAbaConfiguracoes()
{
    abaConfiguracoes = new QWidget(abas);
    auto* fc = new QFormLayout(abaConfiguracoes);
    auto* linhaPFX = new QHBoxLayout;
    edArquivoPFX = new QLineEdit(abaConfiguracoes);
    edArquivoPFX->setObjectName(QStringLiteral("edArquivoPFX"));
    edArquivoPFX->setReadOnly(true);
    // The field, the small button and the double click all lead to escolherCertificado, so a path
    // can be picked without unlocking the field.
    aoDuploClique(edArquivoPFX, [this] {
        escolherCertificado();
        return true;
    });
    auto* btnPFX = new QPushButton(QStringLiteral(".."), abaConfiguracoes);
    btnPFX->setObjectName(QStringLiteral("btnArquivoPFX"));
    linhaPFX->addWidget(edArquivoPFX, 1);
    linhaPFX->addWidget(btnPFX);
    auto* lbPFX = new RotuloClicavel(QStringLiteral("Arquivo PFX (Certificado A1):"), abaConfiguracoes);
    fc->addRow(lbPFX, linhaPFX);
    connect(btnPFX, &QPushButton::clicked, this, &TformEmitente::escolherCertificado);
    // Clicking the caption is what lets the path be typed or erased by hand. Nothing locks it
    // again, so it stays editable for as long as this window object lives, even if it is hidden
    // and shown again.
    connect(lbPFX, &RotuloClicavel::clicado, this, [this] { edArquivoPFX->setReadOnly(false); });
    edSenha = new QLineEdit(abaConfiguracoes);
    edSenha->setObjectName(QStringLiteral("edSenha"));
    edSenha->setEchoMode(QLineEdit::Password);
    fc->addRow(QStringLiteral("Senha do Certificado Digital"), edSenha);
    edIdCSC = new QLineEdit(abaConfiguracoes);
    edIdCSC->setObjectName(QStringLiteral("edIdCSC"));
    edIdCSC->setValidator(soDigitos(2, edIdCSC));
    fc->addRow(QStringLiteral("ID / Versão CSC"), edIdCSC);
    edCSC = new QLineEdit(abaConfiguracoes);
    edCSC->setObjectName(QStringLiteral("edCSC"));
    edCSC->setEchoMode(QLineEdit::Password); // the security code is a secret like the password
    fc->addRow(QStringLiteral("Código CSC:"), edCSC);
    fc->addRow(montarGrupoNFCe(abaConfiguracoes));
    fc->addRow(montarGrupoNFe(abaConfiguracoes));
    return abaConfiguracoes;
}

// The NFC-e's printer (its caption reads the print queues again), width, margins and logo.
QGroupBox* TformEmitente::montarGrupoNFCe(QWidget* pai)
{
    auto* gNFCe = new QGroupBox(QStringLiteral("Configurações da NFCe"), pai);
    auto* fn = new QFormLayout(gNFCe);
    cbImpressoraNFCe = new QComboBox(gNFCe);
    cbImpressoraNFCe->setObjectName(QStringLiteral("cbImpressoraNFCe"));
    auto* lbImpressora = new RotuloClicavel(QStringLiteral("Impressora Padrão NFCe"), gNFCe);
    fn->addRow(lbImpressora, cbImpressoraNFCe);
    // cbImpressoraNFe does not exist yet when this is connected, since the NF-e group is built
    // afterwards. The lambda reaches it through this at the moment of the click, when both boxes
    // are there. The current choices are handed in so that refilling the lists can keep them.
    connect(lbImpressora, &RotuloClicavel::clicado, this, [this] {
        preencherImpressorasEmissor(cbImpressoraNFCe, cbImpressoraNFe, cbImpressoraNFCe->currentText(),
                                    cbImpressoraNFe->currentText());
    });
    edLargura = new QLineEdit(gNFCe);
    edLargura->setObjectName(QStringLiteral("edLargura"));
    fn->addRow(QStringLiteral("Largura"), edLargura);
    // The pointers must follow the order of kLados: bottom, top, right, left.
    linhasMargens(fn, gNFCe, QStringLiteral("nfce"), {&nfceInferior, &nfceSuperior, &nfceDireita, &nfceEsquerda});
    fn->addRow(QStringLiteral("Logo Marca NFCe"), linhaLogo(gNFCe, QStringLiteral("edLogoNFCe"), edLogoNFCe));
    return gNFCe;
}

// The NF-e's printer, preview, logo and margins.
QGroupBox* TformEmitente::montarGrupoNFe(QWidget* pai)
{
    auto* gNFe = new QGroupBox(QStringLiteral("Configurações da NFe"), pai);
    auto* fe = new QFormLayout(gNFe);
    cbImpressoraNFe = new QComboBox(gNFe);
    cbImpressoraNFe->setObjectName(QStringLiteral("cbImpressoraNFe"));
    fe->addRow(QStringLiteral("Impressora NFe"), cbImpressoraNFe);
    ckMostrarPreview = new QCheckBox(QStringLiteral("Mostrar Preview"), gNFe);
    ckMostrarPreview->setObjectName(QStringLiteral("ckMostrarPreview"));
    fe->addRow(ckMostrarPreview);
    fe->addRow(QStringLiteral("Logo Marca NFe"), linhaLogo(gNFe, QStringLiteral("edLogoNFe"), edLogoNFe));
    linhasMargens(fe, gNFe, QStringLiteral("nfe"), {&nfeInferior, &nfeSuperior, &nfeDireita, &nfeEsquerda});
    return gNFe;
}

// A logo's path, shown read-only, with the button that picks it.
QHBoxLayout* TformEmitente::linhaLogo(QWidget* pai, const QString& nome, QLineEdit*& logo)
{
    auto* linha = new QHBoxLayout;
    // logo is a reference to the member pointer, so this assignment is what sets edLogoNFCe or
    // edLogoNFe for the rest of the class.
    logo = new QLineEdit(pai);
    logo->setObjectName(nome);
    logo->setReadOnly(true);
    auto* escolher = new QPushButton(QStringLiteral("..."), pai);
    linha->addWidget(logo, 1);
    linha->addWidget(escolher);
    // The lambda keeps its own copy of the pointer, not the reference parameter, so each button
    // goes on writing to the field created in this call.
    QLineEdit* destino = logo;
    connect(escolher, &QPushButton::clicked, this, [this, destino] { escolherLogo(destino); });
    return linha;
}


// The taxes' codes and how the invoices are sent, kept apart: the accountant's business.
QWidget* TformEmitente::montarAbaAvancado()
{
    abaAvancado = new QWidget(abas);
    auto* fa = new QFormLayout(abaAvancado);
    fa->addRow(QStringLiteral("PIS"), novoCampo(abaAvancado, QStringLiteral("Impostos/PISCST"), 2));
    fa->addRow(QStringLiteral("COFINS"), novoCampo(abaAvancado, QStringLiteral("Impostos/COFINSCST"), 2));
    fa->addRow(new QLabel(QStringLiteral("Não altere essas informações sem orientação do contador."), abaAvancado));
    ckSincrono = new QCheckBox(QStringLiteral("Síncrono"), abaAvancado);
    ckSincrono->setObjectName(QStringLiteral("ckSincrono"));
    fa->addRow(ckSincrono);
    cbTipoEmissao = new QComboBox(abaAvancado);
    cbTipoEmissao->setObjectName(QStringLiteral("cbTipoEmissao"));
    // As with the CRT, the stored number is the position plus one: the first option is 1, the
    // default named in the caption. An option inserted in the middle would change the meaning of
    // the numbers already stored.
    cbTipoEmissao->addItems(opcoesTipoEmissao());
    comboDeTextosLongos(cbTipoEmissao);
    fa->addRow(QStringLiteral("Tipo de Emissão (Padrão = 1)"), cbTipoEmissao);
    return abaAvancado;
}

// The rules between the fields: documents checked and cleaned as they are left, the codes of
// the municipality looked up, the next numbers following the last ones.
void TformEmitente::ligarRegrasDosCampos()
{
    // editingFinished comes when the user leaves the field or presses Enter, not when setText is
    // called, so loading the window raises no warning about a stored document. The rules on
    // textChanged, further down, do run while loading.
    QLineEdit* cnpj = campo(QStringLiteral("CNPJCPF"));
    connect(cnpj, &QLineEdit::editingFinished, this, [this, cnpj] { saiuCNPJ(cnpj, QStringLiteral("CNPJ Inválido")); });
    QLineEdit* contador = campo(QStringLiteral("autXML01"));
    connect(contador, &QLineEdit::editingFinished, this,
            [this, contador] { saiuCNPJ(contador, QStringLiteral("CNPJ do Contador Inválido")); });
    QLineEdit* ie = campo(QStringLiteral("IE"));
    // salvar applies the same normalisation again, because the F4 shortcut can save while the
    // cursor is still in this field and editingFinished has not come.
    connect(ie, &QLineEdit::editingFinished, this, [ie] { ie->setText(normalizarIE(ie->text())); });
    for (const char* n : {"CEP", "Fone", "cMunFG", "infRespTec/fone"}) {
        QLineEdit* e = campo(QLatin1String(n));
        connect(e, &QLineEdit::editingFinished, this, [e] { e->setText(soNumeros(e->text())); });
    }
    QLineEdit* respCNPJ = campo(QStringLiteral("infRespTec/CNPJ"));
    // This document is only cleaned when it is left; unlike the issuer's and the accountant's, it
    // gives no warning at this point.
    connect(respCNPJ, &QLineEdit::editingFinished, this, [respCNPJ] { respCNPJ->setText(caracteresDocumento(respCNPJ->text())); });
    for (QLineEdit* e : {edIdCSC, edCSC}) connect(e, &QLineEdit::editingFinished, this, [e] { e->setText(e->text().trimmed()); });
    // The municipality is looked up by name and state together, so leaving either field repeats
    // the search. Only leaving the state also renews the state's code.
    connect(campo(QStringLiteral("xMun")), &QLineEdit::editingFinished, this, [this] { atualizarMunicipio(false); });
    connect(campo(QStringLiteral("UF")), &QLineEdit::editingFinished, this, [this] { atualizarMunicipio(true); });
    // A last number of 41 puts 42 in the next one. Text that is not a number, such as an emptied
    // field, leaves the previous value alone. Any later change to the last number replaces a next
    // number typed by hand.
    connect(campo(QStringLiteral("SequenciaNF/nNF")), &QLineEdit::textChanged, this, [this](const QString& t) {
        bool ok = false;
        const qlonglong n = t.toLongLong(&ok);
        if (ok) campo(QStringLiteral("SequenciaNF/cNF"))->setText(QString::number(n + 1));
    });
    connect(campo(QStringLiteral("SequenciaNFC/numero")), &QLineEdit::textChanged, this, [this](const QString& t) {
        bool ok = false;
        const qlonglong n = t.toLongLong(&ok);
        if (ok) edProximaNFCe->setText(QString::number(n + 1));
    });
}

// Creates a text field and registers it under its key. Keys must be unique: a second field with
// the same key would take the first one's place in m_campos, and the first would no longer be
// loaded or saved.
QLineEdit* TformEmitente::novoCampo(QWidget* pai, const QString& nome, int tamanho, bool maiusculas)
{
    auto* e = new QLineEdit(pai);
    e->setObjectName(nome);
    if (tamanho > 0) e->setMaxLength(tamanho);
    if (maiusculas) caixaDoCampo(e, true);
    m_campos.insert(nome, e);
    return e;
}

void TformEmitente::showEvent(QShowEvent* e)
{
    TformDialogoBase::showEvent(e);
    // A spontaneous event comes from the window system, for instance when a minimised window is
    // restored. Reloading then would throw away what the user has typed and not yet saved.
    if (e->spontaneous()) return;
    // Nothing is read from storage until the permission has been granted.
    if (!exigirPermissao(Permissao::CadastrarEmitente, true, this)) return;
    carregar();
}

// Counterpart of dadosDaTela: a field added to one must be added to the other, or it would be
// shown and not saved, or saved without having been loaded.
void TformEmitente::carregar()
{
    const DadosEmitente d = lerDadosEmitente();
    // campo is used without a null check, so each key below must have been registered by
    // novoCampo.
    const auto definir = [this](const char* n, const QString& v) { campo(QLatin1String(n))->setText(v); };
    definir("CNPJCPF", d.cnpj);
    definir("xNome", d.razao);
    definir("xFant", d.fantasia);
    definir("IE", d.ie);
    definir("IEST", d.iest);
    definir("IM", d.im);
    definir("CNAE", d.cnae);
    definir("xLgr", d.logradouro);
    definir("nro", d.numero);
    definir("xCpl", d.complemento);
    definir("xBairro", d.bairro);
    definir("cMun", d.codigoMunicipio);
    definir("xMun", d.municipio);
    definir("cUF", d.codigoUF);
    definir("UF", d.uf);
    definir("CEP", d.cep);
    definir("cPais", d.codigoPais);
    definir("xPais", d.pais);
    definir("Fone", d.fone);
    definir("cMunFG", d.cMunFG);
    definir("SequenciaNFC/serie", d.serieNFC);
    definir("SequenciaNFC/numero", d.numeroNFC);
    definir("SequenciaNF/serie", d.serieNF);
    // Must come before the next number. Setting this text triggers the rule that writes the last
    // number plus one, and the line after it then puts the stored next number in place, which may
    // differ.
    definir("SequenciaNF/nNF", d.nNF);
    definir("SequenciaNF/cNF", d.cNF);
    definir("infRespTec/CNPJ", d.respTecCNPJ);
    definir("infRespTec/xContato", d.respTecContato);
    definir("infRespTec/email", d.respTecEmail);
    definir("infRespTec/fone", d.respTecFone);
    definir("autXML01", d.contadorCNPJ);
    definir("Impostos/PISCST", d.pisCST);
    definir("Impostos/COFINSCST", d.cofinsCST);
    // Done here as well because the textChanged rule ignores text that is not a number. A stored
    // 120 shows 121, while an empty one clears the box instead of leaving the number from an
    // earlier loading.
    bool ok = false;
    const qlonglong ultima = d.numeroNFC.toLongLong(&ok);
    edProximaNFCe->setText(ok ? QString::number(ultima + 1) : QString());
    cbAmbiente->setCurrentIndex(d.homologacao ? 1 : 0);
    // A stored 1 selects index 0. A stored 0 gives -1, which leaves the box with nothing selected,
    // and dadosDaTela turns that back into 0.
    cbCRT->setCurrentIndex(d.crt - 1);
    cbTipoEmissao->setCurrentIndex(d.tipoEmissao - 1);
    ckSincrono->setChecked(d.sincrono);

    QString erro;
    // A failure here is reported but does not stop the loading, so the register can still be
    // consulted and edited.
    if (!criarTabelasNotas(&erro)) mensagens().erro(comDetalheTecnico(QStringLiteral("Não foi possível preparar as tabelas fiscais."), erro));
    // mkpath also creates the missing parent folders and succeeds when the folder already exists,
    // so repeating it at each loading does no harm. The work path is joined as it is and must
    // already end in a separator.
    QDir().mkpath(pastasEmissor().trabalho + QStringLiteral("nfini"));
    carregarEmissor();
    abas->setCurrentIndex(0);
}

// Apart from carregar because configurarEmissor calls it too: after the set-up dialog only the
// emitter's settings need reading again, and the issuer's fields stay as they are.
void TformEmitente::carregarEmissor()
{
    const ConfigEmissor c = lerConfigEmissor();
    preencherImpressorasEmissor(cbImpressoraNFCe, cbImpressoraNFe, c.impressoraNFCe, c.impressoraNFe);
    edLargura->setText(c.largura);
    nfceInferior->setValue(c.nfceInferior);
    nfceSuperior->setValue(c.nfceSuperior);
    nfceDireita->setValue(c.nfceDireita);
    nfceEsquerda->setValue(c.nfceEsquerda);
    nfeInferior->setValue(c.nfeInferior);
    nfeSuperior->setValue(c.nfeSuperior);
    nfeDireita->setValue(c.nfeDireita);
    nfeEsquerda->setValue(c.nfeEsquerda);
    ckMostrarPreview->setChecked(c.mostrarPreview);
    edLogoNFe->setText(c.logoNFe);
    edLogoNFCe->setText(c.logoNFCe);
    edArquivoPFX->setText(c.arquivoPFX);
    edSenha->setText(c.senhaCertificado);
    edIdCSC->setText(c.idCSC);
    edCSC->setText(c.csc);
    // The pair salvar compares with the screen to know whether the certificate or its password was
    // changed in this window. Both must be taken from the same reading that filled the fields.
    m_pfxCarregado = c.arquivoPFX;
    m_senhaCarregada = c.senhaCertificado;
    // The certificate is set up through "Configurações do Emitente" first.
    abas->setTabVisible(abas->indexOf(abaConfiguracoes), !c.arquivoPFX.isEmpty());
}

DadosEmitente TformEmitente::dadosDaTela() const
{
    // The texts are taken exactly as shown, without trimming or checking; normalising and
    // validating are left to salvar.
    DadosEmitente d;
    const auto t = [this](const char* n) { return campo(QLatin1String(n))->text(); };
    d.crt = cbCRT->currentIndex() + 1;
    d.cnpj = t("CNPJCPF");
    d.razao = t("xNome");
    d.fantasia = t("xFant");
    d.ie = t("IE");
    d.iest = t("IEST");
    d.im = t("IM");
    d.cnae = t("CNAE");
    d.logradouro = t("xLgr");
    d.numero = t("nro");
    d.complemento = t("xCpl");
    d.bairro = t("xBairro");
    d.codigoMunicipio = t("cMun");
    d.municipio = t("xMun");
    d.codigoUF = t("cUF");
    d.uf = t("UF");
    d.cep = t("CEP");
    d.codigoPais = t("cPais");
    d.pais = t("xPais");
    d.fone = t("Fone");
    d.cMunFG = t("cMunFG");
    d.sincrono = ckSincrono->isChecked();
    d.pisCST = t("Impostos/PISCST");
    d.cofinsCST = t("Impostos/COFINSCST");
    d.serieNFC = t("SequenciaNFC/serie");
    d.numeroNFC = t("SequenciaNFC/numero");
    d.serieNF = t("SequenciaNF/serie");
    d.nNF = t("SequenciaNF/nNF");
    d.cNF = t("SequenciaNF/cNF");
    d.homologacao = cbAmbiente->currentIndex() != 0;
    // Undoes the minus one of carregar: index 0 is saved as 1, and no selection (-1) as 0.
    d.tipoEmissao = cbTipoEmissao->currentIndex() + 1;
    d.respTecCNPJ = t("infRespTec/CNPJ");
    d.respTecContato = t("infRespTec/xContato");
    d.respTecEmail = t("infRespTec/email");
    d.respTecFone = t("infRespTec/fone");
    d.contadorCNPJ = t("autXML01");
    return d;
}

ConfigEmissor TformEmitente::configDaTela() const
{
    // Counterpart of carregarEmissor. It only reads the screen, so salvar can use it to test the
    // certificate and salvarEmissor can call it again when it writes.
    ConfigEmissor c;
    c.impressoraNFCe = cbImpressoraNFCe->currentText();
    c.impressoraNFe = cbImpressoraNFe->currentText();
    c.largura = edLargura->text();
    c.nfceInferior = nfceInferior->value();
    c.nfceSuperior = nfceSuperior->value();
    c.nfceDireita = nfceDireita->value();
    c.nfceEsquerda = nfceEsquerda->value();
    c.nfeInferior = nfeInferior->value();
    c.nfeSuperior = nfeSuperior->value();
    c.nfeDireita = nfeDireita->value();
    c.nfeEsquerda = nfeEsquerda->value();
    c.mostrarPreview = ckMostrarPreview->isChecked();
    c.logoNFe = edLogoNFe->text();
    c.logoNFCe = edLogoNFCe->text();
    c.arquivoPFX = edArquivoPFX->text().trimmed();
    // The password is the one text here kept with its outer spaces on purpose of matching exactly
    // what was typed, since a space can be part of it; the path, the CSC and its ID are trimmed.
    c.senhaCertificado = edSenha->text();
    c.idCSC = edIdCSC->text().trimmed();
    c.csc = edCSC->text().trimmed();
    return c;
}

void TformEmitente::mostrarProblema(const ProblemaEmitente& p)
{
    using C = CampoEmitente;
    // Links each problem to the key of the field at fault. IdCSC is not listed because edIdCSC is
    // not in m_campos and is handled apart below. A value with no entry finds no field, and then
    // only the message is shown.
    static const QMap<C, QString> nomes{
        {C::CNPJ, "CNPJCPF"},        {C::Razao, "xNome"},  {C::Fantasia, "xFant"},       {C::Fone, "Fone"},
        {C::IE, "IE"},               {C::Logradouro, "xLgr"}, {C::Numero, "nro"},        {C::Bairro, "xBairro"},
        {C::Municipio, "xMun"},      {C::UF, "UF"},        {C::CEP, "CEP"},             {C::Pais, "xPais"},
        {C::ContadorCNPJ, "autXML01"}, {C::RespTecContato, "infRespTec/xContato"},
        {C::RespTecEmail, "infRespTec/email"}, {C::RespTecFone, "infRespTec/fone"}};
    mensagens().avisar(p.mensagem);
    QWidget* alvo = p.campo == C::IdCSC ? static_cast<QWidget*>(edIdCSC) : campo(nomes.value(p.campo));
    if (!alvo) return;
    // The parent of a field may be a group box and not the page itself, so the search climbs until
    // it meets a widget that the tabs know; indexOf gives -1 for all others. It ends with null if
    // no page is found.
    QWidget* aba = p.campo == C::IdCSC ? abaConfiguracoes : alvo->parentWidget();
    while (aba && abas->indexOf(aba) < 0) aba = aba->parentWidget();
    // The page has to be brought forward before the focus is set, because a field on a hidden page
    // cannot show the cursor to the user.
    if (aba) abas->setCurrentWidget(aba);
    alvo->setFocus();
}

bool TformEmitente::salvar(bool fechar)
{
    // Every save starts from the first page; a check that fails afterwards moves to the page of
    // the field concerned.
    abas->setCurrentIndex(0);
    DadosEmitente d = dadosDaTela();
    d.ie = normalizarIE(d.ie);
    // The problem converts to true when there is one to show. The CSC itself is not handed over,
    // only whether it was filled in, together with its ID.
    if (const ProblemaEmitente p = validarDadosEmitente(d, !edCSC->text().trimmed().isEmpty(), edIdCSC->text())) {
        // What a rule filled by itself shows even when a later check stops the save.
        campo(QStringLiteral("infRespTec/CNPJ"))->setText(d.respTecCNPJ);
        mostrarProblema(p);
        return false;
    }
    // A certificate changed here must open with its password before anything is written.
    const ConfigEmissor c = configDaTela();
    // The file is opened only when the path or the password differs from what was loaded. An
    // untouched certificate is not tested again, so it does not get in the way of correcting, say,
    // an address.
    if (emissorInstalado() && !c.arquivoPFX.isEmpty() && (c.arquivoPFX != m_pfxCarregado || c.senhaCertificado != m_senhaCarregada)) {
        const InfoCertificado info = lerCertificadoA1(c.arquivoPFX, c.senhaCertificado);
        if (!info.valido()) {
            mensagens().avisar(mensagemCertificado(info));
            abas->setCurrentWidget(abaConfiguracoes);
            edSenha->setFocus();
            return false;
        }
        // A certificate that is near its end only gives a warning, and the save goes on.
        if (info.venceEmBreve()) mensagens().avisar(mensagemCertificado(info));
    }
    // The validation can complete codes in d, and the state registration was normalised above.
    // Copying them back makes the screen show what is written, and the next dadosDaTela starts
    // from the same values.
    campo(QStringLiteral("cMun"))->setText(d.codigoMunicipio);
    campo(QStringLiteral("cMunFG"))->setText(d.cMunFG);
    campo(QStringLiteral("cUF"))->setText(d.codigoUF);
    campo(QStringLiteral("infRespTec/CNPJ"))->setText(d.respTecCNPJ);
    campo(QStringLiteral("IE"))->setText(d.ie);
    if (!gravarDadosEmitente(d)) mensagens().erro(QStringLiteral("Não foi possível gravar o arquivo ") + QLatin1String(kArquivoEmitente));
    salvarEmissor();
    // configurarEmissor passes false to store the data and keep the window open for the steps that
    // follow.
    if (fechar) accept();
    return true;
}

// Writes the emitter's part of the window. It shows its own error messages, and each failure ends
// it before the next step.
bool TformEmitente::salvarEmissor()
{
    // Without the emitter on this computer there is nothing to write, which counts as success.
    if (!emissorInstalado()) return true;
    QString erro;
    // The monitor is stopped before the certificate and the configuration are touched; if it
    // cannot be stopped, both remain as they were.
    if (!pararACBrMonitor(&erro)) {
        mensagens().erro(QStringLiteral("Ocorreu uma falha ao tentar finalizar o ACBr."));
        return false;
    }
    ConfigEmissor c = configDaTela();
    // Only a file chosen from elsewhere is copied. Once the field holds the private path, the next
    // save finds both paths equal and skips the copy, which avoids copying the file onto itself. A
    // path to a file that does not exist is not copied either and stays in the configuration as
    // given.
    if (!c.arquivoPFX.isEmpty() && c.arquivoPFX != caminhoCertificadoPrivado() && QFileInfo::exists(c.arquivoPFX)) {
        if (!copiarCertificadoPrivado(c.arquivoPFX, &erro)) {
            mensagens().erro(erro);
            return false;
        }
        // From here on the configuration and the field point to the private copy, so the settings
        // no longer depend on the place the file was picked from.
        c.arquivoPFX = caminhoCertificadoPrivado();
        edArquivoPFX->setText(c.arquivoPFX);
    }
    // The environment and the state are passed apart because they belong to the issuer's page and
    // configDaTela does not collect them.
    if (!gravarConfigEmissorEmitente(c, cbAmbiente->currentIndex() != 0, campo(QStringLiteral("UF"))->text(), &erro)) {
        mensagens().erro(erro);
        return false;
    }
    return true;
}

void TformEmitente::configurarEmissor()
{
    // The issuer's data is saved first; if a check fails, the set-up does not begin and the user
    // is left at the field to correct.
    if (!salvar(false)) return;
    if (!emissorInstalado()) {
        mensagens().informar(QStringLiteral("O Emissor Fiscal ainda não está instalado nesse computador.\r\rFaça o Download e "
                                            "Instalação do Emissor Fiscal!"));
        TformACBRMonitorDownload download(this);
        download.exec();
    }
    // Asked again instead of using an else, because the download dialog may have been closed with
    // the emitter installed or without it.
    if (emissorInstalado()) {
        TformCertificadoConfiguracao certificado(this);
        certificado.exec();
        // The set-up wrote the certificate, the CSC and the printers: the fields show them, so
        // the next "Salvar" writes them back instead of what the window held before.
        carregarEmissor();
        QSqlQuery q(formBanco().Banco());
        q.prepare(QStringLiteral("SELECT COUNT(*) FROM \"fiscaloperacoes\" WHERE \"id\" = ?"));
        q.addBindValue(QLatin1String(kOperacaoVendaId));
        QString erro;
        // The order of the conditions matters: the default operations are created only after the
        // query ran, gave a row and counted 0. If the query fails, or the sale operation is
        // already there, nothing is created and no message appears.
        if (q.exec() && q.next() && q.value(0).toInt() == 0 && !cadastrarOperacoesPadrao(&erro))
            mensagens().erro(comDetalheTecnico(QStringLiteral("Não foi possível cadastrar as operações fiscais padrões."), erro));
    }
    // The issuer register stays open: closing the dialog it opened closes that dialog only.
}

// Shared by the issuer's and the accountant's fields, which differ only in the message. The text
// is cleaned first, so the check sees what will be saved. When it is refused, the focus returns
// with everything selected, and typing replaces it.
void TformEmitente::saiuCNPJ(QLineEdit* e, const QString& mensagem)
{
    e->setText(caracteresDocumento(e->text()));
    if (cnpjAceito(e->text())) return;
    mensagens().avisar(mensagem);
    e->setFocus();
    e->selectAll();
}

void TformEmitente::atualizarMunicipio(bool comUF)
{
    const QString uf = campo(QStringLiteral("UF"))->text();
    // A result of 0 is taken as not found and empties the field, so the code of the previous
    // municipality does not remain beside a new name.
    const int cMun = obterCodigoMunicipio(campo(QStringLiteral("xMun"))->text(), uf);
    // cMunFG follows the municipality unless it names another one.
    QLineEdit* fg = campo(QStringLiteral("cMunFG"));
    // Must run before cMun is changed, since it compares with the old code. If both held 1111111
    // and the new code is 2222222, both change; if this one held 3333333, it was set on purpose
    // and stays.
    if (fg->text().trimmed().isEmpty() || fg->text().trimmed() == campo(QStringLiteral("cMun"))->text().trimmed())
        fg->setText(cMun ? QString::number(cMun) : QString());
    campo(QStringLiteral("cMun"))->setText(cMun ? QString::number(cMun) : QString());
    if (!comUF) return;
    const int cUF = obterCodigoUF(uf);
    campo(QStringLiteral("cUF"))->setText(cUF ? QString::number(cUF) : QString());
}

void TformEmitente::escolherCertificado()
{
    const QString c = QFileDialog::getOpenFileName(this, QStringLiteral("Certificado A1"), QString(),
                                                   QStringLiteral("Arquivos PFX (*.pfx)"));
    // Cancelling returns an empty path and keeps the present one. Choosing only fills the field:
    // the certificate is tested in salvar and copied in salvarEmissor.
    if (!c.isEmpty()) edArquivoPFX->setText(c);
}

// Serves both logos, with destino saying which field receives the path. The image is not copied:
// the path is stored as chosen, so the file has to stay where it is.
void TformEmitente::escolherLogo(QLineEdit* destino)
{
    const QString c = QFileDialog::getOpenFileName(this, QStringLiteral("Logo Marca"), QString(),
                                                   QStringLiteral("Imagens (*.png *.jpg *.jpeg *.bmp)"));
    if (!c.isEmpty()) destino->setText(c);
}
