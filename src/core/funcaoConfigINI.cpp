/*
 * Reads and writes single values of INI files through SimpleIni. Each lerINI function parses the
 * file again, while an ArquivoINI object parses it once at construction and answers from that
 * copy. Writes meet in alterarArquivo: it takes a cross-process lock, loads the current file,
 * changes it in memory and puts the result in place by a rename. Readers therefore take no lock,
 * since they open either the old file or the new one. A missing file or key, or a text that is no
 * number where one is asked for, gives the caller's default.
 */
#include "core/funcaoConfigINI.h"

#include "platform/pastaPrograma.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

// Values are UTF-8 bytes; names compare without regard to ASCII case.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>

namespace {

// A value read back is at most this long, as the Windows profile functions give it.
constexpr int kTamanhoMaximoValor = 2047;

using Ini = CSimpleIniA; // the case-insensitive variant

// Must run before loading, because these options steer the parser too. With multi-key off, a key
// repeated in a section keeps its last value; with spaces off, entries are saved as name=value.
void configurar(Ini& ini)
{
    ini.SetUnicode(true);
    ini.SetMultiKey(false);
    ini.SetMultiLine(false);
    ini.SetSpaces(false);
}

// False when the file cannot be opened or parsed. SimpleIni's failures are the negative codes, so
// any result from zero up counts as loaded. An empty path fails at fopen.
bool carregar(Ini& ini, const QString& caminho)
{
    configurar(ini);
    const QByteArray c = QFile::encodeName(caminho);
    FILE* f = std::fopen(c.constData(), "rb");
    if (!f) return false;
    const SI_Error r = ini.LoadFile(f);
    std::fclose(f);
    return r >= 0;
}

// Cross-process write lock: a hidden lock file beside the INI file. The INI file itself
// cannot carry the lock, since every write replaces it by a rename.
class TravaArquivo
{
public:
    // For /srv/app/config.ini the lock file is /srv/app/.config.ini.lock. O_CLOEXEC keeps the
    // descriptor from passing to programs this process starts.
    explicit TravaArquivo(const QString& caminhoIni)
    {
        const QFileInfo fi(caminhoIni);
        const QByteArray trava = QFile::encodeName(fi.absolutePath() + "/." + fi.fileName() + ".lock");
        m_fd = ::open(trava.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd >= 0) {
            // Waits with no time limit while another process holds the lock; a signal that
            // interrupts the wait only starts it again.
            while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
            }
        }
    }
    // The lock file stays on disk. Removing it would let one process hold the deleted file while
    // another locks a new one of the same name.
    ~TravaArquivo()
    {
        if (m_fd >= 0) {
            ::flock(m_fd, LOCK_UN);
            ::close(m_fd);
        }
    }
    bool ok() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

// Runs under the lock of alterarArquivo. The temporary file sits in the folder of the destination,
// because a rename is atomic only within one file system.
bool escreverAtomico(const QString& caminho, const std::string& conteudo)
{
    const QByteArray destino = QFile::encodeName(caminho);
    const QByteArray temp = destino + ".tmp" + QByteArray::number(::getpid());
    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const char* p = conteudo.data();
    size_t falta = conteudo.size();
    bool ok = true;
    // write may take fewer bytes than asked: if it takes 4096 of 5000, p moves on by 4096 and the
    // next round sends the other 904.
    while (falta > 0) {
        const ssize_t n = ::write(fd, p, falta);
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        p += n;
        falta -= static_cast<size_t>(n);
    }
    // The data must reach the disk before the rename; otherwise a power cut could leave the final
    // name on a file with no contents.
    if (ok && ::fsync(fd) != 0) ok = false;
    if (::close(fd) != 0) ok = false;
    if (ok && ::rename(temp.constData(), destino.constData()) != 0) ok = false;
    // On failure only the temporary file goes; the previous INI file is still there, unchanged.
    if (!ok) ::unlink(temp.constData());
    return ok;
}

// Runs one read-change-write cycle. The lock lives until the function returns, so it also covers
// the rename; releasing it earlier would let two writers start from the same contents and lose one
// change.
template <typename Alterar>
bool alterarArquivo(const QString& arquivo, Alterar alterar)
{
    const QString caminho = caminhoArquivoINI(arquivo);
    if (caminho.isEmpty()) return false;
    TravaArquivo trava(caminho);
    if (!trava.ok()) return false;
    // A file that does not exist yet starts as an empty one. A file that exists but fails to load
    // stops the write, so its keys are not replaced by the new ones alone.
    Ini ini;
    // Read the current file under the lock, so another process's keys are kept.
    if (!carregar(ini, caminho) && QFileInfo::exists(caminho)) return false;
    alterar(ini);
    std::string conteudo;
    if (ini.Save(conteudo) < 0) return false;
    return escreverAtomico(caminho, conteudo);
}

// The lambda may hold references to the local byte arrays because alterarArquivo runs it before
// returning.
bool gravar(const QString& secao, const QString& chave, const QString& valor, const QString& arquivo)
{
    const QByteArray s = secao.toUtf8(), k = chave.toUtf8(), v = valor.toUtf8();
    return alterarArquivo(arquivo, [&](Ini& ini) { ini.SetValue(s.constData(), k.constData(), v.constData()); });
}

// A key present with an empty value exists, so string reads give the empty text and not the
// default. Pass a null valor to test only for presence.
bool valorExiste(const Ini& ini, const QString& secao, const QString& chave, QString* valor)
{
    const QByteArray s = secao.toUtf8(), k = chave.toUtf8();
    const char* v = ini.GetValue(s.constData(), k.constData(), nullptr);
    if (!v) return false;
    if (valor) *valor = QString::fromUtf8(v).left(kTamanhoMaximoValor);
    return true;
}

// Any integer other than zero is true: "1" and "-1" are, "0" is not. Texts such as "true" or an
// empty value give padrao.
bool textoParaBoolean(const QString& t, bool padrao)
{
    bool ok = false;
    const int n = textoINIParaInteger(t, 0, &ok);
    return ok ? n != 0 : padrao;
}

}

