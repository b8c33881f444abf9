#pragma once
#include <QString>

#include <functional>
#include <mutex>
#include <type_traits>
#include <utility>

class QToolButton;
class QWidget;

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

// Every hook of the programs, by the part of the system that calls it.
struct Ganchos
{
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
        // Opens the account's database after the save (ConectarBanco in the desktop program).
        Gancho<void()> conectarBanco{"loginNuvem.conectarBanco"};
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
        // The import from the earlier programs; without it its button is hidden.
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

    // The cash registers.
    struct Caixas
    {
        // The register chooser in lookup mode (the permission editor's "Vincular Caixa"); answers
        // the picked register's id (empty: none). Never changes the session's working register.
        Gancho<QString(QWidget* pai)> escolherCaixa{"caixas.escolherCaixa"};
    } caixas;

    // What the finance windows reach in windows of other modules; each command stays disabled
    // (or its step is skipped) while its hook is empty.
    struct Financeiro
    {
        // The people search as a picker (employees only with somenteFuncionarios); the picked id.
        Gancho<QString(QWidget* pai, bool somenteFuncionarios)> escolherPessoa{"financeiro.escolherPessoa"};
        // The order-tab service screen with the open sales (modal).
        Gancho<void(QWidget* pai)> abrirVendasAbertas{"financeiro.abrirVendasAbertas"};
        // The financial entries search on one register, today's entries (modal).
        Gancho<void(QWidget* pai, const QString& caixaId, const QString& caixaNome)> abrirExtrato{"financeiro.abrirExtrato"};
        // The plain-text print window with a ready text and the printer settings of origem (modal).
        Gancho<void(QWidget* pai, const QString& texto, const QString& origem)> imprimirTexto{"financeiro.imprimirTexto"};
    } financeiro;
};

Ganchos& ganchos();
// Empties every hook (the tests start from a program that filled none).
void limparGanchos();
