#pragma once
#include <QList>
#include <QPair>
#include <QString>
#include <memory>

// INI files beside the program, with the Windows profile semantics the system relies on:
// case-insensitive sections and keys, a present key with an empty value reads as empty (not
// the default), a missing file or key reads as the default, and every write goes through at
// once. Writes are atomic (written aside, then renamed over the file; a file that is a
// symbolic link is written through it, and the file's mode is kept) and serialised between
// processes with a lock file, since the three programs write the same files.
//
// No write can change another key: a value holding a line break (CR or LF) or a NUL, an
// empty section or key, a section with "]", a key with "=" or beginning with ";", "#" or
// "[", and names with blanks at either end are refused (the routines answer false and the
// file stays as it was). A NUL byte in a file reads as a line end.
//
// File names are relative to the program's folder; lerINIString also takes an absolute path.

// The settings of this workstation (database, selected company, register, devices), shared by
// the three programs.
inline const QString kArquivoConfigLocal = QStringLiteral("config-local.ini");
// The issuer's settings (section "Emitente": who the shop's invoices name as their issuer,
// with its document and address), kept by the issuer register; areas below the fiscal one read
// the shop's own data from it where the company row lacks them.
inline constexpr const char* kArquivoEmitente = "emitente.ini";

QString lerINIString(const QString& secao, const QString& chave, const QString& arquivo, const QString& padrao);
int lerINIInteger(const QString& secao, const QString& chave, const QString& arquivo, int padrao);
bool lerINIBoolean(const QString& secao, const QString& chave, const QString& arquivo, bool padrao);

bool gravarINIString(const QString& secao, const QString& chave, const QString& valor, const QString& arquivo);
bool gravarINIInteger(const QString& secao, const QString& chave, int valor, const QString& arquivo);
bool gravarINIBoolean(const QString& secao, const QString& chave, bool valor, const QString& arquivo);
void gravarINIValor(const QString& secao, const QString& chave, const QString& valor, const QString& arquivo);

// Writes several keys of one section in one go (one lock, one file write). True when written.
bool gravarINIValores(const QString& secao, const QList<QPair<QString, QString>>& valores, const QString& arquivo);

// Removes a whole section (callers that rewrite a list of keys). True when written.
bool apagarINISecao(const QString& secao, const QString& arquivo);

// The value forms, shared by the one-call routines and ArquivoINI.
int textoINIParaInteger(const QString& texto, int padrao, bool* ok = nullptr);

// One file read once, for callers that need many keys of it (start-up, login windows).
class ArquivoINI
{
public:
    explicit ArquivoINI(const QString& arquivo);
    ~ArquivoINI();
    ArquivoINI(const ArquivoINI&) = delete;
    ArquivoINI& operator=(const ArquivoINI&) = delete;

    bool existe(const QString& secao, const QString& chave) const;
    QString lerString(const QString& secao, const QString& chave, const QString& padrao) const;
    int lerInteger(const QString& secao, const QString& chave, int padrao) const;
    bool lerBoolean(const QString& secao, const QString& chave, bool padrao) const;
    QStringList secoes() const;
    QStringList chaves(const QString& secao) const;

private:
    struct Dados;
    std::unique_ptr<Dados> d;
};

// Full path of a settings file name (relative names resolve in the program's folder).
QString caminhoArquivoINI(const QString& arquivo);
