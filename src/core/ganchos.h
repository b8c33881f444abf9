#pragma once
#include <QHash>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <mutex>
#include <type_traits>
#include <utility>

class QToolButton;
class QWidget;
struct LinhaPrecoComercio;
enum class ResultadoLinha;

// The hooks through which a lower layer reaches what an upper one builds: a window of the
// registers, the schema passes, the sync module's cycle. Each is named and typed, and empty
// until the program (its main) or the module that owns the work fills it at start-up. An
// empty hook means the command is not there: the caller skips the step or hides the command,
// never fakes it.
template <typename Assinatura>
class Gancho;

template <typename R, typename... Args>
class Gancho<R(Args...)>
{
public:
    using Funcao = std::function<R(Args...)>;

    explicit Gancho(const char* nome)
        : m_nome(nome)
    {
    }
    Gancho(const Gancho&) = delete;
    Gancho& operator=(const Gancho&) = delete;

    const char* nome() const { return m_nome; }

    // Filled and read from any thread (the sync cycle reads its hook on a pool thread).
    void definir(Funcao f)
    {
        std::lock_guard l(m_trava);
        m_funcao = std::move(f);
    }
    Gancho& operator=(Funcao f)
    {
        definir(std::move(f));
        return *this;
    }
    void limpar() { definir({}); }
    bool definido() const
    {
        std::lock_guard l(m_trava);
        return static_cast<bool>(m_funcao);
    }
    explicit operator bool() const { return definido(); }
    // A copy of the callback, to call outside any lock of the caller's.
    Funcao funcao() const
    {
        std::lock_guard l(m_trava);
        return m_funcao;
    }

    // Calls the hook; an empty one does nothing and answers R{} (false, an empty text).
    R operator()(Args... args) const
    {
        const Funcao f = funcao();
        if constexpr (std::is_void_v<R>) {
            if (f) f(std::forward<Args>(args)...);
        } else {
            return f ? f(std::forward<Args>(args)...) : R{};
        }
    }

private:
    const char* m_nome;
    mutable std::mutex m_trava;
    Funcao m_funcao;
};

// The windows and actions the main menu's commands run, by name ("TformCategoriasPesquisa",
// "MenuSairClick"). The module that builds a window registers its factory at start-up; a
// command whose name nobody registered is shown disabled.
class GanchosMenu
{
public:
    // Creates the window with the command's presets applied, parented to pai and not shown yet.
    // For a window kept between uses, existente is the one made before: the factory presets it
    // again and answers it.
    using CriarJanela = std::function<QWidget*(QWidget* pai, const QVariantMap& predefinicoes, QWidget* existente)>;
    using Acao = std::function<void()>;

    void registrarJanela(const QString& nome, CriarJanela criar);
    void registrarAcao(const QString& nome, Acao acao);
    CriarJanela janela(const QString& nome) const;
    Acao acao(const QString& nome) const;
    void limpar();

private:
    mutable std::mutex m_trava;
    QHash<QString, CriarJanela> m_janelas;
    QHash<QString, Acao> m_acoes;
};

// What an opener of the sale-line dialog sets before showing it.
struct PedidoLinhaComercio
{
    QString id; // the new line's id
    QString comercioid;
    int comerciotipo = 0;
    QString itemid;
    // The code read (barcode entry only): the dialog preselects the item's active price whose
    // barcode starts with it, ignoring case, else the first price.
    QString barras;
    QString quantidade = QStringLiteral("1"); // the quantity box's text
    bool quantidadeSomenteLeitura = false;
    // The dialog confirms the line by itself right after showing (its barcode timer).
    bool confirmarSozinho = false;
    // How the dialog writes the confirmed set; empty: it commits the set itself before it
    // closes (comercioGravarLinhaPreco). The counter hands the set to its write queue instead
    // and answers at once; anything but Gravada is a refusal the dialog tells as it would its own.
    std::function<ResultadoLinha(const LinhaPrecoComercio& linha, QString* erro)> gravar;
};

