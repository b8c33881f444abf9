/*
 * Builds the commission settings dialog and carries out its two actions. The constructor creates
 * two groups of percentage box and button and connects each button to its save method;
 * aoPrimeiraExibicao then fills in the company's data and checks the user's right. Both save
 * methods stop at a value that cannot be read, write for the company in the session at that
 * moment, and answer true once the write has succeeded and the user has been told.
 */
#include "finance/lancamentos/windows/uComissao.h"

#include "core/access/funcaoPermissoes.h"
#include "core/mensagens.h"
#include "core/session/uVariaveisGlobais.h"
#include "finance/lancamentos/funcaoComissao.h"
#include "core/windows/base/controlesJanela.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// A percentage to three places, typed whole and read by the kit's reader before it is stored.
CampoQuantidade* caixaPercentual(QWidget* pai, const char* nome, const QString& rotulo)
{
    auto* e = new CampoQuantidade(pai);
    e->setObjectName(QString::fromLatin1(nome));
    e->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    e->definirRotulo(rotulo);
    return e;
}

// One way of paying commission: its percentage and the button that applies it, in a titled group.
struct GrupoComissao
{
    // The struct owns nothing: the group is a child of the widget passed in and the other two are
    // children of the group, so Qt deletes them with the dialog.
    QGroupBox* grupo;
    CampoQuantidade* percentual;
    QPushButton* botao;
};
GrupoComissao grupoComissao(QWidget* pai, const QString& titulo, const char* nomeCaixa, const QString& rotulo,
                            const QString& nomeBotao, const QString& legenda)
{
    GrupoComissao g;
    g.grupo = new QGroupBox(titulo, pai);
    // Giving the group to the layout's constructor installs the layout on it, so the box and
    // button added below are placed inside the titled frame.
    auto* l = new QHBoxLayout(g.grupo);
    g.percentual = caixaPercentual(g.grupo, nomeCaixa, rotulo);
    g.botao = botaoJanela(g.grupo, nomeBotao, legenda);
    l->addWidget(g.percentual);
    l->addWidget(g.botao);
    return g;
}
}

TformComissao::TformComissao(QWidget* pai)
    : TformDialogoBase(QStringLiteral("formComissao"), pai)
{
    setWindowTitle(QStringLiteral(".:: Configuração da Comissão dos Funcionários no Sistema ::."));
    resize(620, 480);
    auto* l = new QVBoxLayout(this);
    edEmpresa = new QLineEdit(this);
    edEmpresa->setObjectName(QStringLiteral("edEmpresa"));
    // The company is shown for information; the save methods take its id from the session, not
    // from this field.
    edEmpresa->setReadOnly(true);
    auto* fe = new QFormLayout;
    fe->addRow(QStringLiteral("Empresa"), edEmpresa);
    l->addLayout(fe);
    const char* textos[] = {
        "Existem 2 formas de controlar a comissão dos seus funcionários.",
        "O controle de comissão pelos lançamentos financeiros, funciona da seguinte forma: o valor da comissão é "
        "calculado a cada lançamento financeiro feito no pelo funcionário. ",
        "Por exemplo, se configurar 10% de comissão, cada lançamento feito na venda, é calculado automaticamente 10% "
        "sobre o valor total. ",
        "O controle de comissão por item, controla a comissão do funcionário por item vendido, não por lançamentos, "
        "cada item pode ser configurado um valor individual, ou você pode aplicar a todos os itens já cadastrados. ",
        "Por exemplo, o produto A e o produto B podem ter comissões diferentes, neste caso o local onde você deverá "
        "procurar os relatórios não será no extrato financeiro.",
        "Você pode deixar as duas opções ativas, porém se as comissões dos produtos forem variáveis, os dados ao final "
        "do mês serão divergentes.  Ao mudar essas configurações agora, isso não afetará lançamentos anteriores."};
    // The paragraphs are plain char literals with accented letters, hence fromUtf8. Word wrap lets
    // the long ones break at the window's width instead of forcing it wider.
    for (const char* t : textos) {
        auto* r = new QLabel(QString::fromUtf8(t), this);
        r->setWordWrap(true);
        l->addWidget(r);
    }
    const GrupoComissao lancamentos =
        grupoComissao(this, QStringLiteral("Comissão por Lançamentos: "), "edComissaoLancamentos",
                      QStringLiteral("Comissão por Lançamentos"), QStringLiteral("btnSalvar"), QStringLiteral("Salvar [F4]"));
    // The public members point to the widgets inside the groups, as the local GrupoComissao values
    // end with the constructor.
    edComissaoLancamentos = lancamentos.percentual;
    btnSalvar = lancamentos.botao;
    const GrupoComissao itens =
        grupoComissao(this, QStringLiteral("Comissão por Itens"), "edComissaoItens", QStringLiteral("Comissão por Itens"),
                      QStringLiteral("btnAplicarItens"), QStringLiteral("Aplicar a Todos Os Itens"));
    edComissaoItens = itens.percentual;
    btnAplicarItens = itens.botao;
    auto* btnFechar = botaoJanela(this, QString(), QStringLiteral("Fechar Janela [ESC]"));
    l->addWidget(lancamentos.grupo);
    l->addWidget(itens.grupo);
    // The stretch takes the spare height, keeping the close button at the bottom edge when the
    // window grows.
    l->addStretch();
    l->addWidget(btnFechar, 0, Qt::AlignRight);
    connect(btnSalvar, &QPushButton::clicked, this, [this] { salvarLancamentos(); });
    connect(btnAplicarItens, &QPushButton::clicked, this, [this] { aplicarItens(); });
    // Closing writes nothing: the button and Escape both go to reject(), and a percentage typed
    // but not saved is dropped.
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);
    atalho(Qt::Key_Escape, [this] { reject(); });
}

