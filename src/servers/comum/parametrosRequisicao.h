#pragma once
#include <httplib.h>

#include <QJsonObject>
#include <QString>

#include <optional>

// What a request carries, read the one way every route reads it.

// The body as a JSON object; nothing when there is no body, it is not valid UTF-8 JSON, or
// it is not an object.
std::optional<QJsonObject> funcaoJSONBodyFromRequestInfo(const httplib::Request& req);

// Kinds of query value a route accepts.
enum class TipoParametro {
    Id,      // letters, digits, '-' and '_', up to 64 characters (row ids, "qrcode7")
    Palavra, // letters only, up to 20 (a profile)
    Inteiro, // an optional '-' and up to 9 digits
    Data,    // yyyy-MM-dd, optionally followed by " hh:mm:ss" and ".zzz"
};

// A query value: empty when absent or empty ("not given"); a value present several times, or
// not of its kind, sets *valido false (the route answers 400).
QString parametro(const httplib::Request& req, const char* nome, TipoParametro tipo, bool* valido);

// The bearer token of the Authorization header; empty without one.
QString tokenDaRequisicao(const httplib::Request& req);

// A row id a client may name (the rule of TipoParametro::Id) (letters, digits, '-' and '_', up
// to 64 characters, not empty).
bool idValido(const QString& id);