// An empty name stays empty, which makes loading fail and alterarArquivo refuse to write.
QString caminhoArquivoINI(const QString& arquivo)
{
    if (arquivo.isEmpty()) return {};
    if (arquivo.startsWith('/')) return arquivo;
    return caminhoPrograma(arquivo);
}

// Blanks around the number are dropped, so " 42 " gives 42 and "-5" gives -5. "+5", an empty text
// and "3000000000", which is beyond int, give padrao. ok may be null; it tells a real value from a
// default that happens to equal it.
int textoINIParaInteger(const QString& texto, int padrao, bool* ok)
{
    bool certo = false;
    const QString t = texto.trimmed();
    int n = 0;
    // Only plain decimal integers: "1.5", "$1F" and "0x1F" read as the default.
    if (!t.isEmpty() && !t.startsWith('+')) n = t.toInt(&certo, 10);
    if (ok) *ok = certo;
    return certo ? n : padrao;
}

QString lerINIString(const QString& secao, const QString& chave, const QString& arquivo, const QString& padrao)
{
    Ini ini;
    if (!carregar(ini, caminhoArquivoINI(arquivo))) return padrao;
    QString v;
    return valorExiste(ini, secao, chave, &v) ? v : padrao;
}

int lerINIInteger(const QString& secao, const QString& chave, const QString& arquivo, int padrao)
{
    Ini ini;
    if (!carregar(ini, caminhoArquivoINI(arquivo))) return padrao;
    QString v;
    return valorExiste(ini, secao, chave, &v) ? textoINIParaInteger(v, padrao) : padrao;
}

bool lerINIBoolean(const QString& secao, const QString& chave, const QString& arquivo, bool padrao)
{
    Ini ini;
    if (!carregar(ini, caminhoArquivoINI(arquivo))) return padrao;
    QString v;
    return valorExiste(ini, secao, chave, &v) ? textoParaBoolean(v, padrao) : padrao;
}

