/*
 * Records one manual stock movement for an item price: an entry, an exit or a count. The caller
 * sets id and precoid first; valoresNovo builds the starting values from precoid, aoCarregar shows
 * them, and validar turns the texts back into record values. Only the description is bound, so
 * this window puts operation, quantity and value into the record in validar alone. Meanwhile a
 * scale may fill in the quantity through receberLeitura.
 */
#include "registers/windows/uEstoquesFormulario.h"

#include "core/erros.h"
#include "core/text/funcaoExibicaoCampos.h"
#include "core/text/funcaoMoeda.h"
#include "core/records/funcaoObterNomeID.h"
#include "core/access/funcaoPermissoes.h"
#include "core/mensagens.h"
#include "core/data/uBanco.h"
#include "registers/funcaoEstoqueMovimentoManual.h"
#include "registers/funcaoMovimentarEstoque.h"
#include "registers/leitorBalanca.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace {
// Indexed by button id, so the order must match the addButton calls: 0 entry, 1 exit, 2 count.
// validar reads it from id to operation, and aoCarregar searches it the other way round.
constexpr int kOperacaoDoBotao[] = {kOperacaoEntrada, kOperacaoSaida, kOperacaoContagem};

// Turns the conversion exception into an empty result, so validar can test both fields and choose
// which one gets the focus.
std::optional<double> numero(const QString& texto)
{
    try {
        return moedaParaFloat(texto);
    } catch (const ErroConversao&) {
        return std::nullopt;
    }
}
}

