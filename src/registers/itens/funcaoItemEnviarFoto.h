#pragma once
#include <QString>

// Upload of an item's new photo through the maker's photo service (address and shared
// constant in config-local.ini [Fotos], see funcaoItemCarregarFoto.h): a multipart POST of
// idToken, itemid and imagem to <UrlServico>/central/fotos-php/fotos-upload.php with the
// account and its keys in the query, every value percent-encoded. The service answers JSON
// {"code": "200", "message": "..."}; another code is a refusal, told with its message.

// The two upload keys: chave = md5(constant + account local id), t = md5(constant + account
// local id + account UID + profile), lower case. Both empty when the installation has no
// shared constant.
struct ChavesEnvioFoto
{
    QString chave;
    QString t;
    bool validas() const { return !chave.isEmpty() && !t.isEmpty(); }
};
ChavesEnvioFoto chavesEnvioFoto(const QString& perfil = QStringLiteral("admin"));

// The upload address with its query.
QString urlEnvioFoto(const QString& uid, const QString& perfil, const QString& chave, const QString& t);

struct ResultadoEnvioFoto
{
    bool ok = false;
    // What to show when not ok: the service's message, or "Erro ao enviar foto: " and the reason.
    QString mensagem;
};
// Sends the file as the item's photo (the cloud token checked first). Never throws.
ResultadoEnvioFoto itemEnviarFoto(const QString& itemId, const QString& uid, const QString& perfil,
                                  const QString& arquivo, const QString& chave, const QString& t);
