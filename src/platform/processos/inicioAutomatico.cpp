/*
 * Keeps one autostart entry per name, as a .desktop file that is written, checked and removed
 * here. The three operations take their path from arquivoInicioAutomatico, so they meet on the
 * same file only when given the same nome. Names and paths are reduced to one line before they are
 * written, and the executable is also quoted for the Exec key.
 */
#include "platform/processos/inicioAutomatico.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTextStream>

namespace {
// A value of a desktop entry is one line: a line end inside a name or path would start a key.
QString umaLinha(QString texto)
{
    texto.replace(u'\n', u' ').replace(u'\r', u' ');
    return texto;
}
}

QString pastaInicioAutomatico()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    // The XDG rules have a relative path ignored, so it falls back to ~/.config just as an unset
    // variable does.
    if (base.isEmpty() || !QDir::isAbsolutePath(base)) base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/autostart/");
}

QString arquivoInicioAutomatico(const QString& nome)
{
    QString arquivo = nome;
    // A '/' would make the name point into a subfolder, so "a/b" gives "a_b.desktop".
    arquivo.replace(u'/', u'_');
    return pastaInicioAutomatico() + arquivo + QStringLiteral(".desktop");
}

QString aspasEntradaDesktop(const QString& argumento)
{
    // The Exec key quotes with double quotes and a backslash before ", `, $ and \; the key file
    // itself then doubles every backslash.
    QString q;
    for (const QChar c : argumento) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') q += u'\\';
        q += c;
    }
    q = u'"' + q + u'"';
    // This has to follow the quoting loop, so that the backslashes added there are doubled too:
    // a$b is first "a\$b" and ends in the file as "a\\$b".
    q.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    // A literal percent sign is a field code unless doubled.
    q.replace(QLatin1String("%"), QLatin1String("%%"));
    return umaLinha(q);
}

bool inicioAutomaticoRegistrado(const QString& nome)
{
    QFile f(arquivoInicioAutomatico(nome));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return false;
    bool temExec = false;
    while (!f.atEnd()) {
        const QString linha = QString::fromUtf8(f.readLine()).trimmed();
        // "Exec=" has 5 characters, so an entry with an empty command does not count as
        // registered; with several Exec lines the last one decides.
        if (linha.startsWith(QLatin1String("Exec="))) temExec = linha.size() > 5;
        if (linha.compare(QLatin1String("Hidden=true"), Qt::CaseInsensitive) == 0) return false;
    }
    return temExec;
}

bool registrarInicioAutomatico(const QString& nome, const QString& executavel, const QString& pastaTrabalho,
                               QString* erro)
{
    if (!QDir().mkpath(pastaInicioAutomatico())) {
        if (erro) *erro = "Não foi possível criar a pasta " + pastaInicioAutomatico() + ".";
        return false;
    }
    QSaveFile f(arquivoInicioAutomatico(nome));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text)) {
        if (erro) *erro = "Não foi possível gravar " + f.fileName() + ": " + f.errorString();
        return false;
    }
    QTextStream s(&f);
    s << "[Desktop Entry]\n"
      << "Type=Application\n"
      << "Name=" << umaLinha(nome) << "\n"
      << "Exec=" << aspasEntradaDesktop(executavel) << "\n";
    if (!pastaTrabalho.isEmpty()) s << "Path=" << umaLinha(pastaTrabalho) << "\n";
    s << "Terminal=false\n"
      << "X-GNOME-Autostart-enabled=true\n";
    // The stream keeps text in its own buffer; without the flush, commit could put a file in place
    // that lacks it.
    s.flush();
    if (!f.commit()) {
        if (erro) *erro = "Não foi possível gravar " + f.fileName() + ": " + f.errorString();
        return false;
    }
    return true;
}

bool removerInicioAutomatico(const QString& nome, QString* erro)
{
    QFile f(arquivoInicioAutomatico(nome));
    // An entry that is already absent counts as removed.
    if (!f.exists() || f.remove()) return true;
    if (erro) *erro = "Não foi possível remover " + f.fileName() + ": " + f.errorString();
    return false;
}