TformEstoquesFormulario::TformEstoquesFormulario(QWidget* pai)
    : TformFormularioBase(QStringLiteral("TformEstoquesFormulario"), QStringLiteral("estoques"), pai)
    , m_balanca(new LeitorBalanca(this))
{
    setWindowTitle(QStringLiteral(".:: Alteração de Estoque ::."));
    auto* caixaOperacao = new QGroupBox(QStringLiteral("Operação"));
    grupoOperacao = new QButtonGroup(this);
    rbEntrada = new QRadioButton(QStringLiteral("ENTRADA [F1]"));
    rbSaida = new QRadioButton(QStringLiteral("SAÍDA [F2]"));
    rbContagem = new QRadioButton(QStringLiteral("CONTAGEM [F3]"));
    // A button group cannot hold the id -1 (it means "assign one"): the buttons carry their
    // positions and the operation is read and shown through operacaoDoBotao.
    grupoOperacao->addButton(rbEntrada, 0);
    grupoOperacao->addButton(rbSaida, 1);
    grupoOperacao->addButton(rbContagem, 2);
    auto* linhaOperacao = new QHBoxLayout(caixaOperacao);
    for (QRadioButton* b : {rbEntrada, rbSaida, rbContagem}) linhaOperacao->addWidget(b);

    // The fields are created without a parent; the layout installed on this window makes them its
    // children, and the window then owns them.
    edDataHora = new QLineEdit;
    edDataHora->setReadOnly(true);
    edDataHora->setFocusPolicy(Qt::NoFocus);
    edDataHora->setStyleSheet(QStringLiteral("background: rgb(220,220,220);"));
    lblQuantidade = new QLabel(QStringLiteral("Quantidade"));
    edQuantidade = new QLineEdit;
    edQuantidade->setMaxLength(7);
    edQuantidade->setAlignment(Qt::AlignCenter);
    edValor = new QLineEdit;
    edValor->setAlignment(Qt::AlignCenter);
    edDescricao = new QLineEdit;
    edDescricao->setMaxLength(2500);
    edImovel = new QLineEdit;
    edImovel->setReadOnly(true);

    auto* campos = new QFormLayout;
    campos->addRow(QStringLiteral("Data e Hora"), edDataHora);
    campos->addRow(lblQuantidade, edQuantidade);
    campos->addRow(QStringLiteral("Valor"), edValor);
    campos->addRow(QStringLiteral("Descrição"), edDescricao);
    campos->addRow(QStringLiteral("Localização do Item (Imóvel)"), edImovel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(caixaOperacao);
    layout->addLayout(campos);
    for (const char* ajuda : {"Entrada: adiciona (soma) a quantidade informada com a quantidade atual.",
                              "Saída: remove (diminui) a quantidade informada da quantidade atual.",
                              "Contagem: ignora a quantidade atual define a quantidade atual igual digitado. "})
        layout->addWidget(new QLabel(QString::fromUtf8(ajuda)));
    layout->addWidget(barraBotoes());
    btnSalvar->setText(QStringLiteral("Confirmar [F4]"));

    vincular(edDescricao, QStringLiteral("descricao"));
    atalho(QKeySequence(Qt::Key_F1), [this] { rbEntrada->setChecked(true); });
    atalho(QKeySequence(Qt::Key_F2), [this] { rbSaida->setChecked(true); });
    atalho(QKeySequence(Qt::Key_F3), [this] { rbContagem->setChecked(true); });
    // Connected once here, while the scale itself is activated in aoMostrar, after the permission
    // check.
    connect(m_balanca, &LeitorBalanca::leitura, this, &TformEstoquesFormulario::receberLeitura);
}

TformEstoquesFormulario::~TformEstoquesFormulario() = default;

// Uses precoid at the moment of the call, so the caller must have filled it in before opening the
// window.
QVariantMap TformEstoquesFormulario::valoresNovo() const { return valoresNovoMovimentoManual(precoid); }

bool TformEstoquesFormulario::aoMostrar()
{
    // Comes first so that a user without the right never gets the scale activated.
    if (!exigirPermissao(Permissao::AlterarEstoque, true, this)) return false;
    if (id.isEmpty()) mensagens().erro(QStringLiteral("Erro: ID NÃO INFORMADA"));
    // A scale that is not configured or does not answer leaves the quantity to be typed.
    m_balanca->ativar(lerConfiguracaoBalanca(QStringLiteral("PDVBalanca1")));
    return true;
}

void TformEstoquesFormulario::aoCarregar()
{
    const RegistroBuffer& r = registro();
    const QVariant op = r.valor(QStringLiteral("operacao"));
    // A null operation would read as 0 through toInt, so it is tested apart and marks no button.
    for (int i = 0; i < 3; ++i)
        if (!op.isNull() && op.toInt() == kOperacaoDoBotao[i]) grupoOperacao->button(i)->setChecked(true);
    edDataHora->setText(textoPadraoCampo(r.valor(QStringLiteral("datahora"))));
    const QVariant q = r.valor(QStringLiteral("quantidade"));
    // A null quantity is shown as an empty field, so it cannot be mistaken for a real zero.
    edQuantidade->setText(q.isNull() ? QString() : textoQuantidadeEstoque(q.toDouble()));
    edValor->setText(textoCampoMoeda(r.valor(QStringLiteral("valor"))));
    edImovel->setText(obterNomeID(QStringLiteral("imoveis"), QStringLiteral("nome"),
                                  r.valor(QStringLiteral("imovelid")).toString(), QStringLiteral("* NÃO INFORMADO *")));
    // The record knows only the price, so the unit is reached from the price through its item. A
    // failed query or a missing row gives an empty unit; validar uses the unit only for the
    // generated description.
    QSqlQuery u(formBanco().Banco());
    u.prepare(QStringLiteral("SELECT i.\"unidade\" FROM \"itensprecos\" p JOIN \"itens\" i ON i.\"id\" = p.\"itemid\" "
                             "WHERE p.\"id\" = ?"));
    u.addBindValue(r.valor(QStringLiteral("precoid")));
    m_unidade = u.exec() && u.next() ? u.value(0).toString() : QString();
    edQuantidade->setFocus();
}

// Handles readings as they arrive from the scale. A reading is dropped when no scale is configured
// or the record is closed, and only a weight accepted by pesoSubstituiQuantidade replaces the
// quantity on screen. It reaches the record later, through validar.
void TformEstoquesFormulario::receberLeitura(const LeituraBalanca& l)
{
    if (!m_balanca->configurada() || registro().estado() == RegistroBuffer::Estado::Fechado) return;
    if (l.tipo != LeituraBalanca::Tipo::Peso || !pesoSubstituiQuantidade(l.peso)) return;
    edQuantidade->setText(textoQuantidadeEstoque(l.peso));
    lblQuantidade->setText(QStringLiteral("Qtd: [F7: atualiza]"));
    // font() gives a read-only reference, so the size is changed on a copy that must be set back
    // on the label.
    QFont f = lblQuantidade->font();
    f.setPointSize(10);
    lblQuantidade->setFont(f);
}

// Checks everything before writing anything: a refused save leaves operation, quantity and value
// in the record untouched.
bool TformEstoquesFormulario::validar()
{
    // With no button marked, checkedId is -1 and would index before the start of the table, so
    // that case is settled first.
    const int operacao = grupoOperacao->checkedButton() ? kOperacaoDoBotao[grupoOperacao->checkedId()] : kSemOperacao;
    const auto quantidade = numero(edQuantidade->text());
    const auto valor = numero(edValor->text());
    // Both texts are converted before the message, which covers either failure. If quantity is
    // "abc" and value is "x", the focus goes to the quantity; it goes to the value only when the
    // quantity converted.
    if (!quantidade || !valor) {
        mensagens().avisar(QStringLiteral("Informe a quantidade e o valor com números."));
        (quantidade ? edValor : edQuantidade)->setFocus();
        return false;
    }
    const QString imovel = registro().valor(QStringLiteral("imovelid")).toString();
    const FalhaMovimentoManual falha = validarMovimentoManual(operacao, *quantidade, imovel);
    if (falha != FalhaMovimentoManual::Nenhuma) {
        mensagens().avisar(mensagemFalhaMovimentoManual(falha));
        // Only an invalid quantity has a field to return to; other failures leave the focus where
        // it is.
        if (falha == FalhaMovimentoManual::QuantidadeInvalida) edQuantidade->setFocus();
        return false;
    }
    registro().definir(QStringLiteral("operacao"), operacao);
    registro().definir(QStringLiteral("quantidade"), arredondarQuantidade(*quantidade));
    registro().definir(QStringLiteral("valor"), arredondarDinheiro(*valor));
    // A typed description is kept. A blank one, including one made only of spaces, is replaced by
    // a text built from operation, quantity, unit and value.
    if (edDescricao->text().trimmed().isEmpty())
        edDescricao->setText(descricaoMovimentoManual(operacao, *quantidade, m_unidade, *valor));
    return true;
}
