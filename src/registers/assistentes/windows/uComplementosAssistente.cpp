/*
 * Builds the dialog that registers products with up to three groups of complements plus general
 * ones for the category, each list typed one entry per line. Showing it for the first time loads
 * the category, and until that has worked the option boxes write nothing. The category's own
 * limits go to the database as soon as they are edited, apart from the generation. The button and
 * F4 share one path: the controls are copied into an input, validated, confirmed and handed to
 * gerarComplementos, and the dialog closes just on success.
 */
#include "registers/assistentes/windows/uComplementosAssistente.h"

#include "core/data/conexao/uBanco.h"
#include "core/mensagens.h"
#include "core/session/uVariaveisGlobais.h"
#include "registers/assistentes/windows/camposAssistentes.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// An empty memo is answered apart, because split would give one empty line and the counters would
// show 1. Blank lines between entries are kept and counted.
QStringList linhasDe(const QPlainTextEdit* memo)
{
    const QString t = memo->toPlainText();
    return t.isEmpty() ? QStringList() : t.split(u'\n');
}

// Without wrapping, each line on the screen is one entry of the list.
QPlainTextEdit* memo(QWidget* pai, const QString& nome)
{
    auto* m = new QPlainTextEdit(pai);
    m->setObjectName(nome);
    m->setLineWrapMode(QPlainTextEdit::NoWrap);
    return m;
}

// setValue brings a number outside 0 to 99 to the nearer end, stored values included.
QSpinBox* opcoes(QWidget* pai, const QString& nome)
{
    auto* s = new QSpinBox(pai);
    s->setObjectName(nome);
    s->setRange(0, 99);
    return s;
}
}

