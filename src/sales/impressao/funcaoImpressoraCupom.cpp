/*
 * Reads and writes the print settings kept in INI files, and the custom header and footer texts
 * kept as plain files. Settings of a kind of print live in sections whose name is a fixed prefix
 * plus the origin, while the ESC/POS settings hang on the printer queue's name. Readers turn
 * missing or out-of-range values into usable ones, and the writers store numbers mostly as given,
 * so limits belong to the reading side. A stored printer is matched again against the current
 * printer list at each read, by name first and then by position.
 */
#include "sales/impressao/funcaoImpressoraCupom.h"

#include "core/settings/funcaoConfigINI.h"
#include "core/text/funcaoSoNumeros.h"
#include "platform/pastaPrograma.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>

namespace {
// Gives padrao when the text has no digits or more than six, which also keeps toInt within range:
// "48 col" gives 48, "1234567" gives padrao.
int numeroDosDigitos(const QString& valor, int padrao)
{
    const QString d = soNumeros(valor);
    if (d.isEmpty() || d.size() > 6) return padrao;
    return d.toInt();
}

// A width outside the limits becomes the default instead of the nearest limit: with maximo 119,
// "119" stays 119, while "120" and "19" both give 32. A missing key arrives as -1 and ends the
// same way.
int colunasGuardadas(const QString& arquivo, const QString& origem, int maximo)
{
    const int c = numeroDosDigitos(lerINIString(secaoImpressoraPadrao(origem), "TamanhoColuna", arquivo, QString()), -1);
    return c >= kColunasCupomMinimo && c <= maximo ? c : kColunasCupomPadrao;
}

// Keeps 0 to 5 and gives -1 for anything above or for a missing key, so 0 is a real margin and
// differs from none stored.
int margemGuardada(const QString& arquivo, const QString& origem)
{
    const int m = numeroDosDigitos(lerINIString(secaoImpressoraPadrao(origem), "Margens", arquivo, QString()), -1);
    return m > kMargemMaxima ? -1 : m;
}

// Cuts only the end; trimmed() would also remove the leading blanks that place a custom text on
// the line.
QString semFimDireita(const QString& t)
{
    int n = int(t.size());
    while (n > 0 && t.at(n - 1).isSpace()) --n;
    return t.left(n);
}
}

QString secaoImpressoraPadrao(const QString& origem) { return "ImpressoraTermicaPadrao" + origem; }
QString secaoImpressoraFonte(const QString& origem) { return "ImpressoraTermicaFonte" + origem; }
QString secaoImpressoraOpcoes(const QString& origem) { return "Impressora" + origem; }

FonteINI carregarFonteINI(const QString& arquivo, const QString& secao, const FonteINI& padrao)
{
    FonteINI f;
    f.nome = lerINIString(secao, "Name", arquivo, padrao.nome);
    f.conjunto = lerINIInteger(secao, "CharSet", arquivo, padrao.conjunto);
    f.cor = lerINIInteger(secao, "Color", arquivo, padrao.cor);
    f.tamanho = lerINIInteger(secao, "Size", arquivo, padrao.tamanho);
    // Only the low eight bits count, here and in salvarFonteINI: a stored 257 reads as 1, bold
    // alone.
    f.estilo = lerINIInteger(secao, "Style", arquivo, padrao.estilo) & 0xFF;
    return f;
}

bool salvarFonteINI(const QString& arquivo, const QString& secao, const FonteINI& f)
{
    return gravarINIValores(secao,
                            {{"Name", f.nome},
                             {"CharSet", QString::number(f.conjunto)},
                             {"Color", QString::number(f.cor)},
                             {"Size", QString::number(f.tamanho)},
                             {"Style", QString::number(f.estilo & 0xFF)}},
                            arquivo);
}

// The name goes first because positions shift when printers are added or removed. With the list
// "Balcao", "Cozinha", the stored pair "0" and "cozinha " gives 1; the pair "0" and "Bar" finds no
// such name and falls back to position 0.
int resolverImpressora(const QString& indiceGuardado, const QString& nomeGuardado, const QStringList& impressoras)
{
    const QString nome = nomeGuardado.trimmed().toUpper();
    if (!nome.isEmpty())
        for (int i = 0; i < impressoras.size(); ++i)
            if (impressoras[i].trimmed().toUpper() == nome) return i;
    bool ok = false;
    const int indice = indiceGuardado.trimmed().toInt(&ok);
    // toInt gives 0 for text that is no number, so without the ok test a damaged value would
    // choose the first printer.
    return ok && indice >= 0 && indice < impressoras.size() ? indice : -1;
}

namespace {
bool indiceGuardado(const QString& indice)
{
    bool ok = false;
    // The conversion stands on the left so that ok is already set when it is read; "abc" converts
    // to 0 and is refused by ok alone.
    return indice.trimmed().toInt(&ok) >= 0 && ok;
}
}

