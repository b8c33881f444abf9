/*
 * Edits which payment buttons a window shows, with one tab of check boxes per group. The
 * constructor builds the boxes from a fixed table and indexes them by key in m_caixas, which
 * loading, rules and saving all walk. Each show loads the stored values and applies the rules,
 * each click applies the rules again, and aplicar writes the whole set. The target window's name
 * and document kind must be set before the dialog is shown.
 */
#include "finance/pagamentos/windows/uConfigBotoesPagamentos.h"

#include "core/mensagens.h"
#include "finance/pagamentos/funcaoBotoesPagamentos.h"
#include "core/windows/base/controlesJanela.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// The key serves as the box's object name, its index in m_caixas and the name its value is stored
// under. Changing one would lose the setting saved under the old key.
struct Caixa
{
    const char* chave;
    const char* legenda;
};
struct Pagina
{
    const char* titulo;
    QList<Caixa> caixas;
};
// Built on the first call and kept for the whole run, so the returned reference stays valid. The
// order here is the order of the tabs and boxes. Keys must be unique across all pages, since they
// share one map and a repeated key would replace the earlier box.
const QList<Pagina>& paginasEditor()
{
    static const QList<Pagina> p = {
        {"Básico",
         {{"dinheiro", "Dinheiro [F1]"},
          {"pix", "Pix [F2]"},
          {"credito", "Cartão Crédito [F3]"},
          {"debito", "Cartão de Débito [F4]"},
          {"prazo", "Prazo [F8]"},
          {"parcelas", "Parcelas [F11]"},
          {"outros", "Outros"},
          {"troco", "Troco"},
          {"valerefeicao", "Vale Refeicao [F5]"},
          {"saldo", "Saldo"}}},
        {"TEF PayGO",
         {{"tefvalerefeicao", "TEF Vale Refeição [F5]"},
          {"tefdebito", "TEF Cartão de Débito [F4]"},
          {"tefcredito", "TEF Cartão de Crédito [F3]"},
          {"tefpix", "TEF Pix [F2]"},
          {"tef", "Botão TEF [F8]"}}},
        {"Stone",
         {{"stoneValeRefeicao", "Stone Vale Refeição [F5]"},
          {"stoneDebito", "Stone Cartão de Débito [F4]"},
          {"stoneCredito", "Stone Cartão de Crédito [F3]"},
          {"stonePix", "Stone Pix [F2]"},
          {"stonePos", "Botão Stone [F8]"}}},
        {"MercadoPago",
         {{"mercadoPos", "Botão MercadoPago [F8]"},
          {"mercadoCredito", "Mercado Pago Cartão de Crédito [F3]"},
          {"mercadoDebito", "Mercado Pago Cartão de Débito [F4]"},
          {"mercadoPix", "Mercado Pago Pix [F2]"}}},
    };
    return p;
}
}

TformConfigBotoesPagamentos::TformConfigBotoesPagamentos(QWidget* pai)
    : TformDialogoBase(QStringLiteral("formConfigBotoesPagamentos"), pai)
{
    setWindowTitle(QStringLiteral(".:: Personalizar Botões de Pagamento ::."));
    paginas = new QTabWidget(this);
    for (const Pagina& p : paginasEditor()) {
        auto* w = new QWidget(paginas);
        auto* l = new QVBoxLayout(w);
        for (const Caixa& c : p.caixas) {
            auto* cb = new QCheckBox(QString::fromUtf8(c.legenda), w);
            cb->setObjectName(QString::fromLatin1(c.chave));
            // Uses clicked, not toggled: setChecked does not emit clicked, so the rules can change
            // boxes without calling themselves again.
            connect(cb, &QCheckBox::clicked, this, [this] { aplicarRegras(); });
            m_caixas.insert(QString::fromLatin1(c.chave), cb);
            l->addWidget(cb);
        }
        l->addStretch(1);
        paginas->addTab(w, QString::fromUtf8(p.titulo));
    }
    btnAplicar = new QPushButton(QStringLiteral("Aplicar Configurações [F4]"), this);
    btnAplicar->setObjectName(QStringLiteral("btnAplicar"));
    btnCancelar = new QPushButton(QStringLiteral("Cancelar [ESC]"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    connect(btnAplicar, &QPushButton::clicked, this, &TformConfigBotoesPagamentos::aplicar);
    connect(btnCancelar, &QPushButton::clicked, this, [this] { reject(); });
    atalho(Qt::Key_Escape, [this] { reject(); });
    auto* raiz = new QVBoxLayout(this);
    raiz->addWidget(paginas, 1);
    raiz->addLayout(linhaBotoesDireita({btnAplicar, btnCancelar}));
    paginas->setCurrentIndex(0);
}

void TformConfigBotoesPagamentos::showEvent(QShowEvent* e)
{
    TformDialogoBase::showEvent(e);
    if (formulario.isEmpty()) mensagens().erro(QStringLiteral("Erro: Formulário não informado..."));
    const QHash<QString, bool> valores = lerChavesBotoesPagamentos(formulario, tipo);
    // A key without a stored value leaves its box unchecked.
    for (auto it = m_caixas.cbegin(); it != m_caixas.cend(); ++it) it.value()->setChecked(valores.value(it.key()));
    aplicarRegras();
}

// Gathers the state of all boxes, passes it through the shared rules for this document kind, then
// writes the values back and disables the boxes the rules name. Boxes not named are enabled again,
// so a restriction lifts once its cause is gone.
void TformConfigBotoesPagamentos::aplicarRegras()
{
    QHash<QString, bool> valores;
    for (auto it = m_caixas.cbegin(); it != m_caixas.cend(); ++it) valores.insert(it.key(), it.value()->isChecked());
    const QSet<QString> desabilitadas = aplicarRegrasEditorBotoes(valores, tipo);
    for (auto it = m_caixas.cbegin(); it != m_caixas.cend(); ++it) {
        it.value()->setChecked(valores.value(it.key()));
        it.value()->setEnabled(!desabilitadas.contains(it.key()));
    }
}

void TformConfigBotoesPagamentos::aplicar()
{
    QHash<QString, bool> valores;
    // Disabled boxes are saved too, with whatever check mark the rules left on them.
    for (auto it = m_caixas.cbegin(); it != m_caixas.cend(); ++it) valores.insert(it.key(), it.value()->isChecked());
    // On a failed write the dialog stays open with the choices intact, so the operator can try
    // again.
    if (!gravarChavesBotoesPagamentos(formulario, tipo, valores)) {
        mensagens().erro(QStringLiteral("Não foi possível gravar as configurações em botoes.ini."));
        return;
    }
    mensagens().informar(QStringLiteral("Configurações Salvas com Sucesso!"));
    accept();
}

// The window's object name selects the settings to edit, so janela must not be null and must have
// its name set. The dialog's result is not passed on, and the window's buttons are not refreshed
// here: mostrarBotoesPagamentos has to run for a change to show.
void editarBotoesPagamento(QWidget* janela, int tipo)
{
    TformConfigBotoesPagamentos editor(janela);
    editor.formulario = janela->objectName();
    editor.tipo = tipo;
    editor.exec();
}