// Every hook of the programs, by the part of the system that calls it.
struct Ganchos
{
    GanchosMenu menu;

    // Opening the main database (ConectarBanco): the windows it may need and the main
    // window's log and caption. The servers and the tests leave them empty.
    struct Conexao
    {
        Gancho<void(const QString& linha)> log{"conexao.log"};
        Gancho<void(const QString& email)> mostrarLoginNuvem{"conexao.mostrarLoginNuvem"};
        Gancho<void()> loginAdministrador{"conexao.loginAdministrador"};
        Gancho<void()> mostrarConfigBanco{"conexao.mostrarConfigBanco"};
        Gancho<void()> encerrarAplicacao{"conexao.encerrarAplicacao"};
        // Ends every running copy of the program on this PC.
        Gancho<void()> encerrarCopias{"conexao.encerrarCopias"};
        Gancho<void(const QString& titulo)> definirTitulo{"conexao.definirTitulo"};
        Gancho<void()> converterBancoLegado{"conexao.converterBancoLegado"};
    } conexao;

    // The cloud login's save step.
    struct LoginNuvem
    {
        // Opens the account's database after the save (ConectarBanco in the desktop program);
        // false when it could not be opened.
        Gancho<bool()> conectarBanco{"loginNuvem.conectarBanco"};
        // The menu hiding run after every log in attempt.
        Gancho<void()> ocultarMenus{"loginNuvem.ocultarMenus"};
    } loginNuvem;

    // The employee login window.
    struct LoginFuncionario
    {
        Gancho<void()> ocultarMenus{"loginFuncionario.ocultarMenus"};
        // The cloud login of the account's owner (its button).
        Gancho<void()> loginAdministrador{"loginFuncionario.loginAdministrador"};
        // What closing the window without a login does; empty: the application quits.
        Gancho<void()> encerrarPrograma{"loginFuncionario.encerrarPrograma"};
    } loginFuncionario;

    // The setup wizard.
    struct Assistente
    {
        // The company's record window for that id.
        Gancho<void(const QString& id)> abrirEmpresa{"assistente.abrirEmpresa"};
        // The import from the earlier programs; without it its button is disabled.
        Gancho<void()> abrirMigracao{"assistente.abrirMigracao"};
    } assistente;

    // The main window's start-up and menus.
    struct Inicial
    {
        // Tables, columns and indexes; false when the pass could not run.
        Gancho<bool()> passesSchema{"inicial.passesSchema"};
        // The employee login window (modal); the session says who logged in.
        Gancho<void()> loginFuncionario{"inicial.loginFuncionario"};
        // The company picker in change mode; answers the picked id (empty: none).
        Gancho<QString()> exigirEmpresa{"inicial.exigirEmpresa"};
        // The setup wizard (modal).
        Gancho<void()> abrirAssistente{"inicial.abrirAssistente"};
        // Pull of the companies table from the cloud (errors are the hook's own business).
        Gancho<void()> sincronizarEmpresas{"inicial.sincronizarEmpresas"};
        // The account data window, offered to the owner once (queued to the GUI thread).
        Gancho<void()> abrirMeusDados{"inicial.abrirMeusDados"};
        // Dresses a shortcut button from its botoes.ini value; without it buttons stay hidden.
        Gancho<void(QToolButton* botao, const QString& valor)> carregarBotaoInicial{"inicial.carregarBotaoInicial"};
        // Hides the module menus that menus.ini switches off.
        Gancho<void()> ocultarMenus{"inicial.ocultarMenus"};
        // The update check (starts its own task).
        Gancho<void()> verificarAtualizacoes{"inicial.verificarAtualizacoes"};
        // Concludes the card payments a previous run left approved and unconfirmed.
        Gancho<void()> concluirPendenciasTEF{"inicial.concluirPendenciasTEF"};
        // Records the invoices a previous run left authorised by the emitter but not stored.
        Gancho<void()> concluirPendenciasFiscais{"inicial.concluirPendenciasFiscais"};
    } inicial;

