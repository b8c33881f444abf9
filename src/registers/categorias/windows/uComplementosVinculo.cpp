/*
 * Edits one link between a complement's price and a category, with the link's own price, name and
 * quantity. For a new link precoid and categoriaid come from the opener; for an existing one
 * aoCarregar takes them from the record. The read-only boxes are not columns of the link:
 * carregarDetalhes looks them up by precoid, so it runs once that is known and again after a swap.
 * The free option has no column either and is held as a negative preconovo.
 */
#include "registers/categorias/windows/uComplementosVinculo.h"

#include "core/text/formato/funcaoMoeda.h"
#include "core/mensagens.h"
#include "core/data/conexao/uBanco.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/windows/base/campos/camposFormulario.h"
#include "registers/categorias/funcaoComplementos.h"
#include "registers/direitosCadastros.h"
#include "registers/categorias/windows/uComplementosPesquisa.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TformComplementosVinculo::TformComplementosVinculo(QWidget* pai)
    : TformFormularioBase(QStringLiteral("formComplementosVinculo"), QStringLiteral("complementos"), pai)
{
    setWindowTitle(QStringLiteral(".:: Complemento - Vínculo ::."));
    auto* pagina = new QWidget(this);
    auto* l = new QVBoxLayout(pagina);
    auto* fixos = new QFormLayout;
    // Display boxes only: they cannot be typed in, and without a focus policy the Tab key skips
    // them.
    const auto somenteLeitura = [pagina](const char* nome) {
        auto* e = new QLineEdit(pagina);
        e->setObjectName(QString::fromLatin1(nome));
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        return e;
    };
    edCategoria = somenteLeitura("edCategoria");
    edNomeOriginal = somenteLeitura("edNomeOriginal");
    edValorOriginal = somenteLeitura("edValorOriginal");
    auto* trocar = new QPushButton(QStringLiteral("..."), pagina);
    trocar->setObjectName(QStringLiteral("btnTrocar"));
    connect(trocar, &QPushButton::clicked, this, &TformComplementosVinculo::trocarComplemento);
    auto* linhaNome = new QHBoxLayout;
    linhaNome->addWidget(edNomeOriginal, 1);
    linhaNome->addWidget(trocar);
    fixos->addRow(QStringLiteral("Categoria do Item"), edCategoria);
    fixos->addRow(QStringLiteral("Nome original do item"), linhaNome);
    fixos->addRow(QStringLiteral("Valor Original"), edValorOriginal);
    l->addLayout(fixos);
    montarCampos(pagina, {
        {.rotulo = "Novo Valor", .coluna = "preconovo", .formato = FormatoEdicao::Moeda, .nome = "edPrecoNovo"},
        {.rotulo = "Novo nome vísivel no Grupo", .coluna = "nomenovo", .nome = "edNomeNovo"},
        {.rotulo = "Quantidade", .coluna = "quantidade", .formato = FormatoEdicao::Quantidade, .nome = "edQuantidade"},
    });
    ckGratuito = new QCheckBox(QStringLiteral("Gratuito?"), pagina);
    ckGratuito->setObjectName(QStringLiteral("ckGratuito"));
    // clicked is not emitted by setChecked, so aoCarregar has to call aplicarGratuito itself after
    // ticking the box.
    connect(ckGratuito, &QCheckBox::clicked, this, &TformComplementosVinculo::aplicarGratuito);
    l->addWidget(ckGratuito);
    l->addStretch(1);
    // These controls are created by montarCampos, so they can be looked up only after that call.
    edPrecoNovo = controle<QLineEdit>("preconovo");
    edNomeNovo = controle<QLineEdit>("nomenovo");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pagina, 1);
    layout->addWidget(barraBotoes());
}

// Reads the two members, so the opener must set them before the window loads a new link. The
// quantity starts at 1.
QVariantMap TformComplementosVinculo::valoresNovo() const
{
    return {{"categoriaid", categoriaid}, {"precoid", precoid}, {"quantidade", 1}, {"status", 1}};
}

