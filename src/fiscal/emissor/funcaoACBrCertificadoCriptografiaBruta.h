#pragma once
#include <QString>

// The certificate password as the emitter's settings file keeps it ([Certificado] Senha): a
// reversible scrambling the emitter undoes, so the file does not show the password as typed.
// It is not encryption: anyone with the file and this routine can read the password, which is
// why the file must stay readable by the shop's user only.
QString criptografarSenhaCertificado(const QString& senha);
// The password back; an empty text for a value that was not written by criptografarSenhaCertificado.
QString descriptografarSenhaCertificado(const QString& guardada);