    // The background cloud sync: one cycle's work (pull the companies, pull every table, push
    // every pending row), filled by the sync module; without it the cycle only waits.
    struct Sincronizacao
    {
        Gancho<void()> passo{"sincronizacao.passo"};
    } sincronizacao;

    // The category record window's complements.
    struct Categorias
    {
        // The complement picker; answers the picked complement's price id (empty: none).
        Gancho<QString(QWidget* pai)> escolherComplemento{"categorias.escolherComplemento"};
        // The link record window for a link (empty id: a new one).
        Gancho<void(QWidget* pai, const QString& vinculoId, const QString& categoriaId, const QString& precoId)>
            abrirVinculoComplemento{"categorias.abrirVinculoComplemento"};
    } categorias;

    // The item record window's finance tab: the finance windows for the item.
    struct Itens
    {
        // The instalment generator for the item.
        Gancho<void(QWidget* pai, const QString& itemId)> gerarLancamentos{"itens.gerarLancamentos"};
        // The entry window for an entry (a new id for a new one) of the item.
        Gancho<void(QWidget* pai, const QString& lancamentoId, const QString& itemId)> abrirLancamento{
            "itens.abrirLancamento"};
        // The entry search of the item's entries.
        Gancho<void(QWidget* pai, const QString& itemId)> extratoLancamentos{"itens.extratoLancamentos"};
        // Upload of every pending row, then the pull of items, prices, ingredients, categories
        // and complements; runs on a pool thread and throws on a failure.
        Gancho<void()> atualizarDaNuvem{"itens.atualizarDaNuvem"};
    } itens;

    // The person register's commands whose windows other modules build; each stays disabled
    // while its hook is empty.
    struct Pessoas
    {
        // The permission editor of one employee (modal).
        Gancho<void(QWidget* pai, const QString& pessoaId, const QString& nome)> abrirPermissoes{"pessoas.abrirPermissoes"};
        // The customer balance report of one person (modal).
        Gancho<void(QWidget* pai, const QString& pessoaId)> consultarSaldo{"pessoas.consultarSaldo"};
        // The credit-sale ledger of one person (modal).
        Gancho<void(QWidget* pai, const QString& pessoaId)> verConta{"pessoas.verConta"};
        // Upload of every pending row, then the pull of people and addresses; runs on a pool
        // thread and throws on a failure.
        Gancho<void()> atualizarDaNuvem{"pessoas.atualizarDaNuvem"};
    } pessoas;

    // The permission editor's cash-register picker, filled by the module that owns it.
    struct Permissoes
    {
        // The cash-register picker of the registers; answers the register's id (empty: none).
        Gancho<QString(QWidget* pai)> escolherCaixa{"permissoes.escolherCaixa"};
    } permissoes;
    // The registers' shared pickers, for windows built before the register they pick from.
    struct Cadastros
    {
        // The person picker; answers the picked person's id (empty: none).
        Gancho<QString(QWidget* pai)> escolherPessoa{"cadastros.escolherPessoa"};
    } cadastros;

