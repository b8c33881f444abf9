/*
 * Edits one ingredient line: a variant chosen in a drop-down and a quantity. The first show queues
 * preparar, which starts either from the insumoid already set or from a pick in the search window;
 * both ways end in mostrarItem, which fills the drop-down and selects insumoid in it. confirmar
 * reads the two fields back into insumoid and quantidade and accepts. The caller therefore sets
 * those values before showing the dialog and reads them once it is accepted.
 */
#include "registers/itens/windows/uItensFormularioInsumo.h"

#include "core/data/conexao/uBanco.h"
#include "core/mensagens.h"
#include "core/text/formato/formatoEdicao.h"
#include "core/windows/base/campos/camposFormulario.h"
#include "core/windows/base/campos/camposPadrao.h"
#include "registers/itens/funcaoItens.h"
#include "registers/categorias/windows/uComplementosPesquisa.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <QVBoxLayout>

TformItensFormularioInsumo::TformItensFormularioInsumo(QWidget* pai)
    : TformDialogoBase(QStringLiteral("formItensFormularioInsumo"), pai)
{
    setWindowTitle(QStringLiteral(".:: Adicionar Insumo ::."));
    auto* l = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    edQuantidade = new CampoQuantidade(this);
    edQuantidade->setObjectName(QStringLiteral("edQuantidade"));
    edQuantidade->definirRotulo(QStringLiteral("Quantidade"));
    edDescricao = new QLineEdit(this);
    edDescricao->setObjectName(QStringLiteral("edDescricao"));
    edDescricao->setReadOnly(true);
    // Display only: without focus, Tab passes from the quantity straight to the variants.
    edDescricao->setFocusPolicy(Qt::NoFocus);
    cbPrecos = new QComboBox(this);
    cbPrecos->setObjectName(QStringLiteral("cbPrecos"));
    f->addRow(QStringLiteral("Quantidade"), edQuantidade);
    f->addRow(QStringLiteral("Descrição"), edDescricao);
    f->addRow(QStringLiteral("Preços / Variações"), cbPrecos);
    l->addLayout(f);
    btnConfirmar = new QPushButton(QStringLiteral("Confirmar [F4]"), this);
    btnConfirmar->setObjectName(QStringLiteral("btnConfirmar"));
    auto* cancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    cancelar->setObjectName(QStringLiteral("btnCancelar"));
    connect(btnConfirmar, &QPushButton::clicked, this, &TformItensFormularioInsumo::confirmar);
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
    auto* b = new QHBoxLayout;
    b->addStretch(1);
    b->addWidget(btnConfirmar);
    b->addWidget(cancelar);
    l->addLayout(b);
    // Enter in the quantity confirms.
    manterEventosProprios(edQuantidade, EventoCampo::Enter);
    // Focus leaves the quantity first, so whatever the field does on losing focus is done before
    // confirmar reads it.
    connect(edQuantidade, &QLineEdit::returnPressed, this, [this] {
        btnConfirmar->setFocus();
        confirmar();
    });
    atalho(QKeySequence(Qt::Key_F4), [this] { confirmar(); });
}

void TformItensFormularioInsumo::showEvent(QShowEvent* e)
{
    TformDialogoBase::showEvent(e);
    // Spontaneous shows come from the window system, such as a restore after minimizing.
    // m_preparado covers later shows by the program, where a second preparar would overwrite the
    // typed quantity.
    if (e->spontaneous() || m_preparado) return;
    m_preparado = true;
    // The picker of a new ingredient opens once this dialog is up.
    QTimer::singleShot(0, this, &TformItensFormularioInsumo::preparar);
}

bool TformItensFormularioInsumo::mostrarItem(const QString& itemId, const QString& nome)
{
    const ConsultaSQL c = consultaVariacoesDoItem(itemId);
    QSqlQuery q(formBanco().Banco());
    q.prepare(c.texto);
    for (const QVariant& v : c.valores) q.addBindValue(v);
    // Emptied before the query runs, so a failed read leaves no variants of an earlier item to
    // confirm.
    cbPrecos->clear();
    if (!q.exec()) {
        mensagens().erro(comDetalheTecnico(QStringLiteral("Erro ao carregar as variações do insumo."), q.lastError().text()));
        return false;
    }
    while (q.next()) cbPrecos->addItem(q.value(1).toString().trimmed(), q.value(0));
    // insumoid must be set by now. addItem selects the first entry by itself; findData gives -1
    // for a variant that is not listed, which clears the selection, so confirmar gets an empty id
    // instead of a variant nobody chose.
    cbPrecos->setCurrentIndex(cbPrecos->findData(insumoid));
    edDescricao->setText(nome);
    return true;
}

void TformItensFormularioInsumo::preparar()
{
    // A quantity of 0, the default of a new ingredient, shows as a blank field.
    edQuantidade->setText(quantidade > 0 ? textoDoValor(FormatoEdicao::Quantidade, Mascara::Nenhuma, quantidade) : QString());
    if (!insumoid.isEmpty()) {
        QString erro;
        const std::optional<ItemDoPreco> item = itemDoPreco(formBanco().Banco(), insumoid, &erro);
        if (!erro.isEmpty()) mensagens().erro(comDetalheTecnico(QStringLiteral("Erro ao carregar o insumo."), erro));
        mostrarItem(item ? item->id : QString(), item ? item->nome : QString());
        edQuantidade->setFocus();
        edQuantidade->selectAll();
        return;
    }
    TformComplementosPesquisa picker(this);
    const QString escolhido = escolherNaPesquisa<TformComplementosPesquisa>(picker, [](TformComplementosPesquisa& p) {
        p.CheckComplementos->setChecked(false);
        p.CheckInsumos->setChecked(true);
    });
    if (escolhido.isEmpty()) {
        reject();
        return;
    }
    // Set before mostrarItem, which selects this id in the list; the user may still switch to
    // another variant of the same item there.
    insumoid = escolhido;
    QString erro;
    const std::optional<ItemDoPreco> item = itemDoPreco(formBanco().Banco(), insumoid, &erro);
    mostrarItem(picker.itemItemID, item ? item->nome : QString());
    edQuantidade->setFocus();
}

bool TformItensFormularioInsumo::confirmar()
{
    const QString escolhido = cbPrecos->currentIndex() >= 0 ? cbPrecos->currentData().toString() : QString();
    const std::optional<double> lido = edQuantidade->lerValor();
    // Without a readable quantity the dialog stays open, and insumoid and quantidade keep their
    // values.
    if (!lido) return false;
    const double valor = *lido;
    const QString falha = CadastroItem::validarInsumo(escolhido, valor);
    if (!falha.isEmpty()) {
        mensagens().avisar(falha);
        if (escolhido.isEmpty())
            cbPrecos->setFocus();
        else
            edQuantidade->setFocus();
        return false;
    }
    insumoid = escolhido;
    quantidade = valor;
    accept();
    return true;
}
