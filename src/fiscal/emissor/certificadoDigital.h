#pragma once
#include <QDateTime>
#include <QString>

// The shop's A1 digital certificate: a PKCS#12 file (.pfx) with the company's key and
// certificate, opened with its password. The program reads it to show whose it is and until
// when it serves, and keeps its own copy in a private folder that the emitter is pointed at,
// so the file the user chose (a pen drive, a shared folder) can go away.

enum class EstadoCertificado {
    Valido,
    ArquivoInexistente,
    SenhaIncorreta, // or a file that is no PKCS#12 at all: OpenSSL cannot tell them apart
    SemCertificado, // a PKCS#12 without a certificate and key
    Vencido,
    AindaNaoValido,
};

struct InfoCertificado
{
    EstadoCertificado estado = EstadoCertificado::ArquivoInexistente;
    QString titular; // the holder's name (common name without the CNPJ)
    QString cnpj;    // from the ICP-Brasil field of the alternative names, else the common name
    QDateTime validoDe, validoAte; // UTC
    int diasRestantes = 0;
    QString detalhe; // OpenSSL's reason, for the technical detail of a message

    bool valido() const { return estado == EstadoCertificado::Valido; }
    // Valid, but within the warning days of its end.
    bool venceEmBreve() const;
};

inline constexpr int kDiasAvisoVencimento = 30;

// Opens the file with the password. agora: the moment validity is judged at (tests).
InfoCertificado lerCertificadoA1(const QString& arquivo, const QString& senha,
                                 const QDateTime& agora = QDateTime::currentDateTimeUtc());

// The message for the user: empty for a valid certificate far from its end; the reason it
// cannot serve; or the warning of its end within kDiasAvisoVencimento days.
QString mensagemCertificado(const InfoCertificado& info);
// "Titular: ...  CNPJ: ...  Validade: dd/mm/aaaa" for the window.
QString resumoCertificado(const InfoCertificado& info);

// The private copy: <program folder>/certificado/certificado.pfx, the folder readable by the
// owner only (0700) and the file too (0600).
QString caminhoCertificadoPrivado();
// Copies the file there, replacing an earlier copy only once the new one is whole. A file
// that is already the private copy is left as it is. False with the reason in erro.
bool copiarCertificadoPrivado(const QString& origem, QString* erro);

// The tax authority's service status asked through the emitter ("NFE.StatusServico()" through
// the folder's command queue), waiting for its answer up to prazoMs. 107 is the service in
// operation with the certificate and password accepted.
struct ResultadoStatusServico
{
    bool respondeu = false;
    QString cStat;
    QString resposta; // the whole answer text
    bool ok() const { return cStat == QLatin1String("107"); }
};
inline constexpr int kPrazoStatusServicoMs = 14000;
ResultadoStatusServico consultarStatusServico(int prazoMs = kPrazoStatusServicoMs);