// The result separates two cases that both have indice -1: guardada false means nothing was
// chosen, guardada true means a printer was stored but can't be found in the list now. In the
// second case nomeGuardado still holds the stored name.
ConfigImpressoraCupom lerConfigImpressoraCupom(const QString& origem, const QStringList& impressoras)
{
    const QString& arq = kArquivoImpressoraCupom;
    ConfigImpressoraCupom c;
    const QString secao = secaoImpressoraPadrao(origem);
    const QString indice = lerINIString(secao, "PrinterIndex", arq, QStringLiteral("-1"));
    c.guardada = indiceGuardado(indice);
    if (c.guardada) {
        c.nomeGuardado = lerINIString(secao, "PrinterNome", arq, QString());
        c.indice = resolverImpressora(indice, c.nomeGuardado, impressoras);
    }
    if (c.indice >= 0) c.nome = impressoras[c.indice];
    c.colunas = colunasGuardadas(arq, origem, kColunasCupomMaximo);
    c.margem = margemGuardada(arq, origem);
    c.agruparItens = lerINIString(secao, "checkAgruparItens", arq, QStringLiteral("false")).trimmed() == QLatin1String("true");
    const QString opcoes = secaoImpressoraOpcoes(origem);
    // Only "0" switches an option off; a missing key or another text leaves it on.
    const auto ligada = [&](const char* chave) { return lerINIString(opcoes, chave, arq, QString()).trimmed() != QLatin1String("0"); };
    c.mostrarValorUnitario = ligada("MenuMostrarValorUnitario");
    c.mostrarTempo = lerINIBoolean(opcoes, "MenuMostrarTempo", arq, true);
    c.mostrarFuncionario = ligada("MenuMostrarFuncionario");
    c.mostrarDataAbertura = ligada("MostrarDataAbertura");
    c.mostrarDataImpressao = ligada("MostrarDataImpressao");
    return c;
}

// Matches sections by prefix, so the section with an empty origin counts too. A section without
// PrinterIndex reads as -1 and doesn't count.
bool algumaImpressoraCupomGuardada()
{
    const ArquivoINI arq(kArquivoImpressoraCupom);
    const QString prefixo = secaoImpressoraPadrao(QString());
    const QStringList secoes = arq.secoes();
    return std::any_of(secoes.cbegin(), secoes.cend(), [&](const QString& secao) {
        return secao.startsWith(prefixo, Qt::CaseInsensitive) && indiceGuardado(arq.lerString(secao, "PrinterIndex", QStringLiteral("-1")));
    });
}

// Differs from lerConfigImpressoraCupom in its defaults: a missing PrinterIndex reads as "0". The
// stored name is used for the search but not returned in nomeGuardado, and the display options
// keep the struct's defaults.
ConfigImpressoraCupom lerConfigImpressoraTermica(const QString& origem, const QStringList& impressoras)
{
    const QString& arq = kArquivoImpressoraTermica;
    ConfigImpressoraCupom c;
    const QString secao = secaoImpressoraPadrao(origem);
    const QString indice = soNumeros(lerINIString(secao, "PrinterIndex", arq, QStringLiteral("0")));
    // A value without digits, such as an empty one, leaves no printer chosen, even when the list
    // has some.
    c.guardada = !indice.isEmpty();
    if (c.guardada) {
        c.indice = resolverImpressora(indice, lerINIString(secao, "PrinterNome", arq, QString()), impressoras);
        // A position that is not in the list falls back to the first printer.
        if (c.indice < 0 && !impressoras.isEmpty()) c.indice = 0;
    }
    if (c.indice >= 0) c.nome = impressoras[c.indice];
    c.colunas = colunasGuardadas(arq, origem, kColunasTermicaMaximo);
    c.margem = margemGuardada(arq, origem);
    return c;
}

