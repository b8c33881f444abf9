/*
 * Records one manual stock movement of a single price: an entry, an exit or a count. The
 * constructor builds the fields from column names, and the code then works partly through the
 * controls and partly through the record those columns name. aoMostrar settles the property,
 * aoCarregar reads the item's unit and starts the scale, and receberLeitura puts accepted weights
 * in the quantity box. validar is the last gate: it can ask for the property again, refuses an
 * incomplete movement and writes a description when there is none. The caller must have set
 * precoid before the window is shown.
 */
#include "registers/estoque/windows/uEstoquesFormulario.h"

#include "core/access/funcaoPermissoes.h"
#include "core/mensagens.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/data/conexao/uBanco.h"
#include "core/windows/base/campos/camposPadrao.h"
#include "registers/estoque/funcaoEstoqueMovimentoManual.h"
#include "registers/estoque/funcaoMovimentarEstoque.h"
#include "devices/leitorBalanca.h"
#include "registers/imoveis/windows/uImoveisPesquisa.h"

#include <QDateTimeEdit>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSqlQuery>
#include <QVBoxLayout>

// The scale reader is a child of the window, so Qt destroys it with the window and the destructor
// has nothing to release.
TformEstoquesFormulario::TformEstoquesFormulario(QWidget* pai)
    : TformFormularioBase(QStringLiteral("TformEstoquesFormulario"), QStringLiteral("estoques"), pai)
    , m_balanca(new LeitorBalanca(this))
{
    setWindowTitle(QStringLiteral(".:: Alteração de Estoque ::."));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(criarCampo(this, {.rotulo = "Operação", .coluna = "operacao", .nome = "grupoOperacao",
                                        .tipo = TipoCampo::Radios,
                                        .opcoes = {{"ENTRADA [F1]", kOperacaoEntrada},
                                                   {"SAÍDA [F2]", kOperacaoSaida},
                                                   {"CONTAGEM [F3]", kOperacaoContagem}}}));
    // The buttons are found by the value they store, not by their caption, so a caption can change
    // freely. This has to follow criarCampo, which creates the group.
    grupoOperacao = grupo("operacao");
    rbEntrada = qobject_cast<QRadioButton*>(botaoDoValor(grupoOperacao, kOperacaoEntrada));
    rbSaida = qobject_cast<QRadioButton*>(botaoDoValor(grupoOperacao, kOperacaoSaida));
    rbContagem = qobject_cast<QRadioButton*>(botaoDoValor(grupoOperacao, kOperacaoContagem));

    // The pick also becomes the program's selected property.
    const PesquisaCampo imovel{trocarImovel, "imoveis", "nome", "* NÃO INFORMADO *"};
    QFormLayout* campos = montarCampos(this, {
        {.rotulo = "Data e Hora", .coluna = "datahora", .formato = FormatoEdicao::DataHora, .nome = "edDataHora",
         .foraDaTabulacao = true},
        {.rotulo = "Quantidade", .coluna = "quantidade", .formato = FormatoEdicao::Quantidade, .nome = "edQuantidade"},
        {.rotulo = "Valor", .coluna = "valor", .formato = FormatoEdicao::Moeda, .nome = "edValor"},
        {.rotulo = "Descrição", .coluna = "descricao", .nome = "edDescricao"},
        {.rotulo = "Localização do Item (Imóvel)", .coluna = "imovelid", .nome = "edImovel", .pesquisa = imovel},
    });
    for (const char* ajuda : {"Entrada: adiciona (soma) a quantidade informada com a quantidade atual.",
                              "Saída: remove (diminui) a quantidade informada da quantidade atual.",
                              "Contagem: ignora a quantidade atual define a quantidade atual igual digitado. "})
        layout->addWidget(new QLabel(QString::fromUtf8(ajuda), this));
    layout->addWidget(barraBotoes());
    btnSalvar->setText(QStringLiteral("Confirmar [F4]"));

    // The column names here must be the ones given to montarCampos above, and the widget types
    // must match what each field was built as.
    edDataHora = controle<QDateTimeEdit>("datahora");
    edQuantidade = controle<QLineEdit>("quantidade");
    edValor = controle<QLineEdit>("valor");
    edDescricao = controle<QLineEdit>("descricao");
    edImovel = controle<CampoPesquisa>("imovelid");
    // Kept because receberLeitura rewrites this caption once the scale has supplied a weight.
    lblQuantidade = qobject_cast<QLabel*>(campos->labelForField(edQuantidade));
    for (QLineEdit* e : {edQuantidade, edValor}) e->setAlignment(Qt::AlignCenter);
    // The moment is the one the window opened at; grey, as nothing to type.
    edDataHora->setReadOnly(true);
    manterEventosProprios(edDataHora, EventoCampo::Entrada | EventoCampo::Saida);
    QPalette cinza = edDataHora->palette();
    cinza.setColor(QPalette::Base, QColor(220, 220, 220));
    edDataHora->setPalette(cinza);

    // setChecked does not move the focus, so the operation can be switched while the cursor stays
    // in the quantity box.
    atalho(QKeySequence(Qt::Key_F1), [this] { rbEntrada->setChecked(true); });
    atalho(QKeySequence(Qt::Key_F2), [this] { rbSaida->setChecked(true); });
    atalho(QKeySequence(Qt::Key_F3), [this] { rbContagem->setChecked(true); });
    connect(m_balanca, &LeitorBalanca::leitura, this, &TformEstoquesFormulario::receberLeitura);
}