    // The sale document's steps that finance and the fiscal documents build.
    struct Vendas
    {
        // The cash-register chooser in change mode (withdrawal registers left out); answers
        // the chosen register's id (empty: none).
        Gancho<QString()> escolherCaixa{"vendas.escolherCaixa"};
        // The invoice cancellation window of the document with that access key (modal); true
        // when the tax authority confirmed the invoice's cancellation.
        Gancho<bool(const QString& comercioId, const QString& chaveNfe)> cancelarNotaFiscal{"vendas.cancelarNotaFiscal"};
        // The production tickets of the sale's lines not printed yet, one per production place,
        // on the GUI thread; only the lines really sent to a printer are marked printed. False
        // with the reason in erro when something could not be printed (empty hook: false).
        Gancho<bool(const QString& comercioId, QString* erro)> imprimirProducaoAutomatica{
            "vendas.imprimirProducaoAutomatica"};
        // A receipt or ticket text drawn as a page on a printer queue not marked thermal, in the
        // font chosen for that origin in impressoracupom.ini, as the receipt window prints it;
        // callable from any thread (the servers' print queues). Empty hook: no pages.
        Gancho<bool(const QString& fila, const QString& origem, const QString& texto, const QString& titulo, QString* erro)>
            imprimirTextoPagina{"vendas.imprimirTextoPagina"};
        // The card terminals of a payment button. The TEF screen for the document's total with
        // the method text ("pix", "cartaocredito", ..., "tef"); pagarDinheiro, when given, is
        // what the screen runs when the customer pays cash there; answers true after an
        // approved payment, whose entries the TEF side wrote for that document.
        Gancho<bool(QWidget* pai, const QString& comercioId, double valor, const QString& metodo,
                    std::function<void()> pagarDinheiro)>
            pagarTEF{"vendas.pagarTEF"};
        // The Stone and Mercado Pago terminal screens for the remaining amount of a document
        // (metodo empty: the customer chooses on the terminal); they record the entries
        // themselves.
        Gancho<void(QWidget* pai, const QString& comercioId, const QString& comanda, const QString& metodo,
                    double valor, const QString& pessoa, int parcelas)>
            pagarStone{"vendas.pagarStone"};
        Gancho<void(QWidget* pai, const QString& comercioId, const QString& comanda, const QString& metodo,
                    double valor, const QString& pessoa, int parcelas)>
            pagarMercadoPago{"vendas.pagarMercadoPago"};
        // The sale-line dialog, modal: with the pedido's fields it shows the item's prices and
        // quantity and, on confirmation, writes the line with its complement and ingredient
        // lines (a scale label's quantity, when one was read, replaces the quantity text). The
        // caller reloads the lines and totals afterwards.
        Gancho<void(QWidget* pai, const PedidoLinhaComercio& pedido)> abrirDialogoLinha{"vendas.abrirDialogoLinha"};
        // The same dialog readied ahead of its first line, in short steps from the event loop,
        // by a screen that opens it at every scan, when it is shown (empty: nothing to ready).
        Gancho<void(QWidget* pai)> prepararDialogoLinha{"vendas.prepararDialogoLinha"};
        // The merge window on a document: acao "copiar" adds lines of a quote or purchase
        // request to it, "mesclar" joins it into another open document. True when the merge or
        // copy was completed.
        Gancho<bool(QWidget* pai, const QString& comercioOrigemId, const QString& acao)> mesclarComercios{
            "vendas.mesclarComercios"};
        // The fiscal emission window for the document (modelo 55 NF-e, 65 NFC-e), modal: it
        // builds, sends and records the invoice. True when the invoice was issued.
        Gancho<bool(QWidget* pai, const QString& comercioId, int modelo)> emitirNotaFiscal{"vendas.emitirNotaFiscal"};
        // The fiscal checks before an invoice of the document (operation picker, CFOP rules,
        // recipient, issuer, emitter, products), each failure told and its register offered.
        // True when the invoice may be issued; nothing of the sale but its operation changes.
        Gancho<bool(QWidget* pai, const QString& comercioId, int modelo)> prepararNotaFiscal{"vendas.prepararNotaFiscal"};
        // The model of the document's invoice that was asked for and is not authorised yet
        // (0: none), so the screens offer "emitir novamente".
        Gancho<int(const QString& comercioId)> notaFiscalPendente{"vendas.notaFiscalPendente"};
        // After an approved TEF payment, the sale window's command for the default document:
        // "NFCe", "NFe" or "NaoFiscal" (finalise and print the receipt). Empty: none is issued.
        Gancho<void(QWidget* janelaVenda, const QString& documento)> documentoAposTEF{"vendas.documentoAposTEF"};
        // The instalment generator for the remaining amount of a document (modal), preset with
        // the generator's fields: "comercioid", "pessoaid", "contratoid", "projetoid", "edPessoa"
        // (the person's name), "edDescricao", "edValorParcela", "GrupoOperacao" (0 receive,
        // 1 pay) and "edValorTotal"; it writes the instalments.
        Gancho<void(QWidget* pai, const QVariantMap& campos)> gerarParcelas{"vendas.gerarParcelas"};
        // Payment of valor of a document from the person's prepaid balance (modal); it records
        // the payment.
        Gancho<void(QWidget* pai, const QString& pessoaId, const QString& comercioId, double valor)> pagarComSaldo{
            "vendas.pagarComSaldo"};
        // The animal picker of the farm module (modal), for the origin of a production line:
        // answers the picked animal's id (empty: none) and puts "<name> #<code>" in texto.
        Gancho<QString(QWidget* pai, QString* texto)> escolherAnimal{"vendas.escolherAnimal"};
        // Upload of every pending row, then the pull of the sale documents, their lines and
        // entries, addresses and people; runs on a pool thread (on that thread's own
        // connection) and throws on a failure.
        Gancho<void()> atualizarDaNuvem{"vendas.atualizarDaNuvem"};
    } vendas;

