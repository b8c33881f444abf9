#pragma once
#include <QString>
#include <QVariantMap>

// The rules of a movement typed by a user (entry, exit or count of one price): what must be
// filled in before it is saved and the description it gets when none is typed. The row itself
// is edited through a record buffer and stamped when posted.

inline constexpr int kSemOperacao = -99; // no operation chosen yet

// Columns of a new manual movement of the price: selected company and property, value 0, now,
// the logged employee, active.
QVariantMap valoresNovoMovimentoManual(const QString& precoid);

enum class FalhaMovimentoManual { Nenhuma, SemOperacao, QuantidadeInvalida, SemImovel };

// The first rule the movement breaks: an operation is chosen; an entry or exit moves more than
// zero (a count may be zero); a property is given.
FalhaMovimentoManual validarMovimentoManual(int operacao, double quantidade, const QString& imovelid);
QString mensagemFalhaMovimentoManual(FalhaMovimentoManual f);

// "Entrada Manual de 10 UNID." / "Saída Manual de 2,5 KG. no valor de 12,5." / "Contagem de 0 UNID.";
// the value part only for a value above 0.
QString descricaoMovimentoManual(int operacao, double quantidade, const QString& unidade, double valor);

// A weight read by a scale that replaces the quantity: above 0.025, rounded to 3 places.
inline constexpr double kPesoMinimoBalanca = 0.025;
bool pesoSubstituiQuantidade(double peso);