TformEstoquesFormulario::~TformEstoquesFormulario() = default;

// precoid is read at the moment these values are requested, so setting it later would not reach
// the new record.
QVariantMap TformEstoquesFormulario::valoresNovo() const { return valoresNovoMovimentoManual(precoid); }

bool TformEstoquesFormulario::aoMostrar()
{
    // Without a selected property the user picks one first (after the right, so a denied
    // employee is not asked); picking none leaves the field empty, and saving asks again.
    if (lerSessao(&TSessaoGlobal::imovelId).isEmpty()) {
        if (!exigirPermissao(permissao(), true, this)) return false;
        trocarImovel(this);
    }
    return true;
}

void TformEstoquesFormulario::aoCarregar()
{
    QSqlQuery u(formBanco().Banco());
    u.prepare(QStringLiteral("SELECT i.\"unidade\" FROM \"itensprecos\" p JOIN \"itens\" i ON i.\"id\" = p.\"itemid\" "
                             "WHERE p.\"id\" = ?"));
    // The unit serves only the automatic description, so a failed query or a price that is not
    // found leaves it empty and the window still opens.
    u.addBindValue(registro().valor(QStringLiteral("precoid")));
    m_unidade = u.exec() && u.next() ? u.value(0).toString() : QString();
    // A scale that is not configured or does not answer leaves the quantity to be typed.
    m_balanca->ativar(lerConfiguracaoBalanca(QStringLiteral("PDVBalanca1")));
    edQuantidade->setFocus();
}

void TformEstoquesFormulario::receberLeitura(const LeituraBalanca& l)
{
    // Readings arrive by signal, at moments the window does not choose, so one that comes without
    // a configured scale or while the record is closed is dropped before it touches the field.
    if (!m_balanca->configurada() || registro().estado() == RegistroBuffer::Estado::Fechado) return;
    // Only a weight that pesoSubstituiQuantidade accepts may overwrite the box; with another kind
    // of reading, or a refused weight, what was typed stays.
    if (l.tipo != LeituraBalanca::Tipo::Peso || !pesoSubstituiQuantidade(l.peso)) return;
    edQuantidade->setText(textoQuantidadeEstoque(l.peso));
    // The caption changes only after a first accepted weight; until then it stays as the form
    // built it.
    lblQuantidade->setText(QStringLiteral("Qtd: [F7: atualiza]"));
    QFont f = lblQuantidade->font();
    f.setPointSize(10);
    lblQuantidade->setFont(f);
}

// Checks run from the property to the quantity, and at most one problem ends the attempt. The
// description is filled in only after all of them pass, so a refused save does not alter it.
bool TformEstoquesFormulario::validar()
{
    const QVariant marcada = registro().valor(QStringLiteral("operacao"));
    // toInt would turn a NULL into 0, so the case of no button marked gets its own value before
    // the rules see it.
    const int operacao = marcada.isNull() ? kSemOperacao : marcada.toInt();
    const double quantidade = registro().valor(QStringLiteral("quantidade")).toDouble();
    // The property is read again on each call because escolher below may change it; operation and
    // quantity are read once, as nothing between the two calls edits them.
    auto falhaAtual = [&] {
        return validarMovimentoManual(operacao, quantidade, registro().valor(QStringLiteral("imovelid")).toString());
    };
    FalhaMovimentoManual falha = falhaAtual();
    if (falha == FalhaMovimentoManual::SemImovel) {
        mensagens().avisar(mensagemFalhaMovimentoManual(falha));
        edImovel->escolher();
        // With a property now chosen, the second check can bring up a different failure, which
        // goes on to the tests below. If the property is still absent the user has already been
        // told, so this leaves without a second message.
        if ((falha = falhaAtual()) == FalhaMovimentoManual::SemImovel) return false;
    }
    // Nothing typed is no quantity, not even a count of zero.
    if (falha == FalhaMovimentoManual::Nenhuma && edQuantidade->text().trimmed().isEmpty()) {
        mensagens().avisar(QStringLiteral("Informe a quantidade."));
        edQuantidade->setFocus();
        return false;
    }
    if (falha != FalhaMovimentoManual::Nenhuma) {
        mensagens().avisar(mensagemFalhaMovimentoManual(falha));
        if (falha == FalhaMovimentoManual::QuantidadeInvalida) edQuantidade->setFocus();
        return false;
    }
    // A text of the employee's own is kept; only a blank one is replaced, built from the
    // operation, quantity, unit and value.
    if (edDescricao->text().trimmed().isEmpty())
        edDescricao->setText(descricaoMovimentoManual(operacao, quantidade, m_unidade,
                                                      registro().valor(QStringLiteral("valor")).toDouble()));
    return true;
}