bool impressaoTermicaAutomatica()
{
    return lerINIString(QStringLiteral("ImpressoraTermicaPadrao"), "auto", kArquivoImpressoraTermica, QString())
               .trimmed()
               .compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

// Stores the name beside the position so that resolverImpressora can find the queue after the list
// changes order. A negative position is stored as -1 with an empty name, which
// lerConfigImpressoraCupom reads as none chosen.
bool gravarImpressoraEscolhida(const QString& arquivo, const QString& origem, int indice, const QString& nome)
{
    return gravarINIValores(secaoImpressoraPadrao(origem),
                            {{"PrinterIndex", QString::number(indice < 0 ? -1 : indice)},
                             {"PrinterNome", indice < 0 ? QString() : nome}},
                            arquivo);
}

// The width is written unchecked and judged on reading: 150 stored here comes back as 32.
bool gravarColunasImpressora(const QString& arquivo, const QString& origem, int colunas)
{
    return gravarINIString(secaoImpressoraPadrao(origem), "TamanhoColuna", QString::number(colunas), arquivo);
}

bool gravarMargemImpressora(const QString& arquivo, const QString& origem, int margem)
{
    return gravarINIString(secaoImpressoraPadrao(origem), "Margens", QString::number(margem), arquivo);
}

// The reader compares with lower-case "true" exactly, so the written word must keep this form.
bool gravarAgruparItens(const QString& origem, bool agrupar)
{
    return gravarINIString(secaoImpressoraPadrao(origem), "checkAgruparItens",
                           agrupar ? QStringLiteral("true") : QStringLiteral("false"), kArquivoImpressoraCupom);
}

bool gravarOpcaoImpressora(const QString& origem, const QString& chave, bool ligada)
{
    return gravarINIString(secaoImpressoraOpcoes(origem), chave, ligada ? QStringLiteral("-1") : QStringLiteral("0"),
                           kArquivoImpressoraCupom);
}

QString arquivoCabecalhoCupom(int tipo) { return QStringLiteral("cupom-cabecalho%1.txt").arg(tipo); }
QString arquivoRodapeCupom(int tipo) { return QStringLiteral("cupom-rodape%1.txt").arg(tipo); }

// A file that can't be opened gives the same empty text as a missing one.
QString lerTextoPersonalizado(const QString& arquivo)
{
    QFile f(caminhoPrograma(arquivo));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return semFimDireita(QString::fromUtf8(f.readAll()));
}

bool gravarTextoPersonalizado(const QString& arquivo, const QString& texto)
{
    const QString caminho = caminhoPrograma(arquivo);
    // With no file to delete the wish is already met, so this returns true; false means that the
    // removal failed.
    if (texto.isEmpty()) return !QFile::exists(caminho) || QFile::remove(caminho);
    // QSaveFile writes to a temporary file and replaces the real one at commit, so a failed write
    // leaves the former text in place. An error in write shows up in the result of commit.
    QSaveFile f(caminho);
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.write(texto.toUtf8());
    return f.commit();
}

QString secaoFilaTermica(const QString& fila) { return "ImpressoraEscPos" + fila.trimmed(); }

// A blank queue name gets the defaults, with escPos off. The numbers are clamped to the nearest
// limit, not reset to a default: LinhasEntreCupons 300 gives 255 and -3 gives 0.
ConfigFilaTermica lerFilaTermica(const QString& fila)
{
    ConfigFilaTermica c;
    if (fila.trimmed().isEmpty()) return c;
    const QString secao = secaoFilaTermica(fila);
    const QString& arq = kArquivoImpressoraCupom;
    c.escPos = lerINIString(secao, "EscPos", arq, QStringLiteral("false")).trimmed().compare(QLatin1String("true"),
                                                                                           Qt::CaseInsensitive) == 0;
    // The model and the code page are positions in their lists, so the last valid value is the
    // size less one; both lists must have at least one entry for the clamp to be valid.
    c.modelo = std::clamp(lerINIInteger(secao, "Modelo", arq, c.modelo), 0, int(modelosImpressoraPos().size()) - 1);
    c.paginaCodigo =
        std::clamp(lerINIInteger(secao, "PaginaDeCodigo", arq, c.paginaCodigo), 0, int(paginasCodigoPos().size()) - 1);
    c.linhasEntreCupons = std::clamp(lerINIInteger(secao, "LinhasEntreCupons", arq, c.linhasEntreCupons), 0, 255);
    return c;
}

// Refuses a blank name, which would create a section that belongs to no queue and that
// lerFilaTermica never reads.
bool gravarFilaTermica(const QString& fila, const ConfigFilaTermica& c)
{
    if (fila.trimmed().isEmpty()) return false;
    return gravarINIValores(secaoFilaTermica(fila),
                            {{"EscPos", c.escPos ? QStringLiteral("true") : QStringLiteral("false")},
                             {"Modelo", QString::number(c.modelo)},
                             {"PaginaDeCodigo", QString::number(c.paginaCodigo)},
                             {"LinhasEntreCupons", QString::number(c.linhasEntreCupons)}},
                            kArquivoImpressoraCupom);
}

// Copies the queue's settings and adds the text width, which comes from the kind of print and not
// from the queue. escPos isn't looked at here, so the caller decides beforehand whether this way
// of printing applies.
ConfigImpressoraPos configPosFila(const QString& fila, const ConfigFilaTermica& c, int colunas)
{
    ConfigImpressoraPos p;
    p.modelo = c.modelo;
    p.paginaCodigo = c.paginaCodigo;
    p.linhasEntreCupons = c.linhasEntreCupons;
    p.colunas = colunas;
    p.porta = "RAW:" + fila.trimmed();
    return p;
}
