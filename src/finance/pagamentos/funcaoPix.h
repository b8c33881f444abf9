#pragma once
#include <QByteArray>
#include <QString>
#include <QVector>

// Static PIX codes: the "copy and paste" text (BR Code) that a payer's bank app reads to pay a
// fixed amount to the shop's key, and the QR code that carries it.
//
// The text is a chain of EMV fields, each an id of two digits, a length of two digits and the
// value: 00 format "01"; 26 the account (26.00 "br.gov.bcb.pix", 26.01 the key, 26.02 a free
// text when it fits); 52 "0000"; 53 "986" (real); 54 the amount with a point and two decimals
// (left out when there is no amount: the payer types it); 58 "BR"; 59 the receiver's name (at
// most 25 characters); 60 the city (at most 15); 61 the postal code when it has 8 digits; 62.05
// the transaction id (letters and digits, at most 25, "***" when none); and 63 the CRC16-CCITT
// (polynomial 0x1021, start 0xFFFF) of everything before it, "6304" included, as 4 upper-case
// hexadecimal digits.
//
// Character rules: name, city and transaction id are folded to plain letters by their
// compatibility decomposition ("São" -> "Sao", "Nº" -> "No"), then lose every character a bank
// app may not read (anything outside printable ASCII), then are cut to their length.
// The whole text is therefore plain ASCII: one character, one byte.
//
// Typical use (booklets, the payment dialog):
//   QString erro;
//   const QString texto = payloadPix(recebedorPixDaEmpresa(), {.valor = 80.5, .txid = "AB12C"}, &erro);
//   const MatrizQR qr = codificarQRCode(texto, &erro);   // then imagemQRCode(qr) in a window

// Who receives: the key and the name and city shown to the payer.
struct RecebedorPix
{
    QString chave;
    QString nome;
    QString cidade;
    QString cep; // optional
};

// What is charged.
struct CobrancaPix
{
    double valor = 0;      // 0: the payer types the amount
    QString txid;          // transaction id shown in the payer's statement
    QString infoAdicional; // a free text (26.02), cut or left out when the key leaves no room
};

// The receiver of the selected company: the settings "formCarneschavepix", "formCarnesNome",
// "formCarnesCidade" and "formCarnesCEP" (empty when not set).
RecebedorPix recebedorPixDaEmpresa();
// Told where a PIX payment finds no key: where the company's key is set.
QString mensagemPixSemChave();

// What a typed key is, and the form the payment system stores it in: an e-mail in lower case;
// a random key (8-4-4-4-12 hexadecimal) in lower case; a phone as "+" and its digits
// ("+5511987654321"; a Brazilian number typed without the country code gets "+55"); a CPF or
// CNPJ as its digits, an alphanumeric CNPJ as its 14 characters with the letters in capitals
// ("12.abc.345/01de-35" -> "12ABC34501DE35").
//
// The marks typed decide: "+", brackets or blanks make a phone ("(11) 97812-8657",
// "11 97812-8657"), points or a slash a document ("123.456.789-09"), whatever the digits would
// also pass for. Bare digits: 14 are a CNPJ; 11 are a CPF when the check digits are right, a
// phone when they read as a mobile (area code, then 9), and both at once are not guessed
// (CPFouTelefone: the user is asked). A document whose check digits are wrong is invalid,
// never taken for a phone.
enum class TipoChavePix { Vazia, Email, Aleatoria, Telefone, CPF, CNPJ, CPFouTelefone, Invalida, Outra };
struct ChavePixDigitada
{
    TipoChavePix tipo = TipoChavePix::Vazia;
    QString chave;    // the stored form (for CPFouTelefone, the digits)
    QString mensagem; // why an invalid key is refused, for the user
};
ChavePixDigitada lerChavePixDigitada(const QString& chave);

// The stored key in the payment system's form. Stored keys are already in it, where 11 bare
// digits stand for a CPF (a phone is stored with its "+55"); a text that is no key is only
// trimmed.
QString normalizarChavePix(const QString& chave);
// The stored key as its box shows it again: a CPF or CNPJ masked, so that reading the box back
// gives the same kind without asking.
QString chavePixParaExibir(const QString& guardada);

// A name or city by the character rules above, cut to maximo characters.
QString textoCampoPix(const QString& texto, int maximo);

// CRC16-CCITT (0x1021, start 0xFFFF, no reflection) of the bytes.
quint16 crc16Pix(const QByteArray& dados);

// The copy-and-paste text; empty, with the reason in erro (a message for the user), when the
// key is empty, invalid (lerChavePixDigitada) or too long, the name or city is missing, or the amount is negative or too
// large for the field.
QString payloadPix(const RecebedorPix& recebedor, const CobrancaPix& cobranca, QString* erro = nullptr);
// The same for the plain values.
QString payloadPix(const QString& chave, const QString& nome, const QString& cidade, double valor,
                   const QString& txid, QString* erro = nullptr);

// A QR code's modules, row by row (true = dark), without the quiet zone.
struct MatrizQR
{
    int lado = 0;
    QVector<bool> modulos;
    bool vazia() const { return lado == 0; }
    bool escuro(int x, int y) const { return modulos.at(y * lado + x); }
};
// The QR code of the text (byte mode, error correction level M); empty, with the reason in
// erro, when it cannot be made.
MatrizQR codificarQRCode(const QString& texto, QString* erro = nullptr);