// Builds the controls and their connections without reading the category; that waits for
// showEvent.
TformComplementosAssistente::TformComplementosAssistente(QWidget* pai)
    : TformDialogoBase(QStringLiteral("formComplementosAssistente"), pai)
{
    setWindowTitle(QStringLiteral(".:: Assistente de Cadastro Automático de Produtos com Complementos ::."));
    resize(1100, 640);
    edCatProd = new QLabel(QStringLiteral("CATEGORIA OU PRODUTO"), this);
    edCatProd->setObjectName(QStringLiteral("edCatProd"));

    auto* colunasLayout = new QHBoxLayout;
    auto* gProdutos = new QGroupBox(QStringLiteral("Lista de Produtos [NOME;PREÇO]"), this);
    auto* lp = new QVBoxLayout(gProdutos);
    ListaProdutos = memo(gProdutos, QStringLiteral("ListaProdutos"));
    lp->addWidget(ListaProdutos);
    colunasLayout->addWidget(gProdutos, 1);

    const QString dicaVarios = QStringLiteral("Essa configuração permitira que o usuário escolha várias opções da mesma, "
                                              "alterando a quantidade desejada.");
    // The index runs from 0 to 2 and the visible numbers from 1 to 3. btnSalvarClick uses the same
    // index to find the group that a refusal points to.
    for (int n = 0; n < 3; ++n) {
        auto* g = new QGroupBox(QStringLiteral("GRUPO %1").arg(n + 1), this);
        auto* f = new QFormLayout(g);
        ControlesGrupo& k = grupos[n];
        k.nome = new QLineEdit(g);
        k.nome->setObjectName(QStringLiteral("edGrupo%1").arg(n + 1));
        k.nome->setValidator(validadorMaiusculas(k.nome));
        k.nome->setToolTip(QStringLiteral("Nome do Grupo"));
        k.minimo = opcoes(g, QStringLiteral("edMinGrupo%1").arg(n + 1));
        k.maximo = opcoes(g, QStringLiteral("edMaxGrupo%1").arg(n + 1));
        k.diversos = new QCheckBox(QStringLiteral("Vários do mesmo?"), g);
        k.diversos->setObjectName(QStringLiteral("VariosGrupo%1").arg(n + 1));
        k.diversos->setToolTip(dicaVarios);
        k.lista = memo(g, QStringLiteral("ListaGrupo%1").arg(n + 1));
        auto* opc = new QHBoxLayout;
        opc->addWidget(new QLabel(QStringLiteral("Mínimo"), g));
        opc->addWidget(k.minimo);
        opc->addWidget(new QLabel(QStringLiteral("Máximo"), g));
        opc->addWidget(k.maximo);
        f->addRow(QStringLiteral("Nome da Opção"), k.nome);
        f->addRow(QStringLiteral("N° de Opções"), opc);
        f->addRow(k.diversos);
        f->addRow(new QLabel(QStringLiteral("Complemento; Preço"), g));
        f->addRow(k.lista);
        colunasLayout->addWidget(g, 1);
    }

    auto* gGeral = new QGroupBox(QStringLiteral("Complementos Geral"), this);
    auto* fg = new QFormLayout(gGeral);
    edCategoria = new QLineEdit(gGeral);
    edCategoria->setObjectName(QStringLiteral("edCategoria"));
    edCategoria->setReadOnly(true);
    edCategoria->setToolTip(QStringLiteral("[CATEGORIA]"));
    edMinCat = opcoes(gGeral, QStringLiteral("edMinCat"));
    edMaxCat = opcoes(gGeral, QStringLiteral("edMaxCat"));
    VariosCat = new QCheckBox(QStringLiteral("Vários do mesmo?"), gGeral);
    VariosCat->setObjectName(QStringLiteral("VariosCat"));
    VariosCat->setToolTip(dicaVarios);
    ListaCplCategorias = memo(gGeral, QStringLiteral("ListaCplCategorias"));
    auto* opcCat = new QHBoxLayout;
    opcCat->addWidget(new QLabel(QStringLiteral("Mínimo"), gGeral));
    opcCat->addWidget(edMinCat);
    opcCat->addWidget(new QLabel(QStringLiteral("Máximo"), gGeral));
    opcCat->addWidget(edMaxCat);
    fg->addRow(QStringLiteral("Categoria Principal"), edCategoria);
    fg->addRow(QStringLiteral("N° de Opções"), opcCat);
    fg->addRow(VariosCat);
    fg->addRow(ListaCplCategorias);
    colunasLayout->addWidget(gGeral, 1);

    // The category's own options are written as soon as they change.
    const auto gravarOpcao = [this](auto gravar) {
        // The outer lambda takes the function that writes and gives back the slot, so both limits
        // share one body. gravar is captured by copy, because the argument is gone when the signal
        // arrives.
        return [this, gravar] {
            // Without a loaded category there is no row to write to.
            if (m_categoria.id.isEmpty()) return;
            // Both limits go along whichever was edited, by address, so the function can adjust
            // them. The boxes are filled from the database afterwards, not from these two
            // variables.
            int minimo = edMinCat->value(), maximo = edMaxCat->value();
            QString erro;
            if (!gravar(formBanco().Banco(), m_categoria.id, &minimo, &maximo, &erro))
                mensagens().erro(comDetalheTecnico(QStringLiteral("Erro ao gravar as opções da categoria."), erro));
            // Runs after a failure too, so the boxes go back to the stored values instead of
            // showing an edit that was not saved.
            mostrarOpcoesCategoria();
        };
    };
    // editingFinished comes with Enter or when the box loses the focus, so typing "12" writes once
    // and not for each digit.
    connect(edMinCat, &QSpinBox::editingFinished, this, gravarOpcao(gravarMinimoCategoria));
    connect(edMaxCat, &QSpinBox::editingFinished, this, gravarOpcao(gravarMaximoCategoria));
    // clicked comes from the user alone. With toggled, setChecked could start a write as well.
    connect(VariosCat, &QCheckBox::clicked, this, [this](bool marcado) {
        if (m_categoria.id.isEmpty()) return;
        QString erro;
        if (!gravarDiversosCategoria(formBanco().Banco(), m_categoria.id, marcado, &erro))
            mensagens().erro(comDetalheTecnico(QStringLiteral("Erro ao gravar as opções da categoria."), erro));
        mostrarOpcoesCategoria();
    });

    auto* barra = new QHBoxLayout;
    lbProdutos = new QLabel(this);
    lbComplementos = new QLabel(this);
    lbTotal = new QLabel(this);
    lbTotal->setObjectName(QStringLiteral("lbTotal"));
    auto* cancelar = new QPushButton(QStringLiteral("Cancelar [ESC]"), this);
    cancelar->setObjectName(QStringLiteral("btnCancelar"));
    auto* gerar = new QPushButton(QStringLiteral("Gerar Cadastros dos Produtos e Complementos [F4]"), this);
    gerar->setObjectName(QStringLiteral("btnSalvar"));
    barra->addWidget(lbProdutos);
    barra->addWidget(lbComplementos);
    barra->addWidget(lbTotal);
    barra->addStretch(1);
    barra->addWidget(cancelar);
    barra->addWidget(gerar);
    // Closes without generating, but category options already edited stay written.
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(gerar, &QPushButton::clicked, this, &TformComplementosAssistente::btnSalvarClick);

    memoLog = new QPlainTextEdit(this);
    memoLog->setObjectName(QStringLiteral("memoLog"));
    memoLog->setReadOnly(true);
    // Kept hidden; btnSalvarClick adds the log of each run to it.
    memoLog->hide();

    auto* l = new QVBoxLayout(this);
    l->addWidget(edCatProd);
    l->addLayout(colunasLayout, 1);
    l->addWidget(memoLog);
    l->addLayout(barra);
    atalho(QKeySequence(Qt::Key_F4), [this] { btnSalvarClick(); });
    // The counters are refreshed once a second, which covers all five lists without a connection
    // for each. The call after start() fills the labels before the first second has passed.
    auto* relogio = new QTimer(this);
    relogio->setInterval(1000);
    connect(relogio, &QTimer::timeout, this, &TformComplementosAssistente::atualizarContadores);
    relogio->start();
    atualizarContadores();
}