    // What the finance windows reach in windows of other modules; each command stays disabled
    // (or its step is skipped) while its hook is empty.
    struct Financeiro
    {
        // The order-tab service screen with the open sales (modal).
        Gancho<void(QWidget* pai)> abrirVendasAbertas{"financeiro.abrirVendasAbertas"};
        // The financial entries search on one register, today's entries (modal).
        Gancho<void(QWidget* pai, const QString& caixaId, const QString& caixaNome)> abrirExtrato{"financeiro.abrirExtrato"};
        // The plain-text print window with a ready text and the printer settings of origem (modal).
        Gancho<void(QWidget* pai, const QString& texto, const QString& origem)> imprimirTexto{"financeiro.imprimirTexto"};
        // The same window with a text built for the width the user picks there (the payment
        // receipt): gerar(largura, opcao) answers the whole text.
        Gancho<void(QWidget* pai, std::function<QString(int largura, const QString& opcao)> gerar, const QString& origem)>
            imprimirTextoGerado{"financeiro.imprimirTextoGerado"};
        // The sale window on an existing document (modal).
        Gancho<void(QWidget* pai, const QString& comercioId)> abrirVenda{"financeiro.abrirVenda"};
        // Upload of every pending row, then the pull of the financial entries; runs on a pool
        // thread and throws on a failure.
        Gancho<void()> atualizarDaNuvem{"financeiro.atualizarDaNuvem"};
        // The pull of a document's entries from the cloud store into lancamentos (the entries a
        // payment relay recorded there), filled by the sync module; without it the step is
        // skipped. True when the pull ran and the document's entries from the cloud are stored
        // here (at least one); its failures are logged, never thrown.
        Gancho<bool(const QString& comercioId)> atualizarLancamentosComercio{"financeiro.atualizarLancamentosComercio"};
        // A person's trade: sales, lines, entries and debt (modal).
        Gancho<void(QWidget* pai, const QString& pessoaId)> abrirContaPessoa{"financeiro.abrirContaPessoa"};
        // The sale window (modal) on the person's oldest open sale of the selected company, else
        // on a new sale of the person; the person cannot be changed there.
        Gancho<void(QWidget* pai, const QString& pessoaId)> novaVendaPessoa{"financeiro.novaVendaPessoa"};
        // The sale documents search as a picker (modal); answers the picked document's id
        // (empty: none).
        Gancho<QString(QWidget* pai)> escolherComercio{"financeiro.escolherComercio"};
        // The register closing's list of the register's finished sales whose invoice is still
        // pending, one line each; empty when none.
        Gancho<QString(const QString& caixaId)> notasPendentesCaixa{"financeiro.notasPendentesCaixa"};
    } financeiro;
};

Ganchos& ganchos();
// Empties every hook (the tests start from a program that filled none).
void limparGanchos();
