#pragma once
#include "servers/comum/servidorHttp.h"

#include <QByteArray>
#include <QString>

// Files of a server's web app. The text is always sent as UTF-8. A file is compressed once,
// kept with its validator (its size and time of change, looked at for every request): a
// changed file is read and compressed again at once, an unchanged one costs its compression
// never again, however many clients ask for it.

enum class LeitorArquivo {
    PorMarca, // decoded by its byte-order mark (UTF-8, UTF-16 LE/BE), the mark dropped; a file
              // without one is taken as UTF-8, the encoding of every file we ship
    Utf8,     // the bytes as they are (a mark stays in the text)
};

// The file's text as sent. Throws std::runtime_error when the file cannot be read.
QByteArray lerArquivoEstatico(const QString& caminho, LeitorArquivo leitor);

// A text as sent and its gzip form, made once.
struct TextoEstatico
{
    QByteArray corpo;
    QByteArray gzip;
};
TextoEstatico comprimirEstatico(QByteArray corpo);

// Answers the text with the type, compressed for a client that accepts gzip; an empty text
// is answered 404.
void responderEstatico(const httplib::Request& req, httplib::Response& res, const TextoEstatico& texto, const char* tipo);

// A route that answers the file (a path inside the program's folder) with the content type.
// A missing file makes the route throw, which the router answers as an internal error.
RotaHttp rotaArquivo(const QString& relativoPrograma, const char* tipo, LeitorArquivo leitor);