void TformComplementosAssistente::showEvent(QShowEvent* e)
{
    TformDialogoBase::showEvent(e);
    // A spontaneous event comes from the window system, as when a minimized window is restored.
    // Neither that nor a later show may repeat the tip and the loading.
    if (e->spontaneous() || m_preparado) return;
    // Set before the messages below, so a show event arriving while one is open does not start
    // again.
    m_preparado = true;
    mensagens().informar(QStringLiteral("*** DICA IMPORTANTE ***\r\rPara informar preços coloque na lista o nome do produto "
                                        "ou complemento, seguido de ponto e vírgula (;).\r\rExemplos:\r"
                                        "HAMBÚRGUER X-ESPECIAL; R$20,00\rPORCÃO DE CARNE; R$35,00\rVinagre; R$3,50\r"
                                        "Farofa; R$5,00"));
    QString erro;
    // Fails in two ways: the read gives an error, or it works and finds no category, with an empty
    // id and perhaps no error text.
    if (!lerCategoriaAssistente(formBanco().Banco(), categoriaid, &m_categoria, &erro) || m_categoria.id.isEmpty()) {
        mensagens().erro(comDetalheTecnico(
            QStringLiteral("Produto sem categoria ou categoria não encontrada no banco de dados..."), erro));
        // The dialog is still being shown at this point, so closing it waits for the event loop to
        // come round.
        QTimer::singleShot(0, this, &QDialog::reject);
        return;
    }
    edCategoria->setText(m_categoria.nome);
    edCatProd->setText(QStringLiteral("CATEGORIA: ") + m_categoria.nome);
    mostrarOpcoesCategoria();
}

