#pragma once
#include <QHash>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <mutex>
#include <type_traits>
#include <utility>

class QWidget;

// The hooks through which a lower layer reaches what an upper one builds: a window of the
// registers, the schema passes, the sync module's cycle. Each is named and typed, and empty
// until the program (its main) or the module that owns the work fills it at start-up. An
// empty hook means the command is not there: the caller skips the step or hides the command,
// never fakes it.
//
// Each area declares its hooks in a header of its own, beside their callers, as a group
// struct reached through grupoGanchos<Group>() (core/startup/ganchosInicio.h,
// sales/ganchosVendas.h, ...); a hook that core calls or fills is declared in core, so that no
// layer includes one above it. This header keeps the mechanism: the hook, the menu's registry
// and the emptying of every group.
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

GanchosMenu& ganchosMenu();

// Adds an emptying step to limparGanchos; grupoGanchos enrols each group's limpar() through it.
void inscreverLimpezaGanchos(std::function<void()> limpar);

// The one object of a group of hooks (a struct whose limpar() empties each of its hooks), made
// on first use and enrolled so that limparGanchos empties it too.
template <typename Grupo>
Grupo& grupoGanchos()
{
    static Grupo grupo;
    static const bool inscrito = (inscreverLimpezaGanchos([] { grupo.limpar(); }), true);
    (void)inscrito;
    return grupo;
}

// Empties each of the hooks given.
template <typename... G>
void limparTodos(G&... ganchos)
{
    (ganchos.limpar(), ...);
}

// Empties every hook of every area and the menu's registry (the tests start from a program
// that filled none).
void limparGanchos();
