/*
 * Turns window placements, grid column layouts and column visibility into files under the
 * "configs" folder and back. Placement takes two steps: lerPosicaoGravada fetches raw texts, and
 * posicaoAplicavel decides which of them may be used, so parsing rules stay apart from file
 * access. Column layouts go through JSON that is checked as a whole on reading, while visibility
 * is one INI key per column. The saving functions call garantirPastaConfigs first and give up when
 * it fails.
 */
#include "core/settings/funcaoPosicoes.h"

#include "core/settings/funcaoConfigINI.h"
#include "core/startup/funcaoVersaoExe.h"
#include "platform/pastaPrograma.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace {
const QString kPasta = QStringLiteral("configs");
// Written into each layout and compared on reading, so raising it makes lerLayoutColunas turn down
// the layouts saved before.
constexpr int kFormatoLayout = 1;

// Empty text means "not stored" and leaves parar alone; text that is not an integer sets parar,
// which tells the caller to stop. Text made only of spaces is not empty, so it counts as the
// second case.
std::optional<int> inteiro(const QString& t, bool* parar)
{
    if (t.isEmpty()) return std::nullopt;
    bool ok = false;
    const int v = t.trimmed().toInt(&ok);
    if (!ok) {
        *parar = true;
        return std::nullopt;
    }
    return v;
}
}

QString nomeSemDigitos(const QString& nome)
{
    // Only the ASCII digits go; letters keep their case. "grid1_a2" becomes "grida", and a name
    // made only of digits and "_" becomes empty.
    QString r;
    r.reserve(nome.size());
    for (const QChar c : nome)
        if (!(c >= u'0' && c <= u'9') && c != u'_') r += c;
    return r;
}

bool garantirPastaConfigs() { return QDir().mkpath(caminhoPrograma(kPasta)); }

QString arquivoPosicoesFormularios() { return kPasta + QStringLiteral("/0config-forms.ini"); }

PosicaoGravada lerPosicaoGravada(const QString& janela)
{
    const QString secao = nomeSemDigitos(janela);
    PosicaoGravada p;
    // With no section name there is nothing to look up, so all five texts stay empty and
    // posicaoAplicavel then applies nothing.
    if (secao.isEmpty()) return p;
    const ArquivoINI ini(arquivoPosicoesFormularios());
    p.largura = ini.lerString(secao, QStringLiteral("Width"), QString());
    p.altura = ini.lerString(secao, QStringLiteral("Height"), QString());
    p.esquerda = ini.lerString(secao, QStringLiteral("Left"), QString());
    p.topo = ini.lerString(secao, QStringLiteral("Top"), QString());
    p.estado = ini.lerString(secao, QStringLiteral("WindowState"), QString());
    return p;
}

PosicaoAplicavel posicaoAplicavel(const PosicaoGravada& g, bool limite)
{
    // Example with limite set and the texts "1024", "600", "-8", "abc": largura is 1024, altura
    // stays unset because 600 is not above 600, esquerda becomes 0, and "abc" returns before topo
    // and the window state are looked at.
    PosicaoAplicavel a;
    bool parar = false;
    const auto largura = inteiro(g.largura, &parar);
    if (parar) return a;
    if (largura && (!limite || *largura > 800)) a.largura = largura;
    const auto altura = inteiro(g.altura, &parar);
    if (parar) return a;
    if (altura && (!limite || *altura > 600)) a.altura = altura;
    const auto esquerda = inteiro(g.esquerda, &parar);
    if (parar) return a;
    if (esquerda) a.esquerda = std::max(0, *esquerda);
    const auto topo = inteiro(g.topo, &parar);
    if (parar) return a;
    if (topo) a.topo = std::max(0, *topo);
    // Reached only when all four numbers were empty or valid. Any other state text leaves
    // maximizada unset, so the window keeps the state it has.
    if (g.estado == QLatin1String("wsNormal")) a.maximizada = false;
    if (g.estado == QLatin1String("wsMaximized")) a.maximizada = true;
    return a;
}

