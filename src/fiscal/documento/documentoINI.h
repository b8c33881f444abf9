#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

#include <stdexcept>

// The invoice as the fiscal emitter reads it: one INI document built in memory and written
// once. Sections and keys keep the order of their first writing; writing a key again replaces
// its value where it stands. Names are matched as the writers spell them (the emitter itself
// reads them without regard to case).
// The file is Windows-1252 with CR LF, the emitter's own form.
class DocumentoINI
{
public:
    void gravar(const QString& secao, const QString& chave, const QString& valor);
    QString ler(const QString& secao, const QString& chave) const;
    bool temSecao(const QString& secao) const;
    bool temChave(const QString& secao, const QString& chave) const;
    QStringList secoes() const;

    QByteArray bytes() const;
    // Writes the file whole (aside, then renamed over an old one). False with the reason.
    bool salvar(const QString& caminho, QString* erro = nullptr) const;

private:
    struct Secao
    {
        QString nome;
        QList<QPair<QString, QString>> chaves;
        // key -> position, made only once a section has more keys than any the writers fill
        // (some 50 at most): a scan of a few dozen short names finds a key sooner than a hash,
        // and a document has some 14 sections per line.
        QHash<QString, int> indice;
        int posicao(const QString& chave) const;
        void acrescentar(const QString& chave, const QString& valor);
    };
    Secao* secao(const QString& nome, bool criar);
    const Secao* secao(const QString& nome) const;
    QList<Secao> m_secoes;
    QHash<QString, int> m_indice; // section -> position
    int m_ultima = -1;            // the section written last
};

// A writer of the document could not do its part: the document is not issued, and the text is
// what the operator is told.
class ErroDocumentoFiscal : public std::runtime_error
{
public:
    explicit ErroDocumentoFiscal(const QString& mensagem)
        : std::runtime_error(mensagem.toStdString())
    {
    }
    QString mensagem() const { return QString::fromStdString(what()); }
};

// Value texts of the document, the same on every machine whatever its own locale:
// a decimal as the shortest text that reads back as the same value with at most 15
// significant digits, a decimal comma, no thousands separator and no exponent (100 -> "100",
// 7.5 -> "7,5", 66.666666666666671 -> "66,6666666666667"). A value that is not finite has no
// text: ErroDocumentoFiscal.
QString textoDecimalFiscal(double valor);
// Date and time as the Brazilian workstation writes them: "dd/MM/yyyy hh:mm:ss".
QString textoDataHoraFiscal(const QDateTime& quando);
// The number of a repeated section: at least three digits ("001", "1000").
QString numeroSecaoFiscal(int n);

// The tax rounding of ABNT NBR 5891, on the value as a decimal of 15 significant digits: a
// value exactly halfway goes to the even last kept digit (2.345 -> 2.34, 2.355 -> 2.36,
// 444350.555 -> 444350.56), a 5 followed by any digit other than 0 rounds up (2.34500002 ->
// 2.35); the sign is kept aside (-2.355 -> -2.36). The same at every magnitude.
double arredondarValor(double valor, int casas = 2);