bool gravarINIString(const QString& secao, const QString& chave, const QString& valor, const QString& arquivo)
{
    return gravar(secao, chave, valor, arquivo);
}

bool gravarINIInteger(const QString& secao, const QString& chave, int valor, const QString& arquivo)
{
    return gravar(secao, chave, QString::number(valor), arquivo);
}

bool gravarINIBoolean(const QString& secao, const QString& chave, bool valor, const QString& arquivo)
{
    return gravar(secao, chave, valor ? QStringLiteral("1") : QStringLiteral("0"), arquivo);
}

// The result of the write is dropped here; a caller that must know of a failure uses
// gravarINIString.
void gravarINIValor(const QString& secao, const QString& chave, const QString& valor, const QString& arquivo)
{
    gravar(secao, chave, valor, arquivo);
}

// The pairs go in under one lock and one rename, so a reader sees all of them or none. When a key
// comes twice, the later value stays.
bool gravarINIValores(const QString& secao, const QList<QPair<QString, QString>>& valores, const QString& arquivo)
{
    const QByteArray s = secao.toUtf8();
    return alterarArquivo(arquivo, [&](Ini& ini) {
        for (const auto& [chave, valor] : valores) {
            const QByteArray k = chave.toUtf8(), v = valor.toUtf8();
            ini.SetValue(s.constData(), k.constData(), v.constData());
        }
    });
}

// A null key makes Delete remove the section with its keys. A section that is not there still
// counts as success.
bool apagarINISecao(const QString& secao, const QString& arquivo)
{
    const QByteArray s = secao.toUtf8();
    return alterarArquivo(arquivo, [&](Ini& ini) { ini.Delete(s.constData(), nullptr); });
}

struct ArquivoINI::Dados
{
    Ini ini;
};

// The load result is not kept: for a missing file the object is simply empty and its reads give
// their defaults.
ArquivoINI::ArquivoINI(const QString& arquivo) : d(std::make_unique<Dados>())
{
    carregar(d->ini, caminhoArquivoINI(arquivo));
}

// Defined here, where Dados is complete, because the unique_ptr needs the full type to destroy it.
ArquivoINI::~ArquivoINI() = default;

bool ArquivoINI::existe(const QString& secao, const QString& chave) const
{
    return valorExiste(d->ini, secao, chave, nullptr);
}

QString ArquivoINI::lerString(const QString& secao, const QString& chave, const QString& padrao) const
{
    QString v;
    return valorExiste(d->ini, secao, chave, &v) ? v : padrao;
}

int ArquivoINI::lerInteger(const QString& secao, const QString& chave, int padrao) const
{
    QString v;
    return valorExiste(d->ini, secao, chave, &v) ? textoINIParaInteger(v, padrao) : padrao;
}

bool ArquivoINI::lerBoolean(const QString& secao, const QString& chave, bool padrao) const
{
    QString v;
    return valorExiste(d->ini, secao, chave, &v) ? textoParaBoolean(v, padrao) : padrao;
}

// SimpleIni hands the names over in its own sorted order; sorting by LoadOrder brings back the
// order of the file.
QStringList ArquivoINI::secoes() const
{
    Ini::TNamesDepend nomes;
    d->ini.GetAllSections(nomes);
    nomes.sort(Ini::Entry::LoadOrder());
    QStringList r;
    for (const auto& n : nomes) r << QString::fromUtf8(n.pItem);
    return r;
}

// Names come in file order; an unknown section gives an empty list.
QStringList ArquivoINI::chaves(const QString& secao) const
{
    Ini::TNamesDepend nomes;
    const QByteArray s = secao.toUtf8();
    d->ini.GetAllKeys(s.constData(), nomes);
    nomes.sort(Ini::Entry::LoadOrder());
    QStringList r;
    for (const auto& n : nomes) r << QString::fromUtf8(n.pItem);
    return r;
}
