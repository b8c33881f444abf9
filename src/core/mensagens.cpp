/*
 * Holds the program-wide Mensagens object and turns technical texts into ones a user can read.
 * mensagens() answers the installed implementation or, without one, a console object that writes
 * to stderr and says no to questions. textoParaUsuario rewrites server conflicts and system
 * errors, and comDetalheTecnico sends the detail through it before appending it.
 */
#include "core/mensagens.h"

#include "core/data/conexao/bancoConcorrente.h"
#include "core/session/uVariaveisGlobais.h"

#include <QRegularExpression>
#include <QStringList>
#include <QTextStream>

#include <atomic>
#include <cstdio>

namespace {
class MensagensConsole final : public Mensagens
{
public:
    void escrever(const char* tipo, const QString& t)
    {
        std::fprintf(stderr, "[%s] %s\n", tipo, qUtf8Printable(t));
    }
    void informar(const QString& t) override { escrever("info", t); }
    void avisar(const QString& t) override { escrever("aviso", t); }
    void erro(const QString& t) override { escrever("erro", t); }
    bool confirmar(const QString& t) override
    {
        escrever("pergunta", t);
        return false;
    }
    // Answers as cancelled and leaves the caller's initial text untouched.
    bool perguntarTexto(const QString& titulo, const QString& rotulo, QString&, bool) override
    {
        escrever("pergunta", titulo + ": " + rotulo);
        return false;
    }
};

MensagensConsole padrao;
// Atomic, so one thread may install while others read. The object is not owned: install nullptr or
// another one before destroying it.
std::atomic<Mensagens*> instalada{nullptr};
}

Mensagens& mensagens()
{
    Mensagens* m = instalada.load();
    return m ? *m : padrao;
}

void instalarMensagens(Mensagens* m) { instalada.store(m); }

QString comDetalheTecnico(const QString& texto, const QString& detalhe)
{
    // An empty detail adds nothing, not even the blank line.
    if (SessaoGlobal.modoProducao == 1 || detalhe.isEmpty()) return texto;
    return texto + "\r\r" + textoParaUsuario(detalhe);
}

QString textoParaUsuario(const QString& texto)
{
    // A row held or changed by another transaction, as the server's codes told it.
    const auto conflito = [](const QString& t) { return falhaDoServidor(t).concorrencia(); };
    static const QString kConflito = QStringLiteral(
        "Outro computador está alterando este mesmo registro agora. Aguarde um instante e tente novamente.");
    // The system's error texts (strerror) as the files and folders give them.
    static const std::pair<QRegularExpression, QString> sistema[] = {
        {QRegularExpression(QStringLiteral("No space left on device"), QRegularExpression::CaseInsensitiveOption),
         QStringLiteral("o disco está cheio (não há espaço livre)")},
        {QRegularExpression(QStringLiteral("Disk quota exceeded"), QRegularExpression::CaseInsensitiveOption),
         QStringLiteral("a cota de espaço em disco acabou")},
        {QRegularExpression(QStringLiteral("Read-only file system"), QRegularExpression::CaseInsensitiveOption),
         QStringLiteral("o disco ou a pasta é somente leitura")},
        {QRegularExpression(QStringLiteral("Permission denied|Access denied"), QRegularExpression::CaseInsensitiveOption),
         QStringLiteral("sem permissão de acesso ao arquivo ou à pasta")},
        {QRegularExpression(QStringLiteral("No such file or directory"), QRegularExpression::CaseInsensitiveOption),
         QStringLiteral("o arquivo ou a pasta não existe")},
        {QRegularExpression(QStringLiteral("Input/output error"), QRegularExpression::CaseInsensitiveOption),
         QStringLiteral("erro de leitura ou gravação no disco")},
    };
    // A text with neither a conflict nor a known system error returns here exactly as it came.
    if (!conflito(texto)) {
        bool algum = false;
        for (const auto& [ingles, portugues] : sistema) algum = algum || texto.contains(ingles);
        if (!algum) return texto;
    }
    // Line by line, each keeping the break before it; a conflict told twice is said once.
    static const QRegularExpression quebra(QStringLiteral("\\r\\n|\\r|\\n"));
    QString r, anterior;
    // A conflict line is replaced whole, while in other lines only the known fragment changes:
    // "a.txt: Permission denied" keeps its "a.txt: ".
    const auto acrescentar = [&](QString linha, const QString& quebraAntes) {
        if (conflito(linha))
            linha = kConflito;
        else
            for (const auto& [ingles, portugues] : sistema) linha.replace(ingles, portugues);
        // The repeated line is dropped together with the break before it.
        if (linha == kConflito && anterior == kConflito) return;
        r += quebraAntes + linha;
        // Blank lines are not remembered, so one standing between two conflicts does not make the
        // message appear twice.
        if (!linha.trimmed().isEmpty()) anterior = linha;
    };
    qsizetype inicio = 0;
    QString quebraAntes;
    // Each break is held for the line after it: "a\r\nb" adds "a" with no break, then "b" with
    // "\r\n", so the original breaks survive.
    for (auto it = quebra.globalMatch(texto); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        acrescentar(texto.mid(inicio, m.capturedStart() - inicio), quebraAntes);
        quebraAntes = m.captured();
        inicio = m.capturedEnd();
    }
    // The piece after the last break has no match of its own; it may be empty, which keeps a final
    // break.
    acrescentar(texto.mid(inicio), quebraAntes);
    return r;
}
