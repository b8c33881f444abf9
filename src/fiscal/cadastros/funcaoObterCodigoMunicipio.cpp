/*
 * Turns a state abbreviation and a municipality name into the numeric codes of an address. The
 * municipality lookup goes from cheap to costly: state code, existence of the file, results
 * already kept in memory, and last a query on a connection opened just for that call. The name is
 * normalized before both lookups, so spellings that differ only in case or accents share one kept
 * result. Those results are shared between threads under a mutex, which is not held while the
 * database is read.
 */
#include "fiscal/cadastros/funcaoObterCodigoMunicipio.h"

#include "core/text/funcaoRemoverAcentos.h"
#include "core/text/codigos/funcaoUUID.h"
#include "platform/pastaPrograma.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace {
struct CodigoUF
{
    const char* uf;
    int codigo;
};
constexpr CodigoUF kEstados[] = {{"RO", 11}, {"AC", 12}, {"AM", 13}, {"RR", 14}, {"PA", 15}, {"AP", 16}, {"TO", 17},
                                 {"MA", 21}, {"PI", 22}, {"CE", 23}, {"RN", 24}, {"PB", 25}, {"PE", 26}, {"AL", 27},
                                 {"SE", 28}, {"BA", 29}, {"MG", 31}, {"ES", 32}, {"RJ", 33}, {"SP", 35}, {"PR", 41},
                                 {"SC", 42}, {"RS", 43}, {"MS", 50}, {"MT", 51}, {"GO", 52}, {"DF", 53}};
}

int obterCodigoUF(const QString& uf)
{
    const QString u = uf.trimmed().toUpper();
    for (const CodigoUF& e : kEstados)
        if (u == QLatin1String(e.uf)) return e.codigo;
    return 0;
}

bool codigoUFValido(int codigo)
{
    for (const CodigoUF& e : kEstados)
        if (e.codigo == codigo) return true;
    return false;
}

QString normalizarNomeMunicipio(const QString& nome)
{
    QString n = nome.toUpper().trimmed();
    n.remove(QRegularExpression(QStringLiteral("\\s")));
    n = removerAcentos(n);
    n.remove(QLatin1Char('\''));
    // The typographic apostrophe some sources use in the same names.
    n.remove(QChar(0x2019));
    n.remove(QLatin1Char('-'));
    return n;
}

int obterCodigoMunicipio(const QString& nome, const QString& uf)
{
    return obterCodigoMunicipioEm(QDir(pastaExecutaveis()).filePath(QLatin1String(kArquivoMunicipios)), nome, uf);
}

int obterCodigoMunicipioEm(const QString& arquivo, const QString& nome, const QString& uf)
{
    const int codigoUF = obterCodigoUF(uf);
    if (codigoUF == 0) return 0;
    // Opening a missing file would create it: the list is only read.
    if (!QFileInfo(arquivo).isFile()) return 0;
    const QString normalizado = normalizarNomeMunicipio(nome);
    // The path is part of the key because two copies of the list may hold different codes. The
    // state enters as its number, so "sp" and "SP" meet in one entry.
    const QString chave = arquivo + QLatin1Char('\n') + QString::number(codigoUF) + QLatin1Char('\n') + normalizado;
    static QMutex guarda;
    static QHash<QString, int> achados;
    {
        const QMutexLocker trava(&guarda);
        const auto it = achados.constFind(chave);
        if (it != achados.constEnd()) return *it;
    }
    // Qt registers connections by name for the whole process and ties each to the thread that
    // created it, hence a new name for each call.
    const QString nomeConexao = QStringLiteral("municipios_") + novoId();
    int codigo = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nomeConexao);
        db.setDatabaseName(arquivo);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("SELECT \"municipiocodigo\" FROM \"municipios\" WHERE \"ufcodigo\" = ? AND "
                                     "\"municipionomef\" = ?"));
            q.addBindValue(codigoUF);
            q.addBindValue(normalizado);
            if (q.exec() && q.next()) {
                bool ok = false;
                codigo = q.value(0).toInt(&ok);
                if (!ok) codigo = 0;
            }
        }
        db.close();
    }
    // db and q ended with the block above. Removing a connection that objects still use makes Qt
    // warn and leaves them unusable.
    QSqlDatabase::removeDatabase(nomeConexao);
    // A failure is not kept, so a list that could not be read is tried again at the next call.
    if (codigo > 0) {
        const QMutexLocker trava(&guarda);
        achados.insert(chave, codigo);
    }
    return codigo;
}
