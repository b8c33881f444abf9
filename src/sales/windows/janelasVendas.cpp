/*
 * Connects the sale windows to the rest of the program by storing functions in three sets of
 * hooks: the menu's, the financial module's and the sales' own. registrarJanelasVendas() fills
 * them in one pass, through smaller registration functions for some groups, and opens nothing
 * itself. When called later, the menu's window factories return a window with its presets without
 * showing it, while many other hooks run a modal window and return once it is closed. The sales
 * search, the line dialog and the sale document are kept windows, so fields set by one use are
 * still there at the next.
 */
#include "sales/windows/janelasVendas.h"

#include "core/text/codigos/funcaoUUID.h"
#include "core/ganchos.h"
#include "finance/ganchosFinanceiro.h"
#include "sales/ganchosVendas.h"
#include "core/data/conexao/uBanco.h"
#include "core/mensagens.h"
#include "core/session/uVariaveisGlobais.h"
#include "finance/caixas/windows/uCaixasEscolha.h"
#include "sales/documento/funcaoComercioStatus.h"
#include "sales/balcao/windows/uBalancaConfig.h"
#include "sales/balcao/windows/uBalancaEtiqueta.h"
#include "sales/balcao/windows/uBalancaTxItens.h"
#include "sales/balcao/windows/uComercioSemCadastro.h"
#include "sales/comandas/windows/uComandasAtendimento.h"
#include "sales/comandas/windows/uComandasPesquisa.h"
#include "sales/entregas/windows/uEntregaPesquisa.h"
#include "sales/balcao/windows/uComerciosRapido.h"
#include "core/menu/funcaoComandosMenu.h"
#include "core/windows/inicio/uInicial.h"
#include "sales/impressao/windows/uComerciosCupom.h"
#include "sales/documento/windows/uComerciosFormulario.h"
#include "sales/documento/windows/uComerciosMesclar.h"
#include "sales/documento/windows/uComerciosPesquisa.h"
#include "sales/documento/windows/uComerciosPreco.h"
#include "sales/relatorios/windows/uComerciosRelatorioComissoes.h"
#include "sales/impressao/windows/uImpressaoTermica.h"
#include "sales/impressao/windows/impressaoTexto.h"
#include "sales/impressao/funcaoImpressoraCupom.h"
#include "platform/impressao/impressoras.h"
#include "sales/balcao/windows/uRoboPDV.h"
#include "finance/fiados/funcaoSaldoPessoa.h"
#include "sales/relatorios/windows/uComerciosPorPessoa.h"
#include "sales/balcao/windows/uPDVTela.h"
#include "sales/windows/abridoresVendas.h"
#include "sales/relatorios/windows/uPessoasSaldoDevedor.h"
#include "core/windows/base/campos/camposFormulario.h"
#include "sales/relatorios/windows/uComerciosRelatorios.h"
#include "sales/relatorios/windows/uItensMaisNegociados.h"
#include "sales/relatorios/windows/uItensNegociados.h"

#include <QAction>
#include <QApplication>
#include <QTimer>
#include <QVariantMap>

