#pragma once
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

#include <atomic>
#include <memory>
#include <stdexcept>

// Item photos: one JPEG per item in the account's cloud file storage, cached beside the
// program as arquivos/<account local id>/fotos/itens/<item id>.jpg; windows show the cached
// file and refresh it in the background. Nothing is stored in the database.
//
// Settings in config-local.ini, section "Fotos" (defaults = the real services):
//   UrlArmazenamento    the file storage's address, https://firebasestorage.googleapis.com
//   Bucket              the storage bucket, <cloud project id>.appspot.com
//   UrlServico          the maker's photo upload service, the site address (Nuvem/SiteURL)
//   ChaveCompartilhada  the constant the upload keys are derived from (installation data, no
//                       built-in value; may be stored encrypted with criptografar)
//   TempoLimiteMs       time-out to connect and of each read or write, 10000
//   PrazoTotalMs        deadline of a whole request, 60000

struct ConfiguracaoFotos
{
    QString urlArmazenamento; // without a trailing '/'
    QString bucket;
    QString urlServico; // without a trailing '/'
    QString chaveCompartilhada;
    int tempoLimiteMs = 10000;
    int prazoTotalMs = 60000;
};
ConfiguracaoFotos lerConfiguracaoFotos();

// A window's own stop signal for its photo tasks: set, a task still running for the window
// neither downloads nor touches its controls. Each window has its own, so closing one window
// never stops another's downloads.
using CancelamentoFotos = std::shared_ptr<std::atomic<bool>>;
inline CancelamentoFotos novoCancelamentoFotos() { return std::make_shared<std::atomic<bool>>(false); }

// The cache file of the item's photo; empty when there is no cloud account or when the
// account id or the item id is not a plain name (letters, digits, "-" and "_"), so no id read
// from outside can lead the file elsewhere.
QString itemCaminhoFoto(const QString& itemId);
// The download address of the item's photo; its "time" changes every second so no cache on
// the way answers an old photo. Empty when itemCaminhoFoto is.
QString itemUrlFoto(const QString& itemId, const QDateTime& agora = QDateTime::currentDateTime());

// "Erro #80: ..." of a failed download.
class ErroFotoItem : public std::runtime_error
{
public:
    explicit ErroFotoItem(const QString& mensagem) : std::runtime_error(mensagem.toStdString()) {}
    QString mensagem() const { return QString::fromStdString(what()); }
};

enum class ResultadoFoto { Baixada, SemFoto, Cancelada };
// Downloads the photo at url into the cache file caminho. 200: the whole body replaces the
// cached file (written aside and renamed, so a broken download leaves the old one). 404:
// there is no photo; the cached file is deleted. Anything else, or no answer, throws
// ErroFotoItem and leaves the cached file as it was. Does nothing once cancelar is set.
ResultadoFoto baixarFotoItem(const QString& url, const QString& caminho, const std::atomic<bool>* cancelar = nullptr);
// baixarFotoItem for the item (empty ids or no account: ErroFotoItem).
ResultadoFoto baixarFotoDoItem(const QString& itemId, const std::atomic<bool>* cancelar = nullptr);

// The item of a price; empty when there is no such price.
QString obterItemIdPreco(const QSqlDatabase& db, const QString& precoId);
