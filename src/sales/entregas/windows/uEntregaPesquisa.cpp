/*
 * Lists the sales to deliver in a grid and runs the commands on the current one. carregar queries
 * the database and loads the rows; filtrar then applies the in-memory condition that the
 * constructor installs last and that reads the side panel's widgets. Commands on a single sale
 * take its id from comercioAtual and do nothing when it is empty. Those that may change a sale go
 * through carregar afterwards, so that grid and total follow the database. Sales are opened
 * through the replaceable abrirVenda, whose standard exceptions are caught by its callers.
 */
#include "sales/entregas/windows/uEntregaPesquisa.h"

#include "core/access/funcaoPermissoes.h"
#include "core/data/conexao/uBanco.h"
#include "core/mensagens.h"
#include "core/records/modeloConsulta.h"
#include "core/records/modeloFiltroMemoria.h"
#include "core/reports/funcaoRelatorio.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/text/codigos/funcaoUUID.h"
#include "core/windows/base/controlesJanela.h"
#include "core/windows/base/campos/delegadoCoresLinha.h"
#include "core/windows/base/uGradeConsulta.h"
#include "core/windows/comandos/abrirLink.h"
#include "core/windows/relatorios/uRelatorioGenerico.h"
#include "core/windows/relatorios/uVisualizarRelatorio.h"
#include "finance/pagamentos/windows/imagemPix.h"
#include "sales/impressao/funcaoCupomTexto.h"
#include "sales/entregas/funcaoEntregas.h"
#include "sales/windows/abridoresVendas.h"
#include "sales/impressao/windows/uComerciosCupom.h"
#include "sales/documento/windows/uComerciosFormulario.h"

#include <QBuffer>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <exception>