bool gravarPosicao(const QString& janela, int largura, int altura, int esquerda, int topo, const QString& estado)
{
    const QString secao = nomeSemDigitos(janela);
    // A name that reduces to nothing is refused here, matching the empty result lerPosicaoGravada
    // gives for it.
    if (secao.isEmpty() || !garantirPastaConfigs()) return false;
    const QString arq = arquivoPosicoesFormularios();
    bool ok = gravarINIInteger(secao, QStringLiteral("Width"), largura, arq);
    // Each write runs only if the one before it succeeded; keys already written stay in the file
    // when a later one fails.
    ok = ok && gravarINIInteger(secao, QStringLiteral("Height"), altura, arq);
    ok = ok && gravarINIInteger(secao, QStringLiteral("Left"), esquerda, arq);
    ok = ok && gravarINIInteger(secao, QStringLiteral("Top"), topo, arq);
    // An empty estado skips the key instead of blanking it, so the stored state survives.
    if (ok && !estado.isEmpty()) ok = gravarINIString(secao, QStringLiteral("WindowState"), estado, arq);
    return ok;
}

QString arquivoLayoutColunas(const QString& janela, const QString& grade)
{
    // Both names lose their digits and "_", so names that differ only in those lead to the same
    // file. The reader and the writer both build the path here and must keep doing so.
    return kPasta + '/' + obterVersaoExe() + '1' + nomeSemDigitos(janela) + nomeSemDigitos(grade)
           + QStringLiteral("Columns.rpc");
}

bool gravarLayoutColunas(const QString& janela, const QString& grade, const QList<LayoutColuna>& colunas)
{
    if (!garantirPastaConfigs()) return false;
    QJsonArray lista;
    for (const LayoutColuna& c : colunas)
        lista.append(QJsonObject{{"campo", c.campo}, {"titulo", c.titulo}, {"largura", c.largura}, {"visivel", c.visivel}});
    const QJsonObject raiz{{"formato", kFormatoLayout}, {"colunas", lista}};
    // QSaveFile writes to a temporary file and replaces the real one only in commit(), so an
    // interrupted save leaves the previous layout whole. A failed write is remembered and makes
    // commit() return false, which is why write() is not checked.
    QSaveFile f(caminhoPrograma(arquivoLayoutColunas(janela, grade)));
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.write(QJsonDocument(raiz).toJson(QJsonDocument::Indented));
    return f.commit();
}

std::optional<QList<LayoutColuna>> lerLayoutColunas(const QString& janela, const QString& grade)
{
    QFile f(caminhoPrograma(arquivoLayoutColunas(janela, grade)));
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    QJsonParseError e{};
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &e);
    if (e.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    const QJsonObject raiz = doc.object();
    // toInt() gives 0 for a missing or non-numeric "formato", which differs from kFormatoLayout,
    // so such a file is rejected too.
    if (raiz.value("formato").toInt() != kFormatoLayout || !raiz.value("colunas").isArray()) return std::nullopt;
    QList<LayoutColuna> r;
    for (const QJsonValue& v : raiz.value("colunas").toArray()) {
        // An element that is not an object becomes an empty one here and is then caught by the
        // test on campo below.
        const QJsonObject o = v.toObject();
        LayoutColuna c;
        c.campo = o.value("campo").toString();
        c.titulo = o.value("titulo").toString();
        c.largura = o.value("largura").toInt();
        // A missing "visivel" counts as shown; a missing "largura" above becomes 0.
        c.visivel = o.value("visivel").toBool(true);
        // One column without a field name rejects the whole layout, so callers never get a partial
        // list. An empty "colunas" array is still valid and gives an empty list, not nullopt.
        if (c.campo.isEmpty()) return std::nullopt;
        r << c;
    }
    return r;
}

QString arquivoColunasVisiveis(const QString& pai) { return kPasta + QStringLiteral("/0") + pai + QStringLiteral("colunas.ini"); }

QString lerColunaVisivel(const QString& pai, const QString& grade, int indice)
{
    // The key carries the column's number, so index 3 reads "coluna3"; gravarColunaVisivel must
    // build the same key.
    return lerINIString(grade, "coluna" + QString::number(indice), arquivoColunasVisiveis(pai), QString());
}

bool gravarColunaVisivel(const QString& pai, const QString& grade, int indice, bool visivel)
{
    if (!garantirPastaConfigs()) return false;
    return gravarINIString(grade, "coluna" + QString::number(indice), visivel ? QStringLiteral("-1") : QStringLiteral("0"),
                           arquivoColunasVisiveis(pai));
}

bool campoObrigatorio(const QString& campo, const QString& obrigatorios)
{
    // Needed because contains() is true for an empty text, which would make a column without a
    // field name required.
    if (campo.isEmpty()) return false;
    return obrigatorios.toUpper().contains(campo.toUpper());
}