bool TformComplementosVinculo::aoMostrar()
{
    // The base refuses an empty id itself.
    return true;
}

void TformComplementosVinculo::aoCarregar()
{
    // Missing ids are only reported here and the window stays open; validar is what refuses the
    // save.
    if (registro().estado() == RegistroBuffer::Estado::Inserindo) {
        if (precoid.isEmpty()) mensagens().erro(QStringLiteral("Erro: Preço ID não informado."));
        if (categoriaid.isEmpty()) mensagens().erro(QStringLiteral("Erro: Categoria ID não informado."));
    } else {
        precoid = registro().valor("precoid").toString();
        categoriaid = registro().valor("categoriaid").toString();
        // Opening a link makes it active again.
        registro().definir("status", 1);
        // Any negative price is taken as free. A link stored with -1 opens with the box ticked and
        // the price field hidden, and aplicarGratuito writes kPrecoNovoGratuito back to the
        // record.
        if (registro().valor("preconovo").toDouble() < 0) {
            ckGratuito->setChecked(true);
            aplicarGratuito(true);
        }
    }
    // Runs after both branches, because only now is precoid settled for new and existing links.
    carregarDetalhes();
    edNomeNovo->setFocus();
}

bool TformComplementosVinculo::validar()
{
    // A link needs both ends.
    if (registro().valor("precoid").toString().isEmpty()) {
        mensagens().avisar(QStringLiteral("Erro: Preço ID não informado."));
        return false;
    }
    if (registro().valor("categoriaid").toString().isEmpty()) {
        mensagens().avisar(QStringLiteral("Erro: Categoria ID não informado."));
        return false;
    }
    return true;
}

void TformComplementosVinculo::aplicarGratuito(bool marcado)
{
    registro().definir("preconovo", marcado ? kPrecoNovoGratuito : 0.0);
    exibirRegistro();
    edPrecoNovo->setVisible(!marcado);
    if (!marcado) edPrecoNovo->setFocus();
}

// On failure the boxes keep their earlier text and the window stays open. The item's name becomes
// the placeholder of the new name, so it shows through while that field is empty and is not
// stored.
void TformComplementosVinculo::carregarDetalhes()
{
    QString erro;
    const std::optional<DetalhesComplemento> d = detalhesComplemento(formBanco().Banco(), precoid, &erro);
    if (!d) {
        mensagens().erro(comDetalheTecnico(QStringLiteral("Erro ao carregar o complemento."), erro));
        return;
    }
    edCategoria->setText(d->categoriaNome);
    edNomeOriginal->setText(d->itemNome);
    edValorOriginal->setText(floatParaMoeda(d->venda));
    edNomeNovo->setPlaceholderText(d->itemNome);
}

void TformComplementosVinculo::trocarComplemento()
{
    const QString escolhido = escolherNaPesquisa<TformComplementosPesquisa>(this);
    if (escolhido.isEmpty()) return;
    // Checked before the record is touched, so a refused pick leaves the link as it was.
    // Cancelling the picker ends earlier with the same effect.
    if (complementoJaVinculado(formBanco().Banco(), categoriaid, escolhido)) {
        mensagens().avisar(QStringLiteral("O produto escolhido já está vinculado ao grupo."));
        return;
    }
    registro().definir("precoid", escolhido);
    // The visible name belonged to the earlier complement, so it is nulled and the placeholder can
    // show the new item's name. The link's price and quantity are kept.
    registro().definir("nomenovo", QVariant());
    // carregarDetalhes reads the member and not the record, so both must carry the new price
    // before it is called.
    precoid = escolhido;
    exibirRegistro();
    carregarDetalhes();
}

QString TformComplementosVinculo::recusaDaGravacao(bool) { return DireitosCadastros().recusaVinculoComplemento(); }
