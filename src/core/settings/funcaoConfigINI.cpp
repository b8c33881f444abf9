#include "core/settings/funcaoConfigINI.h"

#include "platform/pastaPrograma.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringList>

// Values are UTF-8 bytes; names compare without regard to ASCII case.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A value read back is at most this long, as the Windows profile functions give it.
constexpr int kTamanhoMaximoValor = 2047;

using Ini = CSimpleIniA; // the case-insensitive variant

void configurar(Ini& ini)
{
    ini.SetUnicode(true);
    ini.SetMultiKey(false);
    ini.SetMultiLine(false);
    ini.SetSpaces(false);
}

bool carregar(Ini& ini, const QString& caminho)
{
    configurar(ini);
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) return false;
    QByteArray dados = f.readAll();
    if (f.error() != QFileDevice::NoError) return false;
    // A NUL byte (a block a crash left zeroed) would end the parse there, and the next
    // rewrite would drop every key after it; it is read as a line end instead.
    dados.replace('\0', '\n');
    return ini.LoadData(dados.constData(), size_t(dados.size())) >= 0;
}

bool temQuebraOuNulo(const QString& t)
{
    return t.contains(u'\r') || t.contains(u'\n') || t.contains(QChar(u'\0'));
}

// The reader trims blanks and tabs around names, so " a" would land on the key "a".
bool brancoNasPontas(const QString& t)
{
    const auto branco = [](QChar c) { return c == u' ' || c == u'\t'; };
    return branco(t.front()) || branco(t.back());
}

// Names and values a line of the file cannot hold as they are: written, they would read
// back as other keys or sections ("x\n[Nuvem]\nUrl=..."). Such writes are refused whole and
// leave the file as it was. Values are refused rather than escaped: any escape character
// would change how values already stored read (backslashes of folders and printer shares,
// percent signs), in our files and in the outside programs' files read through here.
bool secaoGravavel(const QString& secao)
{
    return !secao.isEmpty() && !temQuebraOuNulo(secao) && !secao.contains(u']') && !brancoNasPontas(secao);
}

bool chaveGravavel(const QString& chave)
{
    if (chave.isEmpty() || temQuebraOuNulo(chave) || chave.contains(u'=') || brancoNasPontas(chave))
        return false;
    const QChar c = chave.front();
    return c != u';' && c != u'#' && c != u'['; // a comment or a section line
}

bool valorGravavel(const QString& valor)
{
    return !temQuebraOuNulo(valor);
}

// The file a path names once symbolic links are followed: a rewrite replaces that file, so
// a settings file that is a link stays one. The path itself when it is no link (or missing);
// empty for a loop of links.
QByteArray arquivoDestino(const QByteArray& caminho)
{
    QByteArray atual = caminho;
    for (int i = 0; i < 40; ++i) {
        struct stat st {};
        if (::lstat(atual.constData(), &st) != 0 || !S_ISLNK(st.st_mode)) return atual;
        QByteArray alvo(qsizetype(st.st_size > 0 ? st.st_size : 0) + 256, '\0');
        const ssize_t n = ::readlink(atual.constData(), alvo.data(), size_t(alvo.size()));
        if (n < 0 || n >= alvo.size()) return {};
        alvo.truncate(n);
        if (!alvo.startsWith('/')) alvo.prepend(atual.left(atual.lastIndexOf('/') + 1));
        atual = alvo;
    }
    return {};
}

struct PastaENome
{
    QByteArray pasta; // with its trailing '/', or empty for the current folder
    QByteArray nome;
};

PastaENome separar(const QByteArray& caminho)
{
    const qsizetype barra = caminho.lastIndexOf('/');
    return {caminho.left(barra + 1), caminho.mid(barra + 1)};
}

// Temporary files of one settings file: ".<name>.tmp-<random>" beside it.
QByteArray prefixoTemporario(const QByteArray& nome)
{
    return '.' + nome + ".tmp-";
}

// Every writer makes and renames its temporary file under the file's lock, so one found
// while holding the lock was left by a crash. Also the form earlier versions used:
// "<name>.tmp<pid>".
void removerTemporariosAntigos(const PastaENome& alvo)
{
    DIR* dir = ::opendir(alvo.pasta.isEmpty() ? "." : alvo.pasta.constData());
    if (!dir) return;
    const QByteArray atual = prefixoTemporario(alvo.nome), antigo = alvo.nome + ".tmp";
    // The suffix must be one of ours, so another file's name that merely begins the same
    // way is not touched.
    const auto sufixo = [](const QByteArray& n, const QByteArray& prefixo, bool soDigitos) {
        if (n.size() <= prefixo.size() || !n.startsWith(prefixo)) return false;
        return std::all_of(n.begin() + prefixo.size(), n.end(), [&](char c) {
            return (c >= '0' && c <= '9') || (!soDigitos && c >= 'a' && c <= 'z');
        });
    };
    while (const dirent* e = ::readdir(dir)) {
        const QByteArray n(e->d_name);
        if (sufixo(n, atual, false) || sufixo(n, antigo, true)) ::unlink((alvo.pasta + n).constData());
    }
    ::closedir(dir);
}

