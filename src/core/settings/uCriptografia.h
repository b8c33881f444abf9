#pragma once
#include <QString>

// Secrets the programs must read back (tokens, account and certificate passwords, payment
// keys) are kept in settings files encrypted: libsodium secretbox under the installation's
// key file, <program folder>/chave-segredos.key (32 random bytes, mode 0600), created on
// first use and shared by the three programs. Never log or show a secret or its plain form.

// "qv1:" + base64(nonce || ciphertext); a fresh nonce each call, so the same value gives a
// different text every time. The empty text stays empty. Empty too when the key file cannot
// be read or created (the value could not be protected).
QString criptografar(const QString& texto);
// The value criptografar was given. A text without the "qv1:" prefix (a value typed by hand
// into a settings file) comes back unchanged; a damaged value, or one written under another
// key, gives an empty text.
QString descriptografar(const QString& texto);
