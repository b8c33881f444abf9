#pragma once
#include <QString>

#include <optional>

// Commission of the employees, two ways: a percentage per company applied to the credits and
// receivables they book (setting "financeiro_comissao", read into the session at start-up, so
// a change applies from the next start), and each item's own percentage, applied to the sale
// lines of that item.

inline constexpr const char* kConfiguracaoComissao = "financeiro_comissao";

// A percentage typed in the shop's format ("7,5"): the number, or nothing (the message for the
// user in erro) when the text is empty, not a number, below 0 or above 100. vazio is the
// message for an empty text.
std::optional<double> lerPercentual(const QString& texto, const QString& vazio, QString* erro = nullptr);

// The company's percentage on entries as stored (empty when none).
QString comissaoLancamentosGravada(const QString& empresaId);
// Stores the percentage as typed after checking it; false with the message in erro.
bool gravarComissaoLancamentos(const QString& texto, const QString& empresaId, QString* erro = nullptr);
// Sets the percentage of every item of the company, stamped, in one statement; false with the
// reason in erro. The value is bound as a number.
bool aplicarComissaoItens(double percentual, const QString& empresaId, QString* erro = nullptr);
// "7.5": the percentage as the database stores it, for the report of the change.
QString textoPercentualGravado(double percentual);
