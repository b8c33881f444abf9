#pragma once
#include <QString>

#include <stdexcept>

// A text could not be read as the value it should hold (date-time, number). Raised by the
// conversion routines; callers that read text typed by a user or received from outside catch it.
class ErroConversao : public std::runtime_error
{
public:
    explicit ErroConversao(const QString& mensagem)
        : std::runtime_error(mensagem.toStdString())
    {
    }

    QString mensagem() const { return QString::fromStdString(what()); }
};
