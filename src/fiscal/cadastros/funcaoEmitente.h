#pragma once
#include "core/settings/funcaoConfigINI.h"

#include <QString>
#include <QStringList>

// The issuer's settings file emitente.ini (beside the program): who the invoices name as their
// issuer, the last numbers issued of each model, the environment and the emission type. The
// issuer register edits it; the emission reads it through the same routines, so the defaults
// of a file without those keys are one and the same everywhere: homologation (never a real
// invoice by accident) and no number issued yet (the first document is number 1).

inline constexpr const char* kAmbienteProducao = "1";
inline constexpr const char* kAmbienteHomologacao = "2";
inline constexpr const char* kAmbientePadrao = kAmbienteHomologacao;
inline constexpr int kUltimoNumeroPadrao = 0;
inline constexpr const char* kSeriePadrao = "1";

// "1" or "2" as stored; a missing key is homologation, and anything but "1" counts as it.
QString ambienteEmitente();
// The last number issued of model 55 (SequenciaNF nNF) or 65 (SequenciaNFC numero).
int ultimoNumeroEmitente(int modelo);
// The series text of the model (SequenciaNF / SequenciaNFC serie).
QString serieEmitente(int modelo);
// The same three from the file already read: a document reads the file once for everything
// it takes from it (each call above opens it).
QString ambienteEmitente(const ArquivoINI& emitente);
int ultimoNumeroEmitente(const ArquivoINI& emitente, int modelo);
QString serieEmitente(const ArquivoINI& emitente, int modelo);

// Captions of the two choices, in the order of their values (1 first).
QStringList opcoesCRT();
QStringList opcoesTipoEmissao();

struct DadosEmitente
{
    int crt = 1;
    QString cnpj, razao, fantasia, ie, iest, im, cnae;
    QString logradouro, numero, complemento, bairro, codigoMunicipio, municipio, codigoUF, uf, cep;
    QString codigoPais = QStringLiteral("1058");
    QString pais = QStringLiteral("BRASIL");
    QString fone, cMunFG;
    bool sincrono = true;
    QString pisCST = QStringLiteral("99");
    QString cofinsCST = QStringLiteral("99");
    QString serieNFC = QLatin1String(kSeriePadrao);
    QString numeroNFC = QString::number(kUltimoNumeroPadrao);
    QString serieNF = QLatin1String(kSeriePadrao);
    QString nNF = QString::number(kUltimoNumeroPadrao);
    QString cNF; // the next NF-e number
    bool homologacao = true;
    int tipoEmissao = 1;
    QString respTecCNPJ, respTecContato, respTecEmail, respTecFone;
    QString contadorCNPJ; // autXML01
};

// The file as the register shows it; the next NF-e number is always the last plus 1.
DadosEmitente lerDadosEmitente();

// Which field a failed check points at, so the window can show its tab and focus it.
enum class CampoEmitente {
    Nenhum, CNPJ, Razao, Fantasia, Fone, IE, Logradouro, Numero, Bairro, Municipio, UF, CEP, Pais,
    ContadorCNPJ, RespTecContato, RespTecEmail, RespTecFone, IdCSC,
};
struct ProblemaEmitente
{
    CampoEmitente campo = CampoEmitente::Nenhum;
    QString mensagem;
    explicit operator bool() const { return campo != CampoEmitente::Nenhum; }
};

// The text a field keeps once left: CNPJ and document numbers reduced to their characters, an
// IE to its digits unless it is exactly ISENTO, phones and CEP to digits.
QString normalizarIE(const QString& ie);
// An empty text or a valid CNPJ (the alphanumeric form included).
bool cnpjAceito(const QString& cnpj);

// The save's checks in their order (required fields, state codes, the states' own rules, the
// CSC id). It may fill what a rule fills by itself: the codes of municipality and state, and in
// the states that require a technical responsible an empty responsible's CNPJ with the issuer's.
// Nothing is written. cscPreenchido / idCSC: the CSC fields of the window.
ProblemaEmitente validarDadosEmitente(DadosEmitente& d, bool cscPreenchido, const QString& idCSC);

// Writes every key of the register; false when the file could not be written.
bool gravarDadosEmitente(const DadosEmitente& d);