void TformComplementosAssistente::mostrarOpcoesCategoria()
{
    lerCategoriaAssistente(formBanco().Banco(), categoriaid, &m_categoria);
    // The signals stay blocked until the function ends, so filling the boxes does not pass for an
    // edit.
    const QSignalBlocker b1(edMinCat), b2(edMaxCat), b3(VariosCat);
    edMinCat->setValue(m_categoria.minimo);
    edMaxCat->setValue(m_categoria.maximo);
    // Just the value 1 counts as ticked.
    VariosCat->setChecked(m_categoria.diversos == 1);
}

// Adds the products, the general complements and the three groups; the confirmation shows this
// number.
int TformComplementosAssistente::totalItens() const
{
    int total = int(linhasDe(ListaProdutos).size() + linhasDe(ListaCplCategorias).size());
    for (const ControlesGrupo& g : grupos) total += int(linhasDe(g.lista).size());
    return total;
}

void TformComplementosAssistente::atualizarContadores()
{
    const int produtos = int(linhasDe(ListaProdutos).size());
    const int total = totalItens();
    lbProdutos->setText(QStringLiteral("Produtos: %1").arg(produtos));
    // With 4 products in a total of 10 this shows 6.
    lbComplementos->setText(QStringLiteral("Complementos: %1").arg(total - produtos));
    lbTotal->setText(QStringLiteral("Total de Itens: %1").arg(total));
}

// Copies the controls once, so the check, the price notices and the generation all work on the
// same data, whatever changes on the screen meanwhile.
EntradaComplementos TformComplementosAssistente::entrada() const
{
    EntradaComplementos e;
    e.categoriaId = categoriaid;
    e.categoriaNome = m_categoria.nome;
    e.empresaId = lerSessao(&TSessaoGlobal::empresaId);
    e.produtos = linhasDe(ListaProdutos);
    for (int n = 0; n < 3; ++n)
        e.grupos[n] = {grupos[n].nome->text(), grupos[n].minimo->value(), grupos[n].maximo->value(),
                       grupos[n].diversos->isChecked(), linhasDe(grupos[n].lista)};
    e.gerais = linhasDe(ListaCplCategorias);
    return e;
}

// The order matters: a refused input never reaches the confirmation, and nothing is generated
// before the user agrees.
void TformComplementosAssistente::btnSalvarClick()
{
    const EntradaComplementos e = entrada();
    const RecusaComplementos recusa = validarComplementos(e);
    if (recusa.recusada()) {
        mensagens().avisar(recusa.mensagem);
        // A negative campo points to the product list, the others to a group by its index, so the
        // cursor lands where the correction is due.
        if (recusa.campo < 0) ListaProdutos->setFocus();
        else grupos[recusa.campo].nome->setFocus();
        return;
    }
    if (!mensagens().confirmar(QStringLiteral("*** CONFIRMAR GERAÇÃO AUTOMÁTICA DE CADASTROS ***\r\r"
                                              "Você deseja confirmar a inclusão automática de %1 itens no Sistema?")
                                   .arg(totalItens())))
        return;
    // These notices inform and do not stop the run.
    for (const QString& aviso : avisosPrecosComplementos(e)) mensagens().avisar(aviso);
    const ResultadoComplementos r = gerarComplementos(formBanco().Banco(), e);
    // Copied before the result is judged, so a failed run leaves its steps in the memo too.
    for (const QString& linha : r.log) memoLog->appendPlainText(linha);
    // Tested before the general error, since both come with ok false. A missing right is shown as
    // a warning, and the dialog stays open with the lists as typed.
    if (!r.ok && !r.recusa.isEmpty()) {
        mensagens().avisar(r.recusa);
        return;
    }
    if (!r.ok) {
        mensagens().erro(comDetalheTecnico(
            QStringLiteral("Não foi possível gerar os cadastros. Nenhum cadastro foi gravado."), r.erro));
        return;
    }
    mensagens().informar(QStringLiteral("Parabéns! Todos os produtos e complementos foram cadastros no Sistema!"));
    // Reached after a complete run alone, so an accepted dialog means the rows were generated.
    accept();
}
