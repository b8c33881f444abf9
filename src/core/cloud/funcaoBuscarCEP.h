#pragma once
#include <QObject>
#include <QString>

#include <functional>
#include <stdexcept>

class RegistroBuffer;

// Postal-code (CEP) lookup: the address of a code from the public postal-code web service,
// filled into the address being edited without holding the window up.
//
// Settings in config-local.ini, section "CEP" (defaults = the real service):
//   UrlServico      base address; the request is <UrlServico><8 digits>/json/,
//                   https://viacep.com.br/ws/
//   TempoLimiteMs   time-out to connect and of each read or write, 10000
//   PrazoTotalMs    deadline of the whole request, 15000

struct TDadosEndereco
{
    QString Logradouro;
    QString Complemento;
    QString Bairro;
    QString Cidade;
    QString UF;
    QString CEP; // as the service wrote it
};

class ErroCEP : public std::runtime_error
{
public:
    explicit ErroCEP(const QString& mensagem)
        : std::runtime_error(mensagem.toStdString())
    {
    }
    QString mensagem() const { return QString::fromStdString(what()); }
};

// The typed code without "-", "." or anything but digits ("01.310-100" -> "01310100").
QString limparCEP(const QString& cep);

// Asks the service (blocking: call it off the GUI thread). Throws ErroCEP with
// "CEP inválido ou tamanho incorreto." when the cleaned code does not have 8 digits, and
// "Erro ao buscar CEP: " + the reason for anything else: no answer or a late one, an error
// status, an answer that is not the service's JSON, or "Nenhum endereço encontrado para este
// CEP." for a code the service does not know.
TDadosEndereco buscarCEP(const QString& cep);

// The lookup on a worker thread; the answer comes back on the GUI thread, to aoEncontrar on
// success or to aoFalhar (optional) with the message of buscarCEP, and only while contexto
// still exists: a window closed meanwhile is never touched. Returns at once; false (nothing
// started) for a code that does not clean to 8 digits or without contexto.
bool buscarCEPEmSegundoPlano(QObject* contexto, const QString& cep,
                             std::function<void(const TDadosEndereco&)> aoEncontrar,
                             std::function<void(const QString& mensagem)> aoFalhar = {});

// What a record window's CEP field does on leaving: the lookup in the background, then the
// address into the row of registro (table enderecos or any row with its address columns).
// registro must live as long as contexto (the window that owns both). A failure changes
// nothing and shows nothing.
bool preencheCEPDBPadrao(QObject* contexto, RegistroBuffer* registro, const QString& cep);

// The fill step: a row being browsed goes to edit; logradouro, complemento, municipio, uf,
// bairro, then pais "BRASIL" when the state is known; the row is not posted. A column the row
// lacks ends the fill there.
void preencherEnderecoDataSet(const TDadosEndereco& endereco, RegistroBuffer& registro);
// One column: a blank name or value changes nothing; the value (trimmed) goes in when the
// column is empty, and always for uf and municipio.
void preencherCampoEndereco(const QString& campo, const QString& valor, RegistroBuffer& registro);
