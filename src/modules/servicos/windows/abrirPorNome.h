#pragma once
#include <QString>
#include <QVariantMap>

class QWidget;

// The windows of other modules (the sale window, the financial entry windows) are reached by the
// names they registered in ganchos().menu, never by their headers.
inline const QString kJanelaVenda = QStringLiteral("TformComerciosFormulario");
inline const QString kJanelaLancamento = QStringLiteral("TformLancamentosFormulario");
inline const QString kJanelaLancamentos = QStringLiteral("TformLancamentosPesquisa");
// The settlement of one entry ("id", "operacao", "valor"): made only when the entry may be settled.
inline const QString kJanelaQuitacao = QStringLiteral("TformLancamentosQuitacao");
// The booklets of a query's entries ("sql", "valores").
inline const QString kJanelaCarnes = QStringLiteral("TformCarnes");

// Whether a window is registered under that name (its command is disabled otherwise).
bool janelaRegistrada(const QString& nome);

// Shows modally the window registered under nome, with those presets; false when nobody
// registered it. A window its module keeps for the whole run (manter) is not freed here.
bool abrirJanelaRegistrada(QWidget* pai, const QString& nome, const QVariantMap& predefinicoes, bool manter = false);

// A new sale document of that kind (comercios.tipo) for a contract or a project, in the sale
// window the program keeps for the whole run: every field it relies on is set again.
void abrirNovaNegociacao(QWidget* pai, int tipo, const QString& contratoid, const QString& projetoid);

// The presets of the entries search with every operation of the list ticked.
QVariantMap predefinicoesExtrato();
