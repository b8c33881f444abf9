#pragma once
#include <QString>

// What the program keeps in the emitter's own settings file (ACBrMonitor.ini): the
// certificate, the NFC-e security code (CSC), the printers, roll width, margins and logos, the
// environment, and the mode keys that make the emitter take its commands from files.
//
// Two secrets live there because the emitter reads them there and nowhere else: the
// certificate password (in the scrambled form the emitter undoes) and the CSC code (in plain,
// as the emitter reads it). The program keeps no other copy of either; the file is made
// readable by its owner only every time it is written, and the windows show both masked.

struct ConfigEmissor
{
    QString impressoraNFCe; // NFCe ImpressoraPadrao
    QString impressoraNFe;  // Geral Impressora
    QString largura = QStringLiteral("280"); // DANFCe LarguraBobina, as typed
    // Margins in hundredths of a millimetre, as the window's fields hold them.
    int nfceInferior = 80, nfceSuperior = 80, nfceDireita = 51, nfceEsquerda = 60;
    int nfeInferior = 700, nfeSuperior = 700, nfeDireita = 200, nfeEsquerda = 200;
    bool mostrarPreview = true; // DANFE MostrarPreview
    QString logoNFe, logoNFCe;
    QString arquivoPFX;
    QString senhaCertificado; // plain, only in memory
    QString idCSC = QStringLiteral("1");
    QString csc;
};

// The file as the windows show it (the read table's values for missing keys).
ConfigEmissor lerConfigEmissor();

// A margin key's text ("0,8", "7,00", "7.5") as hundredths of a millimetre, rounded half to
// even; 0 when it is not a number. And back: 80 -> "0,8", 51 -> "0,51", 700 -> "7".
int margemDoTexto(const QString& texto);
QString textoDaMargem(int centesimos);

// The writes, each stopping the emitter first (it rewrites its file when it ends). False with
// the reason in erro; a write that was refused leaves the file as it was.
//
// The certificate and mode keys ("Continuar..." of the certificate window, and every write).
bool gravarCertificadoEmissor(const QString& arquivoPFX, const QString& senha, QString* erro);
// The issuer register's step: printers, width, margins and logos (skipped, with the width,
// when the width is not a whole number), the certificate and mode keys, environment, state,
// CSC and preview.
bool gravarConfigEmissorEmitente(const ConfigEmissor& c, bool homologacao, const QString& uf, QString* erro);
// "Aplicar Configurações" of the certificate window: printers, width (skipped when not a whole
// number), certificate and mode keys, CSC, QR code version and the NFC-e preview.
bool gravarConfigEmissorCertificado(const ConfigEmissor& c, QString* erro);

// Gives the file owner-only permissions (it holds the two secrets above).
void protegerIniACBrMonitor();
