#pragma once
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>

// What the write routes read of a posted fields object (column → {kind: value}, the cloud
// document form). Each route names the columns it takes and reads only those; a member of
// another kind than the one asked for counts as absent.

// The stringValue of the member; nothing when absent or of another kind.
std::optional<QString> textoCampo(const QJsonObject& campos, const QString& nome);
// integerValue as the store sends it (a number or its digits as text); nothing otherwise.
std::optional<qint64> inteiroCampo(const QJsonObject& campos, const QString& nome);
// doubleValue or integerValue; nothing otherwise, also for a value that is not finite.
std::optional<double> numeroCampo(const QJsonObject& campos, const QString& nome);
// The texts of an arrayValue of stringValues; nothing when absent or not that form.
std::optional<QStringList> listaTextoCampo(const QJsonObject& campos, const QString& nome);

// The fields of one element of an array of row documents ({"document": {"fields": …}}), or
// the element itself when it is a bare fields object; empty when it is neither.
QJsonObject camposDoDocumento(const QJsonValue& elemento);

// The answer of a write route: {"code": code, "mensagem": mensagem} plus the extra members, in
// that order, compact JSON.
QByteArray respostaEscrita(int code, const QString& mensagem, const QList<QPair<QString, QJsonValue>>& extras = {},
                           const char* nomeCodigo = "code");