// The fields are filled before the right is checked, and the answer of that check is what the base
// class receives. Just the percentage on entries is loaded; the box for items starts without a
// stored value, since it sets many items at once and has no single figure to show.
bool TformComissao::aoPrimeiraExibicao()
{
    const QString empresa = lerSessao(&TSessaoGlobal::empresaId);
    edEmpresa->setText(lerSessao(&TSessaoGlobal::empresaNome));
    edComissaoLancamentos->setText(comissaoLancamentosGravada(empresa));
    return exigirPermissao(Permissao::ConfigurarComissao, true, nullptr);
}

// lerValor only decides whether to go on: the text of the box, not the number read, is passed to
// gravarComissaoLancamentos. A refusal there comes back as a message in erro, and the focus
// returns to the box so the user can correct it.
bool TformComissao::salvarLancamentos()
{
    if (!edComissaoLancamentos->lerValor()) return false;
    QString erro;
    if (!gravarComissaoLancamentos(edComissaoLancamentos->text(), lerSessao(&TSessaoGlobal::empresaId), &erro)) {
        mensagens().avisar(erro);
        edComissaoLancamentos->setFocus();
        return false;
    }
    mensagens().informar(QStringLiteral("#Configurações Salvas com Sucesso!"));
    return true;
}

// The box is read twice: lerValor stops a value it cannot read, then lerPercentual yields the
// number to apply, with a message that explains that "0" clears the commission of all items. The
// write follows at once, with no question to the user in between.
bool TformComissao::aplicarItens()
{
    if (!edComissaoItens->lerValor()) return false;
    QString erro;
    const std::optional<double> p = lerPercentual(
        edComissaoItens->text(),
        QStringLiteral("Você deve informar um valor, caso queira zerar a comissão de todos os itens, pode colocar \"0\"."),
        &erro);
    if (!p) {
        mensagens().avisar(erro);
        edComissaoItens->setFocus();
        return false;
    }
    // A failure here comes from the write, not from what was typed, so it is shown as an error
    // with the technical detail and the focus is not moved.
    if (!aplicarComissaoItens(*p, lerSessao(&TSessaoGlobal::empresaId), &erro)) {
        mensagens().erro(comDetalheTecnico(QStringLiteral("Não foi possível atualizar a comissão dos itens."), erro));
        return false;
    }
    // The message formats the number that was applied, not the typed text, so the user sees the
    // percentage as it was understood.
    mensagens().informar(QStringLiteral("Comissão atualizada para todos os produtos da empresa: \n") +
                         lerSessao(&TSessaoGlobal::empresaNome) + QStringLiteral("\nNova Comissão: ") +
                         textoPercentualGravado(*p) + QStringLiteral("%"));
    return true;
}