// Cross-process write lock: a hidden lock file beside the INI file. The INI file itself
// cannot carry the lock, since every write replaces it by a rename.
class TravaArquivo
{
public:
    explicit TravaArquivo(const PastaENome& alvo)
    {
        const QByteArray trava = alvo.pasta + '.' + alvo.nome + ".lock";
        m_fd = ::open(trava.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd >= 0) {
            while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
            }
        }
    }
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

// Written aside, then renamed over the file, keeping the file's mode. Called under the lock.
bool escreverAtomico(const QByteArray& destino, const std::string& conteudo)
{
    const PastaENome alvo = separar(destino);
    removerTemporariosAntigos(alvo);
    struct stat atual {};
    const bool existia = ::stat(destino.constData(), &atual) == 0;

    QByteArray temp;
    int fd = -1;
    for (int tentativa = 0; fd < 0 && tentativa < 16; ++tentativa) {
        temp = alvo.pasta + prefixoTemporario(alvo.nome)
               + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
        fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;
    const char* p = conteudo.data();
    size_t falta = conteudo.size();
    bool ok = true;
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
    if (ok && existia && ::fchmod(fd, atual.st_mode & 07777) != 0) ok = false;
    if (ok && ::fsync(fd) != 0) ok = false;
    if (::close(fd) != 0) ok = false;
    if (ok && ::rename(temp.constData(), destino.constData()) != 0) ok = false;
    if (!ok) ::unlink(temp.constData());
    return ok;
}

template <typename Alterar>
bool alterarArquivo(const QString& arquivo, Alterar alterar)
{
    const QString caminho = caminhoArquivoINI(arquivo);
    if (caminho.isEmpty()) return false;
    const QByteArray destino = arquivoDestino(QFile::encodeName(caminho));
    if (destino.isEmpty()) return false;
    TravaArquivo trava(separar(destino));
    if (!trava.ok()) return false;
    Ini ini;
    // Read the current file under the lock, so another process's keys are kept.
    const QString arquivoReal = QFile::decodeName(destino);
    if (!carregar(ini, arquivoReal) && QFileInfo::exists(arquivoReal)) return false;
    alterar(ini);
    std::string conteudo;
    if (ini.Save(conteudo) < 0) return false;
    return escreverAtomico(destino, conteudo);
}

bool gravar(const QString& secao, const QString& chave, const QString& valor, const QString& arquivo)
{
    if (!secaoGravavel(secao) || !chaveGravavel(chave) || !valorGravavel(valor)) return false;
    const QByteArray s = secao.toUtf8(), k = chave.toUtf8(), v = valor.toUtf8();
    return alterarArquivo(arquivo, [&](Ini& ini) { ini.SetValue(s.constData(), k.constData(), v.constData()); });
}

bool valorExiste(const Ini& ini, const QString& secao, const QString& chave, QString* valor)
{
    const QByteArray s = secao.toUtf8(), k = chave.toUtf8();
    const char* v = ini.GetValue(s.constData(), k.constData(), nullptr);
    if (!v) return false;
    if (valor) *valor = QString::fromUtf8(v).left(kTamanhoMaximoValor);
    return true;
}

bool textoParaBoolean(const QString& t, bool padrao)
{
    bool ok = false;
    const int n = textoINIParaInteger(t, 0, &ok);
    return ok ? n != 0 : padrao;
}

}

QString caminhoArquivoINI(const QString& arquivo)
{
    if (arquivo.isEmpty()) return {};
    if (arquivo.startsWith('/')) return arquivo;
    return caminhoPrograma(arquivo);
}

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

void gravarINIValor(const QString& secao, const QString& chave, const QString& valor, const QString& arquivo)
{
    gravar(secao, chave, valor, arquivo);
}

bool gravarINIValores(const QString& secao, const QList<QPair<QString, QString>>& valores, const QString& arquivo)
{
    if (!secaoGravavel(secao)) return false;
    for (const auto& [chave, valor] : valores)
        if (!chaveGravavel(chave) || !valorGravavel(valor)) return false;
    const QByteArray s = secao.toUtf8();
    return alterarArquivo(arquivo, [&](Ini& ini) {
        for (const auto& [chave, valor] : valores) {
            const QByteArray k = chave.toUtf8(), v = valor.toUtf8();
            ini.SetValue(s.constData(), k.constData(), v.constData());
        }
    });
}

bool apagarINISecao(const QString& secao, const QString& arquivo)
{
    if (!secaoGravavel(secao)) return false;
    const QByteArray s = secao.toUtf8();
    return alterarArquivo(arquivo, [&](Ini& ini) { ini.Delete(s.constData(), nullptr); });
}

struct ArquivoINI::Dados
{
    Ini ini;
};

ArquivoINI::ArquivoINI(const QString& arquivo) : d(std::make_unique<Dados>())
{
    carregar(d->ini, caminhoArquivoINI(arquivo));
}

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

QStringList ArquivoINI::secoes() const
{
    Ini::TNamesDepend nomes;
    d->ini.GetAllSections(nomes);
    nomes.sort(Ini::Entry::LoadOrder());
    QStringList r;
    for (const auto& n : nomes) r << QString::fromUtf8(n.pItem);
    return r;
}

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