namespace {
// Rows painted by delivery progress: waiting, in transit, done.
AparenciaLinha corEntrega(const ModeloConsulta* m, int linha)
{
    switch (m->valor(linha, "entregastatus").toInt()) {
    case 1: return {QColor(255, 243, 205)};
    case 2: return {QColor(209, 236, 241)};
    case 3: return {QColor(212, 237, 201)};
    // Status 0, which the grid shows as "- Sem Entrega", and unexpected values get no colour here.
    default: return {};
    }
}

// Encodes a single white pixel as PNG in memory and returns it as a data URI, so the report can
// use it as an image source without a file on disk.
QString imagemEmBranco()
{
    QImage branco(1, 1, QImage::Format_RGB32);
    branco.fill(Qt::white);
    QByteArray png;
    QBuffer b(&png);
    b.open(QIODevice::WriteOnly);
    branco.save(&b, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

QString textoDe(const ModeloConsulta* m, int linha, const char* campo)
{
    // Field values go through the same dobrar as the typed filter texts. Both sides of a contains
    // must be folded alike, or equal texts would stop matching.
    return ModeloFiltroMemoria::dobrar(m->valor(linha, QLatin1String(campo)).toString());
}
}

TformEntregaPesquisa::TformEntregaPesquisa(QWidget* pai) : TformDialogoBase(QStringLiteral("formEntregaPesquisa"), pai)
{
    setWindowTitle(QStringLiteral(".::  Gestão de Entregas / Delivery ::."));
    // Default opener, set before anything can call it. An existing sale goes through
    // comercioAbrir; a new one fills the sale window's fields by hand, all of them before exec,
    // because exec blocks until that window closes.
    abrirVenda = [](const QString& id, bool novo) {
        if (!novo) {
            comercioAbrir(id);
            return;
        }
        TformComerciosFormulario* j = janelaComercios();
        j->id = id;
        j->tipo = 0;
        j->subtipo = 0;
        j->comanda = QStringLiteral("0");
        j->identificacao.clear();
        j->exec();
    };

    auto* painel = new QVBoxLayout;
    const auto radios = [&](const QString& titulo, QRadioButton** botoes, const QStringList& textos) {
        auto* g = new QGroupBox(titulo, this);
        auto* lg = new QVBoxLayout(g);
        auto* grupo = new QButtonGroup(g);
        // The bound matches the four-element arrays in the class; each call must pass at least
        // four texts.
        for (int i = 0; i < 4; ++i) {
            botoes[i] = new QRadioButton(textos[i], g);
            lg->addWidget(botoes[i]);
            grupo->addButton(botoes[i]);
        }
        botoes[0]->setChecked(true);
        // buttonClicked answers to user clicks only, so the setChecked above does not run filtrar
        // while the constructor is still building widgets that filtrar uses.
        connect(grupo, &QButtonGroup::buttonClicked, this, [this] { filtrar(); });
        painel->addWidget(g);
    };
    radios(QStringLiteral("Status de Entrega"), rbStatus,
           {QStringLiteral("Todos"), QStringLiteral("Aguardando"), QStringLiteral("Em trânsito"), QStringLiteral("Concluída")});
    radios(QStringLiteral("Tipo da Entrega"), rbTipo,
           {QStringLiteral("Todos"), QStringLiteral("Endereço"), QStringLiteral("Retirada"), QStringLiteral("Consumo")});
    // Adds a labelled text box that filters again at each change of its text, including changes
    // made by code, which imprimirEndereco relies on.
    const auto caixa = [&](const QString& rotulo, const QString& dica) {
        painel->addWidget(new QLabel(rotulo, this));
        auto* e = new QLineEdit(this);
        e->setPlaceholderText(dica);
        connect(e, &QLineEdit::textChanged, this, [this] { filtrar(); });
        painel->addWidget(e);
        return e;
    };
    edCliente = caixa(QStringLiteral("Cliente"), QString());
    edCodigo = caixa(QStringLiteral("Código, Identificação ou Comanda"), QStringLiteral("Código ou Identificação..."));
    edEntregador = caixa(QStringLiteral("Entregador"), QString());
    edVendedor = caixa(QStringLiteral("Vendedor"), QString());
    auto* btnFiltrar = new QPushButton(QStringLiteral("Filtrar..."), this);
    connect(btnFiltrar, &QPushButton::clicked, this, &TformEntregaPesquisa::filtrar);
    painel->addWidget(btnFiltrar);
    checkIncluirComandas = caixaSelecao(this, QStringLiteral("checkIncluirComandas"),
                                        QStringLiteral("Incluir Comandas"));
    // Reloads instead of filtering, because this option is an argument of the query: rows it adds
    // are not in the loaded list.
    connect(checkIncluirComandas, &QCheckBox::clicked, this, [this] { carregar(); });
    painel->addWidget(checkIncluirComandas);
    lbTotal = new QLabel(QStringLiteral("Total: 0"), this);
    painel->addWidget(lbTotal);
    painel->addStretch(1);

    ExibeDados = new TGradeConsulta(QStringLiteral("ExibeDados"), this);
    ExibeDados->definirColunas({
        {"pedidoCodigo", QStringLiteral("Pedido"), 60},
        {"identificacao", QStringLiteral("Identificação"), 140},
        {"abertura", QStringLiteral("Abertura"), 130},
        {"subtotal", QStringLiteral("Subtotal"), 80, FormatoCampo::Moeda, Qt::AlignRight | Qt::AlignVCenter},
        {"frete", QStringLiteral("Frete"), 70, FormatoCampo::Moeda, Qt::AlignRight | Qt::AlignVCenter},
        {"total", QStringLiteral("Total"), 80, FormatoCampo::Moeda, Qt::AlignRight | Qt::AlignVCenter},
        {"entregacontatos", QStringLiteral("Contatos"), 120},
        {"entregatipo", QStringLiteral("Tipo"), 80, FormatoCampo::Padrao, Qt::AlignLeft | Qt::AlignVCenter,
         {{"0", QStringLiteral("Endereço")}, {"1", QStringLiteral("Retirada")}, {"2", QStringLiteral("Consumo")}}},
        {"pessoanome", QStringLiteral("Cliente"), 160},
        {"entregadornome", QStringLiteral("Entregador"), 120},
        {"funcionarionome", QStringLiteral("Funcionário"), 120},
        {"entregastatus", QStringLiteral("Status"), 90, FormatoCampo::Padrao, Qt::AlignLeft | Qt::AlignVCenter,
         {{"0", QStringLiteral("- Sem Entrega")}, {"1", QStringLiteral("Aguardando")}, {"2", QStringLiteral("Em Trânsito")},
          {"3", QStringLiteral("Concluída")}}},
        {"logradouro", QStringLiteral("Logradouro"), 160},
        {"endereconumero", QStringLiteral("Número"), 60},
        {"complemento", QStringLiteral("Complemento"), 100},
        {"bairro", QStringLiteral("Bairro"), 100},
        {"cep", QStringLiteral("CEP"), 80},
        {"municipio", QStringLiteral("Município"), 100},
        {"uf", QStringLiteral("UF"), 30},
    });
    ExibeDados->usarFiltroEmMemoria();
    ExibeDados->setItemDelegate(
        new DelegadoCoresLinha(ExibeDados, [this](int l) { return corEntrega(ExibeDados->modelo(), l); }, true));
    connect(ExibeDados, &QAbstractItemView::doubleClicked, this, [this] { abrirAtual(); });

    auto* menu = new QMenu(this);
    // Adds a menu entry and, when there is a key, a window shortcut for the same action. The text
    // after the tab is only what the menu displays as shortcut; atalho makes the key work. The
    // action is passed on by value, so nothing refers to the constructor's locals once it has
    // returned.
    const auto comando = [&](const QString& texto, const QKeySequence& tecla, std::function<void()> acao) {
        QAction* a = menu->addAction(texto + QStringLiteral("\t") + tecla.toString());
        connect(a, &QAction::triggered, this, acao);
        if (!tecla.isEmpty()) atalho(tecla, acao);
    };
    comando(QStringLiteral("Abrir Venda"), QKeySequence(Qt::Key_F4), [this] { abrirAtual(); });
    comando(QStringLiteral("Abrir Google Maps..."), QKeySequence(Qt::Key_F7), [this] { abrirMapa(); });
    comando(QStringLiteral("Marcar como Aguardando..."), QKeySequence(Qt::Key_F1), [this] { definirStatus(1); });
    comando(QStringLiteral("Marcar como Em Trânsito..."), QKeySequence(Qt::Key_F2), [this] { definirStatus(2); });
    comando(QStringLiteral("Marcar como Concluída..."), QKeySequence(Qt::Key_F3), [this] { definirStatus(3); });
    comando(QStringLiteral("Imprimir Endereço..."), QKeySequence(Qt::Key_F6), [this] { imprimirEndereco(); });
    // A second key for the same command, without a menu entry of its own.
    atalho(QKeySequence(Qt::CTRL | Qt::Key_P), [this] { imprimirEndereco(); });
    comando(QStringLiteral("Imprimir Cupom..."), QKeySequence(Qt::Key_F8), [this] { imprimirCupom(); });
    comando(QStringLiteral("Atualizar..."), QKeySequence(Qt::Key_F5), [this] { carregar(); });
    ExibeDados->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports this position in viewport coordinates, so it is mapped from the
    // viewport; mapping from the grid itself would shift the menu by the header's size.
    connect(ExibeDados, &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint& p) { menu->popup(ExibeDados->viewport()->mapToGlobal(p)); });

    auto* btnNovo = new QPushButton(QStringLiteral("Novo Pedido"), this);
    auto* btnImprimir = new QPushButton(QStringLiteral("Imprimir"), this);
    auto* btnFechar = new QPushButton(QStringLiteral("Fechar Janela [ESC]"), this);
    connect(btnNovo, &QPushButton::clicked, this, &TformEntregaPesquisa::novoPedido);
    connect(btnImprimir, &QPushButton::clicked, this, &TformEntregaPesquisa::imprimirLista);
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(btnNovo);
    botoes->addStretch(1);
    botoes->addWidget(btnImprimir);
    botoes->addWidget(btnFechar);

    auto* direita = new QVBoxLayout;
    direita->addWidget(ExibeDados, 1);
    direita->addLayout(botoes);
    auto* l = new QHBoxLayout(this);
    l->addLayout(painel);
    l->addLayout(direita, 1);

    ExibeDados->filtroMemoria()->definirCondicao([this](int linha) {
        const ModeloConsulta* m = ExibeDados->modelo();
        // Rows with a nonzero status are hidden whatever the filters say.
        if (m->valor(linha, "status").toInt() != 0) return false;
        // Starts at 1 because button 0 restricts nothing. The delivery status equals the button's
        // index, but the type is stored one lower: "Retirada" is button 2 and matches entregatipo
        // 1, while "Em trânsito" is button 2 and matches entregastatus 2.
        for (int i = 1; i < 4; ++i) {
            if (rbStatus[i]->isChecked() && m->valor(linha, "entregastatus").toInt() != i) return false;
            if (rbTipo[i]->isChecked() && m->valor(linha, "entregatipo").toInt() != i - 1) return false;
        }
        const QString codigo = ModeloFiltroMemoria::dobrar(edCodigo->text().trimmed());
        // One box searches four fields, and a partial match in one of them is enough: typing 12
        // keeps order 512 as well as a row whose comanda is 12.
        if (!codigo.isEmpty() && !textoDe(m, linha, "pedidoCodigo").contains(codigo) &&
            !textoDe(m, linha, "id").contains(codigo) && !textoDe(m, linha, "identificacao").contains(codigo) &&
            !textoDe(m, linha, "comanda").contains(codigo))
            return false;
        const std::pair<QLineEdit*, const char*> caixas[] = {
            {edCliente, "pessoanome"}, {edEntregador, "entregadornome"}, {edVendedor, "funcionarionome"}};
        for (const auto& [caixa, campo] : caixas) {
            const QString t = ModeloFiltroMemoria::dobrar(caixa->text().trimmed());
            if (!t.isEmpty() && !textoDe(m, linha, campo).contains(t)) return false;
        }
        return true;
    });
}

// Checks the permission before any data is read; a refusal returns false with the list still
// unloaded. The saved layout is applied before the first load.
bool TformEntregaPesquisa::aoPrimeiraExibicao()
{
    if (!exigirPermissao(Permissao::IniciarVenda, true, nullptr)) return false;
    ExibeDados->carregarLayout();
    carregar();
    return true;
}

// QDialog's accept and reject both end in done, so saving the layout here covers the close button
// as well as the reject in abrirAtual.
void TformEntregaPesquisa::done(int resultado)
{
    ExibeDados->salvarLayout();
    TformDialogoBase::done(resultado);
}

void TformEntregaPesquisa::carregar(const QString& manterId)
{
    // Taken before the reload, while the grid still has its old current row. It may be empty, when
    // no row is shown.
    const QString manter = manterId.isEmpty() ? comercioAtual() : manterId;
    QString erro;
    if (!ExibeDados->recarregar(consultaEntregas(lerSessao(&TSessaoGlobal::empresaId), checkIncluirComandas->isChecked()),
                                manter, &erro))
        mensagens().erro(comDetalheTecnico(QStringLiteral("Erro ao carregar as entregas."), erro));
    // The condition can only judge rows already in memory, and lbTotal counts the filtered rows,
    // so all of them are fetched before filtrar runs. This also happens after a failed reload,
    // once the error was shown.
    ExibeDados->modelo()->buscarTodas();
    filtrar();
    // The current row is set after filtering, since filtrar may change which rows are shown. An id
    // that is not found gives a negative row and leaves the current row alone.
    const int linha = manter.isEmpty() ? -1 : ExibeDados->modelo()->localizar("id", manter);
    if (linha >= 0) ExibeDados->definirLinhaAtual(linha);
}

void TformEntregaPesquisa::filtrar()
{
    ExibeDados->filtroMemoria()->reaplicar();
    lbTotal->setText(QStringLiteral("Total: %1").arg(ExibeDados->filtroMemoria()->rowCount()));
}

// Answers an empty id when the filters leave no row, without asking the grid for its current key.
// Callers treat empty as "no sale chosen".
QString TformEntregaPesquisa::comercioAtual() const
{
    return ExibeDados->filtroMemoria()->rowCount() > 0 ? ExibeDados->chaveAtual() : QString();
}

QStringList TformEntregaPesquisa::comerciosListados() const
{
    QStringList ids;
    ModeloFiltroMemoria* f = ExibeDados->filtroMemoria();
    // Rows of the filter and of the model are numbered differently: with the first five loaded
    // rows hidden, shown row 0 is model row 5. mapToSource translates before the id is read.
    for (int i = 0; i < f->rowCount(); ++i)
        ids << ExibeDados->modelo()->valor(f->mapToSource(f->index(i, 0)).row(), "id").toString();
    return ids;
}

void TformEntregaPesquisa::abrirAtual()
{
    const QString id = comercioAtual();
    if (id.isEmpty()) return;
    try {
        abrirVenda(id, false);
        // The sale may have been changed in its window, so the list is read again and the same
        // sale kept current. An exception from the opener or the reload closes this window
        // instead.
        carregar(id);
    } catch (const std::exception&) {
        reject();
    }
}

void TformEntregaPesquisa::definirStatus(int status)
{
    const QString id = comercioAtual();
    if (id.isEmpty()) return;
    QString erro;
    // On failure the list is left as it was, without a reload; on success the reload brings the
    // new status, its colour and its effect on the filters.
    if (!entregaDefinirStatus(formBanco().Banco(), id, status, &erro)) {
        mensagens().erro(comDetalheTecnico(QStringLiteral("Não foi possível alterar o status da entrega."), erro));
        return;
    }
    carregar(id);
    if (status == 3) abrirAtual();
}

void TformEntregaPesquisa::abrirMapa()
{
    if (comercioAtual().isEmpty()) return;
    const QString link = ExibeDados->valorAtual("link").toString().trimmed();
    if (link.isEmpty()) {
        mensagens().avisar(QStringLiteral(
            "Não existe link do Google Maps no endereço dessa venda. Você pode incluir agora..."));
        // Opens the sale so that the missing link can be entered; no map is opened in this call,
        // and the command has to be given again afterwards.
        abrirAtual();
        return;
    }
    abrirLinkWeb(link);
}

void TformEntregaPesquisa::imprimirEndereco()
{
    const QString id = comercioAtual();
    if (id.isEmpty()) return;
    // Setting the text triggers filtrar through textChanged, so the list narrows to the sale being
    // printed. The clear at the end triggers it again and lifts this filter; the failure branches
    // therefore fall through to it instead of returning early.
    edCodigo->setText(id);
    NotaEntrega nota;
    QString erro, modelo;
    if (!prepararNotaEntrega(formBanco().Banco(), id, &nota, &erro)) {
        mensagens().erro(comDetalheTecnico(QStringLiteral("Não foi possível preparar a nota de entrega."), erro));
    } else if (!lerModeloRelatorio(kModeloEntrega, &modelo, &erro)) {
        mensagens().erro(erro);
    } else {
        QMap<QString, QString> variaveis = variaveisPadraoRelatorio(QStringLiteral("Entrega"));
        // insert replaces an existing key, so the note's own values win over the standard report
        // variables of the same name.
        for (auto it = nota.variaveis.cbegin(); it != nota.variaveis.cend(); ++it) variaveis.insert(it.key(), it.value());
        QString falhaQR;
        // Without a link the code is left out: a blank picture keeps the note's layout.
        const MatrizQR qr = nota.link.isEmpty() ? MatrizQR() : codificarQRCode(nota.link, &falhaQR);
        variaveis.insert("qrcode", qr.lado > 0 ? enderecoImagemQRCode(qr) : imagemEmBranco());
        // Presents the note's lines to the report expander, which asks for them by row and field
        // name. An index outside the list yields an empty map and so an empty value.
        class Linhas final : public FonteRelatorio
        {
        public:
            explicit Linhas(const QList<QVariantMap>& l) : m_l(l) {}
            int linhas() const override { return int(m_l.size()); }
            bool temCampo(const QString& c) const override { return c == "secao" || c == "descricao" || c == "valor"; }
            QString texto(int i, const QString& c) const override { return m_l.value(i).value(c).toString(); }
            QVariant valor(int i, const QString& c) const override { return m_l.value(i).value(c); }

        private:
            // A reference, not a copy: nota must outlive this object, which holds because both are
            // locals of this method and nota is declared first.
            const QList<QVariantMap>& m_l;
        } linhas(nota.linhas);
        visualizarRelatorio(expandirModeloRelatorio(modelo, variaveis, &linhas), QStringLiteral("Entrega"), this);
    }
    edCodigo->clear();
}

void TformEntregaPesquisa::imprimirCupom()
{
    const QString id = comercioAtual();
    if (id.isEmpty()) return;
    TformComerciosCupom cupom(this);
    // The receipt window gets its sale, origin and print type before exec shows it.
    cupom.comercioid = id;
    cupom.OrigemID = QStringLiteral("CupomNaoFiscal0");
    cupom.tipodeimpressao = kImpressaoCupom;
    cupom.exec();
}

void TformEntregaPesquisa::novoPedido()
{
    try {
        abrirVenda(novoId(), true);
    } catch (const std::exception& e) {
        // A failure is shown in the window's title, and the list is reloaded either way, keeping
        // the current sale.
        setWindowTitle(QString::fromUtf8(e.what()));
    }
    carregar();
}

void TformEntregaPesquisa::imprimirLista()
{
    // Prints the grid with a footer of row count and sums, whose placeholders name fields, not
    // column titles; desconto, acrescimo and servico have no column in this grid.
    imprimirGrade(this, (lerSessao(&TSessaoGlobal::empresaNome) + QStringLiteral(" - Relatório de Entregas")).toUpper(),
                  ExibeDados, QString(),
                  QStringLiteral("<p align=\"right\">Qtd.: {{linhas}}<br>Subtotais: R$ {{soma:subtotal}}<br>Descontos: R$ "
                                 "{{soma:desconto}}<br>Acréscimos: R$ {{soma:acrescimo}}<br>Serviços: R$ {{soma:servico}}<br>"
                                 "Fretes: R$ {{soma:frete}}<br>Totais: R$ {{soma:total}}</p>"));
}
