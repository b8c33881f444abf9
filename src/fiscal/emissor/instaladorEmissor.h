#pragma once
#include <QString>

// The emitter's installer: fetched from the download server (a setting: "EnderecoDownload" of
// section "EmissorFiscal" in emitente.ini, empty by default, path "/download/instalador_acbr.exe"),
// checked against the SHA-256 digest published with it (setting "SHA256Instalador", 64 hex
// digits) and only then kept and started. A download that fails or does not match leaves no
// file behind. The file is "instalador_acbr_v<version>" in the program's folder, so a program
// of another version does not take an installer left by an earlier one.

QString arquivoInstalador();
bool instaladorPresente();
// The full address; empty when no server is configured.
QString urlInstalador();

// Fetches the installer (any earlier file is removed first). False with
// the message for the user in erro.
bool baixarInstalador(QString* erro);
// True when the file is there and its digest is the configured one.
bool verificarInstalador(QString* erro = nullptr);
// Checks the file again, then installs what can be installed on this system: a ZIP archive is
// unpacked into the emitter's folder (feito says where); a Windows installer cannot run here
// and is refused with the reason; any other program is started with the argument "/SILENT",
// without waiting.
bool executarInstalador(QString* erro, QString* feito = nullptr);
