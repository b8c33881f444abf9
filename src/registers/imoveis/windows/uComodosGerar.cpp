/*
 * Gathers the settings for a run of numbered rooms, has them checked, and then has the rooms
 * written in a single call. The property and the tariff live in imovelid and tarifaid, not in
 * their boxes: the opener may preset them before the window is first shown, and a choice in a box
 * updates them through its signal. showEvent() puts the presets into the boxes, since they are not
 * known yet when the constructor runs. geracao() turns the state of the window into one request,
 * and confirmar() asks for it afresh for the check and for the writing. The window closes by
 * itself only after rooms were created.
 */
#include "registers/imoveis/windows/uComodosGerar.h"

#include "core/access/funcaoPermissoes.h"
#include "core/mensagens.h"
#include "core/data/conexao/uBanco.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/text/formato/funcaoMoeda.h"
#include "core/windows/base/campos/camposFormulario.h"
#include "registers/imoveis/funcaoComodos.h"
#include "registers/pessoas/windows/uEmpresasPesquisa.h"
#include "registers/imoveis/windows/uImoveisPesquisa.h"
#include "registers/imoveis/windows/uOcupacoesTarifasPesquisa.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {
// The pattern accepts from none to nine digits, so the largest entry is 999999999 and no sign or
// separator can be typed. An empty box is valid for it too, so whoever reads the text has to deal
// with an empty string. The validator is a child of the edit and is destroyed with it.
QLineEdit* digitos(QWidget* pai, const char* nome, const QString& dica, const QString& texto = QString())
{
    auto* e = new QLineEdit(texto, pai);
    e->setObjectName(QLatin1String(nome));
    e->setPlaceholderText(dica);
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,9}")), e));
    return e;
}
}

