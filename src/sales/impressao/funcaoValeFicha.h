#pragma once
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

// Vouchers (vale / ficha): one small ticket per unit sold. A line of whole units gives one
// voucher per unit, each of quantity 1; a line of a fraction or a weight gives one voucher
// with its own quantity.

// The names the quantity may go by, searched in this order.
inline const QStringList kCamposQuantidade = {"quantidade", "qtd", "qtde", "qtdade", "qte"};

// The first of those names that the row has; empty when none.
QString acharCampoQuantidade(const QVariantMap& linha);
// The value as a number: 0 for nothing or null; numbers as they are; a text read in the shop's
// format (0 when it is not a number).
double lerQuantidadeCampo(const QVariant& valor);
// 1 in the value's own type (integer 1, number 1.0, text "1").
QVariant definirQuantidadeUm(const QVariant& valor);
// Its fractional part is 0 within 1e-7.
bool ehNumeroInteiro(double numero);

// One row per voucher, every column copied (null stays null).
QList<QVariantMap> expandirValesPorQuantidade(const QList<QVariantMap>& linhas);