namespace {

// "Modo PDV..." only for the accounts the workstation lists; the screen is kept for the run.
// Beside it the quick sale.
void registrarJanelasPDV()
{
    ganchosMenu().registrarAcao(QStringLiteral("ModoPDV1Click"), [] {
        // The opening is handed over as a callback, so that it runs only after ModoPDVClick has
        // allowed the account.
        ModoPDVClick([] {
            // Once allowed, the hidden item shows in the menu.
            if (TformInicial* inicial = TformInicial::instancia())
                if (QAction* item = inicial->acaoMenu(QStringLiteral("ModoPDV1"))) item->setVisible(true);
            // Outside the null tests above: the screen opens even when there is no main window or
            // no such menu item.
            abrirTelaPDV();
        });
    });
    ganchosMenu().registrarJanela(QStringLiteral("TformComerciosRapido"),
                                   [](QWidget* pai, const QVariantMap&, QWidget*) -> QWidget* {
                                       // Made anew at each opening, unlike the kept PDV screen.
                                       return new TformComerciosRapido(pai);
                                   });
}

// The order-tab, card and delivery windows, and the open sales the register reaches.
void registrarJanelasComandas()
{
    // The three windows registered here take no presets, so the parameter map goes unread and each
    // opening starts from a new window.
    ganchosMenu().registrarJanela(QStringLiteral("TformComandasAtendimento"),
                                   [](QWidget* pai, const QVariantMap&, QWidget*) -> QWidget* {
                                       return new TformComandasAtendimento(pai);
                                   });
    ganchosMenu().registrarJanela(QStringLiteral("TformEntregaPesquisa"),
                                   [](QWidget* pai, const QVariantMap&, QWidget*) -> QWidget* {
                                       return new TformEntregaPesquisa(pai);
                                   });
    ganchosMenu().registrarJanela(QStringLiteral("TformComandasPesquisa"),
                                   [](QWidget* pai, const QVariantMap&, QWidget*) -> QWidget* {
                                       return new TformComandasPesquisa(pai);
                                   });
    ganchosFinanceiro().abrirVendasAbertas = [](QWidget* pai) {
        // The same class the menu opens, but here on the stack and modal: the hook returns only
        // when the user has closed it, and the window is gone by then.
        TformComandasAtendimento tela(pai);
        tela.exec();
    };
}

// The sales search, its picker and the sales reports.
void registrarJanelasPesquisaVendas()
{
    // Every opener of the sales search shows the one kept window with its presets.
    ganchosMenu().registrarJanela(QStringLiteral("TformComerciosPesquisa"),
                                   [](QWidget* pai, const QVariantMap& p, QWidget*) -> QWidget* {
                                       // The picker below works on this same object, so whatever
                                       // it or an earlier command set is still in the fields at
                                       // this point.
                                       TformComerciosPesquisa* j = janelaComerciosPesquisa(pai);
                                       j->modoPesquisa = 0;
                                       // titulo and tipo change only when the command brings them,
                                       // but status never keeps its old value. After a command
                                       // with titulo "X" and status 3, one that brings only tipo 1
                                       // leaves title "X", tipo 1 and status 0.
                                       if (p.contains(QStringLiteral("titulo")))
                                           j->titulo = p.value(QStringLiteral("titulo")).toString();
                                       if (p.contains(QStringLiteral("tipo"))) j->tipo = p.value(QStringLiteral("tipo")).toInt();
                                       j->statusAoMostrar = p.value(QStringLiteral("status"), 0).toInt();
                                       return j;
                                   });
    // The sale picker of the financial entry form: the previous type stays.
    ganchosFinanceiro().escolherComercio = [](QWidget* pai) {
        TformComerciosPesquisa* j = janelaComerciosPesquisa(pai);
        // The kept window itself is passed in, with its presets given as a callback; the picked id
        // comes back as the result.
        const QString id = escolherNaPesquisa<TformComerciosPesquisa>(*j, [](TformComerciosPesquisa& p) {
            p.titulo = QStringLiteral("Negociações");
            p.statusAoMostrar = 0;
        });
        // The window outlives the pick, so its mode is set to 0 here rather than left for the next
        // opener to find.
        j->modoPesquisa = 0;
        return id;
    };
    ganchosMenu().registrarJanela(QStringLiteral("TformItensNegociados"),
                                   [](QWidget* pai, const QVariantMap& p, QWidget*) -> QWidget* {
                                       auto* j = new TformItensNegociados(pai);
                                       // The report windows take tipo as text where the search
                                       // takes a number; a command without it gives them an empty
                                       // string.
                                       j->tipo = p.value(QStringLiteral("tipo")).toString();
                                       return j;
                                   });
    ganchosMenu().registrarJanela(QStringLiteral("TformItensMaisNegociados"),
                                   [](QWidget* pai, const QVariantMap&, QWidget*) -> QWidget* {
                                       return new TformItensMaisNegociados(pai);
                                   });
    ganchosMenu().registrarJanela(QStringLiteral("TformComerciosRelatorios"),
                                   [](QWidget* pai, const QVariantMap& p, QWidget*) -> QWidget* {
                                       auto* j = new TformComerciosRelatorios(pai);
                                       j->tipo = p.value(QStringLiteral("tipo")).toString();
                                       return j;
                                   });
}
}