TformComodosGerar::TformComodosGerar(QWidget* pai) : TformDialogoBase(QStringLiteral("formComodosGerar"), pai)
{
    setWindowTitle(QStringLiteral(".:: Gerar Cômodos - Numerados ::."));
    PesquisaCampo empresa;
    empresa.tabela = QStringLiteral("empresas");
    // The picker lives on the stack of the lambda, so the chosen id is returned by value before
    // the window is destroyed. No member keeps it: geracao() takes the company from the session.
    empresa.escolher = [](QWidget* janela) {
        TformEmpresasPesquisa empresas(janela);
        empresas.modoTroca = 1;
        empresas.exec();
        return empresas.itemSelecionado;
    };
    edEmpresa = new CampoPesquisa(empresa, this);
    edEmpresa->setObjectName(QStringLiteral("edEmpresa"));
    edImovel = new CampoPesquisa({[](QWidget* pai) { return escolherNaPesquisa<TformImoveisPesquisa>(pai); }, "imoveis",
                                  "nome", "* Nenhum Imóvel *"},
                                 this);
    edImovel->setObjectName(QStringLiteral("edImovel"));
    // geracao() reads the member and never asks the box, so without this connection a property
    // chosen here would not reach the generated rooms. The tariff box below works the same way.
    connect(edImovel, &CampoPesquisa::idEscolhido, this, [this](const QString& id) { imovelid = id; });
    edTarifa = new CampoPesquisa({[](QWidget* pai) { return escolherNaPesquisa<TformOcupacoesTarifasPesquisa>(pai); },
                                  "ocupacoestarifas", "nome", "Duplo clique para escolher a tarifa..."},
                                 this);
    edTarifa->setObjectName(QStringLiteral("edTarifa"));
    connect(edTarifa, &CampoPesquisa::idEscolhido, this, [this](const QString& id) { tarifaid = id; });

    edCodigoInicial = digitos(this, "edCodigoInicial", QStringLiteral("Código"));
    edCodigoFinal = digitos(this, "edCodigoFinal", QStringLiteral("Código"));
    edNome = new QLineEdit(this);
    edNome->setObjectName(QStringLiteral("edNome"));
    edNome->setPlaceholderText(QStringLiteral("Ex.:  Quarto"));
    edNome->setMaxLength(95); // room for " " and the code within the column's 100
    // setText() fires textChanged again. The comparison ends that loop: "q" becomes "Q", and the
    // second call finds nothing left to change.
    connect(edNome, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (t != t.toUpper()) edNome->setText(t.toUpper());
    });
    checkCodigoNoNome = new QCheckBox(QStringLiteral("Incluir Código no Final do Nome?"), this);
    checkLocacao = new QCheckBox(QStringLiteral("Locação (Hotel / Motel / Pousada)"), this);
    // The two uses are independent boxes, not an exclusive pair, so a run can be marked with both.
    // A run starts as lodging only.
    checkLocacao->setChecked(true);
    checkEntrega = new QCheckBox(QStringLiteral("Produção (Cozinha / Depósito / Fábrica / Balção de Entrega)"), this);
    edDescricao = new QPlainTextEdit(this);
    edDescricao->setObjectName(QStringLiteral("edDescricao"));
    edLargura = digitos(this, "edLargura", QStringLiteral("CM"), QStringLiteral("0"));
    edAltura = digitos(this, "edAltura", QStringLiteral("CM"), QStringLiteral("0"));
    edComprimento = digitos(this, "edComprimento", QStringLiteral("CM"), QStringLiteral("0"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Empresa"), edEmpresa);
    form->addRow(QStringLiteral("Imóvel"), edImovel);
    auto* codigos = new QHBoxLayout;
    codigos->addWidget(edCodigoInicial);
    codigos->addWidget(edCodigoFinal);
    form->addRow(QStringLiteral("Código"), codigos);
    form->addRow(QStringLiteral("Nome"), edNome);
    form->addRow(checkCodigoNoNome);
    form->addRow(checkLocacao);
    form->addRow(checkEntrega);
    form->addRow(QStringLiteral("Descrição"), edDescricao);
    auto* medidas = new QHBoxLayout;
    // Only the first entry spells out std::pair. Its deduced type, a text and a QLineEdit pointer,
    // is what lets the two bare braces after it compile.
    for (auto [rotulo, edit] : {std::pair{"Largura", edLargura}, {"Altura", edAltura}, {"Comprimento", edComprimento}}) {
        medidas->addWidget(new QLabel(QString::fromUtf8(rotulo), this));
        medidas->addWidget(edit);
    }
    form->addRow(medidas);
    form->addRow(QStringLiteral("Tarifa:"), edTarifa);

    auto* btnConfirmar = new QPushButton(QStringLiteral("Confirmar [F4]"), this);
    btnConfirmar->setObjectName(QStringLiteral("btnConfirmar"));
    auto* btnCancelar = new QPushButton(QStringLiteral("Cancelar [ESC]"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    connect(btnConfirmar, &QPushButton::clicked, this, &TformComodosGerar::confirmar);
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    botoes->addWidget(btnConfirmar);
    botoes->addWidget(btnCancelar);

    auto* l = new QVBoxLayout(this);
    l->addLayout(form);
    l->addLayout(botoes);
    // F5 confirms just as F4 does, though the button names only F4.
    atalho(QKeySequence(Qt::Key_F4), [this] { confirmar(); });
    atalho(QKeySequence(Qt::Key_F5), [this] { confirmar(); });
}

// Fills the boxes once, on the first show made by the program. Spontaneous events, such as the
// window being restored from minimised, are passed over, and m_preparado keeps a later show from
// running the preparation again. The flag is set before the permission check, so a refused check
// is not repeated either, and the boxes are then left unfilled.
void TformComodosGerar::showEvent(QShowEvent* e)
{
    TformDialogoBase::showEvent(e);
    if (e->spontaneous() || m_preparado) return;
    m_preparado = true;
    if (!exigirPermissao(Permissao::CadastrarComodos, true, this)) return;
    edEmpresa->definirId(lerSessao(&TSessaoGlobal::empresaId));
    edImovel->definirId(imovelid);
    edTarifa->definirId(tarifaid);
    edCodigoInicial->setFocus();
}

// Builds the request from the current state at each call, so a result kept from earlier does not
// follow later edits. The codes go as text, which leaves a typed "007" with its zeros. A measure
// that quantidadeDigitada() cannot read counts as 0.
GeracaoComodos TformComodosGerar::geracao() const
{
    GeracaoComodos g;
    g.empresaId = lerSessao(&TSessaoGlobal::empresaId);
    g.imovelId = imovelid;
    g.codigoInicial = edCodigoInicial->text();
    g.codigoFinal = edCodigoFinal->text();
    g.nome = edNome->text();
    g.codigoNoNome = checkCodigoNoNome->isChecked();
    g.locacao = checkLocacao->isChecked();
    g.entrega = checkEntrega->isChecked();
    g.descricao = edDescricao->toPlainText();
    g.largura = quantidadeDigitada(edLargura->text()).value_or(0);
    g.altura = quantidadeDigitada(edAltura->text()).value_or(0);
    g.comprimento = quantidadeDigitada(edComprimento->text()).value_or(0);
    g.tarifaId = tarifaid;
    return g;
}

// Runs the check, the offer of a tariff and the writing in that order, so a request that is
// refused never gets as far as the tariff picker. The early returns leave the window open with its
// entries, ready for another try.
void TformComodosGerar::confirmar()
{
    const RecusaGeracao recusa = validarGeracaoComodos(geracao());
    if (recusa.recusada()) {
        mensagens().avisar(recusa.mensagem);
        // Takes the user to the field that caused the refusal. For the property the picker opens
        // at once, but its choice does not resume the generation: the user has to confirm again.
        // Other refusals show just the message.
        switch (recusa.campo) {
        case CampoGeracao::Imovel:
            edImovel->escolher();
            break;
        case CampoGeracao::CodigoInicial:
            edCodigoInicial->setFocus();
            break;
        case CampoGeracao::CodigoFinal:
            edCodigoFinal->setFocus();
            break;
        case CampoGeracao::Nome:
            edNome->setFocus();
            break;
        default:
            break;
        }
        return;
    }
    // Offered once; the rooms are generated with or without a tariff.
    if (tarifaid.isEmpty()) edTarifa->escolher();

    // The request is built again because the tariff may have been chosen just above. Reusing the
    // one that was checked would create the rooms without it.
    const ResultadoGeracao r = gerarComodos(formBanco().Banco(), geracao());
    if (!r.ok) {
        mensagens().erro(comDetalheTecnico(QStringLiteral("Erro ao gerar os cômodos. Nenhum cômodo foi gravado."), r.erro));
        return;
    }
    // Nothing was created, so the window stays open for another range.
    if (r.criados == 0) {
        mensagens().avisar(QStringLiteral("Todos os códigos informados já estão cadastrados neste imóvel. Nenhum cômodo foi gerado."));
        return;
    }
    // A partial run still counts as done. With codes 101 to 103 asked for and 102 already there,
    // two rooms are created, the message names 102, and the window closes.
    if (!r.existentes.isEmpty())
        mensagens().informar(QStringLiteral("%1 cômodos gerados. Os códigos que este imóvel já tinha não foram gerados de novo: %2")
                                 .arg(r.criados)
                                 .arg(r.existentes.join(QStringLiteral(", "))));
    accept();
}