// The line dialog the sale screens reach through the hook: the one kept dialog.
void registrarDialogoLinha()
{
    ganchosVendas().abrirDialogoLinha = [](QWidget* pai, const PedidoLinhaComercio& pedido) {
        TformComerciosPreco* dialogo = formComerciosPreco(pai);
        // Has to come before exec(): the dialog is reused, and would otherwise come up without the
        // data of this request.
        dialogo->prepararLinha(pedido);
        dialogo->exec();
    };
    // Made from the event loop too: making it is a step of its own.
    ganchosVendas().prepararDialogoLinha = [](QWidget* pai) {
        // The zero timer runs this on a later pass of the event loop, after the calling code has
        // gone on. With pai as its context the call is dropped if pai is destroyed first, so the
        // captured pointer is not used after that.
        QTimer::singleShot(0, pai, [pai] { formComerciosPreco(pai)->preparar(); });
    };
}

// The functions stored here capture nothing: what they need comes in their arguments, from the
// session or from the kept windows. They can therefore be called at any time after registration,
// long after this function has returned.
void registrarJanelasVendas()
{
    // The commission report, opened by the sales search with its two dates.
    ganchosMenu().registrarJanela(QStringLiteral("TformComerciosRelatorioComissoes"),
                                   [](QWidget* pai, const QVariantMap& p, QWidget*) -> QWidget* {
                                       auto* j = new TformComerciosRelatorioComissoes(pai);
                                       // A date the command does not bring leaves the field as the
                                       // report's constructor set it; without the test, toDate()
                                       // on the missing value would hand over an invalid date.
                                       if (p.contains(QStringLiteral("dataInicial")))
                                           j->dataInicial->setDate(p.value(QStringLiteral("dataInicial")).toDate());
                                       if (p.contains(QStringLiteral("dataFinal")))
                                           j->dataFinal->setDate(p.value(QStringLiteral("dataFinal")).toDate());
                                       return j;
                                   });
    ganchosMenu().registrarJanela(QStringLiteral("TformComerciosFormulario"),
                                   [](QWidget* pai, const QVariantMap& p, QWidget*) -> QWidget* {
                                       // Unlike the search, this window has its presets written
                                       // without testing whether they were passed, so nothing of
                                       // the last document survives in them: absent texts become
                                       // empty and absent numbers 0.
                                       TformComerciosFormulario* j = janelaComercios(pai);
                                       // A true novoId wins over an id passed along: with novoId
                                       // true and id "A1" the window gets a fresh id, and "A1" is
                                       // not read.
                                       j->id = p.value(QStringLiteral("novoId")).toBool() ? novoId()
                                                                                          : p.value(QStringLiteral("id")).toString();
                                       j->tipo = p.value(QStringLiteral("tipo")).toInt();
                                       j->subtipo = p.value(QStringLiteral("subtipo")).toInt();
                                       j->comanda = p.value(QStringLiteral("comanda")).toString();
                                       j->identificacao = p.value(QStringLiteral("identificacao")).toString();
                                       // The record a document is opened for (a service order's client,
                                       // contract and project); a command without them clears them.
                                       j->pessoaid = p.value(QStringLiteral("pessoaid")).toString();
                                       j->contratoid = p.value(QStringLiteral("contratoid")).toString();
                                       j->projetoid = p.value(QStringLiteral("projetoid")).toString();
                                       return j;
                                   });
    // The receipt and the line without register, for the modules that open a sale's on its
    // behalf (an occupation's sale).
    ganchosMenu().registrarJanela(QStringLiteral("TformComerciosCupom"),
                                   [](QWidget* pai, const QVariantMap& p, QWidget*) -> QWidget* {
                                       auto* j = new TformComerciosCupom(pai);
                                       j->comercioid = p.value(QStringLiteral("comercioid")).toString();
                                       // Totals missing from the map become 0 and missing ids
                                       // empty, so the opener has to pass all the values that
                                       // matter to it.
                                       j->total = p.value(QStringLiteral("total")).toDouble();
                                       j->totallancado = p.value(QStringLiteral("totallancado")).toDouble();
                                       j->OrigemID = p.value(QStringLiteral("OrigemID")).toString();
                                       return j;
                                   });
    ganchosMenu().registrarJanela(QStringLiteral("TformComercioSemCadastro"),
                                   [](QWidget* pai, const QVariantMap& p, QWidget*) -> QWidget* {
                                       auto* j = new TformComercioSemCadastro(pai);
                                       j->id = p.value(QStringLiteral("id")).toString();
                                       j->comercioid = p.value(QStringLiteral("comercioid")).toString();
                                       return j;
                                   });
    // No preset is needed, as the window loads its own list when first shown.
    ganchosMenu().registrarJanela(QStringLiteral("TformPessoasSaldoDevedor"),
                                   [](QWidget* pai, const QVariantMap&, QWidget*) -> QWidget* {
                                       return new TformPessoasSaldoDevedor(pai);
                                   });
    ganchosFinanceiro().abrirContaPessoa = [](QWidget* pai, const QString& pessoaId) {
        // The window that the balance list opens for its current row, here for a person named by
        // the caller and modal on the stack.
        TformComerciosPorPessoa j(pai);
        j.pessoaid = pessoaId;
        j.exec();
    };
    // A sale paid from the prepaid balance: the person's oldest open sale, else a new one.
    ganchosFinanceiro().novaVendaPessoa = [](QWidget* pai, const QString& pessoaId) {
        // An empty answer means the person has no open sale.
        const QString aberta = comercioAbertoPessoa(pessoaId);
        TformComerciosFormulario* j = janelaComercios(pai);
        // With sale "S7" open the window continues S7; with none it starts a sale under a new id.
        j->id = aberta.isEmpty() ? novoId() : aberta;
        j->pessoaid = pessoaId;
        j->tipo = 0;
        j->subtipo = 0;
        j->comanda.clear();
        j->identificacao.clear();
        // The sale is to be paid from this person's balance, so the person must not be changed
        // while it is open. The field is enabled again after exec(), because the same window
        // serves ordinary sales.
        j->edPessoa->setEnabled(false);
        j->exec();
        j->edPessoa->setEnabled(true);
        // comercioAbrir() sets the id but not the person, so a person left here would still be in
        // the kept window when the next document is opened that way.
        j->pessoaid.clear();
        j->id.clear();
    };
    // "Ver Negociação" of a settlement shows the document the entry came from.
    ganchosFinanceiro().abrirVenda = [](QWidget*, const QString& comercioId) { comercioAbrir(comercioId); };
    // A document needs a working register to book its entries: the chooser in booking mode,
    // withdrawal registers left out; the chosen one becomes the session's.
    ganchosVendas().escolherCaixa = [] {
        // The hook receives no parent, so the active window is used; if the application has none,
        // activeWindow() is null and the chooser opens without a parent.
        TformCaixasEscolha escolha(QApplication::activeWindow());
        escolha.caixaRetirada = 0;
        escolha.somentePesquisa = 0;
        escolha.modoTroca = 1;
        escolha.exec();
        // Returned as a copy, taken before the chooser on the stack is destroyed.
        return escolha.ItemSelecionado;
    };
    registrarDialogoLinha();
    registrarJanelasPesquisaVendas();
    // The scales: the settings of one scale section, the label rules, the label scale's item
    // file, and the self-service station (opened by the order-tab screen with its company).
    ganchosMenu().registrarJanela(QStringLiteral("TformBalancaConfig"),
                                   [](QWidget* pai, const QVariantMap& p, QWidget*) -> QWidget* {
                                       auto* j = new TformBalancaConfig(pai);
                                       // Only an absent balancaid falls back to PDVBalanca1; an
                                       // empty one that was passed stays empty.
                                       j->balancaid = p.value(QStringLiteral("balancaid"), QStringLiteral("PDVBalanca1")).toString();
                                       return j;
                                   });
    ganchosMenu().registrarJanela(QStringLiteral("TformBalancaEtiqueta"),
                                   [](QWidget* pai, const QVariantMap&, QWidget*) -> QWidget* { return new TformBalancaEtiqueta(pai); });
    ganchosMenu().registrarJanela(QStringLiteral("TformBalancaTxItens"),
                                   [](QWidget* pai, const QVariantMap&, QWidget*) -> QWidget* { return new TformBalancaTxItens(pai); });
    ganchosMenu().registrarJanela(QStringLiteral("TformRoboPDV"), [](QWidget* pai, const QVariantMap& p, QWidget*) -> QWidget* {
        auto* j = new TformRoboPDV(pai);
        // The session's company counts only when the opener names none. The default is an ordinary
        // argument, so the session is read in both cases.
        j->empresaid = p.value(QStringLiteral("empresaid"), lerSessao(&TSessaoGlobal::empresaId)).toString();
        // Set before the window is returned, so that it is already maximized when first shown.
        j->setWindowState(Qt::WindowMaximized);
        return j;
    });
    // The tickets of the lines not printed yet, without showing the receipt window.
    ganchosVendas().imprimirProducaoAutomatica = [](const QString& comercioId, QString* erro) {
        // A temporary window used only for its printing commands; it is destroyed when the hook
        // returns.
        TformComerciosCupom cupom(QApplication::activeWindow());
        cupom.comercioid = comercioId;
        cupom.tipodeimpressao = kImpressaoEntregaNovos;
        // As the window is never shown, this step is called by hand, after the sale and the kind
        // of printing are set and before the print command.
        cupom.aoMostrar();
        const bool ok = cupom.btnImprimirProducaoAutomaticoClick();
        // erro may be null, and is written only on failure: after a success it still holds
        // whatever the caller had in it.
        if (!ok && erro) *erro = cupom.ultimoErro();
        return ok;
    };
    ganchosVendas().imprimirTextoPagina = [](const QString& fila, const QString& origem, const QString& texto, const QString& titulo,
                                              QString* erro, int* trabalho) {
        // The settings section is chosen by origem, so texts of different origins can print in
        // different fonts.
        const QFont fonte = fonteQt(carregarFonteINI(kArquivoImpressoraCupom, secaoImpressoraFonte(origem), fontePadraoImpressao()));
        // erro and trabalho are passed straight on; this hook adds no message of its own.
        return imprimirTextoImpressora(fila, texto, fonte, titulo, erro, trabalho);
    };
    ganchosFinanceiro().imprimirTexto = [](QWidget* pai, const QString& texto, const QString& origem) {
        TformImpressaoTermica janela(pai);
        janela.OrigemID = origem;
        janela.tipoImpressao.clear();
        // The text is complete before the window opens, in contrast to the next hook, which hands
        // over a function that makes it.
        janela.textoSimplesDireto = texto;
        janela.exec();
    };
    ganchosFinanceiro().imprimirTextoGerado = [](QWidget* pai, std::function<QString(int, const QString&)> gerar,
                                                  const QString& origem) {
        TformImpressaoTermica janela(pai);
        janela.OrigemID = origem;
        janela.tipoImpressao.clear();
        // gerar is this hook's own copy and is not used again, so it can be moved. Since exec()
        // blocks, anything of the caller's that gerar refers to still exists while the window is
        // open.
        janela.funcaoGerarTexto = std::move(gerar);
        janela.exec();
    };
    // Merging other open documents into one, or copying a quote's lines into it.
    ganchosVendas().mesclarComercios = [](QWidget* pai, const QString& comercioOrigemId, const QString& acao) {
        TformComerciosMesclar mesclar(pai);
        mesclar.comercioorigemid = comercioOrigemId;
        mesclar.acao = acao;
        mesclar.exec();
        // Only the value 1 counts as merged; any other answers false.
        return mesclar.mesclagemConcluida == 1;
    };
    // The default document after an approved TEF payment, through the sale window's commands.
    ganchosVendas().documentoAposTEF = [](QWidget* janelaVenda, const QString& documento) {
        // The hook gets a plain QWidget. For null, or a window of another class, the cast gives
        // null and nothing is done.
        auto* venda = qobject_cast<TformComerciosFormulario*>(janelaVenda);
        if (!venda) return;
        const bool nota = documento == QLatin1String("NFCe") || documento == QLatin1String("NFe");
        // Both fiscal documents depend on a hook that is empty unless some module has filled it.
        // It is tested before any command of the sale window runs, so without it the user gets the
        // message and no finishing command starts. "NaoFiscal" does not need the hook and passes
        // this test.
        if (nota && !ganchosVendas().emitirNotaFiscal) {
            mensagens().avisar(QStringLiteral("A emissão de %1 não está disponível nesta instalação.")
                                   .arg(documento == QLatin1String("NFCe") ? QStringLiteral("NFC-e") : QStringLiteral("NF-e")));
            return;
        }
        // The names are compared exactly, case included: "NFCe" runs the first command, while
        // "nfce" or an empty text matches none and the hook ends without doing anything.
        if (documento == QLatin1String("NFCe")) venda->FinalizareImprimirNFCeClick();
        else if (documento == QLatin1String("NFe")) venda->FinalizareImprimirNFeClick();
        else if (documento == QLatin1String("NaoFiscal")) venda->btnFinalizarImprimirNaoFiscalClick();
    };
    registrarJanelasComandas();
    registrarJanelasPDV();
}
